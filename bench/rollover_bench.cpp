// Time of the accounting rollover against its floor.
//
// For 1,000, 10,000 and 100,000 fixed assets, measures RollAccountingYear
// (five dates of every asset moved one year, the record "DEMO" written, one
// transaction across q7CActivos.dat and q7CEmpresas.dat) and the floor: one
// SQL UPDATE shifting the same five dates in the same asset file, in one
// BEGIN IMMEDIATE transaction with the same durability (rollback journal,
// synchronous=FULL). Prints the median of several runs and the ratio.
//
// Usage: rollover_bench [runs]   (default 5)
#include "bench/BenchArguments.h"
#include "bench/AccountingFolder.h"
#include "store/moduledata/AccountingRollover.h"
#include "store/sqlite/Sqlite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int runs = CountArgument(argc, argv, 1, 5);
  if (runs == 0) return 64;

  std::printf("%10s  %14s  %14s  %7s\n", "assets", "rollover (ms)", "floor (ms)", "ratio");
  for (const int assets : {1000, 10000, 100000}) {
    QTemporaryDir rolloverDir;
    QTemporaryDir floorDir;
    BuildFolder(rolloverDir.path(), assets);
    BuildFolder(floorDir.path(), assets);

    std::vector<double> rollover;
    std::vector<double> floor;
    q7::PeriodsImage periods;
    for (int run = 0; run < runs; ++run) {
      // Each run moves one year on from the year the previous run stored.
      const auto start = Clock::now();
      const q7::RolloverResult r = q7::RollAccountingYear(q7::AccountingFiles(rolloverDir.path()), 2025 + run, periods);
      rollover.push_back(Milliseconds(Clock::now() - start));
      if (r.assetsMoved != assets || r.yearsMoved != 1) {
        std::fprintf(stderr, "unexpected result: %lld assets, %d years\n", static_cast<long long>(r.assetsMoved),
                     r.yearsMoved);
        return 1;
      }
      periods = r.periods;

      const auto floorStart = Clock::now();
      {
        q7::Connection db(floorDir.path() + QStringLiteral("/DataDemo/DATA/q7CActivos.dat"));
        q7::Transaction transaction(db);
        db.Exec(
            QStringLiteral("UPDATE q7CActivos SET FECHA_ADQ = date(FECHA_ADQ, '+1 years'), "
                           "FECHA_INC = date(FECHA_INC, '+1 years'), FECHA_INICIO = date(FECHA_INICIO, '+1 years'), "
                           "FECHA_DEPINI = date(FECHA_DEPINI, '+1 years'), "
                           "FECHA_ULTDEP = date(FECHA_ULTDEP, '+1 years')"));
        transaction.Commit();
      }
      floor.push_back(Milliseconds(Clock::now() - floorStart));
    }
    const double a = Median(rollover);
    const double b = Median(floor);
    std::printf("%10d  %14.1f  %14.1f  %6.2fx\n", assets, a, b, a / b);
  }
  return 0;
}
