/*
 * Reads, moves between and stores yearly price-index records whose twelve monthly values live in a
 * 192-byte blob. ValoresImage converts between that blob and a MonthValues array, and
 * ReadPriceIndexYear turns the current record into a PriceIndexYear, marking each nonzero month
 * locked. PriceIndexTable wraps the window's TableHandle: each move cancels a pending edit, moves
 * and rereads, keeping the year read in m_shown. Store merges the typed values with m_shown's
 * locked months, then inserts or edits, skips the write when the blob already matches, and
 * remembers what it wrote so the next store keeps those months.
 */
#include "store/moduledata/PriceIndex.h"

#include "store/Checks.h"
#include "store/sqlite/BlobFields.h"
#include "store/ErrorCause.h"
#include "store/Messages.h"
#include "store/sqlite/TableHandle.h"

#include <cstring>
#include <exception>
#include <stdexcept>
#include <algorithm>

namespace q7 {

namespace {
const QString kYearField = QStringLiteral("ANO");
const QString kValuesField = QStringLiteral("VALORES");

// Every failure Store catches ends here, so the person sees the same error box whatever the cause,
// with the cause as its detail.
void ReportStoreFailure(const QString &cause) {
  ShowMessage(MsgType::Error, MbOK, QStringLiteral("Error al guardar los IPC."), cause);
}
}  // namespace

// ------------------------------------------------------------------ VALORES

double ValoresImage::Month(int k) const {
  // Months are 1-based: month 1 reads bytes 96 to 103, month 12 reads 184 to 191, the last eight
  // bytes of the image.
  if (k < 1 || k > kPriceIndexMonths) throw std::out_of_range("month");
  return ReadDoubleLE(data() + kFirstValue + std::ptrdiff_t{8} * (k - 1));
}

void ValoresImage::SetMonth(int k, double value) {
  if (k < 1 || k > kPriceIndexMonths) throw std::out_of_range("month");
  // Only the eight bytes of month k change; bytes 0 to 95 and the other months keep what they
  // hold.
  WriteDoubleLE(data() + kFirstValue + std::ptrdiff_t{8} * (k - 1), value);
}

MonthValues ValoresImage::Values() const {
  MonthValues values{};
  for (int k = 1; k <= kPriceIndexMonths; ++k) values[k - 1] = Month(k);
  return values;
}

ValoresImage ValoresImage::FromBlob(const QByteArray &blob) {
  ValoresImage image;
  // At most 192 bytes are copied: an empty blob gives every month 0.0, so every month reads
  // unlocked, and a longer blob is cut at 192.
  std::memcpy(image.data(), blob.constData(), std::min<std::size_t>(size(), blob.size()));
  return image;
}

ValoresImage ValoresImage::FromValues(const MonthValues &values) {
  ValoresImage image;
  for (int k = 1; k <= kPriceIndexMonths; ++k) image.SetMonth(k, values[k - 1]);
  return image;
}

QByteArray ValoresImage::ToBlob() const {
  // Always 192 bytes, so Store can compare it byte for byte with the blob stored.
  return QByteArray(reinterpret_cast<const char *>(data()), static_cast<qsizetype>(size()));
}

// ------------------------------------------------------------ reading a year

std::optional<PriceIndexYear> ReadPriceIndexYear(TableHandle &table) {
  if (table.IsEmpty()) return std::nullopt;
  PriceIndexYear year;
  year.year = table.AsInteger(kYearField);
  // An ANO of 0 counts as no year, and the caller keeps what its fields show.
  if (year.year == 0) return std::nullopt;
  year.values = ValoresImage::FromBlob(table.ReadBlob(kValuesField)).Values();
  // Any value other than exactly 0.0, negative ones included, locks its month; -0.0 compares equal
  // to 0.0 and stays editable.
  for (int i = 0; i < kPriceIndexMonths; ++i) year.locked[i] = year.values[i] != 0.0;
  return year;
}

MonthValues ValuesToStore(const PriceIndexYear &shown, int year, const MonthValues &typed, const MonthFlags &locked) {
  MonthValues values = typed;
  // Locked months are taken from the read only while the window still shows the year being stored:
  // storing 2025 while 2024 is shown writes the typed values unchanged.
  if (shown.year == 0 || shown.year != year) return values;
  // A month keeps its read value only when both the window and the read flag it locked; a read
  // 101.25 shown as 101.3 is written back as 101.25.
  for (int i = 0; i < kPriceIndexMonths; ++i)
    if (locked[i] && shown.locked[i]) values[i] = shown.values[i];
  return values;
}

// ------------------------------------------------------------------- table

std::optional<PriceIndexYear> PriceIndexTable::ReadCurrent() {
  std::optional<PriceIndexYear> year = ReadPriceIndexYear(m_table);
  // A failed read leaves m_shown as it was, so a later store still merges with the last year read.
  if (year) m_shown = year;
  return year;
}

std::optional<PriceIndexYear> PriceIndexTable::Move(void (TableHandle::*move)()) {
  // A change that was not stored is dropped, never carried to another year.
  if (m_table.InEditState()) m_table.Cancel();
  (m_table.*move)();
  // Rereading after the move keeps m_shown in step with the record the handle now stands on.
  return ReadCurrent();
}

std::optional<PriceIndexYear> PriceIndexTable::First() { return Move(&TableHandle::First); }
std::optional<PriceIndexYear> PriceIndexTable::Prior() { return Move(&TableHandle::Prior); }
std::optional<PriceIndexYear> PriceIndexTable::Next() { return Move(&TableHandle::Next); }
std::optional<PriceIndexYear> PriceIndexTable::Last() { return Move(&TableHandle::Last); }

bool PriceIndexTable::IsEmpty() { return m_table.IsEmpty(); }

int PriceIndexTable::LastYear() {
  if (m_table.IsEmpty()) return 0;
  // A pending edit is dropped before the handle moves, as Move does.
  if (m_table.InEditState()) m_table.Cancel();
  // Remember the position by its key and come back to it.
  const int here = m_table.AsInteger(kYearField);
  m_table.Last();
  const int last = m_table.AsInteger(kYearField);
  // The handle comes back by searching the earlier ANO; when it already stood on the last record
  // no search is made, and when the search fails it lands on the first record.
  if (here != last && !m_table.FindKey(QString::number(here))) m_table.First();
  return last;
}

PriceIndexStore PriceIndexTable::Store(int year, const MonthValues &typed, const MonthFlags &locked, bool insert) {
  // An edit of year 0 has no record to point at; an insert of year 0 goes on to the checks inside
  // the try, so its refusal shows the error box.
  if (!insert && year == 0) return PriceIndexStore::Nothing;
  // Built before the try; with nothing shown the empty year has year 0, so ValuesToStore returns
  // the typed values as they are.
  const ValoresImage image =
      ValoresImage::FromValues(ValuesToStore(m_shown.value_or(PriceIndexYear{}), year, typed, locked));
  try {
    if (m_table.InEditState()) m_table.Cancel();
    if (insert) {
      if (!IsYear(year)) throw StoreError(QStringLiteral("Índice de precios: ") + YearRefusal(year));
      // The duplicate is refused before the hook runs or anything is inserted, so a refused insert
      // writes nothing.
      if (m_table.FindKey(QString::number(year)))
        throw StoreError(QStringLiteral("el año %1 ya existe en la tabla").arg(year), m_table.FilePath());
      // The hook runs only once every check has passed; whatever it throws is caught below and
      // ends as Failed.
      if (m_beforeWrite) m_beforeWrite();
      m_table.Insert();
      m_table.SetInteger(kYearField, year);
    } else {
      if (!m_table.FindKey(QString::number(year)))
        throw StoreError(QStringLiteral("el año %1 no existe en la tabla").arg(year), m_table.FilePath());
      // A year that holds these values already is not written again.
      if (m_table.ReadBlob(kValuesField) == image.ToBlob()) {
        // Remembering here too keeps m_shown equal to the year the table now stands on, though
        // nothing was written.
        Remember(year, image);
        return PriceIndexStore::Unchanged;
      }
      if (m_beforeWrite) m_beforeWrite();
      m_table.Edit();
    }
    // WriteBlobField reports its own failure and its result is not checked, so Post still runs, as
    // the header describes.
    WriteBlobField(kValuesField, kValoresSize, QStringLiteral("IPC."), m_table, image.data());
    m_table.Post();  // a year that exists is refused here by the key
  } catch (const std::exception &e) {
    // Cancel drops a half-built insert or edit whichever step threw.
    m_table.Cancel();  // nothing stays pending
    ReportStoreFailure(ErrorCause(e));
    return PriceIndexStore::Failed;
  }
  // After a write, months stored as nonzero become locked in m_shown, so the next store keeps
  // them.
  Remember(year, image);
  return PriceIndexStore::Stored;
}

void PriceIndexTable::Remember(int year, const ValoresImage &image) {
  PriceIndexYear stored;
  stored.year = year;
  stored.values = image.Values();
  // Locks are derived from the written values by the same rule ReadPriceIndexYear uses, so m_shown
  // matches what a reread would give.
  for (int i = 0; i < kPriceIndexMonths; ++i) stored.locked[i] = stored.values[i] != 0.0;
  m_shown = stored;
}

}  // namespace q7
