#include "resources/DataModuleMenus.h"

#include "resources/ButtonGlyphs.h"

#include <array>

namespace {
TMenuDataModule *g_instance = nullptr;

using q7res::Glyph;

// Glyph of each button image, by index (a button ending in n takes index
// n - 1). Indexes without a picture of their own show a plain sheet.
constexpr int kButtonImages = 40;

// The buttons with a picture of their own, by the number their name ends in.
struct NumberedGlyph {
  int number;
  Glyph glyph;
};
constexpr NumberedGlyph kButtonGlyphs[] = {
    {1, Glyph::Save},      {2, Glyph::Cancel},      {3, Glyph::Accept},  {4, Glyph::Delete},   {5, Glyph::Exit},
    {6, Glyph::Print},     {7, Glyph::Search},      {8, Glyph::Edit},    {9, Glyph::Include},  {10, Glyph::First},
    {11, Glyph::Last},     {12, Glyph::Up},         {13, Glyph::Down},   {14, Glyph::Refresh}, {15, Glyph::Help},
    {16, Glyph::Calendar}, {17, Glyph::Calculator}, {18, Glyph::Folder}, {19, Glyph::Key},     {20, Glyph::Info},
    {32, Glyph::Previous}, {33, Glyph::Next},
};

Glyph ButtonGlyph(int index) {
  for (const NumberedGlyph &g : kButtonGlyphs)
    if (g.number == index + 1) return g.glyph;
  return Glyph::Document;
}

// Picture i of ImageBotones: the normal glyph and its disabled copy.
QImage ButtonStrip(int index) { return q7res::TwoGlyphStrip(q7res::GlyphImage(ButtonGlyph(index))); }

constexpr std::array<Glyph, 9> kToolGlyphs{Glyph::Previous, Glyph::Next,   Glyph::Cancel, Glyph::First, Glyph::Last,
                                           Glyph::Include,  Glyph::Delete, Glyph::Edit,   Glyph::Save};
}  // namespace

TMenuDataModule::TMenuDataModule(QObject *parent) : QObject(parent) {
  if (!g_instance) g_instance = this;
}

// The lists are drawn on first use: a window takes a handful of icons, each
// drawn when asked for, and drawing all 49 pictures up front was a tenth of
// the time to open the wizard.
const QList<QPixmap> &TMenuDataModule::ImageBotones() const {
  if (m_botones.isEmpty())
    for (int i = 0; i < kButtonImages; ++i) m_botones.append(QPixmap::fromImage(ButtonStrip(i)));
  return m_botones;
}

void TMenuDataModule::DrawToolLists() const {
  if (!m_normal.isEmpty()) return;
  for (Glyph g : kToolGlyphs) {
    const QImage normal = q7res::GlyphImage(g);
    m_normal.append(QPixmap::fromImage(normal));
    m_on.append(QPixmap::fromImage(q7res::HighlightedImage(normal)));
    m_disable.append(QPixmap::fromImage(q7res::DisabledImage(normal)));
  }
}

const QList<QPixmap> &TMenuDataModule::Image16x16Normal() const {
  DrawToolLists();
  return m_normal;
}

const QList<QPixmap> &TMenuDataModule::Image16x16ON() const {
  DrawToolLists();
  return m_on;
}

const QList<QPixmap> &TMenuDataModule::Image16x16Disable() const {
  DrawToolLists();
  return m_disable;
}

TMenuDataModule::~TMenuDataModule() {
  if (g_instance == this) g_instance = nullptr;
}

TMenuDataModule *TMenuDataModule::Instance() { return g_instance; }

// Both icons also carry their glyphs drawn at pixel ratio 2, which a screen
// at a scale above 1 takes instead of enlarging the 16 x 16 pictures.
QIcon TMenuDataModule::ButtonIcon(int index) const {
  if (index < 0 || index >= kButtonImages) return {};
  QIcon icon = q7::TwoGlyphIcon(m_botones.isEmpty() ? QPixmap::fromImage(ButtonStrip(index)) : m_botones.at(index));
  const QImage sharp = q7res::GlyphImage(ButtonGlyph(index), 2);
  icon.addPixmap(QPixmap::fromImage(sharp), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(q7res::DisabledImage(sharp)), QIcon::Disabled);
  return icon;
}

QIcon TMenuDataModule::ToolIcon(int index) const {
  if (index < 0 || index >= int(kToolGlyphs.size())) return {};
  QIcon icon;
  const QImage normal = q7res::GlyphImage(kToolGlyphs[index]);
  icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(q7res::HighlightedImage(normal)), QIcon::Active);
  icon.addPixmap(QPixmap::fromImage(q7res::DisabledImage(normal)), QIcon::Disabled);
  const QImage sharp = q7res::GlyphImage(kToolGlyphs[index], 2);
  icon.addPixmap(QPixmap::fromImage(sharp), QIcon::Normal);
  icon.addPixmap(QPixmap::fromImage(q7res::HighlightedImage(sharp)), QIcon::Active);
  icon.addPixmap(QPixmap::fromImage(q7res::DisabledImage(sharp)), QIcon::Disabled);
  return icon;
}

namespace q7 {
QIcon TwoGlyphIcon(const QPixmap &strip) {
  if (strip.isNull()) return {};
  const int half = strip.width() / 2;
  if (half < 1) return QIcon(strip);
  QIcon icon;
  icon.addPixmap(strip.copy(0, 0, half, strip.height()), QIcon::Normal);
  icon.addPixmap(strip.copy(half, 0, strip.width() - half, strip.height()), QIcon::Disabled);
  return icon;
}
}  // namespace q7
