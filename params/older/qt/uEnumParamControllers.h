#pragma once
// Enumeration parameters (value type 8) of the older panel: one flag row per entry of the
// enumeration under the parameter's own row, and the ticked entries as its result. The entries
// are the enumeration store's "name=value" items of the enumeration whose ID is the parameter's
// value list; the flag row of entry E of parameter N is named N + "." + E and captioned E.
//
// TBuildParamsForEnum requires "МодельПараметра" (the enumeration parameter) and "Представление"
// (the inspector view). The flag rows' style is that of the last definition of value type 7 in
// the templates model (kParamTemplatesAssembly). For entry k (from 0) a clone of the parameter
// (same definition and model, never added to the model) is named and captioned as above, made
// value type 7, one level deeper, placed at k + its position + 1 and given that style; the view
// fires "ДобавлениеПараметраФлаг" with only "МодельПараметра" = the clone, and the parameter's
// position := the clone's (fires "УстановитьПозицию"). The parameter keeps its clones among its
// child parameters (GetChildParams, by row name), which it finalizes when it ends; a clone built
// again under the same name replaces the earlier one, which is finalized.
//
// TGetResultEnumFromView requires "Представление" (the parameter's row) and "Результат":
// "Результат" := the comma text of the value parts of the row's pick-list entries whose flag
// row exists and is ticked, in pick-list order (an empty text for none).
//
// TDeleteEnumParamsController requires "Параметр" (the parameter's row): for a parameter of
// value type 8, removes the flag row of every pick-list entry (the view fires
// "УдалениеПараметра") and finalizes the clone it showed; other parameters are left alone.
//
// Instances are stateless. Threads: the GUI thread. Errors (EIllegalArgumentException):
// TBuildParamsForEnum without a layers manager "не могу получить менеждер слоев", with a view
// without connection points "Не могу получить интерфейс IConnectionPoints" (the flag rows made
// before stay), without a template of value type 7 "Нет шаблона параметра флаг (тип значения 7)
// в сборке <templates assembly>", all with method "TBuildParamsForEnum.Perform"; a value list
// that is no integer fails in the conversion before any row is made. The two others on a row
// whose view has no row list: "Не могу получить интерфейс IParamsPropertyListItf", method the
// class name.

#include <string>
#include <vector>

#include "params/older/uParamsConstraintItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

class TBuildParamsForEnum : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TGetResultEnumFromView : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

class TDeleteEnumParamsController : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

// The "name=value" items of the enumeration the parameter's value list names (its ID as an
// integer), in ascending value; raises for a value list that is no integer. Shared with the
// enumeration's own row (uParamRowControllers.h).
std::vector<std::string> EnumEntries(IParamBase& param, const std::string& className, const std::string& method);

}  // namespace mv
