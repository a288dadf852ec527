// The pages of Administrativo in the wizard window: the company's data on
// two pages, the period, the taxes and the automatic codes.
#include "controls/EnterForms.h"
#include "controls/TarvoEdit.h"
#include "controls/MemoTarvo.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "wizard/WizardFactories.h"
#include "wizard/q7UpdateModulo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

using namespace q7wizard;

namespace {

// A field under its caption in the company pages' one column: the caption,
// the field 18 pixels below it (a memo when it has a height), the caption
// naming the field, and `y` moved past both.
QLabel *FieldUnderCaption(QWidget *group, const char *labelName, const q7::FieldRow &row, int &y, int labelWidth,
                          int fieldWidth, int memoHeight = 0) {
  // Caption and field share the left edge at x 14. Only the widths differ, so a row can be
  // narrower than the group, as the representative's fiscal identity is at 153 pixels.
  QLabel *label = MakeLabelAbove(group, labelName, row.caption, 14, y, labelWidth);
  y += 18;
  // A positive memo height makes a memo of that height and moves y on by the height plus 10. Zero
  // or less makes a one-line text field and moves y a fixed 32 pixels past the field's top.
  if (memoHeight > 0) {
    label->setBuddy(MakeMemo(group, row, 14, y, fieldWidth, memoHeight));
    y += memoHeight + 10;
  } else {
    label->setBuddy(MakeTextField(group, row, 14, y, fieldWidth));
    y += 32;
  }
  return label;
}

}  // namespace

// Each page is added before it is built, because each builder reads the TabSheet member just
// assigned. The order of the AddPage calls gives the inner indexes 0 to 4, so the period page
// lands at 2, the index kAdminPeriodPage names.
void Tq7UpdateModuloForm::BuildAdministrativoPages() {
  TabSheet1 = AddPage(PageControlAdministrativo, "TabSheet1");
  BuildAdminCompanyPage1();
  TabSheet5 = AddPage(PageControlAdministrativo, "TabSheet5");
  BuildAdminCompanyPage2();
  TabSheet2 = AddPage(PageControlAdministrativo, "TabSheet2");
  BuildAdminPeriodPage();
  TabSheet6 = AddPage(PageControlAdministrativo, "TabSheet6");
  BuildAdminTaxPage();
  TabSheet7 = AddPage(PageControlAdministrativo, "TabSheet7");
  BuildAdminCodePage();
}

QWidget *Tq7UpdateModuloForm::BuildAdminCompanyPage1() {
  QGroupBox *g = FillPageWithGroup(TabSheet1, "GBDatosEmp1", S("Datos de la Empresa"));
  LDatosEmpre = MakeText(g, "LDatosEmpre",
                         S("Introduzca los datos de la empresa: dirección postal, NIT, RIF, fax, "
                           "e-mail, website entre   otros."),
                         14, 22, 370, 30);
  // Both rows are read from the module's field table by name. Their captions stand side by side at
  // x 14 and x 193, which leaves 26 pixels between the two 153-pixel columns.
  const q7::FieldRow &nit = Row("ENitEmpre"), &rif = Row("ERifEmpre");
  int y = 62;
  LNit = MakeLabelAbove(g, "LNit", nit.caption, 14, y, 153);
  LRif = MakeLabelAbove(g, "LRif", rif.caption, 193, y, 153);
  y += 18;
  // The fiscal identities are named by their labels, whose captions the
  // country's template gives.
  TTarvoEdit *nitField = MakeTextField(g, nit, 14, y, 153, "Shape32");
  // The fifth argument names a frame that MakeTextField is expected to create among the group's
  // children. The frame is fetched back by that name and placed 4 pixels right of the field and
  // kShadowOffset lower, at the field's width and kFieldHeight.
  Shape32 = g->findChild<QFrame *>(QStringLiteral("Shape32"));
  Shape32->setGeometry(18, y + kShadowOffset, 153, kFieldHeight);
  TTarvoEdit *rifField = MakeTextField(g, rif, 193, y, 153, "Shape33");
  Shape33 = g->findChild<QFrame *>(QStringLiteral("Shape33"));
  Shape33->setGeometry(197, y + kShadowOffset, 153, kFieldHeight);
  LNit->setBuddy(nitField);
  LRif->setBuddy(rifField);
  // y moves past the shared row: from 62 the captions stood at 62 and the fields at 80, so the
  // next row starts at 112.
  y += 32;
  // Traced from y 112: the address caption sits at 112 and its 50-pixel memo at 130, then y is
  // 190. The representative follows at 190 and 208, the representative's identity at 240 and 258,
  // and the telephone at 290 and 308.
  LDireccion = FieldUnderCaption(g, "LDireccion", Row("EDirEmpre"), y, 200, 332, 50);
  LRepresentante = FieldUnderCaption(g, "LRepresentante", Row("ERepreEmpre"), y, 200, 332);
  LRifRepresentante = FieldUnderCaption(g, "LRifRepresentante", Row("ERifRepreEmpre"), y, 332, 153);
  LTelefono = FieldUnderCaption(g, "LTelefono", Row("ETelefEmpre"), y, 200, 332);
  GBDatosEmp1 = g;
  return TabSheet1;
}

QWidget *Tq7UpdateModuloForm::BuildAdminCompanyPage2() {
  QGroupBox *g = FillPageWithGroup(TabSheet5, "GBDatosEmp", S("Datos de la Empresa"));
  GBDatosEmp = g;
  // Traced from 26: the postal memo sits at 44 and y becomes 104, then fax at 122, e-mail at 172
  // and website at 222, leaving y at 254. The six added pixels put the check box at 260.
  int y = 26;
  FieldUnderCaption(g, "LDirPostal", Row("EDirPostalEmpre"), y, 200, 332, 50);
  FieldUnderCaption(g, "LFax", Row("EFaxEmpre"), y, 200, 153);
  FieldUnderCaption(g, "LEmail", Row("EEmailEmpre"), y, 200, 332);
  FieldUnderCaption(g, "LWebsite", Row("EWebEmpre"), y, 200, 332);
  y += 6;
  // The one box whose caption stands to the right of it.
  const q7::FieldRow &special = Row("CheckBContribuyenteEsp");
  auto *box = NamedAfter(new QCheckBox(special.caption, g), special);
  box->setGeometry(14, y, 250, kFieldHeight);
  box->setChecked(special.on);
  Speak(box, SpokenOf(special));
  return TabSheet5;
}

QWidget *Tq7UpdateModuloForm::BuildAdminPeriodPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet2, "GroupBox2", S("Período Actual en curso"));
  MakeText(g, "LTextoPeriodo",
           S("La  fecha  de  inicio  y  fin de  período indican las fechas  válidas para   la  "
             "inclusión   de   transacciones. Toda    fecha   fuera   de  este rango,  será "
             "considerada inválida."),
           14, 24, 370, 48);
  // Captions stand right-aligned in a 190-pixel column ending at x 204, six pixels left of the
  // fields at 210. The rows come every 34 pixels: start at 90, end at 124 and description at 158.
  constexpr int labelX = 14, labelW = 190, fieldX = 210;
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  int y = 90;
  const q7::FieldRow &start = Row("EFechaInicio");
  QLabel *l = MakeLabel(g, "LFechaInicio", start.caption, labelX, y, labelW, right);
  l->setBuddy(MakeDateField(g, start, fieldX, y));
  y += 34;
  const q7::FieldRow &end = Row("EFechaFinal");
  l = MakeLabel(g, "LFechaFinal", end.caption, labelX, y, labelW, right);
  l->setBuddy(MakeDateField(g, end, fieldX, y));
  y += 34;
  const q7::FieldRow &name = Row("EDescripPeriodo");
  l = MakeLabel(g, "LDescripPeriodo", name.caption, labelX, y, labelW, right);
  l->setBuddy(MakeTextField(g, name, fieldX, y, 150));
  return TabSheet2;
}

QWidget *Tq7UpdateModuloForm::BuildAdminTaxPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet6, "GroupBox3", S("Impuestos"));
  MakeText(g, "LTextoImpuestos",
           S("En este formulario se  introduce la  nomenclatura  del  impuesto  o   los "
             "impuestos, dependiendo del   tipo  de   organización  o empresa. Ejemplo Impuesto  "
             "al  Valor  Agregado  (I.V.A.)   y   la   activación  del mismo."),
           10, 20, 385, 58);
  // The three numbers are the label's x, the label's width and the field's x, shared by both tax
  // groups so their captions line up. The labels end at 90, four pixels before the fields.
  const TaxColumns columns{10, 80, 94};
  const auto right = Qt::AlignRight | Qt::AlignVCenter;

  QGroupBox *tax1 = MakeTaxGroup(g,
                                 {"GroupBox4", "Impuesto 1", 80, 80, "LNombreImpuesto1", "ENombreImpuesto1",
                                  "OvcAttachedLabel2", "EAlicuota1", nullptr, &OvcAttachedLabel2},
                                 columns);
  MakeActiveCheck(tax1, "CBActivo1", 48);

  // The second group starts six pixels below the first one's end, at 166, and is 26 pixels taller,
  // reaching 272, to fit a third row for the tax kind at y 76.
  QGroupBox *tax2 = MakeTaxGroup(g,
                                 {"GroupBox1", "Impuesto 2", 166, 106, "LNombreImpuesto2", "ENombreImpuesto2",
                                  "OvcAttachedLabel4", "EAlicuotaDos", nullptr, &OvcAttachedLabel4},
                                 columns);
  const q7::FieldRow &kind = Row("CBTipoImpuesto2");
  QLabel *l = MakeLabel(tax2, "LTipoImpuesto2", kind.caption, columns.labelX, 76, columns.labelW, right);
  l->setBuddy(MakeList(tax2, kind, columns.fieldX, 76, 140));
  // Here the activation check shares the kind's row at 76 rather than 48 as in the first group.
  MakeActiveCheck(tax2, "CBActivo2", 76);

  MakeText(g, "LTextoDebito",
           S("Introduzca  el porcentaje de Impuesto al Débito Bancario, el cual es pautado por "
             "la oficina de impuestos del país."),
           10, 278, 385, 30);
  // With an empty title the group would have no name for assistive tools, so it is given one
  // explicitly.
  QGroupBox *g8 = MakeGroup(g, "GroupBox8", QString(), 8, 308, 387, 40);
  g8->setAccessibleName(S("Impuesto al Débito Bancario"));
  const q7::FieldRow &debit = Row("EImpDebitoBancario");
  l = MakeLabel(g8, "LImpDebitoBancario", debit.caption, 10, 10, 200, right);
  l->setBuddy(MakeNumberField(g8, debit, 216, 10, 100));
  return TabSheet6;
}

QWidget *Tq7UpdateModuloForm::BuildAdminCodePage() {
  QGroupBox *g = FillPageWithGroup(TabSheet7, "GroupBox9", S("Generación de códigos automáticos"));
  // Eight pairs of a record box and its fill box, in page order. The six numbers are layout values
  // passed to MakeCodeRows and differ from Hotelería's.
  MakeCodeRows(g,
               {
                   {"CheckDepartamentos", "CheckRellenarDepa"},
                   {"CheckClientes", "CheckRellenarClient"},
                   {"CheckInventario", "CheckRellenarInve"},
                   {"CheckProveedores", "CheckRellenarProvee"},
                   {"CheckVendedores", "CheckRellenarVen"},
                   {"CheckZonas", "CheckRellenarZona"},
                   {"CheckConceptos", "CheckRellenarConcep"},
                   {"CheckBeneficiarios", "CheckRellenarBene"},
               },
               {34, 32, 16, 130, 170, 220});
  return TabSheet7;
}
