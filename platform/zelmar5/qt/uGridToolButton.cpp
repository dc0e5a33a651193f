/*
 * Turns one click into the action of the button's kind: raising save events, committing or
 * cancelling the linked sets, switching a grid mode, or popping up a menu. A click runs OnClick
 * and then Act inside Guarded, which catches what they raise; menu items run later, after the
 * click has returned, and so get a Guarded of their own. The grid, the sets and the columns in the
 * menu are kept as object handles and resolved at each use, so one that has been destroyed reads
 * as null. Check kinds take their state from the grid through SyncWithGrid.
 */
#include "platform/zelmar5/qt/uGridToolButton.h"

#include <QMessageBox>
#include <algorithm>

#include "platform/zelmar5/qt/uCoolGrid.h"

namespace mv {

namespace {

const char* CaptionOf(TGridToolKind kind) {
  switch (kind) {
    case TGridToolKind::Save: return "Сохранить";
    case TGridToolKind::Apply: return "Принять";
    case TGridToolKind::Cancel: return "Отменить";
    case TGridToolKind::EmergencySave: return "Аварийное сохранение";
    case TGridToolKind::EmergencyLoad: return "Аварийная загрузка";
    case TGridToolKind::Updates: return "Изменения";
    case TGridToolKind::Bookmarks: return "Закладки";
    case TGridToolKind::Rotation: return "Вид";
    case TGridToolKind::Columns: return "Столбцы";
    case TGridToolKind::Editing: return "Правка";
  }
  // Reached for a number outside the enum, which the published ToolKind property can pass in
  // through its cast.
  return "";
}

// The tool tip a button of the kind shows until its owner gives it another.
QString HintOf(TGridToolKind kind) {
  switch (kind) {
    case TGridToolKind::Save: return QString::fromUtf8("Сохранить изменения (Ctrl+S)");
    case TGridToolKind::Apply: return QString::fromUtf8("Принять изменения");
    case TGridToolKind::Cancel: return QString::fromUtf8("Отменить изменения");
    case TGridToolKind::EmergencySave: return QString::fromUtf8("Сохранить изменения в файл");
    case TGridToolKind::EmergencyLoad: return QString::fromUtf8("Загрузить изменения из файла");
    case TGridToolKind::Updates: return QString::fromUtf8("Принять или отменить изменения");
    case TGridToolKind::Bookmarks: return QString::fromUtf8("Закладки записей");
    case TGridToolKind::Rotation: return QString::fromUtf8("Текущая запись столбцом");
    case TGridToolKind::Columns: return QString::fromUtf8("Показать или скрыть столбцы");
    case TGridToolKind::Editing: return QString::fromUtf8("Разрешить правку");
  }
  return {};
}

// These kinds stay down or up and mirror a mode of the grid; the others are plain push buttons.
bool IsCheckKind(TGridToolKind kind) { return kind == TGridToolKind::Rotation || kind == TGridToolKind::Editing; }

// A column as its menu item names it: its title, else its field.
QString ColumnCaption(const TCoolGridColumn& column) {
  const std::string& caption = column.description.caption.empty() ? column.FieldName() : column.description.caption;
  return QString::fromStdString(caption);
}

}  // namespace

TGridToolButton::TGridToolButton(TWinControl* parent) : TControl(new QToolButton()) {
  SetClassName("TGridToolButton");
  Button()->setToolButtonStyle(Qt::ToolButtonTextOnly);
  SetToolKind(TGridToolKind::Save);
  // Qt emits clicked after a checkable button has toggled, so Act finds the new state in
  // isChecked(). If OnClick raises, Act does not run.
  QObject::connect(Button(), &QToolButton::clicked, this, [this] {
    Guarded([this] {
      Fire(OnClick);
      Act();
    });
  });
  if (parent) SetParent(parent);
}

TCoolGrid* TGridToolButton::Grid() const { return ResolveHandleAs<TCoolGrid>(gridHandle_); }

void TGridToolButton::SetGrid(TCoolGrid* grid) {
  gridHandle_ = grid ? grid->ObjectHandle() : 0;
  SyncWithGrid();
}

void TGridToolButton::SetImageIndex(int index) {
  imageIndex_ = index;
  RefreshImage();
}

void TGridToolButton::RefreshImage() {
  // An unbound button falls back to the grid it is placed in, and without any picture it shows its
  // text alone.
  TCoolGrid* grid = Grid() ? Grid() : dynamic_cast<TCoolGrid*>(Parent());
  IImageList* images = grid ? grid->GetButtonImages() : nullptr;
  const QImage picture = images ? images->Picture(imageIndex_) : QImage();
  Button()->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
  Button()->setToolButtonStyle(picture.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
}

void TGridToolButton::SetToolKind(TGridToolKind kind) {
  // Must run before kind_ changes, as it compares with the old kind's default. Going from Save to
  // Apply replaces "Сохранить изменения (Ctrl+S)", while a hint the owner wrote matches no default
  // and stays.
  if (Hint().isEmpty() || Hint() == HintOf(kind_)) SetHint(HintOf(kind));
  kind_ = kind;
  Button()->setCheckable(IsCheckKind(kind));
  // Called with the unchanged flag to rebuild the text: the new caption, with the mark kept if it
  // was lit.
  SetUpdatesPending(pending_);
  SyncWithGrid();
}

void TGridToolButton::SyncWithGrid() {
  TCoolGrid* grid = Grid();
  if (!grid) return;
  // setChecked does not emit clicked, so following the grid does not run Act again.
  if (kind_ == TGridToolKind::Rotation) Button()->setChecked(grid->GetSingleRecordView());
  if (kind_ == TGridToolKind::Editing) Button()->setChecked(!grid->GetReadOnly());
}

void TGridToolButton::SetUpdatesPending(bool pending) {
  pending_ = pending;
  // The lit mark tells the user there is something to save.
  Button()->setText(QString(pending ? "● " : "") + CaptionOf(kind_));
}

// A null set still takes a slot with handle 0, so the indexes of the sets after it hold and
// SetDataSet can fill it later.
void TGridToolButton::AddDataSet(TStaticSet* set) { sets_.push_back(set ? set->ObjectHandle() : 0); }

void TGridToolButton::SetDataSet(int index, TStaticSet* set) {
  if (index >= 0 && index < DataSetCount()) sets_[index] = set ? set->ObjectHandle() : 0;
}

TStaticSet* TGridToolButton::DataSet(int index) const {
  return index >= 0 && index < DataSetCount() ? ResolveHandleAs<TStaticSet>(sets_[index]) : nullptr;
}

void TGridToolButton::ApplyUpdates() {
  Fire(BeforeApply);
  // Sets are committed in the order they were added. If one raises, the sets after it are not
  // reached and AfterApply does not fire; the error goes on to Guarded.
  for (int i = 0; i < DataSetCount(); ++i)
    if (TStaticSet* set = DataSet(i)) set->CommitUpdates();
  Fire(AfterApply);
}

void TGridToolButton::CancelUpdates() {
  Fire(BeforeCancel);
  for (int i = 0; i < DataSetCount(); ++i)
    if (TStaticSet* set = DataSet(i)) set->CancelUpdates();
  Fire(AfterCancel);
}

// Rebuilds the menu for each showing, so its items reflect the grid as it is now. popup() returns
// at once, so an item's action must not keep the grid reference passed to `fill` but resolve
// Grid() again when it runs.
void TGridToolButton::PopupMenu(const std::function<void(TCoolGrid&)>& fill) {
  TCoolGrid* grid = Grid();
  if (!grid) return;
  menu_.clear();
  fill(*grid);
  menu_.popup(Button()->mapToGlobal(QPoint(0, Button()->height())));
}

// Keeps exceptions from leaving a Qt signal handler, where nothing above would handle them. Only
// those derived from std::exception are caught.
void TGridToolButton::Guarded(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    if (OnError) return OnError(*this, e.what());
    auto* box = new QMessageBox(QMessageBox::Warning, Widget()->window()->windowTitle(), QString::fromStdString(e.what()),
                                QMessageBox::Ok, Widget());
    // Plain text shows any markup in a message as written. The box does not block and deletes
    // itself once closed.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
  }
}

void TGridToolButton::AddMenuItem(QAction* item, std::function<void()> run) {
  QObject::connect(item, &QAction::triggered, this, [this, run = std::move(run)] { Guarded(run); });
}

void TGridToolButton::FillBookmarks(TCoolGrid& grid) {
  TStaticSet* set = grid.GetActiveDataSet();
  // Bookmarks belong to one set. Another set, or none, empties the list, which is also why `set`
  // is not null in the loop below.
  if (!set || set->ObjectHandle() != bookmarkSet_) bookmarks_.clear();
  bookmarkSet_ = set ? set->ObjectHandle() : 0;
  QAction* put = menu_.addAction(QString::fromUtf8("Поставить закладку"));
  put->setEnabled(set && set->Active() && !set->IsEmpty());
  AddMenuItem(put, [this] {
    TStaticSet* current = Grid() ? Grid()->GetActiveDataSet() : nullptr;
    // The grid may have switched sets since the menu was filled; a bookmark of the new set must
    // not join the old set's list.
    if (!current || current->ObjectHandle() != bookmarkSet_) return;
    const TBookmark mark = current->GetBookmark();
    // Marking the same record twice adds no second entry.
    if (std::find(bookmarks_.begin(), bookmarks_.end(), mark) == bookmarks_.end()) bookmarks_.push_back(mark);
  });
  if (!bookmarks_.empty()) menu_.addSeparator();
  for (size_t i = 0; i < bookmarks_.size(); ++i) {
    const TBookmark mark = bookmarks_[i];
    // Numbers are positions in the list, so after the bookmarks are deleted they start again from
    // 1.
    QAction* go = menu_.addAction(QString::fromUtf8("Закладка %1").arg(i + 1));
    go->setEnabled(set->Active() && set->BookmarkValid(mark));
    AddMenuItem(go, [this, mark] {
      TStaticSet* current = Grid() ? Grid()->GetActiveDataSet() : nullptr;
      if (!current || current->ObjectHandle() != bookmarkSet_) return;
      // Comes before the jump: if it raises, the grid stays on its record and Guarded reports the
      // error.
      current->CheckBrowseMode();
      current->GotoBookmark(mark);
    });
  }
  if (bookmarks_.empty()) return;
  menu_.addSeparator();
  AddMenuItem(menu_.addAction(QString::fromUtf8("Удалить закладки")), [this] { bookmarks_.clear(); });
}

void TGridToolButton::FillColumns(TCoolGrid& grid) {
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    QAction* item = menu_.addAction(ColumnCaption(column));
    item->setCheckable(true);
    item->setChecked(column.Visible());
    // The item keeps the handle because the column may be gone by the time it is chosen.
    const int32_t handle = column.ObjectHandle();
    AddMenuItem(item, [this, handle] {
      auto* chosen = ResolveHandleAs<TCoolGridColumn>(handle);
      if (!chosen || !Grid()) return;
      // Decides by the column's state at the moment of choosing, not by the tick drawn when the
      // menu was filled.
      if (chosen->Visible())
        IncludeOrdinal(chosen->description.options, ColumnOption::Hidden);
      else
        ExcludeOrdinal(chosen->description.options, ColumnOption::Hidden);
      // The options were written directly into the description, so the columns have to be told of
      // the change.
      Grid()->GetActiveColumns().Changed();
    });
  }
}

void TGridToolButton::Act() {
  switch (kind_) {
    // AfterSave hears of both outcomes. When OnSave raises, AfterSave gets true and the exception
    // goes on to Guarded; when it returns, or no handler is set, AfterSave gets false. If
    // BeforeSave raises, neither of the two runs.
    case TGridToolKind::Save: {
      Fire(BeforeSave);
      bool failed = false;
      try {
        if (OnSave) OnSave(*this);
      } catch (...) {
        failed = true;
        if (AfterSave) AfterSave(*this, true);
        throw;
      }
      if (AfterSave) AfterSave(*this, failed);
      return;
    }
    case TGridToolKind::Apply: return ApplyUpdates();
    case TGridToolKind::Cancel: return CancelUpdates();
    case TGridToolKind::EmergencySave: return Fire(EmergencySave);
    case TGridToolKind::EmergencyLoad: return Fire(EmergencyLoad);
    case TGridToolKind::Updates:
      // The items do not use the grid, yet PopupMenu shows nothing unless one is bound.
      return PopupMenu([this](TCoolGrid&) {
        AddMenuItem(menu_.addAction(QString::fromUtf8("Принять изменения")), [this] { ApplyUpdates(); });
        AddMenuItem(menu_.addAction(QString::fromUtf8("Отменить изменения")), [this] { CancelUpdates(); });
      });
    case TGridToolKind::Bookmarks: return PopupMenu([this](TCoolGrid& grid) { FillBookmarks(grid); });
    case TGridToolKind::Columns: return PopupMenu([this](TCoolGrid& grid) { FillColumns(grid); });
    case TGridToolKind::Rotation:
      if (TCoolGrid* grid = Grid()) grid->SetSingleRecordView(Button()->isChecked());
      // Reads the mode back, so the button shows what the grid has taken rather than what was
      // clicked.
      return SyncWithGrid();
    case TGridToolKind::Editing:
      // Down means editing is allowed, the opposite of the grid's read-only flag.
      if (TCoolGrid* grid = Grid()) grid->SetReadOnly(!Button()->isChecked());
      return SyncWithGrid();
  }
}

const TPublishedProps& TGridToolButton::Published() const {
  static const TPublishedProps table = TPublishedProps(&TControl::Published())
      .Add<TGridToolButton>("ToolKind", pkInteger, [](TGridToolButton& b) { return static_cast<int32_t>(b.ToolKind()); },
                            [](TGridToolButton& b, const Variant& v) { b.SetToolKind(static_cast<TGridToolKind>(v.AsInt32())); });
  return table;
}

}  // namespace mv
