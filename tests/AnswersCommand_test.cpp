// The replay command: an answers file the program refuses ends before
// anything is written, with its status and one line per problem; a good file
// replays without a display and reports in JSON.
#include "app/AnswersCommand.h"
#include "controls/ProgramEnd.h"
#include "store/moduledata/PriceIndex.h"
#include "support/WizardFixture.h"
#include "tools/SampleData.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTextStream>
#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Builds a QString from a UTF-8 literal, for the accented texts the program writes.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

class AnswersCommandTest : public q7test::WizardFixture {
 protected:
  // Bytes and modification time of every file of the working and program folders.
  std::map<QString, QString> Files() const {
    // Maps each path to the SHA-256 of its bytes plus its modification time in milliseconds. Two
    // equal maps mean no file was written, added or removed in the working or program folder.
    std::map<QString, QString> all;
    for (const QString &root : {work, program}) {
      // QDir::Hidden makes the walk include hidden files as well.
      QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        all[path] = QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex()) +
                    u' ' + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch());
      }
    }
    return all;
  }

  QString WriteAnswers(const QByteArray &content) {
    QString path = dir.path() + QStringLiteral("/respuestas.ini");
    QFile file(path);
    // Truncate lets one test write several answers files over the same path.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    return path;
  }

  struct Run {
    // status stays -1 unless the replay returns. report is an empty object when standard output is
    // not a JSON object.
    int status = -1;
    QStringList errLines;
    QJsonObject report;
  };
  // args: MODULE [COMPANY [LOG]]; dryRun: with --dry-run.
  Run Replay(const QStringList &args, const QString &answers, bool dryRun = false) {
    // Only the answers path and the dry-run flag are given; the two middle members keep their
    // defaults.
    const q7::AnswersOptions options{answers, {}, {}, dryRun};
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    Run run;
    run.status = q7::RunAnswersReplay(args, options, outStream, errStream);
    run.errLines = err.split(u'\n', Qt::SkipEmptyParts);
    run.report = QJsonDocument::fromJson(out.toUtf8()).object();
    // Clears the program end a replay may request, so it does not carry into the next replay.
    q7::ResetProgramEnd();
    return run;
  }
};

TEST_F(AnswersCommandTest, RefusedAnswersEndBeforeAnythingIsWritten) {
  struct Case {
    const char *name;
    QStringList args;
    QByteArray content;  // null: no file at all
    int status;
    const char *line;  // the one line on standard error, after "FILE: "
  } const cases[] = {
      {"missing file", {"1"}, QByteArray(), 66, "no existe el archivo de respuestas"},
      {"not UTF-8",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nETelefEmpre=\xF1\xF1\n",
       65,
       "el archivo no es texto UTF-8"},
      {"no module number", {"1"}, "[Campos]\nETelefEmpre=1\n", 65, "falta Modulo en la sección [q7UpdateModulo]"},
      {"another module",
       {"1"},
       "[q7UpdateModulo]\nModulo=3\n[Campos]\nEAnoNomina=2026\n",
       65,
       "Modulo=3: las respuestas son del módulo 3 (Nómina), no del módulo 1 (Administrativo)"},
      {"unknown key",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nEColor=rojo\n",
       65,
       "línea 4: EColor=rojo: no es un campo de las páginas que recorre este módulo"},
      {"country outside an installation run",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nComboPaises=Aruba\n",
       65,
       "línea 4: ComboPaises=Aruba: no es un campo de las páginas que recorre este módulo"},
      {"unknown country",
       {"1", "INT"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nComboPaises=Chile\n",
       65,
       "línea 4: ComboPaises=Chile: no es uno de los países: Colombia, Aruba, Honduras, Panama, Costa Rica, Nicaragua"},
      {"rate above its maximum",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nEAlicuota1=150\n",
       65,
       "línea 4: EAlicuota1=150: Debe estar entre 0.00 y 100.00"},
      {"more decimals than the rate takes",
       {"4"},
       "[q7UpdateModulo]\nModulo=4\n[Campos]\nEAlicuotaServMesa=12.345\n",
       65,
       "línea 4: EAlicuotaServMesa=12.345: Dos decimales como máximo"},
      {"invalid date",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nEFechaInicio=2024-02-30\n",
       65,
       "línea 4: EFechaInicio=2024-02-30: no es una fecha AAAA-MM-DD del calendario"},
      {"date left empty, which the save refuses",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nEFechaInicio=\n",
       65,
       "línea 4: EFechaInicio=: la fecha no puede quedar vacía"},
      {"year below its range",
       {"3"},
       "[q7UpdateModulo]\nModulo=3\n[Campos]\nEAnoNomina=1850\n",
       65,
       "línea 4: EAnoNomina=1850: Debe estar entre 1900 y 9999"},
      {"year above its range",
       {"2"},
       "[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=20270\n",
       65,
       "línea 4: EAnoPeriodo=20270: Debe estar entre 0 y 9999"},
      {"hotel date outside the period",
       {"5"},
       "[q7UpdateModulo]\nModulo=5\n[Campos]\nEFechaIniHotel=2024-03-01\nEFechaHastaHotel=2024-03-31\n"
       "EFechaActualHotel=2024-04-02\n",
       65,
       "línea 6: EFechaActualHotel=2024-04-02: La fecha actual debe estar dentro del período (01/03/2024 – "
       "31/03/2024)"},
      {"stored price index changed",
       {"2"},
       "[q7UpdateModulo]\nModulo=2\n[Campos]\n[EAno=2024]\nEIndice1=1\n",
       65,
       "línea 5: EIndice1=1: el mes ya tiene guardado el índice 142.9, que no se puede cambiar"},
      {"price-index year under a field the editor does not have",
       {"2"},
       "[q7UpdateModulo]\nModulo=2\n[Campos]\n[EAnio=2030]\nEIndice1=1\n",
       65,
       "línea 4: EAnio=2030: sección desconocida: los años del I.P.C. van en [EAno=AÑO]"},
      {"price-index month the editor does not have",
       {"2"},
       "[q7UpdateModulo]\nModulo=2\n[Campos]\n[EAno=2030]\nEIndice13=1\n",
       65,
       "línea 5: EIndice13=1: no es un mes del I.P.C. (EIndice1 a EIndice12)"},
      {"year 0, which the save refuses",
       {"2"},
       "[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=0\n",
       65,
       "línea 4: EAnoPeriodo=0: No existe el año 0: escriba un año de 1 a 9999"},
      {"text the tables cannot hold",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nETelefEmpre=\xE2\x98\x8E 555\n",
       65,
       "línea 4: ETelefEmpre=\xE2\x98\x8E 555: Este carácter no se puede guardar: «\xE2\x98\x8E»"},
      {"address of four lines",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nEDirEmpre=Calle 1\\nPiso 2\\nOficina 3\\nCaracas\n",
       65,
       "línea 4: EDirEmpre=Calle 1\\nPiso 2\\nOficina 3\\nCaracas: el texto no cabe en el campo (3 líneas de su "
       "ancho, sin líneas vacías)"},
      {"address with an empty line",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nEDirEmpre=Calle 1\\n\\nCaracas\n",
       65,
       "línea 4: EDirEmpre=Calle 1\\n\\nCaracas: el texto no cabe en el campo"},
      {"two lines in a one-line field",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nETelefEmpre=555\\n556\n",
       65,
       "línea 4: ETelefEmpre=555\\n556: el campo no admite este texto"},
      {"identity the country's template hides",
       {"1", "INT"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nComboPaises=Honduras\nERifEmpre=J-1\n",
       65,
       "línea 5: ERifEmpre=J-1: el campo no admite entrada en esta ejecución (oculto o inactivo)"},
      {"check box neither on nor off",
       {"5"},
       "[q7UpdateModulo]\nModulo=5\n[Campos]\nCheckHabita=tal vez\n",
       65,
       "línea 4: CheckHabita=tal vez: se espera 1 (marcado) o 0 (sin marcar)"},
  };
  // Taken once: no refused case may change any file, not even one refused after another.
  const std::map<QString, QString> before = Files();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    QString path = dir.path() + QStringLiteral("/no-existe.ini");
    if (!c.content.isNull()) path = WriteAnswers(c.content);
    const Run run = Replay(c.args, path);
    EXPECT_EQ(run.status, c.status);
    ASSERT_EQ(run.errLines.size(), 1) << run.errLines.join(u'|').toStdString();
    // Every refusal line starts with the answers path followed by ": ".
    EXPECT_TRUE(run.errLines[0].startsWith(path + QStringLiteral(": ")));
    EXPECT_TRUE(run.errLines[0].contains(S(c.line))) << run.errLines[0].toStdString();
    // A refusal still writes the JSON report, which carries the same status and saved false.
    EXPECT_EQ(run.report.value(QStringLiteral("status")).toInt(), c.status);
    EXPECT_FALSE(run.report.value(QStringLiteral("saved")).toBool());
    EXPECT_EQ(Files(), before);
  }
}

// Only a small regular file is read: a device that never ends, a FIFO
// without a writer (which would block an ordinary open forever) and a file
// over the bound are refused at once, in one line.
TEST_F(AnswersCommandTest, AnswersThatAreNoSmallRegularFileAreRefusedWithoutWaiting) {
  const QString fifo = dir.path() + QStringLiteral("/respuestas.fifo");
  // A FIFO that nothing writes to: an ordinary open of it would wait for a writer.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  QByteArray big = "[q7UpdateModulo]\nModulo=1\n[Campos]\n";
  // 2 MiB of ';' after a valid header. The content does not matter, because the size alone exceeds
  // the 1 MiB bound.
  big += QByteArray(qsizetype{2} * 1024 * 1024, ';');
  const QString large = WriteAnswers(big);
  const struct {
    const char *name;
    QString path;
    int status;
    const char *why;
  } cases[] = {
      {"endless device", QStringLiteral("/dev/zero"), 65, "no es un archivo regular"},
      {"FIFO without a writer", fifo, 65, "no es un archivo regular"},
      {"a folder", dir.path(), 65, "no es un archivo regular"},
      {"2 MiB file", large, 65, "mayor que 1 MiB"},
  };
  const std::map<QString, QString> before = Files();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const Run run = Replay({"1"}, c.path);
    EXPECT_EQ(run.status, c.status);
    ASSERT_EQ(run.errLines.size(), 1) << run.errLines.join(u'|').toStdString();
    EXPECT_TRUE(run.errLines[0].startsWith(c.path + QStringLiteral(": ")));
    EXPECT_TRUE(run.errLines[0].contains(S(c.why))) << run.errLines[0].toStdString();
    EXPECT_EQ(Files(), before);
  }

  // A file in a folder that may not be searched cannot be told apart from a
  // missing one, but the line says why (root searches every folder).
  if (::geteuid() == 0) return;
  // Mode 0600 takes away the folder's search permission. The file inside can then be neither found
  // nor opened, and the status is 66, as for a missing file.
  const QString closed = dir.path() + QStringLiteral("/cerrada");
  ASSERT_TRUE(QDir().mkpath(closed));
  const QString inside = closed + QStringLiteral("/respuestas.ini");
  QFile::copy(large, inside);
  ASSERT_EQ(::chmod(QFile::encodeName(closed).constData(), 0600), 0);
  const Run run = Replay({"1"}, inside);
  ::chmod(QFile::encodeName(closed).constData(), 0700);
  EXPECT_EQ(run.status, 66);
  ASSERT_EQ(run.errLines.size(), 1);
  EXPECT_TRUE(run.errLines[0].contains(S("sin permiso para leer la carpeta"))) << run.errLines[0].toStdString();
}

TEST_F(AnswersCommandTest, EveryProblemOfAFileIsReportedInFileOrder) {
  const QString path =
      WriteAnswers("[q7UpdateModulo]\nModulo=1\n[Campos]\nEAlicuota1=150\nEColor=rojo\nCBTipoImpuesto2=Otro\n");
  const Run run = Replay({"1"}, path);
  EXPECT_EQ(run.status, 65);
  ASSERT_EQ(run.errLines.size(), 3) << run.errLines.join(u'|').toStdString();
  EXPECT_TRUE(run.errLines[0].contains(S("línea 4: EAlicuota1=150")));
  EXPECT_TRUE(run.errLines[1].contains(S("línea 5: EColor=rojo")));
  EXPECT_TRUE(run.errLines[2].contains(
      S("línea 6: CBTipoImpuesto2=Otro: no es uno de: Impuesto Adicional, Alicuota Reducida, Alicuota Adicional")));
}

TEST_F(AnswersCommandTest, APreparationThatFailsIsReportedWithItsMessage) {
  // Without the price-index table, preparation fails. The replay returns 2 and reports the single
  // error message with its cause, writing nothing.
  ASSERT_TRUE(QFile::remove(work + QStringLiteral("/DataSistema/q7CIndPrec.dat")));
  const std::map<QString, QString> before = Files();
  const Run run = Replay({"2"}, WriteAnswers("[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=2026\n"));
  EXPECT_EQ(run.status, 2);
  EXPECT_FALSE(run.report.value(QStringLiteral("saved")).toBool());
  const QJsonArray shown = run.report.value(QStringLiteral("messages")).toArray();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0].toObject().value(QStringLiteral("type")).toString(), S("Error"));
  EXPECT_EQ(shown[0].toObject().value(QStringLiteral("text")).toString(), S("Error al inicializar la aplicación."));
  EXPECT_TRUE(shown[0].toObject().contains(QStringLiteral("cause")));
  EXPECT_EQ(Files(), before);
}

TEST_F(AnswersCommandTest, PriceIndexYearsAreStoredThroughThePage) {
  // 2024 holds January to June: July is typed into it; 2023 is complete, so
  // its stored months are answered as they stand; 2030 is a new year.
  const Run run = Replay({"2"}, WriteAnswers("[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=2025\n"
                                             "[EAno=2023]\nEIndice1=130.1\n"
                                             "[EAno=2024]\nEIndice1=142.9\nEIndice7=150.25\n"
                                             "[EAno=2030]\nEIndice1=200\nEIndice12=212.5\n"));
  ASSERT_EQ(run.status, 0) << QJsonDocument(run.report).toJson().toStdString();
  // Reads the stored VALORES blob of one year and takes month k from it.
  auto month = [&](int year, int k) {
    const QByteArray blob = Value(QStringLiteral("DataSistema/q7CIndPrec.dat"),
                                  QStringLiteral("SELECT VALORES FROM q7CIndPrec WHERE ANO = %1").arg(year))
                                .toByteArray();
    return q7::ValoresImage::FromBlob(blob).Month(k);
  };
  // 142.9 is the value already stored for 2024, so answering it again is accepted. Compare the
  // refused case that answers 1 for the same month.
  EXPECT_EQ(month(2024, 1), 142.9);
  EXPECT_EQ(month(2024, 7), 150.25);
  // A month left unanswered reads 0.
  EXPECT_EQ(month(2024, 8), 0.0);
  EXPECT_EQ(month(2030, 1), 200.0);
  EXPECT_EQ(month(2030, 12), 212.5);
  EXPECT_EQ(month(2030, 2), 0.0);
}

TEST_F(AnswersCommandTest, ADryRunWritesNothingAndReportsWhatTheSaveThenChanges) {
  const struct {
    const char *name;
    QStringList args;
    QByteArray answers;
  } cases[] = {
      {"Contabilidad with a new price-index year",
       {"2"},
       "[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=2026\n[Confirmado]\nEAnoPeriodo=2024->2026\n"
       "[EAno=2025]\nEIndice1=150.5\n"},
      {"installation run with log",
       {"1", "INT", "LOG"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nComboPaises=Colombia\nETelefEmpre=555-1234\n"},
      // The company record is written as it stands: the save leaves it out of
      // its summary, and so must the dry run.
      {"Administrativo, one rate", {"1", "EMP1"}, "[q7UpdateModulo]\nModulo=1\n[Campos]\nEAlicuota1=19\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from the same sample data, so the dry run and the save see the same tables.
    FreshFolders();
    const QString path = WriteAnswers(c.answers);
    const std::map<QString, QString> before = Files();
    const Run dry = Replay(c.args, path, true);
    EXPECT_EQ(dry.status, 0) << QJsonDocument(dry.report).toJson().toStdString();
    EXPECT_TRUE(dry.report.value(QStringLiteral("dryRun")).toBool());
    EXPECT_FALSE(dry.report.value(QStringLiteral("saved")).toBool());
    EXPECT_TRUE(dry.report.value(QStringLiteral("restorePoint")).isNull());
    // value(1) gives an empty string when only the module is passed, and the report's company is
    // then empty too.
    EXPECT_EQ(dry.report.value(QStringLiteral("company")).toString(), c.args.value(1));
    EXPECT_EQ(Files(), before);
    // A dry run does not even create the restore-point folder.
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/q7Folder/Respaldos")));

    const Run saved = Replay(c.args, path);
    EXPECT_EQ(saved.status, 0);
    EXPECT_FALSE(saved.report.value(QStringLiteral("dryRun")).toBool());
    EXPECT_TRUE(saved.report.value(QStringLiteral("saved")).toBool());
    EXPECT_FALSE(saved.report.value(QStringLiteral("summary")).toArray().isEmpty());
    // The save changes exactly what the dry run said it would.
    EXPECT_EQ(saved.report.value(QStringLiteral("summary")), dry.report.value(QStringLiteral("summary")));
    const QString point = saved.report.value(QStringLiteral("restorePoint")).toString();
    EXPECT_TRUE(point.startsWith(QStringLiteral("q7Folder/Respaldos/"))) << point.toStdString();
    EXPECT_TRUE(QFileInfo::exists(work + u'/' + point + QStringLiteral("/manifest.json")));
  }
}

// Replaying the same answers again finds every value as it stands: nothing
// is written (bytes and times), no restore point is kept, and the report
// says so, as a dry run does; the first run's restore point is still the one
// --undo takes.
TEST_F(AnswersCommandTest, TheSameAnswersTwiceWriteNothingTheSecondTime) {
  const struct {
    const char *name;
    QStringList args;
    QByteArray answers;
  } cases[] = {
      {"Administrativo",
       {"1"},
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nETelefEmpre=555-1234\nEAlicuota1=16\nCheckClientes=1\n"},
      {"Contabilidad with price-index years",
       {"2", "DEMO"},
       "[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=2025\n[EAno=2024]\nEIndice7=150.25\n"
       "[EAno=2030]\nEIndice1=200\n"},
      {"Nómina", {"3"}, "[q7UpdateModulo]\nModulo=3\n[Campos]\nEAnoNomina=2025\n"},
      {"Alimentos & Bebidas", {"4"}, "[q7UpdateModulo]\nModulo=4\n[Campos]\nENomServMesa=Servicio\n"},
      {"Hotelería", {"5"}, "[q7UpdateModulo]\nModulo=5\n[Campos]\nCheckHabita=1\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    const QString path = WriteAnswers(c.answers);
    // The first replay writes and keeps a restore point.
    const Run first = Replay(c.args, path);
    ASSERT_EQ(first.status, 0) << QJsonDocument(first.report).toJson().toStdString();
    EXPECT_TRUE(first.report.value(QStringLiteral("changed")).toBool());
    const QString point = first.report.value(QStringLiteral("restorePoint")).toString();
    EXPECT_FALSE(point.isEmpty());
    const std::map<QString, QString> after = Files();

    const Run second = Replay(c.args, path);
    EXPECT_EQ(second.status, 0) << QJsonDocument(second.report).toJson().toStdString();
    // The second replay still counts as saved, yet changed is false, it keeps no restore point and
    // its summary is empty.
    EXPECT_TRUE(second.report.value(QStringLiteral("saved")).toBool());
    EXPECT_FALSE(second.report.value(QStringLiteral("changed")).toBool());
    EXPECT_TRUE(second.report.value(QStringLiteral("restorePoint")).isNull());
    EXPECT_TRUE(second.report.value(QStringLiteral("summary")).toArray().isEmpty());
    EXPECT_EQ(Files(), after);  // bytes and modification times

    // A dry run finds the same: nothing would change.
    const Run dry = Replay(c.args, path, true);
    EXPECT_EQ(dry.status, 0) << QJsonDocument(dry.report).toJson().toStdString();
    EXPECT_FALSE(dry.report.value(QStringLiteral("changed")).toBool());
    EXPECT_TRUE(dry.report.value(QStringLiteral("summary")).toArray().isEmpty())
        << QJsonDocument(dry.report).toJson().toStdString();
    EXPECT_EQ(Files(), after);
  }
}

// The answers are read by their keys: a file that lists the code boxes of
// Alimentos & Bebidas fill boxes of rows 8 to 1 first, then the record boxes,
// then the fill box of row 9 (as files of earlier versions do) saves what
// the same answers in the page's order save.
TEST_F(AnswersCommandTest, AnswersInAnotherOrderSaveTheSame) {
  QByteArray earlier = "[q7UpdateModulo]\nModulo=4\n[Campos]\n";
  QByteArray pageOrder = earlier;
  // A record box is answered 1 for odd k.
  const auto record = [](int k) { return "chkCodigo" + QByteArray::number(k) + '=' + (k % 2 ? "1" : "0") + '\n'; };
  // A fill box is answered 1 when k is a multiple of 3, that is for rows 3, 6 and 9.
  const auto fill = [](int k) { return "CheckRellenarF" + QByteArray::number(k) + '=' + (k % 3 ? "0" : "1") + '\n'; };
  for (int k = 8; k >= 1; --k) earlier += fill(k);
  for (int k = 1; k <= 9; ++k) earlier += record(k);
  earlier += fill(9);
  for (int k = 1; k <= 9; ++k) pageOrder += record(k) + fill(k);

  const Run first = Replay({"4"}, WriteAnswers(earlier));
  ASSERT_EQ(first.status, 0) << QJsonDocument(first.report).toJson().toStdString();
  EXPECT_TRUE(first.report.value(QStringLiteral("changed")).toBool());
  const Run second = Replay({"4"}, WriteAnswers(pageOrder));
  EXPECT_EQ(second.status, 0) << QJsonDocument(second.report).toJson().toStdString();
  // The page-order answers find nothing to change, which shows that the earlier order saved the
  // same values.
  EXPECT_FALSE(second.report.value(QStringLiteral("changed")).toBool())
      << QJsonDocument(second.report).toJson().toStdString();
}

// What a slip of the finger would do is never done by a replay unasked: a
// year that moves the books backward or beyond next year (the system date is
// 15 April 2024, the books stand in 2024) needs its confirmation in the file,
// and a period that ends before it starts is refused on its line. The tables
// are either untouched or written as answered.
TEST_F(AnswersCommandTest, YearMovesAndPeriodsAPersonMustSee) {
  const QString company = QStringLiteral("DataSistema/q7CEmpresas.dat");
  const QString fiscalYear = QStringLiteral("SELECT FECHA_INIEJER FROM q7CEmpresas WHERE CODIGO = 'DEMO'");
  const QString payroll = QStringLiteral("DataSistema/q7Nominas.dat");
  const QString payrollYear = QStringLiteral("SELECT FNO_ANOCURSO FROM q7Nominas WHERE FNO_CODIGO = 1");
  // value is null for refused cases. The hotel case leaves file and sql empty, because it is
  // refused and nothing is read.
  const struct Case {
    const char *name;
    QStringList args;
    QByteArray answers;
    int status;
    const char *line;  // the line on standard error when refused
    QString file, sql;
    const char *value;  // what the query reads after a save
  } cases[] = {
      {"the proposed year", {"2"}, "[Campos]\nEAnoPeriodo=2024\n", 0, nullptr, company, fiscalYear, "2024-01-01"},
      {"next year", {"2"}, "[Campos]\nEAnoPeriodo=2025\n", 0, nullptr, company, fiscalYear, "2025-01-01"},
      {"the year after next, unconfirmed",
       {"2"},
       "[Campos]\nEAnoPeriodo=2026\n",
       65,
       "línea 4: EAnoPeriodo=2026: Los 4 activos fijos y el ejercicio de DEMO pasarán de 2024 a 2026 (2 años) sin "
       "confirmar: si es lo que quiere, añada la línea EAnoPeriodo=2024->2026 en la sección [Confirmado]",
       company,
       fiscalYear,
       nullptr},
      {"the year after next, confirmed",
       {"2"},
       "[Campos]\nEAnoPeriodo=2026\n[Confirmado]\nEAnoPeriodo=2024->2026\n",
       0,
       nullptr,
       company,
       fiscalYear,
       "2026-01-01"},
      {"one year back",
       {"2"},
       "[Campos]\nEAnoPeriodo=2023\n",
       65,
       "línea 4: EAnoPeriodo=2023: Los 4 activos fijos y el ejercicio de DEMO pasarán de 2024 a 2023 (1 año hacia "
       "atrás)",
       company,
       fiscalYear,
       nullptr},
      {"3834 for 2024", {"2"}, "[Campos]\nEAnoPeriodo=3834\n", 65, "de 2024 a 3834 (", company, fiscalYear, nullptr},
      {"a confirmation of another move",
       {"2"},
       "[Campos]\nEAnoPeriodo=3834\n[Confirmado]\nEAnoPeriodo=2024->2026\n",
       65,
       "línea 4: EAnoPeriodo=3834: ",
       company,
       fiscalYear,
       nullptr},
      {"a confirmation of no year field",
       {"2"},
       "[Campos]\nEAnoPeriodo=2025\n[Confirmado]\nEAnoNomina=2024->2030\n",
       65,
       "línea 6: EAnoNomina=2024->2030: sólo se confirma el cambio de año",
       company,
       fiscalYear,
       nullptr},
      {"payroll far ahead, unconfirmed",
       {"3"},
       "[Campos]\nEAnoNomina=2030\n",
       65,
       "línea 4: EAnoNomina=2030: Las 3 listas de períodos de nómina pasarán de 2024 a 2030 (6 años) sin confirmar",
       payroll,
       payrollYear,
       nullptr},
      {"payroll far ahead, confirmed",
       {"3"},
       "[Campos]\nEAnoNomina=2030\n[Confirmado]\nEAnoNomina=2024->2030\n",
       0,
       nullptr,
       payroll,
       payrollYear,
       "2030"},
      {"Administrativo period reversed",
       {"1"},
       "[Campos]\nEFechaInicio=2024-05-01\nEFechaFinal=2024-01-01\nEDescripPeriodo=Diciembre\n",
       65,
       "línea 5: EFechaFinal=2024-01-01: La fecha final debe ser igual o posterior a la inicial (01/05/2024)",
       QStringLiteral("DataDemo/DATA/ssistema.dat"),
       QStringLiteral("SELECT FECHA_FINALPERIODO FROM ssistema"),
       nullptr},
      {"Alimentos && Bebidas period reversed",
       {"4"},
       "[Campos]\nEFechaIniFood=2024-05-01\nEFechaFinalFood=2024-01-01\n",
       65,
       "línea 5: EFechaFinalFood=2024-01-01: La fecha final debe ser igual o posterior a la inicial (01/05/2024)",
       QStringLiteral("EMPRE002/DATA/q7Config.dat"),
       QStringLiteral("SELECT FCO_FECHAFIN FROM q7Config"),
       nullptr},
      {"Hotelería period reversed",
       {"5"},
       "[Campos]\nEFechaIniHotel=2024-05-01\nEFechaHastaHotel=2024-01-01\nEFechaActualHotel=2024-04-15\n",
       65,
       "línea 5: EFechaHastaHotel=2024-01-01: La fecha final debe ser igual o posterior a la inicial (01/05/2024)",
       {},
       {},
       nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FreshFolders();
    const QString path = WriteAnswers("[q7UpdateModulo]\nModulo=" + c.args[0].toLatin1() + "\n" + c.answers);
    const std::map<QString, QString> before = Files();
    const Run run = Replay(c.args, path);
    EXPECT_EQ(run.status, c.status) << run.errLines.join(u'|').toStdString();
    // A refused case leaves one error line, saved false and every file as it was. An accepted case
    // writes no error line and stores the answered value.
    if (c.line) {
      ASSERT_EQ(run.errLines.size(), 1) << run.errLines.join(u'|').toStdString();
      EXPECT_TRUE(run.errLines[0].contains(S(c.line))) << run.errLines[0].toStdString();
      EXPECT_FALSE(run.report.value(QStringLiteral("saved")).toBool());
      EXPECT_EQ(Files(), before);
    } else {
      EXPECT_TRUE(run.errLines.isEmpty()) << run.errLines.join(u'|').toStdString();
      EXPECT_EQ(Text(c.file, c.sql), S(c.value));
    }
  }
}

// Numbers the program writes into its refusals are written in the regional
// settings of the environment, in a whole program run: a refused number in
// the field's own words, as the field writes its range, and the years a slip
// would move the books by (its system date is the real one, so 3834 is
// always far ahead of the sample's 2024).
TEST_F(AnswersCommandTest, NumbersInARefusalAreWrittenInTheRegionalSettings) {
  // 3834 - 2024 = 1810 years. es_VE writes this as "1.810" and en_US as "1,810", while es_CO
  // writes the rate range with a decimal comma and es_MX with a point.
  const struct {
    const char *locale;
    const char *module;
    const char *field;
    const char *expected;
  } cases[] = {
      {"es_CO.UTF-8", "1", "EAlicuota1=150", "línea 4: EAlicuota1=150: Debe estar entre 0,00 y 100,00"},
      {"es_MX.UTF-8", "1", "EAlicuota1=150", "línea 4: EAlicuota1=150: Debe estar entre 0.00 y 100.00"},
      {"es_VE.UTF-8", "2", "EAnoPeriodo=3834",
       "EAnoPeriodo=3834: Los 4 activos fijos y el ejercicio de DEMO pasarán de 2024 a 3834 (1.810 años)"},
      {"en_US.UTF-8", "2", "EAnoPeriodo=3834",
       "EAnoPeriodo=3834: Los 4 activos fijos y el ejercicio de DEMO pasarán de 2024 a 3834 (1,810 años)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.field);
    const QString path =
        WriteAnswers(QByteArray("[q7UpdateModulo]\nModulo=") + c.module + "\n[Campos]\n" + c.field + "\n");
    const std::map<QString, QString> before = Files();
    // The program runs as its own process, so the locale set by LC_ALL applies from the program's
    // start, not only to the command.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work);
    process.start(QStringLiteral(Q7_PROGRAM_FILE), {QString::fromLatin1(c.module), QStringLiteral("--answers"), path});
    // Waits at most 30 seconds.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 65);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains(S(c.expected))) << err.toStdString();
    EXPECT_EQ(Files(), before);
  }
}

// A country without a folder of its own installs nothing: the save goes on,
// and the report says what was not installed, and that no log was written.
TEST_F(AnswersCommandTest, ACountryWithoutItsFolderSaysNothingWasInstalled) {
  // With Nicaragua's folder gone, both the dry run and the save still succeed and name what was
  // not installed.
  ASSERT_TRUE(QDir(work + QStringLiteral("/q7Folder/Nicaragua")).removeRecursively());
  const QString path = WriteAnswers("[q7UpdateModulo]\nModulo=1\n[Campos]\nComboPaises=Nicaragua\n");
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "save");
    const Run run = Replay({"1", "INT", "LOG"}, path, dryRun);
    EXPECT_EQ(run.status, 0) << run.errLines.join(u'|').toStdString();
    QStringList lines;
    for (const auto &item : run.report.value(QStringLiteral("summary")).toArray())
      lines << item.toObject().value(QStringLiteral("text")).toString();
    EXPECT_TRUE(lines.contains(S("Nada instalado para Nicaragua: no existe la carpeta q7Folder/Nicaragua/")))
        << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(S("no se escribió, no hubo nada que instalar"))) << lines.join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/q7Folder/LOGINSTALL.txt")));
  }
}

// An installation that cannot copy every file reports how many were not
// copied and why, in a dry run as in the save: a list line sending a file to
// a folder that does not exist and one to a read-only folder.
TEST_F(AnswersCommandTest, APartialInstallationIsCountedByReason) {
  // The owner can read and enter SoloLectura but not write to it, so a copy into it fails.
  ASSERT_TRUE(QDir().mkpath(work + QStringLiteral("/SoloLectura")));
  ASSERT_TRUE(QFile::setPermissions(work + QStringLiteral("/SoloLectura"), QFile::ReadOwner | QFile::ExeOwner));
  QFile list(work + QStringLiteral("/q7Folder/Install.txt"));
  ASSERT_TRUE(list.open(QIODevice::Append));
  // Appends two list lines that send LEEME.TXT to NoExiste, which is missing, and to SoloLectura,
  // which is read-only. Each counts under its own reason.
  list.write("LEEME.TXT,NoExiste\\,carpeta que falta\r\nLEEME.TXT,SoloLectura\\,carpeta de solo lectura\r\n");
  list.close();
  const QString path = WriteAnswers("[q7UpdateModulo]\nModulo=1\n[Campos]\nComboPaises=Panama\n");
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "save");
    const Run run = Replay({"1", "INT", "LOG"}, path, dryRun);
    EXPECT_EQ(run.status, 0) << run.errLines.join(u'|').toStdString();
    const QJsonObject installation = run.report.value(QStringLiteral("installation")).toObject();
    const QJsonObject notCopied = installation.value(QStringLiteral("notCopied")).toObject();
    EXPECT_EQ(notCopied.value(QStringLiteral("folderMissing")).toInt(), 1);
    EXPECT_EQ(notCopied.value(QStringLiteral("readOnly")).toInt(), 1);
    EXPECT_EQ(notCopied.value(QStringLiteral("diskFull")).toInt(), 0);
    EXPECT_EQ(notCopied.value(QStringLiteral("other")).toInt(), 0);
    EXPECT_GT(installation.value(QStringLiteral("installed")).toInt(), 0);
    EXPECT_TRUE(installation.value(QStringLiteral("folders")).toArray().contains(S("DataSistema/")))
        << QJsonDocument(installation).toJson().toStdString();
    EXPECT_EQ(installation.value(QStringLiteral("log")).toString(), S("q7Folder/LOGINSTALL.txt"));
  }
  // Gives write permission back so the folder can be removed afterwards.
  QFile::setPermissions(work + QStringLiteral("/SoloLectura"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The program as a script starts it: no display, no platform named.
TEST_F(AnswersCommandTest, ReplayNeedsNoDisplay) {
  // The first line starts with ';', and the replay still succeeds with it there.
  const QString path = WriteAnswers("; prueba\n[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=2026\n");
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With no display variable and no platform named, the program has no graphical display to use.
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  env.remove(QStringLiteral("QT_QPA_PLATFORM"));
  process.setProcessEnvironment(env);
  process.setWorkingDirectory(work);
  process.start(QStringLiteral(Q7_PROGRAM_FILE), {QStringLiteral("2"), QStringLiteral("--answers"), path});
  ASSERT_TRUE(process.waitForFinished(30000));
  const QByteArray out = process.readAllStandardOutput();
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  // Standard output holds exactly one line: the JSON report.
  const QList<QByteArray> lines = out.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 1) << out.toStdString();
  const QJsonObject report = QJsonDocument::fromJson(lines[0]).object();
  EXPECT_EQ(report.value(QStringLiteral("module")).toInt(), 2);
  EXPECT_EQ(report.value(QStringLiteral("moduleName")).toString(), S("Contabilidad"));
  EXPECT_TRUE(report.value(QStringLiteral("saved")).toBool());
  EXPECT_EQ(report.value(QStringLiteral("status")).toInt(), 0);
  EXPECT_EQ(Text(QStringLiteral("DataSistema/q7CEmpresas.dat"),
                 QStringLiteral("SELECT FECHA_INIEJER FROM q7CEmpresas WHERE CODIGO = 'DEMO'")),
            S("2026-01-01"));
}

// The replay loads nothing of the toolkit's GUI: with Qt's plugin folder out
// of reach (an empty folder mounted over it, in a mount namespace of the run's
// own) it reports what a replay reports with the folder in place.
TEST_F(AnswersCommandTest, ReplayNeedsNoToolkitPlugin) {
  // A mount namespace needs root, so the test is skipped for any other user.
  if (::geteuid() != 0) GTEST_SKIP() << "hiding Qt's plugin folder needs a mount namespace, made as root";
  const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
  if (unshare.isEmpty()) GTEST_SKIP() << "unshare is not installed";
  // unshare can exist yet be refused by the machine; this is tried once before the real run.
  if (QProcess::execute(unshare, {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
    GTEST_SKIP() << "this machine refuses a mount namespace (unshare -m)";
  const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
  ASSERT_TRUE(QFileInfo(plugins).isDir()) << plugins.toStdString();
  const QString empty = dir.path() + QStringLiteral("/vacio");
  ASSERT_TRUE(QDir().mkpath(empty));
  const QString path = WriteAnswers("[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=2025\n");

  // Each run on a fresh sample; the restore point is named by the time.
  const auto run = [&](const QStringList &command) {
    FreshFolders();
    QProcess process;
    process.setWorkingDirectory(work);
    process.start(command.first(), command.mid(1));
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QJsonObject report = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_TRUE(report.value(QStringLiteral("restorePoint")).isString());
    report.remove(QStringLiteral("restorePoint"));
    return report;
  };
  const QStringList replay{QStringLiteral(Q7_PROGRAM_FILE), QStringLiteral("2"), QStringLiteral("--answers"), path};
  const QJsonObject normal = run(replay);
  // Inside a new mount namespace, sh gets $1 = the empty folder and $2 = the plugin folder. It
  // binds the empty folder over the plugin folder and checks that the listing is empty. Then it
  // drops the two and executes the replay command with the rest of the arguments.
  const QStringList hide{
      unshare,
      QStringLiteral("-m"),
      QStringLiteral("sh"),
      QStringLiteral("-c"),
      QStringLiteral("mount --bind \"$1\" \"$2\" && test -z \"$(ls -A \"$2\")\" && shift 2 && exec \"$@\""),
      QStringLiteral("sh"),
      empty,
      plugins};
  const QJsonObject hidden = run(hide + replay);
  EXPECT_TRUE(normal.value(QStringLiteral("saved")).toBool());
  // Apart from the restore point, the report with the plugin folder hidden equals the one with it
  // in place.
  EXPECT_EQ(hidden, normal) << QJsonDocument(hidden).toJson().toStdString();
}

}  // namespace
