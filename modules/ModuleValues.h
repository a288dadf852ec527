#pragma once
// Between the values of a module's fields (FieldValues, by the rows' names)
// and their columns. The window reads and sets its controls through the rows
// and never names a field to load or save it.
#include "modules/FieldRow.h"

#include <vector>

namespace q7 {

// The values of a module's fields by column ("FCO_AUTOCODE#30" for one bit
// of a bit set), and back by the rows' names.
QString ColumnKey(const FieldRow &row);
QMap<QString, QVariant> ByColumn(const std::vector<FieldRow> &rows, const FieldValues &values);
FieldValues ByName(const std::vector<FieldRow> &rows, const QMap<QString, QVariant> &columns);

// A caption as read aloud: without accelerator marks and the closing colon
// ("Clientes :" is "Clientes").
QString PlainCaption(const QString &caption);

// Administrativo: the values a country's template "ssistema.dat" gives the
// taxes page, from the first record of that table in countryFolder.
FieldValues AdministrativoTemplateTaxes(const QString &countryFolder);

}  // namespace q7
