// Alimentos && Bebidas (module 4): the first record of "q7Config.dat" in
// EMPRE002/DATA/: the working period, the two services (table service and
// delivery charge) and which kinds of record get automatic codes, kept as
// two bit sets.
#include "modules/ModuleValues.h"
#include "modules/RecordFields.h"
#include "modules/Registry.h"
#include "store/moduledata/ModuleSettings.h"

namespace q7 {

namespace {

// Page 0 holds the period and the two services, and page 1 holds the code rows; the module's
// pageCount of 2 matches these. kCodeRows is both the size of captions and the bound of the loop
// that adds the code rows.
constexpr int kPageGeneral = 0, kPageCodes = 1, kCodeRows = 9;

// The bit of FCO_AUTOCODE / FCO_AUTOFILL that code row k (1 to 9) shows.
int CodeBitOf(int k) {
  for (const CodeBit &bit : FoodCodeBits())
    if (bit.row == k) return bit.bit;
  // When no entry of FoodCodeBits has row k, the result is -1, and that value goes unchanged into
  // the .bit of both boxes of that row.
  return -1;
}

// Builds the field list once for AlimentosBebidasModule: the nine rows of the general page in the
// order declared, then eighteen rows for the code page, 27 in all.
std::vector<FieldRow> Rows() {
  const int m = kFood;
  const QString config = QString::fromLatin1(kConfigTable);
  // One set of limits is shared by both service rates: at most 100, two decimals, shown as a
  // percent. NumberRuleOf rounds the maximum to these decimals and keeps the minimum no higher
  // than it.
  NumberLimits rate;
  rate.max = 100;
  rate.decimals = 2;
  rate.percent = true;
  // The three period rows carry the PeriodStart, PeriodEnd and PeriodName rules, which is how
  // FieldWith finds them elsewhere; the two services then follow, each as name, rate and active
  // box.
  std::vector<FieldRow> rows = {
      {.name = "EFechaIniFood",
       .module = m,
       .page = kPageGeneral,
       .kind = ControlKind::Date,
       .caption = "Fecha Inicio :",
       .hint = "Indique la fecha inicio período en curso",
       .table = config,
       .column = "FCO_FECHAINI",
       .value = ValueKind::Date,
       .spokenName = "Fecha Inicio del período",
       .rule = FieldRule::PeriodStart},
      {.name = "EFechaFinalFood",
       .module = m,
       .page = kPageGeneral,
       .kind = ControlKind::Date,
       .caption = "Fecha Final :",
       .hint = "Indique la fecha final período en curso",
       .table = config,
       .column = "FCO_FECHAFIN",
       .value = ValueKind::Date,
       .spokenName = "Fecha Final del período",
       .rule = FieldRule::PeriodEnd},
      {.name = "EDescripPFood",
       .module = m,
       .page = kPageGeneral,
       .kind = ControlKind::Text,
       .caption = "Descripción :",
       .hint = "Indique la descripcion del período, por ejemplo : 'Enero'",
       .table = config,
       .column = "FCO_PERIODO",
       .value = ValueKind::Text,
       .spokenName = "Descripción del período",
       .rule = FieldRule::PeriodName},
      {.name = "ENomServMesa",
       .module = m,
       .page = kPageGeneral,
       .kind = ControlKind::Text,
       .caption = "Nombre :",
       .hint = "Indique el nombre del impuesto",
       .table = config,
       .column = "FCO_SERVICIO1",
       .value = ValueKind::Text,
       .spokenName = "Nombre del servicio de mesas"},
      {.name = "EAlicuotaServMesa",
       .module = m,
       .page = kPageGeneral,
       .kind = ControlKind::Number,
       .limits = rate,
       .caption = "Alicuota :",
       .hint = "Indique la alicuota del impuesto",
       .table = config,
       .column = "FCO_MTOSERVICIO1",
       .value = ValueKind::Currency,
       .summary = "Alícuota de Servicios de Mesas",
       .spokenName = "Alícuota del servicio de mesas"},
      {.name = "CheckBServ1",
       .module = m,
       .page = kPageGeneral,
       .kind = ControlKind::Check,
       .caption = "Activo :",
       .hint = "Status del impuesto ",
       .table = config,
       .column = "FCO_ACTIVARSERVICIO1",
       .value = ValueKind::Boolean,
       .spokenName = "Servicio de mesas activo"},
      {.name = "ENomCargxEnv",
       .module = m,
       .page = kPageGeneral,
       .kind = ControlKind::Text,
       .caption = "Nombre :",
       .hint = "Indique el nombre del impuesto",
       .table = config,
       .column = "FCO_SERVICIO2",
       .value = ValueKind::Text,
       .spokenName = "Nombre del cargo por envío"},
      {.name = "EAlicuotaCargxEnv",
       .module = m,
       .page = kPageGeneral,
       .kind = ControlKind::Number,
       .limits = rate,
       .caption = "Alicuota :",
       .hint = "Indique la alicuota del impuesto",
       .table = config,
       .column = "FCO_MTOSERVICIO2",
       .value = ValueKind::Currency,
       .summary = "Alícuota de Cargo x Envío",
       .spokenName = "Alícuota del cargo por envío"},
      {.name = "CheckBServ2",
       .module = m,
       .page = kPageGeneral,
       .kind = ControlKind::Check,
       .caption = "Activo :",
       .hint = "Status del impuesto ",
       .table = config,
       .column = "FCO_ACTIVARSERVICIO2",
       .value = ValueKind::Boolean,
       .spokenName = "Cargo por envío activo"},
  };
  // The code page: row k a record box (off) and its fill box (on), row by
  // row as the page shows them and the focus goes through them.
  static const char *const captions[kCodeRows] = {"Familias",
                                                  "SubFamilias",
                                                  "Tamaños",
                                                  "Descriptivos",
                                                  "Áreas de Preparación",
                                                  "Calendario",
                                                  "Productos",
                                                  "Configuración de Menús",
                                                  "Configuración de Pantallas"};
  // Builds the record box of row k, with k from 1 to 9, so captions is read at k - 1. It maps to
  // bit CodeBitOf(k) of FCO_AUTOCODE and starts unchecked; a replay without the window takes .on
  // as the value a check box starts with.
  const auto record = [&](int k) {
    const QString caption = QString::fromUtf8(captions[k - 1]);
    return FieldRow{.name = QStringLiteral("chkCodigo%1").arg(k),
                    .module = m,
                    .page = kPageCodes,
                    .kind = ControlKind::Check,
                    .caption = caption,
                    .table = config,
                    .column = "FCO_AUTOCODE",
                    .value = ValueKind::Bit,
                    .bit = CodeBitOf(k),
                    .spokenName = PlainCaption(caption),
                    .spokenAbout = "Marcada, los códigos de " + PlainCaption(caption) + " se generan automáticamente",
                    .on = false};
  };
  // Builds the fill box of row k on the same bit as its record box, but in FCO_AUTOFILL, and
  // starts it checked. Rows 1 and 2 get the caption without the trailing colon; rows 3 to 9 get
  // the one with it.
  const auto fill = [&](int k) {
    const QString kind = PlainCaption(QString::fromUtf8(captions[k - 1]));
    return FieldRow{.name = QStringLiteral("CheckRellenarF%1").arg(k),
                    .module = m,
                    .page = kPageCodes,
                    .kind = ControlKind::Check,
                    .caption = k <= 2 ? "Rellenar Código automáticamente" : "Rellenar Código automáticamente :",
                    .table = config,
                    .column = "FCO_AUTOFILL",
                    .value = ValueKind::Bit,
                    .bit = CodeBitOf(k),
                    .spokenName = "Rellenar código automáticamente: " + kind,
                    .spokenAbout = "Marcada, el código de " + kind + " se rellena automáticamente",
                    .on = true};
  };
  // Each pass appends the pair for row k, giving chkCodigo1, CheckRellenarF1, chkCodigo2 and so on
  // up to CheckRellenarF9.
  for (int k = 1; k <= kCodeRows; ++k) {
    rows.push_back(record(k));
    rows.push_back(fill(k));
  }
  return rows;
}

// The company argument is ignored: every company gets the same kFoodFolder.
QString DataFolder(const QString &) { return QString::fromUtf8(kFoodFolder); }

// Both trailing arguments are ignored; the written tables are those ConfigFiles names for the data
// folder.
TableFiles WrittenTables(const QString &dataFolder, const QString &, const QString &) {
  return ConfigFiles(dataFolder);
}

// Writes the rows of the module description itself, so the save sees exactly the fields the replay
// and the window were built from.
ModuleSaveOutput Save(const ModuleSaveInput &request) {
  return WriteRecordFields(AlimentosBebidasModule().fields, request);
}

}  // namespace

// The description is a function-local static built on the first call, so Rows() runs once. A
// priceIndexPage of -1 means there is no price-index page, so a replay refuses any I.P.C. years
// answered for this module. deploysInstallation set to false keeps an installation run from
// passing its country to the save.
const ModuleDescription &AlimentosBebidasModule() {
  static const ModuleDescription module{
      .number = kFood,
      .name = "Alimentos && Bebidas",
      .settingsTable = kConfigTable,
      .headerPicture = "CabeceraAlimentoBebidas",
      .headerColour = 0xb85c1e,
      .headerShown = true,
      .outerPage = "TabSFood",
      .innerPages = "PageControlFood",
      .pageCount = 2,
      .tablesRead = "q7Config.dat",
      .deploysInstallation = false,
      .priceIndexPage = -1,
      .fields = Rows(),
      .dataFolderOf = DataFolder,
      .saveTablesOf = WrittenTables,
      .save = Save,
  };
  return module;
}

}  // namespace q7
