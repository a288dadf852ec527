#pragma once
// Recording and replaying the answers of a run (store/moduledata/Answers.h gives the
// file). The window side knows which controls each module's pages walk; it
// reads them into an answers file at a successful "&Finalizar", and it applies
// an answers file to the same controls the way a person types: the field is
// entered, its text selected and deleted, the value typed key by key through
// the field's own filters, and the field left, so its own checks (a rate
// above its maximum, a year outside its range, a date outside the hotel's
// period) refuse what typing would refuse. Pages are walked with the window's
// own buttons, so the country templates, the price-index page and the save
// run exactly as in a window.
#include "store/moduledata/Answers.h"

#include <QList>
#include <QString>
#include <QStringList>

class Tq7UpdateModuloForm;

namespace q7 {

// The fields of one inner page of the prepared module, in tab order.
struct AnswerPage {
  int index = 0;  // index in the module's inner page control
  QStringList fields;
};

// The pages in use of the prepared module, first to last (Administrativo
// with "DEMO" starts at its period page).
QList<AnswerPage> AnswerPages(const Tq7UpdateModuloForm &form);

// What the run would record now: the chosen country in an installation run,
// every field of the pages in use that takes input, and the price-index years
// whose values differ from `yearsBefore` (read when the run started); with
// withStoredYears off the price-index table is not read at all.
AnswersFile ReadAnswersFromForm(const Tq7UpdateModuloForm &form, const std::map<int, MonthValues> &yearsBefore,
                                bool withStoredYears = true);

// Writes the answers file at every successful "&Finalizar" of the window. A
// file that cannot be written is reported with its cause; the save stands.
void RecordAnswersAtSave(Tq7UpdateModuloForm &form, const QString &path);

// After a save that failed: the run's answers, as --save-answers would write
// them, plus the price-index years typed that the failed save did not store
// (unsaved), in q7Folder/Respaldos/ of the working folder or, where that
// folder cannot be written, the system's temporary folder. Returns the file
// written; empty with `why` set when none could be.
QString KeepAnswersOfFailedSave(const Tq7UpdateModuloForm &form, const QList<PriceIndexAnswer> &unsaved, QString &why);

// The command that redoes the run from an answers file, with the run's own
// arguments: "q7UpdateModulo 2 INT LOG --answers FILE" (FILE quoted for the
// shell when it needs it).
QString ReplayCommand(const Tq7UpdateModuloForm &form, const QString &file);

struct ReplayResult {
  // Unknown keys and refused values: nothing was written.
  QList<AnswerProblem> problems;
  // A step of the walk or the save failed (its message was shown).
  bool failed = false;
  QString failure;     // why, when failed without a message of its own
  bool saved = false;  // the final panel shows
};

// Applies the answers to a prepared window and, when every answer was taken,
// stores the price-index years and runs "&Finalizar". The window is not shown
// on any screen.
ReplayResult ReplayAnswers(Tq7UpdateModuloForm &form, const AnswersFile &answers);

}  // namespace q7
