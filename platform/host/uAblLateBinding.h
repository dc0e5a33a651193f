#pragma once
// Calls by name on objects that are not of a native-library class. In this order:
//   1. IDispatch, when the object has the member (reads are asked as MethodOrPropertyGet);
//   2. a variables collection, the engine's (IParamValues) or the COM one (IVariables), answers
//      the members scripts use on it: Значение(Имя), read and assigned, and ПараметрСуществует(Имя);
//   3. the named properties of IObjectPropsAccessor (every TBaseObject), read and written
//      without arguments; a name the object does not have reads as Null, as the accessor answers.
//      A call whose value nobody uses (`Объект.Сохранить;`) must reach a real member, so a
//      misspelt method is reported instead of read as a missing property.
// Arguments are changed in place by callees that pass values back; the engine's wrappers of
// library objects are taken off before anything is handed over.

#include <string_view>
#include <vector>

#include "platform/com/uVariant.h"

namespace mv {

enum class TAblLateUse { Value, Statement };

// A method call or a property read.
Variant AblLateCall(const Variant& object, std::string_view name, std::vector<Variant>& args, TAblLateUse use);
// An assignment: `args` holds the index arguments followed by the value.
void AblLatePut(const Variant& object, std::string_view name, std::vector<Variant>& args);

}  // namespace mv
