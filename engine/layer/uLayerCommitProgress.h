#pragma once
// The commit-progress reporter of a root layer (ILayerCommitProgress): it turns the layer's
// reports into records of a TCommitProgressChannel opened for each root save on a thread that
// has a progress host bound; elsewhere it reports to nothing.
//
// The first BeginSave while inactive is the root layer's: the reporter becomes active and
// opens a channel. A BeginSave while active is a nested layer's (a detail or joined layer the
// root handed the reporter to) and enters a level; its EndSave leaves it. The root's EndSave
// ends the channel and makes the reporter inactive; while inactive nothing is reported. An
// error is reported when forced or when it is the root layer's. After every record posted the
// cancel flag is read: once the user stopped the save, the reporter ends the root save and
// raises ELayerCommitCancelled "Сохранение данных отменено". Destroying an active reporter ends
// its save. Saving thread only.

#include <memory>

#include "engine/layer/uCommitProgressChannel.h"
#include "engine/layer/uLayerCommitProgressItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

inline constexpr const char* kLayerCommitProgressName = "TLayerCommitProgress";
inline constexpr const char* kCommitCancelledMessage = "Сохранение данных отменено";

class TLayerCommitProgress : public ComImplements<TBaseObject, ILayerCommitProgress> {
 public:
  ~TLayerCommitProgress() override;

  void BeginSave(const std::string& layerName) override;
  void ReportRecord(int32_t position, int32_t count, CommitRowKind kind, const Variant& id) override;
  void ReportDetail(const std::string& detailName, const Variant& headerId, int32_t count, int32_t index) override;
  void ReportAttachedLayer(const std::string& layerName, int32_t index, int32_t count) override;
  void ReportError(const std::string& message, bool forced) override;
  void FinishSave() override;
  void EndSave() override;

  bool Active() const { return active_; }

 private:
  void Post(uint32_t message, int32_t arg1 = 0, int32_t arg2 = 0, int32_t value = 0, uint8_t kind = 0,
            std::string text = {});
  void EndRootSave();

  bool active_ = false;
  int32_t depth_ = 0;  // nested layers saving under the root
  std::shared_ptr<TCommitProgressChannel> channel_;
};

}  // namespace mv
