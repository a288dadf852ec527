#pragma once
// What the installation step of a save would do, worked out from the
// installation list and the files as they stand, without copying or writing
// anything: which destinations it would replace or create, which source
// files it may leave read-only, and the log it would write. The restore point
// keeps every one of those files before the copy; a preview shows the same
// summary the copy then gives. No widget header here.
#include "deploy/FolderIndex.h"
#include "deploy/InstallCopy.h"
#include "store/history/RestorePoint.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

namespace q7 {

struct PlannedCopy {
  QString sourcePath;       // absolute
  QString destinationPath;  // absolute; an existing file matched without regard to case keeps its name
  bool destinationExists = false;
  bool destinationReadOnly = false;        // the first copy is refused; the second leaves it read-only
  bool destinationFolderWritable = false;  // exists and takes files; otherwise nothing is copied
  // Why it takes none: FolderMissing (none there, or no folder) or ReadOnly.
  CauseKind destinationFolderRefuses = CauseKind::Other;
  // The files as the plan saw them, for the later steps of the same run not
  // to ask again (a destination its folder's listing does not hold: missing).
  KnownStatus source;
  KnownStatus destination;
};

struct InstallPlan {
  QString country;        // as chosen
  QString workingFolder;  // absolute
  bool logRequested = false;
  bool deploys = false;  // the country folder exists, so the list is worked through
  QString listError;     // the list cannot be read: the copy would fail with this
  QString logPath;       // set when the run writes the log
  QList<PlannedCopy> copies;
  // The folders the plan listed, for the copy of the same run to look names
  // up in without listing them again.
  std::shared_ptr<FolderIndex> index;
};

// The plan of DeployCountryFiles(workingFolder, countryName, writeLog). An
// installation list that cannot be read gives no copies and says why in
// listError, as the copy would fail. Reads the list and no other file's
// bytes: each folder is listed once, and each source and destination found
// costs one lstat (and a stat more for a link).
InstallPlan PlanInstallation(const QString &workingFolder, const QString &countryName, bool writeLog);

// Every file the plan may change: destinations (replaced whole through a
// rename), sources (their read-only attribute alone), and the log; the
// destinations and sources with their status as planned.
QList<FileToKeep> FilesInstallationMayChange(const InstallPlan &plan);

// What an installation did, or from its plan would do, as the final panel,
// the summary and a replay's report tell it: the files installed, those not
// copied by reason, the folders the installed files went to, and the log
// that lists every file.
struct InstallOutcome {
  enum Reason { FolderMissing, ReadOnly, DiskFull, Other, kReasons };
  // The group a refused copy's cause belongs to.
  static Reason ReasonOf(CauseKind kind);

  qint64 installed = 0;
  qint64 readOnly = 0;  // of those installed, left read-only
  std::array<qint64, kReasons> notCopied{};
  // Where the installed files went: a folder inside the working folder as
  // found from there ("DataSistema/"), others whole; each once, sorted.
  QStringList folders;
  QString logPath;  // the log written; empty without one
  qint64 records = 0;

  qint64 NotCopied() const;
  // Some listed file was not copied: the installation is incomplete.
  bool Partial() const { return NotCopied() > 0; }
  // {"installed", "readOnly", "notCopied": {"folderMissing", "readOnly",
  // "diskFull", "other"}, "folders": [...], "log": path or null}
  QJsonObject ToJson() const;
};
InstallOutcome OutcomeOf(const InstallPlan &plan);
InstallOutcome OutcomeOf(const InstallCopyResult &result, const QString &logPath);

// The installation's lines of the summary of a save, from the plan for a
// preview, from the result for the save that ran; both give the same lines
// for the same files:
//   7 archivos instalados, 1 de sólo lectura, 3 no copiados
//   Instalados en: DataSistema/, Reportes/
//   No copiados: 2 (no existe la carpeta de destino), 1 (de solo lectura); la lista, en q7Folder/LOGINSTALL.txt
//   LOGINSTALL.txt: 10 registros de la instalación
// A plan that deploys nothing (the country has no folder) gives
// NotInstalledSummary.
QList<ChangeItem> InstallSummary(const InstallPlan &plan);
QList<ChangeItem> InstallSummary(const InstallCopyResult &result, const QString &logPath);

// The summary of an installation run whose country has no folder: nothing is
// installed, and why; with a log asked for, that none was written.
//   Nada instalado para Nicaragua: no existe la carpeta q7Folder/Nicaragua/
//   LOGINSTALL.txt: no se escribió, no hubo nada que instalar
QList<ChangeItem> NotInstalledSummary(const QString &country, bool logRequested);

}  // namespace q7
