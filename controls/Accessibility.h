#pragma once
// What the library's windows tell assistive technology (a screen reader
// walks them through QAccessible), and where its popups open.
//
// Containers (plain widgets, frames and group boxes) leave their decorative
// children out of the accessibility tree: the shadows behind the fields, the
// pictures and the captions a group already carries as its name. A group box
// is a group named by its own title (or its accessible name), and a frame
// marked as a group is one too, so the controls inside are its members. A
// panel of stacked pictures (a header) reads as one label: the name of the
// picture on top.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace q7 {

// Registers the library's accessibility interfaces; every base form calls it,
// more calls change nothing.
void InstallAccessibility();

// The widget is left out of its container's accessible children.
void MarkDecorative(QWidget *widget);
bool IsDecorative(const QWidget *widget);

// The frame is exposed as a group named name, its controls its members.
void ExposeAsGroup(QWidget *frame, const QString &name);

// The panel reads as one label: the accessible name of its topmost visible
// child; its children are not exposed one by one.
void ExposeAsOneLabel(QWidget *panel);

// Where a popup of the given size opens for a control occupying anchor (both
// in screen coordinates) on a screen whose usable area is screen: below the
// control when it fits there, else above it, else on the side with more room;
// its left edge on the control's, moved in so that it stays on the screen.
QPoint PopupPosition(const QSize &popup, const QRect &anchor, const QRect &screen);

// Moves popup (a top-level widget of its final size) to PopupPosition for
// anchor, on the screen the anchor is on.
void PlacePopup(QWidget *popup, const QWidget *anchor);

}  // namespace q7
