/*
 * Copies the visible rows of a dataset into another one, with enumeration codes replaced by names.
 * The enumeration columns are collected first, then the target is rebuilt with text fields in
 * their places, and the record sectors are bound once it is open. The pump does the copying, while
 * a hook rewrites the enumeration cells of each copied row from its source row.
 */
#include "engine/layer/uLayerEnumNames.h"

#include <utility>
#include <vector>

#include "engine/fields/uEnumStore.h"
#include "engine/manager/uLayerDescriptionItf.h"

namespace mv {

namespace {

constexpr int32_t kTypeEnum = 8;
constexpr int32_t kTypeMultiEnum = 18;
// A multi-enumeration holds its set in the bits of a signed 32-bit value.
constexpr size_t kSetBits = 31;

struct TEnumColumn {
  std::string name;
  bool multi = false;
  std::vector<std::pair<std::string, int64_t>> items;  // name and value, ascending value
  TSector source, target;
};

// Whether the description's current field is an enumeration field that `data` has.
bool AtEnumFieldOf(TStaticSet& data, ILayerFieldsDescription& fields) {
  const int32_t type = fields.Get_FieldType();
  return (type == kTypeEnum || type == kTypeMultiEnum) && data.FindField(fields.Get_FieldName());
}

// The enumeration fields that `data` has, read from the description.
std::vector<TEnumColumn> EnumColumns(TStaticSet& data, ILayerFieldsDescription& fields, TEnumStore& store) {
  std::vector<TEnumColumn> columns;
  for (fields.First(); !fields.Eof(); fields.Next()) {
    if (!AtEnumFieldOf(data, fields)) continue;
    const int32_t type = fields.Get_FieldType();
    TEnumColumn column;
    // Keeps the data's own spelling of the name, which the later lookups in both datasets use.
    column.name = data.FindField(fields.Get_FieldName())->FieldName();
    column.multi = type == kTypeMultiEnum;
    column.items = store.GetItems(fields.Get_EnumRef());
    columns.push_back(std::move(column));
  }
  return columns;
}

void WriteNames(const TEnumColumn& column, RecBuf from, RecBuf to) {
  int64_t value = 0;
  // A null, or a value that does not convert to an integer, leaves the target cell as the pump
  // filled it; so does a single value that matches no item below.
  if (column.source.IsNull(from) || !column.source.AsVariant(from).TryAsInt64(value)) return;
  if (!column.multi) {
    for (const auto& [name, item] : column.items)
      if (item == value) return column.target.SetString(to, name);
    return;
  }
  std::string names;
  // The bit number is the item's position, not its value: with items A=1, B=2, C=5, the value 5
  // (bits 0 and 2) gives "A; C". Bits past the last item are ignored, and 0 gives an empty text.
  for (size_t i = 0; i < column.items.size() && i < kSetBits; ++i)
    if (value & (int64_t{1} << i)) names += (names.empty() ? "" : "; ") + column.items[i].first;
  column.target.SetString(to, names);
}

// The hook that names the values of every pumped row, let go however the pumping ends.
class TNamingHook {
 public:
  TNamingHook(TStaticSet& target, std::vector<RecBuf> rows, std::vector<TEnumColumn>& columns) : target_(target) {
    // `index` picks the source row, so `rows` must be in the order the pump delivers. The columns
    // are captured by reference and must outlive the hook.
    target_.OnRecordPumped = [rows = std::move(rows), &columns](TStaticSet&, RecBuf buffer, int index, int) {
      for (const TEnumColumn& column : columns) WriteNames(column, rows[static_cast<size_t>(index)], buffer);
    };
  }
  ~TNamingHook() { target_.OnRecordPumped = {}; }
  TNamingHook(const TNamingHook&) = delete;
  TNamingHook& operator=(const TNamingHook&) = delete;

 private:
  TStaticSet& target_;
};

}  // namespace

bool HasEnumFields(TStaticSet& data, ILayerFieldsDescription& fields) {
  // A match ends the walk with the cursor left on that field.
  for (fields.First(); !fields.Eof(); fields.Next())
    if (AtEnumFieldOf(data, fields)) return true;
  return false;
}

void FillWithEnumNames(TStaticSet& data, ILayerFieldsDescription& fields, TEnumStore& store, TStaticSet& target) {
  data.CheckBrowseMode();
  std::vector<TEnumColumn> columns = EnumColumns(data, fields, store);
  target.Close();
  target.AssignFields(data);
  for (TEnumColumn& column : columns) {
    // The position is read before the removal, because the text field takes over the same name and
    // is then moved back to that place.
    const int position = target.FieldByName(column.name).Index();
    target.RemoveField(column.name);
    TField& text = target.AddField(column.name, FieldType::String, column.multi ? kMultiEnumNamesSize : kEnumNameSize);
    target.MoveField(text, position);
  }
  target.Open();
  for (TEnumColumn& column : columns) {
    column.source = data.SectorByName(column.name);
    column.target = target.SectorByName(column.name);
  }
  TNamingHook hook(target, data.VisibleRecords(), columns);
  target.PumpData(data, UpdateStatus::Unmodified);
}

}  // namespace mv
