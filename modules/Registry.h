#pragma once
// The modules of the suite: one description per module (modules/<Module>.cpp),
// listed once in modules/Registry.cpp and looked up by number. The command
// line, the window, the navigation, the save, the restore point and the
// replay take the module of a run from here.
#include "modules/ModuleDescription.h"

#include <QList>
#include <QString>

#include <vector>

namespace q7 {

// The description of a module number; nullptr for a number no module has.
const ModuleDescription *DescribeModule(int number);
// Every module, in the order of their numbers.
const std::vector<const ModuleDescription *> &Modules();

// Adds a module after the registry's rows, as one more row would: for a
// module described outside this program's files (the tests describe one to
// show that a module needs nothing beyond its description). Before the
// window is built; its number must follow the last one registered
// (StoreError otherwise).
void RegisterModule(const ModuleDescription &module);

// The numbers of the modules, in the registry's order.
QList<int> ModuleNumbers();
// "Administrativo", ... "Hotelería" ("Alimentos && Bebidas" keeps "&&"); ""
// for a number no module has.
QString ModuleName(int number);
// Index of the country page in the window's outer page control: after the
// pages of the modules.
int CountryPage();

// The row of a field by its name, in whichever module has it; nullptr when
// no module has such a field.
const FieldRow *FindField(const QString &name);

// The module's data folder (ModuleDescription::DataFolder). For a number no
// module has: StoreError.
QString ModuleDataFolder(int number, const QString &feDirDatos = {});

// The description of each module, in its own file.
const ModuleDescription &AdministrativoModule();
const ModuleDescription &ContabilidadModule();
const ModuleDescription &NominaModule();
const ModuleDescription &AlimentosBebidasModule();
const ModuleDescription &HoteleriaModule();

}  // namespace q7
