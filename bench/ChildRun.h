#pragma once
// A program run to its end as a child of the bench, timed and measured: what
// the benches that compare a whole program run with a floor of plain commands
// (cp, sync, the sqlite3 shell) share.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace q7bench {

struct ChildRun {
  double seconds = 0;
  long peakKb = 0;           // resident memory at its highest
  long long bytesRead = -1;  // read() and its kind, from /proc (-1 when not known)
  bool ok = false;           // it ended by itself with status 0
};

// Runs argv (argv[0] a path, not looked up) to its end in `folder` and
// measures it, from the fork to its end. Its standard output (a replay's
// report, say) is dropped; no window of it would show.
inline ChildRun RunChild(const std::vector<std::string> &argv, const QString &folder) {
  std::vector<char *> args;
  args.reserve(argv.size() + 1);
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  const QByteArray where = QFile::encodeName(folder);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(where.constData()) != 0) ::_exit(126);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);  // NOLINT(concurrency-mt-unsafe): the forked child has one thread
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ChildRun run;
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);  // ended, not yet reaped
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  QFile io(QStringLiteral("/proc/%1/io").arg(pid));
  if (io.open(QIODevice::ReadOnly))
    for (const QByteArray &line : io.readAll().split('\n'))
      if (line.startsWith("rchar:")) run.bytesRead = line.mid(6).trimmed().toLongLong();
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run.peakKb = usage.ru_maxrss;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace q7bench
