#pragma once
// What the restore point's own files share: the making and recording
// (RestorePoint.cpp), the manifest and the folder (RestorePointManifest.cpp),
// the kept files (RestorePointCopies.cpp) and the lock
// (RestorePointLock.cpp). Nothing else includes it.
#include "store/history/RestorePoint.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct stat;

namespace q7::restore_point_parts {

inline constexpr const char *kManifestName = "manifest.json";
inline constexpr const char *kTempPrefix = ".tmp-";
inline constexpr const char *kCopiesFolder = "copias";
inline constexpr const char *kUndoJournalName = "deshacer-en-curso.json";

// The system's words for errno.
QString NativeError();

// The manifest and the folder of the points.
void WriteManifestFile(const QString &path, const QByteArray &bytes);
void RemoveFolderAtomically(const QString &folder);
QByteArray ManifestBytes(const RestorePointInfo &p);
QList<RestorePointInfo> ReadAll(const QString &root, bool withFiles = true);
void RemoveHalfMadeIn(const QString &root);
void Prune(const QString &root, const QList<RestorePointInfo> &points);

// The kept files.
int KeepRank(SavedFileKind kind);
RestoreFile KeepFile(const QString &work, const QString &copies, const QString &absolute, SavedFileKind kind, int index,
                     const KnownStatus &known = {});
void HashLinkedCopies(QList<RestoreFile> &files, const QString &copies, const QString &work);
void FlushLinkedFiles(const QList<RestoreFile> &files, const QString &copies);
bool Unshare(const QString &kept, const struct stat &live);

}  // namespace q7::restore_point_parts
