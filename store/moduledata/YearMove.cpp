/*
 * Describes a year move by reading, never writing, the company, fixed-asset and payroll tables,
 * then words the question and its recorded answer. AccountingYearMove and PayrollYearMove fill the
 * year that stands, the year entered and how many items move; YearMoveNeedsConfirmation judges the
 * move. YearMoveText, YearMoveQuestion and YearMoveAnswer turn the same struct into the sentence
 * shown and the compact form an answers file records.
 */
#include "store/moduledata/YearMove.h"

#include "store/Checks.h"
#include "store/moduledata/ModuleData.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/ValueKinds.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace q7 {

namespace {

// A count as a person reads it, grouped as the regional settings group
// thousands. The one place this file formats a number for a person.
QString ShownNumber(qint64 value) { return QLocale::system().toString(value); }

// The table inside a file carries the file's base name: "q7CEmpresas.dat" gives "q7CEmpresas".
QString TableOf(const QString &fileName) { return QFileInfo(fileName).completeBaseName(); }

Connection Open(const TableFiles &files, const char *name) {
  const QString path = FindTableFile(files, QString::fromLatin1(name)).Path();
  // The file is checked first, so a missing table throws StoreError naming its path before any
  // connection is made.
  if (!QFileInfo(path).isFile()) throw StoreError(QStringLiteral("no existe la tabla"), path);
  return Connection(path);
}

// From 2024 to 2020 gives -4 and "4 años hacia atrás"; from 2024 to 2025 gives "1 año".
QString YearsText(int from, int to) {
  const int years = to - from;
  const int magnitude = years < 0 ? -years : years;
  QString text = ShownNumber(magnitude) + (magnitude == 1 ? QStringLiteral(" año") : QStringLiteral(" años"));
  if (years < 0) text += QStringLiteral(" hacia atrás");
  return text;
}

}  // namespace

YearMove AccountingYearMove(const TableFiles &files, int year) {
  YearMove move;
  move.kind = YearMove::Accounting;
  move.to = year;
  {
    // The block closes this connection before the asset table is opened.
    Connection company = Open(files, kAccountingCompanyTable);
    Statement read(company, QStringLiteral("SELECT FECHA_INIEJER FROM \"%1\" WHERE CODIGO = ?")
                                .arg(TableOf(QString::fromLatin1(kAccountingCompanyTable))));
    read.BindText(1, QString::fromLatin1(kDemoCompany));
    // A missing record or a null date leaves from at 0, and then no assets are counted.
    if (read.Step() && !read.IsNull(0)) {
      // A date that does not parse also leaves from at 0.
      const std::optional<int> serial = IsoTextToSerial(read.ColumnText(0).trimmed());
      if (serial) move.from = SerialToDate(*serial).year();
    }
  }
  // The assets move only from a fiscal year that stands.
  if (move.from != 0) {
    Connection assets = Open(files, kFixedAssetTable);
    Statement count(assets,
                    QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(TableOf(QString::fromLatin1(kFixedAssetTable))));
    // Every row of the asset table is counted.
    if (count.Step()) move.items = count.ColumnInt64(0);
  }
  return move;
}

YearMove PayrollYearMove(const TableFiles &files, int year) {
  YearMove move;
  move.kind = YearMove::Payroll;
  move.to = year;
  Connection payroll = Open(files, kPayrollTable);
  const QString table = TableOf(QString::fromLatin1(kPayrollTable));
  // The first record by FNO_CODIGO gives the year that stands.
  Statement first(payroll, QStringLiteral("SELECT FNO_ANOCURSO FROM \"%1\" ORDER BY FNO_CODIGO LIMIT 1").arg(table));
  if (first.Step() && !first.IsNull(0)) move.from = int(first.ColumnInt64(0));
  // Resetting ends the first statement before the second one runs on the same connection.
  first.Reset();
  Statement count(payroll, QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
  // The count is capped at 3, so a table of five records reports 3 lists.
  if (count.Step()) move.items = std::min<qint64>(count.ColumnInt64(0), 3);
  return move;
}

bool YearMoveNeedsConfirmation(const YearMove &move, int todayYear) {
  // A value that is no year is refused by the save on its own, before
  // anything is written; there is no move to ask about.
  if (move.to == move.from || !IsYear(move.to)) return false;
  // From 2024: to 2020 asks (backward); with today in 2024, 2025 does not ask and 2026 does. With
  // no year standing only the forward limit applies.
  return (move.from != 0 && move.to < move.from) || move.to > todayYear + 1;
}

QString YearMoveText(const YearMove &move) {
  QString what;
  bool many = true;
  if (move.kind == YearMove::Accounting) {
    const QString year = QStringLiteral("el ejercicio de ") + QString::fromLatin1(kDemoCompany);
    if (move.items == 0) {
      // Capitalizes the year phrase when no assets move, and the verb goes singular.
      what = u'E' + year.mid(1);
      many = false;
    } else if (move.items == 1) {
      what = QStringLiteral("El activo fijo y ") + year;
    } else {
      what = QStringLiteral("Los %1 activos fijos y ").arg(ShownNumber(move.items)) + year;
    }
  } else if (move.items == 1) {
    // Only exactly one list takes the singular; every other count, 0 included, takes the plural
    // branch.
    what = QStringLiteral("La lista de períodos de nómina");
    many = false;
  } else {
    what = QStringLiteral("Las %1 listas de períodos de nómina").arg(ShownNumber(move.items));
  }
  QString text = what + (many ? QStringLiteral(" pasarán ") : QStringLiteral(" pasará "));
  // With no year standing the text names only the target: "… pasarán a 3834".
  if (move.from == 0) return text + QStringLiteral("a %1").arg(move.to);
  // The years themselves go through arg(int) with no grouping; only the count of years goes
  // through ShownNumber.
  return text + QStringLiteral("de %1 a %2 (%3)").arg(move.from).arg(move.to).arg(YearsText(move.from, move.to));
}

QString YearMoveQuestion(const YearMove &move) { return YearMoveText(move) + QStringLiteral(". ¿Desea continuar?"); }

QString YearMoveAnswer(const YearMove &move) {
  // Gives "2024->3834", or "->3834" when no year stands.
  return (move.from == 0 ? QString() : QString::number(move.from)) + QStringLiteral("->") + QString::number(move.to);
}

}  // namespace q7
