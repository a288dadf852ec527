/*
 * Computes payroll period dates as whole-day serials and writes them into the first three records
 * of the payroll table. RebuildPayrollPeriods checks the year and the date, then opens a
 * SaveTransaction on that one file and reads up to three records in key order. Lists for missing
 * records are filled from the last record read. Every list is rebuilt with RebuildPayrollList, and
 * the plain fields come from PayrollValuesFor. Only records whose stored values differ are updated
 * before the commit.
 */
#include "store/moduledata/PayrollPeriods.h"

#include "store/Checks.h"
#include "store/moduledata/ModuleData.h"
#include "store/Paths.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/ValueKinds.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace q7 {

namespace {}  // namespace

int PayrollPeriodCount(int list) {
  switch (list) {
    case kMonthlyPayroll: return 12;
    case kTwiceMonthlyPayroll: return 24;
    case kWeeklyPayroll: return 52;
    default: return 0;
  }
}

// Qt counts Monday 1 to Sunday 7; taking the remainder by 7 and adding 1 turns Sunday 7 into 1,
// Monday 1 into 2 and Saturday 6 into 7.
int PayrollWeekDay(const QDate &date) { return date.dayOfWeek() % 7 + 1; }  // Qt: Monday 1 .. Sunday 7

int RedatePayrollDay(int serial, int year) {
  const QDate from = SerialToDate(serial);
  int day = from.day();
  // Only a February day equal to that year's last February day is moved; 28 February of a leap
  // year and days of other months keep their number.
  if (from.month() == 2 && day == DaysInMonth(2, from.year())) day = DaysInMonth(2, year);
  return DateToSerial(QDate(year, from.month(), day));
}

int PayrollWeekNumber(int payrollYear, int todayYear, int todayMonth, int todayDay) {
  // f is 0 when 1 January is a Monday and 1 otherwise; it is added only in the 28-day-February
  // branch.
  const int f = PayrollWeekDay(QDate(payrollYear, 1, 1)) == 2 ? 0 : 1;
  int d = todayDay;
  // d is today's day of the year, counted with the month lengths of today's year: 10 March 2025
  // gives 31 + 28 + 10 = 69.
  for (int m = 1; m < todayMonth; ++m) d += DaysInMonth(m, todayYear);
  // Extended precision, as the quotients below are meant to be d / 7 and a
  // double could land a hair above a whole number.
  long double x;
  long double r;
  if (DaysInMonth(2, todayYear) == 28) {
    // Example: d = 69 gives x = 9.857…, which rounds to 10; 1 January 2025 is not a Monday, so f =
    // 1 and r = 11.
    x = static_cast<long double>(d) * 52.0L / 364.0L;
    r = std::nearbyint(x) + f;  // default rounding: half to even
  } else {
    // The factor is 365 / 7, so x works out as d / 7: 10 March 2024 gives d = 70 and x = 10.
    x = static_cast<long double>(d) * 52.142857142857142856L / 365.0L;
    r = std::nearbyint(x);
  }
  // When the rounding went down, r is raised: d = 30 in a leap year gives x = 4.29, rounded to 4
  // and raised to 5.
  if (r < x) r += 1;
  return static_cast<int>(r);
}

void RebuildPayrollList(PayrollPeriodList &periods, int list, int year) {
  const int count = PayrollPeriodCount(list);
  // Monthly and twice-monthly lists keep their own dates and only change the year; each end of a
  // slot is re-dated separately.
  if (list != kWeeklyPayroll) {
    for (int k = 0; k < count; ++k) {
      periods.SetFirstDay(k, RedatePayrollDay(periods.FirstDay(k), year));
      periods.SetLastDay(k, RedatePayrollDay(periods.LastDay(k), year));
    }
    return;
  }
  // Weekly: the weeks follow from 1 January alone, whatever the list held.
  const QDate jan1(year, 1, 1);
  const int w = PayrollWeekDay(jan1);
  // The Monday on or before 1 January, except that a Sunday 1 January (w = 1) moves forward to 2
  // January. For 2025, 1 January is a Wednesday (w = 4), so the first day is two days earlier, 30
  // December 2024.
  const int first = DateToSerial(jan1) + (w == 2 ? 0 : 2 - w);
  periods.SetFirstDay(0, first);
  periods.SetLastDay(0, first + 6);
  // Each week begins the day after the previous one ends, so the 52 weeks are contiguous and the
  // last ends 363 days after the first.
  for (int k = 1; k < count; ++k) {
    const int previousLast = periods.LastDay(k - 1);
    periods.SetFirstDay(k, previousLast + 1);
    periods.SetLastDay(k, previousLast + 7);
  }
}

PayrollRecordValues PayrollValuesFor(int list, int year, const QDate &today) {
  const QDate jan1(year, 1, 1);
  PayrollRecordValues v;
  if (list == kWeeklyPayroll) {
    const int w = PayrollWeekDay(jan1);
    // The same start day that RebuildPayrollList gives week 1.
    v.inicio = DateToSerial(jan1) + (w == 2 ? 0 : 2 - w);
    // Unless 1 January is a Monday the weekly payroll counts its year from
    // the year before, also when 1 January is a Sunday and week 1 starts on
    // 2 January: the payroll module reads FNO_ANOCURSO that way.
    v.anoCurso = w == 2 ? year : year - 1;
    v.actual = PayrollWeekNumber(year, today.year(), today.month(), today.day());
  } else {
    v.inicio = DateToSerial(jan1);
    v.anoCurso = year;
    // For the twice-monthly list, days 1 to 15 give the odd half: 10 March gives 5 and 20 March
    // gives 6.
    v.actual =
        list == kMonthlyPayroll ? today.month() : (today.day() <= 15 ? 2 * today.month() - 1 : 2 * today.month());
  }
  return v;
}

TableFiles PayrollFiles(const QString &workFolder) {
  return {{QString::fromLatin1(kPayrollTable), AbsoluteFolder(workFolder) + QLatin1String(kDataSistemaFolder)}};
}

PayrollRebuild RebuildPayrollPeriods(const TableFiles &files, int year, const QDate &today) {
  const QString tableFile = QString::fromLatin1(kPayrollTable);
  // Both inputs are checked before the transaction opens any file.
  if (!IsYear(year))
    throw TableWriteError(tableFile, QStringLiteral("Año de nómina %1: ").arg(year) + YearRefusal(year));
  if (!today.isValid()) throw TableWriteError(tableFile, QStringLiteral("fecha del sistema no válida"));

  PayrollRebuild result;
  // The transaction covers only the payroll table file.
  SaveTransaction save(files, {tableFile});
  // The four columns written below, with the kinds their values are bound as.
  save.RequireColumns(tableFile, {{QStringLiteral("FNO_FECHAPERIODOS"), FieldKind::Blob, {}},
                                  {QStringLiteral("FNO_ANOCURSO"), FieldKind::Integer, {}},
                                  {QStringLiteral("FNO_ACTUAL"), FieldKind::Integer, {}},
                                  {QStringLiteral("FNO_FINICIO"), FieldKind::Date, {}}});
  save.Step(tableFile, [&] {
    Connection &db = save.Db();
    const QString table = save.Table(tableFile);

    // First pass: read the lists of the first three records; later lists
    // take the last record's periods when the table holds fewer.
    std::array<std::int64_t, kPayrollLists> rowids{};
    // What each record holds now: a record that holds the rebuilt values
    // already is not written again.
    std::array<QByteArray, kPayrollLists> storedBlobs;
    std::array<std::array<QVariant, 3>, kPayrollLists> storedFields;
    int records = 0;
    {
      Statement read(
          db, QStringLiteral("SELECT rowid, FNO_FECHAPERIODOS, FNO_ANOCURSO, FNO_ACTUAL, FNO_FINICIO FROM ") + table +
                  save.OrderByKey(tableFile) + QStringLiteral(" LIMIT 3"));
      while (read.Step()) {
        rowids[records] = read.ColumnInt64(0);
        // previousYear is taken from the first record only, and only when its FNO_ANOCURSO is not
        // null.
        if (records == 0 && !read.IsNull(2)) result.previousYear = int(read.ColumnInt64(2));
        const QByteArray bytes = read.ColumnBlob(1);
        storedBlobs[records] = bytes;
        storedFields[records] = {read.IsNull(2) ? QVariant() : QVariant(qlonglong(read.ColumnInt64(2))),
                                 read.IsNull(3) ? QVariant() : QVariant(qlonglong(read.ColumnInt64(3))),
                                 read.IsNull(4) ? QVariant() : QVariant(read.ColumnText(4))};
        PayrollPeriodList &list = result.lists[records];
        list.Clear();
        // Blob bytes beyond the list size are ignored; a shorter blob fills only its own length,
        // and the rest stays as Clear left it.
        std::memcpy(list.data(), bytes.constData(), std::min<std::size_t>(list.size(), bytes.size()));
        ++records;
      }
    }
    // Example: with one record, lists 1 and 2 start as copies of list 0 before being rebuilt as
    // twice-monthly and weekly; with no records, nothing is copied.
    for (int j = records; j < kPayrollLists && records > 0; ++j) result.lists[j] = result.lists[records - 1];
    // All three lists are rebuilt, even those without a record, so the result handed back is
    // complete.
    for (int j = 0; j < kPayrollLists; ++j) RebuildPayrollList(result.lists[j], j, year);

    // Second pass: each of these records complete.
    Statement write(db, QStringLiteral("UPDATE ") + table +
                            QStringLiteral(" SET FNO_ANOCURSO = ?1, FNO_ACTUAL = ?2, FNO_FINICIO = ?3, "
                                           "FNO_FECHAPERIODOS = ?4 WHERE rowid = ?5"));
    // Only records that exist are updated; no record is inserted.
    for (int j = 0; j < records; ++j) {
      const PayrollRecordValues v = PayrollValuesFor(j, year, today);
      const QByteArray list(reinterpret_cast<const char *>(result.lists[j].data()),
                            static_cast<qsizetype>(result.lists[j].size()));
      const std::array<QVariant, 3> wanted{QVariant(qlonglong(v.anoCurso)), QVariant(qlonglong(v.actual)),
                                           QVariant(SerialToIsoText(v.inicio))};
      // The values are compared in the form they are written, so a record already holding them is
      // skipped and not counted in recordsWritten.
      if (storedBlobs[j] == list && storedFields[j] == wanted) continue;
      save.Writing();
      ++result.recordsWritten;
      write.BindInt64(1, v.anoCurso);
      write.BindInt64(2, v.actual);
      write.BindText(3, SerialToIsoText(v.inicio));
      write.BindBlob(4, QByteArray(reinterpret_cast<const char *>(result.lists[j].data()),
                                   static_cast<qsizetype>(result.lists[j].size())));
      write.BindInt64(5, rowids[j]);
      write.Run();
      // Reset lets the same statement be bound again for the next record.
      write.Reset();
    }
  });
  // Reached only when the step returned without throwing.
  save.Commit();
  return result;
}

}  // namespace q7
