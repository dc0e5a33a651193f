/*
 * Ties an owner layer's main field to the records of a handbook layer: it opens the handbook in a
 * context derived from the owner, collects and filters the records on offer, and fills owner rows
 * from them. Bind comes first, since the operations rest on owner_ and alias_. Access to the
 * handbook goes through GetHandbookLayer, which reopens a layer the stub no longer holds, drops
 * the cached matches, builds the context anew and rebinds the handbook fields. A clear or a fill
 * may be left pending; the next GetMainValue carries it out before it reads the value.
 */
#include "engine/fields/uLayerHandbookObject.h"

#include "engine/components/uVariablesUtils.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/fields/uHandbookContext.h"
#include "engine/fields/uHandbookAutoFill.h"
#include "engine/fields/uHandbookDereference.h"
#include "engine/fields/uHandbookFill.h"
#include "engine/fields/uHandbookFilters.h"
#include "engine/fields/uHandbookRecordHint.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/fields/uLayerUtils.h"
#include "engine/fields/uLinkedFieldInfoFactory.h"
#include "engine/fields/uHandbookValueCheck.h"
#include "engine/fields/uRecordMatchers.h"
#include "engine/fields/uFilterLayerForEntityList.h"
#include "engine/fields/uSolverLog.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uRecordAdapter.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayerHandbookObject";
constexpr int32_t kHandbookParamsVariant = 3;
constexpr int32_t kHeaderModeStates = HandbookState::Pending | HandbookState::Accepted;
constexpr int32_t kSystemLayerType = 99;
constexpr int32_t kLayerTypeDivisor = 1000000;
constexpr int32_t kFirstInfoRole = 4;  // roles below are keys of a mapped column
constexpr const char* kFacialAccountsHandbook = "Платформа.СправочникЛицевыхСчетов";
constexpr const char* kVersionVariable = "$Version.ВерсияДанных";

// The owner's filter and its switch, put back however the dereference ends.
class TFilterGuard {
 public:
  explicit TFilterGuard(TStaticSet& data)
      : data_(data), filter_(data.Filter()), filtered_(data.Filtered()), exactKeys_(data.CaseSensitiveKeys()) {}
  // The filter text goes back before its switch, so a filter that was on is not switched on with
  // the dereference's text still in place. The dataset must outlive the guard, which holds only a
  // reference to it.
  ~TFilterGuard() {
    data_.SetCaseSensitiveKeys(exactKeys_);
    data_.SetFilter(filter_);
    data_.SetFiltered(filtered_);
  }
  TFilterGuard(const TFilterGuard&) = delete;
  TFilterGuard& operator=(const TFilterGuard&) = delete;

 private:
  TStaticSet& data_;
  std::string filter_;
  bool filtered_;
  bool exactKeys_;
};

// Optional is the mark of a mapped column here. The two predicates overlap: a mapped column whose
// role is below kFirstInfoRole is listed among the keys as well.
bool IsMapped(IHandbookField& field) { return field.IsOptional(); }
bool IsKey(IHandbookField& field) { return field.IsKey(); }

// The value of the field's owner column in `record` (kNoBuffer: the current record).
Variant OwnerValue(IHandbookField& field, RecBuf record) {
  TField* owner = field.LayerField();
  if (!owner) throw EBaseException(kSender, "Поле " + field.LayerFieldName() + " не связано со слоем", "OwnerValue");
  // A given record is read through the field's sector, so the owner's cursor does not move.
  return record == kNoBuffer ? owner->Value() : owner->Sector().AsVariant(record);
}
}  // namespace

// ownContext_ exists from the start, so BuildHandbookContext can walk it even when no mapping was
// ever applied.
TLayerHandbookObject::TLayerHandbookObject()
    : fields_(MakeCom<THandbookFieldsInfo>(*this)), ownContext_(CoVariables::Create()), lastUpdate_(Now()) {}

// --- set-up ---

void TLayerHandbookObject::Bind(ILayer* owner, const std::string& sourceAlias, bool headerMode) {
  // Whether the name was replaced does not matter here: alias_ takes the returned name either way,
  // and later comparisons with layer aliases use that one.
  bool replaced = false;
  alias_ = ObjectFactory()->ReplaceComponentName(sourceAlias, replaced);
  owner_ = owner;
  headerMode_ = headerMode;
  BindOwnerFields();
}

void TLayerHandbookObject::AddHandbookField(const std::string& layerField, bool key) {
  TFieldLinkInfo* link = nullptr;
  // The search runs to the end of the links, so of several links with the same field name the last
  // one is taken.
  for (const auto& candidate : Links())
    if (SameText(candidate->fieldName, layerField)) link = candidate.get();
  if (!link)
    throw EBaseException(kSender, "Поле " + layerField + " не связано с главным полем " + GetMainFieldName(),
                         "AddHandbookField");
  // A field added late is bound at once to whichever layers are present. Without an owner or an
  // open handbook it stays unbound until Bind or the next opening binds all fields.
  ComPtr<IHandbookField> field = fields_->AddForLink(*link, key);
  if (owner_) field->SetLayerField(&owner_->GetData()->FieldByName(field->LayerFieldName()));
  if (stub_)
    if (ComPtr<ILayer> handbook = stub_->GetStubLayer())
      field->SetHandbookField(&handbook->GetData()->FieldByName(field->HandbookFieldName()));
}

// Replaces the previous mapping as a whole. Constants become context variables: one for handbook
// field KIND is stored as "$Layer.KIND". They reach a handbook when BuildHandbookContext next
// runs, not one that is already open. A mapping with columns needs the owner bound, as their roles
// come from its description.
void TLayerHandbookObject::ApplyFieldsMapping(const std::string& mapping) {
  fields_->RemoveMappedFields();
  ownContext_->Clear();
  const HandbookFieldsMapping parsed = ParseFieldsMapping(mapping);
  for (const auto& constant : parsed.constants) ownContext_->Set("$Layer." + constant.handbookField, Variant(constant.value));
  if (!parsed.columns.empty()) {
    // A copy of the cursor: the owner's description keeps its position.
    ComPtr<ILayerFieldsDescription> description = owner_->GetDescription()->Fields()->CloneFields();
    for (const auto& column : parsed.columns) {
      // The role decides whether the column takes part in locating records: role 3 makes it a key,
      // role 4 does not.
      const int32_t role = description->FindByName(column.value)->Get_FieldRole();
      fields_->AddMappedField(column.handbookField, column.value, role < kFirstInfoRole);
    }
  }
  // The list now holds new, unbound fields, so both sides are bound again; each call does nothing
  // while its layer is absent.
  BindOwnerFields();
  BindHandbookFields();
}

void TLayerHandbookObject::BindOwnerFields() {
  if (!owner_) return;
  TStaticSet& data = *owner_->GetData();
  for (int32_t i = 0; i < fields_->Count(); ++i) {
    ComPtr<IHandbookField> field = fields_->Get(i);
    field->SetLayerField(&data.FieldByName(field->LayerFieldName()));
  }
}

void TLayerHandbookObject::BindHandbookFields() {
  ComPtr<ILayer> handbook = stub_ ? stub_->GetStubLayer() : nullptr;
  if (!handbook) return;
  TStaticSet& data = *handbook->GetData();
  for (int32_t i = 0; i < fields_->Count(); ++i) {
    ComPtr<IHandbookField> field = fields_->Get(i);
    field->SetHandbookField(&data.FieldByName(field->HandbookFieldName()));
  }
}

ComPtr<IList> TLayerHandbookObject::GetHandbookFields() { return fields_->List(); }
ComPtr<IList> TLayerHandbookObject::GetKeyFields() { return fields_->ListOf(IsKey); }
ComPtr<IList> TLayerHandbookObject::GetMappedFields() { return fields_->ListOf(IsMapped); }

// --- the handbook layer ---

ComPtr<ILayersEntityManager> TLayerHandbookObject::EntityManager() {
  // The owner's own manager is preferred. The shared object serves when there is no owner or its
  // manager does not offer ILayersEntityManager.
  if (owner_)
    if (auto own = QueryAs<ILayersEntityManager>(owner_->GetEntityManager())) return own;
  auto shared = CreateObjectAs<ILayersEntityManager>("LayersEntityManager");
  if (!shared) throw EBaseException(kSender, "Не могу получить EntityManager", "GetHandbookLayer");
  return shared;
}

ComPtr<ILayer> TLayerHandbookObject::GetHandbookLayer() {
  if (stub_)
    if (ComPtr<ILayer> open = stub_->GetStubLayer()) return open;
  if (!owner_) throw EBaseException(kSender, "Справочник " + alias_ + " не привязан к слою", "GetHandbookLayer");
  // Cached matches are entities of the layer that has gone, so they are dropped before the new one
  // is opened. If opening fails, stub_ stays empty and the next call tries again.
  ClearMatchCache();
  stub_.Reset();
  ComPtr<IVariables> context = BuildHandbookContext();
  ComPtr<ILayer> handbook = EntityManager()->GetLayer(alias_, context.Get());
  if (!handbook) throw EBaseException(kSender, "Не удалось открыть справочник " + alias_, "GetHandbookLayer");
  // stub_ must be set before BindHandbookFields, which reaches the new layer through it. The
  // context is kept because GetMatchList asks for entities with the same one.
  stub_ = handbook->GetLayerStub();
  handbookContext_ = context;
  BindHandbookFields();
  NoteOpeningState(*handbook);
  return handbook;
}

// Takes the baseline HandbookChanged compares with: the latest update time found in the loaded
// data, with the current time as fallback, and the record count in the table. Without a query
// manager, or for table CalcData, no count is taken.
void TLayerHandbookObject::NoteOpeningState(ILayer& handbook) {
  lastUpdate_ = LoadedLastUpdate(*handbook.GetData(), Now());
  ComPtr<ILayerDescription> description = handbook.GetDescription();
  ComPtr<IQueryManager> queries = handbook.GetCustomizer()->GetLayerQueryManager();
  const std::string table = description->GetTableName();
  if (!queries || SameText(table, "CalcData")) return;
  try {
    lastCount_ = ProbeHandbook(queries, CheckSqlTableName(table), description->Get_ID(), IsTableOfLayerDataClass(table),
                               VersionOf(handbook))
                     .count;
  } catch (const std::exception&) {
    lastCount_ = -1;  // the next change probe sees another count
  }
}

Variant TLayerHandbookObject::VersionOf(ILayer& handbook) {
  // A null variant means that no version applies: the handbook is unversioned or its context names
  // none.
  if (handbook.GetDescription()->Get_UseVersions() == 0) return Variant();
  ComPtr<IVariables> context = handbook.GetContextParams();
  return context->Has(kVersionVariable) ? context->Get(kVersionVariable) : Variant();
}

bool TLayerHandbookObject::HandbookChanged() {
  try {
    // If the handbook has to be opened here, the baseline is taken in the same call, so the probe
    // is compared with fresh figures.
    ComPtr<ILayer> handbook = GetHandbookLayer();
    ComPtr<IQueryManager> queries = handbook->GetCustomizer()->GetLayerQueryManager();
    if (!queries) return true;
    ComPtr<ILayerDescription> description = handbook->GetDescription();
    const std::string table = description->GetTableName();
    const HandbookProbeResult probe = ProbeHandbook(queries, CheckSqlTableName(table), description->Get_ID(),
                                                    IsTableOfLayerDataClass(table), VersionOf(*handbook));
    const double loaded = LoadedLastUpdate(*handbook->GetData(), lastUpdate_);
    const bool changed = HandbookChangedSince(probe, lastUpdate_, lastCount_, loaded);
    // The baseline time only moves forward, and only on a reported change. lastCount_ keeps the
    // count taken at opening.
    if (changed && probe.lastUpdate > lastUpdate_) lastUpdate_ = probe.lastUpdate;
    return changed;
  } catch (const std::exception&) {
    return true;  // what cannot be probed is read again
  }
}

void TLayerHandbookObject::ReleaseHandbook() {
  // The manager is told first, so that the next GetHandbookLayer does not merely pick up the layer
  // it held; then the stub and the matches tied to that layer go.
  EntityManager()->InvalidateLayer(alias_);
  stub_.Reset();
  ClearMatchCache();
}

// --- the handbook context ---

ComPtr<IVariables> TLayerHandbookObject::BuildHandbookContext() {
  ComPtr<IVariables> context = CoVariables::Create();
  if (headerMode_)
    if (ComPtr<ILayer> header = owner_->GetCaption(); header && SameText(header->GetDescription()->Get_Alias(), alias_)) {
      // When the header layer is itself the handbook, its context is taken over whole. The early
      // return leaves out parameter passing, switches and mapping constants.
      context->Assign(header->GetContextParams().Get());
      return context;
    }
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ИмяПоля", Variant(GetMainFieldName()));
  params->Set_Value("АлиасСправочника", Variant(alias_));
  PassLayerParams(owner_, owner_->GetContextParams().Get(), context.Get(), kHandbookParamsVariant,
                  owner_->Get_ConnectionPoints().Get(), params.Get());
  // Removed before the mapping constants are written, so a constant of the same name still gets
  // through.
  if (context->Has("$Layer.FacialAccCls"))
    if (auto manager = CreateObjectAs<ILayersManager>("TLayersManager"); manager && HasGeneralisedFacialAccounts(*manager, alias_))
      context->Remove("$Layer.FacialAccCls");
  // The switches are read before the constants and mapped values are added, so a field mapping
  // cannot turn them. They keep these values until the context is built again.
  const HandbookContextFlags flags = ReadHandbookContextFlags(*context);
  showNotApproved_ = flags.showNotApproved;
  stateFilterOff_ = flags.stateFilterOff;
  dateFilterOff_ = flags.dateFilterOff;
  userFilterOnInput_ = flags.userFilterOnInput;
  // Set after the owner's parameters, so a mapping constant wins over a passed value of the same
  // name.
  for (int32_t i = 0; i < ownContext_->Count(); ++i) context->Set(ownContext_->NameAt(i), ownContext_->ValueAt(i));
  HandOnMappedContext(*owner_->GetContextParams(), *GetMappedFields(), *context);
  if (const std::string stored = MainFieldStoredAlias(); !stored.empty())
    context->Set("$System.АлиасХранимогоСправочника", Variant(stored));
  return context;
}

std::string TLayerHandbookObject::MainFieldStoredAlias() {
  // Searching moves the cursor, hence the clone. A main field without a description row gives an
  // empty alias.
  ComPtr<ILayerFieldsDescription> description = owner_->GetDescription()->Fields()->CloneFields();
  return description->Find(GetMainFieldName()) ? description->Get_ClsStoredName() : std::string();
}

// --- records ---

bool TLayerHandbookObject::LocateHandbookRecord(TStaticSet&) { return LocateHandbookRecordAt(kNoBuffer, false); }

// Moves the handbook's cursor to the record matching the owner's key values. Null optional keys
// are left out; a null main key is searched for as null unless skipNullKeys is set. With CODE = 5
// and an optional KIND that is null, the search is "CODE" for 5; with KIND = 2 it is "CODE;KIND"
// for the array 5, 2.
bool TLayerHandbookObject::LocateHandbookRecordAt(RecBuf ownerRecord, bool skipNullKeys) {
  ComPtr<ILayer> handbook = GetHandbookLayer();
  std::string names;
  std::vector<Variant> values;
  ComPtr<IList> keys = GetKeyFields();
  for (int32_t i = 0; i < keys->Size(); ++i) {
    auto field = QueryAs<IHandbookField>(keys->Get(i));
    Variant value = OwnerValue(*field, ownerRecord);
    if (value.IsNull() && (skipNullKeys || field->IsOptional())) continue;
    names += (names.empty() ? "" : ";") + field->HandbookFieldName();
    values.push_back(std::move(value));
  }
  // With no key value left there is nothing to search by, so the answer is "not found" and the
  // cursor stays where it was.
  if (values.empty()) return false;
  // Locate gets a plain value for one field and an array for several, in the order of the names.
  const Variant wanted = values.size() == 1 ? values.front() : Variant::MakeArray(std::move(values));
  return handbook->GetData()->Locate(names, wanted, LocateOptions{.caseInsensitive = true});
}

bool TLayerHandbookObject::KeyFieldsAreNull() {
  for (int32_t i = 0; i < fields_->Count(); ++i) {
    ComPtr<IHandbookField> field = fields_->Get(i);
    // Only keys that are not mapped columns count: a filled mapped key does not make the reference
    // non-empty. With no such key at all the result is true.
    if (field->IsKey() && !field->IsOptional() && !OwnerValue(*field, kNoBuffer).IsNull()) return false;
  }
  return true;
}

ComPtr<IList> TLayerHandbookObject::HeaderRecords(ILayer& handbook) {
  auto entities = MakeCom<TArrayList>();
  auto list = QueryAs<ILayerEntityListEx>(handbook.GetEntityList());
  TStaticSet& data = *handbook.GetData();
  // The entity list hands out the entity under the cursor, so the loop has to walk the dataset;
  // the guard holds the caller's position meanwhile.
  TPositionGuard position(data, true);
  for (data.First(); !data.Eof(); data.Next()) entities->Add(list->GetCurrentEntity());
  return entities;
}

ComPtr<IList> TLayerHandbookObject::GetMatchList() {
  // Must come before the cache test: when this call reopens the handbook it empties the cache, and
  // testing first could return entities of the previous layer.
  ComPtr<ILayer> handbook = GetHandbookLayer();
  if (matchCache_) return matchCache_;
  ComPtr<IList> matches;
  ComPtr<ILayer> header = headerMode_ ? owner_->GetCaption() : nullptr;
  if (header && SameText(header->GetDescription()->Get_Alias(), alias_))
    matches = HeaderRecords(*handbook);
  else
    matches = EntityManager()->GetEntities(alias_, handbookContext_.Get());
  if (!extraFilter_.empty())
    matches = ApplyMatchers(*matches, {MakeCom<TRecordMatchObjectByFilter>(*handbook->GetData(), extraFilter_)});
  // Callers receive the cached list itself, not a copy, so what they remove from it is gone for
  // later calls too.
  matchCache_ = matches;
  return matches;
}

// The list and the handle set made from it go together. handlesCount_ may stay, since an empty
// handlesOf_ already forces MatchHandles to rebuild.
void TLayerHandbookObject::ClearMatchCache() {
  matchCache_.Reset();
  handlesOf_.Reset();
  matchHandles_.reset();
}

// A rebuild creates a new set and leaves the old one untouched, so a caller still holding the
// earlier pointer is not affected. handlesOf_ owns a reference, so no other list can appear at the
// compared address.
std::shared_ptr<const EntityHandles> TLayerHandbookObject::MatchHandles(IList& matches) {
  // Each entity's handle is its own for its life and the kept list keeps it alive, so the set
  // holds as long as the list is the same one with the same items; a list that grew or shrank is
  // read again.
  if (handlesOf_.Get() != &matches || handlesCount_ != matches.Size()) {
    matchHandles_ = std::make_shared<const EntityHandles>(EntityHandlesOf(matches));
    handlesOf_ = ComPtr<IList>(&matches);
    handlesCount_ = matches.Size();
  }
  return matchHandles_;
}

ComPtr<IList> TLayerHandbookObject::FilterMatches(IList& matches, IList& fields, const std::string& filter,
                                                  int32_t stateFlags) {
  // Getting the handbook first also brings stateFilterOff_ up to date if the layer had to be
  // opened again.
  TStaticSet& data = *GetHandbookLayer()->GetData();
  std::vector<ComPtr<IRecordMatchObject>> matchers;
  // kNoBuffer makes the comparison use the owner's current record.
  matchers.push_back(MakeCom<TRecordMatchObjectByDataFields>(fields, kNoBuffer));
  if (!stateFilterOff_) matchers.push_back(MakeCom<TRecordMatchObjectByState>(data, stateFlags));
  if (!filter.empty()) matchers.push_back(MakeCom<TRecordMatchObjectByFilter>(data, filter));
  return ApplyMatchers(matches, matchers);
}

int32_t TLayerHandbookObject::GetStateFlags() {
  // Records in the Pending state are offered beside accepted ones in header mode or when the
  // context asks for them; otherwise only Accepted is.
  return headerMode_ || showNotApproved_ ? kHeaderModeStates : HandbookState::Accepted;
}

// --- filters ---

std::string TLayerHandbookObject::GetUserFilter() {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", ComPtr<ILayer>(owner_));
  params->Set_Value("СлойСправочника", GetHandbookLayer());
  params->Set_Value("ИмяГлавногоПоля", Variant(GetMainFieldName()));
  // Subscribers answer by writing "Фильтр" into the same parameter object. The result is not kept,
  // so each call raises the event anew.
  owner_->Get_ConnectionPoints()->FireEvent("ФильтрацияСправочника", params.Get());
  return params->HasValue("Фильтр") ? params->Get_AsString("Фильтр") : std::string();
}

bool TLayerHandbookObject::OwnerContextSays(const char* name) {
  ComPtr<IVariables> context = owner_->GetContextParams();
  return context->Has(name) && VariantToBoolean(context->Get(name));
}

int32_t TLayerHandbookObject::PlanningYear() {
  ComPtr<ILayer> handbook = GetHandbookLayer();
  // The planning year counts only when the owner is versioned and the handbook is not. Otherwise,
  // or when the variable is absent or not a number, 0 stands for no planning year.
  if (handbook->GetDescription()->Get_UseVersions() != 0 || owner_->GetDescription()->Get_UseVersions() == 0) return 0;
  ComPtr<IVariables> context = owner_->GetContextParams();
  return context->Has("ГодПланирования") ? context->Get("ГодПланирования").AsInt32Or(0) : 0;
}

std::string TLayerHandbookObject::GetReferenceDate() { return HandbookReferenceDate(Now(), PlanningYear()); }

std::string TLayerHandbookObject::GetDateFilter() {
  // Two switches can turn the date check off: the one read from the handbook's context and the one
  // in the owner's own context, which is looked up on each call.
  if (dateFilterOff_ || OwnerContextSays("$Filter.ОтключитьФильтрациюСправочникаПоДатам")) return {};
  TStaticSet& data = *GetHandbookLayer()->GetData();
  return HandbookDateFilter(GetReferenceDate(), data.FindField("DateOpen") != nullptr,
                            data.FindField("DateClose") != nullptr);
}

std::string TLayerHandbookObject::GetFilterByRights() {
  // A separate flag marks the result as known because an empty filter is a valid result. It is set
  // last, so a failed attempt is repeated on the next call.
  if (rightsFilterKnown_) return rightsFilter_;
  ComPtr<ILayerDescription> description = owner_->GetDescription();
  // Integer division keeps the leading part of the type: 99000012 / 1000000 = 99 is a system
  // layer, 98999999 gives 98 and is not. System layers are not restricted by rights, except the
  // facial accounts handbook as owner.
  const bool systemLayer = description->Get_LayerType() / kLayerTypeDivisor == kSystemLayerType;
  rightsFilter_ = systemLayer && !SameText(description->Get_Alias(), kFacialAccountsHandbook)
                      ? std::string()
                      : HandbookRightsFilter(alias_);
  rightsFilterKnown_ = true;
  return rightsFilter_;
}

// --- pending action ---

void TLayerHandbookObject::SetPendingClear(ComPtr<IHandbookField> except) {
  pendingClear_ = true;
  pendingClearField_ = std::move(except);
}

std::string TLayerHandbookObject::GetMainValue(TStaticSet& data, const TFieldLinkInfo& link) {
  // A pending clear wins over a pending entity and discards it. The pending state is taken out
  // before the action runs, so a nested call does not start it again and a failed action is not
  // repeated.
  if (pendingClear_) {
    ComPtr<IHandbookField> except = std::move(pendingClearField_);
    pendingClear_ = false;
    pendingEntity_.Reset();
    ClearOtherFields(except.Get());
  } else if (ComPtr<IUnknown> entity = std::move(pendingEntity_)) {
    AutoFill(entity.Get());
  }
  // Read last, so the value returned already reflects the clear or the fill.
  return TLayerDataLinkedInfo::GetMainValue(data, link);
}

void TLayerHandbookObject::ClearOtherFields(IHandbookField* except) { ClearOtherHandbookFields(*this, except); }

// --- dereference ---

void TLayerHandbookObject::FillDataSet(TStaticSet& data) {
  // Without a field that takes a value from the handbook there is nothing to fill, and the
  // handbook is not even opened.
  const HandbookPump pump = HandbookPumpOptions(*fields_->List(), forceDereference_);
  if (!pump.hasValueField || !owner_) return;
  TSolverLog().Write(owner_->GetDescription()->Get_Alias() + ": выполнение разыменовки из справочника " + alias_ +
                     ": " + pump.options);
  ComPtr<ILayer> handbook = GetHandbookLayer();
  ComPtr<IList> matches = GetMatchList();
  std::string state;
  if (data.FindField(GetMainFieldName() + "$State") && (handbook->IsLayerDataClass() || handbook->IsCalculatedLayer()))
    state = HandbookStateAssignment(GetMainFieldName(), DateEx(Now()));
  // Names read from the handbook are no edits of the owner's rows: rows without changes stay
  // unchanged (rows the user changed keep their state, so their edits are still saved).
  const std::string status = data.UpdatesPending() ? "" : "$updatestatus=0;";
  TFilterGuard filter(data);
  if (!pump.ownerKeys.empty()) {
    // The owner's filter text is combined with the key condition only if it was switched on; a
    // text that was merely set must not start to hide rows.
    data.SetFilter(OwnerKeyFilter(pump.ownerKeys, data.Filtered() ? data.Filter() : std::string()));
    data.SetFiltered(true);
  }
  data.SetCaseSensitiveKeys(true);
  // Limits the handbook to the matched entities while GroupData runs. Declared after the filter
  // guard, it is released before the owner's filter is put back.
  TFilterLayerForEntityList restriction(*handbook, MatchHandles(*matches));
  // The option pieces are simply joined, so each must end with its own semicolon where another
  // follows. Rows are only updated, not inserted.
  data.GroupData(handbook->GetData(), "insert=false;default=false;" + status + pump.options + state);
}

// --- operations of the dialog, fill and check units ---

void TLayerHandbookObject::ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown*) {
  ComPtr<IList> chosen;
  // Single choice without dialog options; the returned list is dropped.
  ShowHandbookForMultiselect(data, fieldName, chosen, nullptr, false);
}

void TLayerHandbookObject::ShowHandbookForMultiselect(TStaticSet&, const std::string&, ComPtr<IList>& chosen,
                                                      IParamValues* options, bool multi) {
  chosen = dialog_.Show(options, multi);
}

void TLayerHandbookObject::AutoFill(IUnknown* entity) {
  // A pending entity may have been deleted between the choice and the fill, so one that is no
  // longer alive is ignored without an error.
  if (auto chosen = QueryAs<IEntity>(entity); chosen && IsEntityAlive(entity)) HandbookAutoFill(*this, *chosen);
}

bool TLayerHandbookObject::CheckValueInHandbook(TField& field, std::string& message) {
  // The qualifier is needed: inside the class the plain name finds this method, which hides the
  // free function.
  return mv::CheckValueInHandbook(*this, field, message);
}

void RegisterLayerHandbookObject() {
  // Must run before a linked field of this class is requested by name; each request then gets a
  // new object.
  RegisterLinkedFieldClass("TLayerHandbookObject", [] { return ComPtr<TLinkedFieldInfo>(MakeCom<TLayerHandbookObject>()); });
}

std::string TLayerHandbookObject::GetHandbookRecordText() { return HandbookRecordText(*this).text; }

void TLayerHandbookObject::FillLayerFromHandbook(ILayer& target) { mv::FillLayerFromHandbook(*this, target); }

}  // namespace mv
