#pragma once
// What a grid column of a layer field is made of: the field types fill one column description
// per shown field, and the grid of the user interface builds its real column from it.
//
// Options, title options and edit styles are sets of ordinals (bit n = ordinal n):
//   column options (13): 0 editing allowed, 3 selected by a click on its title, 5 offered in
//                        the column chooser, 7 hidden, 9 left out when records are copied;
//   title options (7):   0 key column (marked in the title), 2, 3 and 5 the title's sort,
//                        resize and wrap behaviour;
//   edit styles (13):    0 check box, 1 pick list, 2 ellipsis button (an editor dialog),
//                        4 multi-select list, 7 drop-down calendar.
// The behaviour handlers act on the dataset field the grid shows in the column, on the
// caller's thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/com/uUnknown.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Kinds of a column's total (the grid's footer).
enum class ColumnTotalKind : int32_t { Avg = 0, Count = 1, Max = 2, Min = 3, None = 4, Sum = 5 };

// How a column aligns its cells; by default as its field's data type asks (numbers right).
enum class ColumnAlignment : int32_t { ByField, Left, Right, Center };

struct TPickItem {
  std::string text;
  int64_t value;
};

// The drop-down list of an in-place editor while the user types into the cell (a handbook
// column's records). The column's handler loads the items once and says what to look for; the
// grid shows the list and points it at the first item that matches.
struct TEditDropDown {
  bool loaded = false;
  std::vector<std::string> items;  // in order; an item's value is its text before the first " - "
  std::string text;                // what the editor holds
  std::string searchText;          // what the list looks for
  int32_t matchMode = 0;           // 0: items beginning with it; 2: a mask ('?' one character, '*' any run)
  int32_t selected = -1;           // the item the list points at; -1 none
};

struct TGridColumn {
  std::string fieldName;
  std::string name;  // the column's component name
  std::string caption;
  uint32_t options = 1;  // a new column allows editing (ordinal 0)
  uint32_t titleOptions = 0;
  uint32_t editStyle = 0;
  bool readOnly = false;
  // A read-only cell still offers its pick list (the "Очистить" of a handbook's read-only field).
  bool listWhenReadOnly = false;
  int32_t width = 0;  // 0: the grid's default
  int32_t color = -1;  // the cells' background (a Windows colour value); -1: the grid's own
  ColumnAlignment alignment = ColumnAlignment::ByField;
  ColumnTotalKind totalKind = ColumnTotalKind::None;
  bool memo = false;  // a multi-line editor for long texts
  // The title: its background and text colours (Windows colour values; -1: the grid's own),
  // its level in a grid of grouped titles (0 the top) and whether it is collapsed.
  int32_t titleColor = -1;
  int32_t titleFontColor = -1;
  int32_t titleLevel = 0;
  bool titleCollapsed = false;
  // What the title tells when pointed at (the header's tooltip), lines parted by CR LF or LF;
  // empty: the caption.
  std::string titleHint;
  // The dataset field whose integer decides the cells' font (the companion "<field>$State").
  std::string stateField;
  // The items of a pick list (enumeration captions with their values), in order.
  std::vector<TPickItem> pickList;
  // The cell's text; empty: the field's own display text.
  std::function<std::string(TField&)> displayText;
  // Whether the cell (item -1, a check box) or pick item i (a multi-select list) is ticked.
  std::function<bool(TField&, int item)> ticked;
  // The user set the cell (item -1) or pick item i to state 1 (ticked) or 0; `controlDown`:
  // the Control key was held.
  std::function<void(TField&, int item, int state, bool controlDown)> toggle;
  // Runs just before the pick list drops down, on the record the grid stands on: the column's
  // owner fills `column.pickList` for that record (a row's type may narrow the choice). The
  // list stays as filled until the next drop-down; `pick` gets an index into it.
  std::function<void(TGridColumn& column, TField&)> dropDown;
  // The user picked item i of the pick list.
  std::function<void(TField&, int item)> pick;
  // Runs while the user types into the cell: loads and searches the editor's drop-down list;
  // empty: the editor has no such list.
  std::function<void(TEditDropDown&)> editChange;
  // The column's own hint of the cell: sets `hint` and answers true when it has one; the grid
  // shows its standard hint otherwise.
  std::function<bool(TField&, std::string& hint)> hint;
};

namespace FontStyle {
inline constexpr uint8_t Bold = 1;
inline constexpr uint8_t Italic = 2;
inline constexpr uint8_t Underline = 4;
inline constexpr uint8_t StrikeOut = 8;
}  // namespace FontStyle

// A cell's colours as the grid is about to draw them; a handler changes what it decides.
struct TCellColors {
  int32_t background = -1;
  int32_t font = -1;
  uint8_t fontStyle = 0;
  // The font face of the cell; empty: the grid's own.
  std::string fontName;
};

// The columns of one grid, in order. References stay valid while the collection lives.
struct IGridColumns : virtual IUnknown {
  MV_INTERFACE("{1C70BC64-B168-4A81-B19E-761B07BC7FC0}", IUnknown);
  virtual TGridColumn& Add() = 0;
  virtual int32_t Count() = 0;
  // Raises EIndexOutOfBoundsException outside 0..Count()-1.
  virtual TGridColumn& Items(int32_t index) = 0;
  // Drops every column (references to them go stale).
  virtual void Clear() = 0;
};

inline bool HasOrdinal(uint32_t set, int ordinal) { return (set >> ordinal) & 1u; }
inline void IncludeOrdinal(uint32_t& set, int ordinal) { set |= 1u << ordinal; }
inline void ExcludeOrdinal(uint32_t& set, int ordinal) { set &= ~(1u << ordinal); }

}  // namespace mv
