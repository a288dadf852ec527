// The lines a person reads after a save: counts with the locale's thousands,
// years in either direction, one line per table, the price-index months the
// save changes.
#include "store/history/SaveSummary.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Renders the items with Colombian Spanish number style: dot for thousands and comma for decimals,
// so 12345 reads "12.345" and 1234.56 reads "1.234,56".
std::string Lines(const QList<q7::ChangeItem> &items) {
  q7::ChangeSummary summary;
  summary.items = items;
  return summary.Text(q7::NumberStyle::Of(QLocale(QStringLiteral("es_CO")))).toStdString();
}

TEST(SaveSummary, ReadsAsThePersonExpects) {
  // Each case pairs the items a summary function returns with the whole expected text: one line
  // per table, joined by "\n", no newline after the last; a count of 1 takes the singular, and a
  // negative year count reads "hacia atrás".
  const struct {
    const char *name;
    QList<q7::ChangeItem> items;
    const char *text;
  } cases[] = {
      {"assets moved on", q7::AccountingSummary(12345, 2, 2027, 0, false),
       "q7CActivos.dat: 12.345 activos fijos movidos 2 años\nq7CEmpresas.dat: DEMO, ejercicio 2027"},
      {"a mistyped year, one asset", q7::AccountingSummary(1, 1817, 3834, 3834, true),
       "q7CActivos.dat: 1 activo fijo movido 1.817 años\nq7CEmpresas.dat: DEMO, ejercicio 3834\n"
       "q7CIndPrec.dat: I.P.C. de 3834 incluido"},
      {"moved back", q7::AccountingSummary(3, -1, 2023, 2023, false),
       "q7CActivos.dat: 3 activos fijos movidos 1 año hacia atrás\nq7CEmpresas.dat: DEMO, ejercicio 2023\n"
       "q7CIndPrec.dat: I.P.C. de 2023 guardado"},
      {"same year", q7::AccountingSummary(0, 0, 2024, 0, false),
       "q7CActivos.dat: las fechas de los activos fijos ya están en el ejercicio 2024\n"
       "q7CEmpresas.dat: DEMO, ejercicio 2024"},
      {"payroll", q7::PayrollSummary(3, 2027), "q7Nominas.dat: 3 listas de períodos de nómina para 2027"},
      {"price-index months typed",
       q7::AccountingSummary(0, 0, 2024, 2024, false, {0, 0, 1200, 0.5}, {0, 0, 1234.56, 0.5}),
       "q7CActivos.dat: las fechas de los activos fijos ya están en el ejercicio 2024\n"
       "q7CEmpresas.dat: DEMO, ejercicio 2024\n"
       "q7CIndPrec.dat: I.P.C. de 2024 guardado\n"
       "q7CIndPrec.dat: I.P.C. de 2024, Marzo: 1.200,00 → 1.234,56"},
      {"a price-index year included", q7::AccountingSummary(0, 0, 2024, 2025, true, {}, {0, 101.5}),
       "q7CActivos.dat: las fechas de los activos fijos ya están en el ejercicio 2024\n"
       "q7CEmpresas.dat: DEMO, ejercicio 2024\n"
       "q7CIndPrec.dat: I.P.C. de 2025 incluido\n"
       "q7CIndPrec.dat: I.P.C. de 2025, Febrero: 101,50"},
  };
  // Each case is checked on its own and named on a mismatch, so one wrong case does not hide the
  // others.
  for (const auto &c : cases) EXPECT_EQ(Lines(c.items), c.text) << c.name;
}

}  // namespace
