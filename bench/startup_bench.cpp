// Start-up cost of the wizard against a bare Qt window.
//
// Each run is a new process, started from here and timed from the moment it
// is started until its window has been shown and painted once, with its peak
// memory (maximum resident set) at that moment. The baseline is a bare Qt
// window of the wizard's size (429 x 468); the wizard runs on a sample
// working folder, one row per module and one for an installation run (its
// country page first). Runs are interleaved (one of each per
// round, the order turning every round), so a slow moment of the machine
// falls on all of them alike. Prints the medians and the ratios to the bare
// window, against the goal of 1.5x the time and 1.3x the memory.
//
// Usage: startup_bench [rounds]   (default 15)
// The runs use the platform Qt would use (QT_QPA_PLATFORM; "offscreen"
// when no display is set).
#include "bench/BenchArguments.h"
#include "controls/LibrarySettings.h"
#include "controls/MessageDialog.h"
#include "controls/ProgramEnd.h"
#include "resources/ApplicationLook.h"
#include "resources/DataModuleMenus.h"
#include "tools/SampleData.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Reports "shown <peak KiB>" on standard output once the window has been
// painted, and ends the process.
class ShownReporter : public QObject {
 public:
  explicit ShownReporter(QWidget *window) { window->installEventFilter(this); }
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Paint && !m_reported) {
      m_reported = true;
      // After the whole frame (the children paint after the window).
      QTimer::singleShot(0, [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("shown %ld\n", usage.ru_maxrss);
        std::fflush(stdout);
        std::_Exit(0);
      });
    }
    return false;
  }

 private:
  bool m_reported = false;
};

int RunBare(int argc, char **argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setFixedSize(429, 468);
  window.setWindowTitle(QStringLiteral("q7"));
  ShownReporter reporter(&window);
  window.show();
  return app.exec();
}

// What the program does from its start to its window shown.
int RunWizard(int argc, char **argv, const QStringList &arguments) {
  q7::InitLocaleSettingsFromSystem();
  QApplication app(argc, argv);
  q7::PrepareApplication(app);
  q7::InstallMessageDialog();
  TMenuDataModule menus;
  Tq7UpdateModuloForm form(arguments);
  if (q7::ProgramEndRequested()) return 3;
  ShownReporter reporter(&form);
  form.show();
  return app.exec();
}

struct Sample {
  double ms;
  long kib;
};

bool RunOnce(const QStringList &args, const QString &folder, Sample &out) {
  QProcess child;
  child.setWorkingDirectory(folder);
  child.setProcessChannelMode(QProcess::SeparateChannels);
  child.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer clock;
  clock.start();
  child.start(QCoreApplication::applicationFilePath(), args);
  QByteArray line;
  while (!line.contains('\n')) {
    if (!child.waitForReadyRead(20000)) return false;
    line += child.readAllStandardOutput();
  }
  out.ms = clock.nsecsElapsed() / 1e6;
  child.waitForFinished(5000);
  out.kib = line.trimmed().split(' ').value(1).toLong();
  return line.startsWith("shown");
}

template <class T>
T Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Drive(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const int rounds = CountArgument(argc, argv, 1, 15);
  if (rounds == 0) return 64;
  QTemporaryDir dir;
  const QString work = dir.path() + QStringLiteral("/work");
  q7sample::LayOutSampleData(work, dir.path() + QStringLiteral("/program"));

  struct Row {
    const char *label;
    QStringList args;
    std::vector<Sample> samples;
  };
  std::vector<Row> rows = {
      {"bare Qt window", {QStringLiteral("--bare")}, {}},
      {"1 Administrativo", {QStringLiteral("--wizard"), QStringLiteral("1")}, {}},
      {"2 Contabilidad", {QStringLiteral("--wizard"), QStringLiteral("2")}, {}},
      {"3 Nomina", {QStringLiteral("--wizard"), QStringLiteral("3")}, {}},
      {"4 Alimentos & Bebidas", {QStringLiteral("--wizard"), QStringLiteral("4")}, {}},
      {"5 Hoteleria", {QStringLiteral("--wizard"), QStringLiteral("5")}, {}},
      {"1 INT (installation)", {QStringLiteral("--wizard"), QStringLiteral("1"), QStringLiteral("INT")}, {}}};
  // One warm-up run of each, not counted: the first start reads the
  // libraries from disk.
  for (Row &row : rows) {
    Sample s{};
    if (!RunOnce(row.args, work, s)) {
      std::fprintf(stderr, "%s: the window was not shown\n", row.label);
      return 1;
    }
  }
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
      Row &row = rows[(k + round) % rows.size()];
      Sample s{};
      if (!RunOnce(row.args, work, s)) {
        std::fprintf(stderr, "%s: the window was not shown\n", row.label);
        return 1;
      }
      row.samples.push_back(s);
    }
  }

  std::vector<double> bareMs;
  std::vector<long> bareKib;
  for (const Sample &s : rows[0].samples) {
    bareMs.push_back(s.ms);
    bareKib.push_back(s.kib);
  }
  const double baseMs = Median(bareMs);
  const double baseKib = Median(bareKib);
  std::printf("Start to window shown, %d interleaved rounds, platform %s (medians)\n\n", rounds,
              qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")).toLocal8Bit().constData());
  std::printf("| %-22s | %9s | %6s | %13s | %6s | %-4s |\n", "run", "time ms", "x bare", "peak mem MiB", "x bare",
              "goal");
  std::printf("|%s|%s|%s|%s|%s|%s|\n", "------------------------", "-----------", "--------", "---------------",
              "--------", "------");
  for (const Row &row : rows) {
    std::vector<double> ms;
    std::vector<long> kib;
    for (const Sample &s : row.samples) {
      ms.push_back(s.ms);
      kib.push_back(s.kib);
    }
    const double t = Median(ms), m = Median(kib);
    const double rt = t / baseMs, rm = m / baseKib;
    const bool bare = &row == &rows[0];
    std::printf("| %-22s | %9.1f | %6.2f | %13.1f | %6.2f | %-4s |\n", row.label, t, rt, m / 1024.0, rm,
                bare ? "" : (rt <= 1.5 && rm <= 1.3 ? "ok" : "over"));
  }
  std::printf("\nGoal: within 1.5x the bare window's time and 1.3x its peak memory.\n");
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc > 1 && qstrcmp(argv[1], "--bare") == 0) return RunBare(argc, argv);
  if (argc > 2 && qstrcmp(argv[1], "--wizard") == 0) {
    QStringList arguments;
    for (int i = 2; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return RunWizard(argc, argv, arguments);
  }
  return Drive(argc, argv);
}
