#pragma once
// The newer panel's lines joined to their parameters by object binds: each line is bound to its
// parameter by a bind made from the definition "Платформа.ПараметрыОграничений.Параметр.
// СвязьПредставленияСМоделью" (slots "Модель": the parameter, "Представление": the line view),
// kept in an object cache under kDetailBindPrefix + the parameter's name (the line's tab, never
// its caption, so a bind is found again by the name it was stored under). The binds of a
// parameter's children are kept in the cache of the parameter's own bind ("Кэш").
//
//   TCustomizeParamsColletcionController  requires "ПараметрыОграничений", "Представление"
//       (optional "Кэш"): the lines of every parameter of the panel, the cache's names taken from
//       the last to the first and every line put at index 0, so the first parameter's line ends
//       on top and each parent above its children (children are built first). Without "Кэш" the
//       top-level binds are neither made nor stored; children's binds are.
//   TAddParamToViewController     requires "Параметр", "Представление", "Кэш" ("Инспектор" when
//       "Представление" is no view): the parameter's line appended, bound, and its children's
//       lines under it.
//   TAddChildParamToViewController requires "Параметр", "Владелец", "Представление" (the owner's
//       line view), "Кэш": fires "ПередДобавлениемПодчиненногоПараметра" on the owner and each
//       ancestor, then puts the child's line right below its owner's, bound, with its children.
//   TDelParamToViewController / TDisconnectFinalizeBindForChildController
//       require "Параметр", "Кэш" (and "Владелец"): disconnect and finalize the parameter's bind
//       when the cache holds one; the entry stays.
//   TDelChildParamToViewController requires "Параметр", "Владелец", "Представление"; it changes
//       nothing (the line stays until the view is built again).
// A missing bind definition, or a bind that does not connect, raises EBaseException
// kMissingParamBind (method "Perform"); lines made before stay.
//
// Threads: the GUI thread; the registered instances keep no state.

#include "params/newer/qt/uParamLineControllers.h"

namespace mv {

inline constexpr const char* kParamBindName = "Платформа.ПараметрыОграничений.Параметр.СвязьПредставленияСМоделью";
inline constexpr const char* kMissingParamBind =
    "Не удалось найти связь Платформа.ПараметрыОграничений.Параметр.СвязьПредставленияСМоделью";
inline constexpr const char* kDetailBindPrefix = "DetailBind";

class TParamViewController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 protected:
  virtual void CheckRequired(IParamValues* params) = 0;
  virtual void Perform(IParamValues& call) = 0;
};

class TCustomizeParamsColletcionController : public ComImplements<TParamViewController> {
 protected:
  void CheckRequired(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"ПараметрыОграничений", "Представление"});
  }
  void Perform(IParamValues& call) override;
};

class TAddParamToViewController : public ComImplements<TParamViewController> {
 protected:
  void CheckRequired(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Параметр", "Представление", "Кэш"});
  }
  void Perform(IParamValues& call) override;
};

class TAddChildParamToViewController : public ComImplements<TParamViewController> {
 protected:
  void CheckRequired(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Параметр", "Владелец", "Представление", "Кэш"});
  }
  void Perform(IParamValues& call) override;
};

class TDelParamToViewController : public ComImplements<TParamViewController> {
 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Параметр", "Кэш"}); }
  void Perform(IParamValues& call) override;
};

class TDisconnectFinalizeBindForChildController : public ComImplements<TDelParamToViewController> {
 protected:
  void CheckRequired(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Параметр", "Владелец", "Кэш"});
  }
};

class TDelChildParamToViewController : public ComImplements<TParamViewController> {
 protected:
  void CheckRequired(IParamValues* params) override {
    CheckRequiredParams(ClassName(), params, {"Параметр", "Владелец", "Представление"});
  }
  void Perform(IParamValues& call) override;
};

}  // namespace mv
