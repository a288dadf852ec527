#pragma once
// One row per field of the wizard's pages. A field is described here once:
// the window builds its control from the row (caption, hint, limits, the name
// a screen reader says), the preparation loads it and the save reads it by
// its row, the answers file keys it by the row's name, and the summary names
// it as the row says. Each module's file (modules/Administrativo.cpp, ...)
// holds its rows in tab order, page by page.
//
// No widget here: the window reaches a field's control by the row's name
// (its objectName).
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace q7 {

// The kind of control a field is.
enum class ControlKind {
  Text,    // one-line text field
  Memo,    // multi-line text field
  Date,    // date field
  Number,  // numeric field
  Check,   // check box
  List,    // drop-down box with a fixed list of items
};

// How a field's value is kept in its column.
enum class ValueKind {
  None,      // not stored by the module's save
  Text,      // TEXT
  Lines,     // TEXT with CR LF between lines
  Date,      // DATE
  Currency,  // CURRENCY
  Integer,   // INTEGER
  Boolean,   // BOOLEAN
  Item,      // INTEGER: the index of the chosen item
  Bit,       // one bit of an INTEGER bit set
};

// A rule a field has of its own, beyond its kind and limits.
enum class FieldRule {
  None,
  PeriodStart,  // the working period: the end may not come before the start;
  PeriodEnd,    // the preparation proposes the current month
  PeriodName,
  Year,         // the year of the books: a move backward or far ahead is asked
                // first, and a year 0 is refused by the save
  CurrentDate,  // lies inside the period; the preparation proposes today
  Identity,     // a fiscal identity whose caption and place the country gives
  PriceIndex,   // the price-index editor's: answered in sections of their own
};

// The number settings of a numeric field.
struct NumberLimits {
  bool whole = false;  // "Entero"; otherwise "Reales"
  double min = 0;
  double max = 0;
  double act = 0;              // ActValor
  int decimals = 0;            // as designed
  bool percent = false;        // shown as "Porcentaje"
  bool hideSeparator = false;  // no thousands separators
  bool showButton = false;     // the calculator's button shows
  double initial = 0;          // InitText
};

struct FieldRow {
  QString name{};  // catalogue name: the control's objectName and its answers key
  int module = 0;  // module number
  int page = 0;    // index of its inner page in the module's page control
  ControlKind kind = ControlKind::Text;
  NumberLimits limits{};  // numeric fields
  QString caption{};      // its label's caption, or a check box's own
  QString hint{};         // empty when none
  QString table{};        // the table file it is prepared from and saved to
  QString column{};       // its column there (a bit set for a Bit field)
  ValueKind value = ValueKind::None;
  int bit = -1;           // Bit fields: the bit of the column
  QString summary{};      // how the save's summary names it; empty: as spokenName, or else its caption
  QString spokenName{};   // what a screen reader calls it; empty: its label says it
  QString spokenAbout{};  // what a screen reader says it is for; empty: its hint
  FieldRule rule = FieldRule::None;
  QStringList items{};  // List fields: the items, in order
  bool on = false;      // check boxes: checked as built

  // Taken from and given to the answers file; the price-index editor's
  // fields are answered in sections of their own.
  bool Answered() const { return rule != FieldRule::PriceIndex; }
};

// The values of fields by the rows' names, as the window reads them from its
// controls or a module's settings give them: text (QString), date (QDate),
// number (double, or int for whole numbers), check box (bool), list (the
// index of the chosen item, int).
using FieldValues = QMap<QString, QVariant>;

}  // namespace q7
