// "q7UpdateModulo --undo [--force]" and "--restore-points", started in the
// working folder as a person types them, without any display.
#include "store/moduledata/AccountingRollover.h"
#include "store/history/RestorePoint.h"
#include "support/RestoreFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// status stays -1 when the program did not end within 30 seconds or did not exit normally, so
// every status check then fails and the output texts stay empty.
struct Outcome {
  int status = -1;
  QString out, err;
};

// Each test drives the built program against the fixture's working folder. SaveAccounting records
// a complete save the way the wizard does, so that --undo and --restore-points have an entry to
// act on.
class UndoCommand : public q7test::RestoreFixture {
 protected:
  // The output and error texts are read only after the process ends. A status of -1 with empty
  // texts therefore means a timeout or a crash, not a silent run.
  Outcome Program(const QStringList &args) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");  // a window would fail here
    process.setProcessEnvironment(env);
    // The working folder is the one the person would type in, so relative data paths resolve
    // against the fixture's files.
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
    // The restore point is made before RollAccountingYear writes, so its copies hold the bytes of
    // before the save. RecordSaveResult runs afterwards and marks the save as ended.
    q7::RestorePointInfo point = Make(AccountingFiles());
    q7::RollAccountingYear(q7::AccountingFiles(work), year, q7::PeriodsImage{});
    q7::ChangeSummary summary;
    // The item's text is printed back by the listing: year 2027 gives "q7CEmpresas.dat: DEMO,
    // ejercicio 2027".
    summary.items = {{QStringLiteral("q7CEmpresas.dat"), 1, QStringLiteral("DEMO, ejercicio %1").arg(year)}};
    q7::RecordSaveResult(point, summary);
  }
};

TEST_F(UndoCommand, ListsUndoesRefusesAndForcesWithTheirExitStatus) {
  const QString company = work + QStringLiteral("/DataSistema/q7CEmpresas.dat");

  // With no restore points, the listing still exits 0 and reports on standard error, while --undo
  // exits 2.
  Outcome run = Program({QStringLiteral("--restore-points")});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.err.contains(QStringLiteral("No hay puntos de restauración"))) << run.err.toStdString();
  run = Program({QStringLiteral("--undo")});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.contains(QStringLiteral("No hay ninguna grabación que deshacer"))) << run.err.toStdString();

  // These are the bytes of before the save, which the forced undo must give back exactly.
  const QByteArray original = Bytes(company);
  SaveAccounting(2027);
  const QByteArray saved = Bytes(company);

  run = Program({QStringLiteral("--restore-points")});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(run.out.contains(QStringLiteral("Contabilidad"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("DEMO")));
  EXPECT_TRUE(run.out.contains(QStringLiteral("sin deshacer")));
  EXPECT_TRUE(run.out.contains(QStringLiteral("q7CEmpresas.dat: DEMO, ejercicio 2027")));
  // It says plainly which entry the next --undo takes back.
  EXPECT_TRUE(run.out.contains(QStringLiteral("<- el próximo --undo deshace este"))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(
      QStringLiteral("El próximo «q7UpdateModulo --undo» deshace la grabación de Contabilidad, empresa DEMO")))
      << run.out.toStdString();

  // The suite used the company table since: refused, named, nothing written.
  Sql(QStringLiteral("DataSistema/q7CEmpresas.dat"),
      QStringLiteral("UPDATE q7CEmpresas SET FECHA_FINEJER = '2030-12-31'"));
  // These are the bytes after an outside change. A refused undo (status 3) must leave them as they
  // are, and undoing the forced undo must bring them back.
  const QByteArray used = Bytes(company);
  run = Program({QStringLiteral("--undo")});
  EXPECT_EQ(run.status, 3);
  EXPECT_TRUE(run.err.contains(QStringLiteral("DataSistema/q7CEmpresas.dat"))) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("--force")));
  EXPECT_EQ(Bytes(company), used);

  // --force overrides the refusal: status 0, and the company table is back to its bytes from
  // before the save.
  run = Program({QStringLiteral("--undo"), QStringLiteral("--force")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains(QStringLiteral("Deshecha la grabación de Contabilidad, empresa DEMO")))
      << run.err.toStdString();
  EXPECT_EQ(Bytes(company), original);

  // After the undo, the first entry shows as undone, and the undo's own restore point becomes the
  // entry the next --undo takes back.
  run = Program({QStringLiteral("--restore-points")});
  EXPECT_TRUE(run.out.contains(QStringLiteral("deshecho el"))) << run.out.toStdString();
  // The undo's own entry reads as what it is, and is the next to go.
  EXPECT_TRUE(run.out.contains(QStringLiteral("Deshacer Contabilidad")));
  EXPECT_TRUE(run.out.contains(QStringLiteral("en vigor  <- el próximo --undo deshace este"))) << run.out.toStdString();
  EXPECT_TRUE(
      run.out.contains(QStringLiteral("El próximo «q7UpdateModulo --undo» deshace el deshacer de Contabilidad")))
      << run.out.toStdString();

  // Undoing the undo gives back what the force overwrote.
  run = Program({QStringLiteral("--undo")});
  // Undoing the undo restores the bytes the force overwrote, not the bytes the save wrote. The
  // inequality check that follows proves these are two different states.
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_EQ(Bytes(company), used);
  EXPECT_NE(used, saved);
}

// A misspelled option and a stray argument both exit with 64, end standard error with the help
// hint, and leave the saved table untouched.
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

// The hotel's table lives beside the program: started from its own folder
// outside the working folder (as from a build folder), a Hotelería save is
// undone like any other, with no toolkit warning on standard error.
TEST_F(UndoCommand, AHotelSaveBesideTheProgramIsUndone) {
  // The program is copied into the fixture's program folder and started from there, which is
  // outside the working folder.
  const QString copy = program + QStringLiteral("/q7UpdateModulo");
  ASSERT_TRUE(QFile::copy(QStringLiteral(Q7_PROGRAM_FILE), copy));
  ASSERT_TRUE(QFile::setPermissions(copy, QFile::permissions(copy) | QFile::ExeOwner));
  const QString hotel = program + QStringLiteral("/EMPRE003/DATA/q7Config.dat");
  const QByteArray original = Bytes(hotel);
  const QString answers = dir.path() + QStringLiteral("/hotel.ini");
  // This answers file picks module 5 and fills one field, so the copied program makes a Hotelería
  // save with no display and no questions.
  Write(answers, "[q7UpdateModulo]\nModulo=5\n[Campos]\nEDescripcionPeriodoHotel=Temporada alta\n");

  // Unlike Program, this runs the copy and leaves QT_QPA_PLATFORM as the environment has it.
  const auto run = [&](const QStringList &args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work);
    process.start(copy, args);
    Outcome outcome;
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit) return outcome;
    outcome.status = process.exitCode();
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
  };
  Outcome saved = run({QStringLiteral("5"), QStringLiteral("--answers"), answers});
  ASSERT_EQ(saved.status, 0) << saved.err.toStdString() << saved.out.toStdString();
  // The save must really change the hotel table. Otherwise, finding it back at its original bytes
  // after the undo would prove nothing.
  ASSERT_NE(Bytes(hotel), original);

  const Outcome undone = run({QStringLiteral("--undo")});
  EXPECT_EQ(undone.status, 0) << undone.err.toStdString();
  // Standard error must carry neither a toolkit warning naming QCoreApplication nor the "no es de
  // fiar" message.
  EXPECT_FALSE(undone.err.contains(QStringLiteral("QCoreApplication"))) << undone.err.toStdString();
  EXPECT_FALSE(undone.err.contains(QStringLiteral("no es de fiar"))) << undone.err.toStdString();
  EXPECT_EQ(Bytes(hotel), original);
}

// An installation run is listed as such, never under a company called "INT".
TEST_F(UndoCommand, AnInstallationIsNotListedAsACompany) {
  // The restore point is made with "INT" as its company argument. The listing must show
  // "(instalación)" in its place.
  Make(AccountingFiles(), 1, QStringLiteral("INT"));
  const Outcome run = Program({QStringLiteral("--restore-points")});
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("(instalación)"))) << run.out.toStdString();
  // The surrounding spaces match "INT" only as a separate word in the listing, not as part of a
  // longer word.
  EXPECT_FALSE(run.out.contains(QStringLiteral(" INT "))) << run.out.toStdString();
  EXPECT_TRUE(run.out.contains(QStringLiteral("deshace la grabación de Administrativo, instalación,")))
      << run.out.toStdString();
}

}  // namespace
