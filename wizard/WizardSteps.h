#pragma once
// The window's part of each module's description: what it takes from a
// country's template (WizardCountry.cpp).
// The table of the modules' window steps is Tq7UpdateModuloForm::StepsOf
// (WizardModules.cpp).
#include "wizard/q7UpdateModulo.h"

void AdministrativoCountry(Tq7UpdateModuloForm &form, const QString &countryFolder);
void ContabilidadCountry(Tq7UpdateModuloForm &form, const QString &countryFolder);
void AlimentosCountry(Tq7UpdateModuloForm &form, const QString &countryFolder);
