#include "wizard/WizardSummary.h"

#include "store/Messages.h"
#include "wizard/q7UpdateModulo.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

QString PreviewMessage(const QString &moduleName) {
  return QStringLiteral("Vista previa: no se escribió nada. Al finalizar, la grabación de ") +
         q7::DisplayText(moduleName) + QStringLiteral(" cambiaría:");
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
  QString text = summary.IsEmpty()
                     ? (preview ? QStringLiteral("Nada que cambiar: todo está ya como se pide.")
                                : QStringLiteral("No hubo que cambiar nada: todo estaba ya como se pide."))
                     : QString();
  for (const QString &line : summary.Lines())
    text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QStringLiteral("• ") + line;
  label->setText(text);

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
  if (preview) {
    form.LMensaje->setText(PreviewMessage(form.ModuleName));
    // Nothing was saved: the information mark in place of the check of a save.
    form.Image1->hide();
    auto *mark = form.GroupBox10->findChild<QLabel *>(QStringLiteral("ImageVistaPrevia"));
    if (!mark) {
      mark = new QLabel(form.GroupBox10);
      mark->setObjectName(QStringLiteral("ImageVistaPrevia"));
      mark->setPixmap(form.style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
      mark->setGeometry(form.Image1->geometry());
    }
    mark->show();
  }
}
