/*
 * Turns descriptions of grouped columns into grid columns, dataset fields and per-record texts.
 * The list owns the descriptions and links them into a tree as they are added; the tree holds
 * plain pointers. Building walks the tree from the top, placing each group directly before its
 * sub-columns and giving it a title level equal to its depth. Later code relies on that layout,
 * since title marks find parents and descendants by position and level alone. For each record the
 * formats are expanded against the dataset and the results written to the calculated fields.
 */
#include "metaeditors/documents/uExpandedColumns.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uEditMask.h"
#include "platform/zelmar5/uFieldClasses.h"

namespace mv::documents {

namespace {

constexpr const char* kSender = "TExpandedColumnInfo";
constexpr int32_t kNonStringReferenceSize = 255;

// Compared by explicit ranges, so the locale plays no part and a Cyrillic letter ends a name.
bool IsNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// A "#Name" reference of a format text.
struct TReference {
  size_t hash = std::string::npos;  // where "#" stands
  std::string name;
  // Means something only when "#" was found; otherwise it stays 0.
  size_t end = 0;  // just after the name
};

// For "a #Org, b" the hash is 2, the name "Org" and the end 6. A lone "#" gives an empty name,
// which callers treat like no reference.
TReference FirstReference(const std::string& text) {
  TReference ref;
  ref.hash = text.find('#');
  if (ref.hash == std::string::npos) return ref;
  ref.end = ref.hash + 1;
  while (ref.end < text.size() && IsNameChar(text[ref.end])) ++ref.end;
  ref.name = text.substr(ref.hash + 1, ref.end - ref.hash - 1);
  return ref;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

[[noreturn]] void RaiseMissingColumn(const std::string& owner, const std::string& missing) {
  throw EBaseException(kSender,
                       "Ошибка в описании иерархической колонки \"" + owner + "\": колонка \"" + missing + "\" не найдена",
                       "Build");
}

// The first trim brings a trailing comma to the very end, and the last one removes spaces that
// stood before it: "12, 34 , " becomes "12, 34". Only one comma goes. "/n" is replaced after that,
// so a comma in front of a closing "/n" is kept.
std::string Finish(std::string text, bool hint) {
  text = Trim(text);
  if (!text.empty() && text.back() == ',') text.pop_back();
  if (hint) ReplaceTextAll(text, "/n", "\r\n");
  return Trim(text);
}

// The code of a classifier field as its mask shows it, without the mask's dots.
std::string DotlessCode(const TField& field) {
  // The dots leave the mask, not the field's text. A field with no mask, or one of dots only,
  // gives its plain string.
  std::string mask = field.EditMask();
  mask.erase(std::remove(mask.begin(), mask.end(), '.'), mask.end());
  return mask.empty() ? field.AsString() : FormatMaskText(mask, field.AsString());
}

}  // namespace

// Finds adopted children only. Null therefore means a plain grid column, or a group whose
// description has not been added.
TExpandedColumnInfo* TExpandedColumnInfo::Child(const std::string& childName) const {
  for (TExpandedColumnInfo* child : children_)
    if (SameText(child->name, childName)) return child;
  return nullptr;
}

// Renumbers the whole subtree, because a group may be added after the columns it contains and then
// pushes them all one level down.
void TExpandedColumnInfo::SetLevel(int32_t level) {
  level_ = level;
  for (TExpandedColumnInfo* child : children_) child->SetLevel(level + 1);
}

void TExpandedColumnInfo::AdoptChild(TExpandedColumnInfo& child) {
  // Stores a plain pointer; the list's all_ keeps ownership.
  children_.push_back(&child);
  child.SetLevel(level_ + 1);
}

// --- values ---

std::string TExpandedColumnInfo::Expand(const std::string& text, bool hint, TDocColumnSet& columns, TStaticSet& data) {
  const TReference ref = FirstReference(text);
  if (ref.hash == std::string::npos || ref.name.empty()) return text;
  TField* field = data.FindField(ref.name);
  // An unknown name returns the remaining text with its "#" intact. This test comes before the
  // child lookup, so a nested column is expanded only if a field of its name exists in the data.
  if (!field) return text;
  std::string reference;
  if (TExpandedColumnInfo* child = Child(ref.name))
    reference = hint ? child->GetHint(columns, &data) : child->GetValue(columns, &data);
  else
    reference = field->DisplayText();
  // Only the text after the reference is expanded further, so a "#" inside an inserted value is
  // not read as a reference. With Code "01" and Name "Rent", "#Code - #Name" gives "01 - Rent".
  return text.substr(0, ref.hash) + reference + Expand(text.substr(ref.end), hint, columns, data);
}

// Filled means not null: a zero counts, and one filled sub-column is enough. A group without
// sub-columns has no value, whatever its format says.
bool TExpandedColumnInfo::HasValue(TStaticSet& data) const {
  for (const std::string& sub : subColumns) {
    if (TExpandedColumnInfo* child = Child(sub)) {
      if (child->HasValue(data)) return true;
    } else if (!data.FieldByName(sub).IsNull()) {
      return true;
    }
  }
  return false;
}

std::string TExpandedColumnInfo::BudTreeText(bool hint, TDocColumnSet& columns, TStaticSet& data) const {
  std::string value, details;
  for (const std::string& inherit : inheritFields) {
    // Names that are missing from the data or are not classifier fields are skipped without an
    // error.
    auto* cls = dynamic_cast<TNamedClsField*>(data.FindField(inherit));
    if (!cls) continue;
    const std::string code = DotlessCode(*cls);
    // Codes are joined by a space: "01" and "0203" give "01 0203". Testing the collected value
    // avoids a leading space.
    value += (value.empty() ? "" : " ") + code;
    std::string cellHint;
    // The column's own hint handler supplies the explanation; without a column or handler the line
    // ends after the dash.
    if (TDocColumn* column = columns.FindField(inherit); column && column->grid.hint) column->grid.hint(*cls, cellHint);
    details += "\n\r" + cls->DisplayLabel() + " " + code + " - " + cellHint;
  }
  return hint ? value + details : value;
}

std::string TExpandedColumnInfo::Compose(bool hint, TDocColumnSet& columns, TStaticSet* data) {
  if (!data) return {};
  // This name bypasses the formats, the filled test and the final trimming; its text comes from
  // the inherit fields alone.
  if (SameText(name, "BudTree")) return BudTreeText(hint, columns, *data);
  if (!HasValue(*data)) return {};
  return Finish(Expand(hint ? hintFormat : valueFormat, hint, columns, *data), hint);
}

std::string TExpandedColumnInfo::GetValue(TDocColumnSet& columns, TStaticSet* data) { return Compose(false, columns, data); }

std::string TExpandedColumnInfo::GetHint(TDocColumnSet& columns, TStaticSet* data) { return Compose(true, columns, data); }

// Follows the format the way Expand does and adds up the literal characters and field sizes. For
// "#Code - #Name", with Code a string of 20 and Name not a string, that is 20 + 3 + 255 = 278.
int32_t TExpandedColumnInfo::ComputedFieldSize(const TStaticSet& data) const {
  int32_t size = 0;
  std::string text = valueFormat;
  for (;;) {
    const TReference ref = FirstReference(text);
    TField* field = ref.hash == std::string::npos || ref.name.empty() ? nullptr : data.FindField(ref.name);
    // Reached when no reference is left or a name has no field; the rest then counts as literal
    // text, as in Expand.
    if (!field) return size + static_cast<int32_t>(CharacterCount(text));
    size += static_cast<int32_t>(CharacterCount(text.substr(0, ref.hash)));
    size += field->DataType() == FieldType::String ? field->Size() : kNonStringReferenceSize;
    text = text.substr(ref.end);
  }
}

// --- building ---

int32_t TExpandedColumnInfo::FirstPosition(const TDocColumnSet& columns) const {
  const int32_t own = columns.IndexOfField(name);
  // Count() + 1 is greater than any index, so a group without a column of its own loses to
  // whichever sub-column comes first.
  int32_t first = own >= 0 ? own : columns.Count() + 1;
  for (const std::string& sub : subColumns) {
    if (const TExpandedColumnInfo* child = Child(sub)) {
      first = std::min(first, child->FirstPosition(columns));
      continue;
    }
    const int32_t index = columns.IndexOfField(sub);
    if (index < 0) RaiseMissingColumn(name, sub);
    first = std::min(first, index);
  }
  return first;
}

void TExpandedColumnInfo::MakeField(TStaticSet& data) const {
  if (TField* existing = data.FindField(name)) {
    // An existing field is kept as it is unless this is a classifier or handbook column whose
    // field is not yet calculated.
    if (!(clsField || handBookField) || existing->IsCalculated()) return;
    // The column shows a value composed per record: the field becomes calculated in place.
    const int position = existing->Index();
    // The old field leaves the dataset before its namesake enters, and stays alive in this pointer
    // while its properties are copied.
    std::unique_ptr<TField> old = data.DetachField(*existing);
    auto calculated = std::make_unique<TField>(old->FieldName(), old->DataType(), old->Size(), FieldKind::Calculated);
    calculated->SetDisplayLabel(old->DisplayLabel());
    calculated->SetEditMask(old->EditMask());
    data.AttachField(std::move(calculated), position);
    return;
  }
  // A size of -1 is worked out from the format, which needs the fields it names to exist already.
  TField& field = data.AddCalcField(name, FieldType::String, fieldSize == -1 ? ComputedFieldSize(data) : fieldSize);
  field.SetDisplayLabel(displayLabel);
}

TDocColumn& TExpandedColumnInfo::MakeColumn(TDocColumnSet& columns, TStaticSet&, const std::string& prefix) const {
  // A column already in the set is returned unchanged, so the caption, width and inherit settings
  // below apply to new columns only.
  if (TDocColumn* existing = columns.FindField(name)) return *existing;
  TDocColumn& column = columns.Add();
  column.grid.fieldName = name;
  column.grid.name = prefix + name;
  column.grid.caption = displayLabel;
  column.grid.width = width;
  column.grid.readOnly = true;
  column.grid.options = kExpandedColumnOptions;
  // Unlike the lookups through SameText, this comparison depends on case.
  if (name == "AgreementDates" || name == "PeriodCol") column.grid.options |= kExpandedColumnEditorOption;
  if (inheritColumn.empty()) return column;
  TDocColumn* inherit = columns.FindField(inheritColumn);
  if (!inherit) RaiseMissingColumn(name, inheritColumn);
  // Replaces the options set above entirely, including the editor bit.
  column.grid.options = inherit->grid.options;
  column.grid.titleOptions = inherit->grid.titleOptions;
  column.grid.editStyle = inherit->grid.editStyle;
  column.grid.alignment = inherit->grid.alignment;
  // Edits go to the inherit column: its copy fields come first, it becomes the write-through
  // target, and its read-only state replaces the fixed true.
  if (editInheritColumn) {
    const std::string ownCopy = column.copyFields;
    const std::string ownSecond = column.secondCopyFields;
    column.copyFields = inherit->copyFields + ";" + ownCopy;
    column.secondCopyFields = ownSecond.empty() ? inherit->secondCopyFields : inherit->secondCopyFields + ";" + ownSecond;
    column.writeThroughColumn = inherit->grid.fieldName;
    column.grid.readOnly = inherit->grid.readOnly;
  }
  return column;
}

// Orders the sub-columns by where their names occur in the joined inherit fields. With "KFSR,KCSR"
// the two are found at 0 and 5, so KFSR comes first. The stable sort keeps names that do not occur
// in their described order.
void TExpandedColumnInfo::SortSubColumns() {
  std::string inheritText;
  for (const std::string& field : inheritFields) inheritText += (inheritText.empty() ? "" : ",") + field;
  std::stable_sort(subColumns.begin(), subColumns.end(), [&](const std::string& a, const std::string& b) {
    return inheritText.find(a) < inheritText.find(b);  // npos (not there) sorts last
  });
}

int32_t TExpandedColumnInfo::Build(TDocColumnSet& columns, TStaticSet& data, const std::string& prefix,
                                   int32_t position) {
  // This reference is used again after the moves below, so the set must keep a column's address
  // when it reorders.
  TDocColumn& column = MakeColumn(columns, data, prefix);
  if (!extCopyFields.empty())
    column.copyFields = column.copyFields.empty() ? extCopyFields : extCopyFields + ";" + column.copyFields;
  column.grid.titleLevel = level_;
  column.onMarkChanged = &TExpandedColumnInfo::MarkChanged;
  columns.Move(column, position);
  // Must precede the loop, which places the sub-columns in the order of this list.
  if (needHideAndSortColumns) SortSubColumns();

  int32_t spanned = 0;
  for (const std::string& sub : subColumns) {
    if (TExpandedColumnInfo* child = Child(sub)) {
      // The nested group reports its full width, so the next sibling lands after its last column.
      // A group at 4 with plain A, nested B of two plain columns, and plain C puts A at 5, B at 6
      // to 8 and C at 9, and answers 6.
      spanned += child->Build(columns, data, prefix, position + spanned + 1);
      continue;
    }
    TDocColumn* plain = columns.FindField(sub);
    if (!plain) RaiseMissingColumn(name, sub);
    plain->onMarkChanged = &TExpandedColumnInfo::MarkChanged;
    columns.Move(*plain, position + spanned + 1);
    plain->grid.titleLevel = level_ + 1;
    ++spanned;
  }
  column.grid.titleCollapsed = !expandedDefault;
  column.sortedFields = sortedFields;
  // After the nested columns: a format that names one sizes the field by the nested field's size.
  MakeField(data);
  return spanned + 1;
}

// Resets levels and collapsed titles on a built grid without moving anything. Columns no longer in
// the set are skipped, where Build would raise an error.
void TExpandedColumnInfo::ApplyLevels(TDocColumnSet& columns) const {
  TDocColumn* column = columns.FindField(name);
  if (!column) return;
  column->grid.titleLevel = level_;
  for (const std::string& sub : subColumns) {
    if (const TExpandedColumnInfo* child = Child(sub)) {
      child->ApplyLevels(columns);
      continue;
    }
    if (TDocColumn* plain = columns.FindField(sub)) {
      // A sub-column outside the inherit fields gets the group's own level and so stops counting
      // as nested. MarkChanged ends its downward walk at such a column; SortSubColumns has put
      // these last, so the others are still reached.
      const bool hidden = needHideAndSortColumns && std::find(inheritFields.begin(), inheritFields.end(), sub) == inheritFields.end();
      plain->grid.titleLevel = hidden ? level_ : level_ + 1;
    }
  }
  column->grid.titleCollapsed = !expandedDefault;
}

// markState tells where a change came from: 0 from the column itself, 2 from a column above, 1
// from one below. A change from below is not sent down again, and one from above is not sent up.
void TExpandedColumnInfo::MarkChanged(TDocColumnSet& columns, TDocColumn& column) {
  // The column's own handler stays off while the change travels, so the parent's answer does
  // not come back to it.
  auto handler = std::move(column.onMarkChanged);
  column.onMarkChanged = nullptr;
  const int32_t index = columns.IndexOf(column);
  const int32_t level = column.grid.titleLevel;
  if (column.markState != 1) {
    // Descendants are the unbroken run of columns with a greater level, which holds only while the
    // grid keeps the order Build gave it.
    for (int32_t i = index + 1; i < columns.Count() && columns.Items(i).grid.titleLevel > level; ++i) {
      TDocColumn& deeper = columns.Items(i);
      deeper.markState = 2;
      columns.SetTitleMark(deeper, column.titleMark);
      deeper.markState = 0;
    }
  }
  if (column.markState != 2) {
    // The parent is the nearest earlier column exactly one level up. A top-level column finds none
    // and the climb ends.
    int32_t parentIndex = index - 1;
    while (parentIndex >= 0 && columns.Items(parentIndex).grid.titleLevel != level - 1) --parentIndex;
    if (parentIndex >= 0) {
      TDocColumn& parent = columns.Items(parentIndex);
      // The parent stays marked while any descendant is. If one of two marked sub-columns is
      // cleared, the parent keeps its mark until the other is cleared too.
      bool anyMarked = false;
      for (int32_t i = parentIndex + 1; i < columns.Count() && columns.Items(i).grid.titleLevel > parent.grid.titleLevel; ++i)
        anyMarked = anyMarked || columns.Items(i).titleMark;
      parent.markState = 1;
      columns.SetTitleMark(parent, anyMarked);
      parent.markState = 0;
    }
  }
  column.onMarkChanged = std::move(handler);
}

// --- the list ---

TExpandedColumnInfo& TExpandedColumnsList::Add(std::unique_ptr<TExpandedColumnInfo> column) {
  // Taken before the move, which leaves the parameter empty.
  TExpandedColumnInfo& added = *column;
  all_.push_back(std::move(column));
  TExpandedColumnInfo* parent = nullptr;
  // A single pass finds the group that includes the new column and the columns it includes itself,
  // so descriptions may arrive in any order. The new column is in the list already, which is how
  // self-inclusion is noticed.
  for (const auto& each : all_) {
    TExpandedColumnInfo& e = *each;
    if (Contains(e.subColumns, added.name)) {
      if (&e == &added)
        throw EBaseException(kSender, "Ошибка в описании иерархической колонки \"" + added.name +
                                          "\": колонка не может включать саму себя.", "Add");
      if (parent)
        throw EBaseException(kSender, "Ошибка в описании иерархических колонок: колонка " + added.name +
                                          " не может одновременно входить в колонки " + parent->name + " и " + e.name,
                             "Add");
      parent = &e;
    }
    if (&e != &added && Contains(added.subColumns, e.name)) {
      // An included column must still be at the top level; if it is not there, another group has
      // adopted it.
      auto top = std::find(topLevel_.begin(), topLevel_.end(), &e);
      if (top == topLevel_.end())
        throw EBaseException(kSender, "Ошибка в описании иерархических колонок: колонка " + e.name +
                                          " может одновременно входить только в одну колонку", "Add");
      topLevel_.erase(top);
      added.AdoptChild(e);
    }
  }
  // Done after the pass, so that adoption renumbers the new column together with the children it
  // has just taken.
  if (parent)
    parent->AdoptChild(added);
  else
    topLevel_.push_back(&added);
  return added;
}

void TExpandedColumnsList::Build(TDocColumnSet& columns, TStaticSet& data, const std::string& prefix) {
  // The position is worked out just before each build, because building the previous group may
  // have shifted the columns.
  for (TExpandedColumnInfo* column : topLevel_) column->Build(columns, data, prefix, column->FirstPosition(columns));
}

void TExpandedColumnsList::ApplyLevels(TDocColumnSet& columns) const {
  for (const TExpandedColumnInfo* column : topLevel_) column->ApplyLevels(columns);
}

void TExpandedColumnsList::CalcFields(TDocColumnSet& columns, TStaticSet& data) {
  for (const auto& column : all_) {
    TField* field = data.FindField(column->name);
    // Fields that hold data of their own are left alone; only calculated ones are filled.
    if (!field || !field->IsCalculated()) continue;
    const std::string value = column->GetValue(columns, &data);
    if (!column->clsField) {
      field->SetText(value);
      continue;
    }
    // A classifier value keeps only its digits: "01.02-3" is stored as 1023, without the leading
    // zero.
    std::string digits;
    for (char c : value)
      if (c >= '0' && c <= '9') digits += c;
    // Cutting to 18 digits keeps the number within a signed 64-bit integer, so the conversion
    // cannot overflow.
    if (digits.empty())
      field->Clear();
    else
      field->SetAsInteger(std::stoll(digits.substr(0, 18)));
  }
}

void TExpandedColumnsList::Clear() {
  // The plain pointers go before the objects they point to.
  topLevel_.clear();
  all_.clear();
}

}  // namespace mv::documents
