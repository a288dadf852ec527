// The pictures of the wizard window drawn by code (WizardFactories.h).
#include "resources/ApplicationLook.h"
#include "wizard/WizardFactories.h"

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace q7wizard {

void PaintHeader(QPainter &painter, const QString &title, const QColor &colour) {
  // The band stays at or below the module's colour darkened a little, so the
  // white title and subtitle keep a contrast of at least 4.5 to 1 across it.
  QLinearGradient gradient(0, 0, kWindowWidth, 0);
  gradient.setColorAt(0, colour.darker(170));
  gradient.setColorAt(1, colour.darker(120));
  painter.fillRect(QRect(0, 0, kWindowWidth, kHeaderHeight), gradient);
  // The mark: a rounded square with "q7".
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 220));
  painter.drawRoundedRect(QRectF(8, 6, 28, 28), 6, 6);
  QFont mark = q7::WindowFont();
  mark.setPixelSize(14);
  mark.setBold(true);
  painter.setFont(mark);
  painter.setPen(colour.darker(170));
  painter.drawText(QRectF(8, 6, 28, 28), Qt::AlignCenter, QStringLiteral("q7"));
  QFont titleFont = q7::WindowFont();
  titleFont.setPixelSize(17);
  titleFont.setBold(true);
  painter.setFont(titleFont);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(46, 0, kWindowWidth - 56, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft, title);
  QFont subtitle = q7::WindowFont();
  subtitle.setPixelSize(11);
  painter.setFont(subtitle);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(46, 0, kWindowWidth - 56, kHeaderHeight - 4), Qt::AlignBottom | Qt::AlignRight,
                   S("Inicialización del módulo"));
}

void PaintFinalMark(QPainter &painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x2e, 0x8b, 0x3a));
  painter.drawEllipse(QRectF(2, 2, 44, 44));
  QPen pen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  QPainterPath tick;
  tick.moveTo(13, 25);
  tick.lineTo(21, 33);
  tick.lineTo(35, 16);
  painter.drawPath(tick);
}

}  // namespace q7wizard
