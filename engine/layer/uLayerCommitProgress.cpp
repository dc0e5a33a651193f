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
    Post({.Message = cp::kEnterLevel, .Text = layerName});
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
  Post({.Message = cp::kRecord,
        .Arg1 = position,
        .Arg2 = count,
        .Value = ShownID(id),
        .Kind = static_cast<uint8_t>(kind)});
}

void TLayerCommitProgress::ReportDetail(const std::string& detailName, const Variant& headerId, int32_t count,
                                        int32_t index) {
  Post({.Message = cp::kDetail, .Arg1 = index, .Arg2 = count, .Value = ShownID(headerId), .Text = detailName});
}

void TLayerCommitProgress::ReportAttachedLayer(const std::string& layerName, int32_t index, int32_t count) {
  Post({.Message = cp::kAttachedLayer, .Arg1 = index, .Arg2 = count, .Text = layerName});
}

void TLayerCommitProgress::ReportError(const std::string& message, bool forced) {
  if (forced || depth_ == 0) Post({.Message = cp::kError, .Arg1 = forced ? 1 : 0, .Text = message});
}

void TLayerCommitProgress::FinishSave() {
  Post({.Message = cp::kSaveFinished});
  EndSave();
}

void TLayerCommitProgress::EndSave() {
  if (!active_) return;
  if (depth_ == 0) {
    EndRootSave();
    return;
  }
  --depth_;
  Post({.Message = cp::kLeaveLevel});
}

void TLayerCommitProgress::Post(TLayerCommitProgressCommMsg record) {
  if (!active_ || !channel_) return;
  channel_->Post(std::move(record));
  if (!channel_->Cancelled()) return;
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
