#include "platform/host/uAblNativeRoutines.h"

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"

namespace mv {

void TAblNativeRoutines::Add(std::string name, int minArgs, int maxArgs, TAblNativeRoutine::Body body) {
  auto routine = std::make_shared<const TAblNativeRoutine>(TAblNativeRoutine{name, minArgs, maxArgs, std::move(body)});
  routines_.insert_or_assign(std::move(name), std::move(routine));
}

std::shared_ptr<const TAblNativeRoutine> TAblNativeRoutines::Find(std::string_view name) const {
  auto it = routines_.find(name);
  return it == routines_.end() ? nullptr : it->second;
}

void AddStandardRoutines(TAblNativeRoutines& routines) {
  routines.Add("CreateVariables", 0, 0,
               [](std::span<Variant>) { return Variant(MakeCom<TParamValues>().As<IParamValues>()); });
  routines.Add("СоздатьХэшКартуОбъектовПоСтрКлючам", 0, 0,
               [](std::span<Variant>) { return Variant(MakeCom<TStringKeyMap>().As<IStringKeyMap>()); });
}

}  // namespace mv
