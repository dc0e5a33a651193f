#pragma once
// The layers a document-link search or a caption walk opens, kept for the call (or for the
// caller who hands the map on), and the versions of multi-version layers that use a document.
//
// Threads: the host thread. Errors: EBaseException of the layers manager and of the versions
// service.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

// The versions of multi-version layer `alias` whose assembly for sources holds version
// `documentVersion` of layer `documentAlias`, ascending, asked of the versions helper. Raises
// "Не задана сборка для источников в версии <n> слоя <alias>" for a version without an assembly
// and EClassNotSupported when no versions helper is registered.
std::vector<int32_t> VersionsUsingDocument(const std::string& alias, const std::string& documentAlias,
                                           int32_t documentVersion);

// Conditions on a link layer's data, joined by " and ". Field names go in brackets and values as
// literals of the filter language, so that neither can change what the filter tests.
class TLinkFilter {
 public:
  // "[field] = <value as a literal>"; raises EIllegalArgumentException for a name holding "]".
  void Equals(const std::string& field, const Variant& value);
  bool Empty() const { return text_.empty(); }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Opened layers by alias, or by alias + "$Version" + version for a version (-1: none). A layer
// missing from the map is created by the layers manager and opened: without context, or with a
// context holding "$Version.ВерсияДанных" = the version.
class TLinkLayerCache {
 public:
  explicit TLinkLayerCache(ComPtr<IStringKeyMap> map);
  ComPtr<ILayer> Get(const std::string& alias, int32_t version);
  const ComPtr<IStringKeyMap>& Map() const { return map_; }

 private:
  ComPtr<IStringKeyMap> map_;
};

}  // namespace mv
