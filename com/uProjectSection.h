#pragma once
// The base of the library's sections: forms the host places in its windows, binds to one of its
// projects and drives through the host item protocol (IHostItem, platform/host/uHostItf.h).
//
// The protocol as a section answers it:
//   CanAction: true exactly when the project is set and the section is initialised or the
//   action is 2 (init) or 3 (done) — a section, unlike an automation object, takes 3 before 2.
//   ExecAction: fails with "Не установлена ссылка на project" without a project, with
//   "Объект "<class>" не был инициализирован" for actions other than 2 and 3 before action 2;
//   then 1 answers DoPrimary; 2 runs DoInit once until the next 3 and answers True; 3 answers
//   True, clears the initialised flag and runs DoDone; 4 runs DoActivate and answers the active
//   flag; 5 runs DoDeactivate and answers its negation; any other action answers Unassigned.
// A failure, a handler's included, fails the action with its message as error information.
//
// Host thread (the section classes are registered with the single threading model).

#include <functional>
#include <string>

#include "com/automation/uServerObjects.h"
#include "platform/host/uHostItf.h"

namespace mv {

class TProjectSection : public ComImplements<TServerObjectRoot, IHostItem> {
 public:
  using TActionEvent = std::function<void(TProjectSection& sender, const Variant& data)>;
  using TActionVarEvent = std::function<Variant(TProjectSection& sender, const Variant& data)>;

  // Handlers the section's owner may set; each runs from its hook below.
  TActionEvent onInit, onDone, onActivate, onDeactivate;
  TActionVarEvent onPrimary;

  HRESULT Get_Project(ComPtr<IHostItem>& project) override;
  HRESULT Set_Project(IUnknown* project) override;
  HRESULT Get_Parent(ComPtr<IHostItem>& parent) override;
  HRESULT Set_Parent(IUnknown* parent) override;
  HRESULT CanAction(int32_t action, const Variant& parameter, bool& can) override;
  HRESULT ExecAction(int32_t action, const Variant& parameter, Variant& result) override;

  bool Initialised() const { return initialised_; }
  bool Active() const { return active_; }

 protected:
  // The name the section's messages give it.
  virtual std::string ClassName() const { return "TProjectSection"; }
  // The protocol's checks and actions; raises on failure (ExecAction turns that into its result).
  virtual Variant PerformAction(int32_t action, const Variant& parameter);

  virtual void DoInit(const Variant& data);
  virtual void DoDone(const Variant& data);
  virtual void DoActivate(const Variant& data);
  virtual void DoDeactivate(const Variant& data);
  virtual Variant DoPrimary(const Variant& data);

  const ComPtr<IUnknown>& Project() const { return project_; }

 private:
  ComPtr<IUnknown> project_;
  ComPtr<IUnknown> parent_;
  bool initialised_ = false;
  bool active_ = false;
};

}  // namespace mv
