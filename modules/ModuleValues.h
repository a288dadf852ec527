#pragma once
// Between the values of a module's fields (FieldValues, by the rows' names)
// and the plain settings its preparation reads and its save writes
// (store/moduledata/ModuleSettings.h). Each module's file gives its own; the
// window reads and sets its controls through the rows and never names a
// field to load or save it.
#include "modules/FieldRow.h"
#include "store/moduledata/ModuleSettings.h"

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

// Administrativo.
FieldValues CompanyFields(const CompanyData &company);
CompanyData CompanyFrom(const FieldValues &values);
FieldValues TaxFields(const TaxSettings &taxes);
// The bank debit tax, the automatic codes and the special taxpayer flag.
FieldValues AdminOptionFields(const AdminSettings &settings);
AdminSettings AdminSettingsFrom(const FieldValues &values);

// Alimentos && Bebidas: the services and the code options (the period is
// proposed, never read).
FieldValues FoodFields(const FoodSettings &settings);
FoodSettings FoodSettingsFrom(const FieldValues &values);

// Hotelería.
HotelSettings HotelSettingsFrom(const FieldValues &values);
// The code options (autoCode and autoFill) as the code page's boxes.
FieldValues HotelCodeFields(const HotelSettings &settings);

}  // namespace q7
