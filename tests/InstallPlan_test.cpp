// The plan of an installation run: it names every file the copy then changes,
// and its summary is the one the copy gives.
#include "deploy/InstallCopy.h"
#include "deploy/InstallPlan.h"
#include "store/Paths.h"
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
  // read-only one, a line whose folder does not exist and one whose folder is
  // read-only.
  QDir().mkpath(work + QStringLiteral("/Reportes"));
  QDir().mkpath(work + QStringLiteral("/SoloLectura"));
  QFile::setPermissions(work + QStringLiteral("/SoloLectura"), QFile::ReadOwner | QFile::ExeOwner);
  Write(work + QStringLiteral("/LEEME.TXT"), "Notas anteriores\r\n");
  Write(work + QStringLiteral("/Reportes/BALANCE.SPR"), "anterior");
  QFile::setPermissions(work + QStringLiteral("/Reportes/BALANCE.SPR"), QFile::ReadOwner);
  QFile list(work + QStringLiteral("/q7Folder/Install.txt"));
  ASSERT_TRUE(list.open(QIODevice::Append));
  list.write("LEEME.TXT,NoExiste\\,carpeta que falta\r\nLEEME.TXT,SoloLectura\\,carpeta de solo lectura\r\n");
  list.close();

  const q7::InstallPlan plan = q7::PlanInstallation(work, QStringLiteral("Panama"), true);
  ASSERT_TRUE(plan.deploys);
  std::set<QString> named;
  for (const q7::FileToKeep &file : q7::FilesInstallationMayChange(plan)) named.insert(QDir::cleanPath(file.path));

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
  ASSERT_EQ(summary.size(), 4);
  EXPECT_EQ(summary[0].Line().toStdString(), "4 archivos instalados, 1 de sólo lectura, 2 no copiados");
  EXPECT_EQ(summary[1].Line().toStdString(), "Instalados en: DataSistema/, Reportes/, la carpeta de trabajo");
  EXPECT_EQ(summary[2].Line().toStdString(),
            "No copiados: 1 (no existe la carpeta de destino), 1 (de solo lectura); la lista, en "
            "q7Folder/LOGINSTALL.txt");
  EXPECT_EQ(summary[3].Line().toStdString(), "LOGINSTALL.txt: 6 registros de la instalación");
  // The same counts for a replay's report.
  const q7::InstallOutcome outcome = q7::OutcomeOf(*result, q7::InstallLogPath(work));
  EXPECT_EQ(outcome.notCopied[q7::InstallOutcome::FolderMissing], 1);
  EXPECT_EQ(outcome.notCopied[q7::InstallOutcome::ReadOnly], 1);
  EXPECT_TRUE(outcome.Partial());
  QFile::setPermissions(work + QStringLiteral("/SoloLectura"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(InstallPlan, WithoutTheCountryFolderNothingIsPlannedAndWithoutTheListItFails) {
  const q7::InstallPlan plan = q7::PlanInstallation(work, QStringLiteral("Nicaragua"), true);
  EXPECT_FALSE(plan.deploys);
  EXPECT_TRUE(q7::FilesInstallationMayChange(plan).isEmpty());
  // The summary says that nothing was installed, why, and that no log was written.
  const QList<q7::ChangeItem> summary = q7::InstallSummary(plan);
  ASSERT_EQ(summary.size(), 2);
  EXPECT_EQ(summary[0].Line(),
            QString::fromUtf8("Nada instalado para Nicaragua: no existe la carpeta q7Folder/Nicaragua/"));
  EXPECT_EQ(summary[1].Line(), QString::fromUtf8("LOGINSTALL.txt: no se escribió, no hubo nada que instalar"));
  EXPECT_EQ(q7::InstallSummary(q7::PlanInstallation(work, QStringLiteral("Nicaragua"), false)).size(), 1);

  ASSERT_TRUE(QFile::remove(work + QStringLiteral("/q7Folder/Install.txt")));
  const q7::InstallPlan unlisted = q7::PlanInstallation(work, QStringLiteral("Panama"), true);
  EXPECT_FALSE(unlisted.listError.isEmpty());
  EXPECT_THROW(q7::DeployCountryFiles(work, QStringLiteral("Panama"), true), q7::InstallCopyError);
}

// Installation lists write extensions in capitals over files spelled in
// small letters: every name is then found only without regard to case. The
// plan, and the restore point made of it and recorded after the save, list
// each folder a fixed number of times however long the list is; a lookup
// that listed the folder per name would list it thousands of times here.
TEST_F(InstallPlan, ALongListInCapitalsOverSmallLettersListsEachFolderOnce) {
  constexpr int kLines = 2000;
  const QString country = work + QStringLiteral("/q7Folder/Panama/");
  QDir().mkpath(work + QStringLiteral("/Datos"));
  QByteArray list;
  for (int i = 0; i < kLines; ++i) {
    const QString name = QStringLiteral("arch%1").arg(i, 4, 10, QLatin1Char('0'));
    Write(country + name + QStringLiteral(".dat"), name.toLatin1());
    // A few destinations are installed already, in small letters too.
    if (i % 100 == 0) Write(work + QStringLiteral("/Datos/") + name + QStringLiteral(".dat"), "anterior");
    list += name.toUpper().toLatin1() + ".DAT,Datos\\,archivo de prueba\r\n";
  }
  Write(work + QStringLiteral("/q7Folder/Install.txt"), list);

  const qint64 listingsBefore = q7::FolderListingsMade();
  const q7::InstallPlan plan = q7::PlanInstallation(work, QStringLiteral("Panama"), true);
  const qint64 planListings = q7::FolderListingsMade() - listingsBefore;
  q7::RestorePointInfo point = Make(q7::FilesInstallationMayChange(plan), 1);
  q7::RecordSaveResult(point, {});
  const qint64 allListings = q7::FolderListingsMade() - listingsBefore;

  EXPECT_LE(planListings, 4);  // the country folder and Datos, and what their names' case asks
  EXPECT_LE(allListings, 8);
  ASSERT_EQ(plan.copies.size(), kLines);
  // A replaced file keeps its name; a new one gets the name as formed.
  EXPECT_EQ(plan.copies[0].destinationPath.toStdString(), (work + QStringLiteral("/Datos/arch0000.dat")).toStdString());
  EXPECT_TRUE(plan.copies[0].destinationExists);
  EXPECT_EQ(plan.copies[1].destinationPath.toStdString(), (work + QStringLiteral("/Datos/ARCH0001.DAT")).toStdString());
  EXPECT_FALSE(plan.copies[1].destinationExists);
  EXPECT_EQ(plan.copies[1].sourcePath.toStdString(), (country + QStringLiteral("arch0001.dat")).toStdString());
  EXPECT_EQ(point.files.size(), 2 * kLines + 1);  // destinations, sources, the log
}

}  // namespace
