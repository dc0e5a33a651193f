#pragma once
// The controllers that show an older panel's model in the parameter inspector and take rows away
// again. They make no rows themselves: for each parameter they fire the inspector view's add
// event of the parameter's kind (uParamKinds.h) with a new collection holding "Представление"
// (the view) and "МодельПараметра" (the parameter), and the row controllers connected to those
// events make the rows.
//
//   TBuildParamsViewFromModel   "Модель" (IParamsConstraint), "Представление" (IViewControl):
//                               fires the add event of every parameter in list order (value type
//                               8 with the plain "ДобавлениеПараметра"); nothing for a view
//                               without connection points.
//   TBuildParamViewFromModel    "Модель" (IParamBase), "Представление": fires the parameter's add
//                               event and answers "ПараметрПредставления" as the handlers left it
//                               in that event's collection (nil without connection points).
//   TSynchronizePropModelToViewController
//                               "Представление" (a row, IParamsPropertyItf), "Модель": the row's
//                               caption, level and index := the parameter's caption, level and
//                               position, in this order.
//   TDeleteParmaFromView        "Представление", "МодельПараметра": removes the row named after
//                               the parameter (no error when there is none); a view without the
//                               row list raises EIllegalArgumentException "Не могу получить
//                               интерфейс IParamsPropertyListItf" (method "TDeleteParmaFromView").
//   TDeletePickListParamController
//                               the same arguments: removes the restriction-type row of a
//                               parameter that has one (value types 1 to 4 and 9, not "$Layer");
//                               nothing otherwise or for a view without the row list.
// Failures of the row controllers pass through the fired events unchanged.
// Instances are stateless. Threads: the GUI thread.

#include "params/older/uParamsConstraintItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/controls/uControlView.h"

namespace mv {

// Fires the add event of the parameter's kind (uParamKinds.h) on the view with "Представление"
// and "МодельПараметра"; answers the event's collection, with what the handlers left there, or
// nil when the view has no connection points.
ComPtr<IParamValues> FireAddEvent(IViewControl& view, IParamBase& param, bool wholeModel);

class TBuildParamsViewFromModel : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TBuildParamViewFromModel : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TSynchronizePropModelToViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDeleteParmaFromView : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDeletePickListParamController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
