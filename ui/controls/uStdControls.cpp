#include "ui/controls/uStdControls.h"

#include <QFrame>
#include <QHBoxLayout>

namespace mv {

namespace {

QString Q(const Variant& value) { return QString::fromStdString(value.AsString()); }

}  // namespace

// --- TButton ---

TButton::TButton(TWinControl* parent) : TControl(new QPushButton()) {
  SetClassName("TButton");
  QObject::connect(Button(), &QPushButton::clicked, this, [this] {
    if (OnClick) OnClick(*this);
  });
  if (parent) SetParent(parent);
}

const TPublishedProps& TButton::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TButton>("Caption", pkString, [](TButton& b) { return b.Caption().toStdString(); },
                    [](TButton& b, const Variant& v) { b.SetCaption(Q(v)); })
      .Add<TButton>("ModalResult", pkInteger, [](TButton& b) { return b.ModalResult(); },
                    [](TButton& b, const Variant& v) { b.SetModalResult(static_cast<int>(v.AsInt32())); });
  return table;
}

// --- TToolButton ---

TToolButton::TToolButton(TWinControl* parent) : TControl(new QToolButton()) {
  SetClassName("TToolButton");
  Button()->setAutoRaise(true);
  // The click handler decides what a click does; the button's own toggling is Click's.
  QObject::connect(Button(), &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick(*this);
  });
  if (parent) SetParent(parent);
}

void TToolButton::SetStyle(TToolButtonStyle style) {
  style_ = style;
  Button()->setCheckable(style == TToolButtonStyle::tbsCheck);
}

void TToolButton::SetDown(bool down) {
  if (style_ == TToolButtonStyle::tbsCheck) Button()->setChecked(down);
  else Button()->setDown(down);
}

void TToolButton::Click() { Button()->click(); }

const TPublishedProps& TToolButton::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TToolButton>("Caption", pkString, [](TToolButton& b) { return b.Button()->text().toStdString(); },
                        [](TToolButton& b, const Variant& v) { b.Button()->setText(Q(v)); })
      .Add<TToolButton>("Style", pkInteger, [](TToolButton& b) { return static_cast<int32_t>(b.Style()); },
                        [](TToolButton& b, const Variant& v) { b.SetStyle(static_cast<TToolButtonStyle>(v.AsInt32())); })
      .Add<TToolButton>("Down", pkBoolean, [](TToolButton& b) { return b.Down(); },
                        [](TToolButton& b, const Variant& v) { b.SetDown(v.AsBool()); })
      .Add<TToolButton>("ImageIndex", pkInteger, [](TToolButton& b) { return b.ImageIndex(); },
                        [](TToolButton& b, const Variant& v) { b.SetImageIndex(static_cast<int>(v.AsInt32())); });
  return table;
}

// --- TToolBar ---

TToolBar::TToolBar(TWinControl* parent) : TWinControl(new QFrame()) {
  SetClassName("TToolBar");
  Restyle();
  if (parent) SetParent(parent);
}

void TToolBar::SetEdgeBorders(int borders) {
  edgeBorders_ = borders;
  Restyle();
}

void TToolBar::SetEdges(TEdgeStyle inner, TEdgeStyle outer) {
  edgeInner_ = inner;
  edgeOuter_ = outer;
  Restyle();
}

void TToolBar::Restyle() {
  auto* frame = static_cast<QFrame*>(Widget());
  const bool any = edgeBorders_ != 0 && (edgeInner_ != TEdgeStyle::esNone || edgeOuter_ != TEdgeStyle::esNone);
  frame->setFrameShape(any ? QFrame::Panel : QFrame::NoFrame);
  frame->setFrameShadow(edgeOuter_ == TEdgeStyle::esLowered ? QFrame::Sunken : QFrame::Raised);
}

const TPublishedProps& TToolBar::Published() const {
  static const TPublishedProps table = TPublishedProps(&TWinControl::Published())
      .Add<TToolBar>("Flat", pkBoolean, [](TToolBar& t) { return t.flat; },
                     [](TToolBar& t, const Variant& v) { t.flat = v.AsBool(); })
      .Add<TToolBar>("ButtonWidth", pkInteger, [](TToolBar& t) { return t.buttonWidth; },
                     [](TToolBar& t, const Variant& v) { t.buttonWidth = static_cast<int>(v.AsInt32()); })
      .Add<TToolBar>("List", pkBoolean, [](TToolBar& t) { return t.list; },
                     [](TToolBar& t, const Variant& v) { t.list = v.AsBool(); })
      .Add<TToolBar>("ShowCaptions", pkBoolean, [](TToolBar& t) { return t.showCaptions; },
                     [](TToolBar& t, const Variant& v) { t.showCaptions = v.AsBool(); })
      .Add<TToolBar>("ShowHint", pkBoolean, [](TToolBar& t) { return t.showHint; },
                     [](TToolBar& t, const Variant& v) { t.showHint = v.AsBool(); })
      .Add<TToolBar>("AutoSize", pkBoolean, [](TToolBar& t) { return t.autoSize; },
                     [](TToolBar& t, const Variant& v) { t.autoSize = v.AsBool(); })
      .Add<TToolBar>("EdgeBorders", pkInteger, [](TToolBar& t) { return t.EdgeBorders(); },
                     [](TToolBar& t, const Variant& v) { t.SetEdgeBorders(static_cast<int>(v.AsInt32())); })
      .Add<TToolBar>("Images", pkObjectRef, [](TToolBar& t) { return t.imagesHandle; },
                     [](TToolBar& t, const Variant& v) { t.imagesHandle = static_cast<int32_t>(v.AsInt32()); });
  return table;
}

// --- TStatusBar ---

TStatusBar::TStatusBar(TWinControl* parent) : TWinControl(new QFrame()) {
  SetClassName("TStatusBar");
  auto* layout = new QHBoxLayout(Widget());
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(2);
  layout->addStretch();
  if (parent) SetParent(parent);
}

void TStatusBar::AddPanel() {
  auto* panel = new QLabel(Widget());
  panel->setTextFormat(Qt::PlainText);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setFixedWidth(50);
  static_cast<QHBoxLayout*>(Widget()->layout())->insertWidget(PanelCount(), panel);
  panels_.push_back(panel);
}

void TStatusBar::DeleteLastPanel() {
  if (panels_.empty()) return;
  delete panels_.back();
  panels_.pop_back();
}

// --- TTabControl ---

TTabControl::TTabControl(TWinControl* parent) : TWinControl(new QWidget()) {
  SetClassName("TTabControl");
  tabs_ = new QTabBar(Widget());
  tabs_->move(0, 0);
  Widget()->setContentsMargins(0, tabs_->sizeHint().height(), 0, 0);
  // A change the user makes asks OnChanging first; a refusal puts the previous tab back.
  QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (changing_) return;
    bool allow = true;
    if (OnChanging && shownTab_ >= 0) OnChanging(*this, allow);
    if (!allow) return SetTabIndex(shownTab_);
    shownTab_ = index;
    if (OnChange) OnChange(*this);
  });
  if (parent) SetParent(parent);
}

void TTabControl::SetTabIndex(int index) {
  changing_ = true;
  tabs_->setCurrentIndex(index);
  changing_ = false;
  shownTab_ = tabs_->currentIndex();
}

// --- TLabel ---

TLabel::TLabel(TWinControl* parent) : TControl(new QLabel()) {
  SetClassName("TLabel");
  Label()->setTextFormat(Qt::PlainText);
  if (parent) SetParent(parent);
}

const TPublishedProps& TLabel::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TLabel>("Caption", pkString, [](TLabel& l) { return l.Label()->text().toStdString(); },
                   [](TLabel& l, const Variant& v) { l.Label()->setText(Q(v)); });
  return table;
}

}  // namespace mv
