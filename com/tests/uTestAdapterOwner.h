#pragma once
// The layers-manager automation object as the adapters' tests give it: its ILayersMan face
// answers the applied-type property the fields description asks for, and notes the questions.

#include <string>
#include <vector>

#include "com/uAutomationAdapters.h"
#include "platform/belmaro/uDispatchTable.h"

namespace mv::testing {

class TTestOwner : public ComImplements<TDispatchable<TTestOwner>, IAdapterOwner> {
 public:
  explicit TTestOwner(ComPtr<ILayersManager> manager) : manager_(std::move(manager)) {}

  static const TDispatchTable<TTestOwner>& DispatchMembers() {
    static const auto table = TDispatchTable<TTestOwner>().Method(
        "GetAppliedTypeProperty", 2, 2, [](TTestOwner& owner, std::span<Variant> args) {
          owner.askedTypes.push_back(args[0].AsString() + ":" + args[1].AsString());
          return Variant("Контекст" + args[0].AsString());
        });
    return table;
  }
  ComPtr<IDispatch> LayersManDispatch() override { return ComPtr<IDispatch>(this); }
  ComPtr<ILayersManager> EngineManager() override { return manager_; }

  std::vector<std::string> askedTypes;

 private:
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
