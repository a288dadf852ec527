#pragma once
// What the modules' preparations and saves share beyond their field rows:
// the data folder of Administrativo, the Contabilidad reads, the country
// templates' identities and periods, the period names and the table files
// each save writes. The functions that take a table handle close it again
// when they end, also on failure (the Contabilidad company and price-index
// handles are left open on purpose, as the window keeps them for the whole
// run).
//
// Folders are folder texts as store/moduledata/ModuleData.h forms them ("/" or "\",
// ending in a separator; "" is the working folder).
#include "store/sqlite/BlobImages.h"
#include "store/history/SaveTransaction.h"
#include "store/sqlite/Sqlite.h"

#include <QDate>
#include <QString>

namespace q7 {

class TableHandle;

// Multi-line texts are stored with CR LF between lines, and read with LF.
QString WithCrLf(const QString &text);
QString WithoutCrLf(const QString &text);

// "Enero" .. "Diciembre" for 1..12; "" outside.
QString MonthNames(int month);

// ---------------------------------------------------------------------------
// Period names

// The 36 period names of DESCRIPCIONPERIODOS: slot 0 the month of the
// period's end date, then month by month through three years.
PeriodDescriptions BuildPeriodDescriptions(int endMonth);

// ---------------------------------------------------------------------------
// Preparation

// Administrativo: FE_DIRDATOS of the first record of "sempresas.dat" (opened
// with `companies` in the working folder) as the module's data folder.
QString ReadAdministrativoDataFolder(TableHandle &companies);

// Contabilidad: whether "q7CIndPrec.dat" exists in dataFolder.
bool PriceIndexTableExists(const QString &dataFolder);
// Contabilidad: opens "q7CEmpresas.dat" in dataFolder with `company` and looks
// up the record "DEMO". Found: the handle stays open on it and its PERIODOS
// are read into `periods` with ReadBlobField (which reports its own failure
// and leaves zeros where nothing was read); returns true. Not found: the
// handle is closed and false is returned. An open failure throws.
bool OpenDemoCompany(TableHandle &company, const QString &dataFolder, PeriodsImage &periods);
// Contabilidad: opens the price-index table "q7CIndPrec" in dataFolder with
// `priceIndex`; it stays open.
void OpenPriceIndexTable(TableHandle &priceIndex, const QString &dataFolder);

// ---------------------------------------------------------------------------
// Country templates (folder: CountryFolder(country))

// True when a file named fileName exists in folder (name matched without
// regard to letter case); any error while looking counts as false.
bool TemplateExists(const QString &folder, const QString &fileName);

// The fiscal identities the Administrativo template "ssistema.dat" names
// (its taxes are read through the module's rows).
struct AdminTemplate {
  QString identity1;  // IDENTIDADFISCAL1
  QString identity2;  // IDENTIDADFISCAL2
};
// Reads the first record of "ssistema.dat" in countryFolder with `tablaDos`.
// Nothing is returned when any field cannot be read: the caller applies all
// or nothing.
AdminTemplate ReadAdministrativoTemplate(TableHandle &tablaDos, const QString &countryFolder);

// Contabilidad: the PERIODOS of the record "DEMO" of the template
// "q7CEmpresas.dat" in countryFolder, read with `tablaDos`. Without such a
// record `periods` is unchanged and the result is false. When the blob
// cannot be read ReadBlobField reports it and `periods` also stays as it was
// (rather than being wiped), so the prepared periods are kept.
bool ReadTemplatePeriods(TableHandle &tablaDos, const QString &countryFolder, PeriodsImage &periods);

// Captions and layout of the two fiscal identities on the first
// Administrativo page, from the names a template gives.
struct IdentityLayout {
  QString nitCaption;           // LNit
  QString rifCaption;           // LRif
  bool nitVisible = true;       // LNit and the first identity
  bool rifVisible = true;       // LRif and the second identity
  bool rifInFirstSlot = false;  // LRif, the second identity and Shape33 moved to the first slot
  int shape32Width = 153;
  int shape33Width = 153;
  QString datosEmpreCaption;        // LDatosEmpre
  QString rifRepresentanteCaption;  // LRifRepresentante
};
// The layout before any template ("N.I.T", "R.I.F", both visible).
IdentityLayout DefaultIdentityLayout();
// The layout for the identity names of a template.
IdentityLayout TemplateIdentityLayout(const QString &identity1, const QString &identity2);

// ---------------------------------------------------------------------------
// Table files of the saves

// Administrativo: "sempresas.dat" in the working folder and "ssistema.dat"
// in dataFolder.
TableFiles AdministrativoFiles(const QString &dataFolder);
// Alimentos && Bebidas and Hotelería: "q7Config.dat" in dataFolder.
TableFiles ConfigFiles(const QString &dataFolder);

}  // namespace q7
