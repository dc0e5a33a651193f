#pragma once
// Expanded columns of a document view: calculated grid columns that group other columns under
// a common title (a multi-level title the user can collapse) and show a value composed from
// them. Groups nest; each column sits in at most one group.
//
// The value and the hint come from a small format language: "#Name" (Name of the characters
// 0-9, A-Z, a-z and "_") stands for the display text of the field Name, or for the value (hint)
// of the nested column Name; the first reference that names no field ends the expansion, the
// rest of the text is taken as it is. A value is trimmed and loses one trailing ","; in a hint
// "/n" is a line break.
//
// Errors, raised while a description loads (the three nesting messages of Add), or while the
// grid is built: "Ошибка в описании иерархической колонки "%s": колонка "%s" не найдена" for a
// sub-column or an inherit column missing from the column set; the dataset's field-not-found
// error for a plain sub-column that is no field.
// Threads: the host's GUI thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "metaeditors/documents/uDocGridColumns.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv::documents {

// Column option bits of an expanded column: read-only display (6), plus 0x20 for the two
// period-like columns that keep their own editor.
inline constexpr uint32_t kExpandedColumnOptions = 6;
inline constexpr uint32_t kExpandedColumnEditorOption = 0x20;

class TExpandedColumnInfo {
 public:
  std::string name;
  std::string displayLabel;
  std::vector<std::string> subColumns;
  std::string valueFormat;
  std::string hintFormat;
  int32_t width = 0;
  std::string inheritColumn;
  bool editInheritColumn = false;
  bool clsField = false;
  bool handBookField = false;
  bool needHideAndSortColumns = false;
  // The link kinds of the linked field whose parent is the inherit column.
  std::vector<std::string> inheritFields;
  bool expandedDefault = false;
  int32_t fieldSize = -1;  // -1: computed from the value format
  std::string sortedFields;
  std::string extCopyFields;

  int32_t Level() const { return level_; }
  // The nested column of that name (without regard to case); nil.
  TExpandedColumnInfo* Child(const std::string& childName) const;

  // The composed value (hint) of the current record of `data`; "" when there is no data or no
  // sub-column is filled.
  std::string GetValue(TDocColumnSet& columns, TStaticSet* data);
  std::string GetHint(TDocColumnSet& columns, TStaticSet* data);
  // Whether any sub-column (nested ones asked in turn) is filled.
  bool HasValue(TStaticSet& data) const;
  // Where the column goes in `columns`: the smallest index among its own column and those of its
  // sub-columns (nested ones by their first position).
  int32_t FirstPosition(const TDocColumnSet& columns) const;
  // Makes the field and the column and places them with the sub-columns from `position`;
  // answers the number of grid columns spanned.
  int32_t Build(TDocColumnSet& columns, TStaticSet& data, const std::string& prefix, int32_t position);
  void ApplyLevels(TDocColumnSet& columns) const;
  // The title-mark handler of the columns of an expanded column: a changed mark goes down to
  // the deeper columns that follow and up to the parent column.
  static void MarkChanged(TDocColumnSet& columns, TDocColumn& column);
  // The field size the value format needs.
  int32_t ComputedFieldSize(const TStaticSet& data) const;

 private:
  friend class TExpandedColumnsList;
  void AdoptChild(TExpandedColumnInfo& child);
  void SetLevel(int32_t level);
  std::string Expand(const std::string& text, bool hint, TDocColumnSet& columns, TStaticSet& data);
  std::string Compose(bool hint, TDocColumnSet& columns, TStaticSet* data);
  std::string BudTreeText(bool hint, TDocColumnSet& columns, TStaticSet& data) const;
  void MakeField(TStaticSet& data) const;
  TDocColumn& MakeColumn(TDocColumnSet& columns, TStaticSet& data, const std::string& prefix) const;
  void SortSubColumns();

  std::vector<TExpandedColumnInfo*> children_;
  int32_t level_ = 0;
};

class TExpandedColumnsList {
 public:
  // Takes `column` in and nests it (see the messages in the header comment of Add's errors).
  TExpandedColumnInfo& Add(std::unique_ptr<TExpandedColumnInfo> column);
  // Builds every top-level column at its first position.
  void Build(TDocColumnSet& columns, TStaticSet& data, const std::string& prefix);
  void ApplyLevels(TDocColumnSet& columns) const;
  // Fills the expanded-column fields of the current record that are calculated fields of
  // `data`: a classifier column stores its value's digits as an integer (null when empty).
  void CalcFields(TDocColumnSet& columns, TStaticSet& data);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(all_.size()); }
  TExpandedColumnInfo& Items(int32_t index) const { return *all_.at(static_cast<size_t>(index)); }
  const std::vector<TExpandedColumnInfo*>& TopLevel() const { return topLevel_; }

 private:
  std::vector<std::unique_ptr<TExpandedColumnInfo>> all_;
  std::vector<TExpandedColumnInfo*> topLevel_;
};

}  // namespace mv::documents
