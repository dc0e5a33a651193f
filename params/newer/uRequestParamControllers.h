#pragma once
// Amendment and request parameters: under a law-project parameter P (its context "Слой" is the
// layer the requests apply to), a group "Поправки" with one check line per amendment of the
// chosen project; ticking an amendment adds under it a group "Заявки" with one check line per
// change request; ticking a request applies it to the layer at once through the metadata's
// controller "РеестрПоправок.ПоправкиКЗакону.ПрименитьЗаявки" ("Заявка.ИД", "Поправка.ИД",
// "Документ.ИД", "Слой"); unticking one reopens the layer and applies the requests still ticked.
//
//   TInitParamModifController ("Платформа.ПараметрыОграничений.ИнициализироватьПараметрПоправка";
//       requires "Параметр"): P expandable;
//   TAddModifParamsController ("…Параметр.ДобавитьПараметрыПоПоправке"; requires "Параметр"):
//       P read-only, its children cleared; while its pick list is still the single item
//       "Очистить=", fills it with one item "<НомерПроекта> - <Документ_Имя> - <Наименование>=<ИД>"
//       per law project; otherwise the project is the list item whose caption equals P's value
//       (a project whose caption merely contains it is not taken) and its amendments become
//       lines "Поправка<n>" ("Поправка №<number> - Имя: <name>", context "DocID", "ModifID",
//       "Layer") of the group. Raises Exception "Не выбран проект закона о бюджете" when P has
//       no value;
//   TGetModifValueController (connected to each amendment line's "УстановитьСостояниеЧек";
//       requires "Параметр", "Состояние"): ticked, adds the requests group with lines
//       "Заявка<n>" ("Заявка №<number> - ЛС: <account>", context "RequestID", "ModifID", "DocID",
//       "Layer"); unticked, unticks the request lines, recomputes the layer, and drops the group
//       (also when recomputing fails);
//   TGetRequestValueController ("…Параметр.ПересчитатьСостояниеЗаявок"; requires "Параметр",
//       "Состояние"): state 1 applies the line's request and empties the rows' lock caches
//       ("LockCacheField", "LockCacheFieldForControllers"); any other state reopens the layer and
//       applies every ticked request of the tree, keeping the current row where it can;
//   TBlockLayerWithRequestController ("Платформа.Блокировки.БлокироватьСлойПриПримененииЗаявок";
//       requires "Модель", a layer): "Результат" = false when a request line of the tree its
//       context holds as "ОграничениеПоЗаявкам" is ticked, else true; errors of the walk count as
//       nothing ticked.
//
// Threads: the host thread; the registered instances keep no state.

#include "params/newer/uPickListControllers.h"

namespace mv {

inline constexpr const char* kApplyRequestsController = "РеестрПоправок.ПоправкиКЗакону.ПрименитьЗаявки";

class TInitParamModifController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues&) override { param.SetExpandable(true); }
};

class TAddModifParamsController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TGetModifValueController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Параметр", "Состояние"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TGetRequestValueController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Параметр", "Состояние"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TBlockLayerWithRequestController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
