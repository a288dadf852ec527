#include "resources/ApplicationLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QLocale>
#include <QProxyStyle>
#include <QStyleOption>
#include <QResource>
#include <QTranslator>
#include <qdrawutil.h>

#include <algorithm>

namespace q7 {

namespace {

// A picture of the program's or Qt's resources, read as PNG without asking
// the image plugins what it is.
QPixmap PngPicture(const QString &resource) {
  QImageReader reader(resource, "png");
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

// Registers one built-in font file; the data stay where the program holds
// them (the resource is stored uncompressed), nothing is copied.
QString RegisterFace(const QString &resource) {
  const QResource file(resource);
  if (!file.isValid() || file.compressionAlgorithm() != QResource::NoCompression) return {};
  const QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char *>(file.data()), static_cast<qsizetype>(file.size()));
  const int id = QFontDatabase::addApplicationFontFromData(data);
  const QStringList families = QFontDatabase::applicationFontFamilies(id);
  return families.isEmpty() ? QString() : families.first();
}

// The platform's style, keeping the standard icons it has made, and drawing
// the Fusion style's group box frame from its picture read as the PNG it is.
// Each entry field asks for the same arrow of its calculator button; the
// style reads and decodes the icon's picture files on every request
// otherwise, which was a good part of the time to open the window. The frame
// the Fusion style draws itself is the same picture, but read by a reader
// left to guess its format, which loads every image plugin of the system
// (and their libraries) to ask it first; drawn here it is the same pixels.
class WindowStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override {
    if (option) return QProxyStyle::standardIcon(icon, option, widget);
    auto found = m_icons.constFind(icon);
    if (found == m_icons.constEnd()) found = m_icons.insert(icon, QProxyStyle::standardIcon(icon, nullptr, widget));
    return *found;
  }

  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override {
    if (element != PE_FrameGroupBox || baseStyle()->name() != QLatin1String("fusion"))
      return QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (m_groupBoxFrame.isNull())
      m_groupBoxFrame = PngPicture(QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png"));
    // Below the title, or the check box, when there is one.
    const auto *box = qobject_cast<const QGroupBox *>(widget);
    const int top =
        box && !box->isCheckable() && box->title().isEmpty()
            ? kGroupBoxTopMargin
            : std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget), option->fontMetrics.height()) +
                  kGroupBoxTopMargin;
    qDrawBorderPixmap(painter, option->rect.adjusted(0, top, 0, 0), QMargins(6, 6, 6, 6), m_groupBoxFrame);
  }

 private:
  static constexpr int kGroupBoxTopMargin = 3;
  mutable QHash<int, QIcon> m_icons;
  mutable QPixmap m_groupBoxFrame;
};

}  // namespace

QString WindowFontFamily() {
  static const QString family = [] {
    // The face as the system has it installed (the same file, from the same
    // package) is read in place, a page at a time as glyphs are drawn. Only a
    // machine without it registers the copy built into the program, which has
    // the font library read all of it (1.3 MB) to describe it.
    const QStringList installed = QFontDatabase::styles(QStringLiteral("DejaVu Sans"));
    if (installed.contains(QLatin1String("Condensed")) && installed.contains(QLatin1String("Condensed Bold")))
      return QStringLiteral("DejaVu Sans");
    const QString regular = RegisterFace(QStringLiteral(":/q7/fonts/DejaVuSansCondensed.ttf"));
    RegisterFace(QStringLiteral(":/q7/fonts/DejaVuSansCondensed-Bold.ttf"));
    return regular.isEmpty() ? QStringLiteral("DejaVu Sans Condensed") : regular;
  }();
  return family;
}

QFont WindowFont() {
  QFont font(WindowFontFamily());
  // The file names its family "DejaVu Sans"; its faces are the condensed
  // width of that family.
  font.setStretch(QFont::SemiCondensed);
  font.setPixelSize(11);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

void PrepareApplication(QApplication &app) {
  QApplication::setStyle(new WindowStyle);
  QApplication::setFont(WindowFont());
  // The window's icon at the size a title bar or a task list shows; the
  // larger pictures of the icon theme are the desktop's. Every size given
  // here is decoded and handed to the window system as the window shows.
  QApplication::setWindowIcon(QIcon(PngPicture(QStringLiteral(":/q7/icon/q7UpdateModulo-48.png"))));
  // Spanish names of months and days under the system's region.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::system().territory()));
  auto *translator = new QTranslator(&app);
  if (translator->load(QStringLiteral(":/q7/i18n/qtbase_es.qm")))
    QApplication::installTranslator(translator);
  else
    delete translator;
}

}  // namespace q7
