// Undo: the newest save not yet undone is put back byte for byte, refused when
// the suite changed a file since, and finished by the next run when killed.
#include "deploy/InstallCopy.h"
#include "deploy/InstallPlan.h"
#include "store/moduledata/AccountingRollover.h"
#include "store/history/RestorePoint.h"
#include "store/StoreError.h"
#include "store/history/RestorePointCheck.h"
#include "store/history/Undo.h"
#include "support/RestoreFixture.h"
#include "tools/SampleData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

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
    AddFiles();
  }

  // The files of before the installation, beside the sample data.
  void AddFiles() {
    QDir().mkpath(work + QStringLiteral("/Reportes"));
    Write(work + QStringLiteral("/Reportes/BALANCE.SPR"), "[Reporte]\r\nTitulo=Balance anterior\r\n");
    QFile::setPermissions(work + QStringLiteral("/Reportes/BALANCE.SPR"), QFile::ReadOwner | QFile::ReadGroup);
    Write(work + QStringLiteral("/LEEME.TXT"), "Notas anteriores\r\n");
  }

  static QStringList Paths() {
    return {QStringLiteral("DataSistema/q7CEmpresas.dat"),
            QStringLiteral("DataDemo/DATA/q7CActivos.dat"),
            QStringLiteral("DataSistema/q7CIndPrec.dat"),
            QStringLiteral("Reportes/BALANCE.SPR"),
            QStringLiteral("LEEME.TXT"),
            QStringLiteral("DataSistema/CUENTAS.DAT"),
            QStringLiteral("q7Folder/LOGINSTALL.txt")};
  }

  QList<q7::FileToKeep> Files() const {
    QList<q7::FileToKeep> files = AccountingFiles();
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
    QFile::copy(work + QStringLiteral("/q7Folder/Panama/CUENTAS.dat"),
                work + QStringLiteral("/DataSistema/CUENTAS.DAT"));
    Write(work + QStringLiteral("/q7Folder/LOGINSTALL.txt"), "1   COPIADO EN ...\r\n");
  }

  // A restore point, the save, and its result recorded, as the wizard does.
  q7::RestorePointInfo MakeAndSave() {
    q7::RestorePointInfo point = Make(Files());
    Save();
    q7::RecordSaveResult(point, {});
    return point;
  }

  // Edits a restore point's manifest as anyone who can write the folder could.
 public:
  void EditManifest(const q7::RestorePointInfo &point, const std::function<void(QJsonObject &)> &edit) const {
    const QString path = point.folder + QStringLiteral("/manifest.json");
    QJsonObject manifest = QJsonDocument::fromJson(Bytes(path)).object();
    edit(manifest);
    Write(path, QJsonDocument(manifest).toJson());
  }

 protected:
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
       [](Undo &t) {
         t.Sql(QStringLiteral("DataSistema/q7CEmpresas.dat"),
               QStringLiteral("UPDATE q7CEmpresas SET FECHA_FINEJER = '2030-12-31'"));
       }},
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
      {"undo:journal-written", 1}, {"restore-point:file-copied", 2}, {"undo:own-point-made", 1},
      {"undo:file-put-back", 1},   {"undo:file-put-back", 4},        {"undo:marked", 1},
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

// A restore point is untrusted: whoever can write the working folder can
// edit it. Each tampering is refused whole, --force or not, before anything
// is written inside or outside the working folder.
TEST_F(Undo, ATamperedRestorePointIsRefusedWholeAndNothingIsWritten) {
  const QString outside = dir.path() + QStringLiteral("/fuera");
  const QString victim = outside + QStringLiteral("/victima.txt");
  const QByteArray victimBytes = "no me toques\n";
  const QByteArray evil = "contenido ajeno\n";

  using Tamper = std::function<void(Undo &, const q7::RestorePointInfo &)>;
  // An entry that would put `evil` at path, with every hash set to match.
  auto entryFor = [&](const QString &path, const QString &copy = QStringLiteral("999_ajeno")) {
    QJsonObject o;
    o[QStringLiteral("path")] = path;
    o[QStringLiteral("kind")] = QStringLiteral("archivo");
    o[QStringLiteral("existed")] = true;
    o[QStringLiteral("size")] = evil.size();
    o[QStringLiteral("sha256Before")] = Sha(evil);
    o[QStringLiteral("mode")] = QStringLiteral("644");
    o[QStringLiteral("copy")] = copy;
    o[QStringLiteral("existsAfter")] = true;
    o[QStringLiteral("sha256After")] = Sha(victimBytes);
    return o;
  };
  auto addEntry = [&](Undo &t, const q7::RestorePointInfo &p, const QJsonObject &entry) {
    Write(p.folder + QStringLiteral("/copias/999_ajeno"), evil);
    t.EditManifest(p, [&](QJsonObject &m) {
      QJsonArray files = m[QStringLiteral("files")].toArray();
      files.append(entry);
      m[QStringLiteral("files")] = files;
    });
  };
  auto editFile = [](int index, const char *key, const QJsonValue &value) -> Tamper {
    return [=](Undo &t, const q7::RestorePointInfo &p) {
      t.EditManifest(p, [&](QJsonObject &m) {
        QJsonArray files = m[QStringLiteral("files")].toArray();
        QJsonObject f = files[index].toObject();
        f[QLatin1String(key)] = value;
        files[index] = f;
        m[QStringLiteral("files")] = files;
      });
    };
  };
  const QString firstCopy = QStringLiteral("/copias/001_q7CEmpresas.dat");

  const struct {
    const char *name;
    Tamper tamper;
    const char *reason;
  } cases[] = {
      {"absolute path outside", [&](Undo &t, const q7::RestorePointInfo &p) { addEntry(t, p, entryFor(victim)); },
       "ruta absoluta"},
      {"path climbing out with ..",
       [&](Undo &t, const q7::RestorePointInfo &p) {
         addEntry(t, p, entryFor(QStringLiteral("../fuera/victima.txt")));
       },
       "no es una ruta simple"},
      {"path through a linked folder",
       [&](Undo &t, const q7::RestorePointInfo &p) {
         QFile::link(outside, t.work + QStringLiteral("/enlace"));
         addEntry(t, p, entryFor(QStringLiteral("enlace/victima.txt")));
       },
       "tras resolver los enlaces"},
      {"copy name with ..",
       [&](Undo &t, const q7::RestorePointInfo &p) {
         t.EditManifest(p, [&](QJsonObject &m) {
           QJsonArray files = m[QStringLiteral("files")].toArray();
           QJsonObject f = files[0].toObject();
           f[QStringLiteral("copy")] = QStringLiteral("../../../../fuera/victima.txt");
           f[QStringLiteral("sha256Before")] = Sha(victimBytes);
           f[QStringLiteral("size")] = victimBytes.size();
           files[0] = f;
           m[QStringLiteral("files")] = files;
         });
       },
       "no es un nombre simple"},
      {"copy replaced by a link",
       [&](Undo &, const q7::RestorePointInfo &p) {
         QFile::remove(p.folder + firstCopy);
         QFile::link(victim, p.folder + firstCopy);
       },
       "no es un archivo regular"},
      {"point folder replaced by a link",
       [&](Undo &, const q7::RestorePointInfo &p) {
         const QString moved = outside + QStringLiteral("/punto");
         QDir().rename(p.folder, moved);
         QFile::link(moved, p.folder);
       },
       "enlace simbólico"},
      {"copy whose bytes changed",
       [&](Undo &, const q7::RestorePointInfo &p) {
         QByteArray bytes = Bytes(p.folder + firstCopy);
         bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5a);
         Write(p.folder + firstCopy, bytes);
       },
       "SHA-256 no coincide"},
      {"missing copy", [&](Undo &, const q7::RestorePointInfo &p) { QFile::remove(p.folder + firstCopy); }, "falta"},
      {"mode beyond the permission bits", editFile(0, "mode", QStringLiteral("6777")), "bits de permiso"},
      {"existed given as text", editFile(0, "existed", QStringLiteral("sí")), "«existed»"},
      {"size given as text", editFile(1, "size", QStringLiteral("12")), "«size»"},
      {"files not a list",
       [&](Undo &t, const q7::RestorePointInfo &p) {
         t.EditManifest(p, [](QJsonObject &m) { m[QStringLiteral("files")] = QJsonObject(); });
       },
       "«files»"},
      {"journal naming a folder outside",
       [&](Undo &t, const q7::RestorePointInfo &) {
         Write(t.RestoreRoot() + QStringLiteral("deshacer-en-curso.json"),
               R"({"target": "../../../fuera", "own": "x"})");
       },
       "no es el nombre de un punto"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QDir(RestoreRoot()).removeRecursively();
    QDir(outside).removeRecursively();
    QFile::remove(work + QStringLiteral("/enlace"));
    QDir().mkpath(outside);
    Write(victim, victimBytes);
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0640), 0);
    const q7::RestorePointInfo point = MakeAndSave();
    c.tamper(*this, point);
    const auto tampered = Snapshot();

    for (const bool force : {false, true}) {
      try {
        q7::UndoLatest(work, force);
        ADD_FAILURE() << "undone" << (force ? " with --force" : "");
      } catch (const q7::RestorePointRefused &e) {
        EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason))) << e.Message().toStdString();
      }
      EXPECT_EQ(Bytes(victim), victimBytes);
      EXPECT_EQ(Mode(victim), 0640);
      ExpectState(tampered);
    }
    QFile::remove(work + QStringLiteral("/enlace"));
  }
}

// The undo names a file to a person by its path in the working folder, and
// the hotel's table, kept beside the program (here outside the working
// folder), by its path there: never by an absolute path. Both when the file
// changed since the save and when the point itself is refused.
TEST_F(Undo, RefusalsNameTheHotelTableByItsPathBesideTheProgram) {
  const QString hotel = program + QStringLiteral("/EMPRE003/DATA/q7Config.dat");
  const auto change = [&] {
    q7::Connection(hotel).Exec(QStringLiteral("UPDATE q7Config SET FCO_AUTOCODE = FCO_AUTOCODE + 1"));
  };
  q7::RestorePointInfo point = Make({{hotel, q7::SavedFileKind::Table}}, 5, QStringLiteral("001"));
  change();  // the save
  q7::RecordSaveResult(point, {});
  change();  // another program, after it

  const UndoResult refused = q7::UndoLatest(work, false);
  EXPECT_EQ(refused.outcome, UndoResult::Outcome::Refused);
  EXPECT_EQ(refused.changedFiles, QStringList{QStringLiteral("EMPRE003/DATA/q7Config.dat")});

  ASSERT_TRUE(QFile::remove(point.folder + QStringLiteral("/copias/") + point.files[0].copy));
  try {
    q7::UndoLatest(work, true);
    ADD_FAILURE() << "undone without its copy";
  } catch (const q7::RestorePointRefused &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("(files[0] EMPRE003/DATA/q7Config.dat: ")))
        << e.Message().toStdString();
    EXPECT_FALSE(e.Message().contains(program)) << e.Message().toStdString();
  }
}

// A restore point whose folder is a link to a folder elsewhere, holding a
// point's manifest and copies, is refused before anything is read or written
// through the link: nothing under the folder it leads to is opened, listed or
// changed, by the undo (forced or not) nor by the listing of the points.
TEST_F(Undo, ALinkedPointFolderIsRefusedBeforeAnythingIsReadThroughIt) {
  const q7::RestorePointInfo point = MakeAndSave();
  const QString moved = dir.path() + QStringLiteral("/fuera/punto");
  ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/fuera")));
  ASSERT_TRUE(QDir().rename(point.folder, moved));
  ASSERT_TRUE(QFile::link(moved, point.folder));
  // A replacement of the manifest left half-made: a listing removes those.
  Write(moved + QStringLiteral("/manifest.json.tmp"), "{}");
  const auto saved = Snapshot();

  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const QString &folder : {moved, moved + QStringLiteral("/copias")})
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_ALL_EVENTS), 0);
  // What anyone did under the folder the link leads to since the last call.
  const auto touched = [watch] {
    alignas(inotify_event) char buffer[8192];
    QStringList names;
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
      for (ssize_t at = 0; at < n;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
        names << (event->len ? QString::fromUtf8(event->name) : QStringLiteral("(la carpeta)"));
        at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
      }
    return names.join(u' ').toStdString();
  };

  for (const bool force : {false, true}) {
    SCOPED_TRACE(force ? "--force" : "");
    try {
      q7::UndoLatest(work, force);
      ADD_FAILURE() << "undone";
    } catch (const q7::RestorePointRefused &e) {
      EXPECT_EQ(e.Point(), point.name);
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8("es un enlace simbólico"))) << e.Message().toStdString();
    }
    EXPECT_EQ(touched(), "");
  }
  for (const q7::RestorePointInfo &listed : q7::ListRestorePoints(work)) EXPECT_NE(listed.name, point.name);
  EXPECT_EQ(touched(), "");
  ExpectState(saved);
  EXPECT_TRUE(QFileInfo::exists(moved + QStringLiteral("/manifest.json.tmp")));
  ::close(watch);
}

TEST_F(Undo, WithoutRestorePointsThereIsNothingToUndo) {
  EXPECT_EQ(q7::UndoLatest(work, false).outcome, UndoResult::Outcome::Nothing);
  EXPECT_FALSE(QFileInfo::exists(RestoreRoot()));  // and nothing was created
}

// The installation save of an installation run, as the window makes it: the
// plan, a restore point of what it names, the copy (with the plan's folder
// lookup), and the hashes after it as the copy took them. Panama's list
// replaces LEEME.TXT in the working folder, creates DataSistema/CUENTAS.DAT
// and the reports, and meets a read-only Reportes/BALANCE.SPR, so the retry
// leaves that destination and its source read-only.
class InstallationUndo : public q7test::RestoreFixture {
 protected:
  void SetUp() override {
    RestoreFixture::SetUp();
    AddFiles();
  }

  // The files of before the installation, beside the sample data.
  void AddFiles() {
    QDir().mkpath(work + QStringLiteral("/Reportes"));
    Write(work + QStringLiteral("/LEEME.TXT"), "Notas anteriores\r\n");
    Write(work + QStringLiteral("/Reportes/BALANCE.SPR"), "[Reporte]\r\nTitulo=Balance anterior\r\n");
    QFile::setPermissions(work + QStringLiteral("/Reportes/BALANCE.SPR"), QFile::ReadOwner | QFile::ReadGroup);
  }

  static QStringList Paths() {
    return {QStringLiteral("LEEME.TXT"),
            QStringLiteral("Reportes/BALANCE.SPR"),
            QStringLiteral("Reportes/BALANCE.PFG"),
            QStringLiteral("DataSistema/CUENTAS.DAT"),
            QStringLiteral("q7Folder/LOGINSTALL.txt"),
            QStringLiteral("q7Folder/Panama/LEEME.TXT"),
            QStringLiteral("q7Folder/Panama/BALANCE.SPR"),
            QStringLiteral("q7Folder/Panama/BALANCE.PFG")};
  }

  std::map<QString, FileState> Snapshot() const {
    std::map<QString, FileState> state;
    for (const QString &path : Paths()) {
      const QString live = work + u'/' + path;
      state[path] = {QFileInfo::exists(live), Bytes(live), Mode(live)};
    }
    return state;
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

  // `betweenPlanAndPoint` changes files after the plan looked at them.
  q7::RestorePointInfo Save(const std::function<void()> &betweenPlanAndPoint = {}) {
    const q7::InstallPlan plan = q7::PlanInstallation(work, QStringLiteral("Panama"), true);
    if (betweenPlanAndPoint) betweenPlanAndPoint();
    q7::RestorePointInfo point = Make(q7::FilesInstallationMayChange(plan), 1);
    const auto copied = q7::DeployCountryFiles(work, QStringLiteral("Panama"), true, {}, plan.index.get());
    EXPECT_TRUE(copied.has_value());
    q7::RecordSaveResult(point, {}, copied ? copied->written : q7::WrittenFiles{});
    return point;
  }

  const q7::RestoreFile &Entry(const q7::RestorePointInfo &point, const QString &path) const {
    for (const q7::RestoreFile &file : point.files)
      if (file.path == path) return file;
    ADD_FAILURE() << "not in the restore point: " << path.toStdString();
    static const q7::RestoreFile none;
    return none;
  }

  static ino_t Inode(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
  }
};

TEST_F(InstallationUndo, DestinationsAreKeptByLinkSourcesByModeAndUndoGivesAllBack) {
  const auto before = Snapshot();
  const ino_t oldNotes = Inode(work + QStringLiteral("/LEEME.TXT"));
  const q7::RestorePointInfo point = q7::ReadRestorePoint(Save().folder);
  const auto after = Snapshot();
  // The retry left the report and its source read-only.
  EXPECT_EQ(after.at(QStringLiteral("q7Folder/Panama/BALANCE.SPR")).mode & 0222, 0);
  EXPECT_EQ(after.at(QStringLiteral("Reportes/BALANCE.SPR")).mode & 0222, 0);

  // The replaced destinations: their old inodes, linked, with the old bytes.
  for (const char *path : {"LEEME.TXT", "Reportes/BALANCE.SPR"}) {
    SCOPED_TRACE(path);
    const q7::RestoreFile &kept = Entry(point, QString::fromLatin1(path));
    EXPECT_EQ(kept.kind, q7::SavedFileKind::Replaced);
    EXPECT_TRUE(kept.linked);
    const QString copy = point.folder + QStringLiteral("/copias/") + kept.copy;
    EXPECT_TRUE(Bytes(copy) == before.at(QString::fromLatin1(path)).bytes);
    EXPECT_EQ(kept.sha256Before, Sha(before.at(QString::fromLatin1(path)).bytes));
  }
  EXPECT_EQ(Inode(point.folder + QStringLiteral("/copias/") + Entry(point, QStringLiteral("LEEME.TXT")).copy),
            oldNotes);
  // Sources: their mode alone, no bytes.
  for (const char *path : {"q7Folder/Panama/LEEME.TXT", "q7Folder/Panama/BALANCE.SPR"}) {
    SCOPED_TRACE(path);
    const q7::RestoreFile &source = Entry(point, QString::fromLatin1(path));
    EXPECT_EQ(source.kind, q7::SavedFileKind::Attributes);
    EXPECT_TRUE(source.copy.isEmpty());
    EXPECT_EQ(source.mode, before.at(QString::fromLatin1(path)).mode);
  }
  // The hashes the copy took are those of the files as they stand.
  for (const q7::RestoreFile &file : point.files) {
    if (file.kind == q7::SavedFileKind::Attributes) continue;
    SCOPED_TRACE(file.path.toStdString());
    EXPECT_TRUE(file.existsAfter);
    EXPECT_EQ(file.sha256After, Sha(Bytes(work + u'/' + file.path)));
  }

  const UndoResult undone = q7::UndoLatest(work, false);
  EXPECT_EQ(undone.outcome, UndoResult::Outcome::Done);
  ExpectState(before);
  // Undo wrote new files: the restore point's links stay where they were.
  EXPECT_NE(Inode(work + QStringLiteral("/LEEME.TXT")), oldNotes);
  EXPECT_TRUE(Bytes(point.folder + QStringLiteral("/copias/") + Entry(point, QStringLiteral("LEEME.TXT")).copy) ==
              before.at(QStringLiteral("LEEME.TXT")).bytes);

  // And the undo itself undoes: the installed files and the read-only source again.
  EXPECT_EQ(q7::UndoLatest(work, false).outcome, UndoResult::Outcome::Done);
  ExpectState(after);
}

// A destination the copy could not replace still is the kept inode when the
// copy ends; a later edit in place must not reach the restore point.
TEST_F(InstallationUndo, AKeptLinkNeverStaysTheLiveFile) {
  const auto before = Snapshot();
  const QString notes = work + QStringLiteral("/LEEME.TXT");
  ASSERT_TRUE(QFile::setPermissions(work, QFile::ReadOwner | QFile::ExeOwner));  // the copy is refused
  const q7::RestorePointInfo point = q7::ReadRestorePoint(Save().folder);
  ASSERT_TRUE(QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const q7::RestoreFile &kept = Entry(point, QStringLiteral("LEEME.TXT"));
  EXPECT_FALSE(kept.linked);
  EXPECT_NE(Inode(point.folder + QStringLiteral("/copias/") + kept.copy), Inode(notes));

  // Edited by hand where it stands: the undo is refused, and a forced one
  // gives back the bytes of before the save.
  QFile::setPermissions(notes, QFile::ReadOwner | QFile::WriteOwner);
  QFile edit(notes);
  ASSERT_TRUE(edit.open(QIODevice::WriteOnly | QIODevice::Truncate));
  edit.write("Editado a mano\r\n");
  edit.close();
  const UndoResult refused = q7::UndoLatest(work, false);
  EXPECT_EQ(refused.outcome, UndoResult::Outcome::Refused);
  EXPECT_EQ(refused.changedFiles, QStringList{QStringLiteral("LEEME.TXT")});
  EXPECT_EQ(q7::UndoLatest(work, true).outcome, UndoResult::Outcome::Done);
  ExpectState(before);
}

// The plan looked at the files a moment before the restore point keeps them.
// A destination that another program replaced, created or removed in between
// is kept as it stands when the point is made, not as the plan saw it, and
// the undo gives back exactly that.
TEST_F(InstallationUndo, ADestinationChangedAfterThePlanIsKeptAsItStands) {
  const struct {
    const char *name;
    const char *path;
    const char *bytes;  // nullptr: removed
    QFile::Permissions mode;
  } cases[] = {
      {"replaced by another file", "LEEME.TXT", "Notas de otro programa\r\n", QFile::ReadOwner | QFile::WriteOwner},
      {"created where the plan found none", "DataSistema/CUENTAS.DAT", "creado entre tanto",
       QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup},
      {"removed", "LEEME.TXT", nullptr, {}},
  };
  int folder = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    work = dir.path() + QStringLiteral("/caso%1").arg(++folder);
    q7sample::LayOutSampleData(work, program);
    AddFiles();
    const QString live = work + u'/' + QString::fromLatin1(c.path);
    std::map<QString, FileState> before;
    const auto changeIt = [&] {
      if (c.bytes) {
        // A new file renamed over the old one, as another program saves.
        const QString fresh = live + QStringLiteral(".nuevo");
        Write(fresh, c.bytes);
        QFile::setPermissions(fresh, c.mode);
        ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(live).constData()), 0);
      } else {
        ASSERT_TRUE(QFile::remove(live));
      }
      before = Snapshot();
    };
    const q7::RestorePointInfo point = q7::ReadRestorePoint(Save(changeIt).folder);
    const q7::RestoreFile &kept = Entry(point, QString::fromLatin1(c.path));
    EXPECT_EQ(kept.existed, c.bytes != nullptr);
    if (c.bytes) {
      EXPECT_TRUE(Bytes(point.folder + QStringLiteral("/copias/") + kept.copy) == QByteArray(c.bytes));
      EXPECT_EQ(kept.sha256Before, Sha(QByteArray(c.bytes)));
      EXPECT_EQ(kept.size, qstrlen(c.bytes));
      EXPECT_EQ(kept.mode, before.at(QString::fromLatin1(c.path)).mode);
    }
    EXPECT_EQ(q7::UndoLatest(work, false).outcome, UndoResult::Outcome::Done);
    ExpectState(before);
  }
}

// Links do not cross file systems: a destination folder on a file system of
// its own (a tmpfs mounted for the test, where this runs as root) gets its
// old file copied into the restore point.
TEST_F(InstallationUndo, OnAnotherFileSystemTheDestinationIsCopied) {
  const QString reports = work + QStringLiteral("/Reportes");
  const QByteArray mountPoint = QFile::encodeName(reports);
  const auto old = Bytes(reports + QStringLiteral("/BALANCE.SPR"));
  if (::mount("q7prueba", mountPoint.constData(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "no second file system can be mounted here";
  struct Unmount {
    QByteArray path;
    ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
  } unmount{mountPoint};
  Write(reports + QStringLiteral("/BALANCE.SPR"), old);
  QFile::setPermissions(reports + QStringLiteral("/BALANCE.SPR"), QFile::ReadOwner | QFile::ReadGroup);

  const auto before = Snapshot();
  const q7::RestorePointInfo point = q7::ReadRestorePoint(Save().folder);
  const q7::RestoreFile &report = Entry(point, QStringLiteral("Reportes/BALANCE.SPR"));
  EXPECT_FALSE(report.linked);
  EXPECT_TRUE(Bytes(point.folder + QStringLiteral("/copias/") + report.copy) == old);
  EXPECT_TRUE(Entry(point, QStringLiteral("LEEME.TXT")).linked);  // same file system as the restore point

  EXPECT_EQ(q7::UndoLatest(work, false).outcome, UndoResult::Outcome::Done);
  ExpectState(before);
}

}  // namespace
