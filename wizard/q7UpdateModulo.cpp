// Construction, creation and end of the wizard window.
#include "wizard/q7UpdateModulo.h"

#include "controls/MemoTarvo.h"
#include "controls/ProgramEnd.h"
#include "modules/AnswersReplay.h"
#include "controls/TarvoNumberEdit.h"
#include "store/Messages.h"
#include "store/moduledata/Countries.h"
#include "modules/Registry.h"
#include "store/history/SavePreview.h"
#include "wizard/WizardTables.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QToolTip>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>

namespace {

// What the caption of a preview adds to the window's name.
const QString kPreviewCaption = QStringLiteral(" — vista previa, no se guardará nada");

}  // namespace

Tq7UpdateModuloForm::Layout Tq7UpdateModuloForm::LayoutFor(const QStringList &positional) {
  bool isNumber = false;
  const int module = positional.value(0).toInt(&isNumber, 10);
  if (!isNumber || !q7::DescribeModule(module)) return {};
  return {module, positional.value(1) == QLatin1String("INT")};
}

Tq7UpdateModuloForm::Tq7UpdateModuloForm(const QStringList &args, bool preview, QWidget *parent)
    : TEForm(parent), Tables(std::make_unique<WizardTables>()), m_args(args), m_preview(preview) {
  m_layout = LayoutFor(m_args);
  if (m_preview) PreviewTables = std::make_shared<q7::PreviewCopies>();
  Create();
}

Tq7UpdateModuloForm::Tq7UpdateModuloForm(const Layout &layout, QWidget *parent)
    : TEForm(parent), Tables(std::make_unique<WizardTables>()), m_layout(layout) {
  Create();
}

void Tq7UpdateModuloForm::Create() {
  setWindowTitle(QStringLiteral("q7 Inicialización"));
  // A single fixed border without border icons, on top of other windows.
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowStaysOnTopHint);
  BuildCatalogue();
  FormCreate();
}

Tq7UpdateModuloForm::~Tq7UpdateModuloForm() { FormDestroy(); }

QString Tq7UpdateModuloForm::CompanyCode() const { return m_args.value(1); }
bool Tq7UpdateModuloForm::IsInstallationRun() const { return CompanyCode() == QLatin1String("INT"); }
bool Tq7UpdateModuloForm::IsDemoCompany() const { return CompanyCode().toUpper() == QLatin1String("DEMO"); }
bool Tq7UpdateModuloForm::LogRequested() const { return m_args.value(2) == QLatin1String("LOG"); }

QDate Tq7UpdateModuloForm::SystemDate() { return q7::PreparationToday(); }
void Tq7UpdateModuloForm::SetSystemDateForTests(const QDate &date) { q7::PinPreparationToday(date); }

void Tq7UpdateModuloForm::FormCreate() {
  TEForm::FormCreate();
  // Beside "&Imprimir Forma": what "&Finalizar" would change, written nowhere.
  {
    QMenu *menu = SystemMenu();
    auto *view = new QAction(QStringLiteral("&Ver cambios"), menu);
    connect(view, &QAction::triggered, this, [this] { ShowPlannedChanges(); });
    QAction *after = nullptr;
    const QList<QAction *> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i)
      if (actions[i]->data().toInt() == q7::ScPrint) after = i + 1 < actions.size() ? actions[i + 1] : nullptr;
    menu->insertAction(after, view);
  }
  if (m_args.isEmpty() || m_args.first().isEmpty()) {
    q7::RequestProgramEnd(q7::ExitSaved);
    return;
  }

  // The user never switches pages by tabs; only the code does.
  for (QTabWidget *pages : findChildren<QTabWidget *>()) pages->tabBar()->hide();

  // A first argument that is not a module number prepares nothing: rather
  // than open a window with no module in it, the program says so and ends.
  const int module = m_layout.module;
  if (!module) {
    q7::ShowMessage(q7::MsgType::Error, q7::MbOK, QStringLiteral("Error al inicializar la aplicación."));
    q7::RequestProgramEnd(q7::ExitBadModule);
    return;
  }
  // A restore point a killed save left half-made goes now; a preview writes
  // nothing, not even that.
  if (!m_preview) {
    try {
      q7::RemoveHalfMadeRestorePoints(QString());
    } catch (const std::exception &) {
      // Left for the next save, which removes it before making its own.
    }
  }
  PrepareModule(static_cast<std::uint8_t>(module), CompanyCode());

  setFixedSize(429, 468);
  if (m_preview) ShowPreviewBanner();
  if (!RadioBP.empty()) RadioBP[q7::ProposedCountry()]->setChecked(true);  // a country is always chosen
  SetCaption(QStringLiteral("q7 Inicialización"));
  // The captions Administrativo's pages take in every run.
  if (LRif) LRif->setText(QStringLiteral("R.I.F. :"));
  if (LRifRepresentante) LRifRepresentante->setText(QStringLiteral("R.I.F. Representante :"));
  for (QLabel *rate : {OvcAttachedLabel2, OvcAttachedLabel4})
    if (rate) rate->setText(QStringLiteral("Alicuota:"));
  WatchUserChanges();
}

void Tq7UpdateModuloForm::WatchUserChanges() {
  // Signals that only the user's typing, pasting, clicking and choosing
  // raise; what the program sets into the fields is no change.
  const auto changed = [this] { m_userChanged = true; };
  for (QLineEdit *field : findChildren<QLineEdit *>()) connect(field, &QLineEdit::textEdited, this, changed);
  for (TTarvoNumberEdit *field : findChildren<TTarvoNumberEdit *>())
    connect(field, &TTarvoNumberEdit::valueEdited, this, changed);
  for (QAbstractButton *button : findChildren<QAbstractButton *>())
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button))
      connect(button, &QAbstractButton::clicked, this, changed);
  for (QComboBox *box : findChildren<QComboBox *>()) connect(box, &QComboBox::activated, this, changed);
  // A memo raises no such signal: its text is compared with the prepared one.
  m_preparedMemos.clear();
  for (TMemoTarvo *memo : findChildren<TMemoTarvo *>()) m_preparedMemos.append({memo, memo->Text()});
}

bool Tq7UpdateModuloForm::UserChanged() const {
  if (m_userChanged) return true;
  for (const auto &[memo, text] : m_preparedMemos)
    if (memo->Text() != text) return true;
  return false;
}

void Tq7UpdateModuloForm::SetCaption(const QString &caption) {
  // A preview says so in the caption for the whole run: nothing will be written.
  setWindowTitle(m_preview ? caption + kPreviewCaption : caption);
}

void Tq7UpdateModuloForm::ShowPreviewBanner() {
  // On the page itself, where a title bar shortened by the window manager
  // cannot hide it: the run is a preview and nothing will be written.
  auto *banner = new QLabel(QStringLiteral("Vista previa: no se guardará nada"), PanelCabecera);
  banner->setObjectName(QStringLiteral("LVistaPrevia"));
  QFont bold = banner->font();
  bold.setBold(true);
  banner->setFont(bold);
  banner->setPalette(QToolTip::palette());
  banner->setAutoFillBackground(true);
  banner->setFrameStyle(QFrame::Box | QFrame::Plain);
  banner->setMargin(1);
  banner->adjustSize();
  banner->move(PanelCabecera->width() - banner->width() - 4, 3);
  banner->show();
}

void Tq7UpdateModuloForm::LeavePreview() {
  if (!m_preview) return;
  QString caption = windowTitle();
  if (caption.endsWith(kPreviewCaption)) caption.chop(kPreviewCaption.size());
  m_preview = false;
  SetCaption(caption);
  delete findChild<QLabel *>(QStringLiteral("LVistaPrevia"));
}

void Tq7UpdateModuloForm::FormDestroy() {
  // The price-index table stays open from the preparation of Contabilidad
  // until here; every other handle is closed by the step that opened it.
  if (Tables) Tables->CloseAll();
}

void Tq7UpdateModuloForm::BSalir005Click() { q7::RequestProgramEnd(SaveUndone ? q7::ExitLeft : q7::ExitSaved); }

int Tq7UpdateModuloForm::LeavingStatus() const { return SaveFailed ? q7::ExitFailed : q7::ExitLeft; }

void Tq7UpdateModuloForm::closeEvent(QCloseEvent *event) {
  // Closing without an earlier request (Escape, the window's close button)
  // leaves without saving; once something was typed or chosen it asks first,
  // as "&Cancelar" does. Once the final panel shows, the save is done and
  // closing ends as "&Salir" does.
  if (Deploying) {
    event->ignore();
    return;
  }
  if (!q7::ProgramEndRequested()) {
    const bool saved = PanelFinal && !PanelFinal->isHidden();
    if (!saved && UserChanged() && !ConfirmCancel()) {
      event->ignore();
      return;
    }
    q7::RequestProgramEnd(saved && !SaveUndone ? q7::ExitSaved : LeavingStatus());
  }
  TEForm::closeEvent(event);
}

bool Tq7UpdateModuloForm::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    for (QComboBox *box : m_listBoxes) {
      if (!box || (watched != box && watched != box->view())) continue;
      auto *key = static_cast<QKeyEvent *>(event);
      const QString text = key->text();
      // Only character keys pass through the handler; Ctrl and Alt
      // combinations and navigation keys act as usual.
      if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        break;
      QChar ch = text.at(0);
      DBComboImpuesto2KeyPress(ch);
      if (ch.isNull()) return true;
      break;
    }
  }
  return TEForm::eventFilter(watched, event);
}
