// The program killed at every write and sync of a save and of an undo.
//
// The real program runs an answers replay of the accounting save of DEMO
// (the year moved, the fixed assets with it, a price-index year included),
// with tests/killshim loaded: it ends as a kill ends it right before its
// N-th write, flush, rename, link, unlink, folder or mode change. After each
// kill: every table is wholly as before or wholly as after the save (the
// save's tables all one or all the other), the restore points can be listed,
// `--undo` brings the tables back to what stood before the run, and the save
// then runs again and is undone again, without anyone deleting a file.
// The same for an undo killed part-way: the next `--undo` finishes it.
//
// The kill points are spread over the whole run; Q7_KILL_EVERY_POINT=1 takes
// every one of them (a few minutes). The same library also fails every such
// call from a chosen one on, as a disk that fills up and stays full, tried
// from every step of the save (the steps shift with the environment, so a
// spread would miss some): the save then ends in its error and status 2 with
// the tables as they were, or, when the disk filled once the commit could no
// longer be taken back, as saved with status 0, undoable when it names its
// restore point and said not to be when it names none; never in a crash.
// A disk full for the installation's copies alone refuses each of them, and
// the report counts them as not copied for a full disk.
#include "store/sqlite/Sqlite.h"
#include "tools/SampleData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>

namespace {

// The runs killed: the accounting save of DEMO (the year moved, the fixed
// assets with it, a price-index year included) and an installation save
// (the country's files copied, the company's data and taxes written).
struct Scenario {
  const char *name;
  QStringList arguments;
  const char *answers;
  bool oneTransaction;  // every table it changes written all or nothing together
};
const Scenario kAccounting{
    "accounting save",
    {"2", "DEMO"},
    "[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=2025\n[EAno=2025]\nEIndice1=150.5\nEIndice2=151\n",
    true};
const Scenario kInstallation{"installation save",
                             {"1", "INT", "LOG"},
                             "[q7UpdateModulo]\nModulo=1\n[Campos]\nComboPaises=Colombia\nETelefEmpre=555-1234\n",
                             false};  // the files are copied before the tables' transaction

struct Outcome {
  bool killed = false;
  int exitCode = -1;
  QString output;
};

// Each table file of the working folder (the restore points aside) by its
// path, with a hash of every row of every table in it, read through SQLite
// as the next run reads it (a journal left by a kill is rolled back first).
using Tables = std::map<QString, QByteArray>;

class KillPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    q7sample::LayOutSampleData(Template(), Template() + QStringLiteral("/programa"));
    Use(kAccounting);
  }

  void Use(const Scenario &scenario) {
    arguments = scenario.arguments;
    QFile answers(dir.path() + QStringLiteral("/respuestas.ini"));
    ASSERT_TRUE(answers.open(QIODevice::WriteOnly | QIODevice::Truncate));
    answers.write(scenario.answers);
  }

  QString Template() const { return dir.path() + QStringLiteral("/modelo"); }
  QString Work() const { return dir.path() + QStringLiteral("/trabajo"); }

  void FreshWork() {
    std::filesystem::remove_all(Work().toStdString());
    std::filesystem::copy(Template().toStdString(), Work().toStdString(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
  }

  // The program in the working folder; killAt > 0 ends it before that step.
  Outcome Program(const QStringList &args, long killAt = 0, const QString &countFile = {}) const {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(Q7_KILLSHIM_FILE));
    if (killAt > 0) env.insert(QStringLiteral("Q7_KILL_AT"), QString::number(killAt));
    if (!countFile.isEmpty()) env.insert(QStringLiteral("Q7_KILL_COUNT"), countFile);
    // A killed run cannot remove its private runtime folder: keep those in
    // the test's own folder, not in the machine's /tmp.
    const QString temporary = dir.path() + QStringLiteral("/tmp");
    QDir().mkpath(temporary);
    env.insert(QStringLiteral("TMPDIR"), temporary);
    if (failFrom > 0) env.insert(QStringLiteral("Q7_FAIL_FROM"), QString::number(failFrom));
    if (!failMatch.isEmpty()) env.insert(QStringLiteral("Q7_FAIL_MATCH"), failMatch);
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(Work());
    program.start(QStringLiteral(Q7_PROGRAM_FILE), args);
    Outcome run;
    if (!program.waitForFinished(60000)) {
      program.kill();
      program.waitForFinished();
      ADD_FAILURE() << "the program did not end: " << args.join(u' ').toStdString();
      return run;
    }
    run.killed = program.exitStatus() == QProcess::CrashExit;
    run.exitCode = program.exitCode();
    run.output = QString::fromUtf8(program.readAllStandardOutput() + program.readAllStandardError());
    return run;
  }

  Outcome Save(long killAt = 0, const QString &countFile = {}) const {
    return Program(arguments + QStringList{QStringLiteral("--answers"), dir.path() + QStringLiteral("/respuestas.ini")},
                   killAt, countFile);
  }
  Outcome Undo(long killAt = 0, const QString &countFile = {}, bool force = false) const {
    QStringList args{QStringLiteral("--undo")};
    if (force) args << QStringLiteral("--force");
    return Program(args, killAt, countFile);
  }

  Tables Read() const {
    Tables tables;
    QDirIterator files(Work(), {QStringLiteral("*.dat")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString path = files.next();
      if (path.contains(QStringLiteral("/Respaldos/"))) continue;
      QCryptographicHash hash(QCryptographicHash::Sha256);
      try {
        q7::Connection connection(path);
        QStringList names;
        q7::Statement list(connection,
                           QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (list.Step()) names << list.ColumnText(0);
        for (const QString &name : names) {
          q7::Statement rows(connection, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
          hash.addData(name.toUtf8());
          while (rows.Step()) {
            for (int c = 0; c < rows.ColumnCount(); ++c) {
              hash.addData(QByteArray::number(rows.ColumnType(c)));
              hash.addData(rows.IsNull(c) ? QByteArray("<null>") : rows.ColumnBlob(c));
            }
          }
        }
      } catch (const q7::StoreError &e) {
        hash.addData(QByteArray("<no se puede leer> ") + e.what());
      }
      tables[QDir(Work()).relativeFilePath(path)] = hash.result();
    }
    return tables;
  }

  // The tables whose content differs from `expected` (gtest prints these
  // readably, where it would dump every hash).
  static QStringList Differing(const Tables &now, const Tables &expected) {
    std::set<QString> paths;
    for (const Tables *tables : {&now, &expected})
      for (const auto &entry : *tables) paths.insert(entry.first);
    QStringList differing;
    for (const QString &path : paths)
      if (At(now, path) != At(expected, path)) differing << path;
    return differing;
  }

  // The number of steps a run makes when nothing stops it.
  static long Steps(const QString &countFile) {
    QFile file(countFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLong() : 0;
  }

  // The kill points tried among `steps`: all of them when asked (or when
  // `all`), else about 25 spread over the run (the first and the last always
  // among them).
  static std::vector<long> Points(long steps, bool all = false) {
    std::vector<long> points;
    const bool every = all || qEnvironmentVariableIntValue("Q7_KILL_EVERY_POINT") == 1;
    const long stride = every ? 1 : std::max(1L, steps / 25);
    for (long n = 1; n <= steps; n += stride) points.push_back(n);
    if (points.back() != steps) points.push_back(steps);
    return points;
  }

  // Each table as it was before or as it was after, none with a third
  // content; when `together`, all of them from the same side.
  static QByteArray At(const Tables &tables, const QString &path) {
    const auto found = tables.find(path);
    return found == tables.end() ? QByteArray("<no existe>") : found->second;
  }

  static void ExpectOldOrNew(const Tables &now, const Tables &before, const Tables &after, bool together) {
    std::set<QString> paths;
    for (const Tables *tables : {&now, &before, &after})
      for (const auto &entry : *tables) paths.insert(entry.first);
    int fromAfter = 0, changed = 0;
    for (const QString &path : paths) {
      const QByteArray hash = At(now, path), old = At(before, path), fresh = At(after, path);
      changed += old != fresh;
      if (hash == fresh && old != fresh) ++fromAfter;
      EXPECT_TRUE(hash == old || hash == fresh) << path.toStdString() << " is neither as before nor as after";
    }
    if (together) {
      EXPECT_TRUE(fromAfter == 0 || fromAfter == changed) << fromAfter << " of " << changed;
    }
  }

  // `--undo` after whatever a killed run left: the tables as they were
  // before the run, then the save and its undo work again.
  void ExpectUndoAndSaveWork(const Tables &before, const Tables &after) {
    const Outcome listed = Program({QStringLiteral("--restore-points")});
    EXPECT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    Outcome undo = Undo();
    if (undo.exitCode == 3) undo = Undo(0, {}, true);  // the save had not recorded its end
    EXPECT_TRUE(undo.exitCode == 0 || (undo.exitCode == 2 && Read() == before)) << undo.output.toStdString();
    EXPECT_EQ(Differing(Read(), before), QStringList()) << "after --undo";
    const Outcome again = Save();
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_EQ(Differing(Read(), after), QStringList()) << "after the save";
    const Outcome undoAgain = Undo();
    EXPECT_EQ(undoAgain.exitCode, 0) << undoAgain.output.toStdString();
    EXPECT_EQ(Differing(Read(), before), QStringList()) << "after the second --undo";
  }

  QTemporaryDir dir;
  QStringList arguments;
  long failFrom = 0;  // > 0: every write, flush, rename or removal from this step on fails (a full disk)
  QString failMatch;  // with failFrom: only writes and flushes of open files whose path holds this fail
};

TEST_F(KillPoints, ADiskThatStaysFullEndsInTheErrorNeverInACrash) {
  for (const int code : {ENOSPC, EIO}) {
    SCOPED_TRACE(code == ENOSPC ? "ENOSPC" : "EIO");
    FreshWork();
    const Tables before = Read();
    const QString countFile = dir.path() + QStringLiteral("/pasos");
    ASSERT_EQ(Save(0, countFile).exitCode, 0);
    const Tables after = Read();
    const long steps = Steps(countFile);
    ASSERT_GT(steps, 0);
    for (const long from : Points(steps, true)) {
      SCOPED_TRACE("full from step " + std::to_string(from) + " of " + std::to_string(steps));
      FreshWork();
      failFrom = from;
      qputenv("Q7_FAIL_ERRNO", QByteArray::number(code));
      const Outcome run = Save();
      failFrom = 0;
      qunsetenv("Q7_FAIL_ERRNO");
      ASSERT_FALSE(run.killed) << "the program crashed: " << run.output.toStdString();
      EXPECT_FALSE(run.output.contains(QStringLiteral("terminate called"))) << run.output.toStdString();
      // Every table stays whole, and a file half written is a write that
      // failed: no cause may call a file "no table".
      EXPECT_FALSE(run.output.contains(QStringLiteral("no es una tabla"))) << run.output.toStdString();
      const Tables now = Read();
      if (run.exitCode != 0) {
        EXPECT_EQ(run.exitCode, 2) << run.output.toStdString();
        EXPECT_EQ(Differing(now, before), QStringList()) << run.output.toStdString();
        continue;
      }
      EXPECT_EQ(Differing(now, after), QStringList()) << "saved: " << run.output.toStdString();
      EXPECT_TRUE(run.output.contains(QStringLiteral("\"saved\":true"))) << run.output.toStdString();
      // A save that names its restore point is undone by the next --undo; one
      // that names none says it cannot be.
      if (run.output.contains(QStringLiteral("\"restorePoint\":null"))) {
        EXPECT_TRUE(run.output.contains(QStringLiteral("esta grabación no se puede deshacer")))
            << run.output.toStdString();
      } else {
        const Outcome undo = Undo();
        EXPECT_EQ(undo.exitCode, 0) << undo.output.toStdString();
        EXPECT_EQ(Differing(Read(), before), QStringList()) << "after --undo";
      }
    }
  }
}

// The replay's report of a run: the line of standard output that is JSON.
QJsonObject Report(const Outcome &run) {
  for (const QString &line : run.output.split(u'\n'))
    if (line.startsWith(u'{')) return QJsonDocument::fromJson(line.toUtf8()).object();
  return {};
}

// The disk full for the bytes of the installation's copies alone: each copy
// is refused (after its second try), the save of the tables goes on, and the
// report and its summary count every listed file as not copied for a full disk.
TEST_F(KillPoints, CopiesThatFindTheDiskFullAreCountedAsNotCopiedForAFullDisk) {
  Use(kInstallation);
  FreshWork();
  const Outcome whole = Save();
  ASSERT_EQ(whole.exitCode, 0) << whole.output.toStdString();
  const int listed =
      Report(whole).value(QStringLiteral("installation")).toObject().value(QStringLiteral("installed")).toInt();
  ASSERT_GT(listed, 0) << whole.output.toStdString();

  FreshWork();
  failFrom = 1;
  failMatch = QStringLiteral("/.q7copy-");  // a copy's temporary file, before it takes its name
  const Outcome run = Save();
  failFrom = 0;
  failMatch.clear();
  ASSERT_FALSE(run.killed) << run.output.toStdString();
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
  const QJsonObject report = Report(run);
  EXPECT_TRUE(report.value(QStringLiteral("saved")).toBool()) << run.output.toStdString();
  const QJsonObject installation = report.value(QStringLiteral("installation")).toObject();
  EXPECT_EQ(installation.value(QStringLiteral("installed")).toInt(), 0);
  const QJsonObject notCopied = installation.value(QStringLiteral("notCopied")).toObject();
  EXPECT_EQ(notCopied.value(QStringLiteral("diskFull")).toInt(), listed) << run.output.toStdString();
  for (const char *other : {"folderMissing", "readOnly", "other"})
    EXPECT_EQ(notCopied.value(QLatin1String(other)).toInt(), 0) << other;
  QStringList lines;
  for (const auto &item : report.value(QStringLiteral("summary")).toArray())
    lines << item.toObject().value(QStringLiteral("text")).toString();
  EXPECT_TRUE(
      lines.contains(QStringLiteral("No copiados: %1 (disco lleno); la lista, en q7Folder/LOGINSTALL.txt").arg(listed)))
      << lines.join(u'|').toStdString();
  // A refused copy leaves no part of itself behind.
  QDirIterator leftovers(Work(), {QStringLiteral(".q7copy-*")}, QDir::Files | QDir::Hidden,
                         QDirIterator::Subdirectories);
  EXPECT_FALSE(leftovers.hasNext()) << leftovers.next().toStdString();
}

TEST_F(KillPoints, ASaveKilledAtAnyWriteLeavesOldOrNewAndEverythingStillWorks) {
  for (const Scenario &scenario : {kAccounting, kInstallation}) {
    SCOPED_TRACE(scenario.name);
    Use(scenario);
    FreshWork();
    const Tables before = Read();
    const QString count = dir.path() + QStringLiteral("/pasos");
    const Outcome whole = Save(0, count);
    ASSERT_EQ(whole.exitCode, 0) << whole.output.toStdString();
    const Tables after = Read();
    ASSERT_NE(Differing(after, before), QStringList());
    const long steps = Steps(count);
    ASSERT_GT(steps, 10);

    for (const long n : Points(steps)) {
      SCOPED_TRACE("killed before step " + std::to_string(n) + " of " + std::to_string(steps));
      FreshWork();
      const Outcome killed = Save(n);
      ASSERT_TRUE(killed.killed) << killed.output.toStdString();
      ExpectOldOrNew(Read(), before, after, scenario.oneTransaction);
      ExpectUndoAndSaveWork(before, after);
      if (HasFailure()) return;
    }
  }
}

TEST_F(KillPoints, AnUndoKilledAtAnyWriteIsFinishedByTheNextUndo) {
  FreshWork();
  const Tables before = Read();
  ASSERT_EQ(Save().exitCode, 0);
  const Tables after = Read();
  const QString count = dir.path() + QStringLiteral("/pasos");
  ASSERT_EQ(Undo(0, count).exitCode, 0);
  ASSERT_EQ(Differing(Read(), before), QStringList());
  const long steps = Steps(count);
  ASSERT_GT(steps, 5);

  for (const long n : Points(steps)) {
    SCOPED_TRACE("undo killed before step " + std::to_string(n) + " of " + std::to_string(steps));
    FreshWork();
    ASSERT_EQ(Save().exitCode, 0);
    const Outcome killed = Undo(n);
    ASSERT_TRUE(killed.killed) << killed.output.toStdString();
    const Tables left = Read();
    ExpectOldOrNew(left, before, after, false);
    // An undo killed half-way leaves its journal, and the next one finishes
    // it. Without a journal the undo had either not begun (the save still
    // stands: the next one undoes it) or had ended (the next one takes the
    // undo back, as it would after any finished undo).
    const bool unfinished = QFile::exists(Work() + QStringLiteral("/q7Folder/Respaldos/deshacer-en-curso.json"));
    const bool ended = !unfinished && left == before;
    const Outcome finish = Undo();
    EXPECT_EQ(finish.exitCode, 0) << finish.output.toStdString();
    EXPECT_EQ(Differing(Read(), ended ? after : before), QStringList()) << "after the next --undo";
    if (ended) continue;
    const Outcome again = Save();
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_EQ(Differing(Read(), after), QStringList()) << "after the save";
    if (HasFailure()) break;
  }
}

}  // namespace
