/*
 * Writes a link entry as text, quoting a literal master value.
 */
#include "engine/layer/uDetailRefFieldInfo.h"

namespace mv {

std::string TDetailRefFieldInfo::ToString() {
  return literal_ ? detailField_ + "=\"" + master_ + "\"" : detailField_ + "=" + master_;
}

}  // namespace mv
