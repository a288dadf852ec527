// Numbers written the way each locale of the suite's users writes them, and
// typed numbers read by what their marks can mean.
#include "store/NumberFormat.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace {

// One row per locale: a count, a rate, a price index, a negative amount.
TEST(NumberFormat, WritesNumbersAsEachLocaleDoes) {
  const struct {
    const char *locale;
    const char *count;    // 1810
    const char *rate;     // 0.5 as a percent
    const char *index;    // 1234.56
    const char *million;  // -1234567.891 with two decimals
  } cases[] = {
      {"C", "1,810", "0.50 %", "1,234.56", "-1,234,567.89"},
      {"es_CO", "1.810", "0,50 %", "1.234,56", "-1.234.567,89"},
      {"es_VE", "1.810", "0,50 %", "1.234,56", "-1.234.567,89"},
      {"es_ES", "1810", "0,50 %", "1234,56", "-1.234.567,89"},
      {"es_PA", "1,810", "0.50 %", "1,234.56", "-1,234,567.89"},
      {"es_MX", "1,810", "0.50 %", "1,234.56", "-1,234,567.89"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.locale);
    QLocale locale(QString::fromLatin1(c.locale));
    locale.setNumberOptions(QLocale::DefaultNumberOptions);  // as the system's own C locale groups
    const q7::NumberStyle style = q7::NumberStyle::Of(locale);
    EXPECT_EQ(q7::FormatCount(1810, style), QString::fromLatin1(c.count));
    EXPECT_EQ(q7::FormatPercent(0.5, style), QString::fromLatin1(c.rate));
    EXPECT_EQ(q7::FormatNumber(1234.56, 2, style), QString::fromLatin1(c.index));
    EXPECT_EQ(q7::FormatNumber(-1234567.891, 2, style), QString::fromLatin1(c.million));
    EXPECT_EQ(q7::FormatNumber(-0.001, 2, style), q7::FormatNumber(0, 2, style)) << "no sign on a zero";
    EXPECT_EQ(q7::FormatCount(12345, style).size(), 6) << "five digits are grouped everywhere";
  }
  EXPECT_EQ(q7::FormatNumber(1234567.5, 2, q7::NumberStyle::Fixed()), "1234567.50");
}

// The reading rule, under a comma locale and a point locale.
TEST(NumberFormat, ReadsATextByWhatItsMarksCanMean) {
  const q7::NumberStyle comma = q7::NumberStyle::Of(QLocale(QStringLiteral("es_CO")));
  const q7::NumberStyle point = q7::NumberStyle::Of(QLocale(QStringLiteral("es_MX")));
  const struct {
    const char *text;
    double comma;  // value read under es_CO; NAN: no number
    double point;  // under es_MX
    int decimals;  // digits after the decimal mark (under es_CO)
  } cases[] = {
      {"0,5", 0.5, 0.5, 1},
      {"0.5", 0.5, 0.5, 1},
      {"1234", 1234, 1234, 0},
      {"1.234,56", 1234.56, 1234.56, 2},
      {"1,234.56", 1234.56, 1234.56, 2},
      {"1 234,56", NAN, NAN, 0},  // a blank groups only where the locale groups with one
      {"1.234", 1234, 1.234, 0},  // three digits behind one mark: as the region says
      {"1,234", 1.234, 1234, 3},
      {"0.500", 0.5, 0.5, 3},              // a lone zero cannot be a group
      {"1.234.567", 1234567, 1234567, 0},  // a mark seen twice groups
      {"1,234,567.5", 1234567.5, 1234567.5, 1},
      {"12345", 12345, 12345, 0},
      {",5", 0.5, 0.5, 1},
      {"5,", 5, 5, 0},
      {"-0,25", -0.25, -0.25, 2},
      {"  7 ", 7, 7, 0},
      {"1.2.3", NAN, NAN, 0},  // groups that are no groups
      {"12,34.5", NAN, NAN, 0},
      {"1.234,5,6", NAN, NAN, 0},  // the decimal mark twice
      {"1..2", NAN, NAN, 0},
      {"-", NAN, NAN, 0},
      {"", NAN, NAN, 0},
      {"1e3", NAN, NAN, 0},
      {"12%", NAN, NAN, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    const QString text = QString::fromUtf8(c.text);
    const auto underComma = q7::ReadNumber(text, comma);
    const auto underPoint = q7::ReadNumber(text, point);
    if (std::isnan(c.comma)) {
      EXPECT_FALSE(underComma.has_value());
    } else {
      ASSERT_TRUE(underComma.has_value());
      EXPECT_DOUBLE_EQ(underComma->value, c.comma);
      EXPECT_EQ(underComma->decimals, c.decimals);
    }
    if (std::isnan(c.point)) {
      EXPECT_FALSE(underPoint.has_value());
    } else {
      ASSERT_TRUE(underPoint.has_value());
      EXPECT_DOUBLE_EQ(underPoint->value, c.point);
    }
  }
  // A locale that groups with a blank reads its own groups.
  const q7::NumberStyle blank = q7::NumberStyle::Of(QLocale(QStringLiteral("es_CR")));
  const auto grouped = q7::ReadNumber(q7::FormatNumber(1234567.5, 2, blank), blank);
  ASSERT_TRUE(grouped.has_value());
  EXPECT_DOUBLE_EQ(grouped->value, 1234567.5);
  EXPECT_EQ(q7::ReadNumber(QStringLiteral("1,500"), comma)->decimalsNeeded, 1);
}

}  // namespace
