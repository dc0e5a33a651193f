#include "engine/dataaccess/uNaturalKey.h"

#include <set>

#include "engine/dataaccess/uTextQueryParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "engine/fields/uEnumStore.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerCaller.h"
#include "platform/orvanta/uControllersDefImpl.h"

namespace mv {

namespace {

constexpr int32_t kNaturalKeyOrder = 1197;
constexpr int32_t kModifiedStatus = 4;
constexpr int32_t kEnumFieldType = 8;
constexpr int32_t kReferenceFieldType = 13;
constexpr uint8_t kRecalculationOptions = 145;
constexpr const char* kNaturalKeyColumn = "NaturalKey";
constexpr const char* kGroupColumn = "UpdateGroupIndex";
constexpr const char* kPumpControllerName = "Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя";

ComPtr<ILayer> LayerParam(const std::string& caller, IParamValues* params) {
  CheckRequiredParams(caller, params, {"Слой"});
  ComPtr<ILayer> layer = params->Get_AsItf("Слой").As<ILayer>();
  if (!layer || !layer->GetData())
    throw EIllegalArgumentException(caller, "Параметр \"Слой\" должен быть открытым слоем", "Execute");
  return layer;
}

bool ParamChanged(IQueryParam& param, RecBuf data, RecBuf oldData) {
  const bool nowNull = param.IsNull(data), wasNull = param.IsNull(oldData);
  if (nowNull != wasNull) return true;
  return !nowNull && param.AsString(data) != param.AsString(oldData);
}

// Whether the layer reads its "NaturalKey" from the table (a field of role 0 to 2): only then
// does a record in memory hold the key stored for it.
bool ReadsStoredKey(ILayerDescription& description) {
  ComPtr<ILayerFieldsDescription> fields = description.Fields();
  return fields->Find(kNaturalKeyColumn) && static_cast<uint32_t>(fields->Get_FieldRole()) <= FieldRole::Value;
}

ComPtr<IQueryParam> KeyFieldParam(ILayer& layer, TStaticSet& data, ILayerFieldsDescription& field) {
  const std::string name = field.Get_FieldName();
  switch (field.Get_FieldType()) {
    case kEnumFieldType:
      return MakeCom<TEnumSectorQueryParam>(data, LayersManagerOf(layer)->GetEnumStore().GetEnumValues(field.Get_EnumRef()),
                                            name);
    case kReferenceFieldType:
      return MakeCom<TLinkedFieldQueryParam>(data, layer, name);
    default:
      return MakeCom<TSectorQueryParamWithQuote>(data, name);
  }
}

std::vector<std::string> NameList(const std::string& commaText) {
  std::vector<std::string> names;
  for (const std::string& item : SplitText(commaText, ','))
    if (std::string name = Trim(item); !name.empty()) names.push_back(std::move(name));
  return names;
}

// The key query of the layer, made as the saving pipeline makes it for an inserted record.
ComPtr<ICalculateNauralKeyQuery> RequestKeyQuery(ILayer& layer) {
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

}  // namespace

TCalculateNauralKeyQuery::TCalculateNauralKeyQuery()
    : keyFieldParams_(MakeCom<TArrayList>()), changeCheckParams_(MakeCom<TArrayList>()) {}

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
  bool changed = checks->IsEmpty();
  for (int32_t i = 0; !changed && i < checks->Size(); ++i)
    changed = ParamChanged(*checks->Get(i).As<IQueryParam>(), data, oldData);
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
  query->SetProcessor(MakeCom<TDoInsertRecordUpdateNaturalKeyLayerProcessor>(data));
  query->SetNaturalKeySector(Variant(static_cast<int32_t>(keySector.Index())));
  // A key the layer did not read is rewritten with every modify, which would write an empty one.
  if (params->Get_AsInteger("СтатусЗаписи") == kModifiedStatus && !(options & NaturalKeyOptions::AlwaysRecompute) &&
      ReadsStoredKey(*description))
    for (const std::string& name : NameList(description->GetNaturalKeyStoreList()))
      query->GetChangeCheckParams()->Add(MakeCom<TSectorQueryParam>(data, name, false));
  query->SetParams(MakeCom<TParamValues>());
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  for (const std::string& name : NameList(description->GetNaturalKeyList(false)))
    query->GetKeyFieldParams()->Add(KeyFieldParam(*layer, data, *fields->FindByName(name)));
  queries->Set_AsItf(kNaturalKeyQueryName, query);
}

void TCalculateNaturalKeyOnPumpRecord::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = LayerParam("Вычисление натурального ключа для слоя", params);
  ComPtr<ICalculateNauralKeyQuery> query = RequestKeyQuery(*layer);
  if (!query) return;
  ComPtr<IUpdateQueryProcessor> processor = query->GetProcessor();
  for (RecBuf record : layer->GetData()->RecordBuffers()) processor->ProcessQuery(query.Get(), record, record);
}

void TSetCalculateNaturalKeyOnPumpRecord::Execute(IParamValues* params) {
  const std::string caller = "Установка запроса на вычисление натурального ключа";
  CheckRequiredParams(caller, params, {"Описание"});
  ComPtr<IList> steps = params->Get_AsItf("Описание").As<IList>();
  if (!steps) throw EIllegalArgumentException(caller, "Параметр \"Описание\" должен быть списком", "Execute");
  auto step = MakeCom<TPipelineControllerDefImpl>(kPumpControllerName, "", 1000);
  step->Get_ParamMappings()->Add(MakeCom<TCallerParamMappingDefImpl>("Слой", "", 0, "Layer", "Параметры"));
  steps->Add(ComPtr<IPipelineStepDef>(step));
}

namespace {

// The distinct values of "UpdateGroupIndex" in ascending order, null first; one null group for a
// layer without that column.
std::vector<Variant> UpdateGroups(TStaticSet& data) {
  const TSector group = data.FindSector(kGroupColumn);
  if (!group) return {Variant::Null()};
  std::set<int64_t> values;
  bool hasNull = false;
  for (RecBuf record : data.RecordBuffers()) {
    if (group.IsNull(record)) hasNull = true;
    else values.insert(group.AsInteger(record));
  }
  std::vector<Variant> groups;
  if (hasNull) groups.push_back(Variant::Null());
  for (int64_t value : values) groups.emplace_back(value);
  return groups;
}

void FilterGroup(ILayer& layer, const Variant& group) {
  TStaticSet& data = *layer.GetData();
  if (!data.FindSector(kGroupColumn)) return;
  std::string filter = "UpdateGroupIndex is null";
  if (!group.IsNull()) {
    filter = "UpdateGroupIndex = " + group.AsString();
    layer.GetContextParams()->Set("$Layer.UpdateGroupIndex", group);
  }
  if (layer.IsCalculatedLayer()) filter = "(" + filter + ") AND (ID is NOT NULL)";
  layer.SetInnerFilter(filter);
}

std::string RecordVersion(TStaticSet& data) {
  TField* version = data.FindField("LayerVersion");
  return version ? version->AsString() : std::string();
}

// Recomputes the key of every visible record; a changed key is posted (the record becomes
// modified), an unchanged one is left as it was.
void RecalculateVisibleRecords(ILayer& layer, ICalculateNauralKeyQuery& query, bool stopOnError,
                               std::string& errorLog) {
  TStaticSet& data = *layer.GetData();
  ComPtr<IUpdateQueryProcessor> processor = query.GetProcessor();
  for (data.First(); !data.Eof(); data.Next()) {
    try {
      const std::string stored = data.FieldByName(kNaturalKeyColumn).AsString();
      data.Edit();
      const RecBuf buffer = data.ActiveBuffer();
      processor->ProcessQuery(&query, buffer, buffer);
      if (data.FieldByName(kNaturalKeyColumn).AsString() != stored) data.Post();
      else data.Cancel();
    } catch (const std::exception& e) {
      if (data.State() != DataSetState::Browse) data.Cancel();
      errorLog += "\r\nОшибка при обновлении натурального ключа в слое " + layer.GetDescription()->Get_Alias() +
                  "(вер." + RecordVersion(data) + "):\r\n" + e.what();
      if (stopOnError) throw;
    }
  }
}

}  // namespace

namespace {

// While keys are recalculated, the reference-data requests follow the saved keys: the controller
// "НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя" hears each save of the layer before its transaction
// closes, when the requests layer exists and the contextual property
// "Планирование.НеПересчитыватьНатуральныйКлючНСИ" is not "1". Disconnected when the run ends,
// so that repeated runs on one open layer do not stack it.
class TReferenceDataFollower {
 public:
  explicit TReferenceDataFollower(ILayer& layer) : layer_(layer) {
    if (!LayersManagerOf(layer)->HasLayer("НСИ.Заявки.Заголовок") ||
        ContextualProperties().Get("Планирование.НеПересчитыватьНатуральныйКлючНСИ", &layer, "") == "1")
      return;
    follower_ = MakeCom<TAbstractControllerCaller>(CreateController("НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя"),
                                                   "Слой<Параметры:Слой");
    Events().ConnectController(kBeforeTransactionCloses, follower_);
  }
  ~TReferenceDataFollower() {
    if (follower_) Events().DisconnectController(kBeforeTransactionCloses, follower_.Get());
  }
  TReferenceDataFollower(const TReferenceDataFollower&) = delete;
  TReferenceDataFollower& operator=(const TReferenceDataFollower&) = delete;

 private:
  static constexpr const char* kBeforeTransactionCloses = "ПередЗакрытиемТранзакции";
  IConnectionPoints& Events() { return *QueryAs<IConnectionPoints>(&layer_); }

  ILayer& layer_;
  ComPtr<IController> follower_;
};

}  // namespace

void RecalculateNaturalKeysInLayer(ILayer& layer, bool stopOnError, std::string& errorLog) {
  TStaticSet& data = *layer.GetData();
  ComPtr<ICalculateNauralKeyQuery> query = RequestKeyQuery(layer);
  if (!query) return;
  const std::string previousFilter = layer.GetInnerFilter();
  TReferenceDataFollower follower(layer);
  try {
    for (const Variant& group : UpdateGroups(data)) {
      FilterGroup(layer, group);
      RecalculateVisibleRecords(layer, *query, stopOnError, errorLog);
      layer.CommitUpdates(false);
    }
  } catch (...) {
    layer.SetInnerFilter(previousFilter);
    throw;
  }
  layer.SetInnerFilter(previousFilter);
}

namespace {

bool StopOnError(IParamValues* params) {
  return !params->HasValue("ОстановитьсяНаОшибке") || params->Get_AsBoolean("ОстановитьсяНаОшибке");
}

// Recomputes the keys of the layer `alias` after those of the layers its key refers to;
// `visited` holds the layers of this run, each recalculated once.
void RecalculateLayerByAlias(ILayersManager& manager, const std::string& alias, bool stopOnError,
                             std::set<std::string, TextLessNoCase>& visited, std::string& errorLog) {
  if (!visited.insert(alias).second) return;
  ComPtr<ILayer> layer = manager.CreateLayerEx(Variant(alias), kRecalculationOptions);
  ComPtr<ILayerDescription> description = layer->GetDescription();
  if (!description->IsDefineNaturalKey() || !layer->IsLayerDataClass() || SameText(description->GetTableName(), "CalcData"))
    return;
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  for (const std::string& name : NameList(description->GetNaturalKeyList(false)))
    if (fields->FindByName(name)->Get_FieldType() == kReferenceFieldType)
      RecalculateLayerByAlias(manager, fields->Get_ClsName(), stopOnError, visited, errorLog);

  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("LayerAliasParam", Variant(alias));
  context->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant("1"));
  context->Set("$BudgetRef", Variant(-1));
  context->Set("$Filter.ОтключитьФильтрациюСправочниковПоСостоянию", Variant("*"));
  layer->Open(context.Get(), true);
  RecalculateNaturalKeysInLayer(*layer, stopOnError, errorLog);
}

}  // namespace

void TReCalculateNaturalKeyController::Execute(IParamValues* params) {
  CheckRequiredParams("Пересчет натуральных ключей", params, {"Алиас"});
  ComPtr<ILayersManager> manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EBaseException(ClassName(), "Менеджер слоев не создан", "Execute");
  std::set<std::string, TextLessNoCase> visited;
  std::string errorLog;
  RecalculateLayerByAlias(*manager, params->Get_AsString("Алиас"), StopOnError(params), visited, errorLog);
  params->Set_AsString("ЛогОшибок", errorLog);
}

void TReCalculateNaturalKeyInOpenedLayerController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = LayerParam(ClassName(), params);
  std::string errorLog;
  RecalculateNaturalKeysInLayer(*layer, StopOnError(params), errorLog);
  params->Set_AsString("ЛогОшибок", errorLog);
}

void RegisterNaturalKeyControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Слои.ОбновитьНатуральныеКлючиДляСлоя",
                                MakeCom<TReCalculateNaturalKeyController>());
  registrator->RegisterInstance("Платформа.Слои.ОбновитьНатуральныеКлючиОткрытогоСлоя",
                                MakeCom<TReCalculateNaturalKeyInOpenedLayerController>());
}

}  // namespace mv
