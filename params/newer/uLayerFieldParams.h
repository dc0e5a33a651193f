#pragma once
// Parameters from a layer's fields.
//
// TAddLayerParamsController ("Платформа.ПараметрыОграничений.Параметр.ДобавитьПараметрыПоСлою";
// requires "Параметр", a layer parameter whose value is a layer ID (decimal digits) or alias):
// once, while the parameter has no children, makes one child per field of the layer that takes
// part (role 1 always; roles 2 and 3 and dereferences by option), named prefix + "." + field
// ("ИмяПрефикса", "$Layer" by default), captioned with the field's label, of the kind its type
// gives, visited from the highest role, type and position to the lowest; references (type 13,
// unless their handbook shows a computed field) and details (type 14, "$Filter." instead of
// "$Layer." when the detail is kept in "CalcData") as parameters of the layer they name. A
// register layer (ILayerRegister) first gets its register parameters (AddRegisterParams).
// The options "ДобавитьСсылки", "ДобавитьПараметрыДет", "ДобавитьНеКлючи", "ДобавитьВычислимые",
// "ДобавитьРазыменовки" come from the parameter's inherited set when it names them, else from the
// call, and with "ПередаватьПараметрыПотомкам" are stored in the parameter's set as 1 or 0.
// A failure while one field's child is made raises "Параметры ограничений, добавление поля
// <field> <message>"; the children made before stay. Errors of the layer's set-up are ignored.
//
// Threads: the host thread; the registered instance keeps no state.

#include <functional>

#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayerRegisterDefs.h"
#include "params/newer/uPickListControllers.h"

namespace mv {

struct TLayerParamsOptions {
  bool references = false, nonKeys = false, details = false, computed = false, dereferences = false;
};

// The child of one field (`field`) of `layer` attached to `owner`, when the field takes part;
// `forceActive` makes it active whatever the field's "Hidden".
void AddFieldParam(IParamDescription& owner, ILayerFieldDescription& field, const std::string& prefix, ILayer& layer,
                   const TLayerParamsOptions& options, bool forceActive);

// The parameters of an accounting register, attached to `owner` before its fields: the dates
// "$Register.Date.To" (today, "DD.MM.YYYY") and "$Register.Date.From" (empty); under the header
// "$Register.States" the bounds "$Register.States.Max" and "…Min" picking a state ("Не
// выбрано=0" first); under "$Register.Dim.Header" one line "$Register.Dim.<name>" per dimension
// (checked when it is a default one) with a flag "$Layer.<field>.Группировать" per field when the
// dimension has several fields or an index field. A kind whose definition is missing gives no
// line (and no lines under it).
void AddRegisterParams(IParamDescription& owner, ILayerRegisterDef& definition);
// Today's date (days since 1899-12-30) as the register parameters read it; empty restores the
// system clock.
void SetParamsToday(std::function<double()> today);

class TAddLayerParamsController : public ComImplements<TParamController> {
 protected:
  void Perform(IParamDescription& param, IParamValues& call) override;
};

}  // namespace mv
