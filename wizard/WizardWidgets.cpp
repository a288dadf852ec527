/*
 * Two widgets that draw themselves: a check box painted with its box at the right edge and its
 * caption in the remaining width, and a label-based picture that runs a drawing callback into a
 * pixmap made for the painting device's pixel ratio. The picture keeps only its last pixmap, so it
 * redraws when the ratio changes.
 */
#include "wizard/WizardWidgets.h"

#include <QStyleOptionButton>
#include <QPainter>
#include <QStylePainter>
#include <QtMath>

LeftCaptionCheckBox::LeftCaptionCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent) {}

QSize LeftCaptionCheckBox::sizeHint() const { return QCheckBox::sizeHint(); }

void LeftCaptionCheckBox::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  const int indicatorWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
  const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, &option, this);
  const QRect whole = rect();

  QStyleOptionButton indicator = option;
  // The box sits flush right and is centred vertically; for a width of 100 and an indicator of 13
  // its left edge is 99 − 13 + 1 = 87.
  indicator.rect = QRect(whole.right() - indicatorWidth + 1, whole.top() + (whole.height() - indicatorHeight) / 2,
                         indicatorWidth, indicatorHeight);
  painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

  QStyleOptionButton label = option;
  // The caption gets the width left of the box, less a 4-pixel gap.
  label.rect = QRect(whole.left(), whole.top(), whole.width() - indicatorWidth - 4, whole.height());
  painter.drawControl(QStyle::CE_CheckBoxLabel, label);

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = label.rect.adjusted(-1, 1, 1, -1);
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

bool LeftCaptionCheckBox::hitButton(const QPoint &pos) const { return rect().contains(pos); }

DrawnPicture::DrawnPicture(const QSize &size, Painter paint, QWidget *parent)
    : QLabel(parent), m_size(size), m_paint(std::move(paint)) {
  // Drawn when first painted, for the device it is painted on: a header
  // that never shows costs nothing at start-up.
  resize(size);
}

QPixmap DrawnPicture::PictureFor(qreal ratio) const {
  // Only one ratio is cached, so a move to a screen with another ratio redraws and replaces it.
  if (!m_cache.isNull() && qFuzzyCompare(m_cache.devicePixelRatio(), ratio)) return m_cache;
  // Rounded up so no fraction is cut off: 15 × 1.5 = 22.5 gives 23 pixels.
  QPixmap picture(QSize(qCeil(m_size.width() * ratio), qCeil(m_size.height() * ratio)));
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  m_paint(painter);
  painter.end();
  m_cache = picture;
  return picture;
}

void DrawnPicture::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.drawPixmap(QPoint(0, 0), PictureFor(painter.device()->devicePixelRatioF()));
}
