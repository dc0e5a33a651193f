#pragma once
// What the controllers of the library read in the same way: a required layer of their
// parameters, a field passed as an object reference, a date field's date code, and the layers
// manager they reach the engine through.

#include <string>
#include <string_view>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

// The layer under `name`. Raises CheckRequiredParams's error (sender `className`) when the
// collection lacks it, and EIllegalArgumentException "<className>.Perform: в <name> требуется
// слой" when the value is no layer.
ComPtr<ILayer> RequiredLayerParam(const std::string& className, IParamValues* params, std::string_view name = "Слой");
// The layer under `name`, or null when the collection (or its value) is none or holds no layer.
ComPtr<ILayer> LayerParam(IParamValues* params, std::string_view name);
// read(const Variant&) of the value under `name`: where the collection keeps it when it does
// (IParamValues::PeekValue), else of a copy; of Null when there is no collection. For handlers
// that read their parameters at every posted row. `read` must not call the collection.
template <class Read>
auto ReadParam(IParamValues* params, std::string_view name, const Read& read) {
  if (!params) return read(Variant::Null());
  if (const Variant* kept = params->PeekValue(name)) return read(*kept);
  return read(params->Get_Value(name));
}
// The process's layers manager ("TLayersManager"). Raises EBaseException
// "<className>.Perform: менеджер слоёв не создан" before the engine has started.
ComPtr<ILayersManager> RequiredLayersManager(const std::string& className);
// The dataset field whose handle (an integer) is held under `name`. Raises CheckRequiredParams's
// error when the collection lacks it, and EIllegalArgumentException "<className>.Perform: в
// <name> требуется поле" when the handle names no field.
TField& RequiredFieldParam(const std::string& className, IParamValues* params, std::string_view name = "Поле");
// The value of a date field as a date code (yyyymmdd): a date column gives the code of its date,
// any other column its integer value.
int32_t DateCodeOf(const TField& field);
// An optional parameter: its value when the collection holds `name` (a Null reads as false / 0),
// else `byDefault`.
bool OptionalBoolParam(IParamValues& params, std::string_view name, bool byDefault);
int32_t OptionalIntParam(IParamValues& params, std::string_view name, int32_t byDefault);

}  // namespace mv
