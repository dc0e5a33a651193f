#pragma once
// The controllers that tie request documents to the document editor and to the administrator's
// comparison. Each is stateless and shared (one instance per registered name).
//
// "НСИ.Заявки.ВыбратьСвязьДляДетализации" (TSelectLayerView) and
// "НСИ.Заявки.Администратор.ВыбратьСвязьДляДетализации" (TAdministrationSelectLayerView):
//   "Модель" (required; a layer or null) → "ИмяПредставления", "ИмяСвязи": the table editor for a
//   handbook without detail fields (types 14 and 19), the document editor's level otherwise; the
//   administrator's links differ. A null model writes nulls.
// "НСИ.Заявки.Администратор.ОпределитьВыделенныеЗаявки" (TRequestBuilder):
//   "СписокДокументов" (IList of IEntity, each with its "ID") → "СписокЗаявок" (the header layer
//   opened on those documents), "АлиасСлоя", and "ВерсияСлоя" when the requests name a version.
//   Refuses requests of different handbooks ("Необходимо выбрать заявки для одного слоя") and of
//   different non-null versions ("Необходимо выбрать заявки с одинаковой версией слоя"), method
//   "Сравнение заявок"; nothing is written then. Without the list it does nothing. Document IDs
//   must be whole numbers (EIllegalArgumentException otherwise): they are the only data put
//   into the header layer's condition.
// "НСИ.Заявки.ПередатьОграничениеПоВерсии" and "Платформа.ПередатьОграничениеПоВерсии"
//   (TSendLayerVersionToDetailLayer, a parameter passer): "ОписаниеПередачи" (required) → the
//   receiving parameters get "$Version.ВерсияДанных" = the source record's "НомерВерсии" as an
//   integer (null gives 0). A source without "НомерВерсии" raises the dataset's field error.
//
// Threads: the host thread.

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uAssignParamsController.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TSelectLayerView : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 protected:
  // The link names of the two layouts (without and with detail fields).
  virtual const char* TableLink() const;
  virtual const char* LevelLink() const;
};

class TAdministrationSelectLayerView : public ComImplements<TSelectLayerView> {
 protected:
  const char* TableLink() const override;
  const char* LevelLink() const override;
};

class TRequestBuilder : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSendLayerVersionToDetailLayer : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

}  // namespace mv
