/*
 * Gives Qt widgets a placement system of their own, plus helpers for colours, tool tips and popup
 * menus. A change of bounds, visibility or alignment ends in RequestParentAlign, which makes the
 * parent run AlignControls; that places the children through SetBounds, and a windowed child then
 * aligns its own children through BoundsChanged. The event filters bring in changes made directly
 * on the widget. The aligning_ flag and the early return for unchanged bounds keep this circle
 * from running on without end.
 */
#include "platform/controls/uControls.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPalette>
#include <QTextDocument>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// The dynamic property in which a widget carries the address of its control, written by the
// constructor and read by Of.
constexpr const char* kControlProperty = "mvControl";
constexpr QSize kControlSize(100, 30);

// The minimum is applied last and so wins over a smaller maximum: Clamp(50, 80, 60) gives 80. A
// maximum of 0 means no limit, while a minimum of 0 still raises negative sizes to 0.
int Clamp(int value, int minimum, int maximum) {
  if (maximum > 0) value = std::min(value, maximum);
  return std::max(value, minimum);
}

}  // namespace

// --- TControl ---

TControl::TControl(QWidget* widget) : QObject(widget), widget_(widget) {
  // Stored as a TControl pointer turned into void*, so Of must cast back to exactly TControl: with
  // two base classes, a pointer to another type could hold a different address.
  widget->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
  widget->installEventFilter(this);
  // Qt makes a widget without a parent as large as a new window (640 x 480), which a control
  // aligned to an edge would keep as its height: a control starts at the size its widget asks
  // for, or at the size Qt gives a child widget.
  if (!widget->parentWidget()) widget->resize(widget->sizeHint().isValid() ? widget->sizeHint() : kControlSize);
}

// The control may be deleted while its widget lives on. The property is then cleared, or Of would
// return a dangling pointer.
TControl::~TControl() {
  if (parent_) parent_->Remove(this);
  if (widget_) widget_->setProperty(kControlProperty, QVariant());
}

void TControl::Refresh() {
  if (widget_) widget_->update();
}

QWidget* TControl::InputWidget() const {
  if (auto* scrolling = qobject_cast<QAbstractScrollArea*>(widget_.data())) return scrolling->viewport();
  return widget_;
}

TControl* TControl::Of(const QWidget* widget) {
  if (!widget) return nullptr;
  // A widget without the property yields an invalid QVariant, whose void* value is null.
  return static_cast<TControl*>(widget->property(kControlProperty).value<void*>());
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Walks up from the new parent before anything is changed, so a refused move leaves the control
  // where it was.
  for (TControl* up = parent; up; up = up->Parent())
    if (up == this) throw std::runtime_error("Элемент управления не может быть родителем самого себя");
  if (parent_) {
    TWinControl* old = parent_;
    // Removed before the old parent aligns, so that the remaining children close the gap.
    old->Remove(this);
    widget_->setParent(nullptr);
    old->AlignControls();
  }
  parent_ = parent;
  if (!parent) return;
  widget_->setParent(parent->Widget());
  // A widget given a parent stays hidden until shown; the control keeps its own visibility.
  widget_->setVisible(visible_);
  // Inserted last, so the child takes part in aligning only when its widget already has the new
  // parent.
  parent->Insert(this);
  parent->AlignControls();
}

void TControl::SetAlign(TAlign align) {
  if (align == align_) return;
  align_ = align;
  RequestParentAlign();
}

void TControl::SetVisible(bool visible) {
  visible_ = visible;
  // A control without a parent is not put on the screen as a window of its own (forms show
  // themselves); it appears with its visibility once it gets a parent.
  if (widget_->parentWidget() || !visible) widget_->setVisible(visible);
  RequestParentAlign();
}

QString TControl::Hint() const { return hint_; }

void TControl::SetHint(const QString& hint) {
  // Kept apart from the tool tip, which may hold an escaped form of the text; Hint returns what
  // was set.
  hint_ = hint;
  widget_->setToolTip(PlainToolTip(hint));
}

const TPublishedProps& TControl::Published() const {
  // Built on the first call and shared by all controls, so the accessors get the control as an
  // argument and capture nothing. The four bounds setters go through SetBounds, hence constraints
  // and aligning apply to them too: Width 500 with a maxWidth of 300 gives 300.
  static const TPublishedProps table = TPublishedProps()
      .Add<TControl>("Name", pkString, [](TControl& c) { return c.Name(); },
                     [](TControl& c, const Variant& v) { c.SetName(v.AsString()); })
      .Add<TControl>("Visible", pkBoolean, [](TControl& c) { return c.Visible(); },
                     [](TControl& c, const Variant& v) { c.SetVisible(v.AsBool()); })
      .Add<TControl>("Enabled", pkBoolean, [](TControl& c) { return c.Enabled(); },
                     [](TControl& c, const Variant& v) { c.SetEnabled(v.AsBool()); })
      .Add<TControl>("Left", pkInteger, [](TControl& c) { return c.Left(); },
                     [](TControl& c, const Variant& v) { c.SetBounds(v.AsInt32(), c.Top(), c.Width(), c.Height()); })
      .Add<TControl>("Top", pkInteger, [](TControl& c) { return c.Top(); },
                     [](TControl& c, const Variant& v) { c.SetBounds(c.Left(), v.AsInt32(), c.Width(), c.Height()); })
      .Add<TControl>("Width", pkInteger, [](TControl& c) { return c.Width(); },
                     [](TControl& c, const Variant& v) { c.SetBounds(c.Left(), c.Top(), v.AsInt32(), c.Height()); })
      .Add<TControl>("Height", pkInteger, [](TControl& c) { return c.Height(); },
                     [](TControl& c, const Variant& v) { c.SetBounds(c.Left(), c.Top(), c.Width(), v.AsInt32()); })
      .Add<TControl>("Hint", pkString, [](TControl& c) { return c.Hint().toStdString(); },
                     [](TControl& c, const Variant& v) { c.SetHint(QString::fromStdString(v.AsString())); })
      .Add<TControl>("Tag", pkInteger, [](TControl& c) { return static_cast<int64_t>(c.Tag()); },
                     [](TControl& c, const Variant& v) { c.SetTag(static_cast<intptr_t>(v.AsInt64())); })
      .Add<TControl>("Color", pkInteger, [](TControl& c) { return WindowsValueOfColor(c.Widget()->palette().color(QPalette::Window)); },
                     [](TControl& c, const Variant& v) {
                       QPalette palette = c.Widget()->palette();
                       palette.setColor(QPalette::Window, ColorOfWindowsValue(static_cast<int32_t>(v.AsInt32())));
                       c.Widget()->setPalette(palette);
                       // Without this Qt does not fill a plain child widget with its Window
                       // colour, and the parent's background would show.
                       c.Widget()->setAutoFillBackground(true);
                     });
  return table;
}

QColor ColorOfWindowsValue(int32_t value) {
  // Unsigned, because a system colour has the high bit set and is negative as int32_t.
  const auto bits = static_cast<uint32_t>(value);
  if (bits & 0x80000000u) {
    // System colours: the few the grid's users ask for, from the application's palette.
    const QPalette palette = QApplication::palette();
    // The low byte is the index: 0x8000000F gives 15, the Button colour. An index without a case
    // gets the Window colour.
    switch (bits & 0xFF) {
      case 5: return palette.color(QPalette::Base);
      case 8: return palette.color(QPalette::Text);
      case 15: return palette.color(QPalette::Button);
      case 13: return palette.color(QPalette::Highlight);
      default: return palette.color(QPalette::Window);
    }
  }
  // Red is the low byte: 0x800000 becomes QColor(0, 0, 128), a dark blue.
  return QColor(bits & 0xFF, (bits >> 8) & 0xFF, (bits >> 16) & 0xFF);
}

// The alpha is dropped and the high byte stays 0, so a system colour set through "Color" reads
// back as the plain colour it was resolved to. QColor(255, 128, 0) gives 0x0080FF.
int32_t WindowsValueOfColor(const QColor& color) {
  return static_cast<int32_t>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

int32_t ColorValueOfText(const std::string& text) {
  static const std::pair<std::string_view, uint32_t> kNames[] = {
      {"clBlack", 0x000000},       {"clMaroon", 0x000080},      {"clGreen", 0x008000},
      {"clOlive", 0x008080},       {"clNavy", 0x800000},        {"clPurple", 0x800080},
      {"clTeal", 0x808000},        {"clGray", 0x808080},        {"clSilver", 0xC0C0C0},
      {"clRed", 0x0000FF},         {"clLime", 0x00FF00},        {"clYellow", 0x00FFFF},
      {"clBlue", 0xFF0000},        {"clFuchsia", 0xFF00FF},     {"clAqua", 0xFFFF00},
      {"clWhite", 0xFFFFFF},       {"clMoneyGreen", 0xC0DCC0},  {"clSkyBlue", 0xF0CAA6},
      {"clCream", 0xF0FBFF},       {"clMedGray", 0xA4A0A0},     {"clNone", 0x1FFFFFFF},
      {"clDefault", 0x20000000},   {"clWindow", 0x80000005},    {"clWindowText", 0x80000008},
      {"clBtnFace", 0x8000000F},   {"clHighlight", 0x8000000D}, {"clHighlightText", 0x8000000E},
      {"clGrayText", 0x80000011},  {"clBtnText", 0x80000012},   {"clInfoBk", 0x80000018}};
  // Must outlive digits, which is only a view into it.
  const std::string trimmed = Trim(text);
  for (const auto& [name, value] : kNames)
    if (SameText(trimmed, name)) return static_cast<int32_t>(value);
  std::string_view digits = trimmed;
  int base = 10;
  // The prefix is cut off because from_chars does not accept one: "$FF0000" is parsed as FF0000 in
  // base 16.
  if (StartsText("$", digits) || StartsText("0x", digits)) {
    digits.remove_prefix(digits.front() == '$' ? 1 : 2);
    base = 16;
  }
  // The sign is handled here since from_chars takes no minus for an unsigned type. It lets system
  // colours be written as signed decimals: "-2147483633" is 0x8000000F, the value of "clBtnFace".
  const bool negative = base == 10 && !digits.empty() && digits.front() == '-';
  if (negative) digits.remove_prefix(1);
  uint32_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The end must be reached, or "12px" would pass as 12. A lone "$" leaves no digits, and a number
  // above 32 bits sets error.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
    throw EBaseException("TColor", "Неверное значение цвета: \"" + text + "\"", "StringToColor");
  return negative ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
}

// A zero handle, a handle that resolves to no control and a control whose widget is no QMenu all
// end in false, which TMemo takes as the cue to show the editor's standard menu.
bool PopupMenuOfHandle(int64_t handle, const QPoint& at) {
  auto* control = handle ? ResolveHandleAs<TControl>(handle) : nullptr;
  auto* menu = control ? qobject_cast<QMenu*>(control->Widget()) : nullptr;
  if (!menu) return false;
  menu->popup(at);
  return true;
}

// Text that looks like markup is escaped, so its angle brackets show as characters; WhiteSpacePre
// keeps its spaces and line breaks.
QString PlainToolTip(const QString& text) {
  // Text Qt would not read as markup shows as it is already.
  return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

std::string TControl::Name() const { return widget_->objectName().toStdString(); }

void TControl::SetName(const std::string& name) { widget_->setObjectName(QString::fromStdString(name)); }

QRect TControl::BoundsRect() const { return widget_ ? widget_->geometry() : QRect(); }

void TControl::SetBounds(int left, int top, int width, int height) {
  width = Clamp(width, constraints_.minWidth, constraints_.maxWidth);
  height = Clamp(height, constraints_.minHeight, constraints_.maxHeight);
  const QRect bounds(left, top, width, height);
  // Compared after clamping. This return ends the chain of aligning calls once everything stands
  // in its place.
  if (bounds == widget_->geometry()) return;
  widget_->setGeometry(bounds);
  // Comes after setGeometry, because a windowed control aligns its children in the client
  // rectangle of the new geometry. The parent is asked last and may put an aligned control back in
  // its place.
  BoundsChanged();
  RequestParentAlign();
}

void TControl::SetConstraints(const TSizeConstraints& constraints) {
  constraints_ = constraints;
  // Setting the same bounds again pulls the present size inside the new limits; a size already
  // inside changes nothing.
  const QRect bounds = BoundsRect();
  SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
}

void TControl::RequestParentAlign() {
  if (parent_ && !parent_->aligning_) parent_->AlignControls();
}

bool TControl::eventFilter(QObject* watched, QEvent* event) {
  // These two events tell of the widget's own state, whereas Show and Hide also come when an
  // ancestor is shown or hidden. Hiding a whole form therefore leaves visible_ of its controls as
  // it was.
  if (watched == widget_ && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
    visible_ = event->type() == QEvent::ShowToParent;
    RequestParentAlign();
  }
  return false;
}

// --- TWinControl ---

TWinControl::TWinControl(QWidget* widget) : TControl(widget) {}

TWinControl::~TWinControl() {
  // Cleared by hand, since the weak pointers would empty themselves only in the QObject
  // destructor, when children_ is already gone and a child could still call Remove.
  for (auto& child : children_)
    if (child) child->parent_ = nullptr;
}

void TWinControl::Refresh() {
  for (TControl* child : Controls()) child->Refresh();
  TControl::Refresh();
}

std::vector<TControl*> TWinControl::Controls() const {
  // A copy, so children_ may change while a caller loops over the result. The plain pointers hold
  // only as long as the controls live.
  std::vector<TControl*> controls;
  for (const auto& child : children_)
    if (child) controls.push_back(child);
  return controls;
}

QRect TWinControl::ClientRect() const { return Widget()->contentsRect(); }

void TWinControl::Insert(TControl* child) { children_.emplace_back(child); }

void TWinControl::Remove(TControl* child) {
  // Also drops entries of controls that have died. The child's parent_ and the aligning are left
  // to the caller.
  std::erase_if(children_, [child](const QPointer<TControl>& c) { return !c || c == child; });
}

void TWinControl::EnableAlign() {
  // After two DisableAlign calls the first EnableAlign only counts down to 1 and the second
  // aligns. A surplus call does nothing.
  if (alignDisabled_ > 0 && --alignDisabled_ == 0) AlignControls();
}

TControl* TWinControl::FindChild(const std::string& name) const {
  for (const auto& child : children_)
    if (child && child->Name() == name) return child;
  return nullptr;
}

void TWinControl::AlignControls() {
  // A call made while disabled is not recorded; none is lost, because EnableAlign aligns whenever
  // the count reaches 0.
  if (alignDisabled_ > 0 || aligning_ || !Widget()) return;
  aligning_ = true;
  const QRect client = ClientRect();
  int left = client.left(), top = client.top();
  // Both are one past the last pixel, unlike QRect::right() and bottom(): left 0 and width 200
  // give 200, not 199.
  int right = left + client.width(), bottom = top + client.height();
  // Earlier groups take their room first. In a client area of 200 x 100, a top child 20 high gets
  // the full width, a left child 50 wide then gets (0, 20, 50, 80) and a client child (50, 20,
  // 150, 80).
  for (TAlign align : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient})
    AlignGroup(align, left, top, right, bottom);
  PlaceUnaligned();
  aligning_ = false;
}

// Places the visible children of one alignment in the free rectangle and shrinks it by them.
void TWinControl::AlignGroup(TAlign align, int& left, int& top, int& right, int& bottom) {
  std::vector<TControl*> group;
  for (TControl* child : Controls())
    if (child->Align() == align && child->Visible()) group.push_back(child);
  // The current position orders the group: the edge a control stands nearer goes first.
  auto key = [align](TControl* c) {
    const QRect r = c->BoundsRect();
    switch (align) {
      case TAlign::alTop: return r.top();
      // Negated so that the lowest edge sorts first: bottoms of 100 and 80 give -100 and -80.
      case TAlign::alBottom: return -(r.top() + r.height());
      case TAlign::alLeft: return r.left();
      case TAlign::alRight: return -(r.left() + r.width());
      default: return 0;
    }
  };
  // The order is settled before any child is moved, since placing changes the positions the keys
  // are read from.
  std::stable_sort(group.begin(), group.end(), [&](TControl* a, TControl* b) { return key(a) < key(b); });
  for (TControl* child : group) {
    // Children may need more than there is: with top at 40 and bottom at 30 the height becomes 0,
    // not -10.
    const int width = std::max(0, right - left), height = std::max(0, bottom - top);
    switch (align) {
      case TAlign::alTop:
        child->SetBounds(left, top, width, child->Height());
        // Read again after SetBounds, so the edge moves by the height the child really has after
        // its constraints.
        top += child->Height();
        break;
      case TAlign::alBottom:
        child->SetBounds(left, bottom - child->Height(), width, child->Height());
        bottom -= child->Height();
        break;
      case TAlign::alLeft:
        child->SetBounds(left, top, child->Width(), height);
        left += child->Width();
        break;
      case TAlign::alRight:
        child->SetBounds(right - child->Width(), top, child->Width(), height);
        right -= child->Width();
        break;
      default:
        // The rectangle is not shrunk, so several client-aligned children lie on top of one
        // another.
        child->SetBounds(left, top, width, height);
        break;
    }
  }
}

bool TWinControl::eventFilter(QObject* watched, QEvent* event) {
  // Catches resizes that bypass SetBounds, such as those Qt makes itself.
  if (watched == Widget() && event->type() == QEvent::Resize) AlignControls();
  return TControl::eventFilter(watched, event);
}

}  // namespace mv
