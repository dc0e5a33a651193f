#include "amendments/balancing/uBasisKeysFilter.h"

#include "amendments/balancing/uBalancingRules.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// The key values of one record as one text, equal exactly for equal keys: each value written as
// its length and its text, a null as a mark no value gives.
std::string KeyText(const std::vector<TSector>& sectors, RecBuf record) {
  std::string text;
  for (const TSector& sector : sectors) {
    if (!sector || sector.IsNull(record)) {
      text += 'N';
      continue;
    }
    const std::string value = sector.AsString(record);
    text += 'V' + std::to_string(value.size()) + ':' + value;
  }
  return text;
}

// The sectors of `names` in `set`; empty when the set lacks one of them.
std::vector<TSector> KeySectors(const TStaticSet& set, const std::vector<std::string>& names) {
  std::vector<TSector> sectors;
  for (const std::string& name : names) {
    const TField* field = set.FindField(name);
    if (!field) return {};
    sectors.push_back(field->Sector());
  }
  return sectors;
}

// The record-filter handler of a dataset that holds a rows filter: the filter, then the handler
// that was there before it.
struct TRowsFilterHandler {
  ComPtr<TFilterRecordQueryEx> filter;
  TStaticSet::FilterRecordHandler beneath;

  bool operator()(TStaticSet& set, RecBuf record) const {
    return filter->Admits(set, record) && (!beneath || beneath(set, record));
  }
};

const TRowsFilterHandler* RowsHandlerOf(const TStaticSet& set) { return set.OnFilterRecord().target<TRowsFilterHandler>(); }

}  // namespace

TFilterRecordQueryEx::TFilterRecordQueryEx(const std::string& mapping, TStaticSet& keys)
    : mapping_(mapping), keys_(std::make_unique<TStaticSet>()), keyNames_(MappingNames(mapping, ";")) {
  if (!keyNames_.empty()) names_ = SplitText(keyNames_, ';');
  values_.resize(names_.size());
  keys_->AssignFields(keys);
  keys_->Open();
  TPositionGuard position(keys);
  for (keys.First(); !keys.Eof(); keys.Next()) {
    keys_->Append();
    for (int i = 0; i < keys.FieldCount(); ++i) keys_->Fields(i).SetValue(keys.Fields(i).Value());
    keys_->Post();
  }
  // A key the rows lack reads as null in every row.
  std::vector<TSector> sectors;
  for (const std::string& name : names_) {
    const TField* field = keys_->FindField(name);
    sectors.push_back(field ? field->Sector() : TSector());
  }
  for (RecBuf row : keys_->ViewRecords()) keyTexts_.insert(KeyText(sectors, row));
}

bool TFilterRecordQueryEx::Admits(const TStaticSet& set, RecBuf record) const {
  if (names_.empty()) return true;
  const std::vector<TSector> sectors = KeySectors(set, names_);
  if (sectors.empty()) return true;
  return keyTexts_.contains(KeyText(sectors, record));
}

TFilterRecordQueryEx* RowsFilterOf(const TStaticSet& set) {
  const TRowsFilterHandler* handler = RowsHandlerOf(set);
  return handler ? handler->filter.Get() : nullptr;
}

TStaticSet::FilterRecordHandler HandlerBeneathRowsFilter(const TStaticSet& set) {
  const TRowsFilterHandler* handler = RowsHandlerOf(set);
  return handler ? handler->beneath : set.OnFilterRecord();
}

void HoldRowsFilter(TStaticSet& set, TFilterRecordQueryEx* filter) {
  TStaticSet::FilterRecordHandler beneath = HandlerBeneathRowsFilter(set);
  if (!filter) {
    if (RowsHandlerOf(set)) set.SetOnFilterRecord(std::move(beneath));
    return;
  }
  // Installing the handler again refills a filtered view, the new keys included.
  set.SetOnFilterRecord(TRowsFilterHandler{ComPtr<TFilterRecordQueryEx>(filter), std::move(beneath)});
  set.SetFiltered(true);
}

}  // namespace mv
