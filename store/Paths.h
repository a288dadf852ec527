#pragma once
// Folder and file texts. Tables and lists may write folders with "\" or "/";
// both separate, and the program works with "/". Relative folders are
// resolved against the working folder at the time of access. File names are
// matched without regard to letter case, as on the suite's original platform.
#include <QString>

namespace q7 {

// "\" -> "/"; nothing else changes (a doubled separator stays doubled).
QString NormalizeSeparators(const QString &path);

// A folder text as an absolute folder path ending in "/": separators
// normalised, a relative folder resolved against the current working folder,
// repeated separators and "." collapsed. "" is the working folder.
QString AbsoluteFolder(const QString &folder);

// Folder text + file name as an absolute path (not looked up).
QString JoinFolderFile(const QString &folder, const QString &fileName);

// Looks the path up component by component; where a component does not exist
// as spelled, an entry of the same folder whose name differs only in letter
// case is taken (the exact spelling wins when both exist). Returns the real
// path of what exists, or the path as formed (absolute, separators
// normalised) when some component has no match.
QString ResolveExistingPath(const QString &path);

// How many folders this process has listed to look names up without regard
// to case (ResolveExistingPath and the installation's folder index): a lookup
// that lists a folder per name, rather than once, shows here.
qint64 FolderListingsMade();
void CountFolderListing();

// The folder of the suite's programs, ending in "/": where the hotel keeps
// EMPRE003/DATA/. In the suite's own folder that is the folder of the running
// program file. An installed program (PREFIX/bin/q7UpdateModulo, beside its
// PREFIX/share/applications/q7UpdateModulo.desktop) lies apart from the
// suite, which starts it in the suite's folder: there it is the working
// folder at the time of the call.
QString ProgramFolder();
// True for PREFIX/bin of an installation (its desktop entry in
// PREFIX/share/applications).
bool IsInstalledProgramFolder(const QString &folder);
// Replaces ProgramFolder() (tests); an empty text restores the real one.
void SetProgramFolderForTests(const QString &folder);

}  // namespace q7
