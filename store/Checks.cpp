#include "store/Checks.h"

#include <algorithm>
#include <cmath>

namespace q7 {

bool IsYear(double value) { return value >= kFirstYear && value <= kLastYear && std::trunc(value) == value; }

QString YearRefusal(double value) {
  if (IsYear(value)) return {};
  if (value == 0) return QStringLiteral("No existe el año 0: escriba un año de %1 a %2").arg(kFirstYear).arg(kLastYear);
  return QStringLiteral("Escriba un año de %1 a %2").arg(kFirstYear).arg(kLastYear);
}

double EmptyNumber(const NumberRule &rule) { return std::max(0.0, rule.min); }

QString DecimalsRefusal(int decimals) {
  switch (decimals) {
    case 0: return QStringLiteral("Sin decimales");
    case 1: return QStringLiteral("Un decimal como máximo");
    case 2: return QStringLiteral("Dos decimales como máximo");
    default: return QStringLiteral("%1 decimales como máximo").arg(decimals);
  }
}

QString RangeRefusal(const NumberRule &rule) {
  const NumberStyle &regional = RegionalNumbers();
  const NumberStyle style = rule.grouped ? regional : regional.WithoutGrouping();
  const int decimals = std::clamp(rule.decimals, 0, 18);
  return QStringLiteral("Debe estar entre %1 y %2")
      .arg(FormatNumber(rule.min, decimals, style), FormatNumber(rule.max, decimals, style));
}

QString NumberRefusal(const NumberRule &rule, const std::optional<NumberReading> &reading) {
  if (!reading) return QStringLiteral("No es un número");
  if (reading->value < rule.min || reading->value > rule.max) return RangeRefusal(rule);
  if (reading->decimalsNeeded > rule.decimals) return DecimalsRefusal(rule.decimals);
  return rule.rule ? rule.rule(reading->value) : QString();
}

QString NumberTextRefusal(const NumberRule &rule, const QString &text) {
  QString number = text;
  number.remove(u'%');
  if (number.trimmed().isEmpty()) return rule.rule ? rule.rule(EmptyNumber(rule)) : QString();
  return NumberRefusal(rule, ReadNumber(number));
}

NumberKeyOutcome NumberKeyFilter(const NumberRule &rule, bool takesPercent, QChar decimalMark, const QString &text,
                                 int selectionStart, int selectedLength, int caret, QChar key) {
  constexpr QChar kPercent = u'%';
  NumberKeyOutcome outcome;
  const auto refuse = [&outcome](const QString &why) {
    outcome.refusal = why;
    return outcome;
  };
  const bool isDigit = key >= u'0' && key <= u'9';
  const bool isMinus = key == u'-';
  // Both marks are taken while typing; the text is read by what its marks
  // can mean (store/NumberFormat.h).
  const bool isMark = key == u'.' || key == u',';
  const bool isPercent = key == kPercent;
  if (key == u'\b') return outcome;
  if (isMark && rule.decimals == 0) return refuse(DecimalsRefusal(0));
  if (isMinus && rule.min >= 0) return refuse(QStringLiteral("Sin números negativos"));
  if (isPercent && !takesPercent) return refuse(QStringLiteral("Sin signo %"));
  if (!isDigit && !isMinus && !isMark && !isPercent) return refuse(QStringLiteral("Sólo números"));
  // Every check reads the text as the key would leave it: the selection
  // replaced, the character inserted at the caret.
  QString rest = text;
  int pos = caret;
  const bool selection = selectedLength > 0;
  if (selection) {
    pos = selectionStart;
    rest.remove(pos, selectedLength);
  }
  // The decimal mark typed in the whole part of a number that shows its
  // decimals already (a caret the mouse put in front of "0,00"): it ends the
  // whole part there and replaces what follows up to the end of the
  // decimals, so the digits typed next are the decimals, instead of being
  // refused as a second mark.
  qsizetype replacedUpTo = -1;
  if (key == decimalMark && !selection) {
    const qsizetype markAt = rest.indexOf(decimalMark);
    qsizetype end = rest.indexOf(kPercent);
    if (end < 0) end = rest.size();
    if (markAt >= pos && markAt < end) {
      replacedUpTo = end;
      rest.remove(pos, end - pos);
    }
  }
  // What is typed behind a "%" goes in front of it.
  const qsizetype percentAt = rest.indexOf(kPercent);
  const bool beforePercent = !isPercent && percentAt >= 0 && pos > percentAt;
  if (beforePercent) pos = int(percentAt);
  const QString candidate = rest.left(pos) + key + rest.mid(pos);
  if (isPercent && candidate.count(kPercent) > 1) return refuse(QStringLiteral("Un solo signo %"));
  if (isMinus && candidate.count(u'-') > 1) return refuse(QStringLiteral("Un solo signo menos"));
  if (isMinus && pos != 0) return refuse(QStringLiteral("El signo menos va delante"));
  if (!isPercent) {
    QString number = candidate;
    number.remove(kPercent);
    const std::optional<NumberReading> reading = ReadNumber(number);
    // The text may still be on its way to a number: a lone "-", a mark at
    // the end, a group being typed ("1.234.5").
    const auto readable = [](const QString &t) { return ReadNumber(t).has_value(); };
    if (!reading) {
      if (!readable(number + u'0') && !readable(number + QStringLiteral("00")) &&
          !readable(number + QStringLiteral("000")))
        return refuse(isMark ? QStringLiteral("Aquí no cabe un separador") : QStringLiteral("No es un número"));
    } else {
      if (reading->value > rule.max) {
        const NumberStyle &regional = RegionalNumbers();
        return refuse(QStringLiteral("Máximo ") + FormatNumber(rule.max, std::clamp(rule.decimals, 0, 18),
                                                               rule.grouped ? regional : regional.WithoutGrouping()));
      }
      if (reading->decimals > rule.decimals) {
        // Three digits behind a single mark may be a group that goes on
        // ("1.500" on the way to "1.500.000"): let them through when that
        // number would fit.
        const qsizetype lastMark = std::max(number.lastIndexOf(u'.'), number.lastIndexOf(u','));
        const QString grouped = lastMark >= 0 ? number + number[lastMark] + QStringLiteral("000") : QString();
        const std::optional<NumberReading> asGroup = ReadNumber(grouped);
        if (!asGroup || asGroup->decimals > rule.decimals || asGroup->value > rule.max)
          return refuse(DecimalsRefusal(rule.decimals));
      }
    }
  }
  if (beforePercent) outcome.caret = pos;
  if (replacedUpTo >= 0) {
    outcome.caret = pos;
    outcome.replaceUpTo = int(replacedUpTo);
  }
  return outcome;
}

int DaysInMonth(int month, int year) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 2: {
      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      return leap ? 29 : 28;
    }
    default:  // 1, 3, 5, 7, 8, 10, 12 and anything outside 1..12
      return 31;
  }
}

QString UnstorableCharacter(const QString &text) {
  if (CanEncodeWindows1252(text)) return {};
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    QString character = text.mid(i, n);
    if (!CanEncodeWindows1252(character)) return character;
    i += n;
  }
  return text.left(1);
}

QString UnstorableNote(const QString &character) {
  QString shown = QStringLiteral("«") + character + QStringLiteral("»");
  const char32_t code = character.size() == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                              : (character.isEmpty() ? 0 : character[0].unicode());
  // A character that shows no mark (a zero-width space, a control character)
  // is named by its code as well.
  if (!QChar::isPrint(code) || QChar::isSpace(code))
    shown += QStringLiteral(" (U+%1)").arg(QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'));
  return QStringLiteral("Este carácter no se puede guardar: ") + shown;
}

QString UnstorableTextRefusal(const QString &text) {
  const QString character = UnstorableCharacter(text);
  return character.isEmpty() ? QString() : UnstorableNote(character);
}

QString ReversedPeriodRefusal(int start, int end, const DateWriter &write) {
  if (start == kNoDate || end == kNoDate || start <= end) return {};
  return QStringLiteral("La fecha final debe ser igual o posterior a la inicial (%1)").arg(write(start));
}

QString DateOutsidePeriodRefusal(int date, int start, int end, const DateWriter &write) {
  if (start <= date && date <= end) return {};
  return QStringLiteral("La fecha actual debe estar dentro del período (%1 – %2)").arg(write(start), write(end));
}

}  // namespace q7
