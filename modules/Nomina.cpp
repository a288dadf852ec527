// Nómina (module 3): the payroll year of "q7Nominas.dat", whose monthly,
// twice-monthly and weekly period lists the save rebuilds for the year typed.
#include "modules/Registry.h"

#include "store/moduledata/PayrollPeriods.h"

namespace q7 {

namespace {

std::vector<FieldRow> Rows() {
  NumberLimits year;
  year.whole = true;
  year.min = 1900;
  year.max = 9999;
  year.act = 1900;
  year.hideSeparator = true;
  year.initial = 1900;
  return {
      {.name = "EAnoNomina", .module = kNomina, .page = 0, .kind = ControlKind::Number, .limits = year,
       .table = QString::fromLatin1(kPayrollTable), .column = "FNO_ANOCURSO", .value = ValueKind::None,
       .spokenName = "Año de la nómina", .spokenAbout = "Año de cuatro cifras, de 1900 a 9999",
       .rule = FieldRule::Year},
  };
}

QString DataFolder(const QString &) { return QString::fromUtf8(kDataSistemaFolder); }

TableFiles SaveTables(const QString &, const QString &, const QString &workFolder) {
  return PayrollFiles(workFolder);
}

}  // namespace

const ModuleDescription &NominaModule() {
  static const ModuleDescription module{
      .row = FindModule(kNomina),
      .headerPicture = "CabeceraNomina",
      .outerPage = "TabSNomina",
      .innerPages = "PageControlNomina",
      .pageCount = 1,
      .tablesRead = "",
      .deploysInstallation = true,
      .priceIndexPage = -1,
      .fields = Rows(),
      .dataFolderOf = DataFolder,
      .saveTablesOf = SaveTables,
      .yearMove = PayrollYearMove,
      .storedYearLabel = "LAnoNominaActual",
      .storedYearCaption = "Año actual: ",
  };
  return module;
}

}  // namespace q7
