#pragma once
// A module whose fields are the columns of one record: the first record of
// each table its rows name, read into the fields when the module is prepared
// and written back by its save, in one transaction. A module described only
// by its rows takes these as its storedValues and its save; the modules with
// steps of their own (a rollover, period lists) write their own.
#include "modules/FieldRow.h"
#include "modules/ModuleSave.h"

#include <vector>

namespace q7 {

struct ModuleDescription;

// The values of the rows that keep a value (ValueKind other than None), read
// from the first record of their tables in dataFolder. An empty table gives
// none of its rows; a date stored as NULL gives none. A table that is
// missing, not a table or without a row's column throws StoreError naming it.
FieldValues StoredRecordFields(const std::vector<FieldRow> &rows, const QString &dataFolder);

// Writes the rows' values into the first record of their tables (each table
// among request.files), in one transaction: a table without a row's column,
// or with the column of another kind, refuses the save before anything is
// written. A Bit row sets its bit and keeps the bits no row names as stored.
// The summary has a line per field whose value changed, named by the row's
// summary text, or else by its caption as read aloud.
SaveResult SaveRecordFields(const std::vector<FieldRow> &rows, const SaveRequest &request);

}  // namespace q7
