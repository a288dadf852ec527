// The country page of an installation run in the wizard window: one button
// per country under its title band, and the hidden list of the chosen one.
#include "controls/Accessibility.h"
#include "modules/ModuleValues.h"
#include "store/moduledata/Countries.h"
#include "wizard/WizardFactories.h"
#include "wizard/q7UpdateModulo.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace q7wizard;

QWidget *Tq7UpdateModuloForm::BuildCountryPage() {
  auto *frame = Named(new QFrame(TabSPaises), "PanelPaises");
  frame->setFrameStyle(QFrame::Box | QFrame::Plain);
  auto *layout = new QVBoxLayout(TabSPaises);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addWidget(frame);

  auto *band = Named(new QLabel(S("Selección del País "), frame), "LTituloPaises");
  band->setAutoFillBackground(true);
  QPalette palette = band->palette();
  palette.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
  band->setPalette(palette);
  QFont bold = font();
  bold.setBold(true);
  bold.setPixelSize(13);
  band->setFont(bold);
  band->setAlignment(Qt::AlignCenter);
  band->setGeometry(1, 1, kWindowWidth - 14, 30);
  // The framed page is the group of the country buttons, titled by its band.
  q7::ExposeAsGroup(frame, q7::PlainCaption(band->text()));
  q7::MarkDecorative(band);

  const auto &countries = q7::Countries();
  const int count = int(countries.size());
  // Six buttons stand 51 pixels apart under the band; more close up to fit.
  const int step = std::min(51, (kWindowHeight - 150) / std::max(count, 1));
  RadioBP.assign(countries.size(), nullptr);
  for (int n = 1; n <= count; ++n) {
    const QByteArray name = "RadioBP" + QByteArray::number(n);
    RadioBP[n - 1] = Named(new QRadioButton(countries[n - 1].name, frame), name.constData());
    RadioBP[n - 1]->setProperty("Tag", n);
    RadioBP[n - 1]->setGeometry(167, step * n, 150, kFieldHeight);
    Speak(RadioBP[n - 1], {nullptr, "País de la instalación"});
    QRadioButton *radio = RadioBP[n - 1];
    connect(radio, &QRadioButton::toggled, this, [this, radio](bool on) {
      if (on) SayCountryFolder(radio);
    });
  }
  RadioBP[q7::ProposedCountry()]->setChecked(true);

  GroupBox19 = MakeGroup(frame, "GroupBox19", S(" Selección del País "), 100, 200, 220, 60);
  MakeLabel(GroupBox19, "LPais", S("País"), 10, 24, 40);
  ComboPaises = Named(new QComboBox(GroupBox19), "ComboPaises");
  for (const q7::Country &country : countries) ComboPaises->addItem(country.name);
  ComboPaises->setCurrentIndex(-1);
  ComboPaises->setGeometry(56, 24, 150, kFieldHeight + 1);
  GroupBox19->hide();
  return TabSPaises;
}
