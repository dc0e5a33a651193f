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

  // The handlers of the map, in the map's order, whose IsReverseLink(fieldName) is true. The list
  // stays as it is while the caller walks it, whatever the handlers change meanwhile.
  std::shared_ptr<const Handlers> Of(const std::string& fieldName);

 private:
  struct Entry {
    ComPtr<ILinkedFieldHandler> handler;
    ComPtr<ILinkedFieldLinkCount> counted;  // empty: the handler keeps no link count
    uint64_t links = 0;
  };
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
};

}  // namespace mv
