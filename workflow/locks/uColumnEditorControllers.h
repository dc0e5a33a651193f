#pragma once
// Grid-column controllers of locked layers (registered stateless instances):
//
//   "Платформа.Блокировки.ДобавитьКнопкуНаКолонку"  TAddEllipsisForColumn: requires "Грид" (the
//       grid's columns, an object or its handle) and "ИмяКолонки"; gives the column of that field
//       an edit button (edit style ordinal 2). "Поле <name> не найдено и добавить кнопку
//       редактирования на него не удалось." (method "Perform") when the grid has no such column.
//   "Платформа.Интерфейсы.ДеревоПолей.ВызватьКонтроллерПоказаДереваАтрибутов"  TCallEditorController:
//       requires "Датасет" (a dataset handle), "ПолеАлиаса", "ПоказыватьПоля", "ПолеРезультата"
//       and "КликнутоеПоле". Only for the result column (exact name): with the layer alias the
//       dataset's "ПолеАлиаса" holds it sets "ОбработчикСработал" and shows the field tree
//       through "Платформа.Интерфейсы.ДеревоПолей.КонтроллерПоказаДереваАтрибутов" (when it is
//       registered); a confirmed choice ("Выполнено") is written into "ПолеРезультата". An empty
//       alias sets "ОбработчикСработал" to false.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TAddEllipsisForColumn : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCallEditorController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
