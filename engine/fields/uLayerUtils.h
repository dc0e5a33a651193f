#pragma once
// Small shared operations of the layer engine: tolerant conversions of values, flags from values,
// joined conditions, values copied between variables collections by a mapping, and two layer
// helpers (a layer opened without reading, rows copied in as new ones).
// (Column sums: uCalcSumms.h; quoted lists and key mappings: uCommonUtils.h.)
//
// Values. A value box (IValueBox) holding a text is read as a text; any other box by its value;
// any other object counts as true, and as no text and no number. Whole numbers (32- and 64-bit),
// doubles, currency, dates and booleans are numbers. The conversions never raise.
// Threads: the caller's. Errors: the mapping and layer helpers pass on the errors of the
// collections and datasets.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

// Null: false. Numbers: not 0. A text box: false when blank, true for "true" (any case,
// trimmed), else whether its text as an integer is above 0. Other texts: not empty.
bool VariantToBoolean(const Variant& value);
// Null: "". Numbers: their text. Texts: the text. Boxes: their value's text.
std::string VariantToText(const Variant& value);
// Null: 0. Numbers: the integer part. Texts: the text as an integer, else 0.
int32_t VariantToInteger(const Variant& value);
// -1, 0 or 1. Exactly one null: null is greater. Different types that are neither whole numbers:
// their truth values compared. Otherwise numbers, texts and booleans in their usual order,
// objects by identity.
int16_t CompareVariantValues(const Variant& a, const Variant& b);
// Null leaves `flags` alone; otherwise -1 counts as 0 and the mask bits are set when the value is
// true, else cleared.
void SetFlagFromVariant(const Variant& value, int32_t mask, int32_t& flags);
// The named value of the collection read by VariantToBoolean; false when it cannot be read.
bool GetBoolProperty(IParamValues* params, const std::string& name);
// "(left) op (right)", or the one that is not blank.
std::string JoinWithOperator(const std::string& left, const std::string& right, const std::string& op);

// Copies values from `source` to `target` by a mapping (a comma list): "*" alone copies all; in a
// list, an item "*" copies all first; Name='text' or Name="text" sets the text; Name=Other copies
// the source's Other; a bare Name copies the source's value of that name.
void AssignVariablesByMapping(IVariables* source, IVariables* target, const std::string& mapping);

// Opens a closed layer's data empty, with its fields, without reading the database.
void OpenLayerWithoutQuery(ILayer& layer);
// Brings every visible row of `source` into the layer's data as a new row to be inserted.
void CopyLayerDataAsInserted(ILayer& layer, TStaticSet& source);

}  // namespace mv
