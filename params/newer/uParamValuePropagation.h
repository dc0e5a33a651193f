#pragma once
// Spreading a parameter's new value to its siblings that describe handbook fields of the same
// record. The parameter's context holds, under "Layer", a scratch layer over the fields the
// parameters stand for; the values the user picked are appended to it as records, the layer's
// handbook handler fills each record's handbook fields, and every sibling named after one of
// those fields (prefix + handbook field name) receives the distinct values found in the layer,
// joined by commas, and the parameter's check state.
//
// Only a parameter with an owner spreads its value, and only while the owner is not busy: the
// owner is marked busy for the duration, so the siblings' own SetValue only stores. The busy
// mark is cleared and the layer's two save events ("ДоПринятияИзменений",
// "ПослеПринятияИзменений") are enabled again on every way out, errors included.
//
// Threads: the host thread. Errors: those of the layer and its handlers pass through; the new
// value is stored before them.

#include <string>

#include "params/newer/uConstraintParamsItf.h"

namespace mv {

class TParamDescription;

// The field a parameter stands for and the prefix of its siblings: the text after the last "."
// and the segment before it followed by "." ("Параметры.Слой.Код" gives "Слой." and "Код"; a
// name without "." gives an empty prefix and the whole name).
struct ParamNameParts {
  std::string prefix;
  std::string field;
};
ParamNameParts SplitParamName(const std::string& name);

// Stores `value` in the parameter and spreads it as described above.
void PropagateParamValue(TParamDescription& param, const Variant& value);

}  // namespace mv
