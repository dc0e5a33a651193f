#pragma once
// A basis limited to the rows of some key values: the filter the balancing screen hands from one
// basis to the next (TFilterRecordQueryEx) and the record filter of the dataset that holds it.
//
// A dataset holds at most one such filter, through its record-filter handler: while it holds one,
// the dataset is filtered and a record shows when its values of the filter's key names equal
// (as texts, exactly) those of one of the filter's key rows, and the handler the dataset had
// before (a group tree's, say) lets it show as well. A filter with no key names hides nothing, one
// with no key rows hides every record; a dataset that lacks one of the key fields is not
// narrowed by the filter. Replacing the filter keeps the earlier handler beneath it; removing it
// puts that handler back. The filter lives as long as a handler holds it: removed, replaced, or
// its dataset gone, it is released (a view pushed on the dataset keeps its own reference until
// popped).
//
// Threads: the host thread, like the dataset. Errors: the dataset's (switching the filtering on
// outside the browse state).

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TFilterRecordQueryEx : public ComImplements<TBaseObject> {
 public:
  // Copies the fields and rows of `keys`.
  TFilterRecordQueryEx(const std::string& mapping, TStaticSet& keys);

  const std::string& Mapping() const { return mapping_; }
  // The mapping's names joined by ";"; empty for an empty mapping.
  const std::string& KeyNames() const { return keyNames_; }
  TStaticSet& Keys() { return *keys_; }
  // Room for one key value per mapping item.
  std::vector<Variant>& Values() { return values_; }

  // Whether `record` of `set` shows under this filter.
  bool Admits(const TStaticSet& set, RecBuf record) const;

 private:
  std::string mapping_;
  std::vector<Variant> values_;
  std::unique_ptr<TStaticSet> keys_;
  std::string keyNames_;
  std::vector<std::string> names_;
  // Each key row's values as one text (KeyText), for one look-up per record.
  std::unordered_set<std::string> keyTexts_;
};

// The filter the dataset holds, or nullptr.
TFilterRecordQueryEx* RowsFilterOf(const TStaticSet& set);
// Makes the dataset hold `filter` (nullptr: none), releasing what it held. Holding one switches
// the dataset's filtering on.
void HoldRowsFilter(TStaticSet& set, TFilterRecordQueryEx* filter);
// The dataset's record-filter handler without its rows filter: for work that must see every row
// the other handlers show (the dataset's own handler when it holds no rows filter).
TStaticSet::FilterRecordHandler HandlerBeneathRowsFilter(const TStaticSet& set);

}  // namespace mv
