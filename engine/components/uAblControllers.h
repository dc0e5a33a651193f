#pragma once
// Script controllers: controllers whose behaviour is a macro of the embedded script language,
// kept in the host's settings registry and run through ExecABL.
//
// A script controller runs its macro with one argument: a COM variables collection holding every
// value of the call's parameters (converted for the COM side) and "$Controller", the controller
// itself. Afterwards each declared output parameter the collection holds is converted back and
// set in the call's parameters as a new value: a collection there is replaced, never changed,
// so the caller's own objects stay as they were. An output the script left alone comes back as a
// copy of what went in. Without a parameter collection the call raises EIllegalArgumentException
// (as does the delegate's). Nothing runs on the remote-workplace server. Failures of the script host pass through as
// ExecABL raises them.
//
// The script-controller delegate serves one event with every macro of a registry branch: one
// script controller per macro, in the branch's order, fixed when the delegate is made. Each runs
// on its own copy of the event's parameters, and its outputs are copied back before the next one
// runs, so every macro sees what the ones before it answered. A failing macro ends the round;
// its outputs are not copied back.

#include <string>
#include <vector>

#include "platform/orvanta/uControllerDelegate.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

// An evented object that accepts every event name; the controllers connected to an event are
// called directly when it fires.
class TEventedController : public ComImplements<TEventedObject> {
 public:
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override;
};

class TABLController : public ComImplements<TEventedController, IController> {
 public:
  // The macro `macroName` of `branch` (which may begin with "%root%"; one trailing backslash is
  // dropped), with the output parameters of a comma text.
  TABLController(const std::string& branch, const std::string& outputParamNames, const std::string& macroName);
  // The controller a definition declares: the definition "A.B.X" runs the macro X of the branch
  // "%root%\Объекты\Контроллеры\A\B"; the outputs are the parameters of direction out or in-out,
  // in the definition's order; a non-zero "Отладка" runs the macro in debug mode.
  explicit TABLController(IControllerDef* definition);

  void Execute(IParamValues* params) override;
  // A non-empty comma text replaces the output parameter names; an empty one leaves none.
  void SetOutputParamNames(const std::string& commaText);

  const std::string& Branch() const { return branch_; }
  const std::string& MacroName() const { return macroName_; }
  const std::vector<std::string>& OutputParamNames() const { return outputParamNames_; }
  bool Debug() const { return debug_; }

 private:
  std::string branch_;
  std::string macroName_;
  std::vector<std::string> outputParamNames_;
  bool debug_ = false;
};

class TABLControllerDelegate : public ComImplements<TControllerDelegate> {
 public:
  // The delegate of `eventName` with a script controller for every macro of `branch`, each
  // giving back the output parameters of the comma text.
  TABLControllerDelegate(std::string eventName, const std::string& outputParamNames, const std::string& branch);

  void Perform(IParamValues* params) override;

 private:
  std::vector<std::string> outputParamNames_;
};

}  // namespace mv
