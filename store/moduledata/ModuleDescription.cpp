/*
 * Keeps the five module descriptions in a fixed table and answers questions about them.
 * DescribeModule finds a description by number, and each description's methods switch on that
 * number to pick its data folder and the table files its save writes. Those file lists come from
 * helpers in ModuleSettings and PayrollPeriods. ParseCommandLine separates "--dry-run" from the
 * positional arguments.
 */
#include "store/moduledata/ModuleDescription.h"

#include "store/moduledata/AccountingRollover.h"
#include "store/moduledata/ModuleSettings.h"
#include "store/moduledata/PayrollPeriods.h"
#include "store/Paths.h"

#include <array>

namespace q7 {

namespace {

// Entries are in module-number order with pages 0 to 4; an empty tablesRead string means the
// preparation reads no listed table.
constexpr std::array<ModuleDescription, 5> kModules{{
    {{kAdministrativo, "Administrativo", 0, kAdminSettingsTable},
     "CabeceraAdministrativo",
     "sempresas.dat, ssistema.dat",
     true},
    {{kContabilidad, "Contabilidad", 1, kAccountingCompanyTable},
     "CabeceraContabilidad",
     "q7CEmpresas.dat, q7CIndPrec.dat",
     true},
    {{kNomina, "Nómina", 2, kPayrollTable}, "CabeceraNomina", "", true},
    {{kFood, "Alimentos && Bebidas", 3, kConfigTable}, "CabeceraAlimentoBebidas", "q7Config.dat", false},
    {{kHotel, "Hotelería", 4, kConfigTable}, "CabeceraHotel", "", false},
}};

}  // namespace

// A linear search over the static table, so the pointer returned stays valid for the whole run.
const ModuleDescription *DescribeModule(int number) {
  for (const ModuleDescription &module : kModules)
    if (module.row.number == number) return &module;
  return nullptr;
}

QStringList ModuleDescription::TablesRead() const {
  // SkipEmptyParts makes an empty tablesRead give an empty list rather than one empty name.
  return QString::fromUtf8(tablesRead).split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

QString ModuleDescription::DataFolder(const QString &feDirDatos) const {
  switch (row.number) {
    case kAdministrativo: return AdministrativoDataFolder(feDirDatos);
    case kContabilidad:
    case kNomina: return QString::fromUtf8(kDataSistemaFolder);
    case kFood: return QString::fromUtf8(kFoodFolder);
    case kHotel: return ProgramFolder() + QString::fromUtf8(kHotelSubfolder);
    default: break;
  }
  // Only a description whose number is none of the five cases reaches this throw; entries from
  // DescribeModule never do.
  throw StoreError(QStringLiteral("Número de módulo no válido: %1").arg(row.number));
}

TableFiles ModuleDescription::SaveTables(const QString &dataFolder, const QString &companyCode,
                                         const QString &workFolder) const {
  switch (row.number) {
    case kAdministrativo: {
      TableFiles files = AdministrativoFiles(dataFolder);
      // The code is upper-cased before the comparison, so "demo" or "Demo" also drops the company
      // list, whose name is matched without regard to case.
      if (companyCode.toUpper() == QLatin1String(kDemoCompany))
        std::erase_if(files, [](const TableFile &f) {
          return f.name.compare(QLatin1String(kCompanyListTable), Qt::CaseInsensitive) == 0;
        });
      // Only entries with an empty folder take workFolder: the company list always, and
      // "ssistema.dat" too when dataFolder itself was empty.
      if (!workFolder.isEmpty())
        for (TableFile &f : files)
          if (f.folder.isEmpty()) f.folder = workFolder;
      return files;
    }
    // Contabilidad and Nómina place their files from workFolder alone; dataFolder is not used for
    // them.
    case kContabilidad: return AccountingFiles(workFolder);
    case kNomina: return PayrollFiles(workFolder);
    case kFood:
    case kHotel: return ConfigFiles(dataFolder);
    default: break;
  }
  // An unknown module number gives no files to write.
  return {};
}

// The match is exact and case-sensitive; repeating the flag changes nothing, and the other
// arguments keep their relative order.
CommandLine ParseCommandLine(const QStringList &args) {
  CommandLine line;
  for (const QString &arg : args) {
    if (arg == QLatin1String("--dry-run"))
      line.dryRun = true;
    else
      line.positional << arg;
  }
  return line;
}

}  // namespace q7
