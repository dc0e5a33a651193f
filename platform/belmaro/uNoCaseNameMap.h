#pragma once
// Values by name, a name found in any letter case.
//
// Nearly every lookup names an entry exactly as it was spelled when added: those are answered by
// a hash of the bytes, several times cheaper than folding the name's letters; an absent name is
// mostly answered by a filter (uNoCaseNameFilter.h); any other spelling goes through the
// case-insensitive index. Not synchronized.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/belmaro/uNoCaseNameFilter.h"
#include "platform/belmaro/uText.h"

namespace mv {

template <class Value>
class TNoCaseNameMap {
 public:
  TNoCaseNameMap() = default;
  // A copy indexes its own entries by spelling: the index points into the map's own nodes.
  TNoCaseNameMap(const TNoCaseNameMap& other) : byName_(other.byName_), held_(other.held_) { IndexSpellings(); }
  TNoCaseNameMap& operator=(const TNoCaseNameMap& other) {
    if (this != &other) *this = TNoCaseNameMap(other);
    return *this;
  }
  // Moving keeps the nodes, and with them the index's pointers.
  TNoCaseNameMap(TNoCaseNameMap&&) = default;
  TNoCaseNameMap& operator=(TNoCaseNameMap&&) = default;

  // The value of the entry named `name` in any letter case; null when none. Valid until the entry
  // is erased or the map cleared.
  const Value* Find(std::string_view name) const {
    if (auto spelled = bySpelling_.find(name); spelled != bySpelling_.end()) return spelled->second;
    if (!held_.MayHold(name)) return nullptr;
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
  }
  Value* Find(std::string_view name) { return const_cast<Value*>(std::as_const(*this).Find(name)); }

  // The value of the entry named `name` in any letter case, added default-made when none; a new
  // entry keeps this spelling.
  Value& operator[](const std::string& name) {
    auto [it, added] = byName_.try_emplace(name);
    if (added) {
      bySpelling_.emplace(it->first, &it->second);
      held_.Add(name);
    }
    return it->second;
  }

  void Erase(std::string_view name) {
    auto it = byName_.find(name);
    if (it == byName_.end()) return;
    bySpelling_.erase(it->first);
    byName_.erase(it);
  }

  void Clear() {
    bySpelling_.clear();
    byName_.clear();
    held_.Clear();
  }

  // Visits every entry as (name as first spelled, value), in no particular order.
  template <class Visit>
  void ForEach(Visit&& visit) {
    for (auto& [name, value] : byName_) visit(name, value);
  }
  template <class Visit>
  void ForEach(Visit&& visit) const {
    for (const auto& [name, value] : byName_) visit(name, value);
  }

 private:
  void IndexSpellings() {
    bySpelling_.clear();
    for (auto& [name, value] : byName_) bySpelling_.emplace(name, &value);
  }

  struct BytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, Value, TextHashNoCase, TextEqualNoCase> byName_;
  // Each entry under the spelling it keeps in byName_: names and values in byName_'s nodes, which
  // stay where they are while the entry lives.
  std::unordered_map<std::string_view, Value*, BytesHash> bySpelling_;
  TNoCaseNameFilter held_;
};

}  // namespace mv
