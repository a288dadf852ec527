/*
 * Builds the starting values for a module's fields before its pages are shown, choosing the path
 * by the module's number. Each path fixes the data folder and proposes values derived from today
 * (year, month period, current date) through whichever rows carry the matching rule. Some paths
 * also read stored values from the first records of the module's tables. Contabilidad refuses with
 * PreparationFailure when its price-index table or demonstration company is missing; store read
 * errors propagate except in the hotel path.
 */
#include "modules/ModulePreparation.h"

#include "modules/RecordFields.h"
#include "store/Checks.h"
#include "store/ErrorCause.h"
#include "store/moduledata/ModuleData.h"
#include "store/moduledata/ModuleSettings.h"
#include "store/sqlite/TableHandle.h"

#include <exception>

namespace q7 {

namespace {

// Writes nothing when no row of the module carries the rule, so a module without, say, a
// period-name field simply gets no entry for it.
void SetRule(const ModuleDescription &module, FieldValues &values, FieldRule rule, const QVariant &value) {
  if (const FieldRow *row = module.FieldWith(rule)) values.insert(row->name, value);
}

// Copies every entry of more into values under the same field name.
void Add(FieldValues &values, const FieldValues &more) {
  for (auto it = more.begin(); it != more.end(); ++it) values.insert(it.key(), it.value());
}

// Matches the row's table against the company list name case-insensitively.
bool IsCompanyList(const FieldRow &row) {
  return row.table.compare(QString::fromLatin1(kCompanyListTable), Qt::CaseInsensitive) == 0;
}

}  // namespace

PreparationFailure::PreparationFailure(QString message, QString cause)
    : std::runtime_error(message.toStdString()), m_message(std::move(message)), m_cause(std::move(cause)) {}

QString PreparationErrorText() { return QStringLiteral("Error al inicializar la aplicación."); }

PreparationFailure NoDemoCompany(const QString &path) {
  return {QStringLiteral("No existe empresa DEMO en esta contabilidad."),
          CauseText(CauseKind::RecordMissing, path, kDemoCompany)};
}

// The start is always day 1 of today's month whatever today's day is; the end is day
// DaysInMonth(month, year) of that month, so month length and leap years come from that helper.
FieldValues ProposedPeriod(const ModuleDescription &module, const QDate &today) {
  FieldValues values;
  const QDate start(today.year(), today.month(), 1);
  SetRule(module, values, FieldRule::PeriodStart, start);
  SetRule(module, values, FieldRule::PeriodEnd,
          QDate(start.year(), start.month(), DaysInMonth(start.month(), start.year())));
  SetRule(module, values, FieldRule::PeriodName, MonthNames(start.month()));
  return values;
}

PreparedModule PrepareModuleValues(const ModuleDescription &module, const QString &company, const QDate &today) {
  PreparedModule prepared;
  FieldValues &values = prepared.values;
  const std::vector<FieldRow> &rows = module.fields;
  switch (module.number) {
    case kAdministrativo: {
      // The demonstration company's data are not asked for: its walk starts
      // on the period page.
      if (company.toUpper() == QLatin1String(kDemoCompany))
        prepared.firstPage = module.FieldWith(FieldRule::PeriodStart)->page;
      TableHandle companies;
      // The data folder has to be known here, before the settings rows below are read from it.
      prepared.dataFolder = ReadAdministrativoDataFolder(companies);
      // What is stored: the save writes these fields back, and untouched
      // pages must not blank the company's record or the settings. The
      // company list lies in the working folder, the settings in the data
      // folder; the period is proposed, not read.
      Add(values, StoredRecordFields(rows, QString(), IsCompanyList));
      Add(values, ProposedPeriod(module, today));
      // Rows with any rule are excluded, so the proposed period added just above is not replaced
      // by stored dates.
      Add(values, StoredRecordFields(rows, prepared.dataFolder, [](const FieldRow &row) {
            return !IsCompanyList(row) && row.rule == FieldRule::None;
          }));
      break;
    }
    case kContabilidad: {
      prepared.dataFolder = module.DataFolder();
      SetRule(module, values, FieldRule::Year, today.year());
      // The price-index check comes first, so a missing table is reported before the demonstration
      // company is looked for; the cause names the table's file in the data folder.
      if (!PriceIndexTableExists(prepared.dataFolder))
        throw PreparationFailure(PreparationErrorText(),
                                 FileCause(prepared.dataFolder + QLatin1String(kPriceIndexTable) + ".dat"));
      TableHandle demo;
      // OpenDemoCompany fills prepared.periods; on failure the cause is the path of the table the
      // handle was given.
      if (!OpenDemoCompany(demo, prepared.dataFolder, prepared.periods)) throw NoDemoCompany(demo.FilePath());
      break;
    }
    case kNomina:
      prepared.dataFolder = module.DataFolder();
      SetRule(module, values, FieldRule::Year, today.year());
      break;
    // Only rows without a rule are read, so the period fields keep the proposal.
    case kFood:
      prepared.dataFolder = module.DataFolder();
      Add(values, ProposedPeriod(module, today));
      Add(values, StoredRecordFields(rows, prepared.dataFolder,
                                     [](const FieldRow &row) { return row.rule == FieldRule::None; }));
      break;
    case kHotel:
      prepared.dataFolder = module.DataFolder();
      Add(values, ProposedPeriod(module, today));
      SetRule(module, values, FieldRule::CurrentDate, today);
      // The code options as stored, or as designed when the table cannot be
      // read.
      try {
        // Only Bit rows are read; any std::exception from the read is dropped, so the values set
        // above remain and nothing reaches the caller.
        Add(values, StoredRecordFields(rows, prepared.dataFolder,
                                       [](const FieldRow &row) { return row.value == ValueKind::Bit; }));
      } catch (const std::exception &) {}
      break;
    default:
      // A module described by its rows alone.
      prepared.dataFolder = module.DataFolder();
      SetRule(module, values, FieldRule::Year, today.year());
      Add(values, ProposedPeriod(module, today));
      SetRule(module, values, FieldRule::CurrentDate, today);
      // storedValues is optional; when it is empty the module gets only its rule-derived values.
      if (module.storedValues) Add(values, module.storedValues(prepared.dataFolder));
      break;
  }
  return prepared;
}

}  // namespace q7
