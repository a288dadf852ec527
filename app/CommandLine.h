#pragma once
// The program's command line, read once, before any window or table:
//
//   q7UpdateModulo MODULE [COMPANY [LOG]]                 the wizard (the suite's form)
//   q7UpdateModulo MODULE [COMPANY [LOG]] --dry-run       the wizard, writing nothing
//   q7UpdateModulo MODULE [COMPANY [LOG]] --save-answers FILE
//   q7UpdateModulo MODULE [COMPANY [LOG]] --answers FILE|- [--dry-run]
//   q7UpdateModulo --undo [--force]
//   q7UpdateModulo --restore-points
//   q7UpdateModulo --help | --version
//
// Options go anywhere, also as --option=value; "--" ends them (what follows is
// MODULE, COMPANY, LOG even when it starts with "-"). An unknown option, an
// option without its value, options that do not go together or a MODULE that
// is not 1 to 5 make a refused command line: one line naming the problem,
// status 64, and nothing read or written. Without any argument, or with an
// empty first argument and no option, the program ends at once with 0, as
// the suite expects.
#include <QString>
#include <QStringList>

namespace q7 {

inline constexpr int kExitUsage = 64;

struct CommandLineRequest {
  enum class Action {
    End,            // no module: end at once, status 0
    Window,         // the wizard window
    Replay,         // --answers: no window
    Undo,           // --undo [--force]
    RestorePoints,  // --restore-points
    Help,           // --help: the usage on standard output, status 0
    Version,        // --version
    Refused,        // the command line is wrong: problem says why, status 64
  };
  Action action = Action::End;
  QStringList positional;  // MODULE [COMPANY [LOG]] as given
  QString answers;         // --answers FILE ("-": standard input)
  QString saveAnswers;     // --save-answers FILE
  bool dryRun = false;
  bool force = false;
  QString problem;  // Refused: what is wrong, in plain Spanish
};

// Reads the arguments (the program name excluded).
CommandLineRequest ReadCommandLine(const QStringList &arguments);

// The one line of a refused command line: "q7UpdateModulo: PROBLEM. Ayuda: q7UpdateModulo --help".
QString RefusalLine(const QString &program, const QString &problem);

// The texts of --help and --version (ending with a line break).
QString UsageText();
QString VersionText(const QString &program);

// The program's arguments as text (argv[0] excluded).
QStringList ArgumentList(int argc, char **argv);

}  // namespace q7
