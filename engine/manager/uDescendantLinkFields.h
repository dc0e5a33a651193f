#pragma once
// The fields through which a generalized layer reads its descendant layers: one calculated
// money field "LayerRef_<ID of the descendant>" per row of the metadata layer
// "Платформа.Слои.ОписаниеПодключенияСлоевПотомков" that names the layer, whose formula takes
// the descendant's values by keys and mapping.
//
// Threads: the calling host thread.

#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"

namespace mv {

// Appends the link fields of the generalized layer `description` (nothing when the database has
// no such metadata layer or no row names the layer). A row with neither keys nor mapping links
// by "ID" and the layer's key fields and leaves the field editable; otherwise it is read-only.
// A descendant alias the index does not know gives "LayerRef_-1".
void AddDescendantLinkFields(ILayersManager& manager, ILayerDescription& description);

}  // namespace mv
