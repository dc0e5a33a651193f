#pragma once
// The parameter-passing controllers: which values of a sender's context travel to a receiver's
// new context when a layer creates a detail, a handbook layer, a form or a query, and the values
// that steer the receiver's restrictions (its state, dates, budget).
//
// The seven standard passers are connected to "ПередачаПараметров" of every layer in the order
// below; each reads the event of "ОписаниеПередачи" (required). Passing variants as senders use
// them: 1 a layer created from another, 2 and 4 the checker, 3 a field's handbook layer, 5 a
// detail layer, 6 and 7 query building, 8 a register layer. To copy a name is to write the
// source's value under the same name into the target when the source defines the name.
//
// None keeps state: one instance serves every layer.

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uAssignParamsController.h"

namespace mv {

// Variant 1: the rename mapping's entries (target=source) whose source begins with "$Layer" pass
// their value and their ".Ограничение" under the target name, when they hold one. Variants 1 to
// 4 and 8: "$Layer.FacialAccCls" and, while the source keeps "$NSI.History", the history
// settings. Variant 6: "$Layer.LayerRef", "$Layer.UpdateGroupIndex". Variant 5: the detail's
// switches. "$BudgetRef" passes except to a detail, where only the remote-workplace server
// passes it. Variants 3 and 5: "$FacialAccRights.Disable", "$Version.Контекст". Always:
// "$System.ЗаменаВнешнейБД", "ОбщийКонтекст".
class TLayerFieldsAssignParamsController : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

// Variant 1: "ТипДатыУнивер", "НачальнаяДата", "КонечнаяДата".
class TDateAssignParamsController : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

// The document state a receiver shows ("$Layer.Сотояние": 1 accepted only, 2 not rejected).
// Variant 1 without a date kind in the source: accepted only, or not rejected when the source
// asks for not approved documents ("ПоказыватьНеутвержденныеДокументыВСправочнике" = 1; a value
// that is no integer raises). Variant 3: the source's switches that turn a handbook's state and
// date filtering off. Variants 2 and 4: accepted only.
class TStateAssignParamsController : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

// Variant 1: "Задачи.ВыбиратьОтклоненные".
class TRejectDocAssignParamsController : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

// Variants 1 to 4: the task's facial account ("ЛицевойСчетЗадачи") as "$Layer.FacialAccCls".
class TTaskFacialAccClsAssignParamsController : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

// Variant 1: "$Layer.OwnerUser", "$Layer.ExecuterUser".
class TUserAssignParamsController : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

// Variants 1 and 4: "КодыСостояний".
class TStatesAssignParamsController : public ComImplements<TAssignParamsController> {
 protected:
  void AssignParams(IAssignParamsEvent* event) override;
};

// "Платформа.Слои.РазрешитьВыборНепринятыхДокументовИзСправочника", connected to a handbook
// handler's passing: "ПараметрыСобытия" (required: the handler's event parameters, holding
// "ОписаниеПередачи" and "ИмяПоля"), "ДоступныеПоля" (comma text). For a handbook (variant 3) of
// one of the listed fields (any case) the handbook offers not approved documents too.
class TAllowNotAcceptedStateForHandbook : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// "Платформа.Слои.РазрешитьВыборНепринятыхДокументовПриВычисленияхКвенди": "ВариантПрисвоения"
// and "ПараметрыПриемника" (required). For variant 1 into a context without a date kind, the
// receiver gets no state restriction and date kind 0 (no date restriction either).
class TAllowNotAcceptedStateForCalulate : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// Connects new instances of the seven standard passers to the layer's "ПередачаПараметров", in
// the order above (TLayerFieldsAssignParamsController first, TStatesAssignParamsController last).
void ConnectStandardAssignParamsControllers(ILayer* layer);

}  // namespace mv
