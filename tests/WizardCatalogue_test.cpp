// The wizard window as built from its catalogue for each module: names,
// kinds, captions, hints, limits and initial values, before the module is
// prepared; a window holds its own module's pages alone. With
// Q7_SCREENSHOT_DIR set, every page is also saved there as a picture.
#include "controls/MemoTarvo.h"
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/Registry.h"
#include "resources/DataModuleMenus.h"
#include "store/moduledata/Countries.h"
#include "support/MessageRecorder.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Expected captions hold accented letters such as "Módulo" and "Código", so literals are decoded
// as UTF-8 before they are compared with widget text.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// Each test gets a menu data module, a message recorder and at most one window at a time. Tests
// ask Of for a window, which builds it only when the module changes.
class WizardCatalogueTest : public ::testing::Test {
 protected:
  // Clears any program-end request left by an earlier test, so checks such as ProgramEndRequested
  // see only what this test caused.
  void SetUp() override { q7::ResetProgramEnd(); }
  void TearDown() override {
    // The window is destroyed before the flag is cleared, so nothing it does while closing leaves
    // a request for the next test.
    form.reset();
    q7::ResetProgramEnd();
  }

  // The window laid out for a module's pages and the country page, built
  // and created without a command line: no module is prepared. Built again
  // only for another module.
  Tq7UpdateModuloForm &Of(int module) {
    // Of(1) followed by Of(1) returns the same window, while Of(1) followed by Of(3) destroys the
    // first window and builds a new one. Resetting first means two windows never exist together,
    // so findChild on the new window cannot be confused with the old one. The layout always asks
    // for the country page, which is why ComboPaises and six outer pages are present for every
    // module here.
    if (!form || form->LaidOut().module != module) {
      form.reset();
      form = std::make_unique<Tq7UpdateModuloForm>(Tq7UpdateModuloForm::Layout{module, true});
    }
    return *form;
  }

  // Looks a control up by object name in the given module's window, building that window if
  // needed. EXPECT_NE records a failure without stopping, so a missing name still returns null to
  // the caller.
  template <class T>
  T *Find(int module, const char *name) {
    T *w = Of(module).findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name << " in module " << module;
    return w;
  }

  TMenuDataModule menus;  // before the window, as the program creates it
  q7test::MessageRecorder messages;
  std::unique_ptr<Tq7UpdateModuloForm> form;
};

// With an empty argument list the window ends the program with ExitSaved, shows nothing and builds
// no module or country content.
TEST_F(WizardCatalogueTest, WithoutFirstArgumentTheProgramEndsWithoutMessageOrPages) {
  form = std::make_unique<Tq7UpdateModuloForm>(QStringList{});
  EXPECT_TRUE(q7::ProgramEndRequested());
  EXPECT_EQ(q7::ProgramEndStatus(), q7::ExitSaved);
  EXPECT_TRUE(messages.Messages().isEmpty());
  EXPECT_EQ(form->findChildren<QTabWidget *>().size(), 1);  // the outer page control alone
  EXPECT_EQ(form->findChild<QLineEdit *>(), nullptr);
  EXPECT_TRUE(form->RadioBP.empty());
}

// The pages a command line calls for: its module's, and the country page in
// an installation run (company exactly "INT").
TEST_F(WizardCatalogueTest, TheCommandLineNamesThePagesToBuild) {
  // Each case maps an argument list to the module number and country-page flag LayoutFor must
  // return. A first argument that is not a module number gives 0, whether it is "9" or "x". Only
  // the exact company "INT" adds the country page, so "int" does not. A third argument such as
  // "LOG" does not change the layout.
  struct Case {
    QStringList args;
    int module;
    bool countryPage;
  } const cases[] = {
      {{}, 0, false},           {{"9", "INT"}, 0, false},       {{"x", "INT"}, 0, false},
      {{"1"}, 1, false},        {{"1", "INT"}, 1, true},        {{"2", "EMP01", "LOG"}, 2, false},
      {{"3", "int"}, 3, false}, {{"4", "INT", "LOG"}, 4, true}, {{"5", "DEMO"}, 5, false},
  };
  for (const Case &c : cases) {
    // LayoutFor only reads the arguments; no window is built for these cases.
    const Tq7UpdateModuloForm::Layout layout = Tq7UpdateModuloForm::LayoutFor(c.args);
    // The failure message joins the arguments with spaces, for example "2 EMP01 LOG", to identify
    // the case.
    EXPECT_EQ(layout.module, c.module) << c.args.join(u' ').toStdString();
    EXPECT_EQ(layout.countryPage, c.countryPage) << c.args.join(u' ').toStdString();
  }
}

// A window holds its own module's header, inner pages and fields and no
// other module's; every module keeps its outer page, so the country page,
// when built, stands after them.
TEST_F(WizardCatalogueTest, AWindowHoldsItsOwnModulesPagesAlone) {
  // Builds a window for every module, once without and once with the country page. It is built
  // directly because Of always requests the country page.
  for (const q7::ModuleDescription *laidOut : q7::Modules()) {
    for (const bool countryPage : {false, true}) {
      // The trace id is the module number times ten plus the flag, so module 3 with the country
      // page shows as 31.
      SCOPED_TRACE(laidOut->Number() * 10 + countryPage);
      form = std::make_unique<Tq7UpdateModuloForm>(Tq7UpdateModuloForm::Layout{laidOut->Number(), countryPage});
      // Every module's inner page control, header picture and catalogue fields must exist in the
      // window exactly when that module is the one laid out.
      for (const q7::ModuleDescription *module : q7::Modules()) {
        const bool own = module == laidOut;
        EXPECT_EQ(form->findChild<QTabWidget *>(QLatin1String(module->innerPages)) != nullptr, own)
            << module->innerPages;
        EXPECT_EQ(form->findChild<QLabel *>(QLatin1String(module->headerPicture)) != nullptr, own)
            << module->headerPicture;
        for (const q7::FieldRow &row : module->fields)
          EXPECT_EQ(form->FieldOf(row) != nullptr, own) << row.name.toStdString();
      }
      // CountryPage() is the country page's index, and every module keeps its outer page. The
      // count is therefore CountryPage() without the country page and one more with it; with the
      // index 5 the country tests expect, that is five pages or six.
      EXPECT_EQ(form->PControlModulos->count(), q7::CountryPage() + (countryPage ? 1 : 0));
      EXPECT_EQ(form->TabSPaises != nullptr, countryPage);
      EXPECT_EQ(form->ComboPaises != nullptr, countryPage);
      // When the country page is not built, widget() returns null for the out-of-range index and
      // TabSPaises is null too, so the equality holds in both cases.
      EXPECT_EQ(form->PControlModulos->widget(q7::CountryPage()), form->TabSPaises);
    }
  }
}

// The kind is matched with QObject::inherits, so each string must be the exact class name of the
// control or one of its bases. ComboPaises is listed under module 1 because Of always builds the
// country page.
TEST_F(WizardCatalogueTest, EveryCatalogueNameIsAControlOfItsKind) {
  struct Case {
    int module;
    const char *kind;
    std::vector<const char *> names;
  };
  const Case cases[] = {
      {1,
       "TTarvoEdit",
       {"ENitEmpre", "ERifEmpre", "ERepreEmpre", "ERifRepreEmpre", "ETelefEmpre", "EFaxEmpre", "EEmailEmpre",
        "EWebEmpre", "EDescripPeriodo", "ENombreImpuesto1", "ENombreImpuesto2"}},
      {1, "TMemoTarvo", {"EDirEmpre", "EDirPostalEmpre"}},
      {1, "TTarvoDateEdit", {"EFechaInicio", "EFechaFinal"}},
      {1, "TTarvoNumberEdit", {"EAlicuota1", "EAlicuotaDos", "EImpDebitoBancario"}},
      {1, "QComboBox", {"CBTipoImpuesto2", "ComboPaises"}},
      {1, "QTabWidget", {"PControlModulos", "PageControlAdministrativo"}},
      {1, "QPushButton", {"BAnterior032", "BSiguiente033", "BCancelar002", "BGrabar001", "BSalir005"}},
      {1, "QRadioButton", {"RadioBP1", "RadioBP6"}},
      {1, "TShape", {"Shape32", "Shape33"}},
      {1,
       "QLabel",
       {"CabeceraAdministrativo", "LMensaje", "Image1", "PanelMensaje", "LDatosEmpre", "LNit", "LRif",
        "LRifRepresentante", "OvcAttachedLabel2", "OvcAttachedLabel4"}},
      {1,
       "QGroupBox",
       {"GBDatosEmp1", "GBDatosEmp", "GroupBox2", "GroupBox3", "GroupBox4", "GroupBox1", "GroupBox8", "GroupBox9",
        "GroupBox19", "GroupBox10"}},
      {1, "QCheckBox", {"CheckBContribuyenteEsp", "CBActivo1", "CBActivo2", "CheckDepartamentos", "CheckRellenarBene"}},
      {2, "TTarvoNumberEdit", {"EAnoPeriodo", "EAno", "EIndice1", "EIndice12"}},
      {2, "QTabWidget", {"PageControContabilidad"}},
      {2, "QToolButton", {"BAnterior2032", "BSiguiente2033", "TBCancelar", "BIncluir009", "ToolButton5"}},
      {2, "QLabel", {"CabeceraContabilidad", "Label11"}},
      {2, "QGroupBox", {"GrFechaEjer", "GrIPC"}},
      {3, "TTarvoNumberEdit", {"EAnoNomina"}},
      {3, "QTabWidget", {"PageControlNomina"}},
      {3, "QLabel", {"CabeceraNomina"}},
      {3, "QGroupBox", {"GroupBox12"}},
      {4, "TTarvoEdit", {"EDescripPFood", "ENomServMesa", "ENomCargxEnv"}},
      {4, "TTarvoDateEdit", {"EFechaIniFood", "EFechaFinalFood"}},
      {4, "TTarvoNumberEdit", {"EAlicuotaServMesa", "EAlicuotaCargxEnv"}},
      {4, "QTabWidget", {"PageControlFood"}},
      {4, "QLabel", {"CabeceraAlimentoBebidas", "LFoodPeriodoI", "LNombreServ2", "LAlicuotaServ1"}},
      {4, "QGroupBox", {"GBGeneralFood", "GBPeriodoF", "GBServicioF", "GBServicio2F", "GBCodigoAutoF"}},
      {4, "QCheckBox", {"chkCodigo9", "CheckRellenarF9", "CheckBServ1"}},
      {5, "TTarvoEdit", {"EDescripcionPeriodoHotel"}},
      {5, "TTarvoDateEdit", {"EFechaIniHotel", "EFechaHastaHotel", "EFechaActualHotel"}},
      {5, "QTabWidget", {"PageControlHotel"}},
      {5, "QLabel", {"CabeceraHotel"}},
      {5, "QGroupBox", {"GroupBox18", "GroupBox17", "GroupBox15"}},
      {5, "QCheckBox", {"CheckTemporada", "CheckEmpleadoRellanar", "CheckTareasRellenar"}},
  };
  // The table is ordered by module, so Of rebuilds the window only five times. A missing name
  // stops the whole test through ASSERT, because the kind check would need the object.
  for (const Case &c : cases)
    for (const char *name : c.names) {
      QObject *o = Of(c.module).findChild<QObject *>(QString::fromLatin1(name));
      ASSERT_NE(o, nullptr) << name;
      EXPECT_TRUE(o->inherits(c.kind)) << name << " is not a " << c.kind;
    }
}

// Whatever module is laid out, the outer control holds the same six pages in this order, ending
// with the country page. Each module's inner control holds its pages in index order, and both
// controls start on page 0.
TEST_F(WizardCatalogueTest, PagesOfEachPageControlInIndexOrder) {
  const QStringList outer{"TabSAdministrativo", "TabSContabilidad", "TabSNomina", "TabSFood", "TabHotel", "TabSPaises"};
  struct Case {
    int module;
    const char *control;
    std::vector<const char *> pages;
  } const cases[] = {
      {1, "PageControlAdministrativo", {"TabSheet1", "TabSheet5", "TabSheet2", "TabSheet6", "TabSheet7"}},
      {2, "PageControContabilidad", {"TabSheet3", "TabSheet4"}},
      {3, "PageControlNomina", {"TabSheet8"}},
      {4, "PageControlFood", {"TabSheet9", "TabSheet10"}},
      {5, "PageControlHotel", {"TabFecha", "TabCodigosAut"}},
  };
  for (const Case &c : cases) {
    // Find with a new module number rebuilds the window, so each case checks a window of its own.
    auto *modules = Find<QTabWidget>(c.module, "PControlModulos");
    ASSERT_EQ(modules->count(), outer.size()) << c.module;
    for (int i = 0; i < modules->count(); ++i) EXPECT_EQ(modules->widget(i)->objectName(), outer[i]) << c.module;
    EXPECT_EQ(modules->currentIndex(), 0) << c.module;
    auto *pages = Find<QTabWidget>(c.module, c.control);
    ASSERT_EQ(pages->count(), int(c.pages.size())) << c.control;
    for (int i = 0; i < pages->count(); ++i)
      EXPECT_EQ(pages->widget(i)->objectName(), QString::fromLatin1(c.pages[i])) << c.control;
    EXPECT_EQ(pages->currentIndex(), 0) << c.control;
    // The module's inner pages sit on its own outer page.
    EXPECT_EQ(pages->parentWidget(), modules->widget(c.module - 1)) << c.control;
  }
}

TEST_F(WizardCatalogueTest, DesignStateOfButtonsPanelsAndCountry) {
  // Module 2's window as designed, before any preparation. The back button is disabled, the finish
  // button and both panels are hidden, and even this module's own header is still hidden.
  Of(2);
  EXPECT_FALSE(form->BAnterior032->isEnabled());
  EXPECT_TRUE(form->BSiguiente033->isEnabled());
  EXPECT_TRUE(form->BCancelar002->isEnabled());
  EXPECT_TRUE(form->BGrabar001->isHidden());
  EXPECT_TRUE(form->PanelFinal->isHidden());
  EXPECT_TRUE(form->PanelMensaje->isHidden());
  EXPECT_EQ(form->PanelMensaje->text(), S("Espere guardando...."));
  EXPECT_EQ(form->PanelMensaje->size(), QSize(185, 41));
  EXPECT_TRUE(form->CabeceraContabilidad->isHidden());
  // The fourth country button is checked by design, while the combo has no current item even
  // though it already lists every country.
  EXPECT_TRUE(form->RadioBP[3]->isChecked());
  EXPECT_EQ(form->ComboPaises->currentIndex(), -1);
  EXPECT_EQ(form->ComboPaises->count(), int(q7::Countries().size()));
  EXPECT_TRUE(form->GroupBox19->isHidden());
  EXPECT_EQ(form->LMensaje->text(),
            S("Se guardaron los datos exitosamente, ya puede inicializar el") + QString(34, u' ') + S("Módulo"));
  EXPECT_EQ(form->windowTitle(), S("q7 Inicialización"));

  // The expected captions keep their "&" mnemonic markers, as QPushButton::text returns them.
  const char *buttons[][2] = {{"BAnterior032", "&Anterior"},
                              {"BSiguiente033", "&Siguiente"},
                              {"BCancelar002", "&Cancelar"},
                              {"BGrabar001", "&Finalizar"},
                              {"BSalir005", "&Salir"}};
  // The result of Find is used directly, so a missing button fails in Find and then dereferences
  // null.
  for (auto &b : buttons) EXPECT_EQ(Find<QPushButton>(2, b[0])->text(), S(b[1]));
}

// Tooltips are compared character for character, so trailing blanks matter: ENombreImpuesto2 ends
// with one and ENombreImpuesto1 does not. CBActivo1 has one and CBActivo2 does not. The empty
// string for EImpDebitoBancario means that field carries no hint at all.
TEST_F(WizardCatalogueTest, HintsAreQuotedExactlyWithTheirTrailingBlanks) {
  const struct {
    int module;
    const char *name;
    const char *hint;
  } hints[] = {
      {1, "EFechaInicio", "Indique la fecha inicio período en curso"},
      {1, "EDescripPeriodo", "Indique la descripcion del período, por ejemplo : 'Enero'"},
      {1, "ENombreImpuesto1", "Indique el nombre del impuesto"},
      {1, "ENombreImpuesto2", "Indique el nombre del impuesto "},
      {1, "EAlicuota1", "Indique la alicuota del impuesto"},
      {1, "EAlicuotaDos", "Indique la alicuota del impuesto "},
      {1, "CBActivo1", "Status del impuesto "},
      {1, "CBActivo2", "Status del impuesto"},
      {1, "CBTipoImpuesto2", "Indique el tipo de impuesto"},
      {1, "EImpDebitoBancario", ""},
      {2, "BIncluir009", "Incluir"},
      {2, "ToolButton5", "Guardar"},
      {4, "CheckBServ2", "Status del impuesto "},
      {5, "EFechaActualHotel", "Indique la fecha final período en curso"},
  };
  for (auto &h : hints) EXPECT_EQ(Find<QWidget>(h.module, h.name)->toolTip(), S(h.hint)) << h.name;
}

TEST_F(WizardCatalogueTest, NumericFieldLimitsAndInitialValues) {
  struct Case {
    int module;
    const char *name;
    TTarvoNumberEdit::TDato tipo;
    double minValor, maxValor;
    int decimales;
    TTarvoNumberEdit::TPorcent porcent;
    bool hideSeparator, showButton;
  } const cases[] = {
      {1, "EAlicuota1", TTarvoNumberEdit::Reales, 0, 100, 2, TTarvoNumberEdit::Porcentaje, false, false},
      {1, "EAlicuotaDos", TTarvoNumberEdit::Reales, 0, 100, 2, TTarvoNumberEdit::Porcentaje, false, false},
      {1, "EImpDebitoBancario", TTarvoNumberEdit::Reales, 0, 100, 2, TTarvoNumberEdit::Porcentaje, false, true},
      {2, "EAnoPeriodo", TTarvoNumberEdit::Entero, 0, 9999, 0, TTarvoNumberEdit::Numero, true, false},
      {2, "EAno", TTarvoNumberEdit::Entero, 0, 9999, 0, TTarvoNumberEdit::Numero, true, false},
      // Designed with five decimals; the base form imposes two.
      {2, "EIndice7", TTarvoNumberEdit::Reales, 0, 9999999999999.99, 2, TTarvoNumberEdit::Numero, false, false},
      {3, "EAnoNomina", TTarvoNumberEdit::Entero, 1900, 9999, 0, TTarvoNumberEdit::Numero, true, false},
      {4, "EAlicuotaCargxEnv", TTarvoNumberEdit::Reales, 0, 100, 2, TTarvoNumberEdit::Porcentaje, false, false},
  };
  for (const Case &c : cases) {
    auto *f = Find<TTarvoNumberEdit>(c.module, c.name);
    // ASSERT stops here because every following getter dereferences f.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->TipoDato(), c.tipo) << c.name;
    EXPECT_EQ(f->MinValor(), c.minValor) << c.name;
    EXPECT_EQ(f->MaxValor(), c.maxValor) << c.name;
    EXPECT_EQ(f->Decimales(), c.decimales) << c.name;
    EXPECT_EQ(f->Porcent(), c.porcent) << c.name;
    EXPECT_EQ(f->HideSeparator(), c.hideSeparator) << c.name;
    EXPECT_EQ(f->ShowButton(), c.showButton) << c.name;
    EXPECT_FALSE(f->NNegative()) << c.name;
  }
  // EAnoNomina starts at 1900, which equals its MinValor, and both the integer and current-value
  // readings report it.
  EXPECT_EQ(Of(3).Field<TTarvoNumberEdit>("EAnoNomina")->AsInteger(), 1900);
  EXPECT_EQ(Of(3).Field<TTarvoNumberEdit>("EAnoNomina")->ActValor(), 1900);
  // EImpDebitoBancario starts at 1.5, and module 2's IndexYear can only be read, not edited.
  EXPECT_DOUBLE_EQ(Of(1).Field<TTarvoNumberEdit>("EImpDebitoBancario")->AsFloat(), 1.5);
  EXPECT_TRUE(Of(2).IndexYear->isReadOnly());
}

// The listed date fields, taken from three modules, share the same settings: forced century, epoch
// 0, no blank, "-" as today's text, a button and no drop-down. Both address memos allow three
// lines. EWebEmpre is a simple edit with no length limit and no zero filling.
TEST_F(WizardCatalogueTest, DateTextAndMemoSettings) {
  const std::pair<int, const char *> dates[] = {{1, "EFechaInicio"}, {4, "EFechaFinalFood"}, {5, "EFechaActualHotel"}};
  for (const auto &[module, name] : dates) {
    auto *f = Find<TTarvoDateEdit>(module, name);
    EXPECT_TRUE(f->ForceCentury()) << name;
    EXPECT_EQ(f->Epoch(), 0) << name;
    EXPECT_FALSE(f->AllowBlank()) << name;
    EXPECT_EQ(f->TodayString(), S("-")) << name;
    EXPECT_TRUE(f->ShowButton()) << name;
    EXPECT_FALSE(f->DropDownDate()) << name;
  }
  for (const char *name : {"EDirEmpre", "EDirPostalEmpre"})
    EXPECT_EQ(Find<TMemoTarvo>(1, name)->MaxLineas(), 3) << name;
  auto *t = Find<TTarvoEdit>(1, "EWebEmpre");
  EXPECT_EQ(t->TipoEdicion(), TTarvoEdit::Simple);
  EXPECT_EQ(t->MaxLength(), 0);
  EXPECT_FALSE(t->FillCero());
}

// Captions are compared exactly, including whether they end in " :" and how "Rellenar Código
// automáticamente" is written on each row. Initial check states come from the catalogue, not from
// any module data.
TEST_F(WizardCatalogueTest, CheckBoxCaptionsAndInitialStates) {
  struct Case {
    int module;
    const char *name;
    const char *caption;
    bool on;
  } const cases[] = {
      {1, "CheckBContribuyenteEsp", "Contribuyente Especial", false},
      {1, "CBActivo1", "Activo :", false},
      {1, "CheckDepartamentos", "Departamentos :", false},
      {1, "CheckRellenarDepa", "Rellenar Código automáticamente :", true},
      {1, "CheckBeneficiarios", "Beneficiarios :", false},
      {4, "chkCodigo5", "Áreas de Preparación", false},
      {4, "CheckRellenarF1", "Rellenar Código automáticamente", true},
      {4, "CheckRellenarF2", "Rellenar Código automáticamente", true},
      {4, "CheckRellenarF3", "Rellenar Código automáticamente :", true},
      {4, "chkCodigo9", "Configuración de Pantallas", false},
      {5, "CheckTemporada", "Temporada :", true},
      {5, "CheckHabita", "Habitaciones :", false},
      {5, "CheckHabitaRellenar", "Rellenar Código automáticamente :", false},
      {5, "CheckCaracHabita", "Características de Habitación :", true},
      {5, "CheckEmpleadoRellanar", "Rellenar Código automáticamente :", true},
  };
  for (const Case &c : cases) {
    auto *box = Find<QCheckBox>(c.module, c.name);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), S(c.caption)) << c.name;
    EXPECT_EQ(box->isChecked(), c.on) << c.name;
  }
}

// The focus chain of the food code page follows the page as it is read: row
// by row, the record box and then its fill box.
TEST_F(WizardCatalogueTest, FoodCodePageTabOrder) {
  // The expected order runs chkCodigo1, CheckRellenarF1, chkCodigo2 and so on up to
  // CheckRellenarF9, which is 18 names.
  QStringList expected;
  for (int row = 1; row <= 9; ++row)
    expected << QStringLiteral("chkCodigo%1").arg(row) << QStringLiteral("CheckRellenarF%1").arg(row);
  QStringList chain;
  QWidget *w = Of(4).Field<QCheckBox>(QStringLiteral("chkCodigo%1").arg(1));
  for (int i = 0; i < expected.size(); ++i) {
    chain << w->objectName();
    // Skips every widget in the focus chain that is not a check box, such as labels and group
    // boxes. Because the chain is circular, the walk always reaches the next check box.
    do w = w->nextInFocusChain();
    while (!w->inherits("QCheckBox"));
  }
  // Compares the first 18 check boxes reached from chkCodigo1, so a box placed out of reading
  // order changes the list.
  EXPECT_EQ(chain, expected);
}

// The country page has six radio buttons named RadioBP1 to RadioBP6. Each has the same caption as
// the combo item at its index and a "Tag" property equal to its number.
TEST_F(WizardCatalogueTest, CountryButtonsOnePerCountryOneUnderTheOther) {
  const char *countries[] = {"Colombia", "Aruba", "Honduras", "Panama", "Costa Rica", "Nicaragua"};
  Of(1);
  ASSERT_EQ(form->RadioBP.size(), 6U);
  for (int n = 1; n <= 6; ++n) {
    QRadioButton *radio = form->RadioBP[n - 1];
    EXPECT_EQ(radio->objectName(), QStringLiteral("RadioBP%1").arg(n));
    EXPECT_EQ(radio->text(), S(countries[n - 1]));
    EXPECT_EQ(form->ComboPaises->itemText(n - 1), S(countries[n - 1]));
    // Tag is a dynamic property read through QObject::property; if it is missing, toInt() gives 0
    // and the check fails.
    EXPECT_EQ(radio->property("Tag").toInt(), n);
  }
}

// Pictures of every page for a person to look at (not a check).
TEST_F(WizardCatalogueTest, ScreenshotsOfEveryPage) {
  const QString dir = qEnvironmentVariable("Q7_SCREENSHOT_DIR");
  // Without the variable the test is skipped, so ordinary runs write no files.
  if (dir.isEmpty()) GTEST_SKIP() << "Q7_SCREENSHOT_DIR not set";
  // mkpath also creates missing parent folders and succeeds when the folder already exists.
  QDir().mkpath(dir);
  int shot = 0;
  // Each module's pages in a window of its own; the country page after the
  // last module's.
  for (const q7::ModuleDescription *module : q7::Modules()) {
    Of(module->Number());
    // Every window gets the same 429 by 468 size, which the montage below uses as its tile size.
    form->setFixedSize(429, 468);
    form->BGrabar001->show();
    form->findChild<QLabel *>(QLatin1String(module->headerPicture))->show();
    form->show();
    std::vector<int> outerPages{module->Page()};
    // The country page exists in every window, but it is pictured only once, from the last
    // module's window.
    if (module == q7::Modules().back()) outerPages.push_back(q7::CountryPage());
    for (const int outer : outerPages) {
      form->PControlModulos->setCurrentIndex(outer);
      // findChild searches recursively, so this finds the module's inner page control. An outer
      // page without one, such as the country page, is shot once as a single page.
      auto *inner = qobject_cast<QTabWidget *>(form->PControlModulos->widget(outer)->findChild<QTabWidget *>());
      const int pages = inner ? inner->count() : 1;
      for (int i = 0; i < pages; ++i) {
        if (inner) inner->setCurrentIndex(i);
        // Lets pending layout and paint events run so the grab shows the page just selected.
        QApplication::processEvents();
        // Files are named after the outer and inner index; for example, module 3's only inner page
        // is saved as page2_0.png.
        form->grab().save(QStringLiteral("%1/page%2_%3.png").arg(dir).arg(outer).arg(i));
        ++shot;
      }
    }
  }
  // The final panel and notice are hidden by design. They are shown and raised above their
  // siblings on the last window for one extra picture.
  form->PanelFinal->show();
  form->PanelFinal->raise();
  form->PanelMensaje->show();
  form->PanelMensaje->raise();
  QApplication::processEvents();
  form->grab().save(dir + QStringLiteral("/final.png"));
  EXPECT_GT(shot, 0);
  // All pictures side by side, four to a row.
  QStringList files = QDir(dir).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  // Leaves out a montage from an earlier run so it is not tiled into the new one.
  files.removeAll(QStringLiteral("all.png"));
  // Four tiles per row and as many rows as needed: 13 files give (13+3)/4 = 4 rows, an image 1716
  // by 1872.
  QImage all(4 * 429, ((files.size() + 3) / 4) * 468, QImage::Format_RGB32);
  all.fill(Qt::black);
  QPainter painter(&all);
  // Tile i goes to column i%4 and row i/4; for example i = 5 lands at x 429, y 468.
  for (int i = 0; i < files.size(); ++i) painter.drawImage((i % 4) * 429, (i / 4) * 468, QImage(dir + u'/' + files[i]));
  // Painting is finished before the image is saved.
  painter.end();
  all.save(dir + QStringLiteral("/all.png"));
}

}  // namespace
