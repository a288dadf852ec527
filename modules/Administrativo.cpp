// Administrativo (module 1): the company data of "sempresas.dat" and the
// settings of "ssistema.dat" in the company's data folder: its working
// period, its two taxes and the bank-debit tax, and which kinds of record
// get automatic codes.
#include "modules/ModuleValues.h"
#include "modules/RecordFields.h"
#include "modules/Registry.h"

#include "store/Paths.h"
#include "store/moduledata/ModuleSettings.h"

#include <array>

namespace q7 {

namespace {

// Page indices in the page control's order; pageCount in AdministrativoModule must stay 5 to match
// them.
constexpr int kPageCompany = 0, kPageCompany2 = 1, kPagePeriod = 2, kPageTaxes = 3, kPageCodes = 4;

// Built once from the Latin-1 constants and shared by every row.
const QString kCompanies = QString::fromLatin1(kCompanyListTable);
const QString kSettings = QString::fromLatin1(kAdminSettingsTable);

// Percent fields: up to 100 with two decimals, starting at initial; only the maximum is set here.
NumberLimits Rate(double initial = 0) {
  NumberLimits limits;
  limits.max = 100;
  limits.decimals = 2;
  limits.percent = true;
  limits.act = initial;
  limits.initial = initial;
  return limits;
}

// The eight kinds of record with automatic codes, in the order of the page,
// with the suffix of their AUTOCODE... / FILLCODE... columns.
struct CodeRow {
  // Name of the record's check box.
  const char *record;
  const char *caption;
  // Name of the fill check box beside it.
  const char *fill;
  // Column suffix: "CLIENTE" gives AUTOCODECLIENTE and FILLCODECLIENTE.
  const char *kind;
};
// Eight rows make sixteen check boxes on the codes page, record box then fill box for each.
constexpr std::array<CodeRow, 8> kCodeRows{{
    {"CheckDepartamentos", "Departamentos :", "CheckRellenarDepa", "CATEGORIA"},
    {"CheckClientes", "Clientes :", "CheckRellenarClient", "CLIENTE"},
    {"CheckInventario", "Inventario :", "CheckRellenarInve", "INVENTARIO"},
    {"CheckProveedores", "Proveedores :", "CheckRellenarProvee", "PROVEEDOR"},
    {"CheckVendedores", "Vendedores :", "CheckRellenarVen", "VENDEDOR"},
    {"CheckZonas", "Zonas :", "CheckRellenarZona", "ZONA"},
    {"CheckConceptos", "Conceptos :", "CheckRellenarConcep", "CONCEPTO"},
    {"CheckBeneficiarios", "Beneficiarios :", "CheckRellenarBene", "BENEFICIARIO"},
}};

// Rows in page order, each tying a control name to a table column and value kind. Save looks up
// the row with the PeriodEnd rule, so that rule must stay on one row.
std::vector<FieldRow> Rows() {
  const int m = kAdministrativo;
  std::vector<FieldRow> rows = {
      // The company data, two pages.
      {.name = "ENitEmpre",
       .module = m,
       .page = kPageCompany,
       .kind = ControlKind::Text,
       .caption = "N.I.T :",
       .table = kCompanies,
       .column = "FE_NIT",
       .value = ValueKind::Text,
       .spokenAbout = "Primera identificación fiscal de la empresa",
       .rule = FieldRule::Identity},
      {.name = "ERifEmpre",
       .module = m,
       .page = kPageCompany,
       .kind = ControlKind::Text,
       .caption = "R.I.F :",
       .table = kCompanies,
       .column = "FE_RIF",
       .value = ValueKind::Text,
       .spokenAbout = "Segunda identificación fiscal de la empresa",
       .rule = FieldRule::Identity},
      {.name = "EDirEmpre",
       .module = m,
       .page = kPageCompany,
       .kind = ControlKind::Memo,
       .caption = "Dirección :",
       .table = kCompanies,
       .column = "FE_DIRECCION1",
       .value = ValueKind::Lines,
       .spokenName = "Dirección",
       .spokenAbout = "Dirección de la empresa, hasta tres líneas"},
      {.name = "ERepreEmpre",
       .module = m,
       .page = kPageCompany,
       .kind = ControlKind::Text,
       .caption = "Representante :",
       .table = kCompanies,
       .column = "FE_REPRESENTANTE",
       .value = ValueKind::Text,
       .spokenName = "Representante",
       .spokenAbout = "Nombre del representante legal de la empresa"},
      {.name = "ERifRepreEmpre",
       .module = m,
       .page = kPageCompany,
       .kind = ControlKind::Text,
       .caption = "R.I.F. Representante :",
       .table = kCompanies,
       .column = "FE_RIFREPRESENTANTE",
       .value = ValueKind::Text,
       .spokenAbout = "Identificación fiscal del representante"},
      {.name = "ETelefEmpre",
       .module = m,
       .page = kPageCompany,
       .kind = ControlKind::Text,
       .caption = "Teléfonos :",
       .table = kCompanies,
       .column = "FE_TELEFONO",
       .value = ValueKind::Text,
       .spokenName = "Teléfonos",
       .spokenAbout = "Uno o más números de teléfono de la empresa"},
      {.name = "EDirPostalEmpre",
       .module = m,
       .page = kPageCompany2,
       .kind = ControlKind::Memo,
       .caption = "Dirección Postal :",
       .table = kCompanies,
       .column = "FE_DIRECCION2",
       .value = ValueKind::Lines,
       .spokenName = "Dirección Postal",
       .spokenAbout = "Dirección postal de la empresa, hasta tres líneas"},
      {.name = "EFaxEmpre",
       .module = m,
       .page = kPageCompany2,
       .kind = ControlKind::Text,
       .caption = "Fax :",
       .table = kCompanies,
       .column = "FE_TELEFAX",
       .value = ValueKind::Text,
       .spokenName = "Fax",
       .spokenAbout = "Número de fax de la empresa"},
      {.name = "EEmailEmpre",
       .module = m,
       .page = kPageCompany2,
       .kind = ControlKind::Text,
       .caption = "E-Mail :",
       .table = kCompanies,
       .column = "FE_EMAIL",
       .value = ValueKind::Text,
       .spokenName = "E-Mail",
       .spokenAbout = "Dirección de correo electrónico de la empresa"},
      {.name = "EWebEmpre",
       .module = m,
       .page = kPageCompany2,
       .kind = ControlKind::Text,
       .caption = "Website :",
       .table = kCompanies,
       .column = "FE_WEBSITE",
       .value = ValueKind::Text,
       .spokenName = "Website",
       .spokenAbout = "Dirección del sitio web de la empresa"},
      {.name = "CheckBContribuyenteEsp",
       .module = m,
       .page = kPageCompany2,
       .kind = ControlKind::Check,
       .caption = "Contribuyente Especial",
       .table = kSettings,
       .column = "CONTRIBUYENTE_ESPECIAL",
       .value = ValueKind::Boolean,
       .spokenName = "Contribuyente Especial",
       .spokenAbout = "Marcada, la empresa es contribuyente especial"},
      // The working period.
      {.name = "EFechaInicio",
       .module = m,
       .page = kPagePeriod,
       .kind = ControlKind::Date,
       .caption = "Fecha Inicio período en curso :",
       .hint = "Indique la fecha inicio período en curso",
       .table = kSettings,
       .column = "FECHA_INICIOPERIODO",
       .value = ValueKind::Date,
       .spokenName = "Fecha Inicio período en curso",
       .rule = FieldRule::PeriodStart},
      {.name = "EFechaFinal",
       .module = m,
       .page = kPagePeriod,
       .kind = ControlKind::Date,
       .caption = "Fecha Final período en curso :",
       .hint = "Indique la fecha final período en curso",
       .table = kSettings,
       .column = "FECHA_FINALPERIODO",
       .value = ValueKind::Date,
       .spokenName = "Fecha Final período en curso",
       .rule = FieldRule::PeriodEnd},
      {.name = "EDescripPeriodo",
       .module = m,
       .page = kPagePeriod,
       .kind = ControlKind::Text,
       .caption = "Descripción del período :",
       .hint = "Indique la descripcion del período, por ejemplo : 'Enero'",
       .table = kSettings,
       .column = "NAMEPERIODO",
       .value = ValueKind::Text,
       .spokenName = "Descripción del período",
       .rule = FieldRule::PeriodName},
      // The taxes.
      {.name = "ENombreImpuesto1",
       .module = m,
       .page = kPageTaxes,
       .kind = ControlKind::Text,
       .caption = "Nombre :",
       .hint = "Indique el nombre del impuesto",
       .table = kSettings,
       .column = "IMPUESTO1",
       .value = ValueKind::Text,
       .spokenName = "Nombre del impuesto 1"},
      {.name = "EAlicuota1",
       .module = m,
       .page = kPageTaxes,
       .kind = ControlKind::Number,
       .limits = Rate(),
       .caption = "Alicuota :",
       .hint = "Indique la alicuota del impuesto",
       .table = kSettings,
       .column = "MTO_IMPUESTO1",
       .value = ValueKind::Currency,
       .summary = "Alícuota 1",
       .spokenName = "Alícuota del impuesto 1"},
      {.name = "CBActivo1",
       .module = m,
       .page = kPageTaxes,
       .kind = ControlKind::Check,
       .caption = "Activo :",
       .hint = "Status del impuesto ",
       .table = kSettings,
       .column = "ACTIVAR_IMPUESTO1",
       .value = ValueKind::Boolean,
       .spokenName = "Impuesto 1 activo"},
      {.name = "ENombreImpuesto2",
       .module = m,
       .page = kPageTaxes,
       .kind = ControlKind::Text,
       .caption = "Nombre :",
       .hint = "Indique el nombre del impuesto ",
       .table = kSettings,
       .column = "IMPUESTO2",
       .value = ValueKind::Text,
       .spokenName = "Nombre del impuesto 2"},
      {.name = "EAlicuotaDos",
       .module = m,
       .page = kPageTaxes,
       .kind = ControlKind::Number,
       .limits = Rate(),
       .caption = "Alicuota :",
       .hint = "Indique la alicuota del impuesto ",
       .table = kSettings,
       .column = "MTO_IMPUESTO2",
       .value = ValueKind::Currency,
       .summary = "Alícuota 2",
       .spokenName = "Alícuota del impuesto 2"},
      {.name = "CBTipoImpuesto2",
       .module = m,
       .page = kPageTaxes,
       .kind = ControlKind::List,
       .caption = "Aplicar como :",
       .hint = "Indique el tipo de impuesto",
       .table = kSettings,
       .column = "MODO_IVA",
       .value = ValueKind::Item,
       .spokenName = "Aplicar impuesto 2 como",
       .items = {"Impuesto Adicional", "Alicuota Reducida", "Alicuota Adicional"}},
      {.name = "CBActivo2",
       .module = m,
       .page = kPageTaxes,
       .kind = ControlKind::Check,
       .caption = "Activo :",
       .hint = "Status del impuesto",
       .table = kSettings,
       .column = "ACTIVAR_IMPUESTO2",
       .value = ValueKind::Boolean,
       .spokenName = "Impuesto 2 activo"},
      {.name = "EImpDebitoBancario",
       .module = m,
       .page = kPageTaxes,
       .kind = ControlKind::Number,
       .limits =
           [] {
             // The bank-debit rate starts at 1.5% and is the only rate with showButton set.
             NumberLimits l = Rate(1.5);
             l.showButton = true;
             return l;
           }(),
       .caption = "Impuesto Débito Bancario (%) :",
       .table = kSettings,
       .column = "IMP_DEBITOBANCARIO",
       .value = ValueKind::Currency,
       .summary = "Impuesto Débito Bancario",
       .spokenName = "Impuesto Débito Bancario (%)",
       .spokenAbout = "Porcentaje de 0 a 100, con dos decimales"},
  };
  // The automatic codes: each row a record box (off) and its fill box (on).
  for (const CodeRow &code : kCodeRows) {
    // The caption as PlainCaption gives it, used in both boxes' spoken texts.
    const QString kind = PlainCaption(QString::fromUtf8(code.caption));
    // The record box starts unchecked.
    rows.push_back({.name = code.record,
                    .module = m,
                    .page = kPageCodes,
                    .kind = ControlKind::Check,
                    .caption = QString::fromUtf8(code.caption),
                    .table = kSettings,
                    .column = QStringLiteral("AUTOCODE") + QLatin1String(code.kind),
                    .value = ValueKind::Boolean,
                    .spokenName = kind,
                    .spokenAbout = "Marcada, los códigos de " + kind + " se generan automáticamente",
                    .on = false});
    // The fill box starts checked.
    rows.push_back({.name = code.fill,
                    .module = m,
                    .page = kPageCodes,
                    .kind = ControlKind::Check,
                    .caption = "Rellenar Código automáticamente :",
                    .table = kSettings,
                    .column = QStringLiteral("FILLCODE") + QLatin1String(code.kind),
                    .value = ValueKind::Boolean,
                    .spokenName = "Rellenar código automáticamente: " + kind,
                    .spokenAbout = "Marcada, el código de " + kind + " se rellena automáticamente",
                    .on = true});
  }
  // 22 fixed rows plus 16 code boxes: 38 rows.
  return rows;
}

QString DataFolder(const QString &feDirDatos) { return AdministrativoDataFolder(feDirDatos); }

// The demonstration company's save leaves the company list alone.
TableFiles WrittenTables(const QString &dataFolder, const QString &companyCode, const QString &workFolder) {
  // The company code is upper-cased before the demonstration test, and the table name is matched
  // without regard to case.
  TableFiles files = AdministrativoFiles(dataFolder);
  if (companyCode.toUpper() == QLatin1String(kDemoCompany))
    std::erase_if(files, [](const TableFile &f) {
      return f.name.compare(QLatin1String(kCompanyListTable), Qt::CaseInsensitive) == 0;
    });
  // Only tables without a folder of their own go to the work folder; with no work folder the files
  // stay as given.
  if (!workFolder.isEmpty())
    for (TableFile &f : files)
      if (f.folder.isEmpty()) f.folder = workFolder;
  return files;
}

// The settings record keeps, beside the fields, the years of the statistics
// (the period's year and the two before it) and the names of the 36 periods
// from the period's month on.
OwnColumns PeriodColumns(const QDate &end) {
  // An invalid end adds no columns; the save's own field check deals with the date.
  if (!end.isValid()) return {};  // the save refuses the date itself
  const int year = end.year();
  // The 36 names start at the end's month; with an end in year N the three statistics years are N,
  // N-1 and N-2.
  const PeriodDescriptions names = BuildPeriodDescriptions(end.month());
  return {
      {kSettings, {"ESTADANO2000", FieldKind::Text, QString::number(year)}, "Estadísticas: año en curso"},
      {kSettings, {"ESTADANO1999", FieldKind::Text, QString::number(year - 1)}, "Estadísticas: año anterior"},
      {kSettings, {"ESTADANO1998", FieldKind::Text, QString::number(year - 2)}, "Estadísticas: dos años antes"},
      {kSettings,
       {"DESCRIPCIONPERIODOS", FieldKind::Blob,
        QByteArray(reinterpret_cast<const char *>(names.data()), static_cast<qsizetype>(names.size()))},
       "Nombres de los períodos, desde " + MonthNames(end.month())},
  };
}

// Both records or neither: the company (unless the demonstration company's,
// whose save leaves the company list out of its files) and the settings with
// the period; the period's end becomes the wizard's today.
ModuleSaveOutput Save(const ModuleSaveInput &request) {
  // A value that is not a date gives an invalid QDate, and then PeriodColumns adds nothing.
  const ModuleDescription &module = AdministrativoModule();
  const QDate end = request.fields.value(module.FieldWith(FieldRule::PeriodEnd)->name).toDate();
  ModuleSaveOutput result = WriteRecordFields(module.fields, request, PeriodColumns(end));
  // The end is passed on even when invalid.
  result.periodEnd = end;
  return result;
}

}  // namespace

const ModuleDescription &AdministrativoModule() {
  // The static is built on the first call; Rows() runs once and the fields are shared by every
  // caller.
  static const ModuleDescription module{
      .number = kAdministrativo,
      .name = "Administrativo",
      .settingsTable = kAdminSettingsTable,
      .headerPicture = "CabeceraAdministrativo",
      .headerColour = 0x1f5fa8,
      .headerShown = true,
      .outerPage = "TabSAdministrativo",
      .innerPages = "PageControlAdministrativo",
      .pageCount = 5,
      .tablesRead = "sempresas.dat, ssistema.dat",
      .deploysInstallation = true,
      .priceIndexPage = -1,
      .fields = Rows(),
      .dataFolderOf = DataFolder,
      .saveTablesOf = WrittenTables,
      .save = Save,
  };
  return module;
}

FieldValues AdministrativoTemplateTaxes(const QString &countryFolder) {
  // The two taxes: the taxes page but the bank debit tax, which the
  // template does not set.
  return StoredRecordFields(AdministrativoModule().fields, countryFolder, [](const FieldRow &row) {
    // The taxes page holds eight settings rows; leaving out the bank debit gives seven: two names,
    // two rates, two active boxes and the mode of tax 2.
    return row.page == kPageTaxes && row.table == kSettings && row.column != QLatin1String("IMP_DEBITOBANCARIO");
  });
}

}  // namespace q7
