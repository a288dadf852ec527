// When a year move must be asked, and how it is said. The tables are read in
// the sample working folder; the words follow the regional settings of the
// test's environment (C: no grouping worth noting below 1,000).
#include "store/moduledata/AccountingRollover.h"
#include "store/moduledata/PayrollPeriods.h"
#include "store/sqlite/Sqlite.h"
#include "store/moduledata/YearMove.h"
#include "tools/SampleData.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

TEST(YearMove, AskedWhenTheYearGoesBackOrBeyondNextYear) {
  const struct {
    int from, to, today;
    bool asked;
  } cases[] = {
      {2024, 2024, 2024, false},  // nothing moves
      {2024, 2025, 2024, false},  // next year
      {2024, 2026, 2024, true},   // the year after next
      {2024, 2023, 2024, true},   // one year back
      {2024, 3834, 2024, true},   // a slip of the finger
      {2024, 2026, 2025, false},  // next year of a later system date
      {3834, 3834, 2024, false},  // a far year that stands already moves nothing
      {0, 2025, 2024, false},     // no year stands: only far ahead is asked
      {0, 2030, 2024, true},
  };
  for (const auto &c : cases) {
    q7::YearMove move;
    move.from = c.from;
    move.to = c.to;
    EXPECT_EQ(q7::YearMoveNeedsConfirmation(move, c.today), c.asked) << c.from << "->" << c.to << " in " << c.today;
  }
}

TEST(YearMove, TheQuestionSaysWhatMoves) {
  using K = q7::YearMove;
  const struct {
    K move;
    const char *text;
  } cases[] = {
      {{K::Accounting, 2024, 2020, 4},
       "Los 4 activos fijos y el ejercicio de DEMO pasarán de 2024 a 2020 (4 años hacia atrás)"},
      {{K::Accounting, 2024, 2026, 1}, "El activo fijo y el ejercicio de DEMO pasarán de 2024 a 2026 (2 años)"},
      {{K::Accounting, 2024, 2023, 0}, "El ejercicio de DEMO pasará de 2024 a 2023 (1 año hacia atrás)"},
      {{K::Accounting, 0, 2030, 0}, "El ejercicio de DEMO pasará a 2030"},
      {{K::Payroll, 2024, 2030, 3}, "Las 3 listas de períodos de nómina pasarán de 2024 a 2030 (6 años)"},
      {{K::Payroll, 2024, 2030, 1}, "La lista de períodos de nómina pasará de 2024 a 2030 (6 años)"},
  };
  for (const auto &c : cases) EXPECT_EQ(q7::YearMoveText(c.move), S(c.text));
  EXPECT_EQ(q7::YearMoveQuestion(cases[0].move), S(cases[0].text) + S(". ¿Desea continuar?"));
  EXPECT_EQ(q7::YearMoveAnswer(cases[0].move), S("2024->2020"));
  EXPECT_EQ(q7::YearMoveAnswer(cases[3].move), S("->2030"));
}

TEST(YearMove, ReadFromTheTablesThatStand) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString work = dir.filePath(QStringLiteral("trabajo"));
  q7sample::LayOutSampleData(work, dir.filePath(QStringLiteral("programa")));

  const q7::YearMove accounting = q7::AccountingYearMove(q7::AccountingFiles(work), 3834);
  EXPECT_EQ(accounting, (q7::YearMove{q7::YearMove::Accounting, 2024, 3834, 4}));
  EXPECT_EQ(q7::PayrollYearMove(q7::PayrollFiles(work), 2030), (q7::YearMove{q7::YearMove::Payroll, 2024, 2030, 3}));

  // Without a fiscal year nothing moves with it: no asset is counted.
  q7::Connection(work + QStringLiteral("/DataSistema/q7CEmpresas.dat"))
      .Exec(QStringLiteral("UPDATE q7CEmpresas SET FECHA_INIEJER = NULL WHERE CODIGO = 'DEMO'"));
  EXPECT_EQ(q7::AccountingYearMove(q7::AccountingFiles(work), 3834),
            (q7::YearMove{q7::YearMove::Accounting, 0, 3834, 0}));
  // A table that is not there cannot be read: said, never taken for "no year".
  QFile::remove(work + QStringLiteral("/DataSistema/q7Nominas.dat"));
  EXPECT_THROW(q7::PayrollYearMove(q7::PayrollFiles(work), 2030), q7::StoreError);
}

}  // namespace
