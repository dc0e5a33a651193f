#pragma once
// The entries of the host's settings registry that changed within a range of days, for the list
// of changed components. An entry is a node that holds a value (its value type is set); folders
// without a value are only walked through. When an entry changed is the time its creation or its
// last write was stamped with (IRegistryEntryInfo); an entry written before the registry kept
// that time, or of a registry that keeps none, has none and is never in a range.

#include <string>
#include <vector>

#include "platform/com/uVariant.h"
#include "platform/host/uHostItf.h"
#include "platform/host/uRegistryEntryInfoItf.h"

namespace mv {

// Day numbers with their time of day; both ends belong to the range.
struct TChangeRange {
  double low = 0;
  double high = 0;
};

// The range that a date restriction names. `dates` is one date, or for "between" two: a date
// value, a text "дд.мм.гггг", an array of them, or texts joined by ","; a missing or unreadable
// date counts as day 0. Operators (any letter case): "=" the day d through the start of d + 1,
// "<=" up to the start of d + 1, "<" up to the start of d, ">=" from d, ">" from d + 1, "between"
// the first day through the start of the day after the second; any other operator gives [0, 0].
TChangeRange RegistryChangeRange(const Variant& dates, const std::string& operation);

// The branches to scan: the items of `branches` (an array or texts joined by ","), or when it
// names none the system's controllers, settings, libraries, macros and configuration.
std::vector<std::string> RegistryBranches(const Variant& branches);

struct TRegistryChange {
  std::string branch;  // as it was given, "%root%" unexpanded
  std::string key;     // the entry's path below the branch
  TRegistryEntryInfo info;
};

// The entries below each branch ("%root%" expanded; a branch that is no node is skipped) whose
// last change lies in `range`, branch by branch, each branch's tree depth first: a node's own
// entries before those further down, children in name order. Deep trees are walked without
// recursion.
std::vector<TRegistryChange> FindRegistryChanges(IRegistryNode& root, const std::vector<std::string>& branches,
                                                 TChangeRange range);

}  // namespace mv
