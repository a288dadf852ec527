/*
 * Lays out a benchmark's working folder and summarizes its timings. Each table file is created
 * empty and then filled by running SQL on it through a connection, so MakeTable must come before
 * any statement on that file. BuildFolder makes the system folder with the company and price-index
 * tables, then the company's data folder with the asset table, whose rows go in through one reused
 * insert statement inside one transaction. Median and Milliseconds turn the timed runs into the
 * number a bench prints.
 */
#pragma once
// What the accounting benchmarks share: a working folder laid out with the
// accounting tables and a given number of fixed assets, and the median of
// timed runs.
#include "store/sqlite/Sqlite.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <vector>

namespace q7bench {

using Clock = std::chrono::steady_clock;

// Throws StoreError when the file cannot be opened for writing; a file already there is truncated
// to empty before the SQL runs.
inline void MakeTable(const QString &path, const QString &sql) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw q7::StoreError(QStringLiteral("cannot create"), path);
  file.close();  // an empty file is an empty database
  q7::Connection(path).Exec(sql);
}

// A working folder with the company table (record "DEMO", fiscal year 2024),
// the price-index table and `assets` fixed assets dated in 2023 and 2024.
inline void BuildFolder(const QString &root, int assets) {
  QDir dir(root);
  dir.mkpath(QStringLiteral("DataSistema"));
  dir.mkpath(QStringLiteral("DataDemo/DATA"));
  MakeTable(root + QStringLiteral("/DataSistema/q7CEmpresas.dat"),
            QStringLiteral("CREATE TABLE q7CEmpresas (CODIGO TEXT PRIMARY KEY, PERIODOS BLOB, "
                           "FECHA_INIEJER DATE, FECHA_FINEJER DATE, FECHA_ULTDEPREC DATE);"
                           "INSERT INTO q7CEmpresas VALUES ('DEMO', zeroblob(528), '2024-01-01', "
                           "'2024-12-31', '2023-12-31');"));
  MakeTable(root + QStringLiteral("/DataSistema/q7CIndPrec.dat"),
            QStringLiteral("CREATE TABLE q7CIndPrec (ANO INTEGER PRIMARY KEY, VALORES BLOB);"
                           "INSERT INTO q7CIndPrec VALUES (2024, zeroblob(192));"));
  const QString assetPath = root + QStringLiteral("/DataDemo/DATA/q7CActivos.dat");
  MakeTable(assetPath, QStringLiteral("CREATE TABLE q7CActivos (CODIGO TEXT PRIMARY KEY, DESCRIPCION TEXT, "
                                      "FECHA_ADQ DATE, FECHA_INC DATE, FECHA_INICIO DATE, FECHA_DEPINI DATE, "
                                      "FECHA_ULTDEP DATE, COSTO CURRENCY)"));
  q7::Connection db(assetPath);
  q7::Transaction transaction(db);
  q7::Statement insert(db, QStringLiteral("INSERT INTO q7CActivos VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
  // Worked example: i = 13 gives month 2 and day 14, so code AF0000013 and acquisition date
  // 2023-02-14; days stop at 28, so every date is valid.
  for (int i = 0; i < assets; ++i) {
    const int month = i % 12 + 1;
    const int day = i % 28 + 1;
    insert.BindText(1, QStringLiteral("AF%1").arg(i, 7, 10, QLatin1Char('0')));
    insert.BindText(2, QStringLiteral("Activo fijo número %1").arg(i));
    insert.BindText(3,
                    QStringLiteral("2023-%1-%2").arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0')));
    insert.BindText(4, QStringLiteral("2024-02-29"));
    insert.BindText(5, QStringLiteral("2023-%1-01").arg(month, 2, 10, QLatin1Char('0')));
    insert.BindText(6, QStringLiteral("2023-%1-01").arg(month, 2, 10, QLatin1Char('0')));
    // One asset in five (i = 0, 5, 10, ...) has no last depreciation date.
    if (i % 5 == 0)
      insert.BindNull(7);
    else
      insert.BindText(7, QStringLiteral("2024-12-31"));
    insert.BindInt64(8, 1000000 + i);
    insert.Run();
    insert.Reset();
  }
  // Nothing is written to the table until this commit.
  transaction.Commit();
}

// Needs at least one value; with an even count it takes the upper middle, so {1, 2, 3, 4} gives 3.
inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

inline double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace q7bench
