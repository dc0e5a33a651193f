#pragma once
// Shows only the records of a list of entities in the dataset of a layer opened as an entity list
// (its hidden column "$EntityIndex" refers to each record's entity). A filter the dataset had
// keeps deciding first; this one narrows its answer. The dataset's filter callback, text and
// switch are put back when the object goes: keep it on the stack for the pass that needs it.
// Threads: the layer's thread. Errors: see the constructor.

#include <memory>
#include <string>
#include <unordered_set>

#include "engine/layer/uLayerItf.h"
#include "platform/com/uObjectHandles.h"

namespace mv {

// The handles of a list's entities. They stay valid while the entities live: whoever keeps the
// set for later passes keeps the list too.
using EntityHandles = std::unordered_set<int64_t>;
EntityHandles EntityHandlesOf(IList& entities);

class TFilterLayerForEntityList {
 public:
  // `entities`: items of the layer's entity list. Raises EBaseException when the dataset has no
  // "$EntityIndex", leaving the dataset as it was.
  TFilterLayerForEntityList(ILayer& layer, IList& entities);
  // The same over the handles of such a list, alive for the filter's life.
  TFilterLayerForEntityList(ILayer& layer, std::shared_ptr<const EntityHandles> entities);
  ~TFilterLayerForEntityList();
  TFilterLayerForEntityList(const TFilterLayerForEntityList&) = delete;
  TFilterLayerForEntityList& operator=(const TFilterLayerForEntityList&) = delete;

 private:
  bool Accepts(TStaticSet& data, RecBuf record) const;

  TStaticSet* data_;
  std::shared_ptr<const EntityHandles> entities_;
  TStaticSet::FilterRecordHandler savedHandler_;
  std::string savedFilter_;
  bool savedFiltered_;
  TSector entityIndex_;
};

}  // namespace mv
