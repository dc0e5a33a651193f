/*
 * Remembers, per field name, which handlers of a counted key map name the field as a reverse link.
 * A question first compares the map's change counter, then each handler's link count, with the
 * values noted earlier. A difference drops the answers, and names are then asked of the handlers
 * anew.
 */
#include "engine/layer/uReverseLinks.h"

#include <utility>

namespace mv {

void TCountedKeyMap::Put(const std::string& key, ComPtr<IUnknown> value) {
  ++changes_;
  TStringKeyMap::Put(key, std::move(value));
}

void TCountedKeyMap::Remove(const std::string& key) {
  ++changes_;
  TStringKeyMap::Remove(key);
}

void TCountedKeyMap::Clear() {
  ++changes_;
  TStringKeyMap::Clear();
}

namespace {
const std::shared_ptr<const TReverseLinks::Handlers>& NoHandlers() {
  static const auto none = std::make_shared<const TReverseLinks::Handlers>();
  return none;
}
}  // namespace

const std::shared_ptr<const TReverseLinks::Handlers>& TReverseLinks::Of(const std::string& fieldName) {
  // Without handlers the answer is the empty list at once, never worth remembering by name.
  const bool current = Current();
  if (entries_.empty()) return NoHandlers();
  // The caller gets a reference, so the answer needs an owner that outlives this call; the next
  // unkept question replaces it.
  if (!current) return unkept_ = Ask(fieldName);
  auto known = answers_.find(fieldName);
  if (known == answers_.end()) known = answers_.emplace(fieldName, Ask(fieldName)).first;
  return known->second;
}

bool TReverseLinks::Current() {
  if (!taken_ || map_->Changes() != mapChanges_) {
    TakeHandlers();
    return allCounted_;
  }
  if (!allCounted_) return false;
  bool linksChanged = false;
  // The loop goes on past the first difference so that each new count is noted; one left stale
  // would drop the answers again at the next question.
  for (Entry& entry : entries_) {
    const uint64_t links = entry.counted->LinkCount();
    if (links == entry.links) continue;
    entry.links = links;
    linksChanged = true;
  }
  if (linksChanged) answers_.clear();
  return true;
}

void TReverseLinks::TakeHandlers() {
  entries_.clear();
  answers_.clear();
  allCounted_ = true;
  for (const std::string& key : map_->Keys()) {
    ComPtr<ILinkedFieldHandler> handler = QueryAs<ILinkedFieldHandler>(map_->Get(key).Get());
    if (!handler) continue;
    ComPtr<ILinkedFieldLinkCount> counted = QueryAs<ILinkedFieldLinkCount>(handler.Get());
    if (!counted) allCounted_ = false;
    // Noted before the handler is asked about any field, so a link added later shows as a
    // difference.
    const uint64_t links = counted ? counted->LinkCount() : 0;
    entries_.push_back({std::move(handler), std::move(counted), links});
  }
  mapChanges_ = map_->Changes();
  taken_ = true;
}

std::shared_ptr<const TReverseLinks::Handlers> TReverseLinks::Ask(const std::string& fieldName) const {
  Handlers found;
  for (const Entry& entry : entries_)
    if (entry.handler->IsReverseLink(fieldName)) found.push_back(entry.handler);
  return found.empty() ? NoHandlers() : std::make_shared<const Handlers>(std::move(found));
}

}  // namespace mv
