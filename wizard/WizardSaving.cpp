// "&Finalizar": the window reads its pages once into a plain description of
// the save and hands it to the run's RunSession (modules/SaveRun.h), which
// keeps the restore point, copies the installation, writes every table of
// the module in one transaction and returns the summary; the window keeps
// what was written and shows the final panel. A failure names the table that
// failed in the error box, with the cause as its detail, and keeps the window
// on its last page with every value as typed, so "&Finalizar" can be pressed
// again once the cause is fixed; the module's tables are then as they were
// (files the installation copied stay copied).
#include "controls/MemoTarvo.h"
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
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
#include "store/history/Undo.h"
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
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <memory>
#include <cstdio>
#include <exception>
#include <optional>

namespace {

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

// Drops every key and mouse press while it lives: what is pressed during the
// installation copy is neither acted on then nor held back to land on the
// final panel the moment it shows.
class InputDropper : public QObject {
 public:
  InputDropper() { QCoreApplication::instance()->installEventFilter(this); }
  ~InputDropper() override { QCoreApplication::instance()->removeEventFilter(this); }
  InputDropper(const InputDropper &) = delete;
  InputDropper &operator=(const InputDropper &) = delete;

 protected:
  bool eventFilter(QObject *, QEvent *event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel: return true;
      default: return false;
    }
  }
};

// The price-index year on screen as the save stores it: the year shown (or
// being included) with its month values, a locked month keeping the value
// read for that year.
q7::PriceIndexEntry PriceIndexOnScreen(Tq7UpdateModuloForm &form) {
  q7::MonthValues typed{};
  q7::MonthFlags locked{};
  for (int k = 0; k < q7::kPriceIndexMonths; ++k) {
    typed[k] = form.IndexMonths[k]->AsFloat();
    locked[k] = !form.IndexMonths[k]->isEnabled();
  }
  q7::PriceIndexEntry entry;
  entry.insert = form.BIncluir009->isChecked();
  entry.year = form.IndexYear->AsInteger();
  const q7::PriceIndexYear shown =
      form.IndexEditor && form.IndexEditor->Shown() ? *form.IndexEditor->Shown() : q7::PriceIndexYear{};
  entry.values = q7::ValuesToStore(shown, entry.year, typed, locked);
  return entry;
}

// The values of the save, read once from the window: its fields through
// their rows, the wizard's today and periods, and the price-index years.
// onScreen: the price-index year on the page, when the module has one. The
// files are the module's own tables; a preview runs it on copies of them
// (PlanOf).
q7::FinishRequest FinishRequestFromForm(Tq7UpdateModuloForm &form, q7::PriceIndexEntry &onScreen) {
  const q7::ModuleDescription &module = *form.Description();
  std::vector<q7::PriceIndexEntry> years;
  if (module.priceIndexPage >= 0) {
    // The year on the page first.
    onScreen = PriceIndexOnScreen(form);
    if (onScreen.year != 0 || onScreen.insert) years.push_back(onScreen);
    // The other years whose months were typed in this run, in the same
    // transaction.
    for (const auto &typed : form.TypedIndexYears) {
      const int year = typed.first;
      const bool listed =
          std::any_of(years.begin(), years.end(), [year](const q7::PriceIndexEntry &e) { return e.year == year; });
      if (!listed) years.push_back({year, typed.second, false});
    }
    // A preview's page stored its years into copies of the table alone: the
    // save stores them in its transaction, the year as typed since then
    // where it is listed already, an inclusion staying one.
    for (const auto &kept : form.PreviewStoredIndexYears) {
      const q7::PriceIndexEntry &stored = kept.second;
      const auto listed = std::find_if(years.begin(), years.end(),
                                       [&stored](const q7::PriceIndexEntry &e) { return e.year == stored.year; });
      if (listed == years.end())
        years.push_back(stored);
      else
        listed->insert = listed->insert || stored.insert;
    }
  }
  return q7::DescribeSave(form.Run(), form.ReadFields(), QDate(form.TodayYear, form.TodayMonth, form.TodayDay),
                          form.PeriodsImage, std::move(years), nullptr);
}

// The save run as a preview on copies of its tables made for this run of it
// alone: what it would change, with nothing of the suite's written (no
// table, no copy, no log, no restore point).
q7::RunOutcome PlanOf(q7::FinishRequest save) {
  save.run.preview = true;
  q7::PreviewCopies copies;
  for (q7::TableFile &file : save.request.files) file.folder = copies.FolderOf(file.Path());
  return q7::RunSession().Save(save);
}

// What the save wrote, as the window keeps it.
void KeepSaved(Tq7UpdateModuloForm &form, const q7::ModuleSaveOutput &result, const q7::PriceIndexEntry &onScreen) {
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
  // The save is done by now: a table that cannot be read again (a disk that
  // failed right after the commit) leaves the page as it is, and is said on
  // standard error; nothing is thrown past the save.
  try {
    if (form.Description()->priceIndexPage >= 0 && form.Tables->TbIPC.IsOpen() && onScreen.year != 0 &&
        form.Tables->TbIPC.FindKey(QString::number(onScreen.year)))
      form.ShowPriceIndexYear();
  } catch (const std::exception &error) {
    std::fprintf(stderr, "%s\n",
                 (QStringLiteral("Advertencia: la página del I.P.C. no se pudo leer de nuevo tras grabar (") +
                  q7::ErrorCause(error) + u')')
                     .toLocal8Bit()
                     .constData());
  }
}

}  // namespace

q7::RunDescription Tq7UpdateModuloForm::Run() const {
  q7::RunDescription run;
  run.module = Description();
  run.company = CompanyCode();
  run.arguments = Arguments();
  run.dataFolder = DataFolder;
  // Without a country the folder would be q7Folder/ itself: nothing to deploy.
  if (IsInstallationRun() && run.module && run.module->deploysInstallation)
    run.installCountry = ComboPaises->currentText();
  run.logRequested = LogRequested();
  run.preview = Preview();
  return run;
}

namespace {

void ShowFinalPanel(Tq7UpdateModuloForm &form, const QString &moduleLabel) {
  form.PanelMensaje->hide();
  // The label shows its text as typed: "&&" is turned into the "&" it stands
  // for. The message of a save is kept with the label, so a preview's panel,
  // which says otherwise, can give it back after "&Grabar".
  QString message = form.LMensaje->property("mensajeGrabado").toString();
  if (message.isEmpty()) {
    message = form.LMensaje->text() + u' ' + q7::DisplayText(moduleLabel) + u'.';
    form.LMensaje->setProperty("mensajeGrabado", message);
  }
  form.LMensaje->setText(message);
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

// A second button beside "&Salir", both centred on the group; without one
// "&Salir" alone is centred.
void PlaceBesideSalir(Tq7UpdateModuloForm &form, QPushButton *second) {
  const QRect exit = form.BSalir005->geometry();
  const int middle = form.GroupBox10->width() / 2;
  if (!second) {
    form.BSalir005->move(middle - exit.width() / 2, exit.y());
    return;
  }
  form.BSalir005->move(middle - exit.width() - 4, exit.y());
  second->setGeometry(middle + 4, exit.y(), exit.width(), exit.height());
  second->show();
}

// A preview's final panel offers "&Grabar" beside "&Salir" when the save
// would change something: it saves what the panel lists.
void OfferToSave(Tq7UpdateModuloForm &form) {
  if (!form.BGrabarVistaPrevia) {
    form.BGrabarVistaPrevia = new QPushButton(QStringLiteral("&Grabar"), form.GroupBox10);
    form.BGrabarVistaPrevia->setObjectName(QStringLiteral("BGrabarVistaPrevia"));
    form.BGrabarVistaPrevia->setAutoDefault(false);
    form.BGrabarVistaPrevia->setToolTip(QStringLiteral("Grabar lo que muestra la vista previa"));
    QObject::connect(form.BGrabarVistaPrevia, &QPushButton::clicked, &form,
                     &Tq7UpdateModuloForm::BGrabarVistaPreviaClick);
  }
  if (form.LastSummary.IsEmpty()) {
    form.BGrabarVistaPrevia->hide();
    PlaceBesideSalir(form, nullptr);
  } else {
    PlaceBesideSalir(form, form.BGrabarVistaPrevia);
  }
}

// The price-index years, as answers, that the failed save would have stored
// and that did not stand so when the run began: the year on screen and every
// other year typed into.
QList<q7::PriceIndexAnswer> UnsavedPriceIndexYears(Tq7UpdateModuloForm &form) {
  QList<q7::PriceIndexAnswer> unsaved;
  if (!form.Description() || form.Description()->priceIndexPage < 0) return unsaved;
  const q7::PriceIndexEntry entry = PriceIndexOnScreen(form);
  std::vector<q7::PriceIndexEntry> entries{entry};
  for (const auto &[year, values] : form.TypedIndexYears)
    if (year != entry.year) entries.push_back({year, values, false});
  for (const q7::PriceIndexEntry &e : entries) {
    if (e.year == 0) continue;
    const auto before = form.PriceIndexYearsAtStart.find(e.year);
    if (!e.insert && before != form.PriceIndexYearsAtStart.end() && before->second == e.values) continue;
    unsaved.append(form.PriceIndexAnswerOf(e.year, e.values));
  }
  return unsaved;
}

// Paths inside the working folder as a person finds them from there
// ("DataSistema/ssistema.dat"); others as they are.
QString ShortenedPaths(QString text) {
  const QString work = QDir::currentPath();
  if (work.size() > 1) text.replace(work + u'/', QString());
  return text;
}

// A failed save keeps the window as it was before "&Finalizar", on its last
// page with every value as typed, so that the cause can be fixed and
// "&Finalizar" pressed again; leaving the window now ends with status 2.
void FailSave(Tq7UpdateModuloForm &form, QString table, const QString &cause) {
  // The message never names an empty table: without a label the module's
  // settings table is the one the save was about to write.
  if (table.isEmpty()) table = form.SettingsTable;
  form.Tables->Tabla.Close();
  form.PanelMensaje->hide();
  form.SaveFailed = true;
  // What was typed is not lost with the save: the run's answers go to a file
  // first, and the message names it with the command that redoes the save
  // once the cause is fixed.
  // Nothing here may throw while the failure is being handled: a second
  // failure (the same full disk) is said in the box instead.
  QString why, kept;
  try {
    kept = q7::KeepAnswersOfFailedSave(form, UnsavedPriceIndexYears(form), why);
  } catch (const std::exception &error) {
    why = q7::ErrorCause(error);
  }
  const QString answers =
      kept.isEmpty()
          ? QStringLiteral("las respuestas de esta ejecución no se pudieron guardar (%1)").arg(why)
          : QStringLiteral("las respuestas de esta ejecución quedaron en %1; corregida la causa, se graban con: %2")
                .arg(kept, q7::ReplayCommand(form, kept));
  QString detail = cause;
  if (!detail.isEmpty()) detail += detail.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ");
  detail += form.PanelFinal->isHidden()
                ? QStringLiteral("Lo escrito sigue en la ventana: corregida la causa, pulse «Finalizar» otra vez. ")
                : QStringLiteral("Lo escrito sigue en la ventana: corregida la causa, pulse «Grabar» otra vez. ");
  detail += answers[0].toUpper() + answers.mid(1);
  q7::ShowMessage(q7::MsgType::Error, q7::MbOK, q7::TableWriteErrorText(table), ShortenedPaths(detail));
  // After "Aceptar": the last page, "&Finalizar" ready again; or the
  // preview's final panel, "&Grabar" ready again.
  form.BGrabar001->setEnabled(true);
  const bool fromPreview = !form.PanelFinal->isHidden() && form.BGrabarVistaPrevia;
  form.FocusWithHint(fromPreview ? form.BGrabarVistaPrevia : form.BGrabar001);
}

}  // namespace

void Tq7UpdateModuloForm::BGrabar001Click() {
  // A number its field refuses is never saved as another one; a reversed
  // period goes back to its page, a year that moves the books backward or far
  // ahead is asked first.
  if (!TTarvoNumberEdit::AcceptAll(PControlModulos->currentWidget())) return;
  // Kept before any question: a "No" leaves the page, never what was typed.
  KeepTypedIndexYear();
  if (!PeriodAccepted() || !HotelCurrentDateAccepted() || !ConfirmYearMove()) return;
  PanelMensaje->move(118, 196);
  PanelMensaje->show();
  PanelMensaje->raise();
  PanelMensaje->repaint();
  Tables->Tabla.Close();
  Tables->Tabla.SetFolder(DataFolder);
  Tables->Tabla.SetTableName(SettingsTable);

  if (!Module) {  // no module prepared: nothing is written
    ShowFinalPanel(*this, QString());
    return;
  }
  // The save writes through a connection of its own: the window's handles on
  // the files it writes are closed (the accounting company and the price
  // index stay open for the page; the save's connection waits for them).
  Tables->Tablasempresas.Close();
  Tables->TbActivosCont.Close();

  q7::PriceIndexEntry onScreen;
  RunSave(FinishRequestFromForm(*this, onScreen), onScreen);
}

bool Tq7UpdateModuloForm::RunSave(const q7::FinishRequest &save, const q7::PriceIndexEntry &onScreen) {
  // The installation copy may replace a table the window keeps open (the
  // accounting company and the price-index table): it runs with every table
  // handle closed, so it is not refused as a file in use, and the kept
  // handles are opened again after it. A long list keeps the window alive:
  // the notice counts the files copied, a bar under it shows how far the
  // copy is, and the window repaints about ten times a second. Meanwhile the
  // wizard's buttons are disabled and a close request is refused (see
  // closeEvent). Every key and click of the whole save is dropped, those the
  // window takes during the copy and those still waiting for it when the
  // save ends: none is held back to land on the final panel or a box.
  bool companyOpen = false, indexOpen = false;
  const QString notice = PanelMensaje->text();
  QElapsedTimer shown;
  auto dropper = std::make_unique<InputDropper>();
  QList<QPair<QPushButton *, bool>> buttons;
  auto *bar = findChild<QProgressBar *>(QStringLiteral("BarraCopia"));
  if (!bar) {
    bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("BarraCopia"));
    bar->setTextVisible(false);
    bar->setGeometry(PanelMensaje->x(), PanelMensaje->y() + PanelMensaje->height() + 4, PanelMensaje->width(), 12);
    bar->hide();
  }
  q7::CopyHooks hooks;
  hooks.beforeCopy = [&] {
    companyOpen = Tables->TbEmpresaCont.IsOpen();
    indexOpen = Tables->TbIPC.IsOpen();
    Tables->CloseAll();
    shown.start();
    Deploying = true;
    for (QPushButton *button : {BAnterior032, BSiguiente033, BCancelar002, BGrabar001}) {
      buttons.append({button, button->isEnabled()});
      button->setEnabled(false);
    }
  };
  hooks.afterCopy = [&] {
    Deploying = false;
    PanelMensaje->setText(notice);
    bar->hide();
    if (companyOpen) Reopen(Tables->TbEmpresaCont, QString::fromLatin1(q7::kDemoCompany));
    if (indexOpen) Reopen(Tables->TbIPC);
    for (const auto &[button, enabled] : buttons) button->setEnabled(enabled);
  };
  hooks.progress = [&](qint64 done, qint64 listed) {
    if (listed <= 0 || (done != 0 && done != listed && shown.elapsed() < 100)) return;
    shown.restart();
    PanelMensaje->setText(QStringLiteral("%1\n%2 de %3").arg(notice, q7::FormatCount(done), q7::FormatCount(listed)));
    bar->setRange(0, int(std::min<qint64>(listed, INT_MAX)));
    bar->setValue(int(std::min<qint64>(done, INT_MAX)));
    bar->show();
    bar->raise();
    PanelMensaje->repaint();
    bar->repaint();
    // Every event now, input included: the dropper takes the keys and clicks.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  };

  q7::RunOutcome outcome;
  std::optional<q7::TableWriteError> failed;
  try {
    // A preview writes nothing of the suite's: it runs on copies of the
    // tables made for it.
    outcome = save.run.preview ? PlanOf(save) : Session.Save(save, hooks);
  } catch (const q7::TableWriteError &error) {
    failed = error;
  } catch (const std::exception &error) {
    failed = q7::TableWriteError(SettingsTable, q7::ErrorCause(error));
  }
  // Keys and clicks that reached the window while the save ran and wait in
  // its queue are taken now and dropped, before the box or the final panel
  // could receive them.
  QCoreApplication::processEvents();
  dropper.reset();
  if (failed) {
    FailSave(*this, failed->Table(), failed->Cause());
    return false;
  }
  SaveFailed = false;
  if (!save.run.preview) {
    // Stored with the save.
    TypedIndexYears.clear();
    PreviewStoredIndexYears.clear();
  }
  KeepSaved(*this, outcome.result, onScreen);
  Tables->Tabla.Close();
  LastChanged = outcome.changed;
  LastSummary = outcome.summary;
  LastInstall = outcome.installation;
  ShowFinalPanel(*this, Description()->Name());
  ShowChangeSummary(*this, LastSummary, save.run.preview);
  if (save.run.preview) {
    OfferToSave(*this);
  } else {
    if (BGrabarVistaPrevia) BGrabarVistaPrevia->hide();
    // A save that kept a restore point can be taken back from here.
    PlaceBesideSalir(*this, Session.HasPoint() ? BDeshacer : nullptr);
  }
  return true;
}

void Tq7UpdateModuloForm::BGrabarVistaPreviaClick() {
  if (!Preview() || !Module) return;
  q7::PriceIndexEntry onScreen;
  q7::FinishRequest save = FinishRequestFromForm(*this, onScreen);
  save.run.preview = false;
  // The plan is made again against the tables as they stand: what is saved
  // is what the panel lists, or, when the tables changed since the preview,
  // the panel lists the new plan and nothing is saved yet.
  try {
    const q7::ChangeSummary planned = PlanOf(save).summary;
    if (!(planned == LastSummary)) {
      LastSummary = planned;
      ShowChangeSummary(*this, LastSummary, true);
      OfferToSave(*this);
      q7::ShowMessage(q7::MsgType::Warning, q7::MbOK,
                      QStringLiteral("Los datos cambiaron desde la vista previa: no se grabó nada."),
                      QStringLiteral("El panel muestra ahora lo que se grabaría; revíselo y pulse «Grabar» otra vez."));
      FocusWithHint(LastSummary.IsEmpty() ? BSalir005 : BGrabarVistaPrevia);
      return;
    }
  } catch (const q7::TableWriteError &error) {
    FailSave(*this, error.Table(), error.Cause());
    return;
  } catch (const std::exception &error) {
    FailSave(*this, SettingsTable, q7::ErrorCause(error));
    return;
  }
  PanelMensaje->move(118, 196);
  PanelMensaje->show();
  PanelMensaje->raise();
  PanelMensaje->repaint();
  Tables->Tabla.Close();
  Tables->Tablasempresas.Close();
  Tables->TbActivosCont.Close();
  BGrabarVistaPrevia->setEnabled(false);
  const bool saved = RunSave(save, onScreen);
  BGrabarVistaPrevia->setEnabled(true);
  if (saved) LeavePreview();
}

void Tq7UpdateModuloForm::BDeshacerClick() {
  const QString point = Session.PointFolder();
  QString why;
  try {
    // Only this run's save: a later save (another program's) would be taken
    // back in its place by the newest point.
    const QList<q7::RestorePointInfo> points = q7::ListRestorePoints(QString());
    const auto newest = std::max_element(points.begin(), points.end(),
                                         [](const q7::RestorePointInfo &a, const q7::RestorePointInfo &b) {
                                           return (a.undone ? -1 : a.sequence) < (b.undone ? -1 : b.sequence);
                                         });
    if (newest == points.end() || newest->undone || QDir(newest->folder) != QDir(point)) {
      why = QStringLiteral("después de esta grabación se hizo otra; «q7UpdateModulo --undo» deshace la más reciente");
    } else {
      Tables->CloseAll();  // the files are put back under no handle of the window
      const q7::UndoResult undone = q7::UndoLatest(QString(), false);
      if (undone.outcome == q7::UndoResult::Outcome::Done) {
        SaveUndone = true;
        BDeshacer->hide();
        BSalir005->move((GroupBox10->width() - BSalir005->width()) / 2, BSalir005->y());
        LMensaje->setText(QStringLiteral("Se deshizo la grabación: todo quedó como estaba antes de esta ejecución."));
        const QString put = QStringLiteral("Se devolvieron %1 archivo(s) a como estaban")
                                .arg(q7::FormatCount(undone.restored + undone.removed));
        q7::ShowMessage(
            q7::MsgType::Information, q7::MbOK, put + u'.',
            QStringLiteral("Lo que se deshizo: ") + undone.point.summary.Lines().join(QStringLiteral("; ")));
        FocusWithHint(BSalir005);
        return;
      }
      why = undone.outcome == q7::UndoResult::Outcome::Refused
                ? QStringLiteral("estos archivos cambiaron después de la grabación: ") +
                      undone.changedFiles.join(QStringLiteral(", "))
                : QStringLiteral("no había nada que deshacer");
    }
  } catch (const std::exception &error) {
    why = q7::ErrorCause(error);
  }
  q7::ShowMessage(q7::MsgType::Error, q7::MbOK, QStringLiteral("No se pudo deshacer la grabación."),
                  ShortenedPaths(why));
  FocusWithHint(BSalir005);
}

void Tq7UpdateModuloForm::ShowPlannedChanges() {
  if (!Module) {
    q7::ShowMessage(q7::MsgType::Information, q7::MbOK, QStringLiteral("Nada que cambiar"));
    return;
  }
  // The save as "&Finalizar" would make it, run as a preview on copies of
  // its tables made for this view alone: the tables, the run's restore point
  // and a dry run's own copies stay as they are.
  q7::ChangeSummary planned;
  try {
    q7::PriceIndexEntry onScreen;
    planned = PlanOf(FinishRequestFromForm(*this, onScreen)).summary;
  } catch (const q7::TableWriteError &error) {
    q7::ShowMessage(q7::MsgType::Error, q7::MbOK, q7::TableWriteErrorText(error.Table()), error.Cause());
    return;
  } catch (const std::exception &error) {
    q7::ShowMessage(q7::MsgType::Error, q7::MbOK, q7::TableWriteErrorText(SettingsTable), q7::ErrorCause(error));
    return;
  }
  if (planned.IsEmpty())
    q7::ShowMessage(q7::MsgType::Information, q7::MbOK, QStringLiteral("Nada que cambiar"));
  else
    q7::ShowMessage(
        q7::MsgType::Information, q7::MbOK,
        QStringLiteral("Al finalizar, la grabación de ") + q7::DisplayText(ModuleName) + QStringLiteral(" cambiaría:"),
        SummaryLines(planned));
}
