/*
 * Keeps named values in an inner store and wraps each setter in a pair of events. The setters
 * differ only in the two lambdas they hand to Write: one reads the new value back from the event's
 * parameters in the setter's own type, the other puts it into the store with the matching call.
 * The remaining methods add the stored values and the two events to the properties and connection
 * points the base class reports.
 */
#include "refdata/uEventedParamValues.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

namespace {
constexpr const char* kNameParam = "ИмяПараметра";
constexpr const char* kOldValueParam = "СтароеЗначение";
constexpr const char* kNewValueParam = "НовоеЗначение";
constexpr const char* kValueParam = "Значение";
}  // namespace

TEventedParamValues::TEventedParamValues() : store_(MakeCom<TParamValues>()) {}

// The parameters of the first event carry the value both ways: listeners may change them, and they
// are read again after FireEvent returns. If 5 is written and a listener puts 7 there, 7 is stored
// and the second event reports 7. The template is defined here because only the setters below
// instantiate it.
template <class ReadBack, class Store>
void TEventedParamValues::Write(std::string_view name, const Variant& value, ReadBack readBack, Store store) {
  auto changing = MakeCom<TParamValues>();
  changing->Set_AsString(kNameParam, std::string(name));
  changing->Set_Value(kOldValueParam, store_->Get_Value(name));
  changing->Set_Value(kNewValueParam, value);
  FireEvent(kValueChangingEvent, changing.Get());
  // The read-back comes before the store, so a listener's value that does not convert raises here,
  // with the old value intact and the second event not fired.
  store(readBack(*changing));
  auto changed = MakeCom<TParamValues>();
  changed->Set_AsString(kNameParam, std::string(name));
  // Read from the store again, so listeners see what it really holds, not what was passed in.
  changed->Set_Value(kValueParam, store_->Get_Value(name));
  FireEvent(kValueChangedEvent, changed.Get());
}

void TEventedParamValues::Set_Value(std::string_view name, const Variant& value) {
  // The storing lambda captures the name by reference, which is enough because Write calls it
  // before returning.
  Write(name, value, [](IParamValues& e) { return e.Get_Value(kNewValueParam); },
        [&](const Variant& v) { store_->Set_Value(name, v); });
}

void TEventedParamValues::Set_AsInteger(std::string_view name, int32_t value) {
  // The value travels through the event as a Variant, but the typed read-back makes sure an
  // integer is stored, whatever type a listener left.
  Write(name, Variant(value), [](IParamValues& e) { return e.Get_AsInteger(kNewValueParam); },
        [&](int32_t v) { store_->Set_AsInteger(name, v); });
}

void TEventedParamValues::Set_AsFloat(std::string_view name, double value) {
  Write(name, Variant(value), [](IParamValues& e) { return e.Get_AsFloat(kNewValueParam); },
        [&](double v) { store_->Set_AsFloat(name, v); });
}

void TEventedParamValues::Set_AsString(std::string_view name, const std::string& value) {
  Write(name, Variant(value), [](IParamValues& e) { return e.Get_AsString(kNewValueParam); },
        [&](const std::string& v) { store_->Set_AsString(name, v); });
}

void TEventedParamValues::Set_AsBoolean(std::string_view name, bool value) {
  Write(name, Variant(value), [](IParamValues& e) { return e.Get_AsBoolean(kNewValueParam); },
        [&](bool v) { store_->Set_AsBoolean(name, v); });
}

void TEventedParamValues::Set_AsObject(std::string_view name, ComPtr<IObject> value) {
  Write(name, Variant(value), [](IParamValues& e) { return e.Get_AsObject(kNewValueParam); },
        [&](ComPtr<IObject> v) { store_->Set_AsObject(name, std::move(v)); });
}

void TEventedParamValues::Set_AsItf(std::string_view name, ComPtr<IUnknown> value) {
  Write(name, Variant(value), [](IParamValues& e) { return e.Get_AsItf(kNewValueParam); },
        [&](ComPtr<IUnknown> v) { store_->Set_AsItf(name, std::move(v)); });
}

ComPtr<IList> TEventedParamValues::EnumProps() {
  ComPtr<IList> list = TEventedObject::EnumProps();
  // The base may give no list at all, so one is made before anything is added.
  if (!list) list = MakeCom<TArrayList>();
  for (const std::string& name : store_->Names())
    list->Add(MakePropDescription(Trim(name), pkObject, store_->Get_Value(name)));
  return list;
}

ComPtr<IObject> TEventedParamValues::Clone() {
  auto copy = MakeCom<TEventedParamValues>();
  // Assign goes straight to the copy's store, so cloning fires no events.
  copy->Assign(store_.Get());
  // The cast names the base through which the IObject pointer is taken.
  return ComPtr<IObject>(static_cast<IParamValues*>(copy.Get()));
}

ComPtr<IControllerDelegate> TEventedParamValues::CreateDelegateForEvent(const std::string& eventName) {
  if (SameText(eventName, kValueChangingEvent) || SameText(eventName, kValueChangedEvent))
    return MakeCom<TDirectControllerDelegate>(eventName, 1);
  return TEventedObject::CreateDelegateForEvent(eventName);
}

ComPtr<IList> TEventedParamValues::EnumConnectionPoints() {
  // The same two names are recognised in CreateDelegateForEvent; a new event has to be added in
  // both places.
  constexpr std::string_view kOwnEvents[] = {kValueChangingEvent, kValueChangedEvent};
  ComPtr<IList> list = TEventedObject::EnumConnectionPoints();
  if (!list) list = MakeCom<TArrayList>();
  return AppendEventNames(list, kOwnEvents);
}

}  // namespace mv
