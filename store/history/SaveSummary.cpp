/*
 * Builds the summary lines of the accounting and payroll saves as ChangeItems whose text holds
 * numbered placeholders "{i}" filled from the item's numbers list. Counted and YearsPattern choose
 * singular or plural and place the placeholder; Whole turns a count into an absolute number with
 * no decimals, so the direction of a years shift lives only in the words "hacia atrás".
 */
#include "store/history/SaveSummary.h"

#include "store/moduledata/ModuleData.h"
#include "store/sqlite/TableHandle.h"

#include <optional>
#include <vector>

namespace q7 {

namespace {

// "{i} activos fijos movidos": the count as number i.
QString Counted(qint64 n, int index, const char *one, const char *many) {
  // Only n == 1 takes the singular; zero takes the plural.
  return QStringLiteral("{%1} ").arg(index) + QString::fromUtf8(n == 1 ? one : many);
}

QString YearsPattern(int years, int index) {
  QString text = Counted(years < 0 ? -years : years, index, "año", "años");
  if (years < 0) text += QStringLiteral(" hacia atrás");
  return text;
}

ChangeNumber Whole(qint64 n) { return {double(n < 0 ? -n : n), 0, false}; }

}  // namespace

// Index 0 with one number: YearsText(-2) has the pattern "{0} años hacia atrás" and the number 2.
QString YearsText(int years) { return ChangeItem{QString(), -1, YearsPattern(years, 0), {Whole(years)}}.Text(); }

QList<ChangeItem> AccountingSummary(qint64 assetsMoved, int yearsMoved, int year, int priceIndexYear,
                                    bool priceIndexIncluded, const MonthValues &indexBefore,
                                    const MonthValues &indexAfter) {
  QList<ChangeItem> items;
  const QString assets = QString::fromLatin1(kFixedAssetTable);
  // With no shift the line carries no numbers; the year is written into the text directly.
  if (yearsMoved == 0)
    items.append({assets, 0, QStringLiteral("las fechas de los activos fijos ya están en el ejercicio %1").arg(year)});
  else
    items.append(
        {assets,
         assetsMoved,
         Counted(assetsMoved, 0, "activo fijo movido", "activos fijos movidos") + u' ' + YearsPattern(yearsMoved, 1),
         {Whole(assetsMoved), Whole(yearsMoved)}});
  items.append({QString::fromLatin1(kAccountingCompanyTable), 1,
                QString::fromLatin1(kDemoCompany) + QStringLiteral(", ejercicio %1").arg(year)});
  if (priceIndexYear != 0 || priceIndexIncluded) {
    ChangeItem index{QStringLiteral("q7CIndPrec.dat"), 1,
                     QStringLiteral("I.P.C. de %1 %2")
                         .arg(priceIndexYear)
                         .arg(priceIndexIncluded ? QStringLiteral("incluido") : QStringLiteral("guardado"))};
    items.append(index);
    for (int k = 0; k < kPriceIndexMonths; ++k) {
      // Values are compared at four decimals, so a month differing only beyond that is not listed.
      if (qRound64(indexBefore[k] * 10000) == qRound64(indexAfter[k] * 10000)) continue;
      ChangeItem month{index.file, 1, QStringLiteral("I.P.C. de %1, %2: ").arg(priceIndexYear).arg(MonthNames(k + 1))};
      if (!priceIndexIncluded) {
        month.text += QStringLiteral("{0} → ");
        month.numbers.append({indexBefore[k], 2, false});
        month.before = indexBefore[k];
      }
      // For a stored year the old value is number 0 and the new value number 1; for an included
      // year the new value alone is number 0.
      month.text += QStringLiteral("{%1}").arg(month.numbers.size());
      month.numbers.append({indexAfter[k], 2, false});
      month.field = QString::number(k + 1);
      month.column = QStringLiteral("VALORES");
      month.after = indexAfter[k];
      items.append(month);
    }
  }
  return items;
}

QList<ChangeItem> PayrollSummary(int recordsWritten, int year) {
  return {{QString::fromLatin1(kPayrollTable),
           recordsWritten,
           Counted(recordsWritten, 0, "lista de períodos de nómina", "listas de períodos de nómina") +
               QStringLiteral(" para %1").arg(year),
           {Whole(recordsWritten)}}};
}

}  // namespace q7
