// Answers of a run: read from the pages at "&Finalizar", and typed back into
// the same controls by a replay.
#include "wizard/WizardAnswers.h"

#include "controls/LibrarySettings.h"
#include "store/moduledata/Countries.h"
#include "controls/MemoTarvo.h"
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/Registry.h"
#include "store/Checks.h"
#include "store/Messages.h"
#include "store/moduledata/ModuleData.h"
#include "store/moduledata/PriceIndex.h"
#include "store/history/RestorePoint.h"
#include "store/StoreError.h"
#include "store/sqlite/ValueKinds.h"
#include "wizard/WizardTables.h"
#include "wizard/q7UpdateModulo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>

#include <algorithm>
#include <exception>

#include <sys/stat.h>

namespace q7 {

namespace {

const QString kCountryKey = QStringLiteral("ComboPaises");
// Whether the prepared module edits price-index years (they are answered in
// sections of their own).
bool EditsPriceIndex(const Tq7UpdateModuloForm &form) {
  return form.Description() && form.Description()->priceIndexPage >= 0;
}

// Where the price-index editor reads and stores its years: the data folder,
// or in a preview the private copy of the table.
QString PriceIndexFolder(const Tq7UpdateModuloForm &form) {
  if (form.Tables->TbIPC.IsOpen()) return QFileInfo(form.Tables->TbIPC.FilePath()).path() + u'/';
  return form.DataFolder;
}

// A field a person can type into or click: shown on its page and enabled.
bool TakesInput(const QWidget *field) {
  const QWidget *page = field;
  while (page->parentWidget() && !qobject_cast<const QStackedWidget *>(page->parentWidget()))
    page = page->parentWidget();
  return field->isEnabled() && field->isVisibleTo(page);
}

QString FieldValue(const QWidget *field) {
  if (const auto *number = qobject_cast<const TTarvoNumberEdit *>(field)) {
    if (number->TipoDato() == TTarvoNumberEdit::Entero) return QString::number(number->AsInteger());
    return AnswerNumberText(number->AsFloat(), number->Decimales());
  }
  if (const auto *date = qobject_cast<const TTarvoDateEdit *>(field))
    return date->Date() == 0 ? QString() : AnswerDateText(date->DateAsQDate());
  if (const auto *memo = qobject_cast<const TMemoTarvo *>(field)) return memo->Text();
  if (const auto *edit = qobject_cast<const QLineEdit *>(field)) return edit->text();
  if (const auto *box = qobject_cast<const QCheckBox *>(field)) return AnswerBoolText(box->isChecked());
  if (const auto *list = qobject_cast<const QComboBox *>(field)) return list->currentText();
  return {};
}

// ---- Typing -----------------------------------------------------------------------

void SendKey(QWidget *target, int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

int KeyOf(QChar c) {
  const char16_t u = c.toUpper().unicode();
  return u >= 0x20 && u < 0x100 ? int(u) : int(Qt::Key_unknown);
}

void TypeText(QWidget *target, const QString &text) {
  for (QChar c : text) {
    if (c == u'\n')  // a new line in an address, as a person starts one
      SendKey(target, Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
    else
      SendKey(target, KeyOf(c), QString(c));
  }
}

// The focus arrives as with Tab, and the field's own entry runs. In the
// replay's active window the focus really moves; a field outside it (the
// scratch fields that judge price-index values) gets the focus event itself.
void EnterField(QWidget *field) {
  field->setFocus(Qt::TabFocusReason);
  if (QApplication::focusWidget() == field) return;
  QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
  QCoreApplication::sendEvent(field, &in);
}

// The focus moves on to `next`, and the field's own exit runs.
void LeaveField(QWidget *field, QWidget *next) {
  const bool focused = QApplication::focusWidget() == field;
  const bool moves = next && next->isEnabled() && next->isVisible();
  if (moves) next->setFocus(Qt::TabFocusReason);
  if (!focused || !moves) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(field, &out);
  }
  QCoreApplication::sendPostedEvents();
}

// Selects what the field shows and deletes it, as a person replacing it does.
template <class Field>
void DeleteAll(Field *field) {
  field->selectAll();
  SendKey(field, Qt::Key_Delete);
}

// Why the field refuses an answer, in the words of its note ("Debe estar
// entre 0,00 y 100,00"): the answer is read in the file's style, "." as the
// decimal mark.
QString NumberAnswerRefusal(const TTarvoNumberEdit *field, const QString &answer) {
  const QString why = NumberRefusal(field->Rule(), ReadNumber(answer, NumberStyle::Fixed()));
  return why.isEmpty() ? QStringLiteral("el campo no admite este valor") : why;
}

// Each Apply returns an empty text when the field took the value, else why not.
QString ApplyNumber(TTarvoNumberEdit *field, const QString &answer, QWidget *next) {
  const std::optional<double> value = ParseAnswerNumber(answer);
  if (!value) return QStringLiteral("no es un número (se escribe con \".\" decimal, sin separador de miles)");
  EnterField(field);
  DeleteAll(field);
  QString typed = answer;
  typed.replace(u'.', LocaleSettings().decimalSeparator);
  TypeText(field, typed);
  const bool allTyped = field->text() == typed;
  LeaveField(field, next);
  const int decimals = field->TipoDato() == TTarvoNumberEdit::Entero ? 0 : field->Decimales();
  if (!allTyped || !field->Acceptable() || TTarvoNumberEdit::RoundTo(field->AsFloat(), decimals) != *value)
    return NumberAnswerRefusal(field, answer);
  return {};
}

QString ApplyDate(TTarvoDateEdit *field, const QString &answer, QWidget *next) {
  std::optional<QDate> date;
  if (!answer.isEmpty()) {
    date = ParseAnswerDate(answer);
    if (!date) return QStringLiteral("no es una fecha AAAA-MM-DD del calendario");
  }
  EnterField(field);
  DeleteAll(field);
  const QString typed = date ? DateText(DateSerial(*date)) : QString();
  TypeText(field, typed);
  const bool allTyped = field->text() == typed;
  LeaveField(field, next);
  if (!allTyped || field->Date() != (date ? DateSerial(*date) : 0))
    return QStringLiteral("el campo no admite esta fecha");
  if (!field->Judge().isEmpty()) return QStringLiteral("la fecha no puede quedar vacía");
  return {};
}

// A text the tables cannot hold is refused before it is typed, in the words
// of the field's note: the save would refuse it after writing had started.
QString ApplyText(QLineEdit *field, const QString &answer, QWidget *next) {
  if (QString why = UnstorableTextRefusal(answer); !why.isEmpty()) return why;
  EnterField(field);
  DeleteAll(field);
  TypeText(field, answer);
  const bool taken = field->text() == answer;
  LeaveField(field, next);
  return taken && field->text() == answer ? QString() : QStringLiteral("el campo no admite este texto");
}

QString ApplyMemo(TMemoTarvo *field, const QString &answer, QWidget *next) {
  if (QString why = UnstorableTextRefusal(answer); !why.isEmpty()) return why;
  EnterField(field);
  DeleteAll(field);
  TypeText(field, answer);
  const bool taken = field->Text() == answer;
  LeaveField(field, next);
  return taken ? QString()
               : QStringLiteral("el texto no cabe en el campo (%1 líneas de su ancho, sin líneas vacías)")
                     .arg(field->MaxLineas());
}

QString ApplyCheck(QAbstractButton *box, const QString &answer) {
  const std::optional<bool> on = ParseAnswerBool(answer);
  if (!on) return QStringLiteral("se espera 1 (marcado) o 0 (sin marcar)");
  if (box->isChecked() != *on) SendKey(box, Qt::Key_Space, QStringLiteral(" "));
  return box->isChecked() == *on ? QString() : QStringLiteral("la casilla no se puede cambiar");
}

QString ApplyList(QComboBox *list, const QString &answer) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
  const int wanted = answer.isEmpty() ? -1 : int(items.indexOf(answer));
  if (wanted < 0 && !(answer.isEmpty() && list->currentIndex() < 0))
    return QStringLiteral("no es uno de: ") + items.join(QStringLiteral(", "));
  if (wanted >= 0) {
    // Picked from the list with the keyboard: first item, then down.
    SendKey(list, Qt::Key_Home);
    for (int i = 0; i < wanted; ++i) SendKey(list, Qt::Key_Down);
  }
  return list->currentIndex() == wanted ? QString() : QStringLiteral("la lista no se puede cambiar");
}

// ---- Replay ------------------------------------------------------------------------

class Replay {
 public:
  Replay(Tq7UpdateModuloForm &form, const AnswersFile &answers) : m_form(form), m_answers(answers) {}

  ReplayResult Run() {
    // The window is made the active one of the offscreen platform, where
    // nothing is ever on a screen, so the focus moves between the fields as
    // it does for a person: each field's entry and exit run as typing runs them.
    if (!m_form.isVisible()) m_form.show();
    QApplication::setActiveWindow(&m_form);
    for (int i = 0; i < 100 && !m_form.isActiveWindow(); ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // A key that is no field of the pages this run walks is refused at once.
    const QList<AnswerPage> pages = AnswerPages(m_form);
    QSet<QString> known;
    if (m_form.IsInstallationRun()) known.insert(kCountryKey);
    for (const AnswerPage &page : pages)
      for (const QString &name : page.fields) known.insert(name);
    for (const AnswerValue &v : m_answers.fields) {
      if (!known.contains(v.key)) Refuse(v, QStringLiteral("no es un campo de las páginas que recorre este módulo"));
    }

    CheckConfirmationKeys();

    if (m_form.IsInstallationRun() && !ChooseCountry()) return m_result;
    for (int p = 0; p < pages.size(); ++p) {
      // A refused value may hold the walk where it is, as it would hold a
      // person: what was refused is reported, the pages after it are not judged.
      if (!CheckPage(pages[p].index, m_result.problems.isEmpty())) break;
      for (const QString &name : pages[p].fields) ApplyField(name);
      if (pages[p].index == m_form.Description()->priceIndexPage) CheckPriceIndexYears();
      if (PeriodRefused()) break;
      if (p + 1 < pages.size()) {
        m_form.BSiguiente033->click();
        if (Ended()) return m_result;
      }
    }
    if (!EditsPriceIndex(m_form)) {
      for (const PriceIndexAnswer &year : m_answers.priceIndexYears)
        m_result.problems.append(
            {year.field, year.year, QStringLiteral("sólo Contabilidad guarda años del I.P.C."), year.line});
    }
    if (m_result.problems.isEmpty() && !Ended()) CheckYearMove();
    if (!m_result.problems.isEmpty() || Ended()) return m_result;

    // Every answer was taken: from here on the tables are written.
    if (EditsPriceIndex(m_form) && !StorePriceIndexYears()) return m_result;
    if (m_form.BGrabar001->isHidden() || !m_form.BGrabar001->isEnabled()) {
      Fail(QStringLiteral("\"&Finalizar\" no está disponible al final de las páginas"));
      return m_result;
    }
    m_form.BGrabar001->click();
    QCoreApplication::sendPostedEvents();
    m_result.saved = !m_form.PanelFinal->isHidden();
    if (!m_result.saved || (ProgramEndRequested() && ProgramEndStatus() != ExitSaved)) m_result.failed = true;
    return m_result;
  }

 private:
  const AnswerValue *Answer(const QString &key) const {
    for (const AnswerValue &v : m_answers.fields)
      if (v.key == key) return &v;
    return nullptr;
  }

  void Refuse(const AnswerValue &v, const QString &why) { m_result.problems.append({v.key, v.value, why, v.line}); }

  void Fail(const QString &why) {
    m_result.failed = true;
    m_result.failure = why;
  }

  bool Ended() {
    if (ProgramEndRequested()) m_result.failed = true;
    return m_result.failed;
  }

  // Where the focus goes when a field is left: a wizard button that takes it
  // ("&Siguiente" is disabled on a last page).
  QWidget *Away() const {
    for (QWidget *button : {static_cast<QWidget *>(m_form.BSiguiente033), static_cast<QWidget *>(m_form.BGrabar001),
                            static_cast<QWidget *>(m_form.BCancelar002)})
      if (button->isEnabled() && button->isVisible()) return button;
    return m_form.BCancelar002;
  }

  // Whether the walk stands on the module's inner page index; when it does
  // not, that is a failure of the walk unless told otherwise.
  bool CheckPage(int index, bool failIfNot) {
    const QTabWidget *pages = m_form.InnerPageControl(m_form.ModulePage);
    if (m_form.PControlModulos->currentIndex() == m_form.ModulePage && pages && pages->currentIndex() == index)
      return true;
    if (failIfNot) Fail(QStringLiteral("la página %1 del módulo no se pudo abrir").arg(index));
    return false;
  }

  bool ChooseCountry() {
    if (const AnswerValue *v = Answer(kCountryKey)) {
      const int n = q7::CountryIndex(v->value);
      if (n < 0 || n >= int(m_form.RadioBP.size())) {
        QStringList countries;
        for (int i = 0; i < m_form.ComboPaises->count(); ++i) countries << m_form.ComboPaises->itemText(i);
        Refuse(*v, QStringLiteral("no es uno de los países: ") + countries.join(QStringLiteral(", ")));
      } else {
        const QString why = ApplyCheck(m_form.RadioBP[n], QStringLiteral("1"));
        if (!why.isEmpty()) Refuse(*v, why);
      }
    }
    m_form.BSiguiente033->click();
    if (Ended()) return false;
    if (m_form.PControlModulos->currentIndex() != m_form.ModulePage) {
      Fail(QStringLiteral("la plantilla del país no se pudo leer"));
      return false;
    }
    return true;
  }

  void ApplyField(const QString &name) {
    auto *field = m_form.findChild<QWidget *>(name);
    const AnswerValue *v = Answer(name);
    // The hotel's current date is always entered and left, so its check
    // against the period runs whatever was answered.
    auto *currentDate = m_form.FieldWith<TTarvoDateEdit>(FieldRule::CurrentDate);
    const bool hotelDate = field && field == currentDate;
    if (!field || (!v && !hotelDate)) return;
    if (!TakesInput(field)) {
      if (v) Refuse(*v, QStringLiteral("el campo no admite entrada en esta ejecución (oculto o inactivo)"));
      return;
    }
    QWidget *next = Away();
    QString why;
    if (hotelDate) {
      const QString answer = v ? v->value : FieldValue(field);
      why = ApplyDate(currentDate, answer, next);
      // A date outside the period is refused in the words of the field's
      // note; a reversed period is what must be corrected, and is refused on
      // the line of its end date.
      if (why.isEmpty() && m_form.ReversedPeriodNote().isEmpty()) {
        const Tq7UpdateModuloForm::PeriodFields period = m_form.TypedPeriod();
        why = DateOutsidePeriodRefusal(currentDate->Date(), period.start->Date(), period.end->Date(),
                                       Tq7UpdateModuloForm::FieldDateText);
      }
      if (!why.isEmpty()) {
        Refuse(v ? *v : AnswerValue{name, answer, 0}, why);
      }
      return;
    }
    if (auto *number = qobject_cast<TTarvoNumberEdit *>(field)) {
      why = ApplyNumber(number, v->value, next);
      // A year below 1 is no year: the field refuses it, and so would the save.
      if (number == m_form.YearField() && !IsYear(number->AsInteger())) why = YearRefusal(number->AsInteger());
    } else if (auto *date = qobject_cast<TTarvoDateEdit *>(field))
      why = ApplyDate(date, v->value, next);
    else if (auto *memo = qobject_cast<TMemoTarvo *>(field))
      why = ApplyMemo(memo, v->value, next);
    else if (auto *edit = qobject_cast<QLineEdit *>(field))
      why = ApplyText(edit, v->value, next);
    else if (auto *box = qobject_cast<QCheckBox *>(field))
      why = ApplyCheck(box, v->value);
    else if (auto *list = qobject_cast<QComboBox *>(field))
      why = ApplyList(list, v->value);
    if (!why.isEmpty()) Refuse(*v, why);
  }

  // ---- Guard rails ---------------------------------------------------------------------

  // A period that ends before it starts is refused on the line of its end
  // date (or of its start, when only that was answered).
  bool PeriodRefused() {
    const QString note = m_form.ReversedPeriodNote();
    if (note.isEmpty()) return false;
    const Tq7UpdateModuloForm::PeriodFields period = m_form.TypedPeriod();
    const AnswerValue *v = Answer(period.end->objectName());
    if (!v) v = Answer(period.start->objectName());
    Refuse(v ? *v : AnswerValue{period.end->objectName(), FieldValue(period.end), 0}, note);
    return true;
  }

  // Only the year fields take a confirmation.
  void CheckConfirmationKeys() {
    const TTarvoNumberEdit *year = m_form.YearField();
    // The year fields by their rows, each with its module: "A (M1) o B (M2)".
    QStringList yearFields;
    for (const ModuleDescription *module : Modules())
      if (const FieldRow *row = module->FieldWith(FieldRule::Year))
        yearFields << row->name + QStringLiteral(" (") + module->Name() + u')';
    const QString fields = yearFields.size() < 2 ? yearFields.join(QString())
                                                 : yearFields.mid(0, yearFields.size() - 1).join(QStringLiteral(", ")) +
                                                       QStringLiteral(" o ") + yearFields.last();
    for (const AnswerValue &v : m_answers.confirmations)
      if (!year || v.key != year->objectName())
        Refuse(v, QStringLiteral("sólo se confirma el cambio de año de ") + fields);
  }

  // A year that moves the books backward or far ahead is made only when the
  // file records that very move as confirmed; otherwise it is refused on the
  // line of the year, with the line that would confirm it.
  void CheckYearMove() {
    const std::optional<YearMove> move = m_form.YearMoveToConfirm();
    if (!move) return;
    const QString field = m_form.YearField()->objectName();
    const QString confirmation = YearMoveAnswer(*move);
    for (const AnswerValue &v : m_answers.confirmations) {
      if (v.key == field && QString(v.value).remove(u' ') == confirmation) {
        m_form.ConfirmedYearMove = move;
        return;
      }
    }
    const AnswerValue *v = Answer(field);
    Refuse(v ? *v : AnswerValue{field, QString::number(move->to), 0},
           YearMoveText(*move) + QStringLiteral(" sin confirmar: si es lo que quiere, añada la línea %1=%2 en la "
                                                "sección [Confirmado]")
                                     .arg(field, confirmation));
  }

  // ---- Price-index years ------------------------------------------------------------

  struct Year {
    int year = 0;
    std::array<std::optional<QString>, kPriceIndexMonths> months;
    PriceIndexEntry entry;  // what the save stores: the stored months with the answered ones
  };

  // Judges every year and month before anything is stored: the year as the
  // year field takes it, each month as its month field takes it, and a month
  // that already holds a stored index must keep it (the page shows it locked).
  void CheckPriceIndexYears() {
    std::map<int, MonthValues> stored;
    try {
      stored = ReadPriceIndexYears(PriceIndexFolder(m_form));
    } catch (const std::exception &error) {
      Fail(QString::fromUtf8(error.what()));
      return;
    }
    for (const PriceIndexAnswer &answer : m_answers.priceIndexYears) {
      Year year;
      const AnswerValue yearValue{answer.field, answer.year, answer.line};
      if (answer.field != m_form.IndexYear->objectName()) {
        Refuse(yearValue, QStringLiteral("sección desconocida: los años del I.P.C. van en [%1=AÑO]")
                              .arg(m_form.IndexYear->objectName()));
        continue;
      }
      TTarvoNumberEdit yearField;
      Configure(yearField, *m_form.IndexYear);
      QString why = ApplyNumber(&yearField, answer.year, nullptr);
      if (why.isEmpty()) why = YearRefusal(yearField.AsInteger());
      if (!why.isEmpty()) {
        Refuse(yearValue, why);
        continue;
      }
      year.year = yearField.AsInteger();
      const auto found = stored.find(year.year);
      year.entry.year = year.year;
      year.entry.insert = found == stored.end();
      if (found != stored.end()) year.entry.values = found->second;
      for (const AnswerValue &month : answer.months) {
        int k = 1;
        while (k <= kPriceIndexMonths && m_form.IndexMonths[k - 1]->objectName() != month.key) ++k;
        if (k > kPriceIndexMonths) {
          Refuse(month, QStringLiteral("no es un mes del I.P.C. (%1 a %2)")
                            .arg(m_form.IndexMonths.front()->objectName(), m_form.IndexMonths.back()->objectName()));
          continue;
        }
        const double locked = found != stored.end() ? found->second[k - 1] : 0.0;
        if (locked != 0.0) {
          const std::optional<double> value = ParseAnswerNumber(month.value);
          if (!value || *value != locked)
            Refuse(month, QStringLiteral("el mes ya tiene guardado el índice %1, que no se puede cambiar")
                              .arg(AnswerExactNumberText(locked)));
        } else {
          TTarvoNumberEdit monthField;
          Configure(monthField, *m_form.IndexMonths[k - 1]);
          why = ApplyNumber(&monthField, month.value, nullptr);
          if (!why.isEmpty()) Refuse(month, why);
        }
        year.months[k - 1] = month.value;
        if (const std::optional<double> value = ParseAnswerNumber(month.value)) year.entry.values[k - 1] = *value;
      }
      m_years.append(year);
    }
  }

  static void Configure(TTarvoNumberEdit &scratch, const TTarvoNumberEdit &like) {
    scratch.SetTarvoNumberObject(like.TarvoNumberObject());
    scratch.SetDecimales(like.Decimales());
    scratch.SetPorcent(like.Porcent());
    scratch.SetHideSeparator(like.HideSeparator());
  }

  // The years go with the module's save, in its transaction: all of them and
  // the module's tables, or nothing (a year stored from the page would be
  // written at once, before the save could still be refused).
  bool StorePriceIndexYears() {
    m_form.PendingIndexYears.clear();
    for (const Year &year : m_years) m_form.PendingIndexYears.push_back(year.entry);
    return true;
  }

  Tq7UpdateModuloForm &m_form;
  const AnswersFile &m_answers;
  QList<Year> m_years;
  ReplayResult m_result;
};

}  // namespace

QList<AnswerPage> AnswerPages(const Tq7UpdateModuloForm &form) {
  QList<AnswerPage> pages;
  const ModuleDescription *module = form.Description();
  if (!module) return pages;
  for (int index = form.FirstAdminPage; index < module->pageCount; ++index) {
    AnswerPage page{index, {}};
    for (const FieldRow *row : module->PageFields(index))
      if (row->Answered()) page.fields << row->name;
    pages.append(page);
  }
  return pages;
}

AnswersFile ReadAnswersFromForm(const Tq7UpdateModuloForm &form, const std::map<int, MonthValues> &yearsBefore,
                                bool withStoredYears) {
  AnswersFile answers;
  answers.module = form.Arguments().value(0).toInt();
  answers.comment = QStringLiteral("q7UpdateModulo: respuestas del módulo %1 (%2), %3")
                        .arg(answers.module)
                        .arg(DisplayText(ModuleName(answers.module)),
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
  if (form.IsInstallationRun()) answers.fields.append({kCountryKey, form.ComboPaises->currentText(), 0});
  for (const AnswerPage &page : AnswerPages(form)) {
    for (const QString &name : page.fields) {
      const QWidget *field = form.findChild<QWidget *>(name);
      if (field && TakesInput(field)) answers.fields.append({name, FieldValue(field), 0});
    }
  }
  // A year move the person confirmed is recorded, so the replay makes it too.
  // (After the save the tables hold the new year: the move is the one
  // confirmed for the year on screen.)
  if (form.ConfirmedYearMove && form.YearField() && form.ConfirmedYearMove->to == form.YearField()->AsInteger())
    answers.confirmations.append({form.YearField()->objectName(), YearMoveAnswer(*form.ConfirmedYearMove), 0});
  if (withStoredYears && EditsPriceIndex(form)) {
    for (const auto &[year, values] : ReadPriceIndexYears(PriceIndexFolder(form))) {
      const auto before = yearsBefore.find(year);
      if (before != yearsBefore.end() && before->second == values) continue;
      answers.priceIndexYears.append(form.PriceIndexAnswerOf(year, values));
    }
  }
  return answers;
}

void RecordAnswersAtSave(Tq7UpdateModuloForm &form, const QString &path) {
  std::map<int, MonthValues> before;
  try {
    if (EditsPriceIndex(form)) before = ReadPriceIndexYears(PriceIndexFolder(form));
  } catch (const std::exception &) {
    // The preparation has checked the table; a failure here shows at the save.
  }
  // Runs after the window's own handler of the same click, which saves.
  QObject::connect(form.BGrabar001, &QPushButton::clicked, &form, [&form, path, before] {
    if (form.PanelFinal->isHidden()) return;
    try {
      WriteAnswersFile(path, ReadAnswersFromForm(form, before));
    } catch (const StoreError &error) {
      ShowMessage(MsgType::Error, MbOK, QStringLiteral("No se pudo grabar el archivo de respuestas."),
                  error.File() + QStringLiteral(": ") + error.Message());
    } catch (const std::exception &error) {
      ShowMessage(MsgType::Error, MbOK, QStringLiteral("No se pudo grabar el archivo de respuestas."),
                  path + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
  });
}

namespace {

// A folder takes files when it exists with its owner write bit set (the
// read-only attribute holds for root too), or when it is missing and the
// nearest folder above it that exists takes files.
bool FolderTakesFiles(const QString &folder) {
  QString path = QDir::cleanPath(folder);
  for (;;) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) return S_ISDIR(st.st_mode) && (st.st_mode & S_IWUSR);
    const QString up = QFileInfo(path).path();
    if (up == path) return false;
    path = up;
  }
}

}  // namespace

QString KeepAnswersOfFailedSave(const Tq7UpdateModuloForm &form, const QList<PriceIndexAnswer> &unsaved, QString &why) {
  AnswersFile answers;
  try {
    answers = ReadAnswersFromForm(form, form.PriceIndexYearsAtStart);
  } catch (const std::exception &error) {
    // The price-index table cannot be read (the disk that failed the save may
    // fail this too): the fields are kept all the same, without reading it
    // again, so nothing is thrown while the failure is being handled.
    answers = ReadAnswersFromForm(form, {}, false);
    why = QString::fromUtf8(error.what());
  }
  for (const PriceIndexAnswer &typed : unsaved) {
    auto same = std::find_if(answers.priceIndexYears.begin(), answers.priceIndexYears.end(),
                             [&](const PriceIndexAnswer &year) { return year.year == typed.year; });
    if (same != answers.priceIndexYears.end())
      *same = typed;
    else
      answers.priceIndexYears.append(typed);
  }
  const QString name = QStringLiteral("respuestas-modulo%1-%2.ini")
                           .arg(answers.module)
                           .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  QStringList folders;
  const QString backups = RestorePointsFolder(QString());
  if (FolderTakesFiles(backups)) folders << backups;
  folders << QDir::tempPath() + u'/';
  for (const QString &folder : folders) {
    try {
      if (!QDir().mkpath(folder)) throw StoreError(QStringLiteral("no se pudo crear la carpeta"), folder);
      // Two failed saves within a second keep two files.
      QString path = QDir::cleanPath(folder + name);
      for (int n = 2; QFileInfo::exists(path); ++n)
        path =
            QDir::cleanPath(folder + QString(name).replace(QStringLiteral(".ini"), QStringLiteral("-%1.ini").arg(n)));
      WriteAnswersFile(path, answers);
      return path;
    } catch (const StoreError &error) {
      why = error.File() + QStringLiteral(": ") + error.Message();
    }
  }
  return {};
}

QString ReplayCommand(const Tq7UpdateModuloForm &form, const QString &file) {
  QStringList words{QStringLiteral("q7UpdateModulo")};
  words += form.Arguments();
  words << QStringLiteral("--answers") << file;
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:=@%+-]+$"));
  for (QString &word : words)
    if (!plain.match(word).hasMatch()) word = u'\'' + word.replace(u'\'', QStringLiteral("'\\''")) + u'\'';
  return words.join(u' ');
}

ReplayResult ReplayAnswers(Tq7UpdateModuloForm &form, const AnswersFile &answers) {
  // Every error box shown during the replay counts, to tell a failed store.
  qsizetype errors = 0;
  MessageHandler previous;
  previous = SetMessageHandler(
      [&errors, &previous](MsgType type, unsigned buttons, const QString &text, const QString &cause) {
        if (type == MsgType::Error) ++errors;
        return previous ? previous(type, buttons, text, cause) : (buttons & MbOK ? MbOK : MbNo);
      });
  Replay replay(form, answers);
  ReplayResult result;
  try {
    result = replay.Run();
  } catch (...) {
    SetMessageHandler(std::move(previous));
    throw;
  }
  SetMessageHandler(std::move(previous));
  if (errors > 0) result.failed = true;
  return result;
}

}  // namespace q7
