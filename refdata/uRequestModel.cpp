/*
 * Maps status codes to row colours and holds two process-wide flags behind their accessors.
 */
#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {
bool oldLayout = false;
bool storedRecordsLoading = false;
}  // namespace

uint32_t StatusColor(int32_t status) {
  switch (status) {
    case kDeleted: return kDeletedColor;
    case kModified: return kModifiedColor;
    case kInserted: return kInsertedColor;
    case kSourceNotFound: return kSourceNotFoundColor;
    // kUnchanged, kDetailChanged and kShownWithUnchanged end here, as does a code outside the
    // enum.
    default: return 0;
  }
}

bool OldLayout() { return oldLayout; }
void SetOldLayout() { oldLayout = true; }

bool StoredRecordsLoading() { return storedRecordsLoading; }
void SetStoredRecordsLoading(bool loading) { storedRecordsLoading = loading; }

}  // namespace mv::requests
