// One replay of the accounting save (the fiscal year moved one year ahead) as
// a whole program run, against the same durable UPDATEs made by the sqlite3
// shell, in the same run.
//
// The sample working folder is laid out once by the sample-data code. One
// replay on a copy of it gives the rows the save leaves; from them the bench
// writes the floor's script: the same rows set to the same values, in one
// transaction over both tables (q7CEmpresas.dat with q7CActivos.dat
// attached), as the save writes them. Then, side by side and alternating
// which goes first, each repetition on a fresh copy:
//   - the program: `cp -a` of the sample folder, then
//     `q7UpdateModulo 2 --answers FILE` in the copy (restore point, rollover,
//     company record, in one transaction);
//   - the floor: `cp -a` of the sample folder, then
//     `sqlite3 -bail DataSistema/q7CEmpresas.dat ".read SCRIPT"` in the copy.
// Prints the medians of each, their ratio, the program's peak resident memory
// (its largest over the runs), and the median of a --dry-run of the same
// answers.
//
// Usage: replay_bench [runs [folder]]
//        (15 runs; the folder defaults to the current one, so the files go to
//        the disk the bench is started on; everything made is removed;
//        Q7_PROGRAM names another build of the program to measure)
#include "bench/BenchArguments.h"
#include "bench/ChildRun.h"
#include "store/sqlite/Sqlite.h"
#include "tools/SampleData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using q7bench::ChildRun;
using q7bench::RunChild;

std::string Path(const QString &path) { return QFile::encodeName(path).toStdString(); }

ChildRun Copy(const QString &from, const QString &to) {
  return RunChild({"/usr/bin/cp", "-a", "--", Path(from), Path(to)}, QDir::currentPath());
}

// Each row of a table by its key, its columns written as SQL literals.
std::map<QString, QStringList> Rows(const QString &file, const QString &table, QStringList &columns) {
  q7::Connection db(file);
  columns.clear();
  {
    q7::Statement info(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
    while (info.Step()) columns << info.ColumnText(0);
  }
  QStringList quoted;
  for (const QString &column : columns) quoted << QStringLiteral("quote(\"%1\")").arg(column);
  std::map<QString, QStringList> rows;
  q7::Statement select(db, QStringLiteral("SELECT %1 FROM \"%2\"").arg(quoted.join(u','), table));
  while (select.Step()) {
    QStringList values;
    for (int c = 0; c < select.ColumnCount(); ++c) values << select.ColumnText(c);
    rows[values.value(0)] = values;
  }
  return rows;
}

// The UPDATEs that turn the rows of `before` into those of `after`, for the
// rows and columns that differ.
QString Updates(const QString &before, const QString &after, const QString &schema, const QString &table) {
  QStringList columns;
  const std::map<QString, QStringList> old = Rows(before, table, columns);
  const std::map<QString, QStringList> now = Rows(after, table, columns);
  QString sql;
  for (const auto &[key, values] : now) {
    const auto was = old.find(key);
    QStringList set;
    for (int c = 1; c < columns.size(); ++c)
      if (was == old.end() || was->second.value(c) != values.value(c))
        set << QStringLiteral("\"%1\" = %2").arg(columns[c], values.value(c));
    if (!set.isEmpty())
      sql += QStringLiteral("UPDATE %1.\"%2\" SET %3 WHERE \"%4\" = %5;\n")
                 .arg(schema, table, set.join(QStringLiteral(", ")), columns[0], key);
  }
  return sql;
}

QString Dump(const QString &file, const QString &table) {
  QStringList columns;
  QString text;
  for (const auto &[key, values] : Rows(file, table, columns)) text += values.join(u'|') + u'\n';
  return text;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

const QString kCompany = QStringLiteral("DataSistema/q7CEmpresas.dat");
const QString kAssets = QStringLiteral("DataDemo/DATA/q7CActivos.dat");

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int runs = CountArgument(argc, argv, 1, 15);
  if (runs == 0) return 64;
  const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::currentPath();
  QTemporaryDir dir(base + QStringLiteral("/replay_bench-XXXXXX"));
  if (!dir.isValid()) {
    std::fprintf(stderr, "cannot make a folder in %s\n", qPrintable(base));
    return 1;
  }
  const QString sample = dir.path() + QStringLiteral("/muestra");
  q7sample::LayOutSampleData(sample, dir.path() + QStringLiteral("/programa"));

  // The answers: the fiscal year that stands, plus one.
  int year = 0;
  {
    q7::Connection db(sample + u'/' + kCompany);
    q7::Statement select(db, QStringLiteral("SELECT FECHA_INIEJER FROM q7CEmpresas WHERE CODIGO = 'DEMO'"));
    if (select.Step()) year = select.ColumnText(0).left(4).toInt();
  }
  const QString answers = dir.path() + QStringLiteral("/contabilidad.ini");
  {
    QFile file(answers);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QStringLiteral("[q7UpdateModulo]\nModulo=2\n[Campos]\nEAnoPeriodo=%1\n").arg(year + 1).toLatin1()) <
            0)
      return 1;
  }
  // The built program, or another build of it named by Q7_PROGRAM (to
  // measure two builds on the same machine).
  const QByteArray other = qgetenv("Q7_PROGRAM");
  const std::string programFile = other.isEmpty() ? std::string(Q7_PROGRAM_FILE) : other.toStdString();
  const std::vector<std::string> replay{programFile, "2", "--answers", Path(answers)};
  std::vector<std::string> dryRun = replay;
  dryRun.push_back("--dry-run");

  // The rows one replay leaves, and the floor's script that leaves the same.
  const QString reference = dir.path() + QStringLiteral("/referencia");
  if (!Copy(sample, reference).ok || !RunChild(replay, reference).ok) {
    std::fprintf(stderr, "the reference replay failed\n");
    return 1;
  }
  const QString script = dir.path() + QStringLiteral("/floor.sql");
  {
    QFile file(script);
    const QString sql = QStringLiteral("ATTACH '%1' AS activos;\nBEGIN;\n").arg(kAssets) +
                        Updates(sample + u'/' + kAssets, reference + u'/' + kAssets, QStringLiteral("activos"),
                                QStringLiteral("q7CActivos")) +
                        Updates(sample + u'/' + kCompany, reference + u'/' + kCompany, QStringLiteral("main"),
                                QStringLiteral("q7CEmpresas")) +
                        QStringLiteral("COMMIT;\n");
    if (!file.open(QIODevice::WriteOnly) || file.write(sql.toUtf8()) < 0) return 1;
  }
  const std::vector<std::string> floor{"/usr/bin/sqlite3", "-bail", Path(kCompany), ".read " + Path(script)};

  std::vector<double> program, shell, dry;
  long peakKb = 0;
  bool sameRows = true;
  for (int run = 0; run < runs; ++run) {
    const QString programCopy = dir.path() + QStringLiteral("/programa-%1").arg(run);
    const QString floorCopy = dir.path() + QStringLiteral("/sqlite3-%1").arg(run);
    const QString dryCopy = dir.path() + QStringLiteral("/vista-%1").arg(run);
    ::sync();
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == (run % 2 == 0)) {
        const ChildRun copied = Copy(sample, programCopy);
        const ChildRun replayed = RunChild(replay, programCopy);
        if (!copied.ok || !replayed.ok) {
          std::fprintf(stderr, "run %d: the replay failed\n", run + 1);
          return 1;
        }
        program.push_back(copied.seconds + replayed.seconds);
        peakKb = std::max(peakKb, replayed.peakKb);
      } else {
        const ChildRun copied = Copy(sample, floorCopy);
        const ChildRun updated = RunChild(floor, floorCopy);
        if (!copied.ok || !updated.ok) {
          std::fprintf(stderr, "run %d: the sqlite3 shell failed\n", run + 1);
          return 1;
        }
        shell.push_back(copied.seconds + updated.seconds);
      }
    }
    if (!Copy(sample, dryCopy).ok) return 1;
    const ChildRun previewed = RunChild(dryRun, dryCopy);
    if (!previewed.ok) return 1;
    dry.push_back(previewed.seconds);
    if (run == 0)
      for (const QString &table : {kCompany, kAssets}) {
        const QString name = QFileInfo(table).completeBaseName();
        sameRows = sameRows && Dump(programCopy + u'/' + table, name) == Dump(floorCopy + u'/' + table, name);
      }
    for (const QString &copy : {programCopy, floorCopy, dryCopy}) QDir(copy).removeRecursively();
  }
  const double p = Median(program), s = Median(shell);
  std::printf("%d interleaved runs in %s, each on a fresh copy of the sample folder (cp -a included)\n", runs,
              qPrintable(base));
  std::printf(
      "| replay (q7UpdateModulo 2 --answers) | sqlite3 shell, same UPDATEs | ratio | replay peak memory "
      "| dry run |\n");
  std::printf("|------:|------:|------:|------:|------:|\n");
  std::printf("| %.1f ms | %.1f ms | %.2fx | %.1f MB | %.1f ms |\n", p * 1000, s * 1000, p / s, peakKb / 1024.0,
              Median(dry) * 1000);
  if (!sameRows) std::printf("warning: the floor's rows differ from the replay's\n");
  return sameRows ? 0 : 1;
}
