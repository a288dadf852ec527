#include "store/NumberFormat.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace q7 {

namespace {

std::optional<NumberStyle> &Regional() {
  static std::optional<NumberStyle> style;
  return style;
}

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Blanks a locale may group with (the no-break spaces among them).
bool IsBlank(QChar c) { return c == u' ' || c == QChar(0x00a0) || c == QChar(0x202f); }

}  // namespace

NumberStyle NumberStyle::Of(const QLocale &locale) {
  NumberStyle style;
  const QString decimal = locale.decimalPoint();
  style.decimal = decimal.size() == 1 ? decimal[0] : QChar(u'.');
  style.group = locale.groupSeparator();
  // Whether and from which length the locale groups: asked of the locale
  // itself, whose own rule for longer numbers is not trusted (every group of
  // a longer number is marked, as the locale writes it by hand).
  const bool groups = !style.group.isEmpty() && !(locale.numberOptions() & QLocale::OmitGroupSeparator);
  if (groups && locale.toString(qlonglong(1234)).contains(style.group)) {
    style.groupFrom = 4;
  } else if (groups && locale.toString(qlonglong(12345)).contains(style.group)) {
    style.groupFrom = 5;
  } else {
    style.group.clear();
  }
  if (style.group == QString(style.decimal)) style.group.clear();
  return style;
}

NumberStyle NumberStyle::Fixed() {
  NumberStyle style;
  style.group.clear();
  return style;
}

NumberStyle NumberStyle::WithoutGrouping() const {
  NumberStyle style = *this;
  style.group.clear();
  return style;
}

const NumberStyle &RegionalNumbers() {
  std::optional<NumberStyle> &style = Regional();
  if (!style) style = NumberStyle::Of(QLocale::system());
  return *style;
}

void SetRegionalNumbers(const NumberStyle &style) { Regional() = style; }

QString FormatNumber(double value, int decimals, const NumberStyle &style) {
  if (!std::isfinite(value)) value = 0;
  const int d = std::clamp(decimals, 0, 18);
  QString fixed = QString::number(value, 'f', d);
  bool negative = fixed.startsWith(u'-');
  if (negative) fixed.remove(0, 1);
  // A value that rounds to zero shows no sign.
  if (std::all_of(fixed.cbegin(), fixed.cend(), [](QChar c) { return c == u'0' || c == u'.'; })) negative = false;
  const qsizetype point = fixed.indexOf(u'.');
  QString integer = point < 0 ? fixed : fixed.left(point);
  if (!style.group.isEmpty() && integer.size() >= style.groupFrom)
    for (qsizetype pos = integer.size() - 3; pos > 0; pos -= 3) integer.insert(pos, style.group);
  QString result = negative ? QStringLiteral("-") : QString();
  result += integer;
  if (d > 0) result += style.decimal + fixed.mid(point + 1);
  return result;
}

QString FormatCount(qint64 value, const NumberStyle &style) { return FormatNumber(double(value), 0, style); }

QString FormatPercent(double value, const NumberStyle &style) {
  return FormatNumber(value, 2, style) + QStringLiteral(" %");
}

std::optional<NumberReading> ReadNumber(const QString &text, const NumberStyle &style) {
  QString t = text;
  while (!t.isEmpty() && (t.front().isSpace() || IsBlank(t.front()))) t.remove(0, 1);
  while (!t.isEmpty() && (t.back().isSpace() || IsBlank(t.back()))) t.chop(1);

  bool negative = false;
  qsizetype i = 0;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';

  // The style's own separator counts as a grouping mark when it is neither
  // "." nor "," (a blank, for instance).
  const bool blankGroups = !style.group.isEmpty() && IsBlank(style.group[0]);
  const QChar otherGroup = style.group.size() == 1 && style.group[0] != u'.' && style.group[0] != u',' && !blankGroups
                               ? style.group[0]
                               : QChar();
  constexpr char16_t kGroupOnly = u'g';  // a mark that can only group

  QString digits;  // every digit, in order
  struct Mark {
    char16_t kind;
    qsizetype at;  // digits before it
  };
  std::vector<Mark> marks;
  bool lastWasMark = false;
  for (; i < t.size(); ++i) {
    const QChar c = t[i];
    if (IsDigit(c)) {
      digits += c;
      lastWasMark = false;
      continue;
    }
    char16_t kind = 0;
    if (c == u'.' || c == u',')
      kind = c.unicode();
    else if ((blankGroups && IsBlank(c)) || (!otherGroup.isNull() && c == otherGroup))
      kind = kGroupOnly;
    if (!kind || lastWasMark) return std::nullopt;
    marks.push_back({kind, digits.size()});
    lastWasMark = true;
  }
  if (digits.isEmpty()) return std::nullopt;

  // Which mark, if any, is the decimal mark.
  qsizetype decimalAt = -1;  // index into marks
  if (!marks.empty()) {
    const char16_t last = marks.back().kind;
    const bool oneKind = std::all_of(marks.begin(), marks.end(), [&](const Mark &m) { return m.kind == last; });
    if (oneKind) {
      if (last != kGroupOnly && marks.size() == 1) {
        const qsizetype following = digits.size() - marks[0].at;
        const bool groupsIfRegional = QChar(last) != style.decimal;
        // A mark with nothing but a zero (or nothing) in front of it cannot
        // group thousands: "0.500" is a half wherever it is typed.
        const QString front = digits.left(marks[0].at);
        const bool canGroup = !front.isEmpty() && front != QLatin1String("0");
        if (following != 3 || !groupsIfRegional || !canGroup) decimalAt = 0;
      }
    } else {
      if (last == kGroupOnly) return std::nullopt;
      if (std::count_if(marks.begin(), marks.end(), [&](const Mark &m) { return m.kind == last; }) != 1)
        return std::nullopt;
      decimalAt = qsizetype(marks.size()) - 1;
      // The groups in front of it use one separator.
      const char16_t group = marks.front().kind;
      for (qsizetype k = 0; k < decimalAt; ++k)
        if (marks[size_t(k)].kind != group) return std::nullopt;
    }
  }

  // Every group mark stands between whole groups: 1 to 3 digits in front
  // (not a lone zero), then exactly three digits between marks.
  const qsizetype integerDigits = decimalAt >= 0 ? marks[size_t(decimalAt)].at : digits.size();
  const qsizetype groupMarks = decimalAt >= 0 ? decimalAt : qsizetype(marks.size());
  qsizetype previous = 0;
  for (qsizetype k = 0; k < groupMarks; ++k) {
    const qsizetype at = marks[size_t(k)].at;
    const qsizetype length = at - previous;
    if (k == 0 ? (length < 1 || length > 3 || (length == 1 && digits[0] == u'0')) : length != 3) return std::nullopt;
    previous = at;
  }
  if (groupMarks > 0 && integerDigits - previous != 3) return std::nullopt;

  NumberReading reading;
  QString ascii = negative ? QStringLiteral("-") : QString();
  ascii += digits.left(integerDigits);
  if (ascii.isEmpty() || ascii == QLatin1String("-")) ascii += u'0';
  const QString fraction = digits.mid(integerDigits);
  if (!fraction.isEmpty()) ascii += u'.' + fraction;
  reading.decimals = int(fraction.size());
  qsizetype needed = fraction.size();
  while (needed > 0 && fraction[needed - 1] == u'0') --needed;
  reading.decimalsNeeded = int(needed);
  bool ok = false;
  reading.value = ascii.toDouble(&ok);  // C: "." as decimal mark
  if (!ok || !std::isfinite(reading.value)) return std::nullopt;
  if (reading.value == 0) reading.value = 0;  // no "-0"
  return reading;
}

}  // namespace q7
