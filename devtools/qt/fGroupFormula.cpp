/*
 * Shows a formula as a tree of conditions and values, with a label or edit for each visible part,
 * and turns the edited tree back into text. The tree in manager_ holds the data; controls_ maps an
 * item's address to its widgets. Commands that change the tree's structure must call Rebuild
 * afterwards, because the widgets' handlers hold pointers to items. Typing changes only an item's
 * text and goes through Relayout, which moves the existing widgets and so keeps the edit that has
 * the focus.
 */
#include "devtools/qt/fGroupFormula.h"

#include <QAction>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace mv::devtools {

namespace {

constexpr const char* kFontName = "Courier New";
// The labels' colour, (red 2, green 2, blue 185).
const QColor kLabelColour(2, 2, 185);
// What the mouse is over: an edit's text and a hovered item's keywords; the keyword itself
// darker, and the item's parentheses.
const QColor kHoverColour(0, 100, 210);
const QColor kHoveredKeywordColour(183, 0, 0);
const QColor kHoveredParenColour(Qt::red);
const QColor kEditTextColour(Qt::black);
// The keyword tags are one above the matching TIFStruct::Part: IfTag 1 gives part 0 and ElseTag 3
// gives part 2. MakeLabel relies on this when it casts tag - 1.
enum LabelTag { IfTag = 1, ThenTag = 2, ElseTag = 3, OpenTag = 5, CloseTag = 6 };

bool IsKeyword(int tag) { return tag == IfTag || tag == ThenTag || tag == ElseTag; }

QFont CellFont() {
  QFont font(kFontName);
  // Derived from the line height, so that the text fits the kLineHeight boxes made by Place.
  font.setPixelSize(kLineHeight - 1);
  return font;
}

// A value without text may have no width of its own; it still gets one character's width, so that
// it can be seen and clicked.
void Place(QWidget& control, const TCellRect& rect) {
  control.setGeometry(rect.left, rect.top, std::max(rect.width, kCharWidth), kLineHeight);
}

// Gives the control's text (`role`) that colour, bold or not.
void SetLook(QWidget& control, QPalette::ColorRole role, const QColor& colour, bool bold) {
  // Starts from the control's present palette and font, so other settings, such as an edit's
  // background, survive a change of look.
  QPalette palette = control.palette();
  palette.setColor(role, colour);
  control.setPalette(palette);
  QFont font = control.font();
  font.setBold(bold);
  control.setFont(font);
}

// An empty string counts as blank too, since the search finds nothing in it.
bool IsBlankText(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

// A control of the tree that reports the mouse entering and leaving it.
template <class Control>
class TLeaveEnter : public Control {
 public:
  using Control::Control;
  std::function<void()> onEnter;
  std::function<void()> onLeave;

 protected:
  void enterEvent(QEnterEvent* event) override {
    Control::enterEvent(event);
    if (onEnter) onEnter();
  }
  void leaveEvent(QEvent* event) override {
    Control::leaveEvent(event);
    if (onLeave) onLeave();
  }
};

// A label that also reports a click (a keyword's menu) and a context click (the item's menu).
class TLeaveEnterLabel : public TLeaveEnter<QLabel> {
 public:
  using TLeaveEnter::TLeaveEnter;
  std::function<void(const QPoint&)> onClick;
  std::function<void(const QPoint&)> onContext;

 protected:
  // Passes global coordinates, which is what QMenu::exec expects. The handlers may rebuild the
  // tree, so this label can already be marked for deletion when they return.
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onClick) onClick(event->globalPosition().toPoint());
    if (event->button() == Qt::RightButton && onContext) onContext(event->globalPosition().toPoint());
  }
};

// A single-line edit that reports the mouse entering and leaving it.
using TLeaveEnterEdit = TLeaveEnter<QLineEdit>;

}  // namespace

TfGroupFormula::TfGroupFormula(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Редактор формул условной группировки");
  resize(640, 400);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  toolBar_ = new QToolBar(this);
  toolBar_->addAction("Очистить", this, [this] { tbbtClearClick(); });
  toolBar_->addAction("Добавить условие", this, [this] { tbbtIFAddClick(); });
  toolBar_->addAction("Добавить значение", this, [this] { tbbtValueAddClick(); });
  toolBar_->addAction("Принять", this, &QDialog::accept);
  toolBar_->addAction("Отмена", this, &QDialog::reject);
  layout->addWidget(toolBar_);
  // Parent of the tree's controls; the rectangles of the layout are relative to it.
  surface_ = new QWidget(this);
  layout->addWidget(surface_, 1);
}

TfGroupFormula::~TfGroupFormula() = default;

// A text that cannot be parsed leaves the widgets as they are. ShowFormula handles that case by
// clearing the tree and rebuilding.
bool TfGroupFormula::SetFormulaText(const std::string& text) {
  if (!manager_.ParseFormula(text)) return false;
  Rebuild();
  return true;
}

std::string TfGroupFormula::GetFormulaText() {
  // Controls of discarded items go before the items themselves.
  Rebuild();
  return manager_.BuildFormula();
}

void TfGroupFormula::ShowFormula(const std::string& text) {
  // An empty text ends here without touching the tree. Otherwise SetFormulaText both tests the
  // text and loads it.
  if (text.empty() || SetFormulaText(text)) return;
  QMessageBox::information(this, windowTitle(), "Не удалось визуализировать текущую формулу");
  manager_.Clear();
  Rebuild();
}

void TfGroupFormula::tbbtClearClick() {
  manager_.Clear();
  Rebuild();
}

void TfGroupFormula::tbbtIFAddClick() {
  manager_.Append(TIFStruct::MakeCondition());
  Rebuild();
}

void TfGroupFormula::tbbtValueAddClick() {
  // The reference to the appended item is the key to its edit, which exists only once Rebuild has
  // run; hence the focus is set last.
  TIFStruct& value = manager_.Append(TIFStruct::MakeValue({}));
  Rebuild();
  if (QLineEdit* edit = EditOf(value)) edit->setFocus();
}

void TfGroupFormula::AddToPart(TIFStruct& condition, TIFStruct::Part part, bool isCondition) {
  TIFStruct& added = condition.Append(part, isCondition ? TIFStruct::MakeCondition() : TIFStruct::MakeValue({}));
  Rebuild();
  // A new condition has labels but no edit, so EditOf answers null and the focus stays where it
  // is.
  if (QLineEdit* edit = EditOf(added)) edit->setFocus();
}

// The item must not be used after manager_.Delete. Rebuild then drops the widgets whose handlers
// still point to it.
void TfGroupFormula::DeleteItem(const TIFStruct& item) {
  manager_.Delete(item);
  Rebuild();
}

void TfGroupFormula::MoveItem(const TIFStruct& item, int step) {
  manager_.Move(item, step);
  Rebuild();
}

QLineEdit* TfGroupFormula::EditOf(const TIFStruct& item) const {
  auto found = controls_.find(&item);
  return found == controls_.end() ? nullptr : found->second.edit;
}

QLabel* TfGroupFormula::LabelOf(const TIFStruct& item, int tag) const {
  auto found = controls_.find(&item);
  if (found == controls_.end()) return nullptr;
  auto label = found->second.labels.find(tag);
  return label == found->second.labels.end() ? nullptr : label->second;
}

void TfGroupFormula::Rebuild() {
  // Reads only the stored widgets, never the item keys, because after a deletion those may point
  // to items that are gone. The widgets go by deleteLater, since this can be reached from a
  // handler of one of them, such as a label's mouse press.
  for (auto& [item, controls] : controls_) {
    if (controls.edit) controls.edit->deleteLater();
    for (auto& [tag, label] : controls.labels) label->deleteLater();
  }
  controls_.clear();
  manager_.Layout();
  // Visits an item, then the pieces of its parts 0, 1 and 2, to any depth. It is a std::function
  // captured by reference so that it can call itself.
  std::function<void(TIFStruct&)> make = [&](TIFStruct& item) {
    MakeControls(item);
    if (!item.IsCondition()) return;
    for (int part = 0; part < 3; ++part)
      for (const auto& piece : item.Pieces(static_cast<TIFStruct::Part>(part))) make(*piece);
  };
  for (const auto& item : manager_.Items()) make(*item);
}

// Recomputes the rectangles and moves the existing widgets. Unlike Rebuild it reads the items
// through the map's keys, so it may be called only while the tree still has the same items.
void TfGroupFormula::Relayout() {
  manager_.Layout();
  for (auto& [item, controls] : controls_) {
    if (controls.edit) Place(*controls.edit, item->valueRect);
    for (auto& [tag, label] : controls.labels) {
      const TCellRect* rect = tag == IfTag     ? &item->ifLabel
                              : tag == ThenTag ? &item->thenLabel
                              : tag == ElseTag ? &item->elseLabel
                              : tag == OpenTag ? &item->openLabel
                                               : &item->closeLabel;
      Place(*label, *rect);
    }
  }
}

QLabel* TfGroupFormula::MakeLabel(TIFStruct& item, int tag, const char* text) {
  auto* label = new TLeaveEnterLabel(text, surface_);
  label->setFont(CellFont());
  SetLook(*label, QPalette::WindowText, kLabelColour, false);
  const TIFStruct* target = &item;
  label->onContext = [this, target](const QPoint& at) { ShowItemMenu(*target, at); };
  if (IsKeyword(tag)) {
    label->onEnter = [this, target, tag] { HighlightCondition(*target, tag); };
    label->onLeave = [this, target] { ResetLook(*target); };
    // The keyword decides where an addition goes: a click on THEN, tag 2, adds to part 1.
    const auto part = static_cast<TIFStruct::Part>(tag - 1);
    label->onClick = [this, &item, part](const QPoint& at) {
      // Ends the typing first: a value left empty goes before the tree changes.
      setFocus();
      QMenu menu;
      QAction* condition = menu.addAction("IF-THEN-ELSE");
      menu.addAction("Value");
      if (QAction* chosen = menu.exec(at)) AddToPart(item, part, chosen == condition);
    };
  }
  controls_[&item].labels[tag] = label;
  // A child widget created after its parent is already visible stays hidden until shown.
  label->show();
  return label;
}

void TfGroupFormula::MakeControls(TIFStruct& item) {
  if (item.IsCondition()) {
    Place(*MakeLabel(item, IfTag, "IF"), item.ifLabel);
    Place(*MakeLabel(item, OpenTag, "("), item.openLabel);
    Place(*MakeLabel(item, CloseTag, ")"), item.closeLabel);
    Place(*MakeLabel(item, ThenTag, "THEN"), item.thenLabel);
    Place(*MakeLabel(item, ElseTag, "ELSE"), item.elseLabel);
    return;
  }
  auto* edit = new TLeaveEnterEdit(QString::fromStdString(item.Text()), surface_);
  edit->setFont(CellFont());
  edit->setFrame(false);
  edit->setCursor(Qt::IBeamCursor);
  QPalette palette = edit->palette();
  // Has to be set before SetLook, which copies the edit's palette and changes just the text
  // colour.
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  edit->setPalette(palette);
  SetLook(*edit, QPalette::Text, kEditTextColour, false);
  edit->setContextMenuPolicy(Qt::CustomContextMenu);
  TIFStruct* target = &item;
  edit->onEnter = [edit] { SetLook(*edit, QPalette::Text, kHoverColour, false); };
  edit->onLeave = [this, target] { ResetLook(*target); };
  // The item gets the text first, because Relayout measures from the items. Relayout also sets
  // this edit's own width, so the wider size must come after it: "abc" ends at four times
  // kCharWidth. textEdited reports the user's typing, not text set by code.
  connect(edit, &QLineEdit::textEdited, this, [this, target, edit](const QString& text) {
    target->SetText(text.toStdString());
    Relayout();
    // While typing, the box grows one character ahead of the text.
    edit->resize(kCharWidth * static_cast<int>(target->Text().size()) + kCharWidth, kLineHeight);
  });
  // Qt sends editingFinished on Enter as well as on loss of focus, so ValueLeft can be called more
  // than once for one edit.
  connect(edit, &QLineEdit::editingFinished, this, [this, target] { ValueLeft(*target); });
  // The position arrives in the edit's own coordinates and is mapped to the screen for the menu.
  // An empty value opens no menu.
  connect(edit, &QWidget::customContextMenuRequested, this, [this, target, edit](const QPoint& at) {
    if (!target->Text().empty()) ShowItemMenu(*target, edit->mapToGlobal(at));
  });
  controls_[&item].edit = edit;
  Place(*edit, item.valueRect);
  edit->show();
}

void TfGroupFormula::ValueLeft(TIFStruct& item) {
  // A value holding only spaces and tabs is treated like an empty one and removed.
  if (!IsBlankText(item.Text())) return;
  // Removed after the focus change has finished, not from inside the edit's own signal.
  const TIFStruct* target = &item;
  QMetaObject::invokeMethod(
      this,
      [this, target] {
        // Only an item still in the tree has controls; one removed meanwhile is left alone.
        if (controls_.count(target)) DeleteItem(*target);
      },
      Qt::QueuedConnection);
}

// With the mouse over IF, that label turns bold in the dark red, THEN and ELSE take the hover
// blue, and both parentheses turn bold red.
void TfGroupFormula::HighlightCondition(const TIFStruct& item, int hoveredTag) {
  auto found = controls_.find(&item);
  if (found == controls_.end()) return;
  for (auto& [tag, label] : found->second.labels) {
    if (tag == hoveredTag)
      SetLook(*label, QPalette::WindowText, kHoveredKeywordColour, true);
    else if (IsKeyword(tag))
      SetLook(*label, QPalette::WindowText, kHoverColour, false);
    else
      SetLook(*label, QPalette::WindowText, kHoveredParenColour, true);
  }
}

void TfGroupFormula::ResetLook(const TIFStruct& item) {
  auto found = controls_.find(&item);
  // An item without controls has nothing to reset, which covers a late call for one already taken
  // out of the map.
  if (found == controls_.end()) return;
  if (found->second.edit) SetLook(*found->second.edit, QPalette::Text, kEditTextColour, false);
  for (auto& [tag, label] : found->second.labels) SetLook(*label, QPalette::WindowText, kLabelColour, false);
}

void TfGroupFormula::ShowItemMenu(const TIFStruct& item, const QPoint& at) {
  // The menu takes the mouse away: the item would keep the look of the hover.
  ResetLook(item);
  QMenu menu;
  QAction* remove = nullptr;
  // A value can be deleted whatever its text; a condition only if HasEmptyValue answers false.
  // Otherwise `remove` stays null.
  if (!item.IsCondition() || !item.HasEmptyValue()) remove = menu.addAction("Delete");
  QAction* earlier = menu.addAction("<<<");
  QAction* later = menu.addAction(">>>");
  QAction* chosen = menu.exec(at);
  // Must come before the comparisons: with the menu dismissed and no Delete entry both pointers
  // are null, and the item would be deleted.
  if (!chosen) return;
  if (chosen == remove) DeleteItem(item);
  else if (chosen == earlier) MoveItem(item, -1);
  else if (chosen == later) MoveItem(item, +1);
}

}  // namespace mv::devtools
