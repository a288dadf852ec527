// The page catalogue of the wizard window: every region, page and control,
// with its catalogue name as objectName, its caption, hint, limits and
// initial value. Positions are fixed, as on the suite's other windows; the
// fields of each page are created in their tab order, so the focus chain
// follows the catalogue.
#include "controls/Accessibility.h"
#include "controls/EnterForms.h"
#include "controls/MemoTarvo.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/ModuleValues.h"
#include "modules/Registry.h"
#include "resources/ApplicationLook.h"
#include "store/Checks.h"
#include "store/Messages.h"
#include "store/moduledata/Countries.h"
#include "resources/DataModuleMenus.h"
#include "wizard/WizardWidgets.h"
#include "wizard/q7UpdateModulo.h"

#include <QAction>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

namespace {

// Geometry shared by the pages.
constexpr int kWindowWidth = 429;
constexpr int kWindowHeight = 468;
constexpr int kHeaderHeight = 40;
constexpr int kButtonBarHeight = 42;
constexpr int kFieldHeight = 21;
constexpr int kShadowOffset = 3;

QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// What a screen reader says of a control: a name that stands alone and tells
// it apart from the others on its page, and what it is for or what to type.
// A control with a hint has the hint as its description unless one is given;
// a field without a name is named by its attached label (the captions of the
// fiscal identities change with the country).
struct Spoken {
  Spoken(const char *said = nullptr, const char *about = nullptr)
      : name(said ? S(said) : QString()), description(about ? S(about) : QString()) {}
  Spoken(QString said, QString about) : name(std::move(said)), description(std::move(about)) {}
  QString name;
  QString description;
};

void Speak(QWidget *control, const Spoken &spoken, const QString &hint = {}) {
  if (!spoken.name.isEmpty()) control->setAccessibleName(spoken.name);
  const QString description = spoken.description.isEmpty() ? hint : spoken.description;
  if (!description.isEmpty()) control->setAccessibleDescription(description);
}

template <class T>
T *Named(T *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, int x, int y, int width,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  auto *label = Named(new QLabel(caption, parent), name);
  label->setGeometry(x, y, width, kFieldHeight);
  label->setAlignment(align);
  return label;
}

// A caption standing over its field, which begins 18 pixels lower: it ends
// above the field instead of running under it.
QLabel *MakeLabelAbove(QWidget *parent, const char *name, const QString &caption, int x, int y, int width) {
  QLabel *label = MakeLabel(parent, name, caption, x, y, width, Qt::AlignLeft | Qt::AlignBottom);
  label->resize(width, 17);
  return label;
}

// A text that wraps inside the given width; its height follows the text.
QLabel *MakeText(QWidget *parent, const char *name, const QString &text, int x, int y, int width, int height) {
  auto *label = Named(new QLabel(text, parent), name);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(x, y, width, height);
  return label;
}

// The gray rectangle behind an entry field, a few pixels to the right and
// down; created before the field so that it lies behind it.
QFrame *MakeShadow(QWidget *parent, const QString &name, int x, int y, int width, int height) {
  auto *shadow = new TShape(parent);
  shadow->setObjectName(name);
  shadow->setFrameShape(QFrame::NoFrame);
  shadow->setAutoFillBackground(true);
  QPalette palette = shadow->palette();
  palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  shadow->setPalette(palette);
  shadow->setGeometry(x + kShadowOffset, y + kShadowOffset, width, height);
  q7::SetTag(shadow, 0);
  shadow->setFocusPolicy(Qt::NoFocus);
  return shadow;
}

// The row of a field; every field the catalogue makes has one.
const q7::FieldRow &Row(const char *name) {
  const q7::FieldRow *row = q7::FindField(QString::fromLatin1(name));
  if (!row) qFatal("q7UpdateModulo: no field row for %s", name);
  return *row;
}

Spoken SpokenOf(const q7::FieldRow &row) { return {row.spokenName, row.spokenAbout}; }

template <class T>
T *NamedAfter(T *widget, const q7::FieldRow &row) {
  widget->setObjectName(row.name);
  return widget;
}

QFrame *ShadowFor(QWidget *parent, const q7::FieldRow &row, int x, int y, int width, int height = kFieldHeight,
                  const char *shadowName = nullptr) {
  return MakeShadow(parent, shadowName ? QString::fromLatin1(shadowName) : QStringLiteral("Shape") + row.name, x, y,
                    width, height);
}

TTarvoEdit *MakeTextField(QWidget *parent, const q7::FieldRow &row, int x, int y, int width,
                          const char *shadowName = nullptr) {
  ShadowFor(parent, row, x, y, width, kFieldHeight, shadowName);
  auto *field = NamedAfter(new TTarvoEdit(parent), row);
  field->SetTipoEdicion(TTarvoEdit::Simple);
  field->SetElementos(0);
  field->SetFillCero(false);
  field->SetMaxLength(0);
  field->setGeometry(x, y, width, kFieldHeight);
  if (!row.hint.isEmpty()) field->SetHint(row.hint);
  Speak(field, SpokenOf(row), row.hint);
  return field;
}

TMemoTarvo *MakeMemo(QWidget *parent, const q7::FieldRow &row, int x, int y, int width, int height) {
  ShadowFor(parent, row, x, y, width, height);
  auto *memo = NamedAfter(new TMemoTarvo(parent), row);
  memo->SetMaxLineas(3);
  memo->setGeometry(x, y, width, height);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Speak(memo, SpokenOf(row));
  return memo;
}

TTarvoDateEdit *MakeDateField(QWidget *parent, const q7::FieldRow &row, int x, int y) {
  constexpr int width = 110;
  ShadowFor(parent, row, x, y, width);
  auto *field = NamedAfter(new TTarvoDateEdit(parent), row);
  field->SetForceCentury(true);
  field->SetEpoch(0);
  field->SetAllowBlank(false);
  field->SetTodayString(QStringLiteral("-"));
  field->SetShowButton(true);
  field->setGeometry(x, y, width, kFieldHeight);
  if (!row.hint.isEmpty()) field->SetHint(row.hint);
  Speak(field, SpokenOf(row), row.hint);
  // The button that opens the calendar is named after its field.
  field->DropDownButton()->setAccessibleName(S("Calendario de ") + field->accessibleName());
  return field;
}

// How many lines a plain text takes when wrapped at words within width.
int WrappedLines(const QString &text, const QFont &font, int width) {
  const QFontMetrics metrics(font);
  const QRect box = metrics.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
  return qRound(double(box.height()) / metrics.lineSpacing());
}

// The first paragraph of a label ends in a line break of its own; the face
// is made a step smaller until that paragraph fills three lines instead of
// leaving its last words alone on a short fourth one. Measuring takes faces
// of other sizes, so it is done when the label is first shown, not for a page
// that may never be opened.
class FirstParagraphFit : public QObject {
 public:
  FirstParagraphFit(QLabel *label, int width) : QObject(label), m_width(width) { label->installEventFilter(this); }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show) {
      auto *label = static_cast<QLabel *>(watched);
      label->removeEventFilter(this);
      const QString firstParagraph = label->text().left(label->text().indexOf(u'\n'));
      QFont face = label->font();
      while (face.pixelSize() > 9 && WrappedLines(firstParagraph, face, m_width) > 3)
        face.setPixelSize(face.pixelSize() - 1);
      label->setFont(face);
    }
    return false;
  }

 private:
  int m_width;
};

// Gives an entry field that takes no typing the window's colour behind its
// text, so it does not look like one that does; follows the field as it is
// made read-only or editable again. A disabled field (a stored month of the
// price index) keeps a dark text, so its value stays readable (a contrast
// well above 4.5:1 against the window's colour) while the grey background
// shows it cannot be changed.
class ReadOnlyLook : public QObject {
 public:
  explicit ReadOnlyLook(QLineEdit *field) : QObject(field), m_base(field->palette().color(QPalette::Base)) {
    field->installEventFilter(this);
    Apply(field);
  }
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::ReadOnlyChange) Apply(static_cast<QLineEdit *>(watched));
    return false;
  }

 private:
  void Apply(QLineEdit *field) const {
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, field->isReadOnly() ? palette.color(QPalette::Window) : m_base);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x4a, 0x4a, 0x4a));
    field->setPalette(palette);
  }
  QColor m_base;
};

TTarvoNumberEdit *MakeNumberField(QWidget *parent, const q7::FieldRow &row, int x, int y, int width) {
  ShadowFor(parent, row, x, y, width);
  const q7::NumberLimits &s = row.limits;
  auto *field = NamedAfter(new TTarvoNumberEdit(parent), row);
  field->SetTipoDato(s.whole ? TTarvoNumberEdit::Entero : TTarvoNumberEdit::Reales);
  field->SetNNegative(false);
  field->SetDecimales(s.decimals);
  field->SetMaxValor(s.max);
  field->SetMinValor(s.min);
  field->SetActValor(s.act);
  field->SetPorcent(s.percent ? TTarvoNumberEdit::Porcentaje : TTarvoNumberEdit::Numero);
  field->SetHideSeparator(s.hideSeparator);
  field->SetShowButton(s.showButton);
  field->SetInitText(s.initial);
  field->setGeometry(x, y, width, kFieldHeight);
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (!row.hint.isEmpty()) field->setToolTip(row.hint);
  Speak(field, SpokenOf(row), row.hint);
  // The calculator's button, where shown, is named after its field.
  if (auto *calculator = field->findChild<QAction *>(QStringLiteral("CalculatorButton")))
    calculator->setText(S("Calculadora de ") + field->accessibleName());
  // A year field refuses a year of 0 when left, as the save refuses it.
  if (row.rule == q7::FieldRule::Year) field->SetValueRule(q7::YearRefusal);
  new ReadOnlyLook(field);
  return field;
}

QCheckBox *MakeLeftCheck(QWidget *parent, const q7::FieldRow &row, int x, int y, int width) {
  auto *box = NamedAfter(new LeftCaptionCheckBox(row.caption, parent), row);
  box->setGeometry(x, y, width, kFieldHeight);
  box->setChecked(row.on);
  if (!row.hint.isEmpty()) box->setToolTip(row.hint);
  Speak(box, SpokenOf(row), row.hint);
  return box;
}

// A drop-down box with its row's items, the first one chosen.
QComboBox *MakeList(QWidget *parent, const q7::FieldRow &row, int x, int y, int width) {
  auto *list = NamedAfter(new QComboBox(parent), row);
  list->addItems(row.items);
  list->setCurrentIndex(row.items.isEmpty() ? -1 : 0);
  list->setGeometry(x, y, width, kFieldHeight + 1);
  list->setToolTip(row.hint);
  Speak(list, SpokenOf(row), row.hint);
  return list;
}

QGroupBox *MakeGroup(QWidget *parent, const char *name, const QString &caption, int x, int y, int width, int height) {
  auto *group = Named(new QGroupBox(caption, parent), name);
  group->setGeometry(x, y, width, height);
  return group;
}

// An inner page holding one group box that fills it.
QGroupBox *FillPageWithGroup(QWidget *page, const char *name, const QString &caption) {
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(4, 4, 4, 4);
  auto *group = Named(new QGroupBox(caption, page), name);
  layout->addWidget(group);
  return group;
}

QTabWidget *MakePageControl(QWidget *parent, const char *name) {
  auto *pages = Named(new QTabWidget(parent), name);
  pages->tabBar()->hide();
  // The tabs are hidden, so the page control itself takes no focus: Tab and
  // Shift+Tab pass from the last field or button to the first and back
  // instead of stopping on a control that cannot show the focus.
  pages->setFocusPolicy(Qt::NoFocus);
  pages->setDocumentMode(false);
  return pages;
}

// A page of a page control whose tabs are hidden: the tab has no text, so
// none is measured for a tab nobody sees.
QWidget *AddPage(QTabWidget *pages, const char *name) {
  auto *page = Named(new QWidget, name);
  pages->addTab(page, QString());
  return page;
}

// One row of a code page: the box that has the codes of a table generated
// and, beside it, the box that fills them in automatically.
struct CodeRow {
  const char *record;
  const char *fill;
};
// Where a code page puts its rows: the first row's top, the step between rows
// and the two columns.
struct CodeColumns {
  int top, step, recordX, recordW, fillX, fillW;
};

// The rows of a code page, row by row (record box, then its fill box), so the
// tab order runs across each row and then down.
void MakeCodeRows(QWidget *parent, std::initializer_list<CodeRow> rows, const CodeColumns &c) {
  int y = c.top;
  for (const CodeRow &r : rows) {
    MakeLeftCheck(parent, Row(r.record), c.recordX, y, c.recordW);
    MakeLeftCheck(parent, Row(r.fill), c.fillX, y, c.fillW);
    y += c.step;
  }
}

// A group naming a tax or charge: the name with its field, the rate below.
// The caller adds what follows (the "Activo :" box, and for the second tax
// its kind) so that the tab order stays the page's.
struct TaxGroupSpec {
  const char *group;
  const char *caption;
  int y, height;
  const char *nameLabel, *nameField;
  const char *rateLabel, *rateField;
  // Where the window keeps the labels (may be null: not kept).
  QLabel **nameLabelOut;
  QLabel **rateLabelOut;
};
// Columns of the tax groups: captions right-aligned up to the fields; the
// "Activo :" box further right.
struct TaxColumns {
  int labelX, labelW, fieldX;
  static constexpr int checkX = 250, checkW = 110;
};

QGroupBox *MakeTaxGroup(QWidget *parent, const TaxGroupSpec &s, const TaxColumns &c) {
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  const q7::FieldRow &nameRow = Row(s.nameField), &rateRow = Row(s.rateField);
  QGroupBox *box = MakeGroup(parent, s.group, S(s.caption), 8, s.y, 387, s.height);
  QLabel *nameLabel = MakeLabel(box, s.nameLabel, nameRow.caption, c.labelX, 20, c.labelW, right);
  nameLabel->setBuddy(MakeTextField(box, nameRow, c.fieldX, 20, 200));
  QLabel *rateLabel = MakeLabel(box, s.rateLabel, rateRow.caption, c.labelX, 48, c.labelW, right);
  rateLabel->setBuddy(MakeNumberField(box, rateRow, c.fieldX, 48, 90));
  if (s.nameLabelOut) *s.nameLabelOut = nameLabel;
  if (s.rateLabelOut) *s.rateLabelOut = rateLabel;
  return box;
}

// The "Activo :" box of a tax group, at the given row.
QCheckBox *MakeActiveCheck(QGroupBox *box, const char *name, int y) {
  return MakeLeftCheck(box, Row(name), TaxColumns::checkX, y, TaxColumns::checkW);
}

// Header picture of a module: a colour band with the suite's mark and the
// module's name.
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

// Picture of the final panel: a green disc with a check mark.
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

}  // namespace

void Tq7UpdateModuloForm::BuildCatalogue() {
  // A narrow face keeps the long captions of the code pages whole. It is
  // built into the program, so the pages look as laid out on any machine.
  const QFont font = q7::WindowFont();
  setFont(font);

  BuildHeader();

  PanelGeneral = Named(new QFrame(this), "PanelGeneral");
  PanelGeneral->setGeometry(0, kHeaderHeight, kWindowWidth, kWindowHeight - kHeaderHeight - kButtonBarHeight);

  PControlModulos = MakePageControl(PanelGeneral, "PControlModulos");
  PControlModulos->setGeometry(PanelGeneral->rect());
  PControlModulos->setDocumentMode(true);  // no frame around the module pages

  // An outer page for every module in the order of the registry, so each
  // stands at its module's index and the country page after them; only the
  // module of the run gets its inner page control and pages.
  for (const q7::ModuleDescription *module : q7::Modules()) {
    const ModuleSteps &steps = *StepsOf(module->Number());
    QWidget *page = AddPage(PControlModulos, module->outerPage);
    if (steps.outerPage) this->*steps.outerPage = page;
    if (module->Number() != m_layout.module) continue;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    QTabWidget *inner = MakePageControl(page, module->innerPages);
    layout->addWidget(inner);
    if (steps.innerPages) this->*steps.innerPages = inner;
    if (steps.buildPages)
      (this->*steps.buildPages)();
    else
      BuildDescribedPages(*module, inner);
  }

  if (m_layout.countryPage) {
    TabSPaises = AddPage(PControlModulos, "TabSPaises");
    BuildCountryPage();
  }

  BuildFinalPanel();
  BuildButtonBar();

  // The saving notice floats over the pages.
  PanelMensaje = Named(new QLabel(S("Espere guardando...."), this), "PanelMensaje");
  PanelMensaje->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PanelMensaje->setLineWidth(2);
  PanelMensaje->setAlignment(Qt::AlignCenter);
  PanelMensaje->setAutoFillBackground(true);
  QFont bold = font;
  bold.setBold(true);
  PanelMensaje->setFont(bold);
  PanelMensaje->setGeometry(118, 196, 185, 41);
  PanelMensaje->hide();

  ConnectHandlers();
}

void Tq7UpdateModuloForm::BuildHeader() {
  PanelCabecera = Named(new QFrame(this), "PanelCabecera");
  PanelCabecera->setGeometry(0, 0, kWindowWidth, kHeaderHeight);
  // The header of the module of the run.
  if (const q7::ModuleDescription *module = q7::DescribeModule(m_layout.module)) {
    const ModuleSteps &steps = *StepsOf(module->Number());
    // The band shows the name as read ("Alimentos & Bebidas").
    const QString title = q7::DisplayText(module->Name());
    const QColor colour = QColor::fromRgb(module->headerColour);
    QLabel *picture = Named(new DrawnPicture(
                                QSize(kWindowWidth, kHeaderHeight),
                                [title, colour](QPainter &p) { PaintHeader(p, title, colour); }, PanelCabecera),
                            module->headerPicture);
    if (steps.header) this->*steps.header = picture;
    picture->setGeometry(0, 0, kWindowWidth, kHeaderHeight);
    // The band covers the whole picture, so what lies under it is not
    // painted at all.
    picture->setAttribute(Qt::WA_OpaquePaintEvent);
    picture->setVisible(module->headerShown);
    picture->setAccessibleName(title + S(". Inicialización del módulo"));
  }
  // The header band reads as one label: the module's picture.
  q7::ExposeAsOneLabel(PanelCabecera);
}

void Tq7UpdateModuloForm::BuildButtonBar() {
  PanelBotones = Named(new QFrame(this), "PanelBotones");
  PanelBotones->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
  PanelBotones->setGeometry(0, kWindowHeight - kButtonBarHeight, kWindowWidth, kButtonBarHeight);
  // Created in tab order: Siguiente, Finalizar, Anterior, Cancelar.
  auto button = [this](const char *name, const QString &caption, int left) {
    auto *b = Named(new QPushButton(caption, PanelBotones), name);
    b->setGeometry(left, 8, 75, 25);
    b->setAutoDefault(false);
    return b;
  };
  BSiguiente033 = button("BSiguiente033", S("&Siguiente"), 92);
  BGrabar001 = button("BGrabar001", S("&Finalizar"), 258);
  BAnterior032 = button("BAnterior032", S("&Anterior"), 9);
  BCancelar002 = button("BCancelar002", S("&Cancelar"), 175);
  BAnterior032->setEnabled(false);
  BGrabar001->hide();
}

void Tq7UpdateModuloForm::BuildFinalPanel() {
  PanelFinal = Named(new QFrame(PanelGeneral), "PanelFinal");
  PanelFinal->setGeometry(PanelGeneral->rect());
  PanelFinal->setAutoFillBackground(true);
  // Room for three lines of message (the longest module name takes two), the
  // button just under it, the group fitted round both and centred on the panel.
  const int lineHeight = QFontMetrics(font()).lineSpacing();
  const int messageTop = 30, messageHeight = 3 * lineHeight;
  const int buttonTop = messageTop + messageHeight + 16;
  const int groupHeight = buttonTop + 25 + 24;
  GroupBox10 = MakeGroup(PanelFinal, "GroupBox10", QString(), 20, (PanelFinal->height() - groupHeight) / 2,
                         kWindowWidth - 40, groupHeight);
  Image1 = Named(new DrawnPicture(QSize(48, 48), PaintFinalMark, GroupBox10), "Image1");
  Image1->setGeometry(20, 30, 48, 48);
  q7::MarkDecorative(Image1);
  GroupBox10->setAccessibleName(S("Datos guardados"));
  LMensaje = Named(new QLabel(GroupBox10), "LMensaje");
  LMensaje->setWordWrap(true);
  // Shown as rich text so that the run of blanks the message carries reads
  // as one space wherever the words wrap; text() keeps the blanks.
  LMensaje->setTextFormat(Qt::RichText);
  LMensaje->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  LMensaje->setText(S("Se guardaron los datos exitosamente, ya puede inicializar el") + QString(34, u' ') +
                    S("Módulo"));
  LMensaje->setGeometry(80, messageTop, 283, messageHeight);
  BSalir005 = Named(new QPushButton(S("&Salir"), GroupBox10), "BSalir005");
  BSalir005->setGeometry((GroupBox10->width() - 75) / 2, buttonTop, 75, 25);
  BSalir005->setAutoDefault(false);
  // Beside "&Salir" after a save that kept a restore point: takes the save
  // back at once.
  BDeshacer = Named(new QPushButton(S("&Deshacer"), GroupBox10), "BDeshacer");
  BDeshacer->setGeometry(BSalir005->geometry());
  BDeshacer->setAutoDefault(false);
  BDeshacer->hide();
  PanelFinal->hide();
}

// ---- Administrativo ---------------------------------------------------------

void Tq7UpdateModuloForm::BuildAdministrativoPages() {
  TabSheet1 = AddPage(PageControlAdministrativo, "TabSheet1");
  BuildAdminCompanyPage1();
  TabSheet5 = AddPage(PageControlAdministrativo, "TabSheet5");
  BuildAdminCompanyPage2();
  TabSheet2 = AddPage(PageControlAdministrativo, "TabSheet2");
  BuildAdminPeriodPage();
  TabSheet6 = AddPage(PageControlAdministrativo, "TabSheet6");
  BuildAdminTaxPage();
  TabSheet7 = AddPage(PageControlAdministrativo, "TabSheet7");
  BuildAdminCodePage();
}

void Tq7UpdateModuloForm::BuildContabilidadPages() {
  TabSheet3 = AddPage(PageControContabilidad, "TabSheet3");
  BuildAccountingYearPage();
  TabSheet4 = AddPage(PageControContabilidad, "TabSheet4");
  BuildPriceIndexPage();
}

void Tq7UpdateModuloForm::BuildNominaPages() {
  TabSheet8 = AddPage(PageControlNomina, "TabSheet8");
  BuildPayrollPage();
}

void Tq7UpdateModuloForm::BuildAlimentosPages() {
  TabSheet9 = AddPage(PageControlFood, "TabSheet9");
  BuildFoodGeneralPage();
  TabSheet10 = AddPage(PageControlFood, "TabSheet10");
  BuildFoodCodePage();
}

void Tq7UpdateModuloForm::BuildHoteleriaPages() {
  TabFecha = AddPage(PageControlHotel, "TabFecha");
  BuildHotelPeriodPage();
  TabCodigosAut = AddPage(PageControlHotel, "TabCodigosAut");
  BuildHotelCodePage();
}

// ---- A module described by its rows alone ----------------------------------

void Tq7UpdateModuloForm::BuildDescribedPages(const q7::ModuleDescription &module, QTabWidget *pages) {
  constexpr int labelX = 10, labelW = 150, fieldX = 166, fieldW = 210, top = 24, step = 30;
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  const QByteArray base(module.innerPages);
  for (int index = 0; index < module.pageCount; ++index) {
    const QByteArray pageName = base + "Pagina" + QByteArray::number(index + 1);
    QWidget *page = AddPage(pages, pageName.constData());
    const QString title = index < module.pageTitles.size() ? module.pageTitles.at(index) : module.Name();
    QGroupBox *g = FillPageWithGroup(page, (pageName + "Grupo").constData(), title);
    int y = top;
    for (const q7::FieldRow *row : module.PageFields(index)) {
      const QByteArray labelName = "L" + row->name.toLatin1();
      QWidget *field = nullptr;
      int height = kFieldHeight;
      switch (row->kind) {
        case q7::ControlKind::Check: {
          // In the field column, its caption beside the box.
          auto *box = NamedAfter(new QCheckBox(q7::PlainCaption(row->caption), g), *row);
          box->setGeometry(fieldX, y, fieldW, kFieldHeight);
          box->setChecked(row->on);
          if (!row->hint.isEmpty()) box->setToolTip(row->hint);
          Speak(box, SpokenOf(*row), row->hint);
          break;
        }
        case q7::ControlKind::Text: field = MakeTextField(g, *row, fieldX, y, fieldW); break;
        case q7::ControlKind::Memo:
          height = 50;
          field = MakeMemo(g, *row, fieldX, y, fieldW, height);
          break;
        case q7::ControlKind::Date: field = MakeDateField(g, *row, fieldX, y); break;
        case q7::ControlKind::Number: field = MakeNumberField(g, *row, fieldX, y, 100); break;
        case q7::ControlKind::List: field = MakeList(g, *row, fieldX, y, fieldW); break;
      }
      if (field) {
        QLabel *label = MakeLabel(g, labelName.constData(), row->caption, labelX, y, labelW, right);
        label->setBuddy(field);
      }
      y += height + step - kFieldHeight;
    }
  }
}

QWidget *Tq7UpdateModuloForm::BuildAdminCompanyPage1() {
  QGroupBox *g = FillPageWithGroup(TabSheet1, "GBDatosEmp1", S("Datos de la Empresa"));
  LDatosEmpre = MakeText(g, "LDatosEmpre",
                         S("Introduzca los datos de la empresa: dirección postal, NIT, RIF, fax, "
                           "e-mail, website entre   otros."),
                         14, 22, 370, 30);
  const q7::FieldRow &nit = Row("ENitEmpre"), &rif = Row("ERifEmpre");
  int y = 62;
  LNit = MakeLabelAbove(g, "LNit", nit.caption, 14, y, 153);
  LRif = MakeLabelAbove(g, "LRif", rif.caption, 193, y, 153);
  y += 18;
  // The fiscal identities are named by their labels, whose captions the
  // country's template gives.
  TTarvoEdit *nitField = MakeTextField(g, nit, 14, y, 153, "Shape32");
  Shape32 = g->findChild<QFrame *>(QStringLiteral("Shape32"));
  Shape32->setGeometry(18, y + kShadowOffset, 153, kFieldHeight);
  TTarvoEdit *rifField = MakeTextField(g, rif, 193, y, 153, "Shape33");
  Shape33 = g->findChild<QFrame *>(QStringLiteral("Shape33"));
  Shape33->setGeometry(197, y + kShadowOffset, 153, kFieldHeight);
  LNit->setBuddy(nitField);
  LRif->setBuddy(rifField);
  y += 32;
  const q7::FieldRow &address = Row("EDirEmpre");
  LDireccion = MakeLabelAbove(g, "LDireccion", address.caption, 14, y, 200);
  y += 18;
  LDireccion->setBuddy(MakeMemo(g, address, 14, y, 332, 50));
  y += 60;
  const q7::FieldRow &representative = Row("ERepreEmpre");
  LRepresentante = MakeLabelAbove(g, "LRepresentante", representative.caption, 14, y, 200);
  y += 18;
  LRepresentante->setBuddy(MakeTextField(g, representative, 14, y, 332));
  y += 32;
  const q7::FieldRow &representativeRif = Row("ERifRepreEmpre");
  LRifRepresentante = MakeLabelAbove(g, "LRifRepresentante", representativeRif.caption, 14, y, 332);
  y += 18;
  LRifRepresentante->setBuddy(MakeTextField(g, representativeRif, 14, y, 153));
  y += 32;
  const q7::FieldRow &phone = Row("ETelefEmpre");
  LTelefono = MakeLabelAbove(g, "LTelefono", phone.caption, 14, y, 200);
  y += 18;
  LTelefono->setBuddy(MakeTextField(g, phone, 14, y, 332));
  GBDatosEmp1 = g;
  return TabSheet1;
}

QWidget *Tq7UpdateModuloForm::BuildAdminCompanyPage2() {
  QGroupBox *g = FillPageWithGroup(TabSheet5, "GBDatosEmp", S("Datos de la Empresa"));
  GBDatosEmp = g;
  int y = 26;
  const q7::FieldRow &postal = Row("EDirPostalEmpre");
  QLabel *l = MakeLabelAbove(g, "LDirPostal", postal.caption, 14, y, 200);
  y += 18;
  l->setBuddy(MakeMemo(g, postal, 14, y, 332, 50));
  y += 60;
  const q7::FieldRow &fax = Row("EFaxEmpre");
  l = MakeLabelAbove(g, "LFax", fax.caption, 14, y, 200);
  y += 18;
  l->setBuddy(MakeTextField(g, fax, 14, y, 153));
  y += 32;
  const q7::FieldRow &email = Row("EEmailEmpre");
  l = MakeLabelAbove(g, "LEmail", email.caption, 14, y, 200);
  y += 18;
  l->setBuddy(MakeTextField(g, email, 14, y, 332));
  y += 32;
  const q7::FieldRow &web = Row("EWebEmpre");
  l = MakeLabelAbove(g, "LWebsite", web.caption, 14, y, 200);
  y += 18;
  l->setBuddy(MakeTextField(g, web, 14, y, 332));
  y += 38;
  // The one box whose caption stands to the right of it.
  const q7::FieldRow &special = Row("CheckBContribuyenteEsp");
  auto *box = NamedAfter(new QCheckBox(special.caption, g), special);
  box->setGeometry(14, y, 250, kFieldHeight);
  box->setChecked(special.on);
  Speak(box, SpokenOf(special));
  return TabSheet5;
}

QWidget *Tq7UpdateModuloForm::BuildAdminPeriodPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet2, "GroupBox2", S("Período Actual en curso"));
  MakeText(g, "LTextoPeriodo",
           S("La  fecha  de  inicio  y  fin de  período indican las fechas  válidas para   la  "
             "inclusión   de   transacciones. Toda    fecha   fuera   de  este rango,  será "
             "considerada inválida."),
           14, 24, 370, 48);
  constexpr int labelX = 14, labelW = 190, fieldX = 210;
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  int y = 90;
  const q7::FieldRow &start = Row("EFechaInicio");
  QLabel *l = MakeLabel(g, "LFechaInicio", start.caption, labelX, y, labelW, right);
  l->setBuddy(MakeDateField(g, start, fieldX, y));
  y += 34;
  const q7::FieldRow &end = Row("EFechaFinal");
  l = MakeLabel(g, "LFechaFinal", end.caption, labelX, y, labelW, right);
  l->setBuddy(MakeDateField(g, end, fieldX, y));
  y += 34;
  const q7::FieldRow &name = Row("EDescripPeriodo");
  l = MakeLabel(g, "LDescripPeriodo", name.caption, labelX, y, labelW, right);
  l->setBuddy(MakeTextField(g, name, fieldX, y, 150));
  return TabSheet2;
}

QWidget *Tq7UpdateModuloForm::BuildAdminTaxPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet6, "GroupBox3", S("Impuestos"));
  MakeText(g, "LTextoImpuestos",
           S("En este formulario se  introduce la  nomenclatura  del  impuesto  o   los "
             "impuestos, dependiendo del   tipo  de   organización  o empresa. Ejemplo Impuesto  "
             "al  Valor  Agregado  (I.V.A.)   y   la   activación  del mismo."),
           10, 20, 385, 58);
  const TaxColumns columns{10, 80, 94};
  const auto right = Qt::AlignRight | Qt::AlignVCenter;

  QGroupBox *tax1 = MakeTaxGroup(g,
                                 {"GroupBox4", "Impuesto 1", 80, 80, "LNombreImpuesto1", "ENombreImpuesto1",
                                  "OvcAttachedLabel2", "EAlicuota1", nullptr, &OvcAttachedLabel2},
                                 columns);
  MakeActiveCheck(tax1, "CBActivo1", 48);

  QGroupBox *tax2 = MakeTaxGroup(g,
                                 {"GroupBox1", "Impuesto 2", 166, 106, "LNombreImpuesto2", "ENombreImpuesto2",
                                  "OvcAttachedLabel4", "EAlicuotaDos", nullptr, &OvcAttachedLabel4},
                                 columns);
  const q7::FieldRow &kind = Row("CBTipoImpuesto2");
  QLabel *l = MakeLabel(tax2, "LTipoImpuesto2", kind.caption, columns.labelX, 76, columns.labelW, right);
  l->setBuddy(MakeList(tax2, kind, columns.fieldX, 76, 140));
  MakeActiveCheck(tax2, "CBActivo2", 76);

  MakeText(g, "LTextoDebito",
           S("Introduzca  el porcentaje de Impuesto al Débito Bancario, el cual es pautado por "
             "la oficina de impuestos del país."),
           10, 278, 385, 30);
  QGroupBox *g8 = MakeGroup(g, "GroupBox8", QString(), 8, 308, 387, 40);
  g8->setAccessibleName(S("Impuesto al Débito Bancario"));
  const q7::FieldRow &debit = Row("EImpDebitoBancario");
  l = MakeLabel(g8, "LImpDebitoBancario", debit.caption, 10, 10, 200, right);
  l->setBuddy(MakeNumberField(g8, debit, 216, 10, 100));
  return TabSheet6;
}

QWidget *Tq7UpdateModuloForm::BuildAdminCodePage() {
  QGroupBox *g = FillPageWithGroup(TabSheet7, "GroupBox9", S("Generación de códigos automáticos"));
  MakeCodeRows(g,
               {
                   {"CheckDepartamentos", "CheckRellenarDepa"},
                   {"CheckClientes", "CheckRellenarClient"},
                   {"CheckInventario", "CheckRellenarInve"},
                   {"CheckProveedores", "CheckRellenarProvee"},
                   {"CheckVendedores", "CheckRellenarVen"},
                   {"CheckZonas", "CheckRellenarZona"},
                   {"CheckConceptos", "CheckRellenarConcep"},
                   {"CheckBeneficiarios", "CheckRellenarBene"},
               },
               {34, 32, 16, 130, 170, 220});
  return TabSheet7;
}

// ---- Contabilidad -----------------------------------------------------------

QWidget *Tq7UpdateModuloForm::BuildAccountingYearPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet3, "GrFechaEjer", S(" Fecha Ejercicio "));
  MakeText(g, "LTextoEjercicio",
           S("Introduzca el año del ejercicio. El ejercicio  económico   de  una  empresa  por lo "
             "general comprende doce meses. Ya que la contabilidad se lleva sobre una base "
             "totalmente acumulativa para cada año."),
           14, 24, 370, 60);
  const q7::FieldRow &year = Row("EAnoPeriodo");
  QLabel *l = MakeLabel(g, "LAnoPeriodo", year.caption, 14, 100, 150, Qt::AlignRight | Qt::AlignVCenter);
  l->setBuddy(MakeNumberField(g, year, 170, 100, 70));
  // The fiscal year that stands in the tables, filled by the preparation: a
  // year typed beside it shows how far the save would move the books.
  LEjercicioActual = MakeLabel(g, "LEjercicioActual", QString(), 254, 100, 130);
  return TabSheet3;
}

QWidget *Tq7UpdateModuloForm::BuildPriceIndexPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet4, "GrIPC", S(" I.P.C. "));
  const QString explanation =
      S("Es un indicador estadístico que tiene como objetivo medir el cambio promedio en un "
        "período  determinado, en  los precios  a  nivel  del  consumidor de una lista de "
        "bienes y servicios representativos del consumo familiar,  con  respecto al nivel "
        "de\nprecios vigente para el año escogido como base.");
  constexpr int explanationWidth = 386;
  QLabel *ipcText = MakeText(g, "LTextoIPC", explanation, 12, 20, explanationWidth, 82);
  new FirstParagraphFit(ipcText, explanationWidth);
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  const q7::FieldRow &yearRow = Row("EAno");
  QLabel *l = MakeLabel(g, "LAno", yearRow.caption, 10, 106, 70, right);
  IndexYear = MakeNumberField(g, yearRow, 86, 106, 60);
  IndexYear->setReadOnly(true);
  IndexYear->SetValueRule(q7::YearRefusal);
  l->setBuddy(IndexYear);

  constexpr int columnX[2] = {10, 205};
  constexpr int labelW = 72, fieldW = 110, top = 152, step = 24;
  for (int c = 0; c < 2; ++c) {
    MakeLabel(g, c == 0 ? "LMes1" : "LMes2", S("Mes"), columnX[c], 130, labelW, right);
    MakeLabel(g, c == 0 ? "LIndice1" : "LIndice2", S("Índice"), columnX[c] + labelW + 6, 130, fieldW,
              Qt::AlignHCenter | Qt::AlignVCenter);
  }
  for (int k = 1; k <= 12; ++k) {
    const int column = (k - 1) / 6, row = (k - 1) % 6;
    const int x = columnX[column], y = top + row * step;
    const QByteArray labelName = "LEIndice" + QByteArray::number(k);
    const QByteArray fieldName = "EIndice" + QByteArray::number(k);
    const q7::FieldRow &month = Row(fieldName.constData());
    QLabel *monthLabel = MakeLabel(g, labelName.constData(), month.caption, x, y, labelW, right);
    IndexMonths[k - 1] = MakeNumberField(g, month, x + labelW + 6, y, fieldW);
    monthLabel->setBuddy(IndexMonths[k - 1]);
  }

  ToolBar1 = Named(new QToolBar(g), "ToolBar1");
  ToolBar1->setGeometry(10, top + 6 * step + 4, 215, 30);
  ToolBar1->setIconSize(QSize(16, 16));
  struct ToolSpec {
    QToolButton **button;
    const char *name;
    const char *hint;
    int picture;
    bool enabled;
    const char *spoken;  // what the picture does, apart from the wizard's own buttons
  };
  const ToolSpec tools[] = {
      {&BAnterior2032, "BAnterior2032", "Anterior", 0, true, "Año anterior"},
      {&BSiguiente2033, "BSiguiente2033", "Siguiente", 1, true, "Año siguiente"},
      {&TBCancelar, "TBCancelar", "Cancelar", 2, false, "Cancelar año"},
      {&BIncluir009, "BIncluir009", "Incluir", 5, true, "Incluir año"},
      {&ToolButton5, "ToolButton5", "Guardar", 8, true, "Guardar año"},
  };
  const TMenuDataModule *menus = TMenuDataModule::Instance();
  for (const ToolSpec &t : tools) {
    auto *b = Named(new QToolButton(ToolBar1), t.name);
    b->setFixedSize(37, 26);
    b->setToolTip(S(t.hint));
    b->setAutoRaise(true);
    if (menus) b->setIcon(menus->ToolIcon(t.picture));
    if (!menus || b->icon().isNull()) b->setText(S(t.hint).left(1));
    b->setEnabled(t.enabled);
    Speak(b, {t.spoken}, b->toolTip());
    ToolBar1->addWidget(b);
    *t.button = b;
  }
  BIncluir009->setCheckable(true);
  ToolBar1->addSeparator();

  Label11 =
      MakeText(g, "Label11", S("Presione guardar o cancelar para poder finalizar."), 232, top + 6 * step + 4, 165, 30);
  Label11->hide();
  return TabSheet4;
}

// ---- Nómina -----------------------------------------------------------------

QWidget *Tq7UpdateModuloForm::BuildPayrollPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet8, "GroupBox12", S("Selección del Año"));
  MakeText(g, "LTextoNomina", S("Indique el año de operación o de período para la nómina."), 14, 30, 370, 20);
  MakeNumberField(g, Row("EAnoNomina"), 14, 60, 70);
  LAnoNominaActual = MakeLabel(g, "LAnoNominaActual", QString(), 98, 60, 150);
  return TabSheet8;
}

// ---- Alimentos && Bebidas ---------------------------------------------------

QWidget *Tq7UpdateModuloForm::BuildFoodGeneralPage() {
  QGroupBox *g = FillPageWithGroup(TabSheet9, "GBGeneralFood", S(" General "));
  constexpr int labelX = 10, labelW = 90, fieldX = 106;
  const auto right = Qt::AlignRight | Qt::AlignVCenter;

  QGroupBox *period = MakeGroup(g, "GBPeriodoF", S(" Período "), 8, 20, 387, 106);
  const q7::FieldRow &start = Row("EFechaIniFood"), &end = Row("EFechaFinalFood"), &name = Row("EDescripPFood");
  LFoodPeriodoI = MakeLabel(period, "LFoodPeriodoI", start.caption, labelX, 20, labelW, right);
  LFoodPeriodoI->setBuddy(MakeDateField(period, start, fieldX, 20));
  LFoodPeriodoF = MakeLabel(period, "LFoodPeriodoF", end.caption, labelX, 48, labelW, right);
  LFoodPeriodoF->setBuddy(MakeDateField(period, end, fieldX, 48));
  LFoodPeriodo = MakeLabel(period, "LFoodPeriodo", name.caption, labelX, 76, labelW, right);
  LFoodPeriodo->setBuddy(MakeTextField(period, name, fieldX, 76, 150));

  const TaxColumns columns{labelX, labelW, fieldX};
  GBServicioF = MakeTaxGroup(g,
                             {"GBServicioF", " Servicios de Mesas ", 134, 80, "LNombreServ1", "ENomServMesa",
                              "LAlicuotaServ1", "EAlicuotaServMesa", &LNombreServ1, &LAlicuotaServ1},
                             columns);
  MakeActiveCheck(GBServicioF, "CheckBServ1", 48);
  QGroupBox *delivery = MakeTaxGroup(g,
                                     {"GBServicio2F", " Cargo x Envío ", 222, 80, "LNombreServ2", "ENomCargxEnv",
                                      "LAlicuotaServ2", "EAlicuotaCargxEnv", &LNombreServ2, &LAlicuotaServ2},
                                     columns);
  MakeActiveCheck(delivery, "CheckBServ2", 48);
  return TabSheet9;
}

QWidget *Tq7UpdateModuloForm::BuildFoodCodePage() {
  QGroupBox *g = FillPageWithGroup(TabSheet10, "GBCodigoAutoF", S(" Generación de Códigos Automáticos "));
  constexpr int top = 30, step = 30, recordX = 12, recordW = 172, fillX = 200, fillW = 196;
  auto rowY = [&](int row) { return top + (row - 1) * step; };
  // Row by row, record box then fill box, so the focus follows the page as it
  // is read (the designed order jumped from the fill boxes of the lower rows
  // to the top and back).
  for (int row = 1; row <= 9; ++row) {
    const QByteArray recordName = "chkCodigo" + QByteArray::number(row);
    MakeLeftCheck(g, Row(recordName.constData()), recordX, rowY(row), recordW);
    const QByteArray fillName = "CheckRellenarF" + QByteArray::number(row);
    MakeLeftCheck(g, Row(fillName.constData()), fillX, rowY(row), fillW);
  }
  return TabSheet10;
}

// ---- Hotelería ----------------------------------------------------------------

QWidget *Tq7UpdateModuloForm::BuildHotelPeriodPage() {
  QGroupBox *outer = FillPageWithGroup(TabFecha, "GroupBox18", S("Período Actual en curso"));
  MakeText(outer, "LTextoPeriodoHotel", S("Indique la fecha de inicio y  fecha final para el período en curso."), 14,
           26, 370, 32);
  QGroupBox *g = MakeGroup(outer, "GroupBox17", S(" Período "), 40, 70, 320, 148);
  g->raise();
  constexpr int labelX = 10, labelW = 100, fieldX = 116;
  const auto right = Qt::AlignRight | Qt::AlignVCenter;
  const q7::FieldRow &name = Row("EDescripcionPeriodoHotel");
  QLabel *l = MakeLabel(g, "LDescripcionPeriodoHotel", name.caption, labelX, 24, labelW, right);
  l->setBuddy(MakeTextField(g, name, fieldX, 24, 150));
  const q7::FieldRow &start = Row("EFechaIniHotel");
  l = MakeLabel(g, "LFechaIniHotel", start.caption, labelX, 54, labelW, right);
  l->setBuddy(MakeDateField(g, start, fieldX, 54));
  const q7::FieldRow &end = Row("EFechaHastaHotel");
  l = MakeLabel(g, "LFechaHastaHotel", end.caption, labelX, 84, labelW, right);
  l->setBuddy(MakeDateField(g, end, fieldX, 84));
  const q7::FieldRow &current = Row("EFechaActualHotel");
  l = MakeLabel(g, "LFechaActualHotel", current.caption, labelX, 114, labelW, right);
  l->setBuddy(MakeDateField(g, current, fieldX, 114));
  return TabFecha;
}

QWidget *Tq7UpdateModuloForm::BuildHotelCodePage() {
  QGroupBox *g = FillPageWithGroup(TabCodigosAut, "GroupBox15", S("Generación de códigos automáticos"));
  MakeCodeRows(g,
               {
                   {"CheckTemporada", "CheckTemporadaRellenar"},
                   {"CheckTipoTarifa", "CheckTipoTarifaRellenar"},
                   {"CheckRegimen", "CheckRegimenRellenar"},
                   {"CheckTipoHab", "CheckTipoHabRellenar"},
                   {"CheckUbicaHab", "CheckUbicaHabRellenar"},
                   {"CheckHabita", "CheckHabitaRellenar"},
                   {"CheckCaracHabita", "CheckCaracHabitaRellenar"},
                   {"CheckInventarioHotel", "CheckInventarioHotelRellenar"},
                   {"CheckEmpleado", "CheckEmpleadoRellanar"},
                   {"CheckTareas", "CheckTareasRellenar"},
               },
               {28, 28, 10, 180, 194, 204});
  return TabCodigosAut;
}

// ---- Country page -------------------------------------------------------------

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

void Tq7UpdateModuloForm::ConnectHandlers() {
  connect(BSiguiente033, &QPushButton::clicked, this, [this] { BSiguiente033Click(); });
  connect(BAnterior032, &QPushButton::clicked, this, [this] { BAnterior032Click(); });
  connect(BCancelar002, &QPushButton::clicked, this, [this] { BCancelar002Click(); });
  connect(BGrabar001, &QPushButton::clicked, this, [this] {
    if (HotelCurrentDateAccepted()) BGrabar001Click();
  });
  connect(BSalir005, &QPushButton::clicked, this, [this] { BSalir005Click(); });
  connect(BDeshacer, &QPushButton::clicked, this, [this] { BDeshacerClick(); });
  // The price-index page's toolbar, where the module has the page.
  if (ToolBar1) {
    connect(BAnterior2032, &QToolButton::clicked, this, [this] { BAnterior2032Click(); });
    connect(BSiguiente2033, &QToolButton::clicked, this, [this] { BSiguiente2033Click(); });
    connect(TBCancelar, &QToolButton::clicked, this, [this] { TBCancelarClick(); });
    connect(BIncluir009, &QToolButton::clicked, this, [this] { BIncluir009Click(); });
    connect(ToolButton5, &QToolButton::clicked, this, [this] { ToolButton5Click(); });
  }
  const q7::ModuleDescription *module = q7::DescribeModule(m_layout.module);
  if (!module) return;
  // Leaving a current date runs its check against the period.
  if (const q7::FieldRow *row = module->FieldWith(q7::FieldRule::CurrentDate))
    Field<TTarvoDateEdit>(row->name)->SetOnExit([this] { CurrentDateExit(); });
  // Typed characters reach the drop-down boxes (and their open lists) only
  // through DBComboImpuesto2KeyPress.
  m_listBoxes.clear();
  if (ComboPaises) m_listBoxes.push_back(ComboPaises);
  for (const q7::FieldRow &row : module->fields)
    if (row.kind == q7::ControlKind::List) m_listBoxes.push_back(Field<QComboBox>(row.name));
  for (QComboBox *box : m_listBoxes) {
    box->installEventFilter(this);
    box->view()->installEventFilter(this);
  }
}
