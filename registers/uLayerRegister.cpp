/*
 * Presents a register as one layer made of two: a storage layer that reads the saved movements and
 * an internal layer that holds the rows callers see. Create checks the definition and Build
 * assembles both layers, the internal one from a changed copy of the storage's description. Open
 * turns the caller's context into a storage query, opens the storage with it and pumps the rows
 * across; the calculation methods run on the storage and merge its rows by ID. A handler on the
 * storage raises an error on a direct save.
 */
#include "registers/uLayerRegister.h"

#include <algorithm>
#include <array>

#include "engine/components/uAssignParamsDelegate.h"
#include "engine/components/uComponentSetup.h"
#include "engine/components/uControllersDef.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uDatasetFieldsAccessor.h"
#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerAutomationFace.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerCaller.h"
#include "platform/orvanta/uControllerDelegate.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

// The sender named in errors raised where there may be no register object yet, as in the static
// and free functions.
constexpr const char* kSender = "TLayer_Register";
constexpr const char* kBeforeSave = "ДоСохраненияИзменений";
constexpr const char* kStorageGuardMessage = "Учётный регистр: сохранять данные напрямую в слой хранения нельзя!";
// Eight registers may be under creation inside one another on a thread; the ninth raises.
constexpr int kMaxRegisterNesting = 8;

// The event entries in the order the connection points list them (names repeat).
constexpr std::array<std::string_view, 35> kEventEntries = {
    "НачалоИмпортаДокумента", "ДоИмпортаИсточника", "ПослеИмпортаИсточника", "ОкончаниеИмпортаДокумента",
    "ДоСохраненияИзменений", "ПередЗакрытиемТранзакции", "ОшибкаСохраненияИзменений", "ДоПримененияИзмененийВСлое",
    "ПослеСохраненияИзменений", "ДобавлениеПараметровВКонтектСлоя", "ПослеОткрытияДанныхСлоя", "НачалоИмпорта",
    "ОкончаниеИмпорта", "ДоОперацииИмпорта", "ПослеОперацииИмпорта", "ДоСохраненияИзменений",
    "ПередЗакрытиемТранзакции", "ОшибкаСохраненияИзменений", "ДоПримененияИзмененийВСлое", "ПослеСохраненияИзменений",
    "ПослеОткрытияДанныхСлоя", "ПередачаПараметров", "ДобавлениеПараметровВКонтектСлоя", "НастройкаСлояИсточника",
    "ДетальИзменена", "ДоОтменыИзмененийЗаписи", "ПослеОтменыИзмененийЗаписи", "ДоОтменыИзменений",
    "ПослеОтменыИзменений", "ДоПринятияИзменений", "ПослеПринятияИзменений", "ДоУдаленияЗаписи",
    "ПослеУдаленияЗаписи", "ПолучитьИмяСостояния", "ПолучитьТекущиеДанные"};

// Russian property names and the English names they stand for.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kPropertyNames = {{
    {"Параметры", "ContextParams"},
    {"ИДСлоя", "LayerID"},
    {"СлойВычислен", "Calculated"},
    {"ОпцииСлоя", "LayerOptions"},
    {"Фильтр", "InnerFilter"},
    {"Алиас", "Alias"},
    {"РежимРедактирования", "EditMode"},
    {"Детализация", "Detail"},
    {"КоличествоДетализаций", "DetailsCount"},
    {"Поле", "Field"},
    {"Заголовок", "Caption"},
    {"ЕстьИзменения", "UpdatesPendingAll"},
}};

// An absent parameter and a blank one both give an empty text, so callers need not tell them
// apart.
std::string TextParam(IVariables& params, const char* name) {
  return params.Has(name) ? Trim(params.Get(name).AsString()) : std::string();
}

// A value that reads as a number counts when it is not zero; any other text counts when it is not
// blank. So 0 is off, 1 is on, and a word is on as well.
bool NonZero(IVariables& params, const std::string& name) {
  if (!params.Has(name)) return false;
  const Variant value = params.Get(name);
  if (value.IsNullOrEmpty()) return false;
  double number = 0;
  return value.TryAsDouble(number) ? number != 0 : !Trim(value.AsString()).empty();
}

// A date text as yyyymmdd; 0 for a blank text. A text that is no date raises rather than being
// taken as absent, which would widen the range silently.
int32_t RegisterDate(const std::string& text) {
  if (text.empty()) return 0;
  const int32_t date = StringToDateEx(text);
  // Zero must not get through as a date, because SetRange reads 0 as an absent bound.
  if (date <= 0) throw EBaseException(kSender, "Учётный регистр: неверная дата \"" + text + "\"", "Open");
  return date;
}

// A code must be a whole number: 3.5 is cut to 3 by the cast, differs from it and raises. A code
// of 0 means the same to SetRange as a blank text.
int32_t RegisterState(const std::string& text) {
  if (text.empty()) return 0;
  const Variant value(text);
  double number = 0;
  if (!value.TryAsDouble(number) || number != static_cast<int32_t>(number))
    throw EBaseException(kSender, "Учётный регистр: неверный код состояния \"" + text + "\"", "Open");
  return static_cast<int32_t>(number);
}

// "$Layer.<field>" and its restriction from a pair of bounds (0: absent).
void SetRange(IVariables& query, const std::string& field, int32_t from, int32_t to) {
  // Bounds 20240101 and 20240331 on REG_DATE give the value "20240101,20240331" with "between";
  // the upper bound alone gives 20240331 with "<=". With both absent nothing is written, and a
  // restriction already in the query stays.
  const std::string name = "$Layer." + field;
  if (from != 0 && to != 0) {
    query.Set(name, Variant(std::to_string(from) + "," + std::to_string(to)));
    query.Set(name + ".Ограничение", Variant("between"));
  } else if (to != 0) {
    query.Set(name, Variant(to));
    query.Set(name + ".Ограничение", Variant("<="));
  } else if (from != 0) {
    query.Set(name, Variant(from));
    query.Set(name + ".Ограничение", Variant(">="));
  }
}

// Keeps the order of first appearance and the first spelling, which becomes the order of the
// grouping fields.
void AddOnce(std::vector<std::string>& list, const std::string& item) {
  if (std::none_of(list.begin(), list.end(), [&](const std::string& i) { return SameText(i, item); }))
    list.push_back(item);
}

// Counted per thread, so registers being created on other threads do not use up this chain's
// limit.
thread_local int registerNesting = 0;

}  // namespace

// --- creation ---------------------------------------------------------------------------------

ComPtr<ILayersManager> TLayerRegister::RequireManager() {
  ComPtr<ILayersManager> manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EBaseException(kSender, "Учётный регистр: менеджер слоёв не запущен", "RequireManager");
  return manager;
}

// Only stores its arguments. The layers do not exist until Build has run, so objects are made
// through Create.
TLayerRegister::TLayerRegister(ComPtr<ILayerRegisterDef> definition, uint8_t options)
    : definition_(std::move(definition)), options_(options) {}

ComPtr<TLayerRegister> TLayerRegister::Create(ComPtr<ILayerRegisterDef> definition, uint8_t options) {
  if (!definition) throw EIllegalArgumentException(kSender, "Учётный регистр: нет определения регистра", "Create");
  // A register with its storage's alias would name itself as its own storage.
  if (SameText(definition->GetStorageLayer(), definition->GetAlias()))
    throw EBaseException(
        kSender, "Регистр " + definition->GetAlias() + " имеет такой же алиас, как и его слой хранения данных!", "Create");
  // The result holds a reference before Build starts, because Build passes this object to handlers
  // in counted pointers; without that reference, releasing the last of them would destroy the
  // object half built.
  ComPtr<TLayerRegister> result(new TLayerRegister(std::move(definition), options));
  result->Build();
  return result;
}

// The order matters: declared handlers are connected first so that they hear the two source events
// fired below, and the storage comes before the description, which is cloned from it.
void TLayerRegister::Build() {
  ComPtr<ILayersManager> manager = RequireManager();
  // Handler connections declared for the register, where the metadata has the layer of them.
  if (auto component = QueryAs<IEventedObjectDef>(definition_.Get());
      component && manager->GetLayerID(kControllerConnectionDefsLayer, false) != -1)
    SetupComponent(nullptr, static_cast<IObject*>(static_cast<TEventedObject*>(this)), component.Get());
  storage_ = manager->CreateLayerEx(Variant(definition_->GetStorageLayer()), options_);
  // Movements are written only through the register, which switches this off around its writes.
  storageGuard_ = MakeCom<TAbstractControllerCaller>(FindController("Платформа.ВызватьОшибку"),
                                                     std::string("ТекстОшибки=Константа:") + kStorageGuardMessage);
  // The same pointer is kept in storageGuard_, since disconnecting needs the very controller that
  // was connected.
  storage_->ConnectController(kBeforeSave, storageGuard_);
  // Tells handlers that a source layer is ready to be set up. Kind 1 is the storage and kind 2 the
  // internal layer; the register itself goes along as the owner.
  auto configure = [this](ILayer& source, int32_t kind) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Регистр", Variant(ComPtr<ILayer>(static_cast<ILayer*>(this))));
    params->Set_Value("Источник", Variant(ComPtr<ILayer>(&source)));
    params->Set_AsInteger("Тип", kind);
    FireEvent("НастройкаСлояИсточника", params.Get());
  };
  // Fired before the description is cloned, so a change a handler makes to the storage's
  // description can still reach the register's own.
  configure(*storage_, 1);
  description_ = BuildDescription();
  internal_ = TLayer::Create(description_, false, options_);
  // The register's own ID only once the internal layer is built: building its fields looks the
  // description's ID up among the layers, where the register's ID means another layer.
  description_->Edit();
  description_->FieldByName("ID").SetAsInteger(definition_->GetID());
  description_->Post();
  // Both layers then work with one entity manager. If the storage has none, the internal layer
  // keeps what it was created with.
  if (ComPtr<IUnknown> entityManager = storage_->GetEntityManager()) internal_->SetEntityManager(entityManager.Get());
  configure(*internal_, 2);
  if (!internal_->GetData()->Active()) internal_->GetData()->Open();
  // Made after both source events, so their handlers cannot count on the register's context yet.
  context_ = CoVariables::Create();
  boundList_ = MakeCom<TArrayList>();
  flags_ = 0;
}

// Changes a clone, so the storage layer keeps its own alias, field roles and editable dimensions.
ComPtr<ILayerDescription> TLayerRegister::BuildDescription() {
  ComPtr<ILayerDescription> description = storage_->GetDescription()->CloneDescription();
  description->Edit();
  description->FieldByName("Alias").SetAsString(definition_->GetAlias());
  description->Post();
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  for (const std::string& name : ReadCommaList(AllDimensionFields())) {
    // Find also moves the description to the field, and the Edit that follows works on that row. A
    // dimension field the storage does not describe is passed over.
    if (!fields->Find(name)) continue;
    fields->Edit();
    fields->SetReadOnly(true);
    fields->Post();
  }
  if (fields->Find("ID")) {
    fields->Edit();
    fields->Set_FieldRole(-1);
    fields->Post();
  }
  // The delta field exists in the clone only, not in the storage. Its role of 3 makes
  // StorageContext pass over it when it looks for fields to group by.
  fields->Append();
  fields->Set_FieldName(kRegisterDeltaField);
  fields->Set_DisplayLabel("Дельта");
  fields->Set_FieldType(7);
  fields->Set_FieldRole(3);
  fields->SetHidden(true);
  fields->Post();
  return description;
}

// Finalize may already have been called by then; it can run again, as the guard is empty after the
// first time.
TLayerRegister::~TLayerRegister() {
  workSets_.clear();
  Finalize();
}

// The guard is disconnected while its pointer is still held. The storage layer is also handed out
// as RegisterSource, so it may outlive the register and must not keep the register's handler.
void TLayerRegister::Finalize() {
  if (storage_ && storageGuard_) storage_->DisconnectController(kBeforeSave, storageGuard_.Get());
  storageGuard_.Reset();
  indexLayer_.Reset();
  TEventedObject::Finalize();
}

// Builds a new register from the same definition with the storage's current options. Rows, context
// and unsaved changes are not carried over.
ComPtr<IObject> TLayerRegister::Clone() {
  return ComPtr<IObject>(static_cast<IObject*>(static_cast<TEventedObject*>(
      Create(definition_, storage_->GetLayerOptions()).Get())));
}

// Gives an empty pointer when there is no manager, no layer of definitions or no register of that
// alias, so a caller can go on to treat the alias as something else. Only a register that was
// found can raise the nesting error.
ComPtr<ILayer> CreateLayerRegisterByAlias(const std::string& alias, uint8_t options) {
  ComPtr<ILayersManager> manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager || manager->GetLayerID(kRegisterDefsLayer, false) == -1) return {};
  ComPtr<IUnknown> found;
  if (!manager->GetSystemEntityManager()->GetEntityList(kRegisterDefsLayer)->FindByKeyFields(
          "Алиас", Variant(alias), ILayerRegisterDef::IID, found))
    return {};
  // A storage alias may name another register; a cycle of them must end in an error.
  if (registerNesting >= kMaxRegisterNesting)
    throw EBaseException(kSender, "Учётный регистр: слишком глубокая вложенность регистров (" + alias + ")", "Create");
  // Raised just before the guard object is declared, with nothing in between that can throw. The
  // guard lowers it again when Create returns or raises, so a failed creation does not use up a
  // level for good.
  ++registerNesting;
  struct Unnest {
    ~Unnest() { --registerNesting; }
  } unnest;
  return TLayerRegister::Create(QueryAs<ILayerRegisterDef>(found), options);
}

// --- the object ---------------------------------------------------------------------------------

std::string TLayerRegister::ToString() { return TEventedObject::ToString() + ": " + definition_->GetAlias(); }

// The name must match an entry exactly, unlike property names, which are compared with SameText.
ComPtr<IControllerDelegate> TLayerRegister::CreateDelegateForEvent(const std::string& eventName) {
  if (std::find(kEventEntries.begin(), kEventEntries.end(), eventName) == kEventEntries.end())
    throw EIllegalArgumentException(ClassName(), "Событие не поддерживается: " + eventName, "CreateDelegateForEvent");
  return MakeCom<TDirectControllerDelegate>(eventName, 1);
}

ComPtr<IList> TLayerRegister::EnumConnectionPoints() {
  return AppendEventNames(MakeCom<TArrayList>(), std::span<const std::string_view>(kEventEntries));
}

// A name not in the table goes to the base class unchanged, so English names pass through here as
// well.
std::string TLayerRegister::MapPropName(const std::string& name) {
  for (const auto& [russian, english] : kPropertyNames)
    if (SameText(name, russian)) return std::string(english);
  return TEventedObject::MapPropName(name);
}

// Names are compared after mapping, so a Russian name and its English one share a branch. What no
// branch takes goes to the base class under the name the caller gave.
Variant TLayerRegister::Get_PropValue(const std::string& name) {
  const std::string mapped = MapPropName(name);
  auto self = ComPtr<ILayer>(static_cast<ILayer*>(this));
  if (SameText(mapped, "ContextParams")) return Variant(context_);
  if (SameText(mapped, "Alias")) return Variant(definition_->GetAlias());
  // The register has no details of its own: it answers as its own detail and field accessor, and
  // the count is 0.
  if (SameText(mapped, "Detail") || SameText(mapped, "Field")) return Variant(self);
  if (SameText(mapped, "DetailsCount")) return Variant(0);
  if (SameText(mapped, "Caption")) return Variant(GetCaption());
  if (SameText(mapped, "UpdatesPendingAll") || SameText(mapped, "UpdatesPending"))
    return Variant(internal_->GetUpdatesPending());
  if (SameText(mapped, "RegisterInternal")) return Variant(internal_);
  if (SameText(mapped, "RegisterSource")) return Variant(storage_);
  return TEventedObject::Get_PropValue(name);
}

// The base may return no list, in which case a new one is started.
ComPtr<IList> TLayerRegister::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  if (!list) list = MakeCom<TArrayList>();
  list->Add(MakePropDescription("Параметры", pkObject, Variant(context_)));
  list->Add(MakePropDescription(
      "Поле", pkSubAccessor,
      Variant(ComPtr<IUnknown>(static_cast<IObjectPropsAccessor*>(MakeCom<TDatasetFieldsAccessor>(internal_).Get())))));
  list->Add(MakePropDescription("Заголовок", pkObject, Variant(GetCaption())));
  list->Add(MakePropDescription("Алиас", pkString, Variant(description_->Get_Alias())));
  list->Add(MakePropDescription("ЕстьИзменения", pkBoolean, Variant(internal_->GetUpdatesPending())));
  list->Add(MakePropDescription("RegisterInternal", pkObject, Variant(internal_)));
  list->Add(MakePropDescription("RegisterSource", pkObject, Variant(storage_)));
  return list;
}

// Asks the handlers for a caption layer, which they leave in the parameters; without a handler or
// an answer the result is empty. This event is not among kEventEntries, so CreateDelegateForEvent
// refuses its name.
ComPtr<ILayer> TLayerRegister::GetCaption() {
  constexpr const char* kEvent = "ПолучитьСлойЗаголовка";
  if (!HasHandlers(kEvent)) return {};
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Детализация", Variant(ComPtr<ILayer>(static_cast<ILayer*>(this))));
  FireEvent(kEvent, params.Get());
  return params->HasValue("Заголовок") ? QueryAs<ILayer>(params->Get_Value("Заголовок").IfUnknown()) : nullptr;
}

void TLayerRegister::FireWithLayer(std::string_view eventName) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(static_cast<ILayer*>(this))));
  FireEvent(eventName, params.Get());
}

// Set on both layers, so that rows read through the storage and rows held by the register use one
// manager.
void TLayerRegister::SetEntityManager(IUnknown* manager) {
  storage_->SetEntityManager(manager);
  internal_->SetEntityManager(manager);
}

void TLayerRegister::ApplyVersionContext() {
  storage_->ApplyVersionContext();
  internal_->ApplyVersionContext();
}

// Both texts are cleared, so a caller never picks up leftovers: the register adds no join and no
// filter to another query.
void TLayerRegister::BuildQueryFilter(IVariables*, std::string& joinText, std::string& filterText) {
  joinText.clear();
  filterText.clear();
}

namespace {
// Being noreturn, it lets the value-returning methods below do without a return statement.
[[noreturn]] void NotForRegister(const char* operation) {
  throw ENotImplemented(kSender, std::string("Учётный регистр не поддерживает операцию ") + operation, operation);
}
}  // namespace

void TLayerRegister::Customize(uint8_t) { NotForRegister("Customize"); }
void TLayerRegister::RevertRecord() { NotForRegister("RevertRecord"); }
ComPtr<IUnknown> TLayerRegister::NewSystemFieldsDetailsProcessor(bool) { NotForRegister("NewSystemFieldsDetailsProcessor"); }
std::string TLayerRegister::GetOwnerPath() { NotForRegister("GetOwnerPath"); }
void TLayerRegister::SetOwnerPath(const std::string&) { NotForRegister("SetOwnerPath"); }
ComPtr<IUnknown> TLayerRegister::GetEntityList() { NotForRegister("GetEntityList"); }
void TLayerRegister::SetOwnerEntityManager(IUnknown*) { NotForRegister("SetOwnerEntityManager"); }
bool TLayerRegister::GetDeleteMode() { NotForRegister("GetDeleteMode"); }
void TLayerRegister::SetDeleteMode(bool) { NotForRegister("SetDeleteMode"); }
bool TLayerRegister::GetDeleteDetail() { NotForRegister("GetDeleteDetail"); }
void TLayerRegister::SetDeleteDetail(bool) { NotForRegister("SetDeleteDetail"); }
ComPtr<IUnknown> TLayerRegister::GetOwnedObject() { NotForRegister("GetOwnedObject"); }
void TLayerRegister::SetOwnedObject(ComPtr<IUnknown>) { NotForRegister("SetOwnedObject"); }
bool TLayerRegister::GetSkipOwnRows() { NotForRegister("GetSkipOwnRows"); }
void TLayerRegister::SetSkipOwnRows(bool) { NotForRegister("SetSkipOwnRows"); }

// --- definition helpers -----------------------------------------------------------------------

std::vector<std::string> TLayerRegister::SumFields() { return ReadCommaList(definition_->GetSumFields()); }

std::string TLayerRegister::AllDimensionFields() { return definition_->GetDimensionFields("", false); }

// A separate layer over the same storage, with its own rows and options of 0. The save guard is
// connected to storage_ alone, not to this one.
ComPtr<ILayer> TLayerRegister::NewStorageInstance() {
  return RequireManager()->CreateLayerEx(Variant(definition_->GetStorageLayer()), 0);
}

// Copied fields bring their read-only marks along, such as those BuildDescription puts on
// dimensions, so the marks are cleared before the scratch set is filled.
void TLayerRegister::OpenScratchLike(TStaticSet& scratch, const TStaticSet& fieldsOf) {
  scratch.AssignFields(fieldsOf);
  for (int i = 0; i < scratch.FieldCount(); ++i) scratch.Fields(i).SetReadOnly(false);
  scratch.Open();
}

// --- opening --------------------------------------------------------------------------------

void TLayerRegister::OpenEmpty() {
  // Both layers are emptied together, so that a later merge by ID finds no rows of an earlier
  // opening. The context is left as it was.
  storage_->OpenEmpty();
  TStaticSet& data = *internal_->GetData();
  data.Clear();
  if (!data.Active()) data.Open();
  flags_ = 0;
}

// Adds the fields of the chosen dimensions to the caller's grouping and writes the result into the
// query. An explicit parameter decides for its dimension either way, so a 0 turns off even a
// default one.
void TLayerRegister::AddRegisterGrouping(IVariables& query, std::vector<std::string>& grouping) {
  std::vector<std::string> chosen;
  ComPtr<IList> dimensions = definition_->GetDimensions();
  for (int32_t i = 0; i < dimensions->Size(); ++i) {
    auto dimension = QueryAs<ILayerRegisterDimension>(dimensions->Get(i));
    const std::string parameter = "$Register.Dim." + dimension->GetName();
    bool choose = false;
    if (query.Has(parameter)) {
      choose = NonZero(query, parameter);
    } else if (dimension->GetIsDefault()) {
      // A default dimension gives way once the caller groups by one of its fields. If it has
      // fields A and B and the grouping already has A, it is not chosen and B is not added.
      const std::vector<std::string> fields = ReadCommaList(dimension->GetFields());
      choose = std::none_of(fields.begin(), fields.end(), [&](const std::string& field) {
        return std::any_of(grouping.begin(), grouping.end(), [&](const std::string& g) { return SameText(g, field); });
      });
    }
    if (choose) chosen.push_back(dimension->GetName());
  }
  if (!chosen.empty())
    for (const std::string& field : ReadCommaList(definition_->GetDimensionFields(JoinText(chosen, ","), true)))
      AddOnce(grouping, field);
  // Only the value -1 adds this field; a value that is no number reads as 0 and adds nothing.
  if (query.Has("$BudgetRef") && query.Get("$BudgetRef").AsInt32Or(0) == -1) AddOnce(grouping, "BudgetRef");
  query.Set("$GroupBy.Fields", Variant(JoinText(grouping, ",")));
  // With nothing to group by, the sums get no aggregate and the movements come row by row.
  if (grouping.empty()) return;
  for (const std::string& sum : SumFields()) {
    const std::string aggregate = "$Layer." + sum + ".Агрегат";
    // An aggregate the caller has set is kept; sum is only the default.
    if (!query.Has(aggregate)) query.Set(aggregate, Variant("sum"));
  }
}

// Works on a copy, so context_ still shows the parameters as they were given. The plain result
// turns false only for grouping the caller asked for; dimensions added by the register itself do
// not change it.
ComPtr<IVariables> TLayerRegister::StorageContext(bool& plain) {
  ComPtr<IVariables> query = CoVariables::Create();
  query->Assign(context_.Get());
  query->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1));
  query->Set("$Version.ВыбратьБезОграничений", Variant(1));
  // Removed from the copy only, as the query has just been told to select versions without limits.
  query->Remove("$Version.ВерсияДанных");
  query->Remove("$Version.Сборка");
  plain = true;
  std::vector<std::string> grouping;
  if (query->Has("$GroupBy.Fields")) {
    // Spaces and empty items are dropped: "A, ,B" gives A and B. The request counts as extra
    // grouping even if no item is left.
    for (const std::string& item : SplitText(query->Get("$GroupBy.Fields").AsString(), ','))
      if (std::string field = Trim(item); !field.empty()) grouping.push_back(field);
    plain = false;
  }
  ComPtr<ILayerFieldsDescription> fields = description_->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    // Fields of role 3 and above, the delta among them, cannot be grouped by through this
    // parameter.
    if (fields->Get_FieldRole() >= 3) continue;
    const std::string name = fields->Get_FieldName();
    if (NonZero(*query, "$Layer." + name + ".Группировать")) {
      AddOnce(grouping, name);
      plain = false;
    }
  }
  if (!TextParam(*query, "$GroupClause").empty()) plain = false;
  // With raw data asked for, the collected list is not written back, so "$GroupBy.Fields" stays as
  // the caller gave it and no sum gets a default aggregate.
  if (!NonZero(*query, "$Register.RawData")) AddRegisterGrouping(*query, grouping);
  // One bound is enough, the other then reads as 0. The range replaces a "$Layer.REG_DATE" the
  // caller may have set.
  if (query->Has("$Register.Date.From") || query->Has("$Register.Date.To"))
    SetRange(*query, "REG_DATE", RegisterDate(TextParam(*query, "$Register.Date.From")),
             RegisterDate(TextParam(*query, "$Register.Date.To")));
  if (query->Has("$Register.States.Min") || query->Has("$Register.States.Max"))
    SetRange(*query, "DocStateRef", RegisterState(TextParam(*query, "$Register.States.Min")),
             RegisterState(TextParam(*query, "$Register.States.Max")));
  // Comes last because the steps above read these parameters; the storage does not receive them.
  // The walk goes backwards so that a removal does not shift the entries still to be visited.
  for (int32_t i = query->Count() - 1; i >= 0; --i)
    if (query->NameAt(i).starts_with("$Register.")) query->Remove(query->NameAt(i));
  return query;
}

// A null context opens the register with no parameters, since those of the previous opening are
// cleared first.
void TLayerRegister::Open(IVariables* context, bool calculate) {
  context_->Clear();
  if (context) context_->Assign(context);
  // Fired before the query is built, so parameters a handler adds to the context go through
  // StorageContext like the caller's own.
  FireWithLayer("ДобавлениеПараметровВКонтектСлоя");
  bool plain = true;
  ComPtr<IVariables> query = StorageContext(plain);
  // Offers handlers the context and the finished query together. What they put into the query goes
  // to the storage as it is, with no further processing here.
  auto passing = MakeCom<TAssignParamsEvent>(ComPtr<IObject>(static_cast<IObject*>(static_cast<TEventedObject*>(this))),
                                             context_, query, 8);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ОписаниеПередачи", Variant(ComPtr<IUnknown>(static_cast<IAssignParamsEvent*>(passing.Get()))));
  FireEvent("ПередачаПараметров", params.Get());
  storage_->Open(query.Get(), calculate);
  TStaticSet& data = *internal_->GetData();
  // Rows of the previous opening must go first, or the pumped rows would join them.
  data.Clear();
  if (!data.Active()) data.Open();
  // Marked unmodified, so a register just opened reports no pending changes.
  data.PumpData(*storage_->GetData(), UpdateStatus::Unmodified);
  // Only this bit changes; the other flags survive a reopening.
  flags_ = plain ? flags_ & ~kExtraGrouping : flags_ | kExtraGrouping;
  FireWithLayer("ПослеОткрытияДанныхСлоя");
}

// Brings calculated storage rows into the register: rows with a known ID meet their counterpart
// and the rest are asked to be inserted.
void TLayerRegister::MergeStorageRows() {
  internal_->GetData()->GroupData(storage_->GetData(), "keys=ID;insert=true");
}

// The storage does the calculation and its answer is returned as it is; the merge follows whatever
// that answer was, since the register's own rows are not calculated separately.
bool TLayerRegister::Calculate(IUnknown* controlSource, IInterfaceMap* sourceLayers, bool consistencyMode) {
  const bool used = storage_->Calculate(controlSource, sourceLayers, consistencyMode);
  MergeStorageRows();
  return used;
}

bool TLayerRegister::CalculateWithControl(IUnknown* controlSource, bool consistencyMode) {
  const bool used = storage_->CalculateWithControl(controlSource, consistencyMode);
  MergeStorageRows();
  return used;
}

void TLayerRegister::CalculateFromSources(IInterfaceMap* sourceLayers) {
  storage_->CalculateFromSources(sourceLayers);
  MergeStorageRows();
}

void TLayerRegister::CalculateSimple() {
  storage_->CalculateSimple();
  MergeStorageRows();
}

// --- the cycle of changes -------------------------------------------------------------------

void TLayerRegister::ForgetPostingState() {
  // Clearing every flag drops the extra grouping mark as well, until the next Open sets it again.
  processedDocuments_.reset();
  flags_ = 0;
}

// Forgets the posting state only; the rows of both layers and their pending changes stay as they
// are.
void TLayerRegister::Rollback(bool) { ForgetPostingState(); }

// Both sets accept their changes together. The register reports pending changes from the internal
// set, so leaving that one out would keep it looking unsaved.
void TLayerRegister::ApplyUpdates() {
  ForgetPostingState();
  internal_->GetData()->CommitUpdates();
  storage_->GetData()->CommitUpdates();
}

// --- faces ---------------------------------------------------------------------------------

Variant TLayerRegister::GetImplementator() { return MakeLayerAutomationFace(*this, GetProjectServer().Get()); }

// Returns the register itself, not its internal layer, so changes made through it still pass
// through the register's methods.
Variant TLayerRegister::GetNativeLayer() { return Variant(ComPtr<ILayer>(this)); }

// The internal layer is a TLayer, which always answers ILayerAutomation.
Variant TLayerRegister::BeginExternalChanges() { return internal_.As<ILayerAutomation>()->BeginExternalChanges(); }
// Closes what BeginExternalChanges opened; both go to the same internal layer, so the calls pair
// up there.
void TLayerRegister::EndExternalChanges() { internal_.As<ILayerAutomation>()->EndExternalChanges(); }

// Answers false when the internal layer takes no delayed connections, so the caller learns that
// nothing was accepted.
bool TLayerRegister::AcceptDelayedConnection(IDelayedConnection* connection) {
  auto container = QueryAs<IDelayedConnectionContainer>(internal_);
  return container && container->AcceptDelayedConnection(connection);
}

// Goes to the same container that accepted the connection, and does nothing if there is none.
void TLayerRegister::ApplyDelayedConnection(IParamValues* eventParams, IDelayedConnection* connection) {
  if (auto container = QueryAs<IDelayedConnectionContainer>(internal_))
    container->ApplyDelayedConnection(eventParams, connection);
}

}  // namespace mv
