#pragma once
// TEventedParamValues: a named-value collection (IParamValues) that is also an evented object.
// Every write fires "ИзменениеЗначения" before the value is stored ("ИмяПараметра",
// "СтароеЗначение", "НовоеЗначение"; a listener may replace "НовоеЗначение", and what it leaves
// there is stored) and "ПослеИзмененияЗначения" after it ("ИмяПараметра", "Значение" = the
// value now stored). Each write fires each event once, whichever setter makes it. Reads,
// clearing, removing and Assign pass straight to the value store and fire nothing.
//
// One instance is shared process-wide under kSharedEventedParamsName (see
// uRequestsRegistration.h): metadata and scripts keep shared values in it and react to their
// changes.
//
// Errors: when "ИзменениеЗначения" raises, nothing is stored and the second event does not fire;
// when "ПослеИзмененияЗначения" raises, the value stays stored. Values that do not convert to a
// typed getter's type raise the store's conversion error.
// Threads: the host thread only, like every evented object.

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

inline constexpr const char* kSharedEventedParamsName = "НСИ.Заявки.КоллекцияПараметровССобытиями";
inline constexpr const char* kValueChangingEvent = "ИзменениеЗначения";
inline constexpr const char* kValueChangedEvent = "ПослеИзмененияЗначения";

class TEventedParamValues : public ComImplements<TEventedObject, IParamValues> {
 public:
  TEventedParamValues();

  Variant Get_Value(std::string_view name) override { return store_->Get_Value(name); }
  const Variant* PeekValue(std::string_view name) override { return store_->PeekValue(name); }
  void Set_Value(std::string_view name, const Variant& value) override;
  int32_t Get_AsInteger(std::string_view name) override { return store_->Get_AsInteger(name); }
  void Set_AsInteger(std::string_view name, int32_t value) override;
  double Get_AsFloat(std::string_view name) override { return store_->Get_AsFloat(name); }
  void Set_AsFloat(std::string_view name, double value) override;
  std::string Get_AsString(std::string_view name) override { return store_->Get_AsString(name); }
  void Set_AsString(std::string_view name, const std::string& value) override;
  bool Get_AsBoolean(std::string_view name) override { return store_->Get_AsBoolean(name); }
  void Set_AsBoolean(std::string_view name, bool value) override;
  ComPtr<IObject> Get_AsObject(std::string_view name) override { return store_->Get_AsObject(name); }
  void Set_AsObject(std::string_view name, ComPtr<IObject> value) override;
  ComPtr<IUnknown> Get_AsItf(std::string_view name) override { return store_->Get_AsItf(name); }
  void Set_AsItf(std::string_view name, ComPtr<IUnknown> value) override;
  bool HasValue(std::string_view name) override { return store_->HasValue(name); }
  void RemoveValue(std::string_view name) override { store_->RemoveValue(name); }
  void Assign(IParamValues* source) override { store_->Assign(source); }
  std::vector<std::string> Names() override { return store_->Names(); }
  std::string GetNames() override { return store_->GetNames(); }
  void Clear() override { store_->Clear(); }
  int32_t GetCount() override { return store_->GetCount(); }

  // The values are the object's properties too: read as stored, written through the events.
  Variant Get_PropValue(const std::string& name) override { return Get_Value(name); }
  void Set_PropValue(const std::string& name, const Variant& value) override { Set_Value(name, value); }
  // The inherited properties, then one description per stored value (kind pkObject).
  ComPtr<IList> EnumProps() override;
  // A new collection holding the same values and none of this one's connections.
  ComPtr<IObject> Clone() override;

  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
  // The inherited events, then "ИзменениеЗначения" and "ПослеИзмененияЗначения".
  ComPtr<IList> EnumConnectionPoints() override;

 private:
  // The evented write of `value` under `name`: fires the first event, reads "НовоеЗначение" back
  // with `readBack`, stores it with `store`, fires the second event.
  template <class ReadBack, class Store>
  void Write(std::string_view name, const Variant& value, ReadBack readBack, Store store);

  ComPtr<IParamValues> store_;
};

}  // namespace mv
