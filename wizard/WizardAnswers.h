#pragma once
// Recording and replaying the answers of a run (store/moduledata/Answers.h gives the
// file). The window side knows which controls each module's pages walk; it
// reads them into an answers file at a successful "&Finalizar" (or after a
// save that failed). A replay needs no window: modules/AnswersReplay.h.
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

}  // namespace q7
