// The page of Nómina in the wizard window: the payroll year.
#include "controls/TarvoNumberEdit.h"
#include "wizard/WizardFactories.h"
#include "wizard/q7UpdateModulo.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

using namespace q7wizard;

// Adds the payroll tab to PageControlNomina and then fills it; TabSheet8 must be assigned first,
// since BuildPayrollPage places its group on that page.
void Tq7UpdateModuloForm::BuildNominaPages() {
  TabSheet8 = AddPage(PageControlNomina, "TabSheet8");
  BuildPayrollPage();
}

QWidget *Tq7UpdateModuloForm::BuildPayrollPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet8, "GroupBox12", S("Selección del Año"));
  MakeText(g, "LTextoNomina", S("Indique el año de operación o de período para la nómina."), 14, 30, 370, 20);
  MakeNumberField(g, Row("EAnoNomina"), 14, 60, 70);
  // The label starts empty and is kept in LAnoNominaActual so its text can be set later beside the
  // year field.
  LAnoNominaActual = MakeLabel(g, "LAnoNominaActual", QString(), 98, 60, 150);
  return TabSheet8;
}
