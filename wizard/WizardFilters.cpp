/*
 * Event filters parented to the widget they watch, so each is deleted with it. Both return false,
 * so the widget still handles every event itself. FirstParagraphFit acts once, on the label's
 * first Show, shrinking the font pixel by pixel down to 9. ReadOnlyLook repaints the field's
 * background on every read-only change.
 */
#include "wizard/WizardFilters.h"

#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>

namespace q7wizard {

namespace {

// How many lines a plain text takes when wrapped at words within width.
int WrappedLines(const QString &text, const QFont &font, int width) {
  // The 100000-pixel-tall box keeps the measured height from being clipped. The line count is the
  // height over the line spacing, rounded: 45 pixels at a spacing of 15 gives 3.
  const QFontMetrics metrics(font);
  const QRect box = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
  return qRound(double(box.height()) / metrics.lineSpacing());
}

}  // namespace

FirstParagraphFit::FirstParagraphFit(QLabel *label, int width) : QObject(label), m_width(width) {
  label->installEventFilter(this);
}

bool FirstParagraphFit::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::Show) {
    auto *label = static_cast<QLabel *>(watched);
    // Removed at once, so the fitting runs only on the first Show.
    label->removeEventFilter(this);
    // With no line break, indexOf gives -1 and left(-1) returns the whole text, so a one-paragraph
    // label is measured whole.
    const QString firstParagraph = label->text().left(label->text().indexOf(u'\n'));
    QFont face = label->font();
    // A font sized in points reports a pixel size of -1, so the loop does not run and the face is
    // kept unchanged.
    while (face.pixelSize() > 9 && WrappedLines(firstParagraph, face, m_width) > 3)
      face.setPixelSize(face.pixelSize() - 1);
    label->setFont(face);
  }
  return false;
}

// The base colour is captured before any change, and becoming editable again restores it.
ReadOnlyLook::ReadOnlyLook(QLineEdit *field) : QObject(field), m_base(field->palette().color(QPalette::Base)) {
  field->installEventFilter(this);
  Apply(field);
}

bool ReadOnlyLook::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::ReadOnlyChange) Apply(static_cast<QLineEdit *>(watched));
  return false;
}

void ReadOnlyLook::Apply(QLineEdit *field) const {
  QPalette palette = field->palette();
  palette.setColor(QPalette::Base, field->isReadOnly() ? palette.color(QPalette::Window) : m_base);
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x4a, 0x4a, 0x4a));
  field->setPalette(palette);
}

}  // namespace q7wizard
