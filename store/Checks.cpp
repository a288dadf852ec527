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
    const QString character = text.mid(i, n);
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
