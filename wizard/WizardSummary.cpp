#include "wizard/WizardSummary.h"

#include "store/Messages.h"
#include "wizard/q7UpdateModulo.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

QString PreviewMessage(const QString &moduleName) {
  return QStringLiteral("Vista previa: no se escribió nada. Al finalizar, la grabación de ") +
         q7::DisplayText(moduleName) + QStringLiteral(" cambiaría:");
}

QString CutLongTexts(const QString &line) {
  // A text value stands between « and »; the panel cuts a long one, the
  // reports and the restore point keep it whole.
  constexpr qsizetype kLongest = 40;
  QString cut;
  qsizetype from = 0;
  while (from < line.size()) {
    const qsizetype open = line.indexOf(u'«', from);
    const qsizetype close = open < 0 ? -1 : line.indexOf(u'»', open + 1);
    if (close < 0) break;
    const QString value = line.mid(open + 1, close - open - 1);
    cut += line.mid(from, open + 1 - from) + (value.size() > kLongest ? value.left(kLongest - 1) + u'…' : value) + u'»';
    from = close + 1;
  }
  return cut + line.mid(from);
}

QString SummaryLines(const q7::ChangeSummary &summary) {
  QStringList lines;
  for (const QString &line : summary.Lines()) lines << QStringLiteral("• ") + CutLongTexts(line);
  return lines.join(u'\n');
}

namespace {

// A mark of the system's in the place of the check of a save (made on first
// use), shown or hidden.
void ShowMark(Tq7UpdateModuloForm &form, const char *name, QStyle::StandardPixmap icon, bool shown) {
  auto *mark = form.GroupBox10->findChild<QLabel *>(QLatin1String(name));
  if (!shown) {
    if (mark) mark->hide();
    return;
  }
  if (!mark) {
    mark = new QLabel(form.GroupBox10);
    mark->setObjectName(QLatin1String(name));
    mark->setPixmap(form.style()->standardIcon(icon).pixmap(48, 48));
    mark->setGeometry(form.Image1->geometry());
  }
  mark->show();
}

}  // namespace

void ShowChangeSummary(Tq7UpdateModuloForm &form, const q7::ChangeSummary &summary, bool preview) {
  QGroupBox *group = form.GroupBox10;
  // The lines sit in a scroll area that takes no room of its own: a long
  // list scrolls inside the panel and "&Salir" stays on it.
  auto *area = group->findChild<QScrollArea *>(QStringLiteral("SResumen"));
  auto *label = group->findChild<QLabel *>(QStringLiteral("LResumen"));
  if (!area) {
    area = new QScrollArea(group);
    area->setObjectName(QStringLiteral("SResumen"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    area->setAccessibleName(QStringLiteral("Cambios"));
    label = new QLabel;
    label->setObjectName(QStringLiteral("LResumen"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area->setWidget(label);
    // The group's own background shows through.
    area->viewport()->setAutoFillBackground(false);
    label->setAutoFillBackground(false);
  }
  // An installation that left files behind is said first, in words of its
  // own: the lines under it say how many, why, and where the list is.
  const bool partial = !preview && form.LastInstall && form.LastInstall->Partial();
  label->setText(
      (partial ? QStringLiteral("La instalación quedó incompleta: no se copiaron todos los archivos.\n") : QString()) +
      (summary.IsEmpty() ? (preview ? QStringLiteral("Nada que cambiar: todo está ya como se pide.")
                                    : QStringLiteral("No hubo que cambiar nada: todo estaba ya como se pide."))
                         : SummaryLines(summary)));

  // Message as the panel lays it out, the summary under it across the group,
  // then the button; the group never grows past the panel.
  const int margin = 20;
  const int width = group->width() - 2 * margin;
  const QRect message = form.LMensaje->geometry();
  const int top = message.bottom() + 10;
  QPushButton *button = form.BSalir005;
  const int below = 14 + button->height() + 24;  // the button and the group's bottom edge
  const int room = std::max(QFontMetrics(label->font()).lineSpacing(), form.PanelFinal->height() - top - below);
  const auto heightAt = [&](int w) {
    const int h = label->heightForWidth(w);
    return h > 0 ? h : QFontMetrics(label->font()).lineSpacing() * int(summary.items.size());
  };
  int labelWidth = width;
  int height = heightAt(labelWidth);
  const bool scrolls = height > room;
  if (scrolls) {
    // Narrower by the scroll bar; the list is reached by Tab and scrolled by
    // the arrow keys.
    labelWidth = width - area->verticalScrollBar()->sizeHint().width();
    height = heightAt(labelWidth);
  }
  area->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  area->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
  label->resize(labelWidth, height);
  const int shown = std::min(height, room);
  area->setGeometry(margin, top, width, shown);
  area->show();
  button->move(button->x(), top + shown + 14);
  const int groupHeight = button->geometry().bottom() + 24;
  const int panelHeight = form.PanelFinal->height();
  group->setGeometry(group->x(), std::max(0, (panelHeight - groupHeight) / 2), group->width(),
                     std::min(groupHeight, panelHeight));
  if (preview) form.LMensaje->setText(PreviewMessage(form.ModuleName));
  // The mark beside the message: the check of a save; a warning for a save
  // whose installation left files behind; the information mark of a preview,
  // where nothing was saved.
  form.Image1->setVisible(!preview && !partial);
  ShowMark(form, "ImageVistaPrevia", QStyle::SP_MessageBoxInformation, preview);
  ShowMark(form, "ImageInstalacionIncompleta", QStyle::SP_MessageBoxWarning, partial);
  form.GroupBox10->setAccessibleName(partial ? QStringLiteral("Datos guardados; instalación incompleta")
                                             : QStringLiteral("Datos guardados"));
}
