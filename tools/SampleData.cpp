/*
 * Lays out a folder tree of sample data for the q7 programs. The tree holds table files, each one
 * SQLite database with one table, plus Windows-1252 text files and a marker file in each root
 * folder. LayOutSampleData checks both target roots before anything is written. It then writes the
 * markers, the company list, the demonstration company, the system tables, the food and hotel
 * settings and one folder per country, with the binary BLOB columns built by the image helpers.
 * Each file is built under a ".tmp" name and renamed into place. Any failure throws
 * std::runtime_error through Fail and stops the run, and files already finished stay on disk.
 */
#include "tools/SampleData.h"

#include "store/sqlite/BlobImages.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/ValueKinds.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace q7sample {

namespace {

namespace fs = std::filesystem;

// The file that marks a folder as laid out by this tool; only a folder that
// carries it may be laid out again.
constexpr const char *kMarker = ".q7sampledata";

// Indexed by month minus one; the same Spanish names feed the period names of PeriodsBlob and the
// slots of PeriodDescriptionsBlob.
const char *const kMonthNames[12] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                     "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};

using Value = std::variant<std::nullptr_t, qint64, QString, QByteArray>;
using Row = std::vector<Value>;

// Both strings are pasted unquoted into the CREATE TABLE and INSERT text, so a type may carry
// extra clauses such as PRIMARY KEY.
struct Column {
  const char *name;
  const char *type;  // declared type: TEXT, INTEGER, BOOLEAN, CURRENCY, DATE, BLOB (+ PRIMARY KEY)
};

// Every error of the layout ends here, so the whole run stops at the first failing step; the Qt
// message is carried as a std::string.
[[noreturn]] void Fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

// Goes through QFile::encodeName so std::filesystem works on the same file-name bytes that QFile
// uses for the same path.
fs::path NativePath(const QString &path) { return fs::path(QFile::encodeName(path).toStdString()); }

// Values as the tables store them.
Value Text(const char *utf8) { return QString::fromUtf8(utf8); }
// Each helper returns the variant alternative that WriteTable binds: qint64 as an integer, QString
// as text, QByteArray as a blob, nullptr as NULL.
Value Int(qint64 value) { return value; }
// BOOLEAN columns hold the integers 1 and 0, not text.
Value Bool(bool value) { return qint64(value ? 1 : 0); }
// CURRENCY columns hold the amount times 10000, rounded to the nearest integer: Money(1250.5)
// stores 12505000 and a 16.0 tax rate stores 160000.
Value Money(double value) { return qint64(std::llround(value * 10000.0)); }
// DATE columns hold ISO text, so Day(2024, 1, 1) stores "2024-01-01"; an impossible date gives an
// invalid QDate and so an empty string.
Value Day(int year, int month, int day) { return QDate(year, month, day).toString(Qt::ISODate); }
// Bound with BindNull, as in the FECHA_ULTDEP of an asset not yet depreciated.
Value NoValue() { return nullptr; }

// Takes leap years into account: LastDayOfMonth(2024, 2) is 29, LastDayOfMonth(2023, 2) is 28.
int LastDayOfMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

// Copies the raw buffer of an image into a QByteArray of exactly size bytes, ready to be bound as
// a blob.
QByteArray Bytes(const std::uint8_t *data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// Writes one table file NAME.dat holding the table NAME: built under a
// temporary name and renamed into place, so a failed run leaves no half file.
void WriteTable(const QString &folder, const QString &table, const std::vector<Column> &columns,
                const std::vector<Row> &rows) {
  // The file name is the table name plus ".dat", so every table sits in a file of its own.
  const QString path = folder + u'/' + table + QStringLiteral(".dat");
  const QString temporary = path + QStringLiteral(".tmp");
  std::error_code ignored;
  // Leftovers of an earlier failed run are removed first; without this, the NewOnly open below
  // would refuse to create the temporary file.
  fs::remove(NativePath(temporary), ignored);
  fs::remove(NativePath(temporary + QStringLiteral("-journal")), ignored);

  {
    // An empty file is an empty database: the connection opens existing files only.
    QFile create(temporary);
    // Only creates the empty file and closes it again at the end of the block, before the
    // connection opens it.
    if (!create.open(QIODevice::WriteOnly | QIODevice::NewOnly))
      Fail(QStringLiteral("No se pudo crear %1: %2").arg(path, create.errorString()));
  }
  // Names the step in progress so a StoreError message says where it failed.
  const char *what = "CREATE";
  try {
    // For columns {CODIGO TEXT PRIMARY KEY, NOMBRE TEXT} and table CUENTAS the loop builds CREATE
    // TABLE "CUENTAS" (CODIGO TEXT PRIMARY KEY, NOMBRE TEXT) and INSERT INTO "CUENTAS" (CODIGO,
    // NOMBRE) VALUES (?, ?).
    QString create = QStringLiteral("CREATE TABLE \"%1\" (").arg(table);
    QString insert = QStringLiteral("INSERT INTO \"%1\" (").arg(table);
    QString marks;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const QString sep = i ? QStringLiteral(", ") : QString();
      create += sep + QString::fromLatin1(columns[i].name) + u' ' + QString::fromLatin1(columns[i].type);
      insert += sep + QString::fromLatin1(columns[i].name);
      marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    }
    create += u')';
    insert += QStringLiteral(") VALUES (") + marks + u')';

    // The connection lives only inside the try block, so it is closed before the file is renamed
    // or removed.
    q7::Connection db(temporary);
    what = "BEGIN";
    // The table and all rows go into one transaction; with a rollback journal in DELETE mode and
    // full synchronous writes, a finished file has no journal left beside it.
    db.Exec(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN"));
    what = "CREATE TABLE";
    db.Exec(create);
    what = "INSERT";
    // Prepared once and reused for every row.
    q7::Statement statement(db, insert);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const Row &row = rows[r];
      // A row is written in the columns' order: one value for each column.
      if (row.size() != columns.size())
        throw q7::StoreError(QStringLiteral("la fila %1 tiene %2 valores para %3 columnas")
                                 .arg(r + 1)
                                 .arg(row.size())
                                 .arg(columns.size()));
      // Each row starts from a reset statement before its values are bound.
      statement.Reset();
      for (std::size_t i = 0; i < row.size(); ++i) {
        // Parameter numbers start at 1, so column i binds at i + 1.
        const int at = static_cast<int>(i) + 1;
        const Value &value = row[i];
        // The variant is tested alternative by alternative; only the nullptr alternative reaches
        // the final BindNull branch.
        if (std::holds_alternative<qint64>(value))
          statement.BindInt64(at, std::get<qint64>(value));
        else if (std::holds_alternative<QString>(value))
          statement.BindText(at, std::get<QString>(value));
        else if (std::holds_alternative<QByteArray>(value))
          statement.BindBlob(at, std::get<QByteArray>(value));
        else
          statement.BindNull(at);
      }
      statement.Run();
    }
    what = "COMMIT";
    db.Exec(QStringLiteral("COMMIT"));
  } catch (const q7::StoreError &e) {
    // Only StoreError is caught here; the temporary file and its journal are removed so the next
    // run starts clean, and the error becomes a runtime_error naming the step and the final path.
    fs::remove(NativePath(temporary), ignored);
    fs::remove(NativePath(temporary + QStringLiteral("-journal")), ignored);
    Fail(QStringLiteral("%1 en %2: %3").arg(QString::fromLatin1(what), path, e.Message()));
  }

  // A journal left beside an earlier sample file belongs to that file.
  fs::remove(NativePath(path + QStringLiteral("-journal")), ignored);
  std::error_code error;
  // std::filesystem::rename replaces an existing regular file at the destination, so a rerun
  // overwrites earlier sample tables.
  fs::rename(NativePath(temporary), NativePath(path), error);
  if (error) Fail(QStringLiteral("No se pudo escribir %1: %2").arg(path, QString::fromStdString(error.message())));
}

// Writes the whole buffer to path.tmp, checks that every byte was written and flushed, closes it,
// then renames it over path.
void WriteFile(const QString &path, const QByteArray &bytes) {
  const QString temporary = path + QStringLiteral(".tmp");
  QFile file(temporary);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
    Fail(QStringLiteral("No se pudo escribir %1: %2").arg(path, file.errorString()));
  file.close();
  std::error_code error;
  fs::rename(NativePath(temporary), NativePath(path), error);
  if (error) Fail(QStringLiteral("No se pudo escribir %1: %2").arg(path, QString::fromStdString(error.message())));
}

// The text files for the installation are written in the Windows-1252 code page rather than UTF-8.
QByteArray Windows1252(const QString &text) {
  QStringEncoder encoder("windows-1252");
  return encoder.encode(text);
}

// mkpath also creates missing parent folders and succeeds when the folder already exists.
void MakeFolder(const QString &path) {
  if (!QDir().mkpath(path)) Fail(QStringLiteral("No se pudo crear la carpeta %1").arg(path));
}

// A folder may be laid out when it is missing, empty, or marked by an
// earlier run of this tool.
void CheckFolderMayBeUsed(const QString &folder) {
  // Checked in this order: a missing folder passes, a path that is not a folder fails, and a
  // folder holding the marker passes even when it is full.
  const QFileInfo info(folder);
  if (!info.exists()) return;
  if (!info.isDir()) Fail(QStringLiteral("%1 no es una carpeta").arg(folder));
  if (QFileInfo::exists(folder + u'/' + QLatin1String(kMarker))) return;
  // Hidden and system entries count too, so a folder holding only hidden files is also refused.
  if (!QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    Fail(QStringLiteral("La carpeta %1 ya contiene archivos y no es una carpeta de datos de muestra; "
                        "no se escribe en ella")
             .arg(folder));
}

// Written right after its folder is made and before any other file, so a run that fails later
// still leaves a folder that a rerun may use.
void WriteMarker(const QString &folder) {
  WriteFile(folder + u'/' + QLatin1String(kMarker),
            QByteArrayLiteral("Datos de muestra de q7 Inicialización: q7SampleData puede volver a escribir "
                              "sus propios archivos en esta carpeta.\n"));
}

// ---------------------------------------------------------------------------
// Images

// PERIODOS: twelve monthly periods from firstMonth of firstYear. The bytes the
// wizard does not interpret hold what an accounting module plausibly keeps
// there: a name per period (23-byte slots of a length byte and text), an
// open flag per period, and a closing status area.
QByteArray PeriodsBlob(int firstYear, int firstMonth) {
  // Each of the twelve periods gets its year, first day and last day, a name slot and a flag.
  q7::PeriodsImage image;
  for (int i = 0; i < 12; ++i) {
    // With firstYear 2023 and firstMonth 7, i = 5 gives month 12 of 2023 and i = 6 gives month 1
    // of 2024.
    const int month = (firstMonth - 1 + i) % 12 + 1;
    const int year = firstYear + (firstMonth - 1 + i) / 12;
    image.SetYear(i, year);
    image.SetFirstDate(i, QDate(year, month, 1));
    image.SetLastDate(i, QDate(year, month, LastDayOfMonth(year, month)));
    // A slot is 23 bytes, one length byte and at most 22 bytes of text, so the encoded name is cut
    // to 22 bytes.
    const QByteArray name =
        Windows1252(QString::fromUtf8(kMonthNames[month - 1]) + u' ' + QString::number(year)).left(22);
    // Slot i starts 23 * i bytes into the image, so the twelve slots take the first 276 bytes.
    std::uint8_t *slot = image.data() + std::ptrdiff_t{23} * i;
    slot[0] = static_cast<std::uint8_t>(name.size());
    std::memcpy(slot + 1, name.constData(), static_cast<std::size_t>(name.size()));
    // Writes the 16-bit little-endian value 1 at offset 300 + 2 * i, the open flag of period i.
    q7::WriteInt16LE(image.data() + 300 + std::ptrdiff_t{2} * i, 1);
  }
  image.data()[516] = 0x4F;  // 'O': the fiscal year is open
  return Bytes(image.data(), image.size());
}

// Slot k gets the name of month (firstMonth - 1 + k) % 12 + 1, wrapping after December; with
// firstMonth 10, slot 3 holds "Enero".
QByteArray PeriodDescriptionsBlob(int firstMonth) {
  q7::PeriodDescriptions image;
  for (int slot = 0; slot < q7::PeriodDescriptions::kSlots; ++slot)
    image.SetName(slot, QString::fromUtf8(kMonthNames[(firstMonth - 1 + slot) % 12]));
  return Bytes(image.data(), image.size());
}

// FNO_FECHAPERIODOS of the monthly (1), twice-monthly (2) or weekly (3)
// payroll of a year.
QByteArray PayrollBlob(int kind, int year) {
  // Kind 1 fills 12 entries, kind 2 fills 24, and any other kind takes the weekly branch with 52
  // entries.
  q7::PayrollPeriodList list;
  if (kind == 1) {
    for (int m = 1; m <= 12; ++m) {
      list.SetFirstDate(m - 1, QDate(year, m, 1));
      list.SetLastDate(m - 1, QDate(year, m, LastDayOfMonth(year, m)));
    }
  } else if (kind == 2) {
    for (int m = 1; m <= 12; ++m) {
      // Each month yields two entries: entry 2(m-1) from day 1 to 15 and entry 2(m-1)+1 from day
      // 16 to the month's last day.
      list.SetFirstDate(2 * (m - 1), QDate(year, m, 1));
      list.SetLastDate(2 * (m - 1), QDate(year, m, 15));
      list.SetFirstDate(2 * (m - 1) + 1, QDate(year, m, 16));
      list.SetLastDate(2 * (m - 1) + 1, QDate(year, m, LastDayOfMonth(year, m)));
    }
  } else {
    // Steps back from 1 January to a Monday (dayOfWeek 1), so the first week may begin in December
    // of the year before.
    QDate monday(year, 1, 1);
    while (monday.dayOfWeek() != 1) monday = monday.addDays(-1);
    // For 2024, which starts on a Monday, week 0 runs 1 to 7 January and week 51 runs 23 to 29
    // December.
    for (int w = 0; w < 52; ++w) {
      list.SetFirstDate(w, monday.addDays(qint64{7} * w));
      list.SetLastDate(w, monday.addDays(qint64{7} * w + 6));
    }
  }
  return Bytes(list.data(), list.size());
}

// VALORES of the price-index table: twelve monthly values from byte 96; the
// first months monthsFilled get a value, the rest stay 0 (still to be typed).
QByteArray PriceIndexBlob(double january, double monthlyRise, int monthsFilled) {
  // 192 zeroed bytes, of which bytes 96 to 191 hold up to twelve doubles, 8 bytes each.
  std::uint8_t bytes[192] = {};
  double value = january;
  for (int k = 0; k < monthsFilled; ++k) {
    // Each stored value is rounded to two decimals while the running value keeps compounding
    // unrounded: 100.0 with 0.012 stores 100.00, 101.20, then 102.41 from 102.4144.
    q7::WriteDoubleLE(bytes + 96 + std::ptrdiff_t{8} * k, std::round(value * 100.0) / 100.0);
    value *= 1.0 + monthlyRise;
  }
  return Bytes(bytes, sizeof bytes);
}

// ---------------------------------------------------------------------------
// Tables

const std::vector<Column> &SettingsColumns() {
  // Built once on first call; the order must match the order of values in SettingsRow.
  static const std::vector<Column> columns{
      {"FECHA_INICIOPERIODO", "DATE"},
      {"FECHA_FINALPERIODO", "DATE"},
      {"NAMEPERIODO", "TEXT"},
      {"IMPUESTO1", "TEXT"},
      {"IMPUESTO2", "TEXT"},
      {"MTO_IMPUESTO1", "CURRENCY"},
      {"MTO_IMPUESTO2", "CURRENCY"},
      {"ACTIVAR_IMPUESTO1", "BOOLEAN"},
      {"ACTIVAR_IMPUESTO2", "BOOLEAN"},
      {"MODO_IVA", "INTEGER"},
      {"IMP_DEBITOBANCARIO", "CURRENCY"},
      {"AUTOCODECATEGORIA", "BOOLEAN"},
      {"FILLCODECATEGORIA", "BOOLEAN"},
      {"AUTOCODEINVENTARIO", "BOOLEAN"},
      {"FILLCODEINVENTARIO", "BOOLEAN"},
      {"AUTOCODEZONA", "BOOLEAN"},
      {"FILLCODEZONA", "BOOLEAN"},
      {"AUTOCODECLIENTE", "BOOLEAN"},
      {"FILLCODECLIENTE", "BOOLEAN"},
      {"AUTOCODEVENDEDOR", "BOOLEAN"},
      {"FILLCODEVENDEDOR", "BOOLEAN"},
      {"AUTOCODEPROVEEDOR", "BOOLEAN"},
      {"FILLCODEPROVEEDOR", "BOOLEAN"},
      {"AUTOCODECONCEPTO", "BOOLEAN"},
      {"FILLCODECONCEPTO", "BOOLEAN"},
      {"AUTOCODEBENEFICIARIO", "BOOLEAN"},
      {"FILLCODEBENEFICIARIO", "BOOLEAN"},
      {"CONTRIBUYENTE_ESPECIAL", "BOOLEAN"},
      {"ESTADANO2000", "TEXT"},
      {"ESTADANO1999", "TEXT"},
      {"ESTADANO1998", "TEXT"},
      {"DESCRIPCIONPERIODOS", "BLOB"},
      {"IDENTIDADFISCAL1", "TEXT"},
      {"IDENTIDADFISCAL2", "TEXT"},
  };
  // Returned by reference to the static, so every table that uses these columns shares one
  // definition.
  return columns;
}

// The tax setup of a country or company, stored in the settings row; rates pass through Money, so
// 19.0 is stored as 190000.
struct Taxes {
  const char *tax1;
  double rate1;
  bool active1;
  const char *tax2;
  double rate2;
  bool active2;
  int mode;
  double bankDebit;
  const char *identity1;
  const char *identity2;
};

// The first eleven values follow the first eleven columns of SettingsColumns, with the period set
// to January 2024.
Row SettingsRow(const Taxes &t, bool codeOptions) {
  Row row{Day(2024, 1, 1), Day(2024, 1, 31), Text("Enero 2024"), Text(t.tax1), Text(t.tax2),      Money(t.rate1),
          Money(t.rate2),  Bool(t.active1),  Bool(t.active2),    Int(t.mode),  Money(t.bankDebit)};
  // Fills the 16 columns from AUTOCODECATEGORIA to FILLCODEBENEFICIARIO; with codeOptions every
  // AUTOCODE (even i) is true, plus FILLCODECATEGORIA (i = 1) and FILLCODEINVENTARIO (i = 3), and
  // without it all are false.
  for (int i = 0; i < 16; ++i) row.push_back(Bool(codeOptions && (i % 2 == 0 || i < 4)));
  row.push_back(Bool(false));  // CONTRIBUYENTE_ESPECIAL
  // ESTADANO2000, ESTADANO1999 and ESTADANO1998 in that order; 34 values in all, one per column.
  row.push_back(Text("2024"));
  row.push_back(Text("2023"));
  row.push_back(Text("2022"));
  // The period descriptions always start from January here, whatever the fiscal year of the
  // country.
  row.push_back(PeriodDescriptionsBlob(1));
  row.push_back(Text(t.identity1));
  row.push_back(Text(t.identity2));
  return row;
}

// Shared by the system company list and by every country folder.
const std::vector<Column> &AccountingCompanyColumns() {
  static const std::vector<Column> columns{
      {"CODIGO", "TEXT PRIMARY KEY"}, {"NOMBRE", "TEXT"},        {"PERIODOS", "BLOB"},
      {"FECHA_INIEJER", "DATE"},      {"FECHA_FINEJER", "DATE"}, {"FECHA_ULTDEPREC", "DATE"},
  };
  return columns;
}

// For 2023 and month 7 the fiscal year runs 2023-07-01 to 2024-06-30 and the last depreciation
// falls on 2023-06-30, the day before it starts.
Row AccountingCompanyRow(const char *code, const char *name, int firstYear, int firstMonth) {
  const QDate first(firstYear, firstMonth, 1);
  const QDate last = first.addMonths(12).addDays(-1);
  const QDate lastDepreciation = first.addDays(-1);
  return {Text(code),
          Text(name),
          PeriodsBlob(firstYear, firstMonth),
          Day(first.year(), first.month(), first.day()),
          Day(last.year(), last.month(), last.day()),
          Day(lastDepreciation.year(), lastDepreciation.month(), lastDepreciation.day())};
}

// Shared by the food company folder and by every country folder.
const std::vector<Column> &FoodConfigColumns() {
  static const std::vector<Column> columns{
      {"FCO_SERVICIO1", "TEXT"},
      {"FCO_SERVICIO2", "TEXT"},
      {"FCO_PERIODO", "TEXT"},
      {"FCO_MTOSERVICIO1", "CURRENCY"},
      {"FCO_MTOSERVICIO2", "CURRENCY"},
      {"FCO_ACTIVARSERVICIO1", "BOOLEAN"},
      {"FCO_ACTIVARSERVICIO2", "BOOLEAN"},
      {"FCO_AUTOCODE", "INTEGER"},
      {"FCO_AUTOFILL", "INTEGER"},
      {"FCO_FECHAINI", "DATE"},
      {"FCO_FECHAFIN", "DATE"},
  };
  return columns;
}

// The second service is always written inactive, and the period is fixed to January 2024.
Row FoodConfigRow(const char *service1, double rate1, const char *service2, double rate2) {
  // Familias, SubFamilias and Productos coded automatically; bit 0 is set by
  // another module of the suite and is not one the wizard knows.
  return {Text(service1),  Text(service2),  Text("Enero 2024"), Money(rate1),
          Money(rate2),    Bool(true),      Bool(false),        Int(0x40000000 | 0x20000000 | 0x02000000 | 1),
          Int(0x40000000), Day(2024, 1, 1), Day(2024, 1, 31)};
}

// Everything that varies between the country folders; accounts holds four code and name pairs for
// that country's CUENTAS table.
struct CountryData {
  const char *name;
  Taxes taxes;
  int fiscalYearFirstMonth;
  const char *service1;
  double serviceRate1;
  const char *accounts[4][2];
};

// Built once; its order sets the order of SampleCountries and of the folders written.
const std::vector<CountryData> &Countries() {
  static const std::vector<CountryData> countries{
      {"Colombia",
       {"IVA", 19.0, true, "Impuesto al Consumo", 8.0, true, 0, 0.4, "NIT", "RIF"},
       1,
       "Propina sugerida",
       10.0,
       {{"1105", "Caja"}, {"1110", "Bancos"}, {"2408", "IVA por pagar"}, {"4135", "Comercio al por mayor"}}},
      {"Aruba",
       {"BBO", 3.0, true, "BAVP", 2.0, true, 2, 0.0, "", "Persoonsnummer"},
       1,
       "Service charge",
       15.0,
       {{"1000", "Kas"}, {"1100", "Bank"}, {"2400", "BBO te betalen"}, {"8000", "Omzet"}}},
      {"Honduras",
       {"ISV", 15.0, true, "ISV Bebidas", 18.0, false, 1, 0.2, "R.T.N", ""},
       1,
       "Servicio",
       10.0,
       {{"1101", "Caja General"}, {"1102", "Bancos"}, {"2105", "ISV por pagar"}, {"4101", "Ventas"}}},
      {"Panama",
       {"ITBMS", 7.0, true, "ITBMS Licores", 10.0, true, 2, 0.0, "R.U.C", "D.V"},
       1,
       "Servicio de Mesa",
       10.0,
       {{"101", "Caja"}, {"102", "Bancos"}, {"210", "ITBMS por pagar"}, {"401", "Ventas"}}},
      {"Costa Rica",
       {"IVA", 13.0, true, "Impuesto Selectivo", 10.0, false, 0, 0.0, "Cédula Jurídica", ""},
       10,
       "Servicio",
       10.0,
       {{"1-01", "Caja"}, {"1-02", "Bancos"}, {"2-05", "IVA por pagar"}, {"4-01", "Ventas"}}},
  };
  return countries;
}

// Each country folder gets three settings tables, a CUENTAS table and three text files, all under
// the country's own name.
void LayOutCountry(const QString &folder, const CountryData &country) {
  MakeFolder(folder);
  WriteTable(folder, QStringLiteral("ssistema"), SettingsColumns(), {SettingsRow(country.taxes, false)});
  // A fiscal year from January starts in 2024, any other in 2023, so Costa Rica's year runs from
  // October 2023 to September 2024.
  const int firstYear = country.fiscalYearFirstMonth == 1 ? 2024 : 2023;
  WriteTable(folder, QStringLiteral("q7CEmpresas"), AccountingCompanyColumns(),
             {AccountingCompanyRow("DEMO", "Empresa de Demostración", firstYear, country.fiscalYearFirstMonth)});
  WriteTable(folder, QStringLiteral("q7Config"), FoodConfigColumns(),
             {FoodConfigRow(country.service1, country.serviceRate1, "Cargo por Envío", 5.0)});

  // Installation files named by the installation list.
  std::vector<Row> accounts;
  // One row per account pair, code first, in the order listed.
  for (const auto &account : country.accounts) accounts.push_back({Text(account[0]), Text(account[1])});
  WriteTable(folder, QStringLiteral("CUENTAS"), {{"CODIGO", "TEXT PRIMARY KEY"}, {"NOMBRE", "TEXT"}}, accounts);
  const QString name = QString::fromUtf8(country.name);
  // Lines end in CR LF, and the country name is encoded in Windows-1252 with the rest of the text.
  WriteFile(folder + QStringLiteral("/BALANCE.SPR"),
            Windows1252(QStringLiteral("[Reporte]\r\nTitulo=Balance General - %1\r\n").arg(name)));
  WriteFile(folder + QStringLiteral("/BALANCE.PFG"),
            Windows1252(QStringLiteral("[Pagina]\r\nOrientacion=Vertical\r\nPais=%1\r\n").arg(name)));
  WriteFile(folder + QStringLiteral("/LEEME.TXT"),
            Windows1252(QStringLiteral("Archivos de instalación para %1.\r\nAño fiscal desde el mes %2.\r\n")
                            .arg(name)
                            .arg(country.fiscalYearFirstMonth)));
}

}  // namespace

// Names come from the same list that LayOutSampleData walks, in the same order.
QStringList SampleCountries() {
  QStringList names;
  for (const CountryData &country : Countries()) names.append(QString::fromUtf8(country.name));
  return names;
}

void LayOutSampleData(const QString &workingFolder, const QString &programFolder) {
  // Both folders are required; an empty one stops the run before any path is worked out.
  if (workingFolder.isEmpty() || programFolder.isEmpty()) Fail(QStringLiteral("Falta la carpeta de trabajo"));
  // Relative folders are made absolute against the current folder, so later paths do not depend on
  // it.
  const QString work = QDir(workingFolder).absolutePath();
  // The hotel company lives beneath the program folder rather than the working folder.
  const QString hotelRoot = QDir(programFolder).absolutePath() + QStringLiteral("/EMPRE003");

  // Every refusal comes before anything is written.
  CheckFolderMayBeUsed(work);
  CheckFolderMayBeUsed(hotelRoot);

  // Each root is created and marked before any table is written into it.
  MakeFolder(work);
  WriteMarker(work);
  MakeFolder(hotelRoot);
  WriteMarker(hotelRoot);

  // Company list: the first company keeps its data in DataDemo/DATA.
  const std::vector<Column> companyColumns{
      {"FE_CODIGO", "TEXT PRIMARY KEY"},
      {"FE_NOMBRE", "TEXT"},
      {"FE_DIRDATOS", "TEXT"},
      {"FE_NIT", "TEXT"},
      {"FE_RIF", "TEXT"},
      {"FE_DIRECCION1", "TEXT"},
      {"FE_REPRESENTANTE", "TEXT"},
      {"FE_RIFREPRESENTANTE", "TEXT"},
      {"FE_DIRECCION2", "TEXT"},
      {"FE_TELEFONO", "TEXT"},
      {"FE_TELEFAX", "TEXT"},
      {"FE_EMAIL", "TEXT"},
      {"FE_WEBSITE", "TEXT"},
  };
  // FE_DIRDATOS holds paths relative to a root; the first two match folders written below under
  // the working folder, while the hotel's data is written beneath the program folder.
  WriteTable(
      work, QStringLiteral("sempresas"), companyColumns,
      {
          {Text("001"), Text("Empresa de Demostración, C.A."), Text("DataDemo/DATA"), Text("900123456-7"),
           Text("J-30123456-0"), Text("Av. Principal, Edificio Central, Piso 3\r\nOficina 3-B"), Text("María Pérez"),
           Text("V-12345678"), Text("Apartado Postal 1020\r\nCaracas"), Text("(0212) 555-0101"),
           Text("(0212) 555-0102"), Text("info@demo.example"), Text("www.demo.example")},
          {Text("002"), Text("Restaurante El Fogón"), Text("EMPRE002/DATA"), Text(""), Text(""), Text(""), Text(""),
           Text(""), Text(""), Text(""), Text(""), Text(""), Text("")},
          {Text("003"), Text("Hotel Vista al Mar"), Text("EMPRE003/DATA"), Text(""), Text(""), Text(""), Text(""),
           Text(""), Text(""), Text(""), Text(""), Text(""), Text("")},
      });

  // Administrativo settings of the demonstration company.
  const QString demo = work + QStringLiteral("/DataDemo/DATA");
  // Created with its parent DataDemo in one call, since mkpath makes the whole chain.
  MakeFolder(demo);
  // The only settings row written with the code options turned on.
  WriteTable(demo, QStringLiteral("ssistema"), SettingsColumns(),
             {SettingsRow({"I.V.A.", 16.0, true, "Impuesto al Lujo", 15.0, false, 0, 0.75, "N.I.T", "R.I.F"}, true)});

  // Fixed assets of the demonstration company, dated in the fiscal year 2024;
  // one bought on 29 February, one not yet depreciated.
  WriteTable(demo, QStringLiteral("q7CActivos"),
             {{"CODIGO", "TEXT PRIMARY KEY"},
              {"DESCRIPCION", "TEXT"},
              {"COSTO", "CURRENCY"},
              {"FECHA_ADQ", "DATE"},
              {"FECHA_INC", "DATE"},
              {"FECHA_INICIO", "DATE"},
              {"FECHA_DEPINI", "DATE"},
              {"FECHA_ULTDEP", "DATE"}},
             {
                 {Text("AF-001"), Text("Computador portátil"), Money(1250.5), Day(2023, 3, 15), Day(2023, 3, 20),
                  Day(2023, 4, 1), Day(2023, 4, 1), Day(2023, 12, 31)},
                 {Text("AF-002"), Text("Camioneta de reparto"), Money(28900), Day(2020, 2, 29), Day(2020, 3, 2),
                  Day(2020, 3, 1), Day(2020, 3, 1), Day(2023, 12, 31)},
                 {Text("AF-003"), Text("Escritorio de gerencia"), Money(480.75), Day(2021, 7, 1), Day(2021, 7, 1),
                  Day(2021, 7, 1), Day(2021, 8, 1), Day(2023, 12, 31)},
                 {Text("AF-004"), Text("Aire acondicionado"), Money(950), Day(2023, 12, 28), Day(2023, 12, 28),
                  Day(2024, 1, 1), Day(2024, 1, 1), NoValue()},
             });

  // System tables of the accounting and payroll modules.
  const QString system = work + QStringLiteral("/DataSistema");
  // Holds the system tables shared by the accounting and payroll modules.
  MakeFolder(system);
  // One company with a calendar fiscal year and one whose year runs from July 2023 to June 2024.
  WriteTable(system, QStringLiteral("q7CEmpresas"), AccountingCompanyColumns(),
             {AccountingCompanyRow("DEMO", "Empresa de Demostración, C.A.", 2024, 1),
              AccountingCompanyRow("EMP01", "Distribuidora Los Andes", 2023, 7)});
  // For 2024 only six months are filled, so July to December stay at zero.
  WriteTable(system, QStringLiteral("q7CIndPrec"), {{"ANO", "INTEGER PRIMARY KEY"}, {"VALORES", "BLOB"}},
             {
                 {Int(2021), PriceIndexBlob(100.0, 0.012, 12)},
                 {Int(2022), PriceIndexBlob(115.4, 0.010, 12)},
                 {Int(2023), PriceIndexBlob(130.1, 0.008, 12)},
                 {Int(2024), PriceIndexBlob(142.9, 0.006, 6)},
             });
  const std::vector<Column> payrollColumns{
      {"FNO_CODIGO", "INTEGER PRIMARY KEY"}, {"FNO_DESCRIPCION", "TEXT"}, {"FNO_FECHAPERIODOS", "BLOB"},
      {"FNO_ANOCURSO", "INTEGER"},           {"FNO_ACTUAL", "INTEGER"},   {"FNO_FINICIO", "DATE"},
  };
  // Codes 1, 2 and 3 match the kinds PayrollBlob takes: monthly, twice-monthly and weekly.
  WriteTable(system, QStringLiteral("q7Nominas"), payrollColumns,
             {
                 {Int(1), Text("Nómina Mensual"), PayrollBlob(1, 2024), Int(2024), Int(1), Day(2024, 1, 1)},
                 {Int(2), Text("Nómina Quincenal"), PayrollBlob(2, 2024), Int(2024), Int(1), Day(2024, 1, 1)},
                 {Int(3), Text("Nómina Semanal"), PayrollBlob(3, 2024), Int(2024), Int(1), Day(2024, 1, 1)},
             });

  // Alimentos && Bebidas.
  const QString food = work + QStringLiteral("/EMPRE002/DATA");
  MakeFolder(food);
  WriteTable(food, QStringLiteral("q7Config"), FoodConfigColumns(),
             {FoodConfigRow("Servicio de Mesa", 10.0, "Cargo por Envío", 5.0)});

  // Hotelería, beside the program.
  const QString hotel = hotelRoot + QStringLiteral("/DATA");
  MakeFolder(hotel);
  // The hotel settings use their own, shorter set of columns, not FoodConfigColumns.
  WriteTable(hotel, QStringLiteral("q7Config"),
             {{"FCO_AUTOCODE", "INTEGER"},
              {"FCO_AUTOFILL", "INTEGER"},
              {"FCO_FECHAINI", "DATE"},
              {"FCO_FECHAFIN", "DATE"},
              {"FCO_LASTAUDIT", "DATE"},
              {"FCO_PERIODO", "TEXT"}},
             {{Int(0x40000000 | 0x10000000 | 0x00100000), Int(0x40000000), Day(2024, 1, 1), Day(2024, 1, 31),
               Day(2023, 12, 31), Text("Enero 2024")}});

  // Country folders and the installation list; reports go to Reportes/.
  const QString countryRoot = work + QStringLiteral("/q7Folder");
  // Each country gets a folder named after it, such as q7Folder/Costa Rica.
  for (const CountryData &country : Countries())
    LayOutCountry(countryRoot + u'/' + QString::fromUtf8(country.name), country);
  // Only created here; no file is written into it.
  MakeFolder(work + QStringLiteral("/Reportes"));
  // Each line lists a file, a target folder (possibly empty) and a description, separated by
  // commas.
  WriteFile(countryRoot + QStringLiteral("/Install.txt"),
            Windows1252(QStringLiteral("CUENTAS.DAT,DataSistema\\,Plan de cuentas del país\r\n"
                                       "BALANCE.bak,Reportes\\,Reporte de balance\r\n"
                                       "LEEME.TXT,,Notas de instalación\r\n")));
}

}  // namespace q7sample
