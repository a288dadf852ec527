// The page catalogue of the wizard window: the regions (header, pages,
// final panel, button bar, saving notice) and the pages of the run's module,
// every control with its catalogue name as objectName, its caption, hint,
// limits and initial value, and the wiring of the buttons. Positions are
// fixed, as on the suite's other windows; the fields of each page are created
// in their tab order, so the focus chain follows the catalogue. The pages laid
// out by hand are built in WizardPages<Module>.cpp and WizardPagesCountry.cpp,
// from the factories of WizardFactories.h.
#include "controls/Accessibility.h"
#include "controls/EnterForms.h"
#include "controls/MemoTarvo.h"
#include "controls/TarvoDateEdit.h"
#include "controls/TarvoEdit.h"
#include "controls/TarvoNumberEdit.h"
#include "modules/ModuleValues.h"
#include "modules/Registry.h"
#include "resources/ApplicationLook.h"
#include "store/Messages.h"
#include "wizard/WizardFactories.h"
#include "wizard/WizardWidgets.h"
#include "wizard/q7UpdateModulo.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace q7wizard;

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
      BuildPagesFromRows(*module, inner);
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

// ---- A module described by its rows alone ----------------------------------

void Tq7UpdateModuloForm::BuildPagesFromRows(const q7::ModuleDescription &module, QTabWidget *pages) {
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
