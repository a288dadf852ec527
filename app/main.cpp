// q7UpdateModulo MODULE [COMPANY [LOG]]: the first-run wizard of one module.
// The other forms of the command line are in app/CommandLine.h.
#include "app/AnswersCommand.h"
#include "app/CommandLine.h"
#include "app/UndoCommand.h"
#include "controls/LibrarySettings.h"
#include "controls/MessageDialog.h"
#include "controls/ProgramEnd.h"
#include "resources/ApplicationLook.h"
#include "resources/DataModuleMenus.h"
#include "wizard/WizardAnswers.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

// A replay shows no window: what the toolkit says about the windows it builds
// off screen ("This plugin does not support raise()" when a field's refusal
// note pops up) means nothing to whoever reads standard error, which carries
// the program's own lines only. A fatal message still ends the program.
QtMessageHandler g_replayPrevious = nullptr;

void ReplayHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
  if (type != QtFatalMsg) return;
  if (g_replayPrevious)
    g_replayPrevious(type, context, message);
  else
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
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

void Print(std::FILE *stream, const QString &text) {
  std::fputs(text.toUtf8().constData(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char *argv[]) {
  // The whole command line is read before anything else: a wrong one ends
  // here, with nothing read or written.
  using Action = q7::CommandLineRequest::Action;
  const q7::CommandLineRequest request = q7::ReadCommandLine(q7::ArgumentList(argc, argv));
  const QString program = QStringLiteral("q7UpdateModulo");
  switch (request.action) {
    case Action::Refused: Print(stderr, q7::RefusalLine(program, request.problem) + u'\n'); return q7::kExitUsage;
    case Action::Help: Print(stdout, q7::UsageText()); return q7::ExitSaved;
    case Action::Version: Print(stdout, q7::VersionText(program)); return q7::ExitSaved;
    // Without a module the program ends at once, without a window (and
    // without needing a display).
    case Action::End: return q7::ExitSaved;
    // They work on the files alone: no window, no display. A core
    // application all the same, so that the program's own folder is known:
    // the hotel's table beside the program is a file the undo takes back,
    // and nothing warns on standard error that no application exists.
    case Action::Undo:
    case Action::RestorePoints: {
      int coreArgc = 1;
      char *coreArgv[] = {argv[0], nullptr};
      const QCoreApplication core(coreArgc, coreArgv);
      return q7::RunRestoreCommand(request.action == Action::Undo, request.force);
    }
    case Action::Window:
    case Action::Replay: break;
  }

  // The number, date and time formats are in force before anything else.
  q7::InitLocaleSettingsFromSystem();

  // A replay needs no display: the offscreen platform, whatever the
  // environment names.
  if (request.action == Action::Replay) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_replayPrevious = qInstallMessageHandler(ReplayHandler);
  }
  const std::unique_ptr<QTemporaryDir> runtimeFolder = PrivateRuntimeFolder();
  const std::unique_ptr<QApplication> application = OpenApplication(argv[0]);
  QApplication &app = *application;
  q7::PrepareApplication(app);
  q7::InstallMessageDialog();

  if (request.action == Action::Replay) {
    QTextStream out(stdout), err(stderr);
    return q7::RunAnswersReplay(request.positional, {request.answers, {}, {}, request.dryRun}, out, err);
  }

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
