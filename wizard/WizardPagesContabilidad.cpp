// The pages of Contabilidad in the wizard window: the accounting year and
// the price-index editor with its toolbar.
#include "controls/TarvoNumberEdit.h"
#include "resources/DataModuleMenus.h"
#include "store/Checks.h"
#include "wizard/WizardFilters.h"
#include "wizard/WizardFactories.h"
#include "wizard/q7UpdateModulo.h"

#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

using namespace q7wizard;

// Index 0 is the year page and index 1 the price-index page. Each builder reads the TabSheet
// member set just before it.
void Tq7UpdateModuloForm::BuildContabilidadPages() {
  TabSheet3 = AddPage(PageControContabilidad, "TabSheet3");
  BuildAccountingYearPage();
  TabSheet4 = AddPage(PageControContabilidad, "TabSheet4");
  BuildPriceIndexPage();
}

QWidget *Tq7UpdateModuloForm::BuildAccountingYearPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet3, "GrFechaEjer", S(" Fecha Ejercicio "));
  MakeText(g, "LTextoEjercicio",
           S("Introduzca el año del ejercicio. El ejercicio  económico   de  una  empresa  por lo "
             "general comprende doce meses. Ya que la contabilidad se lleva sobre una base "
             "totalmente acumulativa para cada año."),
           14, 24, 370, 60);
  const q7::FieldRow &year = Row("EAnoPeriodo");
  // The caption spans 14 to 164 and the year field 170 to 240, with the fiscal-year label from
  // 254, all on the row at y 100.
  QLabel *l = MakeLabel(g, "LAnoPeriodo", year.caption, 14, 100, 150, Qt::AlignRight | Qt::AlignVCenter);
  l->setBuddy(MakeNumberField(g, year, 170, 100, 70));
  // The fiscal year that stands in the tables, filled by the preparation: a
  // year typed beside it shows how far the save would move the books.
  LEjercicioActual = MakeLabel(g, "LEjercicioActual", QString(), 254, 100, 130);
  return TabSheet3;
}

QWidget *Tq7UpdateModuloForm::BuildPriceIndexPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet4, "GrIPC", S(" I.P.C. "));
  const QString explanation =
      S("Es un indicador estadístico que tiene como objetivo medir el cambio promedio en un "
        "período  determinado, en  los precios  a  nivel  del  consumidor de una lista de "
        "bienes y servicios representativos del consumo familiar,  con  respecto al nivel "
        "de\nprecios vigente para el año escogido como base.");
  constexpr int explanationWidth = 386;
  QLabel *ipcText = MakeText(g, "LTextoIPC", explanation, 12, 20, explanationWidth, 82);
  // FirstParagraphFit is given the label and the same width it was made with. The explanation's
  // line break splits off its closing words.
  new FirstParagraphFit(ipcText, explanationWidth);
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  const q7::FieldRow &yearRow = Row("EAno");
  QLabel *l = MakeLabel(g, "LAno", yearRow.caption, 10, 106, 70, right);
  IndexYear = MakeNumberField(g, yearRow, 86, 106, 60);
  // The year cannot be typed into, and it carries YearRefusal as its value rule.
  IndexYear->setReadOnly(true);
  IndexYear->SetValueRule(q7::YearRefusal);
  l->setBuddy(IndexYear);

  constexpr int columnX[2] = {10, 205};
  constexpr int labelW = 72, fieldW = 110, top = 152, step = 24;
  // Each column gets a Mes and an Índice header at y 130. The Índice header sits over the index
  // fields, at labelW plus 6.
  for (int c = 0; c < 2; ++c) {
    MakeLabel(g, c == 0 ? "LMes1" : "LMes2", S("Mes"), columnX[c], 130, labelW, right);
    MakeLabel(g, c == 0 ? "LIndice1" : "LIndice2", S("Índice"), columnX[c] + labelW + 6, 130, fieldW,
              Qt::AlignHCenter | Qt::AlignVCenter);
  }
  for (int k = 1; k <= 12; ++k) {
    // Months 1 to 6 fill the left column and 7 to 12 the right. Month 7 gives column 1, row 0, so
    // x 205 and y 152; month 6 gives column 0, row 5, so y 272.
    const int column = (k - 1) / 6, row = (k - 1) % 6;
    const int x = columnX[column], y = top + row * step;
    const QByteArray labelName = "LEIndice" + QByteArray::number(k);
    const QByteArray fieldName = "EIndice" + QByteArray::number(k);
    const q7::FieldRow &month = Row(fieldName.constData());
    QLabel *monthLabel = MakeLabel(g, labelName.constData(), month.caption, x, y, labelW, right);
    // IndexMonths is zero-based, so month k is kept at k minus 1.
    IndexMonths[k - 1] = MakeNumberField(g, month, x + labelW + 6, y, fieldW);
    monthLabel->setBuddy(IndexMonths[k - 1]);
  }

  ToolBar1 = Named(new QToolBar(g), "ToolBar1");
  // The toolbar sits under the sixth row, at 152 plus 144 plus 4, which is y 300.
  ToolBar1->setGeometry(10, top + 6 * step + 4, 215, 30);
  ToolBar1->setIconSize(QSize(16, 16));
  struct ToolSpec {
    QToolButton **button;
    const char *name;
    const char *hint;
    int picture;
    bool enabled;
    const char *spoken;  // what the picture does, apart from the wizard's own buttons
  };
  const ToolSpec tools[] = {
      {&BAnterior2032, "BAnterior2032", "Anterior", 0, true, "Año anterior"},
      {&BSiguiente2033, "BSiguiente2033", "Siguiente", 1, true, "Año siguiente"},
      {&TBCancelar, "TBCancelar", "Cancelar", 2, false, "Cancelar año"},
      {&BIncluir009, "BIncluir009", "Incluir", 5, true, "Incluir año"},
      {&ToolButton5, "ToolButton5", "Guardar", 8, true, "Guardar año"},
  };
  const TMenuDataModule *menus = TMenuDataModule::Instance();
  // Each spec holds the address of its member, so the loop both builds the button and stores it
  // there.
  for (const ToolSpec &t : tools) {
    auto *b = Named(new QToolButton(ToolBar1), t.name);
    b->setFixedSize(37, 26);
    b->setToolTip(S(t.hint));
    b->setAutoRaise(true);
    if (menus) b->setIcon(menus->ToolIcon(t.picture));
    // Without the menu module or its picture, the button shows the hint's first letter, such as A
    // for Anterior or G for Guardar.
    if (!menus || b->icon().isNull()) b->setText(S(t.hint).left(1));
    // Only Cancelar starts disabled.
    b->setEnabled(t.enabled);
    Speak(b, {t.spoken}, b->toolTip());
    ToolBar1->addWidget(b);
    *t.button = b;
  }
  // Incluir alone is made checkable, after the loop that treats all five buttons alike.
  BIncluir009->setCheckable(true);
  ToolBar1->addSeparator();

  Label11 =
      MakeText(g, "Label11", S("Presione guardar o cancelar para poder finalizar."), 232, top + 6 * step + 4, 165, 30);
  // The note stands beside the toolbar at the same y and starts hidden.
  Label11->hide();
  return TabSheet4;
}
