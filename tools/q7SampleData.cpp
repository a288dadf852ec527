// q7SampleData WORKING_FOLDER [PROGRAM_FOLDER]: lays out the sample data. The
// program folder, where the hotel keeps EMPRE003/DATA/, defaults to the folder
// of this command, which is where q7UpdateModulo is built beside it.
#include "tools/SampleData.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

namespace {

// Exit code for a refused command line. 1 is left for a failed layout and 0 for success.
constexpr int kExitUsage = 64;

const char kUsage[] =
    "Uso: q7SampleData CARPETA_DE_TRABAJO [CARPETA_DEL_PROGRAMA]\n"
    "     q7SampleData --help | --version\n"
    "\n"
    "Deja en CARPETA_DE_TRABAJO (se crea si falta) las tablas de muestra de todos los módulos,\n"
    "las carpetas de los países e Install.txt, y la tabla del hotel en\n"
    "CARPETA_DEL_PROGRAMA/EMPRE003/DATA/ (por omisión, la carpeta de este programa). Una carpeta\n"
    "con archivos solo se usa si la preparó antes q7SampleData. Tras «--» todo es carpeta.\n"
    "\n"
    "Estado de salida: 0 hecho; 1 una carpeta rechazada o un archivo que no se pudo escribir;\n"
    "64 línea de órdenes incorrecta.\n";

// Reports a command-line problem on standard error, pointing at --help, and returns the usage exit
// code so main can return it directly.
int Refuse(const QString &problem) {
  std::fprintf(stderr, "q7SampleData: %s. Ayuda: q7SampleData --help\n", problem.toUtf8().constData());
  return kExitUsage;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  // In this mode "-help" is read as the long option "help", not as the letters h, e, l and p.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringLiteral("version"));
  parser.addOptions({help, version});
  // An unknown option is refused before any folder is made: "--help" is
  // never taken for a folder name.
  if (!parser.parse(QCoreApplication::arguments())) {
    // Unknown option names come without dashes, so the message adds "--". Other parse errors use
    // the parser's own text.
    const QStringList unknown = parser.unknownOptionNames();
    return Refuse(unknown.isEmpty() ? parser.errorText()
                                    : QStringLiteral("opción desconocida: --%1").arg(unknown.first()));
  }
  if (parser.isSet(help)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("q7SampleData (q7 Inicialización) %s\n", Q7_VERSION);
    return 0;
  }
  const QStringList args = parser.positionalArguments();
  // An empty first argument, such as "", is refused rather than taken as the current folder.
  if (args.isEmpty() || args[0].isEmpty()) return Refuse(QStringLiteral("falta CARPETA_DE_TRABAJO"));
  if (args.size() > 2) return Refuse(QStringLiteral("sobra «%1»").arg(args[2]));
  if (args.size() == 2 && args[1].isEmpty()) return Refuse(QStringLiteral("CARPETA_DEL_PROGRAMA está vacía"));
  const QString &working = args[0];
  // Without a second argument the hotel table goes beside this executable, e.g.
  // /opt/q7/bin/EMPRE003/DATA/.
  const QString program = args.size() == 2 ? args[1] : QCoreApplication::applicationDirPath();
  try {
    // Any std::exception thrown while laying out the data ends the run with exit 1 and its
    // message.
    q7sample::LayOutSampleData(working, program);
  } catch (const std::exception &error) {
    std::fprintf(stderr, "q7SampleData: %s\n", error.what());
    return 1;
  }
  // Both paths are printed absolute, so a relative argument shows where the files went.
  std::printf("Datos de muestra en %s (hotel en %s)\n", qPrintable(QDir(working).absolutePath()),
              qPrintable(QDir(program).absoluteFilePath(QStringLiteral("EMPRE003/DATA"))));
  return 0;
}
