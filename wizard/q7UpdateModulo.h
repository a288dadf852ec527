#pragma once
// Tq7UpdateModuloForm: the first-run wizard of one module of the suite.
//
// The command line (module number, company code, "LOG") picks the module:
// the window builds that module's pages alone (and the country page in an
// installation run), and PrepareModule turns it into that module's wizard.
// The outer page control keeps one page per module of the registry, so a
// module's page and the country page stand at the same index in every run;
// the pages of the modules not in use stay empty. The methods are
// split by concern over several files of this class:
//   q7UpdateModulo.cpp     construction, FormCreate, FormDestroy, ending
//   WizardCatalogue.cpp    the regions and the wiring of the window (BuildCatalogue)
//   WizardPages*.cpp       the pages of each module and the country page
//   WizardNavigation.cpp   "&Siguiente", "&Anterior", "&Cancelar", date helpers
//   WizardPreparation.cpp  PrepareModule and the per-module loading
//   WizardSaving.cpp       "&Finalizar" (BGrabar001Click) and the final panel
//   WizardModules.cpp      the window's part of each module (StepsOf)
//   WizardCountry.cpp      SelectCountry, ReturnToCountryPage, templates
//   WizardPriceIndex.cpp   the price-index editor of the Contabilidad module
//   WizardGuards.cpp       the year-move question and the reversed-period check
//   WizardFields.cpp       reading and setting the fields through their rows
// The fields of the pages are described once, one row each, in the module
// descriptions (modules/): the window reaches a field's control by its row's
// name (Field<T>(name), its objectName). The other controls (regions,
// buttons, labels the window changes) are also members below.
#include "controls/EnterForms.h"
#include "modules/FieldRow.h"
#include "modules/ModulePreparation.h"
#include "modules/SaveRun.h"
#include "store/sqlite/BlobImages.h"
#include "store/moduledata/AccountingRollover.h"
#include "store/moduledata/Answers.h"
#include "store/moduledata/PriceIndex.h"
#include "store/history/RestorePoint.h"
#include "store/moduledata/YearMove.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TMemoTarvo;
class TTarvoDateEdit;
class TTarvoEdit;
class TTarvoNumberEdit;

// The six table handles of the window (Tabla, TablaDos, Tablasempresas,
// TbEmpresaCont, TbIPC, TbActivosCont); defined in wizard/WizardTables.h so
// this header does not depend on the table layer.
struct WizardTables;
namespace q7 {
struct InstallPlan;
class PriceIndexTable;
class PreviewCopies;
struct ModuleDescription;
}  // namespace q7

class Tq7UpdateModuloForm : public TEForm {
  Q_OBJECT
 public:
  // args: MODULE [COMPANY [LOG]] as the command line gave them (app/CommandLine
  // reads it); preview: "--dry-run" was given.
  explicit Tq7UpdateModuloForm(const QStringList &args, bool preview = false, QWidget *parent = nullptr);
  // The pages a window lays out: those of one module (0: none) and, as in an
  // installation run, the country page.
  struct Layout {
    int module = 0;
    bool countryPage = false;
  };
  // The pages a command line's positional arguments call for: its module's,
  // when the first is a module number, and the country page when the
  // company is "INT".
  static Layout LayoutFor(const QStringList &positional);
  // The window laid out with the given pages but without a command line: it
  // is created as every window is, prepares nothing and asks the program to
  // end, as a run without arguments does. The pages stay as designed, for
  // looking at the layout of a module.
  explicit Tq7UpdateModuloForm(const Layout &layout, QWidget *parent = nullptr);
  // The pages this window laid out.
  const Layout &LaidOut() const { return m_layout; }
  ~Tq7UpdateModuloForm() override;

  void FormCreate() override;
  void FormDestroy();

  // ---- Command line -------------------------------------------------------
  const QStringList &Arguments() const { return m_args; }
  QString CompanyCode() const;     // second argument, empty when missing
  bool IsInstallationRun() const;  // company code exactly "INT"
  bool IsDemoCompany() const;      // company code in capitals is "DEMO"
  bool LogRequested() const;       // third argument exactly "LOG"

  // "--dry-run": the wizard runs as usual, "&Finalizar" shows what the save
  // would change and writes nothing at all.
  bool Preview() const { return m_preview; }
  // Sets the window caption; in a preview it says that nothing will be written.
  void SetCaption(const QString &caption);
  // In a preview, "Vista previa: no se guardará nada" on the header band.
  void ShowPreviewBanner();
  // "&Grabar" saved what a preview showed: the run is a save from now on,
  // and the caption and the header band no longer call it a preview.
  void LeavePreview();

  // ---- The module of this run ----------------------------------------------
  // The window's part of a module's description (q7::ModuleDescription holds
  // the rest, its header's colour and its save included), one row per module
  // in StepsOf (WizardModules.cpp), for the modules whose pages are laid out
  // by hand: the members its header picture, outer page and inner page
  // control are kept in (null: none), the builder of its inner pages, its
  // preparation, and what it takes from a country's template (null: what
  // the description's countryValues give). A module without a row gets the
  // pages, preparation and country step built from its description alone
  // (BuildPagesFromRows, PrepareFromRows). The command line picks one row:
  // the catalogue builds that module's header and inner pages (LayoutFor),
  // and PrepareModule prepares it; nothing else decides which module runs.
  struct ModuleSteps {
    const q7::ModuleDescription *module;
    QLabel *Tq7UpdateModuloForm::*header = nullptr;
    QWidget *Tq7UpdateModuloForm::*outerPage = nullptr;
    QTabWidget *Tq7UpdateModuloForm::*innerPages = nullptr;
    void (Tq7UpdateModuloForm::*buildPages)() = nullptr;
    void (Tq7UpdateModuloForm::*prepare)(const QString &company) = nullptr;
    void (*country)(Tq7UpdateModuloForm &form, const QString &countryFolder) = nullptr;
  };
  // nullptr for a number no module has; a module of the registry without a
  // row of its own gets a row with its description alone.
  static const ModuleSteps *StepsOf(int number);
  const ModuleSteps *Module = nullptr;

  // The summary of what the last "&Finalizar" changed (or, in a preview,
  // would change), as the final panel shows it.
  q7::ChangeSummary LastSummary;
  // Whether the run changed anything (in a preview: whether the save would).
  bool LastChanged = false;
  // What the last "&Finalizar" installed and did not (in a preview: would);
  // nullopt when it deployed no country folder.
  std::optional<q7::InstallOutcome> LastInstall;
  // The last "&Finalizar" failed and none has succeeded since: leaving the
  // window now ends with the failure's status.
  bool SaveFailed = false;
  // The status of leaving without a successful save: a failed save's, or
  // that of leaving without saving.
  int LeavingStatus() const;
  // The run's writes and its one restore point (modules/SaveRun.h): the
  // price-index editor's "Guardar" and "&Finalizar" write through it.
  q7::RunSession Session;
  // The run as the save and its restore point take it: module, company,
  // arguments, data folder, the installation's country and log, preview.
  q7::RunDescription Run() const;
  // The months typed into stored price-index years and not stored yet, by
  // year, each year whole (its locked months as stored): kept while the
  // person moves between years, leaves the page and comes back, or answers
  // "No" to a question; "&Finalizar" stores them with the module's save.
  std::map<int, q7::MonthValues> TypedIndexYears;
  // In a preview, the private copies the price-index editor writes.
  std::shared_ptr<q7::PreviewCopies> PreviewTables;
  // In a preview, the price-index years the page's "Guardar" or "Incluir"
  // stored into those copies, by year, each year whole: the preview's
  // summary and "&Grabar" store them with the module's save, as a save
  // would have stored them from the page.
  std::map<int, q7::PriceIndexEntry> PreviewStoredIndexYears;

  // ---- System date --------------------------------------------------------
  // The date PrepareModule takes as "today". Tests pin it with
  // SetSystemDateForTests; an invalid date returns to the real clock.
  static QDate SystemDate();
  static void SetSystemDateForTests(const QDate &date);

  // ---- Date helpers (WizardNavigation.cpp) --------------------------------
  // Days of a month: 31 for 1,3,5,7,8,10,12 and for any month outside 1..12;
  // 30 for 4,6,9,11; February 29 in every year divisible by 4.
  static int DaysInMonth(std::uint16_t month, std::uint16_t year);
  // "Enero" .. "Diciembre" for 1..12; empty text otherwise.
  static QString MonthNames(int month);
  // Enables button unless index equals limit (compared as 8-bit values).
  static void EnableUnlessAt(std::uint8_t index, std::uint8_t limit, QAbstractButton *button);

  // ---- Fields (WizardFields.cpp) -------------------------------------------
  // The control of a field by its row's name; null when there is none.
  template <class T = QWidget>
  T *Field(const QString &name) const {
    return findChild<T *>(name);
  }
  QWidget *FieldOf(const q7::FieldRow &row) const { return Field(row.name); }
  // The prepared module's description; null before a module is prepared.
  const q7::ModuleDescription *Description() const;
  // The prepared module's field with a rule of its own; null when it has none.
  template <class T = QWidget>
  T *FieldWith(q7::FieldRule rule) const {
    const q7::FieldRow *row = RowWith(rule);
    return row ? Field<T>(row->name) : nullptr;
  }
  const q7::FieldRow *RowWith(q7::FieldRule rule) const;
  // The values of the prepared module's fields (every page, shown or not;
  // the price-index editor's apart), by name.
  q7::FieldValues ReadFields() const;
  // Sets fields of the prepared module as the program does (no user change).
  void SetFields(const q7::FieldValues &values);
  // The inner page control of an outer page, or null (the country page).
  QTabWidget *InnerPageControl(int modulePage) const;
  // The first field of an inner page of the prepared module in the focus
  // order; null when the page has none.
  QWidget *FirstFieldOfPage(int page) const;

  // ---- Handlers -------------------------------------------------------------
  void BSiguiente033Click();  // "&Siguiente"
  void BAnterior032Click();   // "&Anterior"
  void BCancelar002Click();   // "&Cancelar"
  void BGrabar001Click();     // "&Finalizar" (WizardSaving.cpp)
  // "&Ver cambios" of the window menu: what "&Finalizar" would change with
  // what is typed so far, the same list a preview's final panel shows;
  // nothing is written (WizardSaving.cpp).
  void ShowPlannedChanges();
  void BSalir005Click();  // "&Salir" of the final panel
  // "&Deshacer" of the final panel: puts back every file this run's save
  // changed, from its restore point, and says what it put back; the run then
  // ends as one left without saving.
  void BDeshacerClick();
  bool SaveUndone = false;
  // "&Grabar" of a preview's final panel: saves what was previewed, as
  // "&Finalizar" would have saved it, once the plan is found to be the one
  // shown; the window then leaves the preview and shows the final panel of
  // a save (WizardSaving.cpp).
  void BGrabarVistaPreviaClick();
  // Character typed into a drop-down box; set to null to drop it.
  void DBComboImpuesto2KeyPress(QChar &key);
  // Leaving the hotel's current date: it must lie inside the period.
  void CurrentDateExit();
  // The hotel's current-date check as every way off its page runs it: true
  // when the module is not Hotelería or the date lies inside the period;
  // otherwise the date's page shows with the focus in the date.
  bool HotelCurrentDateAccepted();
  // The question of "&Cancelar"; true when the user answers Yes.
  bool ConfirmCancel();
  // Something was typed or chosen since the wizard was prepared.
  bool UserChanged() const;

  // ---- Guard rails (WizardGuards.cpp) --------------------------------------
  // The module's year field (its row's rule is Year); null for the modules
  // without one.
  TTarvoNumberEdit *YearField() const;
  // The move from the year that stands in the module's tables to `year`;
  // nullopt outside those two modules or when the tables cannot be read.
  std::optional<q7::YearMove> StoredYear(int year) const;
  // "Ejercicio actual: 2024" / "Año actual: 2024" beside the year field.
  void ShowStoredYear();
  // The move "&Finalizar" would make when it must be asked (backward, or
  // beyond next calendar year); nullopt otherwise.
  std::optional<q7::YearMove> YearMoveToConfirm() const;
  // Asks about that move, "&No" the default; "&No" returns to the year field
  // with nothing written. True when the save may go on.
  bool ConfirmYearMove();
  // The move confirmed in this run (by the person, or by an answers file):
  // asked no more, and recorded by --save-answers.
  std::optional<q7::YearMove> ConfirmedYearMove;
  // The period typed (the module's PeriodStart and PeriodEnd fields), with the
  // inner page that holds it; empty for the modules without one.
  struct PeriodFields {
    TTarvoDateEdit *start = nullptr;
    TTarvoDateEdit *end = nullptr;
    QTabWidget *pages = nullptr;
    int page = 0;
  };
  PeriodFields TypedPeriod() const;
  // Why the period is refused (it ends before it starts); empty otherwise.
  QString ReversedPeriodNote() const;
  // A day serial as the date fields write it, for the notes about dates.
  static QString FieldDateText(int serial);
  // True unless the period is reversed; then its page shows, the end date
  // has the focus and a note beside it says why.
  bool PeriodAccepted();

  // ---- Preparation (WizardPreparation.cpp) --------------------------------
  void PrepareModule(std::uint8_t module, const QString &company);
  void ShowModuleHeader(const QString &name, QLabel *picture, int pageIndex);
  // Puts the default period of TodayYear/TodayMonth into the module's period
  // fields (PeriodStart, PeriodEnd, PeriodName).
  void ProposePeriod();

  // ---- Country page (WizardCountry.cpp) -----------------------------------
  void SelectCountry();
  // A country chosen on the country page whose folder does not exist says at
  // once, beside its button, that nothing will be installed for it.
  void SayCountryFolder(QRadioButton *radio);
  void ReturnToCountryPage();
  static bool TemplateExists(const QString &folder, const QString &fileName);

  // ---- Price-index editor (WizardPriceIndex.cpp) --------------------------
  // Entering the price-index page from "&Siguiente".
  void EnterPriceIndexPage();
  void ShowPriceIndexYear();
  void ClearPriceIndexFields();
  // A price-index year as the answers file keeps it: its section named by
  // the year field, a line per month field.
  q7::PriceIndexAnswer PriceIndexAnswerOf(int year, const q7::MonthValues &values) const;
  void EnableMonthFields(bool enabled);
  // Keeps the months typed into the year shown in TypedIndexYears (or drops
  // the year there when its months are as stored).
  void KeepTypedIndexYear();
  void StorePriceIndexYear(bool insert);
  void BAnterior2032Click();
  void BSiguiente2033Click();
  void BIncluir009Click();
  void TBCancelarClick();
  void ToolButton5Click();

  // ---- Private state, readable by tests ------------------------------------
  std::uint8_t ModulePage = 0;
  std::uint8_t FirstAdminPage = 0;
  QString ModuleName;
  QString DataFolder;  // ends with "/"
  QString SettingsTable;
  std::uint16_t TodayYear = 0;
  std::uint16_t TodayMonth = 0;
  std::uint16_t TodayDay = 0;
  QString LastIndexYear;
  q7::PeriodsImage PeriodsImage;                       // PERIODOS of the accounting company
  q7::PeriodDescriptions PeriodDescriptions;           // built at the save
  std::array<q7::PayrollPeriodList, 3> PayrollImages;  // payrolls 1..3, built at the save

  // The table handles (see WizardTables.h).
  std::unique_ptr<WizardTables> Tables;
  // The price-index years as they stood when the module was prepared: a
  // failed save keeps the years the run changed (KeepAnswersOfFailedSave).
  std::map<int, q7::MonthValues> PriceIndexYearsAtStart;
  // The price-index editor's hold on TbIPC, made when the editor is first
  // used (WizardPriceIndex.cpp); it remembers the year shown.
  std::shared_ptr<q7::PriceIndexTable> IndexEditor;

  // ---- Controls (catalogue names) ------------------------------------------
  // Regions.
  QFrame *PanelCabecera = nullptr;
  QLabel *CabeceraAdministrativo = nullptr;
  QLabel *CabeceraContabilidad = nullptr;
  QLabel *CabeceraNomina = nullptr;
  QLabel *CabeceraAlimentoBebidas = nullptr;
  QLabel *CabeceraHotel = nullptr;
  QFrame *PanelGeneral = nullptr;
  QFrame *PanelBotones = nullptr;
  QPushButton *BAnterior032 = nullptr;
  QPushButton *BSiguiente033 = nullptr;
  QPushButton *BCancelar002 = nullptr;
  QPushButton *BGrabar001 = nullptr;
  QLabel *PanelMensaje = nullptr;  // the saving notice "Espere guardando...."
  // True while the installation files are copied: the window repaints then,
  // and a close request must not end the program half-way through the save.
  bool Deploying = false;
  QFrame *PanelFinal = nullptr;
  QGroupBox *GroupBox10 = nullptr;
  QLabel *Image1 = nullptr;
  QLabel *LMensaje = nullptr;
  QPushButton *BSalir005 = nullptr;
  QPushButton *BDeshacer = nullptr;  // "&Deshacer" of the final panel
  // "&Grabar" of a preview's final panel; made when that panel first shows.
  QPushButton *BGrabarVistaPrevia = nullptr;

  // Page controls and pages.
  QTabWidget *PControlModulos = nullptr;
  QWidget *TabSAdministrativo = nullptr;
  QWidget *TabSContabilidad = nullptr;
  QWidget *TabSNomina = nullptr;
  QWidget *TabSFood = nullptr;
  QWidget *TabHotel = nullptr;
  QWidget *TabSPaises = nullptr;
  QTabWidget *PageControlAdministrativo = nullptr;
  QTabWidget *PageControContabilidad = nullptr;
  QTabWidget *PageControlNomina = nullptr;
  QTabWidget *PageControlFood = nullptr;
  QTabWidget *PageControlHotel = nullptr;
  QWidget *TabSheet1 = nullptr, *TabSheet5 = nullptr, *TabSheet2 = nullptr, *TabSheet6 = nullptr,
          *TabSheet7 = nullptr;                           // Administrativo 0..4
  QWidget *TabSheet3 = nullptr, *TabSheet4 = nullptr;     // Contabilidad 0..1
  QWidget *TabSheet8 = nullptr;                           // Nómina 0
  QWidget *TabSheet9 = nullptr, *TabSheet10 = nullptr;    // Alimentos && Bebidas 0..1
  QWidget *TabFecha = nullptr, *TabCodigosAut = nullptr;  // Hotelería 0..1

  // Labels and shapes the country's template changes (Administrativo).
  QGroupBox *GBDatosEmp1 = nullptr;
  QLabel *LDatosEmpre = nullptr;
  QLabel *LNit = nullptr;
  QFrame *Shape32 = nullptr;
  QLabel *LRif = nullptr;
  QFrame *Shape33 = nullptr;
  QLabel *LDireccion = nullptr;
  QLabel *LRepresentante = nullptr;
  QLabel *LRifRepresentante = nullptr;
  QLabel *LTelefono = nullptr;
  QGroupBox *GBDatosEmp = nullptr;
  QLabel *OvcAttachedLabel2 = nullptr;
  QLabel *OvcAttachedLabel4 = nullptr;

  // Contabilidad: the price-index editor.
  QLabel *LEjercicioActual = nullptr;  // the fiscal year that stands in the tables
  TTarvoNumberEdit *IndexYear = nullptr;
  std::array<TTarvoNumberEdit *, 12> IndexMonths{};  // IndexMonths[k - 1] is "EIndice<k>"
  QToolBar *ToolBar1 = nullptr;
  QToolButton *BAnterior2032 = nullptr;
  QToolButton *BSiguiente2033 = nullptr;
  QToolButton *TBCancelar = nullptr;
  QToolButton *BIncluir009 = nullptr;  // checkable: stays down while a year is included
  QToolButton *ToolButton5 = nullptr;
  QLabel *Label11 = nullptr;

  // Nómina.
  QLabel *LAnoNominaActual = nullptr;  // the payroll year that stands in the table

  // Alimentos && Bebidas: the captions its preparation changes.
  QLabel *LFoodPeriodoI = nullptr, *LFoodPeriodoF = nullptr, *LFoodPeriodo = nullptr;
  QGroupBox *GBServicioF = nullptr;
  QLabel *LNombreServ1 = nullptr, *LAlicuotaServ1 = nullptr;
  QLabel *LNombreServ2 = nullptr, *LAlicuotaServ2 = nullptr;

  // Country page.
  std::vector<QRadioButton *> RadioBP;  // one per country of the page; RadioBP[n - 1] is "RadioBP<n>"
  QGroupBox *GroupBox19 = nullptr;      // hidden
  QComboBox *ComboPaises = nullptr;     // hidden; the chosen country

 protected:
  void closeEvent(QCloseEvent *event) override;
  // Enter after the last month of a price-index year that takes a value goes
  // on to "&Finalizar", which stores the months typed, never to the year
  // arrows of the toolbar (Tab still walks the toolbar).
  bool DialogKey(int key, Qt::KeyboardModifiers shift) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  // WizardCatalogue.cpp: builds the regions and the pages of m_layout.
  // Notes every change the user makes to a field, box or choice.
  void WatchUserChanges();
  bool m_userChanged = false;
  QList<QPair<TMemoTarvo *, QString>> m_preparedMemos;  // memo and its prepared text
  std::vector<QComboBox *> m_listBoxes;                 // the drop-down boxes that take no typing

  void BuildCatalogue();
  void BuildHeader();
  void BuildButtonBar();
  void BuildFinalPanel();
  // The inner pages of each module, into its inner page control.
  void BuildAdministrativoPages();
  void BuildContabilidadPages();
  void BuildNominaPages();
  void BuildAlimentosPages();
  void BuildHoteleriaPages();
  // The inner pages of a module without pages laid out by hand: one box a
  // page, titled as its description says, with a line per field row in tab
  // order: the caption on the left, the field on the right (a check box in
  // the field column with its caption beside it).
  void BuildPagesFromRows(const q7::ModuleDescription &module, QTabWidget *pages);
  QWidget *BuildAdminCompanyPage1();
  QWidget *BuildAdminCompanyPage2();
  QWidget *BuildAdminPeriodPage();
  QWidget *BuildAdminTaxPage();
  QWidget *BuildAdminCodePage();
  QWidget *BuildAccountingYearPage();
  QWidget *BuildPriceIndexPage();
  QWidget *BuildPayrollPage();
  QWidget *BuildFoodGeneralPage();
  QWidget *BuildFoodCodePage();
  QWidget *BuildHotelPeriodPage();
  QWidget *BuildHotelCodePage();
  QWidget *BuildCountryPage();
  void ConnectHandlers();

  // WizardPreparation.cpp: the steps of each module; each throws on failure.
  // All take the company code, so the module's description can hold them.
  void PrepareAdministrativo(const QString &company);
  void PrepareContabilidad(const QString &company);
  void PrepareNomina(const QString &company);
  void PrepareAlimentos(const QString &company);
  void PrepareHoteleria(const QString &company);
  // A module without a preparation of its own: its data folder, the year,
  // period and current date proposed where it has such fields, then the
  // values its description reads from its tables.
  void PrepareFromRows(const QString &company);
  // What a module without a country step of its own takes from a template.
  static void CountryValuesFromRows(Tq7UpdateModuloForm &form, const QString &countryFolder);
  // ShowModuleHeader, ModulePage and SettingsTable from the module's description.
  void ShowModuleFromRows();
  void FailPreparation(const QString &message, const QString &cause = {});
  // The values the module's preparation gives its fields (modules/ModulePreparation.h).
  q7::PreparedModule Prepared(const QString &company) const;
  void CloseAllTables();

  int StepInnerPage(int outer, int delta);

  // The caption, the window's flags, the catalogue and FormCreate.
  void Create();

  QStringList m_args;  // positional: module, company, "LOG"
  Layout m_layout;
  bool m_preview = false;
  // The save as "&Finalizar" starts it and "&Grabar" of a preview repeats
  // it: the copy's input dropping and progress, the session's save, the
  // final panel or the failure (WizardSaving.cpp). False when it failed.
  bool RunSave(const q7::FinishRequest &save, const q7::PriceIndexEntry &onScreen);
};
