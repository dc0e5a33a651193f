#pragma once
// The check list window and a button editor's comma list kept in step with its check marks.
//
//   TCreateCheckListController  "Платформа.Представления.ОкноСпискаЧек.СоздатьСписокЧек":
//                               "Строки" (comma list), "ОкноСпискаЧек" (a check list view);
//                               optional "Ширина", "Высота" (integers) and "Цвет" (a colour name
//                               such as "clWindow", or a number). The items split at commas only:
//                               blanks stay inside an item, and a "$" in an item comes out as a
//                               blank.
//   TBtnEditSetCheckStateListController
//                               "Платформа.Представления.КнопкаРедактор.УстановитьЧекВСписке":
//                               "Объект" (the button editor's handle), "Список" (the handle of the
//                               list of item texts), "Индекс", "Состояние" (required, not read):
//                               the item at "Индекс" leaves the editor's comma list when it is
//                               there (any letter case), else joins it at the end.
//   TBtnEditGetCheckStateListController
//                               "Платформа.Представления.КнопкаРедактор.ПолучитьЧекВСписке":
//                               "Объект", "Список", "Индекс": "Состояние" = 1 when the editor's
//                               text contains the item anywhere (a part of a longer item counts);
//                               otherwise nothing is written.
// Errors: a missing parameter (CheckRequiredParams); a dead or wrong handle; an index outside
// the list (EIndexOutOfBoundsException).

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

#define MV_CHECK_LIST_CONTROLLER(Name)                          \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_CHECK_LIST_CONTROLLER(TCreateCheckListController)
MV_CHECK_LIST_CONTROLLER(TBtnEditSetCheckStateListController)
MV_CHECK_LIST_CONTROLLER(TBtnEditGetCheckStateListController)

#undef MV_CHECK_LIST_CONTROLLER

}  // namespace mv
