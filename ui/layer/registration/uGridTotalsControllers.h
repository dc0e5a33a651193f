#pragma once
// Controllers of a grid's totals and selections. Each checks its required parameters under its
// class name first; "Грид" is a grid view (its control a TCoolGrid) unless said otherwise.
//
//   TShowTotalsLayerInGrid    "Слой" (a totals layer), "Грид": sets the totals-rows option (bit
//     28) and gives each summed money column (types 4 and 23, aggregate "sum") one fixed row
//     per totals record (bold, right aligned; rows after the first in the highlight colours).
//   TUpdateTotalInGrid        "Слой" (the totals layer), "Грид", "Поле" (a field's handle): the
//     fixed row of the totals dataset's current record shows the field's text anew.
//   TClearTotalsInGrid        "Грид": clears the totals-rows option.
//   TCoolGridRefreshView      "Таблица" (a layer): repaints the grids over the layer's dataset.
//   TCoolGridCalcSelectionSumms "Грид", "Таблица": the footers of sum columns show the sums of
//     the marked rows (",0.00") and the footer option (bit 23) is set; without marks the footer
//     option is cleared.
//   TGetSelectionValuesInGrid "Грид", "Поля" (comma list), optional "РазделительПолей" and
//     "РазделительСтрок" (","): writes "результат", the texts of those fields of the marked rows
//     (else the current one); a text holding a separator, or else a blank, is put in double
//     quotes.
//
// Errors: a missing parameter (CheckRequiredParams), a value of the wrong kind, a missing grid
// view of TGetSelectionValuesInGrid ("…: в параметре Грид передан нулевой указатель").
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

#define MV_GRID_TOTALS_CONTROLLER(Name)                         \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_GRID_TOTALS_CONTROLLER(TShowTotalsLayerInGrid)
MV_GRID_TOTALS_CONTROLLER(TUpdateTotalInGrid)
MV_GRID_TOTALS_CONTROLLER(TClearTotalsInGrid)
MV_GRID_TOTALS_CONTROLLER(TCoolGridRefreshView)
MV_GRID_TOTALS_CONTROLLER(TCoolGridCalcSelectionSumms)
MV_GRID_TOTALS_CONTROLLER(TGetSelectionValuesInGrid)

#undef MV_GRID_TOTALS_CONTROLLER

// The text of one value among separated values: in double quotes when it holds a separator, or
// else a blank; inner quotes stay as they are.
std::string SeparatedValueText(const std::string& value, const std::string& fieldSeparator,
                               const std::string& rowSeparator);

}  // namespace mv
