#pragma once
// The counts a bench takes on its command line (runs, rounds, kilobytes).
#include <QByteArray>

#include <cstdio>

// argv[index] as a whole number from 1, the fallback when it is not given,
// or 0 (after a line on standard error) when it is no such number, so the
// bench ends instead of measuring something else than was asked.
inline int CountArgument(int argc, char **argv, int index, int fallback) {
  if (argc <= index) return fallback;
  bool ok = false;
  const int value = QByteArray(argv[index]).toInt(&ok);
  if (ok && value >= 1) return value;
  std::fprintf(stderr, "%s: \"%s\" is not a whole number from 1\n", argv[0], argv[index]);
  return 0;
}
