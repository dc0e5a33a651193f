#pragma once
// TCoolGrid: the grid that shows a dataset (through a TDataSource) and edits it in place.
//
// The grid is a Qt table view over a model that reads the set's visible records
// (TStaticSet::ViewRecords) at paint time: no row is ever copied, so attaching a set of a
// million rows costs what one screen of cells costs. The set's current record and the grid's
// current row follow each other both ways; leaving a row posts its pending edit.
//
// Columns are descriptions (TGridColumn, uGridColumnItf.h) kept in the grid's column collection,
// which answers IGridColumns, so that a layer's customizer fills them (CustomizeGrid) the same way
// it fills any column list. A column is as wide as its title and its values need (the values of
// the rows about the visible ones and the footer's total, up to 400 pixels), never narrower than
// the width it was given;
// a width the user drags becomes the column's given width. A column with option ordinal 7 (0x80) is hidden; ordinal 0 (0x01)
// allows editing; ordinal 3 (8) lets the title be selected; ordinal 9 (0x200) keeps the column out
// of copied records. A column's handlers (display text, ticks, pick, hint) act on its field.
//
// The in-place editor follows the column's edit style: a pick list (drop-down), a check box, an
// ellipsis button (the grid's OnEditButtonClick, else the text-entry dialog "Редактирование: "
// for long texts), a drop-down calendar for dates, an up-down box for integers, a line otherwise.
// A value the field refuses is reported through OnEditError and the cell keeps its old value, its
// editor staying open with the typed text; an edit of the current record's cell that
// OnCellEditRefusal refuses is reported too (no editor opens). A number may be typed with the
// blanks that group its digits.
//
// Grid option bits (GetOptions/SetOptions): 23 the footer of column totals, 26 the grouping mode
// (kept for the grouping helper), 28 the columns' fixed rows (totals rows) under the rows.
// A node column shows each record's place in a tree (indented by level, with the sign of a
// collapsed or expanded node that a click turns); in plane view it shows the records flat. An
// editable node column (option ordinal 0) also takes the tree's keys on its cells: "+" and
// Right expand a collapsed node, "-" and Left collapse an expanded one (Right and Left move
// between cells otherwise). A node column never opens an editor: its field holds node words.
// Ctrl+C copies the marked records (else the current one) as lines of tab-separated texts of
// the visible columns; Ctrl+V pastes such lines as new records (PasteRecords).
//
// Notification codes sent to OnNotify: 0 the selected column is let go, 1 a column is selected (a title click), 7 the marked records
// changed, 11 a column moved, 12 a column resized, 18 the modify status changed (an edit began),
// 19 a column was fixed or unfixed, 24 and 25 around pasted records, 32 the column filter changed.
//
// Texts from data and metadata (cells, titles, hints) always show as plain text.
// Events: one handler per event; assigning one replaces the previous one.
// Threads: the GUI thread.

#include <QFont>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTableView>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/zelmar5/uGridColumnItf.h"
#include "platform/com/uComObject.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/controls/uControls.h"
#include "platform/controls/uImageList.h"



namespace mv {

class TCoolGrid;
class TCoolGridModel;
class TGridFooter;

// Grid option bits.
namespace GridOption {
inline constexpr int Footer = 23;
inline constexpr int Grouping = 26;
inline constexpr int TotalsRows = 28;
}  // namespace GridOption

// Column option ordinals beyond those of uGridColumnItf.h.
namespace ColumnOption {
inline constexpr int Editable = 0;        // 0x01
inline constexpr int TitleSelectable = 3; // 0x08
inline constexpr int Hidden = 7;          // 0x80
inline constexpr int NotCopied = 9;       // 0x200
}  // namespace ColumnOption

// Title option ordinals of a column (TGridColumn::titleOptions) that the grid reads.
namespace TitleOption {
inline constexpr int FilterInUse = 3;  // 8: the title's filter is in use
}  // namespace TitleOption

namespace GridNotify {
inline constexpr int ColumnUnselected = 0;
inline constexpr int ColumnSelected = 1;
inline constexpr int SelectionChanged = 7;
inline constexpr int ColumnMoved = 11;
inline constexpr int ColumnResized = 12;
inline constexpr int ModifyStatus = 18;
inline constexpr int ColumnFixed = 19;
inline constexpr int BeforePaste = 24;
inline constexpr int AfterPaste = 25;
inline constexpr int ColumnsFilter = 32;
}  // namespace GridNotify

// A fixed row of a column (a totals row): drawn under the rows while grid option 28 is set.
struct TFixedRow {
  std::string text;
  int32_t color = -1;      // Windows colours; -1 the grid's own
  int32_t fontColor = -1;
  bool bold = false;
  ColumnAlignment alignment = ColumnAlignment::Right;
};

// What makes a column a node column: the record's level, its node state (NodeState) and the
// change of the state a click asks for. Each runs with the set reading the row's record.
namespace NodeState {
inline constexpr int Collapsed = 1;
inline constexpr int Expanded = 2;
inline constexpr int Leaf = 3;
}  // namespace NodeState
struct TNodeHooks {
  std::function<int(TStaticSet&)> level;
  std::function<int(TStaticSet&)> state;
  std::function<void(TStaticSet&, int state)> changeState;
};

// One column of the grid: the description the layer filled, and what only the widget keeps.
// Travels in event parameters as its object handle.
class TCoolGridColumn : public HandleOwner {
 public:
  TGridColumn description;

  const std::string& FieldName() const { return description.fieldName; }
  bool Visible() const { return !HasOrdinal(description.options, ColumnOption::Hidden); }
  bool GetFixed() const { return fixed_; }
  void SetFixed(bool fixed) { fixed_ = fixed; }
  QFont& TitleFont() { return titleFont_; }
  // The filter text chosen in the title's drop-down list ("" none).
  std::string filterText;
  // The footer's text when set; else the total of the column's kind.
  std::string footerCaption;
  // The footer's format of the total ("%s" stands for it; "" shows the total alone).
  std::string summaryFormat;
  std::vector<TFixedRow> fixedRows;
  TNodeHooks node;
  bool IsNodeColumn() const { return static_cast<bool>(node.level); }
  // The title's sort mark: 0 none, 1 ascending, 2 descending (the grid's SetSortedColumns sets
  // it; ResortColumns sorts by it).
  int sortDirection = 0;
  // What the user chose as the column's default text and check state (kept with the user's
  // column state).
  std::string defaultText;
  int defaultCheckState = 0;
  // An image column: its cells show picture `imageIndex` (read on the cell's row; -1 none) of
  // `images`.
  ComPtr<IImageList> images;
  std::function<int(TCoolGridColumn&)> imageIndex;
  // Runs instead of the grid's own answer when the edit button of the column's cell is clicked.
  std::function<void(TCoolGridColumn&)> editButton;
  // Pops up over the column's cells on a context-menu request (the right button); not owned:
  // a menu that is gone leaves the column without one.
  QPointer<QMenu> popupMenu;

 private:
  bool fixed_ = false;
  QFont titleFont_;
};

// The grid's columns, in order; answers IGridColumns over their descriptions.
class TCoolGridColumns : public ComImplements<ComObjectRoot, IGridColumns> {
 public:
  explicit TCoolGridColumns(std::function<void()> changed) : changed_(std::move(changed)) {}
  TGridColumn& Add() override;
  // Adds a column before every other one (references to the others stay valid).
  TCoolGridColumn& AddFirst();
  int32_t Count() override { return static_cast<int32_t>(columns_.size()); }
  TGridColumn& Items(int32_t index) override { return Column(index).description; }
  void Clear() override;

  // Raises EIndexOutOfBoundsException outside 0..Count()-1.
  TCoolGridColumn& Column(int32_t index);
  // The column showing the field (any letter case), or nullptr.
  TCoolGridColumn* ColumnByFieldName(const std::string& fieldName);
  // The column by component name, or nullptr.
  TCoolGridColumn* FindColumn(const std::string& name);
  int32_t IndexOf(const TCoolGridColumn* column) const;
  // Makes the columns copies of the source's (descriptions with their handlers, title filters,
  // footers, fixed rows, node hooks and fixing).
  void Assign(const TCoolGridColumns& source);
  // Moves the column at `from` to `to` (both within 0..Count()-1); columns stay where they are
  // in memory, so references and handles to them stay valid.
  void Move(int32_t from, int32_t to);
  // Tells the grid that descriptions were changed in place.
  void Changed() { changed_(); }

 private:
  std::deque<std::unique_ptr<TCoolGridColumn>> columns_;
  std::function<void()> changed_;
};

// What a row is drawn with; handlers may change the state, the colours and the font.
struct TRowDrawInfo {
  int32_t state = 0;          // bit 0 current, bit 1 marked, bit 2 edited
  int32_t font = 0;           // handle of the row's TRowFont
  int32_t color = -1;         // Windows colour of the cells; -1 the grid's own
  int32_t panelColor = -1;    // of the indicator
};

// The font of a drawn row (passed by handle so that handlers can change it).
class TRowFont : public HandleOwner {
 public:
  QFont font;
  int32_t color = -1;  // Windows colour of the row's text; -1 the grid's own
};

class TCoolGrid : public TWinControl {
 public:
  explicit TCoolGrid(TWinControl* parent = nullptr);
  ~TCoolGrid() override;

  QTableView* View() const { return view_; }

  // --- data ---
  void SetDataSource(TDataSource* source);
  TDataSource* GetDataSource() const { return source_; }
  // The set of the data source; nullptr when none.
  TStaticSet* GetActiveDataSet() const;

  // --- columns ---
  TCoolGridColumns& GetActiveColumns() { return *columns_; }
  IGridColumns* ColumnsInterface() { return columns_.Get(); }
  TCoolGridColumn* ColumnByFieldName(const std::string& fieldName) { return columns_->ColumnByFieldName(fieldName); }
  TCoolGridColumn* FindColumn(const std::string& name) { return columns_->FindColumn(name); }
  // The visible column shown in a section of the view, or nullptr.
  TCoolGridColumn* ColumnAtSection(int section);
  // The column of the current cell, or nullptr when there is no current cell.
  TCoolGridColumn* GetSelectedColumn();
  // Makes the column's cell current (nullptr: no current cell); notification 1, or 0.
  void SetSelectedColumn(TCoolGridColumn* column);
  // Fixes or unfixes a column (notification 19).
  void SetColumnFixed(TCoolGridColumn& column, bool fixed);
  // Sorts by the comma-separated field names ("-name" descending; "" drops the sort) and sets
  // the columns' sort marks to match.
  void SetSortedColumns(const std::string& indexFieldNames);
  // Sorts by the columns' sort marks, in column order.
  void ResortColumns();
  std::string GetSortedColumns() const { return sorted_; }
  // The filter texts of the columns joined into one condition ("" none); setting a column's
  // filter fires OnSetColumnsFilter and notification 32.
  std::string GetColumnsFilter();
  void SetColumnFilter(TCoolGridColumn& column, const std::string& text);
  // Filters the active set by GetColumnsFilter (filtered exactly when it is not empty) and
  // tells OnSetColumnsFilter the set's filter text; nothing without an active set.
  void ApplyColumnsFilter();
  // Field names the grid's rows are grouped by (kept for the grouping helper).
  std::vector<std::string>& GroupingFields() { return groupingFields_; }
  // Sets them and reports the change (OnGroupingChanged), also when the list is the same: a
  // grouped grid builds its groups anew on every report.
  void SetGroupingFields(std::vector<std::string> fields);
  // Bracket changes of many columns: the view is rebuilt once at the end.
  void BeginLayout();
  void EndLayout();

  // --- look ---
  uint32_t GetOptions() const { return options_; }
  void SetOptions(uint32_t options);
  bool Option(int bit) const { return (options_ >> bit) & 1u; }
  bool GetPlaneView() const { return planeView_; }
  // Plane view shows the records of a node column flat: no levels, no node signs.
  void SetPlaneView(bool flat);
  void ResetPlaneView() { SetPlaneView(false); }
  // The single-record view shows the current record alone, a line per visible column (its title,
  // then its cell, edited as in the rows) in place of the rows; it follows the set's cursor.
  bool GetSingleRecordView() const { return singleRecordView_; }
  void SetSingleRecordView(bool single);
  // The view of the single-record view; made when it is first shown (nullptr before).
  QTableView* RecordView() const { return recordView_; }
  const TPublishedProps& Published() const override;
  bool GetReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  int GetTitleSize() const;
  void SetTitleSize(int height);
  // The grid's own settings as comma text of name=value entries: "TitleSize", "Options",
  // "RowHeight" and "IndicatorSize", each an integer. LoadState applies the entries it knows
  // (others are skipped); a value that is no integer raises EConvertError and changes nothing.
  std::string SaveState() const;
  void LoadState(const std::string& state);
  int GetRowHeight() const;
  void SetRowHeight(int height);
  int GetIndicatorSize() const;
  void SetIndicatorSize(int width);
  // The width of the marks panel and of the cells' editor buttons (kept for the painter).
  int markerSize = 12;
  int buttonSize = 16;
  // The navigator actions the grid's keys stand for (a bit per action; kept for controllers).
  int keyMissions = 0;
  // Images of the indicator column (OnGetImageIndex chooses them); the list is held by its
  // handle, not owned: a list that is gone shows no images.
  void SetRecordImages(TImageList* images);
  TImageList* GetRecordImages() const;
  // Pictures of the grid tool buttons laid out with the grid (their ImageIndex); setting them
  // shows them on the buttons the grid holds.
  void SetButtonImages(ComPtr<IImageList> images);
  IImageList* GetButtonImages() const { return buttonImages_.Get(); }
  // The footer's text of a column (what is painted).
  std::string FooterText(TCoolGridColumn& column);

  // --- editing ---
  void HideEditor();
  // Opens the editor of the current cell.
  void ShowEditor();
  // The edit button of a column's cell: the column's own editButton, else OnEditButtonClick,
  // else the text-entry dialog for long texts. Answers whether something acted.
  bool EditButtonClick(TCoolGridColumn& column);

  // --- marks ---
  int SelectionCount() const;
  bool HasSelection() const { return SelectionCount() > 0; }
  // Marks or unmarks the row of the visible record at `row` (from 0).
  void SelectRow(int row, bool selected);
  // Visits every marked record in view order with the set positioned on it (through
  // OnForSelection when assigned, which may turn one row into several records), then puts the
  // cursor back. Without marks, the current record alone when `currentWhenNone` is set.
  void ForSelection(bool currentWhenNone, const std::function<void(TStaticSet&)>& visit);
  bool IsRecordSelected(RecBuf record) const;

  // --- tree ---
  // Asks the node column to expand a collapsed node of the row (from 0) or collapse an expanded
  // one; nothing in plane view, for a leaf or without a node column.
  void ToggleNode(int row);
  // A key (Qt::Key) on the cell of `row` in view section `section`: the tree keys of an
  // editable node column; answers whether the key was taken.
  bool NodeKey(int row, int section, int key);
  // The node column, or nullptr.
  TCoolGridColumn* NodeColumn();

  // --- copy and paste ---
  // The visible columns, in view order, that records are copied by (column option 9 clear).
  std::vector<TCoolGridColumn*> CopiedColumns();
  // The marked records (else the current one) to the clipboard: a line per record, the texts of
  // the copied columns separated by tabs.
  void CopyRecords();
  // Appends a record per line of the clipboard's text, its tab-separated texts written into the
  // copied columns in order (read-only columns and fields are skipped), between notifications
  // 24 and 25, as one batch of the set (TSetBatch, uSetBatch.h): the rows are read again and the
  // columns measured once, at the end. A value a field refuses cancels its line, is reported with
  // the field's label (ReportEditError) and ends the paste; the lines before it stay pasted.
  void PasteRecords();

  // Sends a notification code to OnNotify (the grid's own events use it too).
  void Notify(int code);
  // Reads the rows from the set again (also what changed while the set told its controls
  // nothing) and redraws the grid.
  void Refresh() override;

  // --- events ---
  std::function<void(TCoolGrid&)> OnDblClick;
  std::function<void(TCoolGrid&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseDown;
  std::function<void(TCoolGrid&, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseUp;
  std::function<void(TCoolGrid&, Qt::KeyboardModifiers, QPoint)> OnMouseMove;
  // `key` is the key's virtual-key code; setting it to 0 swallows the key.
  std::function<void(TCoolGrid&, int& key, Qt::KeyboardModifiers)> OnKeyDown;
  using ImageSetter = std::function<void(const std::vector<int>& indexes, const std::string& hint)>;
  std::function<void(TCoolGrid&, const ImageSetter&)> OnGetImageIndex;
  // Replaces the grid's own sorting on a title click: the names are the index it would use.
  std::function<void(TCoolGrid&, const std::string& indexFieldNames)> OnSortByColumns;
  std::function<void(TCoolGrid&, int code)> OnNotify;
  // A navigator action asked of the grid; true: handled.
  std::function<bool(TCoolGrid&, int action)> OnGridAction;
  // The drop-down filter list of a column title: fills `items`; false shows no list.
  std::function<bool(TCoolGrid&, TCoolGridColumn&, TField*, QStringList& items)> OnBuildFilterList;
  std::function<bool(TCoolGrid&, TCoolGridColumn&, TField*, QStringList& items, int index)> OnCloseFilterList;
  std::function<void(TCoolGrid&, const std::string& filter)> OnSetColumnsFilter;
  std::function<void(TCoolGrid&, TRowDrawInfo&)> OnDrawRow;
  // The hint about to show; clearing it shows none.
  std::function<void(TCoolGrid&, QString& hint)> OnShowHint;
  std::function<void(TCoolGrid&, int code, int& status)> OnModifyStatus;
  std::function<void(TCoolGrid&, TStaticSet&, const std::function<void(TStaticSet&)>&)> OnForSelection;
  // The grouping fields changed: their names joined by ";" ("" when grouping is removed) and the
  // sort fields, as index texts.
  std::function<void(TCoolGrid&, const std::string& groupingIndex, const std::string& sortIndex)> OnGroupingChanged;
  // What the layer answers about cells: colours, hints, the edit button, and why the current
  // record's cell may not be changed (empty: it may).
  std::function<void(TCoolGridColumn&, TStaticSet&, TCellColors&)> OnGetCellColors;
  std::function<std::string(TCoolGridColumn&, TStaticSet&)> OnCellHint;
  std::function<bool(TCoolGridColumn&, TStaticSet&)> OnEditButtonClick;
  std::function<std::string(TCoolGridColumn&, TStaticSet&)> OnCellEditRefusal;
  // Whether the Insert or Delete key may add or delete a record of the set now; asked after the
  // grid's own read-only switches allow it. A layer's grid asks its layer (edit mode, lock schema,
  // what may be inserted or deleted), which explains a refusal itself. No hook: allowed.
  enum class TRecordKeyAction { Insert, Delete };
  std::function<bool(TCoolGrid&, TStaticSet&, TRecordKeyAction)> OnRecordKeyAllowed;
  // A value the set refused while editing; by default a message box over the grid, titled with
  // its window's caption and the label of the field concerned.
  std::function<void(TCoolGrid&, const std::string& message)> OnEditError;

  void ReportEditError(const std::string& message, const std::string& fieldLabel = {});
  // Whether OnCellEditRefusal refuses the cell of the current record under `section`; its answer
  // is reported (ReportEditError).
  bool EditRefused(int section);
  // Runs an action on the set; a failure is reported (ReportEditError) and answers false.
  bool Guard(const std::function<void()>& action);

 private:
  friend class TCoolGridModel;
  class TGridView;
  class TRecordModel;
  void ColumnsChanged();
  void DataChanged(int kind);
  // Makes the set's current record the current row, in view section `column` (-1: the current
  // cell's section).
  void FollowCursor(int column = -1);
  // Rebuilds the rows from the set; the current cell stays in its column.
  void ResetRows();
  void RowChanged(int row);
  void TitleClicked(int section);
  void ApplyColumnWidths();
  // The width section `section`'s title needs (the header's size hint).
  int TitleWidth(int section);
  int FooterWidth(TCoolGridColumn& column);
  void ShowFilterList(int section, const QPoint& at);
  QStringList DistinctTexts(int section);

  QTableView* view_;
  TCoolGridModel* model_;
  QPointer<QTableView> recordView_;
  TRecordModel* recordModel_ = nullptr;
  TGridFooter* footer_;
  ComPtr<TCoolGridColumns> columns_;
  TDataSource* source_ = nullptr;
  int subscription_ = 0;
  uint32_t options_ = 0;
  bool planeView_ = false;
  bool singleRecordView_ = false;
  bool readOnly_ = false;
  int layoutDepth_ = 0;
  bool following_ = false;
  // The grid sets the columns' widths: they are no user's choice.
  bool fittingColumns_ = false;
  bool columnsFitted_ = false;  // the columns have had their widths fitted once
  // Each section's title as last measured: what it looked like and the width it needed.
  struct TMeasuredTitle {
    QString text;
    QFont font;
    const QStyle* style = nullptr;
    bool sorted = false;  // it shows the sort arrow
    int width = 0;
    bool LooksLike(const TMeasuredTitle& other) const {
      return text == other.text && font == other.font && style == other.style && sorted == other.sorted;
    }
  };
  std::vector<TMeasuredTitle> measuredTitles_;
  ComPtr<IImageList> buttonImages_;
  std::string sorted_;
  std::vector<std::string> groupingFields_;
  int32_t imagesHandle_ = 0;
};

// The first item of a column's filter list: choosing it lets the column's filter go.
inline constexpr const char* kCancelColumnFilterText = "(Все)";

// A text as a string literal of the dataset's filter language (quotes doubled).
std::string QuotedFilterText(const std::string& text);

}  // namespace mv
