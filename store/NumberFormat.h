#pragma once
// Numbers as people write them and as people type them.
//
// Every number a person reads (pages, the final panel and its summary, the
// restore-point listing, the undo's report, message boxes) is written by
// FormatNumber / FormatCount in the style of the regional settings: the
// decimal mark, the grouping separator and the grouping the locale uses
// (es_ES marks no group in a four-digit number). Files read by programs
// (answers, manifests, JSON reports, the installation log) keep one fixed
// style: "." as decimal mark and no grouping.
//
// ReadNumber reads a typed or pasted text by what its marks can mean, so
// "0,5", "0.5", "1.234,56" and "1,234.56" are understood under any locale:
//   - of two different marks the last is the decimal mark;
//   - a mark seen twice groups thousands;
//   - a single mark followed by other than exactly three digits is the
//     decimal mark;
//   - a single mark followed by exactly three digits is what the regional
//     settings make it (the decimal mark, or a group).
// Groups must be whole: "1.2.3" or "12,34.5" is no number, never another one.
// No widget header here.
#include <QChar>
#include <QString>

#include <optional>

class QLocale;

namespace q7 {

struct NumberStyle {
  QChar decimal{u'.'};
  QString group{QStringLiteral(",")};  // empty: no grouping
  int groupFrom = 4;                   // integer digits from which groups are marked

  // The style of a locale, with its own grouping rule.
  static NumberStyle Of(const QLocale &locale);
  // Files read by programs: "." as decimal mark, no grouping.
  static NumberStyle Fixed();
  NumberStyle WithoutGrouping() const;
  bool operator==(const NumberStyle &) const = default;
};

// The style of the regional settings: the system's locale, read on first use,
// or the one put in force by SetRegionalNumbers (the entry-control library
// does so at start-up, keeping it in step with its separators).
const NumberStyle &RegionalNumbers();
void SetRegionalNumbers(const NumberStyle &style);

// Fixed notation with `decimals` decimals (0 to 18), a leading "-" for a
// negative value that does not round to zero, groups as the style says.
QString FormatNumber(double value, int decimals, const NumberStyle &style = RegionalNumbers());
// A whole number: "12.345" (es_CO), "12,345" (es_MX), "1234" (es_ES).
QString FormatCount(qint64 value, const NumberStyle &style = RegionalNumbers());
// A rate with two decimals and its sign: "16,00 %".
QString FormatPercent(double value, const NumberStyle &style = RegionalNumbers());

struct NumberReading {
  double value = 0;
  int decimals = 0;        // digits written after the decimal mark
  int decimalsNeeded = 0;  // the same without trailing zeros ("1,500" needs 1)
};

// Reads an optional "-" or "+", digits and the marks "." and "," (and the
// style's own group separator when it is another character, such as a
// space); blanks around are skipped. Anything else, or marks that cannot be
// read by the rule above, gives nothing.
std::optional<NumberReading> ReadNumber(const QString &text, const NumberStyle &style = RegionalNumbers());

}  // namespace q7
