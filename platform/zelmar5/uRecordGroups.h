#pragma once
// TRecordGroups: the visible records of a set grouped by the values of some of its fields, sorted
// once, for an operation that reads the records of many keys in turn (each change row reads its
// own field-change rows). Narrowing the set by SetRange for each key would rebuild its view from
// every record each time; the groups answer a key by a binary search.
//
// A key selects exactly the records a range of the set over those fields (low = high = the key)
// would show: each value compares equal (Variant::Compare) to the record's, nulls equal only
// nulls. Records keep their order in the set's view. A key whose values compare with a field's
// values in a way no sort can follow (a number sought in a text field, a text in a number field)
// is answered by a walk over the records instead, with the same result.
//
// The groups hold record buffers: they are valid while the set keeps its records and their key
// values; the caller builds them for one operation that does not change those.
//
// Threads: the thread that owns the set. Errors: an unknown field name raises as FieldByName does.

#include <string>
#include <vector>

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TRecordGroups {
 public:
  // The records the set's view shows now, grouped by `fieldNames` (separated by ";"; an index's
  // "-" and "+" marks are allowed and ignored).
  TRecordGroups(TStaticSet& set, std::string_view fieldNames);

  // The records whose fields hold `key` (one value per field; a shorter key compares only the
  // leading fields), in view order.
  std::vector<RecBuf> Records(const std::vector<Variant>& key) const;

 private:
  bool Sortable(const std::vector<Variant>& key) const;
  // <0, 0, >0 as the record's fields (the leading key.size() of them) compare with the key;
  // `texts` holds the key's text values, read once.
  int CompareToKey(RecBuf record, const std::vector<Variant>& key, const std::vector<std::string>& texts) const;

  std::vector<const Column*> columns_;
  std::vector<RecBuf> viewOrder_;    // the records as the view showed them
  std::vector<uint32_t> positions_;  // positions in viewOrder_, sorted by the fields' values
};

}  // namespace mv
