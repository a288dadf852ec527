// The module registry and its field rows: the rules every row keeps (once,
// on a page of its module, its column in its table), and the rows against
// the window built from them (a control for every row, a row for every entry
// control).
#include "controls/MemoTarvo.h"
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/Registry.h"
#include "resources/DataModuleMenus.h"
#include "store/Paths.h"
#include "store/moduledata/ModuleSettings.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/TableHandle.h"
#include "support/MessageRecorder.h"
#include "tools/SampleData.h"
#include "wizard/q7UpdateModulo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace q7;

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The rules every row keeps, so that a row added needs no edit here: a field
// is listed once, in one module, on one of its pages; a field the save keeps
// names its table, and a bit of a bit set its bit; and every row's column is
// a column of its table as the sample working folder lays it out, in the
// files the module's save writes.
TEST(Registry, EveryRowNamesAColumnOfItsTableInTheSampleFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString previous = QDir::currentPath();
  q7sample::LayOutSampleData(dir.path() + QStringLiteral("/work"), dir.path() + QStringLiteral("/program"));
  QDir::setCurrent(dir.path() + QStringLiteral("/work"));
  SetProgramFolderForTests(dir.path() + QStringLiteral("/program/"));

  for (const ModuleDescription *module : Modules()) {
    SCOPED_TRACE(module->Name().toStdString());
    TableHandle companies;
    const QString dataFolder =
        module->Number() == kAdministrativo ? ReadAdministrativoDataFolder(companies) : module->DataFolder();
    const TableFiles files = module->WrittenTables(dataFolder, QStringLiteral("001"));
    for (const FieldRow &row : module->fields) {
      SCOPED_TRACE(row.name.toStdString());
      EXPECT_EQ(row.module, module->Number());
      EXPECT_LT(row.page, module->pageCount);
      EXPECT_EQ(FindField(row.name), &row) << "two rows";
      if (row.value != ValueKind::None) {
        EXPECT_FALSE(row.table.isEmpty());
      }
      if (row.value == ValueKind::Bit) {
        EXPECT_GE(row.bit, 0);
      }
      if (row.table.isEmpty() || row.column.isEmpty()) continue;
      const TableFile *file = nullptr;
      for (const TableFile &f : files)
        if (f.name.compare(row.table, Qt::CaseInsensitive) == 0) file = &f;
      ASSERT_NE(file, nullptr) << row.table.toStdString() << " is not among the files the save writes";
      Connection db(file->Path());
      Statement columns(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
      columns.BindText(1, QFileInfo(file->name).completeBaseName());
      QStringList names;
      while (columns.Step()) names << columns.ColumnText(0);
      EXPECT_TRUE(names.contains(row.column, Qt::CaseInsensitive))
          << row.column.toStdString() << " is not a column of " << file->Path().toStdString();
    }
  }
  QDir::setCurrent(previous);
  SetProgramFolderForTests({});
}

TEST(Registry, ModulesByNumber) {
  const struct {
    int number;
    const char *name;
    int page, pages;
  } cases[] = {
      {1, "Administrativo", 0, 5},       {2, "Contabilidad", 1, 2}, {3, "Nómina", 2, 1},
      {4, "Alimentos && Bebidas", 3, 2}, {5, "Hotelería", 4, 2},
  };
  ASSERT_EQ(Modules().size(), std::size(cases));
  for (const auto &c : cases) {
    const ModuleDescription *module = DescribeModule(c.number);
    ASSERT_NE(module, nullptr) << c.number;
    EXPECT_EQ(module->Name(), S(c.name));
    EXPECT_EQ(module->Page(), c.page);
    EXPECT_EQ(module->pageCount, c.pages);
  }
  for (int bad : {0, 6, -1}) EXPECT_EQ(DescribeModule(bad), nullptr) << bad;
}

// The window is built from the rows: each row has its control, of its kind,
// with its caption where the control shows one, and every entry control on a
// module's pages has a row (a field added to the pages without one would be
// neither loaded, saved nor answered).
TEST(Registry, TheWindowHasAControlForEveryRowAndARowForEveryField) {
  q7::ResetProgramEnd();
  TMenuDataModule menus;
  q7test::MessageRecorder messages;
  for (const ModuleDescription *module : Modules()) {
    // Each module's window holds its own pages.
    auto form = std::make_unique<Tq7UpdateModuloForm>(Tq7UpdateModuloForm::Layout{module->Number(), false});
    for (const FieldRow &row : module->fields) {
      SCOPED_TRACE(row.name.toStdString());
      QWidget *control = form->FieldOf(row);
      ASSERT_NE(control, nullptr);
      switch (row.kind) {
        case ControlKind::Text: EXPECT_NE(qobject_cast<TTarvoEdit *>(control), nullptr); break;
        case ControlKind::Memo: EXPECT_NE(qobject_cast<TMemoTarvo *>(control), nullptr); break;
        case ControlKind::Date: EXPECT_NE(qobject_cast<TTarvoDateEdit *>(control), nullptr); break;
        case ControlKind::Number: EXPECT_NE(qobject_cast<TTarvoNumberEdit *>(control), nullptr); break;
        case ControlKind::Check:
          ASSERT_NE(qobject_cast<QCheckBox *>(control), nullptr);
          EXPECT_EQ(static_cast<QCheckBox *>(control)->text(), row.caption);
          EXPECT_EQ(static_cast<QCheckBox *>(control)->isChecked(), row.on);
          break;
        case ControlKind::List: EXPECT_NE(qobject_cast<QComboBox *>(control), nullptr); break;
      }
      // On the module's own page, inner page as the row says.
      auto *pages = form->findChild<QTabWidget *>(QLatin1String(module->innerPages));
      ASSERT_NE(pages, nullptr);
      EXPECT_TRUE(pages->widget(row.page)->isAncestorOf(control));
    }
    for (const QWidget *control : form->PControlModulos->widget(module->Page())->findChildren<QWidget *>()) {
      const bool entry = qobject_cast<const QLineEdit *>(control) || qobject_cast<const TMemoTarvo *>(control) ||
                         qobject_cast<const QCheckBox *>(control) || qobject_cast<const QComboBox *>(control);
      if (!entry || control->objectName().isEmpty() || !control->parentWidget() ||
          qobject_cast<const QComboBox *>(control->parentWidget()))
        continue;
      EXPECT_NE(module->Field(control->objectName()), nullptr) << control->objectName().toStdString() << " has no row";
    }
  }
  q7::ResetProgramEnd();
}

}  // namespace
