#pragma once
// The delegate of the events whose listeners each answer on a copy of the event's parameters:
// a listener cannot take back what an earlier one answered, and the event reads the answers it
// merges (a flag any listener may set, a text the last listener that gives one decides).

#include <functional>
#include <string>

#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

class TCopyingDelegate : public ComImplements<TControllerDelegate> {
 public:
  using ComImplements::ComImplements;

 protected:
  // Runs every listener, in order, on its own copy of `params` as the earlier listeners left
  // them; `merge` takes each copy's answers into `params`.
  void RunOnCopies(IParamValues* params, const std::function<void(IParamValues& copy)>& merge);
};

// Sets `name` of `into` to `value` when the copy answered exactly that.
void MergeFlag(IParamValues& into, IParamValues& copy, const std::string& name, bool value);
// Copies the value `name` when the copy has one.
void MergeValue(IParamValues& into, IParamValues& copy, const std::string& name);

}  // namespace mv
