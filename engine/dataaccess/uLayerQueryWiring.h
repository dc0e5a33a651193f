#pragma once
// Which query builders a layer's save road gets, and which controllers of the data-access unit
// are published by name.
//
// A layer saves its changed records by firing, per record kind, "ФормированиеЗапросовНаВставку",
// "ФормированиеЗапросовНаИзменение" or "ФормированиеЗапросовНаУдаление" and running the update
// queries the connected controllers leave in "Запросы" (uLayerUpdateQueryBuilders.h).

#include "engine/layer/uLayerItf.h"

namespace mv {

// The standard save controllers of a new prototype layer (copied by the layers made from it):
// the natural-key query on insert and modify, then ConnectLayerQueryBuilders.
void ConnectSaveControllers(ILayer* layer);

// Connects, in this order: unless the layer's description is read-only, the insert, modify and
// delete builders and, for a layer-data table, the update that carries the document's system
// fields to its details' rows (on insert and modify), the re-read of "CreaterUser,CreateDate,
// UpdaterUser,UpdateDate" after an insert and of "RVersion,UpdaterUser,UpdateDate" after a
// modify, then the statements of long-string and blob fields (uLayerBlobQueries.h); and whatever the read-only setting, for a table that is neither a layer-data table nor
// "CalcData", the natural-key step of its calculation pipeline.
void ConnectLayerQueryBuilders(ILayer* layer);

// Registers in "System.Controllers" the controllers of the unit that metadata and scripts call
// by name ("Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя", then those of
// RegisterLayerLinksControllers, uLayerLinksControllers.h).
void RegisterLayerDataAccessControllers();

}  // namespace mv
