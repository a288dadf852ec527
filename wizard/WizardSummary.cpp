#include "wizard/WizardSummary.h"

#include "store/Messages.h"
#include "wizard/q7UpdateModulo.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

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

void ShowChangeSummary(Tq7UpdateModuloForm &form, const q7::ChangeSummary &summary, bool preview) {
  QGroupBox *group = form.GroupBox10;
  auto *label = group->findChild<QLabel *>(QStringLiteral("LResumen"));
  if (!label) {
    label = new QLabel(group);
    label->setObjectName(QStringLiteral("LResumen"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  label->setText(summary.IsEmpty()
                     ? (preview ? QStringLiteral("Nada que cambiar: todo está ya como se pide.")
                                : QStringLiteral("No hubo que cambiar nada: todo estaba ya como se pide."))
                     : SummaryLines(summary));

  // Message as the panel lays it out, the summary under it across the group,
  // then the button.
  const int margin = 20;
  const int width = group->width() - 2 * margin;
  const QRect message = form.LMensaje->geometry();
  const int top = message.bottom() + 10;
  const int height = label->heightForWidth(width) > 0
                         ? label->heightForWidth(width)
                         : QFontMetrics(label->font()).lineSpacing() * int(summary.items.size());
  label->setGeometry(margin, top, width, height);
  label->show();
  QPushButton *button = form.BSalir005;
  button->move(button->x(), top + height + 14);
  const int groupHeight = button->geometry().bottom() + 24;
  const int panelHeight = form.PanelFinal->height();
  group->setGeometry(group->x(), std::max(0, (panelHeight - groupHeight) / 2), group->width(),
                     std::min(groupHeight, panelHeight));
  if (preview) form.LMensaje->setText(PreviewMessage(form.ModuleName));
}
