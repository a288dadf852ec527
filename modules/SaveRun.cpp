// The save of a run: plan, restore point, installation copy, the module's
// save, the point's record. See SaveRun.h.
#include "modules/SaveRun.h"

#include "deploy/InstallPlan.h"
#include "store/ErrorCause.h"
#include "store/NumberFormat.h"
#include "store/history/RestorePointCheck.h"
#include "store/StoreError.h"
#include "store/history/SavePreview.h"
#include "store/sqlite/Sqlite.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <stdexcept>

namespace q7 {

namespace {

// The installation step's failures name the list: it could not be read or
// the log not written.
const QString kInstallList = QStringLiteral("Install.txt");

// The run's restore point could not be made: nothing is written without it.
struct PointFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Why the restore point could not be kept. Its own failures (a folder that
// cannot be made, an undo left unfinished) say so in their words, with the
// file as the manifest names it; the engine's are told as any table's.
QString RestorePointCause(const std::exception &error) {
  const auto *store = dynamic_cast<const StoreError *>(&error);
  if (!store || store->Code() != 0) return ErrorCause(error);
  return store->File().isEmpty()
             ? store->Message()
             : store->Message() + QStringLiteral(" (") + ManifestPath(QString(), store->File()) + u')';
}

// The installation's files an undo can put back, and how many it cannot
// (copies the list sends outside the working folder).
QList<FileToKeep> UndoableInstallation(const InstallPlan &plan, int &outside) {
  QList<FileToKeep> files;
  outside = 0;
  UndoReach reach;
  for (const FileToKeep &target : FilesInstallationMayChange(plan)) {
    if (target.lookedUp ? reach.CanReach(target.path, target.status) : UndoCanReach(QString(), target.path))
      files.append(target);
    else
      ++outside;
  }
  return files;
}

}  // namespace

FinishRequest DescribeSave(const RunDescription &run, const FieldValues &fields, const QDate &today,
                           const PeriodsImage &periods, std::vector<PriceIndexEntry> priceIndexYears,
                           PreviewCopies *copies) {
  FinishRequest save;
  save.run = run;
  ModuleSaveInput &request = save.request;
  request.company = run.company;
  request.files = run.module->WrittenTables(run.dataFolder, run.company);
  if (copies)
    for (TableFile &file : request.files) file.folder = copies->FolderOf(file.Path());
  request.fields = fields;
  request.today = today;
  request.periods = periods;
  request.priceIndexYears = std::move(priceIndexYears);
  return save;
}

ChangeItem CopiedOutsideItem(int files) {
  return {QString(), files,
          QStringLiteral("%1 copiado(s) fuera de la carpeta de trabajo: «q7UpdateModulo --undo» no los deshace")
              .arg(FormatCount(files))};
}

void RunSession::KeepPoint(const RunDescription &run, const InstallPlan *plan) {
  if (run.preview || !run.module) return;
  // A point made by an earlier write of the run (a price-index year) takes
  // the installation the save is about to copy, whatever country is chosen
  // by now; its tables it holds already.
  if (m_point && !plan) return;
  std::optional<InstallPlan> planned;
  if (!plan && !run.installCountry.isEmpty()) {
    planned = PlanInstallation(QDir::currentPath(), run.installCountry, run.logRequested);
    plan = &*planned;
  }
  // A copy the installation list sends outside the working folder cannot be
  // put back by an undo (it never writes there): it is left out and said.
  m_outside = 0;
  QList<FileToKeep> installation;
  if (plan) installation = UndoableInstallation(*plan, m_outside);
  if (m_point) {
    AddToRestorePoint(*m_point, installation);
    return;
  }
  RestoreRequest request;
  request.module = run.module->Number();
  request.moduleName = run.module->Name();
  request.company = run.company;
  request.arguments = run.arguments;
  for (const TableFile &file : run.module->WrittenTables(run.dataFolder, run.company))
    request.files.append({file.Path(), SavedFileKind::Table});
  request.files += installation;
  // The save's own point (not one a price-index year makes earlier) is
  // finished beside the copy, which waits for it before replacing anything.
  if (plan && !planned) {
    m_pending = StartRestorePoint(request);
    return;
  }
  m_point = MakeRestorePoint(request);
}

void RunSession::FinishPoint() {
  if (!m_pending) return;
  const std::unique_ptr<PendingRestorePoint> pending = std::move(m_pending);
  try {
    m_point = pending->Finish();
  } catch (const std::exception &error) {
    throw PointFailed(RestorePointCause(error).toStdString());
  }
}

QString RunSession::RecordPoint(const QList<ChangeItem> &changes, const WrittenFiles &written) {
  m_summary.items += changes;
  if (!m_point) return {};
  try {
    RecordSaveResult(*m_point, m_summary, written);
    m_unrecorded = false;
    if (ChangedNothing(*m_point)) {
      DiscardRestorePoint(*m_point);
      m_point.reset();
      return {};
    }
    // The summary is the plan the save wrote, line for line; copies an undo
    // cannot take back are said once.
    ChangeSummary kept = m_summary;
    if (m_outside > 0) kept.items.append(CopiedOutsideItem(m_outside));
    if (!(m_point->summary == kept)) {
      m_point->summary = kept;
      WriteManifest(*m_point);
    }
  } catch (const std::exception &error) {
    // Without the files as they stand after the save, an undo refuses the
    // point as one whose files changed since.
    m_unrecorded = true;
    return ErrorCause(error);
  }
  return {};
}

void RunSession::Record(const QList<ChangeItem> &changes, const WrittenFiles &written) {
  const QString why = RecordPoint(changes, written);
  if (why.isEmpty()) return;
  std::fprintf(stderr, "%s\n",
               (QStringLiteral("Advertencia: los datos quedaron grabados, pero esta grabación no se puede deshacer: "
                               "no se pudo anotar su resultado en el punto de restauración (") +
                why + u')')
                   .toLocal8Bit()
                   .constData());
}

RunOutcome RunSession::Save(const FinishRequest &save, const CopyHooks &hooks) {
  const RunDescription &run = save.run;
  const ModuleDescription &module = *run.module;
  const QString settingsTable = module.SettingsTable();
  const bool installs = module.deploysInstallation && !run.installCountry.isEmpty();

  // The run's restore point is kept right before the first write: at once
  // when the installation will copy files, otherwise by the first statement
  // of the save that changes a value. A save that finds every value as it
  // stands writes nothing and keeps no point. A preview writes nothing,
  // restore point included; it counts what it would write.
  std::optional<InstallPlan> plan;
  QString pointFailure;
  try {
    if (installs) plan = PlanInstallation(QDir::currentPath(), run.installCountry, run.logRequested);
    if (plan && !run.preview) KeepPoint(run, &*plan);
  } catch (const std::exception &error) {
    pointFailure = RestorePointCause(error);
  }
  WrittenFiles written;
  // Whatever failed, the point records the files as they stand, so an undo
  // takes back what was written before the failure.
  const auto failed = [&](const QString &table, const QString &cause) {
    if (const QString why = RecordPoint({}, written); !why.isEmpty())
      std::fprintf(
          stderr, "%s\n",
          (QStringLiteral("Advertencia: no se pudo anotar el resultado en el punto de restauración (") + why + u')')
              .toLocal8Bit()
              .constData());
    if (!pointFailure.isEmpty())
      throw TableWriteError(
          settingsTable,
          QStringLiteral("no se pudo guardar el punto de restauración, y sin él no se graba: ") + pointFailure);
    throw TableWriteError(table.isEmpty() ? settingsTable : table, cause);
  };
  if (!pointFailure.isEmpty()) failed(settingsTable, pointFailure);

  const auto beforeFirstWrite = [&] {
    if (run.preview) return;
    try {
      KeepPoint(run);
    } catch (const std::exception &error) {
      pointFailure = RestorePointCause(error);
      throw;
    }
  };
  QString table = settingsTable;  // named by a failure; set before each step
  QList<ChangeItem> changes;
  RunOutcome outcome;
  try {
    BeforeFirstWrite guard(beforeFirstWrite);
    // In an installation run, the chosen country's files are copied to the
    // places the installation list names before the module's tables are
    // written. A preview copies nothing: it tells what the copy would do.
    if (installs) {
      table = kInstallList;
      if (run.preview) {
        if (!plan->listError.isEmpty()) throw TableWriteError(kInstallList, plan->listError);
        changes += InstallSummary(*plan);
        if (plan->deploys) outcome.installation = OutcomeOf(*plan);
      } else {
        if (hooks.beforeCopy) hooks.beforeCopy();
        QString failure;
        // The copy writes its files while the restore point is finished
        // beside it, and puts none in place before the point is.
        CopyGate pointInPlace;
        if (m_pending)
          pointInPlace = [this](bool wait) {
            if (!wait) return m_pending->InPlace();
            m_pending->Wait();
            return true;
          };
        try {
          const auto deployed = DeployCountryFiles(QDir::currentPath(), run.installCountry, run.logRequested,
                                                   hooks.progress, plan->index.get(), pointInPlace);
          if (deployed) {
            changes += InstallSummary(*deployed, InstallLogPath(QDir::currentPath()));
            outcome.installation = OutcomeOf(*deployed, InstallLogPath(QDir::currentPath()));
            written = deployed->written;
          } else {
            changes += NotInstalledSummary(run.installCountry, run.logRequested);
          }
        } catch (const std::exception &error) {
          failure = QString::fromUtf8(error.what());
        }
        QString pointFailed;
        try {
          FinishPoint();
        } catch (const PointFailed &error) {
          pointFailed = QString::fromStdString(error.what());
        }
        if (hooks.afterCopy) hooks.afterCopy();
        // Without its point the copy put nothing in place: that is the cause.
        if (!pointFailed.isEmpty()) throw PointFailed(pointFailed.toStdString());
        if (!failure.isEmpty()) throw TableWriteError(kInstallList, failure);
      }
    }
    table = settingsTable;
    // The save's plan lists only what differs from what stands, in a preview
    // as in a save: a table whose values already stand is no change.
    outcome.result = module.save(save.request);
    changes += outcome.result.summary;
  } catch (const PointFailed &error) {
    pointFailure = QString::fromStdString(error.what());
    failed(settingsTable, pointFailure);
  } catch (const TableWriteError &error) {
    failed(error.Table().isEmpty() ? table : error.Table(), error.Cause());
  } catch (const StoreError &error) {
    failed(!error.File().isEmpty() ? QFileInfo(error.File()).fileName() : table, ErrorCause(error));
  } catch (const std::exception &error) {
    failed(table, ErrorCause(error));
  }

  if (run.preview) {
    // The preview says what the save will say about copies an undo leaves.
    int outside = 0;
    if (plan) UndoableInstallation(*plan, outside);
    if (outside > 0) changes.append(CopiedOutsideItem(outside));
    outcome.summary.items = changes;
  } else {
    Record(changes, written);
    outcome.summary = m_summary;
    if (m_outside > 0) outcome.summary.items.append(CopiedOutsideItem(m_outside));
  }
  // What changed is the plan: the preview says what the save writes, line
  // for line, and a save whose plan is empty wrote nothing.
  outcome.changed = !outcome.summary.IsEmpty();
  return outcome;
}

}  // namespace q7
