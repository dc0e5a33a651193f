#pragma once
// Controllers that tie a layer to a grid view (its control a TCoolGrid). Each checks its required
// parameters under its class name first; "Грид" is a grid view, "Слой" a layer.
//
//   TConnectGridToLayer       "Платформа.Слои.Грид.СвязатьСлойСГридом" ("Грид", "Слой"): the
//     grid shows the layer's dataset with the columns of the layer's customizer (CustomizeGrid on
//     the grid's own columns; plane view kept), the first selectable visible column current, the
//     column filters kept by a disconnection put back, and the view's "Слой" set. A view whose
//     control is no grid is left alone.
//
// Errors: a missing parameter (CheckRequiredParams), a value that is no layer or no view, and the
// customizer's failures pass on as raised.
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TCoolGrid;

// The context parameters a disconnected grid's filters are kept under: a variables collection
// of field name to column title filter, and the dataset's filter text.
inline constexpr const char* kGridColumnFiltersParam = "$Grid.ColumnFilters";
inline constexpr const char* kGridColumnFiltersStrParam = "$Grid.ColumnFiltersStr";

class TConnectGridToLayer : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
