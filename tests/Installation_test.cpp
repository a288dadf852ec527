// The program installed as an administrator installs it (cmake --install into
// a prefix): the files it puts there, the program working from there without
// the build folder, and the hotel's tables of an installed program taken from
// the suite's folder it is started in, not from beside /usr/bin.
#include "tools/SampleData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Turns UTF-8 literals into QString so accented text such as "Inicialización" or "Página" compares
// as the program writes it.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// status stays -1, with empty out and err, whenever RunProgram cannot start the process, it does
// not end within its time or it does not exit normally, so every check of status 0 fails then.
struct Outcome {
  int status = -1;
  QString out, err;
};

// Removing DISPLAY and WAYLAND_DISPLAY runs the program as in a session with no screen; the input
// is written and standard input closed before waiting, with up to 10 s to start and 120 s to
// finish.
Outcome RunProgram(const QString &program, const QStringList &args, const QString &folder,
                   const QByteArray &input = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(folder);
  process.start(program, args);
  Outcome run;
  if (!process.waitForStarted(10000)) return run;
  process.write(input);
  // Closing the channel gives the child end of file; a program reading its answers from "-" would
  // otherwise wait until the 120-second limit.
  process.closeWriteChannel();
  // Output is read only after a normal exit; a timeout or crash returns the run with status -1.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return run;
  run.status = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// A file that cannot be opened reads as an empty array, which the tests treat as "not there".
QByteArray Bytes(const QString &path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// cmake --install runs once for the whole suite; each test first asserts its status is 0 and
// prints cmake's errors, so a failed install shows there and not in later checks.
class InstallationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Created on the heap so the prefix folder outlives each test; deleting it in
    // TearDownTestSuite removes the folder.
    prefixDir = new QTemporaryDir;
    prefix = prefixDir->path();
    // Q7_CMAKE and Q7_BUILD_DIR come from the build as string macros.
    install = RunProgram(QStringLiteral(Q7_CMAKE), {"--install", Q7_BUILD_DIR, "--prefix", prefix}, prefix);
  }
  static void TearDownTestSuite() { delete prefixDir; }

  static inline QTemporaryDir *prefixDir = nullptr;
  static inline QString prefix;
  static inline Outcome install;
};

TEST_F(InstallationTest, PutsTheProgramItsEntryIconManualAndDocumentsInThePrefix) {
  ASSERT_EQ(install.status, 0) << install.err.toStdString();
  QStringList files;
  // Paths are made relative to the prefix and sorted, matching the sorted expected list, so any
  // extra or missing file fails the comparison.
  QDirIterator it(prefix, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(prefix).relativeFilePath(it.next());
  files.sort();
  const QString collection = QStringLiteral("share/ansible/collections/ansible_collections/q7/inicializacion/");
  const QStringList expected = {"bin/q7UpdateModulo",
                                "bin/q7UpdateModuloVentana",
                                collection + "FILES.json",
                                collection + "LICENSE",
                                collection + "MANIFEST.json",
                                collection + "README.md",
                                collection + "meta/runtime.yml",
                                collection + "plugins/modules/update_modulo.py",
                                "share/applications/q7UpdateModulo.desktop",
                                "share/doc/q7updatemodulo/README.md",
                                "share/doc/q7updatemodulo/changelog.gz",
                                "share/doc/q7updatemodulo/copyright",
                                "share/icons/hicolor/256x256/apps/q7UpdateModulo.png",
                                "share/icons/hicolor/48x48/apps/q7UpdateModulo.png",
                                "share/lintian/overrides/q7updatemodulo",
                                "share/man/man1/q7UpdateModulo.1.gz"};
  EXPECT_EQ(files, expected);
  EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/q7UpdateModulo")).isExecutable());
  EXPECT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/q7UpdateModuloVentana")).isExecutable());

  // Hidden from the menus, since the suite starts it with its arguments.
  const QString entry = S(Bytes(prefix + QStringLiteral("/share/applications/q7UpdateModulo.desktop")));
  // Each line ends in "\n", so a key's value must end its line: "NoDisplay=true" followed by more
  // text would not match.
  for (const char *line : {"Name=q7 Inicialización\n", "Exec=q7UpdateModulo\n", "Icon=q7UpdateModulo\n",
                           "NoDisplay=true\n", "Categories=Office;Finance;\n"})
    EXPECT_TRUE(entry.contains(S(line))) << line;

  // The manual page, compressed, with the version filled in.
  const Outcome page = RunProgram(QStringLiteral("gzip"),
                                  {"-dc", prefix + QStringLiteral("/share/man/man1/q7UpdateModulo.1.gz")}, prefix);
  EXPECT_EQ(page.status, 0);
  EXPECT_TRUE(page.out.startsWith(S(".\\\" Página de manual de q7UpdateModulo."))) << page.out.left(80).toStdString();
  // Q7_VERSION is a string literal joined to its neighbours at compile time, so the quoted title
  // must carry the built version.
  EXPECT_TRUE(page.out.contains(S("\"q7 Inicialización " Q7_VERSION "\""))) << page.out.left(300).toStdString();
  EXPECT_FALSE(page.out.contains(QStringLiteral("@PROJECT_VERSION@")));
}

TEST_F(InstallationTest, TheInstalledProgramAnswersHelpAndVersionWithoutADisplay) {
  ASSERT_EQ(install.status, 0) << install.err.toStdString();
  const QString program = prefix + QStringLiteral("/bin/q7UpdateModulo");
  const Outcome help = RunProgram(program, {"--help"}, prefix);
  EXPECT_EQ(help.status, 0);
  // An empty error stream means no warning, for instance about the missing display.
  EXPECT_EQ(help.err, QString());
  // The README it names is the one installed beside it.
  EXPECT_TRUE(help.out.contains(QStringLiteral("README: ") + QDir(prefix).canonicalPath() +
                                QStringLiteral("/share/doc/q7updatemodulo/README.md\n")))
      << help.out.toStdString();
  const Outcome version = RunProgram(program, {"--version"}, prefix);
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, S("q7UpdateModulo (q7 Inicialización) " Q7_VERSION "\n"));
}

// An installed program lies apart from the suite: the hotel's EMPRE003/DATA
// is the one of the folder the suite starts it in, never one beside the
// installed program file.
TEST_F(InstallationTest, AnInstalledProgramKeepsTheHotelTablesInTheSuitesFolder) {
  ASSERT_EQ(install.status, 0) << install.err.toStdString();
  QTemporaryDir dir;
  const QString suite = dir.path() + QStringLiteral("/suite");
  q7sample::LayOutSampleData(suite, suite);
  const QString table = suite + QStringLiteral("/EMPRE003/DATA/q7Config.dat");
  const QByteArray before = Bytes(table);
  // The table must exist before the run; otherwise the later inequality would also pass for a
  // table the run created from nothing.
  ASSERT_FALSE(before.isEmpty());

  // The answers arrive on standard input through "-"; the suite folder is the working folder the
  // program is expected to take EMPRE003 from.
  const Outcome run = RunProgram(prefix + QStringLiteral("/bin/q7UpdateModulo"), {"5", "--answers", "-"}, suite,
                                 "[q7UpdateModulo]\nModulo=5\n[Campos]\nCheckHabita=0\n");
  ASSERT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();
  EXPECT_EQ(run.err, QString());
  // The whole standard output must parse as one JSON object whose "saved" is true.
  EXPECT_TRUE(QJsonDocument::fromJson(run.out.toUtf8()).object().value(QStringLiteral("saved")).toBool());
  EXPECT_NE(Bytes(table), before);
  // The run must create no EMPRE003 beside the installed program file.
  EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/bin/EMPRE003")));
}

}  // namespace
