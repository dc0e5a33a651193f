/*
 * Answers a Qt view's questions about a grid's cells, row indicators and column titles from the
 * active dataset, and writes edits back to it. The visible columns and their fields are looked up
 * on first need and kept until Reset drops them, so a change of columns, fields or dataset has to
 * be followed by Reset. Cell reads go through multiData, which points the set at the row's record
 * and lets CellData serve each role from one shared TCellRead. Writes go from setData to
 * WriteCell, which makes the row current, puts the set in an editing state and ends with
 * RowChanged.
 */
#include "platform/zelmar5/qt/uCoolGridModel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextDocument>
#include <algorithm>
#include <exception>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/qt/uCellEditors.h"

namespace mv {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Ordinal 0 of the edit style makes a check box column: its cells give a check state and no text,
// and flags makes them checkable instead of editable.
bool IsCheckColumn(const TGridColumn& column) { return HasOrdinal(column.editStyle, 0); }

// An explicit alignment wins. ByField leaves the switch and goes right for a numeric field and
// left otherwise, which includes a column without a field.
Qt::Alignment AlignmentOf(const TGridColumn& column, const TField* field) {
  switch (column.alignment) {
    case ColumnAlignment::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case ColumnAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case ColumnAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ColumnAlignment::ByField: break;
  }
  return (field && field->IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

// A number as typed with the blanks that group its digits (as cells show it), without them.
std::string WithoutDigitGroups(const std::string& text) {
  // Removes the plain, the no-break and the narrow no-break space, so "12 500" becomes "12500".
  // Static, so the pattern is built once.
  static const QRegularExpression kGroupBlanks("[ \\x{00A0}\\x{202F}]");
  return QString::fromStdString(text).remove(kGroupBlanks).toStdString();
}

}  // namespace

// Const because the const readers call it; the cache it fills is mutable. The column and field
// pointers are borrowed, and they hold only as long as the grid's columns and the set's fields
// stay as they were.
void TCoolGridModel::Resolve() const {
  if (resolved_) return;
  visible_.clear();
  fields_.clear();
  TCoolGridColumns& columns = grid_.GetActiveColumns();
  TStaticSet* set = grid_.GetActiveDataSet();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TCoolGridColumn& column = columns.Column(i);
    if (!column.Visible()) continue;
    visible_.push_back(&column);
    // A column whose field is not found still takes a slot, with null, so that visible_[i] and
    // fields_[i] describe the same section. With columns A, hidden B and C, section 1 is C in both
    // vectors.
    fields_.push_back(set ? set->FindField(column.FieldName()) : nullptr);
  }
  resolved_ = true;
}

// The cache is dropped between the begin and end signals, so whatever a view asks after the reset
// is looked up afresh. Marks point at record buffers, so they go when there is no active set; a
// reset of an active set keeps them.
void TCoolGridModel::Reset() {
  beginResetModel();
  resolved_ = false;
  if (TStaticSet* set = grid_.GetActiveDataSet(); !set || !set->Active()) marks.clear();
  endResetModel();
}

void TCoolGridModel::RowChanged(int row) {
  if (row < 0 || row >= rowCount()) return;
  // Without visible columns the last column is held at 0 instead of -1.
  Q_EMIT dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
  // The row's indicator shows its edit state and mark, so it is repainted together with the cells.
  Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

TCoolGridColumn* TCoolGridModel::ColumnAt(int section) const {
  Resolve();
  return section >= 0 && section < static_cast<int>(visible_.size()) ? visible_[section] : nullptr;
}

// Gives -1 for a hidden column, as the cache holds visible ones only.
int TCoolGridModel::SectionOf(const TCoolGridColumn* column) const {
  Resolve();
  auto found = std::find(visible_.begin(), visible_.end(), column);
  return found == visible_.end() ? -1 : static_cast<int>(found - visible_.begin());
}

TField* TCoolGridModel::FieldAt(int section) const {
  Resolve();
  return section >= 0 && section < static_cast<int>(fields_.size()) ? fields_[section] : nullptr;
}

int TCoolGridModel::rowCount(const QModelIndex& parent) const {
  // Cells of a table have no children, so a valid parent has no rows.
  return parent.isValid() ? 0 : RowsOf(grid_.GetActiveDataSet());
}

// With 5 visible records an insert makes 6 rows, the new one being row 5. CurrentRowOf relies on
// the same count, so the two have to change together.
int TCoolGridModel::RowsOf(const TStaticSet* set) {
  if (!set || !set->Active()) return 0;
  const int visible = static_cast<int>(set->ViewRecords().size());
  return set->State() == DataSetState::Insert ? visible + 1 : visible;
}

int TCoolGridModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  Resolve();
  return static_cast<int>(visible_.size());
}

int TCoolGridModel::CurrentRow() const { return CurrentRowOf(grid_.GetActiveDataSet()); }

int TCoolGridModel::CurrentRowOf(const TStaticSet* set) {
  if (!set || !set->Active()) return -1;
  if (set->State() == DataSetState::Insert) return static_cast<int>(set->ViewRecords().size());
  // RecNo counts from 1 and rows from 0: record 3 is row 2.
  return set->RecNo() - 1;
}

// Dereferences the active set, so the caller must know that there is one.
RecBuf TCoolGridModel::RecordAt(int row) const { return RecordOf(*grid_.GetActiveDataSet(), row); }

RecBuf TCoolGridModel::RecordOf(TStaticSet& set, int row) {
  const bool editing = set.State() == DataSetState::Edit || set.State() == DataSetState::Insert;
  // Tested before the view's records for two reasons: an edited row has to show its unsaved
  // values, and an inserted row lies one past the end of the view, where the range check below
  // would give kNoBuffer.
  if (editing && row == CurrentRowOf(&set)) return set.ActiveBuffer();
  const auto& view = set.ViewRecords();
  return row >= 0 && row < static_cast<int>(view.size()) ? view[row] : kNoBuffer;
}

bool TCoolGridModel::Marked(RecBuf record) const {
  return std::find(marks.begin(), marks.end(), record) != marks.end();
}

// The record scope lasts until `read` has returned, so `read` should hand back a finished value
// and not something that still depends on the set standing on this row. Needs an active set.
template <class Read>
auto TCoolGridModel::ReadRow(int row, Read read) const {
  TStaticSet& set = *grid_.GetActiveDataSet();
  TRecordScope scope(set, RecordAt(row));
  return read(set);
}

// Asks multiData for a single role, so both ways of reading a cell give the same answer.
QVariant TCoolGridModel::data(const QModelIndex& index, int role) const {
  QModelRoleData data(role);
  multiData(index, QModelRoleDataSpan(data));
  return data.data();
}

// The set is resolved and pointed at the row's record once for all the roles asked; the colours
// that three of them show are asked of their handlers once.
void TCoolGridModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
  // Cleared up front, so that an early return or a failing role leaves an empty value and not what
  // the caller had in the span.
  for (QModelRoleData& data : roleDataSpan) data.clearData();
  TCoolGridColumn* column = ColumnAt(index.column());
  TStaticSet* set = grid_.GetActiveDataSet();
  // RowsOf gives 0 for a null or inactive set, so this row test also guards the dereference of
  // `set` below. The column found here likewise proves the index into fields_ to be in range.
  if (!index.isValid() || !column || index.row() >= RowsOf(set)) return;
  TRecordScope scope(*set, RecordOf(*set, index.row()));
  TCellRead cell{index.row(), *column, fields_[index.column()], *set};
  for (QModelRoleData& data : roleDataSpan) {
    // The try stands inside the loop: a role that fails stays cleared while the remaining roles
    // are still answered.
    try {
      data.setData(CellData(cell, data.role()));
    } catch (const std::exception&) {
      // A handler that fails on one cell must not take the paint down: the cell shows empty.
    }
  }
}

// Answers one role for a cell whose set already stands on the row's record. An empty result leaves
// the matter to the view's defaults.
QVariant TCoolGridModel::CellData(TCellRead& cell, int role) const {
  const TGridColumn& description = cell.column.description;
  TField* field = cell.field;
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
      if (!field || IsCheckColumn(description)) return {};
      // An editor gets the field's plain text, without the indentation, the node sign or the
      // column's own display formatting, since what it returns is written to the field.
      if (role == Qt::EditRole) return Q(field->Text());
      const QString text = Q(description.displayText ? description.displayText(*field) : field->DisplayText());
      return NodePrefix(cell.column, cell.set) + text;
    }
    case Qt::CheckStateRole: {
      if (!field || !IsCheckColumn(description)) return {};
      // The column's `ticked` handler, when set, replaces the field's boolean value; `toggle` is
      // its counterpart in WriteCell.
      const bool ticked = description.ticked ? description.ticked(*field, -1) : field->AsBoolean();
      return QVariant(ticked ? Qt::Checked : Qt::Unchecked);
    }
    case Qt::DecorationRole: {
      if (!cell.column.imageIndex || !cell.column.images) return {};
      const int image = cell.column.imageIndex(cell.column);
      if (image < 0 || image >= cell.column.images->Count()) return {};
      return QIcon(QPixmap::fromImage(cell.column.images->Picture(image)));
    }
    case Qt::TextAlignmentRole: return QVariant(AlignmentOf(description, field));
    case Qt::ToolTipRole: {
      if (!field) return {};
      std::string hint;
      // The grid's OnCellHint takes precedence over the column's hint function, which may decline
      // by returning false; the field's display text is the last resort. OnShowHint is handed the
      // chosen text before it becomes the tool tip.
      if (grid_.OnCellHint) hint = grid_.OnCellHint(cell.column, cell.set);
      else if (!description.hint || !description.hint(*field, hint)) hint = field->DisplayText();
      QString text = Q(hint);
      if (grid_.OnShowHint) grid_.OnShowHint(grid_, text);
      return PlainToolTip(text);
    }
    case Qt::BackgroundRole: {
      // For the background the row's colour comes first, then the highlight of a marked row, then
      // the cell's own colour. The text colour below goes the other way round: the cell's comes
      // before the row's. -1 means no colour at each step.
      if (const int32_t rowColor = RowColorsOf(cell).background; rowColor != -1) return ColorOfWindowsValue(rowColor);
      if (Marked(RecordOf(cell.set, cell.row))) return QApplication::palette().color(QPalette::Highlight).lighter(160);
      const int32_t background = CellColorsOf(cell).background;
      return background == -1 ? QVariant() : QVariant(ColorOfWindowsValue(background));
    }
    case Qt::ForegroundRole: {
      // The cell's own text colour, else the one the row is drawn with.
      const int32_t cellFont = CellColorsOf(cell).font;
      const int32_t font = cellFont != -1 ? cellFont : RowColorsOf(cell).font;
      return font == -1 ? QVariant() : QVariant(ColorOfWindowsValue(font));
    }
    case Qt::FontRole: {
      const TCellColors& colors = CellColorsOf(cell);
      // With neither a style nor a font name the view keeps its own font. Otherwise size and the
      // rest come from the view's font, but all four style flags are set from the bits: a bold
      // view font turns plain when Bold is missing.
      if (!colors.fontStyle && colors.fontName.empty()) return {};
      QFont font = grid_.View()->font();
      if (!colors.fontName.empty()) font.setFamily(Q(colors.fontName));
      font.setBold(colors.fontStyle & FontStyle::Bold);
      font.setItalic(colors.fontStyle & FontStyle::Italic);
      font.setUnderline(colors.fontStyle & FontStyle::Underline);
      font.setStrikeOut(colors.fontStyle & FontStyle::StrikeOut);
      return font;
    }
    default: return {};
  }
}

// Starts from the column's colour, which the handler may replace. The result is kept in the cell,
// so the background, text and font roles share one call; the returned reference lives as long as
// the cell.
const TCellColors& TCoolGridModel::CellColorsOf(TCellRead& cell) const {
  if (!cell.colors) {
    TCellColors colors;
    colors.background = cell.column.description.color;
    if (grid_.OnGetCellColors) grid_.OnGetCellColors(cell.column, cell.set, colors);
    cell.colors = std::move(colors);
  }
  return *cell.colors;
}

const TCoolGridModel::TRowColors& TCoolGridModel::RowColorsOf(TCellRead& cell) const {
  if (!cell.rowColors) cell.rowColors = RowColors(cell.row);
  return *cell.rowColors;
}

// Two spaces per level, then a sign two characters wide: a collapsed node at level 2 gives four
// spaces and "▸ ". A leaf gets two blanks in place of the sign, and a negative level counts as 0.
// The set must already stand on the row's record.
QString TCoolGridModel::NodePrefix(TCoolGridColumn& column, TStaticSet& set) const {
  if (!column.IsNodeColumn() || grid_.GetPlaneView()) return {};
  const int level = std::max(0, column.node.level(set));
  const int state = column.node.state ? column.node.state(set) : NodeState::Leaf;
  const QString sign = state == NodeState::Collapsed ? "▸ " : state == NodeState::Expanded ? "▾ " : "  ";
  return QString(level * 2, ' ') + sign;
}

// Measures the very prefix that the display text begins with, so the indentation left of the sign
// counts as a hit too. If the prefix is 30 pixels wide, x up to 33 answers true.
bool TCoolGridModel::OnNodeSign(const QModelIndex& index, int x) const {
  TCoolGridColumn* column = ColumnAt(index.column());
  if (!column || !column->IsNodeColumn() || grid_.GetPlaneView() || index.row() >= rowCount()) return false;
  const QString prefix = ReadRow(index.row(), [&](TStaticSet& set) { return NodePrefix(*column, set); });
  // The cell's text starts after the view's margin.
  constexpr int kMargin = 4;
  return x < QFontMetrics(grid_.View()->font()).horizontalAdvance(prefix) + kMargin;
}

// Lets the row-drawing handler run against the row's record and keeps only the colours it leaves
// behind: the background in `info`, the text colour in the font object whose handle it was given.
TCoolGridModel::TRowColors TCoolGridModel::RowColors(int row) const {
  if (!grid_.OnDrawRow) return {};
  TRowFont font;
  font.font = grid_.View()->font();
  TRowDrawInfo info;
  TStaticSet& set = *grid_.GetActiveDataSet();
  // State bits for the handler: 1 for the current row, 2 for a marked one, 4 for the current row
  // while the set is not browsing. A marked current row in browse state gives 3.
  info.state = (row == CurrentRow() ? 1 : 0) | (Marked(RecordAt(row)) ? 2 : 0) |
               (row == CurrentRow() && set.State() != DataSetState::Browse ? 4 : 0);
  info.font = font.ObjectHandle();
  ReadRow(row, [&](TStaticSet&) {
    grid_.OnDrawRow(grid_, info);
    return 0;
  });
  return {info.color, font.color};
}

QVariant TCoolGridModel::IndicatorData(int row, int role) const {
  TStaticSet& set = *grid_.GetActiveDataSet();
  if (role == Qt::DisplayRole) {
    // On the current row the state sign takes the place of the mark, so the bullet appears on
    // other rows only.
    if (row != CurrentRow()) return Marked(RecordAt(row)) ? QString("•") : QString();
    if (set.State() == DataSetState::Insert) return QString("✱");
    return set.State() == DataSetState::Edit ? QString("✎") : QString("▶");
  }
  if ((role != Qt::DecorationRole && role != Qt::ToolTipRole) || !grid_.OnGetImageIndex) return {};
  std::vector<int> indexes;
  std::string hint;
  // The handler answers through the callback it is given. If it doesn't call it, both values stay
  // empty and the row has neither icon nor hint; if it calls more than once, the last call counts.
  ReadRow(row, [&](TStaticSet&) {
    grid_.OnGetImageIndex(grid_, [&](const std::vector<int>& chosen, const std::string& text) {
      indexes = chosen;
      hint = text;
    });
    return 0;
  });
  if (role == Qt::ToolTipRole) return hint.empty() ? QVariant() : QVariant(PlainToolTip(Q(hint)));
  TImageList* images = grid_.GetRecordImages();
  if (!images) return {};
  // The first index that exists in the image list wins and the others are ignored: {-1, 7, 2} with
  // 5 images shows image 2.
  for (int image : indexes)
    if (image >= 0 && image < images->Count()) return QIcon(QPixmap::fromImage(images->Picture(image)));
  return {};
}

QVariant TCoolGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Vertical) {
    // Without an active set rowCount is 0, so this also protects IndicatorData, which dereferences
    // the set. The try is needed because the grid's handlers run in there as well.
    if (section < 0 || section >= rowCount()) return {};
    try {
      return IndicatorData(section, role);
    } catch (const std::exception&) {
      return {};
    }
  }
  TCoolGridColumn* column = ColumnAt(section);
  if (!column) return {};
  const TGridColumn& description = column->description;
  switch (role) {
    case Qt::DisplayRole: {
      QString title = Q(description.caption);
      // A key column is marked in its title; an active filter shows under the caption.
      if (HasOrdinal(description.titleOptions, 0)) title = "⚷ " + title;
      if (!column->filterText.empty()) title += "\n[" + Q(column->filterText) + "]";
      return title;
    }
    case Qt::FontRole: {
      QFont font = column->TitleFont();
      if (column->GetFixed()) font.setBold(true);
      return font;
    }
    case Qt::BackgroundRole:
      return description.titleColor == -1 ? QVariant() : QVariant(ColorOfWindowsValue(description.titleColor));
    case Qt::ForegroundRole:
      return description.titleFontColor == -1 ? QVariant() : QVariant(ColorOfWindowsValue(description.titleFontColor));
    case Qt::ToolTipRole: {
      if (description.titleHint.empty()) return PlainToolTip(Q(description.caption));
      // A hint holds data (who, when, notes): shown as written, whatever it looks like.
      QString hint = Q(description.titleHint);
      // Windows line ends are reduced first, because the conversion to rich text breaks lines at
      // "\n". It also escapes markup, so a "<b>" in the hint is seen as those three characters.
      hint.replace("\r\n", "\n");
      return Qt::convertFromPlainText(hint, Qt::WhiteSpaceNormal);
    }
    default: return {};
  }
}

Qt::ItemFlags TCoolGridModel::flags(const QModelIndex& index) const {
  TCoolGridColumn* column = ColumnAt(index.column());
  if (!column) return Qt::NoItemFlags;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  TStaticSet* set = grid_.GetActiveDataSet();
  const TGridColumn& description = column->description;
  const TField* field = FieldAt(index.column());
  // A read-only field (a system field, one metadata marks so) is as read-only as its column.
  const bool readOnly = description.readOnly || (field && field->ReadOnly());
  // A read-only column or field can still be edited when listWhenReadOnly is set and the column
  // offers a pick list. A read-only grid or set, a node column, a missing field or a missing
  // Editable option rules editing out in every case. setData asks the same flags, so a change here
  // also changes what can be written.
  const bool editable = !column->IsNodeColumn() && !grid_.GetReadOnly() && set && !set->ReadOnly() &&
                        (!readOnly || (description.listWhenReadOnly && OffersPickList(description))) &&
                        HasOrdinal(description.options, ColumnOption::Editable) && field;
  if (!editable) return flags;
  // A check box cell is deliberately not ItemIsEditable, which keeps the view from opening a text
  // editor over it.
  return IsCheckColumn(description) ? flags | Qt::ItemIsUserCheckable : flags | Qt::ItemIsEditable;
}

bool TCoolGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TCoolGridColumn* column = ColumnAt(index.column());
  TField* field = FieldAt(index.column());
  // Checks the flags again, since a caller can reach this method without having asked them.
  // Failures in the set or in a handler end in ReportEditError and a false result and don't pass
  // through the view.
  if (!column || !field || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
  try {
    return WriteCell(index.row(), index.column(), *column, *field, value, role);
  } catch (const std::exception& e) {
    grid_.ReportEditError(e.what(), field->DisplayLabel().empty() ? column->description.caption : field->DisplayLabel());
    return false;
  }
}

bool TCoolGridModel::WriteCell(int row, int section, TCoolGridColumn& column, TField& field, const QVariant& value,
                               int role) {
  TStaticSet& set = *grid_.GetActiveDataSet();
  // Writing to another row moves the set there first. CheckBrowseMode precedes the move so that an
  // edit open on the old row is settled; if it throws, nothing is written. Row 4 becomes RecNo 5.
  if (row != CurrentRow()) {
    set.CheckBrowseMode();
    set.SetRecNo(row + 1);
  }
  // A tick opens no editor, so the refusal an editor would meet is asked here.
  if (role == Qt::CheckStateRole && grid_.EditRefused(section)) return false;
  // Comes after the refusal, so a refused tick starts no edit. A set already in Edit or Insert
  // goes on with its open buffer.
  if (set.State() == DataSetState::Browse) set.Edit();
  const TGridColumn& description = column.description;
  if (role == Qt::CheckStateRole) {
    const bool ticked = value.toInt() == Qt::Checked;
    // The Control key is read at the moment of writing and passed on; only the column's `toggle`
    // handler makes use of it.
    const bool control = QApplication::keyboardModifiers() & Qt::ControlModifier;
    if (description.toggle) description.toggle(field, -1, ticked ? 1 : 0, control);
    else field.SetAsBoolean(ticked);
  } else if (role == Qt::EditRole) {
    const std::string text = value.toString().toStdString();
    // Text equal to a pick item goes to the column's `pick` handler as an index: with items "Yes"
    // and "No", "No" calls it with 1. Of equal texts the first is taken. Without a match or a
    // handler the text itself is written to the field, a numeric one losing its digit grouping.
    auto item = std::find_if(description.pickList.begin(), description.pickList.end(),
                             [&](const TPickItem& pick) { return pick.text == text; });
    if (item != description.pickList.end() && description.pick)
      description.pick(field, static_cast<int>(item - description.pickList.begin()));
    else
      field.SetText(field.IsNumeric() ? WithoutDigitGroups(text) : text);
  } else {
    return false;
  }
  // The whole row is announced, because handlers may derive other cells and colours from this
  // field and the indicator may now show the edit sign.
  RowChanged(row);
  return true;
}

}  // namespace mv
