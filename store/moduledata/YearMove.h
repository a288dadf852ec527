#pragma once
// A year that moves the books. The accounting save moves every fixed asset
// and the fiscal year of the company DEMO by the years between the fiscal
// year that stands and the one entered; the payroll save moves the three
// period lists to the payroll year. A slip of the finger (3834 for 2024)
// would move them by centuries, so a move backward, or beyond next calendar
// year, is put to the person before anything is written, and an answers
// replay makes it only when its file records that the person confirmed that
// very move. Here: what stands and what would move, read without writing,
// and the words of the question. No widget header here.
#include "store/history/SaveTransaction.h"

#include <QString>

namespace q7 {

struct YearMove {
  enum Kind { Accounting, Payroll };
  Kind kind = Accounting;
  int from = 0;      // the year that stands in the tables; 0 when none does
  int to = 0;        // the year entered
  qint64 items = 0;  // fixed assets, or payroll lists, that move with the year
  bool operator==(const YearMove &) const = default;
};

// The accounting move to `year`: from the year of FECHA_INIEJER of the record
// "DEMO" of "q7CEmpresas.dat", with the fixed assets of "q7CActivos.dat" (none
// move when no fiscal year stands). Reads `files` as AccountingFiles names
// them; throws StoreError when a table cannot be read.
YearMove AccountingYearMove(const TableFiles &files, int year);

// The payroll move to `year`: from FNO_ANOCURSO of the first payroll of
// "q7Nominas.dat" (the monthly one), with the lists the save rebuilds (the
// first three records). Throws StoreError when the table cannot be read.
YearMove PayrollYearMove(const TableFiles &files, int year);

// Whether the move must be confirmed: the year changes to a real year (1 or
// more; the save refuses the others) and goes backward, or
// beyond todayYear + 1.
bool YearMoveNeedsConfirmation(const YearMove &move, int todayYear);

// "Los 4 activos fijos y el ejercicio de DEMO pasarán de 2024 a 3834 (1.810
// años)"; "Las 3 listas de períodos de nómina pasarán de 2024 a 2020 (4 años
// hacia atrás)". Numbers a person reads follow the regional settings.
QString YearMoveText(const YearMove &move);
// The text and "¿Desea continuar?".
QString YearMoveQuestion(const YearMove &move);

// The move as an answers file records its confirmation: "2024->3834"
// ("->3834" when no year stood).
QString YearMoveAnswer(const YearMove &move);

}  // namespace q7
