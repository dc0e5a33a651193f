/*
 * Reads nothing but the context's variables: a non-blank request list settles the answer at once,
 * and the view date counts only when all three lists are blank.
 */
#include "refdata/uHistoryMode.h"

#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uParsers.h"

namespace mv::requests {

namespace {

std::string TrimmedText(IVariables& context, const char* name) {
  if (!context.Has(name)) return {};
  const Variant value = context.Get(name);
  return value.IsNullOrEmpty() ? std::string() : Trim(value.AsString());
}

}  // namespace

bool HistoryModeOn(IVariables& context) {
  for (const char* list : {"$NSI.History.Requests", "$NSI.History.PreprocessRequests",
                           "$NSI.History.PreprocessAppliedRequests"})
    if (!TrimmedText(context, list).empty()) return true;
  const std::string view = TrimmedText(context, "$NSI.History.view");
  if (view.empty()) return false;
  // A result of zero or below means no history, and so does today's own date.
  const int32_t day = StringToDateEx(view);
  return day > 0 && day < DateEx(Today());
}

}  // namespace mv::requests
