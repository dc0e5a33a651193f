/*
 * Sends the reports of one root save, and of the layers saved inside it, down a single shared
 * channel. Every report passes through Post, which is also where a cancelled channel is noticed
 * and turned into an exception. A depth counter pairs nested BeginSave and EndSave calls, so only
 * the outermost end closes the channel.
 */
#include "engine/layer/uLayerCommitProgress.h"

namespace mv {

namespace cp = commit_progress;

namespace {
// A record ID as the window shows it; a null or non-numeric ID shows as 0.
int32_t ShownID(const Variant& id) { return id.IsNumeric() ? id.AsInt32() : 0; }
}  // namespace

TLayerCommitProgress::~TLayerCommitProgress() {
  if (active_) EndRootSave();
}

void TLayerCommitProgress::BeginSave(const std::string& layerName) {
  if (active_) {
    ++depth_;
    Post(cp::kEnterLevel, 0, 0, 0, 0, layerName);
    return;
  }
  active_ = true;
  depth_ = 0;
  if (ICommitProgressHost* host = CurrentCommitProgressHost()) {
    channel_ = std::make_shared<TCommitProgressChannel>(layerName);
    host->Attach(channel_);
  }
}

void TLayerCommitProgress::ReportRecord(int32_t position, int32_t count, CommitRowKind kind, const Variant& id) {
  Post(cp::kRecord, position, count, ShownID(id), static_cast<uint8_t>(kind));
}

void TLayerCommitProgress::ReportDetail(const std::string& detailName, const Variant& headerId, int32_t count,
                                        int32_t index) {
  Post(cp::kDetail, index, count, ShownID(headerId), 0, detailName);
}

void TLayerCommitProgress::ReportAttachedLayer(const std::string& layerName, int32_t index, int32_t count) {
  Post(cp::kAttachedLayer, index, count, 0, 0, layerName);
}

void TLayerCommitProgress::ReportError(const std::string& message, bool forced) {
  // An unforced nested error is dropped because the failing layer rethrows it: a detail at depth 1
  // stays silent, leaves its level, and the root then reports the failure at depth 0.
  if (forced || depth_ == 0) Post(cp::kError, forced ? 1 : 0, 0, 0, 0, message);
}

void TLayerCommitProgress::FinishSave() {
  Post(cp::kSaveFinished);
  EndSave();
}

void TLayerCommitProgress::EndSave() {
  if (!active_) return;
  if (depth_ == 0) {
    EndRootSave();
    return;
  }
  --depth_;
  Post(cp::kLeaveLevel);
}

void TLayerCommitProgress::Post(uint32_t message, int32_t arg1, int32_t arg2, int32_t value, uint8_t kind,
                                std::string text) {
  if (!active_ || !channel_) return;
  channel_->Post({message, arg1, arg2, value, kind, std::move(text)});
  if (!channel_->Cancelled()) return;
  // State is cleared before the throw, so an EndSave called while the exception unwinds finds the
  // reporter inactive and does nothing.
  EndRootSave();
  throw ELayerCommitCancelled(kCommitCancelledMessage);
}

void TLayerCommitProgress::EndRootSave() {
  active_ = false;
  depth_ = 0;
  if (channel_) channel_->End();
  channel_.reset();
}

}  // namespace mv
