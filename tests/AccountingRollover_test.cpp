// The accounting save: fixed-asset dates moved by whole years, the periods and
// fiscal-year dates of the record "DEMO", all or nothing across the two files.
#include "store/moduledata/AccountingRollover.h"

#include "store/sqlite/Sqlite.h"
#include "store/sqlite/ValueKinds.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace q7;

namespace {

// Each case moves a date by whole years. When the day does not exist in the target year, the
// result falls back to 28 February. For example, 2024-02-29 plus 76 years gives 2100-02-28,
// because 2100 is divisible by 100 but not by 400 and so has no 29 February. A resulting year of
// 10000, or of 0, gives nullopt instead of a date.
TEST(AccountingRollover, MovingADateByYears) {
  struct Case {
    QDate from;
    int years;
    // nullopt is the expected answer when the move cannot produce a date.
    std::optional<QDate> to;
  } cases[] = {
      {{2023, 3, 15}, 1, QDate(2024, 3, 15)},
      {{2024, 2, 29}, 1, QDate(2025, 2, 28)},  // no 29 February in 2025
      {{2024, 2, 29}, 4, QDate(2028, 2, 29)},
      {{2024, 2, 29}, 76, QDate(2100, 2, 28)},
      {{2024, 12, 31}, -3, QDate(2021, 12, 31)},
      {{2024, 1, 1}, 0, QDate(2024, 1, 1)},
      {{9999, 6, 1}, 1, std::nullopt},  // beyond the years a date can hold
      {{5, 6, 1}, -5, std::nullopt},
  };
  for (const Case &c : cases) {
    // The trace names the start date and the years, so a failing case can be told apart from the
    // others.
    SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " + " + std::to_string(c.years));
    EXPECT_EQ(MoveDateByYears(c.from, c.years), c.to);
  }
}

// The image is first filled with 0x77, so any byte the period writer leaves alone still reads 0x77
// afterwards.
TEST(AccountingRollover, FiscalPeriodsOfAYear) {
  PeriodsImage image;
  std::memset(image.data(), 0x77, image.size());
  // Writes twelve monthly periods for 2024 into the image. Each period gets its year, the first
  // day of its month and its last day.
  SetFiscalYearPeriods(image, 2024);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(image.Year(i), 2024);
    EXPECT_EQ(image.FirstDate(i), QDate(2024, i + 1, 1));
  }
  EXPECT_EQ(image.LastDate(0), QDate(2024, 1, 31));
  // 2024 is a leap year, so the second period ends on 29 February.
  EXPECT_EQ(image.LastDate(1), QDate(2024, 2, 29));
  EXPECT_EQ(image.LastDate(11), QDate(2024, 12, 31));
  // Bytes the periods do not use are kept.
  for (std::size_t at :
       {std::size_t(0), std::size_t(275), std::size_t(300), std::size_t(323), std::size_t(516), std::size_t(527)})
    EXPECT_EQ(image.bytes[at], 0x77) << at;
}

// ------------------------------------------------------------ the two files

class Rollover : public ::testing::Test {
 public:
  // Every test starts from a new working folder. The failure test also calls Fresh once per case.
  void SetUp() override { Fresh(); }
  // A new working folder with both tables.
  void Fresh() {
    // Replacing the pointer deletes the previous temporary folder and every file in it, so no case
    // sees what an earlier one wrote.
    m_dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(m_dir->isValid());
    QDir root(m_dir->path());
    // The company table lives under DataSistema and the asset table under DataDemo/DATA.
    // CompanyPath and AssetPath point into these two folders.
    ASSERT_TRUE(root.mkpath(QStringLiteral("DataSistema")) && root.mkpath(QStringLiteral("DataDemo/DATA")));
    Make(CompanyPath(), QStringLiteral("CREATE TABLE q7CEmpresas (CODIGO TEXT PRIMARY KEY, NOMBRE TEXT, "
                                       "PERIODOS BLOB, FECHA_INIEJER DATE, FECHA_FINEJER DATE, FECHA_ULTDEPREC DATE)"));
    Make(AssetPath(), QStringLiteral("CREATE TABLE q7CActivos (CODIGO TEXT PRIMARY KEY, DESCRIPCION TEXT, "
                                     "FECHA_ADQ DATE, FECHA_INC DATE, FECHA_INICIO DATE, FECHA_DEPINI DATE, "
                                     "FECHA_ULTDEP DATE)"));
    // "AAA" comes first in key order; the periods belong to "DEMO".
    Company(
        QStringLiteral("INSERT INTO q7CEmpresas VALUES ('AAA', 'Primera', zeroblob(528), '2020-01-01', "
                       "'2020-12-31', '2019-12-31'), ('DEMO', 'Demostración', zeroblob(528), '2024-01-01', "
                       "'2024-12-31', '2023-12-31')"));
    // The 0x3C fill makes visible, in the stored blob, which bytes come from this image rather
    // than from the zeroblob the table holds.
    std::memset(m_periods.data(), 0x3C, m_periods.size());  // what the preparation read
  }

  QString CompanyPath() const { return m_dir->path() + QStringLiteral("/DataSistema/q7CEmpresas.dat"); }
  QString AssetPath() const { return m_dir->path() + QStringLiteral("/DataDemo/DATA/q7CActivos.dat"); }
  // Creates an empty file and runs one statement on it. ASSERT_TRUE in this void helper returns
  // only from the helper, not from the test.
  static void Make(const QString &path, const QString &sql) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));  // an empty file is an empty database
    file.close();
    // The temporary connection closes at the end of the statement, before any other connection
    // opens the file.
    Connection(path).Exec(sql);
  }
  void Company(const QString &sql) { Connection(CompanyPath()).Exec(sql); }
  void Assets(const QString &sql) { Connection(AssetPath()).Exec(sql); }
  // Inserts one asset with a chosen FECHA_ADQ and FECHA_INC. FECHA_INICIO is fixed at 2023-06-01,
  // FECHA_DEPINI at 2023-07-01, and FECHA_ULTDEP is left NULL.
  void Asset(const QString &code, const QString &adq, const QString &inc = QStringLiteral("2023-05-01")) {
    Connection db(AssetPath());
    Statement insert(db, QStringLiteral("INSERT INTO q7CActivos VALUES (?, 'equipo', ?, ?, '2023-06-01', "
                                        "'2023-07-01', NULL)"));
    insert.BindText(1, code);
    insert.BindText(2, adq);
    insert.BindText(3, inc);
    insert.Run();
  }
  // Inserts count assets in one transaction. Each row carries the same dates, including 29
  // February 2024 in FECHA_INC and FECHA_ULTDEP.
  void ManyAssets(int from, int count) {
    Connection db(AssetPath());
    Transaction t(db);
    for (int i = from; i < from + count; ++i) {
      Statement insert(db, QStringLiteral("INSERT INTO q7CActivos VALUES (?, 'equipo', '2023-03-15', "
                                          "'2024-02-29', '2020-01-01', '2023-12-31', '2024-02-29')"));
      // Codes are zero-padded to four digits, for example i = 7 gives "A0007". This keeps key
      // order the same as numeric order.
      insert.BindText(1, QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')));
      insert.Run();
    }
    t.Commit();
  }
  // A table as text rows, to compare before and after.
  static QStringList Dump(const QString &path, const QString &table) {
    Connection db(path);
    Statement all(db, QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY CODIGO"));
    QStringList rows;
    while (all.Step()) {
      QStringList row;
      for (int c = 0; c < all.ColumnCount(); ++c)
        row << (all.IsNull(c)            ? QStringLiteral("<null>")
                : all.ColumnType(c) == 4 ? QString::fromLatin1(all.ColumnBlob(c).toHex())
                                         : all.ColumnText(c));
      rows << row.join(u'|');
    }
    return rows;
  }
  // Both tables in one list, used to check that a failed roll changed neither file.
  QStringList Both() const {
    return Dump(CompanyPath(), QStringLiteral("q7CEmpresas")) + Dump(AssetPath(), QStringLiteral("q7CActivos"));
  }
  // Reads the five date columns of one asset, then its description. A NULL column comes back as
  // <null>, which tells it apart from an empty text.
  QStringList AssetRow(const QString &code) {
    Connection db(AssetPath());
    Statement one(db, QStringLiteral("SELECT FECHA_ADQ, FECHA_INC, FECHA_INICIO, FECHA_DEPINI, FECHA_ULTDEP, "
                                     "DESCRIPCION FROM q7CActivos WHERE CODIGO = ?"));
    one.BindText(1, code);
    EXPECT_TRUE(one.Step());
    QStringList row;
    for (int c = 0; c < 6; ++c) row << (one.IsNull(c) ? QStringLiteral("<null>") : one.ColumnText(c));
    return row;
  }
  QStringList CompanyDates(const QString &code) {
    Connection db(CompanyPath());
    Statement one(db, QStringLiteral("SELECT FECHA_INIEJER, FECHA_FINEJER, FECHA_ULTDEPREC, NOMBRE "
                                     "FROM q7CEmpresas WHERE CODIGO = ?"));
    one.BindText(1, code);
    EXPECT_TRUE(one.Step());
    return {one.ColumnText(0), one.ColumnText(1), one.ColumnText(2), one.ColumnText(3)};
  }
  // Copies the stored PERIODOS blob into an image. std::min keeps the copy within both buffers
  // even if the blob is not the expected 528 bytes.
  PeriodsImage StoredPeriods(const QString &code) {
    Connection db(CompanyPath());
    Statement one(db, QStringLiteral("SELECT PERIODOS FROM q7CEmpresas WHERE CODIGO = ?"));
    one.BindText(1, code);
    EXPECT_TRUE(one.Step());
    PeriodsImage image;
    const QByteArray b = one.ColumnBlob(0);
    EXPECT_EQ(b.size(), 528);
    std::memcpy(image.data(), b.constData(), std::min<std::size_t>(b.size(), image.size()));
    return image;
  }

  std::unique_ptr<QTemporaryDir> m_dir;
  PeriodsImage m_periods;
};

TEST_F(Rollover, MovesTheAssetsAndWritesTheRecordDemo) {
  Asset(QStringLiteral("A1"), QStringLiteral("2023-03-15"));
  Assets(
      QStringLiteral("INSERT INTO q7CActivos VALUES ('A2', 'equipo', '2024-02-29', '2024-02-29', "
                     "'2024-02-29', '2024-02-29', '2024-02-29'), ('A3', 'vacío', NULL, NULL, '', NULL, NULL)"));
  // Row 0 of the ordered dump is "AAA". It is kept here to show that only "DEMO" is written.
  const QStringList first = Dump(CompanyPath(), QStringLiteral("q7CEmpresas")).mid(0, 1);

  // The stored fiscal year of "DEMO" begins in 2024, so rolling to 2025 moves one year.
  // assetsMoved counts all three rows, including A3, whose dates are all empty.
  const RolloverResult r = RollAccountingYear(AccountingFiles(m_dir->path()), 2025, m_periods);
  EXPECT_EQ(r.yearsMoved, 1);
  EXPECT_EQ(r.assetsMoved, 3);

  // Every filled date moves one year, and the NULL FECHA_ULTDEP stays NULL.
  EXPECT_EQ(AssetRow(QStringLiteral("A1")),
            QStringList({"2024-03-15", "2024-05-01", "2024-06-01", "2024-07-01", "<null>", "equipo"}));
  // 29 February into 2025 becomes 28 February, in every field.
  EXPECT_EQ(AssetRow(QStringLiteral("A2")),
            QStringList({"2025-02-28", "2025-02-28", "2025-02-28", "2025-02-28", "2025-02-28", "equipo"}));
  // Empty dates stay empty.
  EXPECT_EQ(AssetRow(QStringLiteral("A3")), QStringList({"<null>", "<null>", "", "<null>", "<null>", "vacío"}));

  // The fiscal year becomes 2025-01-01 to 2025-12-31. FECHA_ULTDEPREC moves from 2023-12-31 to
  // 2024-12-31, and NOMBRE is untouched.
  EXPECT_EQ(CompanyDates(QStringLiteral("DEMO")),
            QStringList({"2025-01-01", "2025-12-31", "2024-12-31", "Demostración"}));
  const PeriodsImage stored = StoredPeriods(QStringLiteral("DEMO"));
  // The blob written to the table is byte for byte the image the roll returns.
  EXPECT_EQ(0, std::memcmp(stored.data(), r.periods.data(), 528));
  EXPECT_EQ(stored.FirstDate(0), QDate(2025, 1, 1));
  EXPECT_EQ(stored.LastDate(1), QDate(2025, 2, 28));
  EXPECT_EQ(stored.LastDate(11), QDate(2025, 12, 31));
  EXPECT_EQ(stored.Year(6), 2025);
  EXPECT_EQ(stored.bytes[0], 0x3C);  // the uninterpreted bytes come from the image read
  EXPECT_EQ(stored.bytes[527], 0x3C);
  // The first record, not the one the periods were read from, stays as it was.
  EXPECT_EQ(Dump(CompanyPath(), QStringLiteral("q7CEmpresas")).mid(0, 1), first);
}

// The years moved are the target year minus the year of the stored FECHA_INIEJER. For example,
// 2021 to 2025 moves 4 years, so 2023-03-15 becomes 2027-03-15. An empty fiscal year moves
// nothing, yet the company is still written with the target year.
TEST_F(Rollover, YearsMovedByTheStoredFiscalYear) {
  struct Case {
    const char *name;
    const char *storedStart;  // FECHA_INIEJER of "DEMO"; nullptr = empty
    int year;
    int d;
    const char *adq;  // FECHA_ADQ of the asset afterwards (stored 2023-03-15)
  } cases[] = {
      {"same year", "2024-01-01", 2024, 0, "2023-03-15"},
      {"backwards", "2024-01-01", 2022, -2, "2021-03-15"},
      {"empty fiscal year", nullptr, 2025, 0, "2023-03-15"},
      {"several years on", "2021-01-01", 2025, 4, "2027-03-15"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Only the assets are reset between cases. The company row keeps what the previous roll wrote
    // until FECHA_INIEJER is set again below.
    Assets(QStringLiteral("DELETE FROM q7CActivos"));
    Asset(QStringLiteral("A1"), QStringLiteral("2023-03-15"));
    Connection db(CompanyPath());
    Statement set(db, QStringLiteral("UPDATE q7CEmpresas SET FECHA_INIEJER = ? WHERE CODIGO = 'DEMO'"));
    if (c.storedStart)
      set.BindText(1, QString::fromLatin1(c.storedStart));
    else
      set.BindNull(1);
    set.Run();

    const RolloverResult r = RollAccountingYear(AccountingFiles(m_dir->path()), c.year, m_periods);
    EXPECT_EQ(r.yearsMoved, c.d);
    EXPECT_EQ(AssetRow(QStringLiteral("A1")).at(0), QString::fromLatin1(c.adq));
    // Whatever was stored, the new fiscal year starts on 1 January of the target year.
    EXPECT_EQ(CompanyDates(QStringLiteral("DEMO")).at(0), QStringLiteral("%1-01-01").arg(c.year));
    EXPECT_EQ(StoredPeriods(QStringLiteral("DEMO")).Year(0), c.year);
  }
}

// With no assets, the roll still writes the fiscal-year dates of "DEMO".
TEST_F(Rollover, EmptyAssetTableStillWritesTheCompany) {
  const RolloverResult r = RollAccountingYear(AccountingFiles(m_dir->path()), 2025, m_periods);
  EXPECT_EQ(r.assetsMoved, 0);
  EXPECT_EQ(CompanyDates(QStringLiteral("DEMO")).mid(0, 3), QStringList({"2025-01-01", "2025-12-31", "2024-12-31"}));
}

// An unreadable FECHA_INC is kept as it stands and does not stop the roll, while FECHA_ADQ still
// moves. Compare the failure case below, where an impossible FECHA_ADQ makes the roll fail.
TEST_F(Rollover, FechaIncThatCannotMoveKeepsItsValue) {
  Asset(QStringLiteral("A1"), QStringLiteral("2023-03-15"), QStringLiteral("not a date"));
  RollAccountingYear(AccountingFiles(m_dir->path()), 2025, m_periods);
  EXPECT_EQ(AssetRow(QStringLiteral("A1")).mid(0, 2), QStringList({"2024-03-15", "not a date"}));
}

// Any failure leaves both files as they were and names the table for the
// wizard's message.
TEST_F(Rollover, FailureChangesNeitherFile) {
  // setUp changes a fresh folder so that the roll fails. table is the file name that
  // StoreError::File must report.
  struct Case {
    const char *name;
    std::function<void(Rollover &)> setUp;
    int year;
    const char *table;
  } cases[] = {
      {"date that cannot be formed in the middle of the assets",
       [](Rollover &t) {
         t.ManyAssets(0, 20);
         // In key order "A0020x" falls between A0020 and A0021, so it sits in the middle of the
         // forty good rows.
         t.Asset(QStringLiteral("A0020x"), QStringLiteral("2024-13-45"));
         t.ManyAssets(20, 20);
       },
       2025, "q7CActivos.dat"},
      {"year beyond 9999 in an asset",
       [](Rollover &t) {
         t.ManyAssets(0, 10);
         t.Asset(QStringLiteral("A0005x"), QStringLiteral("2024-01-01"));
         // The fiscal year starts in 1000 and the target is 9500, a move of 8500 years. The
         // assets' 2023 and 2024 dates would land in 10523 and 10524, which no date can hold.
         t.Company(QStringLiteral("UPDATE q7CEmpresas SET FECHA_INIEJER = '1000-01-01' WHERE CODIGO = 'DEMO'"));
       },
       9500, "q7CActivos.dat"},
      {"asset column missing",
       [](Rollover &t) {
         // Opening an existing file WriteOnly truncates it. The asset table is therefore recreated
         // without DESCRIPCION and FECHA_DEPINI.
         Make(t.AssetPath(), QStringLiteral("CREATE TABLE q7CActivos (CODIGO TEXT PRIMARY "
                                            "KEY, FECHA_ADQ DATE, FECHA_INC DATE, FECHA_INICIO DATE, "
                                            "FECHA_ULTDEP DATE)"));
       },
       2025, "q7CActivos.dat"},
      {"company record refused after the assets moved",
       [](Rollover &t) {
         t.ManyAssets(0, 10);
         // The trigger aborts any update of the company table, which comes after the assets have
         // been moved. The asset file must then end up as it was before.
         t.Company(
             QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON q7CEmpresas BEGIN "
                            "SELECT RAISE(ABORT, 'refused'); END"));
       },
       2025, "q7CEmpresas.dat"},
      {"no record DEMO",
       [](Rollover &t) {
         t.ManyAssets(0, 10);
         t.Company(QStringLiteral("DELETE FROM q7CEmpresas WHERE CODIGO = 'DEMO'"));
       },
       2025, "q7CEmpresas.dat"},
      {"asset file in WAL mode",
       [](Rollover &t) {
         t.ManyAssets(0, 10);
         t.Assets(QStringLiteral("PRAGMA journal_mode=WAL"));
       },
       2025, "q7CActivos.dat"},
      {"asset file missing", [](Rollover &t) { QFile::remove(t.AssetPath()); }, 2025, "q7CActivos.dat"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from new files, because a case that fails could otherwise leave changes
    // behind for the next one.
    Fresh();
    c.setUp(*this);
    // With no asset file there is nothing to compare, so only the "DEMO" fiscal-year start is
    // checked afterwards.
    const QStringList before = QFile::exists(AssetPath()) ? Both() : QStringList();
    try {
      RollAccountingYear(AccountingFiles(m_dir->path()), c.year, m_periods);
      // Reached only when the roll returns without throwing.
      ADD_FAILURE() << "no error";
    } catch (const StoreError &e) {
      EXPECT_EQ(e.File(), QString::fromLatin1(c.table)) << e.what();
    }
    if (QFile::exists(AssetPath()))
      EXPECT_EQ(Both(), before);
    else
      EXPECT_EQ(CompanyDates(QStringLiteral("DEMO")).at(0), QStringLiteral("2024-01-01"));
  }
}

}  // namespace
