// The pages of Hotelería in the wizard window: the current period with the
// hotel's current date, and the automatic codes.
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "wizard/WizardFactories.h"
#include "wizard/q7UpdateModulo.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

using namespace q7wizard;

// The period page becomes inner index 0 and the codes page index 1. Each builder fills the
// TabSheet member assigned just before it.
void Tq7UpdateModuloForm::BuildHoteleriaPages() {
  TabFecha = AddPage(PageControlHotel, "TabFecha");
  BuildHotelPeriodPage();
  TabCodigosAut = AddPage(PageControlHotel, "TabCodigosAut");
  BuildHotelCodePage();
}

QWidget *Tq7UpdateModuloForm::BuildHotelPeriodPage() {
  QGroupBox *outer = FillPageWithGroup(TabFecha, "GroupBox18", S("Período Actual en curso"));
  MakeText(outer, "LTextoPeriodoHotel", S("Indique la fecha de inicio y  fecha final para el período en curso."), 14,
           26, 370, 32);
  // The inner group spans 40 to 360 across and 70 to 218 down, and it is raised above its siblings
  // in the outer group.
  QGroupBox *g = MakeGroup(outer, "GroupBox17", S(" Período "), 40, 70, 320, 148);
  g->raise();
  // Captions end at x 110 and fields start at 116. Rows run 30 pixels apart at 24, 54, 84 and 114,
  // with the description first rather than last as on the Administrativo period page.
  constexpr int labelX = 10, labelW = 100, fieldX = 116;
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  const q7::FieldRow &name = Row("EDescripcionPeriodoHotel");
  QLabel *l = MakeLabel(g, "LDescripcionPeriodoHotel", name.caption, labelX, 24, labelW, right);
  l->setBuddy(MakeTextField(g, name, fieldX, 24, 150));
  const q7::FieldRow &start = Row("EFechaIniHotel");
  l = MakeLabel(g, "LFechaIniHotel", start.caption, labelX, 54, labelW, right);
  l->setBuddy(MakeDateField(g, start, fieldX, 54));
  const q7::FieldRow &end = Row("EFechaHastaHotel");
  l = MakeLabel(g, "LFechaHastaHotel", end.caption, labelX, 84, labelW, right);
  l->setBuddy(MakeDateField(g, end, fieldX, 84));
  // The fourth row holds the hotel's current date, under the period's two dates.
  const q7::FieldRow &current = Row("EFechaActualHotel");
  l = MakeLabel(g, "LFechaActualHotel", current.caption, labelX, 114, labelW, right);
  l->setBuddy(MakeDateField(g, current, fieldX, 114));
  return TabFecha;
}

QWidget *Tq7UpdateModuloForm::BuildHotelCodePage() {
  QGroupBox *g = FillPageWithGroup(TabCodigosAut, "GroupBox15", S("Generación de códigos automáticos"));
  // Ten pairs of a record box and its fill box, in page order. The layout numbers differ from
  // Administrativo's.
  MakeCodeRows(g,
               {
                   {"CheckTemporada", "CheckTemporadaRellenar"},
                   {"CheckTipoTarifa", "CheckTipoTarifaRellenar"},
                   {"CheckRegimen", "CheckRegimenRellenar"},
                   {"CheckTipoHab", "CheckTipoHabRellenar"},
                   {"CheckUbicaHab", "CheckUbicaHabRellenar"},
                   {"CheckHabita", "CheckHabitaRellenar"},
                   {"CheckCaracHabita", "CheckCaracHabitaRellenar"},
                   {"CheckInventarioHotel", "CheckInventarioHotelRellenar"},
                   {"CheckEmpleado", "CheckEmpleadoRellanar"},
                   {"CheckTareas", "CheckTareasRellenar"},
               },
               {28, 28, 10, 180, 194, 204});
  return TabCodigosAut;
}
