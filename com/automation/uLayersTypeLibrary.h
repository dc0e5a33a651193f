#pragma once
// The type library "Layers": the automation contract of the library. Hosts, their scripts and
// the second library bind to it late (member name and dispatch ID) and early (the vtable order
// of the dual interfaces), so both orders below are fixed. The tables here are the one
// declaration of the contract: the dispatch of the automation objects and their vtables are
// built from them.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/com/uGuid.h"
#include "platform/com/uVariant.h"

namespace mv::layers_tlb {

constexpr GUID LIBID = GuidLiteral("{EDE44E31-0ADA-415B-BD0B-A1D50B103652}");
constexpr std::string_view Name = "Layers";
constexpr std::string_view Version = "1.0";
constexpr std::string_view HelpString = "Marvesta Library";
constexpr int32_t Locale = 0x0409;

// Parameter flags besides "input".
enum TParamFlag : uint32_t {
  kOptional = 1,
  // Passed by reference: the callee may hand a value back through it.
  kInOut = 2,
};

struct TParam {
  TParam(std::string_view name, std::string_view type, uint32_t flags = 0, std::optional<int32_t> defaultValue = {})
      : name(name), type(type), flags(flags), defaultValue(defaultValue) {}

  // Empty for the value of a property put, which has no name in the library.
  std::string_view name;
  // The type as the library names it: "BSTR", "long", "VARIANT_BOOL", "IDispatch", an interface
  // or an enumeration of the library ("ILayer"), or of a referenced library ("IParam").
  std::string_view type;
  uint32_t flags;
  std::optional<int32_t> defaultValue;

  bool IsOptional() const { return (flags & kOptional) || defaultValue.has_value(); }
};

enum class TMemberKind { Method, PropertyGet, PropertyPut };

struct TMember {
  std::string_view name;
  TMemberKind kind;
  int32_t dispid;
  std::vector<TParam> params;
  // The type of the final out-and-return-value parameter; empty when there is none.
  std::string_view result;
};

struct TInterface {
  std::string_view name;
  GUID iid;
  std::string_view helpString;
  // "IDispatch", or the library interface this one extends.
  std::string_view base;
  // In vtable order.
  std::vector<TMember> members;
};

struct TEnumValue {
  std::string_view name;
  int32_t value;
};

struct TEnumeration {
  std::string_view name;
  GUID id;
  std::vector<TEnumValue> values;
};

struct TCoClass {
  std::string_view name;
  GUID clsid;
  std::string_view defaultInterface;
  std::string_view helpString;
};

// The type-information entries in the order of the library.
std::span<const std::string_view> EntryOrder();
const std::vector<TInterface>& Interfaces();
const std::vector<TEnumeration>& Enumerations();
const std::vector<TCoClass>& CoClasses();

// The co-class with `clsid`, or null.
const TCoClass* FindCoClass(const GUID& clsid);
// The interface of the library named `name` (exact name), or null.
const TInterface* FindInterface(std::string_view name);
// The vtable slot of member `index` of `itf`: after IUnknown and IDispatch (7 slots) and the
// members of the interfaces it extends.
int VtableSlot(const TInterface& itf, size_t index);
// What the implementation receives for an omitted argument: the declared default (a boolean for
// VARIANT_BOOL parameters), else the missing-parameter variant.
Variant OmittedArgument(const TParam& param);

}  // namespace mv::layers_tlb
