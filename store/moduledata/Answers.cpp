/*
 * Reads, checks, writes and formats the answers files of the wizard, and reads the price-index
 * years of a folder. ParseAnswers walks the text line by line with a current-section state; it
 * collects every problem instead of stopping at the first, and marks the result Unreadable if any
 * was found. The value helpers turn numbers, dates and check boxes to and from the plain texts of
 * the file. EscapeAnswerValue and UnescapeAnswerValue are inverses, so FormatAnswers output parses
 * back to the same values. Unescaping also lets the parser keep blanks at the ends of a value
 * after trimming.
 */
#include "store/moduledata/Answers.h"

#include "store/BoundedInput.h"
#include "store/FileSystem.h"
#include "store/moduledata/ModuleData.h"
#include "store/Paths.h"
#include "store/sqlite/Sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace q7 {

namespace {

const QString kHeaderSection = QStringLiteral("q7UpdateModulo");
const QString kFieldsSection = QStringLiteral("Campos");
const QString kConfirmedSection = QStringLiteral("Confirmado");
const QString kModuleKey = QStringLiteral("Modulo");

// Only space and tab count as blanks, so other whitespace stays part of a key or value. Callers
// strip the carriage return themselves.
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString TrimBlanks(const QString &text) {
  qsizetype from = 0, to = text.size();
  while (from < to && IsBlank(text[from])) ++from;
  while (to > from && IsBlank(text[to - 1])) --to;
  return text.mid(from, to - from);
}

}  // namespace

QString ProblemLine(const AnswerProblem &problem) {
  QString line;
  if (problem.line > 0) line += QStringLiteral("línea %1: ").arg(problem.line);
  if (!problem.key.isEmpty()) line += problem.key + u'=' + EscapeAnswerValue(problem.value) + QStringLiteral(": ");
  return line + problem.why;
}

// ---- Values ----------------------------------------------------------------------

QString EscapeAnswerValue(const QString &value) {
  QString out;
  out.reserve(value.size());
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    switch (c.unicode()) {
      case '\\': out += QStringLiteral("\\\\"); break;
      case '\n': out += QStringLiteral("\\n"); break;
      case '\r': out += QStringLiteral("\\r"); break;
      case '\t': out += QStringLiteral("\\t"); break;
      // A single-blank value is both first and last, so it becomes "\s".
      case ' ':
        // Blanks at either end would be dropped on reading.
        if (i == 0 || i == value.size() - 1)
          out += QStringLiteral("\\s");
        else
          out += c;
        break;
      default: out += c; break;
    }
  }
  return out;
}

std::optional<QString> UnescapeAnswerValue(const QString &raw) {
  QString out;
  out.reserve(raw.size());
  for (qsizetype i = 0; i < raw.size(); ++i) {
    if (raw[i] != u'\\') {
      out += raw[i];
      continue;
    }
    // A backslash at the very end has nothing to escape, so the whole value is refused.
    if (++i >= raw.size()) return std::nullopt;
    switch (raw[i].unicode()) {
      case '\\': out += u'\\'; break;
      case 'n': out += u'\n'; break;
      case 'r': out += u'\r'; break;
      case 't': out += u'\t'; break;
      case 's': out += u' '; break;
      // Any escape other than the five written by EscapeAnswerValue is refused, not kept
      // literally.
      default: return std::nullopt;
    }
  }
  return out;
}

// Negative decimals are treated as 0. Example: 2.50 with 2 decimals gives "2.50" and then "2.5".
// -0.001 with 2 decimals gives "-0.00", then "-0", which is rewritten as "0".
QString AnswerNumberText(double value, int decimals) {
  QString text = QString::number(value, 'f', std::max(decimals, 0));
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

QString AnswerExactNumberText(double value) {
  // 'g' with the shortest round-trip precision, in fixed notation where that
  // is exact: stored indexes are ordinary numbers such as 101.123456.
  for (int decimals = 0; decimals <= 17; ++decimals) {
    const QString text = QString::number(value, 'f', decimals);
    if (text.toDouble() == value) return AnswerNumberText(value, decimals);
  }
  return QString::number(value, 'f', 17);
}

std::optional<double> ParseAnswerNumber(const QString &text) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
  // The pattern refuses a plus sign, exponents, ".5", "12." and commas before any conversion is
  // tried.
  if (!number.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  // A digit string too large for a double is refused here, even though the pattern accepted it.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

int AnswerNumberDecimals(const QString &text) {
  const qsizetype point = text.indexOf(u'.');
  // Counts every character after the point, trailing zeros included. Example: "12.500" gives 3.
  return point < 0 ? 0 : int(text.size() - point - 1);
}

std::optional<QDate> ParseAnswerDate(const QString &text) {
  static const QRegularExpression iso(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
  // The pattern demands exactly four year digits. fromString then refuses impossible days such as
  // 2027-02-30.
  if (!iso.match(text).hasMatch()) return std::nullopt;
  const QDate date = QDate::fromString(text, Qt::ISODate);
  if (!date.isValid()) return std::nullopt;
  return date;
}

QString AnswerDateText(const QDate &date) { return date.toString(Qt::ISODate); }

std::optional<bool> ParseAnswerBool(const QString &text) {
  // Lower-casing first lets "SÍ", "True" and "NO" match too.
  const QString t = text.toLower();
  if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("si") || t == QStringLiteral("sí"))
    return true;
  if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("no")) return false;
  return std::nullopt;
}

QString AnswerBoolText(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// ---- Reading ---------------------------------------------------------------------

AnswersRead ReadAnswersFile(const QString &path, const QList<int> &modules) {
  const BoundedInput input = ReadBoundedInput(path, kAnswersMaxBytes);
  if (input.status == BoundedInput::Read) return ParseAnswers(input.bytes, modules);
  AnswersRead result;
  // Any status of BoundedInput other than Read or Missing is reported as Unreadable.
  result.status = input.status == BoundedInput::Missing ? AnswersRead::Missing : AnswersRead::Unreadable;
  const QString why = input.why == QLatin1String("no existe")
                          ? QStringLiteral("no existe el archivo de respuestas %1").arg(path)
                          : QStringLiteral("no se puede leer %1: %2").arg(path, input.why);
  result.problems.append({{}, {}, why, 0});
  return result;
}

AnswersRead ParseAnswers(const QByteArray &bytes, const QList<int> &modules) {
  AnswersRead result;
  auto problem = [&](int line, const QString &key, const QString &value, const QString &why) {
    result.problems.append({key, value, why, line});
  };

  // A stateless decoder over the whole buffer, so any invalid byte sequence sets hasError and
  // rejects the file.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) {
    result.status = AnswersRead::Unreadable;
    problem(0, {}, {}, QStringLiteral("el archivo no es texto UTF-8"));
    return result;
  }
  // A leading byte-order mark is dropped so that it does not become part of the first line.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);

  enum class Section { None, Header, Fields, Year, Confirmed };
  Section section = Section::None;
  bool moduleSeen = false;
  QSet<QString> fieldKeys;
  QSet<QString> confirmedKeys;
  QSet<QString> yearNames;
  QSet<QString> monthKeys;
  const QStringList lines = text.split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    const int lineNo = i + 1;
    QString line = lines[i];
    // Files written with CRLF endings split on "\n" leave a "\r" that is removed here.
    if (line.endsWith(u'\r')) line.chop(1);
    const QString trimmed = TrimBlanks(line);
    if (trimmed.isEmpty()) continue;
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'#')) {
      // Only the first comment line is kept, without its marker and the blanks after it. This is
      // the one FormatAnswers writes at the top.
      if (result.answers.comment.isEmpty()) result.answers.comment = TrimBlanks(trimmed.mid(1));
      continue;
    }
    if (trimmed.startsWith(u'[')) {
      if (!trimmed.endsWith(u']')) {
        problem(lineNo, {}, {}, QStringLiteral("encabezado de sección sin \"]\": %1").arg(trimmed));
        // Later keys are then reported as outside any section until a valid header appears.
        section = Section::None;
        continue;
      }
      const QString name = TrimBlanks(trimmed.mid(1, trimmed.size() - 2));
      if (name == kHeaderSection) {
        section = Section::Header;
      } else if (name == kFieldsSection) {
        section = Section::Fields;
      } else if (name == kConfirmedSection) {
        section = Section::Confirmed;
      } else if (name.contains(u'=')) {
        // [FIELD=YEAR]: a year of the price-index editor, by its year field.
        const qsizetype eq = name.indexOf(u'=');
        const QString field = TrimBlanks(name.left(eq));
        const QString year = TrimBlanks(name.mid(eq + 1));
        // A repeated year section is reported but still appended, so both copies are in the
        // answers. Only the problem makes the read Unreadable.
        if (yearNames.contains(field + u'=' + year)) {
          problem(lineNo, field, year, QStringLiteral("el año aparece dos veces"));
        }
        yearNames.insert(field + u'=' + year);
        result.answers.priceIndexYears.append({year, lineNo, {}, field});
        // Month keys need only be unique within one year section.
        monthKeys.clear();
        section = Section::Year;
      } else {
        problem(lineNo, {}, {}, QStringLiteral("sección desconocida [%1]").arg(name));
        section = Section::None;
      }
      continue;
    }
    // Splits at the first "=", so a value may itself contain "=".
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) {
      problem(lineNo, {}, {}, QStringLiteral("línea sin \"=\": %1").arg(trimmed));
      continue;
    }
    const QString key = TrimBlanks(line.left(eq));
    const QString raw = TrimBlanks(line.mid(eq + 1));
    const std::optional<QString> value = UnescapeAnswerValue(raw);
    if (key.isEmpty()) {
      problem(lineNo, {}, {}, QStringLiteral("línea sin nombre de campo: %1").arg(trimmed));
      continue;
    }
    if (!value) {
      problem(lineNo, key, raw, QStringLiteral("secuencia \"\\\" desconocida"));
      continue;
    }
    switch (section) {
      case Section::None: problem(lineNo, key, *value, QStringLiteral("fuera de toda sección")); break;
      case Section::Header:
        if (key != kModuleKey) {
          problem(lineNo, key, *value, QStringLiteral("clave desconocida en [q7UpdateModulo]"));
        } else if (moduleSeen) {
          problem(lineNo, key, *value, QStringLiteral("aparece dos veces"));
        } else {
          moduleSeen = true;
          bool ok = false;
          const int module = value->toInt(&ok);
          // The module is left at 0 when the number is not in modules. The message names the
          // lowest and highest module numbers, or 0 and 0 for an empty list.
          if (!ok || !modules.contains(module))
            problem(lineNo, key, *value,
                    QStringLiteral("no es un número de módulo de %1 a %2")
                        .arg(modules.isEmpty() ? 0 : *std::min_element(modules.begin(), modules.end()))
                        .arg(modules.isEmpty() ? 0 : *std::max_element(modules.begin(), modules.end())));
          else
            result.answers.module = module;
        }
        break;
      case Section::Fields:
        if (fieldKeys.contains(key)) {
          problem(lineNo, key, *value, QStringLiteral("el campo aparece dos veces"));
          break;
        }
        fieldKeys.insert(key);
        result.answers.fields.append({key, *value, lineNo});
        break;
      case Section::Confirmed:
        if (confirmedKeys.contains(key)) {
          problem(lineNo, key, *value, QStringLiteral("el campo aparece dos veces"));
          break;
        }
        confirmedKeys.insert(key);
        result.answers.confirmations.append({key, *value, lineNo});
        break;
      case Section::Year:
        if (monthKeys.contains(key)) {
          problem(lineNo, key, *value, QStringLiteral("el mes aparece dos veces"));
          break;
        }
        monthKeys.insert(key);
        // Safe to use last(): Section::Year is only entered right after a year is appended.
        result.answers.priceIndexYears.last().months.append({key, *value, lineNo});
        break;
    }
  }
  if (!moduleSeen) problem(0, {}, {}, QStringLiteral("falta Modulo en la sección [q7UpdateModulo]"));
  // Reading goes on past problems so that all of them are reported. Any single problem makes the
  // whole file unusable.
  if (!result.problems.isEmpty()) result.status = AnswersRead::Unreadable;
  return result;
}

// ---- Writing ---------------------------------------------------------------------

QByteArray FormatAnswers(const AnswersFile &answers) {
  QString text;
  // Written with "; " so that ParseAnswers reads it back as the comment.
  if (!answers.comment.isEmpty()) text += QStringLiteral("; ") + answers.comment + u'\n';
  text += u'[' + kHeaderSection + QStringLiteral("]\n");
  text += kModuleKey + u'=' + QString::number(answers.module) + u'\n';
  // [Campos] is always written, even without fields. [Confirmado] is written only when there are
  // confirmations.
  text += u'[' + kFieldsSection + QStringLiteral("]\n");
  for (const AnswerValue &v : answers.fields) text += v.key + u'=' + EscapeAnswerValue(v.value) + u'\n';
  if (!answers.confirmations.isEmpty()) {
    text += u'[' + kConfirmedSection + QStringLiteral("]\n");
    for (const AnswerValue &v : answers.confirmations) text += v.key + u'=' + EscapeAnswerValue(v.value) + u'\n';
  }
  for (const PriceIndexAnswer &year : answers.priceIndexYears) {
    // Each year section is named by its field and its year as text, the form ParseAnswers splits
    // at "=".
    text += u'[' + year.field + u'=' + year.year + QStringLiteral("]\n");
    for (const AnswerValue &v : year.months) text += v.key + u'=' + EscapeAnswerValue(v.value) + u'\n';
  }
  return text.toUtf8();
}

void WriteAnswersFile(const QString &path, const AnswersFile &answers) {
  try {
    WriteFileAtomically(path, FormatAnswers(answers));
  } catch (const StoreError &error) {
    // Wraps the cause so the message says it was the answers file that failed, and names its path.
    throw StoreError(QStringLiteral("no se pudo escribir el archivo de respuestas: ") + error.Message(), path);
  }
}

// ---- Price-index years ---------------------------------------------------------

std::map<int, MonthValues> ReadPriceIndexYears(const QString &folder) {
  std::map<int, MonthValues> years;
  const QString path =
      ResolveExistingPath(JoinFolderFile(folder, QString::fromLatin1(kPriceIndexTable) + QStringLiteral(".dat")));
  // A folder without the table gives an empty map rather than a new database file.
  if (!QFileInfo::exists(path)) return years;
  Connection connection(path);
  Statement select(
      connection,
      QStringLiteral("SELECT ANO, VALORES FROM %1 ORDER BY ANO").arg(QString::fromLatin1(kPriceIndexTable)));
  while (select.Step()) years[int(select.ColumnInt64(0))] = ValoresImage::FromBlob(select.ColumnBlob(1)).Values();
  return years;
}

}  // namespace q7
