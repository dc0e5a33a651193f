#pragma once
// Which linked-field handlers a field's change reaches (the handlers that name the field as a
// reverse link), remembered per field name. The customizer asks it on every field write.
//
// TCountedKeyMap is the customizer's map of handlers: a string-key map that counts its changes.
// TReverseLinks answers for one such map. Its answers hold while the map has not changed (a
// handler put, replaced or removed, the map cleared or reordered) and no handler's LinkCount has
// moved (uLinkedFieldLinkCountItf.h); when the map holds a handler without a link count, every
// question asks each handler again, as nothing tells when its answers change.
// Threads: the layer's thread.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/layer/uLinkedFieldHandlersItf.h"
#include "engine/layer/uLinkedFieldLinkCountItf.h"
#include "platform/belmaro/uCollections.h"

namespace mv {

class TCountedKeyMap final : public TStringKeyMap {
 public:
  void Put(const std::string& key, ComPtr<IUnknown> value) override;
  void Remove(const std::string& key) override;
  void Clear() override;
  // Grows with every Put, Remove and Clear.
  uint64_t Changes() const { return changes_; }

 private:
  uint64_t changes_ = 0;
};

class TReverseLinks {
 public:
  using Handlers = std::vector<ComPtr<ILinkedFieldHandler>>;

  explicit TReverseLinks(ComPtr<TCountedKeyMap> handlers) : map_(std::move(handlers)) {}

  // Calls visit(ILinkedFieldHandler&) for each handler of the map, in the map's order, whose
  // IsReverseLink(fieldName) is true. The handlers visited are those reached when the walk began,
  // whatever the visits change meanwhile. A field no handler reaches costs no allocation and no
  // reference count: field writes ask on every change.
  template <class Visit>
  void ForEach(const std::string& fieldName, Visit&& visit) {
    const std::shared_ptr<const Handlers>& reached = Of(fieldName);
    if (reached->empty()) return;
    const std::shared_ptr<const Handlers> held = reached;  // a visit may drop the kept answers
    for (const auto& handler : *held) visit(*handler);
  }

 private:
  struct Entry {
    ComPtr<ILinkedFieldHandler> handler;
    ComPtr<ILinkedFieldLinkCount> counted;  // empty: the handler keeps no link count
    uint64_t links = 0;
  };
  // The kept answer for the field, or one asked anew; valid until the next question or change.
  const std::shared_ptr<const Handlers>& Of(const std::string& fieldName);
  // Whether the remembered answers still hold; takes the map's handlers anew when it changed.
  bool Current();
  void TakeHandlers();
  std::shared_ptr<const Handlers> Ask(const std::string& fieldName) const;

  ComPtr<TCountedKeyMap> map_;
  bool taken_ = false;
  uint64_t mapChanges_ = 0;
  std::vector<Entry> entries_;
  bool allCounted_ = true;
  std::unordered_map<std::string, std::shared_ptr<const Handlers>> answers_;
  std::shared_ptr<const Handlers> unkept_;  // the last answer asked while no answer is kept
};

}  // namespace mv
