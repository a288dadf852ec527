// The accounting save with its restore point against the same save without.
//
// For 10,000 and 100,000 fixed assets, two working folders are laid out alike.
// Each run saves both, side by side: in one, RollAccountingYear alone (every
// asset's five dates moved one year, the record "DEMO" written, one
// transaction across q7CActivos.dat and q7CEmpresas.dat); in the other, the
// restore point of the three accounting tables first, then the same save, then
// the hashes after it and its summary recorded, as the wizard's save does.
// Prints the median of the runs and the ratio.
//
// Memory: for each size, two more child processes lay out a folder and save it
// once, one without and one with the restore point; their peak resident
// memory is printed. The difference is what the restore point costs, and it
// stays flat with the table size because copies and hashes stream.
//
// Usage: restorepoint_bench [runs]   (default 5)
#include "bench/BenchArguments.h"
#include "bench/AccountingFolder.h"
#include "store/moduledata/AccountingRollover.h"
#include "store/history/RestorePoint.h"
#include "store/sqlite/Sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using q7bench::BuildFolder;
using q7bench::Clock;
using q7bench::Median;
using q7bench::Milliseconds;

// One size, in the calling (child) process. Returns non-zero on a wrong result.
int MeasureSize(int assets, int runs) {
  QTemporaryDir plainDir;
  QTemporaryDir guardedDir;
  BuildFolder(plainDir.path(), assets);
  BuildFolder(guardedDir.path(), assets);
  const qint64 tableBytes = QFileInfo(guardedDir.path() + QStringLiteral("/DataDemo/DATA/q7CActivos.dat")).size();

  std::vector<double> plain, guarded, point;
  q7::PeriodsImage plainPeriods, guardedPeriods;
  for (int run = 0; run < runs; ++run) {
    const int year = 2025 + run;  // each run moves one year on from the last
    auto start = Clock::now();
    const q7::RolloverResult a = q7::RollAccountingYear(q7::AccountingFiles(plainDir.path()), year, plainPeriods);
    plain.push_back(Milliseconds(Clock::now() - start));
    plainPeriods = a.periods;

    start = Clock::now();
    q7::RestoreRequest request;
    request.workFolder = guardedDir.path();
    request.module = 2;
    request.moduleName = QStringLiteral("Contabilidad");
    request.company = QStringLiteral("DEMO");
    request.arguments = {QStringLiteral("2"), QStringLiteral("DEMO")};
    request.files = {{QStringLiteral("DataSistema/q7CEmpresas.dat"), q7::SavedFileKind::Table},
                     {QStringLiteral("DataDemo/DATA/q7CActivos.dat"), q7::SavedFileKind::Table},
                     {QStringLiteral("DataSistema/q7CIndPrec.dat"), q7::SavedFileKind::Table}};
    q7::RestorePointInfo restorePoint = q7::MakeRestorePoint(request);
    const auto made = Clock::now();
    const q7::RolloverResult b = q7::RollAccountingYear(q7::AccountingFiles(guardedDir.path()), year, guardedPeriods);
    q7::ChangeSummary summary;
    summary.items = {{QStringLiteral("q7CActivos.dat"), b.assetsMoved,
                      q7::FormatCount(b.assetsMoved) + QStringLiteral(" activos fijos movidos 1 año")}};
    const auto saved = Clock::now();
    q7::RecordSaveResult(restorePoint, summary);
    const auto end = Clock::now();
    guarded.push_back(Milliseconds(end - start));
    point.push_back(Milliseconds(made - start) + Milliseconds(end - saved));
    guardedPeriods = b.periods;

    if (a.assetsMoved != assets || b.assetsMoved != assets || a.yearsMoved != 1 || b.yearsMoved != 1) {
      std::fprintf(stderr, "unexpected result: %lld/%lld assets\n", static_cast<long long>(a.assetsMoved),
                   static_cast<long long>(b.assetsMoved));
      return 1;
    }
  }
  const double p = Median(plain), g = Median(guarded);
  std::printf("%10d  %9.1f MB  %12.1f  %20.1f  %14.1f  %6.2fx\n", assets, tableBytes / 1e6, p, g, Median(point), g / p);
  std::fflush(stdout);
  return 0;
}

// One save of a fresh folder, with or without its restore point, in the
// calling (child) process.
int SaveOnce(int assets, bool withRestorePoint) {
  QTemporaryDir dir;
  BuildFolder(dir.path(), assets);
  q7::RestorePointInfo restorePoint;
  if (withRestorePoint) {
    q7::RestoreRequest request;
    request.workFolder = dir.path();
    request.module = 2;
    request.moduleName = QStringLiteral("Contabilidad");
    request.files = {{QStringLiteral("DataSistema/q7CEmpresas.dat"), q7::SavedFileKind::Table},
                     {QStringLiteral("DataDemo/DATA/q7CActivos.dat"), q7::SavedFileKind::Table},
                     {QStringLiteral("DataSistema/q7CIndPrec.dat"), q7::SavedFileKind::Table}};
    restorePoint = q7::MakeRestorePoint(request);
  }
  const q7::RolloverResult r = q7::RollAccountingYear(q7::AccountingFiles(dir.path()), 2025, q7::PeriodsImage{});
  if (withRestorePoint) q7::RecordSaveResult(restorePoint, {});
  return r.assetsMoved == assets ? 0 : 1;
}

// Runs f in a child process; its peak resident memory in MB, or -1 on failure.
template <typename F>
double InChild(F &&f) {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) ::_exit(f());
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss / 1024.0;  // ru_maxrss is in kilobytes
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int runs = CountArgument(argc, argv, 1, 5);
  if (runs == 0) return 64;

  std::printf("%10s  %12s  %12s  %20s  %14s  %7s\n", "assets", "asset table", "save (ms)", "save + restore (ms)",
              "restore (ms)", "ratio");
  for (const int assets : {10000, 100000}) {
    if (InChild([&] { return MeasureSize(assets, runs); }) < 0) return 1;
  }
  std::printf("\n%10s  %24s  %24s  %10s\n", "assets", "peak memory, save (MB)", "save + restore (MB)", "difference");
  for (const int assets : {10000, 100000}) {
    const double plain = InChild([&] { return SaveOnce(assets, false); });
    const double guarded = InChild([&] { return SaveOnce(assets, true); });
    if (plain < 0 || guarded < 0) return 1;
    std::printf("%10d  %24.1f  %24.1f  %+10.1f\n", assets, plain, guarded, guarded - plain);
  }
  return 0;
}
