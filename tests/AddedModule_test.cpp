// A module added by its description alone: this file describes a sixth
// module ("Inventario", its rows, its table, its stored and country values,
// its save through the record helpers) and registers it, as one row in the
// registry would. The window builds its header and pages, prepares it,
// takes its country's values and saves it with no line of its own; the
// other modules' windows are untouched by it.
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/RecordFields.h"
#include "modules/Registry.h"
#include "store/moduledata/ModuleData.h"
#include "store/StoreError.h"
#include "support/WizardFixture.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace q7;

// Builds a QString from a UTF-8 literal, so the accented captions compare correctly.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

const QString kTable = QStringLiteral("q7Inventario.dat");
// kTable is the table name as the rows give it. kFile is its path under the working folder, as the
// fixture's SQL helpers take it.
const QString kFile = QStringLiteral("DataSistema/q7Inventario.dat");

// Six fields, all of module 6, split three and three over its two pages. The stock accepts whole
// numbers up to 99999. The margin accepts up to 100 with at most two decimals, as a percent. The
// check box stands for bit 2 of FIN_OPCIONES.
std::vector<FieldRow> Rows() {
  NumberLimits stock;
  stock.whole = true;
  stock.max = 99999;
  NumberLimits margin;
  margin.max = 100;
  margin.decimals = 2;
  margin.percent = true;
  const QString t = kTable;
  return {
      {.name = "EAlmacen",
       .module = 6,
       .page = 0,
       .kind = ControlKind::Text,
       .caption = S("Almacén :"),
       .hint = S("Indique el almacén principal"),
       .table = t,
       .column = "FIN_ALMACEN",
       .value = ValueKind::Text},
      {.name = "EStockMinimo",
       .module = 6,
       .page = 0,
       .kind = ControlKind::Number,
       .limits = stock,
       .caption = S("Existencia mínima :"),
       .table = t,
       .column = "FIN_MINIMO",
       .value = ValueKind::Integer},
      {.name = "EMargen",
       .module = 6,
       .page = 0,
       .kind = ControlKind::Number,
       .limits = margin,
       .caption = S("Margen :"),
       .table = t,
       .column = "FIN_MARGEN",
       .value = ValueKind::Currency},
      {.name = "EFechaInventario",
       .module = 6,
       .page = 1,
       .kind = ControlKind::Date,
       .caption = S("Último inventario :"),
       .table = t,
       .column = "FIN_FECHA",
       .value = ValueKind::Date},
      {.name = "CBCosteo",
       .module = 6,
       .page = 1,
       .kind = ControlKind::List,
       .caption = S("Costeo :"),
       .table = t,
       .column = "FIN_COSTEO",
       .value = ValueKind::Item,
       .items = {S("Promedio"), S("Último costo"), S("Primero en entrar")}},
      {.name = "CheckLotes",
       .module = 6,
       .page = 1,
       .kind = ControlKind::Check,
       .caption = S("Lotes :"),
       .table = t,
       .column = "FIN_OPCIONES",
       .value = ValueKind::Bit,
       .bit = 2},
  };
}

// Ignores its argument and always gives the current folder joined with kDataSistemaFolder.
QString DataFolder(const QString &) { return QDir::currentPath() + u'/' + QString::fromUtf8(kDataSistemaFolder); }

// The save writes only this module's table, in the data folder; the other two arguments are not
// used.
TableFiles WrittenTables(const QString &dataFolder, const QString &, const QString &) { return {{kTable, dataFolder}}; }

// Declared ahead because Stored and Save, below, need the description before it is defined.
const ModuleDescription &InventoryModule();

FieldValues Stored(const QString &dataFolder) { return StoredRecordFields(InventoryModule().fields, dataFolder); }

// The country's name as the warehouse: shows which folder it was given.
FieldValues FromCountry(const QString &countryFolder, const QString &) {
  // cleanPath drops a trailing slash, so fileName gives the last folder's name. A path ending in
  // "/Colombia/" gives "Colombia".
  return {{QStringLiteral("EAlmacen"), QFileInfo(QDir::cleanPath(countryFolder)).fileName()}};
}

ModuleSaveOutput Save(const ModuleSaveInput &request) { return WriteRecordFields(InventoryModule().fields, request); }

const ModuleDescription &InventoryModule() {
  // A function-local static, built on the first call and shared by every later one. pageCount
  // matches the two entries of pageTitles.
  static const ModuleDescription module{
      .number = 6,
      .name = "Inventario",
      .settingsTable = "q7Inventario.dat",
      .headerPicture = "CabeceraInventario",
      .headerColour = 0x3c6e8a,
      .headerShown = true,
      .outerPage = "TabSInventario",
      .innerPages = "PageControlInventario",
      .pageCount = 2,
      .tablesRead = "q7Inventario.dat",
      .deploysInstallation = false,
      .priceIndexPage = -1,
      .fields = Rows(),
      .dataFolderOf = DataFolder,
      .saveTablesOf = WrittenTables,
      .save = Save,
      .pageTitles = {S("Existencias"), S("Costeo y lotes")},
      .storedValues = Stored,
      .countryValues = FromCountry,
  };
  return module;
}

// Registered once, before any window of this program is built.
const bool kRegistered = [] {
  // Runs during static initialisation, through the immediately called lambda. The module is
  // therefore in the registry before any test builds a window.
  RegisterModule(InventoryModule());
  return true;
}();

class AddedModuleTest : public q7test::WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(work + u'/' + kFile).open(QIODevice::WriteOnly);  // an empty file is an empty database
    Sql(kFile,
        "CREATE TABLE q7Inventario (FIN_CODIGO TEXT PRIMARY KEY, FIN_ALMACEN TEXT, FIN_MINIMO INTEGER, "
        "FIN_MARGEN CURRENCY, FIN_FECHA DATE, FIN_COSTEO INTEGER, FIN_OPCIONES INTEGER)");
    // A currency is kept in ten-thousandths; bits 0 and 5 belong to no field
    // and the save keeps them.
    Sql(kFile, "INSERT INTO q7Inventario VALUES ('A', 'Central', 12, 75000, '2024-01-31', 1, 33)");
  }
  // Reads one column of the table's only row, "A".
  QString Stored(const char *column) const { return Text(kFile, S("SELECT ") + S(column) + S(" FROM q7Inventario")); }
  // Finds the label whose buddy is the field; nullptr when no label has it.
  QLabel *LabelOf(QWidget *field) const {
    for (QLabel *label : form->findChildren<QLabel *>())
      if (label->buddy() == field) return label;
    return nullptr;
  }
};

TEST_F(AddedModuleTest, TheWindowBuildsPreparesAndSavesItFromItsDescription) {
  Open({"6"});
  // On failure, the message shows the texts of every message the window raised.
  ASSERT_FALSE(ProgramEndRequested()) << messages.Texts().join(u'|').toStdString();
  ShowActive();

  // Its header, its page after the other modules' and before the country page.
  auto *header = form->findChild<QLabel *>(QStringLiteral("CabeceraInventario"));
  ASSERT_NE(header, nullptr);
  EXPECT_TRUE(header->isVisible());
  // Module 6's page comes at index 5, after the other modules' pages, and the country page follows
  // at 6.
  EXPECT_EQ(form->PControlModulos->currentIndex(), 5);
  EXPECT_EQ(CountryPage(), 6);
  auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControlInventario"));
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->count(), 2);
  EXPECT_EQ(pages->widget(1)->findChild<QGroupBox *>()->title(), S("Costeo y lotes"));

  // Every field labelled by its caption, showing the stored value.
  auto *warehouse = form->Field<TTarvoEdit>(QStringLiteral("EAlmacen"));
  auto *stock = form->Field<TTarvoNumberEdit>(QStringLiteral("EStockMinimo"));
  auto *date = form->Field<TTarvoDateEdit>(QStringLiteral("EFechaInventario"));
  auto *costing = form->Field<QComboBox>(QStringLiteral("CBCosteo"));
  auto *lots = form->Field<QCheckBox>(QStringLiteral("CheckLotes"));
  ASSERT_TRUE(warehouse && stock && date && costing && lots);
  ASSERT_NE(LabelOf(warehouse), nullptr);
  EXPECT_EQ(LabelOf(warehouse)->text(), S("Almacén :"));
  EXPECT_EQ(warehouse->text(), S("Central"));
  EXPECT_EQ(stock->AsInteger(), 12);
  // FIN_MARGEN is stored as 75000 ten-thousandths, and 75000 / 10000 gives 7.5.
  EXPECT_DOUBLE_EQ(form->Field<TTarvoNumberEdit>(QStringLiteral("EMargen"))->AsFloat(), 7.5);
  EXPECT_EQ(date->DateAsQDate(), QDate(2024, 1, 31));
  // A stored FIN_COSTEO of 1 selects the second item, "Último costo".
  EXPECT_EQ(costing->currentIndex(), 1);
  // A stored 33 is 32 + 1, so bits 5 and 0 are set and bit 2 is clear; the box starts unchecked.
  EXPECT_FALSE(lots->isChecked());
  EXPECT_EQ(QApplication::focusWidget(), warehouse);
  EXPECT_EQ(Buttons(), "aSf");

  // Typed as a person types: over the selected text, Tab to the next field.
  QTest::keyClick(warehouse, Qt::Key_End);
  QTest::keyClicks(warehouse, S(" Norte"));
  QTest::keyClick(warehouse, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), stock);
  // Selecting all lets "40" replace the stored 12.
  stock->selectAll();
  QTest::keyClicks(stock, QStringLiteral("40"));
  QTest::keyClick(stock, Qt::Key_Tab);
  form->BSiguiente033->click();
  EXPECT_EQ(pages->currentIndex(), 1);
  EXPECT_EQ(Buttons(), "AsF");
  lots->setFocus();
  QTest::keyClick(lots, Qt::Key_Space);
  ASSERT_TRUE(lots->isChecked());
  form->BGrabar001->click();

  ASSERT_FALSE(form->PanelFinal->isHidden()) << messages.Texts().join(u'|').toStdString();
  EXPECT_TRUE(form->LMensaje->text().endsWith(S("Módulo Inventario.")));
  EXPECT_EQ(Stored("FIN_ALMACEN"), S("Central Norte"));
  EXPECT_EQ(Stored("FIN_MINIMO"), QStringLiteral("40"));
  EXPECT_EQ(Stored("FIN_FECHA"), QStringLiteral("2024-01-31"));
  EXPECT_EQ(Stored("FIN_COSTEO"), QStringLiteral("1"));
  // 33 with bit 2 (value 4) set gives 37.
  EXPECT_EQ(Stored("FIN_OPCIONES"), QStringLiteral("37"));  // bit 2 set, bits 0 and 5 kept
  // The summary names what changed, and only that.
  const QStringList lines = form->LastSummary.Lines();
  // Three fields changed (warehouse, stock, lots), so three lines. The unchanged date, costing and
  // margin give none.
  EXPECT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
  EXPECT_TRUE(lines.join(u'\n').contains(S("Almacén: «Central» → «Central Norte»"))) << lines.join(u'|').toStdString();
}

TEST_F(AddedModuleTest, AnInstallationRunGivesItTheCountrysValues) {
  // The "INT" argument makes this an installation run, which opens on the country page.
  Open({"6", "INT"});
  ASSERT_FALSE(ProgramEndRequested());
  EXPECT_EQ(form->PControlModulos->currentIndex(), CountryPage());
  for (QRadioButton *radio : form->RadioBP)
    if (radio->text() == S("Colombia")) radio->setChecked(true);
  form->BSiguiente033->click();
  EXPECT_EQ(form->PControlModulos->currentIndex(), 5);
  // FromCountry names the warehouse after the chosen country's folder.
  EXPECT_EQ(form->Field<TTarvoEdit>(QStringLiteral("EAlmacen"))->text(), S("Colombia"));
}

TEST_F(AddedModuleTest, ATableItCannotReadEndsThePreparationNamingIt) {
  // With the table file gone, preparation fails. It ends the program with ExitFailed and a single
  // message whose cause names the file.
  QFile::remove(work + u'/' + kFile);
  Open({"6"});
  EXPECT_TRUE(ProgramEndRequested());
  EXPECT_EQ(ProgramEndStatus(), ExitFailed);
  ASSERT_EQ(messages.Messages().size(), 1);
  EXPECT_EQ(messages.Messages()[0].text, S("Error al inicializar la aplicación."));
  EXPECT_TRUE(messages.Messages()[0].cause.contains(kFile)) << messages.Messages()[0].cause.toStdString();
}

TEST(AddedModuleRegistry, ANumberAlreadyRegisteredIsRefused) {
  // Module 6 is already registered, so its copy is refused. Number 4 is refused as well, and the
  // registry keeps its six modules.
  ModuleDescription copy = InventoryModule();
  EXPECT_THROW(RegisterModule(copy), StoreError);
  copy.number = 4;
  EXPECT_THROW(RegisterModule(copy), StoreError);
  EXPECT_EQ(Modules().size(), 6u);
  EXPECT_EQ(ModuleName(6), S("Inventario"));
}

}  // namespace
