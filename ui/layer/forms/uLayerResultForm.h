#pragma once
// The modal window of a layer view: the object-factory class "TfLayerView" (kLayerResultViewName)
// answering ILayerResultView, through which the layer calculator shows its totals ("Суммы") and
// the classification tree its level list. The window holds a TfLayerView bound with options 0 and
// the buttons "OK" (modal result 1) and "Отмена" (2); the layer is unbound when the window closes.
// Asked for the single-record view, the grid shows the current record alone (its "Вид" button
// down); the user may turn back to the rows.
// Threads: the GUI thread.

#include "engine/fields/uLayerCalculator.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TLayerResultForm : public ComImplements<TBaseObject, ILayerResultView> {
 public:
  int32_t ShowModal(const std::string& caption, ILayer* layer, bool singleRecord) override;
};

}  // namespace mv
