#pragma once
// The module data model: the folders and table file names the modules keep
// their settings in, and the bit sets FCO_AUTOCODE / FCO_AUTOFILL.
// Folders are written with "/" and end in "/"; relative ones are resolved
// against the working folder when a table is opened (store/Paths.h).
#include <QString>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <span>

namespace q7 {

// Module numbers, as given on the command line. Each module's description
// (modules/) says its name, page and settings table.
enum ModuleNumber : int {
  kAdministrativo = 1,
  kContabilidad = 2,
  kNomina = 3,
  kFood = 4,
  kHotel = 5,
};

// Folders.
inline constexpr const char *kDataSistemaFolder = "DataSistema/";
inline constexpr const char *kDataDemoFolder = "DataDemo/DATA/";
inline constexpr const char *kFoodFolder = "EMPRE002/DATA/";
inline constexpr const char *kHotelSubfolder = "EMPRE003/DATA/";  // under ProgramFolder() (store/Paths.h)
inline constexpr const char *kCountryRootFolder = "q7Folder/";

// Table files.
inline constexpr const char *kCompanyListTable = "sempresas.dat";
inline constexpr const char *kAdminSettingsTable = "ssistema.dat";
inline constexpr const char *kAccountingCompanyTable = "q7CEmpresas.dat";
inline constexpr const char *kPriceIndexTable = "q7CIndPrec";  // opened under this name
inline constexpr const char *kFixedAssetTable = "q7CActivos.dat";
inline constexpr const char *kPayrollTable = "q7Nominas.dat";
inline constexpr const char *kConfigTable = "q7Config.dat";
inline constexpr const char *kDemoCompany = "DEMO";

// "q7Folder/" + country + "/".
QString CountryFolder(const QString &country);

// The Administrativo data folder: FE_DIRDATOS (either separator) with "/"
// always appended, so a text already ending in a separator gives a doubled
// one, which still addresses the same folder. An empty or blank FE_DIRDATOS
// would give "/", the root of the file system: that is refused with a
// StoreError instead of silently reading or writing there.
QString AdministrativoDataFolder(const QString &feDirDatos);

// One bit of FCO_AUTOCODE / FCO_AUTOFILL: the kind of record it stands for
// and its place among the module's check states (the boxes that show it are
// the module's field rows with this bit).
struct CodeBit {
  int bit;
  std::uint32_t value;  // 1u << bit
  const char *caption;  // UTF-8 caption of the kind of record
  int row;              // 1-based: its state is at index row - 1 (Alimentos && Bebidas:
                        // the row of the code page)
};

// Alimentos && Bebidas: nine rows (bits 30 to 22).
std::span<const CodeBit> FoodCodeBits();
// Hotelería: ten rows (bits 30 to 23, 20, 19).
std::span<const CodeBit> HotelCodeBits();
// The entry of a bit among bits; nullptr when none has it.
const CodeBit *FindCodeBit(std::span<const CodeBit> bits, int bit);

// Builds a bit set from the check states, in the order of the list (states
// shorter than the list count as off). Bits not in the list are 0.
std::int32_t ComposeBitSet(std::span<const CodeBit> bits, const QList<bool> &states);
// The state of one listed bit; other bits are ignored.
bool BitIsSet(std::int32_t bitSet, const CodeBit &bit);

}  // namespace q7
