/*
 * Reads and checks controller parameters, so that handlers get either a usable object or an error
 * naming their own class. The required readers raise when a value is missing or of the wrong kind,
 * while the optional ones fall back to a default given by the caller.
 */
#include "controllers/uControllerParams.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

ComPtr<ILayer> LayerParam(IParamValues* params, std::string_view name) {
  return ReadParam(params, name, [](const Variant& value) { return QueryAs<ILayer>(value.IfUnknown()); });
}

// Tries the lookup first and looks for the cause only after it fails. A name that is there but
// holds no layer passes CheckRequiredParams and reaches the throw below it.
ComPtr<ILayer> RequiredLayerParam(const std::string& className, IParamValues* params, std::string_view name) {
  // Handlers read their layers at every posted row: the value is looked up once, and whether the
  // name is there at all is asked only to tell a missing parameter from one that is no layer.
  if (ComPtr<ILayer> layer = LayerParam(params, name)) return layer;
  CheckRequiredParams(className, params, {name});
  throw EIllegalArgumentException(className, className + ".Perform: в " + std::string(name) + " требуется слой",
                                  "Perform");
}

ComPtr<ILayersManager> RequiredLayersManager(const std::string& className) {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EBaseException(className, className + ".Perform: менеджер слоёв не создан", "Perform");
  return manager;
}

TField& RequiredFieldParam(const std::string& className, IParamValues* params, std::string_view name) {
  CheckRequiredParams(className, params, {name});
  const Variant value = params->Get_Value(name);
  // Null, empty and interface values are sorted out before AsInt64, so they end in the error below
  // instead of a conversion. The caller gets a reference to the resolved field itself, not to a
  // copy.
  TField* field = value.IsNullOrEmpty() || value.Type() == VarType::Unknown ? nullptr : ResolveHandleAs<TField>(value.AsInt64());
  if (!field)
    throw EIllegalArgumentException(className, className + ".Perform: в " + std::string(name) + " требуется поле",
                                    "Perform");
  return *field;
}

// A date column holding 5 March 2024 gives 20240305; an integer column is taken to hold such a
// code already and is only narrowed to 32 bits.
int32_t DateCodeOf(const TField& field) {
  return field.DataType() == FieldType::Date || field.DataType() == FieldType::DateTime
             ? DateEx(field.AsDateTime())
             : static_cast<int32_t>(field.AsInteger());
}

// The default depends on HasValue alone: a stored false is returned as false even when byDefault
// is true.
bool OptionalBoolParam(IParamValues& params, std::string_view name, bool byDefault) {
  return params.HasValue(name) ? params.Get_AsBoolean(name) : byDefault;
}

int32_t OptionalIntParam(IParamValues& params, std::string_view name, int32_t byDefault) {
  return params.HasValue(name) ? params.Get_AsInteger(name) : byDefault;
}

}  // namespace mv
