#pragma once
// The cascade options of a layer, kept in its object variables (ILayerAttributes), where the
// switch of cascades ("Платформа.Слои.КаскадноеОбновление_Включить") writes them and the
// referential-integrity check of a save (uReferenceCheck.h) reads them:
//   "$CascadeOptions"        the confirmation table as a dataset adapter (IStaticSet) owning it;
//   "$CascadeOptions_Obj"    the same table as the integer handle of its dataset;
//   "$CascadeOptions_Flags"  the general flags word (bit 1: the natural keys of the reference-data
//                            history follow the layer).
// The table holds one row per field: "FieldName" (text), "ConfirmOnUpdate" and "ConfirmOnDelete"
// (integers, the confirmation bits of uCascadeState.h), indexed by "FieldName".
//
// Threads: the layer's thread. A layer that keeps no object variables has no options: the
// readers answer none and the writers raise.

#include <cstdint>

#include "engine/layer/uLayerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// The layer's table; null when it has none.
TStaticSet* FindCascadeOptions(ILayer& layer);
// The layer's table, made empty and stored under both names when it has none.
TStaticSet& FetchCascadeOptions(ILayer& layer);
// The general flags word; 0 when none is stored.
int32_t CascadeGeneralFlags(ILayer& layer);
void SetCascadeGeneralFlags(ILayer& layer, int32_t flags);
// Forgets the table (freeing it) and the flags word.
void DropCascadeOptions(ILayer& layer);

}  // namespace mv
