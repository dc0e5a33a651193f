#pragma once
// Condition texts (user settings, metadata filters, scripts) read into conditions.
//
// The syntax is that of Text() (uDocConditions.h), with what people write besides. Keywords in
// any letter case:
//   condition   term {or term}          term: factor {and factor}      factor: not factor | ( condition ) | predicate
//   predicate   operand (= | <> | != | < | <= | > | >=) operand
//               operand is [not] null
//               operand [not] in (value, ...)          also in [value, ...]; () is an empty list
//               operand [not] like operand
//               operand [not] between operand and operand
//               operand [not] starting [with] operand
//               operand [not] containing operand
//   operand     a field ("Сумма", "Счет.Код", "Имя || Код"; see uConditionWriter.h) or a value
//   value       'text' or "text" (the quote doubled inside), a number (12, -3, 12.5),
//               null, true, false
// "F = null" is "F is null" and "F <> null" is "F is not null". "x not in (...)" and the like
// are the negation of the positive test. Double quotes enclose texts, as in the dataset's
// filters, never names. Brackets and "not" nest at most kMaxConditionNesting deep. Everything
// read from the text is a value or a checked name: nothing of it reaches the written forms
// unchecked.

#include <string_view>

#include "platform/orvanta/docconditions/uDocConditions.h"

namespace mv {

// Raises EConditionSyntaxError naming the text and the character position.
ComPtr<TDocCondition> ParseConditionText(std::string_view text);

}  // namespace mv
