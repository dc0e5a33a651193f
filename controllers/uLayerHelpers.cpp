/*
 * Reads context values and builds common conditions for the condition controllers. ParamHasValue
 * is the gate: the integer and date readers ask it first, so a blank value counts as not given and
 * raises no error. Conditions are made by the constructor that ConditionConstructor looks up,
 * either from operands or by parsing a text.
 */
#include "controllers/uLayerHelpers.h"

#include <charconv>
#include <optional>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

// The date text of a parameter as yyyymmdd; empty when the parameter has no usable value.
std::optional<int32_t> DateParam(IVariables* vars, std::string_view name) {
  if (!ParamHasValue(vars, name)) return std::nullopt;
  return StringToDateEx(vars->Get(name).AsString());
}

}  // namespace

bool TryTextToInteger(std::string_view text, int32_t& value) {
  const std::string trimmed = Trim(text);
  const char* begin = trimmed.data();
  // std::from_chars accepts no leading plus, so it is stepped over: "+5" reads as 5.
  if (!trimmed.empty() && trimmed.front() == '+') ++begin;
  const char* end = trimmed.data() + trimmed.size();
  int32_t read = 0;
  const auto [stop, error] = std::from_chars(begin, end, read);
  // The whole text must be used up: "12a" stops early and 2147483648 overflows, and both return
  // false with `value` untouched.
  if (trimmed.empty() || error != std::errc() || stop != end) return false;
  value = read;
  return true;
}

bool ParamHasValue(IVariables* vars, std::string_view name) {
  if (!vars || !vars->Has(name)) return false;
  const Variant value = vars->Get(name);
  if (value.IsNullOrEmpty()) return false;
  // Values without a text form (interfaces, arrays) count as given.
  if (value.IsUnknown() || value.IsArray()) return true;
  try {
    return !Trim(value.AsString()).empty();
  } catch (const std::exception&) {
    // A value that cannot be written as text is still a given value.
    return true;
  }
}

bool GetIntParam(IVariables* vars, std::string_view name, int32_t& value) {
  if (!ParamHasValue(vars, name)) return false;
  std::string text;
  try {
    text = vars->Get(name).AsString();
  } catch (const std::exception&) {
    // Stands for a value without a text form. It is no integer, so IntParamText raises the usual
    // error naming the parameter instead of the conversion's own.
    text = "?";
  }
  value = IntParamText(name, text);
  return true;
}

int32_t IntParamText(std::string_view name, const std::string& text) {
  int32_t read = 0;
  if (!TryTextToInteger(text, read))
    throw EBaseException({}, "uLayerHelpers.GetIntParam: " + std::string(name) + " = \"" + text +
                                 "\" . Параметр должен быть целым числом");
  return read;
}

ComPtr<IAdvancedConditionConstructor> ConditionConstructor() {
  auto constructor = CreateObjectAs<IAdvancedConditionConstructor>(kConditionConstructorName);
  if (!constructor) throw EBaseException({}, "uLayerHelpers.ConditionConstructor = nil");
  return constructor;
}

ComPtr<IDocCondition> ConditionOrNull(IDocCondition* condition, const std::string& fieldName) {
  // One lookup serves the operand, the null test and the OR.
  auto constructor = ConditionConstructor();
  ComPtr<IDocCondition> isNull =
      constructor->CreateCondition(coIsNull, {Variant(constructor->CreateFieldOperand(fieldName))});
  return constructor->CreateCondition(coOr, {Variant(ComPtr<IDocCondition>(condition)), Variant(isNull)});
}

ComPtr<IDocCondition> DateRangeCondition(const std::string& fieldName, IConditionEvent* event) {
  ComPtr<IVariables> params = EventParams(event);
  const std::optional<int32_t> start = DateParam(params.Get(), "НачальнаяДата");
  const std::optional<int32_t> end = DateParam(params.Get(), "КонечнаяДата");
  std::string text;
  // Both ends are included: 20240101 and 20240131 give "<field> between 20240101 and 20240131".
  if (start && end)
    text = fieldName + " between " + std::to_string(*start) + " and " + std::to_string(*end);
  else if (start)
    text = fieldName + " >= " + std::to_string(*start);
  else if (end)
    text = fieldName + " <= " + std::to_string(*end);
  else
    return {};
  return ConditionConstructor()->ParseCondition(text);
}

ComPtr<IVariables> EventParams(IConditionEvent* event) {
  return event ? QueryAs<IVariables>(event->GetContext().Get()) : ComPtr<IVariables>();
}

// Any nonzero flag means the query; without an event the answer is false.
bool EventForQuery(IConditionEvent* event) { return event && event->GetFlag() != 0; }

}  // namespace mv
