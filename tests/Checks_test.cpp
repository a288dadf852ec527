// The checks of values without widgets: years, days of a month, text the
// tables can store, the period and a date inside it.
#include "store/Checks.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

using namespace q7;

namespace {

// Turns the UTF-8 literals of the tables into QString, so accented expected texts compare exactly.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Serials written as ISO dates, so the expected texts read plainly.
QString Iso(int serial) { return SerialToIsoText(serial); }
// Serial day number of a date, built through DateToSerial so the cases use the same count as the
// checks.
int Day(int y, int m, int d) { return DateToSerial(QDate(y, m, d)); }

}  // namespace

// A year must be a whole number from 1 to 9999; 0 has its own refusal, every other bad value the
// general one, and IsYear is true exactly when the refusal is empty.
TEST(Checks, Years) {
  struct Case {
    double value;
    const char *refusal;
  } const cases[] = {
      {1, ""},
      {2027, ""},
      {9999, ""},
      {0, "No existe el año 0: escriba un año de 1 a 9999"},
      {-1, "Escriba un año de 1 a 9999"},
      {10000, "Escriba un año de 1 a 9999"},
      {2027.5, "Escriba un año de 1 a 9999"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(YearRefusal(c.value), S(c.refusal)) << c.value;
    EXPECT_EQ(IsYear(c.value), *c.refusal == '\0') << c.value;
  }
}

// February follows the Gregorian rule: 2000 is a leap year, 1900 and 2100 are not; months 0 and
// 13, outside the calendar, give 31.
TEST(Checks, DaysInMonthFollowsTheCalendar) {
  struct Case {
    int month, year, days;
  } const cases[] = {
      {1, 2023, 31}, {2, 2023, 28},  {2, 2024, 29},  {2, 2000, 29},  {2, 2100, 28}, {2, 1900, 28},
      {3, 2023, 31}, {4, 2023, 30},  {5, 2023, 31},  {6, 2023, 30},  {7, 2023, 31}, {8, 2023, 31},
      {9, 2023, 30}, {10, 2023, 31}, {11, 2023, 30}, {12, 2023, 31}, {0, 2024, 31}, {13, 2024, 31},
  };
  for (const Case &c : cases) EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
  // Every month of four centuries agrees with the calendar.
  for (int year = 1900; year < 2300; ++year)
    for (int month = 1; month <= 12; ++month)
      ASSERT_EQ(DaysInMonth(month, year), QDate(year, month, 1).daysInMonth()) << month << "/" << year;
}

// Only the first unstorable character is quoted, with its U+ code when it is invisible; in the
// last case the refusal names the emoji, not the Ω after it.
TEST(Checks, TextTheTablesCanStore) {
  struct Case {
    const char *text;
    const char *refusal;
  } const cases[] = {
      {"", ""},
      {"€ ñ « » … ‰ Œ", ""},
      {"Teléfono ☎ 555", "Este carácter no se puede guardar: «☎»"},
      {"a\u200Bb", "Este carácter no se puede guardar: «\u200B» (U+200B)"},
      {"ok 😀 Ω", "Este carácter no se puede guardar: «😀»"},  // a surrogate pair is one character
  };
  for (const Case &c : cases) EXPECT_EQ(UnstorableTextRefusal(S(c.text)), S(c.refusal)) << c.text;
}

// The period check refuses only an end before the start, quoting the start through the formatter
// passed in, and kNoDate on either side skips it.
TEST(Checks, PeriodAndADateInsideIt) {
  const int may1 = Day(2024, 5, 1);
  const int may31 = Day(2024, 5, 31);
  struct Case {
    const char *name;
    int start, end;
    const char *refusal;
  } const periods[] = {
      {"in order", may1, may31, ""},
      {"one day", may1, may1, ""},
      {"reversed", may1, Day(2024, 1, 1), "La fecha final debe ser igual o posterior a la inicial (2024-05-01)"},
      {"no start", kNoDate, may31, ""},
      {"no end", may1, kNoDate, ""},
  };
  for (const Case &c : periods) EXPECT_EQ(ReversedPeriodRefusal(c.start, c.end, Iso), S(c.refusal)) << c.name;

  const QString outside = S("La fecha actual debe estar dentro del período (2024-05-01 – 2024-05-31)");
  struct Date {
    int date;
    bool inside;
  } const dates[] = {
      {may1, true}, {may31, true}, {Day(2024, 5, 15), true}, {Day(2024, 4, 30), false}, {Day(2024, 6, 1), false},
  };
  // Both ends count as inside; a date that fits gives a null QString, one outside quotes the whole
  // period.
  for (const Date &d : dates)
    EXPECT_EQ(DateOutsidePeriodRefusal(d.date, may1, may31, Iso), d.inside ? QString() : outside)
        << Iso(d.date).toStdString();
}

// The number judge under es_CO (decimal ",", groups from four digits).
class NumberChecks : public ::testing::Test {
 protected:
  // RegionalNumbers is global, so it is saved here and put back in TearDown, keeping es_CO from
  // reaching other tests.
  void SetUp() override {
    m_saved = RegionalNumbers();
    SetRegionalNumbers(NumberStyle::Of(QLocale(QStringLiteral("es_CO"))));
  }
  void TearDown() override { SetRegionalNumbers(m_saved); }

 private:
  NumberStyle m_saved;
};

TEST_F(NumberChecks, TextsAgainstTheFieldsRule) {
  // Rules read as minimum, maximum, decimals, a flag and an extra refusal; the year rules pass
  // false and YearRefusal, and their range shows as 9999, not 9.999.
  const NumberRule rate{0, 100, 2, true, {}};
  const NumberRule whole{0, 1000000, 0, true, {}};
  const NumberRule year{0, 9999, 0, false, YearRefusal};
  const NumberRule fromMinimum{1900, 9999, 0, false, YearRefusal};
  struct Case {
    const char *name;
    const NumberRule &rule;
    const char *text;
    const char *refusal;
  } const cases[] = {
      {"in range", rate, "16,5", ""},
      {"percent sign ignored", rate, "16,50%", ""},
      {"either decimal mark", rate, "16.5", ""},
      {"trailing zeros need no decimals", rate, "16,500", ""},
      {"over the maximum", rate, "150", "Debe estar entre 0,00 y 100,00"},
      {"negative", rate, "-1", "Debe estar entre 0,00 y 100,00"},
      {"a third decimal", rate, "12,345", "Dos decimales como máximo"},
      {"no number", rate, "doce", "No es un número"},
      {"empty rate is 0", rate, "", ""},
      {"groups in the range", whole, "2000000", "Debe estar entre 0 y 1.000.000"},
      {"whole number", whole, "1,5", "Sin decimales"},
      {"year 0", year, "0", "No existe el año 0: escriba un año de 1 a 9999"},
      {"empty year is 0", year, "", "No existe el año 0: escriba un año de 1 a 9999"},
      {"a year", year, "2027", ""},
      {"year range without groups", year, "20270", "Debe estar entre 0 y 9999"},
      {"empty stands for the minimum", fromMinimum, " ", ""},
      {"under the minimum", fromMinimum, "1850", "Debe estar entre 1900 y 9999"},
  };
  // Empty text counts as 0, which YearRefusal then refuses, while fromMinimum takes a blank as
  // 1900; a trailing % is ignored and either mark reads as decimal, so 16.5 and 16,50% both pass.
  for (const Case &c : cases) EXPECT_EQ(NumberTextRefusal(c.rule, S(c.text)), S(c.refusal)) << c.name;
}

// 0, 1 and 2 decimals are worded; larger counts are written as a number.
TEST(Checks, DecimalsRefusals) {
  EXPECT_EQ(DecimalsRefusal(0), S("Sin decimales"));
  EXPECT_EQ(DecimalsRefusal(1), S("Un decimal como máximo"));
  EXPECT_EQ(DecimalsRefusal(2), S("Dos decimales como máximo"));
  EXPECT_EQ(DecimalsRefusal(4), S("4 decimales como máximo"));
}

// A key on a number's text: "|" marks the caret, "[...]" the selection.
TEST_F(NumberChecks, KeysOnANumbersText) {
  const NumberRule rate{0, 100, 2, true, {}};
  const NumberRule whole{0, 1000000, 0, true, {}};
  const NumberRule signedRate{-100, 100, 2, true, {}};
  const NumberRule amount{0, 1000000, 2, true, {}};
  // large and amount differ only in their maximum, and that alone decides whether a 0 after "1,50"
  // or "2,00" is refused as a third decimal.
  const NumberRule large{0, 1e9, 2, true, {}};
  struct Case {
    const char *name;
    const NumberRule &rule;
    bool percent;
    const char *text;
    char key;
    const char *refusal;
    int caret, replaceUpTo;
  } const cases[] = {
      {"digit at the end", rate, false, "1|", '6', "", -1, -1},
      {"letter", rate, false, "1|", 'a', "Sólo números", -1, -1},
      {"minus where none may be", rate, false, "|", '-', "Sin números negativos", -1, -1},
      {"minus behind the digits", signedRate, false, "5|", '-', "El signo menos va delante", -1, -1},
      {"second minus", signedRate, false, "|-5", '-', "Un solo signo menos", -1, -1},
      {"percent where none may be", rate, false, "5|", '%', "Sin signo %", -1, -1},
      {"second percent", rate, true, "5%|", '%', "Un solo signo %", -1, -1},
      {"over the maximum", rate, false, "10|", '1', "Máximo 100,00", -1, -1},
      {"the selection replaced keeps it in range", rate, false, "[10]0", '5', "", -1, -1},
      {"a third decimal", rate, false, "1,25|", '5', "Dos decimales como máximo", -1, -1},
      {"a mark in a whole number", whole, false, "15|", ',', "Sin decimales", -1, -1},
      {"three decimals may be a group on its way", large, false, "1,50|", '0', "", -1, -1},
      {"not when that group would not fit", amount, false, "2,00|", '0', "Dos decimales como máximo", -1, -1},
      {"a second mark", rate, false, "1,5|", ',', "Aquí no cabe un separador", -1, -1},
      {"behind the percent goes before it", rate, true, "5%|", '0', "", 1, -1},
      {"the mark ends the whole part", rate, false, "1|2,50", ',', "", 1, 5},
  };
  for (const Case &c : cases) {
    QString text = S(c.text);
    // The caret is found before the brackets go. For "[10]0": no caret, start 0, length 3 - 0 - 1
    // = 2, text "100", and the start serves as caret, so the key 5 replaces "10" and gives 50,
    // within 100.
    const int caret = int(text.indexOf(u'|'));
    text.remove(u'|');
    const int start = int(text.indexOf(u'['));
    const int length = start < 0 ? 0 : int(text.indexOf(u']')) - start - 1;
    text.remove(u'[').remove(u']');
    // caret and replaceUpTo are -1 when the filter asks for no change; for "1|2,50" with ',' they
    // are 1 and 5, the end of "12,50", so the mark takes the place of all after the 1.
    const NumberKeyOutcome outcome =
        NumberKeyFilter(c.rule, c.percent, u',', text, start, length, caret < 0 ? start : caret, QChar(c.key));
    EXPECT_EQ(outcome.refusal, S(c.refusal)) << c.name;
    EXPECT_EQ(outcome.caret, c.caret) << c.name;
    EXPECT_EQ(outcome.replaceUpTo, c.replaceUpTo) << c.name;
  }
}
