/*
 * Implements a panel parameter whose links to the outside run through named events: it asks for
 * its owner, its result and its initialisation by firing an event with a collection and reading
 * back what listeners wrote there. Children are kept twice, in a map by name and in a list by
 * order, and one listener object answers the owner question for them. Context and parameter set
 * are gathered by walking up the owner chain under a nesting guard. Finalize has to run to break
 * the reference cycle between owner and listener, after which the child and context methods answer
 * nil.
 */
#include "params/newer/uParamDescription.h"

#include <array>

#include "engine/components/uComValueConversion.h"
#include "engine/components/uControllerConnections.h"
#include "engine/components/uProjectUtils.h"
#include "params/newer/uConstraintParamsDefs.h"
#include "params/newer/uParamValuePropagation.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

namespace {

// The order here is the order in which connection points are listed. The two initialisation events
// are in the table for that listing only, since CreateDelegateForEvent handles them before it
// searches the table.
constexpr std::array<std::string_view, 14> kEvents = {
    "УстановитьЗначение",        "ПолучитьЗначение",
    "ДоИнициализации",           "ПослеИнициализации",
    "ВызватьСправочник",         "ПолучитьВладелца",
    "ПолучитьСостояниеЧек",      "УстановитьСостояниеЧек",
    "ПолучитьРезультат",         "СвернутьРазвернутьПараметры",
    "ДобавлениеПодчиненногоПараметра", "УдалениеПодчиненногоПараметра",
    "РаскрытьСписок",            "ПередДобавлениемПодчиненногоПараметра"};

// The owner's listener is connected under this name and GetOwner fires it, so it has to stay equal
// to the entry in kEvents.
constexpr const char* kGetOwnerEvent = "ПолучитьВладелца";

// Counts how deep the owner chain of the running walk is; a chain that loops stops here
// instead of exhausting the stack.
class TNestingGuard {
 public:
  TNestingGuard() {
    if (++depth_ > kMaxParamNesting) {
      // A constructor that throws gets no destructor call, so the count is taken back by hand.
      // With 64 guards alive the next one raises the depth to 65, restores 64 and throws.
      --depth_;
      throw EBaseException("TParamDescription", "Слишком глубокая вложенность параметров ограничений", "GetOwner");
    }
  }
  ~TNestingGuard() { --depth_; }
  TNestingGuard(const TNestingGuard&) = delete;
  TNestingGuard& operator=(const TNestingGuard&) = delete;

 private:
  // One counter per thread serves both the context walk and the parameter set walk, so a walk
  // started inside another adds to the same depth.
  static thread_local int depth_;
};
thread_local int TNestingGuard::depth_ = 0;

ComPtr<IParamValues> ParamEvent(IParamDescription* param) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", ComPtr<IUnknown>(param));
  return params;
}

Variant ItfValue(IUnknown* value) { return Variant(ComPtr<IUnknown>(value)); }

}  // namespace

// --- TParamDescription ---

TParamDescription::TParamDescription()
    : connections_(MakeCom<TArrayList>()),
      context_(CoVariables::Create()),
      childrenMap_(MakeCom<TStringKeyMap>()),
      children_(MakeCom<TArrayList>()),
      paramSet_(CoVariables::Create()) {}

TParamDescription::~TParamDescription() = default;

ComPtr<TParamDescription> TParamDescription::Create(IParamDescriptionDef* definition, IParamValues*) {
  auto param = MakeCom<TParamDescription>();
  // A missing definition is not an error here: the caller gets a bare parameter with the
  // constructor's empty connection list.
  if (!definition) return param;
  param->CopyFromDefinition(*definition);
  // Connections are made after the definition's fields are copied, so controllers attach to a
  // parameter that already has its name and value.
  param->connections_ =
      ConnectControllers(param.Get(), param.Get(), definition->GetHandlerConnections().Get(), false);
  return param;
}

ComPtr<TParamDescription> TParamDescription::CreateOfKind(const std::string& componentName) {
  auto definition = FindParamDescriptionDef(componentName);
  return definition ? Create(definition.Get(), nullptr) : nullptr;
}

// Fields are written directly, so the definition's value does not go through propagation. Level
// and position are not taken from the definition and stay 0.
void TParamDescription::CopyFromDefinition(IParamDescriptionDef& definition) {
  name_ = definition.GetName();
  caption_ = definition.GetCaption();
  valueType_ = definition.GetValueType();
  mask_ = definition.GetMask();
  active_ = definition.GetActive();
  readOnly_ = definition.GetReadOnly();
  valueList_ = definition.GetValueList();
  value_ = definition.GetValue();
  isHandbook_ = definition.GetIsHandbook();
  isList_ = definition.GetIsList();
  checkState_ = definition.GetCheckState();
}

// Items are joined without escaping: "A" and then "B" give "A,B", and an empty item afterwards
// clears the whole list. An item that contains a comma cannot be told apart from two items.
void TParamDescription::AddValueListItem(const std::string& item) {
  if (item.empty())
    valueList_.clear();
  else
    valueList_ = valueList_.empty() ? item : valueList_ + "," + item;
}

// The value is not stored here. Propagation writes it through StoreValue, because calling SetValue
// from there would start propagation again.
void TParamDescription::SetValue(const Variant& value) { PropagateParamValue(*this, value); }

// Reading has a side effect: the owner's entries are copied into this parameter's own context, and
// the stored object itself is returned, so a caller's changes to it persist.
ComPtr<IVariables> TParamDescription::GetContext() {
  if (!context_) return {};
  if (ComPtr<IParamDescription> owner = GetOwner()) {
    // The guard is taken only when an owner exists, so the depth counts steps up the chain, and it
    // stays alive during the owner's own walk.
    TNestingGuard guard;
    ComPtr<IVariables> ownerContext = owner->GetContext();
    if (ownerContext && ownerContext->Count() > 0) CopyVariables(ownerContext.Get(), context_.Get());
  }
  return context_;
}

// Created on first use and shared by the children, so that ClearChildren can disconnect each of
// them with the same pointer. It holds a strong reference to this parameter.
ComPtr<IController> TParamDescription::OwnerListener() {
  if (!ownerListener_) ownerListener_ = MakeCom<TGetOwnerParamListener>(ComPtr<IParamDescription>(this));
  return ownerListener_;
}

void TParamDescription::FireChildEvent(const char* eventName, IParamDescription* child) {
  ComPtr<IParamValues> params = ParamEvent(child);
  params->Set_Value("Владелец", ComPtr<IUnknown>(static_cast<IParamDescription*>(this)));
  FireEvent(eventName, params.Get());
}

// A name already in use gives nil and leaves the existing child alone. Unlike AttachChild, this
// fires no event about the addition.
ComPtr<IParamDescription> TParamDescription::AddChild(const std::string& name) {
  if (!childrenMap_ || childrenMap_->ContainsKey(name)) return {};
  auto child = MakeCom<TParamDescription>();
  child->SetName(name);
  child->ConnectController(kGetOwnerEvent, OwnerListener());
  childrenMap_->Put(name, ComPtr<IUnknown>(static_cast<IParamDescription*>(child.Get())));
  children_->Add(ComPtr<IUnknown>(static_cast<IParamDescription*>(child.Get())));
  return child;
}

ComPtr<IParamDescription> TParamDescription::AttachChild(IParamDescription* child) {
  if (!child || !childrenMap_) return {};
  QueryAs<IEventedObject>(child)->ConnectController(kGetOwnerEvent, OwnerListener());
  const std::string name = child->GetName();
  // Looked up before Put overwrites the key, because the former child is both the return value and
  // the reason to skip the addition event.
  ComPtr<IParamDescription> replaced = QueryAs<IParamDescription>(childrenMap_->Get(name));
  childrenMap_->Put(name, ComPtr<IUnknown>(child));
  children_->Add(ComPtr<IUnknown>(child));
  if (!replaced) FireChildEvent("ДобавлениеПодчиненногоПараметра", child);
  return replaced;
}

ComPtr<IParamDescription> TParamDescription::DetachChild(IParamDescription* child) {
  if (!child || !childrenMap_ || !childrenMap_->ContainsKey(child->GetName())) return {};
  // Fired before the removal, so listeners can still find the child under its name in the map.
  FireChildEvent("УдалениеПодчиненногоПараметра", child);
  const std::string name = child->GetName();
  ComPtr<IParamDescription> removed = QueryAs<IParamDescription>(childrenMap_->Get(name));
  childrenMap_->Remove(name);
  const int32_t index = children_->IndexOf(child);
  if (index >= 0) children_->Delete(index);
  return removed;
}

// No owner is stored in the child. The event runs synchronously and the answer is read from the
// same collection, so the owner is whatever the connected listener wrote.
ComPtr<IParamDescription> TParamDescription::GetOwner() {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ПодчиненныйПараметр", ComPtr<IUnknown>(static_cast<IParamDescription*>(this)));
  FireEvent(kGetOwnerEvent, params.Get());
  return QueryAs<IParamDescription>(params->Get_AsItf("Владелец"));
}

void TParamDescription::ClearChildren() {
  if (!childrenMap_) return;
  ComPtr<IIterator> values = childrenMap_->Values();
  // The children are copied out first, because the handlers called in the loop below may change
  // the map while it is being walked.
  std::vector<ComPtr<IParamDescription>> children;
  while (values->HasNext()) children.push_back(QueryAs<IParamDescription>(values->Next()));
  for (const ComPtr<IParamDescription>& child : children) {
    if (!child) continue;
    FireChildEvent("УдалениеПодчиненногоПараметра", child.Get());
    auto points = QueryAs<IConnectionPoints>(child);
    // Disconnecting the owner listener first keeps it from being the one that the loop over the
    // delegates removes.
    if (ownerListener_) points->DisconnectController(kGetOwnerEvent, ownerListener_.Get());
    // Whatever else still listens to the child goes with it: each delegate loses its first
    // connected controller.
    for (const ComPtr<IControllerDelegate>& delegate : points->Delegates()) {
      std::vector<DelegateListener> listeners = delegate->Listeners();
      if (!listeners.empty()) delegate->RemoveListener(listeners.front().controller.Get());
    }
    // Finalizing a child clears its own children in turn, so the whole subtree is taken down.
    child->Finalize();
  }
  // Dropping the listener releases its reference to this parameter. A child added later gets a new
  // one.
  ownerListener_.Reset();
  childrenMap_->Clear();
  children_->Clear();
}

void TParamDescription::Initialize(IUnknown*) {
  // Both events share one collection, so a value written by a listener of the first is visible to
  // listeners of the second.
  ComPtr<IParamValues> params = ParamEvent(this);
  FireEvent("ДоИнициализации", params.Get());
  FireEvent("ПослеИнициализации", params.Get());
}

ComPtr<IVariables> TParamDescription::GetResult() {
  ComPtr<IParamValues> params = ParamEvent(this);
  FireEvent("ПолучитьРезультат", params.Get());
  if (params->HasValue("Результат")) {
    ComPtr<IUnknown> answer = params->Get_AsItf("Результат");
    // A listener may answer with either kind of collection: parameter values are converted,
    // variables are returned as they are, and an object of another kind gives nil.
    if (auto values = QueryAs<IParamValues>(answer)) return ParamValuesToVariables(values.Get());
    return QueryAs<IVariables>(answer);
  }
  ComPtr<IVariables> result = CoVariables::Create();
  // Without an answer, a parameter named "X" with value 5 yields the single entry X = 5, and one
  // without a value yields an empty collection, not nil.
  if (!value_.IsNullOrEmpty()) result->Set(name_, value_);
  return result;
}

// The owner's set is fetched first and this parameter's entries are copied into it: an owner with
// A = 1 and a child with B = 2 give both. At the top of the chain a new collection is created, so
// the stored sets are not handed out.
ComPtr<IVariables> TParamDescription::GetParamSet() {
  ComPtr<IVariables> result;
  if (ComPtr<IParamDescription> owner = GetOwner()) {
    TNestingGuard guard;
    result = owner->GetParamSet();
  }
  if (paramSet_) {
    if (!result) result = CoVariables::Create();
    CopyVariables(paramSet_.Get(), result.Get());
  }
  return result;
}

void TParamDescription::SetParamSetValue(const std::string& name, const Variant& value) {
  ComPtr<IVariables> current = GetParamSet();
  // The first value wins, and names set by owners count too: if an owner has A = 1, setting A = 2
  // here changes nothing.
  if (current && current->Has(name)) return;
  if (!paramSet_) paramSet_ = CoVariables::Create();
  paramSet_->Set(name, value);
}

const PropertyTable& TParamDescription::Properties() const {
  using T = TParamDescription;
  // Built once and shared by all instances, which is why the accessors take the parameter as an
  // argument and capture nothing.
  static const PropertyTable table =
      PropertyTable(TEventedObject::Properties())
          .Add<T>("Имя", pkString, [](T& p) { return p.name_; }, [](T& p, const Variant& v) { p.name_ = v.AsString(); })
          .Add<T>("Название", pkString, [](T& p) { return p.caption_; },
                  [](T& p, const Variant& v) { p.caption_ = v.AsString(); })
          .Add<T>("ТипЗначения", pkInteger, [](T& p) { return p.valueType_; },
                  [](T& p, const Variant& v) { p.valueType_ = v.AsInt32Or(0); })
          .Add<T>("Маска", pkString, [](T& p) { return p.mask_; }, [](T& p, const Variant& v) { p.mask_ = v.AsString(); })
          .Add<T>("Уровень", pkInteger, [](T& p) { return p.level_; },
                  [](T& p, const Variant& v) { p.level_ = v.AsInt32Or(0); })
          .Add<T>("Позиция", pkInteger, [](T& p) { return p.position_; },
                  [](T& p, const Variant& v) { p.position_ = v.AsInt32Or(0); })
          .Add<T>("Значение", pkInteger, [](T& p) { return p.value_; }, [](T& p, const Variant& v) { p.SetValue(v); })
          .Add<T>("ЭтоСправочник", pkBoolean, [](T& p) { return p.isHandbook_; },
                  [](T& p, const Variant& v) { p.isHandbook_ = v.AsBoolOr(false); })
          .Add<T>("ПараметрАктивен", pkBoolean, [](T& p) { return p.active_; },
                  [](T& p, const Variant& v) { p.active_ = v.AsBoolOr(false); })
          .Add<T>("ТолькоЧтение", pkBoolean, [](T& p) { return p.readOnly_; },
                  [](T& p, const Variant& v) { p.readOnly_ = v.AsBoolOr(false); })
          .Add<T>("ЭтоСписок", pkBoolean, [](T& p) { return p.isList_; },
                  [](T& p, const Variant& v) { p.isList_ = v.AsBoolOr(false); })
          .Add<T>("СостояниеЧек", pkInteger, [](T& p) { return p.checkState_; },
                  [](T& p, const Variant& v) { p.checkState_ = v.AsInt32Or(0); })
          .Add<T>("СписокЗначений", pkString, [](T& p) { return p.valueList_; },
                  [](T& p, const Variant& v) { p.AddValueListItem(v.AsString()); })
          .Add<T>("Контекст", pkObject, [](T& p) { return ItfValue(p.GetContext().Get()); })
          .Add<T>("НаборПараметров", pkObject, [](T& p) { return ItfValue(p.GetParamSet().Get()); },
                  [](T& p, const Variant& v) {
                    const std::string text = v.AsString();
                    // Only the first "=" splits the text: "A=B=C" stores "B=C" under "A".
                    const size_t equals = text.find('=');
                    if (equals == std::string::npos)
                      p.SetParamSetValue("", Variant(text));
                    else
                      p.SetParamSetValue(text.substr(0, equals), Variant(text.substr(equals + 1)));
                  });
  return table;
}

void TParamDescription::Set_PropValue(const std::string& name, const Variant& value) {
  if (SameText(name, "СкрытьНаУРМ")) {
    // Handled ahead of the property table, which has no such entry. Only 1 has an effect, so
    // writing 0 later does not make the parameter active again.
    if (IsRemoteWorkplaceHost() && value.AsInt32Or(0) == 1) active_ = false;
    return;
  }
  TEventedObject::Set_PropValue(name, value);
}

ComPtr<IControllerDelegate> TParamDescription::CreateDelegateForEvent(const std::string& eventName) {
  if (SameText(eventName, "ДоИнициализации") || SameText(eventName, "ПослеИнициализации"))
    return MakeCom<TControllerDelegate>(eventName, 1);
  for (std::string_view event : kEvents)
    if (SameText(eventName, event)) return MakeCom<TDirectControllerDelegate>(eventName, 3);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TParamDescription::EnumConnectionPoints() {
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEvents);
}

void TParamDescription::Finalize() {
  if (Finalized()) return;
  TEventedObject::Finalize();
  if (connections_) DisconnectControllers(connections_.Get(), false);
  if (childrenMap_) {
    // Must come before the map is reset, because ClearChildren returns at once without a map and
    // the owner listener would then keep this parameter alive.
    ClearChildren();
    childrenMap_.Reset();
    children_.Reset();
  }
  context_.Reset();
  paramSet_.Reset();
}

// --- TGetOwnerParamListener ---

void TGetOwnerParamListener::Execute(IParamValues* params) {
  params->Set_Value("Владелец", ComPtr<IUnknown>(owner_.Get()));
}

ComPtr<TParamDescription> CreateParamOfKind(const std::string& componentName, const std::string& name,
                                            const std::string& caption) {
  auto param = TParamDescription::CreateOfKind(componentName);
  if (!param) return {};
  // Initialisation runs before the new name and caption are set, so its listeners still see those
  // of the definition.
  param->Initialize(nullptr);
  param->SetName(name);
  param->SetCaption(caption);
  return param;
}

}  // namespace mv
