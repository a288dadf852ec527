// Time of the installation copy against its floor.
//
// For 500, 2,000 and 10,000 files, measures CopyInstallationFiles on a list
// naming every file of a country folder (table files: each line also looks
// for the two other members of its group, which are missing; the files are
// spelled in small letters on disk and in capitals in the list, so every
// lookup goes through the case-blind index; the destination folder starts
// empty, so every copy creates a file) and the floor: the same files copied
// with plain copy semantics (open, read, write, flush each file), the folder
// flushed once, on the same disk in the same run. Both are timed with and
// without the log; the program is given a progress callback, as the window
// gives it. The three are run in turn, in a rotating order, several times;
// prints the median wall time of each and the ratios, and the processor time
// per file of the program and of the floor, which a busy disk blurs less.
//
// Usage: deploy_bench [runs [kilobytes per file [folder]]]
//        (defaults: 3 runs, 16 KB, the system's temporary folder)
#include "bench/BenchArguments.h"
#include "deploy/InstallCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A working folder with `files` installation files of `size` bytes in the
// country folder q7Folder/Bench/ and the list naming each of them.
void BuildFolder(const QString &root, int files, qsizetype size) {
  QDir(root).mkpath(QStringLiteral("q7Folder/Bench"));
  const QByteArray content(size, 'x');
  QByteArray list;
  for (int i = 0; i < files; ++i) {
    QFile file(root + QStringLiteral("/q7Folder/Bench/r%1.dat").arg(i, 5, 10, QLatin1Char('0')));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != size) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
      std::exit(1);
    }
    list += QStringLiteral("R%1.DAT,Datos\\,\r\n").arg(i, 5, 10, QLatin1Char('0')).toLatin1();
  }
  QFile install(root + QStringLiteral("/q7Folder/Install.txt"));
  if (!install.open(QIODevice::WriteOnly) || install.write(list) != list.size()) std::exit(1);
}

// An empty destination folder, and nothing pending on the disk. A used one is
// moved aside, not emptied: the file system would search past thousands of
// just deleted files for every file the next run creates, and bill it to that
// run.
void FreshFolder(const QString &path) {
  static int used = 0;
  if (QDir(path).exists()) QDir().rename(path, path + QStringLiteral("-used%1").arg(++used));
  QDir().mkpath(path);
  ::sync();
}

// The floor: each file copied as a plain copy does it and flushed; the
// folder flushed once at the end.
bool CopyFloor(const QString &root, int files) {
  std::vector<char> buffer(65536);
  for (int i = 0; i < files; ++i) {
    const std::string from =
        QFile::encodeName(root + QStringLiteral("/q7Folder/Bench/r%1.dat").arg(i, 5, 10, QLatin1Char('0')))
            .toStdString();
    const std::string to =
        QFile::encodeName(root + QStringLiteral("/Floor/R%1.DAT").arg(i, 5, 10, QLatin1Char('0'))).toStdString();
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) return false;
    for (;;) {
      const ssize_t got = ::read(in, buffer.data(), buffer.size());
      if (got < 0) return false;
      if (got == 0) break;
      if (::write(out, buffer.data(), static_cast<size_t>(got)) != got) return false;
    }
    if (::fsync(out) != 0) return false;
    ::close(in);
    ::close(out);
  }
  const int folder = ::open(QFile::encodeName(root + QStringLiteral("/Floor")).constData(), O_RDONLY | O_DIRECTORY);
  if (folder < 0 || ::fsync(folder) != 0) return false;
  ::close(folder);
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Processor time of this process, user and system, in seconds.
double CpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int runs = CountArgument(argc, argv, 1, 3);
  if (runs == 0) return 64;
  const qsizetype size = qsizetype(CountArgument(argc, argv, 2, 16)) * 1024;
  if (size == 0) return 64;
  const QString base = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::tempPath();

  std::printf("%d runs, %lld KB per file, in %s (median seconds)\n\n", runs, static_cast<long long>(size / 1024),
              qPrintable(base));
  std::printf("| %6s | %8s | %8s | %8s | %6s | %9s | %16s | %14s |\n", "files", "program", "with log", "floor", "ratio",
              "log ratio", "program cpu/file", "floor cpu/file");
  std::printf("|-------:|---------:|---------:|---------:|-------:|----------:|-----------------:|---------------:|\n");
  for (const int files : {500, 2000, 10000}) {
    QTemporaryDir dir(base + QStringLiteral("/deploy_bench-XXXXXX"));
    if (!dir.isValid()) {
      std::fprintf(stderr, "cannot create a folder in %s\n", qPrintable(base));
      return 1;
    }
    const QString root = dir.path();
    BuildFolder(root, files, size);
    const QString source = root + QStringLiteral("/q7Folder/Bench/");

    std::vector<double> wall[3], cpu[3];  // program, with log, floor
    for (int run = 0; run < runs; ++run) {
      for (int turn = 0; turn < 3; ++turn) {
        const int which = (run + turn) % 3;
        FreshFolder(root + (which == 2 ? QStringLiteral("/Floor") : QStringLiteral("/Datos")));
        qint64 last = 0;
        const q7::InstallProgress progress = [&last](qint64 done, qint64) { last = done; };
        const double cpuStart = CpuSeconds();
        const auto start = Clock::now();
        bool ok;
        if (which == 2) {
          ok = CopyFloor(root, files);
        } else {
          const q7::InstallCopyResult result = q7::CopyInstallationFiles(root, source, which == 1, progress);
          ok = result.filesFound == files && last == files && !result.entries.isEmpty() &&
               result.entries.last().copiedFirst;
        }
        wall[which].push_back(Seconds(Clock::now() - start));
        cpu[which].push_back(CpuSeconds() - cpuStart);
        if (!ok) {
          std::fprintf(stderr, "unexpected result of %s at %d files\n", which == 2 ? "the floor" : "the program",
                       files);
          return 1;
        }
      }
    }
    const double a = Median(wall[0]), b = Median(wall[1]), c = Median(wall[2]);
    std::printf("| %6d | %8.2f | %8.2f | %8.2f | %5.2fx | %8.2fx | %13.3f ms | %11.3f ms |\n", files, a, b, c, a / c,
                b / c, Median(cpu[0]) * 1000 / files, Median(cpu[2]) * 1000 / files);
    std::fflush(stdout);
  }
  return 0;
}
