#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <vector>

#include "platform/host/uHeapTuning.h"

using namespace mv;

// More blocks of one small size than a thread keeps at hand: without the tuning the rest would
// wait on the fast lists for the next larger request to merge them.
TEST(HeapTuning, FreedSmallBlocksGoStraightBackToTheFreeBlocks) {
  TuneHeapForManySmallObjects();
  TuneHeapForManySmallObjects();  // again: nothing changes
  std::vector<void*> blocks;
  for (int i = 0; i < 500; ++i) blocks.push_back(std::malloc(40));
  const size_t onFastLists = mallinfo2().fsmblks;
  for (void* block : blocks) std::free(block);
  EXPECT_EQ(mallinfo2().fsmblks, onFastLists);
}
