// The answers file: what is written reads back the same (accents, line
// breaks, blanks at the ends), and a file of the wrong shape is refused with
// every problem named.
#include "modules/Registry.h"
#include "store/moduledata/Answers.h"

#include <gtest/gtest.h>

namespace {

// Builds QStrings from UTF-8 source literals so accented text such as "José Núñez" becomes the
// intended characters.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

TEST(Answers, WrittenValuesReadBackUnchanged) {
  q7::AnswersFile file;
  file.module = 4;
  file.comment = S("q7UpdateModulo: respuestas del módulo 4 (Alimentos & Bebidas), 2026-12-12 20:30");
  const QString values[] = {S("Propina"),       S("José Núñez"),     S("Calle 5 Nº 10\nPiso 2\n"),
                            S(" con blancos "), S("a\\b=c ; d # e"), S("tab\there\r"),
                            QString()};
  // Each value gets its own key, E0 to E6, so a mismatch points to one value; the list ends with
  // an empty QString.
  for (int i = 0; i < int(std::size(values)); ++i) file.fields.append({QStringLiteral("E%1").arg(i), values[i], 0});
  // One price-index year, 2025, stored under the field EAno with a single month entry; it must
  // survive the round trip alongside the plain fields.
  file.priceIndexYears.append(
      {QStringLiteral("2025"), 0, {{QStringLiteral("EIndice1"), S("160.5"), 0}}, QStringLiteral("EAno")});

  const QByteArray text = q7::FormatAnswers(file);
  // The comment comes out as a ";" line with "ó" as the UTF-8 bytes C3 B3; the literal is split so
  // the hex escape does not swallow the following "d".
  EXPECT_TRUE(
      text.startsWith("; q7UpdateModulo: respuestas del m\xC3\xB3"
                      "dulo 4"));
  const q7::AnswersRead read = q7::ParseAnswers(text, q7::ModuleNumbers());
  ASSERT_EQ(read.status, q7::AnswersRead::Read);
  EXPECT_EQ(read.answers.module, 4);
  EXPECT_EQ(read.answers.comment, file.comment);
  ASSERT_EQ(read.answers.fields.size(), file.fields.size());
  for (int i = 0; i < file.fields.size(); ++i) {
    EXPECT_EQ(read.answers.fields[i].key, file.fields[i].key);
    // Compared as std::string so gtest can print both texts when they differ.
    EXPECT_EQ(read.answers.fields[i].value.toStdString(), file.fields[i].value.toStdString());
  }
  ASSERT_EQ(read.answers.priceIndexYears.size(), 1);
  EXPECT_EQ(read.answers.priceIndexYears[0].field, S("EAno"));
  EXPECT_EQ(read.answers.priceIndexYears[0].year, S("2025"));
  EXPECT_EQ(read.answers.priceIndexYears[0].months[0].value, S("160.5"));
}

TEST(Answers, AFileOfTheWrongShapeIsRefusedWithEveryProblem) {
  // Each case lists every problem the parser must report, in order; the CRLF case also checks that
  // line numbers count from 1 and ignore the "\r".
  const struct {
    const char *name;
    QByteArray text;
    QStringList problems;
  } cases[] = {
      {"windows-1252 text",
       "[q7UpdateModulo]\nModulo=1\n[Campos]\nERepreEmpre=Jos\xE9\n",
       {S("el archivo no es texto UTF-8")}},
      {"no module", "[Campos]\nEAnoNomina=2026\n", {S("falta Modulo en la sección [q7UpdateModulo]")}},
      {"module out of range",
       "[q7UpdateModulo]\nModulo=7\n",
       {S("línea 2: Modulo=7: no es un número de módulo de 1 a 5")}},
      {"shape errors, each with its line",
       "[q7UpdateModulo]\r\nModulo=1\r\n[Otra]\r\n[Campos]\r\nsin "
       "igual\r\nEFaxEmpre=1\r\nEFaxEmpre=2\r\nEWebEmpre=a\\qb\r\n"
       "[EAno=2025]\r\nEIndice1=1\r\nEIndice1=2\r\n",
       {S("línea 3: sección desconocida [Otra]"), S("línea 5: línea sin \"=\": sin igual"),
        S("línea 7: EFaxEmpre=2: el campo aparece dos veces"),
        S("línea 8: EWebEmpre=a\\\\qb: secuencia \"\\\" desconocida"),
        S("línea 11: EIndice1=2: el mes aparece dos veces")}},
  };
  for (const auto &c : cases) {
    // Names the case in any failure message from this iteration.
    SCOPED_TRACE(c.name);
    const q7::AnswersRead read = q7::ParseAnswers(c.text, q7::ModuleNumbers());
    EXPECT_EQ(read.status, q7::AnswersRead::Unreadable);
    QStringList lines;
    for (const q7::AnswerProblem &p : read.problems) lines << q7::ProblemLine(p);
    // Joining with "|" checks the count, order and wording of the problems in one comparison.
    EXPECT_EQ(lines.join(u'|').toStdString(), c.problems.join(u'|').toStdString());
  }
}

TEST(Answers, NumbersAndDatesAreReadOnlyInTheirPlainForm) {
  EXPECT_EQ(q7::ParseAnswerNumber(S("12.5")), 12.5);
  EXPECT_EQ(q7::ParseAnswerNumber(S("-3")), -3.0);
  // Only digits with an optional sign and a dot between digits are accepted, so decimal commas,
  // exponents, percent signs and empty text all fail.
  for (const char *bad : {"12,5", "1e3", "", "12.", ".5", "1.000,00", "15%"})
    EXPECT_FALSE(q7::ParseAnswerNumber(S(bad))) << bad;
  // With 2 as the second argument, 12.5 is written as "12.5" rather than "12.50", so trailing
  // zeros are dropped.
  EXPECT_EQ(q7::AnswerNumberText(12.5, 2), S("12.5"));
  EXPECT_EQ(q7::AnswerNumberText(2027, 0), S("2027"));
  EXPECT_EQ(q7::AnswerExactNumberText(101.123456), S("101.123456"));
  EXPECT_EQ(q7::ParseAnswerDate(S("2024-02-29")), QDate(2024, 2, 29));
  // 2023 is not a leap year, and only the zero-padded year-month-day form is read.
  for (const char *bad : {"2023-02-29", "29/02/2024", "2024-2-9", ""}) EXPECT_FALSE(q7::ParseAnswerDate(S(bad))) << bad;
}

}  // namespace
