#pragma once
// Reading a small input file (an answers file) without trusting what the
// name leads to: only a regular file (or standard input) is read, at most a
// bound of bytes, and opening never waits (a FIFO without a writer, a
// device). No widget header here.
#include <QByteArray>
#include <QString>

namespace q7 {

inline constexpr qint64 kAnswersMaxBytes = qint64{1024} * 1024;  // 1 MiB

struct BoundedInput {
  enum Status {
    Read,     // bytes holds the whole content
    Missing,  // no such file, or it cannot be reached (a folder on the way without permission)
    Refused,  // not a regular file, larger than the bound, or not readable
  };
  Status status = Read;
  QByteArray bytes;
  QString why;  // one line: "no es un archivo regular", "mayor que 1 MiB", ...
};

// Reads path whole when it names a regular file of at most maxBytes bytes.
// "-" reads standard input instead (a pipe or a terminal is fine there), up to
// the same bound. The file is opened without blocking and judged on what the
// opened descriptor is (fstat), so a name swapped after a check is never read.
BoundedInput ReadBoundedInput(const QString &path, qint64 maxBytes = kAnswersMaxBytes);

}  // namespace q7
