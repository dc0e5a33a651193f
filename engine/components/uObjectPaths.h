#pragma once
// Object paths: how metadata and controllers name the objects they work on, relative to a root.
//
// A path is a sequence of steps separated by dots. A step is a name, optionally followed by an
// index in square brackets ("Кэш[КэшИнтерфейсов]"); a step written in double quotes may hold
// dots ("\"Сумма.Итого\""), and so may an index. A quoted first step runs to its last quote, so
// it may hold quotes itself, and may carry an index after its closing quote. Each step is read
// through the property accessor of the object reached so far; whether names ignore case is the
// accessor's business. Reading never raises for a missing
// object: a step that reaches nothing yields Null, and writing through it does nothing.

#include <string>
#include <string_view>

#include "platform/belmaro/uBaseObject.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

struct PathHead {
  std::string head;  // the first step, quotes removed
  std::string rest;  // everything after the dot that ends it
};
// Raises EBaseException on an unclosed quote or bracket, or text after a quoted step.
// Paths of any length are read and written in one pass without recursion.
PathHead SplitPathHead(std::string_view path);

struct PathStep {
  std::string name;
  std::string index;  // empty without brackets
};
// Raises EBaseException when a step with "[" does not end with "]".
PathStep SplitPathIndex(std::string_view head);

// The accessor through which the properties of the object in `value` are reached, or empty:
// an object factory's objects by name, the object's own accessor, or a variables collection's values.
ComPtr<IObjectPropsAccessor> AccessorOfValue(const Variant& value);

Variant GetValueByPath(const Variant& root, std::string_view path, ComPtr<IObjectPropsAccessor> accessor = {});
// Raises EBaseException, writing nothing, when the value is the very object it would be written
// into (an object holding itself is never freed).
void SetValueByPath(const Variant& root, std::string_view path, const Variant& value,
                    ComPtr<IObjectPropsAccessor> accessor = {});

// The values of a variables collection as properties.
class TComVariablesAccessor : public ComImplements<ComObjectRoot, IObjectPropsAccessor> {
 public:
  explicit TComVariablesAccessor(ComPtr<IVariables> variables) : variables_(std::move(variables)) {}
  Variant GetPropValue(const std::string& name) override { return variables_->Get(name); }
  void SetPropValue(const std::string& name, const Variant& value) override { variables_->Set(name, value); }
  bool GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) override;
  // One description per variable, in order: its name and the kind code 5.
  ComPtr<IList> EnumPropsList() override;

 private:
  ComPtr<IVariables> variables_;
};

// The objects an object factory gives, as read-only properties. The property "Объект" (any
// letter case) is the factory itself as the collection of its objects, so "Объект[<name>]" names
// an object by its whole name, dots included.
class TObjectFactoryAccessor : public ComImplements<ComObjectRoot, IObjectPropsAccessor> {
 public:
  explicit TObjectFactoryAccessor(ComPtr<IObjectFactory> factory) : factory_(std::move(factory)) {}
  Variant GetPropValue(const std::string& name) override;
  // Raises EIllegalArgumentException: objects are registered, not assigned.
  void SetPropValue(const std::string& name, const Variant& value) override;
  bool GetPropAccessor(const std::string&, ComPtr<IObjectPropsAccessor>& accessor) override;
  // The supported class names of a dynamic factory (kind code 5), else nothing.
  ComPtr<IList> EnumPropsList() override;

 private:
  ComPtr<IObjectFactory> factory_;
};

}  // namespace mv
