/*
 * Keeps opened copies of one layer, keyed by the context variables that change its rows, and
 * answers layer and entity requests from them. GetLayer first merges the registered open layers,
 * then finds or opens the copy for the reduced key, and last adds the unsaved inserts of pending
 * layers. A stamp of the table, its latest UpdateDate and row count, lets RefreshIfChanged decide
 * whether the copies still hold. Invalidate only lets the copies go, while DropLayers also
 * finalizes them.
 */
#include "engine/manager/uLayerCache.h"

#include <array>
#include <unordered_set>

#include "engine/components/uConditionDelegate.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/fields/uHandbookContext.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {
constexpr std::string_view kLayerPrefix = "$Layer.";
constexpr const char* kContextFilter = "$EntityManager.ФильтрПоКонтексту";
constexpr std::string_view kLayerRestrictions = "ПолучениеОграниченийДляСлоя";
constexpr std::string_view kLayerRef = "$Layer.LayerRef";
constexpr std::string_view kAfterSave = "ПослеСохраненияИзменений";
constexpr std::string_view kAfterCancel = "ПослеОтменыИзменений";
constexpr int kResetAllButIndex = 30;
// About 0.09 seconds: a smaller step between two stamps is taken as rounding, not as a change.
constexpr double kStampTolerance = 0.000001;  // a millionth of a day

// The variables outside "$Layer." that choose the data a layer reads.
constexpr std::array<std::string_view, 7> kDataChangingNames{
    "$Version.ВерсияДанных", "$System.ИмяВнешнейБД", "$System.АлиасХранимогоСправочника",
    "ПоказыватьНеутвержденныеДокументыВСправочнике", "$BudgetRef", "$FacialAccRights.Disable",
    "$System.ЗаменаВнешнейБД"};

bool IsDataChangingName(std::string_view name) {
  for (std::string_view known : kDataChangingNames)
    if (SameText(known, name)) return true;
  return false;
}

bool StartsWithLayerPrefix(const std::string& name) {
  return name.size() >= kLayerPrefix.size() && SameText(std::string_view(name).substr(0, kLayerPrefix.size()), kLayerPrefix);
}

// The columns that a copy takes from another layer of its name: fields of role below 5 that both have.
struct PumpColumn {
  TSector from;
  TSector to;
};
std::vector<PumpColumn> PumpList(ILayer& copy, TStaticSet& source) {
  std::vector<PumpColumn> columns;
  // The walk runs on a clone, so the current row of the layer's own description does not move.
  ComPtr<ILayerFieldsDescription> fields = copy.GetDescription()->Fields()->CloneFields();
  TStaticSet& target = *copy.GetData();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    // Roles 3 and 4, which RestrictsComputedField treats as computed, are below 5 and so are
    // copied too.
    if (fields->Get_FieldRole() >= 5) continue;
    const std::string name = fields->Get_FieldName();
    TSector from = source.FindSector(name);
    TSector to = target.FindSector(name);
    if (from && to) columns.push_back({from, to});
  }
  return columns;
}

std::unordered_set<std::string> IDsOf(TStaticSet& data) {
  std::unordered_set<std::string> ids;
  TSector id = data.FindSector("ID");
  if (!id) return ids;
  // Reads the record buffers directly, without moving the current row.
  for (RecBuf record : data.RecordBuffers()) ids.insert(id.AsString(record));
  return ids;
}

// Appends to `copy`, unmodified, the given records of `source` whose "ID" it lacks and that pass
// `filter` (a filter text of the copy's data; empty: all).
bool AppendMissingRecords(ILayer& copy, TStaticSet& source, const std::vector<RecBuf>& records,
                          const std::string& filter) {
  TStaticSet& target = *copy.GetData();
  TSector sourceID = source.FindSector("ID");
  if (!sourceID) return false;
  const std::vector<PumpColumn> columns = PumpList(copy, source);
  std::unordered_set<std::string> known = IDsOf(target);
  // Records are built in a staging set with the target's fields, so the filter can be tried on
  // them before the target is touched.
  TStaticSet staged;
  staged.AssignFields(target);
  for (int i = 0; i < staged.FieldCount(); ++i) {
    // Fields that the source lacks stay null and read-only ones must be written, so both flags are
    // lifted in the staging set.
    staged.Fields(i).SetRequired(false);
    staged.Fields(i).SetReadOnly(false);
  }
  staged.Open();
  bool any = false;
  for (RecBuf record : records) {
    // The insert fails for an ID the target has or that was just taken. With 1 and 2 in the
    // target, records 2, 3, 3 stage only the first 3.
    if (!known.insert(sourceID.AsString(record)).second) continue;
    staged.Append();
    for (const PumpColumn& column : columns)
      staged.FieldByName(column.to.Name()).SetValue(column.from.AsVariant(record));
    staged.Post();
    any = true;
  }
  if (!any) return false;
  if (!filter.empty()) {
    staged.SetFilter(filter);
    staged.SetFiltered(true);
    if (staged.IsEmpty()) return false;
  }
  // Pumped as unmodified, so the rows do not count as changes of the copy itself.
  target.PumpData(staged, UpdateStatus::Unmodified);
  if (!target.IndexFieldNames().empty()) target.CheckDataOrder();
  return true;
}

// The restriction the handlers of the layer answer to a request over `variables`, or empty; the
// handlers get the layer's own context as "Контекст". A copy holds the rows of its own layer
// whatever "$Layer.LayerRef" the request carries (keys ignore it), so the request is asked with
// the copy's own.
ComPtr<IDocCondition> AskRestriction(ILayer& layer, IVariables* variables) {
  auto params = MakeCom<TParamValues>();
  ComPtr<IVariables> context = layer.GetContextParams();
  auto contextObject = MakeCom<TVariablesObject>(context);
  // The request is a new object because LayerRef is changed in it; the caller's variables stay as
  // they were.
  ComPtr<IVariables> request = CoVariables::Create();
  if (variables) request->Assign(variables);
  if (context->Has(kLayerRef))
    request->Set(kLayerRef, context->Get(kLayerRef));
  else
    request->Remove(kLayerRef);
  params->Set_Value("ОписаниеОграничений",
                    ComPtr<IConditionEvent>(MakeCom<TConditionEvent>(ComPtr<IUnknown>(static_cast<ILayer*>(&layer)),
                                                                     ComPtr<IUnknown>(request), 1)));
  params->Set_Value("Контекст", ComPtr<IUnknown>(static_cast<IParamValues*>(contextObject.Get())));
  layer.Get_ConnectionPoints()->FireEvent(kLayerRestrictions, params.Get());
  // The callers take a nil condition as no restriction.
  return QueryAs<IDocCondition>(params->Get_AsItf("Результат").Get());
}

// The copy's context filter, asked once and kept in its context.
std::string ContextFilterOf(ILayer& copy) {
  ComPtr<IVariables> context = copy.GetContextParams();
  if (context->Has(kContextFilter)) return context->Get(kContextFilter).AsString();
  ComPtr<IDocCondition> condition = AskRestriction(copy, context.Get());
  const std::string filter = condition ? condition->Text() : std::string();
  // An empty text is stored as well, so a copy without a restriction is not asked again.
  context->Set(kContextFilter, Variant(filter));
  return filter;
}

// Back to where the data stood; a set that showed no record had no position to go back to.
void ReturnTo(TStaticSet& data, const TBookmark& position) {
  if (data.BookmarkValid(position)) data.GotoBookmark(position);
}

ComPtr<IList> CollectEntities(ILayer& layer) {
  auto entities = MakeCom<TArrayList>();
  auto list = QueryAs<ILayerEntityListEx>(layer.GetEntityList());
  TStaticSet& data = *layer.GetData();
  // The copy is shared, so its position is put back and its update bracket closed both on success
  // and on an exception.
  const TBookmark position = data.GetBookmark();
  data.BeginUpdate();
  try {
    for (data.First(); !data.Eof(); data.Next()) entities->Add(list->GetCurrentEntity());
  } catch (...) {
    ReturnTo(data, position);
    data.EndUpdate();
    throw;
  }
  ReturnTo(data, position);
  data.EndUpdate();
  return entities;
}
TDataVersionSettler& DataVersionSettler() {
  // Made on first use and shared by every cache of the process.
  static TDataVersionSettler settler;
  return settler;
}

}  // namespace

void SetCachedDataVersionSettler(TDataVersionSettler settler) { DataVersionSettler() = settler; }

std::string ContextKeyOf(IVariables* variables) {
  std::string key;
  // Nil variables give an empty key, the same as an empty context.
  for (int32_t i = 0; variables && i < variables->Count(); ++i) {
    const Variant value = variables->ValueAt(i);
    // Each entry is the upper-case name, the type number and the value, split by control
    // characters. The type keeps a number 5 apart from the text "5"; an object is keyed by its
    // address, so two equal objects give different keys.
    key += UpperCase(variables->NameAt(i)) + '\x1F' + std::to_string(static_cast<int>(value.Type())) + '\x1F' +
           (value.IsUnknown() ? std::to_string(reinterpret_cast<uintptr_t>(value.AsUnknown().Get())) : value.AsString()) +
           '\x1E';
  }
  return key;
}

// --- TRefreshLayerCacheController ---

void TRefreshLayerCacheController::Execute(IParamValues*) {
  if (cache_) cache_->Invalidate();
}

void TRefreshLayerCacheController::Finalize() {
  TBaseObject::Finalize();
  // A layer may hold the controller longer than the cache lives; with a nil pointer Execute does
  // nothing.
  cache_ = nullptr;
}

// --- TLayerCache ---

TLayerCache::TLayerCache(ILayersManager& layersManager, LayerMaker makeLayer, ComPtr<IList> registeredLayers,
                         uint8_t options, std::string alias)
    : layersManager_(&layersManager),
      makeLayer_(std::move(makeLayer)),
      registeredLayers_(std::move(registeredLayers)),
      options_(options),
      alias_(std::move(alias)) {}

TLayerCache::~TLayerCache() {
  if (pendingLayers_) {
    // Pending layers can outlive the cache, so the refresh controller is taken off them here.
    // Finalizing it below covers layers that their stub no longer gives.
    for (int32_t i = 0; i < pendingLayers_->Size(); ++i)
      if (auto stub = QueryAs<ILayerStub>(pendingLayers_->Get(i)))
        if (ComPtr<ILayer> layer = stub->GetStubLayer()) DisconnectRefresh(*layer);
    pendingLayers_->Clear();
  }
  if (refreshController_) refreshController_->Finalize();
}

ComPtr<ILayer> TLayerCache::Stored(const std::string& key) {
  auto it = layers_.find(key);
  return it == layers_.end() ? ComPtr<ILayer>() : it->second;
}

bool TLayerCache::RestrictsComputedField(const std::string& fieldName) {
  // An engaged but empty map means the question was asked and there are no such fields, so the
  // description is not read again.
  if (!computedFields_) {
    computedFields_.emplace();
    ComPtr<ILayer> prototype = layersManager_->GetPrototype(Variant(alias_));
    if (!prototype->IsCalculatedLayer()) {
      ComPtr<ILayerFieldsDescription> fields = prototype->GetDescription()->Fields()->CloneFields();
      for (fields->First(); !fields->Eof(); fields->Next())
        if (const int32_t role = fields->Get_FieldRole(); role == 3 || role == 4)
          computedFields_->emplace(UpperCase(fields->Get_FieldName()), role);
    }
  }
  return computedFields_->contains(UpperCase(fieldName));
}

bool TLayerCache::DropsFacialAccounts() {
  if (!dropsFacialAccounts_) dropsFacialAccounts_ = HasGeneralisedFacialAccounts(*layersManager_, alias_);
  return *dropsFacialAccounts_;
}

bool TLayerCache::Versioned() {
  if (!versioned_) versioned_ = layersManager_->GetPrototype(Variant(alias_))->GetDescription()->Get_UseVersions() != 0;
  return *versioned_;
}

ComPtr<IVariables> TLayerCache::DataChangingVariables(IVariables* variables, bool restricted, int32_t* indicator) {
  // Two data versions of a layer are two sets of rows: the version a request leaves unsaid is
  // settled first, so that it keys the copy as the copy will read it.
  const TDataVersionSettler& settler = DataVersionSettler();
  // The cheap tests come first: the prototype is looked at only when a settler is in force.
  if (variables && settler.inForce && settler.inForce() && Versioned())
    settler.settle(layersManager_->GetPrototype(Variant(alias_)).Get(), variables);
  ComPtr<IVariables> result = CoVariables::Create();
  if (indicator) *indicator = 0;
  for (int32_t i = 0; variables && i < variables->Count(); ++i) {
    const std::string name = variables->NameAt(i);
    const Variant value = variables->ValueAt(i);
    // Outside the prefix only the listed names enter the key; others do not split the copies.
    if (!StartsWithLayerPrefix(name)) {
      if (IsDataChangingName(name)) result->Set(name, value);
      continue;
    }
    // With `restricted` set, no "$Layer." variable is kept, which gives the key of the
    // unrestricted copy. LayerRef is ignored because the cache serves a single layer.
    if (restricted || SameText(name, kLayerRef)) continue;
    if (SameText(name, "$Layer.FacialAccCls") && DropsFacialAccounts()) continue;
    // An object value stays out of the key, yet the next test can still set the indicator for it.
    if (!value.IsUnknown()) result->Set(name, value);
    if (indicator && RestrictsComputedField(name.substr(kLayerPrefix.size()))) *indicator = -1;
  }
  return result;
}

// Looks under the variables exactly as given, the way PutLayer stores them, without the reduction
// GetLayer makes.
ComPtr<ILayer> TLayerCache::FindLayer(IVariables* variables) { return Stored(ContextKeyOf(variables)); }

void TLayerCache::PutLayer(IVariables* variables, ILayer* layer) {
  layers_[ContextKeyOf(variables)] = ComPtr<ILayer>(layer);
  if (!stamped_ && !stampUnreadable_) TakeStamp();
}

ComPtr<ILayer> TLayerCache::OpenCopy(IVariables* keyVariables, ILayer* source) {
  ComPtr<ILayer> layer = makeLayer_();
  if (!source) {
    ComPtr<IVariables> context = CoVariables::Create();
    // Assigned to a new object, so the variable added below does not get into the caller's key
    // variables.
    if (keyVariables) context->Assign(keyVariables);
    context->Set("$Filter.ОтключитьПостФильтрацию", Variant(int32_t{1}));
    layer->Open(context.Get(), false);
    return layer;
  }
  // With a source the layer opens empty and takes its rows from that copy instead of reading them.
  layer->OpenEmpty();
  if (keyVariables) layer->GetContextParams()->Assign(keyVariables);
  TStaticSet& data = *layer->GetData();
  // The view is reset only for the pumping and put back afterwards.
  data.PushView();
  data.ResetView(kResetAllButIndex);
  data.PumpData(*source->GetData(), UpdateStatus::Unmodified);
  data.PopView();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Layer", ComPtr<IUnknown>(layer));
  // Runs last, since the rows and the context it works with must be in place.
  CreateController(kApplyRestrictionsFilterController)->Execute(params.Get());
  return layer;
}

void TLayerCache::MergeRegisteredLayers() {
  // Done once until Invalidate or DropLayers clears the flag.
  if (merged_) return;
  // Goes backwards so a deletion does not shift entries still to be looked at. Afterwards each
  // entry is a live stub, which the next loop relies on.
  for (int32_t i = registeredLayers_->Size() - 1; i >= 0; --i) {
    auto stub = QueryAs<ILayerStub>(registeredLayers_->Get(i));
    if (!stub || stub->Finalized()) registeredLayers_->Delete(i);
  }
  for (int32_t i = 0; i < registeredLayers_->Size(); ++i)
    if (ComPtr<ILayer> layer = QueryAs<ILayerStub>(registeredLayers_->Get(i))->GetStubLayer()) MergeLayer(layer.Get());
  // Set only at the end: if a merge raises, the next request starts over, and records already
  // added are skipped by ID.
  merged_ = true;
}

ComPtr<ILayer> TLayerCache::GetLayer(IVariables* variables) {
  // Comes before the lookup because merging may itself create the copy that the key names.
  MergeRegisteredLayers();
  ComPtr<ILayer> answer;
  int32_t indicator = 0;
  ComPtr<IVariables> keyVariables = DataChangingVariables(variables, false, &indicator);
  const std::string key = ContextKeyOf(keyVariables.Get());
  answer = Stored(key);
  if (!answer) {
    // A restriction on a computed field is applied to a copy pumped from the unrestricted copy.
    ComPtr<ILayer> source;
    if (indicator == -1) {
      // If Total is computed and Kind is not, a request with "$Layer.Kind" and "$Layer.Total"
      // first gets a base copy keyed by neither, and the answer is then pumped from it.
      ComPtr<IVariables> baseVariables = DataChangingVariables(variables, true, nullptr);
      const std::string baseKey = ContextKeyOf(baseVariables.Get());
      source = Stored(baseKey);
      if (!source) {
        source = OpenCopy(baseVariables.Get(), nullptr);
        // The base copy is kept under its own key, so further computed restrictions reuse it.
        layers_[baseKey] = source;
      }
      // The keys agree when the restrictions were all object values, which stay out of both; the
      // base copy is then the answer.
      if (baseKey == key) answer = source;
    }
    if (!answer) {
      answer = OpenCopy(keyVariables.Get(), source.Get());
      layers_[key] = answer;
    }
  }
  if (!stamped_ && !stampUnreadable_) TakeStamp();
  // Runs for a stored copy too, since pending layers may have gained records since the last
  // request.
  FoldPendingLayers(*answer);
  return answer;
}

void TLayerCache::FoldPendingLayers(ILayer& answer) {
  if (!pendingLayers_) return;
  for (int32_t i = pendingLayers_->Size() - 1; i >= 0; --i) {
    auto stub = QueryAs<ILayerStub>(pendingLayers_->Get(i));
    ComPtr<ILayer> layer = stub ? stub->GetStubLayer() : ComPtr<ILayer>();
    if (!layer) {
      pendingLayers_->Delete(i);
      continue;
    }
    TStaticSet& data = *layer->GetData();
    // Nothing unsaved is left in this layer, so it no longer needs watching and leaves the list.
    if (!data.UpdatesPending()) {
      DisconnectRefresh(*layer);
      pendingLayers_->Delete(i);
      continue;
    }
    std::vector<RecBuf> inserted;
    // Only inserted records are carried over; edits and deletions waiting in the layer are not.
    for (const TChangeLogEntry& entry : data.ChangeLog())
      if (entry.status == ChangeStatus::Inserted) inserted.push_back(entry.buffer);
    // The copy's own context filter keeps out new records that do not belong to its context.
    if (!inserted.empty()) AppendMissingRecords(answer, data, inserted, ContextFilterOf(answer));
  }
}

void TLayerCache::MergeLayer(ILayer* layer) {
  // No indicator is asked for, because the rows come from the layer itself and not from a base
  // copy.
  ComPtr<IVariables> keyVariables =
      DataChangingVariables(layer->GetContextParams().Get(), false, nullptr);
  const std::string key = ContextKeyOf(keyVariables.Get());
  ComPtr<ILayer> copy = Stored(key);
  if (!copy) {
    copy = makeLayer_();
    copy->OpenEmpty();
    copy->GetContextParams()->Assign(keyVariables.Get());
    layers_[key] = copy;
  }
  TStaticSet& data = *layer->GetData();
  AppendMissingRecords(*copy, data, data.RecordBuffers(), {});
}

ComPtr<IList> TLayerCache::GetEntities(IVariables* variables) {
  ComPtr<ILayer> layer = GetLayer(variables);
  // Asked with the full request, because the key leaves out variables that a handler may still
  // look at.
  ComPtr<IDocCondition> condition = AskRestriction(*layer, variables);
  if (!condition) return CollectEntities(*layer);
  TStaticSet& data = *layer->GetData();
  const std::string filter = data.Filter();
  const bool filtered = data.Filtered();
  const TBookmark position = data.GetBookmark();
  data.BeginUpdate();
  // The filter goes back before the position, because the old record may be hidden under the
  // request's filter.
  auto restore = [&] {
    data.SetFilter(filter);
    data.SetFiltered(filtered);
    ReturnTo(data, position);
    data.EndUpdate();
  };
  try {
    data.SetFilter(condition->Text());
    data.SetFiltered(true);
    ComPtr<IList> entities = CollectEntities(*layer);
    restore();
    return entities;
  } catch (...) {
    restore();
    throw;
  }
}

void TLayerCache::AddPendingLayer(ILayerStub* stub) {
  if (!pendingLayers_) pendingLayers_ = MakeCom<TArrayList>();
  // A stub is listed once, so its layer gets the controllers once; the copies are dropped on every
  // call all the same.
  if (pendingLayers_->IndexOf(stub) < 0) {
    pendingLayers_->Add(ComPtr<IUnknown>(stub));
    if (!refreshController_) refreshController_ = MakeCom<TRefreshLayerCacheController>(this);
    if (ComPtr<ILayer> layer = stub->GetStubLayer()) {
      layer->ConnectController(kAfterSave, refreshController_);
      layer->ConnectController(kAfterCancel, refreshController_);
    }
  }
  Invalidate();
}

void TLayerCache::DisconnectRefresh(ILayer& layer) {
  if (!refreshController_) return;
  layer.DisconnectController(kAfterSave, refreshController_.Get());
  layer.DisconnectController(kAfterCancel, refreshController_.Get());
}

// A stamp that could not be read stays unasked: the table lacks "UpdateDate" until its
// description changes, which only a refresh (DropLayers) takes in. A copy read again then costs
// its one read of the rows, without a failing statement each time.
void TLayerCache::Invalidate() {
  // The copies are not finalized, so those who still hold one can go on using it.
  layers_.clear();
  merged_ = false;
}

void TLayerCache::DropLayers() {
  // The map is emptied before any layer is finalized, so a call back into the cache meanwhile does
  // not meet a copy on its way out.
  auto dropped = std::exchange(layers_, {});
  merged_ = false;
  stampUnreadable_ = false;
  computedFields_.reset();  // the description may change with the refresh
  dropsFacialAccounts_.reset();
  for (auto& [key, layer] : dropped) layer->Finalize();
}

void TLayerCache::RefreshIfChanged() {
  // Without an earlier stamp there is nothing to compare with, so the copies go.
  if (!stamped_) {
    Invalidate();
    return;
  }
  // TakeStamp overwrites both values, so the old ones are saved first.
  const double oldDate = stampDate_;
  const int64_t oldCount = stampCount_;
  try {
    TakeStamp();
  } catch (const std::exception&) {
    Invalidate();
    return;
  }
  // The count catches deletions, which do not make the latest date later: 10 rows becoming 9 drops
  // the copies even with an equal date.
  if (oldDate + kStampTolerance < stampDate_ || oldCount != stampCount_) Invalidate();
}

void TLayerCache::TakeStamp() {
  // The table is learned from a copy, so without one the old stamp stays. Any copy will do, since
  // all are of the same layer.
  if (layers_.empty()) return;
  ILayer& layer = *layers_.begin()->second;
  // A calculated layer gets no stamp, so RefreshIfChanged drops its copies every time.
  if (layer.IsCalculatedLayer()) return;
  try {
    ComPtr<ILayerDescription> description = layer.GetDescription();
    const std::string table = CheckSqlTableName(description->GetTableName());
    // For a table of this kind only the layer's own rows are counted: ID 12 gives "(LayerRef=12)".
    // Otherwise the whole table is.
    const std::string condition = IsTableOfLayerDataClass(table)
                                      ? "(LayerRef=" + std::to_string(description->Get_ID()) + ")"
                                      : std::string("(1=1)");
    TStaticSet stamp;
    stamp.SetQueryManager(layer.GetCustomizer()->GetLayerQueryManager());
    stamp.SetSQL("[PumpData]{ SELECT max(UpdateDate) dt,count(*) cnt FROM " + table + " WHERE " + condition + " }");
    stamp.Open();
    const Variant date = stamp.FieldByName("dt").Value();
    // A null or zero date, as max gives for no rows, leaves the former date; the count then shows
    // the change.
    if (!date.IsNullOrEmpty() && date.AsDouble() != 0) stampDate_ = date.AsDouble();
    stampCount_ = stamp.FieldByName("cnt").AsInteger();
    // Set after both values are read, so a failed first read leaves the cache unstamped.
    stamped_ = true;
  } catch (const std::exception&) {  // a stamp that cannot be read counts as no change
    stampUnreadable_ = true;
  }
}

}  // namespace mv
