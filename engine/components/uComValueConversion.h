#pragma once
// Values crossing the COM boundary, towards scripts, automation clients and the host, and back.
//
// Inside the engine parameters are IParamValues, layers are engine layers and named interface
// maps are IInterfaceMap; outside, parameters are variables collections (IVariables) and layers
// are their automation objects. The conversions go both ways and recurse through collections.
// Scalars cross unchanged (text is UTF-8 on both sides).
//
// An "existing" value is what already stands under the same name on the receiving side: a
// collection there is filled in place, so a script keeps seeing its own collection object.
//
// A collection that holds itself, directly or through others, raises EBaseException naming the
// way round ("Коллекция значений содержит саму себя: А.Б"), and so does nesting deeper than 200
// collections; nothing is converted without end.

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/tarvel5/uVariables.h"

namespace mv {

// An object that supplies its own value for the outside.
struct IComValueSource : virtual IUnknown {
  MV_INTERFACE("{3608CFD4-59EB-4A3F-8A73-55B9D80621AB}", IUnknown);
  virtual Variant GetComValue() = 0;
};

// A layer becomes its automation object, parameters a variables collection (the existing one
// when it is a collection), an interface map a new variables collection, a value source its
// value; anything else passes unchanged.
Variant NativeToComVariant(const Variant& value);
Variant NativeToComVariantInto(const Variant& value, const Variant& existing);
// An automation layer becomes its engine layer, a variables collection parameters (the existing
// ones when they are parameters, else new TParamValues); anything else passes unchanged.
Variant ComToNativeVariant(const Variant& value);
Variant ComToNativeVariantInto(const Variant& value, const Variant& existing);

// Every parameter, in order, converted into the target (or a new collection).
ComPtr<IVariables> ParamValuesToVariables(IParamValues* params, ComPtr<IVariables> target = {});
// Every variable, in order, converted into the target (or new TParamValues).
ComPtr<IParamValues> VariablesToParamValues(IVariables* variables, ComPtr<IParamValues> target = {});
// Every entry, in order, converted into the target (or a new collection).
ComPtr<IVariables> InterfaceMapToVariables(IInterfaceMap* map, ComPtr<IVariables> target = {});

}  // namespace mv
