#pragma once
// The edit button of a classifier or handbook parameter of the panel object (uspLayer.h): the
// user picks codes through the handler of the parameter's field and they become its value.
//
// The layer is the one the parameter's field was added from (the parameter's name without "." and
// the field name is its prefix); it is opened empty once, for picks, and its context switches off
// the handbooks' date filter and follows the data version the panel's parameter
// "$Version.ВерсияДанных" gives. The handler is that of the field, or of the master field a
// linked name field ("LinkedField") names, which must be exactly one field ("Нарушение
// ссылочной целосности."). A classifier handler offers its codes in the host's handbook
// collection; a handbook handler shows its handbook, read afresh when the data version changed
// and name fields share the master, and answers the chosen records' codes, or their names for a
// name field.
//
// Host thread. Errors: EBaseException family; a layer not added under the prefix raises.

#include <string>
#include <vector>

#include "params/com/uspLayer.h"

namespace mv {

inline constexpr const char* kSpLayerBrokenLinkedField = "Нарушение ссылочной целосности.";

// The codes the user picks for `param`, the parameter of the field `fieldName`; empty when he
// cancelled, chose nothing or the field has no handler.
std::vector<std::string> PickParamCodes(TspLayer& owner, IParam& param, const std::string& fieldName);

// Puts picked `codes` into `param`, each shown through its mask (every "0" read as "9") when it
// has one: one code becomes the value with the mark cleared; several become the value as comma
// text, marked, in the list value mode. No code changes nothing; whether the value changed.
bool ShowPickedCodes(IParam& param, const std::vector<std::string>& codes);

}  // namespace mv
