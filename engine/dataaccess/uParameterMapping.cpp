/*
 * Works through a mapping text item by item on the live context, so an item can read a variable
 * that an item before it in the same text has just set.
 */
#include "engine/dataaccess/uParameterMapping.h"

#include "engine/fields/uCommonUtils.h"

namespace mv {

namespace {

constexpr std::string_view kNullMark = "<!--NULL-->";
constexpr std::string_view kConstPrefix = "const(";

void ApplyItem(IVariables& context, const std::string& name, const std::string& value, TRemovedNames& removed) {
  if (context.Has(name)) {
    if (value == kNullMark) {
      context.Remove(name);
      removed.insert(name);
    }
  } else if (!value.empty() && context.Has(value)) {
    context.Set(name, context.Get(value));
  } else if (!value.empty() && (value[0] == '-' || (value[0] >= '0' && value[0] <= '9'))) {
    context.Set(name, Variant(value));
  } else if (value.size() > kConstPrefix.size() && StartsText(kConstPrefix, value)) {
    // The prefix and the closing parenthesis are cut away: "const(abc)" has 10 characters, so 10 -
    // 6 - 1 = 3 are taken from position 6, which gives "abc".
    context.Set(name, Variant(value.substr(kConstPrefix.size(), value.size() - kConstPrefix.size() - 1)));
  }
}

}  // namespace

void ApplyParameterMapping(IVariables& context, const std::string& mapping, TRemovedNames& removed) {
  for (const std::string& item : SplitQuotedList(mapping, ',')) {
    // Only the first "=" divides an item, so a value may hold further ones.
    const size_t eq = item.find('=');
    const std::string name = Trim(eq == std::string::npos ? item : item.substr(0, eq));
    if (name.empty() || removed.contains(name)) continue;
    ApplyItem(context, name, eq == std::string::npos ? std::string() : Trim(item.substr(eq + 1)), removed);
  }
}

}  // namespace mv
