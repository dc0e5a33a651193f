#pragma once
// Controllers that act on views of grids, tool buttons, status bars and navigators. Each checks
// its required parameters first (CheckRequiredParams under its class name); views are read as
// interfaces and their properties set through the view's own names.
//
//   TDisconnectGridFromData   "Грид": leaves flat view as it was, closes the editor, detaches
//                             the data, drops the sort, the grouping fields and the columns;
//                             meanwhile a grid outside any form sits on "FictiveForm".
//   TGetGridRecordCount       "Грид": writes "ЧислоЗаписей", the record count of the view's
//                             "Dataset", or -1 without one.
//   TGridCheckModifyStatus    "Грид": asks the grid's modify-status hook with codes 0 and 1.
//   TToolButtonClick          "Кнопка" (a tool button view), optional "Нажать" (false: nothing
//                             happens) and "Нажата" (the down state of a check button): clicks it.
//   TSetTextToStatusPanel     "ПанельСтатуса", "Текст", optional "ИндексПанели" (0): sets that
//                             panel's text; the item is quoted, so a text with blanks or commas
//                             arrives whole.
//   TCrystalTurnOn / TCrystalTurnOff
//                             "Кнопка" (a grid tool button view): "ЕстьИзменения" on or off.
//   TDisconnectNavigatorFromData
//                             "Навигатор": "Dataset" 0.
//   TClearBlockTree           "Блоки" (a block tree view): removes every block.
//   TClearTreeView            "Дерево" (a tree view): deletes every node.
//   TAddTabInTabControl       "ПанельЗакладок" (a tab control view), "ИмяЗакладки", optional
//                             "Объект": appends a tab of that name, carrying the object, unless
//                             the control is not placed or has a tab of that name (any case).
//   THighLightItemTabControl  "ПанельЗакладок", "Подсветка", optional "ИндексЗакладки" (the
//                             current tab when absent or out of range): highlights the tab or
//                             takes its highlight away.

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/controls/uControlView.h"

namespace mv {

// The view under `name` as an interface; the interface-cast error for anything else.
template <class I>
ComPtr<I> ViewParamAs(IParamValues* params, const char* name, const char* itfName) {
  auto view = params->Get_Value(name).AsInterface<I>();
  if (!view) throw EBaseException("TViewController", std::string("Параметр \"") + name + "\" не поддерживает " + itfName,
                                  "Execute");
  return view;
}

// The control of the view under `name`, of class T; the interface-cast error for a value that is
// no view, the invalid-cast error for a control of another class.
template <class T>
T* ControlOfView(IParamValues* params, const char* name, const char* className) {
  auto view = ViewParamAs<IViewControl>(params, name, "IViewControl");
  TControl* control = view->GetControl();
  auto* typed = dynamic_cast<T*>(control);
  if (!typed) RaiseInvalidCast(control ? control->ClassName() : "", className);
  return typed;
}

#define MV_VIEW_CONTROLLER(Name)                                      \
  class Name : public ComImplements<TBaseObject, IController> {       \
   public:                                                            \
    void Execute(IParamValues* params) override;                      \
  };

MV_VIEW_CONTROLLER(TDisconnectGridFromData)
MV_VIEW_CONTROLLER(TGetGridRecordCount)
MV_VIEW_CONTROLLER(TGridCheckModifyStatus)
MV_VIEW_CONTROLLER(TToolButtonClick)
MV_VIEW_CONTROLLER(TSetTextToStatusPanel)
MV_VIEW_CONTROLLER(TCrystalTurnOn)
MV_VIEW_CONTROLLER(TCrystalTurnOff)
MV_VIEW_CONTROLLER(TDisconnectNavigatorFromData)
MV_VIEW_CONTROLLER(TClearBlockTree)
MV_VIEW_CONTROLLER(TClearTreeView)
MV_VIEW_CONTROLLER(TAddTabInTabControl)
MV_VIEW_CONTROLLER(THighLightItemTabControl)

#undef MV_VIEW_CONTROLLER

}  // namespace mv
