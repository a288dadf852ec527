// PrepareModule: turns the window into the wizard of one module. It takes
// the system date, selects the module's page and header, fixes the module's
// folder and settings table, loads the stored settings into the pages,
// proposes the current month as the working period and sets the first focus.
// A failure shows its message and ends the program before the window shows.
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/ModulePreparation.h"
#include "modules/ModuleValues.h"
#include "modules/RecordFields.h"
#include "modules/Registry.h"
#include "store/moduledata/Answers.h"
#include "store/sqlite/BlobFields.h"
#include "store/ErrorCause.h"
#include "store/Messages.h"
#include "store/moduledata/ModuleData.h"
#include "store/moduledata/ModuleSettings.h"
#include "store/Paths.h"
#include "store/history/SavePreview.h"
#include "store/sqlite/Sqlite.h"
#include "wizard/WizardTables.h"
#include "wizard/q7UpdateModulo.h"
#include "controls/MemoTarvo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <exception>

namespace {

// The preparation ran into a failure it has already reported.
struct PreparationStopped {};

}  // namespace

void Tq7UpdateModuloForm::PrepareModule(std::uint8_t module, const QString &company) {
  const QDate today = SystemDate();
  TodayYear = static_cast<std::uint16_t>(today.year());
  TodayMonth = static_cast<std::uint16_t>(today.month());
  TodayDay = static_cast<std::uint16_t>(today.day());

  // The description the command line picked; any other number prepares nothing
  // and the window keeps its design state.
  Module = StepsOf(module);
  if (!Module) return;
  try {
    if (Module->prepare)
      (this->*Module->prepare)(company);
    else
      PrepareFromRows(company);
  } catch (const PreparationStopped &) {
    // Reported and ended by the step itself.
  } catch (const q7::PreparationFailure &failure) {
    FailPreparation(failure.Message(), failure.Cause());
  } catch (const std::exception &error) {
    FailPreparation(q7::PreparationErrorText(), q7::ErrorCause(error));
  }
}

q7::PreparedModule Tq7UpdateModuloForm::Prepared(const QString &company) const {
  return q7::PrepareModuleValues(*Description(), company, QDate(TodayYear, TodayMonth, TodayDay));
}

void Tq7UpdateModuloForm::FailPreparation(const QString &message, const QString &cause) {
  CloseAllTables();
  q7::ShowMessage(q7::MsgType::Error, q7::MbOK, message, cause);
  q7::RequestProgramEnd(q7::ExitFailed);
}

void Tq7UpdateModuloForm::CloseAllTables() { Tables->CloseAll(); }

void Tq7UpdateModuloForm::ShowModuleFromRows() {
  const q7::ModuleDescription &module = *Module->module;
  ShowModuleHeader(module.Name(), findChild<QLabel *>(QLatin1String(module.headerPicture)), module.Page());
  ModulePage = static_cast<std::uint8_t>(module.Page());
  SettingsTable = module.SettingsTable();
}

void Tq7UpdateModuloForm::ShowModuleHeader(const QString &name, QLabel *picture, int pageIndex) {
  PControlModulos->setCurrentIndex(pageIndex);
  picture->show();
  picture->raise();
  // A preview's banner stays over the module's picture.
  if (auto *banner = PanelCabecera->findChild<QLabel *>(QStringLiteral("LVistaPrevia"))) banner->raise();
  ModuleName = name;
}

void Tq7UpdateModuloForm::PrepareAdministrativo(const QString &company) {
  const q7::PreparedModule prepared = Prepared(company);
  QTabWidget *pages = InnerPageControl(Module->module->Page());
  FirstAdminPage = static_cast<std::uint8_t>(prepared.firstPage);
  if (FirstAdminPage > 0) {
    // The demonstration company's data are not asked for: its walk starts
    // on the period page.
    pages->setCurrentIndex(FirstAdminPage);
    for (int page = 0; page < FirstAdminPage; ++page) pages->setTabVisible(page, false);
    pages->setCurrentIndex(FirstAdminPage);
  }
  ShowModuleFromRows();
  // The pages show what is stored: the save writes these fields back, and
  // untouched pages must not blank the company's record or the settings.
  DataFolder = prepared.dataFolder;
  SetFields(prepared.values);

  FocusWithHint(FirstFieldOfPage(0));
  if (IsInstallationRun()) PControlModulos->setCurrentIndex(q7::CountryPage());
}

void Tq7UpdateModuloForm::PrepareContabilidad(const QString &) {
  ShowModuleFromRows();
  const q7::PreparedModule prepared = Prepared(QString());
  DataFolder = prepared.dataFolder;
  SetFields(prepared.values);
  // The periods as the preparation read them (a failed read of PERIODOS was
  // reported there, and the image keeps what was read); TbEmpresaCont stays
  // open on the record "DEMO" for the save.
  PeriodsImage = prepared.periods;
  q7::TableHandle &company = Tables->TbEmpresaCont;
  company.Close();
  company.SetFolder(DataFolder);
  company.SetTableName(QString::fromLatin1(q7::kAccountingCompanyTable));
  company.Open();
  if (!company.FindKey(QString::fromLatin1(q7::kDemoCompany))) {
    company.Close();
    throw q7::NoDemoCompany(company.FilePath());
  }
  // Stays open for the price-index page until the window goes. A preview
  // edits a private copy, which its save then writes.
  q7::OpenPriceIndexTable(
      Tables->TbIPC,
      Preview() ? PreviewTables->FolderOf(DataFolder + QLatin1String(q7::kPriceIndexTable) + ".dat") : DataFolder);

  try {
    PriceIndexYearsAtStart = q7::ReadPriceIndexYears(QFileInfo(Tables->TbIPC.FilePath()).path() + u'/');
  } catch (const std::exception &) {
    // Read again, and reported, when the save or the editor needs the table.
  }
  ShowStoredYear();
  FocusWithHint(YearField());
  if (IsInstallationRun()) PControlModulos->setCurrentIndex(q7::CountryPage());
}

void Tq7UpdateModuloForm::PrepareNomina(const QString &company) {
  ShowModuleFromRows();
  const q7::PreparedModule prepared = Prepared(company);
  DataFolder = prepared.dataFolder;
  SetFields(prepared.values);
  ShowStoredYear();
  FocusWithHint(YearField());
  Tables->Tabla.Close();
  Tables->Tabla.SetFolder(DataFolder);
  Tables->Tabla.SetTableName(SettingsTable);

  if (IsInstallationRun()) {
    PControlModulos->setCurrentIndex(q7::CountryPage());
  } else {
    // The payroll has a single page, which is its last one: it can be saved
    // at once.
    BSiguiente033->setEnabled(false);
    BGrabar001->show();
  }
}

void Tq7UpdateModuloForm::PrepareAlimentos(const QString &company) {
  LMensaje->setText(QStringLiteral("Se guardaron los datos exitosamente, ya puede inicializar el") + QString(29, u' ') +
                    QStringLiteral("Módulo"));
  DataFolder = Module->module->DataFolder();
  ShowModuleFromRows();

  LFoodPeriodoI->setText(QStringLiteral("Fecha Inicio"));
  LFoodPeriodoF->setText(QStringLiteral("Fecha Final"));
  LFoodPeriodo->setText(QStringLiteral("Descripción"));
  GBServicioF->setTitle(QStringLiteral(" Servicio de Mesas "));
  LNombreServ1->setText(QStringLiteral("Nombre"));
  LNombreServ2->setText(QStringLiteral("Nombre"));
  LAlicuotaServ1->setText(QStringLiteral("Alicuota"));
  LAlicuotaServ2->setText(QStringLiteral("Alicuota"));
  // The captions of the check boxes: "Activo" without the colon, the fill
  // boxes in one wording, the record boxes as the code bits name them.
  for (const q7::FieldRow &row : Module->module->fields) {
    if (row.kind != q7::ControlKind::Check) continue;
    if (row.value == q7::ValueKind::Boolean)
      Field<QCheckBox>(row.name)->setText(QStringLiteral("Activo"));
    else if (row.column == QLatin1String("FCO_AUTOFILL"))
      Field<QCheckBox>(row.name)->setText(QStringLiteral("Rellenar código automáticamente"));
    else if (const q7::CodeBit *bit = q7::FindCodeBit(q7::FoodCodeBits(), row.bit))
      Field<QCheckBox>(row.name)->setText(QString::fromUtf8(bit->caption));
  }

  SetFields(Prepared(company).values);

  FocusWithHint(FirstFieldOfPage(0));
  if (IsInstallationRun()) PControlModulos->setCurrentIndex(q7::CountryPage());
}

void Tq7UpdateModuloForm::PrepareHoteleria(const QString &company) {
  ShowModuleFromRows();
  // The save writes the hotel's code options back: the page shows them as
  // stored, or as it designs them when the table cannot be read.
  const q7::PreparedModule prepared = Prepared(company);
  DataFolder = prepared.dataFolder;
  SetFields(prepared.values);
  Tables->Tabla.Close();
  Tables->Tabla.SetFolder(DataFolder);
  Tables->Tabla.SetTableName(SettingsTable);
  FocusWithHint(FirstFieldOfPage(0));
  if (IsInstallationRun()) PControlModulos->setCurrentIndex(q7::CountryPage());
}

void Tq7UpdateModuloForm::PrepareFromRows(const QString &company) {
  const q7::ModuleDescription &module = *Description();
  ShowModuleFromRows();
  const q7::PreparedModule prepared = Prepared(company);
  DataFolder = prepared.dataFolder;
  SetFields(prepared.values);
  if (YearField()) ShowStoredYear();
  FocusWithHint(FirstFieldOfPage(0));
  if (IsInstallationRun()) {
    PControlModulos->setCurrentIndex(q7::CountryPage());
  } else if (module.pageCount == 1) {
    // A single page is the last one: it can be saved at once.
    BSiguiente033->setEnabled(false);
    BGrabar001->show();
  }
}
