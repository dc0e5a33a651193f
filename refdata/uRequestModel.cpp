#include "refdata/uRequestModel.h"

namespace mv::requests {

namespace {
bool oldLayout = false;
}  // namespace

uint32_t StatusColor(int32_t status) {
  switch (status) {
    case kDeleted: return kDeletedColor;
    case kModified: return kModifiedColor;
    case kInserted: return kInsertedColor;
    case kSourceNotFound: return kSourceNotFoundColor;
    default: return 0;
  }
}

bool OldLayout() { return oldLayout; }
void SetOldLayout() { oldLayout = true; }

}  // namespace mv::requests
