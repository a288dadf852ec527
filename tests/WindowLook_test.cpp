// The window as a person sees it, on any machine: every caption whole inside
// its control, no control poking out of its parent or lying over a sibling,
// read-only values readable, pictures drawn for the screen's pixel ratio, and
// Spanish names in the calendar and Qt's own texts whatever the system's
// language. Every page of every module is built from a sample working folder
// as the program builds it, with the face the program carries.
#include "controls/EnterForms.h"
#include "controls/ProgramEnd.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/Registry.h"
#include "resources/ApplicationLook.h"
#include "store/Messages.h"
#include "support/WizardFixture.h"
#include "wizard/WizardWidgets.h"

#include <QApplication>
#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

QString Describe(const QWidget *w) {
  return w->objectName() + u' ' + QString::fromLatin1(w->metaObject()->className());
}

// The controls of the catalogue, not the inner parts Qt builds for a page
// control, a drop-down box or a scroll area.
bool IsCatalogueControl(const QWidget *w) {
  return !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")) &&
         !w->parentWidget()->inherits("QComboBox") && !w->parentWidget()->inherits("QAbstractScrollArea");
}

// The room a group box leaves its controls: inside its frame, under its title.
QRect GroupRoom(const QGroupBox *box) {
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.lineWidth = 1;
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  option.textAlignment = box->alignment();
  if (box->isFlat()) option.features |= QStyleOptionFrame::Flat;
  const QRect frame = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, box);
  QRect room = frame.adjusted(1, 1, -1, -1);
  if (!box->title().isEmpty()) {
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    room.setTop(std::max(room.top(), label.bottom() + 1));
  }
  return room;
}

// What does not fit on one region of the window (a page, the button bar, the
// final panel), one line per fault.
QStringList LayoutFaults(QWidget *region) {
  QStringList faults;
  QList<QWidget *> controls;
  for (QWidget *w : region->findChildren<QWidget *>())
    if (w->isVisible() && IsCatalogueControl(w)) controls << w;

  for (QWidget *w : controls) {
    const QFontMetrics fm(w->font());
    const QSize room = w->size();
    if (auto *label = qobject_cast<QLabel *>(w)) {
      if (label->text().isEmpty()) continue;
      if (label->wordWrap()) {
        if (label->heightForWidth(room.width()) > room.height())
          faults << Describe(w) + QStringLiteral(": the text needs %1 px of height, has %2")
                                      .arg(label->heightForWidth(room.width()))
                                      .arg(room.height());
      } else if (label->sizeHint().width() > room.width() || label->sizeHint().height() > room.height()) {
        faults << Describe(w) + QStringLiteral(": \"%1\" needs %2x%3, has %4x%5")
                                    .arg(label->text())
                                    .arg(label->sizeHint().width())
                                    .arg(label->sizeHint().height())
                                    .arg(room.width())
                                    .arg(room.height());
      }
    } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
      const QSize need = w->sizeHint();
      if (need.width() > room.width() || need.height() > room.height())
        faults << Describe(w) + QStringLiteral(": \"%1\" needs %2x%3, has %4x%5")
                                    .arg(static_cast<QAbstractButton *>(w)->text())
                                    .arg(need.width())
                                    .arg(need.height())
                                    .arg(room.width())
                                    .arg(room.height());
    } else if (auto *button = qobject_cast<QPushButton *>(w)) {
      // The caption and its glyph inside the button's frame.
      const int margins = 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
      const int need = fm.horizontalAdvance(q7::DisplayText(button->text())) + margins +
                       (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
      if (need > room.width() || fm.height() > room.height())
        faults << Describe(w) +
                      QStringLiteral(": \"%1\" needs %2 px, has %3").arg(button->text()).arg(need).arg(room.width());
    } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
      if (!box->title().isEmpty() && fm.horizontalAdvance(box->title()) + 16 > room.width())
        faults << Describe(w) + QStringLiteral(": title \"%1\" wider than the group").arg(box->title());
    }

    // Inside its parent: a group's frame and title, or the parent's rectangle.
    QWidget *parent = w->parentWidget();
    if (parent && controls.contains(parent)) {
      const auto *group = qobject_cast<QGroupBox *>(parent);
      const QRect allowed = group ? GroupRoom(group) : parent->rect();
      if (!allowed.contains(w->geometry()))
        faults << Describe(w) + QStringLiteral(" pokes out of %1: (%2,%3 %4x%5) outside (%6,%7 %8x%9)")
                                    .arg(parent->objectName())
                                    .arg(w->x())
                                    .arg(w->y())
                                    .arg(w->width())
                                    .arg(w->height())
                                    .arg(allowed.x())
                                    .arg(allowed.y())
                                    .arg(allowed.width())
                                    .arg(allowed.height());
    }
  }

  // No two controls of one parent over each other; an entry field's shadow
  // lies behind its field by design.
  for (int i = 0; i < controls.size(); ++i)
    for (int j = i + 1; j < controls.size(); ++j) {
      QWidget *a = controls[i], *b = controls[j];
      if (a->parentWidget() != b->parentWidget()) continue;
      if (a->inherits("TShape") || b->inherits("TShape")) continue;
      if (a->geometry().intersects(b->geometry())) faults << Describe(a) + QStringLiteral(" overlaps ") + Describe(b);
    }
  return faults;
}

class WindowLookTest : public q7test::WizardFixture {
 protected:
  static void SetUpTestSuite() { q7::PrepareApplication(*qApp); }

  void Show() {
    form->show();
    QApplication::processEvents();
  }
  // Faults of the current page of a page control, shown as the user sees it.
  QStringList PageFaults(QTabWidget *pages, int index) {
    pages->setCurrentIndex(index);
    QApplication::processEvents();
    QStringList faults = LayoutFaults(pages->currentWidget());
    for (QString &f : faults) f.prepend(pages->currentWidget()->objectName() + QStringLiteral(": "));
    return faults;
  }
};

TEST_F(WindowLookTest, EveryCaptionFitsAndNoControlPokesOutOrOverlaps) {
  QStringList faults;
  struct Module {
    const char *number;
    QTabWidget *Tq7UpdateModuloForm::*pages;
  } const modules[] = {
      {"1", &Tq7UpdateModuloForm::PageControlAdministrativo}, {"2", &Tq7UpdateModuloForm::PageControContabilidad},
      {"3", &Tq7UpdateModuloForm::PageControlNomina},         {"4", &Tq7UpdateModuloForm::PageControlFood},
      {"5", &Tq7UpdateModuloForm::PageControlHotel},
  };
  for (const Module &m : modules) {
    Open({m.number});
    ASSERT_FALSE(q7::ProgramEndRequested()) << m.number;
    Show();
    QTabWidget *pages = form.get()->*m.pages;
    for (int i = 0; i < pages->count(); ++i) faults << PageFaults(pages, i);
    for (QString &f : LayoutFaults(form->PanelBotones)) faults << QStringLiteral("buttons: ") + f;
  }

  // The price-index page as "Siguiente" shows it (browsing, stored months
  // locked) and while a new year is being included.
  Open({"2"});
  Show();
  form->BSiguiente033->click();
  QApplication::processEvents();
  faults << PageFaults(form->PageControContabilidad, 1);
  form->BIncluir009->click();
  QApplication::processEvents();
  EXPECT_TRUE(form->Label11->isVisible());
  faults << PageFaults(form->PageControContabilidad, 1);

  // The country page of an installation run.
  Open({"1", "INT"});
  Show();
  faults << PageFaults(form->PControlModulos, form->PControlModulos->currentIndex());

  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The final panel after a save, with the longest module name.
TEST_F(WindowLookTest, FinalPanelFitsAfterASave) {
  Open({"4"});
  Show();
  while (form->BGrabar001->isHidden() && form->BSiguiente033->isEnabled()) form->BSiguiente033->click();
  form->BGrabar001->click();
  QApplication::processEvents();
  ASSERT_TRUE(form->PanelFinal->isVisible()) << messages.Texts().join(u'\n').toStdString();
  EXPECT_TRUE(form->LMensaje->text().endsWith(S("Alimentos & Bebidas.")));
  const QStringList faults = LayoutFaults(form->PanelFinal);
  EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// WCAG contrast ratio of two colours.
double Contrast(const QColor &a, const QColor &b) {
  auto luminance = [](const QColor &c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Values that cannot be changed (the year shown, the stored months of the
// price index) stay readable: at least 4.5:1 between text and background, as
// the field paints them.
TEST_F(WindowLookTest, ReadOnlyAndLockedValuesKeepTheirContrast) {
  Open({"2"});
  Show();
  form->BSiguiente033->click();
  QApplication::processEvents();
  QList<TTarvoNumberEdit *> fixed{form->IndexYear};
  for (TTarvoNumberEdit *month : form->IndexMonths)
    if (!month->isEnabled()) fixed << month;
  ASSERT_GT(fixed.size(), 1) << "the sample has stored months";
  for (TTarvoNumberEdit *field : fixed) {
    const QPalette::ColorGroup group = field->isEnabled() ? QPalette::Active : QPalette::Disabled;
    const double ratio =
        Contrast(field->palette().color(group, QPalette::Text), field->palette().color(group, QPalette::Base));
    EXPECT_GE(ratio, 4.5) << field->objectName().toStdString();
  }
}

// The pictures are drawn for the pixel ratio they are shown at, not enlarged
// from a picture at 1.
TEST_F(WindowLookTest, PicturesAreDrawnForThePixelRatio) {
  // Two modules' headers and the final panel's mark.
  for (const int module : {5, 1}) {
    Open({QString::number(module)});
    for (QLabel *label :
         {form->findChild<QLabel *>(QLatin1String(q7::DescribeModule(module)->headerPicture)), form->Image1}) {
      auto *picture = qobject_cast<DrawnPicture *>(label);
      ASSERT_TRUE(picture) << module;
      for (const qreal ratio : {1.0, 1.5, 2.0}) {
        const QPixmap p = picture->PictureFor(ratio);
        EXPECT_EQ(p.devicePixelRatio(), ratio) << label->objectName().toStdString();
        EXPECT_EQ(p.size(), QSize(std::ceil(label->width() * ratio), std::ceil(label->height() * ratio)))
            << label->objectName().toStdString() << " at " << ratio;
      }
      // Drawn at the ratio, not the ratio-1 picture enlarged.
      const QImage atTwo = picture->PictureFor(2).toImage().convertToFormat(QImage::Format_ARGB32);
      const QImage enlarged = picture->PictureFor(1)
                                  .toImage()
                                  .scaled(atTwo.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
      EXPECT_NE(atTwo, enlarged) << label->objectName().toStdString();
    }
  }
  // The button glyphs, enabled and disabled, and the price-index tools.
  Open({"2"});
  const struct {
    QAbstractButton *button;
    QIcon::Mode mode;
  } buttons[] = {{form->BSiguiente033, QIcon::Normal},
                 {form->BAnterior032, QIcon::Disabled},
                 {form->ToolButton5, QIcon::Normal},
                 {form->TBCancelar, QIcon::Disabled}};
  for (const auto &b : buttons) {
    const QPixmap atTwo = b.button->icon().pixmap(QSize(16, 16), 2.0, b.mode);
    EXPECT_EQ(atTwo.size(), QSize(32, 32)) << b.button->objectName().toStdString();
    const QImage enlarged = b.button->icon()
                                .pixmap(QSize(16, 16), 1.0, b.mode)
                                .toImage()
                                .scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    EXPECT_NE(atTwo.toImage().convertToFormat(QImage::Format_ARGB32), enlarged) << b.button->objectName().toStdString();
  }
}

// Month and day names and Qt's own texts are Spanish whatever the system's
// language; the separators stay the system's (here pinned by the test main).
TEST_F(WindowLookTest, CalendarAndStandardTextsInSpanish) {
  Open({"4"});
  Show();
  TTarvoDateEdit *field = form->Field<TTarvoDateEdit>("EFechaIniFood");
  field->OpenCalendar();
  QCalendarWidget *calendar = field->Calendar();
  ASSERT_TRUE(calendar);
  auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
  ASSERT_TRUE(month);
  EXPECT_EQ(month->text(), S("abril"));
  EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat).left(3), S("lun"));
  field->CloseCalendar();
  EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), S("&Copiar"));
}

// The window's face is the condensed DejaVu Sans, regular and bold, on a
// machine that has it installed (read in place) and on one without any font
// (the copy built into the program). Each case is a program of its own, since
// the face is chosen once per program, run with the font configuration of
// the case.
TEST(WindowFace, IsTheCondensedFaceWithOrWithoutItInstalled) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString noFonts = dir.filePath(QStringLiteral("sin-fuentes.conf"));
  {
    QFile conf(noFonts);
    ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
    conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><cachedir>%1</cachedir></fontconfig>\n")
                   .arg(dir.path())
                   .toUtf8());
  }
  const struct {
    const char *name;
    bool withoutFonts;
  } cases[] = {{"installed", false}, {"no font on the machine", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("Q7_FACE_PROBE"), QStringLiteral("1"));
    if (c.withoutFonts) env.insert(QStringLiteral("FONTCONFIG_FILE"), noFonts);
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WindowFace.Probe")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QString out = QString::fromUtf8(probe.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("face="));
    ASSERT_GE(at, 0) << out.toStdString();
    EXPECT_EQ(out.mid(at, out.indexOf(u'\n', at) - at), S("face=DejaVu Sans|Condensed|Condensed Bold"));
  }
}

// Run by the test above in a program of its own.
TEST(WindowFace, Probe) {
  if (qEnvironmentVariableIsEmpty("Q7_FACE_PROBE")) GTEST_SKIP() << "run by IsTheCondensedFaceWithOrWithoutItInstalled";
  QFont bold = q7::WindowFont();
  bold.setBold(true);
  const QFontInfo regular(q7::WindowFont()), heavy(bold);
  std::printf("face=%s|%s|%s\n", qPrintable(regular.family().left(11)), qPrintable(regular.styleName()),
              qPrintable(heavy.styleName()));
  std::fflush(stdout);
}

}  // namespace
