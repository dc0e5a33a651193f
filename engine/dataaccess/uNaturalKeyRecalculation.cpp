/*
 * Recomputes the natural keys stored in a layer's records and saves those that changed. One
 * controller works on a layer already open; the other takes an alias, first handles the layers
 * that the key's reference fields point to, and opens each layer once or once per data version.
 * Both end in RecalculateNaturalKeysInLayer, which goes through the amendment groups one at a
 * time: filter, recompute, commit. Error texts gather in one string, which the controllers return
 * in "ЛогОшибок".
 */
#include "engine/dataaccess/uNaturalKeyRecalculation.h"

#include <optional>
#include <set>
#include <vector>

#include "engine/dataaccess/uNaturalKey.h"
#include "engine/dataaccess/uTextQueryParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uABLOutPutItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerCaller.h"
#include "platform/orvanta/uVersionsHelperItf.h"

namespace mv {

namespace {
constexpr int32_t kReferenceFieldType = 13;
constexpr uint8_t kRecalculationOptions = 145;
constexpr const char* kNaturalKeyColumn = "NaturalKey";
constexpr const char* kGroupColumn = "UpdateGroupIndex";

// The distinct values of "UpdateGroupIndex" in ascending order, null first; one null group for a
// layer without that column.
std::vector<Variant> UpdateGroups(TStaticSet& data) {
  const TSector group = data.FindSector(kGroupColumn);
  if (!group) return {Variant::Null()};
  // The set removes duplicates and sorts: records with 7, null, 3, 7 give the groups null, 3, 7.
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
  // Without the column there is a single null group, and the layer's present inner filter stays in
  // force.
  if (!data.FindSector(kGroupColumn)) return;
  std::string filter = "UpdateGroupIndex is null";
  if (!group.IsNull()) {
    filter = "UpdateGroupIndex = " + group.AsString();
    // The context variable is set only for a group with a value. UpdateGroups puts null first, so
    // the null group runs before this loop has set any value.
    layer.GetContextParams()->Set("$Layer.UpdateGroupIndex", group);
  }
  // For group 3 of a calculated layer the filter reads "(UpdateGroupIndex = 3) AND (ID is NOT
  // NULL)", which leaves out rows without an ID.
  if (layer.IsCalculatedLayer()) filter = "(" + filter + ") AND (ID is NOT NULL)";
  layer.SetInnerFilter(filter);
}

std::string RecordVersion(TStaticSet& data) {
  TField* version = data.FindField("LayerVersion");
  // A layer without the field gives an empty text, and the error message then shows "(вер.)".
  return version ? version->AsString() : std::string();
}

// Recomputes the key of every visible record; a changed key is posted (the record becomes
// modified), an unchanged one is left as it was.
void RecalculateVisibleRecords(ILayer& layer, ICalculateNauralKeyQuery& query, bool stopOnError,
                               IABLOutPut* output, std::string& errorLog) {
  TStaticSet& data = *layer.GetData();
  ComPtr<IUpdateQueryProcessor> processor = query.GetProcessor();
  for (data.First(); !data.Eof(); data.Next()) {
    try {
      // The old key is copied before the processor runs, because the processor works on the active
      // buffer and the new key is read back from the same field.
      const std::string stored = data.FieldByName(kNaturalKeyColumn).AsString();
      data.Edit();
      const RecBuf buffer = data.ActiveBuffer();
      processor->ProcessQuery(&query, buffer, buffer);
      if (data.FieldByName(kNaturalKeyColumn).AsString() != stored) data.Post();
      else data.Cancel();
    } catch (const std::exception& e) {
      // The exception may come before Edit or after it, hence the test of the state. Cancel drops
      // the half-made edit, so the record keeps its old values and the loop can move on.
      if (data.State() != DataSetState::Browse) data.Cancel();
      const std::string message = NaturalKeyErrorText(layer, e.what());
      if (output) output->Write(message);
      errorLog += "\r\n" + message;
      // The error is already written and logged at this point. Rethrowing leaves before the
      // group's CommitUpdates; otherwise the failed record is skipped and the rest of the group is
      // still committed.
      if (stopOnError) throw;
    }
  }
}

}  // namespace

// The version is read from the current record, so the cursor must still stand on the one that
// failed. Alias "X", version 2 and message "m" give "…в слое X(вер.2):" with "m" on the next line.
std::string NaturalKeyErrorText(ILayer& layer, const std::string& message) {
  return "Ошибка при обновлении натурального ключа в слое " + layer.GetDescription()->Get_Alias() + "(вер." +
         RecordVersion(*layer.GetData()) + "):\r\n" + message;
}

namespace {

// While keys are recalculated, the reference-data requests follow the saved keys: the controller
// "НСИ.ОбновитьНатуральныеКлючиПоДаннымСлоя" hears each save of the layer before its transaction
// closes, when the requests layer exists and the contextual property
// "Планирование.НеПересчитыватьНатуральныйКлючНСИ" is not "1". Disconnected when the run ends,
// so that repeated runs on one open layer do not stack it.
class TReferenceDataFollower {
 public:
  explicit TReferenceDataFollower(ILayer& layer) : layer_(layer) {
    // When either condition holds, follower_ stays null and the destructor has nothing to
    // disconnect. The property defaults to an empty text, so leaving it unset keeps the follower
    // on.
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
  // A copy would disconnect the same controller a second time, and too early for the original.
  TReferenceDataFollower(const TReferenceDataFollower&) = delete;
  TReferenceDataFollower& operator=(const TReferenceDataFollower&) = delete;

 private:
  static constexpr const char* kBeforeTransactionCloses = "ПередЗакрытиемТранзакции";
  IConnectionPoints& Events() { return *QueryAs<IConnectionPoints>(&layer_); }

  ILayer& layer_;
  ComPtr<IController> follower_;
};

}  // namespace

void RecalculateNaturalKeysInLayer(ILayer& layer, bool stopOnError, IABLOutPut* output, std::string& errorLog) {
  TStaticSet& data = *layer.GetData();
  ComPtr<ICalculateNauralKeyQuery> query = CreateNaturalKeyQuery(layer);
  if (!query) return;
  // FilterGroup overwrites the inner filter, so the earlier one is kept here and put back on both
  // the normal and the failing way out.
  const std::string previousFilter = layer.GetInnerFilter();
  // Connected before the first commit so that it hears the save of each group; as a local object
  // it is also disconnected when an exception leaves the function.
  TReferenceDataFollower follower(layer);
  try {
    // The list of groups is built once, before the first filter is set, so neither filtering nor
    // committing changes what the loop walks.
    for (const Variant& group : UpdateGroups(data)) {
      FilterGroup(layer, group);
      RecalculateVisibleRecords(layer, *query, stopOnError, output, errorLog);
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
  // Stopping is the default: a missing parameter counts as true, and only an explicit false lets
  // the run go on past errors.
  return !params->HasValue("ОстановитьсяНаОшибке") || params->Get_AsBoolean("ОстановитьсяНаОшибке");
}

ComPtr<IABLOutPut> OutputWindow(IParamValues* params) {
  return params->HasValue("ОкноЛога") ? params->Get_AsItf("ОкноЛога").As<IABLOutPut>() : nullptr;
}

// One run of the controller: its switches, the layers already recalculated (each once) and the
// errors gathered.
struct TRecalculationRun {
  bool byCurrentVersion;
  bool stopOnError;
  ComPtr<IABLOutPut> output;
  // Aliases are compared without regard to case, so "Abc" and "ABC" count as one layer.
  std::set<std::string, TextLessNoCase> visited;
  std::string errorLog;
};

// The data versions to recalculate one by one: every version of a versioned layer, in the
// versions helper's order, unless only the current one is asked for; nothing (one opening
// without a version) otherwise.
std::optional<std::vector<int32_t>> VersionsToWalk(ILayerDescription& description, const std::string& alias,
                                                   bool byCurrentVersion) {
  // No value and an empty list differ: no value means a single opening without a version, while an
  // empty list means a versioned layer with no versions, which is then not opened at all.
  if (description.Get_UseVersions() == 0 || byCurrentVersion) return std::nullopt;
  std::vector<int32_t> numbers;
  ComPtr<IList> versions = CreateVersionsHelper()->GetVersions(alias);
  for (int32_t i = 0; i < versions->Size(); ++i)
    if (auto version = QueryAs<IVersionDef>(versions->Get(i))) numbers.push_back(version->Get_Number());
  return numbers;
}

// Recomputes the keys of the layer `alias` after those of the layers its key refers to.
void RecalculateLayerByAlias(ILayersManager& manager, const std::string& alias, TRecalculationRun& run) {
  // The alias is marked before the recursion below, which ends cycles: if A refers to B and B back
  // to A, the second call for A returns at once.
  if (!run.visited.insert(alias).second) return;
  ComPtr<ILayer> layer = manager.CreateLayerEx(Variant(alias), kRecalculationOptions);
  ComPtr<ILayerDescription> description = layer->GetDescription();
  // Such a layer ends its branch: the layers it refers to are not visited through it either.
  if (!description->IsDefineNaturalKey() || !layer->IsLayerDataClass() || SameText(description->GetTableName(), "CalcData"))
    return;
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  for (const std::string& name : NameList(description->GetNaturalKeyList(false)))
    if (fields->FindByName(name)->Get_FieldType() == kReferenceFieldType)
      RecalculateLayerByAlias(manager, fields->Get_ClsName(), run);

  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("LayerAliasParam", Variant(alias));
  context->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant("1"));
  context->Set("$BudgetRef", Variant(-1));
  context->Set("$Filter.ОтключитьФильтрациюСправочниковПоСостоянию", Variant("*"));
  const auto versions = VersionsToWalk(*description, alias, run.byCurrentVersion);
  if (!versions) {
    layer->Open(context.Get(), true);
    RecalculateNaturalKeysInLayer(*layer, run.stopOnError, run.output.Get(), run.errorLog);
    return;
  }
  for (int32_t version : *versions) {
    // The same context and layer object serve all versions; only this value changes, and the layer
    // is opened anew for it.
    context->Set("$Version.ВерсияДанных", Variant(version));
    layer->Open(context.Get(), true);
    RecalculateNaturalKeysInLayer(*layer, run.stopOnError, run.output.Get(), run.errorLog);
  }
}

}  // namespace

void TReCalculateNaturalKeyController::Execute(IParamValues* params) {
  CheckRequiredParams("Пересчет натуральных ключей", params, {"Алиас"});
  ComPtr<ILayersManager> manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EBaseException(ClassName(), "Менеджер слоев не создан", "Execute");
  // The values follow the order of the fields in TRecalculationRun. A missing "ПоТекущейВерсии"
  // counts as false, so a versioned layer is then walked version by version.
  TRecalculationRun run{params->HasValue("ПоТекущейВерсии") && params->Get_AsBoolean("ПоТекущейВерсии"),
                        StopOnError(params), OutputWindow(params), {}, {}};
  RecalculateLayerByAlias(*manager, params->Get_AsString("Алиас"), run);
  params->Set_AsString("ЛогОшибок", run.errorLog);
}

// Works on the layer as it was opened: no other versions are walked and the layers its key refers
// to are not recalculated first.
void TReCalculateNaturalKeyInOpenedLayerController::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = OpenLayerParam(ClassName(), params);
  std::string errorLog;
  RecalculateNaturalKeysInLayer(*layer, StopOnError(params), OutputWindow(params).Get(), errorLog);
  params->Set_AsString("ЛогОшибок", errorLog);
}

// One instance of each controller is registered under its name; their Execute methods keep the
// state of a run in local variables, so nothing carries over to the next call.
void RegisterNaturalKeyControllers() {
  ComPtr<IClassRegistrator> registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("Платформа.Слои.ОбновитьНатуральныеКлючиДляСлоя",
                                MakeCom<TReCalculateNaturalKeyController>());
  registrator->RegisterInstance("Платформа.Слои.ОбновитьНатуральныеКлючиОткрытогоСлоя",
                                MakeCom<TReCalculateNaturalKeyInOpenedLayerController>());
}

}  // namespace mv
