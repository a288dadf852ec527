// The base window TEForm and the picture lists of TMenuDataModule: the
// creation walk, hints and focus, clearing, printing, the window menu, the
// numbered messages and the keyboard conventions, on a small window built on
// the base form.
#include "controls/EnterForms.h"
#include "controls/LibrarySettings.h"
#include "controls/MemoTarvo.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoLists.h"
#include "controls/TarvoNumberEdit.h"
#include "resources/DataModuleMenus.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Converts to one 32-bit format so images from different sources compare pixel by pixel with ==.
QImage ImageOf(const QPixmap &pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

// Renders an icon at 16 x 16 in one mode, the size of one half of a 32 x 16 glyph.
QImage IconImage(const QIcon &icon, QIcon::Mode mode) { return ImageOf(icon.pixmap(QSize(16, 16), mode)); }

// A designed 32 x 16 glyph: red on the left, blue on the right.
QPixmap DesignedGlyph() {
  // The two halves differ in colour, so a check can tell which half a button shows in its normal
  // and disabled states.
  QPixmap pixmap(32, 16);
  pixmap.fill(Qt::blue);
  QPainter p(&pixmap);
  p.fillRect(0, 0, 16, 16, Qt::red);
  return pixmap;
}

// A small window built on the base form. Tab order: ETexto, ENumero, EBoton,
// EFecha, MDireccion, CBModo, CheckActivo, BGrabar001, BSiguiente033, BAyuda,
// BOtro999, LLista.
class TestForm : public TEForm {
 public:
  // withStatusBar adds a bar along the bottom; several controls get designed values that the
  // creation walk in FormCreate is expected to change.
  explicit TestForm(bool withStatusBar = false) {
    setFixedSize(420, 460);
    ETexto = Place(new TTarvoEdit(this), "ETexto", 10, 10);
    ETexto->SetHint(QStringLiteral("Texto del campo"));
    ENumero = Place(new TTarvoNumberEdit(this), "ENumero", 10, 40);
    // Designed with 5 decimals and 1.23456; after the walk the field shows two decimals, "1.23".
    ENumero->SetDecimales(5);
    ENumero->SetInitText(1.23456);
    ENumero->SetHint(QStringLiteral("Monto"));
    EBoton = Place(new TTarvoNumberEdit(this), "EBoton", 10, 70);
    EBoton->SetTipoDato(TTarvoNumberEdit::Entero);
    EBoton->SetDecimales(0);
    EBoton->SetInitText(7);
    // An integer field with its button shown, the one field where Alt+Down opens the calculator.
    EBoton->SetShowButton(true);
    EFecha = Place(new TTarvoDateEdit(this), "EFecha", 10, 100);
    // Designed without forced century; the walk turns ForceCentury on.
    EFecha->SetForceCentury(false);
    MDireccion = new TMemoTarvo(this);
    MDireccion->setObjectName(QStringLiteral("MDireccion"));
    MDireccion->setGeometry(10, 130, 200, 140);
    // At most 3 lines, the limit the memo cases hit when Ctrl+Enter is refused.
    MDireccion->SetMaxLineas(3);
    CBModo = Place(new QComboBox(this), "CBModo", 10, 280);
    CBModo->addItems({QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")});
    // The & in these captions gives Alt+A, Alt+F and Alt+S; the accelerator tests press Alt+F and
    // Alt+S.
    CheckActivo = Place(new QCheckBox(QStringLiteral("&Activo"), this), "CheckActivo", 10, 310);
    BGrabar001 = Place(new QPushButton(QStringLiteral("&Finalizar"), this), "BGrabar001", 10, 340);
    BSiguiente033 = Place(new QPushButton(QStringLiteral("&Siguiente"), this), "BSiguiente033", 110, 340);
    // BAyuda has no digits in its name and BOtro999 a number beyond the picture list, so both keep
    // this designed glyph.
    BAyuda = Place(new QPushButton(QStringLiteral("Ayuda"), this), "BAyuda", 210, 340);
    BAyuda->setIcon(QIcon(DesignedGlyph()));
    BOtro999 = Place(new QPushButton(QStringLiteral("Otro"), this), "BOtro999", 310, 340);
    BOtro999->setIcon(QIcon(DesignedGlyph()));
    LLista = Place(new TTarvoList(this), "LLista", 10, 380);
    LLista->resize(150, 60);
    LLista->addItems({QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")});
    LLista->setCurrentRow(0);
    // Counters that let the key tests see whether a button really was pressed.
    QObject::connect(BGrabar001, &QPushButton::clicked, [this] { ++grabarClicks; });
    QObject::connect(BSiguiente033, &QPushButton::clicked, [this] { ++siguienteClicks; });

    LPrecio = Place(new QLabel(QStringLiteral("Precio :"), this), "LPrecio", 250, 10);
    // Tag 1003 makes the walk put 3 into the caption, "Precio 3 :", while tag 1000 leaves "Otro :"
    // alone.
    q7::SetTag(LPrecio, 1003);
    LOtro = Place(new QLabel(QStringLiteral("Otro :"), this), "LOtro", 250, 40);
    q7::SetTag(LOtro, 1000);
    struct ShapeDesign {
      const char *name;
      int w, h, tag;
    };
    // Four hidden shapes that differ from the first only in tag, height or width; only the first,
    // 201 x 21 with tag 0, is shown after the walk.
    for (const ShapeDesign &s : {ShapeDesign{"ShapeVisible", 201, 21, 0}, ShapeDesign{"ShapeTag5000", 201, 21, 5000},
                                 ShapeDesign{"ShapeLow", 201, 10, 0}, ShapeDesign{"ShapeThin", 1, 21, 0}}) {
      auto *shape = new TShape(this);
      shape->setObjectName(QString::fromLatin1(s.name));
      shape->setGeometry(220, 100, s.w, s.h);
      q7::SetTag(shape, s.tag);
      shape->hide();
    }
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setGeometry(220, 380, 190, 70);
    // The tab bar takes no focus, so LLista is the last stop and Enter from it wraps to ETexto.
    Pages->tabBar()->setFocusPolicy(Qt::NoFocus);
    Pages->addTab(new QLabel(QStringLiteral("uno")), QStringLiteral("Uno"));
    Pages->addTab(new QLabel(QStringLiteral("dos")), QStringLiteral("Dos"));
    // Designed on page 1; the walk moves page controls to page 0.
    Pages->setCurrentIndex(1);
    if (withStatusBar) {
      Status = new QStatusBar(this);
      Status->setGeometry(0, 440, 420, 20);
    }
    // FormCreate runs last so the creation walk finds every child built above.
    FormCreate();
  }

  // Record each call so CtrlShortcuts can count Ctrl+A and Ctrl+M and check the flag Ctrl+A
  // passes.
  void CtrlAKey(bool flag) override { ctrlA.append(flag); }
  void CtrlMKey() override { ++ctrlM; }

  TTarvoEdit *ETexto;
  TTarvoNumberEdit *ENumero;
  TTarvoNumberEdit *EBoton;
  TTarvoDateEdit *EFecha;
  TMemoTarvo *MDireccion;
  QComboBox *CBModo;
  QCheckBox *CheckActivo;
  QPushButton *BGrabar001;
  QPushButton *BSiguiente033;
  QPushButton *BAyuda;
  QPushButton *BOtro999;
  TTarvoList *LLista;
  QLabel *LPrecio;
  QLabel *LOtro;
  QTabWidget *Pages;
  QStatusBar *Status = nullptr;
  int grabarClicks = 0;
  int siguienteClicks = 0;
  QList<bool> ctrlA;
  int ctrlM = 0;

 private:
  // Names and places a child and gives it a fixed size, 150 x 24 for labels and 90 x 24 otherwise,
  // returning it typed for the member.
  template <class W>
  W *Place(W *w, const char *name, int x, int y) {
    w->setObjectName(QString::fromLatin1(name));
    w->move(x, y);
    w->resize(w->inherits("QLabel") ? 150 : 90, 24);
    return w;
  }
};

class EnterFormsTest : public ::testing::Test {
 protected:
  // The window-setup switch is a global one-shot; clearing it first keeps a value left by another
  // test from changing this form's window menu.
  void SetUp() override {
    q7::WindowSetupMenu = false;
    form = std::make_unique<TestForm>(withStatusBar);
  }
  // The form is destroyed first; afterwards no top-level TEForm may remain, which catches a window
  // a test built and did not free.
  void TearDown() override {
    form.reset();
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget *w) { return w->inherits("TEForm"); }))
        << "a window leaked";
  }
  // Key events reach the form only once it is shown and active, so keyboard tests call this first
  // and stop if activation fails.
  void ShowActive() {
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  // Finds a child by object name anywhere below the form, the hidden shapes included.
  QWidget *Child(const char *name) const { return form->findChild<QWidget *>(QString::fromLatin1(name)); }
  // Fails the test when the control cannot take the focus, as when it is hidden or disabled.
  void FocusOn(const char *name) {
    QWidget *w = Child(name);
    ASSERT_NE(w, nullptr) << name;
    w->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(w->hasFocus()) << name;
  }
  QString FocusName() const {
    QWidget *f = QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("<none>");
  }

  // Members are destroyed in reverse order, so form goes before recorder and menus, which outlive
  // it.
  TMenuDataModule menus;  // created before any window, as the program does
  q7test::MessageRecorder recorder;
  bool withStatusBar = false;
  std::unique_ptr<TestForm> form;
};

class EnterFormsStatusBarTest : public EnterFormsTest {
 protected:
  // Set in the constructor, which runs before SetUp, so the form built there gets a status bar.
  EnterFormsStatusBarTest() { withStatusBar = true; }
};

// ---- Creation walk --------------------------------------------------------------

TEST_F(EnterFormsTest, CreationWalkPreparesTheControls) {
  // The walk sets numeric fields to 2 decimals, not the designed 5; EBoton, designed with 0, keeps
  // 0.
  EXPECT_EQ(form->ENumero->Decimales(), 2) << "designed with 5 decimals";
  EXPECT_EQ(form->ENumero->text(), QStringLiteral("1.23"));
  EXPECT_EQ(form->EBoton->Decimales(), 0) << "designed with 0 decimals";
  EXPECT_EQ(form->EBoton->text(), QStringLiteral("7"));
  EXPECT_EQ(form->LPrecio->text(), QStringLiteral("Precio 3 :"));
  EXPECT_EQ(form->LOtro->text(), QStringLiteral("Otro :")) << "tag 1000 keeps its caption";
  EXPECT_EQ(form->Pages->currentIndex(), 0) << "page controls start on their first page";
  EXPECT_FALSE(form->ETexto->Ctl3D()) << "entry fields are flat";
  EXPECT_FALSE(form->MDireccion->Ctl3D());
  EXPECT_TRUE(form->EFecha->ForceCentury());

  struct ShapeCase {
    const char *name;
    bool visible;
  };
  // Only ShapeVisible is shown; tag 5000, height 10 or width 1 each keep a shape hidden.
  for (const ShapeCase &c : {ShapeCase{"ShapeVisible", true}, ShapeCase{"ShapeTag5000", false},
                             ShapeCase{"ShapeLow", false}, ShapeCase{"ShapeThin", false}})
    EXPECT_EQ(!Child(c.name)->isHidden(), c.visible) << c.name;
}

TEST_F(EnterFormsTest, KeepDecimalsLeavesNumericFieldsAsDesigned) {
  // A field added after creation, so only the explicit PrepareComponents calls below touch it.
  auto *extra = new TTarvoNumberEdit(form.get());
  extra->SetDecimales(4);
  // With KeepDecimals set the walk leaves 4; cleared, the same walk sets 2.
  form->KeepDecimals = true;
  form->PrepareComponents(form.get());
  EXPECT_EQ(extra->Decimales(), 4);
  form->KeepDecimals = false;
  form->PrepareComponents(form.get());
  EXPECT_EQ(extra->Decimales(), 2);
}

TEST_F(EnterFormsTest, ButtonGlyphsComeFromTheNameDigits) {
  const QList<QPixmap> &images = menus.ImageBotones();
  // Index 32 must exist for BSiguiente033.
  ASSERT_GE(images.size(), 33);
  struct GlyphCase {
    QPushButton *button;
    QImage normal, disabled;
  };
  const QImage red = ImageOf(DesignedGlyph().copy(0, 0, 16, 16));
  const QImage blue = ImageOf(DesignedGlyph().copy(16, 0, 16, 16));
  // The number in the name counts from 1: 001 takes picture 0 and 033 picture 32, the normal state
  // from the left half and the disabled state from the right.
  const GlyphCase cases[] = {
      {form->BGrabar001, ImageOf(images[0].copy(0, 0, 16, 16)), ImageOf(images[0].copy(16, 0, 16, 16))},
      {form->BSiguiente033, ImageOf(images[32].copy(0, 0, 16, 16)), ImageOf(images[32].copy(16, 0, 16, 16))},
      // No digits, and a number outside the list: the designed glyph, as two halves.
      {form->BAyuda, red, blue},
      {form->BOtro999, red, blue},
  };
  for (const GlyphCase &c : cases) {
    EXPECT_EQ(IconImage(c.button->icon(), QIcon::Normal), c.normal) << c.button->objectName().toStdString();
    EXPECT_EQ(IconImage(c.button->icon(), QIcon::Disabled), c.disabled) << c.button->objectName().toStdString();
  }
  // Preparing again splits the designed glyph again, not the half already shown.
  form->LoadButtonGlyph(form->BAyuda);
  EXPECT_EQ(IconImage(form->BAyuda->icon(), QIcon::Normal), red);
}

TEST_F(EnterFormsTest, WindowMenuEndsWithThePrintItem) {
  const QList<QAction *> actions = form->SystemMenu()->actions();
  // A form built with the switch off has a separator and the print item only.
  ASSERT_EQ(actions.size(), 2);
  EXPECT_TRUE(actions[0]->isSeparator());
  EXPECT_EQ(actions[1]->text(), QStringLiteral("&Imprimir Forma"));

  // The one-shot switch adds "&Configurar Ventana" to the next window only.
  q7::WindowSetupMenu = true;
  // Building first consumes the switch, so second is built with it off.
  TestForm first;
  EXPECT_FALSE(q7::WindowSetupMenu);
  TestForm second;
  auto texts = [](const TEForm &f) {
    QStringList out;
    for (QAction *a : f.SystemMenu()->actions()) out << a->text();
    return out;
  };
  EXPECT_TRUE(texts(first).contains(QStringLiteral("&Configurar Ventana")));
  EXPECT_FALSE(texts(second).contains(QStringLiteral("&Configurar Ventana")));
  EXPECT_FALSE(texts(second).contains(QStringLiteral("&Sistema")));
}

TEST_F(EnterFormsTest, SetOrdinalPropertyOnlyWritesDeclaredProperties) {
  struct Case {
    QObject *object;
    const char *name;
    QVariant value;
    bool written;
  };
  // Written only when the object declares the property and it can be written; in no case may a
  // dynamic property appear.
  const Case cases[] = {
      {form->ETexto, "FillCero", true, true},
      {form->ETexto, "Elementos", 7, true},
      {form->LOtro, "FillCero", true, false},       // a label has no such property
      {form->EFecha, "DropDownDate", true, false},  // read-only
  };
  for (const Case &c : cases) {
    EXPECT_EQ(TEForm::SetOrdinalProperty(c.object, c.name, c.value), c.written) << c.name;
    if (c.written) {
      EXPECT_EQ(c.object->property(c.name), c.value) << c.name;
    }
    EXPECT_FALSE(c.object->dynamicPropertyNames().contains(c.name)) << c.name;
  }
  // A null object is refused and nothing is written.
  EXPECT_FALSE(TEForm::SetOrdinalProperty(nullptr, "Tag", 1));
}

TEST_F(EnterFormsTest, SetEnterAsTabClearsPlainEnter) {
  // EnterAsTab starts on; turning it off leaves PlainEnter as it was, turning it on clears
  // PlainEnter.
  EXPECT_TRUE(form->EnterAsTab);
  form->PlainEnter = true;
  form->SetEnterAsTab(false);
  EXPECT_FALSE(form->EnterAsTab);
  EXPECT_TRUE(form->PlainEnter);
  form->SetEnterAsTab(true);
  EXPECT_FALSE(form->PlainEnter);
}

// ---- Hints, focus, clearing -------------------------------------------------------

TEST_F(EnterFormsTest, HintsWithoutStatusBarGoNowhere) {
  // Without a status bar a hint goes nowhere and StatusBarRef stays null, yet FocusWithHint still
  // moves the focus.
  ShowActive();
  form->ShowHintText(QStringLiteral("nada"));
  form->FocusWithHint(form->ENumero);
  EXPECT_TRUE(form->ENumero->hasFocus());
  EXPECT_TRUE(form->StatusBarRef.isNull());
}

TEST_F(EnterFormsStatusBarTest, FocusWithHintShowsTheHintAndIgnoresErrors) {
  ShowActive();
  form->FocusWithHint(form->ETexto);
  EXPECT_TRUE(form->ETexto->hasFocus());
  // The hint is the control's SetHint text, and the form keeps a reference to the bar it wrote to.
  EXPECT_EQ(form->Status->currentMessage(), QStringLiteral("Texto del campo"));
  EXPECT_EQ(form->StatusBarRef.data(), form->Status);

  form->ENumero->SetShowHint(false);
  form->FocusWithHint(form->ENumero);
  EXPECT_TRUE(form->ENumero->hasFocus());
  // With ShowHint off the bar is cleared, not left holding the previous hint.
  EXPECT_EQ(form->Status->currentMessage(), QString()) << "ShowHint off gives an empty hint";

  form->CheckActivo->setEnabled(false);
  form->BAyuda->hide();
  // A null, a disabled and a hidden control are all ignored: the focus stays on ENumero.
  for (QWidget *cannot : {static_cast<QWidget *>(nullptr), static_cast<QWidget *>(form->CheckActivo),
                          static_cast<QWidget *>(form->BAyuda)}) {
    form->FocusWithHint(cannot);
    EXPECT_TRUE(form->ENumero->hasFocus());
  }
}

TEST_F(EnterFormsStatusBarTest, KeysMovingTheFocusShowTheNewHint) {
  ShowActive();
  FocusOn("ENumero");
  // Up and Enter move the focus through the form, and each move writes the new control's hint.
  QTest::keyClick(form->ENumero, Qt::Key_Up);
  EXPECT_EQ(FocusName(), QStringLiteral("ETexto"));
  EXPECT_EQ(form->Status->currentMessage(), QStringLiteral("Texto del campo"));
  QTest::keyClick(form->ETexto, Qt::Key_Return);
  EXPECT_EQ(form->Status->currentMessage(), QStringLiteral("Monto"));
}

TEST_F(EnterFormsTest, FocusBeforeShowingIsTheFirstFocusedField) {
  // Asked before the window shows: the request is kept until it appears, and then EFecha has the
  // focus and Shown is set.
  form->FocusWithHint(form->EFecha);
  ShowActive();
  EXPECT_TRUE(form->EFecha->hasFocus());
  EXPECT_TRUE(form->Shown);
}

TEST_F(EnterFormsTest, ClearEntryFieldsEmptiesEveryKind) {
  form->ETexto->setText(QStringLiteral("abc"));
  form->ENumero->SetInitText(12.5);
  form->EFecha->setText(QStringLiteral("31/12/2024"));
  form->MDireccion->setPlainText(QStringLiteral("uno\ndos"));
  form->CBModo->setCurrentIndex(2);
  form->CheckActivo->setChecked(true);
  // The number field clears to 0 in its two decimals, the combo returns to its first item, and the
  // check box keeps its state.
  form->ClearEntryFields(form.get());
  EXPECT_EQ(form->ETexto->text(), QString());
  EXPECT_EQ(form->ENumero->text(), QStringLiteral("0.00"));
  EXPECT_EQ(form->EFecha->text(), QString());
  EXPECT_EQ(form->MDireccion->toPlainText(), QString());
  EXPECT_EQ(form->CBModo->currentIndex(), 0);
  EXPECT_TRUE(form->CheckActivo->isChecked()) << "check boxes are not entry fields";
}

// ---- Printing and messages ---------------------------------------------------------

TEST_F(EnterFormsTest, PrintingToPdfAndItsFailures) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A file that stands read-only is never overwritten by a print.
  const QString readOnly = dir.filePath(QStringLiteral("solo-lectura.pdf"));
  {
    QFile file(readOnly);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 anterior");
  }
  // Owner, group and others may only read, so a print into this file must fail and leave its
  // bytes.
  ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  // A link to a PDF: the print replaces the file it points to, the link stays.
  const QString link = dir.filePath(QStringLiteral("enlace.pdf"));
  {
    QFile target(dir.filePath(QStringLiteral("destino.pdf")));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write("%PDF-1.4 anterior");
  }
  // The target is relative, so the link points at destino.pdf beside it.
  ASSERT_TRUE(QFile::link(QStringLiteral("destino.pdf"), link));
  struct Case {
    const char *name;
    bool confirm;
    const char *file;  // relative to dir, or absolute
    bool printed;
    bool message;
    const char *cause;  // in the message's cause, with the file's name
  };
  const Case cases[] = {
      {"confirmed prints one page", true, "forma.pdf", true, false, nullptr},
      {"cancelled prints nothing", false, "cancelada.pdf", false, false, nullptr},
      {"a printer that cannot print shows message 38", true, "no/existe/forma.pdf", false, true, "forma.pdf"},
      // Every write fails as on a full disk: no truncated file passes for a print.
      {"a full file system shows message 38", true, "/dev/full", false, true, "No space left on device"},
      {"a read-only file shows message 38", true, "solo-lectura.pdf", false, true, "sólo lectura"},
      {"a link prints into the file it points to", true, "enlace.pdf", true, false, nullptr},
  };
  for (const Case &c : cases) {
    recorder.Clear();
    const QString name = QString::fromLatin1(c.file);
    // Absolute paths such as /dev/full are used as given; the others go inside the temporary
    // folder.
    const QString path = name.startsWith(u'/') ? name : dir.filePath(name);
    // The bytes before printing, empty when no regular file stands there; for the link they are
    // the target's, read through it.
    const QByteArray before = [&] {
      QFile old(path);
      return QFileInfo(path).isFile() && old.open(QIODevice::ReadOnly) ? old.readAll() : QByteArray();
    }();
    int asked = 0;
    // The dialog is replaced by a function that sets PDF output to the case's path and confirms or
    // cancels, so no dialog appears.
    form->SetPrintDialog([&](QPrinter &printer, QWidget *) {
      ++asked;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(path);
      return c.confirm;
    });
    form->PrintWindow();
    EXPECT_EQ(asked, 1) << c.name;
    QFile pdf(path);
    // A print counts when a file stands at the path with bytes and a size other than before, so
    // the 17 bytes of "%PDF-1.4 anterior" do not pass.
    EXPECT_EQ(QFileInfo(path).isFile() && pdf.size() > 0 && pdf.size() != before.size(), c.printed) << c.name;
    if (c.printed && pdf.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = pdf.readAll();
      EXPECT_TRUE(bytes.startsWith("%PDF")) << c.name;
      // The end marker shows the PDF was written whole, not cut off by a failed write.
      EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")) << c.name << ": the file is whole";
    }
    if (c.message) {
      ASSERT_EQ(recorder.Messages().size(), 1) << c.name;
      EXPECT_EQ(recorder.Messages()[0].type, q7::MsgType::Error);
      EXPECT_EQ(recorder.Messages()[0].text, QStringLiteral("La forma no puede ser impresa"));
      const QString cause = recorder.Messages()[0].cause;
      // The cause must name both the reason, such as "No space left on device" for /dev/full, and
      // the file.
      EXPECT_TRUE(cause.contains(QString::fromUtf8(c.cause)) && cause.contains(QFileInfo(path).fileName()))
          << c.name << ": " << cause.toStdString();
      // A file that stood before and still stands must keep its bytes; /dev/full is no regular
      // file, so before is empty and this is skipped.
      if (!before.isEmpty() && QFileInfo(path).isFile()) {
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before) << c.name << ": the file that stood is left as it was";
      }
    } else {
      EXPECT_TRUE(recorder.Messages().isEmpty()) << c.name;
    }
  }
  // The link printed through is still a link afterwards.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
}

TEST_F(EnterFormsTest, PrintItemOfTheWindowMenuPrints) {
  int asked = 0;
  // The dialog cancels, so nothing is written; asked counts how often printing was requested.
  form->SetPrintDialog([&](QPrinter &, QWidget *) { return ++asked, false; });
  form->SystemMenu()->actions().last()->trigger();
  EXPECT_EQ(asked, 1);
  // The tool windows of the library are not part of this system.
  for (int command : {q7::ScCalculator, q7::ScCalendar, q7::ScSystemInfo, q7::ScConfigure})
    form->SystemCommand(command);
  // None of the tool commands asks for a print or shows a message.
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(recorder.Messages().isEmpty());
}

TEST_F(EnterFormsTest, NumberedMessages) {
  // Only the entry this system carries is shown; 5 passes without a message.
  form->ShowNumberedMessage(q7::MsgFormCannotBePrinted);
  form->ShowNumberedMessage(5);  // an entry this system does not carry
  ASSERT_EQ(recorder.Messages().size(), 1);
  EXPECT_EQ(recorder.Messages()[0].type, q7::MsgType::Error);
  EXPECT_EQ(recorder.Messages()[0].buttons, unsigned(q7::MbOK));
  EXPECT_EQ(recorder.Messages()[0].text, QStringLiteral("La forma no puede ser impresa"));
}

// ---- Keyboard -------------------------------------------------------------------

TEST_F(EnterFormsTest, KeysMoveTheFocusPressButtonsAndClose) {
  // Each case builds a fresh form, sets the two options before showing it, focuses start and sends
  // one key; a null focus means the window must have closed.
  enum Options { Defaults, NoArrows, ComboCodes };
  struct KeyCase {
    const char *name;
    const char *start;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char *focus;  // expected focus afterwards; nullptr: the window closed
    int grabarClicks;
    Options options = Defaults;
    int comboItem = 0;  // the combo's item afterwards
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  const KeyCase cases[] = {
      {"Enter moves to the next field", "ETexto", Qt::Key_Return, none, "ENumero", 0},
      {"keypad Enter too", "ETexto", Qt::Key_Enter, Qt::KeypadModifier, "ENumero", 0},
      {"Enter on a numeric field", "ENumero", Qt::Key_Return, none, "EBoton", 0},
      {"Enter on a date field", "EFecha", Qt::Key_Return, none, "MDireccion", 0},
      {"Enter on a closed combo", "CBModo", Qt::Key_Return, none, "CheckActivo", 0},
      {"Enter on a check box", "CheckActivo", Qt::Key_Return, none, "BGrabar001", 0},
      {"Shift+Enter moves back", "ENumero", Qt::Key_Return, Qt::ShiftModifier, "ETexto", 0},
      {"Ctrl+Enter stays", "ENumero", Qt::Key_Return, Qt::ControlModifier, "ENumero", 0},
      {"Alt+Enter stays", "ENumero", Qt::Key_Return, Qt::AltModifier, "ENumero", 0},
      {"Enter on a push button presses it", "BGrabar001", Qt::Key_Return, none, "BGrabar001", 1},
      {"Shift+Enter on a push button does nothing", "BGrabar001", Qt::Key_Return, Qt::ShiftModifier, "BGrabar001", 0},
      {"Down from a text field", "ETexto", Qt::Key_Down, none, "ENumero", 0},
      {"Up from a numeric field", "ENumero", Qt::Key_Up, none, "ETexto", 0},
      {"Down from a date field", "EFecha", Qt::Key_Down, none, "MDireccion", 0},
      {"Up from a date field", "EFecha", Qt::Key_Up, none, "EBoton", 0},
      {"Down in a closed combo picks the next item", "CBModo", Qt::Key_Down, none, "CBModo", 0, Defaults, 1},
      {"Up in a closed combo on its first item stays", "CBModo", Qt::Key_Up, none, "CBModo", 0},
      {"Down from a check box", "CheckActivo", Qt::Key_Down, none, "BGrabar001", 0},
      {"Up from a push button", "BGrabar001", Qt::Key_Up, none, "CheckActivo", 0},
      {"Tab", "ETexto", Qt::Key_Tab, none, "ENumero", 0},
      {"Shift+Tab", "ENumero", Qt::Key_Backtab, Qt::ShiftModifier, "ETexto", 0},
      {"Alt+Down on a numeric field without button", "ENumero", Qt::Key_Down, Qt::AltModifier, "ENumero", 0},
      {"Alt+Up on a text field stays", "ETexto", Qt::Key_Up, Qt::AltModifier, "ETexto", 0},
      {"Escape on a text field closes", "ETexto", Qt::Key_Escape, none, nullptr, 0},
      {"Escape on a memo closes", "MDireccion", Qt::Key_Escape, none, nullptr, 0},
      {"Escape on a closed combo closes", "CBModo", Qt::Key_Escape, none, nullptr, 0},
      {"Escape on a push button closes", "BGrabar001", Qt::Key_Escape, none, nullptr, 0},
      {"Down in a list stays in the list", "LLista", Qt::Key_Down, none, "LLista", 0},
      {"Enter in a list moves on", "LLista", Qt::Key_Return, none, "ETexto", 0},
      {"Escape in a list closes", "LLista", Qt::Key_Escape, none, nullptr, 0},
      {"NoArrowKeys: Down stays", "ETexto", Qt::Key_Down, none, "ETexto", 0, NoArrows},
      {"NoArrowKeys: Escape does not close", "ETexto", Qt::Key_Escape, none, "ETexto", 0, NoArrows},
      {"NoArrowKeys: Enter still moves", "ETexto", Qt::Key_Return, none, "ENumero", 0, NoArrows},
      {"ComboArrowCodes: Down in a closed combo is a code", "CBModo", Qt::Key_Down, none, "CBModo", 0, ComboCodes},
  };
  for (const KeyCase &c : cases) {
    // A new form per case, so a closed window, a pressed button or a moved list row does not carry
    // into the next case.
    form = std::make_unique<TestForm>();
    form->NoArrowKeys = c.options == NoArrows;
    form->ComboArrowCodes = c.options == ComboCodes;
    ShowActive();
    FocusOn(c.start);
    QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
    if (c.focus) {
      EXPECT_TRUE(form->isVisible()) << c.name;
      EXPECT_EQ(FocusName(), QString::fromLatin1(c.focus)) << c.name;
    } else {
      EXPECT_FALSE(form->isVisible()) << c.name;
    }
    EXPECT_EQ(form->grabarClicks, c.grabarClicks) << c.name;
    // comboItem defaults to 0; only Down in a closed combo with default options expects item 1.
    EXPECT_EQ(form->CBModo->currentIndex(), c.comboItem) << c.name;
    // Only Down in the list moves its row; every other case must leave row 0.
    const bool listGotKey = QString::fromLatin1(c.start) == QStringLiteral("LLista") && c.key == Qt::Key_Down;
    EXPECT_EQ(form->LLista->currentRow(), listGotKey ? 1 : 0) << c.name;
  }
}

TEST_F(EnterFormsTest, PlainEnterLeavesEnterToTheControls) {
  ShowActive();
  // EnterAsTab off alone still lets Enter move the focus; PlainEnter is what leaves Enter to the
  // control.
  form->SetEnterAsTab(false);
  FocusOn("ETexto");
  QTest::keyClick(form->ETexto, Qt::Key_Return);
  EXPECT_EQ(FocusName(), QStringLiteral("ENumero")) << "EnterAsTab off alone still moves";
  form->PlainEnter = true;
  QTest::keyClick(form->ENumero, Qt::Key_Return);
  EXPECT_EQ(FocusName(), QStringLiteral("ENumero"));
}

TEST_F(EnterFormsTest, EscapeWithoutFocusedControlCloses) {
  ShowActive();
  // The focus is cleared so the form itself receives Escape.
  if (QWidget *f = form->focusWidget()) f->clearFocus();
  ASSERT_EQ(form->focusWidget(), nullptr);
  QTest::keyClick(form.get(), Qt::Key_Escape);
  EXPECT_FALSE(form->isVisible());
}

// An open list owns Escape and Down: Escape closes the list, not the window, and Down then Return
// pick item 1.
TEST_F(EnterFormsTest, OpenComboListKeepsItsKeys) {
  ShowActive();
  FocusOn("CBModo");
  form->CBModo->showPopup();
  QAbstractItemView *list = form->CBModo->view();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
  QTest::keyClick(list, Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible()) << "Escape closes the list, not the window";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }));

  form->CBModo->showPopup();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
  // A key the open list's control receives: the window leaves it alone.
  QTest::keyClick(form->CBModo, Qt::Key_Escape);
  EXPECT_TRUE(form->isVisible());
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(form->CBModo->currentIndex(), 1) << "Down moves within the open list";
  EXPECT_EQ(FocusName(), QStringLiteral("CBModo"));
}

TEST_F(EnterFormsTest, MemoRule) {
  struct MemoCase {
    const char *name;
    const char *text;
    int line;  // caret at the end of this line
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char *focus;
    const char *textAfter;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier;
  // The memo allows 3 lines. Enter leaves forwards and Shift+Enter back from any line; Ctrl+Enter
  // breaks a line unless the memo already holds 3; Up and Down leave from any line.
  const MemoCase cases[] = {
      {"Enter on an empty line leaves", "a\n\nc", 1, Qt::Key_Return, none, "CBModo", "a\n\nc"},
      {"Enter on a line with text leaves", "a\nb", 0, Qt::Key_Return, none, "CBModo", "a\nb"},
      {"Enter on the last line leaves", "a\nb\nc", 2, Qt::Key_Return, none, "CBModo", "a\nb\nc"},
      {"Shift+Enter goes back", "a\nb", 1, Qt::Key_Return, Qt::ShiftModifier, "EFecha", "a\nb"},
      {"Ctrl+Enter breaks the line", "a\nb", 0, Qt::Key_Return, Qt::ControlModifier, "MDireccion", "a\n\nb"},
      {"Ctrl+Enter at the end adds a line", "a\nb", 1, Qt::Key_Return, Qt::ControlModifier, "MDireccion", "a\nb\n"},
      {"Ctrl+Enter past the limit is refused", "a\nb\nc", 1, Qt::Key_Return, Qt::ControlModifier, "MDireccion",
       "a\nb\nc"},
      {"Up on the first line leaves", "a\nb", 0, Qt::Key_Up, none, "EFecha", "a\nb"},
      {"Up below the first line leaves too", "a\nb\nc", 2, Qt::Key_Up, none, "EFecha", "a\nb\nc"},
      {"Down on the last line leaves", "a\nb", 1, Qt::Key_Down, none, "CBModo", "a\nb"},
      {"Down above other lines leaves too", "a\nb", 0, Qt::Key_Down, none, "CBModo", "a\nb"},
  };
  ShowActive();
  for (const MemoCase &c : cases) {
    form->MDireccion->setPlainText(QString::fromLatin1(c.text));
    FocusOn("MDireccion");
    // The caret goes to the end of the case's line before the key.
    QTextCursor cursor(form->MDireccion->document()->findBlockByNumber(c.line));
    cursor.movePosition(QTextCursor::EndOfBlock);
    form->MDireccion->setTextCursor(cursor);
    QTest::keyClick(form->MDireccion, c.key, c.mods);
    EXPECT_EQ(FocusName(), QString::fromLatin1(c.focus)) << c.name;
    EXPECT_EQ(form->MDireccion->toPlainText(), QString::fromLatin1(c.textAfter)) << c.name;
  }
  // Up on the first line is withheld from the memo; below it, the memo gets it too.
  form->MDireccion->setPlainText(QStringLiteral("a\nb\nc"));
  FocusOn("MDireccion");
  QTextCursor cursor(form->MDireccion->document()->findBlockByNumber(2));
  form->MDireccion->setTextCursor(cursor);
  QTest::keyClick(form->MDireccion, Qt::Key_Up);
  EXPECT_EQ(form->MDireccion->textCursor().blockNumber(), 1);
}

// Walking through a memo with Enter, typing nothing, leaves its text as it
// was: one Enter in, one Enter out, whatever it holds.
TEST_F(EnterFormsTest, MemoWalkedWithEnterKeepsItsText) {
  const struct {
    const char *name;
    const char *text;
    int enters;  // Enter presses inside the memo until the focus leaves
  } cases[] = {
      {"empty memo", "", 1},
      {"two lines", "Av. Principal\nPiso 2", 1},
      {"its MaxLineas lines", "a\nb\nc", 1},
  };
  ShowActive();
  for (const auto &c : cases) {
    form->MDireccion->setPlainText(QString::fromLatin1(c.text));
    FocusOn("EFecha");
    QTest::keyClick(form->EFecha, Qt::Key_Return);
    ASSERT_EQ(FocusName(), QStringLiteral("MDireccion")) << c.name;
    // One Enter must take the focus to CBModo whatever the memo holds, and the text must come out
    // unchanged.
    for (int i = 0; i < c.enters; ++i) {
      EXPECT_EQ(FocusName(), QStringLiteral("MDireccion")) << c.name << ", Enter " << i + 1;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    EXPECT_EQ(FocusName(), QStringLiteral("CBModo")) << c.name;
    EXPECT_EQ(form->MDireccion->toPlainText(), QString::fromLatin1(c.text)) << c.name;
  }
  // A memo that cannot show another line refuses Ctrl+Enter instead of hiding one.
  form->MDireccion->setFixedHeight(form->MDireccion->fontMetrics().lineSpacing() * 2 + 6);
  form->MDireccion->setPlainText(QStringLiteral("a\nb"));
  FocusOn("EFecha");
  QTest::keyClick(form->EFecha, Qt::Key_Return);
  // Ctrl+End puts the caret after "b", where Ctrl+Enter would add the line.
  QTest::keyClick(form->MDireccion, Qt::Key_End, Qt::ControlModifier);
  QTest::keyClick(form->MDireccion, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(FocusName(), QStringLiteral("MDireccion"));
  EXPECT_EQ(form->MDireccion->toPlainText(), QStringLiteral("a\nb"));
}

// A field reached from the keyboard or by the program shows its whole text
// selected, so typing replaces it; a mouse click puts the caret where it
// clicks; a memo too.
TEST_F(EnterFormsTest, EnteringAFieldSelectsItsText) {
  ShowActive();
  form->ETexto->setText(QStringLiteral("viejo"));
  form->EFecha->setText(QStringLiteral("01/05/24"));
  form->MDireccion->setPlainText(QStringLiteral("Calle 1\nCaracas"));
  // FocusWithHint selects the whole text, as the keys below do.
  form->FocusWithHint(form->ETexto);
  EXPECT_EQ(form->ETexto->selectedText(), QStringLiteral("viejo")) << "FocusWithHint";
  const struct {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char *focus;
  } steps[] = {
      {"Enter", Qt::Key_Return, Qt::NoModifier, "ENumero"},
      {"Tab", Qt::Key_Tab, Qt::NoModifier, "EBoton"},
      {"Down", Qt::Key_Down, Qt::NoModifier, "EFecha"},
      {"Up", Qt::Key_Up, Qt::NoModifier, "EBoton"},
      {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, "ENumero"},
  };
  for (const auto &step : steps) {
    QTest::keyClick(QApplication::focusWidget(), step.key, step.mods);
    ASSERT_EQ(FocusName(), QString::fromLatin1(step.focus)) << step.name;
    // Every stop in this walk is a line edit, so its selection can be compared with its text.
    auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr) << step.name;
    EXPECT_FALSE(field->text().isEmpty()) << step.name;
    EXPECT_EQ(field->selectedText(), field->text()) << step.name;
  }
  // Typing replaces what entering selected.
  QTest::keyClicks(form->ENumero, QStringLiteral("42"));
  // The selection made on entry is replaced by the typed digits.
  EXPECT_EQ(form->ENumero->text(), QStringLiteral("42"));

  FocusOn("EFecha");
  QTest::keyClick(form->EFecha, Qt::Key_Return);
  EXPECT_EQ(FocusName(), QStringLiteral("MDireccion"));
  // The memo reached by Enter selects all its text; typing then replaces both lines.
  EXPECT_EQ(form->MDireccion->textCursor().selectedText().size(), form->MDireccion->toPlainText().size());
  QTest::keyClicks(form->MDireccion, QStringLiteral("Calle 5"));
  EXPECT_EQ(form->MDireccion->toPlainText(), QStringLiteral("Calle 5")) << "typing replaces the address";

  // (4, 12) lies inside the 90 x 24 field, so the click lands on its text.
  QTest::mouseClick(form->ETexto, Qt::LeftButton, Qt::NoModifier, QPoint(4, 12));
  EXPECT_EQ(FocusName(), QStringLiteral("ETexto"));
  EXPECT_FALSE(form->ETexto->hasSelectedText()) << "the mouse places the caret";
}

// Alt with a letter is an accelerator: it never types, whether a button
// answers it (Alt+S) or not (Alt+X).
TEST_F(EnterFormsTest, AltNeverTypes) {
  ShowActive();
  const struct {
    const char *field;
    Qt::Key key;
  } cases[] = {{"ETexto", Qt::Key_X},     {"ETexto", Qt::Key_S}, {"MDireccion", Qt::Key_X},
               {"MDireccion", Qt::Key_S}, {"EFecha", Qt::Key_X}, {"ENumero", Qt::Key_X}};
  for (const auto &c : cases) {
    form->ETexto->setText(QStringLiteral("viejo"));
    form->MDireccion->setPlainText(QStringLiteral("viejo"));
    form->EFecha->setText(QStringLiteral("01/05/24"));
    form->ENumero->SetInitText(1);
    FocusOn(c.field);
    // Fields with a Text property are read through it, the others as line edits, so memo, date and
    // number fields compare alike.
    const QString before = QApplication::focusWidget()->property("Text").isValid()
                               ? QApplication::focusWidget()->property("Text").toString()
                               : qobject_cast<QLineEdit *>(QApplication::focusWidget())->text();
    QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
    // Lets any delayed handling of the Alt key finish before the text is read again.
    QTest::qWait(50);
    const QString after = QApplication::focusWidget()->property("Text").isValid()
                              ? QApplication::focusWidget()->property("Text").toString()
                              : qobject_cast<QLineEdit *>(QApplication::focusWidget())->text();
    EXPECT_EQ(after, before) << c.field << " Alt+" << char(c.key);
  }
}

TEST_F(EnterFormsTest, AltDownOpensTheCalculatorOnlyWithItsButton) {
  ShowActive();
  FocusOn("ENumero");
  QTest::keyClick(form->ENumero, Qt::Key_Down, Qt::AltModifier);
  // ENumero has no button, so Alt+Down leaves the calculator closed; EBoton, with its button
  // shown, opens it.
  EXPECT_FALSE(form->ENumero->CalculatorOpen());
  FocusOn("EBoton");
  QTest::keyClick(form->EBoton, Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(form->EBoton->CalculatorOpen());
}

TEST_F(EnterFormsTest, CtrlShortcuts) {
  ShowActive();
  // The dialog cancels; printAsked counts the requests.
  int printAsked = 0;
  form->SetPrintDialog([&](QPrinter &, QWidget *) { return ++printAsked, false; });
  FocusOn("ETexto");
  struct Case {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int print, ctrlA, ctrlM;
  };
  // Ctrl+P prints only without Shift or Alt; Ctrl+A calls CtrlAKey with true, Ctrl+M calls
  // CtrlMKey, Ctrl+D does nothing seen, and none closes the window.
  const Case cases[] = {
      {"Ctrl+P prints", Qt::Key_P, Qt::ControlModifier, 1, 0, 0},
      {"Ctrl+Shift+P does not", Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, 0},
      {"Ctrl+Alt+P does not", Qt::Key_P, Qt::ControlModifier | Qt::AltModifier, 0, 0, 0},
      {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, 0, 1, 0},
      {"Ctrl+M", Qt::Key_M, Qt::ControlModifier, 0, 0, 1},
      {"Ctrl+D and the calendar that is not there", Qt::Key_D, Qt::ControlModifier, 0, 0, 0},
  };
  for (const Case &c : cases) {
    printAsked = 0;
    form->ctrlA.clear();
    form->ctrlM = 0;
    QTest::keyClick(form->ETexto, c.key, c.mods);
    EXPECT_EQ(printAsked, c.print) << c.name;
    EXPECT_EQ(form->ctrlA.size(), c.ctrlA) << c.name;
    if (c.ctrlA && !form->ctrlA.isEmpty()) {
      EXPECT_TRUE(form->ctrlA.first()) << c.name;
    }
    EXPECT_EQ(form->ctrlM, c.ctrlM) << c.name;
    EXPECT_TRUE(form->isVisible()) << c.name;
  }
  // Ctrl+T records ETexto as the last active control.
  QTest::keyClick(form->ETexto, Qt::Key_T, Qt::ControlModifier);
  EXPECT_EQ(q7::LastActiveControl.data(), form->ETexto);
  EXPECT_TRUE(recorder.Messages().isEmpty());
}

TEST_F(EnterFormsTest, ButtonAcceleratorsWorkFromEveryField) {
  ShowActive();
  struct Case {
    const char *field;
    Qt::Key key;
  };
  // Alt+S presses "&Siguiente" and Alt+F "&Finalizar" from each kind of field; the expected counts
  // grow by one each round.
  const Case cases[] = {{"ENumero", Qt::Key_S}, {"EBoton", Qt::Key_F},     {"EFecha", Qt::Key_S},
                        {"ETexto", Qt::Key_F},  {"MDireccion", Qt::Key_S}, {"CBModo", Qt::Key_F}};
  int siguiente = 0, grabar = 0;
  for (const Case &c : cases) {
    (c.key == Qt::Key_S ? siguiente : grabar) += 1;
    FocusOn(c.field);
    QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
    // Waits up to 2 s, since the click may arrive after keyClick returns.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return form->siguienteClicks == siguiente && form->grabarClicks == grabar; }, 2000))
        << c.field;
  }
}

// A window with a group of exclusive choices between a field and a button.
class RadioForm : public TEForm {
 public:
  // The three choices sit in a plain frame with Radio2 checked, between ENombre and BSalir.
  RadioForm() {
    setFixedSize(300, 200);
    ENombre = new TTarvoEdit(this);
    ENombre->setObjectName(QStringLiteral("ENombre"));
    ENombre->setGeometry(10, 10, 100, 24);
    auto *group = new QFrame(this);
    group->setGeometry(10, 40, 200, 100);
    for (int i = 0; i < 3; ++i) {
      Radio[i] = new QRadioButton(QStringLiteral("Opción %1").arg(i + 1), group);
      Radio[i]->setObjectName(QStringLiteral("Radio%1").arg(i + 1));
      Radio[i]->setGeometry(5, 5 + 30 * i, 150, 24);
    }
    Radio[1]->setChecked(true);
    BSalir = new QPushButton(QStringLiteral("&Salir"), this);
    BSalir->setObjectName(QStringLiteral("BSalir"));
    BSalir->setGeometry(10, 150, 80, 25);
    FormCreate();
  }
  TTarvoEdit *ENombre;
  QRadioButton *Radio[3];
  QPushButton *BSalir;
};

// In a group of exclusive choices the arrows move the choice, round the
// group; the group is entered on its chosen button and left as a whole.
TEST_F(EnterFormsTest, RadioGroupsChooseWithTheArrows) {
  // The shared form is freed first, so only RadioForm takes keys and focus.
  form.reset();
  RadioForm radios;
  radios.show();
  QApplication::setActiveWindow(&radios);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&radios));
  // Each step starts from the focus the step before left: Enter, Tab or Shift+Tab enter the group
  // on the checked button, arrows check round the three, and Enter or Tab leave the group whole.
  const struct {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char *focus;
    int chosen;  // index of the checked button afterwards
  } steps[] = {
      {"Enter enters on the chosen button", Qt::Key_Return, Qt::NoModifier, "Radio2", 1},
      {"Down chooses the next", Qt::Key_Down, Qt::NoModifier, "Radio3", 2},
      {"Down on the last comes round", Qt::Key_Down, Qt::NoModifier, "Radio1", 0},
      {"Up on the first comes round", Qt::Key_Up, Qt::NoModifier, "Radio3", 2},
      {"Left chooses the previous", Qt::Key_Left, Qt::NoModifier, "Radio2", 1},
      {"Enter leaves the group", Qt::Key_Return, Qt::NoModifier, "BSalir", 1},
      {"Shift+Tab comes back on the chosen button", Qt::Key_Backtab, Qt::ShiftModifier, "Radio2", 1},
      {"Shift+Enter leaves backwards", Qt::Key_Return, Qt::ShiftModifier, "ENombre", 1},
      {"Tab enters on the chosen button", Qt::Key_Tab, Qt::NoModifier, "Radio2", 1},
      {"Tab leaves forwards", Qt::Key_Tab, Qt::NoModifier, "BSalir", 1},
  };
  radios.FocusWithHint(radios.ENombre);
  for (const auto &step : steps) {
    QTest::keyClick(QApplication::focusWidget(), step.key, step.mods);
    EXPECT_EQ(FocusName(), QString::fromLatin1(step.focus)) << step.name;
    EXPECT_TRUE(radios.Radio[step.chosen]->isChecked()) << step.name;
  }
  // The program giving the focus to another button of the group lands on the chosen one.
  radios.FocusWithHint(radios.Radio[0]);
  EXPECT_EQ(FocusName(), QStringLiteral("Radio2"));
}

// The focus mark shows on every control that has the focus, also when the
// base form moved it there with Enter or the program with FocusWithHint.
TEST_F(EnterFormsTest, FocusMarkShowsHoweverTheFocusCame) {
  ShowActive();
  const struct {
    const char *name;
    const char *from;  // reached with Enter from this control; nullptr: FocusWithHint
    const char *control;
  } cases[] = {
      {"check box by Enter", "CBModo", "CheckActivo"},
      {"push button by Enter", "CheckActivo", "BGrabar001"},
      {"push button by the program", nullptr, "BSiguiente033"},
      {"check box by the program", nullptr, "CheckActivo"},
  };
  for (const auto &c : cases) {
    QWidget *control = Child(c.control);
    FocusOn("ETexto");
    // The control's picture while ETexto holds the focus; the picture once it has the focus must
    // differ.
    const QImage unfocused = control->grab().toImage();
    if (c.from) {
      FocusOn(c.from);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
      form->FocusWithHint(control);
    }
    ASSERT_EQ(FocusName(), QString::fromLatin1(c.control)) << c.name;
    EXPECT_NE(control->grab().toImage(), unfocused) << c.name << ": no focus mark";
  }
}

// Ctrl+Tab in a page control: a wizard hides its tabs and moves between pages
// with its own buttons only, so the key must not change the page there.
TEST_F(EnterFormsTest, CtrlTabChangesPagesOnlyWhereTabsAreShown) {
  struct Case {
    const char *name;
    bool tabsShown;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int pageAfter;
  };
  const Case cases[] = {
      {"hidden tabs: Ctrl+Tab stays", false, Qt::Key_Tab, Qt::ControlModifier, 0},
      {"hidden tabs: Ctrl+Shift+Tab stays", false, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
      {"shown tabs: Ctrl+Tab skips the hidden tab", true, Qt::Key_Tab, Qt::ControlModifier, 2},
      {"shown tabs: Ctrl+Shift+Tab wraps to the last page", true, Qt::Key_Backtab,
       Qt::ControlModifier | Qt::ShiftModifier, 2},
  };
  for (const Case &c : cases) {
    // A fresh form per case with an extra page control of three pages, each holding a field, page
    // 1's tab hidden.
    form = std::make_unique<TestForm>();
    auto *pages = new QTabWidget(form.get());
    pages->setGeometry(220, 200, 190, 70);
    for (int i = 0; i < 3; ++i) {
      auto *page = new QWidget;
      auto *edit = new TTarvoEdit(page);
      edit->setObjectName(QStringLiteral("EPagina%1").arg(i));
      pages->addTab(page, QStringLiteral("P%1").arg(i));
    }
    pages->setTabVisible(1, false);
    // A hidden tab bar stands for a wizard; Ctrl+Tab must then stay on page 0.
    pages->tabBar()->setVisible(c.tabsShown);
    ShowActive();
    FocusOn("EPagina0");
    // With the bar shown both keys land on page 2: forward skips hidden page 1, backward wraps
    // from 0 to the last.
    QTest::keyClick(QApplication::focusWidget(), c.key, c.mods);
    EXPECT_EQ(pages->currentIndex(), c.pageAfter) << c.name;
    EXPECT_TRUE(form->isVisible()) << c.name;
  }
}

// ---- Picture lists ------------------------------------------------------------------

bool IsGrey(const QImage &image) {
  // Fully transparent pixels are ignored; any other pixel whose red, green and blue differ makes
  // the image not grey.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y);
      if (qAlpha(c) > 0 && (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))) return false;
    }
  return true;
}

TEST(DataModuleMenus, ButtonImagesHoldNormalAndDisabledGlyphs) {
  TMenuDataModule menus;
  // The module just built is the one Instance returns.
  EXPECT_EQ(TMenuDataModule::Instance(), &menus);
  const QList<QPixmap> &images = menus.ImageBotones();
  ASSERT_GE(images.size(), 33);
  for (const QPixmap &p : images) EXPECT_EQ(p.size(), QSize(32, 16));
  // save, cancel, exit, include, previous, next: each its own picture, none the plain sheet.
  const QImage plain = ImageOf(images[20].copy(0, 0, 16, 16));
  QList<QImage> seen;
  // Six glyphs: each normal half distinct and coloured, each disabled half grey and different from
  // its normal one.
  for (int index : {0, 1, 4, 8, 31, 32}) {
    const QImage normal = ImageOf(images[index].copy(0, 0, 16, 16));
    const QImage disabled = ImageOf(images[index].copy(16, 0, 16, 16));
    EXPECT_NE(normal, plain) << index;
    EXPECT_FALSE(seen.contains(normal)) << index;
    seen << normal;
    EXPECT_NE(disabled, normal) << index;
    EXPECT_TRUE(IsGrey(disabled)) << index;
    EXPECT_FALSE(IsGrey(normal)) << index;
  }
  // Indices outside the list give a null icon.
  EXPECT_TRUE(menus.ButtonIcon(-1).isNull());
  EXPECT_TRUE(menus.ButtonIcon(int(images.size())).isNull());
}

TEST(DataModuleMenus, ToolbarListsHaveThreeStates) {
  TMenuDataModule menus;
  // Normal, ON and disabled lists of 16 x 16 pictures, at least 9 each.
  const QList<QPixmap> *lists[] = {&menus.Image16x16Normal(), &menus.Image16x16ON(), &menus.Image16x16Disable()};
  for (const QList<QPixmap> *list : lists) {
    ASSERT_GE(list->size(), 9);
    for (const QPixmap &p : *list) EXPECT_EQ(p.size(), QSize(16, 16));
  }
  QList<QImage> seen;
  // Five tools: distinct normal pictures, an ON picture differing from the normal one, and a grey
  // disabled one.
  for (int index :
       {int(TMenuDataModule::ToolPrevious), int(TMenuDataModule::ToolNext), int(TMenuDataModule::ToolCancel),
        int(TMenuDataModule::ToolInclude), int(TMenuDataModule::ToolSave)}) {
    const QImage normal = ImageOf(menus.Image16x16Normal()[index]);
    EXPECT_FALSE(seen.contains(normal)) << index;
    seen << normal;
    EXPECT_NE(ImageOf(menus.Image16x16ON()[index]), normal) << index;
    EXPECT_TRUE(IsGrey(ImageOf(menus.Image16x16Disable()[index]))) << index;
  }
  EXPECT_FALSE(menus.ToolIcon(TMenuDataModule::ToolSave).isNull());
  // Index 9 gives a null icon while ToolSave has one.
  EXPECT_TRUE(menus.ToolIcon(9).isNull());
}

}  // namespace
