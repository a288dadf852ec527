// The whole installation save, as a person runs it, against cp + fsync of the
// same files, in the same run.
//
// For each size (N files of S bytes), a working folder is laid out by the
// sample-data code, and its Colombia folder and installation list are grown
// by N files (spelled in small letters on disk and in capitals in the list,
// all for DataSistema\, so every lookup is one without regard to case). Then,
// side by side:
//   - the program: `q7UpdateModulo 1 INT LOG --answers FILE`, no display:
//     plan, restore point, copy, hashes, log, and the module's settings;
//   - the floor: `cp` of the same N files into a folder of their own, then
//     `sync` of every copied file and of the folder (one fsync each).
// Both are timed on a first installation (no destination exists yet) and
// again over it (every destination replaced; the first run's restore point
// is there). Each repetition starts from a fresh layout, with nothing pending
// on the disk; which of the two goes first alternates. Prints the median of
// each, the ratios, the program's peak resident memory, and the time of the
// --dry-run with the bytes it read (it lists and stats: what it reads is the
// list and the program's own start, whatever N and S).
//
// Usage: install_bench [runs [folder [sizes]]]
//        (3 runs; the folder defaults to the current one, so the files go to
//        the disk the bench is started on; everything made is removed;
//        sizes as FILESxKB,... default 500x256,2000x256,500x16,2000x16,10000x16)
#include "bench/BenchArguments.h"
#include "bench/ChildRun.h"
#include "tools/SampleData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using q7bench::ChildRun;
using q7bench::RunChild;

QString Name(int i) { return QStringLiteral("arch%1").arg(i, 5, 10, QLatin1Char('0')); }

// The sample working folder with Colombia's files and list grown by `files`
// files of `size` bytes each (their bytes differ from file to file).
bool LayOut(const QString &work, int files, qsizetype size) {
  q7sample::LayOutSampleData(work, work + QStringLiteral("/programa"));
  const QString country = work + QStringLiteral("/q7Folder/Colombia/");
  std::mt19937_64 random(42);  // NOLINT(cert-msc51-cpp): the same contents on every run, so runs compare
  QByteArray content(size, '\0');
  QByteArray list;
  for (int i = 0; i < files; ++i) {
    for (qsizetype k = 0; k + 8 <= size; k += 8) {
      const quint64 word = random();
      std::memcpy(content.data() + k, &word, 8);
    }
    QFile file(country + Name(i) + QStringLiteral(".dat"));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != size) return false;
    list += Name(i).toUpper().toLatin1() + ".DAT,DataSistema\\,Archivo de prueba\r\n";
  }
  QFile install(work + QStringLiteral("/q7Folder/Install.txt"));
  if (!install.open(QIODevice::Append) || install.write(list) != list.size()) return false;
  install.close();
  ::sync();
  return true;
}

// The replay of an installation save of the Administrativo module with log;
// each run types another telephone so the module's settings change too.
ChildRun RunProgram(const QString &work, int runNumber, bool dryRun = false) {
  const QString answers = work + QStringLiteral("/../respuestas.ini");
  QFile file(answers);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(QStringLiteral("[q7UpdateModulo]\nModulo=1\n[Campos]\nComboPaises=Colombia\nETelefEmpre=555-%1\n")
                 .arg(runNumber, 4, 10, QLatin1Char('0'))
                 .toLatin1());
  file.close();
  std::vector<std::string> argv{
      Q7_PROGRAM_FILE, "1",         "INT",
      "LOG",           "--answers", QFile::encodeName(QFileInfo(answers).absoluteFilePath()).toStdString()};
  if (dryRun) argv.push_back("--dry-run");
  return RunChild(argv, work);
}

// cp of the same files into `floor`, then an fsync of each copy and of the folder.
ChildRun RunFloor(const QString &work, const QString &floor, int files) {
  std::vector<std::string> copy{"/usr/bin/cp", "--"};
  std::vector<std::string> flush{"/usr/bin/sync", "--"};
  const std::string from = QFile::encodeName(work + QStringLiteral("/q7Folder/Colombia/")).toStdString();
  const std::string to = QFile::encodeName(floor).toStdString() + '/';
  for (int i = 0; i < files; ++i) {
    const std::string name = QFile::encodeName(Name(i) + QStringLiteral(".dat")).toStdString();
    copy.push_back(from + name);
    flush.push_back(to + name);
  }
  copy.push_back(to);
  flush.push_back(to);
  const ChildRun copied = RunChild(copy, work);
  const ChildRun flushed = RunChild(flush, work);
  ChildRun both;
  both.seconds = copied.seconds + flushed.seconds;
  both.ok = copied.ok && flushed.ok;
  return both;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int runs = CountArgument(argc, argv, 1, 3);
  if (runs == 0) return 64;
  const QString base = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::currentPath();

  std::printf("%d runs in %s (median seconds; program = q7UpdateModulo 1 INT LOG --answers, floor = cp + fsync)\n\n",
              runs, qPrintable(base));
  std::printf(
      "| files | size | first: program | floor | ratio | again: program | floor | ratio | peak memory | dry run "
      "| dry run read |\n");
  std::printf("|------:|-----:|------:|------:|------:|------:|------:|------:|------:|------:|------:|\n");
  struct Size {
    int files;
    qsizetype size;
  };
  std::vector<Size> sizes;
  const QString asked =
      argc > 3 ? QString::fromLatin1(argv[3]) : QStringLiteral("500x256,2000x256,500x16,2000x16,10000x16");
  for (const QString &item : asked.split(u',', Qt::SkipEmptyParts)) {
    const QStringList parts = item.split(u'x');
    if (parts.size() != 2 || parts[0].toInt() < 1 || parts[1].toInt() < 1) {
      std::fprintf(stderr, "sizes are FILESxKB, separated by commas: %s\n", qPrintable(item));
      return 64;
    }
    sizes.push_back({parts[0].toInt(), qsizetype(parts[1].toInt()) * 1024});
  }
  int runNumber = 0;
  for (const auto &size : sizes) {
    std::vector<double> program[2], floor[2];
    long peakKb = 0;
    ChildRun dry;
    for (int run = 0; run < runs; ++run) {
      QTemporaryDir dir(base + QStringLiteral("/install_bench-XXXXXX"));
      const QString work = dir.path() + QStringLiteral("/trabajo");
      const QString floorFolder = dir.path() + QStringLiteral("/floor");
      if (!dir.isValid() || !QDir().mkpath(floorFolder) || !LayOut(work, size.files, size.size)) {
        std::fprintf(stderr, "cannot lay out a working folder in %s\n", qPrintable(base));
        return 1;
      }
      const QString last =
          work + QStringLiteral("/DataSistema/") + Name(size.files - 1).toUpper() + QStringLiteral(".DAT");
      for (int pass = 0; pass < 2; ++pass) {  // first installation, then again over it
        for (int turn = 0; turn < 2; ++turn) {
          ::sync();
          if ((run + turn) % 2 == 0) {
            const ChildRun done = RunProgram(work, ++runNumber);
            if (!done.ok || QFileInfo(last).size() != size.size) {
              std::fprintf(stderr, "the program's installation failed at %d files\n", size.files);
              return 1;
            }
            program[pass].push_back(done.seconds);
            peakKb = std::max(peakKb, done.peakKb);
          } else {
            const ChildRun done = RunFloor(work, floorFolder, size.files);
            if (!done.ok) {
              std::fprintf(stderr, "cp or sync failed at %d files\n", size.files);
              return 1;
            }
            floor[pass].push_back(done.seconds);
          }
        }
      }
      if (run == runs - 1) dry = RunProgram(work, ++runNumber, true);
      dir.remove();
    }
    const double p0 = Median(program[0]), f0 = Median(floor[0]), p1 = Median(program[1]), f1 = Median(floor[1]);
    std::printf("| %5d | %3lld KB | %.2f | %.2f | %.2fx | %.2f | %.2f | %.2fx | %.0f MB | %.2f | %lld KB |\n",
                size.files, static_cast<long long>(size.size / 1024), p0, f0, p0 / f0, p1, f1, p1 / f1, peakKb / 1024.0,
                dry.seconds, dry.bytesRead / 1024);
    std::fflush(stdout);
  }
  return 0;
}
