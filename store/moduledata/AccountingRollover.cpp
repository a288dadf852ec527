/*
 * Moves the demo accounting to a new fiscal year inside one save transaction over the company,
 * fixed-asset and, when given, price-index tables. RollAccountingYear first requires every column
 * it will touch, then registers q7_move_date on the asset file's connection, writes any
 * price-index years, and reads the old fiscal-year start to work out how many years to move. Only
 * after that read does it shift every asset date and rewrite the company's periods and fiscal
 * dates. Nothing is kept unless the final Commit runs.
 */
#include "store/moduledata/AccountingRollover.h"

#include "store/Checks.h"
#include "store/moduledata/ModuleData.h"
#include "store/Paths.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/SqlFunction.h"
#include "store/sqlite/ValueKinds.h"

#include <cstdio>

namespace q7 {

namespace {

struct Ymd {
  int year, month, day;
};

// The moving rule on plain numbers; false when the result leaves 1..9999 or
// the input is no date.
bool MoveYmd(Ymd &date, int years) {
  // The input is validated in full here because ParseIsoDate checks only that the fields are
  // digits, so text like "2024-13-40" is refused at this point.
  if (!IsYear(date.year) || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysInMonth(date.month, date.year))
    return false;
  const int year = date.year + years;
  if (!IsYear(year)) return false;
  date.year = year;
  // Day is clamped to the target month's length, e.g. 2024-02-29 moved by 1 gives 2025-02-28;
  // moving it back by 4 gives 2020-02-29 unchanged.
  if (date.day > DaysInMonth(date.month, year)) date.day = DaysInMonth(date.month, year);  // 29 February -> 28
  return true;
}

// "YYYY-MM-DD", optionally followed by a time part, as the tables store dates.
bool ParseIsoDate(const QByteArray &text, Ymd &date) {
  const qsizetype length = text.size();
  // Exactly ten characters, or a space or 'T' at index 10, so "2024-05-0712" is rejected while
  // "2024-05-07 10:00" is accepted.
  if (length < 10 || (length > 10 && text[10] != ' ' && text[10] != 'T')) return false;
  auto digits = [&](int from, int count, int &value) {
    value = 0;
    for (int i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  return text[4] == '-' && text[7] == '-' && digits(0, 4, date.year) && digits(5, 2, date.month) &&
         digits(8, 2, date.day);
}

// SQL function q7_move_date(date, years, keep_on_failure): the date text moved
// by whole years; NULL and "" stay as they are. A date that cannot be moved
// is returned unchanged when keep_on_failure is non-zero, otherwise it fails
// the statement (and with it the whole save).
void MoveDateFunction(FunctionCall &call) {
  if (call.IsNull(0)) {
    call.ReturnNull();
    return;
  }
  // Arguments 1 and 2 are read as integers whatever their SQL type.
  const int years = static_cast<int>(call.Int64(1));
  const bool keepOnFailure = call.Int64(2) != 0;
  if (call.IsText(0)) {
    const QByteArray text = call.TextBytes(0);
    // Empty text is handed back as the same SQL value, so blank date columns survive a move.
    if (text.isEmpty()) {
      call.ReturnArgument(0);
      return;
    }
    Ymd date{};
    if (ParseIsoDate(text, date) && MoveYmd(date, years)) {
      char out[11];
      std::snprintf(out, sizeof out, "%04d-%02d-%02d", date.year, date.month, date.day);
      // Only the ten date characters are returned: any time part of the input is dropped. Because
      // the year stays in 1..9999, "%04d" never needs more than the four digits the buffer allows.
      call.ReturnText(QByteArray(out, 10));
      return;
    }
  }
  // Reached both for unparseable or unmovable text and for non-text values such as numbers or
  // blobs.
  if (keepOnFailure) {
    call.ReturnArgument(0);
    return;
  }
  call.Fail(
      QStringLiteral("No se puede mover la fecha \"%1\" %2 años").arg(QString::fromUtf8(call.TextBytes(0))).arg(years));
}

// Stores one price-index year; false when the year already held exactly
// these values (nothing written).
// Writes one price-index year; the months as they stood when it changed
// (zeros for a year it includes), nothing when the year holds these values.
std::optional<MonthValues> StorePriceIndexYear(SaveTransaction &save, const QString &file,
                                               const PriceIndexEntry &entry) {
  const QString table = save.Table(file);
  // The blob is built before anything is looked up so the update path can compare stored bytes
  // with it directly.
  const QByteArray image = ValoresImage::FromValues(entry.values).ToBlob();
  if (!IsYear(entry.year)) throw StoreError(QStringLiteral("Índice de precios: ") + YearRefusal(entry.year));
  Statement exists(save.Db(), QStringLiteral("SELECT VALORES FROM %1 WHERE ANO = ?").arg(table));
  exists.BindInt64(1, entry.year);
  const bool found = exists.Step();
  const QByteArray stored = found ? exists.ColumnBlob(0) : QByteArray();
  exists.Reset();
  // An insert must not find the year and an update must find it; either mismatch throws, failing
  // the whole save.
  if (entry.insert) {
    if (found) throw StoreError(QStringLiteral("el año %1 ya existe en la tabla").arg(entry.year));
    save.Writing();
    Statement insert(save.Db(), QStringLiteral("INSERT INTO %1 (ANO, VALORES) VALUES (?, ?)").arg(table));
    insert.BindInt64(1, entry.year);
    insert.BindBlob(2, image);
    insert.Run();
    // An empty MonthValues stands for the months before a newly inserted year.
    return MonthValues{};
  }
  if (!found) throw StoreError(QStringLiteral("el año %1 no existe en la tabla").arg(entry.year));
  // Byte-identical values skip the write, so the year is not reported in priceIndexYearsStored.
  if (stored == image) return std::nullopt;
  save.Writing();
  Statement update(save.Db(), QStringLiteral("UPDATE %1 SET VALORES = ? WHERE ANO = ?").arg(table));
  update.BindBlob(1, image);
  update.BindInt64(2, entry.year);
  update.Run();
  // Returns the months as they were before this update, decoded from the blob read above.
  return ValoresImage::FromBlob(stored).Values();
}

}  // namespace

std::optional<QDate> MoveDateByYears(const QDate &date, int years) {
  if (!date.isValid()) return std::nullopt;
  Ymd ymd{date.year(), date.month(), date.day()};
  if (!MoveYmd(ymd, years)) return std::nullopt;
  return QDate(ymd.year, ymd.month, ymd.day);
}

void SetFiscalYearPeriods(PeriodsImage &image, int year) {
  for (int i = 0; i < PeriodsImage::kPeriods; ++i) {
    const QDate first(year, i + 1, 1);
    image.SetYear(i, year);
    image.SetFirstDate(i, first);
    // Last day is the first of the next month minus one day, e.g. period 1 of 2024 runs from
    // 2024-02-01 to 2024-02-29.
    image.SetLastDate(i, first.addMonths(1).addDays(-1));
  }
}

TableFiles AccountingFiles(const QString &workFolder) {
  const QString system = AbsoluteFolder(workFolder) + QLatin1String(kDataSistemaFolder);
  // The company and price-index tables sit in the system folder; the fixed-asset table sits in the
  // demo data folder.
  return {{QString::fromLatin1(kAccountingCompanyTable), system},
          {QString::fromLatin1(kPriceIndexTable) + QStringLiteral(".dat"), system},
          {QString::fromLatin1(kFixedAssetTable), AbsoluteFolder(workFolder) + QLatin1String(kDataDemoFolder)}};
}

RolloverResult RollAccountingYear(const TableFiles &files, int year, const PeriodsImage &periods,
                                  const PriceIndexEntry &priceIndex) {
  std::vector<PriceIndexEntry> entries;
  // A zero year that is not an insert means no price-index year was asked for, so the index table
  // is left out of the save entirely.
  if (priceIndex.year != 0 || priceIndex.insert) entries.push_back(priceIndex);
  return RollAccountingYear(files, year, periods, entries);
}

RolloverResult RollAccountingYear(const TableFiles &files, int year, const PeriodsImage &periods,
                                  const std::vector<PriceIndexEntry> &priceIndexYears) {
  const QString companyFile = QString::fromLatin1(kAccountingCompanyTable);
  const QString assetFile = QString::fromLatin1(kFixedAssetTable);
  const QString indexFile = QString::fromLatin1(kPriceIndexTable) + QStringLiteral(".dat");
  const bool storesIndex = !priceIndexYears.empty();

  RolloverResult result;
  result.periods = periods;
  // Checked before the transaction opens, so a bad year touches no file.
  if (!IsYear(year))
    throw TableWriteError(companyFile, QStringLiteral("Año contable %1: ").arg(year) + YearRefusal(year));
  SetFiscalYearPeriods(result.periods, year);

  QStringList names{companyFile, assetFile};
  if (storesIndex) names << indexFile;
  // Only the named tables take part; the index table joins only when it is to be written.
  SaveTransaction save(files, names);
  // Every column is found before anything is written.
  save.RequireColumns(companyFile, {{QStringLiteral("CODIGO"), FieldKind::Text, {}},
                                    {QStringLiteral("PERIODOS"), FieldKind::Blob, {}},
                                    {QStringLiteral("FECHA_INIEJER"), FieldKind::Date, {}},
                                    {QStringLiteral("FECHA_FINEJER"), FieldKind::Date, {}},
                                    {QStringLiteral("FECHA_ULTDEPREC"), FieldKind::Date, {}}});
  ColumnValues assetColumns;
  for (const char *field : kFixedAssetDateFields) assetColumns.push_back({QLatin1String(field), FieldKind::Date, {}});
  save.RequireColumns(assetFile, assetColumns);
  if (storesIndex)
    save.RequireColumns(
        indexFile, {{QStringLiteral("ANO"), FieldKind::Integer, {}}, {QStringLiteral("VALORES"), FieldKind::Blob, {}}});

  // The function must be defined on the connection before the asset UPDATE below uses it.
  save.Step(assetFile, [&] { DefineScalarFunction(save.Db(), QStringLiteral("q7_move_date"), 3, &MoveDateFunction); });

  if (storesIndex)
    save.Step(indexFile, [&] {
      for (const PriceIndexEntry &entry : priceIndexYears)
        if (const std::optional<MonthValues> before = StorePriceIndexYear(save, indexFile, entry))
          result.priceIndexYearsStored.push_back({entry, *before});
    });

  const QString company = save.Table(companyFile);
  const QString assets = save.Table(assetFile);
  const QString demo = QString::fromLatin1(kDemoCompany);

  // The year the stored fiscal year starts in, before it is replaced.
  save.Step(companyFile, [&] {
    Statement read(save.Db(),
                   QStringLiteral("SELECT FECHA_INIEJER FROM ") + company + QStringLiteral(" WHERE CODIGO = ?"));
    read.BindText(1, demo);
    // A missing DEMO record fails the whole rollover before any asset or company write.
    if (!read.Step()) throw StoreError(QStringLiteral("no existe empresa DEMO en esta contabilidad"));
    const QString stored = read.IsNull(0) ? QString() : read.ColumnText(0).trimmed();
    read.Reset();
    if (!stored.isEmpty()) {
      const std::optional<int> serial = IsoTextToSerial(stored);
      if (!serial) throw StoreError(QStringLiteral("FECHA_INIEJER no es una fecha: ") + stored);
      // E.g. a stored start of 2023-01-01 rolled to 2025 gives yearsMoved 2. An empty or NULL
      // start leaves yearsMoved at its initial value, which then moves no assets.
      result.yearsMoved = year - SerialToDate(*serial).year();
    }
  });

  // The fixed assets: one statement walks the table and rewrites each record.
  save.Step(assetFile, [&] {
    QString set;
    for (const char *field : kFixedAssetDateFields) {
      // Any other date field that cannot be moved aborts the statement, and with it the save.
      const bool keep = qstrcmp(field, "FECHA_INC") == 0;  // its failure is ignored
      if (!set.isEmpty()) set += QStringLiteral(", ");
      // Every field binds the same ?1, so a single binding supplies the year count to the whole
      // SET list.
      set += QStringLiteral("%1 = q7_move_date(%1, ?1, %2)").arg(QLatin1String(field)).arg(keep ? 1 : 0);
    }
    // With zero years the UPDATE is skipped, leaving the asset dates and assetsMoved as they were.
    if (result.yearsMoved != 0) {
      save.Writing();
      Statement move(save.Db(), QStringLiteral("UPDATE ") + assets + QStringLiteral(" SET ") + set);
      move.BindInt64(1, result.yearsMoved);
      move.Run();
      // Reads the row count of the UPDATE just run, i.e. the number of asset records the statement
      // changed.
      result.assetsMoved = save.Db().Changes();
    }
  });

  // The company record the periods were read from, unless it holds these
  // values already.
  const QByteArray periodBytes(reinterpret_cast<const char *>(result.periods.data()),
                               static_cast<qsizetype>(result.periods.size()));
  save.Step(companyFile, [&] {
    Statement read(save.Db(), QStringLiteral("SELECT PERIODOS, FECHA_INIEJER, FECHA_FINEJER, FECHA_ULTDEPREC FROM ") +
                                  company + QStringLiteral(" WHERE CODIGO = ?"));
    read.BindText(1, demo);
    // The row is left alone only when the periods blob and all three dates already match, so
    // running the rollover again for the same year writes nothing here.
    const bool same = read.Step() && read.ColumnBlob(0) == periodBytes &&
                      read.ColumnText(1) == SerialToIsoText(result.periods.FirstDay(0)) &&
                      read.ColumnText(2) == SerialToIsoText(result.periods.LastDay(PeriodsImage::kPeriods - 1)) &&
                      read.ColumnText(3) == SerialToIsoText(DateToSerial(QDate(year, 1, 1)) - 1);
    read.Reset();
    result.companyChanged = !same;
    if (same) return;
    save.Writing();
    Statement write(save.Db(), QStringLiteral("UPDATE ") + company +
                                   QStringLiteral(" SET PERIODOS = ?1, FECHA_INIEJER = ?2, FECHA_FINEJER = ?3, "
                                                  "FECHA_ULTDEPREC = ?4 WHERE CODIGO = ?5"));
    write.BindBlob(1, periodBytes);
    write.BindText(2, SerialToIsoText(result.periods.FirstDay(0)));
    write.BindText(3, SerialToIsoText(result.periods.LastDay(PeriodsImage::kPeriods - 1)));
    write.BindText(4, SerialToIsoText(DateToSerial(QDate(year, 1, 1)) - 1));
    write.BindText(5, demo);
    write.Run();
  });
  // Every write above becomes permanent only here; an exception thrown by any earlier step skips
  // this line.
  save.Commit();
  return result;
}

}  // namespace q7
