// Contabilidad (module 2): the fiscal year of the accounting company "DEMO"
// in "q7CEmpresas.dat", its periods and fixed assets, moved to the year typed
// (the accounting rollover), and the yearly price indexes of "q7CIndPrec.dat",
// edited on the module's second page.
#include "modules/Registry.h"

#include "store/moduledata/AccountingRollover.h"
#include "store/history/SaveSummary.h"

namespace q7 {

namespace {

constexpr int kPageYear = 0, kPagePriceIndex = 1;

NumberLimits YearLimits() {
  NumberLimits limits;
  limits.whole = true;
  limits.max = 9999;
  limits.hideSeparator = true;
  return limits;
}

std::vector<FieldRow> Rows() {
  const int m = kContabilidad;
  const QString company = QString::fromLatin1(kAccountingCompanyTable);
  const QString index = QString::fromLatin1(kPriceIndexTable) + QStringLiteral(".dat");
  std::vector<FieldRow> rows = {
      {.name = "EAnoPeriodo",
       .module = m,
       .page = kPageYear,
       .kind = ControlKind::Number,
       .limits = YearLimits(),
       .caption = "Año del Ejercicio:",
       .table = company,
       .column = "FECHA_INIEJER",
       .value = ValueKind::None,
       .spokenName = "Año del Ejercicio",
       .spokenAbout = "Año de cuatro cifras, hasta 9999",
       .rule = FieldRule::Year},
      {.name = "EAno",
       .module = m,
       .page = kPagePriceIndex,
       .kind = ControlKind::Number,
       .limits = YearLimits(),
       .caption = "Año:",
       .table = index,
       .column = "ANO",
       .value = ValueKind::None,
       .spokenName = "Año de los índices",
       .spokenAbout = "Año cuyos índices se muestran; se cambia con los botones de año",
       .rule = FieldRule::PriceIndex},
  };
  // The twelve months of the year shown, kept together in VALORES.
  static const char *const captions[12] = {"Enero:", "Febrero:", "Marzo:",      "Abri:",    "Mayo:",      "Junio:",
                                           "Julio:", "Agosto:",  "Septiembre:", "Octubre:", "Noviembre:", "Diciembre:"};
  static const char *const spoken[12] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                         "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};
  NumberLimits month;
  month.max = 9999999999999.99;
  month.decimals = 5;
  for (int k = 1; k <= 12; ++k)
    rows.push_back({.name = QStringLiteral("EIndice%1").arg(k),
                    .module = m,
                    .page = kPagePriceIndex,
                    .kind = ControlKind::Number,
                    .limits = month,
                    .caption = QString::fromUtf8(captions[k - 1]),
                    .table = index,
                    .column = "VALORES",
                    .value = ValueKind::None,
                    .spokenName = "I.P.C. de " + QString::fromUtf8(spoken[k - 1]),
                    .spokenAbout = "Índice de precios del mes, un número de hasta dos decimales",
                    .rule = FieldRule::PriceIndex});
  return rows;
}

QString DataFolder(const QString &) { return QString::fromUtf8(kDataSistemaFolder); }

TableFiles WrittenTables(const QString &, const QString &, const QString &workFolder) {
  return AccountingFiles(workFolder);
}

// The year typed, the fixed assets, the company record and the price-index
// years, together or not at all. The summary names only what the save
// changed: assets moved, the company record when it did not hold the year
// already, each price-index year written with its months as they stood and
// as written.
ModuleSaveOutput Save(const ModuleSaveInput &request) {
  const FieldRow &row = *ContabilidadModule().FieldWith(FieldRule::Year);
  const int year = request.fields.value(row.name).toInt();
  const RolloverResult rolled = RollAccountingYear(request.files, year, request.periods, request.priceIndexYears);
  ModuleSaveOutput result;
  result.periods = rolled.periods;
  const QList<ChangeItem> accounting = AccountingSummary(rolled.assetsMoved, rolled.yearsMoved, year, 0, false);
  if (rolled.assetsMoved > 0) result.summary += accounting.value(0);
  if (rolled.companyChanged) {
    // The year of the books, from the year that stood.
    ChangeItem company = accounting.value(1);
    const int before = year - rolled.yearsMoved;
    if (rolled.yearsMoved != 0)
      company.text = QString::fromLatin1(kDemoCompany) + QStringLiteral(", ejercicio %1 → %2").arg(before).arg(year);
    company.field = row.name;
    company.column = row.column;
    company.before = before;
    company.after = year;
    result.summary += company;
  }
  // Each price-index year written, its months old → new, each month named
  // by its field.
  std::vector<const FieldRow *> months;
  for (const FieldRow &field : ContabilidadModule().fields)
    if (field.rule == FieldRule::PriceIndex && field.column == QLatin1String("VALORES")) months.push_back(&field);
  for (const StoredIndexYear &stored : rolled.priceIndexYearsStored)
    for (ChangeItem item :
         AccountingSummary(0, 0, year, stored.entry.year, stored.entry.insert, stored.before, stored.entry.values)
             .mid(2)) {
      const std::size_t month = item.field.toUInt();
      if (month >= 1 && month <= months.size()) item.field = months[month - 1]->name;
      result.summary += item;
    }
  return result;
}

}  // namespace

const ModuleDescription &ContabilidadModule() {
  static const ModuleDescription module{
      .number = kContabilidad,
      .name = "Contabilidad",
      .settingsTable = kAccountingCompanyTable,
      .headerPicture = "CabeceraContabilidad",
      .headerColour = 0x2a7f62,
      .headerShown = false,
      .outerPage = "TabSContabilidad",
      .innerPages = "PageControContabilidad",
      .pageCount = 2,
      .tablesRead = "q7CEmpresas.dat, q7CIndPrec.dat",
      .deploysInstallation = true,
      .priceIndexPage = kPagePriceIndex,
      .fields = Rows(),
      .dataFolderOf = DataFolder,
      .saveTablesOf = WrittenTables,
      .save = Save,
      .yearMove = AccountingYearMove,
      .storedYearLabel = "LEjercicioActual",
      .storedYearCaption = "Ejercicio actual: ",
  };
  return module;
}

}  // namespace q7
