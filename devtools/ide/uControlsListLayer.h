#pragma once
// The structure layer of the interface controls inspector: a calculated layer described in
// memory (alias kControlsListLayerAlias, table "CalcData", no versions) whose rows are the
// inspector's rows (uControlsListRows.h), so that the standard layer view shows them with a tree
// column over "ID_" and "ParentID".
//
// Its fields, in order: "ID_" and "ParentID" (integers, hidden), "Значение" and "Имя" (texts,
// shown in this order), "ТипОбъекта" and "Заблокировано" (integers, hidden).
//
// Each inspector registers the description anew under a new temporary ID as the layers
// manager's prototype of the alias, replacing the one an earlier inspector left; the prototype
// stays until the manager's cache is refreshed. Threads: the GUI thread.

#include "devtools/ide/uControlsListRows.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"

namespace mv {

inline constexpr const char* kControlsListLayerAlias = "Платформа.СписокТочекПодключенияДляОбъектовНаИнтерфейсе";

// Registers the structure layer's description with `manager`, its text fields wide enough for
// the longest text of `rows` (names have no limit of their own); answers a layer of it for one
// inspector (the caller finalizes it). Failures of the registration pass on.
ComPtr<ILayer> MakeControlsListLayer(ILayersManager& manager, const TControlsListRows& rows);

// Makes the layer's rows those of `rows` (the layer opened empty, filled between its begin and
// end of changes, left on its first row).
void WriteControlsRows(ILayer& layer, const TControlsListRows& rows);

}  // namespace mv
