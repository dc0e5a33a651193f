#pragma once
// Controllers that build and switch the detail pieces of a document editor: the detail list and
// the detail tabs of a layer, the current detail, the detail of the current tab, the detail-view
// event up the header chain and the detail button's hint. Each checks its required parameters
// under its class name first. Detail fields are the fields of a layer's description of type 14
// or 19; a field's ID names it in blocks and tabs, its "DisplayLabel" is its caption.
//
//   TDetailsBlockCreator  "ДеревоБлоков" (a block tree view), "Слой", "Создать": true adds one
//     block per detail field (hidden ones too; ID the field's ID) and selects the first block;
//     false clears the blocks.
//   TDetailsTabCreator    "ПанельЗакладок" (a tab control view), "Слой", "Создать",
//     "Представление", optional "Обновление": builds the tabs (creating), or keeps those the
//     layer's tab list names (updating), or clears them and opens the collapsed panes below the
//     view (neither); a dropped current tab makes the first tab current and
//     writes "ИДДетализации", the kept detail nearest before it (else after it; 0 none). Nothing
//     while the tab control is on no window.
//   TGetCurrentDetail     "Модель", "Блок" (a block's handle): "Детализация", the open detail of
//     the block's field (Null for no block).
//   TGetCurrentDetailByID "Модель", "ИДДетализации": the same by a field ID (below 1: Null).
//     An ID that names no field raises "Не найдена детализация слоя: ИД=<ID>".
//   TGetLayerRefAtLevel   "Объект" (a tab control's handle), "АлиасСлоя", "АлиасСлояЗаголовка":
//     "РезультатКонтроля", whether the current tab shows a detail field of the header layer
//     whose class name is "АлиасСлоя".
//   TCreateDetailsCascadeEvent "Детализация" (Null: nothing), "Представление", "Связь": fires
//     "СозданиеПредставленияДетализации" up the detail's header chain.
//   TChangeDetailButtonHint "ХинтЗаголовка", "ХинтДетали", "Кнопка" (a tool button view),
//     optional picture indexes (-1 keeps the picture): a pressed button shows the detail's hint.
//
// Errors: a missing parameter (CheckRequiredParams), values of the wrong kind, the messages
// above. Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

#define MV_DETAIL_CONTROLLER(Name)                              \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                      \
    void Execute(IParamValues* params) override;                \
  };

MV_DETAIL_CONTROLLER(TDetailsBlockCreator)
MV_DETAIL_CONTROLLER(TDetailsTabCreator)
MV_DETAIL_CONTROLLER(TGetCurrentDetail)
MV_DETAIL_CONTROLLER(TGetCurrentDetailByID)
MV_DETAIL_CONTROLLER(TGetLayerRefAtLevel)
MV_DETAIL_CONTROLLER(TCreateDetailsCascadeEvent)
MV_DETAIL_CONTROLLER(TChangeDetailButtonHint)

#undef MV_DETAIL_CONTROLLER

}  // namespace mv
