#pragma once
// A wizard: a modal dialog that leads the user through numbered steps, each a declared user
// interface shown in the dialog's frame with its buttons on the dialog's control panel and its
// help text. Built from metadata by "System.MasterDlg" (uMasterDlgFactory.h); its events and
// named properties are TMasterDlg's (uMasterDlg.h).
//
// Threads: the GUI thread. Errors: exceptions of event handlers and of the modal-form
// controllers pass to the caller; no state is rolled back.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uUserInterfaceItf.h"

namespace mv {

struct IObjectCache;

struct IMasterDlgStep : virtual IObject {
  MV_INTERFACE("{B4F0F4D7-D174-4FD1-B2FF-F1E91FD4FBD9}", IObject);
  virtual void Set_Name(const std::string& name) = 0;
  virtual std::string Get_Name() = 0;
  virtual void Set_UserItf(ComPtr<IUserInterface> ui) = 0;
  virtual ComPtr<IUserInterface> Get_UserItf() = 0;
  // The step's bag: its buttons (owned, by name) and the properties it does not know by name.
  virtual void Set_Props(ComPtr<IObjectCache> props) = 0;
  virtual ComPtr<IObjectCache> Get_Props() = 0;
  virtual void Set_Number(int32_t number) = 0;
  virtual int32_t Get_Number() = 0;
  virtual void Set_Help(const std::string& help) = 0;
  virtual std::string Get_Help() = 0;
};

struct IMasterDlg : virtual IObject {
  MV_INTERFACE("{3029426A-177F-482D-9C93-E2E1695FA321}", IObject);
  // Shows the dialog modally from step 1; answers the modal result (1 after "Ок"), or 0 when the
  // dialog's interface has no form-backed view.
  virtual int32_t ShowMasterModal() = 0;
  // Copies every entry into the wizard's property bag (not owned); nothing for none.
  virtual void AddParams(IParamValues* params) = 0;
  // The four commands: to the next step (nothing on the last), to the previous one (nothing at
  // step 0), and closing the dialog with "Отмена" or "ОК".
  virtual void NextStep() = 0;
  virtual void PrevStep() = 0;
  virtual void Cancel() = 0;
  virtual void Finish() = 0;
  // The first step of that number in the steps map's order; empty when none.
  virtual ComPtr<IMasterDlgStep> GetStep(int32_t number) = 0;
  // Gives every step the system buttons its bag lacks ("КнопкаОк", "КнопкаОтмена",
  // "КнопкаВперед", "КнопкаНазад") and fires "ДобавлениеСистемныхКнопок" once per step.
  virtual void AddSystemButtons() = 0;
  // Steps by name (IMasterDlgStep values).
  virtual void Set_Steps(ComPtr<IStringKeyMap> steps) = 0;
  virtual ComPtr<IStringKeyMap> Get_Steps() = 0;
  virtual void Set_Title(const std::string& title) = 0;
  virtual std::string Get_Title() = 0;
  virtual void Set_Resizable(bool resizable) = 0;
  virtual bool Get_Resizable() = 0;
  virtual void Set_Height(int32_t height) = 0;
  virtual int32_t Get_Height() = 0;
  virtual void Set_Width(int32_t width) = 0;
  virtual int32_t Get_Width() = 0;
  virtual int32_t Get_StepCount() = 0;
  // Ignored for a number above the step count.
  virtual void Set_CurrentStep(int32_t number) = 0;
  // 0 while no step is on screen.
  virtual int32_t Get_CurrentStep() = 0;
  // The dialog's user interface; made on the first show when none was set.
  virtual void Set_UserItf(ComPtr<IUserInterface> ui) = 0;
  virtual ComPtr<IUserInterface> Get_UserItf() = 0;
  // The dialog's control panel (an IView), the parent of the current step's buttons.
  virtual void Set_BtnsContainer(ComPtr<IUnknown> container) = 0;
  virtual ComPtr<IUnknown> Get_BtnsContainer() = 0;
  // The controller connections made for the wizard and its buttons; undone when it goes.
  virtual void Set_Connections(ComPtr<IList> connections) = 0;
  virtual ComPtr<IList> Get_Connections() = 0;
};

}  // namespace mv
