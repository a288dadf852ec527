/*
 * Each test gets a fresh temporary folder holding a sample working folder and program folder;
 * SetUp points the program folder there, and TearDown clears it and the restore-point hook. Make
 * fills in a RestoreRequest the way a module's save would. KilledAt runs work in a forked child
 * that leaves at a named step without any cleanup.
 */
#include "support/RestoreFixture.h"

#include "store/Paths.h"
#include "store/sqlite/Sqlite.h"
#include "tools/SampleData.h"

#include <QCryptographicHash>
#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace q7test {

void RestoreFixture::SetUp() {
  ASSERT_TRUE(dir.isValid());
  work = dir.path() + QStringLiteral("/work");
  program = dir.path() + QStringLiteral("/program");
  q7sample::LayOutSampleData(work, program);
  // The trailing slash is part of the value the program folder is set to.
  q7::SetProgramFolderForTests(program + u'/');
}

void RestoreFixture::TearDown() {
  // Cleared so no hook set in this test reaches the next one.
  q7::SetRestorePointHookForTests({});
  q7::SetProgramFolderForTests({});
}

q7::RestorePointInfo RestoreFixture::Make(const QList<q7::FileToKeep> &files, int module, const QString &company) {
  q7::RestoreRequest request;
  request.workFolder = work;
  request.module = module;
  // Indexed by module number, so module must be 0 to 5.
  static const char *const names[] = {"",       "Administrativo",       "Contabilidad",
                                      "Nómina", "Alimentos && Bebidas", "Hotelería"};
  request.moduleName = QString::fromUtf8(names[module]);
  request.company = company;
  // The arguments that a command line of MODULE COMPANY would give.
  request.arguments = {QString::number(module), company};
  request.files = files;
  return q7::MakeRestorePoint(request);
}

QList<q7::FileToKeep> RestoreFixture::AccountingFiles() {
  return {{QStringLiteral("DataSistema/q7CEmpresas.dat"), q7::SavedFileKind::Table},
          {QStringLiteral("DataDemo/DATA/q7CActivos.dat"), q7::SavedFileKind::Table},
          {QStringLiteral("DataSistema/q7CIndPrec.dat"), q7::SavedFileKind::Table}};
}

QByteArray RestoreFixture::Bytes(const QString &path) {
  QFile file(path);
  // A missing or unreadable file gives the same empty array as an empty file.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

QString RestoreFixture::Sha(const QByteArray &bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

int RestoreFixture::Mode(const QString &path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  // The permission bits together with setuid, setgid and sticky; a 0644 file gives 420, and a
  // failed stat gives -1.
  return static_cast<int>(st.st_mode & 07777);
}

void RestoreFixture::Write(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

void RestoreFixture::Sql(const QString &file, const QString &sql) const {
  q7::Connection db(work + u'/' + file);
  db.Exec(sql);
}

bool RestoreFixture::KilledAt(const char *step, int occurrence, const std::function<void()> &work) {
  const pid_t child = ::fork();
  if (child == 0) {
    int seen = 0;
    q7::SetRestorePointHookForTests([&](const QString &reached) {
      // _exit skips destructors and atexit handlers, so files are left as a kill would leave them.
      // With occurrence 2, the second report of the step ends the child.
      if (reached == QLatin1String(step) && ++seen == occurrence) ::_exit(0);
    });
    try {
      work();
    } catch (...) {
      ::_exit(2);
    }
    ::_exit(1);  // the step was never reached
  }
  int status = 0;
  // A failed fork or wait also counts as not ended at the step.
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace q7test
