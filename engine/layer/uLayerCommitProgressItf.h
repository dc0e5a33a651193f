#pragma once
// How a layer reports the progress of a commit. A root layer keeps its reporter for later saves
// and hands it to the detail and joined layers it commits (ILayerImplementator::
// SetCommitProgress). The window that shows it comes with the screens; a layer without a
// reporter saves silently. Every operation runs on the saving thread; a reporter whose user
// stopped the save raises ELayerCommitCancelled from its report operations.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/com/uUnknown.h"
#include "platform/com/uVariant.h"

namespace mv {

class ELayerCommitCancelled : public EBaseException {
 public:
  explicit ELayerCommitCancelled(const std::string& message) : EBaseException("TLayerCommitProgress", message) {}
};

// Kinds of rows reported by ReportRecord.
enum class CommitRowKind : int32_t { Modified = 1, Inserted = 2, Deleted = 3 };

struct ILayerCommitProgress : virtual IUnknown {
  MV_INTERFACE("{6F1D2B43-8E5A-4C7B-9A36-0D4E8B2C1F57}", IUnknown);
  // A layer starts saving (its description's name).
  virtual void BeginSave(const std::string& layerName) = 0;
  // Row `position` (from 0) of `count` rows of the change log, of that kind and ID.
  virtual void ReportRecord(int32_t position, int32_t count, CommitRowKind kind, const Variant& id) = 0;
  // Detail `index` of `count` changed details of the header record `headerId`.
  virtual void ReportDetail(const std::string& detailName, const Variant& headerId, int32_t count, int32_t index) = 0;
  virtual void ReportAttachedLayer(const std::string& layerName, int32_t index, int32_t count) = 0;
  // An error of the save; `forced`: shown even when errors are gathered.
  virtual void ReportError(const std::string& message, bool forced) = 0;
  // The layer's rows, details and joined layers are saved.
  virtual void FinishSave() = 0;
  // The save ended (also after a failure).
  virtual void EndSave() = 0;
};

}  // namespace mv
