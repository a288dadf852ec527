#pragma once
// Helpers over a module's field values (FieldValues, by the rows' names):
// the name a caption reads as, and the values a country template gives.
#include "modules/FieldRow.h"

#include <vector>

namespace q7 {

// A caption as read aloud: without accelerator marks and the closing colon
// ("Clientes :" is "Clientes").
QString PlainCaption(const QString &caption);

// Administrativo: the values a country's template "ssistema.dat" gives the
// taxes page, from the first record of that table in countryFolder.
FieldValues AdministrativoTemplateTaxes(const QString &countryFolder);

}  // namespace q7
