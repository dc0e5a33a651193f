#include "platform/host/uHeapTuning.h"

#include <malloc.h>

namespace mv {

void TuneHeapForManySmallObjects() {
#ifdef M_MXFAST
  mallopt(M_MXFAST, 0);  // no block is small enough for the fast lists
#endif
}

}  // namespace mv
