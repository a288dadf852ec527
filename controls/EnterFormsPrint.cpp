// TEForm: the window's image on paper or in a PDF file, and the print dialog step.
#include "controls/EnterForms.h"

#include "store/FileSystem.h"
#include "store/Messages.h"
#include "store/sqlite/Sqlite.h"  // q7::StoreError

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cerrno>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace q7 {

namespace {

bool ShowPrintDialog(QPrinter &printer, QWidget *parent) {
  QPrintDialog dialog(&printer, parent);
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                    QAbstractPrintDialog::PrintSelection);
  return dialog.exec() == QDialog::Accepted;
}

PrintDialogFn &DefaultDialog() {
  static PrintDialogFn dialog = &ShowPrintDialog;
  return dialog;
}

}  // namespace

PrintDialogFn SetDefaultPrintDialog(PrintDialogFn dialog) {
  PrintDialogFn previous = DefaultDialog();
  DefaultDialog() = dialog ? std::move(dialog) : PrintDialogFn(&ShowPrintDialog);
  return previous;
}

const PrintDialogFn &DefaultPrintDialog() { return DefaultDialog(); }

}  // namespace q7

// ---- Printing -------------------------------------------------------------------

void TEForm::PrintWindow() {
  QString failure;
  try {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    const q7::PrintDialogFn &dialog = m_printDialog ? m_printDialog : q7::DefaultPrintDialog();
    if (!dialog(printer, this)) return;
    failure = PrintImage(printer);
  } catch (const std::exception &error) {
    failure = QString::fromLocal8Bit(error.what());
  } catch (...) {
    failure = QStringLiteral("error inesperado al imprimir");
  }
  if (!failure.isEmpty()) ShowNumberedMessage(q7::MsgFormCannotBePrinted, failure);
}

namespace {

// Writes a printed PDF to its file whole: a regular file (or a new one) is
// replaced through WriteFileAtomically, only once every byte is on disk (a
// link is followed, so its target is the file replaced); anything else (a
// device, a pipe) is written in place, and every write and the flush are
// checked. Returns why it failed, empty when written.
QString WritePrintFile(const QString &path, const QByteArray &bytes) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  const bool exists = ::stat(native.constData(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return QStringLiteral("%1 es una carpeta").arg(path);
  if (!exists || S_ISREG(st.st_mode)) {
    // The read-only attribute holds for root too.
    if (exists && !(st.st_mode & S_IWUSR)) return QStringLiteral("%1 es de sólo lectura").arg(path);
    try {
      q7::WriteFileAtomically(exists ? QFileInfo(path).canonicalFilePath() : path, bytes);
    } catch (const q7::StoreError &error) {
      return QStringLiteral("%1: %2").arg(path, error.Message());
    }
    return {};
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("%1: %2").arg(path, file.errorString());
  if (file.write(bytes) != bytes.size() || !file.flush()) return QStringLiteral("%1: %2").arg(path, file.errorString());
  // Devices and pipes that cannot be synchronised say EINVAL: their bytes are delivered.
  if (::fsync(file.handle()) != 0 && errno != EINVAL) return QStringLiteral("%1: %2").arg(path, q7::NativeErrorText());
  file.close();
  if (file.error() != QFileDevice::NoError) return QStringLiteral("%1: %2").arg(path, file.errorString());
  return {};
}

}  // namespace

QString TEForm::PrintImage(QPrinter &printer) {
  const QPixmap image = grab();
  if (image.isNull()) return QStringLiteral("la imagen de la ventana no se pudo tomar");
  // A PDF file is drawn in memory and then written by WritePrintFile, which
  // sees every failure of the disk; the printer's own file writing does not
  // report them.
  const QString file = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString();
  QBuffer pdf;
  std::unique_ptr<QPdfWriter> writer;
  QPaintDevice *device = &printer;
  int resolution = printer.resolution();
  if (!file.isEmpty()) {
    pdf.open(QIODevice::WriteOnly);
    writer = std::make_unique<QPdfWriter>(&pdf);
    writer->setTitle(printer.docName());
    writer->setCreator(printer.creator());
    writer->setResolution(resolution);
    writer->setPageLayout(printer.pageLayout());
    device = writer.get();
  }
  QPainter painter;
  if (!painter.begin(device))
    return file.isEmpty() ? QStringLiteral("la impresora %1 no se pudo abrir").arg(printer.printerName())
                          : QStringLiteral("el PDF no se pudo empezar");
  // The window at its size on screen, made smaller when it does not fit the page.
  const QRect page = painter.viewport();
  const qreal screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  qreal scale = resolution / screenDpi;
  scale = std::min({scale, qreal(page.width()) / image.width(), qreal(page.height()) / image.height()});
  const QSize size(qRound(image.width() * scale), qRound(image.height() * scale));
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(page.topLeft(), size), image);
  if (!painter.end()) return QStringLiteral("la impresión no se pudo terminar");
  if (!file.isEmpty()) {
    writer.reset();  // the PDF is complete once its writer is gone
    return WritePrintFile(file, pdf.data());
  }
  if (printer.printerState() == QPrinter::Error)
    return QStringLiteral("la impresora %1 no aceptó el trabajo").arg(printer.printerName());
  if (printer.printerState() == QPrinter::Aborted)
    return QStringLiteral("el trabajo se canceló en la impresora %1").arg(printer.printerName());
  return {};
}
