#pragma once
// What a user would see wrong in the layout of a form, a dialog or a message box: a shown control
// without width or height, lying outside its parent's client rectangle, overlapping a shown
// control beside it (same parent), or a button narrower than its caption needs.

#include <gmock/gmock.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "platform/controls/uControls.h"

namespace mv::testing {

// A control the user reads or acts on: one of the system's controls, or the toolkit's button,
// line, list or table (their inner parts and the toolkit's own helpers, named "qt_…", are not).
inline bool IsGeometryControl(const QWidget& widget) {
  return TControl::Of(&widget) || qobject_cast<const QAbstractButton*>(&widget) ||
         qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
         qobject_cast<const QAbstractItemView*>(&widget) ||
         (!widget.objectName().isEmpty() && !widget.objectName().startsWith("qt_"));
}

// Widgets that lay out their own inner parts: their insides are theirs, not the form's.
inline bool LaysOutItsInside(const QWidget& widget) {
  return qobject_cast<const QAbstractItemView*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
         qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QLineEdit*>(&widget);
}

// What a button's caption needs across: its text, its picture beside it, the arrow of its menu and
// the style's margins (not the style's least width of a push button: a short caption is whole on
// a narrower one).
inline int CaptionWidth(const QAbstractButton& button) {
  const auto* tool = qobject_cast<const QToolButton*>(&button);
  const Qt::ToolButtonStyle look = tool ? tool->toolButtonStyle() : Qt::ToolButtonTextBesideIcon;
  const bool text = look != Qt::ToolButtonIconOnly, picture = !button.icon().isNull() && look != Qt::ToolButtonTextOnly;
  const QStyle& style = *button.style();
  int need = 2 * style.pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
  if (text) need += button.fontMetrics().horizontalAdvance(QString(button.text()).remove('&'));
  if (picture && look != Qt::ToolButtonTextUnderIcon) need += button.iconSize().width() + (text ? 4 : 0);
  if (tool && (tool->menu() || tool->popupMode() == QToolButton::MenuButtonPopup))
    need += style.pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, &button);
  return need;
}

inline std::string GeometryName(const QWidget& widget) {
  if (const TControl* control = TControl::Of(&widget); control && !control->Name().empty()) return control->Name();
  std::string name = widget.metaObject()->className();
  if (!widget.objectName().isEmpty()) name += " " + widget.objectName().toStdString();
  if (auto* button = qobject_cast<const QAbstractButton*>(&widget); button && !button->text().isEmpty())
    name += " «" + button->text().toStdString() + "»";
  return name;
}

inline void CollectGeometryFaults(QWidget& parent, std::vector<std::string>& faults) {
  // What a scroll area scrolls may lie outside its sight; a layout places its widgets only once
  // its widget shows.
  const bool scrolled = parent.objectName() == "qt_scrollarea_viewport";
  const bool unplaced = parent.layout() && !parent.isVisible();
  const QRect client = parent.contentsRect();
  std::vector<std::pair<const QWidget*, QRect>> placed;
  for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child->isHidden() || child->isWindow()) continue;
    if (IsGeometryControl(*child) && !unplaced) {
      const QRect bounds = child->geometry();
      const std::string name = GeometryName(*child) + " in " + GeometryName(parent);
      if (bounds.width() <= 0 || bounds.height() <= 0) faults.push_back(name + ": empty");
      else if (!scrolled && !client.contains(bounds)) faults.push_back(name + ": outside");
      if (auto* button = qobject_cast<QAbstractButton*>(child);
          button && !button->text().isEmpty() && button->width() < CaptionWidth(*button))
        faults.push_back(name + ": clips its caption");
      for (const auto& [other, at] : placed)
        if (!scrolled && at.intersects(bounds)) faults.push_back(name + ": overlaps " + GeometryName(*other));
      placed.emplace_back(child, bounds);
    }
    if (!LaysOutItsInside(*child)) CollectGeometryFaults(*child, faults);
  }
}

// The faults of every shown control under `root`, as "<control> in <parent>: <fault>".
inline std::vector<std::string> GeometryFaults(QWidget& root) {
  std::vector<std::string> faults;
  CollectGeometryFaults(root, faults);
  return faults;
}

inline std::vector<std::string> GeometryFaults(TWinControl& root) { return GeometryFaults(*root.Widget()); }

}  // namespace mv::testing
