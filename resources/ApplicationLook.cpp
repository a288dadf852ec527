#include "resources/ApplicationLook.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QProxyStyle>
#include <QResource>
#include <QTranslator>

namespace q7 {

namespace {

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

// The platform's style, keeping the standard icons it has made. Each entry
// field asks for the same arrow of its calculator button; the style reads
// and decodes the icon's picture files on every request otherwise, which was
// a good part of the time to open the window.
class StandardIconCache : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override {
    if (option) return QProxyStyle::standardIcon(icon, option, widget);
    auto found = m_icons.constFind(icon);
    if (found == m_icons.constEnd()) found = m_icons.insert(icon, QProxyStyle::standardIcon(icon, nullptr, widget));
    return *found;
  }

 private:
  mutable QHash<int, QIcon> m_icons;
};

}  // namespace

QString WindowFontFamily() {
  static const QString family = [] {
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
  QApplication::setStyle(new StandardIconCache);
  QApplication::setFont(WindowFont());
  // The window's icon at the size a title bar or a task list shows; the
  // larger pictures of the icon theme are the desktop's. Every size given
  // here is decoded and handed to the window system as the window shows.
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/q7/icon/q7UpdateModulo-48.png")));
  // Spanish names of months and days under the system's region.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::system().territory()));
  auto *translator = new QTranslator(&app);
  if (translator->load(QStringLiteral(":/q7/i18n/qtbase_es.qm")))
    QApplication::installTranslator(translator);
  else
    delete translator;
}

}  // namespace q7
