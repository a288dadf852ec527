#pragma once
// One description per module of the suite: its number, name and page, the
// tables its preparation reads, its data folder and settings table, whether
// its save deploys the installation files, and the table files its save may
// write given the company and the data folder. The command line picks one
// description; the preparation, the save, the restore point before it and
// the preview all take what they need from it. (The window's part, its
// preparation and save steps, is kept beside it in the wizard.)
#include "store/moduledata/ModuleData.h"
#include "store/history/SaveTransaction.h"

#include <QString>
#include <QStringList>

namespace q7 {

struct ModuleDescription {
  ModuleRow row;              // number, name ("Alimentos && Bebidas" keeps "&&"), page, settings table
  const char *headerPicture;  // control name of the header picture
  const char *tablesRead;     // the tables its preparation reads, ", "-separated
  bool deploysInstallation;   // an installation run deploys the country's files before this save

  int Number() const { return row.number; }
  QString Name() const { return QString::fromUtf8(row.name); }
  int Page() const { return row.page; }
  QString SettingsTable() const { return QString::fromUtf8(row.settingsTable); }
  QStringList TablesRead() const;

  // DataFolder: feDirDatos is the Administrativo company's FE_DIRDATOS (its
  // data folder); the hotel's folder lies beside the program. Throws
  // StoreError for an empty FE_DIRDATOS.
  QString DataFolder(const QString &feDirDatos = {}) const;

  // The table files the save may write under workFolder ("" = the working
  // folder), with the data folder the preparation fixed. The demonstration
  // company's Administrativo save leaves the company list alone.
  TableFiles SaveTables(const QString &dataFolder, const QString &companyCode,
                        const QString &workFolder = {}) const;
};

// The description of a module number; nullptr outside 1 to 5.
const ModuleDescription *DescribeModule(int number);

// The program's arguments: "--dry-run" anywhere asks for a preview and is
// taken out; the rest keep their positions (module, company, "LOG").
struct CommandLine {
  QStringList positional;
  bool dryRun = false;
};
CommandLine ParseCommandLine(const QStringList &args);

}  // namespace q7
