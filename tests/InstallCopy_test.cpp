// Installation copy and log: list parsing, extension groups, copies with one
// retry, attributes afterwards, and the log records byte for byte.
#include "deploy/FileOps.h"
#include "deploy/InstallCopy.h"
#include "deploy/InstallPlan.h"
#include "store/sqlite/TableHandle.h"
#include "tools/SampleData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace q7;

namespace {

std::string Spaces(int n) { return std::string(size_t(n), ' '); }

// Windows-1252 bytes of the sizes part that every record A to D carries.
std::string Sizes(const std::string &installed, int o, const std::string &fresh, int w) {
  return " - Tama\xF1o Original " + installed + Spaces(o) + "Bytes - Tama\xF1o Nuevo " + fresh + Spaces(w) + "Bytes";
}

class InstallCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    QDir(Root()).mkpath(QStringLiteral("q7Folder/Colombia"));
    QDir(Root()).mkpath(QStringLiteral("DataSistema"));
  }

  QString Root() const { return m_dir.path(); }
  QString Country() const { return Root() + QStringLiteral("/q7Folder/Colombia/"); }
  QString At(const QString &relative) const { return Root() + u'/' + relative; }

  static void Write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
  }
  static QByteArray Read(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  void List(const QByteArray &bytes) { Write(At(QStringLiteral("q7Folder/Install.txt")), bytes); }
  void Source(const QString &name, int size) { Write(Country() + name, QByteArray(size, 'x')); }

  // The log's lines without their CR LF, as byte strings gtest prints readably.
  std::vector<std::string> LogLines() const {
    const QByteArray log = Read(At(QStringLiteral("q7Folder/LOGINSTALL.txt")));
    if (log.isEmpty()) return {};
    EXPECT_TRUE(log.endsWith("\r\n"));
    QList<QByteArray> lines = log.split('\n');
    lines.removeLast();
    std::vector<std::string> result;
    for (QByteArray &line : lines) {
      EXPECT_TRUE(line.endsWith('\r'));
      line.chop(1);
      result.push_back(line.toStdString());
    }
    return result;
  }

  static bool OwnerWritable(const QString &path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IWUSR) != 0;
  }

  InstallCopyResult Run(bool log = true, const InstallProgress &progress = {}) {
    return CopyInstallationFiles(Root(), Country(), log, progress);
  }

  QTemporaryDir m_dir;
};

}  // namespace

TEST(InstallLogRecordTest, WorkedExampleIs136Characters) {
  const QString record = InstallLogRecord('A', 1, QStringLiteral("C:\\DATOS\\CUENTAS.DAT"), 1024, 2048);
  const QString expected = QStringLiteral("1") + QString(3, u' ') + QStringLiteral("COPIADO EN ") + QString(5, u' ') +
                           QStringLiteral("[ C:\\DATOS\\CUENTAS.DAT ] ") + QString(25, u' ') +
                           QStringLiteral(" - Tamaño Original 1024") + QString(6, u' ') +
                           QStringLiteral("Bytes - Tamaño Nuevo 2048") + QString(6, u' ') + QStringLiteral("Bytes ");
  EXPECT_EQ(record, expected);
  EXPECT_EQ(record.size(), 136);
}

TEST(InstallLogRecordTest, ColumnsAndFills) {
  struct Case {
    const char *name;
    char kind;
    qint64 n;
    QString path;
    QString expected;
  };
  const QString p20 = QStringLiteral("C:\\DATOS\\CUENTAS.DAT");
  const QString p50(50, u'x');
  const QString sizes = QStringLiteral(" - Tamaño Original 0") + QString(9, u' ') +
                        QStringLiteral("Bytes - Tamaño Nuevo -5") + QString(8, u' ') + QStringLiteral("Bytes");
  const Case cases[] = {
      {"B", 'B', 12, p20,
       QStringLiteral("12  NO COPIADO EN  ") + QStringLiteral(" [ ") + p20 + QStringLiteral(" ]") + QString(25, u' ') +
           u' ' + sizes},
      {"C", 'C', 123, p20,
       QStringLiteral("123 2 COPIADO EN   ") + QStringLiteral(" [ ") + p20 + QStringLiteral("] ") + QString(25, u' ') +
           u' ' + sizes + QStringLiteral(" - READONLY")},
      {"D with n of five digits", 'D', 12345, p20,
       QStringLiteral("12345 2 NO COPIADO EN   ") + QStringLiteral(" [ ") + p20 + QStringLiteral(" ]") +
           QString(25, u' ') + u' ' + sizes + QStringLiteral(" - READONLY")},
      {"A with a long path keeps one space", 'A', 7, p50,
       QStringLiteral("7   COPIADO EN      [ ") + p50 + QStringLiteral(" ]  ") + sizes + u' '},
      {"E is not padded", 'E', 3, p20, QStringLiteral("3  ERROR [") + p20 + QStringLiteral(" ]")},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(InstallLogRecord(c.kind, c.n, c.path, 0, -5), c.expected) << c.name;
  }
  // Short paths and n below 1000: the sizes start after column 70 (73 in D).
  EXPECT_EQ(InstallLogRecord('A', 999, p20, 0, 0).indexOf(QStringLiteral(" - Tama")), 70);
  EXPECT_EQ(InstallLogRecord('B', 1, QStringLiteral("X"), 0, 0).indexOf(QStringLiteral(" - Tama")), 70);
  EXPECT_EQ(InstallLogRecord('C', 1, QString(44, u'p'), 0, 0).indexOf(QStringLiteral(" - Tama")), 70);
  EXPECT_EQ(InstallLogRecord('D', 1, p20, 0, 0).indexOf(QStringLiteral(" - Tama")), 73);
}

TEST(InstallLineTest, SplitsLikeTheList) {
  struct Case {
    const char *line;
    const char *fileName, *folder, *base, *extension;
  };
  const Case cases[] = {
      {"CUENTAS.idx,DataSistema\\,x,y", "CUENTAS.idx", "DataSistema\\", "CUENTAS", ".IDX"},
      {"cuentas.dat,DataSistema\\", "cuentas.dat", "", "cuentas", ".DAT"},
      {"sin coma", "", "", "", ""},
      {"leeme,C:\\ con espacio \\,", "leeme", "C:\\ con espacio \\", "", "LEEME"},
      {"a.b.c,,", "a.b.c", "", "a", ".B.C"},
      {"Año.dat,d\\,", "Año.dat", "d\\", "Año", ".DAT"},  // only ASCII letters change case
  };
  for (const Case &c : cases) {
    const InstallLine parts = SplitInstallLine(QString::fromUtf8(c.line));
    EXPECT_EQ(parts.fileName, QString::fromUtf8(c.fileName)) << c.line;
    EXPECT_EQ(parts.destinationFolder, QString::fromUtf8(c.folder)) << c.line;
    EXPECT_EQ(parts.baseName, QString::fromUtf8(c.base)) << c.line;
    EXPECT_EQ(parts.extension, QString::fromUtf8(c.extension)) << c.line;
  }
  EXPECT_EQ(MemberExtensions(QStringLiteral(".BLB")), (QStringList{".DAT", ".IDX", ".BLB"}));
  EXPECT_EQ(MemberExtensions(QStringLiteral(".BAK")), (QStringList{".SPR", ".BAK", ".PFG"}));
  EXPECT_EQ(MemberExtensions(QStringLiteral(".TXT")), (QStringList{".TXT"}));
}

TEST_F(InstallCopyTest, GroupLineCopiesPresentMembersAndLogsThem) {
  Source(QStringLiteral("CUENTAS.DAT"), 2048);
  Source(QStringLiteral("cuentas.blb"), 10);  // small letters in the country folder
  Write(At(QStringLiteral("DataSistema/CUENTAS.DAT")), QByteArray(1024, 'o'));
  List("CUENTAS.IDX,DataSistema\\,\r\n");

  const InstallCopyResult result = Run();

  EXPECT_EQ(result.filesFound, 2);
  EXPECT_EQ(Read(At(QStringLiteral("DataSistema/CUENTAS.DAT"))), QByteArray(2048, 'x'));
  EXPECT_EQ(Read(At(QStringLiteral("DataSistema/CUENTAS.BLB"))), QByteArray(10, 'x'));
  EXPECT_FALSE(QFile::exists(At(QStringLiteral("DataSistema/CUENTAS.IDX"))));
  const std::vector<std::string> expected{
      "1   COPIADO EN      [ DataSistema\\CUENTAS.DAT ] " + Spaces(22) + Sizes("1024", 6, "2048", 6) + " ",
      "2   COPIADO EN      [ DataSistema\\CUENTAS.BLB ] " + Spaces(22) + Sizes("0", 9, "10", 8) + " ",
  };
  EXPECT_EQ(LogLines(), expected);
}

TEST_F(InstallCopyTest, CountsOnlyFilesFoundAcrossLines) {
  for (const char *name : {"UNO.DAT", "DOS.DAT", "TRES.DAT"}) Source(QString::fromLatin1(name), 1);
  Source(QStringLiteral("X.spr"), 3);
  Source(QStringLiteral("X.PFG"), 4);
  List(
      "UNO.IDX,DataSistema\\,\r\n\r\nDOS.BLB,DataSistema\\,\r\nTRES.DAT,DataSistema\\,\r\n"
      "X.bak,DataSistema\\,\r\n");

  const InstallCopyResult result = Run();

  ASSERT_EQ(result.entries.size(), 5);
  const char *destinations[] = {"DataSistema\\UNO.DAT", "DataSistema\\DOS.DAT", "DataSistema\\TRES.DAT",
                                "DataSistema\\X.SPR", "DataSistema\\X.PFG"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(result.entries[i].number, i + 1);
    EXPECT_EQ(result.entries[i].destinationPath, QString::fromLatin1(destinations[i]));
  }
  EXPECT_TRUE(QFile::exists(At(QStringLiteral("DataSistema/X.SPR"))));
  EXPECT_TRUE(QFile::exists(At(QStringLiteral("DataSistema/X.PFG"))));
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(lines[i].starts_with(std::to_string(i + 1) + Spaces(3))) << i;
}

TEST_F(InstallCopyTest, ReadOnlyDestinationIsCopiedOnSecondTryAndLeftReadOnly) {
  Source(QStringLiteral("PLAN.DAT"), 300);
  const QString destination = At(QStringLiteral("DataSistema/PLAN.DAT"));
  Write(destination, QByteArray(200, 'o'));
  SetFileReadOnly(destination);
  List("PLAN.DAT,DataSistema\\,\r\n");

  Run();

  const std::vector<std::string> expected{
      "1   NO COPIADO EN   [ DataSistema\\PLAN.DAT ]" + Spaces(25) + " " + Sizes("0", 9, "300", 7),
      "1   2 COPIADO EN    [ DataSistema\\PLAN.DAT] " + Spaces(25) + " " + Sizes("200", 7, "300", 7) + " - READONLY",
  };
  EXPECT_EQ(LogLines(), expected);
  EXPECT_EQ(Read(destination), QByteArray(300, 'x'));
  EXPECT_FALSE(OwnerWritable(destination));
  EXPECT_FALSE(OwnerWritable(Country() + QStringLiteral("PLAN.DAT")));
}

TEST_F(InstallCopyTest, MissingDestinationFolderFailsTwiceAndSourceEndsReadOnly) {
  Source(QStringLiteral("PLAN.DAT"), 5);
  List("PLAN.DAT,NoHay\\,\r\n");

  const InstallCopyResult result = Run();

  ASSERT_EQ(result.entries.size(), 1);
  EXPECT_FALSE(result.entries[0].copiedFirst);
  EXPECT_FALSE(result.entries[0].copiedSecond);
  const std::vector<std::string> expected{
      "1   NO COPIADO EN   [ NoHay\\PLAN.DAT ]" + Spaces(31) + " " + Sizes("0", 9, "5", 9),
      "1   2 NO COPIADO EN    [ NoHay\\PLAN.DAT ]" + Spaces(31) + " " + Sizes("0", 9, "5", 9) + " - READONLY",
  };
  EXPECT_EQ(LogLines(), expected);
  EXPECT_FALSE(OwnerWritable(Country() + QStringLiteral("PLAN.DAT")));
  EXPECT_FALSE(QDir(At(QStringLiteral("NoHay"))).exists());
}

// A later line reads the source as the retry of an earlier one left it
// (read-only): it is not measured, and its copy takes its mode as it is then.
// So it goes too when the copy takes the sources the plan looked at.
TEST_F(InstallCopyTest, ALaterLineSeesTheSourceAsTheRetryLeftIt) {
  std::vector<std::vector<std::string>> logs;
  for (const bool planned : {false, true}) {
    SCOPED_TRACE(planned ? "with the plan's lookup" : "with a lookup of its own");
    ClearFileAttributes(Country() + QStringLiteral("PLAN.DAT"));
    Source(QStringLiteral("PLAN.DAT"), 5);
    QFile::remove(At(QStringLiteral("DataSistema/PLAN.DAT")));
    List("PLAN.DAT,NoHay\\,\r\nPLAN.DAT,DataSistema\\,\r\n");
    const InstallPlan plan = PlanInstallation(Root(), QStringLiteral("Colombia"), true);

    const InstallCopyResult result =
        CopyInstallationFiles(Root(), Country(), true, {}, planned ? plan.index.get() : nullptr);

    ASSERT_EQ(result.entries.size(), 2);
    EXPECT_TRUE(result.entries[1].copiedFirst);
    EXPECT_EQ(result.entries[1].newSize, 0);
    EXPECT_FALSE(OwnerWritable(At(QStringLiteral("DataSistema/PLAN.DAT"))));
    logs.push_back(LogLines());
  }
  EXPECT_EQ(logs[0], logs[1]);
}

TEST_F(InstallCopyTest, WithoutLogNothingIsMeasuredOrLoggedButAttributesAreSet) {
  Source(QStringLiteral("PLAN.DAT"), 7);
  const QString destination = At(QStringLiteral("DataSistema/PLAN.DAT"));
  Write(destination, "old");
  SetFileReadOnly(destination);
  Write(At(QStringLiteral("q7Folder/LOGINSTALL.txt")), "previous log");
  List("PLAN.DAT,DataSistema\\,\r\n");

  const InstallCopyResult result = Run(false);

  EXPECT_FALSE(result.logWritten);
  EXPECT_EQ(Read(At(QStringLiteral("q7Folder/LOGINSTALL.txt"))), QByteArray("previous log"));
  ASSERT_EQ(result.entries.size(), 1);
  EXPECT_EQ(result.entries[0].newSize, 0);
  EXPECT_TRUE(result.entries[0].copiedSecond);
  EXPECT_EQ(Read(destination), QByteArray(7, 'x'));
  EXPECT_FALSE(OwnerWritable(destination));
  EXPECT_FALSE(OwnerWritable(Country() + QStringLiteral("PLAN.DAT")));
}

TEST_F(InstallCopyTest, EmptyListLeavesAnEmptyLog) {
  Write(At(QStringLiteral("q7Folder/LOGINSTALL.txt")), "previous log");
  List("");
  EXPECT_EQ(Run().filesFound, 0);
  EXPECT_EQ(Read(At(QStringLiteral("q7Folder/LOGINSTALL.txt"))), QByteArray());
}

TEST_F(InstallCopyTest, MissingListIsAnErrorAndCreatesNoLog) {
  EXPECT_THROW(Run(), InstallCopyError);
  EXPECT_FALSE(QFile::exists(At(QStringLiteral("q7Folder/LOGINSTALL.txt"))));
}

TEST_F(InstallCopyTest, ReadOnlyLogCannotBeCreated) {
  List("");
  const QString log = At(QStringLiteral("q7Folder/LOGINSTALL.txt"));
  Write(log, "kept");
  SetFileReadOnly(log);
  EXPECT_THROW(Run(), InstallCopyError);
  EXPECT_EQ(Read(log), QByteArray("kept"));
}

TEST_F(InstallCopyTest, OddLinesAreWorkedThroughWithoutStopping) {
  Source(QStringLiteral("UNO.DAT"), 1);
  Source(QStringLiteral("leeme"), 2);
  Source(QStringLiteral("FIN.TXT"), 3);
  QByteArray list;
  list += "UNO.DAT\r\n";                                       // no comma: nothing
  list += "UNO.DAT,DataSistema\\\r\n";                         // one comma: into the working folder
  list += "\r\n\r\n";                                          // empty lines
  list += "leeme,DataSistema\\,\r\n";                          // no dot: the whole name in capitals
  list += "sindot,DataSistema\\,\r\n";                         // no such file
  list += QByteArray("\x81\x00\xff\x1a.DAT,\x90\\,\r\n", 14);  // any byte value
  list += QByteArray(5000, 'L') + ".DAT,DataSistema\\,\r\n";   // very long name
  list += "UNO.DAT," + QByteArray(5000, 'F') + "\\,\r\n";      // very long folder
  list += "FIN.TXT,DataSistema\\,";                            // last line without line end
  List(list);

  const InstallCopyResult result = Run();

  ASSERT_EQ(result.entries.size(), 4);
  EXPECT_EQ(result.entries[0].destinationPath, QStringLiteral("UNO.DAT"));
  EXPECT_EQ(result.entries[1].destinationPath, QStringLiteral("DataSistema\\LEEME"));
  EXPECT_FALSE(result.entries[2].copiedFirst || result.entries[2].copiedSecond);
  EXPECT_EQ(result.entries[3].destinationPath, QStringLiteral("DataSistema\\FIN.TXT"));
  EXPECT_TRUE(QFile::exists(At(QStringLiteral("UNO.DAT"))));
  EXPECT_EQ(Read(At(QStringLiteral("DataSistema/LEEME"))), QByteArray(2, 'x'));
  EXPECT_EQ(Read(At(QStringLiteral("DataSistema/FIN.TXT"))), QByteArray(3, 'x'));
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[2].starts_with("3   NO COPIADO EN   [ FFF"));
  EXPECT_TRUE(lines[3].ends_with("UNO.DAT ]" + Spaces(2) + Sizes("0", 9, "1", 9) + " - READONLY"));
  EXPECT_TRUE(lines[4].starts_with("4   COPIADO EN"));
}

TEST_F(InstallCopyTest, ExistingDestinationIsMatchedWithoutCaseAndKeepsItsName) {
  Source(QStringLiteral("Plan.dat"), 4);
  Write(At(QStringLiteral("DataSistema/plan.DAT")), "old");
  List("PLAN.DAT,datasistema\\,\r\n");

  Run();

  EXPECT_EQ(Read(At(QStringLiteral("DataSistema/plan.DAT"))), QByteArray(4, 'x'));
  EXPECT_EQ(QDir(At(QStringLiteral("DataSistema"))).entryList(QDir::Files), QStringList{"plan.DAT"});
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("1   COPIADO EN      [ datasistema\\PLAN.DAT ]"));
}

TEST_F(InstallCopyTest, TableWithPendingJournalIsNotReplaced) {
  Source(QStringLiteral("PLAN.DAT"), 4);
  const QString destination = At(QStringLiteral("DataSistema/PLAN.DAT"));
  Write(destination, "old");
  Write(destination + QStringLiteral("-journal"), "pending");
  List("PLAN.DAT,DataSistema\\,\r\n");

  const InstallCopyResult result = Run(false);

  ASSERT_EQ(result.entries.size(), 1);
  EXPECT_FALSE(result.entries[0].copiedSecond);
  EXPECT_EQ(Read(destination), QByteArray("old"));
}

TEST_F(InstallCopyTest, DeployCountryFilesNeedsTheCountryFolder) {
  Source(QStringLiteral("UNO.DAT"), 1);
  List("UNO.DAT,DataSistema\\,\r\n");
  EXPECT_FALSE(DeployCountryFiles(Root(), QStringLiteral("Aruba"), true).has_value());
  EXPECT_FALSE(QFile::exists(At(QStringLiteral("q7Folder/LOGINSTALL.txt"))));
  const auto result = DeployCountryFiles(Root(), QStringLiteral("colombia"), false);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->filesFound, 1);
}

TEST_F(InstallCopyTest, MeasureFileSizesStopsAtTheFirstFileItCannotOpen) {
  Source(QStringLiteral("S.DAT"), 11);
  const QString destination = At(QStringLiteral("D.DAT"));
  struct Case {
    const char *name;
    bool sourceThere, destinationThere, destinationReadOnly;
    qint64 installed, fresh;
    bool throws;
  };
  const Case cases[] = {
      {"both measured", true, true, false, 22, 11, false},
      {"source missing leaves both", false, true, false, -1, -1, true},
      {"destination missing leaves installed", true, false, false, -1, 11, true},
      {"read-only destination leaves installed", true, true, true, -1, 11, true},
  };
  for (const Case &c : cases) {
    QFile::remove(destination);
    if (c.destinationThere) Write(destination, QByteArray(22, 'd'));
    if (c.destinationReadOnly) SetFileReadOnly(destination);
    const QString source = Country() + (c.sourceThere ? QStringLiteral("S.DAT") : QStringLiteral("NO.DAT"));
    qint64 installed = -1, fresh = -1;
    bool threw = false;
    try {
      MeasureFileSizes(installed, fresh, destination, source);
    } catch (const std::exception &) {
      threw = true;
    }
    EXPECT_EQ(threw, c.throws) << c.name;
    EXPECT_EQ(installed, c.installed) << c.name;
    EXPECT_EQ(fresh, c.fresh) << c.name;
  }
  // Lengths beyond 32 bits are shown as they are (a sparse file takes no room).
  const QString big = At(QStringLiteral("BIG.DAT"));
  QFile file(big);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_TRUE(file.resize(qint64(5) << 30));
  file.close();
  qint64 installed = 0, fresh = 0;
  MeasureFileSizes(installed, fresh, big, big);
  EXPECT_EQ(fresh, qint64(5) << 30);
}

// On the sample layout: the country's files reach their folders, and a table
// the program holds open is not replaced.
TEST(InstallCopySampleTest, DeploysCountryFilesAndLeavesAnOpenTableAlone) {
  QTemporaryDir work, program;
  q7sample::LayOutSampleData(work.path(), program.path());
  const QString root = work.path() + u'/';

  const auto result = DeployCountryFiles(work.path(), QStringLiteral("Colombia"), true);
  ASSERT_TRUE(result.has_value());
  QStringList destinations;
  for (const InstallCopyEntry &entry : result->entries) {
    EXPECT_TRUE(entry.copiedFirst) << entry.destinationPath.toStdString();
    destinations << entry.destinationPath;
  }
  EXPECT_EQ(destinations,
            (QStringList{"DataSistema\\CUENTAS.DAT", "Reportes\\BALANCE.SPR", "Reportes\\BALANCE.PFG", "LEEME.TXT"}));
  TableHandle accounts;
  accounts.SetFolder(root + QStringLiteral("DataSistema"));
  accounts.SetTableName(QStringLiteral("CUENTAS"));
  ASSERT_NO_THROW(accounts.Open());
  EXPECT_EQ(accounts.AsText(QStringLiteral("NOMBRE")), QStringLiteral("Caja"));
  accounts.Close();

  // The accounting company table stays open for a whole accounting run.
  TableHandle companies;
  companies.SetFolder(root + QStringLiteral("DataSistema"));
  companies.SetTableName(QStringLiteral("q7CEmpresas.dat"));
  companies.Open();
  QFile list(root + QStringLiteral("q7Folder/Install.txt"));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
  list.write("q7CEmpresas.dat,DataSistema\\,\r\n");
  list.close();

  const auto refused = DeployCountryFiles(work.path(), QStringLiteral("Colombia"), true);
  ASSERT_TRUE(refused.has_value());
  ASSERT_EQ(refused->entries.size(), 1);
  EXPECT_FALSE(refused->entries[0].copiedFirst);
  EXPECT_FALSE(refused->entries[0].copiedSecond);
  EXPECT_EQ(refused->entries[0].installedSize, 0);
  ASSERT_TRUE(companies.FindKey(QStringLiteral("DEMO")));
  EXPECT_EQ(companies.AsText(QStringLiteral("NOMBRE")), QStringLiteral("Empresa de Demostración, C.A."));
}

namespace {

// What a file system tree holds: every entry with its mode, size and
// modification time, and each file with its access time, so that a file read
// shows on a relatime mount. Contents are not read, which would change it.
std::map<std::string, std::string> Snapshot(const QString &root) {
  std::map<std::string, std::string> entries;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat st;
    ::lstat(QFile::encodeName(path).constData(), &st);
    std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " +
                        std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode))
      state += " " + std::to_string(st.st_atim.tv_sec) + "." + std::to_string(st.st_atim.tv_nsec);
    entries[path.mid(root.size()).toStdString()] = state;
  }
  return entries;
}

// A working folder that is not the top of the temporary folder, with files
// beside it and in it that no list line may reach.
class HostileListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_top.isValid());
    m_work = m_top.path() + QStringLiteral("/fuera/trabajo");
    QDir(m_work).mkpath(QStringLiteral("q7Folder/Colombia/sub"));
    for (const QString &secret :
         {m_top.path() + QStringLiteral("/fuera/secret.txt"), m_work + QStringLiteral("/secret.txt")}) {
      Write(secret, "secreto");
      // An access time older than the change makes any later read show.
      const int fd = ::open(QFile::encodeName(secret).constData(), O_RDONLY);
      struct timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
      ::futimens(fd, times);
      ::close(fd);
    }
    Write(Country() + QStringLiteral("sub/dentro.txt"), "dentro");
    Write(Country() + QStringLiteral("UNO.DAT"), "uno");
  }

  QString Country() const { return m_work + QStringLiteral("/q7Folder/Colombia/"); }
  static void Write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
  }
  QByteArray Log() const {
    QFile file(m_work + QStringLiteral("/q7Folder/LOGINSTALL.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  QTemporaryDir m_top;
  QString m_work;
};

}  // namespace

// A list name that steps out of the country folder is refused with record E:
// nothing outside the country folder is read, copied, written or has its
// attributes changed, whether the destination folder exists or not.
TEST_F(HostileListTest, NamesLeavingTheCountryFolderAreRefused) {
  struct Case {
    const char *line;
    bool destinationThere;
    const char *logged;  // the path of record E
  };
  const Case cases[] = {
      {"x/../../../../secret.txt,Destino/,", false, "Destino/x/../../../../SECRET.TXT"},
      {"x/../../../../secret.txt,Destino/,", true, "Destino/x/../../../../SECRET.TXT"},
      {"..\\..\\..\\secret.txt,Destino\\,", false, "Destino\\..\\..\\..\\SECRET.TXT"},
      {"secret.x/../../../secret.txt,Destino/,", false, "Destino/secret.X/../../../SECRET.TXT"},
      {"sub/dentro.txt,Destino/,", true, "Destino/sub/dentro.TXT"},
      {"enlace.txt,Destino/,", true, "Destino/enlace.TXT"},  // a link to a file outside
  };
  for (const Case &c : cases) {
    QDir(m_work).removeRecursively();
    SetUp();
    ASSERT_TRUE(
        QFile::link(m_top.path() + QStringLiteral("/fuera/secret.txt"), Country() + QStringLiteral("enlace.txt")));
    if (c.destinationThere) QDir(m_work).mkdir(QStringLiteral("Destino"));
    Write(m_work + QStringLiteral("/q7Folder/Install.txt"), QByteArray(c.line) + "\r\nUNO.DAT,Destino\\,\r\n");
    Write(m_work + QStringLiteral("/q7Folder/LOGINSTALL.txt"), "");
    const auto before = Snapshot(m_top.path());

    const InstallCopyResult result = CopyInstallationFiles(m_work, Country(), true);

    EXPECT_EQ(result.lineErrors, QStringList{QString::fromLatin1(c.line)}) << c.line;
    EXPECT_EQ(result.entries.size(), 1) << c.line;
    // Only the list and the log, and the files of the next line, change or
    // are read.
    auto after = Snapshot(m_top.path());
    auto expected = before;
    for (const char *path : {"/fuera/trabajo/q7Folder/Install.txt", "/fuera/trabajo/q7Folder/LOGINSTALL.txt",
                             "/fuera/trabajo/q7Folder/Colombia/UNO.DAT"}) {
      after.erase(path);
      expected.erase(path);
    }
    if (c.destinationThere) {
      ASSERT_TRUE(after.count("/fuera/trabajo/Destino/UNO.DAT")) << c.line;
      after.erase("/fuera/trabajo/Destino/UNO.DAT");
      after.erase("/fuera/trabajo/Destino");
      expected.erase("/fuera/trabajo/Destino");
    }
    EXPECT_EQ(after, expected) << c.line;
    const QByteArray log = Log();
    EXPECT_TRUE(log.startsWith(QByteArray("0  ERROR [") + c.logged + " ]\r\n1   ")) << c.line << "\n"
                                                                                    << log.toStdString();
  }
}

// The log being written is never a copy destination, however its name is
// spelled: the line gets records B and D with the sizes as measured, the log
// keeps every record and stays writable.
TEST_F(InstallCopyTest, LogIsNeverACopyDestination) {
  struct Case {
    const char *line;
    const char *path;  // as the records show it
  };
  const Case cases[] = {
      {"LOGINSTALL.txt,q7Folder\\,", "q7Folder\\LOGINSTALL.TXT"},
      {"loginstall.txt,Q7FOLDER/,", "Q7FOLDER/loginstall.TXT"},
      {"LOGINSTALL.txt,DataSistema\\..\\q7folder\\,", "DataSistema\\..\\q7folder\\LOGINSTALL.TXT"},
  };
  Source(QStringLiteral("LOGINSTALL.txt"), 5);
  Source(QStringLiteral("UNO.DAT"), 1);
  Source(QStringLiteral("DOS.DAT"), 2);
  for (const Case &c : cases) {
    ClearFileAttributes(Country() + QStringLiteral("LOGINSTALL.txt"));
    List("UNO.DAT,DataSistema\\,\r\n" + QByteArray(c.line) + "\r\nDOS.DAT,DataSistema\\,\r\n");

    const InstallCopyResult result = Run();

    ASSERT_EQ(result.entries.size(), 3) << c.line;
    EXPECT_FALSE(result.entries[1].copiedFirst || result.entries[1].copiedSecond) << c.line;
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 4u) << c.line;
    // Each measurement finds the log as long as the records written so far.
    const std::string first = std::to_string(lines[0].size() + 2);
    const std::string second = std::to_string(lines[0].size() + lines[1].size() + 4);
    const std::string path = c.path;
    const int g = 45 - int(path.size());
    EXPECT_EQ(lines[1], "2   NO COPIADO EN   [ " + path + " ]" + Spaces(g) + " " + Sizes(first, 7, "5", 9)) << c.line;
    EXPECT_EQ(lines[2],
              "2   2 NO COPIADO EN    [ " + path + " ]" + Spaces(g) + " " + Sizes(second, 7, "5", 9) + " - READONLY")
        << c.line;
    EXPECT_TRUE(lines[3].starts_with("3   COPIADO EN      [ DataSistema\\DOS.DAT ]")) << c.line;
    EXPECT_TRUE(OwnerWritable(At(QStringLiteral("q7Folder/LOGINSTALL.txt")))) << c.line;
  }
}

// A folder whose owner write bit is clear takes no copy, for root as for
// anyone: both tries are refused, nothing is created, replaced or left behind
// in it.
TEST_F(InstallCopyTest, ReadOnlyFolderTakesNoCopy) {
  struct Case {
    const char *name;
    bool destinationThere;
    const char *installed;  // as measured
    int o;
  };
  const Case cases[] = {
      {"new file", false, "0", 9},
      {"existing file", true, "3", 9},
  };
  Source(QStringLiteral("PLAN.DAT"), 5);
  List("PLAN.DAT,Cerrada\\,\r\n");
  const QString folder = At(QStringLiteral("Cerrada"));
  for (const Case &c : cases) {
    QDir(folder).removeRecursively();
    QDir(Root()).mkdir(QStringLiteral("Cerrada"));
    if (c.destinationThere) Write(folder + QStringLiteral("/PLAN.DAT"), "old");
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    ClearFileAttributes(Country() + QStringLiteral("PLAN.DAT"));
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const InstallCopyResult result = Run();

    ASSERT_EQ(result.entries.size(), 1) << c.name;
    EXPECT_FALSE(result.entries[0].copiedFirst || result.entries[0].copiedSecond) << c.name;
    const std::vector<std::string> expected{
        "1   NO COPIADO EN   [ Cerrada\\PLAN.DAT ]" + Spaces(29) + " " + Sizes(c.installed, c.o, "5", 9),
        "1   2 NO COPIADO EN    [ Cerrada\\PLAN.DAT ]" + Spaces(29) + " " + Sizes(c.installed, c.o, "5", 9) +
            " - READONLY",
    };
    EXPECT_EQ(LogLines(), expected) << c.name;
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries) << c.name;
    if (c.destinationThere) {
      EXPECT_EQ(Read(folder + QStringLiteral("/PLAN.DAT")), QByteArray("old")) << c.name;
    }
    EXPECT_FALSE(OwnerWritable(Country() + QStringLiteral("PLAN.DAT"))) << c.name;
    ::chmod(QFile::encodeName(folder).constData(), 0755);
  }
}

TEST_F(InstallCopyTest, ReadOnlyFolderTakesNoLog) {
  Source(QStringLiteral("UNO.DAT"), 1);
  List("UNO.DAT,DataSistema\\,\r\n");
  const QString log = At(QStringLiteral("q7Folder/LOGINSTALL.txt"));
  Write(log, "kept");
  const QByteArray folder = QFile::encodeName(At(QStringLiteral("q7Folder")));
  ::chmod(folder.constData(), 0555);
  EXPECT_THROW(Run(), InstallCopyError);
  ::chmod(folder.constData(), 0755);
  EXPECT_EQ(Read(log), QByteArray("kept"));
  EXPECT_FALSE(QFile::exists(At(QStringLiteral("DataSistema/UNO.DAT"))));
}

// A name the deployment itself created is found by a later line that spells
// it in another case, and keeps the name it was created with.
TEST_F(InstallCopyTest, FileCreatedByTheDeploymentIsMatchedWithoutCase) {
  Source(QStringLiteral("Plan.dat"), 4);
  Write(At(QStringLiteral("DataSistema/Otro.DAT")), "other");
  List("Plan.DAT,DataSistema\\,\r\nPLAN.dat,datasistema/,\r\nplan.DAT,DATASISTEMA\\,\r\n");

  const InstallCopyResult result = Run();

  ASSERT_EQ(result.entries.size(), 3);
  for (const InstallCopyEntry &entry : result.entries) EXPECT_TRUE(entry.copiedFirst);
  EXPECT_EQ(QDir(At(QStringLiteral("DataSistema"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{"Otro.DAT", "Plan.DAT"}));
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 3u);
  // The second and third copies replace the first: its size is measured.
  EXPECT_TRUE(lines[1].starts_with("2   COPIADO EN      [ datasistema/PLAN.DAT ] ")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(Sizes("4", 9, "4", 9) + " ")) << lines[1];
  EXPECT_TRUE(lines[2].ends_with(Sizes("4", 9, "4", 9) + " ")) << lines[2];
}

// A table this program holds open is in use: the refused copy changes
// neither its attributes nor its content.
TEST(InstallCopySampleTest, RefusedOpenTableIsNotMadeReadOnly) {
  QTemporaryDir work, program;
  q7sample::LayOutSampleData(work.path(), program.path());
  const QString table = work.path() + QStringLiteral("/DataSistema/q7CEmpresas.dat");
  TableHandle companies;
  companies.SetFolder(work.path() + QStringLiteral("/DataSistema"));
  companies.SetTableName(QStringLiteral("q7CEmpresas.dat"));
  companies.Open();
  QFile list(work.path() + QStringLiteral("/q7Folder/Install.txt"));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
  list.write("q7CEmpresas.dat,DataSistema\\,\r\n");
  list.close();

  const auto result = DeployCountryFiles(work.path(), QStringLiteral("Colombia"), false);

  ASSERT_TRUE(result.has_value());
  ASSERT_EQ(result->entries.size(), 1);
  EXPECT_FALSE(result->entries[0].copiedSecond);
  EXPECT_FALSE(IsReadOnlyFile(table));
  ASSERT_TRUE(companies.FindKey(QStringLiteral("DEMO")));
}

// Progress: files worked through of the files the list finds, from none to
// all; an exception of the callback leaves the deployment.
TEST_F(InstallCopyTest, ReportsProgressOfTheFilesFound) {
  Source(QStringLiteral("UNO.DAT"), 1);
  Source(QStringLiteral("UNO.BLB"), 1);
  Source(QStringLiteral("DOS.TXT"), 1);
  List(
      "UNO.IDX,DataSistema\\,\r\n../UNO.DAT,DataSistema\\,\r\nNADA.TXT,DataSistema\\,\r\n"
      "DOS.TXT,NoHay\\,\r\n");

  std::vector<std::pair<qint64, qint64>> calls;
  Run(true, [&](qint64 done, qint64 listed) { calls.emplace_back(done, listed); });
  const std::vector<std::pair<qint64, qint64>> expected{{0, 3}, {1, 3}, {2, 3}, {3, 3}};
  EXPECT_EQ(calls, expected);

  calls.clear();
  auto stop = [&](qint64 done, qint64 listed) {
    calls.emplace_back(done, listed);
    if (done == 1) throw std::runtime_error("stop");
  };
  EXPECT_THROW(Run(true, stop), std::runtime_error);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(LogLines().size(), 1u);
}

// A copy killed between its temporary file and the rename leaves the
// temporary behind; the next deployment into that folder removes it, and
// only it.
TEST_F(InstallCopyTest, LeftoverCopyTemporariesAreRemovedByTheNextCopy) {
  Source(QStringLiteral("UNO.DAT"), 5);
  Write(At(QStringLiteral("DataSistema/.q7copy-Ab12Zx")), "half a copy");
  Write(At(QStringLiteral("DataSistema/.q7copy-notours.txt")), "kept");
  Write(At(QStringLiteral("q7Folder/.q7copy-Ab12Zx")), "another folder");
  List("UNO.DAT,DataSistema\\,\r\n");

  Run();

  EXPECT_EQ(Read(At(QStringLiteral("DataSistema/UNO.DAT"))), QByteArray(5, 'x'));
  EXPECT_FALSE(QFile::exists(At(QStringLiteral("DataSistema/.q7copy-Ab12Zx"))));
  EXPECT_EQ(Read(At(QStringLiteral("DataSistema/.q7copy-notours.txt"))), QByteArray("kept"));
  EXPECT_EQ(Read(At(QStringLiteral("q7Folder/.q7copy-Ab12Zx"))), QByteArray("another folder"));
}

// Copies waiting in the batch (written, not yet flushed and renamed) leave
// their destinations as they were: a process killed then leaves every
// destination old and whole, only temporary files beside them, and the next
// installation removes those and puts everything in place.
TEST_F(InstallCopyTest, CopiesStillWaitingWhenKilledLeaveTheOldFilesWhole) {
  const QStringList names{"UNO.DAT", "DOS.DAT", "TRES.DAT", "CUATRO.DAT", "CINCO.DAT"};
  QByteArray list;
  for (const QString &name : names) {
    Source(name, 4096);
    Write(At(QStringLiteral("DataSistema/") + name), "old");
    list += name.toLatin1() + ",DataSistema\\,\r\n";
  }
  List(list);

  const pid_t child = ::fork();
  if (child == 0) {
    // A batch of three put in place, the last two copies still waiting:
    // then the process ends as a kill ends it, with no destructor run.
    auto *batch = new CopyBatch(3);
    for (const QString &name : names)
      if (!spelled::CopyFileOver(Country() + name, At(QStringLiteral("DataSistema/") + name), batch)) ::_exit(1);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  for (int i = 0; i < names.size(); ++i)
    EXPECT_EQ(Read(At(QStringLiteral("DataSistema/") + names[i])), i < 3 ? QByteArray(4096, 'x') : QByteArray("old"))
        << names[i].toStdString();
  const QStringList left =
      QDir(At(QStringLiteral("DataSistema"))).entryList({QStringLiteral(".q7copy-*")}, QDir::Files | QDir::Hidden);
  EXPECT_EQ(left.size(), 2);

  const InstallCopyResult result = Run();
  EXPECT_EQ(result.entries.size(), names.size());
  for (const QString &name : names)
    EXPECT_EQ(Read(At(QStringLiteral("DataSistema/") + name)), QByteArray(4096, 'x')) << name.toStdString();
  EXPECT_TRUE(QDir(At(QStringLiteral("DataSistema")))
                  .entryList({QStringLiteral(".q7copy-*")}, QDir::Files | QDir::Hidden)
                  .isEmpty());
}

// The copy may be started before its restore point is in place: it writes its
// files meanwhile, but changes nothing the point keeps (no destination
// replaced, no attribute changed, no log written) until the gate lets it, and
// a gate that fails ends it with every destination, source and log as before.
TEST_F(InstallCopyTest, NothingKeptChangesBeforeTheGateOpens) {
  // More files than a batch holds, so a full batch asks the gate before the end;
  // the last destination is read-only, so its copy changes attributes.
  constexpr int kFiles = 300;
  QByteArray list;
  for (int i = 0; i < kFiles; ++i) {
    const QString name = QStringLiteral("A%1.DAT").arg(i);
    Source(name, 10);
    Write(At(QStringLiteral("DataSistema/") + name), "old");
    list += name.toLatin1() + ",DataSistema\\,\r\n";
  }
  const QString readOnly = At(QStringLiteral("DataSistema/A%1.DAT").arg(kFiles - 1));
  SetFileReadOnly(readOnly);
  List(list);
  const QString logPath = At(QStringLiteral("q7Folder/LOGINSTALL.txt"));

  const auto untouched = [&] {
    bool same = Read(logPath) == "old log" && !OwnerWritable(readOnly) &&
                OwnerWritable(Country() + QStringLiteral("A%1.DAT").arg(kFiles - 1));
    for (int i = 0; i < kFiles; ++i) same = same && Read(At(QStringLiteral("DataSistema/A%1.DAT").arg(i))) == "old";
    return same;
  };
  const auto temporaries = [&] {
    return QDir(At(QStringLiteral("DataSistema")))
        .entryList({QStringLiteral(".q7copy-*")}, QDir::Files | QDir::Hidden)
        .size();
  };

  enum class Gate { OpensLater, Fails };
  for (const Gate kind : {Gate::OpensLater, Gate::Fails}) {
    SCOPED_TRACE(kind == Gate::OpensLater ? "opens later" : "fails");
    Write(logPath, "old log");
    int asked = 0, waited = 0;
    qsizetype writtenMeanwhile = 0;
    bool untouchedWhileClosed = true;
    const CopyGate gate = [&](bool wait) {
      untouchedWhileClosed = untouchedWhileClosed && untouched();
      writtenMeanwhile = std::max(writtenMeanwhile, temporaries());
      if (wait)
        ++waited;
      else
        ++asked;
      if (kind == Gate::Fails && wait) throw std::runtime_error("el punto no se pudo hacer");
      return wait;
    };

    if (kind == Gate::OpensLater) {
      const InstallCopyResult result = CopyInstallationFiles(Root(), Country(), true, {}, nullptr, gate);
      EXPECT_EQ(result.entries.size(), kFiles);
      for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(Read(At(QStringLiteral("DataSistema/A%1.DAT").arg(i))), QByteArray(10, 'x'));
      EXPECT_EQ(LogLines().size(), std::size_t(kFiles) + 1);  // the read-only file takes two records
    } else {
      EXPECT_THROW(CopyInstallationFiles(Root(), Country(), true, {}, nullptr, gate), std::exception);
      EXPECT_TRUE(untouched());
      EXPECT_EQ(temporaries(), 0);
    }
    EXPECT_TRUE(untouchedWhileClosed);
    EXPECT_GT(asked, 0);
    EXPECT_EQ(waited, 1);
    EXPECT_GT(writtenMeanwhile, 256);  // the copies went on while the gate said no
    // Back to the start for the next case.
    for (int i = 0; i < kFiles; ++i) Write(At(QStringLiteral("DataSistema/A%1.DAT").arg(i)), "old");
    ClearFileAttributes(Country() + QStringLiteral("A%1.DAT").arg(kFiles - 1));
    SetFileReadOnly(readOnly);
  }
}
