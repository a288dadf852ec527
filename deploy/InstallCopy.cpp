#include "deploy/InstallCopy.h"

#include "deploy/FileOps.h"
#include "deploy/FolderIndex.h"
#include "store/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <sys/stat.h>

namespace q7 {

namespace {

const QStringList &TableGroup() {
  static const QStringList group{QStringLiteral(".DAT"), QStringLiteral(".IDX"), QStringLiteral(".BLB")};
  return group;
}

const QStringList &ReportGroup() {
  static const QStringList group{QStringLiteral(".SPR"), QStringLiteral(".BAK"), QStringLiteral(".PFG")};
  return group;
}

// Capitals for the ASCII letters only, as the list's extensions are compared.
QString AsciiUpper(QString text) {
  for (QChar &c : text)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
  return text;
}

// Spaces that fill a column of the given width after `used` characters; at
// least one.
QString Fill(qsizetype width, qsizetype used) { return QString(std::max<qsizetype>(1, width - used), u' '); }

QString Absolute(const QString &workingFolder, const QString &path) {
  QString normal = NormalizeSeparators(path);
  if (normal.startsWith(u'/')) return normal;
  QString base = workingFolder;
  if (!base.endsWith(u'/')) base += u'/';
  return base + normal;
}

// The installation log: Windows-1252 lines ending in CR LF, each flushed as it
// is written so that a failed write is noticed at its record. A read-only log,
// or a log in a read-only folder, cannot be created. While the copy waits for
// its restore point, the log is not touched yet (the point keeps the old one):
// its records wait in memory, and Open() creates it and writes them.
class InstallLog {
 public:
  explicit InstallLog(const QString &path) : m_path(path), m_encoder("windows-1252") {
    m_resolved = ResolveExistingPath(path);
    const QString folder = QFileInfo(m_resolved).absolutePath();
    struct stat st;
    const QByteArray native = QFile::encodeName(m_resolved);
    if (spelled::IsReadOnlyFolder(folder))
      throw InstallCopyError("No se puede crear el registro de instalación " + path.toStdString() +
                             ": la carpeta es de solo lectura");
    if (::stat(native.constData(), &st) == 0) {
      if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0)
        throw InstallCopyError("No se puede crear el registro de instalación " + path.toStdString());
      // Opened with truncation, the log keeps this file.
      m_device = st.st_dev;
      m_inode = st.st_ino;
    }
  }

  void Open() {
    if (m_file.isOpen()) return;
    m_file.setFileName(m_resolved);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw InstallCopyError("No se puede crear el registro de instalación " + m_path.toStdString() + ": " +
                             m_file.errorString().toStdString());
    struct stat opened;
    if (::fstat(m_file.handle(), &opened) == 0) {
      m_device = opened.st_dev;
      m_inode = opened.st_ino;
    }
    const QByteArray waiting = std::exchange(m_waiting, QByteArray());
    if (!waiting.isEmpty()) Put(waiting);
  }

  void Write(const QString &record) {
    const QByteArray bytes = m_encoder.encode(record) + QByteArrayLiteral("\r\n");
    if (m_file.isOpen())
      Put(bytes);
    else
      m_waiting += bytes;
  }

  // True when the path names this log, under any spelling or link, or is
  // where it will be created. `status`: what is at the path now, as the
  // caller has just read it (nullopt: no file is there).
  bool IsThisLog(const QString &path, const std::optional<struct stat> &status) const {
    if (path == m_resolved) return true;
    return m_inode != 0 && status && status->st_dev == m_device && status->st_ino == m_inode;
  }

 private:
  void Put(const QByteArray &bytes) {
    if (m_file.write(bytes) != bytes.size() || !m_file.flush())
      throw InstallCopyError("No se pudo escribir el registro de instalación: " + m_file.errorString().toStdString());
  }

  QString m_path, m_resolved;
  QStringEncoder m_encoder;
  QFile m_file;
  QByteArray m_waiting;
  dev_t m_device = 0;
  ino_t m_inode = 0;
};

// A source name stays inside the country folder: no folder separator and no
// "..", in the base name or in the extension.
bool IsPlainFileName(const QString &fileName) {
  return !fileName.contains(u'/') && !fileName.contains(u'\\') && !fileName.contains(QLatin1String(".."));
}

// What a source found by its name is: a file of the country folder (or a
// link to a file inside it), missing (or no file), or a link leading out.
// The status of a plain file is kept in `regular` (a link leaves it alone).
enum class SourceIs { File, Missing, Outside };
SourceIs FindSourceAt(const QString &path, const QString &canonicalFolder, std::optional<struct stat> &regular) {
  struct stat st;
  const QByteArray native = QFile::encodeName(path);
  regular.reset();
  if (::lstat(native.constData(), &st) != 0) return SourceIs::Missing;
  if (S_ISREG(st.st_mode)) {
    regular = st;
    return SourceIs::File;
  }
  if (!S_ISLNK(st.st_mode) || ::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return SourceIs::Missing;
  const QString target = QFileInfo(path).canonicalFilePath();
  return !canonicalFolder.isEmpty() && target.startsWith(canonicalFolder + u'/') ? SourceIs::File : SourceIs::Outside;
}

void RethrowCopyFailure(const CopyBatch &batch) {
  try {
    batch.ThrowIfFailed();
  } catch (const std::runtime_error &failure) {
    throw InstallCopyError(failure.what());
  }
}

// An exception of the progress callback, or of the wait for the restore
// point, leaves the deployment; it is carried past the per-line guard, which
// catches only errors of the line.
struct ProgressInterrupted {
  std::exception_ptr error;
};

}  // namespace

// The list's lines, decoded from Windows-1252. CR LF ends a line; a lone LF
// or CR is taken as a line end too.
QStringList ReadInstallList(const QString &listPath) {
  if (!IsExistingFile(listPath)) throw InstallCopyError("No existe la lista de instalación " + listPath.toStdString());
  QFile file(ResolveExistingPath(listPath));
  if (!file.open(QIODevice::ReadOnly))
    throw InstallCopyError("No se pudo abrir " + listPath.toStdString() + ": " + file.errorString().toStdString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError)
    throw InstallCopyError("No se pudo leer " + listPath.toStdString() + ": " + file.errorString().toStdString());
  QStringDecoder decoder("windows-1252");
  const QString text = decoder.decode(bytes);

  QStringList lines;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      lines.append(current);
      current.clear();
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current += c;
    }
  }
  if (!current.isEmpty()) lines.append(current);
  return lines;
}

InstallLine SplitInstallLine(const QString &line) {
  InstallLine parts;
  const qsizetype first = line.indexOf(u',');
  if (first >= 0) {
    parts.fileName = line.left(first);
    const QString rest = line.mid(first + 1);
    const qsizetype second = rest.indexOf(u',');
    if (second >= 0) parts.destinationFolder = rest.left(second);
  }
  const qsizetype dot = parts.fileName.indexOf(u'.');
  if (dot >= 0) {
    parts.baseName = parts.fileName.left(dot);
    parts.extension = AsciiUpper(parts.fileName.mid(dot));
  } else {
    parts.extension = AsciiUpper(parts.fileName);
  }
  return parts;
}

QStringList MemberExtensions(const QString &extension) {
  if (TableGroup().contains(extension)) return TableGroup();
  if (ReportGroup().contains(extension)) return ReportGroup();
  return {extension};
}

QString InstallLogRecord(char kind, qint64 n, const QString &destinationPath, qint64 installedSize, qint64 newSize) {
  const QString number = QString::number(n);
  const QString &path = destinationPath;
  if (kind == 'E') return number + QStringLiteral("  ERROR [") + path + QStringLiteral(" ]");

  const QString installed = QString::number(installedSize);
  const QString fresh = QString::number(newSize);
  const QString c = Fill(4, number.size());
  const QString g = Fill(45, path.size());
  const QString sizes = QStringLiteral(" - Tamaño Original ") + installed + Fill(10, installed.size()) +
                        QStringLiteral("Bytes - Tamaño Nuevo ") + fresh + Fill(10, fresh.size()) +
                        QStringLiteral("Bytes");
  switch (kind) {
    case 'A':
      return number + c + QStringLiteral("COPIADO EN      [ ") + path + QStringLiteral(" ] ") + g + sizes +
             QStringLiteral(" ");
    case 'B':
      return number + c + QStringLiteral("NO COPIADO EN   [ ") + path + QStringLiteral(" ]") + g + QStringLiteral(" ") +
             sizes;
    case 'C':
      return number + c + QStringLiteral("2 COPIADO EN    [ ") + path + QStringLiteral("] ") + g + QStringLiteral(" ") +
             sizes + QStringLiteral(" - READONLY");
    case 'D':
      return number + c + QStringLiteral("2 NO COPIADO EN    [ ") + path + QStringLiteral(" ]") + g +
             QStringLiteral(" ") + sizes + QStringLiteral(" - READONLY");
    default: return {};
  }
}

QString InstallListPath(const QString &workingFolder) {
  return ResolveExistingPath(Absolute(workingFolder, QStringLiteral("q7Folder/Install.txt")));
}

QString InstallLogPath(const QString &workingFolder) {
  return ResolveExistingPath(Absolute(workingFolder, QStringLiteral("q7Folder/LOGINSTALL.txt")));
}

QString CountrySourceFolder(const QString &workingFolder, const QString &countryName) {
  QString folder = Absolute(workingFolder, QStringLiteral("q7Folder/") + countryName);
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

void MeasureFileSizes(qint64 &installedSize, qint64 &newSize, const QString &destinationPath,
                      const QString &sourcePath) {
  newSize = FileLengthOpenedForWriting(sourcePath);
  installedSize = FileLengthOpenedForWriting(destinationPath);
}

namespace {

// Stores the sizes as MeasureFileSizes does, on paths already looked up.
// `knownSource` is the source's status as just read, when it is known; a
// destination that does not exist is not asked for (it cannot be measured).
// `knownDestination`, when given, is the destination's status as just read
// (nullopt: nothing there).
void MeasureLookedUp(qint64 &installedSize, qint64 &newSize, const QString &destination, const QString &source,
                     const struct stat *knownSource = nullptr,
                     const spelled::KnownDestination *knownDestination = nullptr) {
  newSize = spelled::FileLengthOpenedForWriting(source, knownSource);
  if (knownDestination && !*knownDestination)
    throw std::runtime_error("No existe el archivo " + destination.toStdString());
  installedSize = spelled::FileLengthOpenedForWriting(destination, knownDestination ? &**knownDestination : nullptr);
}

}  // namespace

InstallCopyResult CopyInstallationFiles(const QString &workingFolder, const QString &sourceFolder, bool writeLog,
                                        const InstallProgress &progress, FolderIndex *planIndex,
                                        const CopyGate &beforeReplacing) {
  const QString working = QDir(workingFolder).absolutePath();
  const QStringList lines = ReadInstallList(Absolute(working, QStringLiteral("q7Folder/Install.txt")));

  InstallCopyResult result;
  result.workingFolder = working;
  std::optional<InstallLog> log;
  if (writeLog) {
    log.emplace(Absolute(working, QStringLiteral("q7Folder/LOGINSTALL.txt")));
    result.logWritten = true;
  }

  // Every folder is listed at most once; the copies add their names to it.
  FolderIndex ownIndex;
  FolderIndex &index = planIndex ? *planIndex : ownIndex;
  const QString sourceBase = Absolute(QDir::currentPath(), sourceFolder);
  const QString sourceCanonical = QFileInfo(sourceBase).canonicalFilePath();
  // A source is looked at once: one lstat, and a stat more for a link. A
  // plain file the plan looked at is not looked at again, until the run
  // changes it.
  std::optional<struct stat> sourceStatus;  // of the source just found, when a plain file
  auto findSource = [&](const QString &name, SourceIs &is) {
    QString path = index.Resolve(sourceBase + name);
    sourceStatus.reset();
    if (const struct stat *seen = index.Status(path)) {
      sourceStatus = *seen;
      is = SourceIs::File;
      return path;
    }
    is = index.MayExist(path) ? FindSourceAt(path, sourceCanonical, sourceStatus) : SourceIs::Missing;
    return is == SourceIs::Missing ? QString() : path;
  };

  // The copies are put in place by the batch, a few files behind the copy,
  // and the folders flushed once, after all their renames, also when the
  // deployment ends early.
  CopyBatch batch;
  batch.SetIndex(&index);
  // Nothing the restore point keeps is changed before it is in place: no
  // copy put in place, no attribute changed, no log written. The copies are
  // written meanwhile.
  bool mayReplace = false;
  std::exception_ptr gateFailure;  // a gate that failed is not asked again
  const CopyGate gate = [&](bool wait) {
    if (mayReplace) return true;
    if (gateFailure) std::rethrow_exception(gateFailure);
    try {
      if (beforeReplacing && !beforeReplacing(wait)) return false;
      if (log) log->Open();
    } catch (...) {
      gateFailure = std::current_exception();
      throw;
    }
    mayReplace = true;
    return true;
  };
  const auto waitForGate = [&] {
    try {
      gate(true);
    } catch (...) {
      throw ProgressInterrupted{std::current_exception()};
    }
  };
  if (beforeReplacing)
    batch.SetGate(gate);
  else
    gate(true);

  qint64 listed = 0;
  qint64 reported = -1;
  auto report = [&](qint64 done) {
    if (!progress || done == reported) return;
    reported = done;
    try {
      progress(done, listed);
    } catch (...) {
      throw ProgressInterrupted{std::current_exception()};
    }
  };
  if (progress) {
    for (const QString &line : lines) {
      const InstallLine parts = SplitInstallLine(line);
      if (line.isEmpty() || !IsPlainFileName(parts.fileName)) continue;
      for (const QString &member : MemberExtensions(parts.extension))
        // Counted from the listing: the count only paces the progress.
        if (index.MayExist(index.Resolve(sourceBase + parts.baseName + member))) ++listed;
    }
  }

  QSet<QString> attributesChanged;  // files whose mode the retry changed
  qint64 n = 0;
  qint64 done = 0;
  QString extension;  // keeps the previous line's value until the new one is worked out
  try {
    report(0);
    for (const QString &line : lines) {
      if (line.isEmpty()) continue;
      QString folder;
      QString name;
      try {
        const InstallLine parts = SplitInstallLine(line);
        name = parts.fileName;
        folder = parts.destinationFolder;
        name = parts.baseName;
        extension = parts.extension;
        if (!IsPlainFileName(parts.fileName))
          throw InstallCopyError("Nombre de archivo fuera de la carpeta del país: " + parts.fileName.toStdString());

        for (const QString &member : MemberExtensions(extension)) {
          InstallCopyEntry entry;
          entry.sourcePath = sourceFolder + parts.baseName + member;
          SourceIs is;
          const QString source = findSource(parts.baseName + member, is);
          if (source.isEmpty()) continue;
          if (is == SourceIs::Outside)
            throw InstallCopyError("El archivo " + source.toStdString() + " lleva fuera de la carpeta del país");
          entry.number = ++n;
          entry.destinationPath = folder + parts.baseName + member;
          const QString destination = index.Resolve(Absolute(working, entry.destinationPath));
          // What an earlier line copied here is measured and replaced, not
          // what stood before it.
          const bool settledForDestination = batch.SettleIfWaiting(destination);
          const bool settledForSource = batch.SettleIfWaiting(source);
          // A copy put in place just now may have replaced the source.
          if (settledForDestination || settledForSource) sourceStatus.reset();
          // The destination is looked at once, for the log's check, the
          // measure and the copy (a name the listing does not hold: nothing
          // there); after its attributes change it is asked again.
          spelled::KnownDestination destinationStatus;
          if (index.MayExist(destination)) {
            struct stat st;
            if (::stat(QFile::encodeName(destination).constData(), &st) == 0) destinationStatus = st;
          }
          const spelled::KnownDestination *knownDestination = &destinationStatus;
          // The log being written is never replaced, nor its attributes changed.
          const bool toLog = log && log->IsThisLog(destination, destinationStatus);
          // The source as the copy found it, and the mode it leaves it with
          // (unless its attributes change below).
          if (sourceStatus && !result.written.contains(source))
            result.written[source].mode = static_cast<int>(sourceStatus->st_mode & 07777);

          auto measure = [&] {
            if (!log) return;
            // The log measured is the one being written, not the old one.
            if (toLog) waitForGate();
            try {
              MeasureLookedUp(entry.installedSize, entry.newSize, destination, source,
                              sourceStatus ? &*sourceStatus : nullptr, toLog ? nullptr : knownDestination);
            } catch (const std::exception &) {
              // A file that cannot be measured keeps the sizes it had.
            }
          };
          entry.destinationOnDisk = destination;
          auto copy = [&] {
            WrittenFile written;
            entry.notCopied = CauseKind::Other;  // the log is never a destination
            if (toLog ||
                !spelled::CopyFileOver(source, destination, &batch, nullptr, &written,
                                       sourceStatus ? &*sourceStatus : nullptr, knownDestination, &entry.notCopied))
              return false;
            index.NoteCreated(destination);
            result.written.insert(destination, written);
            return true;
          };
          measure();
          entry.copiedFirst = copy();
          if (entry.copiedFirst) {
            if (log) log->Write(InstallLogRecord('A', n, entry.destinationPath, entry.installedSize, entry.newSize));
          } else {
            if (log) log->Write(InstallLogRecord('B', n, entry.destinationPath, entry.installedSize, entry.newSize));
            // Attributes change only on files the copy itself tried to
            // replace or read: not on the log, not on a table in use.
            waitForGate();
            const bool touchDestination = !toLog && !spelled::IsFileInUse(destination);
            const bool touchSource = !spelled::IsFileInUse(source);
            // Their modes after the run are asked for, not taken from here.
            if (touchDestination) attributesChanged.insert(destination);
            if (touchSource) attributesChanged.insert(source);
            index.Forget(destination);
            index.Forget(source);
            if (touchDestination) spelled::ClearFileAttributes(destination);
            if (touchSource) spelled::ClearFileAttributes(source);
            sourceStatus.reset();  // its attributes may have changed
            knownDestination = nullptr;
            // Both files end read-only after a refused copy, also when a log
            // write below fails.
            struct LeaveReadOnly {
              const QString &destination, &source;
              bool touchDestination, touchSource;
              ~LeaveReadOnly() {
                if (touchDestination) spelled::SetFileReadOnly(destination);
                if (touchSource) spelled::SetFileReadOnly(source);
              }
            } leaveReadOnly{destination, source, touchDestination, touchSource};
            measure();
            entry.copiedSecond = copy();
            // The new file is put in place now, so that it is the one left read-only.
            batch.SettleIfWaiting(destination);
            if (log)
              log->Write(InstallLogRecord(entry.copiedSecond ? 'C' : 'D', n, entry.destinationPath, entry.installedSize,
                                          entry.newSize));
          }
          result.entries.append(entry);
          report(std::min(++done, listed));
        }
      } catch (const std::exception &) {
        result.lineErrors.append(line);
        // A failure to write this record leaves the deployment.
        if (log) log->Write(InstallLogRecord('E', n, folder + name + extension, 0, 0));
      }
      // A copy that could not be put in place means the disk failed: the
      // deployment ends there, every destination old or new and whole.
      RethrowCopyFailure(batch);
    }
    batch.Finish();
    RethrowCopyFailure(batch);
    waitForGate();  // a deployment that put nothing in place still writes its log
    report(listed);
  } catch (const ProgressInterrupted &interrupted) {
    std::rethrow_exception(interrupted.error);
  }
  for (const QString &path : attributesChanged) {
    const auto changed = result.written.find(path);
    if (changed != result.written.end()) changed->mode = -1;
  }
  result.filesFound = n;
  return result;
}

std::optional<InstallCopyResult> DeployCountryFiles(const QString &workingFolder, const QString &countryName,
                                                    bool writeLog, const InstallProgress &progress, FolderIndex *index,
                                                    const CopyGate &beforeReplacing) {
  const QString working = QDir(workingFolder).absolutePath();
  QString folder = ResolveExistingPath(CountrySourceFolder(working, countryName));
  if (!QFileInfo(folder).isDir()) return std::nullopt;
  if (!folder.endsWith(u'/')) folder += u'/';
  return CopyInstallationFiles(working, folder, writeLog, progress, index, beforeReplacing);
}

}  // namespace q7
