#pragma once
// Parameter collections: TAbstractParamValues supplies the typed readers and writers, Assign,
// Equals, HashCode and ToString on top of six storage operations; TParamValues stores the
// values itself, in the order names were first set. Names compare without regard to case.
// A collection refuses a value that is itself or holds it (uValueCollections.h).

#include <string>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/belmaro/uValueCollections.h"

namespace mv {

class TAbstractParamValues : public ComImplements<TBaseObject, IParamValues, IValueCollection> {
 public:
  int32_t Get_AsInteger(std::string_view name) override;
  void Set_AsInteger(std::string_view name, int32_t value) override;
  double Get_AsFloat(std::string_view name) override;
  void Set_AsFloat(std::string_view name, double value) override;
  std::string Get_AsString(std::string_view name) override;
  void Set_AsString(std::string_view name, const std::string& value) override;
  bool Get_AsBoolean(std::string_view name) override;
  void Set_AsBoolean(std::string_view name, bool value) override;
  ComPtr<IObject> Get_AsObject(std::string_view name) override;
  void Set_AsObject(std::string_view name, ComPtr<IObject> value) override;
  ComPtr<IUnknown> Get_AsItf(std::string_view name) override;
  void Set_AsItf(std::string_view name, ComPtr<IUnknown> value) override;
  void Assign(IParamValues* source) override;
  std::string GetNames() override;
  // Null: the values are read through Get_Value.
  const Variant* PeekValue(std::string_view) override { return nullptr; }

  // Same count and, for every name here, the other has it with a matching value: interfaces
  // match only the very same object, anything else matches by text.
  bool Equals(IObject* other) override;
  // Independent of the order in which the values were set.
  int32_t HashCode() override;
  // "(name=value)" for every value in order.
  std::string ToString() override;

  // The values are the collection's named properties, so object paths can start at a parameter.
  Variant Get_PropValue(const std::string& name) override { return Get_Value(name); }
  void Set_PropValue(const std::string& name, const Variant& value) override { Set_Value(name, value); }
  ComPtr<IList> EnumProps() override;

  // Every name with its value, read through Names and Get_Value.
  void VisitValues(const std::function<void(const std::string& name, const Variant& value)>& visit) override;
};

class TParamValues : public ComImplements<TAbstractParamValues> {
 public:
  TParamValues() = default;
  // Raises EIllegalArgumentException when the two arrays differ in length.
  TParamValues(const std::vector<std::string>& names, const std::vector<Variant>& values);

  Variant Get_Value(std::string_view name) override;
  // The value as it is kept.
  const Variant* PeekValue(std::string_view name) override;
  void Set_Value(std::string_view name, const Variant& value) override;
  bool HasValue(std::string_view name) override;
  void RemoveValue(std::string_view name) override;
  std::vector<std::string> Names() override;
  void Clear() override;
  int32_t GetCount() override;
  // A new collection with the same names and values (interfaces are shared, not copied).
  ComPtr<IObject> Clone() override;
  void VisitValues(const std::function<void(const std::string& name, const Variant& value)>& visit) override;

 private:
  std::vector<std::pair<std::string, Variant>>::iterator FindEntry(std::string_view name);
  std::vector<std::pair<std::string, Variant>> entries_;
};

// A new collection holding the same names and values as `source` (or an empty one).
ComPtr<IParamValues> CloneParams(IParamValues* source);

}  // namespace mv
