#pragma once
// The fields of a module kept in the first record of their tables: read into
// the fields when the module is prepared, and written back by its save in one
// transaction, each through its row. Every module's save goes through here for
// its rows; what a module writes beside them into the same records (the
// columns of its own steps) it hands in as OwnColumns.
#include "modules/FieldRow.h"
#include "modules/ModuleSave.h"

#include <functional>
#include <vector>

namespace q7 {

struct ModuleDescription;

// The values of the rows that keep a value (ValueKind other than None), read
// from the first record of their tables in dataFolder. An empty table gives
// none of its rows; a date stored as NULL gives none. A table that is
// missing, not a table or without a row's column throws StoreError naming it.
FieldValues StoredRecordFields(const std::vector<FieldRow> &rows, const QString &dataFolder);
// The same for the rows that `which` takes (a preparation that proposes some
// fields instead of reading them, a table in a folder of its own).
FieldValues StoredRecordFields(const std::vector<FieldRow> &rows, const QString &folder,
                               const std::function<bool(const FieldRow &)> &which);

// A column a module's own step writes into the same first record as its rows
// (not a field of the pages), with how the summary names it.
struct OwnColumn {
  QString table;  // the table file, as the rows name it
  ColumnValue value;
  QString summary;  // "Años de las estadísticas"
};
using OwnColumns = std::vector<OwnColumn>;

// Writes the rows' values (and the module's own columns) into the first
// record of their tables among request.files, in one transaction; rows of a
// table not among request.files are left alone. A table without a row's
// column, or with the column of another kind, refuses the save before
// anything is written, naming the table and the column; so does a row with a
// period or date rule whose date is not valid. A Bit row sets its bit and
// keeps the bits no row names as stored. What differs from what stands is
// decided once, per column, and written as decided: the summary has a line
// per field whose value changes (old → new, named by the row's summary text,
// or else by the name a screen reader says, or its caption), per own column that changes, and
// nothing else.
ModuleSaveOutput WriteRecordFields(const std::vector<FieldRow> &rows, const ModuleSaveInput &request,
                                   const OwnColumns &own = {});

// A field's value as the summary writes it on screen ("«Caracas»", "sí",
// "01/02/2027", an item's text); numbers stand as {N} placeholders added to
// numbers. An invalid value is what a NULL column holds.
QString SummaryValue(const FieldRow &row, const QVariant &value, QList<ChangeNumber> &numbers);
// The same value in the fixed form of the JSON reports: a number, a date as
// "YYYY-MM-DD", true or false, a text, an item's text; null for none.
QJsonValue FixedValue(const FieldRow &row, const QVariant &value);

}  // namespace q7
