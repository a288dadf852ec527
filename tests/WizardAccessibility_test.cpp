// The window as a screen reader finds it, through QAccessible as the desktop's
// accessibility bridge reads it: on every page of every module and on the
// country page each field and button has a name of its own, a field's hint is
// its description, groups carry their own titles, decorations are not read,
// the focus goes through the page in its reading order and is seen on every
// control; popups open on the screen, the window menu is reached from the
// keyboard, the header's texts keep their contrast, and message boxes are
// alerts with named buttons.
#include "controls/Accessibility.h"
#include "controls/CalculatorPopup.h"
#include "controls/MessageDialog.h"
#include "controls/MemoTarvo.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/Registry.h"
#include "support/WizardFixture.h"
#include "wizard/WizardWidgets.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

QString S(const char *utf8) { return QString::fromUtf8(utf8); }
std::string Str(const QString &s) { return s.toStdString(); }

// Every accessible object below iface that is showing.
void Showing(QAccessibleInterface *iface, QList<QAccessibleInterface *> &out) {
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface *child = iface->child(i);
    if (!child || child->state().invisible) continue;
    out << child;
    Showing(child, out);
  }
}

QList<QAccessibleInterface *> ShowingIn(QWidget *window) {
  QList<QAccessibleInterface *> all;
  Showing(QAccessible::queryAccessibleInterface(window), all);
  return all;
}

bool IsControl(QAccessibleInterface *iface) {
  switch (iface->role()) {
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::PushButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown: return true;
    default: return iface->state().focusable && iface->role() != QAccessible::Grouping;
  }
}

QString Describe(QAccessibleInterface *iface) {
  return (iface->object() ? iface->object()->objectName() : QString()) + u' ' +
         (iface->object() ? QString::fromLatin1(iface->object()->metaObject()->className()) : QString());
}

// Everything a screen reader would fault on the page showing: nameless or
// twice-named controls, hints not given as descriptions, groups without
// their own title, decorations exposed.
QStringList ReaderFaults(QWidget *window) {
  QStringList faults;
  QMap<QString, QString> names;  // name -> first control with it
  for (QAccessibleInterface *iface : ShowingIn(window)) {
    auto *widget = qobject_cast<QWidget *>(iface->object());
    if (widget && q7::IsDecorative(widget)) faults << Describe(iface) + QStringLiteral(": decoration exposed");
    if (widget && widget->inherits("TShape")) faults << Describe(iface) + QStringLiteral(": shadow exposed");
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
      const QString title = box->title().simplified();
      const QString name = iface->text(QAccessible::Name);
      if (iface->role() != QAccessible::Grouping) faults << Describe(iface) + QStringLiteral(": not a group");
      if (name.isEmpty() || (!title.isEmpty() && name != title))
        faults << Describe(iface) + QStringLiteral(": group named \"%1\", titled \"%2\"").arg(name, title);
      if (names.contains(u'#' + name)) faults << Describe(iface) + QStringLiteral(": second group \"%1\"").arg(name);
      names.insert(u'#' + name, Describe(iface));
    }
    if (!IsControl(iface)) continue;
    const QString name = iface->text(QAccessible::Name);
    if (iface->role() == QAccessible::ComboBox && name == iface->text(QAccessible::Value))
      faults << Describe(iface) + QStringLiteral(": named by its chosen item \"%1\"").arg(name);
    if (name.trimmed().isEmpty()) {
      faults << Describe(iface) + QStringLiteral(": no name");
      continue;
    }
    if (name.contains(u'&') && !name.contains(QLatin1String(" & ")))
      faults << Describe(iface) + QStringLiteral(": accelerator mark in \"%1\"").arg(name);
    if (names.contains(name))
      faults << Describe(iface) + QStringLiteral(": \"%1\" also names %2").arg(name, names.value(name));
    names.insert(name, Describe(iface));
    const QString hint = widget ? q7::ControlHintText(widget) : QString();
    const QString description = iface->text(QAccessible::Description);
    if (widget && widget->objectName() == QLatin1String("EFechaActualHotel")) {
      // Its designed hint belongs to the end date; what is read says what it is.
      if (description == hint || !description.contains(S("fecha actual")))
        faults << Describe(iface) + QStringLiteral(": described as \"%1\"").arg(description);
    } else if (!hint.isEmpty() && description != hint) {
      faults << Describe(iface) + QStringLiteral(": description \"%1\", hint \"%2\"").arg(description, hint);
    } else if (description.trimmed().isEmpty() &&
               (qobject_cast<QLineEdit *>(widget) || qobject_cast<QPlainTextEdit *>(widget))) {
      faults << Describe(iface) + QStringLiteral(": a field without description");
    }
  }
  return faults;
}

// The outer two pixels of a picture of a control: where a focus frame shows.
QImage Ring(const QImage &image) {
  QImage ring = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 2; y < ring.height() - 2; ++y)
    for (int x = 2; x < ring.width() - 2; ++x) ring.setPixel(x, y, 0);
  return ring;
}

// What shows the focus on a control: its frame for an entry field, the whole
// control for a button or a box.
QImage FocusLook(QWidget *w) {
  const QImage image = w->grab().toImage();
  const bool field = qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QComboBox *>(w);
  return field ? Ring(image) : image.convertToFormat(QImage::Format_RGB32);
}

struct PageCase {
  int module;  // the module's number on the command line
  int page;    // inner page reached with "&Siguiente"; -1: the country page
};

// Every inner page of every module, and the country page.
QList<PageCase> Pages() {
  QList<PageCase> pages;
  for (const q7::ModuleDescription *module : q7::Modules())
    for (int page = 0; page < module->pageCount; ++page) pages.append({module->Number(), page});
  pages.append({1, -1});
  return pages;
}

class WizardAccessibilityTest : public q7test::WizardFixture {
 protected:
  // The window of a module on the given page, shown with real focus handling.
  void OpenPage(const PageCase &c) {
    Open(c.page < 0 ? QStringList{QString::number(c.module), QStringLiteral("INT")}
                    : QStringList{QString::number(c.module)});
    ShowActive();
    for (int i = 0; i < c.page; ++i) {
      form->BSiguiente033->click();
      QApplication::processEvents();
    }
  }
  QWidget *Control(const QString &name) { return form->findChild<QWidget *>(name); }
  static bool Reachable(QWidget *w) { return w && w->isEnabled() && w->isVisible(); }
  static std::string Where(const PageCase &c) {
    return "module " + std::to_string(c.module) + " page " + std::to_string(c.page);
  }
};

TEST_F(WizardAccessibilityTest, EveryControlNamedApartAndDescribedOnEveryPage) {
  for (const PageCase &c : Pages()) {
    OpenPage(c);
    const QStringList faults = ReaderFaults(form.get());
    EXPECT_TRUE(faults.isEmpty()) << Where(c) << ":\n" << Str(faults.join(u'\n'));
  }
}

// The names that tell apart what the captions alone do not.
TEST_F(WizardAccessibilityTest, NamesTellApartWhatTheCaptionsRepeat) {
  const struct {
    const char *module;
    const char *control;
    const char *name;
  } cases[] = {
      {"2", "EIndice7", "I.P.C. de julio"},
      {"2", "BIncluir009", "Incluir año"},
      {"2", "ToolButton5", "Guardar año"},
      {"3", "EAnoNomina", "Año de la nómina"},
      {"1", "ENombreImpuesto1", "Nombre del impuesto 1"},
      {"1", "EAlicuotaDos", "Alícuota del impuesto 2"},
      {"1", "CBTipoImpuesto2", "Aplicar impuesto 2 como"},
      {"1", "CheckRellenarClient", "Rellenar código automáticamente: Clientes"},
      // Named by the label the country's template captions.
      {"1", "ERifRepreEmpre", "R.I.F. Representante :"},
  };
  for (const auto &c : cases) {
    if (!form || form->Arguments().value(0) != QLatin1String(c.module)) Open({c.module});
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(Control(QString::fromLatin1(c.control)));
    ASSERT_TRUE(iface) << c.control;
    EXPECT_EQ(Str(iface->text(QAccessible::Name)), c.name) << c.control;
  }
  // The calendar buttons are named after their fields.
  if (form->Arguments().value(0) != QLatin1String("1")) Open({"1"});
  QAccessibleInterface *calendar =
      QAccessible::queryAccessibleInterface(form->Field<TTarvoDateEdit>("EFechaInicio")->DropDownButton());
  EXPECT_EQ(Str(calendar->text(QAccessible::Name)), "Calendario de Fecha Inicio período en curso");
  // The combo box's value is its item, its name what it is.
  QAccessibleInterface *kind = QAccessible::queryAccessibleInterface(form->Field<QComboBox>("CBTipoImpuesto2"));
  EXPECT_NE(kind->text(QAccessible::Name), form->Field<QComboBox>("CBTipoImpuesto2")->currentText());
}

// The focus follows a page as it is read: Tab goes through the page's fields
// in the order of their rows, then through the page's other controls, then
// through the wizard's buttons, and round again; a row added to a page is
// found in its place. On the country page the group of countries is one
// stop, entered on the chosen country.
TEST_F(WizardAccessibilityTest, TabFollowsTheRowsAndShowsTheFocusOnEveryPage) {
  const QStringList wizardButtons{"BSiguiente033", "BGrabar001", "BAnterior032", "BCancelar002"};
  // Pictures of the window at every stop, for a person to look at.
  const QString shots = qEnvironmentVariable("Q7_SCREENSHOT_DIR");
  for (const PageCase &c : Pages()) {
    OpenPage(c);
    QStringList rows;
    if (c.page < 0) {
      rows << QStringLiteral("RadioBP4");
    } else {
      for (const q7::FieldRow *row : q7::DescribeModule(c.module)->PageFields(c.page))
        if (Reachable(Control(row->name))) rows << row->name;
    }
    QStringList buttons;
    for (const QString &name : wizardButtons)
      if (Reachable(Control(name))) buttons << name;
    ASSERT_FALSE(rows.isEmpty()) << Where(c);
    QWidget *first = Control(rows.first());
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QStringList walked;
    QStringList unseen;
    for (int i = 0; i < 100 && (i == 0 || QApplication::focusWidget() != first); ++i) {
      QWidget *at = QApplication::focusWidget();
      ASSERT_TRUE(at) << Where(c);
      walked << at->objectName();
      const QImage focused = FocusLook(at);
      if (!shots.isEmpty())
        form->grab().save(QStringLiteral("%1/focus_%2_%3_%4.png")
                              .arg(shots)
                              .arg(c.module)
                              .arg(c.page + 1)
                              .arg(i, 2, 10, QChar(u'0')));
      QTest::keyClick(at, Qt::Key_Tab);
      QApplication::processEvents();
      if (FocusLook(at) == focused) unseen << at->objectName();
    }
    EXPECT_EQ(QApplication::focusWidget(), first) << Where(c) << ": Tab goes round the page";
    EXPECT_EQ(walked.mid(0, rows.size()), rows) << Where(c) << ": walked " << Str(walked.join(u' '));
    EXPECT_EQ(walked.mid(walked.size() - buttons.size()), buttons) << Where(c) << ": walked " << Str(walked.join(u' '));
    EXPECT_TRUE(unseen.isEmpty()) << Where(c) << ": the focus does not show on " << Str(unseen.join(u' '));
  }
}

// The focus is reported on the memo itself, where the text is, not on the
// area that scrolls inside it.
TEST_F(WizardAccessibilityTest, FocusInAMemoIsOnItsText) {
  Open({"1"});
  ShowActive();
  form->Field<TTarvoEdit>("ERifEmpre")->setFocus(Qt::TabFocusReason);
  QTest::keyClick(form->Field<TTarvoEdit>("ERifEmpre"), Qt::Key_Tab);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), form->Field<TMemoTarvo>("EDirEmpre"));
  QAccessibleInterface *memo = QAccessible::queryAccessibleInterface(form->Field<TMemoTarvo>("EDirEmpre"));
  EXPECT_EQ(memo->role(), QAccessible::EditableText);
  EXPECT_TRUE(memo->state().focused);
  EXPECT_EQ(Str(memo->text(QAccessible::Name)), "Dirección");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(form.get())->focusChild(), memo);
  // Nothing inside it, nor anywhere else, is reported as holding the focus.
  for (QAccessibleInterface *iface : ShowingIn(form.get()))
    if (iface->object() != form->Field<TMemoTarvo>("EDirEmpre") && iface->state().focused)
      ADD_FAILURE() << Str(Describe(iface)) << " reported focused";
}

TEST_F(WizardAccessibilityTest, CountryButtonsAreMembersOfTheCountryGroup) {
  Open({"1", "INT"});
  ShowActive();
  for (QRadioButton *radio : form->RadioBP) {
    QAccessibleInterface *parent = QAccessible::queryAccessibleInterface(radio)->parent();
    ASSERT_TRUE(parent) << Str(radio->objectName());
    EXPECT_EQ(parent->role(), QAccessible::Grouping) << Str(radio->objectName());
    EXPECT_EQ(Str(parent->text(QAccessible::Name)), S("Selección del País").toStdString());
  }
}

// The header reads as one label: the module and what the window does.
TEST_F(WizardAccessibilityTest, HeaderIsOneLabel) {
  Open({"5"});
  ShowActive();
  QAccessibleInterface *header = QAccessible::queryAccessibleInterface(form->PanelCabecera);
  EXPECT_EQ(header->role(), QAccessible::StaticText);
  EXPECT_EQ(header->childCount(), 0);
  EXPECT_EQ(Str(header->text(QAccessible::Name)), S("Hotelería. Inicialización del módulo").toStdString());
}

TEST_F(WizardAccessibilityTest, AfterTheSaveOnlyTheFinalPanelIsShown) {
  FreshFolders();
  Open({"3"});
  ShowActive();
  form->BGrabar001->click();
  QApplication::processEvents();
  ASSERT_TRUE(form->PanelFinal->isVisible()) << Str(messages.Texts().join(u'\n'));
  QStringList outside;
  for (QAccessibleInterface *iface : ShowingIn(form.get())) {
    auto *w = qobject_cast<QWidget *>(iface->object());
    if (!w || w == form->PanelFinal || form->PanelFinal->isAncestorOf(w) || w == form->PanelGeneral ||
        w == form->PanelCabecera)
      continue;
    outside << Describe(iface);
  }
  EXPECT_TRUE(outside.isEmpty()) << Str(outside.join(u'\n'));
  EXPECT_EQ(QApplication::focusWidget(), form->BSalir005);
}

// Shift+F10 and the menu key open the window menu from a field and from a
// button; its first command prints the window.
TEST_F(WizardAccessibilityTest, WindowMenuFromTheKeyboardOnAnyControl) {
  Open({"1"});
  ShowActive();
  int printDialogs = 0;
  form->SetPrintDialog([&](QPrinter &, QWidget *) {
    ++printDialogs;
    return false;
  });
  const struct {
    QWidget *control;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {
      {form->Field<TTarvoEdit>("ENitEmpre"), Qt::Key_F10, Qt::ShiftModifier},
      {form->Field<TMemoTarvo>("EDirEmpre"), Qt::Key_Menu, Qt::NoModifier},
      {form->BSiguiente033, Qt::Key_F10, Qt::ShiftModifier},
  };
  for (const auto &c : cases) {
    c.control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    QTest::keyClick(c.control, c.key, c.modifiers);
    QMenu *menu = form->SystemMenu();
    ASSERT_TRUE(menu->isVisible()) << Str(c.control->objectName());
    ASSERT_TRUE(menu->activeAction()) << Str(c.control->objectName());
    EXPECT_EQ(menu->activeAction()->text(), S("&Imprimir Forma"));
    QTest::keyClick(menu, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(menu->isVisible());
  }
  EXPECT_EQ(printDialogs, 3);
}

// A popup opens below its field when it fits there, above it when the screen
// ends first, and never off the screen.
TEST_F(WizardAccessibilityTest, PopupPositionKeepsThePopupOnTheScreen) {
  const QRect screen(0, 0, 800, 600);
  const QSize popup(200, 150);
  const struct {
    QRect anchor;
    QPoint expected;
  } cases[] = {
      {QRect(100, 100, 110, 21), QPoint(100, 121)},   // room below
      {QRect(100, 500, 110, 21), QPoint(100, 350)},   // none below: above
      {QRect(700, 100, 110, 21), QPoint(600, 121)},   // near the right edge: moved in
      {QRect(-30, 100, 110, 21), QPoint(0, 121)},     // left of the screen: moved in
      {QRect(100, 130, 110, 340), QPoint(100, 450)},  // no room either side: the larger, on screen
  };
  for (const auto &c : cases) {
    const QPoint at = q7::PopupPosition(popup, c.anchor, screen);
    EXPECT_EQ(at, c.expected) << c.anchor.x() << "," << c.anchor.y();
    EXPECT_TRUE(screen.contains(QRect(at, popup))) << c.anchor.x() << "," << c.anchor.y();
  }
}

TEST_F(WizardAccessibilityTest, CalendarAndCalculatorOpenOnTheScreenWhenTheWindowIsLow) {
  Open({"1"});
  ShowActive();
  const QRect area = form->screen()->availableGeometry();
  // The window low on the screen: its fields near the bottom edge.
  form->move(form->x(), area.bottom() - form->frameGeometry().height() + 1);
  QApplication::processEvents();
  form->BSiguiente033->click();
  form->BSiguiente033->click();
  QApplication::processEvents();
  TTarvoDateEdit *date = form->Field<TTarvoDateEdit>("EFechaFinal");
  date->OpenCalendar();
  QWidget *calendar = date->findChild<QWidget *>(QStringLiteral("CalendarPopup"));
  ASSERT_TRUE(calendar && calendar->isVisible());
  EXPECT_TRUE(area.contains(calendar->frameGeometry())) << calendar->frameGeometry().y();
  date->CloseCalendar();

  form->BSiguiente033->click();
  QApplication::processEvents();
  TTarvoNumberEdit *rate = form->Field<TTarvoNumberEdit>("EImpDebitoBancario");
  rate->setFocus();
  rate->OpenCalculator();
  QWidget *calculator = rate->Calculator();
  ASSERT_TRUE(rate->CalculatorOpen());
  EXPECT_TRUE(area.contains(calculator->frameGeometry())) << calculator->frameGeometry().y();
  calculator->hide();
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

// The title and the subtitle "Inicialización del módulo" against the band
// behind them, at every module's colours: the band's colour at a column is
// read on its top row, above the texts; the texts' colour is the lightest
// pixel of the text area.
TEST_F(WizardAccessibilityTest, HeaderTextsKeepTheirContrastAtEveryModule) {
  for (const q7::ModuleDescription *module : q7::Modules()) {
    Open({QString::number(module->Number())});
    auto *header = form->findChild<QLabel *>(QLatin1String(module->headerPicture));
    ASSERT_TRUE(header) << module->headerPicture;
    const QImage picture = qobject_cast<DrawnPicture *>(header)->PictureFor(1).toImage();
    const int textLeft = 46;
    QColor text(Qt::black);
    for (int y = 2; y < picture.height(); ++y)
      for (int x = textLeft; x < picture.width(); ++x)
        if (qGray(picture.pixel(x, y)) > qGray(text.rgb())) text = picture.pixel(x, y);
    double worst = 100;
    for (int x = textLeft; x < picture.width(); ++x) worst = std::min(worst, Contrast(text, picture.pixel(x, 0)));
    EXPECT_GE(worst, 4.5) << Str(header->objectName());
  }
}

// A message box stays an alert with its text and named buttons.
TEST_F(WizardAccessibilityTest, MessageBoxIsAnAlertWithNamedButtons) {
  QString text;
  QAccessible::Role role = QAccessible::NoRole;
  QStringList buttons;
  QTimer::singleShot(0, [&] {
    QWidget *box = QApplication::activeModalWidget();
    if (!box) return;
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(box);
    role = iface->role();
    text = iface->text(QAccessible::Description) + iface->text(QAccessible::Value) + iface->text(QAccessible::Name);
    QAbstractButton *no = nullptr;
    for (QAbstractButton *b : box->findChildren<QAbstractButton *>()) {
      buttons << QAccessible::queryAccessibleInterface(b)->text(QAccessible::Name);
      if (b->text() == QStringLiteral("&No")) no = b;
    }
    if (no) no->click();
  });
  const q7::MsgButton answer =
      q7::ShowMessageDialog(q7::MsgType::Confirmation, q7::MbYes | q7::MbNo, S("¿Desea salir?"));
  EXPECT_EQ(answer, q7::MbNo);
  EXPECT_EQ(role, QAccessible::AlertMessage);
  EXPECT_TRUE(text.contains(S("¿Desea salir?"))) << Str(text);
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{QStringLiteral("No"), QStringLiteral("Si")}));
}

}  // namespace
