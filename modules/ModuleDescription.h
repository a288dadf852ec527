#pragma once
// One description per module of the suite, each in its own file
// (modules/Administrativo.cpp, ...), listed in modules/Registry.cpp: its
// number, name and page, its inner pages, its field rows, the tables its
// preparation reads, its data folder and settings table, whether its save
// deploys the installation files, and the table files its save may write
// given the company and the data folder. The command line picks one
// description; the window, the preparation, the save, the restore point
// before it, the answers and the preview all take what they need from it.
#include "modules/FieldRow.h"
#include "modules/ModuleSave.h"
#include "store/moduledata/ModuleData.h"
#include "store/moduledata/YearMove.h"
#include "store/history/SaveTransaction.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace q7 {

struct ModuleDescription {
  int number;                 // as given on the command line
  const char *name;           // UTF-8; "Alimentos && Bebidas" keeps "&&"
  const char *settingsTable;  // the table its settings are kept in
  const char *headerPicture;  // control name of the header picture
  unsigned headerColour;      // the colour of its header's band, 0xRRGGBB
  bool headerShown;           // its header picture shows before a module is prepared
  const char *outerPage;      // control name of its page in the outer page control
  const char *innerPages;     // control name of its inner page control
  int pageCount;              // inner pages
  const char *tablesRead;     // the tables its preparation reads, ", "-separated
  bool deploysInstallation;   // an installation run deploys the country's files before this save
  // The inner page that edits the price-index years, or -1.
  int priceIndexPage;
  // The module's fields, in tab order page by page.
  std::vector<FieldRow> fields;
  // The data folder: feDirDatos is the Administrativo company's FE_DIRDATOS.
  QString (*dataFolderOf)(const QString &feDirDatos);
  // The table files the save may write (see WrittenTables).
  TableFiles (*saveTablesOf)(const QString &dataFolder, const QString &companyCode, const QString &workFolder);
  // Writes the module's tables from the request, in one transaction.
  ModuleSaveOutput (*save)(const ModuleSaveInput &request) = nullptr;
  // The move from the year in the tables to `year` (modules with a Year
  // field); null for the others.
  YearMove (*yearMove)(const TableFiles &files, int year) = nullptr;
  // The label beside the year field that shows the year in the tables, and
  // its caption ("Ejercicio actual: ").
  const char *storedYearLabel = nullptr;
  const char *storedYearCaption = nullptr;
  // The titles of its inner pages, in order, where the window lays the
  // pages out from the field rows (a module without pages of its own in the
  // window): each page is one box with this title around its fields.
  QStringList pageTitles{};
  // The values its fields show when prepared, read from its tables in the
  // data folder (see StoredRecordFields); null: the pages start as built.
  // What it throws ends the preparation with its cause.
  FieldValues (*storedValues)(const QString &dataFolder) = nullptr;
  // The values a country's template gives its fields in an installation run,
  // from the country's folder; null: a country changes nothing. What it
  // throws is reported and the country page stays.
  FieldValues (*countryValues)(const QString &countryFolder, const QString &dataFolder) = nullptr;

  int Number() const { return number; }
  QString Name() const { return QString::fromUtf8(name); }
  // Its page in the window's outer page control: the modules' pages come in
  // the order of the registry, the country page after them (CountryPage).
  int Page() const;
  QString SettingsTable() const { return QString::fromUtf8(settingsTable); }
  QStringList TablesRead() const;

  // The folder of the module's tables. Throws StoreError for an empty
  // FE_DIRDATOS.
  QString DataFolder(const QString &feDirDatos = {}) const { return dataFolderOf(feDirDatos); }

  // The table files the save may write under workFolder ("" = the working
  // folder), with the data folder the preparation fixed.
  TableFiles WrittenTables(const QString &dataFolderPath, const QString &companyCode,
                           const QString &workFolder = {}) const {
    return saveTablesOf(dataFolderPath, companyCode, workFolder);
  }

  // The row of a field by its name; nullptr when the module has none.
  const FieldRow *Field(const QString &name) const;
  // The module's first field with a rule; nullptr when none.
  const FieldRow *FieldWith(FieldRule rule) const;
  // The fields of one inner page, in tab order.
  std::vector<const FieldRow *> PageFields(int page) const;
};

}  // namespace q7
