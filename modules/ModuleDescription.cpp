/*
 * Answers lookups on one module's description: its page is its position in the registry's list,
 * its tables read come from splitting the stored string, and field lookups scan the rows in tab
 * order.
 */
#include "modules/ModuleDescription.h"

#include "modules/Registry.h"

#include <algorithm>

namespace q7 {

int ModuleDescription::Page() const {
  const std::vector<const ModuleDescription *> &modules = Modules();
  // A description absent from Modules() gives the list's size.
  return static_cast<int>(std::find(modules.begin(), modules.end(), this) - modules.begin());
}

QStringList ModuleDescription::TablesRead() const {
  // Skipping empty parts makes an empty tablesRead, as Hoteleria's, an empty list.
  return QString::fromUtf8(tablesRead).split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

const FieldRow *ModuleDescription::Field(const QString &fieldName) const {
  for (const FieldRow &field : fields)
    if (field.name == fieldName) return &field;
  return nullptr;
}

const FieldRow *ModuleDescription::FieldWith(FieldRule rule) const {
  // Only the first row with the rule is returned; later ones are never reached.
  for (const FieldRow &field : fields)
    if (field.rule == rule) return &field;
  return nullptr;
}

std::vector<const FieldRow *> ModuleDescription::PageFields(int page) const {
  std::vector<const FieldRow *> rows;
  for (const FieldRow &field : fields)
    if (field.page == page) rows.push_back(&field);
  return rows;
}

}  // namespace q7
