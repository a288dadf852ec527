/*
 * Shared helpers for the modules' preparation and save steps. They cover line-break conversion,
 * month and period names, the Contabilidad reads, country templates, the fiscal-identity layout
 * and the table file lists. Each table-reading helper reopens its TableHandle through OpenTable
 * and guards it with CloseOnExit. An early return or an exception therefore closes the handle.
 * Helpers that hand the handle back open call Keep only after every read has succeeded.
 */
#include "store/moduledata/ModuleSettings.h"

#include "store/sqlite/BlobFields.h"
#include "store/moduledata/ModuleData.h"
#include "store/Paths.h"
#include "store/sqlite/TableHandle.h"
#include "store/sqlite/ValueKinds.h"

#include <QFileInfo>

namespace q7 {

namespace {

// Closes a handle when the step that opened it ends, unless told to keep it.
class CloseOnExit {
 public:
  // Holds a reference only, so the handle must outlive the guard; copying is deleted so that two
  // guards cannot close the same handle.
  explicit CloseOnExit(TableHandle &table) : m_table(table) {}
  ~CloseOnExit() {
    if (!m_keep) m_table.Close();
  }
  CloseOnExit(const CloseOnExit &) = delete;
  CloseOnExit &operator=(const CloseOnExit &) = delete;
  void Keep() { m_keep = true; }

 private:
  TableHandle &m_table;
  bool m_keep = false;
};

void OpenTable(TableHandle &table, const QString &folder, const QString &name) {
  // Closing first lets a handle still open on another table or folder be reused for this one.
  table.Close();
  table.SetFolder(folder);
  table.SetTableName(name);
  table.Open();
}

// The shared start of the LDatosEmpre caption in both the default and the template layouts.
const QString kDatosEmprePrefix = QStringLiteral("Introduzca los datos de la empresa: dirección postal, ");

}  // namespace

QString WithCrLf(const QString &text) {
  // Normalising first keeps an existing CR LF from becoming CR CR LF: "a\r\nb" becomes "a\nb" and
  // then "a\r\nb" again.
  QString lines = WithoutCrLf(text);
  lines.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return lines;
}

QString WithoutCrLf(const QString &text) {
  QString lines = text;
  // CR LF pairs are replaced before lone CRs; in the other order "\r\n" would turn into two line
  // breaks.
  lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  lines.replace(u'\r', u'\n');
  // The line and paragraph separators a text control may hold are line
  // breaks as well.
  lines.replace(QChar::LineSeparator, u'\n');
  lines.replace(QChar::ParagraphSeparator, u'\n');
  return lines;
}

QString MonthNames(int month) {
  static const char *const kNames[12] = {"Enero", "Febrero", "Marzo",      "Abril",   "Mayo",      "Junio",
                                         "Julio", "Agosto",  "Septiembre", "Octubre", "Noviembre", "Diciembre"};
  if (month < 1 || month > 12) return {};
  return QString::fromLatin1(kNames[month - 1]);
}

PeriodDescriptions BuildPeriodDescriptions(int endMonth) {
  if (endMonth < 1 || endMonth > 12)
    throw StoreError(QStringLiteral("Mes no válido para la descripción de periodos: ") + QString::number(endMonth));
  PeriodDescriptions descriptions;
  // Slot i is the month i places after endMonth, wrapping after December: for endMonth 3, slot 0
  // is "Marzo", slot 9 "Diciembre" and slot 10 "Enero".
  for (int i = 0; i < PeriodDescriptions::kSlots; ++i) descriptions.SetName(i, MonthNames((endMonth - 1 + i) % 12 + 1));
  return descriptions;
}

// ---------------------------------------------------------------------------
// Preparation

QString ReadAdministrativoDataFolder(TableHandle &companies) {
  CloseOnExit closer(companies);
  // An empty folder opens the company list in the working folder; the field is read from the
  // record the handle is on right after opening.
  OpenTable(companies, QString(), QString::fromLatin1(kCompanyListTable));
  // A blank FE_DIRDATOS throws from AdministrativoDataFolder, and the guard still closes the
  // handle.
  return AdministrativoDataFolder(companies.AsText(QStringLiteral("FE_DIRDATOS")));
}

bool PriceIndexTableExists(const QString &dataFolder) {
  // The name constant has no extension, so ".dat" is added here for the file test, while
  // OpenPriceIndexTable opens the table under the bare name.
  return TemplateExists(dataFolder, QString::fromLatin1(kPriceIndexTable) + QStringLiteral(".dat"));
}

bool OpenDemoCompany(TableHandle &company, const QString &dataFolder, PeriodsImage &periods) {
  CloseOnExit closer(company);
  OpenTable(company, dataFolder, QString::fromLatin1(kAccountingCompanyTable));
  // Without a "DEMO" record the guard closes the handle before false is returned.
  if (!company.FindKey(QString::fromLatin1(kDemoCompany))) return false;
  // The result of ReadBlobField is not checked here; the handle stays positioned on the "DEMO"
  // record.
  ReadBlobField(QStringLiteral("PERIODOS"), PeriodsImage::kSize, QStringLiteral("del ejercicio."), company,
                periods.data());
  // Keep comes after the blob read, so a throw during it still closes the handle.
  closer.Keep();
  return true;
}

void OpenPriceIndexTable(TableHandle &priceIndex, const QString &dataFolder) {
  CloseOnExit closer(priceIndex);
  OpenTable(priceIndex, dataFolder, QString::fromLatin1(kPriceIndexTable));
  closer.Keep();
}

// ---------------------------------------------------------------------------
// Country templates

bool TemplateExists(const QString &folder, const QString &fileName) {
  try {
    // An empty name is refused before any path work, and every exception from resolving the path
    // is caught and read as "not there".
    if (fileName.isEmpty()) return false;
    return QFileInfo(ResolveExistingPath(JoinFolderFile(folder, fileName))).isFile();
  } catch (...) {
    return false;
  }
}

AdminTemplate ReadAdministrativoTemplate(TableHandle &tablaDos, const QString &countryFolder) {
  CloseOnExit closer(tablaDos);
  OpenTable(tablaDos, countryFolder, QString::fromLatin1(kAdminSettingsTable));
  AdminTemplate values;
  values.identity1 = tablaDos.AsText(QStringLiteral("IDENTIDADFISCAL1"));
  values.identity2 = tablaDos.AsText(QStringLiteral("IDENTIDADFISCAL2"));
  return values;
}

bool ReadTemplatePeriods(TableHandle &tablaDos, const QString &countryFolder, PeriodsImage &periods) {
  CloseOnExit closer(tablaDos);
  OpenTable(tablaDos, countryFolder, QString::fromLatin1(kAccountingCompanyTable));
  if (!tablaDos.FindKey(QString::fromLatin1(kDemoCompany))) return false;
  // Reading into a temporary means that a failed read leaves the caller's periods as they were.
  PeriodsImage read;
  if (ReadBlobField(QStringLiteral("PERIODOS"), PeriodsImage::kSize, QStringLiteral("del ejercicio."), tablaDos,
                    read.data()))
    periods = read;
  // True means the record was found, even when its blob could not be read.
  return true;
}

IdentityLayout DefaultIdentityLayout() {
  IdentityLayout layout;
  layout.nitCaption = QStringLiteral("N.I.T");
  layout.rifCaption = QStringLiteral("R.I.F");
  layout.datosEmpreCaption = kDatosEmprePrefix + QStringLiteral("NIT, RIF, fax, e-mail, website entre   otros.");
  layout.rifRepresentanteCaption = QStringLiteral("R.I.F. Representante :");
  return layout;
}

// Example: identity1 "NIT" with identity2 empty gives a caption with "NIT, " before "fax, …",
// hides LRif and sets shape33Width to 0. With identity1 empty, shape32Width is 0 and the RIF moves
// to the first slot.
IdentityLayout TemplateIdentityLayout(const QString &identity1, const QString &identity2) {
  IdentityLayout layout;
  layout.datosEmpreCaption = kDatosEmprePrefix;

  layout.nitCaption = identity1;
  layout.nitVisible = !identity1.isEmpty();
  if (layout.nitVisible) {
    layout.datosEmpreCaption += identity1 + QStringLiteral(", ");
  } else {
    layout.shape32Width = 0;
    layout.rifInFirstSlot = true;
  }

  layout.rifCaption = identity2;
  layout.rifVisible = !identity2.isEmpty();
  if (layout.rifVisible)
    layout.datosEmpreCaption += identity2 + QStringLiteral(", ");
  else
    layout.shape33Width = 0;

  layout.datosEmpreCaption += QStringLiteral("fax, e-mail, website entre otros.");
  // Built from identity1 even when it is empty, which gives " Representante :".
  layout.rifRepresentanteCaption = identity1 + QStringLiteral(" Representante :");
  return layout;
}

// ---------------------------------------------------------------------------
// Table files of the saves

TableFiles AdministrativoFiles(const QString &dataFolder) {
  // The empty folder of the company list stands for the working folder; SaveTables replaces it
  // with workFolder when one is given.
  return {{QString::fromLatin1(kCompanyListTable), QString()}, {QString::fromLatin1(kAdminSettingsTable), dataFolder}};
}

TableFiles ConfigFiles(const QString &dataFolder) { return {{QString::fromLatin1(kConfigTable), dataFolder}}; }

}  // namespace q7
