#pragma once
// Controllers that tie a layer to a grid view (its control a TCoolGrid). Each checks its required
// parameters under its class name first; "Грид" is a grid view, "Слой" a layer.
//
//   TConnectGridToLayer       "Платформа.Слои.Грид.СвязатьСлойСГридом" ("Грид", "Слой"): the
//     grid shows the layer's dataset with the columns of the layer's customizer (CustomizeGrid on
//     the grid's own columns; plane view kept), the first selectable visible column current, the
//     column filters kept by a disconnection put back, the grid asking the layer about its cells
//     (colours, hints, the edit button: uLayerGridLink.h), and the view's "Слой" set. A view
//     whose control is no grid is left alone.
//   TDisconnectGridFromLayer  "Платформа.Слои.Грид.ОтвязатьСлойОтГрида" ("Грид", "Слой"): keeps
//     the grid's title filters (a variables collection, or an empty interface when none) and the
//     dataset's filter text (then cleared) in the layer's context, then unbinds the grid through
//     "Платформа.Представления.Грид.ОтвязатьОтДанных".
//   TSetNoCopyGridColumn      "Платформа.Интерфейсы.НастроитьНекопируемыеПоляИнтерфейса" ("Грид",
//     "Слой"): the columns the contextual property "Платформа.НастройкаНекопируемыхПолей" lists
//     (asked in the layer's extended context with its alias set) are left out of copied records;
//     the view's "Слой" becomes Null.
//   TRefreshParamsInGridColumnTitles "Платформа.Слои.Грид.ПодставитьКонстантыВЗаголовкиКолонок"
//     ("Грид", a grid's handle or its view, "Слой"): a column whose field's label holds "<name>" macros shows
//     them expanded in the layer's extended context.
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

#define MV_LAYER_GRID_CONTROLLER(Name)                          \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_LAYER_GRID_CONTROLLER(TConnectGridToLayer)
MV_LAYER_GRID_CONTROLLER(TDisconnectGridFromLayer)
MV_LAYER_GRID_CONTROLLER(TSetNoCopyGridColumn)
MV_LAYER_GRID_CONTROLLER(TRefreshParamsInGridColumnTitles)

#undef MV_LAYER_GRID_CONTROLLER

}  // namespace mv
