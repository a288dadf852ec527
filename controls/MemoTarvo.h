#pragma once
// TMemoTarvo: the multi-line text field of the entry-control library (the
// company's addresses). Enter moves on to the next field, as in every field;
// Ctrl+Enter starts a new line, up to the line limit MaxLineas ("Máximo 3
// líneas" beside the memo past it). It never hides a line it holds: a line break or paste
// that would need a line below the visible area is refused with a beep, and
// so is typing that wraps onto such a line (RoomForLine tells the base form
// when Enter can add no line). The margin around the text narrows so that
// MaxLineas lines show whenever the memo is tall enough for them. Entering
// the memo from the keyboard selects its whole text, so typing replaces it;
// leaving it drops the empty
// lines an Enter added at the end. It takes only text the tables can store: a
// key or a paste that would bring any other character is refused whole, with
// a note beside the memo naming the character.
#include "controls/EntryControl.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <functional>

class TMemoTarvo : public QPlainTextEdit {
  Q_OBJECT
  Q_PROPERTY(int MaxLineas READ MaxLineas WRITE SetMaxLineas)
  Q_PROPERTY(bool WantReturns READ WantReturns WRITE SetWantReturns)
  Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
  Q_PROPERTY(QString Text READ Text WRITE SetText USER true)
  Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
  Q_PROPERTY(bool Ctl3D READ Ctl3D WRITE SetCtl3D)
  Q_PROPERTY(bool RoomForLine READ RoomForLine)

 public:
  using Handler = std::function<void()>;

  explicit TMemoTarvo(QWidget *parent = nullptr);
  ~TMemoTarvo() override;

  // The number of lines the memo is meant to hold (read by the base form).
  int MaxLineas() const { return m_maxLineas; }
  void SetMaxLineas(int value);
  // On: Enter inserts a line break too. Off (as made): the memo leaves Enter
  // to its window, and Ctrl+Enter alone breaks the line.
  bool WantReturns() const { return m_wantReturns; }
  void SetWantReturns(bool value) { m_wantReturns = value; }

  // Lines are the paragraphs of the text, numbered from 0.
  QStringList Lines() const;
  void SetLines(const QStringList &lines);
  QString Text() const { return toPlainText(); }
  void SetText(const QString &text) { setPlainText(text); }
  int LineCount() const;
  // The text of line i; an empty text when there is no such line.
  QString Line(int i) const;
  // The line of the caret.
  int CaretLine() const;
  // Empties the memo (the base form's clearing of a window).
  void ClearLines() { clear(); }
  // How many lines fit in the visible area.
  int VisibleLineCount() const;
  // One more line would still show.
  bool RoomForLine() const;

  QString Hint() const { return m_entry.Hint(); }
  void SetHint(const QString &hint) { m_entry.SetHint(hint); }
  bool ShowHint() const { return m_entry.ShowHint(); }
  void SetShowHint(bool value) { m_entry.SetShowHint(value); }
  bool Ctl3D() const { return m_entry.Ctl3D(); }
  void SetCtl3D(bool value);

  // Focus enter: asks the base form to show the memo's hint.
  virtual void MemoEnter();
  // A form's own enter handler replaces MemoEnter (empty: MemoEnter again).
  void SetOnEnter(Handler handler) { m_entry.SetOnEnter(std::move(handler)); }

  QSize sizeHint() const override;

 signals:
  void Entered();

 protected:
  bool event(QEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void insertFromMimeData(const QMimeData *source) override;
  void inputMethodEvent(QInputMethodEvent *e) override;
  void resizeEvent(QResizeEvent *e) override;

 private:
  static constexpr int kTextMargin = 4;
  void FitLines();
  // Ctrl+Enter: a line break in place of the selection, or the note of the
  // line limit when the memo holds its MaxLineas lines (or shows no more).
  void BreakLine();
  QString LineLimitNote() const;
  void DropAddedTrailingLines();
  // Lines as shown, a wrapped paragraph counting each of its lines.
  int DisplayLineCount() const;
  // The lines the memo takes without scrolling.
  int LineRoom() const;
  // Runs an edit; when it needs a line below the visible area, takes it back
  // with a beep and returns false.
  bool EditWithoutScrolling(const std::function<void()> &edit);

  int m_maxLineas = 0;
  bool m_wantReturns = false;
  q7::EntryControl m_entry{this};
  QString m_textAtEntry;
};
