/*
 * Computes the natural key of a layer's records and hooks that computation into two pipelines.
 * Both paths build their query in one controller, so a saved record and a pumped one follow the
 * same key rules. The query carries the field parameters, the change checks and the key column's
 * index, and its processor turns them into text in the record's buffer. Query and processor must
 * belong to the same dataset, because the index is resolved against the dataset the processor was
 * made with.
 */
#include "engine/dataaccess/uNaturalKey.h"

#include "engine/dataaccess/uTextQueryParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "engine/fields/uEnumStore.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"

namespace mv {

namespace {

constexpr int32_t kNaturalKeyOrder = 1197;
constexpr int32_t kModifiedStatus = 4;
constexpr int32_t kEnumFieldType = 8;
constexpr int32_t kReferenceFieldType = 13;
constexpr const char* kNaturalKeyColumn = "NaturalKey";
constexpr const char* kPumpControllerName = "Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя";

}  // namespace

// A value of another type and a layer without a dataset end in the same exception, so callers may
// use GetData() unchecked. `caller` is the source reported in the errors.
ComPtr<ILayer> OpenLayerParam(const std::string& caller, IParamValues* params) {
  CheckRequiredParams(caller, params, {"Слой"});
  ComPtr<ILayer> layer = params->Get_AsItf("Слой").As<ILayer>();
  if (!layer || !layer->GetData())
    throw EIllegalArgumentException(caller, "Параметр \"Слой\" должен быть открытым слоем", "Execute");
  return layer;
}

// Keeps order and duplicates and drops blank items: "A, ,B" gives "A" and "B", an empty text gives
// no names. For key fields this order becomes the order of the key's parts.
std::vector<std::string> NameList(const std::string& commaText) {
  std::vector<std::string> names;
  for (const std::string& item : SplitText(commaText, ','))
    if (std::string name = Trim(item); !name.empty()) names.push_back(std::move(name));
  return names;
}

namespace {

// Texts are compared only when both sides hold a value, so a step from null to an empty text is a
// change, while null on both sides is not.
bool ParamChanged(IQueryParam& param, RecBuf data, RecBuf oldData) {
  const bool nowNull = param.IsNull(data), wasNull = param.IsNull(oldData);
  if (nowNull != wasNull) return true;
  return !nowNull && param.AsString(data) != param.AsString(oldData);
}

// Whether the layer reads its "NaturalKey" from the table (a field of role 0 to 2): only then
// does a record in memory hold the key stored for it.
bool ReadsStoredKey(ILayerDescription& description) {
  ComPtr<ILayerFieldsDescription> fields = description.Fields();
  // Find must come first: the role is then read from the field it found. The unsigned cast turns a
  // negative role into a huge number, so -1 fails the upper bound too.
  return fields->Find(kNaturalKeyColumn) && static_cast<uint32_t>(fields->Get_FieldRole()) <= FieldRole::Value;
}

// The field type decides how a key part is turned into text: enumerations need the value list from
// the layers manager's store, references the layer's customizer, and all other types need nothing
// but the dataset.
ComPtr<IQueryParam> KeyFieldParam(ILayer& layer, TStaticSet& data, ILayerFieldsDescription& field) {
  const std::string name = field.Get_FieldName();
  switch (field.Get_FieldType()) {
    case kEnumFieldType:
      return MakeCom<TEnumSectorQueryParam>(data, LayersManagerOf(layer)->GetEnumStore().GetEnumValues(field.Get_EnumRef()),
                                            name);
    case kReferenceFieldType:
      return MakeCom<TLinkedFieldQueryParam>(data, *layer.GetCustomizer(), name);
    default:
      return MakeCom<TSectorQueryParamWithQuote>(data, name);
  }
}

}  // namespace

// Runs the pipeline's controller against a private query set. Status 2 keeps change checks out of
// the query, so its processor recomputes unconditionally, and "СоздатьЗапрос" gets past the
// on-request option. The result is null when the controller finds no key to compute.
ComPtr<ICalculateNauralKeyQuery> CreateNaturalKeyQuery(ILayer& layer) {
  auto params = MakeCom<TParamValues>();
  auto queries = MakeCom<TParamValues>();
  params->Set_Value("Слой", ComPtr<ILayer>(&layer));
  params->Set_AsItf("Запросы", queries);
  params->Set_AsInteger("СтатусЗаписи", 2);
  params->Set_AsInteger("СоздатьЗапрос", 1);
  MakeCom<TCreateInsertQueryCreateNaturalKeyForLayer>()->Execute(params.Get());
  return queries->HasValue(kNaturalKeyQueryName) ? queries->Get_AsItf(kNaturalKeyQueryName).As<ICalculateNauralKeyQuery>()
                                                 : ComPtr<ICalculateNauralKeyQuery>();
}

// Both lists exist from the start, so they can be filled through the getters; a check list left
// empty means recompute every time.
TCalculateNauralKeyQuery::TCalculateNauralKeyQuery()
    : keyFieldParams_(MakeCom<TArrayList>()), changeCheckParams_(MakeCom<TArrayList>()) {}

// Parts "", "A", "", "B" give "A,,B": the key is still empty when "A" arrives, so no comma is put
// before it, while the later empty part keeps its place.
std::string BuildNaturalKey(IList& params, RecBuf record) {
  std::string key;
  for (int32_t i = 0; i < params.Size(); ++i) {
    const std::string part = params.Get(i).As<IQueryParam>()->AsString(record);
    key = key.empty() ? part : key + "," + part;
  }
  return key;
}

bool TDoInsertRecordUpdateNaturalKeyLayerProcessor::ProcessQuery(IUpdateQuery* query, RecBuf data, RecBuf oldData) {
  ComPtr<ICalculateNauralKeyQuery> keyQuery = QueryAs<ICalculateNauralKeyQuery>(query);
  if (!keyQuery)
    throw EIllegalArgumentException(ClassName(), "Query not support ICalculateNauralKeyQuery", "ProcessQuery");
  ComPtr<IList> checks = keyQuery->GetChangeCheckParams();
  // With no checks this starts as true and the loop is skipped; otherwise the loop stops at the
  // first changed field.
  bool changed = checks->IsEmpty();
  for (int32_t i = 0; !changed && i < checks->Size(); ++i)
    changed = ParamChanged(*checks->Get(i).As<IQueryParam>(), data, oldData);
  // The key already in the record stays untouched.
  if (!changed) return true;
  const TSector sector = data_.Relation().SectorAt(keyQuery->GetNaturalKeySector().AsInt32());
  sector.SetString(data, BuildNaturalKey(*keyQuery->GetKeyFieldParams(), data));
  return true;
}

void TCreateInsertQueryCreateNaturalKeyForLayer::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "Запросы", "СтатусЗаписи"});
  ComPtr<ILayer> layer = params->Get_AsItf("Слой").As<ILayer>();
  ComPtr<IParamValues> queries = params->Get_AsItf("Запросы").As<IParamValues>();
  if (!layer || !queries || !layer->GetData())
    throw EIllegalArgumentException(ClassName(), "Параметры \"Слой\" и \"Запросы\" должны быть слоем и набором запросов",
                                    "Execute");
  const uint8_t options = layer->GetLayerOptions();
  // The mere presence of "СоздатьЗапрос" counts here, not its value.
  if ((options & NaturalKeyOptions::OnRequestOnly) && !params->HasValue("СоздатьЗапрос")) return;
  TStaticSet& data = *layer->GetData();
  ComPtr<ILayerDescription> description = layer->GetDescription();
  const TSector keySector = data.FindSector(kNaturalKeyColumn);
  if (!keySector || !description->IsDefineNaturalKey()) return;

  auto query = MakeCom<TCalculateNauralKeyQuery>();
  query->SetOrder(kNaturalKeyOrder);
  query->SetDescription("Инициализация натурального ключа: " + description->Get_Alias());
  query->SetFailAction(faStop);
  query->SetExpectedRowsAffected(1);
  query->SetCheckCanExecute(false);
  // Bound to the same dataset in which the key sector was found, which keeps the index stored in
  // the query valid.
  query->SetProcessor(MakeCom<TDoInsertRecordUpdateNaturalKeyLayerProcessor>(data));
  query->SetNaturalKeySector(Variant(static_cast<int32_t>(keySector.Index())));
  // A key the layer did not read is rewritten with every modify, which would write an empty one.
  if (params->Get_AsInteger("СтатусЗаписи") == kModifiedStatus && !(options & NaturalKeyOptions::AlwaysRecompute) &&
      ReadsStoredKey(*description))
    for (const std::string& name : NameList(description->GetNaturalKeyStoreList()))
      query->GetChangeCheckParams()->Add(MakeCom<TSectorQueryParam>(data, name, false));
  query->SetParams(MakeCom<TParamValues>());
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  // These names come from a different list than the change checks above: one says what the key
  // consists of, the other which changes make it stale.
  for (const std::string& name : NameList(description->GetNaturalKeyList(false)))
    query->GetKeyFieldParams()->Add(KeyFieldParam(*layer, data, *fields->FindByName(name)));
  queries->Set_AsItf(kNaturalKeyQueryName, query);
}

void TCalculateNaturalKeyOnPumpRecord::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = OpenLayerParam("Вычисление натурального ключа для слоя", params);
  // Every detail opened under a new header record is calculated empty: no query to build.
  if (layer->GetData()->RecordBuffers().empty()) return;
  ComPtr<ICalculateNauralKeyQuery> query = CreateNaturalKeyQuery(*layer);
  if (!query) return;
  ComPtr<IUpdateQueryProcessor> processor = query->GetProcessor();
  // The record serves as both new and old data, which works only because this query has no change
  // checks; with any, nothing would differ and no key would be written.
  for (RecBuf record : layer->GetData()->RecordBuffers()) processor->ProcessQuery(query.Get(), record, record);
}

void TSetCalculateNaturalKeyOnPumpRecord::Execute(IParamValues* params) {
  const std::string caller = "Установка запроса на вычисление натурального ключа";
  CheckRequiredParams(caller, params, {"Описание"});
  ComPtr<IList> steps = params->Get_AsItf("Описание").As<IList>();
  if (!steps) throw EIllegalArgumentException(caller, "Параметр \"Описание\" должен быть списком", "Execute");
  // Nothing is computed here: the step runs later with the pipeline being described. Its mapping
  // supplies "Слой", which the step's controller requires.
  auto step = MakeCom<TPipelineControllerDefImpl>(kPumpControllerName, "", 1000);
  step->Get_ParamMappings()->Add(MakeCom<TCallerParamMappingDefImpl>("Слой", "", 0, "Layer", "Параметры"));
  steps->Add(ComPtr<IPipelineStepDef>(step));
}

}  // namespace mv
