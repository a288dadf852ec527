/*
 * Replays an answers file through a module's field description without opening its window, then
 * saves what it accepted. PlainRun first gives every answerable field the value the window would
 * build, then overlays the prepared values and, for an installation run, a country template. It
 * then walks the pages from the first shown one, judging each answer by the field's own rules and
 * collecting every refusal. Only when no answer was refused and nothing failed does it pass the
 * values to DescribeSave and a RunSession. A dry run gets PreviewCopies and writes nothing; a
 * Stopped exception ends any step once its message has been shown.
 */
#include "modules/AnswersReplay.h"

#include "modules/ModulePreparation.h"
#include "modules/ModuleValues.h"
#include "modules/RecordFields.h"
#include "modules/Registry.h"
#include "store/ErrorCause.h"
#include "store/Messages.h"
#include "store/history/RestorePoint.h"
#include "store/history/SavePreview.h"
#include "store/moduledata/Countries.h"
#include "store/moduledata/ModuleData.h"
#include "store/moduledata/ModuleSettings.h"
#include "store/moduledata/PriceIndex.h"
#include "store/sqlite/TableHandle.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <optional>

namespace q7 {

namespace {

// An invalid date means nothing is pinned, and PreparationToday then uses the current date.
QDate g_pinnedToday;

// Walk accepts this key only in an installation run, where ChooseCountry reads it.
const QString kCountryKey = QStringLiteral("ComboPaises");

// A value rounded to a field's decimals, as the field keeps its limits.
double Rounded(double value, int decimals) {
  // Non-finite values pass through unchanged. Otherwise the value is printed with the decimals,
  // clamped to 0 to 18, and read back: Rounded(7.126, 2) gives 7.13 and Rounded(2.6, -1) gives 3.
  if (!std::isfinite(value)) return value;
  return QString::number(value, 'f', std::clamp(decimals, 0, 18)).toDouble();
}

// The preparation or a step stopped: its message was shown.
struct Stopped {};

// The module as the window would hold it once prepared: every field's value
// by its row, which fields take input, and what the save needs beside them.
class PlainRun {
 public:
  // Module and style are held by reference and must outlive the run. A non-null m_copies marks a
  // preview for the rest of the class.
  PlainRun(const ModuleDescription &module, const QStringList &positional, bool preview,
           const AnswersReplayStyle &style)
      : m_module(module), m_args(positional), m_style(style) {
    if (preview) m_copies = std::make_unique<PreviewCopies>();
  }

  // The order matters: Prepare fills the values that Walk judges, and Save runs only when Walk
  // left no problem and set no failure. A Stopped thrown from any step leaves failed set and
  // returns the outcome as gathered so far.
  AnswersReplayOutcome Run(const AnswersFile &answers) {
    m_answers = &answers;
    m_outcome.preview = m_copies != nullptr;
    try {
      Prepare();
      Walk();
      if (!m_outcome.problems.isEmpty() || m_outcome.failed) return m_outcome;
      Save();
    } catch (const Stopped &) {
      m_outcome.failed = true;
    }
    return m_outcome;
  }

 private:
  // The positional arguments are the module number at 0, the company at 1 and an optional LOG at
  // 2. A missing argument reads as empty, so no company means no installation run.
  QString Company() const { return m_args.value(1); }
  bool Installation() const { return Company() == QLatin1String("INT"); }

  // The Stopped it throws is caught in Run, which marks the outcome failed.
  [[noreturn]] void FailPreparation(const QString &message, const QString &cause) {
    ShowMessage(MsgType::Error, MbOK, message, cause);
    throw Stopped{};
  }

  // ---- The preparation ----------------------------------------------------------------

  // Every field as the window builds it: a number at its initial value, a
  // check box as designed, a list at its first item, texts and dates empty.
  void BuiltValues() {
    for (const FieldRow &row : m_module.fields) {
      // Fields that take no answer get no entry, and Set never adds one later, so they stay out of
      // the values entirely.
      if (!row.Answered()) continue;
      switch (row.kind) {
        case ControlKind::Number:
          // A whole-number field holds an int, so an initial value of 2.5 starts as 3.
          m_values.insert(row.name, row.limits.whole ? QVariant(int(std::lround(row.limits.initial)))
                                                     : QVariant(row.limits.initial));
          break;
        case ControlKind::Check: m_values.insert(row.name, row.on); break;
        // A list without items starts at -1, the index of no item.
        case ControlKind::List: m_values.insert(row.name, row.items.isEmpty() ? -1 : 0); break;
        case ControlKind::Date: m_values.insert(row.name, QDate()); break;
        case ControlKind::Text:
        case ControlKind::Memo: m_values.insert(row.name, QString()); break;
      }
    }
  }

  // Only keys that BuiltValues created are overwritten; any other key in values is dropped, so
  // BuiltValues must run first.
  void Set(const FieldValues &values) {
    for (auto it = values.begin(); it != values.end(); ++it)
      if (m_values.contains(it.key())) m_values.insert(it.key(), it.value());
  }

  // Steps run in this order: today, the built values, restore-point cleanup for a real save, the
  // prepared module, then the index folder.
  void Prepare() {
    m_today = PreparationToday();
    BuiltValues();
    // A restore point a killed save left half-made goes now; a preview
    // writes nothing, not even that.
    if (!m_copies) {
      try {
        RemoveHalfMadeRestorePoints(QString());
      } catch (const std::exception &) {
        // Left for the next save, which removes it before making its own.
      }
    }
    PreparedModule prepared;
    try {
      // A PreparationFailure brings its own message and cause; any other error gets the general
      // preparation text. Both end the run through Stopped.
      prepared = PrepareModuleValues(m_module, Company(), m_today);
    } catch (const PreparationFailure &failure) {
      FailPreparation(failure.Message(), failure.Cause());
    } catch (const std::exception &error) {
      FailPreparation(PreparationErrorText(), ErrorCause(error));
    }
    m_dataFolder = prepared.dataFolder;
    m_firstPage = prepared.firstPage;
    m_periods = prepared.periods;
    Set(prepared.values);
    if (m_module.priceIndexPage >= 0) {
      // A preview stores its years into a private copy of the table.
      const QString index = m_dataFolder + QLatin1String(kPriceIndexTable) + QStringLiteral(".dat");
      // The index folder is set only for a module with a price-index page, and
      // CheckPriceIndexYears reads it.
      m_indexFolder = m_copies ? m_copies->FolderOf(index) : m_dataFolder;
    }
  }

  // ---- The country of an installation run ---------------------------------------------

  bool ChooseCountry() {
    // Starts from the proposed country, which a known answered name replaces. An unknown name is
    // refused, but the run goes on with the proposed country, and that refusal alone keeps the
    // save from running. A template that cannot be read fails the run and returns false, which
    // ends Walk.
    QString country = Countries().at(std::size_t(ProposedCountry())).name;
    if (const AnswerValue *v = Answer(kCountryKey)) {
      const int n = CountryIndex(v->value);
      if (n < 0) {
        QStringList names;
        for (const Country &c : Countries()) names << c.name;
        Refuse(*v, QStringLiteral("no es uno de los países: ") + names.join(QStringLiteral(", ")));
      } else {
        country = Countries().at(std::size_t(n)).name;
      }
    }
    const QString folder = CountryFolder(country);
    try {
      ApplyCountry(folder);
    } catch (const std::exception &error) {
      ShowMessage(MsgType::Error, MbOK, QStringLiteral("Error al leer la plantilla del país %1.").arg(country),
                  ErrorCause(error));
      Fail(QStringLiteral("la plantilla del país no se pudo leer"));
      return false;
    }
    m_country = country;
    return true;
  }

  // Three of the cases return at once when the folder has no template for the module's settings
  // table. For kFood the proposed period is set before the stored values, and the stored set holds
  // only rows without a rule, so the period comes from the proposal while the other fields keep
  // what the data folder holds. Modules not listed use their countryValues hook when they have
  // one.
  void ApplyCountry(const QString &folder) {
    const QString settings = m_module.SettingsTable();
    switch (m_module.number) {
      case kAdministrativo: {
        if (!TemplateExists(folder, settings)) return;
        TableHandle tablaDos;
        const AdminTemplate tmpl = ReadAdministrativoTemplate(tablaDos, folder);
        const FieldValues taxes = AdministrativoTemplateTaxes(folder);
        Set(taxes);
        const IdentityLayout layout = TemplateIdentityLayout(tmpl.identity1, tmpl.identity2);
        std::vector<const FieldRow *> identities;
        for (const FieldRow &row : m_module.fields)
          if (row.rule == FieldRule::Identity) identities.push_back(&row);
        // Hiding needs exactly two identity fields: the first follows layout.nitVisible and the
        // second layout.rifVisible. ApplyField refuses any answer to a hidden field.
        if (identities.size() == 2) {
          if (!layout.nitVisible) m_hidden.insert(identities[0]->name);
          if (!layout.rifVisible) m_hidden.insert(identities[1]->name);
        }
        return;
      }
      case kContabilidad: {
        if (!TemplateExists(folder, settings)) return;
        TableHandle tablaDos;
        ReadTemplatePeriods(tablaDos, folder, m_periods);
        return;
      }
      case kNomina:
      case kHotel: return;
      case kFood: {
        if (!TemplateExists(folder, settings)) return;
        const FieldValues food = StoredRecordFields(m_module.fields, m_dataFolder,
                                                    [](const FieldRow &row) { return row.rule == FieldRule::None; });
        Set(ProposedPeriod(m_module, m_today));
        Set(food);
        return;
      }
      default:
        if (m_module.countryValues) Set(m_module.countryValues(folder, m_dataFolder));
        return;
    }
  }

  // ---- The walk -------------------------------------------------------------------------

  const AnswerValue *Answer(const QString &key) const {
    // A linear search where the first match wins, so a key answered twice is taken from its first
    // line only.
    for (const AnswerValue &v : m_answers->fields)
      if (v.key == key) return &v;
    return nullptr;
  }

  // Any refusal stops the save, since Run saves only when problems is empty.
  void Refuse(const AnswerValue &v, const QString &why) { m_outcome.problems.append({v.key, v.value, why, v.line}); }

  void Fail(const QString &why) {
    m_outcome.failed = true;
    m_outcome.failure = why;
  }

  // Makes two passes over the pages from m_firstPage. The first only gathers the answerable names,
  // so every answer to a field off those pages is refused before any is applied; the second
  // applies answers page by page. The year move is checked only when nothing has been refused so
  // far.
  void Walk() {
    QSet<QString> known;
    if (Installation()) known.insert(kCountryKey);
    for (int page = m_firstPage; page < m_module.pageCount; ++page)
      for (const FieldRow *row : m_module.PageFields(page))
        if (row->Answered()) known.insert(row->name);
    for (const AnswerValue &v : m_answers->fields)
      if (!known.contains(v.key)) Refuse(v, QStringLiteral("no es un campo de las páginas que recorre este módulo"));
    CheckConfirmationKeys();

    if (Installation() && !ChooseCountry()) return;
    for (int page = m_firstPage; page < m_module.pageCount; ++page) {
      for (const FieldRow *row : m_module.PageFields(page))
        if (row->Answered()) ApplyField(*row);
      if (page == m_module.priceIndexPage) CheckPriceIndexYears();
      // Once the period ends before it starts, later pages are left unapplied.
      if (PeriodRefused()) break;
    }
    if (m_module.priceIndexPage < 0)
      for (const PriceIndexAnswer &year : m_answers->priceIndexYears)
        m_outcome.problems.append(
            {year.field, year.year, QStringLiteral("sólo Contabilidad guarda años del I.P.C."), year.line});
    if (m_outcome.problems.isEmpty()) CheckYearMove();
  }

  void ApplyField(const FieldRow &row) {
    const AnswerValue *v = Answer(row.name);
    // A CurrentDate field is judged even when unanswered, using its present value written as an
    // answer date.
    const bool hotelDate = row.rule == FieldRule::CurrentDate;
    if (!v && !hotelDate) return;
    if (m_hidden.contains(row.name)) {
      if (v) Refuse(*v, QStringLiteral("el campo no admite entrada en esta ejecución (oculto o inactivo)"));
      return;
    }
    QString why;
    if (hotelDate) {
      // The hotel's current date is judged against the period whatever was
      // answered; a reversed period is what must be corrected, and is refused
      // on the line of its end date.
      const QString answer = v ? v->value : AnswerDateText(m_values.value(row.name).toDate());
      why = TakeDate(row, answer);
      if (why.isEmpty() && ReversedPeriodNote().isEmpty()) {
        const auto [start, end] = PeriodSerials();
        why = DateOutsidePeriodRefusal(SerialOf(row), start, end, m_style.writeDate);
      }
      if (!why.isEmpty()) Refuse(v ? *v : AnswerValue{row.name, answer, 0}, why);
      return;
    }
    switch (row.kind) {
      // v is non-null here, because without an answer the method returned above.
      case ControlKind::Number: why = TakeNumber(row, v->value); break;
      case ControlKind::Date: why = TakeDate(row, v->value); break;
      case ControlKind::Text: why = TakeText(row, v->value); break;
      case ControlKind::Memo: why = TakeMemo(row, v->value); break;
      case ControlKind::Check: why = TakeCheck(row, v->value); break;
      case ControlKind::List: why = TakeItem(row, v->value); break;
    }
    if (!why.isEmpty()) Refuse(*v, why);
  }

  // ---- Values judged as their fields judge them -----------------------------------------

  // The answer, written with the field's decimal mark, typed key by key
  // through the field's key filter into an emptied field: what the field
  // then holds, or the note of the first key it refuses.
  QString Typed(const NumberRule &rule, bool takesPercent, const QString &answer, QString &text) const {
    // The dot of the answer becomes the field's decimal mark, so with a comma, 12.5 is typed as 1,
    // 2, comma, 5. A negative caret or replaceUpTo from the filter means the current caret; each
    // key replaces the text between the two, and the caret moves past it.
    QString typed = answer;
    typed.replace(u'.', m_style.decimalMark);
    text.clear();
    int caret = 0;
    for (const QChar key : typed) {
      const NumberKeyOutcome outcome =
          NumberKeyFilter(rule, takesPercent, m_style.decimalMark, text, caret, 0, caret, key);
      if (!outcome.refusal.isEmpty()) return outcome.refusal;
      const int at = outcome.caret >= 0 ? outcome.caret : caret;
      const int upTo = outcome.replaceUpTo >= 0 ? outcome.replaceUpTo : at;
      text = text.left(at) + key + text.mid(upTo);
      caret = at + 1;
    }
    return {};
  }

  // A value is refused when it does not parse or NumberRefusal rejects it. Failing that, it is
  // refused when a key is refused, the typed text is rejected, or the value has more decimals than
  // the field allows: with 2 decimals, 1.234 rounds to 1.23 and gets the general note unless a key
  // refusal gave its own. The parsed value is returned through value.
  QString NumberWhy(const FieldRow &row, const QString &answer, std::optional<double> &value) const {
    value = ParseAnswerNumber(answer);
    if (!value) return QStringLiteral("no es un número (se escribe con \".\" decimal, sin separador de miles)");
    const NumberRule rule = NumberRuleOf(row);
    QString text;
    const QString keyRefusal = Typed(rule, row.limits.percent, answer, text);
    QString why = NumberRefusal(rule, ReadNumber(answer, NumberStyle::Fixed()));
    if (why.isEmpty() &&
        (!keyRefusal.isEmpty() || !NumberTextRefusal(rule, text).isEmpty() || Rounded(*value, rule.decimals) != *value))
      why = keyRefusal.isEmpty() ? QStringLiteral("el campo no admite este valor") : keyRefusal;
    return why;
  }

  QString TakeNumber(const FieldRow &row, const QString &answer) {
    std::optional<double> value;
    QString why = NumberWhy(row, answer, value);
    if (why.isEmpty())
      m_values.insert(row.name, row.limits.whole ? QVariant(int(std::lround(*value))) : QVariant(*value));
    return why;
  }

  QString TakeDate(const FieldRow &row, const QString &answer) {
    std::optional<QDate> date;
    if (!answer.isEmpty()) {
      date = ParseAnswerDate(answer);
      // A date whose serial is 0 counts as outside the calendar; an empty answer is refused as an
      // empty date.
      if (!date || DateToSerial(*date) == 0) return QStringLiteral("no es una fecha AAAA-MM-DD del calendario");
    }
    if (!date) return QStringLiteral("la fecha no puede quedar vacía");
    m_values.insert(row.name, *date);
    return {};
  }

  QString TakeText(const FieldRow &row, const QString &answer) {
    if (QString why = UnstorableTextRefusal(answer); !why.isEmpty()) return why;
    // A one-line field holds one line of at most the line edit's length.
    constexpr qsizetype kLineLength = 32767;
    if (answer.contains(u'\n') || answer.contains(u'\r') || answer.size() > kLineLength)
      return QStringLiteral("el campo no admite este texto");
    m_values.insert(row.name, answer);
    return {};
  }

  // An address holds up to three lines, none of them empty.
  QString TakeMemo(const FieldRow &row, const QString &answer) {
    if (QString why = UnstorableTextRefusal(answer); !why.isEmpty()) return why;
    constexpr int kMemoLines = 3;
    // An answer with an empty middle line, or with four lines, is refused. An entirely empty
    // answer splits into one empty line yet is accepted, since emptyLine needs a non-empty answer.
    const QStringList lines = answer.split(u'\n');
    const bool emptyLine = !answer.isEmpty() &&
                           std::any_of(lines.begin(), lines.end(), [](const QString &line) { return line.isEmpty(); });
    if (lines.size() > kMemoLines || emptyLine)
      return QStringLiteral("el texto no cabe en el campo (%1 líneas de su ancho, sin líneas vacías)").arg(kMemoLines);
    m_values.insert(row.name, answer);
    return {};
  }

  QString TakeCheck(const FieldRow &row, const QString &answer) {
    const std::optional<bool> on = ParseAnswerBool(answer);
    if (!on) return QStringLiteral("se espera 1 (marcado) o 0 (sin marcar)");
    m_values.insert(row.name, *on);
    return {};
  }

  QString TakeItem(const FieldRow &row, const QString &answer) {
    // An empty answer stands for no item and is taken only when the field already holds -1; any
    // other answer must equal an item exactly.
    const int wanted = answer.isEmpty() ? -1 : int(row.items.indexOf(answer));
    if (wanted < 0 && !(answer.isEmpty() && m_values.value(row.name).toInt() < 0))
      return QStringLiteral("no es uno de: ") + row.items.join(QStringLiteral(", "));
    m_values.insert(row.name, wanted);
    return {};
  }

  // ---- Guard rails ----------------------------------------------------------------------

  int SerialOf(const FieldRow &row) const { return DateToSerial(m_values.value(row.name).toDate()); }

  // Both serials are 0 when the module lacks either period field.
  std::pair<int, int> PeriodSerials() const {
    const FieldRow *start = m_module.FieldWith(FieldRule::PeriodStart);
    const FieldRow *end = m_module.FieldWith(FieldRule::PeriodEnd);
    if (!start || !end) return {0, 0};
    return {SerialOf(*start), SerialOf(*end)};
  }

  QString ReversedPeriodNote() const {
    if (!m_module.FieldWith(FieldRule::PeriodStart) || !m_module.FieldWith(FieldRule::PeriodEnd)) return {};
    const auto [start, end] = PeriodSerials();
    return ReversedPeriodRefusal(start, end, m_style.writeDate);
  }

  // A period that ends before it starts is refused on the line of its end
  // date (or of its start, when only that was answered).
  bool PeriodRefused() {
    const QString note = ReversedPeriodNote();
    if (note.isEmpty()) return false;
    // Both period fields exist here, since ReversedPeriodNote returns empty without them.
    const FieldRow &end = *m_module.FieldWith(FieldRule::PeriodEnd);
    const AnswerValue *v = Answer(end.name);
    if (!v) v = Answer(m_module.FieldWith(FieldRule::PeriodStart)->name);
    Refuse(v ? *v : AnswerValue{end.name, AnswerDateText(m_values.value(end.name).toDate()), 0}, note);
    return true;
  }

  // Only the year field takes a confirmation.
  void CheckConfirmationKeys() {
    // With three year fields, the list reads "A, B o C", each with its module in brackets. A
    // module without a year field refuses every confirmation.
    const FieldRow *year = m_module.FieldWith(FieldRule::Year);
    // The year fields by their rows, each with its module: "A (M1) o B (M2)".
    QStringList yearFields;
    for (const ModuleDescription *module : Modules())
      if (const FieldRow *row = module->FieldWith(FieldRule::Year))
        yearFields << row->name + QStringLiteral(" (") + module->Name() + u')';
    const QString fields = yearFields.size() < 2 ? yearFields.join(QString())
                                                 : yearFields.mid(0, yearFields.size() - 1).join(QStringLiteral(", ")) +
                                                       QStringLiteral(" o ") + yearFields.last();
    for (const AnswerValue &v : m_answers->confirmations)
      if (!year || v.key != year->name) Refuse(v, QStringLiteral("sólo se confirma el cambio de año de ") + fields);
  }

  // A year that moves the books backward or far ahead is made only when the
  // file records that very move as confirmed; otherwise it is refused on the
  // line of the year, with the line that would confirm it.
  void CheckYearMove() {
    const FieldRow *year = m_module.FieldWith(FieldRule::Year);
    if (!year || !m_module.yearMove) return;
    std::optional<YearMove> move;
    try {
      // The move is worked out from the tables the module writes and from the year as it now
      // stands.
      move = m_module.yearMove(m_module.WrittenTables(m_dataFolder, Company()), m_values.value(year->name).toInt());
    } catch (const std::exception &) {
      return;  // a table that cannot be read is named by the save, which reads it too
    }
    if (!YearMoveNeedsConfirmation(*move, m_today.year())) return;
    const QString confirmation = YearMoveAnswer(*move);
    for (const AnswerValue &v : m_answers->confirmations)
      if (v.key == year->name && QString(v.value).remove(u' ') == confirmation) return;
    const AnswerValue *v = Answer(year->name);
    Refuse(v ? *v : AnswerValue{year->name, QString::number(move->to), 0},
           YearMoveText(*move) + QStringLiteral(" sin confirmar: si es lo que quiere, añada la línea %1=%2 en la "
                                                "sección [Confirmado]")
                                     .arg(year->name, confirmation));
  }

  // ---- Price-index years ----------------------------------------------------------------

  // Judges every year and month before anything is stored: the year as the
  // year field takes it, each month as its month field takes it, and a month
  // that already holds a stored index must keep it (the page shows it locked).
  void CheckPriceIndexYears() {
    // A stored table that cannot be read fails the run. Month rows are the price-index rows on
    // column VALORES, and the other one is the year; without a year row and exactly
    // kPriceIndexMonths month rows, nothing is judged and no year is kept.
    std::map<int, MonthValues> stored;
    try {
      stored = ReadPriceIndexYears(m_indexFolder);
    } catch (const std::exception &error) {
      Fail(QString::fromUtf8(error.what()));
      return;
    }
    const FieldRow *yearRow = nullptr;
    std::vector<const FieldRow *> monthRows;
    for (const FieldRow &row : m_module.fields) {
      if (row.rule != FieldRule::PriceIndex) continue;
      if (row.column == QLatin1String("VALORES"))
        monthRows.push_back(&row);
      else
        yearRow = &row;
    }
    if (!yearRow || monthRows.size() != std::size_t(kPriceIndexMonths)) return;
    for (const PriceIndexAnswer &answer : m_answers->priceIndexYears) {
      const AnswerValue yearValue{answer.field, answer.year, answer.line};
      if (answer.field != yearRow->name) {
        Refuse(yearValue,
               QStringLiteral("sección desconocida: los años del I.P.C. van en [%1=AÑO]").arg(yearRow->name));
        continue;
      }
      std::optional<double> parsed;
      QString why = NumberWhy(*yearRow, answer.year, parsed);
      if (!why.isEmpty()) {
        Refuse(yearValue, why);
        continue;
      }
      PriceIndexEntry entry;
      entry.year = int(std::lround(*parsed));
      const auto found = stored.find(entry.year);
      // A year not yet stored is marked for insertion; a stored year starts from its stored
      // months.
      entry.insert = found == stored.end();
      if (found != stored.end()) entry.values = found->second;
      for (const AnswerValue &month : answer.months) {
        std::size_t k = 0;
        while (k < monthRows.size() && monthRows[k]->name != month.key) ++k;
        if (k == monthRows.size()) {
          Refuse(
              month,
              QStringLiteral("no es un mes del I.P.C. (%1 a %2)").arg(monthRows.front()->name, monthRows.back()->name));
          continue;
        }
        // A stored index of 0.0 counts as an empty month that can still be filled.
        const double locked = found != stored.end() ? found->second[k] : 0.0;
        const std::optional<double> value = ParseAnswerNumber(month.value);
        if (locked != 0.0) {
          if (!value || *value != locked)
            Refuse(month, QStringLiteral("el mes ya tiene guardado el índice %1, que no se puede cambiar")
                              .arg(AnswerExactNumberText(locked)));
        } else {
          std::optional<double> typed;
          why = NumberWhy(*monthRows[k], month.value, typed);
          if (!why.isEmpty()) Refuse(month, why);
        }
        // The parsed value goes into the entry even when it was refused; the refusal itself keeps
        // the save from running.
        if (value) entry.values[k] = *value;
      }
      m_indexYears.push_back(entry);
    }
  }

  // ---- The save -------------------------------------------------------------------------

  void Save() {
    // The country goes to the save only in an installation run of a module that deploys it, and
    // the log is requested only when the third argument is LOG.
    RunDescription run;
    run.module = &m_module;
    run.company = Company();
    run.arguments = m_args;
    run.dataFolder = m_dataFolder;
    if (Installation() && m_module.deploysInstallation) run.installCountry = m_country;
    run.logRequested = m_args.value(2) == QLatin1String("LOG");
    run.preview = m_copies != nullptr;
    const FinishRequest save = DescribeSave(run, m_values, m_today, m_periods, m_indexYears, m_copies.get());
    RunSession session;
    RunOutcome outcome;
    try {
      outcome = session.Save(save);
    } catch (const TableWriteError &error) {
      // A write error without a table name is reported against the settings table; either way the
      // run ends through Stopped.
      ShowMessage(MsgType::Error, MbOK,
                  TableWriteErrorText(error.Table().isEmpty() ? m_module.SettingsTable() : error.Table()),
                  ShortenedPaths(error.Cause()));
      throw Stopped{};
    } catch (const std::exception &error) {
      ShowMessage(MsgType::Error, MbOK, TableWriteErrorText(m_module.SettingsTable()),
                  ShortenedPaths(ErrorCause(error)));
      throw Stopped{};
    }
    m_outcome.saved = true;
    m_outcome.changed = outcome.changed;
    m_outcome.summary = outcome.summary;
    m_outcome.installation = outcome.installation;
    // A point folder is reported only when the session made a restore point.
    if (session.HasPoint()) m_outcome.pointFolder = session.PointFolder();
  }

  // Paths inside the working folder as a person finds them from there.
  static QString ShortenedPaths(QString text) {
    // With working folder /w, the path /w/DATA/a.dat becomes DATA/a.dat; a working folder of / is
    // left alone, as its size is 1.
    const QString work = QDir::currentPath();
    if (work.size() > 1) text.replace(work + u'/', QString());
    return text;
  }

  const ModuleDescription &m_module;
  const QStringList m_args;
  const AnswersReplayStyle &m_style;
  const AnswersFile *m_answers = nullptr;
  // Non-null only for a preview, and owns the private copies that the preview writes into.
  std::unique_ptr<PreviewCopies> m_copies;
  AnswersReplayOutcome m_outcome;

  QDate m_today;
  int m_firstPage = 0;
  QString m_dataFolder;
  QString m_indexFolder;
  QString m_country;
  FieldValues m_values;
  // Names of fields an installation template hid; answers to them are refused.
  QSet<QString> m_hidden;
  PeriodsImage m_periods{};
  // Price-index years judged by CheckPriceIndexYears, which are passed to DescribeSave.
  std::vector<PriceIndexEntry> m_indexYears;
};

}  // namespace

// The date the preparation uses: the pinned date when one is valid, otherwise the current date.
QDate PreparationToday() { return g_pinnedToday.isValid() ? g_pinnedToday : QDate::currentDate(); }
void PinPreparationToday(const QDate &date) { g_pinnedToday = date; }

// The maximum is at least 0 and the minimum at most the maximum, both rounded to the field's
// decimals, so max -5 and min 10 give max 0 and min 0. A whole-number field allows no decimals,
// and a year field, or a price-index row off column VALORES, gets YearRefusal.
NumberRule NumberRuleOf(const FieldRow &row) {
  const NumberLimits &s = row.limits;
  NumberRule rule;
  rule.max = Rounded(std::max(s.max, 0.0), s.decimals);
  rule.min = Rounded(std::min(s.min, rule.max), s.decimals);
  rule.decimals = s.whole ? 0 : std::max(s.decimals, 0);
  rule.grouped = !s.hideSeparator;
  const bool year = row.rule == FieldRule::Year || (row.rule == FieldRule::PriceIndex && row.column != "VALORES");
  if (year) rule.rule = YearRefusal;
  return rule;
}

// The first argument must be a module number that DescribeModule knows; otherwise StoreError is
// thrown before any preparation. dryRun turns the run into a preview.
AnswersReplayOutcome ReplayAnswersWithoutWindow(const QStringList &args, bool dryRun, const AnswersFile &answers,
                                                const AnswersReplayStyle &style) {
  bool isNumber = false;
  const ModuleDescription *module = DescribeModule(args.value(0).toInt(&isNumber));
  if (!isNumber || !module) throw StoreError(QStringLiteral("no es un número de módulo: ") + args.value(0));
  PlainRun run(*module, args, dryRun, style);
  return run.Run(answers);
}

}  // namespace q7
