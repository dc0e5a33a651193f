#pragma once
// The inspector's requests of one parameter that act on its line ("Объект", a row handle) or on
// a string list ("Список", a handle):
//   TSetValueParamController        requires "Объект", "Текст", "Параметр": fires
//       "УстановитьЗначение" ("Параметр", "Текст", "Объект"); the text becomes the value unless a
//       handler answered "Результат" = true; an expanded line then runs its collapse hook with
//       the user's kind, so the controllers of "СвернутьРазвернутьПараметры" run again;
//   TDropDownListParamController    requires "Параметр", "Список": refills the list from the
//       "СписокЗначений" a handler of "РаскрытьСписок" answered, else with the captions of the
//       parameter's value list;
//   TEditButtonClickParamController requires "Параметр", "Объект": fires "ВызватьСправочник"
//       ("Параметр", "Объект"); a "Значение" answered becomes the line's value;
//   TSetValueParamLayerPickListController requires "Параметр", "Текст": the pick-list choice of
//       a layer parameter; a changed value drops the parameter's children, and an emptied one
//       collapses the line "Объект" (when given);
//   TGetValuePropController         requires "Представление" (the inspector's view): the first
//       line's text put into its editor (nothing without lines or an open editor).
// Threads: the GUI thread; the registered instances keep no state.

#include "params/newer/qt/uParamLineControllers.h"

namespace mv {

class TSetValueParamController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Объект", "Текст", "Параметр"});
  }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TDropDownListParamController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Параметр", "Список"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TEditButtonClickParamController : public ComImplements<TParamController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Параметр", "Объект"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TSetValueParamLayerPickListController : public ComImplements<TSetValueParamPickListController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TGetValuePropController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
