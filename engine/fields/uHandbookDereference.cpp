/*
 * Builds option, filter and expression texts and touches no dataset itself. HandbookPumpOptions
 * collects the owner key columns along with the grouping options, and OwnerKeyFilter turns such a
 * column list into a condition on the owner records. HandbookStateAssignment writes the state as
 * an expression, so it is worked out per record by whatever evaluates the text.
 */
#include "engine/fields/uHandbookDereference.h"

#include "engine/fields/uHandbookItf.h"

namespace mv {

HandbookPump HandbookPumpOptions(IList& fields, bool forceDereference) {
  HandbookPump pump;
  std::string pairs, keys;
  for (int32_t i = 0; i < fields.Size(); ++i) {
    auto field = QueryAs<IHandbookField>(fields.Get(i));
    if (!field) continue;
    // Mapped fields group like keys. With key A=X and plain field B=Y the options become
    // "keys=A;A=X;B=Y;", so a key column is also listed among the pairs.
    if (field->IsKey() || field->IsOptional()) {
      pump.ownerKeys.push_back(field->LayerFieldName());
      keys += (keys.empty() ? "" : ",") + field->LayerFieldName();
    } else {
      pump.hasValueField = true;
    }
    pairs += field->LayerFieldName() + "=" + field->HandbookFieldName() + ";";
  }
  pump.hasValueField = pump.hasValueField || forceDereference;
  pump.options = (keys.empty() ? std::string() : "keys=" + keys + ";") + pairs;
  return pump;
}

std::string OwnerKeyFilter(const std::vector<std::string>& ownerKeys, const std::string& existing) {
  if (ownerKeys.empty()) return {};
  std::string allNull;
  for (const auto& key : ownerKeys) allNull += (allNull.empty() ? "(" : " and (") + key + " is null)";
  const std::string filter = "not (" + allNull + ")";
  // The parentheses keep an "or" inside `existing` from splitting the joined condition.
  return existing.empty() ? filter : "(" + existing + ") and " + filter;
}

std::string HandbookStateAssignment(const std::string& mainField, int32_t today) {
  const std::string d = std::to_string(today);
  const std::string open = "DateEx(DateOpen)", close = "DateEx(DateClose)";
  // The opening day counts as in force and the closing day does not: when today equals DateClose,
  // "today < close" fails and the part gives 4. A null date leaves that side open, and two nulls
  // give 0.
  const std::string datePart =
      "(((DateOpen is null) and (DateClose is null))?(0):((DateOpen is null)?((" + d + " >= " + close +
      ")?(4):(0)):((DateClose is null)?((" + d + " < " + open + ")?(4):(0)):(((" + d + " >= " + open + ") and (" + d +
      " < " + close + "))?(0):(4)))))";
  // The parts are distinct bits, so the sum can be taken apart again: a rejected record with a
  // DocStateRef, no AcceptDate and a past DateClose gives 2 + 1 + 4 = 7.
  return ";" + mainField + "$State=(((RejectDate is null)?(0):(2)) + (((DocStateRef is null)or(AcceptDate is not null))?(0):(1)) + " +
         datePart + ")";
}

}  // namespace mv
