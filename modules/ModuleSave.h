#pragma once
// A module's save as one plain request. The window reads its fields once,
// through their rows, into a ModuleSaveInput with the table files the save may
// write; the module's save (each module's file) writes them in one
// transaction and returns what it changed, as the final panel, the restore
// point and a preview say it. No widget here. A failure throws
// (TableWriteError, StoreError) naming the file, as the store's saves do; the
// restore point is kept by the store's BeforeFirstWrite hook, right before
// the first statement that changes a value.
#include "modules/FieldRow.h"
#include "store/history/ChangePlan.h"
#include "store/history/SaveTransaction.h"
#include "store/moduledata/AccountingRollover.h"
#include "store/moduledata/PayrollPeriods.h"
#include "store/moduledata/PriceIndex.h"

#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace q7 {

struct ModuleSaveInput {
  QString company;     // the company code of the run
  TableFiles files;    // the table files the save writes (a preview's private copies)
  FieldValues fields;  // every field of the module's pages, by name
  QDate today;         // the wizard's today
  // Contabilidad: PERIODOS as prepared and the price-index years to store
  // with the save.
  PeriodsImage periods{};
  std::vector<PriceIndexEntry> priceIndexYears;
};

struct ModuleSaveOutput {
  QList<ChangeItem> summary;                                            // what the save changed, line by line
  std::optional<PeriodsImage> periods;                                  // Contabilidad: PERIODOS as written
  std::optional<std::array<PayrollPeriodList, kPayrollLists>> payroll;  // Nómina: the lists as written
  std::optional<QDate> periodEnd;  // the end of the period saved, where it moves the wizard's today
};

}  // namespace q7
