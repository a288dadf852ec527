// Restore points: a complete, byte-for-byte copy of every file a save may
// change, made before the save and complete or absent after a kill.
#include "store/moduledata/AccountingRollover.h"
#include "store/history/RestorePoint.h"
#include "store/sqlite/Sqlite.h"
#include "support/RestoreFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSysInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using q7test::RestoreFixture;

class RestorePoint : public RestoreFixture {};

TEST_F(RestorePoint, KeepsEveryFileByteForByteWithItsManifest) {
  // A file outside the working folder (the hotel's table lives beside the
  // program), a plain file, and one the save has not created yet.
  const QString hotel = program + QStringLiteral("/EMPRE003/DATA/q7Config.dat");
  const QByteArray companyBytes = Bytes(work + QStringLiteral("/DataSistema/q7CEmpresas.dat"));
  const q7::RestorePointInfo point = Make({
      {QStringLiteral("DataSistema/q7CEmpresas.dat"), q7::SavedFileKind::Table},
      {QStringLiteral("DataDemo/DATA/q7CActivos.dat"), q7::SavedFileKind::Table},
      {hotel, q7::SavedFileKind::Table},
      {QStringLiteral("q7Folder/Install.txt"), q7::SavedFileKind::Plain},
      {QStringLiteral("q7Folder/LOGINSTALL.txt"), q7::SavedFileKind::Plain},
      // The same file again, spelt in other letters: kept once, as a table.
      {QStringLiteral("datasistema/Q7CEMPRESAS.DAT"), q7::SavedFileKind::Plain},
  });

  EXPECT_TRUE(point.folder.startsWith(work + QStringLiteral("/q7Folder/Respaldos/")));
  EXPECT_TRUE(point.name.endsWith(QStringLiteral("_Contabilidad"))) << point.name.toStdString();
  ASSERT_EQ(point.files.size(), 5);
  const q7::RestorePointInfo read = q7::ReadRestorePoint(point.folder);
  EXPECT_EQ(read.module, 2);
  EXPECT_EQ(read.company, QStringLiteral("DEMO"));
  EXPECT_EQ(read.arguments, (QStringList{QStringLiteral("2"), QStringLiteral("DEMO")}));
  EXPECT_TRUE(read.time.isValid());
  EXPECT_FALSE(read.afterRecorded);

  const struct {
    const char *path;
    bool existed;
  } expected[] = {
      {"DataSistema/q7CEmpresas.dat", true},
      {"DataDemo/DATA/q7CActivos.dat", true},
      {nullptr, true},  // the hotel table: an absolute path
      {"q7Folder/Install.txt", true},
      {"q7Folder/LOGINSTALL.txt", false},
  };
  for (int i = 0; i < 5; ++i) {
    const q7::RestoreFile &f = read.files[i];
    const QString path = expected[i].path ? QString::fromLatin1(expected[i].path) : hotel;
    SCOPED_TRACE(path.toStdString());
    EXPECT_EQ(f.path, path);
    EXPECT_EQ(f.existed, expected[i].existed);
    if (!f.existed) {
      EXPECT_TRUE(f.copy.isEmpty());
      continue;
    }
    const QString live = q7::AbsoluteManifestPath(work, f.path);
    EXPECT_EQ(f.size, QFileInfo(live).size());
    EXPECT_EQ(f.sha256Before, Sha(Bytes(live)));
    EXPECT_EQ(Bytes(point.folder + QStringLiteral("/copias/") + f.copy), Bytes(live));
    EXPECT_EQ(f.mode, Mode(live));
  }
  EXPECT_EQ(read.files[0].kind, q7::SavedFileKind::Table);
  EXPECT_EQ(Bytes(work + QStringLiteral("/DataSistema/q7CEmpresas.dat")), companyBytes);
}

TEST_F(RestorePoint, CopiesWhatIsCommittedWhileAnotherConnectionWrites) {
  const QString assets = work + QStringLiteral("/DataDemo/DATA/q7CActivos.dat");
  const QByteArray before = Bytes(assets);
  q7::Connection writer(assets);
  q7::Transaction transaction(writer);
  writer.Exec(QStringLiteral("UPDATE q7CActivos SET FECHA_ADQ = '1999-01-01'"));

  const q7::RestorePointInfo point = Make({{assets, q7::SavedFileKind::Table}});
  transaction.Commit();

  EXPECT_EQ(Bytes(point.folder + QStringLiteral("/copias/") + point.files[0].copy), before);
  EXPECT_EQ(point.files[0].sha256Before, Sha(before));
}

TEST_F(RestorePoint, RecordsTheHashesAfterTheSaveAndItsSummary) {
  q7::RestorePointInfo point = Make(AccountingFiles());
  q7::RollAccountingYear(q7::AccountingFiles(work), 2027, q7::PeriodsImage{});
  q7::ChangeSummary summary;
  summary.items = {{QStringLiteral("q7CActivos.dat"), 12345, QStringLiteral("12.345 activos fijos movidos 3 años")},
                   {QString(), -1, QStringLiteral("sin registros")}};
  q7::RecordSaveResult(point, summary);

  const q7::RestorePointInfo read = q7::ReadRestorePoint(point.folder);
  EXPECT_TRUE(read.afterRecorded);
  EXPECT_EQ(read.summary, summary);
  EXPECT_EQ(read.summary.Text(), QStringLiteral("q7CActivos.dat: 12.345 activos fijos movidos 3 años\nsin registros"));
  for (const q7::RestoreFile &f : read.files) {
    SCOPED_TRACE(f.path.toStdString());
    const QString live = q7::AbsoluteManifestPath(work, f.path);
    EXPECT_TRUE(f.afterRecorded);
    EXPECT_EQ(f.existsAfter, QFileInfo::exists(live));
    EXPECT_EQ(f.sha256After, f.existsAfter ? Sha(Bytes(live)) : QString());
  }
  // The tables the rollover wrote differ from before; the price index does not.
  EXPECT_NE(read.files[0].sha256After, read.files[0].sha256Before);
  EXPECT_NE(read.files[1].sha256After, read.files[1].sha256Before);
  EXPECT_EQ(read.files[2].sha256After, read.files[2].sha256Before);
}

TEST_F(RestorePoint, KeepsTheNewestTwenty) {
  QList<qint64> made;
  for (int i = 0; i < q7::kRestorePointsKept + 3; ++i) made << Make(AccountingFiles()).sequence;
  QList<qint64> kept;
  for (const q7::RestorePointInfo &point : q7::ListRestorePoints(work)) kept.prepend(point.sequence);
  EXPECT_EQ(kept, made.mid(3));  // the three oldest went
  EXPECT_EQ(QDir(RestoreRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size(),
            q7::kRestorePointsKept);
}

TEST_F(RestorePoint, KilledWhileBeingMadeIsCompleteOrAbsent) {
  const struct {
    const char *step;
    int occurrence;
    bool complete;
  } cases[] = {
      {"restore-point:file-copied", 1, false},
      {"restore-point:file-copied", 3, false},
      {"restore-point:manifest-written", 1, false},
      {"restore-point:in-place", 1, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.occurrence));
    QDir(RestoreRoot()).removeRecursively();
    ASSERT_TRUE(KilledAt(c.step, c.occurrence, [&] { Make(AccountingFiles()); }));

    // Before the next start nothing half-made may count as a restore point.
    const QStringList left = QDir(RestoreRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    const QList<q7::RestorePointInfo> points = q7::ListRestorePoints(work);
    EXPECT_EQ(points.size(), c.complete ? 1 : 0);
    if (c.complete) {
      EXPECT_EQ(points[0].files.size(), 3);
      for (const q7::RestoreFile &f : points[0].files)
        EXPECT_EQ(Bytes(points[0].folder + QStringLiteral("/copias/") + f.copy),
                  Bytes(q7::AbsoluteManifestPath(work, f.path)));
    } else {
      EXPECT_EQ(left.size(), 1);  // the temporary folder the kill left
    }
    // The next start removed what was left half-made.
    EXPECT_EQ(QDir(RestoreRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              c.complete ? 1 : 0);
  }
}

// The lock is the kernel's: a lock file left behind with any content (a kill
// while it was written, another machine's name, garbage) never blocks, and a
// live holder in another process is named after a few seconds.
TEST_F(RestorePoint, LockFilesLeftBehindNeverBlockAndALiveHolderIsNamed) {
  const QString lockFile = RestoreRoot() + QStringLiteral(".bloqueo");
  const struct {
    const char *name;
    QByteArray content;
  } stale[] = {
      {"empty", QByteArray()},
      {"garbage", QByteArray("\x01\xff"
                             "basura\n\n\n",
                             11)},
      {"another host", QByteArray("4242\nq7UpdateModulo\notra-maquina\n")},
      {"this host, a dead process",
       QByteArray("999999\nq7UpdateModulo\n") + QSysInfo::machineHostName().toUtf8() + "\n"},
  };
  for (const auto &c : stale) {
    SCOPED_TRACE(c.name);
    QDir().mkpath(RestoreRoot());
    Write(lockFile, c.content);
    EXPECT_NO_THROW(Make(AccountingFiles()));
    EXPECT_FALSE(q7::ListRestorePoints(work).isEmpty());
  }
  // Killed while holding the lock: the next run takes it at once.
  ASSERT_TRUE(KilledAt("restore-point:manifest-written", 1, [&] { Make(AccountingFiles()); }));
  EXPECT_NO_THROW(Make(AccountingFiles()));

  // Another live process holds it: refused in words naming that process.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    q7::RestorePointLock lock(work);
    ::write(ready[1], "x", 1);
    ::sleep(30);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  QElapsedTimer waited;
  waited.start();
  try {
    Make(AccountingFiles());
    ADD_FAILURE() << "made while another process held the lock";
  } catch (const q7::StoreError &e) {
    EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8("Otro proceso está usando los puntos de restauración")));
    EXPECT_TRUE(e.Message().contains(QStringLiteral("proceso %1").arg(holder))) << e.Message().toStdString();
  }
  EXPECT_GE(waited.elapsed(), 3000);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_NO_THROW(Make(AccountingFiles()));  // the kernel dropped the dead holder's lock
}

TEST(ChangeSummary, CountsAreWrittenWithTheLocalesThousands) {
  const q7::NumberStyle colombia = q7::NumberStyle::Of(QLocale(QStringLiteral("es_CO")));
  const struct {
    qint64 value;
    const char *text;
  } cases[] = {{0, "0"}, {999, "999"}, {1000, "1.000"}, {12345, "12.345"}, {1234567, "1.234.567"}, {-4500, "-4.500"}};
  for (const auto &c : cases) EXPECT_EQ(q7::FormatCount(c.value, colombia), QString::fromLatin1(c.text)) << c.value;
}

// The numbers of a summary are written when it is read, in the reader's
// style; the manifest keeps them in the fixed style with the pattern, and a
// "{" of a person's own text stays a "{".
TEST(ChangeSummary, NumbersAreWrittenInTheReadersStyle) {
  q7::ChangeSummary summary;
  summary.items = {{QStringLiteral("q7CActivos.dat"),
                    1810,
                    QStringLiteral("{0} activos fijos movidos {1} años"),
                    {{1810, 0, false}, {2, 0, false}}},
                   {QStringLiteral("ssistema.dat"),
                    1,
                    q7::ChangeText(QStringLiteral("Alícuota {1}")) + QStringLiteral(": {0} → {1}"),
                    {{16, 2, true}, {0.5, 2, true}}}};
  const q7::ChangeSummary read = q7::ChangeSummary::FromJson(summary.ToJson());
  EXPECT_EQ(read, summary);
  EXPECT_EQ(read.Text(q7::NumberStyle::Of(QLocale(QStringLiteral("es_CO")))),
            QStringLiteral("q7CActivos.dat: 1.810 activos fijos movidos 2 años\n"
                           "ssistema.dat: Alícuota {1}: 16,00 % → 0,50 %"));
  EXPECT_EQ(read.Text(q7::NumberStyle::Of(QLocale(QStringLiteral("es_MX")))),
            QStringLiteral("q7CActivos.dat: 1,810 activos fijos movidos 2 años\n"
                           "ssistema.dat: Alícuota {1}: 16.00 % → 0.50 %"));
  EXPECT_EQ(summary.ToJson()[0].toObject().value(QStringLiteral("text")).toString(),
            QStringLiteral("1810 activos fijos movidos 2 años"));
}

}  // namespace

namespace {

// The manifest is written by hand, a file to a line: every text survives it
// as it was, whatever characters it holds.
TEST_F(RestorePoint, ManifestKeepsEveryTextAsItWas) {
  q7::RestorePointInfo point = Make({{QStringLiteral("q7Folder/Install.txt"), q7::SavedFileKind::Plain}});
  const QString texts[] = {
      QStringLiteral("comillas \" y barra \\ inversa"),
      QStringLiteral("línea\nnueva\ty tabulador\r"),
      QString(QChar(0x01)) + QStringLiteral("control"),
      QStringLiteral("Año, niño, 日本, ") + QString::fromUtf8("\xF0\x9F\x98\x80"),
      QStringLiteral("/"),
      QString(),
  };
  point.files.clear();
  for (const QString &text : texts) {
    q7::RestoreFile file;
    file.path = text;
    file.copy = text;
    file.kind = q7::SavedFileKind::Replaced;
    file.existed = true;
    file.linked = true;
    file.size = 1234567890123;
    file.mode = 0640;
    file.sha256Before = text;
    file.afterRecorded = true;
    file.existsAfter = false;
    file.modeAfter = 0444;
    file.sha256After = text;
    point.files << file;
  }
  point.arguments = QStringList(std::begin(texts), std::end(texts));
  point.company = texts[0];
  q7::WriteManifest(point);

  const q7::RestorePointInfo read = q7::ReadRestorePoint(point.folder);
  EXPECT_EQ(read.arguments, point.arguments);
  EXPECT_EQ(read.company, point.company);
  ASSERT_EQ(read.files.size(), point.files.size());
  for (qsizetype i = 0; i < read.files.size(); ++i) {
    const q7::RestoreFile &a = read.files[i], &b = point.files[i];
    SCOPED_TRACE(b.path.toStdString());
    EXPECT_EQ(a.path, b.path);
    EXPECT_EQ(a.copy, b.copy);
    EXPECT_EQ(a.sha256Before, b.sha256Before);
    EXPECT_EQ(a.sha256After, b.sha256After);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.mode, b.mode);
    EXPECT_EQ(a.modeAfter, b.modeAfter);
    EXPECT_TRUE(a.existed && a.linked && a.afterRecorded && !a.existsAfter);
  }
}

// A point keeps counting after points whose manifests were written with their
// keys in name order (the files before the sequence), as older ones were.
TEST_F(RestorePoint, NumbersOnAfterManifestsInEitherLayout) {
  const QList<q7::FileToKeep> files{{QStringLiteral("q7Folder/Install.txt"), q7::SavedFileKind::Plain}};
  const q7::RestorePointInfo first = Make(files);
  const q7::RestorePointInfo second = Make(files);
  Write(second.folder + QStringLiteral("/manifest.json"),
        QJsonDocument(q7::ReadManifestJson(second.folder)).toJson(QJsonDocument::Indented));
  const q7::RestorePointInfo third = Make(files);
  EXPECT_EQ(first.sequence + 1, second.sequence);
  EXPECT_EQ(third.sequence, second.sequence + 1);
  const QList<q7::RestorePointInfo> listed = q7::ListRestorePoints(work);
  ASSERT_GE(listed.size(), 3);
  EXPECT_EQ(listed[0].name, third.name);
  EXPECT_EQ(listed[1].name, second.name);
}

}  // namespace
