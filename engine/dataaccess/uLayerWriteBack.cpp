/*
 * Carries values from a source record into the data of a target layer held in memory. ProcessQuery
 * first has PrepareLayer fill the query's parameter bag with the opened layer and two lists of
 * field-to-value mappings, which later calls reuse. It then narrows the target data to the key
 * values and edits, deletes or appends there. An empty text stands for no value throughout: as a
 * key it searches for null, as a copied value it clears the field.
 */
#include "engine/dataaccess/uLayerWriteBack.h"

#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

namespace {

constexpr const char* kLayer = "Слой";
constexpr const char* kKeys = "КлючевыеПоля";
constexpr const char* kCopied = "КопируемыеПоля";

// One mapping per entry of the map: the target data's field of the entry's name.
ComPtr<IList> MappingsOf(IInterfaceMap& map, TStaticSet& target) {
  ComPtr<IList> mappings = MakeCom<TArrayList>();
  for (int32_t i = 0; i < map.Count(); ++i)
    mappings->Add(MakeCom<TSectorToValueMapping>(target.FieldByName(map.Key(i)), map.Value(i).As<IQueryValue>()));
  return mappings;
}

// A query parameter is read from the source record's buffer, while another value is rendered
// without looking at the record. A mapping without a value counts as empty.
std::string ValueText(ISectorToValueMapping& mapping, RecBuf data) {
  ComPtr<IQueryValue> value = mapping.GetValue();
  if (!value) return {};
  if (ComPtr<IQueryParam> param = value.As<IQueryParam>()) return param->AsString(data);
  return value->ToString();
}

// Lifts the key restriction of the target data when the record is done, also on failure.
class ScopeGuard {
 public:
  explicit ScopeGuard(TStaticSet& data) : data_(data) {}
  ~ScopeGuard() {
    if (scoped_) data_.CancelRange();
  }
  void Restrict(const std::vector<Variant>& keyValues) {
    data_.SetScope(keyValues);
    scoped_ = true;
  }

 private:
  TStaticSet& data_;
  bool scoped_ = false;
};

ISectorToValueMapping& MappingAt(IList& mappings, int32_t index) {
  return *mappings.Get(index).As<ISectorToValueMapping>();
}

// An empty text clears the field rather than writing an empty text.
void Apply(IList& mappings, RecBuf data) {
  for (int32_t i = 0; i < mappings.Size(); ++i) {
    ISectorToValueMapping& mapping = MappingAt(mappings, i);
    const std::string text = ValueText(mapping, data);
    if (text.empty()) mapping.GetField().Clear();
    else mapping.GetField().SetAsString(text);
  }
}

}  // namespace

TLayerModifyQuery::TLayerModifyQuery(std::string targetLayer)
    : ComImplements(std::move(targetLayer)), keyFields_(MakeCom<TInterfaceMap>()) {}

TCalcLayerToSourceQueryProcessor::TCalcLayerToSourceQueryProcessor(ComPtr<IUnknown> layersManager)
    : layersManager_(std::move(layersManager)) {}

TCalcLayerToSourceQueryProcessor::Prepared TCalcLayerToSourceQueryProcessor::PrepareLayer(ILayerModifyQuery& query) {
  if (!query.GetParams()) query.SetParams(MakeCom<TParamValues>());
  ComPtr<IParamValues> bag = query.GetParams();
  Prepared prepared;
  prepared.layer = bag->HasValue(kLayer) ? bag->Get_AsItf(kLayer).As<ILayer>() : ComPtr<ILayer>();
  if (!prepared.layer) {
    ComPtr<ILayersManager> manager = QueryAs<ILayersManager>(layersManager_.Get());
    if (!manager) throw EIllegalArgumentException(ClassName(), "Не задан менеджер слоев", "PrepareLayer");
    prepared.layer = manager->CreateLayer(Variant(query.GetTableName()));
    ComPtr<IVariables> context;
    if (ComPtr<IDocCondition> condition = query.GetCondition()) {
      context = CoVariables::Create();
      context->Set("Condition", Variant(condition));
    }
    prepared.layer->Open(context.Get(), true);
    std::string keyNames;
    ComPtr<IInterfaceMap> keys = query.GetKeyFields();
    for (int32_t i = 0; i < keys->Count(); ++i) keyNames += (i ? ";" : "") + keys->Key(i);
    // Scope values carry no names and are matched by position, so the index lists the keys in the
    // order of the map, for example A;B. A layer handed in through the bag skips this step and
    // must already be indexed that way.
    prepared.layer->GetData()->SetIndexFieldNames(keyNames);
    bag->Set_AsItf(kLayer, prepared.layer);
  }
  TStaticSet& target = *prepared.layer->GetData();
  // The mappings hold references to fields of this layer's data. Whoever puts another layer into
  // the bag must drop both lists too, or values would go to the former layer's fields.
  if (!bag->HasValue(kKeys)) bag->Set_AsItf(kKeys, MappingsOf(*query.GetKeyFields(), target));
  if (!bag->HasValue(kCopied)) bag->Set_AsItf(kCopied, MappingsOf(*query.GetFields(), target));
  prepared.keys = bag->Get_AsItf(kKeys).As<IList>();
  prepared.copied = bag->Get_AsItf(kCopied).As<IList>();
  return prepared;
}

bool TCalcLayerToSourceQueryProcessor::ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf) {
  ComPtr<ILayerModifyQuery> layerQuery = QueryAs<ILayerModifyQuery>(query);
  if (!layerQuery) throw EIllegalArgumentException(ClassName(), "Query not support ILayerModifyQuery", "ProcessQuery");
  const Prepared prepared = PrepareLayer(*layerQuery);
  TStaticSet& target = *prepared.layer->GetData();

  ScopeGuard scope(target);
  if (!prepared.keys->IsEmpty()) {
    std::vector<Variant> keyValues;
    for (int32_t i = 0; i < prepared.keys->Size(); ++i) {
      const std::string text = ValueText(MappingAt(*prepared.keys, i), data);
      keyValues.push_back(text.empty() ? Variant::Null() : Variant(text));
    }
    scope.Restrict(keyValues);
  }
  // With deletion switched off the flag is false at once, and empty values merely clear their
  // fields. A query without copied fields leaves it true, so its matches are deleted.
  bool allEmpty = deleteWhenEmpty_;
  for (int32_t i = 0; allEmpty && i < prepared.copied->Size(); ++i)
    allEmpty = ValueText(MappingAt(*prepared.copied, i), data).empty();

  const int32_t expected = query->GetExpectedRowsAffected();
  const int found = target.RecordCount();
  if (found == 0) {
    if (!allEmpty) {
      target.Append();
      Apply(*prepared.copied, data);
      // Keys go last, so a field listed both as key and as copied ends with the key value, under
      // which the next source record will look for it.
      Apply(*prepared.keys, data);
      target.Post();
    }
    return expected == -1 || expected == 1;
  }
  target.First();
  for (int visited = 0; visited < found && !target.Eof(); ++visited) {
    if (allEmpty) {
      const int before = target.RecordCount();
      target.Delete();
      // After a delete that removed the record the cursor is already on the following one: with 3
      // matches the count falls to 2 and no step is taken. Only an unchanged count needs Next.
      if (target.RecordCount() >= before) target.Next();
    } else {
      target.Edit();
      Apply(*prepared.copied, data);
      target.Post();
      target.Next();
    }
  }
  // The count dates from before the changes: 2 matches against an expected 1 give false although
  // both are already changed.
  return expected == -1 || found == expected;
}

}  // namespace mv
