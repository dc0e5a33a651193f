#pragma once
// The object binds between the older panel's rows and parameters: each row and the parameter it
// shows are joined by a bind made by name through the object factory (uParamKinds.h chooses the
// name: "…Параметр.Ограничение.СвязьСМоделью" for a restriction-type row, else the bind of the
// parameter's kind), its slot "Представление" the row and "Модель" the parameter. The binds a
// controller makes are kept in the object cache ("Кэш") of the parent bind it is given as
// "Связь", as owned entries.
//
//   TCreateChildBindsForParamsController  "Модель" (unused), "Представление" (a view answering
//       the row list IParamsInspectorItf, else EIllegalArgumentException "не могу получить
//       интерфейс: IParamsPropertyListItf"), "Связь": binds every row of the view in list order;
//       a bind that connects is kept under the row's name (a main row's is its parameter's
//       name, a restriction-type row's that + ".Ограничение"), one that does not is dropped.
//       Rows without a parameter are passed over.
//   TCreateChildBindForParamController  "Модель" (IParamBase), "Представление" (the row),
//       "Связь": the bind step below. Registered twice (the same behaviour under two names).
//   TDisconnectBindParam  "СвязьПредставления" (the parent bind), "МодельПараметра": disconnects,
//       takes out of the parent's cache and finalizes every bind of the parameter's map;
//       EIllegalArgumentException "Не могу освоюодить связь" (method "TDisconnectBindParam")
//       when the map is missing or is no map, or anything fails on the way.
//   TRedirectionController  "Модель" (IParamBase), "Представление" (unused); with "ИмяСобытия"
//       in the call, hands a row's event on to the parameter: "ПолучитьРезультат",
//       "ПолучитьСостояниеЧек", "УстановитьСостояниеЧек", "ПолучитьЗначение",
//       "УстановитьЗначение" and "РедактироватьПоКлику" run the parameter's standard operation
//       with the whole call; any other name copies "ИмяПараметра" into "ТипОграничения" and fires
//       that event on the parameter with the call.
//
// Bind step (parent, row, parameter N):
//   1. a nil row raises EIllegalArgumentException "ParamAdapter" (method "CreateChildBind");
//   2. a row of a parameter with a restriction-type row (value types 1 to 4 and 9) that is not
//      itself "N.Ограничение" (any letter case) first binds the row named after it +
//      ".Ограничение", found in its view's row list (a view without one raises "Не могу
//      получить список параметров представления", method "CreateChildBind"; a missing row is a
//      nil row);
//   3. the bind B is made and given its two objects; when it connects, the parent's cache keeps
//      it under B's name + "." + N;
//   4. connected or not, the string-keyed map at the parent's path "Кэш[N]" gets it under the key
//      "Кэш[" + B's name + "." + N + "]" (itself the path of that cache entry); the map is made
//      when the path holds Null, and left alone when it holds something else.
// A bind name neither the object factory nor the metadata's bind definitions know raises
// EClassNotSupported.
// Instances are stateless. Threads: the GUI thread.

#include <string>

#include "params/older/uParamsConstraintItf.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/orvanta/uObjectsBind.h"
#include "ui/layer/adapters/uParamsInspectorItf.h"

namespace mv {

class TCreateChildBindsForParamsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TCreateChildBindForParamController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  void BindRow(IObjectsBind& parent, IParamsPropertyItf* row, IParamBase& param);
};

class TDisconnectBindParam : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 private:
  void DisconnectAll(IObjectsBind& parent, IParamBase& param);
};

class TRedirectionController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
