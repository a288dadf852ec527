#pragma once
// Event filters the page builders attach to their controls (WizardFilters.cpp).
#include <QColor>
#include <QObject>

class QLabel;
class QLineEdit;

namespace q7wizard {

// The first paragraph of a label ends in a line break of its own; the face
// is made a step smaller until that paragraph fills three lines instead of
// leaving its last words alone on a short fourth one. Measuring takes faces
// of other sizes, so it is done when the label is first shown, not for a page
// that may never be opened.
class FirstParagraphFit : public QObject {
 public:
  FirstParagraphFit(QLabel *label, int width);
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  int m_width;
};

// Gives an entry field that takes no typing the window's colour behind its
// text, so it does not look like one that does; follows the field as it is
// made read-only or editable again. A disabled field (a stored month of the
// price index) keeps a dark text, so its value stays readable (a contrast
// well above 4.5:1 against the window's colour) while the grey background
// shows it cannot be changed.
class ReadOnlyLook : public QObject {
 public:
  explicit ReadOnlyLook(QLineEdit *field);
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void Apply(QLineEdit *field) const;
  QColor m_base;
};

}  // namespace q7wizard
