#include "store/history/SaveSummary.h"

#include "store/moduledata/ModuleData.h"
#include "store/sqlite/TableHandle.h"

#include <optional>
#include <vector>

namespace q7 {

namespace {

QString Day(const QDate &date) {
  return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("sin fecha");
}

// "período Enero, del 01/01/2025 al 31/01/2025"
QString PeriodText(const PeriodValues &period) {
  QString text = QStringLiteral("período");
  if (!period.name.trimmed().isEmpty()) text += u' ' + period.name.trimmed() + u',';
  return text + QStringLiteral(" del ") + Day(period.start) + QStringLiteral(" al ") + Day(period.end);
}

// "{i} activos fijos movidos": the count as number i.
QString Counted(qint64 n, int index, const char *one, const char *many) {
  return QStringLiteral("{%1} ").arg(index) + QString::fromUtf8(n == 1 ? one : many);
}

QString YearsPattern(int years, int index) {
  QString text = Counted(years < 0 ? -years : years, index, "año", "años");
  if (years < 0) text += QStringLiteral(" hacia atrás");
  return text;
}

ChangeNumber Whole(qint64 n) { return {double(n < 0 ? -n : n), 0, false}; }

}  // namespace

QString YearsText(int years) { return ChangeItem{QString(), -1, YearsPattern(years, 0), {Whole(years)}}.Text(); }

QList<ChangeItem> AccountingSummary(qint64 assetsMoved, int yearsMoved, int year, int priceIndexYear,
                                    bool priceIndexIncluded, const MonthValues &indexBefore,
                                    const MonthValues &indexAfter) {
  QList<ChangeItem> items;
  const QString assets = QString::fromLatin1(kFixedAssetTable);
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
    QStringList months;
    for (int k = 0; k < kPriceIndexMonths; ++k) {
      if (qRound64(indexBefore[k] * 10000) == qRound64(indexAfter[k] * 10000)) continue;
      months << MonthNames(k + 1) + QStringLiteral(" {%1}").arg(index.numbers.size());
      index.numbers.append({indexAfter[k], 2, false});
    }
    if (!months.isEmpty()) index.text += QStringLiteral(": ") + months.join(QStringLiteral(", "));
    items.append(index);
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

QList<ChangeItem> RateChanges(const TableFile &file, const QList<RateSetting> &rates) {
  std::vector<std::optional<double>> before(size_t(rates.size()));
  try {
    TableHandle table;
    table.SetFolder(file.folder);
    table.SetTableName(file.name);
    table.Open();
    const bool empty = table.IsEmpty();
    if (!empty) {
      table.First();
      for (qsizetype k = 0; k < rates.size(); ++k) before[size_t(k)] = table.AsCurrency(rates[k].column);
    }
    table.Close();
  } catch (const std::exception &) {
    return {};
  }
  QList<ChangeItem> items;
  for (qsizetype k = 0; k < rates.size(); ++k) {
    const RateSetting &rate = rates[k];
    const std::optional<double> &stood = before[size_t(k)];
    if (stood && qRound64(*stood * 10000) == qRound64(rate.value * 10000)) continue;
    ChangeItem item{file.name, 1, ChangeText(rate.caption) + QStringLiteral(": ")};
    if (stood) {
      item.text += QStringLiteral("{0} → {1}");
      item.numbers = {{*stood, 2, true}, {rate.value, 2, true}};
    } else {
      item.text += QStringLiteral("{0}");
      item.numbers = {{rate.value, 2, true}};
    }
    items.append(item);
  }
  return items;
}

QList<ChangeItem> AdministrativoSummary(bool companyWritten, const AdminSettings &values) {
  QList<ChangeItem> items;
  if (companyWritten) items.append({QString::fromLatin1(kCompanyListTable), 1, QStringLiteral("datos de la empresa")});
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
