#include "platform/host/uAblNativeRoutines.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"

namespace mv {

namespace {
// The values the formula compiler hands the routines of its library for one formula: the
// operations table, the field and the field descriptions. One set per thread, since nested
// compilations on one thread finish before the outer one goes on.
struct TCompileGlobals {
  Variant operations;
  Variant fieldName;
  Variant fieldsDescription;
};
thread_local TCompileGlobals compileGlobals;

Variant SetCompileGlobals(std::span<Variant> args) {
  compileGlobals.operations = args[0];
  compileGlobals.fieldName = args[1];
  compileGlobals.fieldsDescription = args.size() > 2 ? args[2] : Variant::Null();
  return {};
}

Variant CompileGlobal(std::span<Variant> args) {
  const std::string name = args[0].AsString();
  if (SameText(name, "Операции")) return compileGlobals.operations;
  if (SameText(name, "ИмяПоля")) return compileGlobals.fieldName;
  if (SameText(name, "FieldsDescr")) return compileGlobals.fieldsDescription;
  return Variant::Null();
}
}  // namespace

void TAblNativeRoutines::Add(std::string name, int minArgs, int maxArgs, TAblNativeRoutine::Body body) {
  auto routine = std::make_shared<const TAblNativeRoutine>(TAblNativeRoutine{name, minArgs, maxArgs, std::move(body)});
  routines_.insert_or_assign(std::move(name), std::move(routine));
}

std::shared_ptr<const TAblNativeRoutine> TAblNativeRoutines::Find(std::string_view name) const {
  auto it = routines_.find(name);
  return it == routines_.end() ? nullptr : it->second;
}

void ResetFormulaCompilerGlobals() { compileGlobals = {}; }

void AddStandardRoutines(TAblNativeRoutines& routines) {
  routines.Add("CreateVariables", 0, 0,
               [](std::span<Variant>) { return Variant(MakeCom<TParamValues>().As<IParamValues>()); });
  routines.Add("СоздатьХэшКартуОбъектовПоСтрКлючам", 0, 0,
               [](std::span<Variant>) { return Variant(MakeCom<TStringKeyMap>().As<IStringKeyMap>()); });
  routines.Add("УстановитьГлобальныеПеременные", 2, 3, &SetCompileGlobals);
  routines.Add("ГлобальнаяПеременная", 1, 1, &CompileGlobal);
}

}  // namespace mv
