/*
 * Keeps a panel's parameters as named entries of an object cache and fires events around their
 * arrival, removal and initialization. Building goes from the values given at creation through the
 * component structure and the component's own setup to the pipeline steps, and gathers the handler
 * connections on the way. Initialization and the result both walk the cache and take only entries
 * that are parameter descriptions. Finalizing breaks the connections and releases the cache, after
 * which the panel has no entries to give.
 */
#include "params/newer/uConstraintParams.h"

#include "engine/components/uComponentSetup.h"
#include "engine/components/uControllerConnections.h"
#include "engine/components/uNameChainGuard.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uPipeline2.h"
#include "params/newer/uConstraintParamsDefs.h"
#include "params/newer/uParamControllerProtocol.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

namespace {

// The names must match those passed to FireEvent; the list serves both the choice of delegate and
// the published connection points.
constexpr std::string_view kEvents[] = {"ДоИнициализации", "ПослеИнициализации", "ДобавлениеПараметра", "УдалениеПараметра"};
constexpr const char* kCacheName = "Кэш";

ComPtr<IParamValues> ParamEvent(const Variant& param) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", param);
  return params;
}

}  // namespace

TConstraintParams::TConstraintParams() : connections_(MakeCom<TArrayList>()), cache_(MakeCom<TObjectCache>()) {}

ComPtr<TConstraintParams> TConstraintParams::Create(IConstraintParamsDef* definition, IParamValues* creationParams) {
  auto panel = MakeCom<TConstraintParams>();
  // Without a definition the caller gets an empty panel, not nil.
  if (!definition) return panel;
  try {
    panel->Build(*definition, creationParams);
  } catch (...) {
    panel->Finalize();  // what was built may hold the panel through its connections
    throw;
  }
  return panel;
}

void TConstraintParams::Build(IConstraintParamsDef& definition, IParamValues* creationParams) {
  // A panel whose components make panels is built depth first: one that makes itself, directly
  // or through others, is refused instead of recursing without end.
  static thread_local std::vector<std::string> chain;
  // Nested Build calls on one thread share the chain, so when A makes B and B makes A again, the
  // second A meets its own name there.
  TNameChainGuard guard(chain, definition.GetName(), kMaxPanelNesting, ClassName(),
                        "Панель параметров строится из самой себя", "Слишком глубокая вложенность панелей параметров");
  // The creation values enter the cache before the components, and the filler below is told not to
  // replace existing entries, so a value from the creator takes precedence over a component of the
  // same name.
  if (creationParams) cache_->PutAll(creationParams);
  ComPtr<IList> structure = definition.GetComponentStructure();
  if (structure && structure->Size() > 0) {
    auto fill = MakeCom<TParamValues>();
    fill->Set_Value("Кэш", ComPtr<IUnknown>(cache_));
    fill->Set_Value("Описание", ComPtr<IUnknown>(structure));
    fill->Set_Value("ЗаменятьСуществующие", false);
    MakeCom<TObjectCacheFiller>()->Execute(fill.Get());
    // The filler hands back the connections it made; they are kept because Finalize has to break
    // them.
    AddConnections(QueryAs<IList>(fill->Get_AsItf("ПодключенияОбработчиков")).Get());
  }
  AddConnections(SetupComponent(this, this, definition.GetComponentDef().Get()).Get());
  ComPtr<IList> steps = definition.GetPipelineSteps();
  // The pipeline runs last and gets the panel itself as its object, so its steps find the
  // structure and the component setup in place.
  auto pipeline = MakeCom<TPipeline2>(steps.Get(), ComPtr<IObject>(static_cast<IConstraintParams*>(this)));
  pipeline->Execute(MakeCom<TParamValues>().Get());
}

void TConstraintParams::AddConnections(IList* connections) {
  // A nil list counts as having no connections.
  for (int32_t i = 0; connections && i < connections->Size(); ++i) connections_->Add(connections->Get(i));
}

void TConstraintParams::AddParam(IParamDescription* param) {
  if (!param) throw EIllegalArgumentException(ClassName(), "Не задан параметр", "AddParam");
  const std::string name = param->GetName();
  // A parameter of the same name is taken out through RemoveParam, so handlers see the removal of
  // the old one before the addition of the new one.
  if (cache_->Contains(name)) RemoveParam(name);
  const Variant entry{ComPtr<IUnknown>(param)};
  cache_->Put(name, entry, true);
  // Fired after the Put, so a handler can already find the parameter in the panel.
  FireEvent("ДобавлениеПараметра", ParamEvent(entry).Get());
}

void TConstraintParams::RemoveParam(const std::string& name) {
  if (!cache_->Contains(name)) return;
  // Fired before the entry goes, while the parameter is still in the cache and can be passed to
  // the handlers.
  FireEvent("УдалениеПараметра", ParamEvent(cache_->Get(name)).Get());
  cache_->Remove(name);
}

void TConstraintParams::Initialize(IUnknown* argument) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("КоллекцияПараметров", ComPtr<IUnknown>(static_cast<IConstraintParams*>(this)));
  // This event comes before the entries are read, so parameters that its handlers add are
  // initialized below as well.
  FireEvent("ДоИнициализации", params.Get());
  // Entries without an object (values given at creation, the Null a removal leaves) are skipped.
  ComPtr<IParamValues> entries = cache_->GetValues();
  // The list holds a reference to each parameter, so one whose Initialize removes a sibling does
  // not free it in the middle of the loop. Parameters added during the loop are not initialized by
  // it.
  std::vector<ComPtr<IParamDescription>> held;
  for (const std::string& name : entries->Names())
    if (auto param = QueryAs<IParamDescription>(entries->Get_Value(name).IfUnknown())) held.push_back(param);
  for (const ComPtr<IParamDescription>& param : held) param->Initialize(argument);
  FireEvent("ПослеИнициализации", params.Get());
}

// Each parameter contributes its own result to one new set of variables; cache entries that are no
// parameters add nothing.
ComPtr<IVariables> TConstraintParams::GetResult() {
  ComPtr<IVariables> result = CoVariables::Create();
  ComPtr<IParamValues> entries = cache_->GetValues();
  for (const std::string& name : entries->Names())
    if (auto param = QueryAs<IParamDescription>(entries->Get_Value(name).IfUnknown()))
      CopyVariables(param->GetResult().Get(), result.Get());
  return result;
}

Variant TConstraintParams::Get_PropValue(const std::string& name) {
  // After Finalize a read answers Null, while a write through Set_PropValue raises an exception.
  if (!cache_) return Variant::Null();
  // This name is reserved for the cache object itself and is compared before the entries are
  // looked up.
  if (SameText(name, kCacheName)) return Variant(ComPtr<IUnknown>(cache_));
  return QueryAs<IObjectPropsAccessor>(cache_)->GetPropValue(name);
}

void TConstraintParams::Set_PropValue(const std::string& name, const Variant& value) {
  if (!cache_) throw EBaseException(ClassName(), "Панель параметров уже освобождена", "Set_PropValue");
  cache_->Put(name, value, false);
}

bool TConstraintParams::CheckOverridingAccessor(const std::string& name, ComPtr<IObjectPropsAccessor>& accessor) {
  // Cleared first, so a false answer leaves the caller without a stale accessor.
  accessor.Reset();
  if (!cache_ || !SameText(name, kCacheName)) return false;
  accessor = QueryAs<IObjectPropsAccessor>(cache_);
  return true;
}

ComPtr<IList> TConstraintParams::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  list->Add(MakePropDescription(kCacheName, pkSubAccessor, Variant(ComPtr<IUnknown>(cache_))));
  return list;
}

ComPtr<IControllerDelegate> TConstraintParams::CreateDelegateForEvent(const std::string& eventName) {
  // The panel's own events get the direct delegate; other names are left to the base class.
  for (std::string_view event : kEvents)
    if (SameText(eventName, event)) return MakeCom<TDirectControllerDelegate>(eventName, 1);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TConstraintParams::EnumConnectionPoints() {
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEvents);
}

void TConstraintParams::Finalize() {
  // Connections are broken first, while the cache and its objects still exist, because they may
  // hold the panel. This step also runs on a repeated call, before the check that ends it.
  DisconnectControllers(connections_.Get(), false);
  if (Finalized()) return;
  TEventedObject::Finalize();
  if (cache_) cache_->Finalize();
  // The nil pointer is what the property methods test to recognise a released panel.
  cache_.Reset();
}

// --- TDelParamFromPCController ---

void TDelParamFromPCController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяПараметра", "Параметры"});
  // A name the panel does not hold is ignored by RemoveParam, without an event or an error.
  PanelArgument(params, "Параметры", ClassName())->RemoveParam(params->Get_AsString("ИмяПараметра"));
}

// --- CreateParamByComponentName ---

ComPtr<IParamDescription> CreateParamByComponentName(IConstraintParams* panel, const std::string& componentName) {
  // The name is placed between the brackets of an object path below, so a bracket inside it would
  // change how the path is read.
  if (componentName.find_first_of("[]") != std::string::npos)
    throw EIllegalArgumentException("CreateParamByComponentName",
                                    "Недопустимое имя компонента параметра: " + componentName,
                                    "CreateParamByComponentName");
  // Nil is answered before the factory is asked when there is no panel or no definition for the
  // name.
  if (!panel || !FindParamDescriptionDef(componentName)) return {};
  const Variant value = GetValueByPath(Variant(ComPtr<IUnknown>(ObjectFactory())), "Объект[" + componentName + "]");
  auto param = QueryAs<IParamDescription>(value.IfUnknown());
  if (!param) return {};
  // The parameter joins the panel under its own GetName, which need not equal the component name,
  // and replaces a namesake there.
  panel->AddParam(param.Get());
  return param;
}

}  // namespace mv
