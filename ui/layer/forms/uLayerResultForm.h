#pragma once
// The modal window of a layer view: the object-factory class "TfLayerView" (kLayerResultViewName)
// answering ILayerResultView, through which the layer calculator shows its totals ("Суммы") and
// the classification tree its level list. The window holds a TfLayerView bound with options 0 and
// the buttons "OK" (modal result 1) and "Отмена" (2); the layer is unbound when the window closes.
// Asked for the single-record view, the grid shows the current record alone (its "Вид" button
// down); the user may turn back to the rows.
// ShowLayer shows a layer in the same window with the view's optional buttons and columns
// (LayerViewOption of uLayerViewForm.h).
// Threads: the GUI thread.

#include "engine/fields/uLayerCalculator.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

class TLayerResultForm : public ComImplements<TBaseObject, ILayerResultView> {
 public:
  int32_t ShowModal(const std::string& caption, ILayer* layer, bool singleRecord) override;
  int32_t ShowLayer(const std::string& caption, ILayer* layer, uint8_t options, bool singleRecord = false);
};

}  // namespace mv
