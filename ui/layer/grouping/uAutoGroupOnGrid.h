#pragma once
// Grid grouping for metadata: "RegisterAutoGroupOnGrid" registers one shared instance of each of
// these controllers in "System.Controllers", in this order. Each checks its required parameters
// first (CheckRequiredParams under its class name).
//
//   "Платформа.Представления.Грид.Группировка.СоздатьМенеджерГруппировок"  TCreateGroupHelper
//       "Грид" (a grid view): sets grid option 26 and writes "МенеджерГруппировки", a new
//       TGroupHelperEx (IGroupingManager) over the grid. The set stays open: its pending
//       insertions, edits and deletions stay pending, to be saved as before.
//   "Платформа.Представления.Грид.Группировка.УдалитьМенеджерГруппировок"  TFreeGroupHelper
//       "Грид", "МенеджерГруппировки": clears option 26 and finalizes the manager.
//   "Платформа.Представления.Грид.Группировка.СортировкаПоКолонкам"  TSortByColumnsWithGroup
//       "Грид", "МенеджерГруппировки", "Индекс": sorts (behind the grouping while grouped) and
//       writes back "Индекс", the set's resulting index.
//   "Платформа.Представления.Грид.Группировка.ПостроитьСписокЗначенийДляАвтоФильтра"
//       TDropDownFilterOnGridWithGrouping  "Объект" (the grid), "Поле" (the field), "Список" (the
//       list to fill): the cancel item, then the distinct values of the field among the data
//       records that the other columns' filters leave (group rows never), in value order, an
//       item's integer 1 when it is the column's current filter; writes "результат" = true.
//
// Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

#define MV_GROUPING_CONTROLLER(Name)                             \
  class Name : public ComImplements<TBaseObject, IController> {  \
   public:                                                       \
    void Execute(IParamValues* params) override;                 \
  };

MV_GROUPING_CONTROLLER(TCreateGroupHelper)
MV_GROUPING_CONTROLLER(TFreeGroupHelper)
MV_GROUPING_CONTROLLER(TSortByColumnsWithGroup)
MV_GROUPING_CONTROLLER(TDropDownFilterOnGridWithGrouping)

#undef MV_GROUPING_CONTROLLER

void RegisterAutoGroupOnGrid();

}  // namespace mv
