#pragma once
// Routines shared by the condition controllers, the parameter-passing controllers and the
// subsystems that build record conditions of their own: reading context values, the condition
// constructor, and the conditions every one of them needs (a condition widened to empty fields,
// a date range).

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/components/uConditionDelegate.h"
#include "platform/orvanta/uDocConditionsItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

// Whether `vars` holds a usable value under `name`: defined, neither Null nor Empty, and not
// blank once written as text (a value with no text form, such as an interface, is usable).
// False for an empty collection.
bool ParamHasValue(IVariables* vars, std::string_view name);

// Reads a usable value as an integer into `value` and answers true; answers false and leaves
// `value` unchanged when ParamHasValue is false. A value whose text is no integer raises
// "uLayerHelpers.GetIntParam: <name> = "<text>" . Параметр должен быть целым числом".
bool GetIntParam(IVariables* vars, std::string_view name, int32_t& value);

// The integer a text writes (blanks around it allowed); false for any other text.
bool TryTextToInteger(std::string_view text, int32_t& value);
// The integer `text` writes, the text of parameter `name`; any other text raises GetIntParam's error.
int32_t IntParamText(std::string_view name, const std::string& text);

// The process-wide condition constructor ("DocumentConditions.ConditionConstructor"), looked up
// at each call. Raises "uLayerHelpers.ConditionConstructor = nil" when none is registered.
ComPtr<IAdvancedConditionConstructor> ConditionConstructor();

// (`condition`) OR (`fieldName` IS NULL): the condition widened to the rows where the field is
// empty. `condition` must not be empty.
ComPtr<IDocCondition> ConditionOrNull(IDocCondition* condition, const std::string& fieldName);

// The range of the date texts "НачальнаяДата" and "КонечнаяДата" of the event's parameters on
// the integer date field `fieldName` (dates as yyyymmdd): "<field> between <start> and <end>",
// "<field> >= <start>" or "<field> <= <end>" by the dates given; empty when neither is.
ComPtr<IDocCondition> DateRangeCondition(const std::string& fieldName, IConditionEvent* event);

// The parameters of a restriction request: its context as a variables collection; empty when
// it carries none.
ComPtr<IVariables> EventParams(IConditionEvent* event);
// Whether the condition asked for goes into the query that opens the layer (else it filters
// rows already loaded).
bool EventForQuery(IConditionEvent* event);

}  // namespace mv
