// The window's part of the modules whose pages are laid out by hand, one row
// per module: the members their controls are kept in, the builder of their
// pages, their preparation and what they take from a country's template. A
// module's fields, tables, header and save are described in its own file
// under modules/ and listed in modules/Registry.cpp; a module without a row
// here is built, prepared and given its country's values from that alone.
#include "modules/Registry.h"
#include "wizard/WizardSteps.h"
#include "wizard/q7UpdateModulo.h"

#include <deque>

using Form = Tq7UpdateModuloForm;

const Form::ModuleSteps *Form::StepsOf(int number) {
  static const ModuleSteps steps[] = {
      {&q7::AdministrativoModule(), &Form::CabeceraAdministrativo, &Form::TabSAdministrativo,
       &Form::PageControlAdministrativo, &Form::BuildAdministrativoPages, &Form::PrepareAdministrativo,
       &AdministrativoCountry},
      {&q7::ContabilidadModule(), &Form::CabeceraContabilidad, &Form::TabSContabilidad, &Form::PageControContabilidad,
       &Form::BuildContabilidadPages, &Form::PrepareContabilidad, &ContabilidadCountry},
      {&q7::NominaModule(), &Form::CabeceraNomina, &Form::TabSNomina, &Form::PageControlNomina, &Form::BuildNominaPages,
       &Form::PrepareNomina, nullptr},
      {&q7::AlimentosBebidasModule(), &Form::CabeceraAlimentoBebidas, &Form::TabSFood, &Form::PageControlFood,
       &Form::BuildAlimentosPages, &Form::PrepareAlimentos, &AlimentosCountry},
      {&q7::HoteleriaModule(), &Form::CabeceraHotel, &Form::TabHotel, &Form::PageControlHotel,
       &Form::BuildHoteleriaPages, &Form::PrepareHoteleria, nullptr},
  };
  const q7::ModuleDescription *module = q7::DescribeModule(number);
  if (!module) return nullptr;
  for (const ModuleSteps &step : steps)
    if (step.module == module) return &step;
  // A module described alone: a row with its description and nothing else.
  // Rows are kept for the program's life (a deque does not move them).
  static std::deque<ModuleSteps> described;
  for (const ModuleSteps &step : described)
    if (step.module == module) return &step;
  described.push_back({module});
  return &described.back();
}
