/*
 * Renders a change item's text by putting its numbers, in a given number style, in place of "{n}"
 * placeholders, and converts summaries to and from JSON. ToJson stores each item's text in the
 * fixed style, plus its raw pattern and numbers so a later reader can write them in its own style.
 * FromJson restores the pattern when both pattern and numbers are present, and the stored text
 * otherwise. The column fields are written and read only for items that name a column.
 */
#include "store/history/ChangePlan.h"

#include <QJsonObject>

#include <algorithm>

namespace q7 {

QString ChangeText(const QString &literal) {
  QString text = literal;
  // Only "{" is doubled; "}" needs no escape because it means something only after a valid "{n".
  return text.replace(u'{', QStringLiteral("{{"));
}

QString ChangeItem::Text(const NumberStyle &style) const {
  // Without numbers the text comes back verbatim, so any "{{" in it stays doubled.
  if (numbers.isEmpty()) return text;
  QString result;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c != u'{') {
      result += c;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == u'{') {
      result += c;
      ++i;
      continue;
    }
    const qsizetype close = text.indexOf(u'}', i);
    bool ok = false;
    // The digits between "{" and the next "}" choose the number: "{1}" with two numbers writes
    // numbers[1].
    const int index = close > i ? text.mid(i + 1, close - i - 1).toInt(&ok) : -1;
    // An unreadable or out-of-range placeholder keeps its "{" and the scan goes on from the next
    // character, so "{5}" with two numbers shows as written.
    if (!ok || index < 0 || index >= numbers.size()) {
      result += c;
      continue;
    }
    const ChangeNumber &n = numbers[index];
    result += n.percent ? FormatNumber(n.value, n.decimals, style) + QStringLiteral(" %")
                        : FormatNumber(n.value, n.decimals, style);
    // The loop's increment then moves past the "}".
    i = close;
  }
  return result;
}

QString ChangeItem::Line(const NumberStyle &style) const {
  const QString shown = Text(style);
  return file.isEmpty() ? shown : file + QStringLiteral(": ") + shown;
}

QStringList ChangeSummary::Lines(const NumberStyle &style) const {
  QStringList lines;
  for (const ChangeItem &item : items) lines << item.Line(style);
  return lines;
}

QString ChangeSummary::Text(const NumberStyle &style) const { return Lines(style).join(u'\n'); }

QJsonArray ChangeSummary::ToJson() const {
  QJsonArray array;
  for (const ChangeItem &item : items) {
    QJsonObject o;
    o[QStringLiteral("file")] = item.file;
    o[QStringLiteral("records")] = item.records;
    o[QStringLiteral("text")] = item.Text(NumberStyle::Fixed());
    if (!item.numbers.isEmpty()) {
      o[QStringLiteral("pattern")] = item.text;
      QJsonArray numbers;
      for (const ChangeNumber &n : item.numbers)
        numbers.append(QJsonObject{{QStringLiteral("value"), n.value},
                                   {QStringLiteral("decimals"), n.decimals},
                                   {QStringLiteral("percent"), n.percent}});
      o[QStringLiteral("numbers")] = numbers;
    }
    if (!item.column.isEmpty()) {
      o[QStringLiteral("field")] = item.field;
      o[QStringLiteral("column")] = item.column;
      o[QStringLiteral("old")] = item.before;
      o[QStringLiteral("new")] = item.after;
    }
    array.append(o);
  }
  return array;
}

ChangeSummary ChangeSummary::FromJson(const QJsonArray &array) {
  ChangeSummary summary;
  for (const auto &v : array) {
    const QJsonObject o = v.toObject();
    // A missing "records" reads as -1, the value for "not counted".
    ChangeItem item{o.value(QStringLiteral("file")).toString(), o.value(QStringLiteral("records")).toInteger(-1),
                    o.value(QStringLiteral("text")).toString()};
    const QJsonArray numbers = o.value(QStringLiteral("numbers")).toArray();
    if (o.value(QStringLiteral("pattern")).isString() && !numbers.isEmpty()) {
      item.text = o.value(QStringLiteral("pattern")).toString();
      for (const auto &n : numbers) {
        const QJsonObject no = n.toObject();
        item.numbers.append({no.value(QStringLiteral("value")).toDouble(),
                             std::clamp(no.value(QStringLiteral("decimals")).toInt(), 0, 18),
                             no.value(QStringLiteral("percent")).toBool()});
      }
    }
    if (o.value(QStringLiteral("column")).isString()) {
      item.field = o.value(QStringLiteral("field")).toString();
      item.column = o.value(QStringLiteral("column")).toString();
      item.before = o.value(QStringLiteral("old"));
      item.after = o.value(QStringLiteral("new"));
      // An absent "old" or "new" becomes null rather than undefined, the form used where no value
      // stood.
      if (item.before.isUndefined()) item.before = QJsonValue();
      if (item.after.isUndefined()) item.after = QJsonValue();
    }
    summary.items.append(item);
  }
  return summary;
}

}  // namespace q7
