/*
 * Gives each listener a copy taken just before its turn, so what was merged from one listener is
 * visible to the next.
 */
#include "ui/layer/adapters/uCopyingDelegate.h"

#include "platform/belmaro/uParamValues.h"

namespace mv {

void TCopyingDelegate::RunOnCopies(IParamValues* params, const std::function<void(IParamValues& copy)>& merge) {
  for (const DelegateListener& listener : *Snapshot()) {
    auto copy = MakeCom<TParamValues>();
    copy->Assign(params);
    listener.controller->Execute(copy.Get());
    merge(*copy);
  }
}

void MergeFlag(IParamValues& into, IParamValues& copy, const std::string& name, bool value) {
  // With value true, a listener answering false changes nothing, so a true merged earlier stays.
  if (copy.HasValue(name) && copy.Get_AsBoolean(name) == value) into.Set_AsBoolean(name, value);
}

void MergeValue(IParamValues& into, IParamValues& copy, const std::string& name) {
  if (copy.HasValue(name)) into.Set_Value(name, copy.Get_Value(name));
}

}  // namespace mv
