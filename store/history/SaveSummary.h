#pragma once
// The summary's lines of the modules' own steps, per table, as plain data
// (store/history/ChangePlan.h: ChangeSummary) with its text: the final panel shows
// it below the final message, the restore point's manifest keeps it, and a
// preview shows the same lines before anything is written. Built from the
// values the save writes and what the save reports, never from the window.
#include "store/moduledata/ModuleSettings.h"
#include "store/moduledata/PriceIndex.h"
#include "store/history/ChangePlan.h"

#include <QDate>

namespace q7 {

// "1 año", "1.817 años", "2 años hacia atrás" (numbers as the regional
// settings write them).
QString YearsText(int years);

// Contabilidad: the fixed assets moved, the company record and, when a
// price-index year is stored with the save, that year and a line per month
// whose value the save changes, old → new (the new value alone for a year
// the save includes), each a change of VALORES with the month's index
// (1..12) as its field until the module names it.
//   q7CActivos.dat: 12.345 activos fijos movidos 2 años
//   q7CEmpresas.dat: DEMO, ejercicio 2027
//   q7CIndPrec.dat: I.P.C. de 2027 guardado
//   q7CIndPrec.dat: I.P.C. de 2027, Marzo: 1.200,00 → 1.234,56
QList<ChangeItem> AccountingSummary(qint64 assetsMoved, int yearsMoved, int year, int priceIndexYear,
                                    bool priceIndexIncluded, const MonthValues &indexBefore = {},
                                    const MonthValues &indexAfter = {});

// Nómina: "q7Nominas.dat: 3 listas de períodos de nómina para 2027".
QList<ChangeItem> PayrollSummary(int recordsWritten, int year);

}  // namespace q7
