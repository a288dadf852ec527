/*
 * Keeps one process-wide set of separators and text patterns in a function-local static that
 * conversions read through LocaleSettings. InitLocaleSettings fills it from given characters or
 * from a locale, and PutInForce then passes the decimal and group separators on to the regional
 * number style.
 */
#include "controls/LibrarySettings.h"

#include "store/NumberFormat.h"

#include <QLocale>
#include <QPointer>

namespace q7 {

QPointer<QWidget> LastActiveControl;

namespace {
// Built on first use; LocaleSettings hands out a read-only view of this same instance.
LocaleSettingsData &Mutable() {
  static LocaleSettingsData data;
  return data;
}

// The date separator of a locale's short date pattern: the first character
// that is not a pattern letter.
QChar DateSeparatorOf(const QLocale &locale) {
  // For a pattern "dd.MM.yy" the result is '.'; a pattern of only letters and spaces gives '/'.
  const QString pattern = locale.dateFormat(QLocale::ShortFormat);
  for (QChar c : pattern)
    if (!c.isLetter() && !c.isSpace()) return c;
  return u'/';
}
}  // namespace

const LocaleSettingsData &LocaleSettings() { return Mutable(); }

namespace {
void PutInForce(QChar decimalSeparator, QChar thousandSeparator, QChar dateSeparator, int groupFrom) {
  LocaleSettingsData &s = Mutable();
  // A null character falls back to the default for that separator.
  s.decimalSeparator = decimalSeparator.isNull() ? QChar(u'.') : decimalSeparator;
  s.thousandSeparator = thousandSeparator.isNull() ? QChar(u',') : thousandSeparator;
  s.dateSeparator = dateSeparator.isNull() ? QChar(u'/') : dateSeparator;
  s.shortDateFormat =
      QStringLiteral("dd") + s.dateSeparator + QStringLiteral("MM") + s.dateSeparator + QStringLiteral("yyyy");
  s.shortTimeFormat = QStringLiteral("hh:mm AMPM");
  s.longTimeFormat = QStringLiteral("hh:mm:ss AMPM");
  // Checked after the fallbacks: two null separators, or both given as ',', end as '.' and ','.
  if (s.decimalSeparator == s.thousandSeparator) {
    s.decimalSeparator = u'.';
    s.thousandSeparator = u',';
  }
  NumberStyle numbers;
  numbers.decimal = s.decimalSeparator;
  numbers.group = QString(s.thousandSeparator);
  numbers.groupFrom = groupFrom;
  SetRegionalNumbers(numbers);
}
}  // namespace

void InitLocaleSettings(QChar decimalSeparator, QChar thousandSeparator, QChar dateSeparator) {
  PutInForce(decimalSeparator, thousandSeparator, dateSeparator, 4);
}

void InitLocaleSettings(const QLocale &locale) {
  const NumberStyle style = NumberStyle::Of(locale);
  const QString thou = locale.groupSeparator();
  // A group separator longer than one character becomes null, so ',' is used; a locale without
  // grouping groups from four digits.
  PutInForce(style.decimal, thou.size() == 1 ? thou[0] : QChar(), DateSeparatorOf(locale),
             style.group.isEmpty() ? 4 : style.groupFrom);
}

void InitLocaleSettingsFromSystem() { InitLocaleSettings(QLocale::system()); }

const LibraryDefaultsData &LibraryDefaults() {
  static const LibraryDefaultsData defaults;
  return defaults;
}

QString PriceCaptionForTag(int tag) {
  if (tag < 1001 || tag > 1006) return {};
  // Tag 1003 gives index 2, "Precio 3 :".
  return LibraryDefaults().PriceCaptions[static_cast<size_t>(tag - 1001)];
}

QString RightChars(const QString &text, int n) {
  // A negative n gives an empty text.
  if (n < 0) n = 0;
  if (n < text.size()) return text.right(n);
  return text;
}

}  // namespace q7
