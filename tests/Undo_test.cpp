// Undo: the newest save not yet undone is put back byte for byte, refused when
// the suite changed a file since, and finished by the next run when killed.
#include "store/AccountingRollover.h"
#include "store/RestorePoint.h"
#include "store/Sqlite.h"
#include "store/Undo.h"
#include "support/RestoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>

namespace {

using q7::UndoResult;

struct FileState {
  bool exists = false;
  QByteArray bytes;
  int mode = -1;
  bool operator==(const FileState &) const = default;
};

// An accounting save in an installation run: the two tables of the rollover,
// the price-index table it leaves alone, a destination replaced that the copy
// leaves read-only, one replaced as usual, a new one, and the log.
class Undo : public q7test::RestoreFixture {
 protected:
  void SetUp() override {
    RestoreFixture::SetUp();
    QDir().mkpath(work + QStringLiteral("/Reportes"));
    Write(work + QStringLiteral("/Reportes/BALANCE.SPR"), "[Reporte]\r\nTitulo=Balance anterior\r\n");
    QFile::setPermissions(work + QStringLiteral("/Reportes/BALANCE.SPR"), QFile::ReadOwner | QFile::ReadGroup);
    Write(work + QStringLiteral("/LEEME.TXT"), "Notas anteriores\r\n");
  }

  static QStringList Paths() {
    return {QStringLiteral("DataSistema/q7CEmpresas.dat"), QStringLiteral("DataDemo/DATA/q7CActivos.dat"),
            QStringLiteral("DataSistema/q7CIndPrec.dat"),  QStringLiteral("Reportes/BALANCE.SPR"),
            QStringLiteral("LEEME.TXT"),                   QStringLiteral("DataSistema/CUENTAS.DAT"),
            QStringLiteral("q7Folder/LOGINSTALL.txt")};
  }

  QList<q7::SaveTarget> Files() const {
    QList<q7::SaveTarget> files = AccountingFiles();
    for (const QString &path : Paths().mid(3)) files.append({path, q7::SavedFileKind::Plain});
    return files;
  }

  std::map<QString, FileState> Snapshot() const {
    std::map<QString, FileState> state;
    for (const QString &path : Paths()) {
      const QString live = work + u'/' + path;
      state[path] = {QFileInfo::exists(live), Bytes(live), Mode(live)};
    }
    return state;
  }

  void Save(int year = 2027) {
    q7::RollAccountingYear(q7::AccountingFiles(work), year, q7::PeriodsImage{});
    const QString report = work + QStringLiteral("/Reportes/BALANCE.SPR");
    QFile::setPermissions(report, QFile::ReadOwner | QFile::WriteOwner);
    Write(report, "[Reporte]\r\nTitulo=Balance General - Panama\r\n");
    QFile::setPermissions(report, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    Write(work + QStringLiteral("/LEEME.TXT"), "Archivos de instalación para Panama.\r\n");
    QFile::copy(work + QStringLiteral("/q7Folder/Panama/CUENTAS.dat"), work + QStringLiteral("/DataSistema/CUENTAS.DAT"));
    Write(work + QStringLiteral("/q7Folder/LOGINSTALL.txt"), "1   COPIADO EN ...\r\n");
  }

  // A restore point, the save, and its result recorded, as the wizard does.
  q7::RestorePointInfo MakeAndSave() {
    q7::RestorePointInfo point = Make(Files());
    Save();
    q7::RecordSaveResult(point, {});
    return point;
  }

  void ExpectState(const std::map<QString, FileState> &expected) const {
    const std::map<QString, FileState> now = Snapshot();
    for (const auto &[path, state] : expected) {
      SCOPED_TRACE(path.toStdString());
      EXPECT_EQ(now.at(path).exists, state.exists);
      EXPECT_TRUE(now.at(path).bytes == state.bytes);
      EXPECT_EQ(now.at(path).mode, state.mode);
    }
  }
};

TEST_F(Undo, GivesBackEveryFileByteForByteAndCanItselfBeUndone) {
  const auto before = Snapshot();
  const q7::RestorePointInfo point = MakeAndSave();
  const auto after = Snapshot();
  ASSERT_FALSE(after.at(QStringLiteral("DataSistema/q7CEmpresas.dat")).bytes ==
               before.at(QStringLiteral("DataSistema/q7CEmpresas.dat")).bytes);

  const UndoResult undone = q7::UndoLatest(work, false);
  EXPECT_EQ(undone.outcome, UndoResult::Outcome::Done);
  EXPECT_EQ(undone.point.name, point.name);
  EXPECT_EQ(undone.restored, 5);
  EXPECT_EQ(undone.removed, 2);
  ExpectState(before);

  QList<q7::RestorePointInfo> points = q7::ListRestorePoints(work);
  ASSERT_EQ(points.size(), 2);
  EXPECT_EQ(points[0].name, undone.ownPoint);
  EXPECT_EQ(points[0].undoes, point.name);
  EXPECT_FALSE(points[0].undone);
  EXPECT_TRUE(points[1].undone);
  EXPECT_EQ(points[1].undoneBy, undone.ownPoint);

  // The undo made a restore point of its own: undoing it gives the save back.
  const UndoResult redone = q7::UndoLatest(work, false);
  EXPECT_EQ(redone.outcome, UndoResult::Outcome::Done);
  EXPECT_EQ(redone.point.name, undone.ownPoint);
  ExpectState(after);
}

TEST_F(Undo, RefusesWhenAFileChangedSinceTheSaveUnlessForced) {
  const struct {
    const char *name;
    const char *file;
    std::function<void(Undo &)> change;
  } cases[] = {
      {"table record changed", "DataSistema/q7CEmpresas.dat",
       [](Undo &t) { t.Sql(QStringLiteral("DataSistema/q7CEmpresas.dat"),
                           QStringLiteral("UPDATE q7CEmpresas SET FECHA_FINEJER = '2030-12-31'")); }},
      {"table the save left alone changed", "DataSistema/q7CIndPrec.dat",
       [](Undo &t) { t.Sql(QStringLiteral("DataSistema/q7CIndPrec.dat"), QStringLiteral("DELETE FROM q7CIndPrec")); }},
      {"file the save created removed", "q7Folder/LOGINSTALL.txt",
       [](Undo &t) { QFile::remove(t.work + QStringLiteral("/q7Folder/LOGINSTALL.txt")); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(RestoreRoot()).removeRecursively();
    const auto before = Snapshot();
    MakeAndSave();
    c.change(*this);
    const auto changed = Snapshot();

    const UndoResult refused = q7::UndoLatest(work, false);
    EXPECT_EQ(refused.outcome, UndoResult::Outcome::Refused);
    EXPECT_EQ(refused.changedFiles, QStringList{QString::fromLatin1(c.file)});
    ExpectState(changed);  // nothing written
    const QList<q7::RestorePointInfo> points = q7::ListRestorePoints(work);
    ASSERT_EQ(points.size(), 1);
    EXPECT_FALSE(points[0].undone);

    const UndoResult forced = q7::UndoLatest(work, true);
    EXPECT_EQ(forced.outcome, UndoResult::Outcome::Done);
    ExpectState(before);
    // What the force overwrote is kept too: undoing the undo brings it back.
    EXPECT_EQ(q7::UndoLatest(work, false).outcome, UndoResult::Outcome::Done);
    ExpectState(changed);
    // Back to the state before this case for the next one.
    ASSERT_EQ(q7::UndoLatest(work, false).outcome, UndoResult::Outcome::Done);
    ExpectState(before);
  }
}

TEST_F(Undo, KilledHalfWayIsFinishedByTheNextUndo) {
  const struct {
    const char *step;
    int occurrence;
  } cases[] = {
      {"undo:journal-written", 1},  {"restore-point:file-copied", 2}, {"undo:own-point-made", 1},
      {"undo:file-put-back", 1},    {"undo:file-put-back", 4},        {"undo:marked", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.occurrence));
    QDir(RestoreRoot()).removeRecursively();
    const auto before = Snapshot();
    const q7::RestorePointInfo point = MakeAndSave();
    const auto after = Snapshot();

    ASSERT_TRUE(KilledAt(c.step, c.occurrence, [&] { q7::UndoLatest(work, false); }));

    // Every file is whole: as the save left it or as it was before.
    const auto now = Snapshot();
    for (const auto &[path, state] : now)
      EXPECT_TRUE(state.bytes == after.at(path).bytes || state.bytes == before.at(path).bytes) << path.toStdString();
    // No save may write over files an undo is still putting back.
    EXPECT_THROW(Make(Files()), q7::StoreError);

    const UndoResult finished = q7::UndoLatest(work, false);
    EXPECT_EQ(finished.outcome, UndoResult::Outcome::Finished);
    EXPECT_EQ(finished.point.name, point.name);
    ExpectState(before);
    const QList<q7::RestorePointInfo> points = q7::ListRestorePoints(work);
    ASSERT_EQ(points.size(), 2);  // the save's and the undo's own, once
    EXPECT_TRUE(points[1].undone);
    EXPECT_EQ(points[0].undoes, point.name);
    EXPECT_TRUE(points[0].afterRecorded);
    EXPECT_FALSE(QFileInfo::exists(RestoreRoot() + QStringLiteral("deshacer-en-curso.json")));
    for (const QString &left : QDir(work + QStringLiteral("/Reportes")).entryList(QDir::Files | QDir::Hidden))
      EXPECT_FALSE(left.endsWith(QStringLiteral(".q7deshacer"))) << left.toStdString();
  }
}

TEST_F(Undo, ASaveThatDidNotRecordItsEndIsUndoneOnlyWhenNothingChanged) {
  // Killed after the restore point, before the save wrote: nothing to lose.
  const auto before = Snapshot();
  Make(Files());
  EXPECT_EQ(q7::UndoLatest(work, false).outcome, UndoResult::Outcome::Done);
  ExpectState(before);

  // Killed after the save wrote, before its end was recorded: the files no
  // longer match what the restore point knows, so only --force puts them back.
  QDir(RestoreRoot()).removeRecursively();
  Make(Files());
  Save();
  const UndoResult refused = q7::UndoLatest(work, false);
  EXPECT_EQ(refused.outcome, UndoResult::Outcome::Refused);
  EXPECT_EQ(refused.changedFiles.size(), 6);  // all but the untouched price index
  EXPECT_EQ(q7::UndoLatest(work, true).outcome, UndoResult::Outcome::Done);
  ExpectState(before);
}

TEST_F(Undo, WithoutRestorePointsThereIsNothingToUndo) {
  EXPECT_EQ(q7::UndoLatest(work, false).outcome, UndoResult::Outcome::Nothing);
  EXPECT_FALSE(QFileInfo::exists(RestoreRoot()));  // and nothing was created
}

}  // namespace
