#include "controls/MemoTarvo.h"

#include "controls/Accessibility.h"
#include "controls/EntryControl.h"
#include "controls/FieldNote.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

TMemoTarvo::TMemoTarvo(QWidget *parent) : QPlainTextEdit(parent) {
  // Tab moves on, as in every entry field of the library.
  setTabChangesFocus(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  document()->setDocumentMargin(kTextMargin);
  q7::ShowFocusFrame(this);
  // The text is the memo's: the area it scrolls in is no control of its own,
  // and the focus is reported on the memo.
  q7::MarkDecorative(viewport());
}

TMemoTarvo::~TMemoTarvo() = default;

void TMemoTarvo::SetMaxLineas(int value) {
  m_maxLineas = value;
  FitLines();
  updateGeometry();
}

void TMemoTarvo::FitLines() {
  // The margin around the text gives way, down to nothing, so that a memo
  // drawn just tall enough still shows all the lines it is meant to hold.
  const int spacing = qMax(1, fontMetrics().lineSpacing());
  const int spare = viewport()->height() - qMax(1, m_maxLineas) * spacing;
  const qreal margin = qBound(0, spare / 2, kTextMargin);
  if (document()->documentMargin() != margin) document()->setDocumentMargin(margin);
}

bool TMemoTarvo::RoomForLine() const { return DisplayLineCount() < LineRoom(); }

void TMemoTarvo::DropAddedTrailingLines() {
  // Empty lines left at the end (the line break of an Enter that then left
  // the memo) are no part of the text; those the text had on entry stay.
  const auto trailingBreaks = [](const QString &text) {
    int n = 0;
    for (qsizetype i = text.size() - 1; i >= 0 && text[i] == u'\n'; --i) ++n;
    return n;
  };
  const QString text = toPlainText();
  const int extra = trailingBreaks(text) - trailingBreaks(m_textAtEntry);
  if (extra <= 0) return;
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, extra);
  cursor.removeSelectedText();
}

void TMemoTarvo::resizeEvent(QResizeEvent *e) {
  QPlainTextEdit::resizeEvent(e);
  FitLines();
}

void TMemoTarvo::SetCtl3D(bool value) {
  m_entry.SetCtl3D(value);
  setFrameShadow(value ? QFrame::Sunken : QFrame::Plain);
}

QStringList TMemoTarvo::Lines() const {
  if (document()->isEmpty()) return {};
  return toPlainText().split(u'\n');
}

void TMemoTarvo::SetLines(const QStringList &lines) { setPlainText(lines.join(u'\n')); }

int TMemoTarvo::LineCount() const { return document()->isEmpty() ? 0 : document()->blockCount(); }

QString TMemoTarvo::Line(int i) const {
  const QTextBlock block = document()->findBlockByNumber(i);
  return block.isValid() ? block.text() : QString();
}

int TMemoTarvo::CaretLine() const { return textCursor().blockNumber(); }

int TMemoTarvo::VisibleLineCount() const {
  const int spacing = qMax(1, fontMetrics().lineSpacing());
  const int usable = viewport()->height() - 2 * int(document()->documentMargin());
  return qMax(1, usable / spacing);
}

QSize TMemoTarvo::sizeHint() const {
  QSize hint = QPlainTextEdit::sizeHint();
  // Room for every line the memo is meant to hold.
  const int lines = qMax(3, m_maxLineas);
  const int frame = 2 * frameWidth();
  hint.setHeight(lines * fontMetrics().lineSpacing() + 2 * kTextMargin + frame);
  return hint;
}

int TMemoTarvo::DisplayLineCount() const {
  int lines = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const QTextLayout *layout = block.layout();
    lines += layout && layout->lineCount() > 0 ? layout->lineCount() : 1;
  }
  return lines;
}

int TMemoTarvo::LineRoom() const {
  // Only what the memo shows: a line it would have to scroll out of sight is
  // refused (the base form's Enter then leaves the memo instead).
  return VisibleLineCount();
}

bool TMemoTarvo::EditWithoutScrolling(const std::function<void()> &edit) {
  // Only a memo on screen has a visible area to keep to.
  if (!isVisible() || isReadOnly()) {
    edit();
    return true;
  }
  const QString before = toPlainText();
  const QTextCursor cursor = textCursor();
  const int scroll = verticalScrollBar()->value();
  const int linesBefore = DisplayLineCount();
  const bool modified = document()->isModified();
  edit();
  // Counted as shown, wrapped lines included: a long line that wraps onto a
  // line below the visible area would scroll the text up as surely as Enter.
  const int lines = DisplayLineCount();
  if (lines <= linesBefore || lines <= LineRoom()) return true;
  // Taken back through the undo stack when that gives exactly the old text
  // (typing merges into one undo step, so it may take back more).
  bool undone = false;
  if (document()->isUndoAvailable()) {
    document()->undo();
    undone = toPlainText() == before;
    if (!undone) document()->redo();
  }
  if (!undone) setPlainText(before);
  QTextCursor restored(document());
  restored.setPosition(qMin(cursor.anchor(), int(before.size())));
  restored.setPosition(qMin(cursor.position(), int(before.size())), QTextCursor::KeepAnchor);
  setTextCursor(restored);
  document()->setModified(modified);
  verticalScrollBar()->setValue(scroll);
  QApplication::beep();
  return false;
}

void TMemoTarvo::MemoEnter() { m_entry.RequestHint(); }

bool TMemoTarvo::event(QEvent *e) { return m_entry.Drops(e) || QPlainTextEdit::event(e); }

void TMemoTarvo::keyPressEvent(QKeyEvent *e) {
  const bool isReturn = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  if (isReturn && !(e->modifiers() & Qt::AltModifier)) {
    // One rule: Enter moves on, as in every field; Ctrl+Enter starts a new
    // line, up to the memo's line limit.
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    if (!ctrl && !m_wantReturns) {
      e->ignore();  // Enter belongs to the window
      return;
    }
    e->accept();
    if (isReadOnly()) return;
    BreakLine();
    return;
  }
  if (!isReadOnly() && m_entry.RefuseUnstorable(e->text())) {
    e->accept();
    return;
  }
  // The memo does not scroll up for a line below its visible area: a key that
  // would need one (a line break, or text that wraps) is refused.
  EditWithoutScrolling([this, e] { QPlainTextEdit::keyPressEvent(e); });
}

QString TMemoTarvo::LineLimitNote() const { return QStringLiteral("Máximo %1 líneas").arg(m_maxLineas); }

void TMemoTarvo::BreakLine() {
  // The lines the text keeps once the selection gives way to the break.
  QTextCursor cursor = textCursor();
  const QString kept = toPlainText().remove(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
  const int lines = int(kept.count(u'\n')) + 1;
  if (m_maxLineas > 0 && lines >= m_maxLineas) {
    m_entry.Refuse(LineLimitNote());
    return;
  }
  if (!EditWithoutScrolling([this] {
        QTextCursor c = textCursor();
        c.beginEditBlock();
        c.removeSelectedText();
        c.insertBlock();
        c.endEditBlock();
        setTextCursor(c);
      }))
    q7::ShowFieldNote(this, LineLimitNote());  // refused with its beep: no room for a line
}

void TMemoTarvo::insertFromMimeData(const QMimeData *source) {
  // A paste, a drop and the middle button's text all come this way; the
  // memo takes plain text only.
  if (source && m_entry.RefuseUnstorable(source->text())) return;
  EditWithoutScrolling([this, source] { QPlainTextEdit::insertFromMimeData(source); });
}

void TMemoTarvo::inputMethodEvent(QInputMethodEvent *e) {
  // Text composed by an input method is judged as typed text is.
  if (isReadOnly() || !m_entry.RefuseUnstorable(e->commitString())) {
    QPlainTextEdit::inputMethodEvent(e);
    return;
  }
  QInputMethodEvent withoutCommit(e->preeditString(), e->attributes());
  QPlainTextEdit::inputMethodEvent(&withoutCommit);
  e->accept();
}

void TMemoTarvo::focusInEvent(QFocusEvent *e) {
  QPlainTextEdit::focusInEvent(e);
  const QString text = toPlainText();
  if (!m_entry.Enter(e, [this] { MemoEnter(); })) return;
  m_textAtEntry = text;
  emit Entered();
}

void TMemoTarvo::focusOutEvent(QFocusEvent *e) {
  QPlainTextEdit::focusOutEvent(e);
  if (m_entry.Out(e)) DropAddedTrailingLines();
}
