/*
 * Turns the variables of a condition event into condition trees for document layers. Each
 * GetCondition reads its parameters, builds comparisons through the small helpers, and returns an
 * empty pointer when no restriction is asked for. Partial conditions may be empty too, so they are
 * joined only after a check that both exist.
 */
#include "controllers/uDocumentStateConditions.h"

#include "controllers/uLayerHelpers.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

ComPtr<IDocCondition> Operation(int32_t operation, const std::string& field) {
  auto constructor = ConditionConstructor();
  return constructor->CreateCondition(operation, {Variant(constructor->CreateFieldOperand(field))});
}

ComPtr<IDocCondition> Compare(int32_t operation, const std::string& field, const Variant& value) {
  auto constructor = ConditionConstructor();
  return constructor->CreateCondition(
      operation, {Variant(constructor->CreateFieldOperand(field)), Variant(constructor->CreateValueOperand(value))});
}

ComPtr<IDocCondition> Both(int32_t operation, const ComPtr<IDocCondition>& left, const ComPtr<IDocCondition>& right) {
  return ConditionConstructor()->CreateCondition(operation, {Variant(left), Variant(right)});
}

// A selector from 1 to 4 decides alone, and "Задачи.ВыбиратьОтклоненные" is then not read. Another
// number, such as 0 or 7, falls through to that parameter just as an absent selector does.
ComPtr<IDocCondition> StatePart(IVariables* params) {
  int32_t selector = 0;
  if (GetIntParam(params, "$Layer.Сотояние", selector)) {
    switch (selector) {
      case 1: return Operation(coIsNotNull, "AcceptDate");
      case 2: return Operation(coIsNull, "RejectDate");
      case 3: return Both(coAnd, Operation(coIsNull, "RejectDate"), Operation(coIsNull, "AcceptDate"));
      case 4: return Operation(coIsNotNull, "RejectDate");
      default: break;
    }
  }
  // Starts at 1 so that only an explicit 0 hides the rejected rows.
  int32_t rejected = 1;
  if (GetIntParam(params, "Задачи.ВыбиратьОтклоненные", rejected) && rejected == 0)
    return Operation(coIsNull, "RejectDate");
  return {};
}

ComPtr<IDocCondition> DatePart(IVariables* params, IConditionEvent* event) {
  int32_t kind = 0;
  if (!GetIntParam(params, "ТипДатыУнивер", kind)) return DateRangeCondition("AcceptDate", event);
  if (kind == -4) return DateRangeCondition("RejectDate", event);
  if (kind == 4) return DateRangeCondition("AcceptDate", event);
  return {};
}

}  // namespace

ComPtr<IDocCondition> TStateConditionController::GetCondition(IConditionEvent* event) {
  ComPtr<IVariables> params = EventParams(event);
  ComPtr<IDocCondition> state = StatePart(params.Get());
  ComPtr<IDocCondition> date = DatePart(params.Get(), event);
  // With selector 3 and a date range D the final answer is: DocStateRef is null or (D and
  // (RejectDate is null and AcceptDate is null)). If one part is empty, the other stands alone.
  ComPtr<IDocCondition> result = date && state ? Both(coAnd, date, state) : date ? date : state;
  // Must come before the OR below, which needs a real right side.
  if (!result) return {};
  return Both(coOr, Operation(coIsNull, "DocStateRef"), result);
}

ComPtr<IDocCondition> TStatesGetTaskCondition::GetCondition(IConditionEvent* event) {
  ComPtr<IVariables> params = EventParams(event);
  if (!ParamHasValue(params.Get(), "КодыСостояний")) return {};
  ComPtr<IDocCondition> result;
  for (const std::string& item : SplitText(params->Get("КодыСостояний").AsString(), ',')) {
    int32_t code = 0;
    if (!TryTextToInteger(item, code)) continue;  // not a state code
    ComPtr<IDocCondition> condition = Compare(coEqual, "DOCSTATEREF", Variant(code));
    // Grows to the left: "1,x,3" gives (DOCSTATEREF = 1 or DOCSTATEREF = 3). If no item is an
    // integer, the result stays empty and nothing is restricted.
    result = result ? Both(coOr, result, condition) : condition;
  }
  return result;
}

ComPtr<IDocCondition> TDateOpenConditionController::GetCondition(IConditionEvent* event) {
  ComPtr<IVariables> params = EventParams(event);
  // The event is tested before the selector is parsed, so a non-integer selector raises its error
  // for query events only.
  if (!ParamHasValue(params.Get(), "$Layer.ВыбратьНезакрытые") || !EventForQuery(event)) return {};
  int32_t selector = 0;
  if (!GetIntParam(params.Get(), "$Layer.ВыбратьНезакрытые", selector) || selector != 1) return {};
  const Variant today(DateEx(Today()));
  // On 20250310 a document with DateOpen 20250310 is already open, since the bound is inclusive,
  // while one with DateClose 20250310 no longer counts, since that comparison is strict.
  ComPtr<IDocCondition> opened = ConditionOrNull(Compare(coLessOrEqual, "DateOpen", today).Get(), "DateOpen");
  ComPtr<IDocCondition> notClosed = ConditionOrNull(Compare(coGreater, "DateClose", today).Get(), "DateClose");
  return Both(coAnd, opened, notClosed);
}

}  // namespace mv
