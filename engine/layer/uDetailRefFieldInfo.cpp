#include "engine/layer/uDetailRefFieldInfo.h"

namespace mv {

std::string TDetailRefFieldInfo::ToString() {
  return kind_ == DetailLinkSource::Literal ? detailField_ + "=\"" + source_ + "\"" : detailField_ + "=" + source_;
}

}  // namespace mv
