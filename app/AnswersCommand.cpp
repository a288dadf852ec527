#include "app/AnswersCommand.h"

#include "controls/LibrarySettings.h"
#include "controls/ProgramEnd.h"
#include "modules/AnswersReplay.h"
#include "modules/ModulePreparation.h"
#include "modules/Registry.h"
#include "store/BoundedInput.h"
#include "store/Messages.h"
#include "store/moduledata/Answers.h"
#include "store/moduledata/ModuleData.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>

namespace q7 {

namespace {

constexpr int kExitUsage = 64;
constexpr int kExitRefused = 65;
constexpr int kExitMissing = 66;

struct ShownMessage {
  MsgType type;
  QString text;
  QString cause;
};

QJsonObject Report(const QStringList &args, const AnswersOptions &options) {
  QJsonObject report;
  bool ok = false;
  const int module = args.value(0).toInt(&ok);
  report[QStringLiteral("module")] = ok ? QJsonValue(module) : QJsonValue(args.value(0));
  report[QStringLiteral("moduleName")] = DisplayText(ModuleName(module));
  report[QStringLiteral("company")] = args.value(1);
  report[QStringLiteral("log")] = args.value(2) == QLatin1String("LOG");
  report[QStringLiteral("answers")] = options.answers;
  report[QStringLiteral("saved")] = false;
  report[QStringLiteral("dryRun")] = options.dryRun;
  report[QStringLiteral("restorePoint")] = QJsonValue::Null;
  report[QStringLiteral("changed")] = false;
  report[QStringLiteral("summary")] = QJsonArray();
  return report;
}

QJsonArray ProblemsJson(const QList<AnswerProblem> &problems) {
  QJsonArray list;
  for (const AnswerProblem &p : problems) {
    QJsonObject o;
    if (p.line > 0) o[QStringLiteral("line")] = p.line;
    if (!p.key.isEmpty()) {
      o[QStringLiteral("key")] = p.key;
      o[QStringLiteral("value")] = p.value;
    }
    o[QStringLiteral("why")] = p.why;
    list.append(o);
  }
  return list;
}

int Finish(QJsonObject report, int status, QList<AnswerProblem> problems, const QList<ShownMessage> &shown,
           const QString &answersPath, QTextStream &out, QTextStream &err) {
  // In the order of the file, problems of the file as a whole first.
  std::stable_sort(problems.begin(), problems.end(),
                   [](const AnswerProblem &a, const AnswerProblem &b) { return a.line < b.line; });
  for (const AnswerProblem &p : problems) err << answersPath << QStringLiteral(": ") << ProblemLine(p) << '\n';
  err.flush();
  QJsonArray messages;
  for (const ShownMessage &m : shown) {
    QJsonObject o;
    o[QStringLiteral("type")] = MessageTitle(m.type);
    o[QStringLiteral("text")] = DisplayText(m.text);
    o[QStringLiteral("cause")] = m.cause;
    messages.append(o);
  }
  report[QStringLiteral("status")] = status;
  report[QStringLiteral("problems")] = ProblemsJson(problems);
  report[QStringLiteral("messages")] = messages;
  out << QJsonDocument(report).toJson(QJsonDocument::Compact) << '\n';
  out.flush();
  return status;
}

// "--answers -": the answers from standard input, read through the same
// bounded reader as a file, so that an endless stream is refused rather than
// held in memory.
AnswersRead ReadAnswersInput() {
  const BoundedInput input = ReadBoundedInput(QStringLiteral("-"), kAnswersMaxBytes);
  if (input.status == BoundedInput::Read) return ParseAnswers(input.bytes, ModuleNumbers());
  AnswersRead refused;
  refused.status = AnswersRead::Unreadable;
  refused.problems.append({{},
                           {},
                           input.why.startsWith(QLatin1String("mayor que"))
                               ? QStringLiteral("las respuestas pasan de 1 MiB")
                               : QStringLiteral("no se pudo leer la entrada estándar"),
                           0});
  return refused;
}

}  // namespace

int RunAnswersReplay(const QStringList &args, const AnswersOptions &options, QTextStream &out, QTextStream &err) {
  QJsonObject report = Report(args, options);
  QList<ShownMessage> shown;
  if (!options.problems.isEmpty()) {
    QList<AnswerProblem> problems;
    for (const QString &p : options.problems) problems.append({{}, {}, p, 0});
    return Finish(report, kExitUsage, problems, shown, QStringLiteral("q7UpdateModulo"), out, err);
  }

  if (args.value(0).isEmpty()) {
    return Finish(report, kExitUsage, {{{}, {}, QStringLiteral("falta el número de módulo antes de --answers"), 0}},
                  shown, QStringLiteral("q7UpdateModulo"), out, err);
  }

  // The file first: a missing or refused file ends before any table is opened.
  const AnswersRead read =
      options.answers == QLatin1String("-") ? ReadAnswersInput() : ReadAnswersFile(options.answers, ModuleNumbers());
  if (read.status != AnswersRead::Read)
    return Finish(report, read.status == AnswersRead::Missing ? kExitMissing : kExitRefused, read.problems, shown,
                  options.answers, out, err);
  bool isNumber = false;
  const int module = args.value(0).toInt(&isNumber);
  if (isNumber && DescribeModule(module) && read.answers.module != module) {
    const AnswerProblem other{QStringLiteral("Modulo"), QString::number(read.answers.module),
                              QStringLiteral("las respuestas son del módulo %1 (%2), no del módulo %3 (%4)")
                                  .arg(read.answers.module)
                                  .arg(DisplayText(ModuleName(read.answers.module)))
                                  .arg(module)
                                  .arg(DisplayText(ModuleName(module))),
                              0};
    return Finish(report, kExitRefused, {other}, shown, options.answers, out, err);
  }

  // No box is ever shown: every message is kept for the report, and a
  // question is a failure, never a silent yes.
  bool asked = false;
  const MessageHandler previous =
      SetMessageHandler([&shown, &asked](MsgType type, unsigned buttons, const QString &text, const QString &cause) {
        shown.append({type, text, cause});
        if (type == MsgType::Confirmation || (buttons & (MbYes | MbNo))) {
          asked = true;
          return (buttons & MbNo) ? MbNo : MbCancel;
        }
        return MbOK;
      });
  struct Restore {
    const MessageHandler &handler;
    ~Restore() { SetMessageHandler(handler); }
  } restore{previous};

  // A first argument that is no module prepares nothing: the program says
  // so and ends as the window would.
  if (!isNumber || !DescribeModule(module)) {
    ShowMessage(MsgType::Error, MbOK, PreparationErrorText());
    return Finish(report, ExitBadModule, {}, shown, options.answers, out, err);
  }
  int status = ExitFailed;
  AnswersReplayOutcome result;
  try {
    AnswersReplayStyle style;
    style.writeDate = [](int serial) { return SerialToDate(serial).toString(LocaleSettings().shortDateFormat); };
    style.decimalMark = RegionalNumbers().decimal;
    result = ReplayAnswersWithoutWindow(args, options.dryRun, read.answers, style);
    if (!result.problems.isEmpty())
      status = kExitRefused;
    else if (result.failed || asked)
      status = ExitFailed;
    else
      status = ExitSaved;
    // What the save changed (in a dry run: would change), and where the
    // files it changed were kept before it.
    if (result.saved) {
      // true whenever anything was written (in a dry run: would be).
      report[QStringLiteral("changed")] = result.changed;
      report[QStringLiteral("summary")] = result.summary.ToJson();
      // An installation: the files copied, those not copied by reason,
      // where they went, the log that lists them.
      if (result.installation) report[QStringLiteral("installation")] = result.installation->ToJson();
      if (!result.pointFolder.isEmpty())
        report[QStringLiteral("restorePoint")] = QDir::current().relativeFilePath(result.pointFolder);
    }
  } catch (const std::exception &error) {
    result.failed = true;
    result.failure = QString::fromUtf8(error.what());
  }
  // A dry run that went through saved nothing: it reports what it would have.
  report[QStringLiteral("saved")] = result.saved && !result.preview;
  QList<AnswerProblem> problems = result.problems;
  if (!result.failure.isEmpty()) problems.append({{}, {}, result.failure, 0});
  return Finish(report, status, problems, shown, options.answers, out, err);
}

}  // namespace q7
