// The window's part of each module's description, one row per module: its
// header, its pages and their builder, its preparation and what it takes from
// a country's template. A module's fields, tables and save are described in
// its own file under modules/ and listed in modules/Registry.cpp.
#include "modules/Registry.h"
#include "wizard/WizardSteps.h"
#include "wizard/q7UpdateModulo.h"

using Form = Tq7UpdateModuloForm;

const Form::ModuleSteps *Form::StepsOf(int number) {
  static const ModuleSteps steps[] = {
      {&q7::AdministrativoModule(), &Form::CabeceraAdministrativo, 0x1f5fa8, true, &Form::TabSAdministrativo,
       &Form::PageControlAdministrativo, &Form::BuildAdministrativoPages, &Form::PrepareAdministrativo,
       &AdministrativoCountry},
      {&q7::ContabilidadModule(), &Form::CabeceraContabilidad, 0x2a7f62, false, &Form::TabSContabilidad,
       &Form::PageControContabilidad, &Form::BuildContabilidadPages, &Form::PrepareContabilidad,
       &ContabilidadCountry},
      {&q7::NominaModule(), &Form::CabeceraNomina, 0x8a4fa8, true, &Form::TabSNomina, &Form::PageControlNomina,
       &Form::BuildNominaPages, &Form::PrepareNomina, nullptr},
      {&q7::AlimentosBebidasModule(), &Form::CabeceraAlimentoBebidas, 0xb85c1e, true, &Form::TabSFood,
       &Form::PageControlFood, &Form::BuildAlimentosPages, &Form::PrepareAlimentos, &AlimentosCountry},
      {&q7::HoteleriaModule(), &Form::CabeceraHotel, 0x9c2a3c, true, &Form::TabHotel, &Form::PageControlHotel,
       &Form::BuildHoteleriaPages, &Form::PrepareHoteleria, nullptr},
  };
  for (const ModuleSteps &step : steps)
    if (step.module->Number() == number) return &step;
  return nullptr;
}
