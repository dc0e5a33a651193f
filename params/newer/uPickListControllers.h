#pragma once
// Initialisation of parameters by kind and their pick lists.
//
// A value list (the parameter's "СписокЗначений") is comma text of quoted items "caption=value"
// (split at the first "="; a value may itself hold "=", as in "Равно=="). Lists are read and
// written with the comma-list helpers, so an item holding commas or quotes stays one item.
//
// Initialisation controllers (each requires "Параметр", the parameter to initialise):
//   string, number, date range  add the comparison child Имя + ".Ограничение" ("Тип ограничения",
//                               level + 1, read-only, a list, the kind's comparison list and
//                               initial value, the two pick-list controllers connected); the
//                               date range also connects itself, through a connection definition
//                               with kDateRangeMapping, to the child's "УстановитьЗначение":
//                               called so (ТипВызова = 1) it adds the child Имя + ".dateTo" on
//                               "between", at the position of the comparison's inspector line
//                               "Объект" (a line's handle; 0 or none: no position) less one, and
//                               detaches it on any other comparison;
//   accept date                 the children "КонечнаяДата", "НачальнаяДата" and "Даты";
//   enumeration                 one read-only flag child Имя + "." + caption per list item, of
//                               value type 5 and the item's integer value (a value part that is
//                               no integer raises; the children made before stay);
//   layer                       marks the parameter expandable.
// Existing children are never duplicated: initialising twice changes nothing.
//
// Pick-list controllers: TGetValueParamPickListController answers "Текст" = the caption of the
// parameter's value (the value itself when no item has it); TSetValueParamPickListController
// sets the value of the caption "Текст" (the caption itself when no item has it) and answers
// "Результат" = true, or false when setting failed (the failure is not passed on).
//
// Threads: the host thread; the registered instances keep no state.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "params/newer/uConstraintParamsItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kInitDateRangeName =
    "Платформа.ПараметрыОграничений.Параметр.ИнициализироватьПараметрДатаИнтервал";
inline constexpr const char* kDateRangeMapping =
    "Параметр<Параметры:Параметр,Текст<Параметры:Текст,Владелец<Контейнер:,Объект<Параметры:Объект,ТипВызова<Константа:1";

// The comparison lists and the accept-date list, as stored.
extern const char* const kStringComparisons;
extern const char* const kNumberComparisons;
extern const char* const kDateComparisons;
extern const char* const kAcceptDateKinds;

// One stored item: the caption and value in double quotes.
std::string PickListItem(const std::string& caption, const std::string& value);
// The items of a value list as caption and value.
std::vector<std::pair<std::string, std::string>> PickListPairs(const std::string& valueList);
// The caption of the first item of that value, or the value itself.
std::string CaptionOfValue(const std::string& valueList, const std::string& value);
// The value of the first item of that caption, or the caption itself.
std::string ValueOfCaption(const std::string& valueList, const std::string& caption);

// The frame of a controller of one parameter: checks its required names (CheckRequired, with
// ClassName() as the sender), reads "Параметр" and performs.
class TParamController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;

 protected:
  virtual void CheckRequired(IParamValues* params) { CheckRequiredParams(ClassName(), params, {"Параметр"}); }
  // Runs after "Параметр" was checked and read.
  virtual void Perform(IParamDescription& param, IParamValues& call) = 0;
};

class TInitParamStringController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TInitParamFloatController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TInitParamDateRangeController : public ComImplements<TParamController> {
 public:
  // Named by its registered name, under which the comparison child's connection finds it.
  TInitParamDateRangeController() { SetInternalObjectName(kInitDateRangeName); }

 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TInitParamAcceptDateController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TInitParamEnumController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TInitParamLayerController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues&) override { param.SetExpandable(true); }
};

class TGetValueParamPickListController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

class TSetValueParamPickListController : public ComImplements<TParamController> {
 public:
  // Sets the value the caption stands for.
  virtual void ApplyCaption(IParamDescription& param, const std::string& caption);

 protected:
  void CheckRequired(IParamValues* params) override { CheckRequiredParams(ClassName(), params, {"Параметр", "Текст"}); }
  void Perform(IParamDescription& param, IParamValues& call) override;
};

// A flag line shows only its check box: "Текст" = empty text.
class TGetValueFlagParamController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription&, IParamValues& call) override { call.Set_AsString("Текст", ""); }
};

}  // namespace mv
