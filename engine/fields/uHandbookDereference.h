#pragma once
// The texts of the dereference of a whole owner dataset from its handbook in one grouping pass:
// the grouping options, the filter that keeps the owner records with a key, and the expression
// of the main field's "$State" companion.
// Threads: any. Errors: none of their own.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct HandbookPump {
  // "keys=<owner keys>;" (left out without keys) and "owner column=handbook column;" per field.
  std::string options;
  // The owner columns of the key and mapped fields, in fields order.
  std::vector<std::string> ownerKeys;
  // Whether some field is neither key nor mapped (there is something to copy).
  bool hasValueField = false;
};
// The pump over `fields` (IList of IHandbookField); `forceDereference` counts as a value field.
HandbookPump HandbookPumpOptions(IList& fields, bool forceDereference);

// The owner records with at least one non-null key: "not ((K1 is null) and (K2 is null))";
// joined to `existing` by "and" when the dataset is filtered already. Empty without keys.
std::string OwnerKeyFilter(const std::vector<std::string>& ownerKeys, const std::string& existing);

// ";<main>$State=(...)": the sum of 2 (rejected), 1 (pending) and 4 (out of force on `today`,
// the integer yyyymmdd) of a handbook record. Validity dates are compared as yyyymmdd codes, so
// date and text columns both work.
std::string HandbookStateAssignment(const std::string& mainField, int32_t today);

}  // namespace mv
