// The field rows as the modules' one way to their tables. Every row with a
// column, of every module, makes the round trip: a distinctive value of its
// kind, saved by the module's save, read back from its column with SQL and
// prepared again. A row that is shown but never saved, or saved into another
// column, fails here. And the preview of a save says what the save then
// writes, line for line, on a table of cases.
#include "modules/RecordFields.h"
#include "modules/Registry.h"
#include "modules/SaveRun.h"
#include "store/Paths.h"
#include "store/history/SavePreview.h"
#include "store/moduledata/ModuleData.h"
#include "store/moduledata/ModuleSettings.h"
#include "store/sqlite/Sqlite.h"
#include "store/sqlite/TableHandle.h"
#include "store/sqlite/ValueKinds.h"
#include "support/MessageRecorder.h"
#include "tools/SampleData.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace q7;

// Lays out the sample data in a work folder and a program folder inside the temporary folder. It
// makes the work folder current and sets the program folder; TearDown puts both back, so later
// tests do not resolve paths into a folder that is about to be deleted.
class RecordRows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    // Kept so that TearDown can restore it.
    m_previous = QDir::currentPath();
    m_work = m_dir.path() + QStringLiteral("/work");
    m_program = m_dir.path() + QStringLiteral("/program");
    q7sample::LayOutSampleData(m_work, m_program);
    QDir::setCurrent(m_work);
    SetProgramFolderForTests(m_program + u'/');
  }
  void TearDown() override {
    QDir::setCurrent(m_previous);
    // An empty folder resets the program folder setting.
    SetProgramFolderForTests({});
  }

  // The module's data folder as its preparation fixes it.
  static QString DataFolderOf(const ModuleDescription &module) {
    // The administrativo module reads its data folder from its companies table; every other module
    // takes the folder from its description.
    if (module.Number() != kAdministrativo) return module.DataFolder();
    TableHandle companies;
    return ReadAdministrativoDataFolder(companies);
  }

  static TableFiles FilesOf(const ModuleDescription &module) {
    // 001 is the company code every test here uses.
    return module.WrittenTables(DataFolderOf(module), QStringLiteral("001"));
  }

  // The first record's column as the table keeps it.
  static QVariant Column(const TableFiles &files, const QString &table, const QString &column) {
    // The SQL table is named after the file without its extension, so a table file ssistema.dat
    // holds the table ssistema.
    Connection db(FindTableFile(files, table).Path());
    // typeof lets the value come back as the same kind SQLite stored, so an integer column never
    // compares equal to text with the same digits.
    Statement first(db, QStringLiteral("SELECT typeof(%1), %1 FROM %2 LIMIT 1")
                            .arg(QuoteIdentifier(column), QuoteIdentifier(QFileInfo(table).completeBaseName())));
    // An empty table gives an invalid QVariant.
    if (!first.Step()) return {};
    const QString type = first.ColumnText(0);
    QVariant value;
    // Blob and NULL columns leave the value invalid.
    if (type == QLatin1String("integer"))
      value = QVariant::fromValue<qlonglong>(first.ColumnInt64(1));
    else if (type == QLatin1String("text"))
      value = first.ColumnText(1);
    else if (type == QLatin1String("real"))
      value = first.ColumnDouble(1);
    first.Reset();
    return value;
  }

  static qint64 Records(const TableFile &file) {
    Connection db(file.Path());
    Statement count(db,
                    QStringLiteral("SELECT COUNT(*) FROM ") + QuoteIdentifier(QFileInfo(file.name).completeBaseName()));
    // -1 marks a count that returned no row.
    const qint64 records = count.Step() ? count.ColumnInt64(0) : -1;
    count.Reset();
    return records;
  }

  static void Sql(const TableFiles &files, const QString &table, const QString &sql) {
    Connection(FindTableFile(files, table).Path()).Exec(sql);
  }

  QTemporaryDir m_dir;
  QString m_previous, m_work, m_program;
  q7test::MessageRecorder m_messages;
};

// Only rows that have both a value kind and a table are saved into a column.
bool Kept(const FieldRow &row) { return row.value != ValueKind::None && !row.table.isEmpty(); }

// A value of the row's kind that no other row gets and the sample tables do
// not hold: n is the row's place among the module's rows.
QVariant Distinctive(const FieldRow &row, int n) {
  // Dates with a period rule are fixed so that the start comes before the end, inside February
  // 2031. Other dates are 1 January 2031 plus n days. A Text row with n = 3 named X gives "Valor 3
  // de X".
  switch (row.value) {
    case ValueKind::Text: return QStringLiteral("Valor %1 de %2").arg(n).arg(row.name);
    case ValueKind::Lines: return QStringLiteral("Línea %1\nde %2").arg(n).arg(row.name);
    case ValueKind::Date:
      switch (row.rule) {
        case FieldRule::PeriodStart: return QDate(2031, 2, 1);
        case FieldRule::PeriodEnd: return QDate(2031, 2, 28);
        case FieldRule::CurrentDate: return QDate(2031, 2, 15);
        default: return QDate(2031, 1, 1).addDays(n);
      }
    // Capped at the row's maximum when it has one, for example n = 4 with a maximum of 10 gives
    // min(10, 14.25) = 10; otherwise the cap is 1e6.
    case ValueKind::Currency: return std::min(row.limits.max > 0 ? row.limits.max : 1e6, 10.25 + n);
    case ValueKind::Integer: return 7 + n;
    // The last item's index; an empty item list gives -1.
    case ValueKind::Item: return int(row.items.size()) - 1;
    case ValueKind::Boolean:
    // Alternates with n, so neighbouring check boxes get different values.
    case ValueKind::Bit: return n % 2 == 0;
    case ValueKind::None: break;
  }
  return {};
}

// The value as the column keeps it (dates as "YYYY-MM-DD" text, currency in
// ten-thousandths, check boxes as 0 or 1; a Bit row's bit alone).
QVariant AsStored(const FieldRow &row, const QVariant &value) {
  // Mirrors how each kind is encoded in its column, through the same WithCrLf and CurrencyToUnits
  // helpers the tests expect the save to use.
  switch (row.value) {
    case ValueKind::Text: return value.toString();
    case ValueKind::Lines: return WithCrLf(value.toString());
    case ValueKind::Date: return value.toDate().toString(Qt::ISODate);
    case ValueKind::Currency: return QVariant::fromValue<qlonglong>(CurrencyToUnits(value.toDouble()));
    case ValueKind::Integer:
    case ValueKind::Item: return QVariant::fromValue<qlonglong>(value.toInt());
    case ValueKind::Boolean:
    case ValueKind::Bit: return QVariant::fromValue<qlonglong>(value.toBool() ? 1 : 0);
    case ValueKind::None: break;
  }
  return {};
}

// What the save keeps of a value: the current date's column holds the day
// before it (the last audit).
QVariant KeptValue(const FieldRow &row, const QVariant &value) {
  // A current date of 2031-02-15 is expected to be stored as 2031-02-14.
  return row.rule == FieldRule::CurrentDate ? QVariant(value.toDate().addDays(-1)) : value;
}

TEST_F(RecordRows, EveryRowWithAColumnIsSavedIntoItAndPreparedAgain) {
  // Over the sample's records, and over settings tables without a record,
  // which get one.
  for (const bool emptied : {false, true}) {
    SCOPED_TRACE(emptied ? "tables without a record" : "the sample's records");
    // Fresh sample data on each pass, so the first pass's writes do not carry over.
    q7sample::LayOutSampleData(m_work, m_program);
    QDir::setCurrent(m_work);
    int modules = 0;
    for (const ModuleDescription *module : Modules()) {
      std::vector<const FieldRow *> kept;
      for (const FieldRow &row : module->fields)
        if (Kept(row)) kept.push_back(&row);
      if (kept.empty()) continue;
      ++modules;
      SCOPED_TRACE(module->Name().toStdString());

      ModuleSaveInput request;
      request.company = QStringLiteral("001");
      request.files = FilesOf(*module);
      request.today = QDate(2031, 2, 15);
      // The company list keeps the other companies.
      if (emptied)
        for (const TableFile &file : request.files)
          if (file.name != QLatin1String("sempresas.dat"))
            Sql(request.files, file.name, QStringLiteral("DELETE FROM ") + QFileInfo(file.name).completeBaseName());
      // n is the row's index among the kept rows, which makes each value unique within the module.
      for (std::size_t n = 0; n < kept.size(); ++n) request.fields.insert(kept[n]->name, Distinctive(*kept[n], int(n)));
      const ModuleSaveOutput saved = module->save(request);

      QStringList summarised;
      for (const ChangeItem &item : saved.summary) summarised << item.field;
      for (const FieldRow *row : kept) {
        SCOPED_TRACE(row->name.toStdString());
        const QVariant value = KeptValue(*row, request.fields.value(row->name));
        QVariant stored = Column(request.files, row->table, row->column);
        // A Bit row shares its column with other bits: shift by the row's bit and mask. A column
        // of 6 with bit 1 gives 1.
        if (row->value == ValueKind::Bit)
          stored = QVariant::fromValue<qlonglong>((stored.toLongLong() >> row->bit) & 1);
        EXPECT_EQ(stored, AsStored(*row, value)) << row->column.toStdString();
        // Read as the preparation reads it, from the table's own folder.
        const QString folder = QFileInfo(FindTableFile(request.files, row->table).Path()).path() + u'/';
        const FieldValues prepared =
            StoredRecordFields(module->fields, folder, [&](const FieldRow &r) { return r.name == row->name; });
        EXPECT_EQ(prepared.value(row->name), value);
        // Each value differs from the sample's, so each has its line.
        EXPECT_TRUE(summarised.contains(row->name) || row->value == ValueKind::Bit || row->value == ValueKind::Boolean);
      }
      if (emptied)
        for (const TableFile &file : request.files)
          if (file.name != QLatin1String("sempresas.dat")) {
            // Each emptied table must end with exactly one record.
            EXPECT_EQ(Records(file), 1) << file.name.toStdString();
          }
    }
    // Exactly three modules have rows with a column.
    EXPECT_EQ(modules, 3);
  }
}

// Both cases must throw a TableWriteError that names ssistema.dat and, in its cause, the column.
// Afterwards the company's fax, which was also changed, must still hold its old value.
TEST_F(RecordRows, AColumnMissingOrADateThatIsNoneRefusesTheSaveNamingTableAndColumn) {
  struct Case {
    const char *name;
    const char *dropped;  // a column dropped from ssistema, or none
    QDate end;
    const char *named;
  } const cases[] = {
      {"a column missing", "IMPUESTO2", QDate(2031, 1, 31), "IMPUESTO2"},
      {"a period end that is no date", nullptr, QDate(), "FECHA_FINALPERIODO"},
  };
  const ModuleDescription &module = AdministrativoModule();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    q7sample::LayOutSampleData(m_work, m_program);
    QDir::setCurrent(m_work);
    ModuleSaveInput request;
    request.company = QStringLiteral("001");
    request.files = FilesOf(module);
    // The request starts from the stored values of the company table's rows, so only the fields
    // set below differ.
    request.fields = StoredRecordFields(
        module.fields, QString(), [](const FieldRow &row) { return row.table == QLatin1String("sempresas.dat"); });
    request.fields.insert(QStringLiteral("EFechaInicio"), QDate(2031, 1, 1));
    // In the second case this is an invalid QDate.
    request.fields.insert(QStringLiteral("EFechaFinal"), c.end);
    request.fields.insert(QStringLiteral("EFaxEmpre"), QStringLiteral("(0212) 555-0199"));
    request.fields.insert(QStringLiteral("ENombreImpuesto2"), QStringLiteral("Lujo"));
    // The column is dropped after the fields are read and before the save runs.
    if (c.dropped)
      Sql(request.files, QStringLiteral("ssistema.dat"),
          QStringLiteral("ALTER TABLE ssistema DROP COLUMN ") + QLatin1String(c.dropped));
    // Read before the save, to show that the refused save left the company table as it was.
    const QVariant faxBefore = Column(request.files, QStringLiteral("sempresas.dat"), QStringLiteral("FE_TELEFAX"));
    try {
      module.save(request);
      ADD_FAILURE() << "saved";
    } catch (const TableWriteError &error) {
      EXPECT_EQ(error.Table(), QStringLiteral("ssistema.dat"));
      EXPECT_TRUE(error.Cause().contains(QLatin1String(c.named))) << error.Cause().toStdString();
    }
    EXPECT_EQ(Column(request.files, QStringLiteral("sempresas.dat"), QStringLiteral("FE_TELEFAX")), faxBefore);
  }
}

// ---------------------------------------------------------------------------
// The preview is the save minus the writing.

struct PlanCase {
  const char *name;
  int module;
  // Runs on the laid-out tables before they are read.
  std::function<void(const TableFiles &)> before;  // what stands in the tables
  std::function<void(FinishRequest &)> values;     // the run's values, beyond what is stored
};

// The rows' values as the preparation reads them, with the period the
// modules propose (a preparation reads no period).
FieldValues Prepared(const ModuleDescription &module, const TableFiles &files) {
  FieldValues values;
  for (const TableFile &file : files)
    values.insert(StoredRecordFields(module.fields, QFileInfo(file.Path()).path() + u'/', [&](const FieldRow &row) {
      // Table names are matched case-insensitively, so each file gives the values of its own rows.
      return row.table.compare(file.name, Qt::CaseInsensitive) == 0;
    }));
  return values;
}

std::vector<PlanCase> PlanCases() {
  const auto nothing = [](const TableFiles &) {};
  const auto keep = [](FinishRequest &) {};
  // The closure copies the name into a QString, so the returned function does not depend on the
  // char pointer.
  const auto set = [](const char *name, const QVariant &value) {
    return [name = QString::fromLatin1(name), value](FinishRequest &save) { save.request.fields[name] = value; };
  };
  return {
      {"every value as it stands", kAdministrativo, nothing, keep},
      {"the fax as it stands", kAdministrativo, nothing,
       [](FinishRequest &save) {
         // Writes the fax back with the value it already holds.
         save.request.fields[QStringLiteral("EFaxEmpre")] = save.request.fields.value(QStringLiteral("EFaxEmpre"));
       }},
      {"a changed fax", kAdministrativo, nothing, set("EFaxEmpre", QStringLiteral("(0212) 555-0199"))},
      {"a changed check box and list item", kAdministrativo, nothing,
       [](FinishRequest &save) {
         save.request.fields[QStringLiteral("CheckRellenarClient")] =
             !save.request.fields.value(QStringLiteral("CheckRellenarClient")).toBool();
         // 2 is an index into the list's items.
         save.request.fields[QStringLiteral("CBTipoImpuesto2")] = 2;
       }},
      {"a rate stored as NULL", kAdministrativo,
       [](const TableFiles &files) {
         Connection(FindTableFile(files, QStringLiteral("ssistema.dat")).Path())
             .Exec(QStringLiteral("UPDATE ssistema SET MTO_IMPUESTO1 = NULL"));
         Connection(FindTableFile(files, QStringLiteral("sempresas.dat")).Path())
             .Exec(QStringLiteral("UPDATE sempresas SET FE_TELEFAX = NULL"));
       },
       keep},
      {"a bit set with bits no box names", kFood,
       [](const TableFiles &files) {
         Connection(FindTableFile(files, QStringLiteral("q7Config.dat")).Path())
             .Exec(QStringLiteral("UPDATE q7Config SET FCO_AUTOCODE = 2147483647"));
       },
       set("chkCodigo3", false)},
      {"the hotel's current date", kHotel, nothing, set("EFechaActualHotel", QDate(2031, 2, 15))},
      {"a year move", kContabilidad, nothing, set("EAnoPeriodo", 2027)},
      {"a price-index year", kContabilidad, nothing,
       [](FinishRequest &save) {
         save.request.fields[QStringLiteral("EAnoPeriodo")] = 2027;
         PriceIndexEntry year;
         year.year = 2027;
         year.insert = true;
         // One value per month, from 100 upward.
         for (int k = 0; k < kPriceIndexMonths; ++k) year.values[k] = 100 + k;
         save.request.priceIndexYears.push_back(year);
       }},
      {"a payroll year", kNomina, nothing, set("EAnoNomina", 2027)},
      {"an installation run", kAdministrativo, nothing,
       [](FinishRequest &save) { save.run.installCountry = q7sample::SampleCountries().value(0); }},
  };
}

// Each change's column holds its new value once saved.
void ExpectWritten(const TableFiles &files, const ModuleDescription &module, const ChangeSummary &summary) {
  // Items whose field has no row, or a row without a value kind, are skipped. Every other item's
  // column is read back the way a preparation reads it and compared, once fixed, with the value
  // the summary says it now holds.
  for (const ChangeItem &item : summary.items) {
    const FieldRow *row = module.Field(item.field);
    if (!row || row->value == ValueKind::None) continue;
    const QString folder = QFileInfo(FindTableFile(files, row->table).Path()).path() + u'/';
    const FieldValues read =
        StoredRecordFields(module.fields, folder, [&](const FieldRow &r) { return r.name == row->name; });
    EXPECT_EQ(FixedValue(*row, read.value(row->name)), item.after) << item.Line().toStdString();
  }
}

TEST_F(RecordRows, ThePreviewListsWhatTheSaveWritesAndAReplayChangesNothing) {
  for (const PlanCase &c : PlanCases()) {
    SCOPED_TRACE(c.name);
    q7sample::LayOutSampleData(m_work, m_program);
    QDir::setCurrent(m_work);
    const ModuleDescription &module = *DescribeModule(c.module);
    const TableFiles files = FilesOf(module);
    // Runs before Prepared, so the values read already include these edits.
    c.before(files);

    FinishRequest save;
    save.run.module = &module;
    save.run.company = QStringLiteral("001");
    save.run.arguments = {QString::number(c.module), QStringLiteral("001")};
    save.run.dataFolder = DataFolderOf(module);
    save.request.company = QStringLiteral("001");
    save.request.today = QDate(2026, 12, 13);
    save.request.fields = Prepared(module, files);
    // Each period, date or year row a module has gets a December 2026 value; modules without that
    // rule get nothing for it.
    if (const FieldRow *start = module.FieldWith(FieldRule::PeriodStart))
      save.request.fields.insert(start->name, QDate(2026, 12, 1));
    if (const FieldRow *end = module.FieldWith(FieldRule::PeriodEnd))
      save.request.fields.insert(end->name, QDate(2026, 12, 31));
    if (const FieldRow *name = module.FieldWith(FieldRule::PeriodName))
      save.request.fields.insert(name->name, QStringLiteral("Diciembre"));
    if (const FieldRow *current = module.FieldWith(FieldRule::CurrentDate))
      save.request.fields.insert(current->name, QDate(2026, 12, 13));
    if (const FieldRow *year = module.FieldWith(FieldRule::Year)) save.request.fields.insert(year->name, 2026);
    // The accounting module's periods are filled from the demo company; the handle is closed again
    // before the save.
    if (c.module == kContabilidad) {
      TableHandle company;
      OpenDemoCompany(company, module.DataFolder(), save.request.periods);
      company.Close();
    }
    c.values(save);

    // Each call works on a copy of the request flagged as a preview, with every file's folder
    // pointed at a copy. The real tables therefore stay as they are, and the same lambda can run
    // before and after the save.
    const auto preview = [&] {
      PreviewCopies copies;
      FinishRequest shown = save;
      shown.run.preview = true;
      shown.request.files = files;
      for (TableFile &file : shown.request.files) file.folder = copies.FolderOf(file.Path());
      return RunSession().Save(shown);
    };
    // Taken before the save, on the same tables the save then writes.
    const RunOutcome previewed = preview();
    save.request.files = files;
    RunSession session;
    const RunOutcome saved = session.Save(save);
    EXPECT_EQ(previewed.changed, saved.changed);
    EXPECT_EQ(previewed.summary.ToJson(), saved.summary.ToJson());
    // The session holds a point exactly when the save changed something.
    EXPECT_EQ(saved.changed, session.HasPoint());
    ExpectWritten(files, module, saved.summary);

    // The same values again: nothing to change, in the preview as in the save.
    if (save.request.priceIndexYears.empty() && save.run.installCountry.isEmpty()) {
      // After the save, a preview with the same values must see nothing to change.
      const RunOutcome again = preview();
      EXPECT_FALSE(again.changed) << again.summary.Text().toStdString();
    }
  }
}

}  // namespace
