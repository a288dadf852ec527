// The command line as an administrator types it: every form is read before
// anything else, a wrong one ends with 64 and one line naming the problem,
// and nothing in the working folder changes. The program runs as a script
// runs it: no display, no desktop session (no XDG_RUNTIME_DIR), so standard
// error carries the program's own lines only.
#include "tools/SampleData.h"

#include <QCryptographicHash>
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

#include <map>

namespace {

// Converts the UTF-8 expected texts, which hold «», ñ and ¿, to QString.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// status stays -1 when the program did not start, did not finish in time or ended abnormally, so
// such a run fails every status check.
struct Outcome {
  int status = -1;
  QString out, err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  // Each test lays out fresh sample data: the working folder the program runs in and a program
  // folder beside it, both inside one temporary folder.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    work = dir.path() + QStringLiteral("/trabajo");
    q7sample::LayOutSampleData(work, dir.path() + QStringLiteral("/programa"));
  }

  Outcome Run(const QStringList &args, const QByteArray &input = {}) const {
    QProcess process;
    // The child inherits the caller's environment minus the display and session variables, as a
    // script run without a desktop would.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));  // a window would fail here
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work);
    process.start(QStringLiteral(Q7_PROGRAM_FILE), args);
    Outcome run;
    // Waits up to 10 s to start and 60 s to finish; on failure the Outcome keeps status -1 and
    // empty texts.
    if (!process.waitForStarted(10000)) return run;
    process.write(input);
    // Closing the channel after the input lets a program reading "-" see end of file instead of
    // waiting.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) return run;
    // Both channels are read after exit and kept apart, so err holds only what the program wrote
    // to standard error.
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  // Bytes and modification time of every file and folder of the working folder.
  std::map<QString, QString> Files() const {
    std::map<QString, QString> all;
    // Walks every entry below the working folder, hidden ones included; folders get the hash of no
    // bytes, so for them only the modification time counts.
    QDirIterator it(work, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      QFile file(path);
      const QByteArray bytes =
          QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
      // Each path maps to its SHA-256 in hex, a space and its modification time in milliseconds,
      // so even a rewrite with the same bytes shows.
      all[path] = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) + u' ' +
                  QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
    }
    return all;
  }

  QTemporaryDir dir;
  QString work;
};

// A minimal answers file for module 2 with one field, the year 2026, fed through standard input
// with --answers -.
const QByteArray kAccounting = "[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=2026\n";

TEST_F(CommandLineTest, EveryFormIsReadBeforeAnythingAndAWrongOneChangesNothing) {
  // status is the exit code, 0 on success, 64 for a wrong command line, 65 for refused answers and
  // 2 in the undo case; out is searched as a substring.
  struct Case {
    const char *name;
    QStringList args;
    QByteArray input;  // standard input
    int status;
    const char *out;  // what standard output holds (a part of it); "" for nothing
    const char *err;  // standard error, whole; nullptr: not checked
  } const cases[] = {
      {"no argument: the suite's immediate end", {}, {}, 0, "", ""},
      {"unknown option",
       {"2", "--bogus"},
       {},
       64,
       "",
       "q7UpdateModulo: opción desconocida: --bogus. Ayuda: q7UpdateModulo --help\n"},
      {"misspelt option never becomes the company",
       {"2", "--dryrun", "--answers", "-"},
       kAccounting,
       64,
       "",
       "q7UpdateModulo: opción desconocida: --dryrun (¿quiso decir --dry-run?). Ayuda: q7UpdateModulo --help\n"},
      {"option spelt in capitals",
       {"--Help"},
       {},
       64,
       "",
       "q7UpdateModulo: opción desconocida: --Help (¿quiso decir --help?). Ayuda: q7UpdateModulo --help\n"},
      {"a toolkit option is no option of the program",
       {"1", "-platform", "offscreen"},
       {},
       64,
       "",
       "q7UpdateModulo: opción desconocida: -platform. Ayuda: q7UpdateModulo --help\n"},
      {"missing value at the end", {"2", "--answers"}, {}, 64, "", nullptr},
      {"missing value: the next option is no file name", {"2", "--answers", "--dry-run"}, {}, 64, "", nullptr},
      {"empty value", {"2", "--answers="}, {}, 64, "", nullptr},
      {"a flag with a value",
       {"2", "--dry-run=si", "--answers", "-"},
       kAccounting,
       64,
       "",
       "q7UpdateModulo: --dry-run no lleva ningún valor. Ayuda: q7UpdateModulo --help\n"},
      {"the same file option twice", {"2", "--answers", "-", "--answers", "otro.ini"}, kAccounting, 64, "", nullptr},
      {"record and replay together",
       {"2", "--answers", "-", "--save-answers", "r.ini"},
       kAccounting,
       64,
       "",
       "q7UpdateModulo: --answers y --save-answers no van juntos. Ayuda: q7UpdateModulo --help\n"},
      {"undo and list together", {"--undo", "--restore-points"}, {}, 64, "", nullptr},
      {"force without undo", {"--restore-points", "--force"}, {}, 64, "", nullptr},
      {"undo with a module", {"--undo", "2"}, {}, 64, "", nullptr},
      {"dry run without a module", {"--dry-run"}, {}, 64, "", nullptr},
      {"replay with an empty module", {"", "--answers", "-"}, kAccounting, 64, "", nullptr},
      {"module 0",
       {"0", "--answers", "-"},
       kAccounting,
       64,
       "",
       "q7UpdateModulo: MODULO es un número de 1 a 5, no «0». Ayuda: q7UpdateModulo --help\n"},
      {"module 6",
       {"6"},
       {},
       64,
       "",
       "q7UpdateModulo: MODULO es un número de 1 a 5, no «6». Ayuda: q7UpdateModulo --help\n"},
      {"after \"--\" an option is an argument",
       {"--", "--help"},
       {},
       64,
       "",
       "q7UpdateModulo: MODULO es un número de 1 a 5, no «--help». Ayuda: q7UpdateModulo --help\n"},
      {"help", {"--help"}, {}, 0, "Uso: q7UpdateModulo MODULO [EMPRESA [LOG]]", ""},
      {"help names every module as read",
       {"--help"},
       {},
       0,
       "MODULO   1 Administrativo, 2 Contabilidad, 3 Nómina, 4 Alimentos & Bebidas, 5 Hotelería.\n",
       ""},
      {"help by its short name, among other arguments", {"2", "-h", "--dry-run"}, {}, 0, "--restore-points", ""},
      {"version", {"--version"}, {}, 0, "q7UpdateModulo (q7 Inicialización) " Q7_VERSION "\n", ""},
      {"stdin answers, --opt=value", {"2", "--answers=-", "--dry-run"}, kAccounting, 0, "\"dryRun\":true", ""},
      {"options first, module after",
       {"--dry-run", "--answers", "-", "2", "DEMO"},
       kAccounting,
       0,
       "\"company\":\"DEMO\"",
       ""},
      {"\"--\" before the module", {"--dry-run", "--answers", "-", "--", "2"}, kAccounting, 0, "\"module\":2", ""},
      {"after \"--\" even \"--dry-run\" is the company",
       {"--dry-run", "--answers", "-", "--", "2", "--dry-run"},
       kAccounting,
       0,
       "\"company\":\"--dry-run\",\"dryRun\":true",
       ""},
      {"the suite's three arguments",
       {"2", "INT", "LOG", "--dry-run", "--answers", "-"},
       kAccounting,
       0,
       "\"company\":\"INT\",\"dryRun\":true,\"installation\":{",
       ""},
      {"the suite's three arguments, LOG",
       {"2", "INT", "LOG", "--dry-run", "--answers", "-"},
       kAccounting,
       0,
       "\"log\":true,\"messages\"",
       ""},
      {"LOG compared exactly", {"2", "INT", "log", "--dry-run", "--answers", "-"}, kAccounting, 0, "\"log\":false", ""},
      {"stdin answers of another module", {"3", "--answers", "-"}, kAccounting, 65, "\"status\":65", nullptr},
      {"stdin answers beyond 1 MiB",
       {"2", "--answers", "-"},
       kAccounting + QByteArray(1 << 20, ';'),
       65,
       "\"status\":65",
       "-: las respuestas pasan de 1 MiB\n"},
      // The field's refusal, and no word of the toolkit about the window no
      // one sees (the offscreen platform cannot raise one).
      {"stdin value its field refuses",
       {"1", "EMP1", "--answers", "-"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nEAlicuota1=150\n",
       65,
       "\"status\":65",
       "-: línea 4: EAlicuota1=150: Debe estar entre 0.00 y 100.00\n"},
      {"undo after --force: nothing to undo", {"--force", "--undo"}, {}, 2, "", nullptr},
  };
  // The snapshot is taken once before all cases, so every run, successful ones and --help
  // included, must leave each file's bytes and time as they were.
  const std::map<QString, QString> before = Files();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is a new process in the same working folder, so a case that wrote something would
    // fail its own comparison and every later one.
    const Outcome run = Run(c.args, c.input);
    EXPECT_EQ(run.status, c.status) << run.err.toStdString();
    // An empty out means standard output must be empty, not merely lack some text.
    if (*c.out)
      EXPECT_TRUE(run.out.contains(S(c.out))) << run.out.toStdString();
    else
      EXPECT_EQ(run.out, QString());
    // Without an exact error text, standard error must still hold exactly one line.
    if (c.err)
      EXPECT_EQ(run.err, S(c.err));
    else
      EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
    // Every usage error ends with the same pointer to --help, whatever problem it named first.
    if (c.status == 64) {
      EXPECT_TRUE(run.err.endsWith(S(". Ayuda: q7UpdateModulo --help\n"))) << run.err.toStdString();
    }
    EXPECT_EQ(Files(), before);
  }
}

// A stdin replay that saves is a real replay: the same as from a file.
TEST_F(CommandLineTest, AnswersFromStandardInputAreSaved) {
  // Without --dry-run the replay goes through; the JSON report on standard output says it saved
  // and names "-" as the answers source.
  const Outcome run = Run({"2", "--answers", "-"}, kAccounting);
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(run.err, QString());
  // The whole standard output must parse as one JSON object; if it does not, the object is empty
  // and both checks fail.
  const QJsonObject report = QJsonDocument::fromJson(run.out.toUtf8()).object();
  EXPECT_TRUE(report.value(QStringLiteral("saved")).toBool());
  EXPECT_EQ(report.value(QStringLiteral("answers")).toString(), QStringLiteral("-"));
}

}  // namespace
