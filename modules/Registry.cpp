/*
 * Keeps the one list of module descriptions, built on first use from the five built-in modules and
 * extended by RegisterModule, and answers every lookup by number or field name with a linear scan
 * in list order. Lookups that find nothing return nullptr or an empty name, except
 * ModuleDataFolder, which throws StoreError.
 */
#include "modules/Registry.h"

#include "store/StoreError.h"

namespace q7 {

namespace {

// A function-local static, so the list is built on the first lookup rather than at program start,
// and later registrations append to this same vector.
std::vector<const ModuleDescription *> &Registered() {
  // One row per module: a new module is its file and one row here.
  static std::vector<const ModuleDescription *> modules = {
      &AdministrativoModule(), &ContabilidadModule(), &NominaModule(), &AlimentosBebidasModule(), &HoteleriaModule(),
  };
  return modules;
}

}  // namespace

const std::vector<const ModuleDescription *> &Modules() { return Registered(); }

void RegisterModule(const ModuleDescription &module) {
  if (DescribeModule(module.Number()))
    throw StoreError(QStringLiteral("El número de módulo %1 ya está registrado").arg(module.Number()));
  // The duplicate check above already rejects an equal number, so this rejects only a smaller one:
  // after a last number of 5, registering 3 throws while 6 is added.
  if (!Registered().empty() && module.Number() < Registered().back()->Number())
    throw StoreError(QStringLiteral("El módulo %1 no sigue al último registrado").arg(module.Number()));
  Registered().push_back(&module);
}

const ModuleDescription *DescribeModule(int number) {
  for (const ModuleDescription *module : Modules())
    if (module->Number() == number) return module;
  return nullptr;
}

QList<int> ModuleNumbers() {
  QList<int> numbers;
  for (const ModuleDescription *module : Modules()) numbers.append(module->Number());
  return numbers;
}

QString ModuleName(int number) {
  const ModuleDescription *module = DescribeModule(number);
  return module ? module->Name() : QString();
}

// Grows with each registered module: five modules put the country page at index 5, and one more
// registered moves it to 6.
int CountryPage() { return static_cast<int>(Modules().size()); }

const FieldRow *FindField(const QString &name) {
  for (const ModuleDescription *module : Modules())
    if (const FieldRow *row = module->Field(name)) return row;
  return nullptr;
}

QString ModuleDataFolder(int number, const QString &feDirDatos) {
  const ModuleDescription *module = DescribeModule(number);
  if (!module) throw StoreError(QStringLiteral("Número de módulo no válido: %1").arg(number));
  return module->DataFolder(feDirDatos);
}

}  // namespace q7
