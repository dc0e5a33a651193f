/*
 * Resolves a field name to the handbook layer behind it, either by asking the owning layer
 * directly or by replaying its current record in a proxy layer. GetPropValue strips the prefixes,
 * picks the route and turns the outcome into a layer, Null or an exception. The proxy is shared
 * through the owning layer's context, so later lookups reuse it, and each lookup leaves it without
 * the record it appended. EnumPropsList runs the same read for each linked-field name.
 */
#include "engine/layer/uLayerHandbookAccessor.h"

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/uSetBatch.h"

namespace mv {

namespace {

constexpr std::string_view kProxyName = "$System.HandbookProxyLayer";

bool TakePrefix(std::string& name, char prefix) {
  if (name.empty() || name.front() != prefix) return false;
  name.erase(0, 1);
  return true;
}

std::string AliasOf(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  return description ? description->Get_Alias() : std::string();
}

// Cancels the record appended to the proxy however the lookup ends.
class AppendedRecord {
 public:
  explicit AppendedRecord(TStaticSet& data) : data_(data) { data_.Append(); }
  ~AppendedRecord() {
    try {
      data_.Cancel();
    } catch (const std::exception&) {  // the lookup's own outcome is what counts
    }
  }
  AppendedRecord(const AppendedRecord&) = delete;
  AppendedRecord& operator=(const AppendedRecord&) = delete;

 private:
  TStaticSet& data_;
};

}  // namespace

Variant TLayerHandbookAccessor::GetPropValue(const std::string& requested) {
  std::string name = requested;
  if (name.empty()) return Variant::Null();
  // The order of the two calls fixes the syntax: "@*КБК" sets both flags and leaves "КБК", while
  // "*@КБК" sets only the second and leaves "@КБК" as the name to look up.
  const bool always = TakePrefix(name, '@');
  const bool currentRecord = TakePrefix(name, '*');
  bool found = false;
  ComPtr<ILayer> handbook;
  // With linked fields available "*" changes nothing, because kNoBuffer already means the current
  // record.
  if (currentRecord && (layer_->GetLayerOptions() & LayerOptions::NoLinkedFields)) {
    try {
      handbook = FindThroughProxy(name, found);
    } catch (const std::exception&) {
      return Variant::Null();
    }
  } else {
    handbook = layer_->FindHandbookForRecord(name, kNoBuffer, found);
  }
  // Stands outside the try, so a proxy lookup that returns no layer raises here, while one that
  // throws has already given Null, even with "@".
  if (!handbook)
    throw EBaseException("TLayerHandbookAccessor",
                         "Не удалось получить справочник " + name + " для слоя " + AliasOf(*layer_), "GetPropValue");
  return found || always ? Variant(handbook) : Variant::Null();
}

ComPtr<ILayer> TLayerHandbookAccessor::FindThroughProxy(const std::string& name, bool& found) {
  ComPtr<ILayer> proxy = ProxyLayer();
  TStaticSet& source = *layer_->GetData();
  TStaticSet& target = *proxy->GetData();
  AppendedRecord appended(target);
  // Written into the record's buffer: no change handler of the proxy runs, and read-only
  // fields (system fields, keys) take their values too.
  const RecBuf record = target.ActiveBuffer();
  // Fields are matched by name, and those the proxy lacks are skipped.
  for (int i = 0; i < source.FieldCount(); ++i)
    if (TField* field = target.FindField(source.Fields(i).FieldName()))
      field->Sector().SetVariant(record, source.Fields(i).Value());
  // The lookup finishes before the destructor of `appended` cancels the record it reads.
  return proxy->FindHandbookForRecord(name, kNoBuffer, found);
}

ComPtr<ILayer> TLayerHandbookAccessor::ProxyLayer() {
  ComPtr<IVariables> context = layer_->GetContextParams();
  const Variant held = context->Get(kProxyName);
  if (ComPtr<ILayer> proxy = held.IsUnknown() ? held.AsInterface<ILayer>() : ComPtr<ILayer>()) return proxy;
  const std::string alias = AliasOf(*layer_);
  ComPtr<ILayer> proxy = CreateObjectAs<ILayer>(alias);
  if (!proxy) throw EBaseException("TLayerHandbookAccessor", "Не удалось создать слой: " + alias, "GetPropValue");
  proxy->OpenEmpty();
  proxy->GetContextParams()->Assign(context.Get());
  // Rows put into the proxy only carry values to look up: no event of its layer may see them.
  TStaticSet& data = *proxy->GetData();
  data.OnCursorMove = {};
  data.OnRecordPumped = {};
  data.OnNewRecord = {};
  data.BeforeAction = {};
  data.AfterAction = {};
  SetBatchOwner(data, {});
  // Stored last, so a proxy whose setup throws is not kept and the next call makes a new one.
  context->Set(kProxyName, Variant(proxy));
  return proxy;
}

bool TLayerHandbookAccessor::GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) {
  accessor.Reset();
  return false;
}

ComPtr<IList> TLayerHandbookAccessor::EnumPropsList() {
  auto list = MakeCom<TArrayList>();
  ComPtr<IStringKeyMap> handlers = layer_->GetCustomizer()->LinkedFieldsList();
  // The names carry no prefix, so a handbook without the current value is listed as Null.
  for (const std::string& name : handlers ? handlers->Keys() : std::vector<std::string>{}) {
    try {
      list->Add(MakePropDescription(name, pkObject, GetPropValue(name)));
    } catch (const std::exception&) {
      list->Add(MakePropDescription(name, pkString, Variant("Ошибка при получении справочника!")));
    }
  }
  return list;
}

}  // namespace mv
