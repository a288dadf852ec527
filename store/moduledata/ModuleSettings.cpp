#include "store/moduledata/ModuleSettings.h"

#include "store/sqlite/BlobFields.h"
#include "store/moduledata/ModuleData.h"
#include "store/Paths.h"
#include "store/sqlite/TableHandle.h"
#include "store/sqlite/ValueKinds.h"

#include <QFileInfo>

#include <exception>
#include <functional>

namespace q7 {

namespace {

// Closes a handle when the step that opened it ends, unless told to keep it.
class CloseOnExit {
 public:
  explicit CloseOnExit(TableHandle &table) : m_table(table) {}
  ~CloseOnExit() {
    if (!m_keep) m_table.Close();
  }
  CloseOnExit(const CloseOnExit &) = delete;
  CloseOnExit &operator=(const CloseOnExit &) = delete;
  void Keep() { m_keep = true; }

 private:
  TableHandle &m_table;
  bool m_keep = false;
};

void OpenTable(TableHandle &table, const QString &folder, const QString &name) {
  table.Close();
  table.SetFolder(folder);
  table.SetTableName(name);
  table.Open();
}

// A date from a date field as the tables take it; a date that cannot be
// formed ends the save instead of being stored as "no date".
int DateForSave(const QDate &date, const char *field) {
  if (!date.isValid()) throw StoreError(QStringLiteral("fecha no válida para el campo ") + QLatin1String(field));
  return DateToSerial(date);
}

template <std::size_t N>
std::int32_t ComposeFromChecks(std::span<const CodeBit> bits, const std::array<bool, N> &checks, auto &&indexOf) {
  QList<bool> states;
  for (const CodeBit &bit : bits) states.append(checks[indexOf(bit)]);
  return ComposeBitSet(bits, states);
}

// Index of the check states of a code bit: its row's.
std::size_t FoodIndex(const CodeBit &bit) { return static_cast<std::size_t>(bit.row - 1); }

TaxSettings ReadTaxes(TableHandle &table) {
  TaxSettings taxes;
  taxes.name1 = table.AsText(QStringLiteral("IMPUESTO1"));
  taxes.name2 = table.AsText(QStringLiteral("IMPUESTO2"));
  taxes.rate1 = table.AsCurrency(QStringLiteral("MTO_IMPUESTO1"));
  taxes.rate2 = table.AsCurrency(QStringLiteral("MTO_IMPUESTO2"));
  taxes.active1 = table.AsBoolean(QStringLiteral("ACTIVAR_IMPUESTO1"));
  taxes.active2 = table.AsBoolean(QStringLiteral("ACTIVAR_IMPUESTO2"));
  taxes.mode = table.AsInteger(QStringLiteral("MODO_IVA"));
  return taxes;
}

const QString kDatosEmprePrefix = QStringLiteral("Introduzca los datos de la empresa: dirección postal, ");

}  // namespace

QString WithCrLf(const QString &text) {
  QString lines = WithoutCrLf(text);
  lines.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return lines;
}

QString WithoutCrLf(const QString &text) {
  QString lines = text;
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(u'\r', u'\n');
  // The line and paragraph separators a text control may hold are line
  // breaks as well.
  lines.replace(QChar::LineSeparator, u'\n');
  lines.replace(QChar::ParagraphSeparator, u'\n');
  return lines;
}

QString MonthNames(int month) {
  static const char *const kNames[12] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                         "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
  if (month < 1 || month > 12) return {};
  return QString::fromLatin1(kNames[month - 1]);
}

std::int32_t FoodBitSet(const std::array<bool, 9> &checks) {
  return ComposeFromChecks(FoodCodeBits(), checks, FoodIndex);
}

std::array<bool, 9> FoodChecks(std::int32_t bitSet) {
  std::array<bool, 9> checks{};
  for (const CodeBit &bit : FoodCodeBits()) checks[FoodIndex(bit)] = BitIsSet(bitSet, bit);
  return checks;
}

std::int32_t HotelBitSet(const std::array<bool, 10> &checks) {
  const std::span<const CodeBit> bits = HotelCodeBits();
  return ComposeFromChecks(bits, checks,
                           [&](const CodeBit &bit) { return static_cast<std::size_t>(&bit - bits.data()); });
}

std::array<bool, 10> HotelChecks(std::int32_t bitSet) {
  std::array<bool, 10> checks{};
  const std::span<const CodeBit> bits = HotelCodeBits();
  for (std::size_t i = 0; i < bits.size() && i < checks.size(); ++i) checks[i] = BitIsSet(bitSet, bits[i]);
  return checks;
}

PeriodDescriptions BuildPeriodDescriptions(int endMonth) {
  if (endMonth < 1 || endMonth > 12)
    throw StoreError(QStringLiteral("Mes no válido para la descripción de periodos: ") + QString::number(endMonth));
  PeriodDescriptions descriptions;
  for (int i = 0; i < PeriodDescriptions::kSlots; ++i) descriptions.SetName(i, MonthNames((endMonth - 1 + i) % 12 + 1));
  return descriptions;
}

// ---------------------------------------------------------------------------
// Preparation

QString ReadAdministrativoDataFolder(TableHandle &companies) {
  CloseOnExit closer(companies);
  OpenTable(companies, QString(), QString::fromLatin1(kCompanyListTable));
  return AdministrativoDataFolder(companies.AsText(QStringLiteral("FE_DIRDATOS")));
}

AdministrativoCompany ReadAdministrativoCompany(TableHandle &companies) {
  CloseOnExit closer(companies);
  OpenTable(companies, QString(), QString::fromLatin1(kCompanyListTable));
  const auto text = [&](const char *field) { return companies.AsText(QString::fromLatin1(field)); };
  const auto lines = [&](const char *field) { return WithoutCrLf(text(field)); };
  AdministrativoCompany result;
  result.dataFolder = AdministrativoDataFolder(text("FE_DIRDATOS"));
  CompanyData &c = result.company;
  c.nit = text("FE_NIT");
  c.rif = text("FE_RIF");
  c.address = lines("FE_DIRECCION1");
  c.representative = text("FE_REPRESENTANTE");
  c.representativeRif = text("FE_RIFREPRESENTANTE");
  c.postalAddress = lines("FE_DIRECCION2");
  c.phone = text("FE_TELEFONO");
  c.fax = text("FE_TELEFAX");
  c.email = text("FE_EMAIL");
  c.website = text("FE_WEBSITE");
  return result;
}

TaxSettings ReadAdministrativoTaxes(TableHandle &settings, const QString &dataFolder) {
  CloseOnExit closer(settings);
  OpenTable(settings, dataFolder, QString::fromLatin1(kAdminSettingsTable));
  return ReadTaxes(settings);
}

void ReadAdministrativoOptions(TableHandle &table, const QString &dataFolder, AdminSettings &settings) {
  CloseOnExit closer(table);
  OpenTable(table, dataFolder, QString::fromLatin1(kAdminSettingsTable));
  settings.bankDebitTax = table.AsCurrency(QStringLiteral("IMP_DEBITOBANCARIO"));
  for (int k = 0; k < kAdminCodeKinds; ++k) {
    settings.autoCode[k] = table.AsBoolean(QStringLiteral("AUTOCODE") + QLatin1String(kAdminCodeColumns[k]));
    settings.fillCode[k] = table.AsBoolean(QStringLiteral("FILLCODE") + QLatin1String(kAdminCodeColumns[k]));
  }
  settings.specialTaxpayer = table.AsBoolean(QStringLiteral("CONTRIBUYENTE_ESPECIAL"));
}

std::optional<HotelSettings> ReadHotelCodes(TableHandle &table, const QString &dataFolder) {
  CloseOnExit closer(table);
  try {
    OpenTable(table, dataFolder, QString::fromLatin1(kConfigTable));
    HotelSettings values;
    values.autoCode = HotelChecks(table.AsInteger(QStringLiteral("FCO_AUTOCODE")));
    values.autoFill = HotelChecks(table.AsInteger(QStringLiteral("FCO_AUTOFILL")));
    return values;
  } catch (const std::exception &) {
    return std::nullopt;
  }
}

FoodSettings ReadFoodSettings(TableHandle &table, const QString &dataFolder) {
  CloseOnExit closer(table);
  OpenTable(table, dataFolder, QString::fromLatin1(kConfigTable));
  FoodSettings values;
  values.services.name1 = table.AsText(QStringLiteral("FCO_SERVICIO1"));
  values.services.name2 = table.AsText(QStringLiteral("FCO_SERVICIO2"));
  values.services.rate1 = table.AsCurrency(QStringLiteral("FCO_MTOSERVICIO1"));
  values.services.rate2 = table.AsCurrency(QStringLiteral("FCO_MTOSERVICIO2"));
  values.services.active1 = table.AsBoolean(QStringLiteral("FCO_ACTIVARSERVICIO1"));
  values.services.active2 = table.AsBoolean(QStringLiteral("FCO_ACTIVARSERVICIO2"));
  values.autoCode = FoodChecks(table.AsInteger(QStringLiteral("FCO_AUTOCODE")));
  values.autoFill = FoodChecks(table.AsInteger(QStringLiteral("FCO_AUTOFILL")));
  return values;
}

bool PriceIndexTableExists(const QString &dataFolder) {
  return TemplateExists(dataFolder, QString::fromLatin1(kPriceIndexTable) + QStringLiteral(".dat"));
}

bool OpenDemoCompany(TableHandle &company, const QString &dataFolder, PeriodsImage &periods) {
  CloseOnExit closer(company);
  OpenTable(company, dataFolder, QString::fromLatin1(kAccountingCompanyTable));
  if (!company.FindKey(QString::fromLatin1(kDemoCompany))) return false;
  ReadBlobField(QStringLiteral("PERIODOS"), PeriodsImage::kSize, QStringLiteral("del ejercicio."), company,
                periods.data());
  closer.Keep();
  return true;
}

void OpenPriceIndexTable(TableHandle &priceIndex, const QString &dataFolder) {
  CloseOnExit closer(priceIndex);
  OpenTable(priceIndex, dataFolder, QString::fromLatin1(kPriceIndexTable));
  closer.Keep();
}

// ---------------------------------------------------------------------------
// Country templates

bool TemplateExists(const QString &folder, const QString &fileName) {
  try {
    if (fileName.isEmpty()) return false;
    return QFileInfo(ResolveExistingPath(JoinFolderFile(folder, fileName))).isFile();
  } catch (...) {
    return false;
  }
}

AdminTemplate ReadAdministrativoTemplate(TableHandle &tablaDos, const QString &countryFolder) {
  CloseOnExit closer(tablaDos);
  OpenTable(tablaDos, countryFolder, QString::fromLatin1(kAdminSettingsTable));
  AdminTemplate values;
  values.taxes = ReadTaxes(tablaDos);
  values.identity1 = tablaDos.AsText(QStringLiteral("IDENTIDADFISCAL1"));
  values.identity2 = tablaDos.AsText(QStringLiteral("IDENTIDADFISCAL2"));
  return values;
}

bool ReadTemplatePeriods(TableHandle &tablaDos, const QString &countryFolder, PeriodsImage &periods) {
  CloseOnExit closer(tablaDos);
  OpenTable(tablaDos, countryFolder, QString::fromLatin1(kAccountingCompanyTable));
  if (!tablaDos.FindKey(QString::fromLatin1(kDemoCompany))) return false;
  PeriodsImage read;
  if (ReadBlobField(QStringLiteral("PERIODOS"), PeriodsImage::kSize, QStringLiteral("del ejercicio."), tablaDos,
                    read.data()))
    periods = read;
  return true;
}

IdentityLayout DefaultIdentityLayout() {
  IdentityLayout layout;
  layout.nitCaption = QStringLiteral("N.I.T");
  layout.rifCaption = QStringLiteral("R.I.F");
  layout.datosEmpreCaption = kDatosEmprePrefix + QStringLiteral("NIT, RIF, fax, e-mail, website entre   otros.");
  layout.rifRepresentanteCaption = QStringLiteral("R.I.F. Representante :");
  return layout;
}

IdentityLayout TemplateIdentityLayout(const QString &identity1, const QString &identity2) {
  IdentityLayout layout;
  layout.datosEmpreCaption = kDatosEmprePrefix;

  layout.nitCaption = identity1;
  layout.nitVisible = !identity1.isEmpty();
  if (layout.nitVisible) {
    layout.datosEmpreCaption += identity1 + QStringLiteral(", ");
  } else {
    layout.shape32Width = 0;
    layout.rifInFirstSlot = true;
  }

  layout.rifCaption = identity2;
  layout.rifVisible = !identity2.isEmpty();
  if (layout.rifVisible)
    layout.datosEmpreCaption += identity2 + QStringLiteral(", ");
  else
    layout.shape33Width = 0;

  layout.datosEmpreCaption += QStringLiteral("fax, e-mail, website entre otros.");
  layout.rifRepresentanteCaption = identity1 + QStringLiteral(" Representante :");
  return layout;
}

// ---------------------------------------------------------------------------
// Saving

TableFiles AdministrativoFiles(const QString &dataFolder) {
  return {{QString::fromLatin1(kCompanyListTable), QString()}, {QString::fromLatin1(kAdminSettingsTable), dataFolder}};
}

TableFiles ConfigFiles(const QString &dataFolder) { return {{QString::fromLatin1(kConfigTable), dataFolder}}; }

namespace {

ColumnValue TextValue(const char *column, const QString &text) {
  return {QLatin1String(column), FieldKind::Text, text};
}
ColumnValue BoolValue(const QString &column, bool on) { return {column, FieldKind::Boolean, on}; }
ColumnValue IntValue(const char *column, int value) { return {QLatin1String(column), FieldKind::Integer, value}; }
ColumnValue MoneyValue(const char *column, double value) { return {QLatin1String(column), FieldKind::Currency, value}; }
ColumnValue DateValue(const char *column, int serial) { return {QLatin1String(column), FieldKind::Date, serial}; }

ColumnValues CompanyValues(const CompanyData &company) {
  return {TextValue("FE_NIT", company.nit),
          TextValue("FE_RIF", company.rif),
          TextValue("FE_DIRECCION1", WithCrLf(company.address)),
          TextValue("FE_REPRESENTANTE", company.representative),
          TextValue("FE_RIFREPRESENTANTE", company.representativeRif),
          TextValue("FE_DIRECCION2", WithCrLf(company.postalAddress)),
          TextValue("FE_TELEFONO", company.phone),
          TextValue("FE_TELEFAX", company.fax),
          TextValue("FE_EMAIL", company.email),
          TextValue("FE_WEBSITE", company.website)};
}

ColumnValues AdminValues(const AdminSettings &values, int startDate, int endDate) {
  ColumnValues v = {DateValue("FECHA_INICIOPERIODO", startDate),
                    DateValue("FECHA_FINALPERIODO", endDate),
                    TextValue("NAMEPERIODO", values.period.name),
                    TextValue("IMPUESTO1", values.taxes.name1),
                    TextValue("IMPUESTO2", values.taxes.name2),
                    MoneyValue("MTO_IMPUESTO1", values.taxes.rate1),
                    MoneyValue("MTO_IMPUESTO2", values.taxes.rate2),
                    BoolValue(QStringLiteral("ACTIVAR_IMPUESTO1"), values.taxes.active1),
                    BoolValue(QStringLiteral("ACTIVAR_IMPUESTO2"), values.taxes.active2),
                    IntValue("MODO_IVA", values.taxes.mode),
                    MoneyValue("IMP_DEBITOBANCARIO", values.bankDebitTax)};
  for (int k = 0; k < kAdminCodeKinds; ++k) {
    v.push_back(BoolValue(QStringLiteral("AUTOCODE") + QLatin1String(kAdminCodeColumns[k]), values.autoCode[k]));
    v.push_back(BoolValue(QStringLiteral("FILLCODE") + QLatin1String(kAdminCodeColumns[k]), values.fillCode[k]));
  }
  v.push_back(BoolValue(QStringLiteral("CONTRIBUYENTE_ESPECIAL"), values.specialTaxpayer));
  const int year = values.period.end.year();
  v.push_back(TextValue("ESTADANO2000", QString::number(year)));
  v.push_back(TextValue("ESTADANO1999", QString::number(year - 1)));
  v.push_back(TextValue("ESTADANO1998", QString::number(year - 2)));
  const PeriodDescriptions descriptions = BuildPeriodDescriptions(values.period.end.month());
  v.push_back(
      {QStringLiteral("DESCRIPCIONPERIODOS"), FieldKind::Blob,
       QByteArray(reinterpret_cast<const char *>(descriptions.data()), static_cast<qsizetype>(descriptions.size()))});
  return v;
}

// A save of one settings record: the dates are checked and the columns
// found before anything is written.
void SaveConfigRecord(const TableFiles &files, const std::function<ColumnValues()> &values) {
  const QString table = QString::fromLatin1(kConfigTable);
  ColumnValues columns;
  try {
    columns = values();
  } catch (const StoreError &e) {
    throw SaveStepError(table, e.Message());
  }
  SaveTransaction save(files, {table});
  save.RequireColumns(table, columns);
  save.WriteFirstRecord(table, columns);
  save.Commit();
}

}  // namespace

void SaveAdministrativo(const TableFiles &files, const QString &companyCode, const CompanyData &company,
                        const AdminSettings &values) {
  const QString settingsTable = QString::fromLatin1(kAdminSettingsTable);
  const QString companyTable = QString::fromLatin1(kCompanyListTable);
  const bool demo = companyCode.toUpper() == QLatin1String(kDemoCompany);

  // Everything is formed before anything is opened: a date that cannot be
  // formed refuses the save with both tables untouched.
  ColumnValues settings;
  try {
    settings = AdminValues(values, DateForSave(values.period.start, "FECHA_INICIOPERIODO"),
                           DateForSave(values.period.end, "FECHA_FINALPERIODO"));
  } catch (const StoreError &e) {
    throw SaveStepError(settingsTable, e.Message());
  }
  const ColumnValues companyValues = CompanyValues(company);

  SaveTransaction save(files, demo ? QStringList{settingsTable} : QStringList{companyTable, settingsTable});
  if (!demo) save.RequireColumns(companyTable, companyValues);
  save.RequireColumns(settingsTable, settings);
  if (!demo) save.WriteFirstRecord(companyTable, companyValues);
  save.WriteFirstRecord(settingsTable, settings);
  save.Commit();
}

void SaveFood(const TableFiles &files, const FoodSettings &values) {
  SaveConfigRecord(files, [&] {
    return ColumnValues{IntValue("FCO_AUTOCODE", FoodBitSet(values.autoCode)),
                        IntValue("FCO_AUTOFILL", FoodBitSet(values.autoFill)),
                        DateValue("FCO_FECHAINI", DateForSave(values.period.start, "FCO_FECHAINI")),
                        DateValue("FCO_FECHAFIN", DateForSave(values.period.end, "FCO_FECHAFIN")),
                        TextValue("FCO_PERIODO", values.period.name),
                        TextValue("FCO_SERVICIO1", values.services.name1),
                        TextValue("FCO_SERVICIO2", values.services.name2),
                        MoneyValue("FCO_MTOSERVICIO1", values.services.rate1),
                        MoneyValue("FCO_MTOSERVICIO2", values.services.rate2),
                        BoolValue(QStringLiteral("FCO_ACTIVARSERVICIO1"), values.services.active1),
                        BoolValue(QStringLiteral("FCO_ACTIVARSERVICIO2"), values.services.active2)};
  });
}

void SaveHotel(const TableFiles &files, const HotelSettings &values) {
  SaveConfigRecord(files, [&] {
    return ColumnValues{IntValue("FCO_AUTOCODE", HotelBitSet(values.autoCode)),
                        IntValue("FCO_AUTOFILL", HotelBitSet(values.autoFill)),
                        DateValue("FCO_FECHAINI", DateForSave(values.period.start, "FCO_FECHAINI")),
                        DateValue("FCO_FECHAFIN", DateForSave(values.period.end, "FCO_FECHAFIN")),
                        TextValue("FCO_PERIODO", values.period.name),
                        DateValue("FCO_LASTAUDIT", DateForSave(values.currentDate.addDays(-1), "FCO_LASTAUDIT"))};
  });
}

}  // namespace q7
