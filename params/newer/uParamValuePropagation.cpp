#include "params/newer/uParamValuePropagation.h"

#include <unordered_set>
#include <vector>

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLinkedFieldInfo.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "params/newer/uParamDescription.h"

namespace mv {

namespace {

constexpr const char* kSaveEvents = "ДоПринятияИзменений,ПослеПринятияИзменений";

// Clears the owner's busy mark when the propagation ends, however it ends.
class TBusyOwner {
 public:
  explicit TBusyOwner(IParamDescription& owner) : owner_(owner) { owner_.SetBusy(true); }
  ~TBusyOwner() { owner_.SetBusy(false); }
  TBusyOwner(const TBusyOwner&) = delete;
  TBusyOwner& operator=(const TBusyOwner&) = delete;

 private:
  IParamDescription& owner_;
};

// Keeps the layer's save events off while records are appended; on the way out the dataset is
// reopened and the events are enabled again.
class TQuietLayer {
 public:
  explicit TQuietLayer(ILayer& layer) : layer_(layer) { layer_.DisableEvents(kSaveEvents); }
  ~TQuietLayer() {
    try {
      TStaticSet& data = *layer_.GetData();
      data.Close();
      data.Open();
    } catch (...) {
      // The events must come back even when the dataset cannot reopen.
    }
    layer_.EnableEvents(kSaveEvents);
  }
  TQuietLayer(const TQuietLayer&) = delete;
  TQuietLayer& operator=(const TQuietLayer&) = delete;

 private:
  ILayer& layer_;
};

// One record per item, its field set to the item, when the current record's field is empty.
void AppendItems(TStaticSet& data, const std::string& field, const std::vector<std::string>& items) {
  if (items.empty() || !data.FieldByName(field).IsNull()) return;
  for (const std::string& item : items) {
    data.Append();
    data.FieldByName(field).SetAsString(item);
    data.Post();
  }
}

// The distinct non-empty texts of the column over every record, joined by commas in the order
// first met.
std::string DistinctValues(TStaticSet& data, const std::string& column) {
  std::string text;
  std::unordered_set<std::string> seen;
  for (data.First(); !data.Eof(); data.Next()) {
    const std::string value = data.FieldByName(column).AsString();
    if (value.empty() || !seen.insert(value).second) continue;
    text += value + ",";
  }
  if (!text.empty()) text.pop_back();
  return text;
}

// Fills the siblings named after the handler's handbook fields.
void FillSiblings(TParamDescription& param, IParamDescription& owner, TStaticSet& data, ILayerHandbookObject& handbook,
                  const std::string& prefix) {
  ComPtr<IStringKeyMap> siblings = owner.GetChildrenMap();
  ComPtr<IList> fields = handbook.GetHandbookFields();
  for (int32_t i = 0; fields && i < fields->Size(); ++i) {
    auto field = QueryAs<IHandbookField>(fields->Get(i));
    if (!field) continue;
    auto sibling = QueryAs<IParamDescription>(siblings->Get(prefix + field->HandbookFieldName()));
    if (!sibling) continue;
    // The handbook field's value sits in the layer's field it feeds.
    const std::string values = DistinctValues(data, field->LayerFieldName());
    sibling->SetCheckState(param.GetCheckState());
    sibling->SetValue(Variant(values));
  }
}

void SpreadThroughLayer(TParamDescription& param, IParamDescription& owner, ILayer& layer, const Variant& value) {
  TStaticSet& data = *layer.GetData();
  TQuietLayer quiet(layer);
  const ParamNameParts parts = SplitParamName(param.GetName());
  const std::vector<std::string> items = value.IsNullOrEmpty() ? std::vector<std::string>{}
                                                               : ReadCommaList(value.AsString());
  ComPtr<IIterator> handlers = layer.GetCustomizer()->LinkedFieldsList()->Values();
  while (handlers->HasNext()) {
    ComPtr<IUnknown> handler = handlers->Next();
    auto* info = dynamic_cast<TLinkedFieldInfo*>(handler.Get());
    auto handbook = QueryAs<ILayerHandbookObject>(handler);
    if (!info || !handbook || !info->FindLinkByField(parts.field)) continue;
    AppendItems(data, parts.field, items);
    FillSiblings(param, owner, data, *handbook, parts.prefix);
  }
}

}  // namespace

ParamNameParts SplitParamName(const std::string& name) {
  const size_t last = name.rfind('.');
  if (last == std::string::npos) return {"", name};
  const size_t before = last == 0 ? std::string::npos : name.rfind('.', last - 1);
  const size_t start = before == std::string::npos ? 0 : before + 1;
  return {name.substr(start, last + 1 - start), name.substr(last + 1)};
}

void PropagateParamValue(TParamDescription& param, const Variant& value) {
  param.StoreValue(value);
  ComPtr<IParamDescription> owner = param.GetOwner();
  if (!owner || owner->GetBusy()) return;
  TBusyOwner busy(*owner);
  ComPtr<IVariables> context = param.GetContext();
  auto layer = context ? QueryAs<ILayer>(context->Get("Layer").IfUnknown()) : ComPtr<ILayer>();
  if (!layer || !layer->GetData() || !layer->GetData()->Active()) return;
  SpreadThroughLayer(param, *owner, *layer, value);
}

}  // namespace mv
