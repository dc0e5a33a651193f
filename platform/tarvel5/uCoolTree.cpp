#include "platform/tarvel5/uCoolTree.h"

namespace mv {

bool FictiveNode(const Variant& nodeWord) {
  int64_t word = 0;
  return !nodeWord.IsNullOrEmpty() && nodeWord.TryAsInt64(word) && (word & kNodeFictive) != 0;
}

}  // namespace mv
