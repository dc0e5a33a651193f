#pragma once
// What every handbook dialog (of a layer handbook and of the classification tree) does with the
// copy of the handbook layer it shows: the hidden column "$Selection" the form marks chosen
// records in, and the handbook entities of the records chosen when the dialog closes.
//
// Threads: the owner layer's. Errors: "TLayerHandbookObject.ShowHandbookForMultiselect:
// внутренняя ошибка: не удалось найти в кэше запись с ID=<ID>" for a chosen record the handbook
// layer does not hold; the datasets' own errors.

#include <functional>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

// Adds the hidden selection column "$Selection" to the data and the description of a layer. An
// open layer keeps its records with their update statuses (pending edits stay pending); the
// description's row is never saved and the column is never written to the layer's table.
void AddSelectionColumn(ILayer& copy);
// The entity of the handbook record with this ID; raises the internal error above when the
// handbook has no such record.
ComPtr<IEntity> ChosenHandbookEntity(ILayer& handbook, const Variant& id);
// What a closed dialog chose, appended to `chosen`: in multiple-selection mode the entities of
// the copy's records marked in "$Selection" (1, 3 or 5); without any, the copy's current record
// (marked 1), whose entity `fill` copies into the owner record.
void CollectChosen(ILayer& copy, ILayer& handbook, bool multi, IList& chosen, const std::function<void(IEntity&)>& fill);

}  // namespace mv
