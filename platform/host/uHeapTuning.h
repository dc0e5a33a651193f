#pragma once
// How the process's heap serves the engine.
//
// Opening a layer makes and lets go of many thousands of small objects (field rows, names,
// parameter collections, listener lists). The C library keeps freed small blocks on fast lists
// of their own, unmerged, and merges every one of them back into its free blocks whenever a
// larger block is asked for, which making any layer does several times: with tens of thousands of
// small blocks freed in between, that merging cost more than the work of the layer. Freed small
// blocks go straight back to the free blocks instead (each thread keeps its own few of each size
// at hand all the same), which costs each free a little and spares the merging.

namespace mv {

// Keeps freed small blocks off the fast lists from now on, for every thread. Idempotent; any
// thread. Does nothing where the C library has no such setting.
void TuneHeapForManySmallObjects();

}  // namespace mv
