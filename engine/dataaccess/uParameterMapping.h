#pragma once
// Parameter mappings of web data services: a mapping text sets context variables of a layer
// from other variables or from constants.
//
// The text is a comma list (commas inside quotes or parentheses do not split) of items
// name=value; items without a name are ignored. For each item whose name is not in `removed`:
// - a variable of that name already in the context stays, unless the value is "<!--NULL-->":
//   then the variable is removed and its name added to `removed`;
// - else a variable named by the value gives its value;
// - else a value beginning with "-" or a digit is taken as text;
// - else a value "const(<text>)" gives <text>;
// - else nothing is set.
// Applying several mappings with one `removed` list lets earlier mappings win over later ones.
// Threads: the caller's.

#include <set>
#include <string>

#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

using TRemovedNames = std::set<std::string, TextLessNoCase>;

void ApplyParameterMapping(IVariables& context, const std::string& mapping, TRemovedNames& removed);

}  // namespace mv
