// The wizard's window, the one part of the program that needs the widget
// libraries: q7UpdateModulo (app/main.cpp) starts it in its own place for
// "q7UpdateModulo MODULE [COMPANY [LOG]]", so that what runs without a window
// (a replay, an undo) never loads them. Any other form of the command line is
// run here as q7UpdateModulo runs it.
#include "app/CommandLine.h"
#include "app/WithoutWindow.h"
#include "controls/LibrarySettings.h"
#include "controls/MessageDialog.h"
#include "controls/ProgramEnd.h"
#include "resources/ApplicationLook.h"
#include "resources/DataModuleMenus.h"
#include "wizard/WizardAnswers.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
  const QString where =
      display.isEmpty() ? QStringLiteral("no hay ninguna pantalla indicada (DISPLAY)")
                        : QStringLiteral("no se pudo abrir la pantalla \"%1\"").arg(QString::fromLocal8Bit(display));
  std::fprintf(
      stderr, "%s\n",
      QStringLiteral("q7 Inicialización necesita un escritorio gráfico: %1.").arg(where).toLocal8Bit().constData());
  std::fflush(stderr);
  std::_Exit(q7::ExitFailed);
}

// The application object sees the program name alone: the command line was
// read already, and the toolkit's own options ("-platform", "-style", ...)
// are no part of this program's.
std::unique_ptr<QApplication> OpenApplication(char *program) {
  static int argc = 1;
  static char *argv[] = {program, nullptr};
  g_previousHandler = qInstallMessageHandler(NoDisplayHandler);
  auto app = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(g_previousHandler);
  for (const auto &[type, message] : g_heldMessages) qt_message_output(type, QMessageLogContext(), message);
  g_heldMessages.clear();
  return app;
}

// Without a desktop session (a script, cron, su, SSH) no runtime folder is
// named, and the toolkit warns on standard error on every run before making
// one under /tmp itself. The program makes its own instead: private (0700,
// as the toolkit requires), for this run only, removed at the end.
std::unique_ptr<QTemporaryDir> PrivateRuntimeFolder() {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return nullptr;
  auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/q7UpdateModulo-XXXXXX"));
  if (!folder->isValid()) return nullptr;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder->path()));
  return folder;
}

}  // namespace

int main(int argc, char *argv[]) {
  const q7::CommandLineRequest request = q7::ReadCommandLine(q7::ArgumentList(argc, argv));
  if (request.action != q7::CommandLineRequest::Action::Window) return q7::RunWithoutWindow(request, argv[0]);

  // The number, date and time formats are in force before anything else.
  q7::InitLocaleSettingsFromSystem();

  const std::unique_ptr<QTemporaryDir> runtimeFolder = PrivateRuntimeFolder();
  const std::unique_ptr<QApplication> application = OpenApplication(argv[0]);
  QApplication &app = *application;
  q7::PrepareApplication(app);
  q7::InstallMessageDialog();

  TMenuDataModule menus;
  Tq7UpdateModuloForm form(request.positional, request.dryRun);
  if (q7::ProgramEndRequested()) return q7::ProgramEndStatus();
  if (!request.saveAnswers.isEmpty()) q7::RecordAnswersAtSave(form, request.saveAnswers);

  form.show();
  const int status = app.exec();
  // Closing the window without a request (Escape, the window system) leaves
  // without saving.
  return q7::ProgramEndRequested() ? q7::ProgramEndStatus() : (status == 0 ? q7::ExitLeft : status);
}
