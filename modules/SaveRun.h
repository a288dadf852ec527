#pragma once
// The save of a run, one call from a plain description to the summary of
// what it changed. The window reads its values once into a FinishRequest
// (the module, the company, the arguments, the field values, the country of
// an installation run, preview or not) and hands it to RunSession::Save,
// which plans the installation, keeps the run's restore point before the
// first write, copies the country's files, runs the module's save, records
// the point and drops the lines about files whose bytes are as they were.
// The window supplies only hooks (its table handles around the copy, the
// progress notice) and shows the result or the failure. No widget here.
#include "deploy/InstallCopy.h"
#include "deploy/InstallPlan.h"
#include "modules/ModuleDescription.h"
#include "modules/ModuleSave.h"
#include "store/history/RestorePoint.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace q7 {

// The run a save belongs to: what its restore point is about.
struct RunDescription {
  const ModuleDescription *module = nullptr;
  QString company;        // the company code of the run
  QStringList arguments;  // the command line after the program
  QString dataFolder;     // the module's data folder, as the preparation fixed it
  // The country whose files an installation run of a module that deploys
  // copies before the save; empty when nothing is copied (not an
  // installation run, a module that does not deploy, no country chosen).
  QString installCountry;
  bool logRequested = false;  // the installation writes its log
  bool preview = false;       // nothing is written, restore point included
};

// One "&Finalizar": the run and the values the module's save writes.
struct FinishRequest {
  RunDescription run;
  ModuleSaveInput request;
};

class PreviewCopies;

// The save of a run from plain values, as the window and a replay hand it to
// RunSession::Save: the table files the module's save writes (in a preview,
// the private copies made by `copies`), the fields by their rows, the
// wizard's today, the accounting periods and the price-index years to store
// with the save. Throws StoreError when a copy cannot be made.
FinishRequest DescribeSave(const RunDescription &run, const FieldValues &fields, const QDate &today,
                           const PeriodsImage &periods, std::vector<PriceIndexEntry> priceIndexYears,
                           PreviewCopies *copies);

// What the window does around the save. Each may be empty.
struct CopyHooks {
  // Before the installation copy: the window closes the table handles the
  // copy might replace (a file in use would be refused). afterCopy runs after
  // the copy, ended or failed, to open them again.
  std::function<void()> beforeCopy;
  std::function<void()> afterCopy;
  InstallProgress progress;  // the files copied so far
};

struct RunOutcome {
  ModuleSaveOutput result;  // the module's save as written (periods, payroll, period end)
  bool changed = false;     // the run changed something (in a preview: the save would)
  ChangeSummary summary;    // what the run changed so far (a preview: would change); empty when nothing
  // What the installation copied and what not, and why (a preview: from its
  // plan); nullopt when the save deployed no country folder.
  std::optional<InstallOutcome> installation;
};

// The summary's line for installation copies an undo cannot take back.
ChangeItem CopiedOutsideItem(int files);

// The run's writes and its one restore point. The point is made right before
// the run's first write (a price-index year stored from its page, the
// installation copy, the first statement of the module's save that changes a
// value) with every file the module's save may change; later writes of the
// run go into it. After each write the files as they stand are recorded in
// it, with what the run changed; a point that holds no change is removed, so
// a run that wrote nothing leaves none. Never in a preview.
class RunSession {
 public:
  // Keeps the run's restore point before a write, unless it is kept already.
  // plan: the installation the save is about to copy; it joins a point made
  // earlier in the run (the country may have changed since), or the new
  // point is finished beside the copy, which replaces nothing before the
  // point is in place. Without one, an installation run plans it here for a
  // new point. Throws StoreError when the point cannot be made.
  void KeepPoint(const RunDescription &run, const InstallPlan *plan = nullptr);
  // After a write: adds what it changed to the run's summary and records the
  // files as they stand in the point. written: files the installation copied,
  // with their hashes as copied. A failure to record is a warning on
  // standard error saying that what was written stays written and cannot be
  // undone; the run then has no point to offer (HasPoint).
  void Record(const QList<ChangeItem> &changes, const WrittenFiles &written = {});

  // The save. A failure records the point as the files stand and throws
  // TableWriteError naming the table (or the installation list) it concerns,
  // with the cause; a point that cannot be kept stops the save before any
  // write and is named as the module's settings table's failure.
  RunOutcome Save(const FinishRequest &save, const CopyHooks &hooks = {});

  // The run has a restore point holding a change, recorded after the run's
  // last write, so that an undo takes it back.
  bool HasPoint() const { return m_point.has_value() && !m_unrecorded; }
  // Its folder; empty without one.
  QString PointFolder() const { return m_point ? m_point->folder : QString(); }
  // What the run changed so far.
  const ChangeSummary &Summary() const { return m_summary; }

 private:
  // Waits for the point started beside the copy; throws when it failed.
  void FinishPoint();
  // Record without the warning: the cause when the point could not be
  // recorded, empty otherwise.
  QString RecordPoint(const QList<ChangeItem> &changes, const WrittenFiles &written);

  std::optional<RestorePointInfo> m_point;
  std::unique_ptr<PendingRestorePoint> m_pending;  // the save's point while it is finished beside the copy
  ChangeSummary m_summary;
  bool m_unrecorded = false;  // the last write's files could not be recorded in the point
  int m_outside = 0;          // installation copies outside the working folder, not in the point
};

}  // namespace q7
