#pragma once
// The sinks of the host parameters the panel object (uspLayer.h) creates. A sink answers the
// events of one host parameter (uParamsCollectionItf.h): it keeps the object's value store
// current, turns what the user typed into a value the restriction reads (integers, fractional
// numbers, flags, enumerations, operation codes, classifier masks), picks the codes of classifier
// and handbook fields (uspLayerClsPick.h), opens the layer handbook for the layer parameters and
// rebuilds the field parameters when the user picks another layer.
//
// A sink holds the panel object only through its link: once the object is done, a sink still
// answers the parameter's own events (results, value checks) but stores nothing and rebuilds
// nothing. Events 2 and 5 are accepted and ignored; other IDs do nothing.

#include <string>

#include "params/com/uspLayer.h"

namespace mv {

enum class TParamEventsKind {
  Plain,
  Int,           // integer fields
  Float,         // fractional-number fields
  Flag,          // flag fields
  Enum,          // enumeration fields
  EnumPickList,  // operation parameters
  Cls,           // classifier and handbook fields
  Layer,         // the layer parameter
  LayerType,     // the layer-type parameter "СлоиТип"
};

// A new sink of `kind` for the field `fieldName` (empty for the layer parameters).
ComPtr<IUnknown> MakeParamEvents(TParamEventsKind kind, TspLayerLink link, std::string fieldName);

// A whole number of 32 bits as TryStrToInt (engine/fields/uCommonUtils.h) reads one: digits with
// an optional "-", blanks around allowed.
bool TryStrToInt32(std::string_view text, int32_t& value);
// What the integer sink keeps of a typed text: a whole number of 32 bits, or a comma list of them;
// anything else becomes empty.
std::string IntegerParamText(const std::string& text);
// What the fractional-number sink keeps: the trimmed number with the system decimal separator,
// or empty.
std::string FloatParamText(const std::string& text);
// The result of a flag: "Не ограничивать" empty, "Да" 1, any other text 0 (without regard to case).
Variant FlagParamResult(const std::string& value);

}  // namespace mv
