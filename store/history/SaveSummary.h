#pragma once
// The summary of what each module's save changes, per table, as plain data
// (store/history/RestorePoint.h: ChangeSummary) with its text: the final panel shows
// it below the final message, the restore point's manifest keeps it, and a
// preview shows the same lines before anything is written. Built from the
// values the save writes and what the save reports, never from the window.
#include "store/moduledata/ModuleSettings.h"
#include "store/moduledata/PriceIndex.h"
#include "store/history/RestorePoint.h"

#include <QDate>

namespace q7 {

// "1 año", "1.817 años", "2 años hacia atrás" (numbers as the regional
// settings write them).
QString YearsText(int years);

// Contabilidad: the fixed assets moved, the company record and, when a
// price-index year is stored with the save, that year with the months whose
// value the save changes (the values before and after).
//   q7CActivos.dat: 12.345 activos fijos movidos 2 años
//   q7CEmpresas.dat: DEMO, ejercicio 2027
//   q7CIndPrec.dat: I.P.C. de 2027 guardado: Marzo 1.234,56, Abril 1.300,00
QList<ChangeItem> AccountingSummary(qint64 assetsMoved, int yearsMoved, int year, int priceIndexYear,
                                    bool priceIndexIncluded, const MonthValues &indexBefore = {},
                                    const MonthValues &indexAfter = {});

// A rate the save writes into the first record of a table: its caption as a
// person knows it, its CURRENCY column and the value written.
struct RateSetting {
  QString caption;  // "Alícuota 1"
  QString column;   // "MTO_IMPUESTO1"
  double value = 0;
};
// Read before the save writes: one line for each rate whose value the save
// changes, with the value that stands and the value written,
//   ssistema.dat: Alícuota 1: 16,00 % → 0,50 %
// (the value alone when the table has no record yet). A table that cannot be
// read gives no lines: the save itself reports it.
QList<ChangeItem> RateChanges(const TableFile &file, const QList<RateSetting> &rates);

// Nómina: "q7Nominas.dat: 3 listas de períodos de nómina para 2027".
QList<ChangeItem> PayrollSummary(int recordsWritten, int year);

// Administrativo: the company record (unless the demonstration company) and
// the settings record with its period.
QList<ChangeItem> AdministrativoSummary(bool companyWritten, const AdminSettings &values);

// Alimentos && Bebidas and Hotelería: the configuration record with its period
// (and, for the hotel, the date of the last audit).
QList<ChangeItem> FoodSummary(const FoodSettings &values);
QList<ChangeItem> HotelSummary(const HotelSettings &values);

}  // namespace q7
