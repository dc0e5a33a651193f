#include "platform/zelmar5/uKnownFields.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace mv {

namespace {
constexpr size_t kSetsKept = 4;
}

TKnownFields::TKnownFields(std::vector<std::string> names) : names_(std::move(names)) {}

const TKnownFields::TFound& TKnownFields::FoundIn(const TStaticSet& set) {
  // A stamp is never given to two field lists, so a set gone and another made at its address
  // cannot be taken for it.
  const uint64_t stamp = set.FieldsStamp();
  auto kept = std::find_if(found_.begin(), found_.end(), [&](const TFound& f) { return f.set == &set; });
  if (kept != found_.end()) {
    std::rotate(kept, kept + 1, found_.end());
  } else {
    if (found_.size() >= kSetsKept) found_.erase(found_.begin());
    found_.push_back({&set, 0, {}});
  }
  TFound& found = found_.back();
  if (found.stamp != stamp) {
    found.fields.clear();
    for (const std::string& name : names_) found.fields.push_back(set.FindField(name));
    found.stamp = stamp;
  }
  return found;
}

std::span<TField* const> TKnownFields::GetRange(const TStaticSet& set, size_t first, size_t count) {
  const std::vector<TField*>& all = FieldsOf(set);
  if (first > all.size() || count > all.size() - first) throw std::out_of_range("TKnownFields::GetRange");
  const std::span<TField* const> fields = std::span<TField* const>(all).subspan(first, count);
  for (size_t i = 0; i < count; ++i)
    if (!fields[i]) ByName(set, first + i);  // raises: the set has no such field
  return fields;
}

TField& TKnownFields::ByName(const TStaticSet& set, size_t i) const { return set.FieldByName(names_.at(i)); }

}  // namespace mv
