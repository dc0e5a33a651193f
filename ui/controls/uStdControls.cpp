/*
 * Wraps Qt widgets as the button, status bar, tab control and label. Qt signals are turned into
 * the handlers OnClick, OnChanging and OnChange, while published tables let captions and a
 * button's modal result be read and set by name as variants. The tab control remembers the last
 * accepted tab so that it can undo a refused change.
 */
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
  // Built once, on the first call, and shared by all buttons; it extends the table of TControl.
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TButton>("Caption", pkString, [](TButton& b) { return b.Caption().toStdString(); },
                    [](TButton& b, const Variant& v) { b.SetCaption(Q(v)); })
      .Add<TButton>("ModalResult", pkInteger, [](TButton& b) { return b.ModalResult(); },
                    [](TButton& b, const Variant& v) { b.SetModalResult(static_cast<int>(v.AsInt32())); });
  return table;
}

// --- TStatusBar ---

TStatusBar::TStatusBar(TWinControl* parent) : TWinControl(new QFrame()) {
  SetClassName("TStatusBar");
  auto* layout = new QHBoxLayout(Widget());
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(2);
  // The trailing stretch keeps the panels packed to the left; AddPanel relies on it staying the
  // last item.
  layout->addStretch();
  if (parent) SetParent(parent);
}

void TStatusBar::AddPanel() {
  auto* panel = new QLabel(Widget());
  panel->setTextFormat(Qt::PlainText);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setFixedWidth(50);
  // PanelCount() is still the old count here, so with two panels the new one goes in at index 2
  // and the stretch moves to 3. Adding to panels_ first would put it behind the stretch.
  static_cast<QHBoxLayout*>(Widget()->layout())->insertWidget(PanelCount(), panel);
  panels_.push_back(panel);
}

void TStatusBar::DeleteLastPanel() {
  if (panels_.empty()) return;
  // Deleting the label also takes it out of the layout and its parent.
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
    // Qt has already switched, so TabIndex() gives the new tab here. With no tab accepted yet (-1)
    // there is nothing to go back to, and the question is skipped.
    if (OnChanging && shownTab_ >= 0) OnChanging(*this, allow);
    if (!allow) return SetTabIndex(shownTab_);
    shownTab_ = index;
    if (OnChange) OnChange(*this);
  });
  if (parent) SetParent(parent);
}

void TTabControl::SetTabIndex(int index) {
  // The flag silences the currentChanged handler, so neither OnChanging nor OnChange runs.
  changing_ = true;
  tabs_->setCurrentIndex(index);
  changing_ = false;
  // Read back rather than taken from index, because Qt ignores an index out of range.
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
