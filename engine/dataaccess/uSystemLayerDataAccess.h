#pragma once
// TSystemLayerDataAccess: system layers (layer types 99000000 to 99999999) share one table and
// are told apart by its column LayerRef. Their rows are read once per layer into a cache indexed
// by LayerRef; later openings copy them from the cache without a query. The column list is
// computed once per cache: LayerRef and the columns of every system layer of the table.
//
// The layers manager owns one instance and empties it with ClearCache when it refreshes its
// caches. Errors of the queries come from the query manager unchanged. Threads: the host's.

#include <memory>
#include <string>

#include "engine/dataaccess/uLayerDataAccess.h"

namespace mv {

inline constexpr int32_t kFirstSystemLayerType = 99000000;
inline constexpr int32_t kLastSystemLayerType = 99999999;

class TSystemLayerDataAccess : public ComImplements<TLayerDataAccess> {
 public:
  // Fills `data` with the rows of the system layer of `description` (the request is not used:
  // system layers are read whole).
  void OpenData(ILayerDescription* description, TStaticSet& data, const TLayerOpenRequest& request) override;
  void OpenSystemLayerData(ILayerDescription& description, TStaticSet& data);
  void ClearCache();

 private:
  void CreateCache(const TSelectSource& layer);
  std::unique_ptr<TStaticSet> LoadRows(const TSelectSource& layer, int32_t layerRef);
  std::unique_ptr<TStaticSet> cache_;
  std::string columns_;
};

}  // namespace mv
