#include "app/WithoutWindow.h"

#include "app/AnswersCommand.h"
#include "app/UndoCommand.h"
#include "controls/LibrarySettings.h"
#include "controls/ProgramEnd.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace q7 {

namespace {

void Print(std::FILE *stream, const QString &text) {
  std::fputs(text.toUtf8().constData(), stream);
  std::fflush(stream);
}

}  // namespace

int RunWithoutWindow(const CommandLineRequest &request, char *program) {
  using Action = CommandLineRequest::Action;
  const QString programName = QStringLiteral("q7UpdateModulo");
  switch (request.action) {
    case Action::Refused: Print(stderr, RefusalLine(programName, request.problem) + u'\n'); return kExitUsage;
    case Action::Help: Print(stdout, UsageText()); return ExitSaved;
    case Action::Version: Print(stdout, VersionText(programName)); return ExitSaved;
    // Without a module the program ends at once, without a window (and
    // without needing a display).
    case Action::End: return ExitSaved;
    // They work on the files alone: no window, no display. A core
    // application all the same, so that the program's own folder is known:
    // the hotel's table beside the program is a file the undo takes back,
    // and nothing warns on standard error that no application exists.
    case Action::Undo:
    case Action::RestorePoints: {
      int coreArgc = 1;
      char *coreArgv[] = {program, nullptr};
      const QCoreApplication core(coreArgc, coreArgv);
      return RunRestoreCommand(request.action == Action::Undo, request.force);
    }
    // A replay judges and saves from the field rows alone: no window, no
    // display, no toolkit beyond the core.
    case Action::Replay: {
      int coreArgc = 1;
      char *coreArgv[] = {program, nullptr};
      const QCoreApplication core(coreArgc, coreArgv);
      InitLocaleSettingsFromSystem();
      QTextStream out(stdout), err(stderr);
      return RunAnswersReplay(request.positional, {request.answers, {}, {}, request.dryRun}, out, err);
    }
    case Action::Window: break;
  }
  return ExitFailed;
}

}  // namespace q7
