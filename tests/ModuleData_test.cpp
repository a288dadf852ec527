// The module table, the data-folder rules, the code bit sets and the paths
// they rest on.
#include "modules/Registry.h"
#include "store/moduledata/ModuleData.h"
#include "store/Paths.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/TableHandle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace q7;

// Each module number from 1 to 5 has a description with a wizard page and a settings table, plus a
// name. The names keep "&&" as a Qt caption writes a single ampersand. Modules 4 and 5 share the
// table name q7Config.dat.
TEST(ModuleData, ModuleRows) {
  struct Case {
    int number;
    const char *name;
    int page;
    const char *table;
  } cases[] = {
      {1, "Administrativo", 0, "ssistema.dat"}, {2, "Contabilidad", 1, "q7CEmpresas.dat"},
      {3, "Nómina", 2, "q7Nominas.dat"},        {4, "Alimentos && Bebidas", 3, "q7Config.dat"},
      {5, "Hotelería", 4, "q7Config.dat"},
  };
  for (const Case &c : cases) {
    const ModuleDescription *module = DescribeModule(c.number);
    ASSERT_NE(module, nullptr) << c.number;
    EXPECT_EQ(ModuleName(c.number), QString::fromUtf8(c.name)) << c.number;
    EXPECT_EQ(module->Page(), c.page) << c.number;
    EXPECT_EQ(module->SettingsTable(), QString::fromUtf8(c.table)) << c.number;
  }
  // The country page follows the modules' pages.
  EXPECT_EQ(CountryPage(), 5);
  // Numbers on either side of the range give no description and an empty name. Asking for their
  // data folder throws StoreError instead of forming a path.
  for (int bad : {0, 6, -1}) {
    EXPECT_EQ(DescribeModule(bad), nullptr);
    EXPECT_EQ(ModuleName(bad), QString());
    EXPECT_THROW(ModuleDataFolder(bad), StoreError);
  }
}

// Contabilidad and Nómina share DataSistema/, and Alimentos && Bebidas answers with a folder
// relative to the working folder.
TEST(ModuleData, DataFolders) {
  EXPECT_EQ(ModuleDataFolder(2), "DataSistema/");
  EXPECT_EQ(ModuleDataFolder(3), "DataSistema/");
  EXPECT_EQ(ModuleDataFolder(4), "EMPRE002/DATA/");
  // Hotelería's folder rests on the program folder. With one set for tests, "/opt/q7/bin" gives
  // "/opt/q7/bin/EMPRE003/DATA/". Setting it back to empty falls back to the application's own
  // folder, cleaned by QDir::cleanPath.
  SetProgramFolderForTests("/opt/q7/bin");
  EXPECT_EQ(ModuleDataFolder(5), "/opt/q7/bin/EMPRE003/DATA/");
  SetProgramFolderForTests({});
  EXPECT_EQ(ModuleDataFolder(5), QDir::cleanPath(QCoreApplication::applicationDirPath()) + "/EMPRE003/DATA/");
  // Country template folders sit under q7Folder/ with the country name as given.
  EXPECT_EQ(CountryFolder("Venezuela"), "q7Folder/Venezuela/");
}

// Administrativo takes its folder from the company's data-folder text. Backslashes become slashes
// and one slash is always appended, even after a trailing one, so "EMPRE001\DATA\" ends in "//".
TEST(ModuleData, AdministrativoFolderAppendsASeparator) {
  struct Case {
    const char *dirDatos;
    const char *folder;
  } cases[] = {
      {"EMPRE001\\DATA", "EMPRE001/DATA/"},
      {"EMPRE001\\DATA\\", "EMPRE001/DATA//"},
      {"/srv/q7/datos", "/srv/q7/datos/"},
  };
  for (const Case &c : cases) EXPECT_EQ(ModuleDataFolder(1, c.dirDatos), c.folder) << c.dirDatos;
  // An empty folder would be the root of the file system: refused.
  EXPECT_THROW(ModuleDataFolder(1, ""), StoreError);
  // Text made only of blanks is refused too, here straight through AdministrativoDataFolder.
  EXPECT_THROW(AdministrativoDataFolder("   "), StoreError);
}

// The real folder is EMPRE001/DATA. The handle is given "empre001/DATA//" from a lowercase,
// doubled-separator text, and Open must still find ssistema.dat. The test works inside a temporary
// current folder and restores the old one at the end.
TEST(ModuleData, DoubledSeparatorStillAddressesTheFolder) {
  QTemporaryDir dir;
  const QString old = QDir::currentPath();
  QDir::setCurrent(dir.path());
  QDir().mkpath("EMPRE001/DATA");
  // The empty file is made first, then Connection creates the settings table in it.
  QFile("EMPRE001/DATA/ssistema.dat").open(QIODevice::WriteOnly);
  Connection("EMPRE001/DATA/ssistema.dat").Exec("CREATE TABLE ssistema (IMPUESTO1 TEXT);");
  TableHandle t;
  t.SetFolder(ModuleDataFolder(1, "empre001\\DATA\\"));
  t.SetTableName(DescribeModule(kAdministrativo)->SettingsTable());
  EXPECT_NO_THROW(t.Open());
  t.Close();
  QDir::setCurrent(old);
}

// Food lists 9 entries and Hotel 10, and every entry's value is exactly the one bit it names.
TEST(ModuleData, CodeBitSets) {
  ASSERT_EQ(FoodCodeBits().size(), 9u);
  ASSERT_EQ(HotelCodeBits().size(), 10u);
  for (const auto &bits : {FoodCodeBits(), HotelCodeBits()})
    for (const CodeBit &b : bits) EXPECT_EQ(b.value, 1u << b.bit) << b.caption;
  EXPECT_EQ(FoodCodeBits()[2].row, 5);
  EXPECT_STREQ(FoodCodeBits()[2].caption, "Áreas de P&reparación");
  EXPECT_STREQ(HotelCodeBits()[8].caption, "Empleados :");
  // FindCodeBit looks an entry up by bit number. Bit 20 is Hotel entry 8, and bit 21 is in no
  // entry, giving nullptr.
  EXPECT_EQ(FindCodeBit(HotelCodeBits(), 20), &HotelCodeBits()[8]);
  EXPECT_EQ(FindCodeBit(HotelCodeBits(), 21), nullptr);
  EXPECT_EQ(HotelCodeBits()[9].value, 0x00080000u);

  // The states are indexed like FoodCodeBits. Only entries 0 and 8 are checked, so only their two
  // values are ORed together.
  QList<bool> states(9, false);
  states[0] = states[8] = true;  // Familias, Configuración de Menús
  EXPECT_EQ(ComposeBitSet(FoodCodeBits(), states), 0x40400000);
  // Checking all ten Hotel boxes ORs every Hotel value. An empty state list composes to 0, so
  // absent states count as unchecked.
  EXPECT_EQ(ComposeBitSet(HotelCodeBits(), QList<bool>(10, true)), 0x7F980000);
  EXPECT_EQ(ComposeBitSet(FoodCodeBits(), {}), 0);

  // Reading ignores bits that are not listed; writing rebuilds from the boxes alone.
  const std::int32_t stored = static_cast<std::int32_t>(0x80000001u | 0x40000000u);
  QList<bool> read;
  for (const CodeBit &b : FoodCodeBits()) read << BitIsSet(stored, b);
  EXPECT_EQ(read.count(true), 1);
  EXPECT_EQ(ComposeBitSet(FoodCodeBits(), read), 0x40000000);
}

// NormalizeSeparators only turns backslashes into slashes and keeps doubled ones. AbsoluteFolder
// puts the current folder before a relative text, collapses doubled slashes and ends with one
// slash; empty text gives the current folder itself.
TEST(Paths, FolderTexts) {
  EXPECT_EQ(NormalizeSeparators("a\\b/c\\\\"), "a/b/c//");
  EXPECT_EQ(AbsoluteFolder(""), QDir::currentPath() + "/");
  EXPECT_EQ(AbsoluteFolder("DataDemo\\DATA\\"), QDir::currentPath() + "/DataDemo/DATA/");
  EXPECT_EQ(AbsoluteFolder("/x//y/"), "/x/y/");
  EXPECT_EQ(JoinFolderFile("/x/", "q7Folder\\Install.txt"), "/x/q7Folder/Install.txt");
}

// Each part of the path is matched without regard to letter case against what exists, and
// backslashes are normalized on the way.
TEST(Paths, ResolveExistingPathIgnoresLetterCase) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath("q7Folder/Venezuela");
  QFile(dir.filePath("q7Folder/Venezuela/CUENTAS.DAT")).open(QIODevice::WriteOnly);
  const QString root = dir.path();
  EXPECT_EQ(ResolveExistingPath(root + "/Q7FOLDER\\venezuela/cuentas.dat"), root + "/q7Folder/Venezuela/CUENTAS.DAT");
  // Nothing matches: the path as formed.
  EXPECT_EQ(ResolveExistingPath(root + "/q7folder/Chile/x.dat"), root + "/q7Folder/Chile/x.dat");
  // The exact spelling wins when both exist.
  QFile(dir.filePath("q7Folder/Venezuela/cuentas.dat")).open(QIODevice::WriteOnly);
  // Two files now differ only in case, and the one spelled exactly as asked is returned.
  EXPECT_EQ(ResolveExistingPath(root + "/q7Folder/Venezuela/cuentas.dat"), root + "/q7Folder/Venezuela/cuentas.dat");
}
