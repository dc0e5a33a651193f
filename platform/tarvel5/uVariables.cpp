/*
 * Keeps named values in entries_, in insertion order, with positions_ mapping each name to its
 * index there. Lookups by name go through positions_, so whatever moves an entry must bring both
 * up to date: Set appends to both, while Remove rebuilds the index. Values are passed to
 * RefuseSelfHolding before they reach entries_.
 */
#include "platform/tarvel5/uVariables.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

TVariables::Entries::iterator TVariables::Find(std::string_view name) {
  const size_t* position = positions_.Find(name);
  return position ? entries_.begin() + static_cast<ptrdiff_t>(*position) : entries_.end();
}

void TVariables::Reindex() {
  positions_.Clear();
  for (size_t i = 0; i < entries_.size(); ++i) positions_[entries_[i].first] = i;
}

void TVariables::Clear() {
  entries_.clear();
  positions_.Clear();
}

std::pair<std::string, Variant>& TVariables::Entry(int32_t index) {
  if (index < 0 || index >= Count())
    throw EIndexOutOfBoundsException("TVariables", "Индекс переменной вне границ: " + std::to_string(index), "Entry");
  return entries_[static_cast<size_t>(index)];
}

Variant TVariables::Get(std::string_view name) {
  auto found = Find(name);
  return found == entries_.end() ? Variant::Null() : found->second;
}

void TVariables::Set(std::string_view name, const Variant& value) {
  RefuseSelfHolding(static_cast<IVariables*>(this), name, value);
  auto found = Find(name);
  if (found == entries_.end()) {
    // The size before the append is the index the new entry is about to get.
    positions_[std::string(name)] = entries_.size();
    entries_.emplace_back(std::string(name), value);
  } else
    found->second = value;
}

void TVariables::Remove(std::string_view name) {
  auto found = Find(name);
  if (found == entries_.end()) return;
  entries_.erase(found);
  // Erasing shifts each later entry down by one, so their recorded positions are stale until
  // rebuilt.
  Reindex();
}

void TVariables::Assign(IVariables* source) {
  if (auto* same = dynamic_cast<TVariables*>(source)) {
    // A context is copied into every layer opened under it: the source's index comes along
    // instead of being built again name by name.
    if (same == this) return;
    // The values are checked before entries_ is replaced, so if a check raises, this object keeps
    // its old contents.
    for (const auto& [name, value] : same->entries_) RefuseSelfHolding(static_cast<IVariables*>(this), name, value);
    entries_ = same->entries_;
    positions_ = same->positions_;
    return;
  }
  // Built aside for the same reason, and swapped in only once complete. A null source skips the
  // loop and leaves this object empty.
  Entries copy;
  for (int32_t i = 0; source && i < source->Count(); ++i) {
    copy.emplace_back(source->NameAt(i), source->ValueAt(i));
    RefuseSelfHolding(static_cast<IVariables*>(this), copy.back().first, copy.back().second);
  }
  entries_ = std::move(copy);
  Reindex();
}

void TVariables::VisitValues(const std::function<void(const std::string& name, const Variant& value)>& visit) {
  for (const auto& [name, value] : entries_) visit(name, value);
}

// Merges instead of replacing: names that only the target has stay there, whereas Assign drops
// them.
void CopyVariables(IVariables* source, IVariables* target) {
  if (!source || !target || source == target) return;
  for (int32_t i = 0; i < source->Count(); ++i) target->Set(source->NameAt(i), source->ValueAt(i));
}

}  // namespace mv
