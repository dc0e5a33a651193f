#pragma once
// The raw form of a late-bound call, as outgoing (event) interfaces receive it: the arguments in
// reverse order (the last one first), the dispatch IDs of named arguments, and for every argument
// passed by reference the type the caller reads it back as. An event source calls each connected
// sink through IDispatchParams; a sink answers the source's event interface ID with it.
//
// Host thread; the call is a boundary call (an HRESULT, error information on failure).

#include <cstdint>
#include <vector>

#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"

namespace mv {

// A callee that takes no named arguments was given some.
constexpr HRESULT DISP_E_NONAMEDARGS = static_cast<HRESULT>(0x80020007u);

// The type a by-reference argument has at the caller.
enum class TDispArgType {
  Variant,
  Int16,
  Int32,
  Single,
  Double,
  Currency,
  Date,
  WideString,
  Dispatch,
  ErrorCode,
  Boolean,
  Unknown,
  UInt8,
  UInt16,
  UInt32,
  Int,
  UInt,
};

struct TDispArg {
  Variant value;
  bool byRef = false;
  TDispArgType type = TDispArgType::Variant;
};

struct TDispParams {
  // Last argument first.
  std::vector<TDispArg> args;
  // Dispatch IDs of the named arguments (the first args.size() of them are named).
  std::vector<int32_t> namedArgs;
};

struct IDispatchParams : virtual IUnknown {
  MV_INTERFACE("{3E0C7B52-61A4-4C9D-8F2E-5B7A1D9C4E06}", IUnknown);
  // Calls member `dispid`; a by-reference argument may come back changed (in the caller's type).
  virtual HRESULT InvokeParams(int32_t dispid, TDispParams& params) = 0;
};

}  // namespace mv
