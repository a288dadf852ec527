#pragma once
// A replay of an answers file without a window: the module is prepared as
// plain values (what the tables hold, the proposed period, today's year),
// every answer is judged by store/Checks against its field's row in the words
// of the field's note (a number typed key by key through the same key filter
// the field uses), the guard rails the window keeps (a period that ends
// before it starts, the hotel's current date inside the period, a year move
// that needs a confirmation) are kept, and the save is made by RunSession
// from the same FinishRequest the window hands it. No widget here.
#include "modules/SaveRun.h"
#include "store/Checks.h"
#include "store/moduledata/Answers.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace q7 {

// The day the preparation takes as today: the system date, unless a test
// pinned another (an invalid date returns to the clock).
QDate PreparationToday();
void PinPreparationToday(const QDate &date);

// The rule a number field keeps, from its row's limits as the field takes
// them (the maximum, then the minimum, each rounded to the field's decimals),
// a year field's rule included.
NumberRule NumberRuleOf(const FieldRow &row);

struct AnswersReplayOutcome {
  // Unknown keys and refused values: nothing was written.
  QList<AnswerProblem> problems;
  // The preparation, a step or the save failed (its message was shown).
  bool failed = false;
  QString failure;       // why, when failed without a message of its own
  bool saved = false;    // the save went through (a dry run: its plan was made)
  bool changed = false;  // the save changed something (a dry run: would)
  ChangeSummary summary;
  // What the installation copied and what not (a dry run: would); nullopt
  // when the save deployed no country folder.
  std::optional<InstallOutcome> installation;
  QString pointFolder;  // the run's restore point; empty without one
  bool preview = false;
};

struct AnswersReplayStyle {
  DateWriter writeDate;     // a day serial as the field shows it
  QChar decimalMark{u'.'};  // the mark a number field writes
};

// Replays answers for the run the window arguments name (module, company,
// "LOG" as the command line gave them); dryRun: "--dry-run" was given. Every
// message a box would show goes through ShowMessage. Throws StoreError when the
// arguments name no module.
AnswersReplayOutcome ReplayAnswersWithoutWindow(const QStringList &args, bool dryRun, const AnswersFile &answers,
                                                const AnswersReplayStyle &style);

}  // namespace q7
