/*
 * Turns the program's arguments into one CommandLineRequest before any window or table is touched.
 * ParseProblem first walks the option part by hand, so an unknown name (with a near-miss
 * suggestion from Distance), a file option without its file, or a value given to a flag is refused
 * in the program's own words. Only then does QCommandLineParser parse, and ReadCommandLine checks
 * repeats, option combinations and the module number in a fixed order, returning at the first
 * refusal. UsageText, VersionText and RefusalLine build the texts shown for help, version and a
 * refused line, and ArgumentList turns argv into text.
 */
#include "app/CommandLine.h"

#include "modules/Registry.h"
#include "store/Messages.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <vector>

#ifndef Q7_VERSION
// Used when the build defines no version; VersionText pastes it in as a string literal, so any
// definition given to the build must be a quoted string.
#define Q7_VERSION "0"
#endif

namespace q7 {

namespace {

// Names without their dashes, shared by the hand check, the suggestion search and the
// QCommandLineParser options, so the two parsers always agree on the spelling.
const QString kAnswers = QStringLiteral("answers");
const QString kSaveAnswers = QStringLiteral("save-answers");
const QString kDryRun = QStringLiteral("dry-run");
const QString kUndo = QStringLiteral("undo");
const QString kForce = QStringLiteral("force");
const QString kRestorePoints = QStringLiteral("restore-points");
const QString kHelp = QStringLiteral("help");
const QString kVersion = QStringLiteral("version");

// Every option; the two that take a file name first.
const std::array<QString, 8> &OptionNames() {
  // The size 8 must match the count of names. UnknownOption walks them in this order and keeps a
  // name only at a strictly smaller distance, so on a tie the earlier name is suggested.
  static const std::array<QString, 8> names{kAnswers, kSaveAnswers,   kDryRun, kUndo,
                                            kForce,   kRestorePoints, kHelp,   kVersion};
  return names;
}
// Only these two options take a value; ParseProblem uses this to step over the file name that
// follows them.
bool TakesValue(const QString &name) { return name == kAnswers || name == kSaveAnswers; }

QString Dashed(const QString &name) { return QStringLiteral("--") + name; }

// The module numbers as a person reads them: "1 a 5".
QString ModuleNumberRange() {
  // Uses the first and last entries of Modules() as the ends of the range, so it reads right only
  // while that list is in number order; front() and back() need a non-empty list.
  const auto &modules = Modules();
  return QStringLiteral("%1 a %2").arg(modules.front()->Number()).arg(modules.back()->Number());
}

// The modules as the help names them: "1 Administrativo, 2 Contabilidad, ...".
QString ModuleList() {
  QStringList modules;
  for (const ModuleDescription *module : Modules())
    modules << QStringLiteral("%1 %2").arg(module->Number()).arg(DisplayText(module->Name()));
  return modules.join(QStringLiteral(", "));
}

// Edit distance, for "¿quiso decir ...?" after a misspelt option.
qsizetype Distance(const QString &a, const QString &b) {
  // Levenshtein distance kept in one row of b.size()+1 cells. Example: "anwsers" against "answers"
  // gives 2, since the swapped letters count as two substitutions.
  std::vector<qsizetype> row(static_cast<size_t>(b.size()) + 1);
  for (qsizetype j = 0; j <= b.size(); ++j) row[static_cast<size_t>(j)] = j;
  for (qsizetype i = 1; i <= a.size(); ++i) {
    // Before a cell is overwritten, diagonal holds the previous row's value one column to the
    // left, which is the cost of a substitution.
    qsizetype diagonal = row[0];
    row[0] = i;
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const qsizetype above = row[static_cast<size_t>(j)];
      const qsizetype change = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      // The cheapest of substitution, deletion (the cell above plus one) and insertion (the cell
      // to the left plus one).
      row[static_cast<size_t>(j)] = std::min({change, above + 1, row[static_cast<size_t>(j - 1)] + 1});
      diagonal = above;
    }
  }
  return row[static_cast<size_t>(b.size())];
}

// The option name of an argument as typed ("--answers=F" -> "answers"), or
// an empty text for a value, "-" or anything after "--".
QString NameOf(const QString &arg) {
  // A lone "-" or any text not starting with a dash yields an empty name, so the caller skips it.
  if (arg.size() < 2 || arg[0] != u'-') return {};
  // "-undo" and "--undo" both give "undo", matching the parser's single-dash long-option mode.
  QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
  const qsizetype eq = name.indexOf(u'=');
  return eq < 0 ? name : name.left(eq);
}

// The arguments before "--".
QStringList OptionPart(const QStringList &arguments) {
  // Only the first "--" counts; everything from it on is left to the positional arguments.
  const qsizetype end = arguments.indexOf(QStringLiteral("--"));
  return end < 0 ? arguments : arguments.mid(0, end);
}

QString UnknownOption(const QString &typed) {
  QString line = QStringLiteral("opción desconocida: %1").arg(typed);
  // Lowercased before comparing, so "--ANSWERS" is at distance 0 from "answers" and gets "(¿quiso
  // decir --answers?)".
  const QString name = NameOf(typed).toLower();
  QString nearest;
  // Starting at 3 means only names at distance 0, 1 or 2 are suggested; "--dryrun" is at distance
  // 1 from "dry-run", while a name three edits from all of them gets no suggestion.
  qsizetype best = 3;
  for (const QString &known : OptionNames()) {
    const qsizetype d = Distance(name, known);
    if (d < best) {
      best = d;
      nearest = known;
    }
  }
  if (!nearest.isEmpty()) line += QStringLiteral(" (¿quiso decir %1?)").arg(Dashed(nearest));
  return line;
}

// What the parser could not take, said in one line; empty when the problem
// is not one of these.
QString ParseProblem(const QStringList &arguments) {
  const QStringList options = OptionPart(arguments);
  for (qsizetype i = 0; i < options.size(); ++i) {
    const QString &arg = options[i];
    const QString name = NameOf(arg);
    if (name.isEmpty()) continue;
    // "h" is the one short name the parser also knows, for -h.
    const bool known = std::find(OptionNames().begin(), OptionNames().end(), name) != OptionNames().end() ||
                       name == QLatin1String("h");
    if (!known) return UnknownOption(arg);
    // With "--answers=F" the value is taken as given; an empty one ("--answers=") is refused later
    // in ReadCommandLine.
    const bool inlineValue = arg.contains(u'=');
    if (TakesValue(name)) {
      if (inlineValue) continue;
      // "--answers --dry-run" is an option without its file, not a file
      // named "--dry-run"; "-" alone is standard input.
      if (i + 1 >= options.size() || (options[i + 1].startsWith(u'-') && options[i + 1] != QLatin1String("-")))
        return QStringLiteral("%1 necesita el nombre de un archivo").arg(Dashed(name));
      // Steps over the file name so a name such as "DEMO" is not read as a positional argument
      // here.
      ++i;
    } else if (inlineValue) {
      // A flag with "=", such as "--dry-run=yes", is refused instead of being left to the parser.
      return QStringLiteral("%1 no lleva ningún valor").arg(Dashed(name));
    }
  }
  // Empty: nothing found here, and QCommandLineParser gets the arguments.
  return {};
}

CommandLineRequest Refuse(const QString &problem) {
  CommandLineRequest request;
  request.action = CommandLineRequest::Action::Refused;
  request.problem = problem;
  return request;
}

// The README's place: beside an installed program, the documentation folder
// of its installation.
QString ReadmePlace() {
  // /proc/self/exe is the Linux link to the running program; canonicalPath resolves it, so the doc
  // folder is looked for relative to the real program's folder, as in bin/../share/doc.
  const QFileInfo program(QStringLiteral("/proc/self/exe"));
  const QString installed =
      QDir(program.canonicalPath()).absoluteFilePath(QStringLiteral("../share/doc/q7updatemodulo/README.md"));
  if (QFileInfo::exists(installed)) return QDir::cleanPath(installed);
  // When nothing is found beside the program, the help names the packaged place as text, whether
  // or not that file exists.
  return QStringLiteral("/usr/share/doc/q7updatemodulo/README.md (paquete Debian)");
}

}  // namespace

CommandLineRequest ReadCommandLine(const QStringList &arguments) {
  using Action = CommandLineRequest::Action;
  // The hand check runs first so its one-line messages win over the parser's own error texts.
  if (const QString problem = ParseProblem(arguments); !problem.isEmpty()) return Refuse(problem);

  QCommandLineParser parser;
  // "-undo" reads as "--undo"; no option has a one-letter form but -h.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // Options after MODULE are still options, so "1 --dry-run" and "--dry-run 1" read the same.
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
  const QCommandLineOption answers(kAnswers, {}, QStringLiteral("ARCHIVO"));
  const QCommandLineOption saveAnswers(kSaveAnswers, {}, QStringLiteral("ARCHIVO"));
  const QCommandLineOption dryRun(kDryRun), undo(kUndo), force(kForce), restorePoints(kRestorePoints);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), kHelp}), version(kVersion);
  parser.addOptions({answers, saveAnswers, dryRun, undo, force, restorePoints, help, version});
  // The parser skips the first argument (the program).
  if (!parser.parse(QStringList{QStringLiteral("q7UpdateModulo")} + arguments)) {
    const QStringList unknown = parser.unknownOptionNames();
    // unknownOptionNames() gives names without dashes, so Dashed adds "--" before looking for a
    // suggestion.
    return Refuse(unknown.isEmpty() ? parser.errorText() : UnknownOption(Dashed(unknown.first())));
  }

  CommandLineRequest request;
  // Help and then version are answered before any other check, so "--help --undo 9" still shows
  // the help.
  if (parser.isSet(help)) {
    request.action = Action::Help;
    return request;
  }
  if (parser.isSet(version)) {
    request.action = Action::Version;
    return request;
  }
  // The parser keeps every occurrence, so a file option given twice is caught here, and
  // "--answers=" arrives as one empty value.
  for (const QCommandLineOption *option : {&answers, &saveAnswers}) {
    const QStringList values = parser.values(*option);
    if (values.size() > 1)
      return Refuse(QStringLiteral("%1 se dio más de una vez").arg(Dashed(option->names().first())));
    if (!values.isEmpty() && values.first().isEmpty())
      return Refuse(QStringLiteral("%1 necesita el nombre de un archivo").arg(Dashed(option->names().first())));
  }
  request.positional = parser.positionalArguments();
  request.answers = parser.value(answers);
  request.saveAnswers = parser.value(saveAnswers);
  request.dryRun = parser.isSet(dryRun);
  request.force = parser.isSet(force);

  // The restore-point commands work on the working folder alone.
  if (parser.isSet(undo) && parser.isSet(restorePoints))
    return Refuse(QStringLiteral("--undo y --restore-points no van juntos"));
  // The restore-point commands take no file, no --dry-run and no MODULE; each is refused with the
  // pair of options named.
  if (parser.isSet(undo) || parser.isSet(restorePoints)) {
    const QString command = Dashed(parser.isSet(undo) ? kUndo : kRestorePoints);
    for (const QCommandLineOption *other : {&answers, &saveAnswers, &dryRun})
      if (parser.isSet(*other))
        return Refuse(QStringLiteral("%1 y %2 no van juntos").arg(command, Dashed(other->names().first())));
    // Inside this branch only --restore-points can be set without --undo, so this refuses
    // "--restore-points --force".
    if (request.force && !parser.isSet(undo)) return Refuse(QStringLiteral("--force solo va con --undo"));
    if (!request.positional.isEmpty())
      return Refuse(
          QStringLiteral("%1 no lleva módulo ni empresa (sobra «%2»)").arg(command, request.positional.first()));
    request.action = parser.isSet(undo) ? Action::Undo : Action::RestorePoints;
    return request;
  }
  // Outside the restore-point commands --force never goes.
  if (request.force) return Refuse(QStringLiteral("--force solo va con --undo"));
  if (!request.answers.isEmpty() && !request.saveAnswers.isEmpty())
    return Refuse(QStringLiteral("--answers y --save-answers no van juntos"));
  // "-" means standard input only for --answers; answers are never written to standard output.
  if (request.saveAnswers == QLatin1String("-"))
    return Refuse(QStringLiteral("--save-answers necesita el nombre de un archivo (no «-»)"));

  // The suite's form: no module, no option, nothing to do.
  const QString module = request.positional.value(0);
  // --force is left out because it was refused just above.
  const bool anyOption = !request.answers.isEmpty() || !request.saveAnswers.isEmpty() || request.dryRun;
  if (module.isEmpty()) {
    // No MODULE, or an empty first argument, with no option: Action::End even if a COMPANY
    // follows.
    if (!anyOption) return request;  // Action::End
    const QString option = !request.answers.isEmpty()       ? Dashed(kAnswers)
                           : !request.saveAnswers.isEmpty() ? Dashed(kSaveAnswers)
                                                            : Dashed(kDryRun);
    return Refuse(QStringLiteral("falta MODULO (un número de %1) para %2").arg(ModuleNumberRange(), option));
  }
  bool isNumber = false;
  // Base 10, so "05" reads as 5 and "0x2" is refused.
  const int number = module.toInt(&isNumber, 10);
  // A number that DescribeModule does not recognise is refused like a non-number, with the range
  // in the message.
  if (!isNumber || !q7::DescribeModule(number))
    return Refuse(QStringLiteral("MODULO es un número de %1, no «%2»").arg(ModuleNumberRange(), module));
  // A module with --save-answers or --dry-run still opens the window; only --answers gives a
  // replay.
  request.action = request.answers.isEmpty() ? Action::Window : Action::Replay;
  return request;
}

QString RefusalLine(const QString &program, const QString &problem) {
  // The program name is %1 twice: once as the prefix and once in the help hint.
  return QStringLiteral("%1: %2. Ayuda: %1 --help").arg(program, problem);
}

QString UsageText() {
  // The multi-argument arg() fills %1, %2 and %3 by number, not by position, so the module list is
  // %2 and the range %3 although %2 appears first in the text.
  return QStringLiteral(
             "Uso: q7UpdateModulo MODULO [EMPRESA [LOG]] [--dry-run] [--save-answers ARCHIVO]\n"
             "     q7UpdateModulo MODULO [EMPRESA [LOG]] --answers ARCHIVO [--dry-run]\n"
             "     q7UpdateModulo --undo [--force]\n"
             "     q7UpdateModulo --restore-points\n"
             "     q7UpdateModulo --help | --version\n"
             "\n"
             "q7 Inicialización: el asistente de la primera puesta en marcha de un módulo de la suite q7.\n"
             "Trabaja sobre las tablas de la carpeta actual.\n"
             "\n"
             "MODULO   %2.\n"
             "EMPRESA  código de la empresa; INT es una instalación (primero la página del país, y al\n"
             "         grabar se instalan los archivos del país); DEMO (en mayúsculas o minúsculas) es la\n"
             "         empresa de demostración.\n"
             "LOG      escribe el registro de la instalación, q7Folder/LOGINSTALL.txt.\n"
             "\n"
             "Opciones (en cualquier orden; también --opción=valor; tras «--» todo es MODULO, EMPRESA, LOG):\n"
             "  --dry-run               muestra lo que cambiaría la grabación y no escribe nada.\n"
             "  --save-answers ARCHIVO  al pulsar «Finalizar», guarda las respuestas en ARCHIVO.\n"
             "  --answers ARCHIVO       repite las respuestas de ARCHIVO sin ventana y sin pantalla\n"
             "                          («-»: las lee de la entrada estándar); informe JSON en la salida.\n"
             "  --undo                  deshace la última grabación de la carpeta actual.\n"
             "  --force                 con --undo: deshace aunque los archivos cambiaran después.\n"
             "  --restore-points        muestra los puntos de restauración, el más reciente primero.\n"
             "  -h, --help              muestra esta ayuda.\n"
             "  --version               muestra la versión.\n"
             "\n"
             "Estado de salida:\n"
             "  0   grabado y «Salir»; sin argumentos; deshecho; --help, --version\n"
             "  1   se salió sin grabar («Cancelar», Escape)\n"
             "  2   falló la preparación o la grabación, no hay pantalla, o no hay nada que deshacer\n"
             "  3   deshacer rechazado: los archivos cambiaron después de la grabación\n"
             "  64  línea de órdenes incorrecta (opción desconocida, falta un valor, opciones que no\n"
             "      van juntas, MODULO que no es de %3)\n"
             "  65  archivo de respuestas rechazado\n"
             "  66  no existe el archivo de respuestas\n"
             "\n"
             "Manual: man q7UpdateModulo\n"
             "README: %1\n")
      .arg(ReadmePlace(), ModuleList(), ModuleNumberRange());
}

QString VersionText(const QString &program) {
  return QStringLiteral("%1 (q7 Inicialización) %2\n").arg(program, QStringLiteral(Q7_VERSION));
}

QStringList ArgumentList(int argc, char **argv) {
  QStringList list;
  // Starts at 1 to drop argv[0]; each argument is decoded with the locale's encoding.
  for (int i = 1; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
  return list;
}

}  // namespace q7
