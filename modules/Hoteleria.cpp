// Hotelería (module 5): the first record of "q7Config.dat" in EMPRE003/DATA/
// beside the program: the working period, the hotel's current date (the day
// before it is the last audit) and which kinds of record get automatic
// codes, kept as two bit sets. Nothing is read: the page starts as designed.
#include "modules/ModuleValues.h"
#include "modules/RecordFields.h"
#include "modules/Registry.h"
#include "store/moduledata/ModuleSettings.h"

#include "store/Paths.h"

#include <array>

namespace q7 {

namespace {

constexpr int kPagePeriod = 0, kPageCodes = 1;

// The code rows in page order: record box, caption, fill box, both on, and
// the bit of FCO_AUTOCODE / FCO_AUTOFILL they show.
struct CodeRow {
  const char *record;
  const char *caption;
  const char *fill;
  bool on;
  int bit;
};
constexpr std::array<CodeRow, 10> kCodeRows{{
    {"CheckTemporada", "Temporada :", "CheckTemporadaRellenar", true, 30},
    {"CheckTipoTarifa", "Tipo de Tarifa :", "CheckTipoTarifaRellenar", true, 27},
    {"CheckRegimen", "Regímenes :", "CheckRegimenRellenar", true, 25},
    {"CheckTipoHab", "Tipo de Habitación :", "CheckTipoHabRellenar", true, 29},
    {"CheckUbicaHab", "Ubicación de Habitación :", "CheckUbicaHabRellenar", true, 26},
    {"CheckHabita", "Habitaciones :", "CheckHabitaRellenar", false, 28},
    {"CheckCaracHabita", "Características de Habitación :", "CheckCaracHabitaRellenar", true, 24},
    {"CheckInventarioHotel", "Inventario :", "CheckInventarioHotelRellenar", true, 23},
    {"CheckEmpleado", "Empleados :", "CheckEmpleadoRellanar", true, 20},
    {"CheckTareas", "Tareas :", "CheckTareasRellenar", true, 19},
}};

std::vector<FieldRow> Rows() {
  const int m = kHotel;
  const QString config = QString::fromLatin1(kConfigTable);
  std::vector<FieldRow> rows = {
      {.name = "EDescripcionPeriodoHotel",
       .module = m,
       .page = kPagePeriod,
       .kind = ControlKind::Text,
       .caption = "Descripción :",
       .hint = "Indique la descripcion del período, por ejemplo : 'Enero'",
       .table = config,
       .column = "FCO_PERIODO",
       .value = ValueKind::Text,
       .spokenName = "Descripción del período",
       .rule = FieldRule::PeriodName},
      {.name = "EFechaIniHotel",
       .module = m,
       .page = kPagePeriod,
       .kind = ControlKind::Date,
       .caption = "Fecha Inicio :",
       .hint = "Indique la fecha inicio período en curso",
       .table = config,
       .column = "FCO_FECHAINI",
       .value = ValueKind::Date,
       .spokenName = "Fecha Inicio",
       .rule = FieldRule::PeriodStart},
      {.name = "EFechaHastaHotel",
       .module = m,
       .page = kPagePeriod,
       .kind = ControlKind::Date,
       .caption = "Fecha Final :",
       .hint = "Indique la fecha final período en curso",
       .table = config,
       .column = "FCO_FECHAFIN",
       .value = ValueKind::Date,
       .spokenName = "Fecha Final",
       .rule = FieldRule::PeriodEnd},
      // The hint shown is the end date's, as designed; what is read out says
      // what this field is. The save stores the day before as the last audit.
      {.name = "EFechaActualHotel",
       .module = m,
       .page = kPagePeriod,
       .kind = ControlKind::Date,
       .caption = "Fecha Actual :",
       .hint = "Indique la fecha final período en curso",
       .table = config,
       .column = "FCO_LASTAUDIT",
       .value = ValueKind::Date,
       .summary = "Última auditoría",
       .spokenName = "Fecha Actual",
       .spokenAbout = "Indique la fecha actual del hotel; el día anterior queda como fecha de la última auditoría",
       .rule = FieldRule::CurrentDate},
  };
  for (const CodeRow &code : kCodeRows) {
    const QString caption = QString::fromUtf8(code.caption);
    const QString kind = PlainCaption(caption);
    rows.push_back({.name = code.record,
                    .module = m,
                    .page = kPageCodes,
                    .kind = ControlKind::Check,
                    .caption = caption,
                    .table = config,
                    .column = "FCO_AUTOCODE",
                    .value = ValueKind::Bit,
                    .bit = code.bit,
                    .spokenName = kind,
                    .spokenAbout = "Marcada, los códigos de " + kind + " se generan automáticamente",
                    .on = code.on});
    rows.push_back({.name = code.fill,
                    .module = m,
                    .page = kPageCodes,
                    .kind = ControlKind::Check,
                    .caption = "Rellenar Código automáticamente :",
                    .table = config,
                    .column = "FCO_AUTOFILL",
                    .value = ValueKind::Bit,
                    .bit = code.bit,
                    .spokenName = "Rellenar código automáticamente: " + kind,
                    .spokenAbout = "Marcada, el código de " + kind + " se rellena automáticamente",
                    .on = code.on});
  }
  return rows;
}

QString DataFolder(const QString &) { return ProgramFolder() + QString::fromUtf8(kHotelSubfolder); }

TableFiles WrittenTables(const QString &dataFolder, const QString &, const QString &) {
  return ConfigFiles(dataFolder);
}

// The current date's column keeps the last audit: the day before it.
ModuleSaveOutput Save(const ModuleSaveInput &request) {
  const ModuleDescription &module = HoteleriaModule();
  const QString current = module.FieldWith(FieldRule::CurrentDate)->name;
  ModuleSaveInput audit = request;
  if (audit.fields.contains(current)) audit.fields[current] = audit.fields.value(current).toDate().addDays(-1);
  return WriteRecordFields(module.fields, audit);
}

}  // namespace

const ModuleDescription &HoteleriaModule() {
  static const ModuleDescription module{
      .number = kHotel,
      .name = "Hotelería",
      .settingsTable = kConfigTable,
      .headerPicture = "CabeceraHotel",
      .headerColour = 0x9c2a3c,
      .headerShown = true,
      .outerPage = "TabHotel",
      .innerPages = "PageControlHotel",
      .pageCount = 2,
      .tablesRead = "",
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
