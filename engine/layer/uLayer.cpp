/*
 * Keeps the rows of one described layer in a TStaticSet and runs its opening, calculating,
 * filtering, details and events around that set. Both construction paths run Initialize, which
 * builds the data, the customizer and the details object before a description or options are used.
 * Open fills the context, lets handlers extend it, reads rows under a restriction the handlers
 * describe, and then calculates, filters and regroups. Dataset callbacks pass through the
 * customizer's notification chains into events for connected controllers. Many methods share
 * contextParams_, description_ and solveContext_, so the order of steps in Open, Finalize and the
 * destructor is part of how the layer works.
 */
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerPainterItf.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "engine/components/uConditionDelegate.h"
#include "engine/components/uProjectUtils.h"
#include "engine/components/uPipeline2.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/dataaccess/uLayerDataAccess.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLayerCheckerItf.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/fields/uLayerSolverItf.h"
#include "engine/layer/uDatasetFieldsAccessor.h"
#include "engine/layer/uLayerDetailsAccessor.h"
#include "engine/layer/uLayerHandbookAccessor.h"
#include "engine/layer/uDetailListeners.h"
#include "engine/layer/uLayerAutomationFace.h"
#include "engine/layer/uJoinQueryBuilder.h"
#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerDetails.h"
#include "engine/layer/uLayerEnumNames.h"
#include "engine/layer/uLayerEvents.h"
#include "engine/layer/uLayerFieldsSolverItf.h"
#include "engine/layer/uLayerTextConstants.h"
#include "engine/layer/uOwnDetailFields.h"
#include "engine/layer/uUpdateSystemFieldsDetailsProcessor.h"
#include "engine/manager/uEntityListFactory.h"
#include "engine/manager/uLayerRegisterDefs.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayerReferenceCorrectController.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uDataSetAdapter.h"

namespace mv {

namespace {
constexpr const char* kSender = "TLayer";
constexpr std::string_view kLayerParam = "Слой";
constexpr std::string_view kDatasetParam = "НаборДанных";

// The field type GetReferenceFieldsCount looks for when it walks the description.
constexpr int32_t kTypeReference = 13;

// Operations of the solver's operations table that insert the lines they compute.
constexpr int64_t kOperationPump = 1;
constexpr int64_t kOperationExpression = 3;

// Floats of a column are equal when they differ by less than this.
constexpr double kFloatTolerance = 1e-11;
// The editing mode the target of a control shown in the control form gets (when it is editable).
constexpr uint8_t kEditableControlTarget = 1;

// The interface of entity managers (engine/manager).
constexpr GUID kEntityManagerIID = GuidLiteral("{B1028C38-304A-4268-B7D4-ECA1E33930B6}");

// Russian property names and the names of the properties behind them.
constexpr std::pair<std::string_view, std::string_view> kPropertyNames[] = {
    {"Параметры", "ContextParams"},  {"ИДСлоя", "LayerID"},          {"СлойВычислен", "Calculated"},
    {"ОпцииСлоя", "LayerOptions"},   {"Фильтр", "InnerFilter"},      {"Алиас", "Alias"},
    {"РежимРедактирования", "EditMode"}, {"Детализация", "Detail"}, {"КоличествоДетализаций", "DetailsCount"},
    {"Поле", "Field"},               {"Заголовок", "Caption"},       {"ЕстьИзменения", "UpdatesPendingAll"},
    {"Справочник", "Handbook"},      {"ВыводТаблицы", "Painter"},
};

// The keys are views, so the index does not own its text: it may be filled only from strings that
// outlive it, such as the literals used here. Hash and equality must treat case alike, or names
// differing in case would land in different buckets.
template <class Value>
using NoCaseIndex = std::unordered_map<std::string_view, Value, TextHashNoCase, TextEqualNoCase>;

// Properties are asked for by name on every use (a layer's context is read several times a posted
// row by some handlers), so a name is found by one hashed lookup, not compared with each name.
const NoCaseIndex<std::string_view>& EnglishPropertyNames() {
  // Built once, on the first call, from the pair table. The returned reference stays valid because
  // the map is a function static.
  static const NoCaseIndex<std::string_view> index(std::begin(kPropertyNames), std::end(kPropertyNames));
  return index;
}

// The properties the layer answers itself rather than through its property table.
enum class OwnProperty { ContextParams, Field, Detail, Handbook, DetailsCount, Caption, Alias, UpdatesPendingAll, Painter };

// Expects a name already mapped to English. The pointer leads into a static map and stays valid;
// null tells the caller to go to the property table instead.
const OwnProperty* FindOwnProperty(std::string_view englishName) {
  static const NoCaseIndex<OwnProperty> index{
      {"ContextParams", OwnProperty::ContextParams}, {"Field", OwnProperty::Field},
      {"Detail", OwnProperty::Detail},               {"Handbook", OwnProperty::Handbook},
      {"DetailsCount", OwnProperty::DetailsCount},   {"Caption", OwnProperty::Caption},
      {"Alias", OwnProperty::Alias},                 {"UpdatesPendingAll", OwnProperty::UpdatesPendingAll},
      {"Painter", OwnProperty::Painter}};
  auto it = index.find(englishName);
  return it == index.end() ? nullptr : &it->second;
}

// Turns the option bits into named booleans for the customizing events. A flag that is off is
// still present, as false, so a handler can read each name without testing for it.
ComPtr<IParamValues> OptionParams(uint8_t options) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("НеСоздаватьСвязанныеПоля", (options & LayerOptions::NoLinkedFields) != 0);
  params->Set_Value("СоздатьПеречисленияКакСтроку", (options & LayerOptions::EnumsAsStrings) != 0);
  params->Set_Value("СоздатьПоляОбобщенияКлассификаторов", (options & LayerOptions::ClassifierGeneralisationFields) != 0);
  params->Set_Value("НеВыполнятьКроссПреобразование", (options & LayerOptions::NoCrossConversion) != 0);
  return params;
}

// Gives an absent object to scripts as Null instead of a variant holding an empty interface.
Variant Optional(const ComPtr<IUnknown>& object) { return object ? Variant(object) : Variant::Null(); }

// Whether a pump or expression operation inserts records and reads them from a source layer.
bool InsertsLinesFromSource(TStaticSet& operations) {
  // The columns are looked up once before the loop and then read directly from each record buffer,
  // so the cursor of the operations table does not move.
  const TSector type = operations.SectorByName("OperationType");
  const TSector insert = operations.SectorByName("InsertFlag");
  const TSector source = operations.SectorByName("SourceLayerName");
  for (RecBuf row : operations.VisibleRecords()) {
    // A null operation type is read as 0, which matches neither operation, so such a row is passed
    // over. A row of type 3 with InsertFlag 1 and a source name answers true; the same row with a
    // null InsertFlag does not.
    const int64_t kind = type.IsNull(row) ? 0 : type.AsInteger(row);
    if ((kind == kOperationPump || kind == kOperationExpression) && !insert.IsNull(row) && insert.AsInteger(row) != 0 &&
        !source.IsNull(row) && !source.AsString(row).empty())
      return true;
  }
  return false;
}
}  // namespace

// --- making a layer ---

ComPtr<TLayer> TLayer::Create(ComPtr<ILayerDescription> description, bool systemAccess, uint8_t options) {
  // The ComPtr takes the new layer before the construct step runs, so an exception thrown there
  // releases the half-built object instead of leaking it. The destructor can therefore meet
  // members that are still empty.
  ComPtr<TLayer> layer(new TLayer());
  layer->ConstructFromDescription(std::move(description), systemAccess, options);
  return layer;
}

// The result has a description, options and connections, but its data has not been customized yet.
// The caller has to do that, as Clone does with a call to Customize.
ComPtr<TLayer> TLayer::CreateFromPrototype(TLayer* prototype, ComPtr<IUnknown> entityManager) {
  ComPtr<TLayer> layer(new TLayer());
  layer->ConstructFromPrototype(prototype, std::move(entityManager));
  return layer;
}

void TLayer::ConstructFromDescription(ComPtr<ILayerDescription> description, bool systemAccess, uint8_t options) {
  ownerPath_.clear();
  systemAccess_ = systemAccess;
  ownsEntityManager_ = false;
  // Must come before Customize, which uses the data and the customizer made here. It also sets
  // options_ to 0; Customize stores the requested options afterwards.
  Initialize();
  if (!description) throw EBaseException(kSender, "TLayer.Create: ADescription = nil", "Create");
  // The description is held, not cloned: the system fields added here, and the level fields
  // Customize may add, go into the caller's object. A caller that wants to keep its description
  // unchanged has to pass a clone.
  description_ = std::move(description);
  description_->AddSystemFields();
  // Runs after the system fields are in and before customizing, and reads the field rows of the
  // description just taken.
  BuildDetailFieldsDescription();
  Customize(options);
}

void TLayer::ConstructFromPrototype(TLayer* prototype, ComPtr<IUnknown> entityManager) {
  if (!prototype) throw EBaseException(kSender, "TLayer.Create: Prototype = nil", "Create");
  entityManager_ = std::move(entityManager);
  ownsEntityManager_ = false;
  // Reporting is switched on only by a manager handed over here. With a null manager, as Clone
  // passes, the copy neither registers itself nor reports posted records.
  reportsToEntityManager_ = static_cast<bool>(entityManager_);
  // Has to run before the options and connections are copied, since it zeroes options_ and creates
  // the objects the copied state relies on.
  Initialize();
  ownerPath_.clear();
  // Cloned so that later changes to the copy's fields do not reach the prototype. The prototype
  // must have a description; this is not tested here.
  description_ = prototype->description_->CloneDescription();
  if (prototype->detailFieldsDescription_)
    detailFieldsDescription_ = prototype->detailFieldsDescription_->CloneDescription();
  options_ = prototype->options_;
  // The copied connections include controllers that belong to one particular layer.
  // ConnectReferenceCorrector below replaces those, so it has to follow this call.
  CopyConnectionsFrom(prototype);
  if (prototype->painter_)
    painter_ = ComPtr<IUnknown>(QueryAs<ILayerPainter>(PainterOf(prototype->painter_)->CloneWithControllers().Get()));
  ConnectReferenceCorrector();
  // Follows the copying of connections: the shared controller may have come along with them, and
  // SetDeleteDetail disconnects it before connecting, so the copy holds it once.
  SetDeleteDetail(true);
}

// Works in two passes over the same four events. The first takes off correctors that came with
// copied connections, the second connects a new one made for this layer. Without the first pass a
// copy would run both its own corrector and the prototype's.
void TLayer::ConnectReferenceCorrector() {
  constexpr std::string_view kEvents[] = {LayerEvent::BeforePost, LayerEvent::AfterPost, LayerEvent::BeforeRevertRecord,
                                          LayerEvent::BeforeRollback};
  for (std::string_view event : kEvents)
    if (ComPtr<IControllerDelegate> delegate = FindDelegate(event))
      for (const auto& listener : delegate->Listeners())
        if (dynamic_cast<TLayerReferenceCorrectController*>(listener.controller.Get()))
          DisconnectController(event, listener.controller.Get());
  // Names takes a bit mask of detail kinds, hence the shift. A layer without details of this kind
  // ends up with no corrector, the old ones having been removed above.
  if (GetDetailsNames(1u << DetailKind::OwnQueries).empty()) return;
  // One instance is connected to the four events, so whatever it keeps between "before post" and
  // "after post" or a revert stays in a single object.
  ComPtr<IController> corrector = MakeCom<TLayerReferenceCorrectController>();
  for (std::string_view event : kEvents) ConnectController(event, corrector);
}

// The order matters: the value comparison is installed on data_, so the data comes first, and the
// notification chains belong to the customizer, so they are filled after it exists. Both
// constructors count on the defaults set here and overwrite some of them later.
void TLayer::Initialize() {
  manager_ = CreateObjectAs<IUnknown>("TLayersManager");
  contextParams_ = CoVariables::Create();
  options_ = 0;
  data_ = std::make_unique<TStaticSet>();
  InstallValueComparison();
  caseSensitive_ = false;
  controlFilter_ = false;
  deleteMode_ = false;
  // The customizer gets the address of canModifyDelegate_, not its value, because the delegate
  // appears later, when CreateDelegateForEvent makes it. The member must therefore stay at one
  // address for as long as the customizer uses it.
  auto customizer = MakeCom<TLayerCustomizer>(static_cast<ILayer*>(this), &canModifyDelegate_);
  // A plain pointer to the concrete class behind customizer_, kept to reach the chains. It owns
  // nothing and is valid only while customizer_ holds the object.
  customizerObject_ = customizer.Get();
  customizer_ = customizer;
  // These callbacks capture this layer by plain pointer. The destructor calls DetachLayer on the
  // customizer before the layer's memory goes, since the customizer may still be held elsewhere.
  auto& chains = customizerObject_->NotificationChains();
  chains.validate = [this](TField& field) { CheckFieldValue(field); };
  chains.change = [this](TField& field) { FieldValueChanged(field); };
  chains.afterAction = [this](TStaticSet& dataset, int action) { DatasetAfterAction(dataset, action); };
  chains.beforeAction = [this](TStaticSet& dataset, int action) { DatasetBeforeAction(dataset, action); };
  customizerObject_->SetOwnerManager(manager_);
  boundList_ = MakeCom<TArrayList>();
  changedDetails_ = MakeCom<TArrayList>();
  details_ = std::make_unique<TLayerDetails>(*this);
}

// Copies structure and connections. Nothing here copies rows or context parameters, and the clone
// gets no entity manager, so it has to be opened before it shows stored data.
ComPtr<IObject> TLayer::Clone() {
  auto layer = CreateFromPrototype(this, nullptr);
  layer->Customize(options_);
  return layer;
}

TLayer::~TLayer() {
  // The stub was handed out, for instance to the entity manager in RegisterWithEntityManager, and
  // may still be held there. It is finalized first, while the layer behind it is still whole.
  if (stub_) stub_->Finalize();
  Finalize();
  // The details go before the listeners that point back at this layer.
  details_.reset();
  if (customizerObject_) customizerObject_->DetachLayer();
  // The data's handlers reach the customizer and the delegates: the data goes first.
  data_.reset();
}

// Called directly and again by the destructor, so its steps test their members before using them.
// A record in insertion is cancelled first, while the handlers that react to a cancel are still
// connected.
void TLayer::Finalize() {
  if (data_ && data_->State() == DataSetState::Insert) {
    try {
      data_->Cancel();
    } catch (const std::exception&) {  // the layer goes anyway
    }
  }
  // The member is emptied before the list is finalized, so a call that comes back to this layer
  // meanwhile, or a second Finalize, does not find the same list again.
  if (entityList_) std::exchange(entityList_, {})->Finalize();
  // A manager given from outside belongs to whoever gave it and is left running; only one the
  // layer owns is finalized.
  if (ownsEntityManager_)
    if (auto manager = QueryAs<IObject>(entityManager_.Get())) manager->Finalize();
  // The events go: so do the dataset callbacks bound to their delegates.
  if (data_) {
    // Each callback captured a counted reference to its delegate. Clearing them lets the delegates
    // go when the base class drops the events, and stops the data from firing into a layer that is
    // closing.
    data_->OnCursorMove = {};
    data_->OnRecordPumped = {};
  }
  if (customizerObject_) customizerObject_->NotificationChains().newRecord = {};
  canModifyDelegate_.Reset();
  DropUpdateQueries();
  // The details are closed here but the object holding them stays until the destructor, so calls
  // that still arrive find a valid details_.
  if (details_) details_->Close();
  TEventedObject::Finalize();
}

std::string TLayer::ToString() { return TEventedObject::ToString() + ": " + Alias(); }

// Without a description the alias is an empty string, which lets ToString and log messages work on
// a layer that failed to construct.
std::string TLayer::Alias() { return description_ ? description_->Get_Alias() : std::string(); }

// --- named properties ---

std::string TLayer::MapPropName(const std::string& name) {
  // Translates a Russian name to its English one, in any letter case. Names missing from the
  // table, English ones included, go to the base class's mapping.
  const auto& english = EnglishPropertyNames();
  if (auto it = english.find(name); it != english.end()) return std::string(it->second);
  return TEventedObject::MapPropName(name);
}

Variant TLayer::Get_PropValue(const std::string& name) {
  // The name is mapped once: handlers ask for one the layer lacks (its "Контекст") at every
  // posted row, and the base class's Get_PropValue would map it again.
  const std::string mapped = MapPropName(name);
  const OwnProperty* own = FindOwnProperty(mapped);
  if (!own) return TablePropValue(mapped);
  switch (*own) {
    case OwnProperty::ContextParams: return Variant(contextParams_);
    // Read as a plain value, "Поле" is the layer itself; CheckOverridingAccessor answers the same
    // name with a field accessor.
    case OwnProperty::Field: return Variant(ComPtr<ILayer>(Self()));
    case OwnProperty::Detail:
    case OwnProperty::Handbook: return Variant(NamedAccessor(mapped));
    case OwnProperty::DetailsCount: return GetDetailsCount();
    case OwnProperty::Caption: return Optional(GetCaption());
    case OwnProperty::Alias: return Alias();
    case OwnProperty::UpdatesPendingAll: return GetUpdatesPending();
    // Goes through GetPainter, so reading this property creates the painter when there is none
    // yet. EnumProps avoids that by testing painter_.
    case OwnProperty::Painter: return Variant(PainterOf(GetPainter())->GetObject());
  }
  // Reached only when an enumerator has no case above; a new member of OwnProperty needs one, or
  // it falls back to the table.
  return TablePropValue(mapped);
}

// The accessor behind "Поле", "Детализация" or "Справочник"; empty for any other property.
ComPtr<IObjectPropsAccessor> TLayer::NamedAccessor(const std::string& mappedName) {
  // Expects the mapped English name. A new accessor holding the layer is made on each call, so
  // callers may keep one without affecting others.
  const OwnProperty* own = FindOwnProperty(mappedName);
  if (!own) return {};
  switch (*own) {
    case OwnProperty::Field: return MakeCom<TDatasetFieldsAccessor>(ComPtr<ILayer>(Self()));
    case OwnProperty::Detail: return MakeCom<TLayerDetailsAccessor>(ComPtr<ILayer>(Self()));
    case OwnProperty::Handbook: return MakeCom<TLayerHandbookAccessor>(ComPtr<ILayer>(Self()));
    default: return {};
  }
}

// Callers may pass either language, so the name is mapped before NamedAccessor sees it. The out
// parameter is set here only when the layer has an accessor of its own; otherwise the base class
// decides.
bool TLayer::CheckOverridingAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) {
  if (ComPtr<IObjectPropsAccessor> named = NamedAccessor(MapPropName(name))) {
    accessor = named;
    return true;
  }
  return TEventedObject::CheckOverridingAccessor(name, accessor);
}

ComPtr<IList> TLayer::EnumProps() {
  auto list = TEventedObject::EnumProps();
  list->Add(MakePropDescription("Параметры", pkObject, Variant(contextParams_)));
  list->Add(MakePropDescription("Детализация", pkSubAccessor, Variant(NamedAccessor("Detail"))));
  list->Add(MakePropDescription("КоличествоДетализаций", pkInteger, GetDetailsCount()));
  list->Add(MakePropDescription("Поле", pkSubAccessor, Variant(NamedAccessor("Field"))));
  list->Add(MakePropDescription("Заголовок", pkObject, Optional(GetCaption())));
  list->Add(MakePropDescription("Алиас", pkString, Alias()));
  list->Add(MakePropDescription("ЕстьИзменения", pkBoolean, GetUpdatesPending()));
  list->Add(MakePropDescription("Справочник", pkSubAccessor, Variant(NamedAccessor("Handbook"))));
  // Tests painter_ directly, because listing the properties should not create a painter as a side
  // effect.
  list->Add(MakePropDescription("ВыводТаблицы", pkObject, painter_ ? Variant(PainterOf(painter_)->GetObject()) : Variant::Null()));
  return list;
}

const PropertyTable& TLayer::Properties() const {
  // One table serves all layers: it starts as a copy of the base table, and the functions take the
  // layer as an argument and capture nothing. An entry with a single function, such as Calculated,
  // is read-only. LayerOptions and EditMode are cut to a byte when written, so 257 is stored as 1.
  static const PropertyTable table =
      PropertyTable(TEventedObject::Properties())
          .Add<TLayer>("LayerID", pkInteger, [](TLayer& l) { return l.GetLayerID(); })
          .Add<TLayer>("Calculated", pkBoolean, [](TLayer& l) { return l.calculated_; })
          .Add<TLayer>("LayerOptions", pkInteger, [](TLayer& l) { return static_cast<int32_t>(l.options_); },
                       [](TLayer& l, const Variant& v) { l.SetLayerOptions(static_cast<uint8_t>(v.AsInt32())); })
          .Add<TLayer>("InnerFilter", pkString, [](TLayer& l) { return l.innerFilter_; },
                       [](TLayer& l, const Variant& v) { l.SetInnerFilter(v.AsString()); })
          .Add<TLayer>("EditMode", pkInteger, [](TLayer& l) { return static_cast<int32_t>(l.customizer_->GetEditMode()); },
                       [](TLayer& l, const Variant& v) { l.customizer_->SetEditMode(static_cast<uint8_t>(v.AsInt32())); })
          .Add<TLayer>("DeleteDetail", pkBoolean, [](TLayer& l) { return l.deleteDetail_; },
                       [](TLayer& l, const Variant& v) { l.SetDeleteDetail(v.AsBool()); })
          .Add<TLayer>("UpdatesPending", pkBoolean, [](TLayer& l) { return l.GetUpdatesPending(); })
          .Add<TLayer>("CaseSensitive", pkBoolean, [](TLayer& l) { return l.caseSensitive_; },
                       [](TLayer& l, const Variant& v) { l.caseSensitive_ = v.AsBool(); })
          .Add<TLayer>("CaptionAliasField", pkString, [](TLayer& l) { return l.captionAliasField_; },
                       [](TLayer& l, const Variant& v) { l.captionAliasField_ = v.AsString(); });
  return table;
}

// --- events ---

ComPtr<IControllerDelegate> TLayer::CreateDelegateForEvent(const std::string& eventName) {
  // The index finds the event's row in LayerEvents, whose kind selects the delegate class. A name
  // outside that table is an error instead of a delegate that nothing would fire.
  const int index = LayerEventIndex(eventName);
  if (index < 0)
    throw EIllegalArgumentException(ToString(), "Событие не поддерживается: " + eventName, "CreateDelegateForEvent");
  const LayerEventInfo& event = LayerEvents()[static_cast<size_t>(index)];
  switch (event.kind) {
    case LayerDelegateKind::Plain:
      return MakeCom<TControllerDelegate>(eventName, event.logLevel);
    case LayerDelegateKind::Direct:
      return MakeCom<TDirectControllerDelegate>(eventName, event.logLevel);
    case LayerDelegateKind::Condition:
      return MakeCom<TConditionDelegate>(eventName, event.logLevel);
    case LayerDelegateKind::BoolResult:
      return MakeCom<TBoolResultControllerDelegate>(eventName, std::string(event.resultName), event.logLevel);
    case LayerDelegateKind::CanModify: {
      auto delegate = MakeCom<TCanModifyFieldDelegate>(eventName, Self(), event.logLevel, Alias());
      // Filling the member makes the delegate visible to the customizer, which holds the address
      // of this member since Initialize.
      canModifyDelegate_ = delegate;
      return delegate;
    }
    case LayerDelegateKind::Layer:
      break;
  }
  // Reached by events of kind Layer. For three of them a callback is also bound, so until such a
  // delegate exists the data has nothing to call on a cursor move, a new record or a pumped row.
  // Each callback is a single slot: setting it replaces the previous one.
  auto delegate = MakeCom<TLayerControllerDelegate>(eventName, Self(), event.logLevel, Alias());
  if (event.name == LayerEvent::CursorMoved) {
    data_->OnCursorMove = [delegate](TStaticSet&) { delegate->FireForLayer(); };
  } else if (event.name == LayerEvent::NewRecord) {
    customizerObject_->NotificationChains().newRecord = [delegate](TStaticSet&) { delegate->FireForLayer(); };
  } else if (event.name == LayerEvent::RecordPumped) {
    // The record buffer is not passed on; handlers get the dataset with the index and count of the
    // pumped record.
    data_->OnRecordPumped = [delegate](TStaticSet& data, RecBuf, int index, int count) {
      delegate->FireForRecords(data.ObjectHandle(), index, count);
    };
  }
  return delegate;
}

ComPtr<IList> TLayer::EnumConnectionPoints() {
  auto list = TEventedObject::EnumConnectionPoints();
  // Walks the same table CreateDelegateForEvent looks into, so an event added there is listed here
  // without further work.
  for (const auto& event : LayerEvents()) {
    auto point = MakeCom<TParamValues>();
    point->Set_Value("Name", event.name);
    list->Add(point);
  }
  return list;
}

// Tests for handlers before building parameters, because some of these events come with each value
// or record. The fill function runs only when somebody listens, so it must not hold work the layer
// itself needs. A memo keeps the answer of that test and must be used for one event name only.
template <class Fill>
void TLayer::FireIfHandled(std::string_view eventName, Fill fill, THandlersMemo* memo) {
  if (!(memo ? HasHandlers(eventName, *memo) : HasHandlers(eventName))) return;
  auto params = MakeCom<TParamValues>();
  fill(*params);
  FireEvent(eventName, params.Get());
}

void TLayer::FireWithLayer(std::string_view eventName) {
  FireIfHandled(eventName, [this](IParamValues& p) { p.Set_Value(kLayerParam, ComPtr<ILayer>(Self())); });
}

void TLayer::FireWithDataset(std::string_view eventName, TStaticSet& dataset, THandlersMemo* memo) {
  FireIfHandled(eventName, [&](IParamValues& p) { p.Set_Value(kDatasetParam, dataset.ObjectHandle()); }, memo);
}

// Memos are kept per action and phase: action 2 after the fact uses actionHandlers_[2][1]. An
// action outside the table gives null, and FireIfHandled then does the plain lookup.
TLayer::THandlersMemo* TLayer::ActionHandlers(int action, bool after) {
  if (action < 0 || static_cast<size_t>(action) >= actionHandlers_.size()) return nullptr;
  return &actionHandlers_[static_cast<size_t>(action)][after ? 1 : 0];
}

// Called through the customizer's validate chain. It has a memo separate from the one for changed
// values, since a memo belongs to a single event.
void TLayer::CheckFieldValue(TField& field) {
  FireIfHandled(
      LayerEvent::CheckFieldValue,
      [&](IParamValues& p) {
        p.Set_Value(kLayerParam, ComPtr<ILayer>(Self()));
        p.Set_Value("Поле", field.ObjectHandle());
      },
      &checkFieldHandlers_);
}

// Called through the change chain. The field's name is passed beside the field object, so a
// handler can choose by name alone.
void TLayer::FieldValueChanged(TField& field) {
  FireIfHandled(
      LayerEvent::FieldValueChanged,
      [&](IParamValues& p) {
        p.Set_Value(kLayerParam, ComPtr<ILayer>(Self()));
        p.Set_Value("Поле", field.ObjectHandle());
        p.Set_Value("ИмяПоля", field.FieldName());
      },
      &fieldChangedHandlers_);
}

void TLayer::DatasetBeforeAction(TStaticSet& dataset, int action) {
  const std::string_view eventName = DatasetActionEvent(action, false);
  // An action without a "before" event ends here, so the revert checks below depend on Revert
  // having a name in DatasetActionEvent.
  if (eventName.empty()) return;
  // Tested before handlers are told, so a forbidden revert throws without any of them having acted
  // on it.
  if (action == SetAction::Revert && customizer_->GetRecordRevertForbidden())
    throw EBaseException(kSender,
                         "Отмена изменения записи в настоящий момент недоступна, однако возможна отмена изменений "
                         "всего документа.",
                         "DatasetBeforeAction");
  FireWithDataset(eventName, dataset, ActionHandlers(action, false));
  // The record's painted cells go back with its values.
  if (action == SetAction::Revert && painter_)
    if (TField* id = dataset.FindField("ID"); id && !id->IsNull()) PainterOf(painter_)->RestoreRecord(id->AsInteger());
}

void TLayer::DatasetAfterAction(TStaticSet& dataset, int action) {
  // Comes before the test for an event name, so the entity manager learns of a posted record
  // whether or not the action has an event or listeners.
  if (action == SetAction::Post) ReportChangeToEntityManager();
  const std::string_view eventName = DatasetActionEvent(action, true);
  if (eventName.empty()) return;
  FireWithDataset(eventName, dataset, ActionHandlers(action, true));
  // Fired after the post handlers, so the cell properties are worked out from values those
  // handlers may still have changed.
  if (action == SetAction::Post) FireCellPropsEvent(*this, "ПослеПринятияИзменений");
}

// These two only announce. Nothing counts nesting, so a pair inside another pair fires its own
// start and end.
void TLayer::BeginUpdates() { FireWithLayer(LayerEvent::BeginChanges); }
void TLayer::EndUpdates() { FireWithLayer(LayerEvent::EndChanges); }

// --- customizing ---

void TLayer::Customize(uint8_t options) {
  // Stored before the events fire, so a handler that asks the layer for its options sees the new
  // ones.
  options_ = options;
  const auto optionParams = OptionParams(options);
  // Handlers get a clone of the parameters. Changes they make to it reach neither the options used
  // below nor the handlers of the "after" event, which get a clone of their own.
  if (HasHandlers(LayerEvent::BeforeCustomize)) FireEvent(LayerEvent::BeforeCustomize, CloneParams(optionParams.Get()).Get());
  // The level fields must be in the description before CustomizeData, which is given the options
  // and works on the layer's data from there.
  if (options & LayerOptions::ClassifierGeneralisationFields) description_->AddLevelFields();
  customizer_->CustomizeData(data_.get(), options);
  // Attached again once the data has been customized, so the painter meets the layer with its new
  // set of fields.
  if (painter_) PainterOf(painter_)->AttachLayer(this);
  if (HasHandlers(LayerEvent::AfterCustomize)) FireEvent(LayerEvent::AfterCustomize, CloneParams(optionParams.Get()).Get());
}

void TLayer::SetLayerOptions(uint8_t options) {
  // A mask with every bit set except NoLinkedFields. Options that differ only in that bit are
  // stored without customizing again; a difference in another bit goes through Customize.
  const uint8_t relevant = static_cast<uint8_t>(~LayerOptions::NoLinkedFields);
  if ((options & relevant) != (options_ & relevant)) Customize(options);
  options_ = options;
}

// --- value comparison ---

void TLayer::InstallValueComparison() {
  // The answer tells whether the layer decided the comparison. False leaves result untouched and
  // the decision to the dataset.
  data_->OnCompareValues = [this](TStaticSet&, const TField& field, RecBuf a, RecBuf b, int& result) {
    return CompareValues(field, a, b, result);
  };
}

bool TLayer::CompareValues(const TField& field, RecBuf a, RecBuf b, int& result) const {
  const FieldType type = field.DataType();
  if (type == FieldType::Float) {
    // The values are read from the column for the two given buffers, since neither has to be the
    // current record.
    const Variant x = data_->Relation().ColumnAt(field.Index()).Get(a);
    const Variant y = data_->Relation().ColumnAt(field.Index()).Get(b);
    // Decides only that two floats are equal. 1.0 and 1.000000000005 differ by 5e-12 and give 0;
    // 1.0 and 1.00000000002 differ by 2e-11 and are left to the dataset, which also orders unequal
    // values and nulls.
    if (x.IsNull() || y.IsNull() || std::fabs(x.AsDouble() - y.AsDouble()) >= kFloatTolerance) return false;
    result = 0;
    return true;
  }
  // Text is compared here only when the layer is case-sensitive, and then for the three text
  // types. In other cases the dataset's own comparison stands.
  if (!caseSensitive_ || (type != FieldType::String && type != FieldType::WideString && type != FieldType::Memo))
    return false;
  const Variant x = data_->Relation().ColumnAt(field.Index()).Get(a);
  const Variant y = data_->Relation().ColumnAt(field.Index()).Get(b);
  if (x.IsNull() || y.IsNull()) return false;
  const int order = x.AsString().compare(y.AsString());
  // std::string::compare may return any negative or positive number; the result is brought to -1,
  // 0 or 1.
  result = order < 0 ? -1 : (order > 0 ? 1 : 0);
  return true;
}

// --- data, description, context ---

ComPtr<ILayerDescription> TLayer::GetDescription() { return description_; }
ComPtr<ILayerCustomizer> TLayer::GetCustomizer() { return customizer_; }
ComPtr<ILayerDescription> TLayer::GetDetailFieldsDescription() { return detailFieldsDescription_; }

// Gives -1 without a description, the same value RunControl takes as "no such layer".
int32_t TLayer::GetLayerID() { return description_ ? description_->Get_ID() : -1; }

// Decided by the table name alone, in any letter case. Open gives such a layer an empty set to
// calculate into instead of reading stored rows.
bool TLayer::IsCalculatedLayer() { return description_ && SameText(description_->GetTableName(), "CalcData"); }

// Handlers add to a copy, so contextParams_ keeps what the layer was opened with. A new set is
// built on each call.
ComPtr<IVariables> TLayer::GetExtendedContext() {
  auto context = CoVariables::Create();
  context->Assign(contextParams_.Get());
  FireIfHandled(LayerEvent::GetExtendedContext, [&](IParamValues& p) { p.Set_Value("ПараметрыКонтекста", context); });
  return context;
}

// Spares firing the event repeatedly. The cache lasts until the next Open, so a parameter set in
// contextParams_ in between is not seen here; callers that need it use GetExtendedContext.
ComPtr<IVariables> TLayer::GetCachedExtendedContext() {
  if (!extendedContext_) extendedContext_ = GetExtendedContext();
  return extendedContext_;
}

// The text is remembered after the data has accepted it, so a filter that makes SetFilter throw
// leaves innerFilter_ as it was. An empty text turns filtering off.
void TLayer::SetInnerFilter(const std::string& filter) {
  data_->SetFilter(filter);
  innerFilter_ = filter;
  data_->SetFiltered(!filter.empty());
}

void TLayer::SetDeleteMode(bool deleteMode) {
  deleteMode_ = deleteMode;
  DropQueries(deleteQueries_);  // built for the previous mode
}

// One shared controller serves every layer: it acts on the layer that fires, so a copy of the
// connections (a layer made from another) never deletes the details of the original.
void TLayer::SetDeleteDetail(bool on) {
  static const ComPtr<IController> deleteCaption = MakeCom<TDeleteCaptionController>();
  deleteDetail_ = on;
  // Disconnected first so that repeated calls leave one connection and not several. The controller
  // is connected only if the description has details at this moment; after details are added to
  // it, this has to be called again.
  DisconnectController(LayerEvent::BeforeDelete, deleteCaption.Get());
  if (on && GetDetailsCount() > 0) ConnectController(LayerEvent::BeforeDelete, deleteCaption);
}

// Goes from the cheapest test to the dearest: the data's own changes first, the details last. A
// closed layer answers false without asking its details.
bool TLayer::GetUpdatesPending() {
  if (!data_->Active()) return false;
  if (data_->UpdatesPending()) return true;
  // A record still being typed counts once a value differs from what it held.
  if (data_->EditChangedValues()) return true;
  return details_->AnyPending();
}

// Counts the detail fields the description declares, whether or not any detail has been opened.
int32_t TLayer::GetDetailsCount() {
  if (!description_) return 0;
  return static_cast<int32_t>(OwnDetailFields(*description_->Fields()).size());
}

// The layer does not know its caption itself: a handler puts it under "Заголовок". Without
// handlers the answer is null at once.
ComPtr<ILayer> TLayer::GetCaption() {
  if (!HasHandlers(LayerEvent::GetCaptionLayer)) return nullptr;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Детализация", ComPtr<ILayer>(Self()));
  FireEvent(LayerEvent::GetCaptionLayer, params.Get());
  return params->Get_Value("Заголовок").AsInterface<ILayer>();
}

// "Справочник.Поле": the field of the handbook record the current record is linked to through
// its handbook field "Справочник".
Variant TLayer::GetFieldValue(const std::string& path) {
  // Split at the first dot, so "A.B.C" means the field "B.C" of handbook "A". When no record is
  // linked the answer is Null, whereas SetFieldValue throws in that case.
  const size_t dot = path.find('.');
  if (dot == std::string::npos) return data_->FieldByName(path).Value();
  ComPtr<ILayer> handbook = LinkedHandbook(path.substr(0, dot));
  return handbook ? handbook->GetData()->FieldByName(path.substr(dot + 1)).Value() : Variant::Null();
}

void TLayer::SetFieldValue(const std::string& path, const Variant& value) {
  const size_t dot = path.find('.');
  if (dot == std::string::npos) return data_->FieldByName(path).SetValue(value);
  const std::string name = path.substr(0, dot);
  ComPtr<ILayer> handbook = LinkedHandbook(name);
  if (!handbook)
    throw EBaseException(kSender, "Текущая запись не связана с записью справочника " + name, "SetFieldValue");
  // Finding the linked record moved the handbook's cursor, which ends any edit begun before.
  TStaticSet& rows = *handbook->GetData();
  // An edit is begun only from browsing; a handbook already in edit or insertion keeps its state.
  // The record is not posted here, so the caller has to do that for the value to be kept.
  if (rows.State() == DataSetState::Browse) rows.Edit();
  rows.FieldByName(path.substr(dot + 1)).SetValue(value);
}

ComPtr<ILayer> TLayer::LinkedHandbook(const std::string& name) {
  return MakeCom<TLayerHandbookAccessor>(ComPtr<ILayer>(Self()))->GetPropValue(name).AsInterface<ILayer>();
}

// --- entity manager ---

ComPtr<IUnknown> TLayer::GetEntityManager() { return entityManager_; }

void TLayer::SetEntityManager(IUnknown* manager) {
  // Giving the same manager again does nothing, so it is allowed even on an open layer; the checks
  // below concern a real change.
  if (SameObject(manager, entityManager_.Get())) return;
  if (data_->Active()) throw EBaseException(kSender, "Нельзя заменять EntityManager открытого слоя!", "SetEntityManager");
  if (manager && !Supports(manager, kEntityManagerIID))
    throw EBaseException(kSender, "Переданный объект не является Entity-менеджером", "SetEntityManager");
  // A manager given from outside is final. As the assignment below marks a given manager as not
  // owned, a second, different one is refused as well.
  if (entityManager_ && !ownsEntityManager_)
    throw EBaseException(kSender, "Слой создан Entity-менеджером. Нельзя переназначить ему другой менеджер.",
                         "SetEntityManager");
  // The layer already has its own manager, so asking for one by null changes nothing.
  if (!manager && ownsEntityManager_) return;
  entityManager_ = ComPtr<IUnknown>(manager);
  // Null means that from now on the layer owns its manager, and Finalize will end it.
  // reportsToEntityManager_ is not touched: a manager set this way gets no reports, unlike one
  // given at creation or through SetOwnerEntityManager.
  ownsEntityManager_ = manager == nullptr;
  customizer_->CustomizeData(data_.get(), options_);
}

// --- attributes ---

Variant TLayer::GetAttribute(const std::string& name) { return attributes_ ? attributes_->Get(name) : Variant::Null(); }

void TLayer::SetAttribute(const std::string& name, const Variant& value) {
  // Created with the first attribute; until then the readers treat a missing set as having no
  // attributes.
  if (!attributes_) attributes_ = CoVariables::Create();
  attributes_->Set(name, value);
}

bool TLayer::HasAttribute(const std::string& name) { return attributes_ && attributes_->Has(name); }

std::string TLayer::AttributeNames() {
  std::string names;
  // The set is tested in the loop condition, so a layer without attributes gives an empty string.
  // Names are joined without spaces: "a" and "b" give "a,b".
  for (int32_t i = 0; attributes_ && i < attributes_->Count(); ++i) names += (i ? "," : "") + attributes_->NameAt(i);
  return names;
}

// --- cell hints ---

bool TLayer::GetCellHint(const std::string& fieldName, const std::string& text, std::string& hint, int32_t kind,
                         ILayer* sourceLayer) {
  constexpr int32_t kLayerCell = 0;
  constexpr int32_t kHandbookCell = 3;
  // Only kinds 0 and 3 have an event. Another kind gives an empty name and the answer false.
  const std::string_view eventName =
      kind == kLayerCell ? LayerEvent::CellHint : (kind == kHandbookCell ? LayerEvent::HandbookCellHint : "");
  if (eventName.empty() || !HasHandlers(eventName)) return false;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Текст", text);
  params->Set_Value("Поле", fieldName);
  params->Set_Value(kLayerParam, ComPtr<ILayer>(Self()));
  if (kind == kHandbookCell) params->Set_Value("СлойИсточник", ComPtr<ILayer>(sourceLayer));
  FireEvent(eventName, params.Get());
  const std::string answer = params->Get_AsString("Текст");
  // The handler answers by changing the text it was given. An unchanged text means there is no
  // hint, and the caller's hint is left as it was.
  if (answer == text) return false;
  hint = answer;
  return true;
}

// --- automation ---

Variant TLayer::GetImplementator() { return MakeLayerAutomationFace(*Self(), GetProjectServer().Get()); }

Variant TLayer::GetNativeLayer() { return Variant(ComPtr<ILayer>(Self())); }

// The changes are announced also without an automation face, so that the end always has its start.
Variant TLayer::BeginExternalChanges() {
  Variant face = FindLayerAutomationFace(*Self(), GetProjectServer().Get());
  BeginUpdates();
  return face;
}

void TLayer::EndExternalChanges() { EndUpdates(); }

// --- details as owned objects ---

ComPtr<IList> TLayer::GetOwnedObjects() { return details_->RecordDetails(); }
std::string TLayer::GetOwnedObjectNames() { return details_->OpenKeys(); }

// --- operations built by the units of opening, calculating, saving and details ---

void TLayer::NotYet(const char* method) const {
  throw ENotImplemented(kSender, std::string("TLayer.") + method + ": операция пока не поддерживается", method);
}

// --- calculating ---

namespace {
// While a layer calculates, its data shows every row and repaints no bound control; afterwards
// the filter, the current record and the controls come back, also when the calculation fails.
class TCalculationFrame {
 public:
  // Position and filter state are read before anything changes. If switching the filter off
  // throws, the object is never constructed and Restore cannot be called, so the controls are
  // enabled again here. There is no destructor that restores: the user must call one of the two
  // methods below exactly once.
  explicit TCalculationFrame(TStaticSet& data) : data_(data), position_(data.GetBookmark()), filtered_(data.Filtered()) {
    data_.DisableControls();
    try {
      data_.SetFiltered(false);
    } catch (...) {
      data_.EnableControls();
      throw;
    }
  }

  void Restore() {
    try {
      // The filter comes back before the position, so that the cursor is placed among the rows as
      // they will be shown. The bookmark is tested because the calculation may have removed its
      // record; the cursor then stays where the filter left it.
      data_.SetFiltered(filtered_);
      if (data_.BookmarkValid(position_)) data_.GotoBookmark(position_);
    } catch (...) {
      data_.EnableControls();
      throw;
    }
    // Pairs with the DisableControls of the constructor. Both ways out of this method enable the
    // controls once, otherwise bound controls would stay frozen.
    data_.EnableControls();
  }

  // After a failed calculation: the calculation's error is the one reported, so an error of
  // restoring (a record a handler left in edit) is dropped.
  void RestoreAfterFailure() noexcept {
    try {
      Restore();
    } catch (...) {
    }
  }

 private:
  TStaticSet& data_;
  TBookmark position_;
  bool filtered_;
};
}  // namespace

bool TLayer::Calculate(IUnknown* controlSource, IInterfaceMap* sourceLayers, bool consistencyMode) {
  TCalculationFrame frame(*data_);
  bool controlSourceUsed = false;
  try {
    controlSourceUsed = RunCalculation(controlSource, sourceLayers, consistencyMode);
  } catch (...) {
    // Puts the data back without throwing, so the rethrow below still reports the calculation's
    // own error.
    frame.RestoreAfterFailure();
    throw;
  }
  // Outside the try, so an error of restoring after a good calculation reaches the caller.
  // calculated_ is set only after this, and keeps its former value when either step fails.
  frame.Restore();
  calculated_ = true;
  return controlSourceUsed;
}

// Handlers may veto; otherwise they describe the pipeline's steps, and the pipeline runs over
// this layer. Answers whether the control source was used.
bool TLayer::RunCalculation(IUnknown* controlSource, IInterfaceMap* sourceLayers, bool consistencyMode) {
  bool controlSourceUsed = false;
  // The same parameters go to the Calculate handlers, the pipeline and the AfterCalculate
  // handlers, so what one of them adds is seen by the next.
  auto params = MakeCom<TParamValues>();
  FireEvent(LayerEvent::Calculate, params.Get());
  // A handler that sets this parameter to true skips the description and the pipeline.
  // AfterCalculate fires all the same, and the answer is then false.
  if (!params->Get_Value("ОтключитьВычисление").AsBoolOr(false)) {
    auto description = MakeCom<TArrayList>();
    auto describe = MakeCom<TParamValues>();
    describe->Set_Value("Описание", Variant(ComPtr<IList>(description)));
    describe->Set_Value(kLayerParam, Variant(ComPtr<ILayer>(Self())));
    // Handlers append the steps to the list, so the event has to fire before the pipeline is built
    // from it.
    FireEvent(LayerEvent::DescribeCalculation, describe.Get());
    auto pipeline = MakeCom<TPipeline2>(description.Get(), ComPtr<IObject>(Self()));
    params->Set_Value("ControlSource", Variant(ComPtr<IUnknown>(controlSource)));
    params->Set_Value("SourceLayers", Variant(ComPtr<IUnknown>(sourceLayers)));
    params->Set_Value("Layer", Variant(ComPtr<ILayer>(Self())));
    params->Set_Value("ConsistAnalizeMode", consistencyMode);
    // Set beforehand so that a run in which no step touches the control source reads back false.
    params->Set_Value("ControlSourceUsed", false);
    pipeline->Execute(params.Get());
    controlSourceUsed = params->Get_Value("ControlSourceUsed").AsBoolOr(false);
  }
  FireEvent(LayerEvent::AfterCalculate, params.Get());
  return controlSourceUsed;
}

bool TLayer::CalculateWithControl(IUnknown* controlSource, bool consistencyMode) {
  // Passes an empty map of source layers, not null, unlike CalculateFromSources, which hands on
  // whatever it was given.
  return Calculate(controlSource, MakeCom<TInterfaceMap>().Get(), consistencyMode);
}

void TLayer::CalculateFromSources(IInterfaceMap* sourceLayers) { Calculate(nullptr, sourceLayers, false); }

void TLayer::CalculateSimple() { CalculateWithControl(nullptr, false); }
// When no checker can be created there is nothing to object, so the data counts as correct.
bool TLayer::CheckData() {
  auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  return !checker || checker->CheckControl(Self());
}
bool TLayer::RunControl(const std::string& controlAlias, IUnknown* form, IParamValues*, bool show) {
  auto manager = QueryAs<ILayersManager>(manager_.Get());
  auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  // An unknown alias, or a missing manager, gives -1 and the answer false without an error; so
  // does a missing checker.
  const int32_t controlID = manager ? manager->GetLayerID(controlAlias, true) : -1;
  if (controlID == -1 || !checker) return false;
  auto controlForm = QueryAs<IControlForm>(form);
  // A form is made only when the control is to be shown and the caller gave none that fits. If its
  // class cannot be made, that is an error, whereas a control that is not shown runs with a null
  // form.
  if (!controlForm && show) {
    controlForm = CreateObjectAs<IControlForm>(kControlFormName);
    if (!controlForm) throw EClassNotSupported(kControlFormName);
  }
  return checker->ControlLayer(Self(), controlID, controlForm.Get(), show, nullptr, kEditableControlTarget, nullptr);
}
bool TLayer::HasControlRules() {
  auto checker = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  return checker && checker->HasRules(GetLayerID());
}
void TLayer::RevertRecord() {
  // The record is reverted before its details. If this throws, for instance because reverting is
  // forbidden, the details keep their changes.
  data_->RevertRecord();
  details_->CancelRecordDetails();
}
void TLayer::ImportData(const std::string& code) { RunExchangeMacro("Импорт", "ImportCode", code); }
void TLayer::ExportData(const std::string& code) { RunExchangeMacro("Экспорт", "ExportCode", code); }
// The exchange of a layer's rows is written as macros of the project's scripts.
void TLayer::RunExchangeMacro(const char* macroName, const char* codeName, const std::string& code) {
  auto solver = CreateObjectAs<ILayerSolver>(kLayerSolverName);
  if (!solver) throw EClassNotSupported(kLayerSolverName);
  // The macro gets the code and alias as values but the layer's own context object, not a copy, so
  // parameters the macro sets there stay in the layer.
  ComPtr<IVariables> variables = CoVariables::Create();
  variables->Set(codeName, code);
  variables->Set("LayerAlias", Alias());
  variables->Set("LayerContext", Variant(contextParams_));
  solver->RunMacro(Self(), variables.Get(), macroName, "Ресурсы\\Макросы\\Слои\\ЭкспортИмпортДанных");
}
void TLayer::CalcEnums(TStaticSet* target) {
  // The names are written into a dataset given by the caller, so a null target is refused before
  // anything is looked up.
  if (!target) throw EBaseException(kSender, "TLayer.CalcEnums: в ss требуется TStaticSet", "CalcEnums");
  auto manager = QueryAs<ILayersManager>(manager_.Get());
  if (!manager) throw EBaseException(kSender, "TLayer.CalcEnums: нет менеджера слоёв", "CalcEnums");
  FillWithEnumNames(*data_, *description_->Fields(), manager->GetEnumStore(), *target);
}
// This and the following detail methods hand the call to details_, which keeps the opened details.
// Rules on keys, reuse and closing belong there, not here.
ComPtr<ILayer> TLayer::GetDetail(const std::string& name, bool standalone, bool byOldValues) {
  return details_->Get(name, standalone, byOldValues);
}
ComPtr<ILayer> TLayer::GetDetailForRecord(RecBuf record, const std::string& name, bool byOldValues) {
  return details_->GetForRecord(record, name, byOldValues);
}
ComPtr<ILayer> TLayer::OpenDetail(const std::string& name, bool standalone, bool byOldValues) {
  return details_->Open(name, standalone, byOldValues);
}
void TLayer::CreateDetail(const std::string& name, ILayer* detail, IVariables* context) {
  details_->FireCreated(name, detail, context);
}
void TLayer::FireCreateDetailView(ILayer* detail, IUnknown* view) { details_->FireViewCreated(detail, view); }
void TLayer::CloseDetails() { details_->Close(); }
void TLayer::CancelRecordDetails() { details_->CancelRecordDetails(); }
std::string TLayer::GetDetailsNames(uint32_t kinds) { return details_->Names(kinds); }
void TLayer::DetailLinkFieldsForListener(ILayer* detail, int64_t& recordID, ComPtr<IList>& links) {
  details_->LinkFieldsForListener(detail, recordID, links);
}
void TLayer::NoteChangedDetail(ILayer* detail) { details_->NoteChanged(detail); }
void TLayer::RekeyNewRecordDetails() { details_->RekeyNewRecord(); }
int32_t TLayer::GetReferenceFieldsCount() {
  if (!description_) return 0;
  auto fields = description_->Fields();
  int32_t count = 0;
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldType() == kTypeReference) ++count;
  // Counts the fields of type 13 among those the description declares; without a description the
  // count is 0.
  return count;
}
ComPtr<ILayer> TLayer::GetDetailByID(int64_t recordID, const std::string& name) {
  return details_->GetByID(recordID, name);
}
ComPtr<IList> TLayer::GetDetailLinkFields(const std::string& name) { return details_->LinkFields(name); }
ComPtr<IController> TLayer::GetDetailConditionController() { return details_->ConditionController(); }
bool TLayer::LocateForDetail(ILayer* detail) { return details_->LocateFor(detail); }

ComPtr<IUnknown> TLayer::NewSystemFieldsDetailsProcessor(bool cachedDetails) {
  return MakeCom<TUpdateSystemFieldsDetailsProcessor>(*this, cachedDetails, false);
}
void TLayer::DeleteDetailByID(int64_t recordID, const std::string& name) { details_->DeleteByID(recordID, name); }
ComPtr<IUnknown> TLayer::GetEntityList() {
  // Created on first request and then kept. Finalize ends it and empties the member.
  if (!entityList_) entityList_ = CreateEntityListFor(*this);
  return entityList_;
}
// A manager that several layers share (a save's cascades give one to every layer they open):
// the layer answers it as its entity manager and reports its records to it, as a layer given its
// manager at creation does. Only an engine entity manager, one that can also be refreshed, will do.
void TLayer::SetOwnerEntityManager(IUnknown* manager) {
  // Refuses a second manager of any origin, even the same one given again. SetEntityManager, in
  // contrast, accepts a repeated manager.
  if (entityManager_)
    throw EBaseException(kSender, "TLayer.SetOwnerEntityManager: в слое уже есть EntityManager", "SetOwnerEntityManager");
  // Both interfaces are required because the layer registers itself and its changes through the
  // first, and a save may refresh the manager through the second. A null manager has neither and
  // is refused here as well.
  if (!Supports(manager, ILayersEntityManager::IID) || !Supports(manager, IRefreshable::IID))
    throw EBaseException(kSender, "TLayer.SetOwnerEntityManager: неверный тип EntityManager", "SetOwnerEntityManager");
  entityManager_ = ComPtr<IUnknown>(manager);
  ownsEntityManager_ = false;
  reportsToEntityManager_ = true;
}
bool TLayer::IsLayerDataClass() {
  // The override is read by its sign: positive makes the layer one of this class, negative
  // excludes it, and 0 leaves the decision to the table name. With -1 the answer is false even for
  // a table of the class.
  if (dataClassOverride_ != 0) return dataClassOverride_ > 0;
  return description_ && IsTableOfLayerDataClass(description_->GetTableName());
}
// A fixed-line layer shows the lines its formulas insert from a source before any of them is
// stored; a generalized layer never does.
bool TLayer::IsFixedLineLayer() {
  // The tests on the description come first because they are cheap; the solver's operations are
  // asked for only when the layer can still qualify.
  if (!description_ || !IsLayerDataClass() || IsCalculatedLayer() || description_->IsGeneralized()) return false;
  auto solver = CreateObjectAs<ILayerFieldsSolver>(kLayerSolverName);
  TStaticSet* operations = solver ? solver->GetSolveOperations(Self()) : nullptr;
  return operations && InsertsLinesFromSource(*operations);
}
// The adapter holds the layer, so the data it shows lives as long as the adapter.
ComPtr<IUnknown> TLayer::GetLayerData() {
  return ComPtr<IUnknown>(GetDataSetAdapter(GetProjectServer().Get(), *data_, ComPtr<IUnknown>(Self())).As<IStaticSet>());
}
// With the filter on, a record shows only when the solve context's bookkeeping links its ID to a
// flagged control record; without bookkeeping every record shows.
void TLayer::SetControlFilter(bool on) {
  controlFilter_ = on;
  TStaticSet* control = on && solveContext_ ? solveContext_->GetControlData(false) : nullptr;
  // Without control data the filter function is removed and the data returns to the state its
  // inner filter asks for. This is also the way the filter is switched off.
  if (!control) {
    data_->SetOnFilterRecord({});
    data_->SetFiltered(!innerFilter_.empty());
    return;
  }
  // The flagged IDs are gathered once, so filtering a record is one set lookup. With control rows
  // for records 7 (flag 1) and 9 (flag 0) only the record with ID 7 shows. The set is a snapshot:
  // after the control data changes, this method has to be called again.
  std::unordered_set<int64_t> flagged;
  const TSector calcID = control->SectorByName("CalcRecordID");
  const TSector flag = control->SectorByName("ControlRecordFlag");
  for (RecBuf row : control->VisibleRecords())
    if (!calcID.IsNull(row) && !flag.IsNull(row) && flag.AsInteger(row) == 1) flagged.insert(calcID.AsInteger(row));
  const TSector id = data_->SectorByName("ID");
  // The callback owns the set by moving it in, because it runs long after this method has
  // returned.
  data_->SetOnFilterRecord([id, flagged = std::move(flagged)](TStaticSet&, RecBuf record) {
    return !id.IsNull(record) && flagged.contains(id.AsInteger(record));
  });
  data_->SetFiltered(true);
}
ComPtr<ILayerStub> TLayer::GetLayerStub() {
  // One stub is made and reused, so the entity manager gets the same object when the layer
  // registers and when it reports a change.
  if (!stub_) stub_ = MakeCom<TLayerStub>(Self());
  return stub_;
}
bool TLayer::HasChangedDetails(const std::string& path, int64_t recordID) {
  return details_->HasChanged(path, recordID);
}
ComPtr<IVariables> TLayer::SolverCache() {
  // A new set is made for each call, and it is empty when there is no solve context, for example
  // after opening with an entity manager.
  auto cache = CoVariables::Create();
  if (!solveContext_) return cache;
  auto add = [&](const std::string& prefix, IInterfaceMap& layers) {
    for (int32_t i = 0; i < layers.Count(); ++i) {
      ComPtr<ILayer> layer = QueryAs<ILayer>(layers.Value(i).Get());
      if (!layer) continue;
      const TStaticSet* rows = layer->GetData();
      const bool empty = !rows || !rows->Active() || rows->IsEmpty();
      const std::string alias = layer->GetDescription() ? layer->GetDescription()->Get_Alias() : std::string();
      // The key shows at a glance whether a source has rows. A control source with alias "Rates"
      // and no rows is listed as "{Нет данных} Control: Rates", an ordinary source with rows just
      // as "Rates".
      cache->Set((empty ? "{Нет данных} " : "") + prefix + alias, Variant(layer));
    }
  };
  add("", *solveContext_->GetSources());
  add("Control: ", *solveContext_->GetControlSources());
  return cache;
}
std::string TLayer::ReplaceConstsInText(const std::string& text) { return mv::ReplaceConstsInText(*this, text); }
ComPtr<ILayer> TLayer::GetHandbookForRecord(const std::string& fieldName, RecBuf record) {
  bool found = false;
  return FindHandbookForRecord(fieldName, record, found);
}
ComPtr<ILayer> TLayer::FindHandbookForRecord(const std::string& fieldName, RecBuf record, bool& found) {
  // Reset first so that the early returns leave a definite answer. A returned layer with found
  // still false means the field has a handbook but no record in it was located.
  found = false;
  if (!description_ || !customizer_) return nullptr;
  // A clone is searched and walked, so the position in the description's own field list is not
  // disturbed for other code.
  ComPtr<ILayerFieldsDescription> fields = description_->Fields()->CloneFields();
  if (!fields->Find(fieldName)) return nullptr;
  auto handbook = QueryAs<ILayerHandbookLookup>(customizer_->CreateLinkedField(fields->Get_FieldName()).Get());
  // A field without a handbook of its own shows the handbook of its main field (one step only).
  if (const int32_t parentID = fields->Get_LinkedField(); !handbook && parentID != 0)
    for (fields->First(); !fields->Eof(); fields->Next())
      if (fields->Get_ID() == parentID) {
        // The clone now stands on the parent field, so its name can be read directly. A parent
        // that has no handbook either ends the search.
        handbook = QueryAs<ILayerHandbookLookup>(customizer_->CreateLinkedField(fields->Get_FieldName()).Get());
        break;
      }
  if (!handbook) return nullptr;
  ComPtr<ILayer> layer = QueryAs<ILayerHandbookObject>(handbook.Get())->GetHandbookLayer();
  // Locating makes sense only with a record to start from: the layer has rows, or a new one is
  // being inserted. Otherwise the handbook layer is returned with found false.
  if (!data_->IsEmpty() || data_->State() == DataSetState::Insert) found = handbook->LocateHandbookRecordAt(record, false);
  return layer;
}
void TLayer::FilterDetailForCaption(ILayer* target, const std::string& detailFieldName) {
  details_->FilterForCaption(target, detailFieldName);
}
std::string TLayer::CreateDetailTabs() { return details_->CreateTabs(); }
// The painter is made and attached on first demand; it is kept as its ILayerPainter.
ComPtr<IUnknown> TLayer::GetPainter() {
  if (!painter_) {
    ComPtr<ILayerPainterInternal> painter = CreateObjectAs<ILayerPainterInternal>(kLayerPainterClass);
    if (!painter) throw EClassNotSupported(kLayerPainterClass);
    // Attached before it is stored, so if attaching throws, painter_ stays empty and the next
    // request starts afresh.
    painter->AttachLayer(this);
    painter_ = ComPtr<IUnknown>(QueryAs<ILayerPainter>(painter.Get()));
  }
  return painter_;
}

// painter_ is kept as a plain IUnknown, so the internal interface is asked for at each use. The
// callers in this code use the result without testing it, which requires the stored object to
// support it.
ComPtr<ILayerPainterInternal> PainterOf(const ComPtr<IUnknown>& painter) {
  return QueryAs<ILayerPainterInternal>(painter.Get());
}

void FireCellPropsEvent(ILayer& layer, const char* when) {
  // Tested first because GetPainter would create a painter just to fire an event that nobody can
  // be connected to yet.
  if (!layer.HasPainter()) return;
  ComPtr<IUnknown> painter = layer.GetPainter();
  auto evented = QueryAs<IConnectionPoints>(painter.Get());
  if (!evented) return;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
  params->Set_Value("Свойства", Variant(painter));
  params->Set_AsString("Событие", when);
  // Fired on the painter's connection points, not the layer's. The layer goes along as a
  // parameter, and "Событие" says at what moment the properties are asked for.
  evented->FireEvent(kCellPropsEvent, params.Get());
}

// Fields of type 14 or 19 with a dotted name describe the details of this layer's details: the
// second description holds them under the path before the last dot ("DetailPath") with the name
// after it, for the details opened by path to merge into their own fields.
void TLayer::BuildDetailFieldsDescription() {
  constexpr int kMaxNestedName = 512;
  // Cleared before the tests below, so an early return leaves no second description from an
  // earlier build.
  detailFieldsDescription_.Reset();
  TStaticSet& source = description_->Fields()->Data();
  TField* nameField = source.FindField("FieldName");
  TField* typeField = source.FindField("FieldType");
  if (!nameField || !typeField || !source.Active()) return;
  TStaticSet nested;
  // The new set takes the source's columns in their order and adds DetailPath at the end. The
  // copying loop below relies on this, as it pairs the columns by position.
  nested.AssignFields(source);
  nested.AddField("DetailPath", FieldType::String, kMaxNestedName);
  nested.Open();
  const TBookmark position = source.GetBookmark();
  for (source.First(); !source.Eof(); source.Next()) {
    const int64_t type = typeField->AsInteger();
    const std::string name = nameField->AsString();
    // Split at the last dot: "A.B.Sum" goes under the path "A.B" with the name "Sum". A detail
    // name without a dot belongs to this layer itself and is skipped.
    const size_t dot = name.rfind('.');
    if ((type != kTypeDetail && type != kTypeDetailByValue) || dot == std::string::npos) continue;
    nested.Append();
    for (int i = 0; i < source.FieldCount(); ++i) nested.Fields(i).SetValue(source.Fields(i).Value());
    nested.FieldByName("DetailPath").SetAsString(name.substr(0, dot));
    // Written after the copying loop, since that loop puts the full dotted name into this column.
    nested.FieldByName("FieldName").SetAsString(name.substr(dot + 1, kMaxNestedName));
    nested.Post();
  }
  // The loop ran on the description's own rows, so their position is put back for other code that
  // relies on it.
  if (source.BookmarkValid(position)) source.GotoBookmark(position);
  if (nested.RecordCount() == 0) return;
  auto detail = description_->CloneDescription();
  TStaticSet& rows = detail->Fields()->Data();
  // The clone is used for its other properties; its field rows are thrown away and rebuilt with
  // the extra column. The set has to be closed before its fields can be replaced.
  rows.Close();
  rows.ClearFields();
  rows.AssignFields(nested);
  rows.Open();
  // Pumped as unmodified, so the rows do not look like pending changes of the description.
  rows.PumpData(nested, UpdateStatus::Unmodified);
  rows.First();
  detailFieldsDescription_ = detail;
}

// --- free routines ---

// --- opening ---

namespace {

constexpr std::string_view kAddContextParams = "ДобавлениеПараметровВКонтектСлоя";
constexpr std::string_view kAfterOpen = "ПослеОткрытияДанныхСлоя";
constexpr std::string_view kLayerRestrictions = "ПолучениеОграниченийДляСлоя";
constexpr std::string_view kTaskRestrictions = "ПолучениеОграниченийДляЗадачи";
constexpr const char* kFieldList = "СписокПолейДляВыборки";
constexpr const char* kGroupClause = "$GroupClause";
constexpr int32_t kAmendmentsAspectConnected = 2;
constexpr int32_t kAmendmentsAspectFailed = 3;

// An absent parameter gives false, while one that is not a number is read as 0. Comparing with 0
// would therefore also accept unreadable values; the uses here compare with 1.
bool ParamEquals(IVariables& params, std::string_view name, int32_t value) {
  return params.Has(name) && params.Get(name).AsInt32Or(0) == value;
}

// The controller of that name, or empty when none can be made.
ComPtr<IController> OptionalController(const std::string& name) {
  // A controller that cannot be made counts as not installed, and the caller simply skips its
  // step.
  try {
    return CreateController(name);
  } catch (const std::exception&) {
    return {};
  }
}

// The description's reference ID: its ID, or the number before "@" in its stored table name.
int32_t ReferenceID(ILayerDescription* description) {
  if (!description) return -1;
  const std::string table = description->FieldByName("TableName").AsString();
  const size_t at = table.find('@');
  if (at == std::string::npos) return description->Get_ID();
  const size_t dot = table.find('.');
  const size_t from = dot != std::string::npos && dot < at ? dot + 1 : 0;
  return Variant(table.substr(from, at - from)).AsInt32Or(description->Get_ID());
}

// Whether any name of `params` ends with a field's grouping setting (".Агрегат", ".Группировать").
// Only the part from the last point is folded: no other character folds to a point, so an ending
// that folds to one of these starts there.
bool NamesFieldGrouping(IVariables& params) {
  static const std::string kAggregateEnd = FoldCase(".Агрегат"), kGroupEnd = FoldCase(".Группировать");
  for (int32_t i = 0; i < params.Count(); ++i) {
    const std::string name = params.NameAt(i);
    const size_t point = name.rfind('.');
    // A name without a point cannot be a field's setting. "$Layer.Sum.Агрегат" is cut to
    // ".Агрегат" and matches in any letter case.
    if (point == std::string::npos) continue;
    const std::string ending = FoldCase(std::string_view(name).substr(point));
    if (ending == kAggregateEnd || ending == kGroupEnd) return true;
  }
  return false;
}

// The grouping fields of a query: "$GroupBy.Fields", plus every field of role below 3 whose
// "$Layer.<field>.Группировать" is set; the aggregates asked by "$Layer.<field>.Агрегат". A
// context naming no field's setting spares looking up each field's two.
std::string GroupingFields(IVariables& params, ILayerDescription& description, ComPtr<IVariables>& aggregates) {
  // The explicit list comes first and sets the order. From " A, ,B" the names A and B are taken,
  // the blank item being dropped.
  std::vector<std::string> fields;
  if (params.Has("$GroupBy.Fields"))
    for (auto& item : SplitText(Trim(params.Get("$GroupBy.Fields").AsString()), ','))
      if (std::string name = Trim(item); !name.empty()) fields.push_back(std::move(name));
  ComPtr<ILayerFieldsDescription> descriptionFields = description.Fields();
  if (NamesFieldGrouping(params)) {
    for (descriptionFields->First(); !descriptionFields->Eof(); descriptionFields->Next()) {
      if (descriptionFields->Get_FieldRole() >= 3) continue;
      const std::string name = descriptionFields->Get_FieldName();
      const std::string aggregate = "$Layer." + name + ".Агрегат";
      if (params.Has(aggregate)) {
        // Created with the first aggregate found. When none is asked for it stays empty, and the
        // request then carries a null pointer.
        if (!aggregates) aggregates = CoVariables::Create();
        aggregates->Set(name, params.Get(aggregate));
      }
      const std::string group = "$Layer." + name + ".Группировать";
      // Compared without regard to case, so a field already named in the explicit list is not
      // grouped by twice.
      const bool listed = std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return SameText(f, name); });
      if (params.Has(group) && params.Get(group).AsInt32Or(0) != 0 && !listed) fields.push_back(name);
    }
  }
  std::string joined;
  for (const auto& field : fields) joined += (joined.empty() ? "" : ",") + field;
  return joined;
}


// Points every operand field of the condition at the table alias `alias`; with a description,
// operands that name a field of the layer read the field's column, others stay as they are.
void QualifyFields(IDocCondition& condition, const std::string& alias, ILayerFieldsDescription* fields) {
  // The operands are changed in place, inside the condition the handlers returned, so this must
  // run before the condition is turned into text.
  ComPtr<IConditionOperandFieldList> operands = condition.FieldOperands();
  for (int32_t i = 0; i < operands->Count(); ++i) {
    ComPtr<IConditionOperandField> operand = operands->Item(i);
    if (!fields) {
      operand->SetTableAlias(alias);
    } else if (fields->Find(operand->FieldName())) {
      operand->SetTableAlias(alias);
      // Find has positioned the list on the operand's field, so the column name read here belongs
      // to it. No other search may come between the two.
      operand->SetFieldText(fields->Get_DBName());
    }
  }
}

std::string ConditionSql(IDocCondition& condition, std::vector<Variant>* values) {
  // With a vector the condition is written by SqlText, which is given the vector for its values;
  // without one it is written as plain text.
  return values ? condition.SqlText(*values) : condition.Text();
}

bool IsIntegerConstant(IConditionOperand& operand) {
  // Only 32-bit and 64-bit whole numbers count. Other values are left out because whether they are
  // equal could depend on how the database compares them.
  if (operand.Kind() != okValue) return false;
  const VarType type = operand.Value().Type();
  return type == VarType::Int32 || type == VarType::Int64;
}

// Whether no row can satisfy the condition whatever the rows hold: two unequal whole numbers
// compared as equal (the restriction a detail of a header record not stored yet is given), alone
// or as a part of a conjunction.
bool HoldsForNoRow(IDocCondition& condition) {
  // 1 = 2 answers true and 1 = 1 false; a conjunction answers true as soon as one part does. Other
  // operations, a disjunction included, are not examined. False therefore means "not known", not
  // that rows exist.
  const int32_t operation = condition.Operation();
  if (operation == coAnd) {
    for (int32_t i = 0; i < condition.OperandCount(); ++i)
      if (auto part = QueryAs<IDocCondition>(condition.Operand(i).Get()); part && HoldsForNoRow(*part)) return true;
    return false;
  }
  if (operation != coEqual || condition.OperandCount() != 2) return false;
  ComPtr<IConditionOperand> left = condition.Operand(0);
  ComPtr<IConditionOperand> right = condition.Operand(1);
  return left && right && IsIntegerConstant(*left) && IsIntegerConstant(*right) &&
         left->Value().AsInt64() != right->Value().AsInt64();
}

}  // namespace

void TLayer::BuildQueryFilter(IVariables* contextParams, std::string& joinText, std::string& filterText) {
  // Without vectors for values the conditions come out as text alone, for callers that cannot pass
  // query parameters.
  BuildRestriction(contextParams, joinText, nullptr, filterText, nullptr);
}

void TLayer::BuildQueryRestriction(IVariables* contextParams, std::string& joinText, std::vector<Variant>& joinValues,
                                   std::string& filterText, std::vector<Variant>& filterValues) {
  BuildRestriction(contextParams, joinText, &joinValues, filterText, &filterValues);
}

void TLayer::BuildRestriction(IVariables* contextParams, std::string& joinText, std::vector<Variant>* joinValues,
                              std::string& filterText, std::vector<Variant>* filterValues, bool* holdsForNoRow) {
  ComPtr<IConditionConstructor> constructor = GetConditionConstructor();
  // Both events fire before either condition is changed. An empty answer means that no handler
  // restricts the layer on that side.
  ComPtr<IDocCondition> task = FireRestrictionEvent(*this, kTaskRestrictions, contextParams, true);
  ComPtr<IDocCondition> layer = FireRestrictionEvent(*this, kLayerRestrictions, contextParams, true);
  // The task condition is about the joined LayerTasks table, so its operands all get the alias
  // "lt". The layer condition is about the layer's table "ld", where names are first looked up
  // among the described fields.
  if (task) QualifyFields(*task, "lt", nullptr);
  if (layer && description_) QualifyFields(*layer, "ld", description_->Fields().Get());
  // Follows the qualifying, so that operands not found among the layer's own fields can still be
  // told apart. When there is no layer condition joinText keeps what the caller passed, whereas
  // filterText is replaced in each case.
  if (layer) MakeCom<TJoinQueryManager>()->BuildJoins(Self(), layer.Get(), joinText, joinValues);
  if (task) {
    if (description_ && description_->Fields()->Contains("TaskRef")) {
      // Rows without a task must stay visible, so the restriction becomes "task condition or
      // ld.TaskRef is null". The left join below keeps those rows for the same reason; an inner
      // join would drop them.
      ComPtr<IConditionOperandField> taskRef = constructor->CreateFieldOperand("TaskRef");
      taskRef->SetTableAlias("ld");
      ComPtr<IDocCondition> noTask = constructor->CreateCondition(coIsNull, {Variant(taskRef)});
      task = constructor->CreateCondition(coOr, {Variant(task), Variant(noTask)});
      if (UpperCase(joinText).find("LAYERTASKS") == std::string::npos)
        joinText += " left join LayerTasks lt on (ld.TaskRef = lt.ID)";
    } else {
      // Without a TaskRef field there is nothing to join LayerTasks on, so the task condition does
      // not apply to this layer.
      task.Reset();
    }
  }
  // Answered from the layer condition only, and only when nothing is joined; otherwise the
  // question is left to the query.
  if (holdsForNoRow) *holdsForNoRow = layer && joinText.empty() && HoldsForNoRow(*layer);
  // With both conditions present the task's comes first, in the text and so in the order of its
  // values. With neither, the filter is empty and the query is unrestricted.
  if (task && layer)
    filterText = ConditionSql(*constructor->CreateCondition(coAnd, {Variant(task), Variant(layer)}), filterValues);
  else if (task || layer)
    filterText = ConditionSql(task ? *task : *layer, filterValues);
  else
    filterText.clear();
}

void TLayer::ApplyVersionContext() {
  constexpr const char* kVersionContext = "$Version.Контекст";
  // Remembered because refreshing the fields may close the data, which is then opened again below.
  const bool wasActive = data_->Active();
  const bool contextGiven = contextParams_->Has(kVersionContext);
  // A layer that had a version context goes back to the user's own when it is gone.
  if ((contextGiven || versionContextSeen_) && description_) {
    ILayersManager& manager = LayersManager("ApplyVersionContext");
    // When no applied type fields are found the layer's fields do not depend on a version, and
    // refreshing them is spared.
    if (manager.FillAppliedTypeFields(*description_, GetLayerID(), nullptr) > 0) {
      manager.ApplyAppliedTypes(*description_,
                                contextGiven ? contextParams_->Get(kVersionContext).AsString() : std::string("-1"));
      // Remembers that fields were shaped by a version context, so the next opening without one
      // still comes through here and undoes it.
      versionContextSeen_ = contextGiven;
      const std::string neededFields =
          contextParams_->Has("$Solver.НеобходимыеПоля") ? contextParams_->Get("$Solver.НеобходимыеПоля").AsString() : "";
      customizer_->RefreshFields(data_.get(), options_, neededFields);
      if (wasActive && !data_->Active()) data_->Open();
    }
  }
  if (contextParams_->Has("$System.OverrideLayerDataClass"))
    dataClassOverride_ = static_cast<int16_t>(contextParams_->Get("$System.OverrideLayerDataClass").AsInt32Or(0));
}

void TLayer::RunContextControllers() {
  // Works on the layer's context after it has been assigned, so what these controllers change is
  // seen by the rest of Open. The history controller is optional: if it cannot be made the step is
  // skipped.
  if (ParamEquals(*contextParams_, "$NSI.History", 1)) {
    if (auto history = OptionalController("НСИ.История.ИнициализацияДетали")) {
      auto params = MakeCom<TParamValues>();
      params->Set_Value("Слой", GetCaption());
      params->Set_Value("Детализация", ComPtr<ILayer>(Self()));
      history->Execute(params.Get());
    }
  }
  if (ParamEquals(*contextParams_, "Поправки.ПодключитьАспект", 1)) {
    try {
      auto params = MakeCom<TParamValues>();
      params->Set_AsString("ИмяАспекта", "РеестрПоправок.ПоправкиКЗакону.АспектПримененияПоправок");
      params->Set_Value("Объект", ComPtr<ILayer>(Self()));
      CreateController("Платформа.ПодключитьАспект")->Execute(params.Get());
      // Replaces the 1 that asked for the aspect, so a context taken over from this layer does not
      // ask for it again.
      contextParams_->Set("Поправки.ПодключитьАспект", Variant(kAmendmentsAspectConnected));
    } catch (const std::exception&) {
      // A failure does not stop the opening; it is left in the context as 3, where later code can
      // see it.
      contextParams_->Set("Поправки.ПодключитьАспект", Variant(kAmendmentsAspectFailed));
    }
  }
}

void TLayer::SetLayerRefParam() {
  // Goes through ReferenceID, so a stored table name with a number before "@" gives that number
  // instead of the description's ID.
  contextParams_->Set("$Layer.LayerRef", Variant(ReferenceID(description_.Get())));
}

void TLayer::OpenWithoutStoredRows(IVariables* context, bool calculate) {
  // The flag makes ReadRowsByQuery use a condition no row meets, while the other steps of Open,
  // events and calculation included, run as usual. It is cleared on both ways out; left set, the
  // next ordinary Open would read nothing.
  readsNoStoredRows_ = true;
  try {
    Open(context, calculate);
  } catch (...) {
    readsNoStoredRows_ = false;
    throw;
  }
  readsNoStoredRows_ = false;
}

void TLayer::ReadRowsByQuery(bool& fieldListGiven) {
  TLayerOpenRequest request;
  if (readsNoStoredRows_) {
    // The condition text and the flag say the same thing twice: the text keeps a query correct if
    // one is run, the flag tells the data access beforehand that no row can come.
    request.filter = ConditionSql(*NoRowCondition(), &request.filterValues);
    request.holdsForNoRow = true;
  } else {
    BuildRestriction(contextParams_.Get(), request.joins, &request.joinValues, request.filter, &request.filterValues,
                     &request.holdsForNoRow);
  }
  // Declared here so that the set outlives the request, which is given its bare pointer.
  ComPtr<IVariables> aggregates;
  request.groupBy = GroupingFields(*contextParams_, *description_, aggregates);
  request.aggregates = aggregates.Get();
  // Reported back to Open, which then skips the calculation: with a chosen list of fields the
  // columns the formulas need may not be there.
  fieldListGiven = contextParams_->Has(kFieldList);
  if (fieldListGiven) request.fieldList = contextParams_->Get(kFieldList).AsString();
  request.grouping = ParamEquals(*contextParams_, "ГруппироватьДанные", 1);
  request.context = contextParams_.Get();
  LayersManager("Open").GetDataAccess(Self())->OpenData(description_.Get(), *data_, request);
  // A context can opt out of registering by merely holding this parameter; its value is not looked
  // at.
  if (!contextParams_->Has("$Solver.НеРегистрироватьВнешнийСлой")) RegisterWithEntityManager();
}

// Only a layer made with the system access reads a system layer whole from the manager's cache
// of them; any other layer of a system type reads its table under its restrictions.
bool TLayer::ReadSystemRows() {
  // False sends the caller to the ordinary query, so a missing cache is no error.
  if (!systemAccess_ || !IsLayerDataClass()) return false;
  ComPtr<ILayerDataAccess> access = LayersManager("Open").GetSystemDataAccess(*description_);
  if (!access) return false;
  // The empty request means no filter, joins or grouping: the rows are taken whole. Rows read this
  // way are not registered with the entity manager.
  access->OpenData(description_.Get(), *data_, {});
  return true;
}

ILayersManager& TLayer::LayersManager(const std::string& method) {
  auto manager = QueryAs<ILayersManager>(manager_.Get());
  if (!manager) throw EBaseException(kSender, "TLayer." + method + ": нет менеджера слоёв", method);
  return *manager;  // held by manager_
}

// Only a layer given its manager at creation reports: the layers a manager opens for its own
// caches are kept by those caches already.
void TLayer::RegisterWithEntityManager() {
  // A layer whose set of fields was changed is not registered. ReportChangeToEntityManager applies
  // the same test, so such a layer does not report changes either.
  if (!reportsToEntityManager_ || description_->Fields()->IsFieldsChanged()) return;
  if (auto manager = QueryAs<ILayersEntityManager>(entityManager_.Get())) manager->RegisterOpenLayer(GetLayerStub().Get());
}

void TLayer::ReportChangeToEntityManager() {
  if (!reportsToEntityManager_ || !description_ || description_->Fields()->IsFieldsChanged()) return;
  if (auto manager = QueryAs<ILayersEntityManager>(entityManager_.Get())) manager->NoteLayerChanged(GetLayerStub().Get());
}

void TLayer::RegroupRows() {
  const std::string clause = contextParams_->Has(kGroupClause) ? contextParams_->Get(kGroupClause).AsString() : "";
  if (clause.empty()) return;
  // Grouping writes into the layer's own data, so its source has to be a separate copy; the data
  // is emptied once the copy is filled. Without a clause in the context the rows stay as they are.
  TStaticSet copy;
  copy.AssignFields(*data_);
  copy.Open();
  copy.PumpData(*data_, UpdateStatus::Unmodified);
  data_->Clear();
  data_->GroupData(&copy, "insert=true;" + clause);
}

void TLayer::Open(IVariables* context, bool calculate) {
  // The cached extended context was built from the parameters that are about to be replaced.
  extendedContext_.Reset();
  // The details belong to records of the rows that are about to go, so they are closed before the
  // context or the data changes.
  CloseDetails();
  // The given context must be another object than contextParams_, which is emptied before it is
  // copied from. A null context leaves it empty and skips the context controllers.
  contextParams_->Clear();
  if (context) {
    contextParams_->Assign(context);
    RunContextControllers();
  }
  // Fired before the version context and the restrictions are worked out, since both read
  // parameters the handlers may add here.
  FireIfHandled(kAddContextParams, [this](IParamValues& p) { p.Set_Value(kLayerParam, ComPtr<IUnknown>(Self())); });
  ApplyVersionContext();
  // A negative override says the layer is not of the data class, and it then gets no reference
  // parameter.
  if (dataClassOverride_ >= 0) SetLayerRefParam();

  bool fieldListGiven = false;
  if (IsCalculatedLayer()) {
    // The query manager is taken off while the set is reopened, so that no query runs and the
    // layer starts empty, and is given back afterwards for later use.
    ComPtr<IQueryManager> queries = data_->QueryManager();
    data_->SetQueryManager({});
    data_->Reopen();
    data_->SetQueryManager(queries);
  } else {
    if (!description_) throw EBaseException(kSender, "TLayer.Open: нет описания слоя", "Open");
    if (!ReadSystemRows()) ReadRowsByQuery(fieldListGiven);
  }
  // The new rows have not been calculated; Calculate sets this again once it succeeds.
  calculated_ = false;
  // A manager of the layer's own is refreshed after the rows are read and before they are
  // calculated, so the calculation does not work with what it held for the former rows.
  if (ownsEntityManager_)
    if (auto refreshable = QueryAs<IRefreshable>(entityManager_.Get())) refreshable->Refresh();
  if (calculate && !fieldListGiven) CalculateSimple();
  // With an entity manager the solve context is not kept after opening, so SolverCache and
  // SetControlFilter find none until another is set.
  if (entityManager_) solveContext_.Reset();
  // Set again after the calculation, which worked on all rows, so that the filter applies to the
  // rows as they now are.
  SetInnerFilter(innerFilter_);
  FireIfHandled(kAfterOpen, [](IParamValues&) {});
  // Comes last, so the calculated values and the changes of the handlers above go into the groups.
  RegroupRows();
}

void TLayer::OpenEmpty() {
  // A shorter way than Open: no version context, restriction, calculation or "after open" event.
  // Handlers may still add context parameters.
  CloseDetails();
  contextParams_->Clear();
  FireIfHandled(kAddContextParams, [this](IParamValues& p) { p.Set_Value(kLayerParam, ComPtr<IUnknown>(Self())); });
  SetLayerRefParam();
  ComPtr<IQueryManager> queries = data_->QueryManager();
  // As for a calculated layer in Open, the set is reopened without its query manager and so
  // without reading rows.
  data_->SetQueryManager({});
  data_->Reopen();
  data_->SetQueryManager(queries);
  WarnOfColumnsMissingFromTable();
}

// An empty layer reads no rows that would show its table lacks described columns: where the
// table structure is checked, it is checked now. The check only warns, so its failure is logged
// and the layer stays open.
void TLayer::WarnOfColumnsMissingFromTable() {
  if (!description_) return;
  try {
    ValidateLayerFieldsAgainstTable(*description_, customizer_->GetLayerQueryManager().Get(), false);
  } catch (const std::exception& e) {
    Log::Write(LogLevel::Error, kSender, std::string("TLayer.OpenEmpty: ") + e.what());
  }
}

bool TLayer::AcceptDelayedConnection(IDelayedConnection* connection) {
  // The connection itself becomes the controller of the event for its kind, so it must support
  // IController. False tells the caller that the layer did not take it.
  auto controller = QueryAs<IController>(connection);
  if (!controller) return false;
  switch (connection->Get_Kind()) {
    case dsDetail:
      ConnectController(LayerEvent::CreateDetailCascade, controller);
      return true;
    case dsDetailView:
      ConnectController(LayerEvent::CreateDetailView, controller);
      return true;
    default:
      return false;
  }
}

void TLayer::ApplyDelayedConnection(IParamValues* eventParams, IDelayedConnection* connection) {
  if (!eventParams || !connection) return;
  const std::string name = connection->Get_DynamicObjectName();
  const std::string path = eventParams->HasValue("ПутьДетализации") ? eventParams->Get_AsString("ПутьДетализации") : "";
  // "*" accepts a detail at any path; another name must equal the path in any letter case. An
  // event without a path has an empty one and matches only "*" or an empty name.
  if (name != "*" && !SameText(path, name)) return;
  const ComPtr<IObject> owner = connection->Get_ContainerObject();
  // A missing parameter gives an empty object, so Connect may be called with a null target.
  auto objectAt = [&](const char* param) {
    return eventParams->HasValue(param) ? QueryAs<IObject>(eventParams->Get_AsItf(param).Get()) : ComPtr<IObject>();
  };
  // The two kinds differ in the last argument: a detail is connected with its container there, a
  // view with the view itself.
  if (connection->Get_Kind() == dsDetail) {
    connection->Connect(objectAt("Детализация").Get(), owner.Get(), owner.Get());
  } else if (connection->Get_Kind() == dsDetailView) {
    const ComPtr<IObject> view = objectAt("Представление");
    connection->Connect(view.Get(), owner.Get(), view.Get());
  }
}

void RegisterLayer() {
  RegisterConditionConstructor();
  RegisterLayerDefinitionLists();
}

ComPtr<IConditionConstructor> GetConditionConstructor() {
  // Throws when the class cannot be made, so callers use the result without testing it.
  auto constructor = CreateObjectAs<IConditionConstructor>(kConditionConstructorName);
  if (!constructor)
    throw EBaseException(kSender,
                         "TLayer.GetConditionConstructor: Не заригестрирован класс DocumentConditions.ConditionConstructor",
                         "GetConditionConstructor");
  return constructor;
}

ComPtr<IDocCondition> NoRowCondition() {
  // The condition 1 = 2, with both sides whole numbers, which is the very form HoldsForNoRow
  // recognizes.
  return GetConditionConstructor()->CreateCondition(coEqual, {Variant(int32_t{1}), Variant(int32_t{2})});
}

ComPtr<IVariables> CreateContextForLayer(ILayer* layer) {
  if (!layer) throw EIllegalArgumentException(kSender, "CreateContextForLayer: не задан слой", "CreateContextForLayer");
  // Takes the layer's own parameters and its connection points, so a null layer is refused before
  // either is read.
  return CreateContextForLayer(layer, layer->GetContextParams().Get(), layer->Get_ConnectionPoints().Get());
}

ComPtr<IDocCondition> FireRestrictionEvent(ILayer& layer, std::string_view eventName, IVariables* context,
                                           bool forQuery) {
  // A handler builds its condition through the event object and leaves it under "Результат". When
  // nothing is left there the answer is empty, which BuildRestriction takes as no restriction.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ОписаниеОграничений", ComPtr<IConditionEvent>(MakeCom<TConditionEvent>(
                                               ComPtr<ILayer>(&layer), ComPtr<IUnknown>(context), forQuery ? 1 : 0)));
  params->Set_Value("Контекст", ComPtr<IUnknown>(context));
  layer.Get_ConnectionPoints()->FireEvent(eventName, params.Get());
  return QueryAs<IDocCondition>(params->Get_AsItf("Результат").Get());
}

}  // namespace mv
