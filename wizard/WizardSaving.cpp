// "&Finalizar": writes the pages of the prepared module into its tables and
// shows the final panel. The pages are read into plain values here; the
// store functions write every table of the module in one transaction. A
// failure names the table that failed in the error box, with the cause as
// its detail, and ends the program; the module's tables are then as they
// were (files the installation copied stay copied).
#include "controls/MemoTarvo.h"
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "deploy/InstallCopy.h"
#include "deploy/InstallPlan.h"
#include "modules/ModuleValues.h"
#include "modules/Registry.h"
#include "store/moduledata/AccountingRollover.h"
#include "store/moduledata/Answers.h"
#include "store/ErrorCause.h"
#include "store/Messages.h"
#include "store/moduledata/ModuleData.h"
#include "store/moduledata/ModuleSettings.h"
#include "store/moduledata/PayrollPeriods.h"
#include "store/moduledata/PriceIndex.h"
#include "store/history/RestorePoint.h"
#include "store/history/RestorePointCheck.h"
#include "store/history/SavePreview.h"
#include "store/history/SaveSummary.h"
#include "wizard/WizardAnswers.h"
#include "wizard/WizardSteps.h"
#include "wizard/WizardSummary.h"
#include "wizard/WizardTables.h"
#include "wizard/q7UpdateModulo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

// What one "&Finalizar" is doing: for the final message, the error message
// and the summary of what changed.
struct Tq7UpdateModuloForm::SaveRun {
  QString module;  // appended to the final message
  QString table;   // named by the error message; set before each step
  bool preview = false;
  std::optional<q7::InstallPlan> plan;  // an installation run's copy, worked out before the restore point
  q7::WrittenFiles written;  // the files the installation copied, with their hashes as copied
  q7::ChangeSummary summary;
};

namespace {

using SaveLabels = Tq7UpdateModuloForm::SaveRun;

// A failure of the installation step: the list could not be read or the log
// not written.
const QString kInstallList = QStringLiteral("Install.txt");

// The run's restore point could not be made: nothing is written without it.
struct PointFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void RepaintNotice(Tq7UpdateModuloForm &form) { form.PanelMensaje->repaint(); }

// The table files the module's save writes: its own, or in a preview the
// private copies of them.
q7::TableFiles SaveTables(Tq7UpdateModuloForm &form) {
  q7::TableFiles files = form.Module->module->SaveTables(form.DataFolder, form.CompanyCode());
  if (form.Preview())
    for (q7::TableFile &file : files) file.folder = form.PreviewTables->FolderOf(file.Path());
  return files;
}

// Why the restore point could not be kept. Its own failures (a folder that
// cannot be made, an undo left unfinished) say so in their words, with the
// file as the manifest names it; the engine's are told as any table's.
QString RestorePointCause(const std::exception &error) {
  const auto *store = dynamic_cast<const q7::StoreError *>(&error);
  if (!store || store->Code() != 0) return q7::ErrorCause(error);
  return store->File().isEmpty()
             ? store->Message()
             : store->Message() + QStringLiteral(" (") + q7::ManifestPath(QString(), store->File()) + u')';
}


// Opens a handle again on what it named when it was closed; a table the
// deployment broke is left closed, and the save's own open names it.
void Reopen(q7::TableHandle &table, const QString &key = {}) {
  try {
    table.Open();
    if (!key.isEmpty()) table.FindKey(key);
  } catch (const std::exception &) {
    table.Close();
  }
}

// In an installation run, the chosen country's files are copied to the places
// the installation list names before the module's tables are written. The
// list may replace a table the window keeps open (the accounting company and
// the price-index table): the copy runs with every table handle closed, so
// it is not refused as a file in use, and the kept handles are opened again
// after it.
void InstallationStep(Tq7UpdateModuloForm &form, SaveLabels &labels) {
  if (!form.IsInstallationRun()) return;
  const QString country = form.ComboPaises->currentText();
  // Without a country the folder would be q7Folder/ itself: nothing to deploy.
  if (country.isEmpty()) return;
  labels.table = kInstallList;
  // A preview copies nothing: it tells what the copy would do.
  if (labels.preview) {
    if (labels.plan && !labels.plan->listError.isEmpty()) throw q7::SaveStepError(kInstallList, labels.plan->listError);
    if (labels.plan) labels.summary.items += q7::InstallSummary(*labels.plan);
    return;
  }
  const bool companyOpen = form.Tables->TbEmpresaCont.IsOpen();
  const bool indexOpen = form.Tables->TbIPC.IsOpen();
  form.Tables->CloseAll();
  // A long list keeps the window alive: the notice counts the files copied
  // and the window repaints about ten times a second. Input waits until the
  // save is over; a close request meanwhile is refused (see closeEvent).
  const QString notice = form.PanelMensaje->text();
  QElapsedTimer shown;
  shown.start();
  const auto progress = [&](qint64 done, qint64 listed) {
    if (listed <= 0 || (done != 0 && done != listed && shown.elapsed() < 100)) return;
    shown.restart();
    form.PanelMensaje->setText(QStringLiteral("%1\n%2 de %3").arg(notice, q7::FormatCount(done), q7::FormatCount(listed)));
    form.PanelMensaje->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  form.Deploying = true;
  QString failure;
  // The copy writes its files while the restore point is finished beside it,
  // and puts none in place before the point is.
  q7::CopyGate pointInPlace;
  if (form.PendingPoint)
    pointInPlace = [&](bool wait) {
      if (!wait) return form.PendingPoint->InPlace();
      form.PendingPoint->Wait();
      return true;
    };
  try {
    const auto deployed = q7::DeployCountryFiles(QDir::currentPath(), country, form.LogRequested(), progress,
                                                 labels.plan ? labels.plan->index.get() : nullptr, pointInPlace);
    if (deployed) labels.summary.items += q7::InstallSummary(*deployed, q7::InstallLogPath(QDir::currentPath()));
    if (deployed) labels.written = deployed->written;
    else labels.summary.items += q7::NotInstalledSummary(country, form.LogRequested());
  } catch (const std::exception &error) {
    failure = QString::fromUtf8(error.what());
  }
  form.Deploying = false;
  QString pointFailure;
  try {
    form.FinishRunRestorePoint();
  } catch (const PointFailed &error) {
    pointFailure = QString::fromStdString(error.what());
  }
  form.PanelMensaje->setText(notice);
  if (companyOpen) Reopen(form.Tables->TbEmpresaCont, QString::fromLatin1(q7::kDemoCompany));
  if (indexOpen) Reopen(form.Tables->TbIPC);
  // Without its point the copy put nothing in place: that is the cause.
  if (!pointFailure.isEmpty()) throw PointFailed(pointFailure.toStdString());
  if (!failure.isEmpty()) throw q7::SaveStepError(kInstallList, failure);
}

// The price-index year on screen as the save stores it: the year shown (or
// being included) with its month values, a locked month keeping the value
// read for that year.
q7::PriceIndexEntry PriceIndexOnScreen(Tq7UpdateModuloForm &form) {
  q7::MonthValues typed{};
  q7::MonthFlags locked{};
  for (int k = 0; k < q7::kPriceIndexMonths; ++k) {
    typed[k] = form.EIndice[k]->AsFloat();
    locked[k] = !form.EIndice[k]->isEnabled();
  }
  q7::PriceIndexEntry entry;
  entry.insert = form.BIncluir009->isChecked();
  entry.year = form.EAno->AsInteger();
  const q7::PriceIndexYear shown =
      form.IndexEditor && form.IndexEditor->Shown() ? *form.IndexEditor->Shown() : q7::PriceIndexYear{};
  entry.values = q7::ValuesToStore(shown, entry.year, typed, locked);
  return entry;
}

}  // namespace

// The module's save, one route for every module: the window reads its fields
// once, through their rows, into a plain request; the module's save writes its
// tables in one transaction and says what it changed; the window keeps what
// was written and shows it. In an installation run of a module that deploys,
// the country's files are copied first.
void SaveModule(Tq7UpdateModuloForm &form, SaveLabels &labels) {
  const q7::ModuleDescription &module = *form.Description();
  form.PanelMensaje->setText(QStringLiteral("Espere guardando...."));
  RepaintNotice(form);
  // The save writes through a connection of its own: the window's handles on
  // the files it writes are closed (the accounting company and the price
  // index stay open for the page; the save's connection waits for them).
  form.Tables->Tablasempresas.Close();
  form.Tables->TbActivosCont.Close();
  if (module.deploysInstallation) InstallationStep(form, labels);
  labels.module = module.Name();
  labels.table = form.SettingsTable;

  q7::SaveRequest request;
  request.company = form.CompanyCode();
  request.files = SaveTables(form);
  request.fields = form.ReadFields();
  request.today = QDate(form.TodayYear, form.TodayMonth, form.TodayDay);
  request.periods = form.PeriodsImage;
  q7::PriceIndexEntry onScreen;
  if (module.priceIndexPage >= 0) {
    // A replay's price-index years come first; the year on the page follows
    // unless one of them is that year.
    onScreen = PriceIndexOnScreen(form);
    request.priceIndexYears = form.PendingIndexYears;
    const bool pending = std::any_of(request.priceIndexYears.begin(), request.priceIndexYears.end(),
                                     [&](const q7::PriceIndexEntry &e) { return e.year == onScreen.year; });
    if ((onScreen.year != 0 || onScreen.insert) && !pending) request.priceIndexYears.push_back(onScreen);
    if (form.IndexEditor && form.IndexEditor->Shown()) request.shownIndexYear = *form.IndexEditor->Shown();
  }

  const q7::SaveResult result = module.save(request);
  labels.summary.items += result.summary;

  // What was written, as the window keeps it.
  if (result.periods) form.PeriodsImage = *result.periods;
  if (result.payroll) form.PayrollImages = *result.payroll;
  if (result.periodEnd) {
    // The end of the period becomes the wizard's "today", and the period
    // names built from it are kept.
    const QDate end = *result.periodEnd;
    form.TodayYear = static_cast<std::uint16_t>(end.year());
    form.TodayMonth = static_cast<std::uint16_t>(end.month());
    form.TodayDay = static_cast<std::uint16_t>(end.day());
    form.PeriodDescriptions = q7::BuildPeriodDescriptions(end.month());
  }
  // The price-index page shows the year as stored, as "Guardar" leaves it.
  if (module.priceIndexPage >= 0 && form.Tables->TbIPC.IsOpen() && onScreen.year != 0 &&
      form.Tables->TbIPC.FindKey(QString::number(onScreen.year)))
    form.ShowPriceIndexYear();
}

namespace {

void ShowFinalPanel(Tq7UpdateModuloForm &form, const QString &moduleLabel) {
  form.PanelMensaje->hide();
  // The label shows its text as typed: "&&" is turned into the "&" it stands for.
  form.LMensaje->setText(form.LMensaje->text() + u' ' + q7::DisplayText(moduleLabel) + u'.');
  form.PanelFinal->show();
  form.PanelFinal->raise();
  form.PanelBotones->hide();
  // Only the panel is shown: the pages behind it are hidden, not just covered.
  form.PControlModulos->hide();
  form.BAnterior032->hide();
  form.BSiguiente033->hide();
  form.BCancelar002->hide();
  form.BGrabar001->hide();
  // The pages behind the panel are out of reach: "&Salir" takes the focus,
  // so Enter ends the program.
  form.FocusWithHint(form.BSalir005);
}

// The price-index year on screen, as an answer, when the failed save would
// have stored something that did not stand when the run began.
std::optional<q7::PriceIndexAnswer> UnsavedPriceIndexYear(Tq7UpdateModuloForm &form) {
  if (!form.Description() || form.Description()->priceIndexPage < 0) return std::nullopt;
  const q7::PriceIndexEntry entry = PriceIndexOnScreen(form);
  if (entry.year == 0) return std::nullopt;
  const auto before = form.PriceIndexYearsAtStart.find(entry.year);
  if (!entry.insert && before != form.PriceIndexYearsAtStart.end() && before->second == entry.values)
    return std::nullopt;
  q7::PriceIndexAnswer answer{QString::number(entry.year), 0, {}};
  for (int k = 0; k < q7::kPriceIndexMonths; ++k)
    answer.months.append({QStringLiteral("EIndice%1").arg(k + 1), q7::AnswerExactNumberText(entry.values[k]), 0});
  return answer;
}

void FailSave(Tq7UpdateModuloForm &form, QString table, const QString &cause) {
  // The message never names an empty table: without a label the module's
  // settings table is the one the save was about to write.
  if (table.isEmpty()) table = form.SettingsTable;
  form.Tables->Tabla.Close();
  form.PanelMensaje->hide();
  // What was typed is not lost with the save: the run's answers go to a file
  // first, and the message names it with the command that redoes the save
  // once the cause is fixed.
  QString why;
  const std::optional<q7::PriceIndexAnswer> onScreen = UnsavedPriceIndexYear(form);
  const QString kept = q7::KeepAnswersOfFailedSave(form, onScreen ? &*onScreen : nullptr, why);
  const QString answers =
      kept.isEmpty()
          ? QStringLiteral("las respuestas de esta ejecución no se pudieron guardar (%1)").arg(why)
          : QStringLiteral("las respuestas de esta ejecución quedaron en %1; corregida la causa, se graban con: %2")
                .arg(kept, q7::ReplayCommand(form, kept));
  QString detail = cause;
  if (!detail.isEmpty()) detail += detail.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ");
  detail += detail.isEmpty() ? answers : answers[0].toUpper() + answers.mid(1);
  q7::ShowMessage(q7::MsgType::Error, q7::MbOK, q7::SaveErrorText(table), detail);
  q7::RequestProgramEnd(q7::ExitFailed);
}

}  // namespace

namespace {

// The summary's line for installation copies an undo cannot take back.
q7::ChangeItem CopiedOutsideItem(int files) {
  return {QString(), files,
          QStringLiteral("%1 copiado(s) fuera de la carpeta de trabajo: «q7UpdateModulo --undo» no los deshace")
              .arg(q7::FormatCount(files))};
}

// The installation's files an undo can put back, and how many it cannot
// (copies the list sends outside the working folder).
QList<q7::SaveTarget> UndoableInstallation(const q7::InstallPlan &plan, int &outside) {
  QList<q7::SaveTarget> files;
  outside = 0;
  q7::UndoReach reach;
  for (const q7::SaveTarget &target : q7::FilesInstallationMayChange(plan)) {
    if (target.lookedUp ? reach.CanReach(target.path) : q7::UndoCanReach(QString(), target.path))
      files.append(target);
    else ++outside;
  }
  return files;
}

}  // namespace

void Tq7UpdateModuloForm::KeepRunRestorePoint(const q7::InstallPlan *plan) {
  if (Preview() || !Module) return;
  // A point made by an earlier write of the run (a price-index year) takes
  // the installation the save is about to copy, whatever country is chosen
  // by now; its tables it holds already.
  if (RunPoint && !plan) return;
  q7::RestoreRequest request;
  request.module = Module->module->Number();
  request.moduleName = Module->module->Name();
  request.company = CompanyCode();
  request.arguments = Arguments();
  for (const q7::TableFile &file : Module->module->SaveTables(DataFolder, CompanyCode()))
    request.files.append({file.Path(), q7::SavedFileKind::Table});
  std::optional<q7::InstallPlan> planned;
  if (!plan && IsInstallationRun() && Module->module->deploysInstallation && !ComboPaises->currentText().isEmpty()) {
    planned = q7::PlanInstallation(QDir::currentPath(), ComboPaises->currentText(), LogRequested());
    plan = &*planned;
  }
  // A copy the installation list sends outside the working folder cannot be
  // put back by an undo (it never writes there): it is left out and said.
  RunFilesOutside = 0;
  QList<q7::SaveTarget> installation;
  if (plan) installation = UndoableInstallation(*plan, RunFilesOutside);
  if (RunPoint) {
    q7::AddToRestorePoint(*RunPoint, installation);
    return;
  }
  request.files += installation;
  // The save's own point (not one a price-index year makes earlier) is
  // finished beside the copy, which waits for it before replacing anything.
  if (plan && !planned) {
    PendingPoint = q7::StartRestorePoint(request);
    return;
  }
  RunPoint = q7::MakeRestorePoint(request);
  LastRestorePoint = RunPoint->folder;
}

void Tq7UpdateModuloForm::FinishRunRestorePoint() {
  if (!PendingPoint) return;
  const std::unique_ptr<q7::PendingRestorePoint> pending = std::move(PendingPoint);
  try {
    RunPoint = pending->Finish();
  } catch (const std::exception &error) {
    throw PointFailed(RestorePointCause(error).toStdString());
  }
  LastRestorePoint = RunPoint->folder;
}

void Tq7UpdateModuloForm::RecordRunRestorePoint(const q7::WrittenFiles &written) {
  if (!RunPoint) return;
  try {
    q7::RecordSaveResult(*RunPoint, RunSummary, written);
    if (q7::ChangedNothing(*RunPoint)) {
      q7::DiscardRestorePoint(*RunPoint);
      RunPoint.reset();
      LastRestorePoint.clear();
      return;
    }
    // The summary names only what really changed: a line about a file whose
    // bytes are as they were goes.
    q7::ChangeSummary kept;
    for (const q7::ChangeItem &item : RunSummary.items) {
      bool known = false, changed = false;
      for (const q7::RestoreFile &file : RunPoint->files) {
        if (item.file.isEmpty() || QFileInfo(file.path).fileName().compare(item.file, Qt::CaseInsensitive) != 0) continue;
        known = true;
        changed = changed || file.existsAfter != file.existed || file.sha256After != file.sha256Before;
      }
      if (!known || changed) kept.items.append(item);
    }
    if (RunFilesOutside > 0) kept.items.append(CopiedOutsideItem(RunFilesOutside));
    RunSummary = kept;
    if (!(RunPoint->summary == kept)) {
      RunPoint->summary = kept;
      q7::WriteManifest(*RunPoint);
    }
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n",
                 (QStringLiteral("Advertencia: no se pudo anotar el resultado en el punto de restauración (") +
                  q7::ErrorCause(error) + u')')
                     .toLocal8Bit()
                     .constData());
  }
}

// The window's part of each module's description: its preparation and its save.
const Tq7UpdateModuloForm::ModuleSteps *Tq7UpdateModuloForm::StepsOf(int number) {
  static const ModuleSteps steps[] = {
      {&q7::AdministrativoModule(), &Tq7UpdateModuloForm::PrepareAdministrativo, &AdministrativoCountry},
      {&q7::ContabilidadModule(), &Tq7UpdateModuloForm::PrepareContabilidad, &ContabilidadCountry},
      {&q7::NominaModule(), &Tq7UpdateModuloForm::PrepareNomina, nullptr},
      {&q7::AlimentosBebidasModule(), &Tq7UpdateModuloForm::PrepareAlimentos, &AlimentosCountry},
      {&q7::HoteleriaModule(), &Tq7UpdateModuloForm::PrepareHoteleria, nullptr},
  };
  for (const ModuleSteps &step : steps)
    if (step.module->Number() == number) return &step;
  return nullptr;
}

void Tq7UpdateModuloForm::BGrabar001Click() {
  // A number its field refuses is never saved as another one; a reversed
  // period goes back to its page, a year that moves the books backward or far
  // ahead is asked first.
  if (!TTarvoNumberEdit::AcceptAll(PControlModulos->currentWidget())) return;
  if (!PeriodAccepted() || !HotelCurrentDateAccepted() || !ConfirmYearMove()) return;
  PanelMensaje->move(118, 196);
  PanelMensaje->show();
  PanelMensaje->raise();
  PanelMensaje->repaint();
  Tables->Tabla.Close();
  Tables->Tabla.SetFolder(DataFolder);
  Tables->Tabla.SetTableName(SettingsTable);

  SaveRun run;
  run.preview = Preview();
  if (!Module) {  // no module prepared: nothing is written
    ShowFinalPanel(*this, QString());
    return;
  }

  // The run's restore point is kept right before the first write: at once
  // when the installation will copy files, otherwise by the first statement
  // of the save that changes a value. A save that finds every value as it
  // stands writes nothing and keeps no point. A preview writes nothing,
  // restore point included; it counts what it would write.
  QString pointFailure;
  bool wrote = false;
  const auto beforeFirstWrite = [&] {
    wrote = true;
    if (run.preview) return;
    try {
      KeepRunRestorePoint();
    } catch (const std::exception &error) {
      pointFailure = RestorePointCause(error);
      throw;
    }
  };
  try {
    if (IsInstallationRun() && Module->module->deploysInstallation && !ComboPaises->currentText().isEmpty())
      run.plan = q7::PlanInstallation(QDir::currentPath(), ComboPaises->currentText(), LogRequested());
    if (run.plan && !run.preview) {
      wrote = true;
      try {
        KeepRunRestorePoint(&*run.plan);
      } catch (const std::exception &error) {
        pointFailure = RestorePointCause(error);
      }
    }
  } catch (const std::exception &error) {
    if (pointFailure.isEmpty()) pointFailure = RestorePointCause(error);
  }
  const auto failed = [&](const QString &table, const QString &cause) {
    RecordRunRestorePoint(run.written);
    if (!pointFailure.isEmpty())
      FailSave(*this, SettingsTable,
               QStringLiteral("no se pudo guardar el punto de restauración, y sin él no se graba: ") + pointFailure);
    else
      FailSave(*this, table, cause);
  };
  if (!pointFailure.isEmpty()) return failed(SettingsTable, pointFailure);

  try {
    q7::BeforeFirstWrite guard(beforeFirstWrite);
    SaveModule(*this, run);
  } catch (const PointFailed &error) {
    pointFailure = QString::fromStdString(error.what());
    return failed(SettingsTable, pointFailure);
  } catch (const q7::SaveStepError &error) {
    return failed(error.Table().isEmpty() ? run.table : error.Table(), error.Cause());
  } catch (const q7::StoreError &error) {
    return failed(!error.File().isEmpty() ? QFileInfo(error.File()).fileName() : run.table, q7::ErrorCause(error));
  } catch (const std::exception &error) {
    return failed(run.table, q7::ErrorCause(error));
  }
  Tables->Tabla.Close();
  if (run.preview) {
    // The preview says what the save will say about copies an undo leaves.
    int outside = 0;
    if (run.plan) UndoableInstallation(*run.plan, outside);
    if (outside > 0) run.summary.items.append(CopiedOutsideItem(outside));
    LastChanged = wrote || (run.plan && !run.summary.IsEmpty());
    LastSummary = LastChanged ? run.summary : q7::ChangeSummary{};
  } else {
    RunSummary.items += run.summary.items;
    RecordRunRestorePoint(run.written);
    LastChanged = RunPoint.has_value();
    LastSummary = LastChanged ? RunSummary : q7::ChangeSummary{};
  }
  ShowFinalPanel(*this, run.module);
  ShowChangeSummary(*this, LastSummary, run.preview);
}
