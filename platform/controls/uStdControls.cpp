/*
 * Wraps Qt push buttons, labels, a row of panels and a tab bar as controls with events and tables
 * of named properties read and written as Variant values. Each constructor attaches the control to
 * its parent last, once the widget is set up. In the tab control a user's change runs from the
 * bar's signal through OnChanging to OnChange, while code that changes tabs raises changing_ to
 * silence that signal and then reads shownTab_ back from the bar. Changes of texts, style,
 * position or tab size end in PlaceBar, which fits the bar and the margins around the client area.
 */
#include "platform/controls/uStdControls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <algorithm>

#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"

namespace mv {

namespace {

QString Q(const Variant& value) { return QString::fromStdString(value.AsString()); }

}  // namespace

// --- TButton ---

TButton::TButton(TWinControl* parent) : TControl(new QPushButton()) {
  SetClassName("TButton");
  QObject::connect(Button(), &QPushButton::clicked, this, [this] {
    if (OnClick) OnClick(*this);
    // Read after OnClick, so a handler can still set or clear the result for this very click. The
    // walk up the parents stops at the nearest form; an outer form around it is not touched.
    if (modalResult_ == 0) return;
    // The button's result is its form's: a modal show of the form ends with it.
    for (TWinControl* parent = Parent(); parent; parent = parent->Parent())
      if (auto* form = dynamic_cast<TForm*>(parent)) return form->SetModalResult(modalResult_);
  });
  if (parent) SetParent(parent);
}

const TPublishedProps& TButton::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TButton>("Caption", pkString, [](TButton& b) { return b.Caption().toStdString(); },
                    [](TButton& b, const Variant& v) { b.SetCaption(Q(v)); })
      .Add<TButton>("ModalResult", pkInteger, [](TButton& b) { return b.ModalResult(); },
                    [](TButton& b, const Variant& v) { b.SetModalResult(static_cast<int>(v.AsInt32())); })
      .Add<TButton>("Default", pkBoolean, [](TButton& b) { return b.Default(); },
                    [](TButton& b, const Variant& v) { b.SetDefault(v.AsBool()); })
      .Add<TButton>("Cancel", pkBoolean, [](TButton& b) { return b.Cancel(); },
                    [](TButton& b, const Variant& v) { b.SetCancel(v.AsBool()); });
  return table;
}

// --- TStatusBar ---

TStatusBar::TStatusBar(TWinControl* parent) : TWinControl(new QFrame()) {
  SetClassName("TStatusBar");
  auto* layout = new QHBoxLayout(Widget());
  layout->setContentsMargins(2, 1, 2, 1);
  layout->setSpacing(2);
  // The stretch stays the last item and takes the spare width, which packs the panels to the left.
  layout->addStretch();
  // As high as a line of text in a sunken panel (a line of frame each side) within the margins.
  SetBounds(0, 0, 100, Widget()->fontMetrics().height() + 4);
  if (parent) SetParent(parent);
}

void TStatusBar::AddPanel() {
  auto* panel = new QLabel(Widget());
  panel->setTextFormat(Qt::PlainText);
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setFixedWidth(50);
  // PanelCount() does not include the new panel yet, so it is the index of the stretch: with two
  // panels, inserting at 2 lands just before it. Adding to panels_ first would put the panel
  // behind the stretch.
  static_cast<QHBoxLayout*>(Widget()->layout())->insertWidget(PanelCount(), panel);
  panels_.push_back(panel);
}

void TStatusBar::DeleteLastPanel() {
  if (panels_.empty()) return;
  // Deleting the label also takes it out of the layout, so only the pointer kept here is left to
  // drop.
  delete panels_.back();
  panels_.pop_back();
}

// --- TTabControl ---

class TTabControl::TTabBar : public QTabBar {
 public:
  explicit TTabBar(TTabControl& control) : QTabBar(control.Widget()), control_(control) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QTabBar::paintEvent(event);
    if (!control_.OnDrawTab) return;
    for (int tab = 0; tab < count(); ++tab) control_.OnDrawTab(control_, tab, tabRect(tab), tab == currentIndex());
  }

 private:
  TTabControl& control_;
};

TTabControl::TTabControl(TWinControl* parent) : TWinControl(new QWidget()) {
  SetClassName("TTabControl");
  tabs_ = new TTabBar(*this);
  PlaceBar();
  // A change the user makes asks OnChanging first; a refusal puts the previous tab back.
  QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
    if (changing_) return;
    bool allow = true;
    // The bar has already switched when the signal comes, so TabIndex() answers the new tab while
    // shownTab_ still holds the one being left. It is -1 when no tab was current, and then nobody
    // is asked.
    if (OnChanging && shownTab_ >= 0) OnChanging(*this, allow);
    // SetTabIndex raises changing_, so the switch back does not ask again and OnChange does not
    // run.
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
  // Qt ignores an index outside the tabs, hence the value is read back: with three tabs and the
  // second shown, index 7 leaves shownTab_ at 1.
  shownTab_ = tabs_->currentIndex();
}

QStringList TTabControl::TabTexts() const {
  QStringList texts;
  for (int tab = 0; tab < TabCount(); ++tab) texts.append(TabText(tab));
  return texts;
}

void TTabControl::SetTabTexts(const QStringList& texts) {
  const int current = TabIndex();
  // Removing the current tab and adding the first one both change the current index; the flag
  // keeps these steps from the handlers.
  changing_ = true;
  while (tabs_->count() > 0) tabs_->removeTab(tabs_->count() - 1);
  for (const QString& text : texts) tabs_->addTab(text);
  changing_ = false;
  // With index 4 current and two new texts, the last tab, 1, is chosen. With no texts the index is
  // -1 and shownTab_ becomes -1.
  SetTabIndex(current < TabCount() ? current : TabCount() - 1);
  RefreshImages();
  PlaceBar();
}

int TTabControl::AddTab(const QString& text, int32_t objectHandle) {
  changing_ = true;
  const int tab = tabs_->addTab(text);
  changing_ = false;
  // The first tab of an empty bar becomes current by itself, so shownTab_ goes from -1 to 0 here
  // without OnChange.
  shownTab_ = tabs_->currentIndex();
  tabs_->setTabData(tab, objectHandle);
  // The handle is stored before this call, so an OnGetImageIndex handler can already look up the
  // new tab's object. PlaceBar follows because text and icon change the size hint it uses.
  RefreshImages();
  PlaceBar();
  return tab;
}

int TTabControl::IndexOfTab(const QString& text) const {
  for (int tab = 0; tab < TabCount(); ++tab)
    if (TabText(tab).compare(text, Qt::CaseInsensitive) == 0) return tab;
  return -1;
}

// Handles are kept as int. A tab may carry a plain number instead, kept as qlonglong (a detail tab
// its field's ID): that is answered as it is, never taken for the handle of an object that
// happens to be gone (or alive).
int32_t TTabControl::TabObject(int index) const {
  if (index < 0 || index >= TabCount()) return 0;
  const QVariant data = tabs_->tabData(index);
  if (data.typeId() == QMetaType::LongLong) return static_cast<int32_t>(data.toLongLong());
  const int32_t handle = data.toInt();
  return ResolveHandle(handle) ? handle : 0;
}

void TTabControl::SetTabObject(int index, int32_t objectHandle) {
  if (index >= 0 && index < TabCount()) tabs_->setTabData(index, objectHandle);
}

void TTabControl::HighlightTab(int index, bool highlight) {
  if (index < 0 || index >= TabCount()) return;
  // An invalid QColor removes the override and gives the tab its normal text colour back;
  // TabHighlighted tests for that.
  tabs_->setTabTextColor(index, highlight ? tabs_->palette().color(QPalette::Highlight) : QColor());
}

bool TTabControl::TabHighlighted(int index) const {
  return index >= 0 && index < TabCount() && tabs_->tabTextColor(index).isValid() &&
         tabs_->tabTextColor(index) == tabs_->palette().color(QPalette::Highlight);
}

void TTabControl::SetStyle(TTabStyle style) {
  style_ = style;
  tabs_->setDrawBase(style == TTabStyle::tsTabs);
  tabs_->setDocumentMode(style == TTabStyle::tsFlatButtons);
  PlaceBar();
}

void TTabControl::SetTabPosition(TTabPosition position) {
  position_ = position;
  // Indexed by the ordinal of TTabPosition, so both lists must keep the same order: tpRight is 3
  // and picks RoundedEast.
  static constexpr QTabBar::Shape kShapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest,
                                               QTabBar::RoundedEast};
  tabs_->setShape(kShapes[static_cast<int>(position)]);
  PlaceBar();
}

void TTabControl::SetMultiLine(bool multiLine) {
  // Qt's tab bar has one row: tabs that do not fit scroll instead of wrapping.
  multiLine_ = multiLine;
  tabs_->setUsesScrollButtons(!multiLine);
}

void TTabControl::SetTabSize(int width, int height) {
  tabWidth_ = width;
  tabHeight_ = height;
  // A size of 0 adds no rule: (80, 0) gives "QTabBar::tab {width: 80px;}", and (0, 0) clears the
  // sheet, so the texts decide again.
  QString sheet;
  if (width > 0) sheet += QString("width: %1px;").arg(width);
  if (height > 0) sheet += QString("height: %1px;").arg(height);
  tabs_->setStyleSheet(sheet.isEmpty() ? QString() : "QTabBar::tab {" + sheet + "}");
  PlaceBar();
}

void TTabControl::SetImages(ComPtr<IImageList> images) {
  images_ = std::move(images);
  RefreshImages();
}

void TTabControl::RefreshImages() {
  for (int tab = 0; tab < TabCount(); ++tab) {
    int image = tab;
    if (OnGetImageIndex) OnGetImageIndex(*this, tab, image);
    const QImage picture = images_ ? images_->Picture(image) : QImage();
    tabs_->setTabIcon(tab, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
  }
}

void TTabControl::PlaceBar() {
  // The bar is no layout item; it is put by hand into the margin reserved for it. In a widget 300
  // wide, a hint 60 wide at tpRight gives a right margin of 60 and a bar from x 240.
  const QSize hint = tabs_->sizeHint();
  const QRect all = Widget()->rect();
  switch (position_) {
    case TTabPosition::tpTop:
      Widget()->setContentsMargins(0, hint.height(), 0, 0);
      tabs_->setGeometry(0, 0, all.width(), hint.height());
      break;
    case TTabPosition::tpBottom:
      Widget()->setContentsMargins(0, 0, 0, hint.height());
      tabs_->setGeometry(0, all.height() - hint.height(), all.width(), hint.height());
      break;
    case TTabPosition::tpLeft:
      Widget()->setContentsMargins(hint.width(), 0, 0, 0);
      tabs_->setGeometry(0, 0, hint.width(), all.height());
      break;
    case TTabPosition::tpRight:
      Widget()->setContentsMargins(0, 0, hint.width(), 0);
      tabs_->setGeometry(all.width() - hint.width(), 0, hint.width(), all.height());
      break;
  }
}

void TTabControl::PlaceUnaligned() { PlaceBar(); }

const TPublishedProps& TTabControl::Published() const {
  // Ordinals from outside are forced into range before the cast: a Style of 7 is clamped to 2, a
  // TabPosition of 5 is masked to 1, so kShapes is never read past its end. TabHeight and TabWidth
  // each pass the other's present value on, because SetTabSize sets both.
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TTabControl>("MultiLine", pkBoolean, [](TTabControl& t) { return t.MultiLine(); },
                        [](TTabControl& t, const Variant& v) { t.SetMultiLine(v.AsBool()); })
      .Add<TTabControl>("MultiSelect", pkBoolean, [](TTabControl& t) { return t.MultiSelect(); },
                        [](TTabControl& t, const Variant& v) { t.SetMultiSelect(v.AsBool()); })
      .Add<TTabControl>("Style", pkInteger, [](TTabControl& t) { return static_cast<int32_t>(t.Style()); },
                        [](TTabControl& t, const Variant& v) { t.SetStyle(static_cast<TTabStyle>(std::clamp(v.AsInt32(), 0, 2))); })
      .Add<TTabControl>("TabPosition", pkInteger, [](TTabControl& t) { return static_cast<int32_t>(t.TabPosition()); },
                        [](TTabControl& t, const Variant& v) { t.SetTabPosition(static_cast<TTabPosition>(v.AsInt32() & 3)); })
      .Add<TTabControl>("TabHeight", pkInteger, [](TTabControl& t) { return t.TabHeight(); },
                        [](TTabControl& t, const Variant& v) { t.SetTabSize(t.TabWidth(), v.AsInt32()); })
      .Add<TTabControl>("TabWidth", pkInteger, [](TTabControl& t) { return t.TabWidth(); },
                        [](TTabControl& t, const Variant& v) { t.SetTabSize(v.AsInt32(), t.TabHeight()); })
      .Add<TTabControl>("TabIndex", pkInteger, [](TTabControl& t) { return t.TabIndex(); },
                        [](TTabControl& t, const Variant& v) { t.SetTabIndex(v.AsInt32()); })
      .Add<TTabControl>("Tabs", pkString, [](TTabControl& t) { return t.TabTexts().join('\n').toStdString(); },
                        [](TTabControl& t, const Variant& v) {
                          // Empty lines make no tabs: "A\n\nB" gives two, and an empty string
                          // removes them all.
                          t.SetTabTexts(QString::fromStdString(v.AsString()).split('\n', Qt::SkipEmptyParts));
                        })
      .Add<TTabControl>("Images", pkObjectRef,
                        [](TTabControl& t) {
                          // Only a TImageList has a handle to publish; another kind of list, or
                          // none, reads as 0.
                          auto* list = dynamic_cast<TImageList*>(t.Images());
                          return list ? list->ObjectHandle() : 0;
                        },
                        [](TTabControl& t, const Variant& v) {
                          t.SetImages(ObjectOfHandle<TImageList>(v.IsNullOrEmpty() ? 0 : v.AsInt64(), "TImageList"));
                        });
  return table;
}

// --- TLabel ---

TLabel::TLabel(TWinControl* parent) : TControl(new QLabel()) {
  SetClassName("TLabel");
  // Without this QLabel guesses the format, and a caption that looks like HTML would be shown as
  // markup.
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
