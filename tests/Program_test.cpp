// The program as the suite starts it: without a first argument it ends at
// once, without a window and without needing a display; the window it starts
// lies beside it.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Program, WithoutAFirstArgumentEndsAtOnceWithStatus0) {
  const struct {
    const char *name;
    QStringList args;
  } cases[] = {
      {"no argument", {}}, {"empty first argument", {QString()}}, {"empty first, more after", {QString(), "INT"}}};
  for (const auto &c : cases) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // No display of any kind: a window or a platform plugin would fail here.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(Q7_PROGRAM_FILE), c.args);
    ASSERT_TRUE(program.waitForFinished(10000)) << c.name;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name;
    EXPECT_EQ(program.exitCode(), 0) << c.name;
  }
}

// Started where no display can be opened (a script, a service, a remote
// shell): one Spanish line on standard error and the failure status, never
// an abort with a core dump.
TEST(Program, WithoutADisplayOneSpanishLineAndStatus2) {
  const struct {
    const char *name;
    const char *display;
  } cases[] = {{"no display named", nullptr}, {"a display that is not there", ":97"}};
  for (const auto &c : cases) {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    if (c.display) env.insert("DISPLAY", c.display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(Q7_PROGRAM_FILE), {"1"});
    ASSERT_TRUE(program.waitForFinished(10000)) << c.name;
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name;
    EXPECT_EQ(program.exitCode(), 2) << c.name;
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(err.count(u'\n'), 1) << c.name << ": " << err.toStdString();
    EXPECT_TRUE(err.startsWith(QString::fromUtf8("q7 Inicialización necesita un escritorio gráfico")))
        << err.toStdString();
  }
}

// The window is a program of its own beside q7UpdateModulo: copied without it,
// q7UpdateModulo says so in one line and ends with the failure status, while
// what needs no window still runs.
TEST(Program, WithoutItsWindowBesideItSaysSoAndEndsWithStatus2) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString alone = dir.filePath(QStringLiteral("q7UpdateModulo"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(Q7_PROGRAM_FILE), alone));
  const auto run = [&](const QStringList &args, int status) {
    QProcess program;
    program.setWorkingDirectory(dir.path());
    program.start(alone, args);
    EXPECT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitCode(), status) << args.join(u' ').toStdString();
    return QString::fromLocal8Bit(program.readAllStandardError());
  };
  const QString err = run({QStringLiteral("2")}, 2);
  EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
  EXPECT_TRUE(err.startsWith(QStringLiteral("q7UpdateModulo: no se pudo abrir la ventana (") + dir.path() +
                             QStringLiteral("/q7UpdateModuloVentana: ")))
      << err.toStdString();
  EXPECT_TRUE(run({QStringLiteral("--version")}, 0).isEmpty());
}

}  // namespace
