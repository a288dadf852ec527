/*
 * Builds, in Spanish, the ChangeItem lists that describe what each module's save wrote: a table
 * name, a record count and a text with dates, periods and counts. Helpers write a day as
 * dd/MM/yyyy or "sin fecha" for an invalid date, a period as its name and bounds, and a count with
 * the singular only for exactly one. Each summary is built from its arguments alone and reads no
 * file.
 */
#include "store/SaveSummary.h"

#include "store/ModuleData.h"

namespace q7 {

namespace {

QString Day(const QDate &date) {
  return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("sin fecha");
}

// "período Enero, del 01/01/2025 al 31/01/2025"
QString PeriodText(const PeriodValues &period) {
  QString text = QStringLiteral("período");
  // A blank name leaves out the name and its comma: "período del 01/01/2025 al 31/01/2025".
  if (!period.name.trimmed().isEmpty()) text += u' ' + period.name.trimmed() + u',';
  return text + QStringLiteral(" del ") + Day(period.start) + QStringLiteral(" al ") + Day(period.end);
}

QString Count(qint64 n, const char *one, const char *many) {
  // Only n == 1 takes the singular; 0 and negatives take the plural.
  return FormatCount(n) + u' ' + QString::fromUtf8(n == 1 ? one : many);
}

}  // namespace

QString YearsText(int years) {
  const int magnitude = years < 0 ? -years : years;
  // The count is of the magnitude and the sign becomes words: -2 gives the count 2 in plural
  // followed by "hacia atrás".
  QString text = Count(magnitude, "año", "años");
  if (years < 0) text += QStringLiteral(" hacia atrás");
  return text;
}

QList<ChangeItem> AccountingSummary(qint64 assetsMoved, int yearsMoved, int year, int priceIndexYear,
                                    bool priceIndexIncluded) {
  QList<ChangeItem> items;
  const QString assets = QString::fromLatin1(kFixedAssetTable);
  // With no years moved, the item counts 0 records and says the dates already stand in the year.
  if (yearsMoved == 0)
    items.append({assets, 0, QStringLiteral("las fechas de los activos fijos ya están en el ejercicio %1").arg(year)});
  else
    items.append({assets, assetsMoved,
                  Count(assetsMoved, "activo fijo movido", "activos fijos movidos") + u' ' + YearsText(yearsMoved)});
  items.append({QString::fromLatin1(kAccountingCompanyTable), 1,
                QString::fromLatin1(kDemoCompany) + QStringLiteral(", ejercicio %1").arg(year)});
  // The price-index item appears only when a year is set or the index was included; otherwise it
  // is left out.
  if (priceIndexYear != 0 || priceIndexIncluded)
    items.append({QStringLiteral("q7CIndPrec.dat"), 1,
                  QStringLiteral("I.P.C. de %1 %2").arg(priceIndexYear).arg(priceIndexIncluded ? QStringLiteral("incluido")
                                                                                             : QStringLiteral("guardado"))});
  return items;
}

QList<ChangeItem> PayrollSummary(int recordsWritten, int year) {
  return {{QString::fromLatin1(kPayrollTable), recordsWritten,
           Count(recordsWritten, "lista de períodos de nómina", "listas de períodos de nómina") +
               QStringLiteral(" para %1").arg(year)}};
}

QList<ChangeItem> AdministrativoSummary(bool companyWritten, const AdminSettings &values) {
  QList<ChangeItem> items;
  // The company list item appears only when it was written; the settings item always does.
  if (companyWritten)
    items.append({QString::fromLatin1(kCompanyListTable), 1, QStringLiteral("datos de la empresa")});
  items.append({QString::fromLatin1(kAdminSettingsTable), 1,
                PeriodText(values.period) + QStringLiteral("; impuestos y códigos automáticos")});
  return items;
}

QList<ChangeItem> FoodSummary(const FoodSettings &values) {
  return {{QString::fromLatin1(kConfigTable), 1,
           PeriodText(values.period) + QStringLiteral("; servicios y códigos automáticos")}};
}

QList<ChangeItem> HotelSummary(const HotelSettings &values) {
  return {{QString::fromLatin1(kConfigTable), 1,
           PeriodText(values.period) + QStringLiteral("; última auditoría ") +
               Day(values.currentDate.isValid() ? values.currentDate.addDays(-1) : QDate())}};
}

}  // namespace q7
