#pragma once
// The controllers of the layer-edit wizard: a wizard that edits one record of a layer page by
// page. A field's page is its "FieldPosition" div 10000000. One shared instance each in
// "System.Controllers" (registered by RegisterMasterDlg); lists travel as comma text.
//
//   "Платформа.Мастера.МастерПредставленияСлоя.РазделениеОписанияПолей" (TSplitFieldsDef): "Слой",
//     "Позиция" (page numbers); "СписокПолей" := the fields of those pages, page by page in the
//     list's order, within a page by "FieldPosition;FieldRole;FieldType"; fields whose
//     "FieldRole" is 0 or -1 are left out.
//   "….ПостроитьПредставлениеПоПолям" (TBuildViewByFields): "СписокПолей", "Слой", "Представление"
//     (the page's interface). Nothing for an empty list. Writes the layer's name into
//     "Представление.Элемент[ЗаголовокСлоя].Подпись", shows the layer's record in the expanded
//     grid "Представление.Элемент[Грид]" (titles 0 high) and frees the grid's columns of other
//     fields; a page without a grid shows the message "Нет грида!".
//   "….СоздатьМастерСлоя" (TBuildLayerMaster): "ПозицииШагов" (items each ended by ";"), "Мастер",
//     "Слой", optional "ИменаШагов"; opens an inactive layer empty and, for each item, runs the
//     page's controller "….СозданиеПредставления" (from metadata: it leaves "Интерфейс" and maybe
//     "Помощь") and then "Платформа.Мастера.ДобавитьШагМастера" on one collection with
//     "Позиция", "Номер" (from 1) and "Имя" (the name at that place, else "Шаг<n>").
//   "….СохранитьЗначенияПолей" (TSaveFieldsValue): "Мастер", "Слой"; keeps the record's non-empty
//     field texts by name in the wizard's "ЗначенияПолей" (one list, emptied by every save).
//   "….ВосстановитьЗначенияПолей" (TRestoreFieldsValue): "Мастер", "Слой"; writes the kept text
//     back into every field whose text differs (a field without one is emptied); "Нет списка
//     сохраненных значений полей" without a save.
//   "….ПоказатьМастерРедактированияСлоя" (TShowMasterMenu): "Мастер", "Слой"; offers "Редактировать"
//     and "Добавить" in a pop-up menu ("СписокИмен"; the menu controller answers "Индекс"), edits
//     the current record, or adds one for "Добавить" or an empty layer, then shows the wizard.
//
// Missing parameters fail in CheckRequiredParams; errors of field writes and of the controllers
// called pass through. Threads: the GUI thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

#define MV_LAYER_MASTER_CONTROLLER(Name)                      \
  class Name : public ComImplements<TBaseObject, IController> { \
   public:                                                     \
    void Execute(IParamValues* params) override;               \
  }

MV_LAYER_MASTER_CONTROLLER(TSplitFieldsDef);
MV_LAYER_MASTER_CONTROLLER(TBuildViewByFields);
MV_LAYER_MASTER_CONTROLLER(TBuildLayerMaster);
MV_LAYER_MASTER_CONTROLLER(TSaveFieldsValue);
MV_LAYER_MASTER_CONTROLLER(TRestoreFieldsValue);
MV_LAYER_MASTER_CONTROLLER(TShowMasterMenu);

#undef MV_LAYER_MASTER_CONTROLLER

}  // namespace mv
