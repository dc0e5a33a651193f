/*
 * Turns a loosely typed date restriction and branch list into a day range and branch names, then
 * scans the registry tree with them. ListItems brings an array, a comma-joined text or a single
 * value to one list form for both parsers, and DayOf cuts each date down to its whole day.
 * FindRegistryChanges takes the finished range and names and compares full time stamps against the
 * range, both ends included.
 */
#include "devtools/audit/uRegistryChanges.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/components/uProjectUtils.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"

namespace mv {

namespace {

// Later than any day the database keeps.
constexpr double kEndOfTime = 99999999;

std::vector<Variant> ListItems(const Variant& list) {
  std::vector<Variant> items;
  if (list.IsArray()) {
    items = list.Array().Items();
  } else if (list.IsString()) {
    for (const std::string& item : SplitText(list.AsString(), ',')) items.emplace_back(Trim(item));
  } else if (!list.IsNullOrEmpty()) {
    items.push_back(list);
  }
  return items;
}

// Dropping the time of day lets the operators work in whole days: 45000.75 becomes 45000. Infinite
// or NaN numbers count as day 0.
double DayOf(const Variant& date) {
  if (date.IsString()) return std::floor(TryTextToDateTime(Trim(date.AsString())).value_or(0));
  double day = 0;
  return date.TryAsDouble(day) && std::isfinite(day) ? std::floor(day) : 0;
}

}  // namespace

TChangeRange RegistryChangeRange(const Variant& dates, const std::string& operation) {
  const std::vector<Variant> items = ListItems(dates);
  const double first = items.empty() ? 0 : DayOf(items[0]);
  const double second = items.size() < 2 ? 0 : DayOf(items[1]);
  const std::string op = Trim(operation);
  if (op == "=") return {first, first + 1};
  if (op == "<=") return {0, first + 1};
  if (op == "<") return {0, first};
  if (op == ">=") return {first, kEndOfTime};
  if (op == ">") return {first + 1, kEndOfTime};
  // With a single date `second` stays 0, so day 45000 gives [45000, 1], a range no stamp can meet.
  if (SameText(op, "between")) return {first, second + 1};
  return {};
}

std::vector<std::string> RegistryBranches(const Variant& branches) {
  std::vector<std::string> names;
  for (const Variant& item : ListItems(branches))
    if (!item.AsString().empty()) names.push_back(item.AsString());
  if (names.empty())
    names = {"%root%\\Объекты\\Контроллеры", "%root%\\Объекты\\Настройки", "%root%\\Ресурсы\\библиотеки",
             "%root%\\Ресурсы\\Макросы", "%root%\\Конфигурация"};
  return names;
}

std::vector<TRegistryChange> FindRegistryChanges(IRegistryNode& root, const std::vector<std::string>& branches,
                                                 TChangeRange range) {
  std::vector<TRegistryChange> changes;
  for (const std::string& branch : branches) {
    ComPtr<IRegistryNode> top = root.FindNode(ExpandRootMacro(branch));
    if (!top) continue;
    // The extra 1 skips the separator after the branch path, so a branch path of 10 characters
    // makes keys start at index 11.
    const size_t prefix = top->Path().size() + 1;
    std::vector<ComPtr<IRegistryNode>> pending{top};
    while (!pending.empty()) {
      ComPtr<IRegistryNode> node = std::move(pending.back());
      pending.pop_back();
      std::vector<ComPtr<IRegistryNode>> children = node->Children();
      for (const ComPtr<IRegistryNode>& child : children) {
        // This skips only the reporting; the child is still queued below, so entries under a
        // valueless folder are found.
        if (child->ValueType() == rvtNone) continue;
        ComPtr<IRegistryEntryInfo> stamps = QueryAs<IRegistryEntryInfo>(child);
        if (!stamps) continue;
        TRegistryEntryInfo info = stamps->Info();
        if (info.changed.IsNullOrEmpty()) continue;
        const double changed = info.changed.AsDate();
        if (changed < range.low || changed > range.high) continue;
        changes.push_back(TRegistryChange{branch, child->Path().substr(prefix), std::move(info)});
      }
      // The stack pops from its end, so children A, B go in as B, A and A's subtree is finished
      // before B. The move empties `children`, hence it follows the loop that reads them.
      std::move(children.rbegin(), children.rend(), std::back_inserter(pending));
    }
  }
  return changes;
}

}  // namespace mv
