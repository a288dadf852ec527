#include "controls/TarvoDateEdit.h"

#include "controls/Accessibility.h"
#include "controls/EntryControl.h"
#include "controls/LibrarySettings.h"
#include "store/sqlite/ValueKinds.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QMimeData>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace q7 {

namespace {

bool AllDigits(const QString &s) {
  if (s.isEmpty()) return false;
  for (QChar c : s)
    if (c < u'0' || c > u'9') return false;
  return true;
}

// Splits "d<sep>m[<sep>y]" into its numeric parts; false when malformed.
bool SplitDate(const QString &text, QStringList &parts) {
  parts = text.trimmed().split(LocaleSettings().dateSeparator);
  if (parts.size() < 2 || parts.size() > 3) return false;
  for (const QString &p : parts)
    if (!AllDigits(p)) return false;
  return parts[0].size() <= 2 && parts[1].size() <= 2;
}

}  // namespace

int DateSerial(const QDate &date) { return DateToSerial(date); }

QDate DateFromSerial(int serial) { return serial == kNoDate ? QDate() : SerialToDate(serial); }

// The year of a split date: this year when none was typed, four digits as
// typed, and a two-digit year in the hundred years starting at the epoch.
// False for three digits: a mistyped year, not year 202.
static bool YearOf(const QStringList &parts, int epoch, const QDate &today, int &year) {
  year = today.year();
  if (parts.size() < 3) return true;
  const QString &y = parts[2];
  if (y.size() == 4) {
    year = y.toInt();
  } else if (y.size() <= 2) {
    const int base = epoch > 0 ? epoch : kDefaultDateEpoch;
    year = base - base % 100 + y.toInt();
    if (year < base) year += 100;
  } else {
    return false;
  }
  return true;
}

int ParseDateText(const QString &text, int epoch, const QDate &today) {
  QStringList parts;
  if (!SplitDate(text, parts)) return 0;
  const int day = parts[0].toInt();
  const int month = parts[1].toInt();
  int year = 0;
  if (!YearOf(parts, epoch, today, year)) return 0;
  const QDate d(year, month, day);
  if (!d.isValid() || year < 100) return 0;
  return DateSerial(d);
}

QString DateRefusal(const QString &text, int epoch, const QDate &today) {
  QStringList parts;
  int year = 0;
  if (!SplitDate(text, parts) || !YearOf(parts, epoch, today, year))
    return QStringLiteral("No es una fecha: día/mes/año");
  // The day, month and year as they were read, written the way the field
  // writes a date: "No existe el 31/02/2026".
  const QChar sep = LocaleSettings().dateSeparator;
  const QString named = parts[0].rightJustified(2, u'0') + sep + parts[1].rightJustified(2, u'0') + sep +
                        QString::number(year).rightJustified(4, u'0');
  return QStringLiteral("No existe el ") + named;
}

bool IsCompleteDateText(const QString &text) {
  QStringList parts;
  return SplitDate(text, parts) && parts.size() == 3 && parts[2].size() == 4 && ParseDateText(text) != 0;
}

QString DateText(int serial, bool forceCentury) {
  if (serial == 0) return {};
  QString format = LocaleSettings().shortDateFormat;
  if (!forceCentury) format.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
  return DateFromSerial(serial).toString(format);
}

DateKeyOutcome DateKeyFilter(const QString &text, int selectionStart, int selectedLength, int caret, QChar ch) {
  const QChar sep = LocaleSettings().dateSeparator;
  const bool digit = ch >= u'0' && ch <= u'9';
  if (ch == QChar(u'\b')) return {DateKeyOutcome::Pass, {}, 0};
  if (!digit && ch != sep) return {DateKeyOutcome::Discard, {}, 0};
  // The text as the key finds it: the selection gives way to what is typed.
  QString rest = text;
  int pos = qBound(0, caret, int(text.size()));
  if (selectedLength > 0) {
    pos = qBound(0, selectionStart, int(text.size()));
    rest.remove(pos, selectedLength);
  } else if (text.size() >= LocaleSettings().shortDateFormat.size()) {
    return {DateKeyOutcome::Discard, {}, 0};  // a whole date is typed over only where selected
  }
  QString result;
  int newCaret = 0;
  if (pos == rest.size()) {
    // At the end the separators come by themselves, and a one-digit day or
    // month closed by a separator gets its leading zero.
    const QStringList parts = rest.split(sep);
    const qsizetype separators = parts.size() - 1;
    const QString &last = parts.last();
    const QString head = rest.left(rest.size() - last.size());
    if (!digit) {
      if (separators >= 2 || last.isEmpty()) return {DateKeyOutcome::Discard, {}, 0};
      result = head + (last.size() == 1 ? QStringLiteral("0") + last : last) + sep;
    } else if (separators < 2 && last.size() >= 2) {
      result = rest + sep + ch;
    } else if (separators >= 2 && last.size() >= 4) {
      return {DateKeyOutcome::Discard, {}, 0};
    } else {
      result = rest + ch;
    }
    newCaret = int(result.size());
  } else {
    // Inside the text only digits go in, and each part keeps to its length.
    if (!digit) return {DateKeyOutcome::Discard, {}, 0};
    result = rest.left(pos) + ch + rest.mid(pos);
    newCaret = pos + 1;
    const QStringList parts = result.split(sep);
    if (parts.size() > 3 || parts[0].size() > 2 || (parts.size() > 1 && parts[1].size() > 2) ||
        (parts.size() > 2 && parts[2].size() > 4))
      return {DateKeyOutcome::Discard, {}, 0};
  }
  return {DateKeyOutcome::Replace, result, newCaret};
}

}  // namespace q7

// ---------------------------------------------------------------------------
// TTarvoDateObject

TTarvoDateObject::TTarvoDateObject(QObject *parent) : QObject(parent) {}

int TTarvoDateObject::MinDate() const { return q7::ParseDateText(m_minFecha); }
int TTarvoDateObject::MaxDate() const { return q7::ParseDateText(m_maxFecha); }
int TTarvoDateObject::ActDate() const { return q7::ParseDateText(m_actFecha); }

void TTarvoDateObject::SetMinFecha(const QString &value) {
  const int n = q7::ParseDateText(value);
  QString s = n == 0 ? QString() : value;
  const int max = MaxDate();
  const int old = MinDate();
  if (max != 0 && n > max) s = q7::DateText(max);
  if (old < n) m_actFecha = s;  // the minimum moves later
  m_minFecha = s;
}

void TTarvoDateObject::SetMaxFecha(const QString &value) {
  const int n = q7::ParseDateText(value);
  QString s = n == 0 ? QString() : value;
  const int min = MinDate();
  const int act = ActDate();
  if (min != 0 && n != 0 && n < min) s = m_minFecha;
  if (n != 0 && act > n) m_actFecha = s;
  m_maxFecha = s;
}

void TTarvoDateObject::SetActFecha(const QString &value) {
  const int n = q7::ParseDateText(value);
  QString s = n == 0 ? QString() : value;
  const int min = MinDate();
  const int max = MaxDate();
  if (n == 0 && min != 0 && max != 0) s = m_minFecha;
  if (n < min) s = m_minFecha;
  if (max != 0 && n > max) s = m_maxFecha;
  m_actFecha = s;
}

void TTarvoDateObject::Assign(const TTarvoDateObject &other) {
  m_actFecha = other.m_actFecha;
  m_minFecha = other.m_minFecha;
  m_maxFecha = other.m_maxFecha;
}

// ---------------------------------------------------------------------------
// TTarvoDateEdit

TTarvoDateEdit::TTarvoDateEdit(QWidget *parent)
    : QLineEdit(parent), m_dateObject(new TTarvoDateObject(this)), m_button(new QToolButton(this)) {
  m_button->setObjectName(QStringLiteral("DropDownButton"));
  m_button->setFocusPolicy(Qt::NoFocus);
  m_button->setCursor(Qt::ArrowCursor);
  m_button->setArrowType(Qt::DownArrow);
  m_button->setAutoRaise(true);
  m_button->hide();
  connect(m_button, &QToolButton::clicked, this, [this] {
    if (m_dropDownDate)
      CloseCalendar();
    else
      OpenCalendar();
  });
  // Text dropped from elsewhere would bypass the whole-date rule of a paste.
  setAcceptDrops(false);
  m_entry.SetJudge([this] { return Judge(); });
}

TTarvoDateEdit::~TTarvoDateEdit() = default;

void TTarvoDateEdit::SetTarvoDateObject(TTarvoDateObject *other) {
  if (other && other != m_dateObject) m_dateObject->Assign(*other);
}

QString TTarvoDateEdit::MinFecha() const { return m_dateObject->MinFecha(); }
QString TTarvoDateEdit::MaxFecha() const { return m_dateObject->MaxFecha(); }
QString TTarvoDateEdit::ActFecha() const { return m_dateObject->ActFecha(); }
void TTarvoDateEdit::SetMinFecha(const QString &value) { m_dateObject->SetMinFecha(value); }
void TTarvoDateEdit::SetMaxFecha(const QString &value) { m_dateObject->SetMaxFecha(value); }
void TTarvoDateEdit::SetActFecha(const QString &value) { m_dateObject->SetActFecha(value); }

int TTarvoDateEdit::BaseParse(const QString &text) const {
  if (!m_todayString.isEmpty() && text.trimmed() == m_todayString) return q7::DateSerial(QDate::currentDate());
  return q7::ParseDateText(text, m_epoch);
}

int TTarvoDateEdit::Date() const { return BaseParse(text()); }

void TTarvoDateEdit::SetDate(int serial) { setText(q7::DateText(serial, m_forceCentury)); }

void TTarvoDateEdit::SetForceCentury(bool value) {
  if (m_forceCentury == value) return;
  const int d = Date();
  m_forceCentury = value;
  if (d != 0) SetDate(d);
}

void TTarvoDateEdit::SetShowButton(bool value) {
  m_showButton = value;
  m_button->setVisible(value);
  PlaceButton();
  if (!value) CloseCalendar();
}

void TTarvoDateEdit::PlaceButton() {
  const int h = height() - 4;
  const int w = qMax(16, h);
  m_button->setGeometry(width() - w - 2, 2, w, h);
  setTextMargins(0, 0, m_showButton ? w + 2 : 0, 0);
}

void TTarvoDateEdit::resizeEvent(QResizeEvent *e) {
  QLineEdit::resizeEvent(e);
  PlaceButton();
}

QString TTarvoDateEdit::Judge() const {
  if (text().trimmed().isEmpty()) return m_allowBlank ? QString() : QStringLiteral("Escriba una fecha: día/mes/año");
  return BaseParse(text()) == 0 ? q7::DateRefusal(text(), m_epoch) : QString();
}

void TTarvoDateEdit::TarvoDateEditKeyPress(QChar &key) {
  const int selected = int(selectedText().size());
  const q7::DateKeyOutcome out =
      q7::DateKeyFilter(text(), selected > 0 ? selectionStart() : cursorPosition(), selected, cursorPosition(), key);
  switch (out.action) {
    case q7::DateKeyOutcome::Discard: key = QChar(); break;
    case q7::DateKeyOutcome::Pass: break;
    case q7::DateKeyOutcome::Replace:
      SetTypedText(out.newText, out.caret);
      key = QChar();
      break;
  }
}

void TTarvoDateEdit::SetTypedText(const QString &newText, int caret) {
  setText(newText);
  setCursorPosition(caret < 0 ? int(newText.size()) : caret);
  setModified(true);
  emit textEdited(newText);  // typed by the user, though set as a whole
}

void TTarvoDateEdit::TarvoDateEditKeyDown(int &key, Qt::KeyboardModifiers modifiers) {
  // Alt+Down must not open the calendar of a field without a button.
  if ((modifiers & Qt::AltModifier) && !m_showButton) key = 0;
}

void TTarvoDateEdit::TarvoDateEditOnEnter() {
  m_entry.RequestHint();
  // Back after a refusal: the note beside the field stays until a key.
  m_entry.TakeExitRefusal();
}

void TTarvoDateEdit::TarvoDateEditOnExit() {
  int d = q7::ParseDateText(text(), m_epoch);
  if (d == 0 && !text().isEmpty()) setText(QString());
  const int min = m_dateObject->MinDate();
  const int max = m_dateObject->MaxDate();
  if (text().isEmpty() && m_allowBlank) return;
  if (min != 0 && d < min) SetDate(min);
  if (max != 0 && d > max) SetDate(max);
}

void TTarvoDateEdit::Paste() {
  if (isReadOnly()) return;
  const QMimeData *clip = QApplication::clipboard()->mimeData();
  if (!clip || !clip->hasText()) return;
  const QString pasted = clip->text().trimmed();
  if (!q7::IsCompleteDateText(pasted)) return;
  // A whole date replaces the field's date, whatever the caret and selection.
  SetTypedText(q7::DateText(q7::ParseDateText(pasted), m_forceCentury), -1);
}

void TTarvoDateEdit::OpenCalendar() {
  if (m_dropDownDate || !m_showButton || !isEnabled() || isReadOnly()) return;
  if (!m_popup) {
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setFrameShape(QFrame::Box);
    m_popup->setObjectName(QStringLiteral("CalendarPopup"));
    auto *layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    layout->addWidget(m_calendar);
    // A day picked in the calendar is the user's entry, as if typed.
    const auto pick = [this](const QDate &date) {
      SetTypedText(q7::DateText(q7::DateSerial(date), m_forceCentury), -1);
      CloseCalendar();
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, pick);
    connect(m_calendar, &QCalendarWidget::activated, this, pick);
    m_popup->installEventFilter(this);
  }
  const QDate current = DateAsQDate();
  m_calendar->setSelectedDate(current.isValid() ? current : QDate::currentDate());
  m_popup->adjustSize();
  q7::PlacePopup(m_popup, this);  // below the field, or above it when the screen ends first
  m_popup->show();
  m_calendar->setFocus(Qt::PopupFocusReason);
  m_dropDownDate = true;
  emit DropDownDateChanged(true);
}

void TTarvoDateEdit::CloseCalendar() {
  if (m_popup && m_popup->isVisible()) m_popup->hide();  // the Hide event clears DropDownDate
}

bool TTarvoDateEdit::eventFilter(QObject *watched, QEvent *e) {
  if (watched == m_popup && e->type() == QEvent::Hide && m_dropDownDate) {
    m_dropDownDate = false;
    emit DropDownDateChanged(false);
  }
  return QLineEdit::eventFilter(watched, e);
}

bool TTarvoDateEdit::event(QEvent *e) { return m_entry.Drops(e) || QLineEdit::event(e); }

void TTarvoDateEdit::keyPressEvent(QKeyEvent *e) {
  if (e->matches(QKeySequence::Paste)) {
    Paste();
    e->accept();
    return;
  }
  int key = e->key();
  TarvoDateEditKeyDown(key, e->modifiers());
  if (key == 0) {
    e->accept();
    return;
  }
  if (key == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) {
    OpenCalendar();
    e->accept();
    return;
  }
  const QString typed = e->text();
  const bool command = e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  // A read-only field takes no typing: the aid would set its text itself.
  if (!command && !isReadOnly() && typed.size() == 1 && typed[0].isPrint()) {
    QChar ch = typed[0];
    TarvoDateEditKeyPress(ch);
    if (ch.isNull()) {
      e->accept();
      return;
    }
    if (ch != typed[0]) {
      insert(QString(ch));
      e->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(e);
}

void TTarvoDateEdit::contextMenuEvent(QContextMenuEvent *e) {
  QMenu *menu = createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The menu's paste goes through the whole-date check too.
  const QString pasteText = QCoreApplication::translate("QLineEdit", "&Paste");
  for (QAction *action : menu->actions()) {
    if (!action->text().startsWith(pasteText)) continue;
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, this, &TTarvoDateEdit::Paste);
  }
  menu->popup(e->globalPos());
}

void TTarvoDateEdit::mouseReleaseEvent(QMouseEvent *e) {
  // The middle button would insert the selection clipboard past the paste check.
  if (e->button() == Qt::MiddleButton) {
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}

void TTarvoDateEdit::inputMethodEvent(QInputMethodEvent *e) {
  // Composed text goes through the typing aid one character at a time.
  const QString commit = e->commitString();
  if (commit.isEmpty() || isReadOnly()) {
    QLineEdit::inputMethodEvent(e);
    return;
  }
  QInputMethodEvent withoutCommit(e->preeditString(), e->attributes());
  withoutCommit.setCommitString(QString(), e->replacementStart(), e->replacementLength());
  QLineEdit::inputMethodEvent(&withoutCommit);
  for (QChar c : commit) {
    QChar ch = c;
    TarvoDateEditKeyPress(ch);
    if (!ch.isNull()) insert(QString(ch));
  }
  e->accept();
}

void TTarvoDateEdit::focusInEvent(QFocusEvent *e) {
  QLineEdit::focusInEvent(e);
  if (m_entry.Enter(e, [this] { TarvoDateEditOnEnter(); })) emit Entered();
}

void TTarvoDateEdit::focusOutEvent(QFocusEvent *e) {
  QLineEdit::focusOutEvent(e);
  if (!m_entry.Out(e)) return;
  // The field's own reading first: a text that is no date is reported and the
  // focus goes back; the exit check does not run then.
  const QString typed = text();
  if (!typed.trimmed().isEmpty()) {
    const int d = BaseParse(typed);
    if (d == 0) {
      // Said in words beside the field, like every other refusal; the text
      // stays as typed and the focus comes back to put it right.
      m_entry.RefuseExit(q7::DateRefusal(typed, m_epoch));
      return;
    }
    SetDate(d);
  } else if (!typed.isEmpty()) {
    setText(QString());
  }
  m_entry.RunExit([this] { TarvoDateEditOnExit(); });
  emit Exited();
}
