#pragma once
// TAddLayerParamsToModelEx: the parameters of the fields of the layer chosen in a layer
// parameter of the older panel (uLayerParamControllers.h).
//
// Reads "ПараметрСлой" (a layer parameter P; nothing without it). Builds only while P's cache flag
// "Кэш[ДобавлятьПараметрыПоСлою]" is True and its value is a text that is not empty. The layer of
// P's tag is created; for every field of it in the description's order whose "FieldRole" is 1 and
// which is not hidden, the system templates (the assembly kParamTemplatesAssembly) of the field's
// kind give one parameter each:
//
//   field type  templates (value type)  beside the common settings        position step
//   1, 10       1, 9                                                      2
//   2, 4        2                                                         2
//   3           3                                                         2
//   5           5                                                         1
//   6, 9, 22    6, 22                   mask; style "ebsEllipsis" (with   1
//                                       ",ebsCheck" for a mask holding a
//                                       "."); value type 6 / 22 (9 keeps
//                                       the template's); the handbook
//                                       handler's "ИмяСлоя" and "ИмяПоля"
//   7           14                      mask                              1
//   8           8                       mask; value list := "EnumRef"     1
//
// Common settings: name "$Layer." + field, caption the field's label, level P's level + 1,
// position the next after the counter (which starts at P's position and moves to the shown
// parameter's position, plus one for a step of 2 to leave room for the restriction-type row).
// Masks are relaxed: "0" becomes "9" and "A" becomes "a". Every parameter is made from a copy of
// its template, so the shared templates never keep what one build set; it joins P's model
// (shown by the model's add event) and P's child parameters under its name. The templates model
// stays loaded for later builds.
//
// Threads: the host thread; the instance keeps no state. Errors: without a layers manager
// EIllegalArgumentException "не могу получить менеждер слоев" (method
// "TAddLayerParamsToModel.Perform"); a failure while one field's parameters are made raises
// EBaseException "Параметры ограничений, добавление поля <field> <message>" (the parameters made
// before stay); creating the layer fails as the layers manager does.

#include <functional>
#include <string>

#include "params/older/uParamsConstraintProtocol.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

inline constexpr const char* kClsHandbookController =
    "Платформа.ПанельПараметров.Параметр.Классификатор.МодельОбработчикХэндбук";

// A field mask as the panel shows it: every "0" as "9" and every "A" as "a".
std::string RelaxedMask(std::string mask);

// The older build of the same, integer fields only: for every field of the layer of P's tag
// whose "FieldRole" is 1 and which is not hidden the counter (from P's position) grows by one;
// a field of type 1 or 10 gets one parameter per template of value type 1 or 3, made from the
// template as it is and then named "$Layer" + field (no dot: metadata names them so), captioned
// with the field's label, placed at the counter, one level under P; `shown` runs for each new
// parameter of value type 1. Errors as above, unwrapped; EIllegalArgumentException "не могу
// добавить параметр целое" (method "TAddLayAddLayerParams") when the model makes no parameter.
void AddLayerIntFieldParams(IParamBase& layerParam, const std::string& className,
                            const std::function<void(IParamBase&)>& shown);

class TAddLayerParamsToModelEx : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override;
};

}  // namespace mv
