// Nómina (module 3): the payroll year of "q7Nominas.dat", whose monthly,
// twice-monthly and weekly period lists the save rebuilds for the year typed.
#include "modules/Registry.h"

#include "store/moduledata/PayrollPeriods.h"
#include "store/history/SaveSummary.h"

namespace q7 {

namespace {

// The module's single field: a whole-number year limited to 1900–9999, shown without a separator
// and stored in FNO_ANOCURSO of the payroll table. Its Year rule is how both preparation and Save
// find it.
std::vector<FieldRow> Rows() {
  NumberLimits year;
  year.whole = true;
  year.min = 1900;
  year.max = 9999;
  year.act = 1900;
  year.hideSeparator = true;
  year.initial = 1900;
  return {
      {.name = "EAnoNomina",
       .module = kNomina,
       .page = 0,
       .kind = ControlKind::Number,
       .limits = year,
       .table = QString::fromLatin1(kPayrollTable),
       .column = "FNO_ANOCURSO",
       .value = ValueKind::None,
       .spokenName = "Año de la nómina",
       .spokenAbout = "Año de cuatro cifras, de 1900 a 9999",
       .rule = FieldRule::Year},
  };
}

// The module's name argument is ignored; every company gets the same data folder.
QString DataFolder(const QString &) { return QString::fromUtf8(kDataSistemaFolder); }

// Only the working folder matters: the save writes the payroll files found under it.
TableFiles WrittenTables(const QString &, const QString &, const QString &workFolder) {
  return PayrollFiles(workFolder);
}

// The three period lists rebuilt for the year typed.
ModuleSaveOutput Save(const ModuleSaveInput &request) {
  const FieldRow &row = *NominaModule().FieldWith(FieldRule::Year);
  // A value that is not a number converts to 0 here, and that 0 is passed on as the year.
  const int year = request.fields.value(row.name).toInt();
  const PayrollRebuild rebuilt = RebuildPayrollPeriods(request.files, year, request.today);
  ModuleSaveOutput result;
  result.payroll = rebuilt.lists;
  // A line only when a list changed, with the year it was for.
  if (rebuilt.recordsWritten > 0) {
    // value(0) yields a default ChangeItem if PayrollSummary returns no line.
    ChangeItem item = PayrollSummary(rebuilt.recordsWritten, year).value(0);
    // When a different year P was stored and Y is typed, " para Y" becomes " para P → Y"; a stored
    // 0 means no earlier year, and before is then JSON null.
    if (rebuilt.previousYear != 0 && rebuilt.previousYear != year)
      item.text.replace(QStringLiteral(" para %1").arg(year),
                        QStringLiteral(" para %1 → %2").arg(rebuilt.previousYear).arg(year));
    item.field = row.name;
    item.column = row.column;
    item.before = rebuilt.previousYear != 0 ? QJsonValue(rebuilt.previousYear) : QJsonValue();
    item.after = year;
    result.summary.append(item);
  }
  return result;
}

}  // namespace

// Built once on first call; every caller shares the same description.
const ModuleDescription &NominaModule() {
  static const ModuleDescription module{
      .number = kNomina,
      .name = "Nómina",
      .settingsTable = kPayrollTable,
      .headerPicture = "CabeceraNomina",
      .headerColour = 0x8a4fa8,
      .headerShown = true,
      .outerPage = "TabSNomina",
      .innerPages = "PageControlNomina",
      .pageCount = 1,
      .tablesRead = "",
      .deploysInstallation = true,
      .priceIndexPage = -1,
      .fields = Rows(),
      .dataFolderOf = DataFolder,
      .saveTablesOf = WrittenTables,
      .save = Save,
      .yearMove = PayrollYearMove,
      .storedYearLabel = "LAnoNominaActual",
      .storedYearCaption = "Año actual: ",
  };
  return module;
}

}  // namespace q7
