#pragma once
// The answers options of the command line:
//   q7UpdateModulo MODULE [COMPANY [LOG]] --save-answers FILE
//     an ordinary run that writes its answers to FILE at "&Finalizar";
//   q7UpdateModulo MODULE [COMPANY [LOG]] --answers FILE|- [--dry-run]
//     a replay ("-": the answers from standard input, at most 1 MiB): no
//     window, no display needed; one JSON report on standard output
//     (module, company, saved or dry run, the restore point made before the
//     save, the summary of what changed per table, every message a box would
//     have shown), one line per problem on standard error. With --dry-run
//     the save only works out what it would change.
// Exit status of a replay: 0 saved; 2 the preparation, a step or the save
// failed, or a question would have been asked; 64 not a module number; 65 an
// answers file the program refuses (unreadable, a key that is no field of
// the module's pages, a value its field refuses, another module's file); 66
// an answers file that does not exist. With 64 to 66 nothing is written.
#include <QString>
#include <QStringList>

class QTextStream;

namespace q7 {

struct AnswersOptions {
  QString answers;       // --answers FILE
  QString saveAnswers;   // --save-answers FILE
  QStringList problems;  // refusals found before the replay
  bool dryRun = false;   // --dry-run: the save only works out what it would change
  bool Replay() const { return !answers.isEmpty(); }
};

// Runs a replay in the running application and returns the exit status. args
// are MODULE [COMPANY [LOG]] as the command line gave them (app/CommandLine.h).
int RunAnswersReplay(const QStringList &args, const AnswersOptions &options, QTextStream &out, QTextStream &err);

}  // namespace q7
