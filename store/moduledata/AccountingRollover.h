#pragma once
// The accounting save of the Contabilidad module: the demonstration company
// is moved to the accounting year entered. The dates of every fixed asset
// ("DataDemo/DATA/q7CActivos.dat") move by the number of years between the
// stored fiscal year and the new one; the record "DEMO" of
// "DataSistema/q7CEmpresas.dat" receives the twelve monthly periods of the new
// year and the fiscal-year dates.
//
// Dates are whole-day serials (store/sqlite/ValueKinds.h: 0 is 30 December 1899).
#include "store/sqlite/BlobImages.h"
#include "store/moduledata/PriceIndex.h"
#include "store/history/SaveTransaction.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace q7 {

// The five fixed-asset date fields, in the order they are moved.
inline constexpr const char *kFixedAssetDateFields[] = {"FECHA_ADQ", "FECHA_INC", "FECHA_INICIO", "FECHA_DEPINI",
                                                        "FECHA_ULTDEP"};

// The same month and day, years later (or earlier when negative). 29 February
// moved into a year without one becomes 28 February. nullopt when the year
// would leave 1 to 9999 or the date is not valid.
std::optional<QDate> MoveDateByYears(const QDate &date, int years);

// Sets the twelve periods of image to the months of year: year of period n,
// its first day (day 1 of month n) and last day (last day of month n). The
// bytes the periods do not use are kept.
void SetFiscalYearPeriods(PeriodsImage &image, int year);

// The price-index year the save stores with the rollover: the year shown on
// the price-index page with the values to store (ValuesToStore), or the year
// being included. Year 0 without an inclusion stores nothing.
struct PriceIndexEntry {
  int year = 0;
  MonthValues values{};
  bool insert = false;
};

// A price-index year the save wrote, with its months as they stood before
// (zeros for a year the save included).
struct StoredIndexYear {
  PriceIndexEntry entry;
  MonthValues before{};
};

struct RolloverResult {
  PeriodsImage periods;                                // the image as written (the window keeps it)
  int yearsMoved = 0;                                  // d: new year minus the stored fiscal year
  std::int64_t assetsMoved = 0;                        // fixed-asset records rewritten
  bool companyChanged = false;                         // the record "DEMO" did not hold these values already
  std::vector<StoredIndexYear> priceIndexYearsStored;  // the years whose values changed
};

// The table files of the Contabilidad save under workFolder ("" = the working
// folder): "DataSistema/q7CEmpresas.dat", "DataSistema/q7CIndPrec.dat" and
// "DataDemo/DATA/q7CActivos.dat".
TableFiles AccountingFiles(const QString &workFolder);

// The Contabilidad save, all or nothing. year (1 to 9999) is the accounting
// year entered; periods is the image read from the record "DEMO" when the
// module was prepared (or from the country template).
//
// One transaction over "q7CEmpresas.dat", "q7CActivos.dat" and, when there is
// a price-index year to store, "q7CIndPrec.dat" (store/history/SaveTransaction.h):
//  - the price-index year: an inclusion adds the year (a year that exists,
//    or year 0, is refused); otherwise the year's VALORES are replaced (a year
//    the table does not hold is refused rather than written elsewhere);
//  - d := year - the year of FECHA_INIEJER of the record "DEMO" as stored;
//    an empty FECHA_INIEJER gives d = 0 (nothing to move from);
//  - every fixed asset's FECHA_ADQ, FECHA_INC, FECHA_INICIO, FECHA_DEPINI
//    and FECHA_ULTDEP move by d years (MoveDateByYears); an empty date stays
//    empty; a FECHA_INC that cannot be moved keeps its value, any other date
//    that cannot be moved fails the save;
//  - the record "DEMO" receives PERIODOS (SetFiscalYearPeriods), FECHA_INIEJER
//    = 1 January, FECHA_FINEJER = 31 December of year, FECHA_ULTDEPREC = 31
//    December of the year before.
// The assets are rewritten by one statement that walks the table, so memory
// does not grow with it. Any failure leaves every file as it was and throws
// TableWriteError naming the table that failed, with the cause.
// What stands already is not written again: a company record, a price-index
// year holding the same values, assets already in the year (d = 0). A save
// that finds nothing to change writes nothing at all.
RolloverResult RollAccountingYear(const TableFiles &files, int year, const PeriodsImage &periods,
                                  const PriceIndexEntry &priceIndex = {});
// The same with several price-index years (an answers replay stores every
// year of its file in the save's transaction), stored in the order given.
RolloverResult RollAccountingYear(const TableFiles &files, int year, const PeriodsImage &periods,
                                  const std::vector<PriceIndexEntry> &priceIndexYears);

}  // namespace q7
