/*
 * Finds the records that hold a given key by sorting the view's positions once and searching that
 * order. The constructor resolves the fields, copies the view and sorts; Records then asks
 * Sortable whether the key compares in the sorted order, and either cuts out the matching run by
 * binary search or tests each record, both through CompareToKey. Buffers and column pointers are
 * kept, not values, so comparisons read the set's current data.
 */
#include "platform/zelmar5/uRecordGroups.h"

#include <algorithm>

#include "platform/belmaro/uText.h"

namespace mv {

namespace {

bool IsNumber(VarType type) {
  return type == VarType::Int32 || type == VarType::Int64 || type == VarType::Double || type == VarType::Currency ||
         type == VarType::Date;
}

}  // namespace

TRecordGroups::TRecordGroups(TStaticSet& set, std::string_view fieldNames) {
  for (const std::string& item : SplitText(fieldNames, ';')) {
    std::string name = Trim(item);
    // An index's order marks say nothing about which records are equal.
    if (!name.empty() && (name.front() == '-' || name.front() == '+')) name = Trim(name.substr(1));
    if (!name.empty()) columns_.push_back(&set.Relation().ColumnAt(set.FieldByName(name).Index()));
  }
  const std::vector<RecBuf>& view = set.ViewRecords();
  viewOrder_.assign(view.begin(), view.end());
  positions_.resize(viewOrder_.size());
  for (uint32_t i = 0; i < positions_.size(); ++i) positions_[i] = i;
  // Sorts positions rather than buffers, so that Records can return to view order by sorting plain
  // numbers.
  std::stable_sort(positions_.begin(), positions_.end(), [this](uint32_t a, uint32_t b) {
    for (const Column* column : columns_) {
      const int c = column->CompareBuffers(viewOrder_[a], viewOrder_[b]);
      if (c != 0) return c < 0;
    }
    return false;
  });
}

// Whether the record values compare with the key in the order CompareBuffers sorts them: a null
// key with any field, a text (or empty) key with a text field, a number with a number field.
bool TRecordGroups::Sortable(const std::vector<Variant>& key) const {
  for (size_t i = 0; i < key.size() && i < columns_.size(); ++i) {
    const VarType type = key[i].Type();
    if (type == VarType::Null) continue;
    switch (columns_[i]->Kind()) {
      case StorageKind::Text:
        if (type != VarType::String && type != VarType::Empty) return false;
        break;
      case StorageKind::Int32:
      case StorageKind::Int64:
      case StorageKind::Float64:
        if (!IsNumber(type)) return false;
        break;
      // A non-null key on a Boolean or Variant column is answered by the walk.
      default: return false;
    }
  }
  return true;
}

int TRecordGroups::CompareToKey(RecBuf record, const std::vector<Variant>& key, const std::vector<std::string>& texts) const {
  for (size_t i = 0; i < key.size() && i < columns_.size(); ++i) {
    const Column& column = *columns_[i];
    int c;
    if (column.Kind() == StorageKind::Text && key[i].IsString() && !column.IsNull(record)) {
      // The texts as Variant::Compare orders them, without copying the record's.
      const int bytes = column.Text(record).compare(texts[i]);
      c = bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
    } else {
      c = column.Get(record).Compare(key[i]);
    }
    // The first differing field decides, as in the sort.
    if (c != 0) return c;
  }
  return 0;
}

std::vector<RecBuf> TRecordGroups::Records(const std::vector<Variant>& key) const {
  std::vector<std::string> texts(key.size());
  for (size_t i = 0; i < key.size(); ++i)
    if (key[i].IsString()) texts[i] = key[i].AsString();
  std::vector<RecBuf> records;
  if (!Sortable(key)) {
    for (RecBuf record : viewOrder_)
      if (CompareToKey(record, key, texts) == 0) records.push_back(record);
    return records;
  }
  // The 0 is a placeholder the comparators ignore; the key comes in by capture. Records below the
  // key compare negative, so this stops at the first one not below it.
  const auto first = std::lower_bound(positions_.begin(), positions_.end(), 0, [&](uint32_t p, int) {
    return CompareToKey(viewOrder_[p], key, texts) < 0;
  });
  const auto last = std::upper_bound(first, positions_.end(), 0, [&](int, uint32_t p) {
    return CompareToKey(viewOrder_[p], key, texts) > 0;
  });
  // Back in view order.
  std::vector<uint32_t> group(first, last);
  // A key shorter than the field list spans several groups: with fields A;B and a key for A alone
  // the run is ordered by B, so positions may read 4, 1, 3 and must become 1, 3, 4.
  std::sort(group.begin(), group.end());
  for (uint32_t position : group) records.push_back(viewOrder_[position]);
  return records;
}

}  // namespace mv
