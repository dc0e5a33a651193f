/*
 * Offers the records of a classification handbook in a modal dialog and copies a picked record
 * into the owner layer's current record. Bind must run first: it turns the mapping text into the
 * links and level lists the other methods rely on. Showing the dialog fills a separate copy from
 * the handbook layer, narrows it by date, account, rights and event filters, and hands the outcome
 * to CollectChosen with AutoFill as its callback. The handbook layer, account filters and rights
 * filter are obtained on first need and kept until ReleaseHandbook, which the dialog's refresh
 * also calls.
 */
#include "engine/fields/uClsTreeHandbookObject.h"

#include "engine/components/uVariablesUtils.h"
#include "engine/fields/uClsTreeConfig.h"
#include "engine/fields/uClsTreeHandbookFormItf.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uHandbookFields.h"
#include "engine/fields/uHandbookFilters.h"
#include "engine/fields/uHandbookSelection.h"
#include "engine/fields/uLinkedFieldInfoFactory.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"

namespace mv {

namespace {

constexpr const char* kSender = "TClsTreeHandbookObject";
constexpr const char* kAccountColumn = "ЛицевойСчет";
constexpr const char* kAccountsHandbookAlias = "Платформа.СправочникЛицевыхСчетов";
constexpr int32_t kSystemLayerTypeGroup = 99;

// An empty side adds nothing, so filters can be chained without checking which of them apply.
std::string JoinAnd(const std::string& a, const std::string& b) { return AddFilterCondition(a, b, "and"); }

}  // namespace

// --- set-up ---

bool TClsTreeHandbookObject::IsTree() const { return SameText(alias_, kClsTreeAlias); }

// The owner and the alias are stored first because IsTree and the error texts of LinkMapping read
// them. The field info comes last, once the links it describes exist.
void TClsTreeHandbookObject::Bind(ILayer* owner, const std::string& source, const std::string& mapping) {
  owner_ = owner;
  alias_ = Trim(source);
  const std::vector<std::string> excluded = IsTree() ? GetHiddenTreeFields() : std::vector<std::string>{};
  auto handbookFields = ClsTreeLayersManager()->GetPrototype(Variant(alias_))->GetDescription()->Fields();
  auto ownerFields = owner_->GetDescription()->Fields();
  {
    // Find moves the current position inside a field description, and these descriptions belong to
    // the layers, so both positions are put back when the block ends, also on an exception.
    TDescriptionPositionKeeper ownerPosition(ownerFields->Data());
    TDescriptionPositionKeeper handbookPosition(handbookFields->Data());
    LinkMapping(mapping, *ownerFields, *handbookFields, excluded);
    DescribeLevels(*handbookFields);
  }
  fieldsInfo_ = MakeCom<THandbookFieldsInfo>(*this);
}

// Splits the pairs into ordinary links and, for the tree, the account field. With
// "A=X,B=ЛицевойСчет" the owner field A is linked to X, while B only goes into accountField_ and
// gets no link.
void TClsTreeHandbookObject::LinkMapping(const std::string& mapping, ILayerFieldsDescription& ownerFields,
                                         ILayerFieldsDescription& handbookFields,
                                         const std::vector<std::string>& excluded) {
  for (const auto& item : SplitText(mapping, ',')) {
    if (Trim(item).empty()) continue;
    const std::string ownerField = Trim(ExtractPairName(item));
    const std::string handbookField = Trim(ExtractPairValue(item, false));
    // Tested before either lookup, so a pair over a hidden field raises no error even when one of
    // the layers lacks its field.
    if (IndexOfSameText(handbookField, excluded) >= 0) continue;
    if (!ownerFields.Find(ownerField))
      throw EBaseException(kSender, "Поле с именем " + ownerField + " не найдено в слое " +
                                        owner_->GetDescription()->Get_Alias(), "SetLayer");
    // The account column is not looked up in the handbook; its owner field serves AccountFilter
    // instead of being filled from the chosen record.
    if (IsTree() && SameText(handbookField, kAccountColumn)) {
      accountField_ = ownerFields.Get_FieldName();
      continue;
    }
    if (!handbookFields.Find(handbookField))
      throw EBaseException(kSender, "Поле с именем " + handbookField + " не найдено в справочнике бюджетной классификации",
                           "SetLayer");
    // The names come from the descriptions that Find has just positioned, not from the mapping
    // text, so the links carry the layers' own spelling.
    AddLink(handbookFields.Get_FieldName(), 0, ownerFields.Get_FieldName());
  }
}

// Builds three parallel lists, one item per level. A level without a name field or mask still gets
// an empty item, because the lists are matched by position: levels A and B with a name only for B
// give ";NameB".
void TClsTreeHandbookObject::DescribeLevels(ILayerFieldsDescription& handbookFields) {
  std::vector<std::string> codes;
  if (IsTree()) codes = GetTreeKeyFields();
  else
    for (const auto& link : Links()) codes.push_back(link->sourceName);
  // Without a "_Name" field the formula stays empty and is parsed all the same.
  std::string nameFormula;
  if (handbookFields.Find("_Name")) nameFormula = handbookFields.Get_Formula();
  const auto names = ParseNameFieldMap(nameFormula);
  std::vector<std::string> nameItems, maskItems;
  for (const auto& code : codes) {
    const auto name = names.find(code);
    nameItems.push_back(name == names.end() ? std::string() : name->second);
    maskItems.push_back(handbookFields.Find(code) ? handbookFields.Get_Mask() : std::string());
  }
  codeFields_ = JoinText(codes, ";");
  nameFields_ = JoinText(nameItems, ";");
  masks_ = JoinText(maskItems, ";");
}

// --- the handbook layer ---

ComPtr<ILayersEntityManager> TClsTreeHandbookObject::EntityManager() {
  if (auto own = QueryAs<ILayersEntityManager>(owner_->GetEntityManager().Get())) return own;
  // A layer made outside an entity manager shares the handbooks the engine's own manager keeps.
  return ClsTreeLayersManager()->GetSystemEntityManager();
}

// Answers the layer behind the stub while that is still alive, otherwise asks the entity manager
// for one in the owner's context. The handler stores only the stub, so callers must hold the
// returned pointer for as long as they use the layer's data.
ComPtr<ILayer> TClsTreeHandbookObject::GetHandbookLayer() {
  if (!owner_) throw EBaseException(kSender, "Справочник не связан со слоем", "GetHandbookLayer");
  if (stub_ && !stub_->Finalized())
    if (auto layer = stub_->GetStubLayer()) return layer;
  ComPtr<IVariables> context = CoVariables::Create();
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("ИмяПоля", GetMainFieldName());
  PassLayerParams(owner_, owner_->GetContextParams().Get(), context.Get(), 3, owner_->Get_ConnectionPoints().Get(),
                  params.Get());
  ComPtr<ILayer> layer = EntityManager()->GetLayer(alias_, context.Get());
  stub_ = layer->GetLayerStub();
  TStaticSet& data = *layer->GetData();
  // The field info holds plain pointers into the data set of this layer, so they have to be set
  // again whenever another layer is obtained.
  for (int32_t i = 0; i < fieldsInfo_->Count(); ++i) {
    auto field = fieldsInfo_->Get(i);
    field->SetHandbookField(&data.FieldByName(field->HandbookFieldName()));
  }
  return layer;
}

// A refresh reads the account bindings and the rights on them again too.
void TClsTreeHandbookObject::ReleaseHandbook() {
  // Before Bind there is no owner, and EntityManager reads it, so there is nothing to invalidate
  // then.
  if (owner_) EntityManager()->InvalidateLayer(alias_);
  stub_.Reset();
  accountFilters_.reset();
  rightsFilter_.reset();
}

// --- filters ---

std::string TClsTreeHandbookObject::DateFilter(TStaticSet& handbook) {
  // Zero stands for no planning year. The year is taken only when the owner is versioned and the
  // handbook is not, and the owner's context names one.
  int32_t planningYear = 0;
  auto context = owner_->GetContextParams();
  const bool versionedOwner = owner_->GetDescription()->Get_UseVersions() != 0;
  const bool versionedHandbook =
      ClsTreeLayersManager()->GetPrototype(Variant(alias_))->GetDescription()->Get_UseVersions() != 0;
  if (versionedOwner && !versionedHandbook && context && context->Has("ГодПланирования"))
    planningYear = context->Get("ГодПланирования").AsInt32();
  // The two flags tell which of the date columns this handbook has, so the condition need not name
  // a missing one.
  return HandbookDateFilter(HandbookReferenceDate(Now(), planningYear), handbook.FindField("DateOpen") != nullptr,
                            handbook.FindField("DateClose") != nullptr);
}

// Built on first use for the assembly of the handbook layer's context. The returned reference
// becomes invalid when ReleaseHandbook resets the holder.
TClsTreeAccountFilters& TClsTreeHandbookObject::AccountFilters() {
  if (!accountFilters_) accountFilters_.emplace(GetContextAssembly(GetHandbookLayer()->GetContextParams().Get()));
  return *accountFilters_;
}

// Read from the owner's current record at each call, not cached, since the account may differ from
// record to record. No mapped account field or a null account means no restriction.
std::string TClsTreeHandbookObject::AccountFilter() {
  if (accountField_.empty()) return {};
  const TField& account = owner_->GetData()->FieldByName(accountField_);
  if (account.IsNull()) return {};
  return AccountFilters().ForAccount(account.AsInteger());
}

std::string TClsTreeHandbookObject::RightsFilter() {
  if (rightsFilter_) return *rightsFilter_;
  auto description = owner_->GetDescription();
  // Integer division keeps the leading digits of the type: 99000001 / 1000000 is 99. Owners of
  // that group get no rights filter, except the accounts handbook itself.
  if (description->Get_LayerType() / 1000000 == kSystemLayerTypeGroup &&
      !SameText(description->Get_Alias(), kAccountsHandbookAlias)) {
    // An empty text is stored, not left unset, so that the next call finds a computed result.
    rightsFilter_.emplace();
    return *rightsFilter_;
  }
  // Rights given on the account bindings count for the tree as well, each written in account
  // terms read as the tree records bound to those accounts (one by one, so that several rights
  // combine).
  rightsFilter_ = IsTree() ? HandbookRightsFilter(alias_, kClsTreeBindingAlias,
                                                  [this](const std::string& filter) {
                                                    return AccountFilters().TranslateRightsFilter(filter);
                                                  })
                           : HandbookRightsFilter(alias_);
  return *rightsFilter_;
}

// Handlers of the event answer through the parameter "Фильтр"; when none sets it, the result is
// empty and adds no condition.
std::string TClsTreeHandbookObject::UserFilter(ILayer& handbook) {
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Слой", ComPtr<IUnknown>(owner_));
  params->Set_AsItf("СлойСправочника", ComPtr<IUnknown>(&handbook));
  params->Set_AsString("ИмяГлавногоПоля", GetMainFieldName());
  owner_->Get_ConnectionPoints()->FireEvent("ФильтрацияСправочника", params.Get());
  return params->HasValue("Фильтр") ? params->Get_AsString("Фильтр") : std::string();
}

// --- the dialog ---

void TClsTreeHandbookObject::FillCopy(ILayer& copy) {
  // Each source of restriction is joined with "and", so a record must pass them all. The copy
  // receives every handbook record, and the filter only hides those not offered.
  ComPtr<ILayer> handbook = GetHandbookLayer();
  TStaticSet& source = *handbook->GetData();
  std::string filter = JoinAnd(DateFilter(source), AccountFilter());
  filter = JoinAnd(filter, RightsFilter());
  filter = JoinAnd(filter, UserFilter(*handbook));
  TStaticSet& target = *copy.GetData();
  // Filtering is off while the records are loaded and is switched on again only if there is a
  // condition, so an earlier filter cannot stay active on a refilled copy.
  target.SetFiltered(false);
  target.PumpData(source, UpdateStatus::Unmodified);
  if (!filter.empty()) {
    target.SetFilter(filter);
    target.SetFiltered(true);
  }
  std::vector<std::string> columns;
  std::vector<Variant> values;
  TStaticSet& owner = *owner_->GetData();
  // Columns and values are collected in the same order, because Locate matches them by position.
  for (const auto& link : Links()) {
    columns.push_back(link->sourceName);
    values.push_back(owner.FieldByName(link->fieldName).Value());
  }
  if (!columns.empty()) target.Locate(JoinText(columns, ";"), Variant::MakeArray(values), {.caseInsensitive = true});
}

// A layer of its own lets the dialog filter, tick and clear records without touching the handbook
// layer. The field order and the selection column are settled before the copy is opened.
ComPtr<ILayer> TClsTreeHandbookObject::NewCopy() {
  ComPtr<ILayer> copy = ClsTreeLayersManager()->CreateLayer(Variant(alias_));
  if (IsTree()) PutLevelsInLevelOrder(*copy->GetDescription()->Fields(), GetTreeKeyFields());
  AddSelectionColumn(*copy);
  copy->OpenEmpty();
  return copy;
}

void TClsTreeHandbookObject::ShowHandbookForMultiselect(TStaticSet&, const std::string&, ComPtr<IList>& chosen,
                                                        IParamValues* options, bool multiSelect) {
  // Set before anything can fail or be cancelled, so after a cancelled dialog the caller gets an
  // empty list.
  chosen = MakeCom<TArrayList>();
  ComPtr<ILayer> copy = NewCopy();
  FillCopy(*copy);
  auto form = CreateObjectAs<IClsTreeHandbookForm>(kClsTreeHandbookFormName);
  if (!form) throw EClassNotSupported(kClsTreeHandbookFormName);
  form->SetLevels(codeFields_, nameFields_, masks_);
  form->SetMultiCheckVisible(multiSelect);
  form->SetMultiSelect(multiSelect);
  // The callback holds the copy by a plain pointer, which is valid only while this method runs;
  // that is why it is taken off the form after showing.
  form->SetRefresh([this, layer = copy.Get()] {
    // Every record goes, also those the previous offer's filter hid.
    layer->GetData()->SetFiltered(false);
    layer->GetData()->Clear();
    // Released before refilling, otherwise FillCopy would take the same layer and cached filters
    // again.
    ReleaseHandbook();
    FillCopy(*layer);
  });
  copy->GetCustomizer()->SetEditMode(0);
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Слой", ComPtr<IUnknown>(copy));
  params->Set_AsString("ИмяГлавногоПоля", GetMainFieldName());
  // Fired after the copy is filled and before it is shown, so handlers see the records and can
  // still adjust the layer.
  owner_->Get_ConnectionPoints()->FireEvent("ПередПоказомСправочника", params.Get());
  int32_t result = 0;
  try {
    result = form->ShowHandbook(copy.Get(), options);
  } catch (...) {
    form->SetRefresh({});  // the callback refers to the copy and the handler
    throw;
  }
  form->SetRefresh({});
  // An OK over a copy without records counts as no choice.
  if (result != 1 || copy->GetData()->IsEmpty()) return;
  // The mode is asked from the form, since the user may have changed it, and the handbook layer is
  // fetched again because a refresh may have replaced it.
  CollectChosen(*copy, *GetHandbookLayer(), form->GetMultiSelect(), *chosen, [this](IEntity& entity) { AutoFill(&entity); });
}

// The list is dropped here: for a single choice the result that matters is what AutoFill writes
// into the owner.
void TClsTreeHandbookObject::ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown*) {
  ComPtr<IList> chosen;
  ShowHandbookForMultiselect(data, fieldName, chosen, nullptr, false);
}

// --- filling the owner ---

void TClsTreeHandbookObject::AutoFill(IUnknown* entity) {
  // The entity must give access to a record of the handbook layer, because its buffer is read
  // through that layer's fields.
  auto record = QueryAs<IRecordAdapter>(entity);
  if (!record) throw EIllegalArgumentException(kSender, "Запись справочника не является записью слоя", "AutoFill");
  ComPtr<ILayer> handbook = GetHandbookLayer();
  TStaticSet& source = *handbook->GetData();
  TStaticSet& owner = *owner_->GetData();
  if (owner.Active()) {
    // Until DoneTempBuffer the handbook's fields read the given record instead of the current one.
    // Every way out, the exception included, must end this state, as the layer is used again
    // later.
    source.InitTempBuffer(record->GetRecordBuffer());
    try {
      for (int32_t i = 0; i < fieldsInfo_->Count(); ++i) {
        auto field = fieldsInfo_->Get(i);
        TField& target = owner.FieldByName(field->LayerFieldName());
        // An optional field only fills a gap; a value already present stays.
        if (field->IsOptional() && !target.IsNull()) continue;
        const std::string text = source.FieldByName(field->HandbookFieldName()).Text();
        // Equal texts are skipped, so choosing the record already set does not put the owner into
        // edit mode.
        if (target.Text() == text) continue;
        EnsureEditing(owner);
        target.SetText(text);
      }
    } catch (...) {
      source.DoneTempBuffer();
      throw;
    }
    source.DoneTempBuffer();
  }
  // The handlers below expect the handbook to stand on the chosen record. The guard restores the
  // previous position afterwards.
  TPositionGuard position(source);
  // The ID is taken through the temporary buffer, which is released before Locate moves the data
  // set.
  source.InitTempBuffer(record->GetRecordBuffer());
  const Variant id = source.FieldByName("ID").Value();
  source.DoneTempBuffer();
  source.Locate("ID", id);
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("СлойСправочника", ComPtr<IUnknown>(handbook));
  params->Set_AsString("ИмяГлавногоПоля", GetMainFieldName());
  owner_->Get_ConnectionPoints()->FireEvent("ВыборЗаписиИзСправочника", params.Get());
}

// Must run before a handler of this class name is requested from the factory.
void RegisterClsTreeHandbookObject() {
  RegisterLinkedFieldClass("TClsTreeHandbookObject", [] { return ComPtr<TLinkedFieldInfo>(MakeCom<TClsTreeHandbookObject>()); });
}

}  // namespace mv
