#pragma once
// The base of the automation objects the host binds to one of its projects (the layers manager
// objects): the host item protocol. The host hands the object its project and parent through
// IHostItem and drives it by actions: 2 initialises, 3 finishes, 4 and 5 activate and
// deactivate, 1 is the primary action. Until a project is set every action fails; until action 2
// every action but 2 fails (3 included). A refused action changes nothing.
//
// Subclasses override the hooks (DoInit ... DoPrimary) and SetProject, which binds what the
// object needs of the project. Every IHostItem operation is a safe call: an exception becomes
// the failed HRESULT, its message the error information. No locking: the thread the class's
// factory admits.

#include <functional>
#include <string>

#include "com/automation/uServerObjects.h"
#include "platform/host/uHostItf.h"

namespace mv {

class TProjectAutoObject : public ComImplements<TServerObjectRoot, IHostItem> {
 public:
  // Optional handlers the hooks call with the object and the action's parameter as an integer.
  using THookHandler = std::function<void(IUnknown* sender, const Variant& parameter)>;
  THookHandler onInit, onDone, onActivate, onDeactivate, onPrimary;

  // IHostItem
  HRESULT Get_Project(ComPtr<IHostItem>& project) override;
  HRESULT Set_Project(IUnknown* project) override;
  HRESULT Get_Parent(ComPtr<IHostItem>& parent) override;
  HRESULT Set_Parent(IUnknown* parent) override;
  // True when a project is set and either the object is initialised or the action is 2 or 3.
  HRESULT CanAction(int32_t action, const Variant& parameter, bool& can) override;
  HRESULT ExecAction(int32_t action, const Variant& parameter, Variant& result) override;

  bool Initialised() const { return initialised_; }
  bool Active() const { return active_; }

 protected:
  // `className` names the object in the message of an action refused before initialisation.
  explicit TProjectAutoObject(std::string className);

  // The hooks of actions 2, 3, 4, 5 and 1: each calls its handler when one is set and answers true.
  virtual bool DoInit(int32_t parameter);
  virtual bool DoDone(int32_t parameter);
  virtual bool DoActivate(int32_t parameter);
  virtual bool DoDeactivate(int32_t parameter);
  virtual bool DoPrimary(int32_t parameter);
  // Keeps the project reference (nil unbinds).
  virtual void SetProject(ComPtr<IUnknown> project);

  const ComPtr<IUnknown>& Project() const { return project_; }

 private:
  bool CallHandler(const THookHandler& handler, int32_t parameter);
  Variant Perform(int32_t action, int32_t parameter);

  std::string className_;
  ComPtr<IUnknown> project_;
  ComPtr<IUnknown> parent_;
  bool initialised_ = false;
  bool active_ = false;
};

}  // namespace mv
