#pragma once
// Answers files: the values of one interactive run of the wizard, written at a
// successful "&Finalizar" and replayed later without a window.
//
// The file is INI text in UTF-8:
//
//   ; q7UpdateModulo: respuestas del módulo 2 (Contabilidad), 2026-12-12 20:30
//   [q7UpdateModulo]
//   Modulo=2
//   [Campos]
//   ComboPaises=Colombia
//   NOMBRE=valor                 (one line per field, by its name)
//   [NOMBRE=2027]                (the price-index year field, by its name, and a year)
//   NOMBRE=101.25                (one line per month field, by its name)
//   ...
//   [Confirmado]
//   NOMBRE=2024->3834            (the year field, a move confirmed)
//
// Keys are the catalogue names of the controls. [Campos] holds the fields of
// the pages in the order they were walked (the country by its name under
// ComboPaises); each [NOMBRE=YEAR] section, named by the price-index editor's
// year field, is one price-index year stored during the run, with its months
// by their fields' names. [Confirmado] records a year move the person
// confirmed in the window (store/moduledata/YearMove.h), "FROM->TO" under the year
// field's name: a replay makes such a move only when the file records that
// very move. Values are plain: numbers with "." as
// decimal point and no thousands separators, dates as YYYY-MM-DD, check boxes
// as 1 or 0, list boxes by the text of their item, texts as typed. In a value
// "\n", "\r", "\t" and "\\" stand for a line break, a carriage return, a tab
// and a backslash, and "\s" for a blank (blanks around a value are otherwise
// dropped, as a person editing the file expects). Lines starting with ";" or
// "#" are comments.
//
// No widget here: the window reads its controls into these plain values and
// applies them back (wizard/WizardAnswers.cpp).
#include "store/moduledata/PriceIndex.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace q7 {

// One "key=value" line.
struct AnswerValue {
  QString key;
  QString value;
  int line = 0;  // 1-based line in the file; 0 for values made in memory
};

// A price-index year stored during the run: [FIELD=YEAR] and its months.
struct PriceIndexAnswer {
  QString year;  // as written in the section name
  int line = 0;
  QList<AnswerValue> months;  // keys: the month fields' names
  QString field;              // the year field's name, which names the section
};

struct AnswersFile {
  int module = 0;                           // [q7UpdateModulo] Modulo
  QString comment;                          // the first comment line, without ";"
  QList<AnswerValue> fields;                // [Campos], in file order
  QList<PriceIndexAnswer> priceIndexYears;  // in file order
  QList<AnswerValue> confirmations;         // [Confirmado], in file order
};

// Something wrong with the file or one of its values, as reported: one line
// naming the key, the value and why.
struct AnswerProblem {
  QString key;  // empty for a problem of the file as a whole
  QString value;
  QString why;  // plain Spanish
  int line = 0;
};

// "línea 7: CAMPO=150: Debe estar entre 0.00 y 100.00".
QString ProblemLine(const AnswerProblem &problem);

// The result of reading a file: the answers, or why it cannot be used.
struct AnswersRead {
  enum Status { Read, Missing, Unreadable };
  Status status = Read;
  AnswersFile answers;
  QList<AnswerProblem> problems;  // when Unreadable: every problem found
};

// Reads and checks the shape of an answers file: a regular file of at most
// 1 MiB (store/BoundedInput.h; "-" is standard input), UTF-8, sections and
// keys it knows, no key twice, a module number among `modules` (the
// registry's, modules/Registry.h). Missing when it does not exist or a
// folder on the way may not be searched; Unreadable for anything else
// refused. The values are judged later by the controls they go to.
AnswersRead ReadAnswersFile(const QString &path, const QList<int> &modules);
AnswersRead ParseAnswers(const QByteArray &bytes, const QList<int> &modules);

// The text of a file, and writing it whole or not at all (a temporary file
// renamed over the destination). Throws StoreError with the cause.
QByteArray FormatAnswers(const AnswersFile &answers);
void WriteAnswersFile(const QString &path, const AnswersFile &answers);

// Value texts.
QString EscapeAnswerValue(const QString &value);
// nullopt for an escape it does not know.
std::optional<QString> UnescapeAnswerValue(const QString &raw);
// A number as written: at most `decimals` decimals, trailing zeros dropped.
QString AnswerNumberText(double value, int decimals);
// An exact double (the stored price indexes), shortest text that reads back
// to the same value.
QString AnswerExactNumberText(double value);
// "-12.5", "2027": optional minus, digits, at most one "." with digits after
// it. nullopt for anything else ("1,5", "1e3", "", "12.").
std::optional<double> ParseAnswerNumber(const QString &text);
// Decimals written after the ".", 0 without one.
int AnswerNumberDecimals(const QString &text);
// YYYY-MM-DD, a real calendar date.
std::optional<QDate> ParseAnswerDate(const QString &text);
QString AnswerDateText(const QDate &date);
// 1/0 (also sí/si/no, true/false, any letter case).
std::optional<bool> ParseAnswerBool(const QString &text);
QString AnswerBoolText(bool on);

// The years of the price-index table of a folder, with their twelve values,
// read on a connection of its own (the window's handle may stay open). An
// empty map when the table does not exist.
std::map<int, MonthValues> ReadPriceIndexYears(const QString &folder);

}  // namespace q7
