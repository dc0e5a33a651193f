#pragma once
// Conditional grouping formulas: nested IF-THEN-ELSE conditions and values, kept as one text.
//
//   "(item) + (item) + ..."                      the whole text in double quotes
//   top-level value:     'text'                  quoted unless already quoted at either end
//   condition (any depth): (condition parts)?(THEN parts):(ELSE parts)
//   a part:              its pieces one after another: values as typed, nested conditions
//   an empty tree:       ""
//
// TIFStruct is one item of the tree, TIFStructManager the ordered top-level items with the
// reading and writing of the text, and the layout of the tree on the editor's surface in
// character cells (7 pixels wide, 13 high): the editor places its labels and edits where the
// layout says. Qt-free; no thread of its own (the editor's GUI thread).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mv::devtools {

inline constexpr int kCharWidth = 7;
inline constexpr int kLineHeight = 13;

// Where the layout puts a control: left, top and width in pixels (height: one line).
struct TCellRect {
  int left = 0;
  int top = 0;
  int width = 0;
};

class TIFStruct {
 public:
  enum class Kind { Value, Condition };
  enum Part { ConditionPart = 0, ThenPart = 1, ElsePart = 2 };

  static std::unique_ptr<TIFStruct> MakeValue(std::string text);
  static std::unique_ptr<TIFStruct> MakeCondition();

  Kind GetKind() const { return kind_; }
  bool IsCondition() const { return kind_ == Kind::Condition; }
  const std::string& Text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  TIFStruct* Parent() const { return parent_; }

  // The pieces of a condition's part (none for a value).
  const std::vector<std::unique_ptr<TIFStruct>>& Pieces(Part part) const { return parts_[part]; }
  TIFStruct& Append(Part part, std::unique_ptr<TIFStruct> piece);
  // Takes the piece out of this item's parts (nullptr when it is not one of them).
  std::unique_ptr<TIFStruct> Remove(const TIFStruct& piece);
  // Moves a piece one place earlier (-1) or later (+1) in its part; the ends stay.
  void Move(const TIFStruct& piece, int step);
  // Whether any value of this item or below it is empty (such a condition cannot be deleted).
  bool HasEmptyValue() const;

  // The text of a piece inside a part: a value as typed, a condition in condition form.
  std::string Build() const;

  // Layout, filled by TIFStructManager::Layout.
  TCellRect valueRect;                      // a value's edit
  TCellRect ifLabel, openLabel, closeLabel;  // "IF", "(", ")"
  TCellRect thenLabel, elseLabel;            // "THEN", "ELSE"
  int bottom = 0;                           // top of the item's last line

 private:
  explicit TIFStruct(Kind kind) : kind_(kind) {}
  Kind kind_;
  std::string text_;
  TIFStruct* parent_ = nullptr;
  std::vector<std::unique_ptr<TIFStruct>> parts_[3];
};

class TIFStructManager {
 public:
  static constexpr int kLeftMargin = 2;

  explicit TIFStructManager(int drawingTop = 0) : drawingTop_(drawingTop) {}

  const std::vector<std::unique_ptr<TIFStruct>>& Items() const { return items_; }
  TIFStruct& Append(std::unique_ptr<TIFStruct> item);
  // Takes an item out of the tree (top level or any part); it is kept among the discarded items
  // until the text is built next, so that a control still showing it stays valid meanwhile.
  void Delete(const TIFStruct& item);
  // Moves an item one place earlier (-1) or later (+1) among its siblings.
  void Move(const TIFStruct& item, int step);
  void Clear();
  size_t DiscardedCount() const { return discarded_.size(); }

  // Reads a formula text, replacing the items; false (the items as they were) when the text is
  // not readable.
  bool ParseFormula(std::string_view text);
  // The text of the items; frees the discarded items.
  std::string BuildFormula();

  // Places every item from the top of the drawing area.
  void Layout();

 private:
  std::vector<std::unique_ptr<TIFStruct>> items_;
  std::vector<std::unique_ptr<TIFStruct>> discarded_;
  int drawingTop_;
};

// The text functions of the reader.
namespace ifstring {
// Every blank directly before or after a parenthesis removed.
std::string RemoveBlanksAroundParens(std::string_view text);
// From the first "(" to the last ")"; empty when there is none.
std::string ExtractOuterParens(std::string_view text);
// The balanced group opening at `position` (parentheses included); `next` becomes the position
// two characters after its closing parenthesis. Empty when there is no "(" there or it is not
// closed.
std::string ExtractGroup(std::string_view text, size_t position, size_t& next);
// Whether a condition (three groups joined by "?" and ":") starts at `position`; `end` becomes
// the position after its third group.
bool IsConditionAt(std::string_view text, size_t position, size_t& end);
}  // namespace ifstring

}  // namespace mv::devtools
