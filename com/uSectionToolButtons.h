#pragma once
// The tool buttons of a section: the list the host reads (IToolButtonList, platform/host/
// uHostItf.h) while the section is active, with the handlers its clicks run. Host thread.

#include <functional>
#include <vector>

#include "com/automation/uServerObjects.h"
#include "platform/host/uHostItf.h"

namespace mv {

class TToolButtonList : public ComImplements<TServerObjectRoot, IToolButtonList> {
 public:
  // Adds a button at the end; `onClick` (may be empty) runs when the user presses it.
  void Add(TToolButton button, std::function<void()> onClick);

  int32_t Count() override { return static_cast<int32_t>(buttons_.size()); }
  TToolButton Button(int32_t index) override;
  IUnknown* Owner() override { return owner_; }
  void SetOwner(IUnknown* owner) override { owner_ = owner; }
  void Click(int32_t index) override;

 private:
  struct TEntry {
    TToolButton button;
    std::function<void()> onClick;
  };
  TEntry& EntryAt(int32_t index);

  std::vector<TEntry> buttons_;
  IUnknown* owner_ = nullptr;
};

}  // namespace mv
