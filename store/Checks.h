#pragma once
// The checks a value passes before the program takes it, as plain functions
// of values: the entry fields, the window's messages, the replay of answers
// and the save all ask here, so a rule and the words of its refusal exist
// once. Each function returns an empty text when the value is taken, else
// the one text that refuses it. No widget header here.
//
// The day serial (whole days since 30 December 1899) and the Windows-1252
// page are the table layer's value kinds (store/sqlite/ValueKinds.h); the
// checks below judge by them.
#include "store/NumberFormat.h"
#include "store/sqlite/ValueKinds.h"

#include <QString>

#include <functional>

namespace q7 {

// ---- Years of the calendar

// The calendar has years 1 to 9999 and no year 0.
inline constexpr int kFirstYear = 1;
inline constexpr int kLastYear = 9999;
// A whole number from kFirstYear to kLastYear.
bool IsYear(double value);
// "No existe el año 0: escriba un año de 1 a 9999" for 0, "Escriba un año de
// 1 a 9999" for any other value that is no year; empty for a year.
QString YearRefusal(double value);

// ---- Numbers of a field

// What a number field takes: a range, the decimals it keeps (0 for a whole
// number) and a rule of its own judged after them (a year: YearRefusal).
struct NumberRule {
  double min = 0;
  double max = 0;
  int decimals = 0;
  // The range is written with the locale's groups ("1.000,00") unless false.
  bool grouped = true;
  // Why a value in the range is refused, empty when it is taken; an empty
  // rule takes every value.
  std::function<QString(double value)> rule;
};

// The value an empty field stands for: 0, or the minimum when it is above.
double EmptyNumber(const NumberRule &rule);
// "Sin decimales", "Un decimal como máximo", "Dos decimales como máximo",
// "3 decimales como máximo".
QString DecimalsRefusal(int decimals);
// "Debe estar entre 0,00 y 100,00", in the regional style.
QString RangeRefusal(const NumberRule &rule);
// Why the field refuses a number read from its text (nullopt: no number,
// "No es un número"): outside the range, more decimals than it keeps, or
// its own rule. Empty when it takes it.
QString NumberRefusal(const NumberRule &rule, const std::optional<NumberReading> &reading);
// The same for a typed text (the regional reading of store/NumberFormat.h,
// a "%" ignored); an empty text stands for EmptyNumber.
QString NumberTextRefusal(const NumberRule &rule, const QString &text);

// What a key typed into a number field does, as a function of plain values:
// the text, its selection (selectionStart, selectedLength characters) and
// the caret. The key replaces the selection and goes in at the caret; a key
// that would leave no number on its way (a letter, a second minus, a value
// over the maximum, a decimal too many) is refused with the note that says
// why ("Máximo 100,00", "Dos decimales como máximo").
struct NumberKeyOutcome {
  QString refusal;       // not empty: the key is dropped, and this says why
  int caret = -1;        // >= 0: the selection is deleted and the key goes in here
  int replaceUpTo = -1;  // >= 0: the key replaces the text from caret up to here
};
// decimalMark is the mark the field writes; takesPercent is false for a
// field that takes no "%".
NumberKeyOutcome NumberKeyFilter(const NumberRule &rule, bool takesPercent, QChar decimalMark, const QString &text,
                                 int selectionStart, int selectedLength, int caret, QChar key);

// ---- Days of a month

// Days of month in year by the calendar: February has 29 days in a year
// divisible by 4 unless it is divisible by 100 and not by 400 (1900 and 2100
// have 28, 2000 has 29). A month outside 1..12 has 31 days.
int DaysInMonth(int month, int year);

// ---- Text the tables can store

// The first character of text that a table cannot store (text is kept in
// Windows-1252: "€", "ñ" and "«" are in it, "Ω", "≠", "中" and emoji are
// not), a pair of surrogates as one character; empty when all of it can be
// stored.
QString UnstorableCharacter(const QString &text);
// The note that refuses such a character ("Este carácter no se puede
// guardar: «Ω»"); one that shows no mark of its own is named by its code.
QString UnstorableNote(const QString &character);
// The note for the first character of text that cannot be stored; empty
// when all of it can.
QString UnstorableTextRefusal(const QString &text);

// ---- Periods and dates inside them

// Writes a day serial as the refusals show it (the field's short date).
using DateWriter = std::function<QString(int serial)>;

// A period whose end (a day serial) comes before its start: "La fecha final
// debe ser igual o posterior a la inicial (01/05/2024)". A missing date (0)
// is judged by its own field, not here.
QString ReversedPeriodRefusal(int start, int end, const DateWriter &write);

// A date outside the period from start to end, both included: "La fecha
// actual debe estar dentro del período (01/12/2026 – 31/12/2026)".
QString DateOutsidePeriodRefusal(int date, int start, int end, const DateWriter &write);

}  // namespace q7
