/*
 * Runs the two restore-point commands, --undo and --restore-points, and words their results in
 * Spanish. RunRestoreCommand chooses Undo or List and turns a StoreError or any other
 * std::exception into one line and kUndoFailed. Messages and warnings go to standard error through
 * Say, while the listing itself goes to standard output through Print. Every store call is given
 * an empty QString(), and the helpers build the phrases naming a restore point from its
 * RestorePointInfo.
 */
#include "app/UndoCommand.h"

#include "store/history/RestorePoint.h"
#include "store/history/RestorePointCheck.h"
#include "store/StoreError.h"
#include "store/history/Undo.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace q7 {

namespace {

// Flushed after each line, so the messages keep their order beside whatever the store itself
// writes.
void Say(const QString &text) {
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
  std::fflush(stderr);
}

// Not flushed here; the listing goes out when standard output is flushed.
void Print(const QString &text) { std::fprintf(stdout, "%s\n", text.toUtf8().constData()); }

// A fixed day-first format, the same on any locale; it is always 19 characters wide, which is the
// listing's first column.
QString When(const QDateTime &time) { return time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

// "INT" marks an installation run, not a company.
bool IsInstallation(const RestorePointInfo &point) { return point.company == QLatin1String("INT"); }

// An empty company reads "sin empresa".
QString Company(const RestorePointInfo &point) {
  if (IsInstallation(point)) return QStringLiteral("instalación");
  return point.company.isEmpty() ? QStringLiteral("sin empresa") : QStringLiteral("empresa ") + point.company;
}

// The company column of the listing.
QString ListedCompany(const RestorePointInfo &point) {
  if (IsInstallation(point)) return QStringLiteral("(instalación)");
  return point.company.isEmpty() ? QStringLiteral("-") : point.company;
}

// "la grabación de Contabilidad, empresa DEMO, del 12/12/2026 20:15:33"
QString Which(const RestorePointInfo &point) {
  // A non-empty undoes marks the entry of an undo, not of a save.
  const QString what = point.undoes.isEmpty() ? QStringLiteral("la grabación de ") : QStringLiteral("el deshacer de ");
  // A doubled ampersand in the module name becomes a single one.
  const QString module = QString(point.moduleName).replace(QStringLiteral("&&"), QStringLiteral("&"));
  return what + module + QStringLiteral(", ") + Company(point) + QStringLiteral(", del ") + When(point.time);
}

bool IsUndo(const RestorePointInfo &point) { return !point.undoes.isEmpty(); }

// "después de la grabación de ..." or "después del deshacer de ..."
QString After(const RestorePointInfo &point) {
  // mid(3) drops "el " from Which, so the result reads "después del deshacer de ..." instead of
  // "después de el deshacer de ...".
  return IsUndo(point) ? QStringLiteral("después del ") + Which(point).mid(3)
                       : QStringLiteral("después de ") + Which(point);
}

void SaySummary(const QString &heading, const ChangeSummary &summary) {
  // An empty summary prints nothing, not even its heading.
  if (summary.IsEmpty()) return;
  Say(heading);
  for (const QString &line : summary.Lines()) Say(QStringLiteral("  ") + line);
}

int Undo(bool force) {
  const UndoResult result = UndoLatest(QString(), force);
  switch (result.outcome) {
    case UndoResult::Outcome::Nothing:
      Say(QStringLiteral("No hay ninguna grabación que deshacer en q7Folder/Respaldos/."));
      // With no save to take back, the undo counts as a failure.
      return kUndoFailed;
    case UndoResult::Outcome::Refused:
      Say(QStringLiteral("No se deshizo nada: estos archivos cambiaron ") + After(result.point) + QStringLiteral(":"));
      for (const QString &file : result.changedFiles) Say(QStringLiteral("  ") + file);
      Say(QStringLiteral("Para deshacer de todos modos, y perder esos cambios: q7UpdateModulo --undo --force"));
      return kUndoRefused;
    case UndoResult::Outcome::Finished:
      Say(QStringLiteral("Se terminó de deshacer ") + Which(result.point) +
          QStringLiteral(", que había quedado a medias."));
      break;
    case UndoResult::Outcome::Done:
      // Done with changed files is the --force case: the files changed after the save are listed
      // as lost.
      if (!result.changedFiles.isEmpty()) {
        Say(QStringLiteral("Se pierden los cambios hechos ") + After(result.point) + QStringLiteral(" en:"));
        for (const QString &file : result.changedFiles) Say(QStringLiteral("  ") + file);
      }
      Say((IsUndo(result.point) ? QStringLiteral("Deshecho ") : QStringLiteral("Deshecha ")) + Which(result.point) +
          QStringLiteral("."));
      break;
  }
  // Finished and Done both end here, with what was undone and how to take the undo back.
  SaySummary(QStringLiteral("Lo que se deshizo:"), result.point.summary);
  Say(QStringLiteral("Para volver a dejarlo como estaba: q7UpdateModulo --undo"));
  return kUndoDone;
}

int List() {
  // Said first, since while an undo is unfinished nothing is saved.
  if (UndoUnfinished(QString()))
    Say(QStringLiteral(
        "Hay un deshacer sin terminar: «q7UpdateModulo --undo» lo termina; hasta entonces no se graba."));
  // A link among the restore points is neither read nor listed, and the
  // undo refuses to run while it is there: said before the list.
  QString linked;
  try {
    // Throws RestorePointRefused when one restore point is a symbolic link; its name is kept to
    // warn, and it stops a next entry from being marked.
    RefuseLinkedRestorePoints(QString());
  } catch (const RestorePointRefused &refused) {
    linked = QStringLiteral("q7Folder/Respaldos/") + refused.Point();
    Say(QStringLiteral("Aviso: %1 es un enlace simbólico: no se lee ni se lista, y «q7UpdateModulo --undo» no "
                       "deshace nada mientras esté.")
            .arg(linked));
  }
  const QList<RestorePointInfo> points = ListRestorePoints(QString());
  if (points.isEmpty()) {
    Say(QStringLiteral("No hay puntos de restauración en q7Folder/Respaldos/."));
    return kUndoDone;
  }
  // A negative field width pads on the right, so the heading and rows line up in columns of 19, 30
  // and 10 characters.
  Print(QStringLiteral("%1  %2  %3  %4")
            .arg(QStringLiteral("Fecha y hora"), -19)
            .arg(QStringLiteral("Módulo"), -30)
            .arg(QStringLiteral("Empresa"), -10)
            .arg(QStringLiteral("Estado")));
  // The entry the next --undo takes back: the newest not undone.
  const RestorePointInfo *next = nullptr;
  // The highest sequence among the entries not undone, whatever the list order; none at all while
  // a link is there.
  for (const RestorePointInfo &point : points)
    if (linked.isEmpty() && !point.undone && (!next || point.sequence > next->sequence)) next = &point;
  for (const RestorePointInfo &point : points) {
    // A save is undone or not; an undo's own entry is in force until it is
    // itself undone.
    QString state =
        IsUndo(point)
            ? (point.undone ? QStringLiteral("revertido el ") + When(point.undoneAt) : QStringLiteral("en vigor"))
            : (point.undone ? QStringLiteral("deshecho el ") + When(point.undoneAt) : QStringLiteral("sin deshacer"));
    // An entry without its after record whose save did not finish is flagged, unless it is already
    // undone.
    if (!point.afterRecorded && !point.undone) state += QStringLiteral(" (la grabación no terminó)");
    if (&point == next) state += QStringLiteral("  <- el próximo --undo deshace este");
    Print(QStringLiteral("%1  %2  %3  %4")
              .arg(When(point.time), -19)
              .arg(point.Description(), -30)
              .arg(ListedCompany(point), -10)
              .arg(state));
    // The entry's change summary, one line per change, indented under it.
    for (const QString &line : point.summary.Lines()) Print(QStringLiteral("    ") + line);
  }
  // One closing line: the next undo, the link that blocks it, or nothing left.
  if (next)
    Print(QStringLiteral("El próximo «q7UpdateModulo --undo» deshace ") + Which(*next) + u'.');
  else if (!linked.isEmpty())
    Print(QStringLiteral("«q7UpdateModulo --undo» no deshace nada mientras %1 sea un enlace.").arg(linked));
  else
    Print(QStringLiteral("No queda nada que deshacer con «q7UpdateModulo --undo»."));
  return kUndoDone;
}

}  // namespace

int RunRestoreCommand(bool undo, bool force) {
  try {
    return undo ? Undo(force) : List();
  } catch (const StoreError &error) {
    Say(QStringLiteral("No se pudo ") +
        (undo ? QStringLiteral("deshacer") : QStringLiteral("leer los puntos de restauración")) + QStringLiteral(": ") +
        error.Message() +
        (error.File().isEmpty() ? QString() : QStringLiteral(" (") + UndoShownPath(QString(), error.File()) + u')'));
    return kUndoFailed;
  } catch (const std::exception &error) {
    Say(QStringLiteral("No se pudo completar la operación: ") + QString::fromUtf8(error.what()));
    return kUndoFailed;
  }
}

}  // namespace q7
