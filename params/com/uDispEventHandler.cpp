/*
 * Carries an event from the caller's raw argument list to a subclass and brings the changed
 * arguments back. InvokeParams works on a reversed copy, lets Dispatch alter it, then returns the
 * by-reference values through ConvertToDispArgType, which either fits a value to the declared type
 * or throws. ComBoundary encloses all of this, so a throw ends as a failed result.
 */
#include "params/com/uDispEventHandler.h"

#include <cmath>
#include <limits>
#include <vector>

namespace mv {

namespace {
// Checks the range in 64 bits, then keeps the number as 32-bit when it fits. For UInt32,
// 3000000000 passes and stays 64-bit; for Int16, 70000 raises DISP_E_OVERFLOW.
Variant CheckedInteger(const Variant& value, int64_t low, int64_t high) {
  const int64_t number = value.AsInt64();
  if (number < low || number > high)
    throw EComError(DISP_E_OVERFLOW, "Значение " + value.AsString() + " не помещается в тип параметра");
  return number <= std::numeric_limits<int32_t>::max() && number >= std::numeric_limits<int32_t>::min()
             ? Variant(static_cast<int32_t>(number))
             : Variant(number);
}

// Null and empty become a null interface pointer, and an object passes unchanged; a number or a
// text is a type mismatch.
Variant CheckedInterface(const Variant& value) {
  if (value.IsNullOrEmpty() || value.IsUnknown()) return value.IsUnknown() ? value : Variant(ComPtr<IUnknown>());
  throw EComError(DISP_E_TYPEMISMATCH, "Значение " + value.AsString() + " не является объектом");
}
}  // namespace

Variant ConvertToDispArgType(const Variant& value, TDispArgType type) {
  constexpr int64_t kUInt32Max = std::numeric_limits<uint32_t>::max();
  switch (type) {
    case TDispArgType::Variant:
      return value;
    case TDispArgType::Int16:
      return CheckedInteger(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    case TDispArgType::Int32:
    case TDispArgType::Int:
      return CheckedInteger(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    case TDispArgType::UInt8:
      return CheckedInteger(value, 0, std::numeric_limits<uint8_t>::max());
    case TDispArgType::UInt16:
      return CheckedInteger(value, 0, std::numeric_limits<uint16_t>::max());
    case TDispArgType::UInt32:
    case TDispArgType::UInt:
      return CheckedInteger(value, 0, kUInt32Max);
    case TDispArgType::Single: {
      const double number = value.AsDouble();
      // Only finite numbers are checked, so infinity and NaN pass through. 1e39 is above the
      // largest float and fails before the narrowing cast.
      if (std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max())
        throw EComError(DISP_E_OVERFLOW, "Значение " + value.AsString() + " не помещается в тип параметра");
      // The round trip through float drops the digits the caller's type cannot hold, though the
      // Variant still stores a double.
      return Variant(static_cast<double>(static_cast<float>(number)));
    }
    case TDispArgType::Double:
      return Variant(value.AsDouble());
    case TDispArgType::Currency:
      return Variant::FromCurrency(value.AsCurrency());
    case TDispArgType::Date:
      return Variant::FromDate(value.AsDate());
    case TDispArgType::WideString:
      return Variant(value.AsString());
    case TDispArgType::ErrorCode:
      return Variant::FromError(value.AsError());
    case TDispArgType::Boolean:
      return Variant(value.AsBool());
    case TDispArgType::Dispatch:
    case TDispArgType::Unknown:
      return CheckedInterface(value);
  }
  return value;
}

HRESULT TDispEventHandler::QueryInterface(const GUID& iid, void** out) {
  // The event ID is known only at run time, so it is compared here before the base class is asked.
  // The reference is added by hand because the pointer is handed out raw.
  if (out && iid == eventsIID_) {
    *out = static_cast<IDispatchParams*>(this);
    static_cast<IUnknown*>(this)->AddRef();
    return S_OK;
  }
  return ComImplements::QueryInterface(iid, out);
}

HRESULT TDispEventHandler::InvokeParams(int32_t dispid, TDispParams& params) {
  if (!params.namedArgs.empty()) return DISP_E_NONAMEDARGS;
  return ComBoundary([&] {
    std::vector<Variant> args;
    args.reserve(params.args.size());
    // Dispatch receives copies, so when it fails the caller's arguments keep their old values.
    for (auto arg = params.args.rbegin(); arg != params.args.rend(); ++arg) args.push_back(arg->value);
    const HRESULT result = Dispatch(dispid, args);
    // Every result other than S_OK counts as a failure here, including positive success codes.
    if (result != S_OK) throw EComError(result, "Событие " + std::to_string(dispid) + " не обработано");
    const size_t count = args.size();
    for (size_t i = 0; i < count; ++i) {
      // Undoes the reversal: with three arguments, args[0] goes back to params.args[2]. A
      // conversion that throws leaves the arguments written before it changed.
      TDispArg& arg = params.args[count - 1 - i];
      if (arg.byRef) arg.value = ConvertToDispArgType(args[i], arg.type);
    }
  });
}

}  // namespace mv
