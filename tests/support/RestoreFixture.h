#pragma once
// A sample working folder (and program folder) for the tests of restore points
// and undo, with helpers to read files, make restore points, and end a
// forked copy of the test at a named step as a kill would.
#include "store/history/RestorePoint.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace q7test {

class RestoreFixture : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // A restore point as the accounting save of the company DEMO makes it.
  q7::RestorePointInfo Make(const QList<q7::FileToKeep> &files, int module = 2,
                            const QString &company = QStringLiteral("DEMO"));
  // The tables the accounting save may change.
  static QList<q7::FileToKeep> AccountingFiles();

  QString RestoreRoot() const { return work + QStringLiteral("/q7Folder/Respaldos/"); }
  static QByteArray Bytes(const QString &path);
  static QString Sha(const QByteArray &bytes);
  static int Mode(const QString &path);
  static void Write(const QString &path, const QByteArray &bytes);
  // Runs SQL on a table file of the working folder.
  void Sql(const QString &file, const QString &sql) const;

  // Runs `work` in a forked copy of this process that ends, as if killed, when
  // it reaches `step` for the occurrence-th time. True when it ended there.
  static bool KilledAt(const char *step, int occurrence, const std::function<void()> &work);

  QTemporaryDir dir;
  QString work, program;
};

}  // namespace q7test
