#pragma once
// The row controllers of the older panel: each answers an add event of the parameter inspector's
// view ("ДобавлениеПараметра…", fired with "Представление", the inspector view, and
// "МодельПараметра", the parameter) by adding the inspector row that shows the parameter, and
// writes the row adapter it made into "Результат" (nil when it made none).
//
// A main row (one class per kind) is made only for the class's value types, and by the integer
// row never for a parameter named "$Layer":
//   1. the view's control must be a TParamsObjectInspector (the invalid-cast error otherwise);
//   2. a row is added and moved to the parameter's position when that is not negative;
//   3. row name := the parameter's name, caption, level; read-only := the parameter's
//      "Редактирование" as it is (True gives a read-only row);
//   4. the kind's settings (below);
//   5. the parameter's position := the row's index (fires "УстановитьПозицию");
//   6. the row is linked to the parameter (IParamPropertyLink);
//   7. when the view answers IParamsInspectorItf, it wraps the row in a row adapter.
// A failure in steps 2 to 7 raises EIllegalArgumentException with the class's message, method
// "AddParam" (the row may stay in the inspector).
//
//   class                                value types  value kind  settings                  message
//   TAdditionIntParamController          1, 9         1           value (6)                 "Не могу добавить параметр на Панель"
//   TAdditionFloatParamController        2, 4         2           value (6)                 "Не могу добавить параметр на Панель"
//   TAdditionStringParamController       3            0           value (6)                 "Не могу добавить параметр на Панель"
//   TAdditionDateParamController         5            4           mask, style               "Не могу добавить Дата на Панель"
//   TAdditionFlagParamController         7            1           enabled, style            "Не могу добавить параметр флаг на Панель"
//   TAdditionFlagParamControllerEx       14           1           style, pick list (1)      "Не могу добавить параметр флаг на Панель"
//   TAdditionPickListExParamController   13           1           enabled, style, pick      "Не могу добавить параметр флаг на Панель"
//                                                                 list (2)
//   TAdditionEnumParamController         8            1           options := {poPickListNames}, "Не могу добавить параметр на Панель"
//                                                                 pick list (3)
//   TAdditionCLSParamController          0, 6, 22                 mask (4), style           "Не могу добавить параметр на Панель"
//   TAdditionLayerParamController        15           0           layer (5)                 "Не могу добавить параметр на Панель"
// "style": the parameter's style, when it has one, replaces the row's edit-button style. Pick list
// (1): options := {poPickListNames}; (2): options += {poPickListNames}; both: the items of the
// parameter's value list (comma text of "name=value"), the row's value := the name of the first.
// Pick list (3): the "name=value" entries of the enumeration whose ID is the parameter's value
// list (uEnumParamControllers.h), nothing shown; without a layers manager, or for a value list
// that is no integer, the row fails. Mask (4): the parameter's mask with every "0" made "9".
// The enumeration row, like the integer one, is never made for a parameter named "$Layer".
// Layer (5): edit buttons ebsPickList and ebsEllipsis, a bold caption, options {poPickListNames}
// and the pick list's first item "Очистить=", after which the history of chosen layers follows.
// Value (6): the row shows the value the parameter holds (GetValue as text) when it is not empty,
// so a value set from the parameter's definition before the row existed is on screen.
//
// TAdditionPickListParamController adds the restriction-type row under a parameter of value type
// 1, 2, 3, 4 or 9 not named "$Layer": named after the parameter + ".Ограничение", caption "Тип
// ограничения", one level deeper, a read-only pick list (ebsPickList, poPickListNames) of the
// restriction types of the value type (uConstraintTypes.h) showing the first; the parameter's
// restriction type := that type's code ("=" for numbers, "containing" for strings; fires
// "УстановитьТипОграниченияПараметра"); the parameter's position stays, its linked row becomes
// this one. Failures: as above with the message "не могу добавить параметр".
//
// Instances are stateless. Threads: the GUI thread.

#include <functional>

#include "params/older/uParamsConstraintItf.h"
#include "platform/orvanta/uControllerItf.h"
#include "platform/controls/uControlView.h"
#include "ui/layer/adapters/uParamsInspectorItf.h"

namespace mv {

class TParamsObjectInspector;
class TParamsProperty;

class TAdditionParamController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 protected:
  // Adds the parameter's row to the view; `row` stays nil when none is made. Nothing here.
  virtual void AddParam(IParamBase& param, IViewControl& view, ComPtr<IParamsPropertyItf>& row);
  // Runs `fill` on a new row of the view's inspector placed at `position` (when not negative),
  // links it to the parameter and has the view wrap it; any failure becomes `message`.
  void AddRow(IParamBase& param, IViewControl& view, int32_t position, const char* message,
              const std::function<void(TParamsProperty&)>& fill, ComPtr<IParamsPropertyItf>& row);
};

// A main row: the steps above, the class giving its value types and settings.
class TAdditionMainParamController : public TAdditionParamController {
 protected:
  void AddParam(IParamBase& param, IViewControl& view, ComPtr<IParamsPropertyItf>& row) final;
  virtual bool Shows(IParamBase& param) = 0;
  virtual const char* FailureMessage() { return "Не могу добавить параметр на Панель"; }
  virtual void Configure(TParamsProperty& property, IParamBase& param) = 0;
};

class TAdditionIntParamController : public TAdditionMainParamController {
 protected:
  bool Shows(IParamBase& param) override;
  void Configure(TParamsProperty& property, IParamBase& param) override;
};

class TAdditionFloatParamController : public TAdditionMainParamController {
 protected:
  bool Shows(IParamBase& param) override;
  void Configure(TParamsProperty& property, IParamBase& param) override;
};

class TAdditionStringParamController : public TAdditionMainParamController {
 protected:
  bool Shows(IParamBase& param) override;
  void Configure(TParamsProperty& property, IParamBase& param) override;
};

class TAdditionDateParamController : public TAdditionMainParamController {
 protected:
  bool Shows(IParamBase& param) override;
  const char* FailureMessage() override { return "Не могу добавить Дата на Панель"; }
  void Configure(TParamsProperty& property, IParamBase& param) override;
};

class TAdditionFlagParamController : public TAdditionMainParamController {
 protected:
  bool Shows(IParamBase& param) override;
  const char* FailureMessage() override { return "Не могу добавить параметр флаг на Панель"; }
  void Configure(TParamsProperty& property, IParamBase& param) override;
};

class TAdditionFlagParamControllerEx : public TAdditionMainParamController {
 protected:
  bool Shows(IParamBase& param) override;
  const char* FailureMessage() override { return "Не могу добавить параметр флаг на Панель"; }
  void Configure(TParamsProperty& property, IParamBase& param) override;
};

class TAdditionPickListExParamController : public TAdditionMainParamController {
 protected:
  bool Shows(IParamBase& param) override;
  const char* FailureMessage() override { return "Не могу добавить параметр флаг на Панель"; }
  void Configure(TParamsProperty& property, IParamBase& param) override;
};

class TAdditionEnumParamController : public TAdditionMainParamController {
 protected:
  bool Shows(IParamBase& param) override;
  void Configure(TParamsProperty& property, IParamBase& param) override;
};

class TAdditionCLSParamController : public TAdditionMainParamController {
 protected:
  bool Shows(IParamBase& param) override;
  void Configure(TParamsProperty& property, IParamBase& param) override;
};

class TAdditionLayerParamController : public TAdditionMainParamController {
 protected:
  bool Shows(IParamBase& param) override;
  void Configure(TParamsProperty& property, IParamBase& param) override;
};

class TAdditionPickListParamController : public TAdditionParamController {
 protected:
  void AddParam(IParamBase& param, IViewControl& view, ComPtr<IParamsPropertyItf>& row) override;
};

}  // namespace mv
