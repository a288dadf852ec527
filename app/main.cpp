// q7UpdateModulo MODULE [COMPANY [LOG]]: the first-run wizard of one module.
#include "app/AnswersCommand.h"
#include "app/UndoCommand.h"
#include "controls/LibrarySettings.h"
#include "controls/MessageDialog.h"
#include "controls/ProgramEnd.h"
#include "resources/ApplicationLook.h"
#include "resources/DataModuleMenus.h"
#include "wizard/WizardAnswers.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// While the application object connects to the display, Qt's messages are
// held back. When no display can be opened Qt ends the process with a fatal
// message (an abort, with a core dump): instead the program says so in one
// Spanish line and ends with the failure status. Otherwise the held
// messages go out as usual.
QtMessageHandler g_previousHandler = nullptr;
QList<QPair<QtMsgType, QString>> g_heldMessages;

void NoDisplayHandler(QtMsgType type, const QMessageLogContext &, const QString &message) {
  if (type != QtFatalMsg) {
    g_heldMessages.append({type, message});
    return;
  }
  const QByteArray display = qgetenv("DISPLAY");
  const QString where = display.isEmpty() ? QStringLiteral("no hay ninguna pantalla indicada (DISPLAY)")
                                          : QStringLiteral("no se pudo abrir la pantalla \"%1\"")
                                                .arg(QString::fromLocal8Bit(display));
  std::fprintf(stderr, "%s\n",
               QStringLiteral("q7 Inicialización necesita un escritorio gráfico: %1.").arg(where).toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(q7::ExitFailed);
}

std::unique_ptr<QApplication> OpenApplication(int &argc, char **argv) {
  g_previousHandler = qInstallMessageHandler(NoDisplayHandler);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(g_previousHandler);
  for (const auto &[type, message] : g_heldMessages) qt_message_output(type, QMessageLogContext(), message);
  g_heldMessages.clear();
  return app;
}

}  // namespace

int main(int argc, char *argv[]) {
  // Without a first argument the program ends at once, without a window (and
  // without needing a display).
  if (argc < 2 || argv[1][0] == '\0') return q7::ExitSaved;
  // --undo and --restore-points work on the files alone: no window, no display.
  if (q7::IsRestoreCommand(argv[1])) return q7::RunRestoreCommand(argc, argv);

  // The number, date and time formats are in force before anything else.
  q7::InitLocaleSettingsFromSystem();

  q7::PrepareAnswersPlatform(argc, argv);
  const std::unique_ptr<QApplication> application = OpenApplication(argc, argv);
  QApplication &app = *application;
  q7::PrepareApplication(app);
  q7::InstallMessageDialog();

  QStringList args = QApplication::arguments();
  args.removeFirst();  // the program itself
  const q7::AnswersOptions answers = q7::TakeAnswersOptions(args);
  if (answers.Replay() || !answers.problems.isEmpty()) {
    QTextStream out(stdout), err(stderr);
    return q7::RunAnswersReplay(args, answers, out, err);
  }

  TMenuDataModule menus;
  Tq7UpdateModuloForm form(args);
  if (q7::ProgramEndRequested()) return q7::ProgramEndStatus();
  if (!answers.saveAnswers.isEmpty()) q7::RecordAnswersAtSave(form, answers.saveAnswers);

  form.show();
  const int status = app.exec();
  // Closing the window without a request (Escape, the window system) leaves
  // without saving.
  return q7::ProgramEndRequested() ? q7::ProgramEndStatus() : (status == 0 ? q7::ExitLeft : status);
}
