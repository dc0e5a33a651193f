#pragma once
// Controls over Qt widgets with the placement rules of the desktop class library the screens
// were designed for: a control has a parent, an alignment, visibility, a tag, a hint, bounds and
// minimum/maximum size constraints; a windowed control (TWinControl) holds child controls and
// aligns them itself, without a QLayout.
//
// Aligning (TWinControl::AlignControls) runs on a resize of the parent, when a child is added,
// removed, shown, hidden, moved or changes its alignment, and at the end of the outermost
// DisableAlign/EnableAlign pair. Within the parent's client rectangle, top-aligned children stack
// from the top in the order of their current top edge (a child moved above another goes first;
// equal positions keep child order), then bottom-aligned ones from the bottom (lowest bottom
// edge first), left-aligned ones from the left, right-aligned ones from the right, and
// client-aligned ones take what is left. Hidden children take no room. Right-to-left reading
// does not swap left and right.
//
// A control is a QObject child of its widget and dies with it; parents and children hold one
// another weakly. Threads: the GUI thread.

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/com/uObjectHandles.h"
#include "platform/controls/uPublishedProps.h"

namespace mv {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// 0 means no limit.
struct TSizeConstraints {
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

class TWinControl;

// A control travels in parameters as its object handle.
class TControl : public QObject, public HandleOwner {
 public:
  // Wraps `widget`; the control lives as long as the widget.
  explicit TControl(QWidget* widget);
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  // The control of a widget; nullptr for a widget no control wraps.
  static TControl* Of(const QWidget* widget);

  QWidget* Widget() const { return widget_; }
  // The widget that takes the control's mouse input: the viewport of a scrolling widget, the
  // widget itself otherwise; controls made of several widgets name the one users click.
  virtual QWidget* InputWidget() const;
  // Only windowed controls can hold children.
  virtual bool IsWindowed() const { return false; }
  // The class name metadata knows the control by ("TPanel", "TCoolGrid"…); set by whoever
  // creates a plain control under a class name.
  const std::string& ClassName() const { return className_; }
  void SetClassName(std::string name) { className_ = std::move(name); }
  // The properties views fall back on, by the names metadata uses ("Caption", "Visible",
  // "Width"…); each control class extends its parent's table.
  virtual const TPublishedProps& Published() const;
  bool Enabled() const { return widget_ && widget_->isEnabled(); }
  void SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
  // Shows again what the control shows: a control that keeps what it shows (a grid its rows)
  // reads it again, and the control is redrawn. Nothing once the widget is gone.
  virtual void Refresh();

  TWinControl* Parent() const { return parent_; }
  // Moves the control into `parent` (nullptr: out of any), after its other children. Raises
  // "Элемент управления не может быть родителем самого себя" when `parent` is the control or
  // lies inside it.
  void SetParent(TWinControl* parent);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign align);
  // Visible unless hidden (through the control or its widget), whether or not it has a parent.
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  intptr_t Tag() const { return tag_; }
  void SetTag(intptr_t tag) { tag_ = tag; }
  // The hint shows as plain text, whatever it looks like.
  QString Hint() const;
  void SetHint(const QString& hint);
  std::string Name() const;
  void SetName(const std::string& name);

  QRect BoundsRect() const;
  int Left() const { return BoundsRect().left(); }
  int Top() const { return BoundsRect().top(); }
  int Width() const { return BoundsRect().width(); }
  int Height() const { return BoundsRect().height(); }
  // Sizes outside the constraints are clamped to them. A windowed control aligns its children
  // in the new bounds at once, shown or not (a hidden widget gets no resize event until shown).
  void SetBounds(int left, int top, int width, int height);
  const TSizeConstraints& Constraints() const { return constraints_; }
  void SetConstraints(const TSizeConstraints& constraints);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  virtual void BoundsChanged() {}
  // Asks the parent to align its children again (not while it is aligning them).
  void RequestParentAlign();

 private:
  friend class TWinControl;
  QPointer<QWidget> widget_;
  QPointer<TWinControl> parent_;
  std::string className_ = "TControl";
  TAlign align_ = TAlign::alNone;
  bool visible_ = true;
  intptr_t tag_ = 0;
  QString hint_;
  TSizeConstraints constraints_;
};

// Windows colour values (blue, green, red from high byte to low; system colours with the high
// bit and their index) and Qt colours.
QColor ColorOfWindowsValue(int32_t value);
int32_t WindowsValueOfColor(const QColor& color);
// The Windows colour value a text names: a colour name of the class library ("clRed",
// "clBtnFace", any letter case) or a number (decimal, or hexadecimal after "$" or "0x").
// Raises EBaseException "Неверное значение цвета: \"<text>\"" for anything else.
int32_t ColorValueOfText(const std::string& text);

// A tool tip that shows `text` exactly as written: Qt reads a tool tip that looks like markup
// ("<b>…") as rich text, and texts from data or metadata must never be read so.
QString PlainToolTip(const QString& text);

// Pops up the menu a control's popup-menu handle names (a control whose widget is a menu) at the
// global point `at`, without waiting for a choice; false when the handle names no live menu.
bool PopupMenuOfHandle(int64_t handle, const QPoint& at);

class TWinControl : public TControl {
 public:
  explicit TWinControl(QWidget* widget);
  ~TWinControl() override;

  bool IsWindowed() const override { return true; }
  // The children are refreshed, then the control itself.
  void Refresh() override;
  // The first direct child of that name (exactly), or nullptr.
  TControl* FindChild(const std::string& name) const;
  // The children, in child order.
  std::vector<TControl*> Controls() const;
  // The rectangle children are aligned in (the widget's contents rectangle).
  QRect ClientRect() const;

  // Aligns the children now (or once the outermost EnableAlign comes, while disabled).
  void AlignControls();
  // Nest: aligning waits for the matching number of EnableAlign calls.
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();
  bool AlignDisabled() const { return alignDisabled_ > 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void BoundsChanged() override { AlignControls(); }
  // Places what is left after aligning: controls that lay out their unaligned children
  // themselves (tool bars, cool bars) do it here. Runs inside aligning, so the children it
  // places do not ask for aligning again.
  virtual void PlaceUnaligned() {}

 private:
  friend class TControl;
  void Insert(TControl* child);
  void Remove(TControl* child);
  void AlignGroup(TAlign align, int& left, int& top, int& right, int& bottom);

  std::vector<QPointer<TControl>> children_;
  int alignDisabled_ = 0;
  bool aligning_ = false;
};

}  // namespace mv
