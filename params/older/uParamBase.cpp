/*
 * Holds the live state of one panel parameter and announces its changes as events. Create copies
 * the definition into fields and connects its handlers; from then on most setters store first and
 * fire second, so a listener that reads the parameter back sees the new state. The list of handler
 * connections is shared by Create, StoreAndFireUnheard and Finalize. The parameter and its model
 * refer to each other, so Finalize has to be called to let go of the model.
 */
#include "params/older/uParamBase.h"

#include <array>

#include "engine/components/uControllerConnections.h"
#include "params/older/uParamStyle.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

namespace {

// CreateDelegateForEvent and EnumConnectionPoints both read this table, and its order is the order
// in which the points are listed. The size must match the number of names: a larger one would add
// empty names at the end.
constexpr std::array<std::string_view, 21> kEvents = {
    "ДобавлениеПараметраСлой",         "ДобавлениеПараметраКлассификатор",  "ДобавлениеПараметраЦелое",
    "ДобавлениеПараметраДробное",      "ДобавлениеПараметраСтрока",         "ДобавлениеПараметраДата",
    "ДобавлениеПараметраФлаг",         "ДобавлениеПараметраПикЛистРасш",    "ДобавлениеПараметраФлагРасш",
    "ДобавлениеПараметра",             "РедактироватьПоКлику",              "УстановитьЗначение",
    "УстановитьЗначениеПараметра",     "УстановитьТипОграниченияПараметра", "УстановитьЗаголовокПараметра",
    "УстановитьСостояниеЧек",          "УстановитьПозицию",                 "ДобавлениеПараметраПеречисление",
    "ПолучитьЗначениеПараметра",       "УстановитьСписокЗначенийПараметра", "Разблокировать"};

constexpr const char* kCacheProperty = "Кэш";
constexpr const char* kCacheInternal = "Cache";
constexpr const char* kEnableProperty = "Разблокировать";
constexpr const char* kEnableInternal = "Enable";

// Each call makes a new collection, so what a listener writes into it reaches only the code that
// fired the event.
ComPtr<IParamValues> OneValue(const char* name, const Variant& value) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value(name, value);
  return params;
}

}  // namespace

TParamBase::TParamBase(IParamBaseDef* definition, IParamsConstraint* model)
    : definition_(definition), model_(model), childParams_(MakeCom<TStringKeyMap>()) {
  if (definition_) CopyFromDefinition(*definition_);
  // Covers both a missing definition and one that answers nil, so Create has a list to connect
  // from.
  if (!handlerDefs_) handlerDefs_ = MakeCom<TArrayList>();
}

ComPtr<TParamBase> TParamBase::Create(IParamBaseDef* definition, IParamsConstraint* model) {
  auto param = MakeCom<TParamBase>(definition, model);
  try {
    // If this throws, connections_ is still nil, and Finalize has no connections to drop.
    param->connections_ = ConnectControllers(param.Get(), param.Get(), param->handlerDefs_.Get(), true);
  } catch (...) {
    param->Finalize();  // it holds its model, which must not stay held by a parameter nobody has
    throw;
  }
  return param;
}

// Writes the fields directly rather than through the setters, so no event fires while the
// parameter is being built.
void TParamBase::CopyFromDefinition(IParamBaseDef& definition) {
  caption_ = definition.GetCaption();
  name_ = definition.GetName();
  value_ = definition.GetValue();
  valueType_ = definition.GetValueType();
  level_ = definition.GetLevel();
  mask_ = definition.GetMask();
  editable_ = definition.GetEditable();
  position_ = definition.GetPosition();
  enabled_ = definition.GetEnabled();
  visible_ = definition.GetVisible();
  tag_ = definition.GetTag();
  valueList_ = definition.GetValueList();
  handlerDefs_ = definition.GetHandlerDefs();
  if (ComPtr<IParamBaseStyleDef> style = definition.GetStyle()) style_ = MakeCom<TParamBaseStyle>(*style);
}

void TParamBase::SetCaption(const std::string& caption) {
  caption_ = caption;
  FireEvent("УстановитьЗаголовокПараметра", OneValue("Текст", Variant(caption)).Get());
}

// The stored value is only the starting answer: if value_ is 5 and a listener writes 7 to
// "Результат", the caller gets 7 while value_ stays 5.
Variant TParamBase::GetValue() {
  ComPtr<IParamValues> params = OneValue("Результат", value_);
  FireEvent("ПолучитьЗначениеПараметра", params.Get());
  return params->Get_Value("Результат");
}

// The value keeps its own type, but listeners get it as text: the integer 12 is stored as an
// integer and sent as "12".
void TParamBase::SetValue(const Variant& value) {
  StoreAndFireUnheard([&] { value_ = value; }, "УстановитьЗначениеПараметра",
                      OneValue("Текст", Variant(value.AsString())).Get());
}

// SetConstraintKind writes the same field without an event; use this one when the panel has to
// hear of the change.
void TParamBase::SetConstraintType(const std::string& type) {
  StoreAndFireUnheard([&] { constraintType_ = type; }, "УстановитьТипОграниченияПараметра",
                      OneValue("ТипОграничения", Variant(type)).Get());
}

void TParamBase::StoreAndFireUnheard(const std::function<void()>& store, std::string_view eventName,
                                     IParamValues* params) {
  if (!connections_) {  // finalized: nothing of its own is connected any more
    store();
    FireEvent(eventName, params);
    return;
  }
  // The copy is what gets dropped; the parameter's own list keeps every connection to rejoin.
  auto detached = MakeCom<TArrayList>();
  // Dropping connections_ itself would leave nothing to reconnect from after the event.
  detached->AddAll(connections_.Get());
  DisconnectControllers(detached.Get(), false);
  try {
    store();
    FireEvent(eventName, params);
  } catch (...) {
    ReconnectControllers(this, connections_.Get());
    throw;
  }
  ReconnectControllers(this, connections_.Get());
}

// Unlike SetValue, this leaves the parameter's own handlers connected, so they hear the change as
// well.
void TParamBase::SetPosition(int32_t position) {
  position_ = position;
  FireEvent("УстановитьПозицию", OneValue("Позиция", Variant(position)).Get());
}

void TParamBase::SetEnabled(bool enabled) {
  enabled_ = enabled;
  FireEvent("Разблокировать", OneValue("Значение", Variant(enabled)).Get());
}

void TParamBase::SetValueList(const std::string& list) {
  valueList_ = list;
  FireEvent("УстановитьСписокЗначенийПараметра", OneValue("СписокЗначений", Variant(list)).Get());
}

void TParamBase::EditButtonClick(IParamValues* params) { FireEvent("РедактироватьПоКлику", params); }

// Despite its name, "ИмяПараметра" carries the entered value here: StdSetValue reads it as text
// and StdSetCheckState as an integer. The check comes before anything is built, so a call without
// it fires no event.
ComPtr<IParamValues> TParamBase::StdEventParams(IParamValues* params, const char* method) {
  if (!params || !params->HasValue("ИмяПараметра"))
    throw EIllegalArgumentException(ClassName(), "не задано значение параметра: ИмяПараметра", method);
  return OneValue("Модель", Variant(params->Get_AsItf("Модель")));
}

// Stores nothing itself: the text "Очистить" goes out as "Текст" beside "Модель", and it is for a
// listener, such as a set-value controller, to call SetValue.
void TParamBase::StdSetValue(IParamValues* params) {
  ComPtr<IParamValues> event = StdEventParams(params, "TParamBase.StdSetValue");
  event->Set_AsString("Текст", params->Get_AsString("ИмяПараметра"));
  FireEvent("УстановитьЗначение", event.Get());
}

void TParamBase::StdSetCheckState(IParamValues* params) {
  ComPtr<IParamValues> event = StdEventParams(params, "TParamBase.StdSetCheckState");
  event->Set_AsInteger("Состояние", params->Get_AsInteger("ИмяПараметра"));
  FireEvent("УстановитьСостояниеЧек", event.Get());
}

void TParamBase::RemoveChildParams() {
  if (!childParams_) return;
  // The children are collected first because removing one through the model may reach back and
  // change the map during the walk.
  std::vector<ComPtr<IParamBase>> children;
  for (ComPtr<IIterator> values = childParams_->Values(); values->HasNext();)
    if (auto child = QueryAs<IParamBase>(values->Next())) children.push_back(child);
  for (const ComPtr<IParamBase>& child : children)
    if (model_) model_->RemoveParam(child.Get());
  childParams_->Clear();
}

ComPtr<IObjectCache> TParamBase::Cache() {
  // A finalized parameter gets no new cache, since nothing would finalize it afterwards.
  if (!cache_ && !Finalized()) cache_ = MakeCom<TObjectCache>();
  return cache_;
}

std::string TParamBase::MapPropName(const std::string& name) {
  if (SameText(name, kCacheProperty)) return kCacheInternal;
  if (SameText(name, kEnableProperty)) return kEnableInternal;
  return TEventedObject::MapPropName(name);
}

Variant TParamBase::Get_PropValue(const std::string& name) {
  const std::string internal = MapPropName(name);
  if (SameText(internal, kCacheInternal)) return Variant(ComPtr<IUnknown>(Cache()));
  if (SameText(internal, kEnableInternal)) return Variant(enabled_);
  // Passes the name as given, not the mapped one, so the parent does its own mapping.
  return TEventedObject::Get_PropValue(name);
}

void TParamBase::Set_PropValue(const std::string& name, const Variant& value) {
  // Goes through SetEnabled so that writing the property fires the same event as the setter.
  if (SameText(MapPropName(name), kEnableInternal)) return SetEnabled(value.AsBoolOr(false));
  TEventedObject::Set_PropValue(name, value);
}

ComPtr<IList> TParamBase::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  // Listing the properties creates the cache if it does not exist yet.
  list->Add(MakePropDescription(kCacheProperty, pkObject, Variant(ComPtr<IUnknown>(Cache()))));
  list->Add(MakePropDescription(kEnableProperty, pkBoolean, Variant(enabled_)));
  return list;
}

void TParamBase::Finalize() {
  if (Finalized()) return;  // a child map that reaches back here must not finalize it twice
  if (cache_) cache_->Finalize();
  cache_.Reset();
  definition_.Reset();
  model_.Reset();
  style_.Reset();
  if (childParams_) {
    std::vector<ComPtr<IObject>> children;
    for (ComPtr<IIterator> values = childParams_->Values(); values->HasNext();)
      if (auto child = QueryAs<IObject>(values->Next())) children.push_back(child);
    // The map is emptied and released before any child is finalized, so a child that calls back
    // finds no children left to walk.
    childParams_->Clear();
    childParams_.Reset();
    for (const ComPtr<IObject>& child : children) child->Finalize();
  }
  handlerDefs_.Reset();  // the definition's own list: dropped, never emptied
  if (connections_) DisconnectControllers(connections_.Get(), false);
  connections_.Reset();
  valueItems_.clear();
  // The parent goes last, after the parameter's own connections have been dropped.
  TEventedObject::Finalize();
}

// After Finalize both definition and model are nil, so a clone made then is an empty parameter
// without a model.
ComPtr<IObject> TParamBase::Clone() {
  return ComPtr<IObject>(static_cast<IParamBase*>(Create(definition_.Get(), model_.Get()).Get()));
}

ComPtr<IControllerDelegate> TParamBase::CreateDelegateForEvent(const std::string& eventName) {
  // These two names are also in kEvents, so they must be tested before the loop, which would
  // otherwise give them a direct delegate.
  if (SameText(eventName, "УстановитьЗначениеПараметра") || SameText(eventName, "УстановитьПозицию"))
    return MakeCom<TControllerDelegate>(eventName, 1);
  for (std::string_view event : kEvents)
    if (SameText(eventName, event)) return MakeCom<TDirectControllerDelegate>(eventName, 1);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TParamBase::EnumConnectionPoints() {
  return AppendEventNames(TEventedObject::EnumConnectionPoints(), kEvents);
}

}  // namespace mv
