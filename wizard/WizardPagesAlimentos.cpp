// The pages of Alimentos && Bebidas in the wizard window: the period with
// the table and delivery charges, and the automatic codes.
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "wizard/WizardFactories.h"
#include "wizard/q7UpdateModulo.h"

#include <QByteArray>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

using namespace q7wizard;

// Pages are added and built in pairs, so each builder finds its page in the member just set. The
// general page is inner index 0 and the codes page 1.
void Tq7UpdateModuloForm::BuildAlimentosPages() {
  TabSheet9 = AddPage(PageControlFood, "TabSheet9");
  BuildFoodGeneralPage();
  TabSheet10 = AddPage(PageControlFood, "TabSheet10");
  BuildFoodCodePage();
}

QWidget *Tq7UpdateModuloForm::BuildFoodGeneralPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet9, "GBGeneralFood", S(" General "));
  // Captions end at x 100 and fields start at 106. The same three numbers feed the two charge
  // groups below, so all captions align.
  constexpr int labelX = 10, labelW = 90, fieldX = 106;
  const auto right = Qt::AlignRight | Qt::AlignVCenter;

  // The period group spans y 20 to 126, with rows at 20, 48 and 76, 28 pixels apart.
  QGroupBox *period = MakeGroup(g, "GBPeriodoF", S(" Período "), 8, 20, 387, 106);
  const q7::FieldRow &start = Row("EFechaIniFood"), &end = Row("EFechaFinalFood"), &name = Row("EDescripPFood");
  LFoodPeriodoI = MakeLabel(period, "LFoodPeriodoI", start.caption, labelX, 20, labelW, right);
  LFoodPeriodoI->setBuddy(MakeDateField(period, start, fieldX, 20));
  LFoodPeriodoF = MakeLabel(period, "LFoodPeriodoF", end.caption, labelX, 48, labelW, right);
  LFoodPeriodoF->setBuddy(MakeDateField(period, end, fieldX, 48));
  LFoodPeriodo = MakeLabel(period, "LFoodPeriodo", name.caption, labelX, 76, labelW, right);
  LFoodPeriodo->setBuddy(MakeTextField(period, name, fieldX, 76, 150));

  const TaxColumns columns{labelX, labelW, fieldX};
  // The table charge group spans 134 to 214 and the delivery charge starts at 222. Both hand their
  // name and rate labels back into members, but only the table group itself is kept in one.
  GBServicioF = MakeTaxGroup(g,
                             {"GBServicioF", " Servicios de Mesas ", 134, 80, "LNombreServ1", "ENomServMesa",
                              "LAlicuotaServ1", "EAlicuotaServMesa", &LNombreServ1, &LAlicuotaServ1},
                             columns);
  MakeActiveCheck(GBServicioF, "CheckBServ1", 48);
  QGroupBox *delivery = MakeTaxGroup(g,
                                     {"GBServicio2F", " Cargo x Envío ", 222, 80, "LNombreServ2", "ENomCargxEnv",
                                      "LAlicuotaServ2", "EAlicuotaCargxEnv", &LNombreServ2, &LAlicuotaServ2},
                                     columns);
  MakeActiveCheck(delivery, "CheckBServ2", 48);
  return TabSheet9;
}

QWidget *Tq7UpdateModuloForm::BuildFoodCodePage() {
  QGroupBox *g = FillPageWithGroup(TabSheet10, "GBCodigoAutoF", S(" Generación de Códigos Automáticos "));
  constexpr int top = 30, step = 30, recordX = 12, recordW = 172, fillX = 200, fillW = 196;
  // Row 1 is at y 30 and row 9 at 270.
  auto rowY = [&](int row) { return top + (row - 1) * step; };
  // Row by row, record box then fill box, so the focus follows the page as it
  // is read (the designed order jumped from the fill boxes of the lower rows
  // to the top and back).
  for (int row = 1; row <= 9; ++row) {
    // Names are built from the row number, chkCodigo1 to chkCodigo9 and CheckRellenarF1 to
    // CheckRellenarF9, and each one is looked up in the field table.
    const QByteArray recordName = "chkCodigo" + QByteArray::number(row);
    MakeLeftCheck(g, Row(recordName.constData()), recordX, rowY(row), recordW);
    const QByteArray fillName = "CheckRellenarF" + QByteArray::number(row);
    // The fill box starts at x 200, 16 pixels past the end of the 172-pixel record box that begins
    // at 12.
    MakeLeftCheck(g, Row(fillName.constData()), fillX, rowY(row), fillW);
  }
  return TabSheet10;
}
