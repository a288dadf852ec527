// "q7UpdateModulo --undo [--force]" and "--restore-points", started in the
// working folder as a person types them, without any display.
#include "store/moduledata/AccountingRollover.h"
#include "store/history/RestorePoint.h"
#include "support/RestoreFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

struct Outcome {
  int status = -1;
  QString out, err;
};

class UndoCommand : public q7test::RestoreFixture {
 protected:
  Outcome Program(const QStringList &args) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");  // a window would fail here
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work);
    process.start(QStringLiteral(Q7_PROGRAM_FILE), args);
    Outcome run;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
  }

  void SaveAccounting(int year) {
    q7::RestorePointInfo point = Make(AccountingFiles());
    q7::RollAccountingYear(q7::AccountingFiles(work), year, q7::PeriodsImage{});
    q7::ChangeSummary summary;
    summary.items = {{QStringLiteral("q7CEmpresas.dat"), 1, QStringLiteral("DEMO, ejercicio %1").arg(year)}};
    q7::RecordSaveResult(point, summary);
  }
};

TEST_F(UndoCommand, ListsUndoesRefusesAndForcesWithTheirExitStatus) {
  const QString company = work + QStringLiteral("/DataSistema/q7CEmpresas.dat");

  Outcome run = Program({QStringLiteral("--restore-points")});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.err.contains(QStringLiteral("No hay puntos de restauración"))) << run.err.toStdString();
  run = Program({QStringLiteral("--undo")});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.contains(QStringLiteral("No hay ninguna grabación que deshacer"))) << run.err.toStdString();

  const QByteArray original = Bytes(company);
  SaveAccounting(2027);
  const QByteArray saved = Bytes(company);

  run = Program({QStringLiteral("--restore-points")});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.contains(QStringLiteral("Contabilidad"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("DEMO")));
  EXPECT_TRUE(run.out.contains(QStringLiteral("sin deshacer")));
  EXPECT_TRUE(run.out.contains(QStringLiteral("q7CEmpresas.dat: DEMO, ejercicio 2027")));

  // The suite used the company table since: refused, named, nothing written.
  Sql(QStringLiteral("DataSistema/q7CEmpresas.dat"),
      QStringLiteral("UPDATE q7CEmpresas SET FECHA_FINEJER = '2030-12-31'"));
  const QByteArray used = Bytes(company);
  run = Program({QStringLiteral("--undo")});
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.err.contains(QStringLiteral("DataSistema/q7CEmpresas.dat"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("--force")));
  EXPECT_EQ(Bytes(company), used);

  run = Program({QStringLiteral("--undo"), QStringLiteral("--force")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("Deshecha la grabación de Contabilidad, empresa DEMO")))
      << run.err.toStdString();
  EXPECT_EQ(Bytes(company), original);

  run = Program({QStringLiteral("--restore-points")});
  EXPECT_TRUE(run.out.contains(QStringLiteral("deshecho el"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("Deshacer Contabilidad")));

  // Undoing the undo gives back what the force overwrote.
  run = Program({QStringLiteral("--undo")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(Bytes(company), used);
  EXPECT_NE(used, saved);
}

TEST_F(UndoCommand, UnknownOptionsChangeNothing) {
  SaveAccounting(2027);
  const QByteArray saved = Bytes(work + QStringLiteral("/DataSistema/q7CEmpresas.dat"));
  for (const QStringList &args : {QStringList{QStringLiteral("--undo"), QStringLiteral("--forse")},
                                  QStringList{QStringLiteral("--restore-points"), QStringLiteral("2")}}) {
    const Outcome run = Program(args);
    EXPECT_EQ(run.status, 64) << args.join(u' ').toStdString();
    EXPECT_TRUE(run.err.endsWith(QStringLiteral("Ayuda: q7UpdateModulo --help\n"))) << run.err.toStdString();
  }
  EXPECT_EQ(Bytes(work + QStringLiteral("/DataSistema/q7CEmpresas.dat")), saved);
}

}  // namespace
