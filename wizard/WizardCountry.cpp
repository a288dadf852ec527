// The country page of an installation run: choosing the country, applying
// what the module takes from the country's template, and the way back to the
// page so the country can be changed.
#include "controls/FieldNote.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "deploy/InstallCopy.h"
#include "modules/ModuleValues.h"
#include "modules/RecordFields.h"
#include "modules/Registry.h"
#include "store/ErrorCause.h"
#include "store/Messages.h"
#include "store/Paths.h"
#include "store/moduledata/ModuleData.h"
#include "store/moduledata/ModuleSettings.h"
#include "wizard/WizardSteps.h"
#include "wizard/WizardTables.h"
#include "wizard/q7UpdateModulo.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <exception>

namespace {

// Left edges of the second fiscal identity in its own slot.
constexpr int kRifLeft = 193;
constexpr int kShape33Left = 197;

// The two fiscal identities of the company page, in their order.
std::pair<QWidget *, QWidget *> IdentityFields(const Tq7UpdateModuloForm &form) {
  std::vector<QWidget *> fields;
  for (const q7::FieldRow &row : form.Description()->fields)
    if (row.rule == q7::FieldRule::Identity) fields.push_back(form.FieldOf(row));
  return {fields.at(0), fields.at(1)};
}

void ApplyIdentityLayout(Tq7UpdateModuloForm &form, const q7::IdentityLayout &layout) {
  const auto [first, second] = IdentityFields(form);
  form.LNit->setText(layout.nitCaption);
  form.LNit->setVisible(layout.nitVisible);
  first->setVisible(layout.nitVisible);
  form.LRif->setText(layout.rifCaption);
  form.LRif->setVisible(layout.rifVisible);
  second->setVisible(layout.rifVisible);
  form.Shape32->resize(layout.shape32Width, form.Shape32->height());
  form.Shape33->resize(layout.shape33Width, form.Shape33->height());
  if (layout.rifInFirstSlot) {
    // The second identity takes the first slot.
    form.LRif->move(form.LNit->x(), form.LRif->y());
    second->move(form.LNit->x(), second->y());
    form.Shape33->move(form.Shape32->x(), form.Shape33->y());
  } else {
    form.LRif->move(kRifLeft, form.LRif->y());
    second->move(kRifLeft, second->y());
    form.Shape33->move(kShape33Left, form.Shape33->y());
  }
  form.LDatosEmpre->setText(layout.datosEmpreCaption);
  form.LRifRepresentante->setText(layout.rifRepresentanteCaption);
}

}  // namespace

// The taxes and the fiscal identities of the Administrativo template. The
// layout is reset first, so a field hidden for an earlier country shows
// again; a template that cannot be read leaves the reset layout and throws.
// A country without a template changes nothing: what an earlier country
// brought stays, taxes and identities alike.
void AdministrativoCountry(Tq7UpdateModuloForm &form, const QString &countryFolder) {
  if (!form.TemplateExists(countryFolder, form.SettingsTable)) return;
  ApplyIdentityLayout(form, q7::DefaultIdentityLayout());
  // Read whole before anything is shown: all of the template or none of it.
  const q7::AdminTemplate tmpl = q7::ReadAdministrativoTemplate(form.Tables->TablaDos, countryFolder);
  const q7::FieldValues taxes = q7::AdministrativoTemplateTaxes(countryFolder);
  form.SetFields(taxes);
  ApplyIdentityLayout(form, q7::TemplateIdentityLayout(tmpl.identity1, tmpl.identity2));
}

// Contabilidad: the periods of the template's company "DEMO".
void ContabilidadCountry(Tq7UpdateModuloForm &form, const QString &countryFolder) {
  if (form.TemplateExists(countryFolder, form.SettingsTable))
    q7::ReadTemplatePeriods(form.Tables->TablaDos, countryFolder, form.PeriodsImage);
}

// Alimentos && Bebidas: a country template makes the wizard load the module's
// own settings again, as the preparation does (captions are not touched).
void AlimentosCountry(Tq7UpdateModuloForm &form, const QString &countryFolder) {
  if (!form.TemplateExists(countryFolder, form.SettingsTable)) return;
  const q7::FieldValues food =
      q7::StoredRecordFields(form.Description()->fields, form.DataFolder,
                             [](const q7::FieldRow &row) { return row.rule == q7::FieldRule::None; });
  form.ProposePeriod();
  form.SetFields(food);
}

// A module without a step of its own: the values its description takes from
// the country's folder, all of them or, when they cannot be read, none.
void Tq7UpdateModuloForm::CountryValuesFromRows(Tq7UpdateModuloForm &form, const QString &countryFolder) {
  if (const auto values = form.Description()->countryValues) form.SetFields(values(countryFolder, form.DataFolder));
}

// Runs when "&Siguiente" is pressed on the country page.
void Tq7UpdateModuloForm::SelectCountry() {
  for (int n = 0; n < static_cast<int>(RadioBP.size()); ++n) {
    if (RadioBP[n]->isChecked()) {
      ComboPaises->setCurrentIndex(n);
      break;
    }
  }
  if (ComboPaises->currentIndex() < 0) {
    q7::ShowMessage(q7::MsgType::Information, q7::MbOK, QStringLiteral("Seleccione el país para continuar."));
    return;
  }
  const QString country = ComboPaises->currentText();
  const QString countryFolder = q7::CountryFolder(country);

  // A template that exists but cannot be read is reported and the country
  // page stays; a missing folder or template simply loads nothing.
  try {
    if (Module) (Module->country ? Module->country : &CountryValuesFromRows)(*this, countryFolder);
    if (Description() && Description()->pageCount == 1) {
      // A module's single page is its last page.
      BGrabar001->show();
      BAnterior032->setEnabled(true);
      BSiguiente033->setEnabled(false);
    }
  } catch (const std::exception &error) {
    Tables->TablaDos.Close();
    // Said in a few words, with the file and the reason as the detail.
    q7::ShowMessage(q7::MsgType::Error, q7::MbOK,
                    QStringLiteral("Error al leer la plantilla del país %1.").arg(country), q7::ErrorCause(error));
    return;
  }

  SetCaption(QStringLiteral("q7 Inicialización - ") + country);
  BAnterior032->setEnabled(true);
  PControlModulos->setCurrentIndex(ModulePage);
}

void Tq7UpdateModuloForm::SayCountryFolder(QRadioButton *radio) {
  if (!IsInstallationRun() || !Description() || !Description()->deploysInstallation) return;
  if (PControlModulos->currentIndex() != q7::CountryPage()) return;
  const QString country = radio->text();
  const QString folder = q7::ResolveExistingPath(q7::CountrySourceFolder(QDir::currentPath(), country));
  if (QFileInfo(folder).isDir()) return;
  // The same words the summary uses when the save finds no folder.
  q7::ShowFieldNote(radio, QStringLiteral("Nada se instalará para %1: no existe la carpeta q7Folder/%1/").arg(country));
}

void Tq7UpdateModuloForm::ReturnToCountryPage() {
  PControlModulos->setCurrentIndex(q7::CountryPage());
  BAnterior032->setEnabled(false);
  SetCaption(QStringLiteral("q7 Inicialización"));
}

bool Tq7UpdateModuloForm::TemplateExists(const QString &folder, const QString &fileName) {
  return q7::TemplateExists(folder, fileName);
}
