// The module registry and its field rows: every field of the pages with its
// caption, limits and column as the catalogue gives them, once; and the rows
// against the window built from them (a control for every row, a row for
// every entry control).
#include "controls/MemoTarvo.h"
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/Registry.h"
#include "resources/DataModuleMenus.h"
#include "support/MessageRecorder.h"
#include "wizard/q7UpdateModulo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSet>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace q7;

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// One field as the catalogue lists it: module and inner page, kind, the
// caption of its label (or of the box itself), its hint, the limits of a
// numeric field (maximum, designed decimals; minimum where it is not 0) and
// the column it is kept in ("" where the save does not keep it as such).
struct CatalogueField {
  const char *name;
  int module, page;
  ControlKind kind;
  const char *caption;
  const char *hint;
  double max = 0;
  int decimals = 0;
  double min = 0;
  const char *column = "";
};

constexpr ControlKind T = ControlKind::Text, M = ControlKind::Memo, D = ControlKind::Date, N = ControlKind::Number,
                      C = ControlKind::Check, L = ControlKind::List;

const CatalogueField kCatalogue[] = {
    // Administrativo: company data.
    {"ENitEmpre", 1, 0, T, "N.I.T :", "", 0, 0, 0, "FE_NIT"},
    {"ERifEmpre", 1, 0, T, "R.I.F :", "", 0, 0, 0, "FE_RIF"},
    {"EDirEmpre", 1, 0, M, "Dirección :", "", 0, 0, 0, "FE_DIRECCION1"},
    {"ERepreEmpre", 1, 0, T, "Representante :", "", 0, 0, 0, "FE_REPRESENTANTE"},
    {"ERifRepreEmpre", 1, 0, T, "R.I.F. Representante :", "", 0, 0, 0, "FE_RIFREPRESENTANTE"},
    {"ETelefEmpre", 1, 0, T, "Teléfonos :", "", 0, 0, 0, "FE_TELEFONO"},
    {"EDirPostalEmpre", 1, 1, M, "Dirección Postal :", "", 0, 0, 0, "FE_DIRECCION2"},
    {"EFaxEmpre", 1, 1, T, "Fax :", "", 0, 0, 0, "FE_TELEFAX"},
    {"EEmailEmpre", 1, 1, T, "E-Mail :", "", 0, 0, 0, "FE_EMAIL"},
    {"EWebEmpre", 1, 1, T, "Website :", "", 0, 0, 0, "FE_WEBSITE"},
    {"CheckBContribuyenteEsp", 1, 1, C, "Contribuyente Especial", "", 0, 0, 0, "CONTRIBUYENTE_ESPECIAL"},
    // Administrativo: period and taxes.
    {"EFechaInicio", 1, 2, D, "Fecha Inicio período en curso :", "Indique la fecha inicio período en curso", 0, 0, 0,
     "FECHA_INICIOPERIODO"},
    {"EFechaFinal", 1, 2, D, "Fecha Final período en curso :", "Indique la fecha final período en curso", 0, 0, 0,
     "FECHA_FINALPERIODO"},
    {"EDescripPeriodo", 1, 2, T,
     "Descripción del período :", "Indique la descripcion del período, por ejemplo : 'Enero'", 0, 0, 0, "NAMEPERIODO"},
    {"ENombreImpuesto1", 1, 3, T, "Nombre :", "Indique el nombre del impuesto", 0, 0, 0, "IMPUESTO1"},
    {"EAlicuota1", 1, 3, N, "Alicuota :", "Indique la alicuota del impuesto", 100, 2, 0, "MTO_IMPUESTO1"},
    {"CBActivo1", 1, 3, C, "Activo :", "Status del impuesto ", 0, 0, 0, "ACTIVAR_IMPUESTO1"},
    {"ENombreImpuesto2", 1, 3, T, "Nombre :", "Indique el nombre del impuesto ", 0, 0, 0, "IMPUESTO2"},
    {"EAlicuotaDos", 1, 3, N, "Alicuota :", "Indique la alicuota del impuesto ", 100, 2, 0, "MTO_IMPUESTO2"},
    {"CBTipoImpuesto2", 1, 3, L, "Aplicar como :", "Indique el tipo de impuesto", 0, 0, 0, "MODO_IVA"},
    {"CBActivo2", 1, 3, C, "Activo :", "Status del impuesto", 0, 0, 0, "ACTIVAR_IMPUESTO2"},
    {"EImpDebitoBancario", 1, 3, N, "Impuesto Débito Bancario (%) :", "", 100, 2, 0, "IMP_DEBITOBANCARIO"},
    // Administrativo: automatic codes.
    {"CheckDepartamentos", 1, 4, C, "Departamentos :", "", 0, 0, 0, "AUTOCODECATEGORIA"},
    {"CheckRellenarDepa", 1, 4, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FILLCODECATEGORIA"},
    {"CheckClientes", 1, 4, C, "Clientes :", "", 0, 0, 0, "AUTOCODECLIENTE"},
    {"CheckRellenarClient", 1, 4, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FILLCODECLIENTE"},
    {"CheckInventario", 1, 4, C, "Inventario :", "", 0, 0, 0, "AUTOCODEINVENTARIO"},
    {"CheckRellenarInve", 1, 4, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FILLCODEINVENTARIO"},
    {"CheckProveedores", 1, 4, C, "Proveedores :", "", 0, 0, 0, "AUTOCODEPROVEEDOR"},
    {"CheckRellenarProvee", 1, 4, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FILLCODEPROVEEDOR"},
    {"CheckVendedores", 1, 4, C, "Vendedores :", "", 0, 0, 0, "AUTOCODEVENDEDOR"},
    {"CheckRellenarVen", 1, 4, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FILLCODEVENDEDOR"},
    {"CheckZonas", 1, 4, C, "Zonas :", "", 0, 0, 0, "AUTOCODEZONA"},
    {"CheckRellenarZona", 1, 4, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FILLCODEZONA"},
    {"CheckConceptos", 1, 4, C, "Conceptos :", "", 0, 0, 0, "AUTOCODECONCEPTO"},
    {"CheckRellenarConcep", 1, 4, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FILLCODECONCEPTO"},
    {"CheckBeneficiarios", 1, 4, C, "Beneficiarios :", "", 0, 0, 0, "AUTOCODEBENEFICIARIO"},
    {"CheckRellenarBene", 1, 4, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FILLCODEBENEFICIARIO"},
    // Contabilidad: the year and the price-index page.
    {"EAnoPeriodo", 2, 0, N, "Año del Ejercicio:", "", 9999, 0},
    {"EAno", 2, 1, N, "Año:", "", 9999, 0},
    {"EIndice1", 2, 1, N, "Enero:", "", 9999999999999.99, 5},
    {"EIndice2", 2, 1, N, "Febrero:", "", 9999999999999.99, 5},
    {"EIndice3", 2, 1, N, "Marzo:", "", 9999999999999.99, 5},
    {"EIndice4", 2, 1, N, "Abri:", "", 9999999999999.99, 5},
    {"EIndice5", 2, 1, N, "Mayo:", "", 9999999999999.99, 5},
    {"EIndice6", 2, 1, N, "Junio:", "", 9999999999999.99, 5},
    {"EIndice7", 2, 1, N, "Julio:", "", 9999999999999.99, 5},
    {"EIndice8", 2, 1, N, "Agosto:", "", 9999999999999.99, 5},
    {"EIndice9", 2, 1, N, "Septiembre:", "", 9999999999999.99, 5},
    {"EIndice10", 2, 1, N, "Octubre:", "", 9999999999999.99, 5},
    {"EIndice11", 2, 1, N, "Noviembre:", "", 9999999999999.99, 5},
    {"EIndice12", 2, 1, N, "Diciembre:", "", 9999999999999.99, 5},
    // Nómina.
    {"EAnoNomina", 3, 0, N, "", "", 9999, 0, 1900},
    // Alimentos && Bebidas.
    {"EFechaIniFood", 4, 0, D, "Fecha Inicio :", "Indique la fecha inicio período en curso", 0, 0, 0, "FCO_FECHAINI"},
    {"EFechaFinalFood", 4, 0, D, "Fecha Final :", "Indique la fecha final período en curso", 0, 0, 0, "FCO_FECHAFIN"},
    {"EDescripPFood", 4, 0, T, "Descripción :", "Indique la descripcion del período, por ejemplo : 'Enero'", 0, 0, 0,
     "FCO_PERIODO"},
    {"ENomServMesa", 4, 0, T, "Nombre :", "Indique el nombre del impuesto", 0, 0, 0, "FCO_SERVICIO1"},
    {"EAlicuotaServMesa", 4, 0, N, "Alicuota :", "Indique la alicuota del impuesto", 100, 2, 0, "FCO_MTOSERVICIO1"},
    {"CheckBServ1", 4, 0, C, "Activo :", "Status del impuesto ", 0, 0, 0, "FCO_ACTIVARSERVICIO1"},
    {"ENomCargxEnv", 4, 0, T, "Nombre :", "Indique el nombre del impuesto", 0, 0, 0, "FCO_SERVICIO2"},
    {"EAlicuotaCargxEnv", 4, 0, N, "Alicuota :", "Indique la alicuota del impuesto", 100, 2, 0, "FCO_MTOSERVICIO2"},
    {"CheckBServ2", 4, 0, C, "Activo :", "Status del impuesto ", 0, 0, 0, "FCO_ACTIVARSERVICIO2"},
    {"chkCodigo1", 4, 1, C, "Familias", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"chkCodigo2", 4, 1, C, "SubFamilias", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"chkCodigo3", 4, 1, C, "Tamaños", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"chkCodigo4", 4, 1, C, "Descriptivos", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"chkCodigo5", 4, 1, C, "Áreas de Preparación", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"chkCodigo6", 4, 1, C, "Calendario", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"chkCodigo7", 4, 1, C, "Productos", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"chkCodigo8", 4, 1, C, "Configuración de Menús", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"chkCodigo9", 4, 1, C, "Configuración de Pantallas", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckRellenarF1", 4, 1, C, "Rellenar Código automáticamente", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckRellenarF2", 4, 1, C, "Rellenar Código automáticamente", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckRellenarF3", 4, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckRellenarF4", 4, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckRellenarF5", 4, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckRellenarF6", 4, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckRellenarF7", 4, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckRellenarF8", 4, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckRellenarF9", 4, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    // Hotelería.
    {"EDescripcionPeriodoHotel", 5, 0, T, "Descripción :", "Indique la descripcion del período, por ejemplo : 'Enero'",
     0, 0, 0, "FCO_PERIODO"},
    {"EFechaIniHotel", 5, 0, D, "Fecha Inicio :", "Indique la fecha inicio período en curso", 0, 0, 0, "FCO_FECHAINI"},
    {"EFechaHastaHotel", 5, 0, D, "Fecha Final :", "Indique la fecha final período en curso", 0, 0, 0, "FCO_FECHAFIN"},
    {"EFechaActualHotel", 5, 0, D, "Fecha Actual :", "Indique la fecha final período en curso", 0, 0, 0,
     "FCO_LASTAUDIT"},
    {"CheckTemporada", 5, 1, C, "Temporada :", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckTemporadaRellenar", 5, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckTipoTarifa", 5, 1, C, "Tipo de Tarifa :", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckTipoTarifaRellenar", 5, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckRegimen", 5, 1, C, "Regímenes :", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckRegimenRellenar", 5, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckTipoHab", 5, 1, C, "Tipo de Habitación :", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckTipoHabRellenar", 5, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckUbicaHab", 5, 1, C, "Ubicación de Habitación :", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckUbicaHabRellenar", 5, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckHabita", 5, 1, C, "Habitaciones :", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckHabitaRellenar", 5, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckCaracHabita", 5, 1, C, "Características de Habitación :", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckCaracHabitaRellenar", 5, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckInventarioHotel", 5, 1, C, "Inventario :", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckInventarioHotelRellenar", 5, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckEmpleado", 5, 1, C, "Empleados :", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckEmpleadoRellanar", 5, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
    {"CheckTareas", 5, 1, C, "Tareas :", "", 0, 0, 0, "FCO_AUTOCODE"},
    {"CheckTareasRellenar", 5, 1, C, "Rellenar Código automáticamente :", "", 0, 0, 0, "FCO_AUTOFILL"},
};

TEST(Registry, EveryFieldRowAsTheCatalogueListsIt) {
  QSet<QString> listed;
  for (const CatalogueField &c : kCatalogue) {
    SCOPED_TRACE(c.name);
    listed.insert(QString::fromLatin1(c.name));
    const ModuleDescription *module = DescribeModule(c.module);
    ASSERT_NE(module, nullptr);
    const FieldRow *row = module->Field(QString::fromLatin1(c.name));
    ASSERT_NE(row, nullptr) << "no row in module " << c.module;
    EXPECT_EQ(row->module, c.module);
    EXPECT_EQ(row->page, c.page);
    EXPECT_LT(row->page, module->pageCount);
    EXPECT_EQ(row->kind, c.kind);
    EXPECT_EQ(row->caption, S(c.caption));
    EXPECT_EQ(row->hint, S(c.hint));
    if (c.kind == ControlKind::Number) {
      EXPECT_EQ(row->limits.max, c.max);
      EXPECT_EQ(row->limits.decimals, c.decimals);
      EXPECT_EQ(row->limits.min, c.min);
    }
    if (*c.column) {
      EXPECT_EQ(row->column, S(c.column));
    }
    // A field the save keeps names its table; a bit of a bit set names its bit.
    if (row->value != ValueKind::None) {
      EXPECT_FALSE(row->table.isEmpty());
    }
    if (row->value == ValueKind::Bit) {
      EXPECT_GE(row->bit, 0);
    }
  }
  // And no row beyond the catalogue: a field is listed once, in one module.
  int rows = 0;
  for (const ModuleDescription *module : Modules()) {
    for (const FieldRow &row : module->fields) {
      ++rows;
      EXPECT_TRUE(listed.contains(row.name)) << row.name.toStdString() << " is not in the catalogue";
      EXPECT_EQ(FindField(row.name), &row) << row.name.toStdString() << " has two rows";
    }
  }
  EXPECT_EQ(rows, int(std::size(kCatalogue)));
}

TEST(Registry, ModulesByNumber) {
  const struct {
    int number;
    const char *name;
    int page, pages;
  } cases[] = {
      {1, "Administrativo", 0, 5},       {2, "Contabilidad", 1, 2}, {3, "Nómina", 2, 1},
      {4, "Alimentos && Bebidas", 3, 2}, {5, "Hotelería", 4, 2},
  };
  ASSERT_EQ(Modules().size(), std::size(cases));
  for (const auto &c : cases) {
    const ModuleDescription *module = DescribeModule(c.number);
    ASSERT_NE(module, nullptr) << c.number;
    EXPECT_EQ(module->Name(), S(c.name));
    EXPECT_EQ(module->Page(), c.page);
    EXPECT_EQ(module->pageCount, c.pages);
  }
  for (int bad : {0, 6, -1}) EXPECT_EQ(DescribeModule(bad), nullptr) << bad;
}

// The window is built from the rows: each row has its control, of its kind,
// with its caption where the control shows one, and every entry control on a
// module's pages has a row (a field added to the pages without one would be
// neither loaded, saved nor answered).
TEST(Registry, TheWindowHasAControlForEveryRowAndARowForEveryField) {
  q7::ResetProgramEnd();
  TMenuDataModule menus;
  q7test::MessageRecorder messages;
  auto form = std::make_unique<Tq7UpdateModuloForm>(QStringList{});
  for (const ModuleDescription *module : Modules()) {
    for (const FieldRow &row : module->fields) {
      SCOPED_TRACE(row.name.toStdString());
      QWidget *control = form->FieldOf(row);
      ASSERT_NE(control, nullptr);
      switch (row.kind) {
        case ControlKind::Text: EXPECT_NE(qobject_cast<TTarvoEdit *>(control), nullptr); break;
        case ControlKind::Memo: EXPECT_NE(qobject_cast<TMemoTarvo *>(control), nullptr); break;
        case ControlKind::Date: EXPECT_NE(qobject_cast<TTarvoDateEdit *>(control), nullptr); break;
        case ControlKind::Number: EXPECT_NE(qobject_cast<TTarvoNumberEdit *>(control), nullptr); break;
        case ControlKind::Check:
          ASSERT_NE(qobject_cast<QCheckBox *>(control), nullptr);
          EXPECT_EQ(static_cast<QCheckBox *>(control)->text(), row.caption);
          EXPECT_EQ(static_cast<QCheckBox *>(control)->isChecked(), row.on);
          break;
        case ControlKind::List: EXPECT_NE(qobject_cast<QComboBox *>(control), nullptr); break;
      }
      // On the module's own page, inner page as the row says.
      auto *pages = form->findChild<QTabWidget *>(QLatin1String(module->innerPages));
      ASSERT_NE(pages, nullptr);
      EXPECT_TRUE(pages->widget(row.page)->isAncestorOf(control));
    }
  }
  for (const QWidget *page :
       {static_cast<QWidget *>(form->PControlModulos->widget(0)), form->PControlModulos->widget(1),
        form->PControlModulos->widget(2), form->PControlModulos->widget(3), form->PControlModulos->widget(4)}) {
    for (const QWidget *control : page->findChildren<QWidget *>()) {
      const bool entry = qobject_cast<const QLineEdit *>(control) || qobject_cast<const TMemoTarvo *>(control) ||
                         qobject_cast<const QCheckBox *>(control) || qobject_cast<const QComboBox *>(control);
      if (!entry || control->objectName().isEmpty() || !control->parentWidget() ||
          qobject_cast<const QComboBox *>(control->parentWidget()))
        continue;
      EXPECT_NE(FindField(control->objectName()), nullptr) << control->objectName().toStdString() << " has no row";
    }
  }
  form.reset();
  q7::ResetProgramEnd();
}

}  // namespace
