#pragma once
// Small widgets of the wizard's pages.
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>

#include <functional>

// A check box whose caption stands to the left of its box, the way the
// wizard's pages show most of their options. Text, accelerator and clicking
// behave as in any check box; the whole width is clickable.
class LeftCaptionCheckBox : public QCheckBox {
  Q_OBJECT
 public:
  explicit LeftCaptionCheckBox(const QString &text, QWidget *parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool hitButton(const QPoint &pos) const override;
};

// A picture drawn by code (the module headers, the final panel's mark),
// drawn again for the pixel ratio of the device it is painted on, so it
// stays sharp at a display scale of 1, 1.5 or 2 instead of being enlarged.
class DrawnPicture : public QLabel {
  Q_OBJECT
 public:
  using Painter = std::function<void(QPainter &)>;
  DrawnPicture(const QSize &size, Painter paint, QWidget *parent = nullptr);

  // The picture for a pixel ratio: size × ratio pixels, marked with the ratio.
  QPixmap PictureFor(qreal ratio) const;

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QSize m_size;
  Painter m_paint;
  mutable QPixmap m_cache;
};
