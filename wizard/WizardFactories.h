#pragma once
// The pieces the page builders of the wizard window are made of (the
// WizardPages*.cpp files and WizardCatalogue.cpp): the geometry the pages
// share, what a screen reader says of a control, and one factory per kind of
// label, group, page and field. A field is made from its row: named after
// it, captioned, hinted and limited as the row says, with its shadow behind
// it. Defined in WizardFactories.cpp; the filters the factories attach in
// WizardFilters.cpp, the pictures drawn by code in WizardPainting.cpp.
#include "modules/FieldRow.h"

#include <QString>
#include <Qt>

#include <initializer_list>
#include <utility>

class QCheckBox;
class QColor;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPainter;
class QTabWidget;
class QWidget;
class TMemoTarvo;
class TTarvoDateEdit;
class TTarvoEdit;
class TTarvoNumberEdit;

namespace q7wizard {

// Geometry shared by the pages.
constexpr int kWindowWidth = 429;
constexpr int kWindowHeight = 468;
constexpr int kHeaderHeight = 40;
constexpr int kButtonBarHeight = 42;
constexpr int kFieldHeight = 21;
constexpr int kShadowOffset = 3;

inline QString S(const char *utf8) { return QString::fromUtf8(utf8); }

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

void Speak(QWidget *control, const Spoken &spoken, const QString &hint = {});

template <class T>
T *Named(T *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &caption, int x, int y, int width,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);

// A caption standing over its field, which begins 18 pixels lower: it ends
// above the field instead of running under it.
QLabel *MakeLabelAbove(QWidget *parent, const char *name, const QString &caption, int x, int y, int width);

// A text that wraps inside the given width; its height follows the text.
QLabel *MakeText(QWidget *parent, const char *name, const QString &text, int x, int y, int width, int height);

// The gray rectangle behind an entry field, a few pixels to the right and
// down; created before the field so that it lies behind it.
QFrame *MakeShadow(QWidget *parent, const QString &name, int x, int y, int width, int height);

// The row of a field; every field the catalogue makes has one.
const q7::FieldRow &Row(const char *name);

inline Spoken SpokenOf(const q7::FieldRow &row) { return {row.spokenName, row.spokenAbout}; }

template <class T>
T *NamedAfter(T *widget, const q7::FieldRow &row) {
  widget->setObjectName(row.name);
  return widget;
}

QFrame *ShadowFor(QWidget *parent, const q7::FieldRow &row, int x, int y, int width, int height = kFieldHeight,
                  const char *shadowName = nullptr);

TTarvoEdit *MakeTextField(QWidget *parent, const q7::FieldRow &row, int x, int y, int width,
                          const char *shadowName = nullptr);

TMemoTarvo *MakeMemo(QWidget *parent, const q7::FieldRow &row, int x, int y, int width, int height);

TTarvoDateEdit *MakeDateField(QWidget *parent, const q7::FieldRow &row, int x, int y);

TTarvoNumberEdit *MakeNumberField(QWidget *parent, const q7::FieldRow &row, int x, int y, int width);

QCheckBox *MakeLeftCheck(QWidget *parent, const q7::FieldRow &row, int x, int y, int width);

// A drop-down box with its row's items, the first one chosen.
QComboBox *MakeList(QWidget *parent, const q7::FieldRow &row, int x, int y, int width);

QGroupBox *MakeGroup(QWidget *parent, const char *name, const QString &caption, int x, int y, int width, int height);

// An inner page holding one group box that fills it.
QGroupBox *FillPageWithGroup(QWidget *page, const char *name, const QString &caption);

QTabWidget *MakePageControl(QWidget *parent, const char *name);

// A page of a page control whose tabs are hidden: the tab has no text, so
// none is measured for a tab nobody sees.
QWidget *AddPage(QTabWidget *pages, const char *name);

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
void MakeCodeRows(QWidget *parent, std::initializer_list<CodeRow> rows, const CodeColumns &c);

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

QGroupBox *MakeTaxGroup(QWidget *parent, const TaxGroupSpec &s, const TaxColumns &c);

// The "Activo :" box of a tax group, at the given row.
QCheckBox *MakeActiveCheck(QGroupBox *box, const char *name, int y);

// ---- Pictures drawn by code (WizardPainting.cpp) ----------------------------

// Header picture of a module: a colour band with the suite's mark and the
// module's name.
void PaintHeader(QPainter &painter, const QString &title, const QColor &colour);

// Picture of the final panel: a green disc with a check mark.
void PaintFinalMark(QPainter &painter);

}  // namespace q7wizard
