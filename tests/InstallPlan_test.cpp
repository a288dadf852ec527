// The plan of an installation run: it names every file the copy then changes,
// and its summary is the one the copy gives.
#include "deploy/InstallCopy.h"
#include "deploy/InstallPlan.h"
#include "support/RestoreFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

class InstallPlan : public q7test::RestoreFixture {
 protected:
  // Every file under the working folder with its bytes and permission bits.
  std::map<QString, std::pair<QByteArray, int>> Files() const {
    std::map<QString, std::pair<QByteArray, int>> files;
    QDirIterator it(work, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      files[path] = {Bytes(path), Mode(path)};
    }
    return files;
  }
};

TEST_F(InstallPlan, NamesEveryFileTheCopyChangesAndGivesItsSummary) {
  // A replaced destination (LEEME.TXT), new ones (CUENTAS.DAT, the reports), a
  // read-only one, and a line whose folder does not exist.
  QDir().mkpath(work + QStringLiteral("/Reportes"));
  Write(work + QStringLiteral("/LEEME.TXT"), "Notas anteriores\r\n");
  Write(work + QStringLiteral("/Reportes/BALANCE.SPR"), "anterior");
  QFile::setPermissions(work + QStringLiteral("/Reportes/BALANCE.SPR"), QFile::ReadOwner);
  QFile list(work + QStringLiteral("/q7Folder/Install.txt"));
  ASSERT_TRUE(list.open(QIODevice::Append));
  list.write("LEEME.TXT,NoExiste\\,carpeta que falta\r\n");
  list.close();

  const q7::InstallPlan plan = q7::PlanInstallation(work, QStringLiteral("Panama"), true);
  ASSERT_TRUE(plan.deploys);
  std::set<QString> named;
  for (const q7::SaveTarget &file : q7::FilesInstallationMayChange(plan)) named.insert(QDir::cleanPath(file.path));

  const auto before = Files();
  const auto result = q7::DeployCountryFiles(work, QStringLiteral("Panama"), true);
  ASSERT_TRUE(result.has_value());
  const auto after = Files();

  for (const auto &[path, state] : after) {
    const auto old = before.find(path);
    if (old == before.end() || old->second != state) {
      EXPECT_TRUE(named.count(path)) << "changed but not in the plan: " << path.toStdString();
    }
  }
  EXPECT_EQ(q7::InstallSummary(plan), q7::InstallSummary(*result, q7::InstallLogPath(work)));
  const QList<q7::ChangeItem> summary = q7::InstallSummary(plan);
  ASSERT_EQ(summary.size(), 2);
  EXPECT_EQ(summary[0].Line().toStdString(), "4 archivos instalados, 1 de sólo lectura, 1 no copiado");
  EXPECT_EQ(summary[1].Line().toStdString(), "LOGINSTALL.txt: 5 registros de la instalación");
}

TEST_F(InstallPlan, WithoutTheCountryFolderNothingIsPlannedAndWithoutTheListItFails) {
  const q7::InstallPlan plan = q7::PlanInstallation(work, QStringLiteral("Nicaragua"), true);
  EXPECT_FALSE(plan.deploys);
  EXPECT_TRUE(q7::FilesInstallationMayChange(plan).isEmpty());
  EXPECT_TRUE(q7::InstallSummary(plan).isEmpty());

  ASSERT_TRUE(QFile::remove(work + QStringLiteral("/q7Folder/Install.txt")));
  const q7::InstallPlan unlisted = q7::PlanInstallation(work, QStringLiteral("Panama"), true);
  EXPECT_FALSE(unlisted.listError.isEmpty());
  EXPECT_THROW(q7::DeployCountryFiles(work, QStringLiteral("Panama"), true), q7::InstallCopyError);
}

}  // namespace
