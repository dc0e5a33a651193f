#pragma once
// The view wafer "ViewWafer" (TaxViewWafer): the section the host places in its workplace. It
// shows one declared user interface (IUserInterface) chosen by name, in the form its window part
// gives (SetFormHandle; a wafer without a window keeps the interface unplaced), and merges into
// the host's frame the menu "Слои" (cache resets, the user's context, the current budget, hiding
// the commit progress) and the buttons "Бюджет" and "Окно сообщений".
//
// The window part lives above this library (com/qt): a process with screens installs its maker
// (SetViewWaferWindowMaker), and the wafers the library's factory makes (MakeViewWafer) get
// their window from it once the product's start-up has installed the screens.
//
// Actions beside the decorated section's (uDecoratedProjectSection.h):
//   100 (may the section close?): "Нельзя закрыть интерфейс" when the current interface holds
//       unsaved changes ("ЕстьИзменения"), else the empty text; a failing question counts as
//       none. Answered without the section protocol's checks.
//   105 (the interface's name): a parameter that is not Empty or Null becomes the name shown by
//       the next initialisation; the parameter is answered back. Always allowed.
// Initialisation (2) binds the engine (one user of the project's layers manager), builds the
// budget menu, checks "Скрыть прогресс сохранения" from the user's setting, keeps the messenger
// button only when the project offers an available messenger, shows the named interface and
// builds the context menu; a failure is shown to the user as "Ошибка инициализации интерфейса: "
// and the message, and initialisation ends there. Done (3) finalises every interface created
// (they are kept by name until then) and lets the engine go; its failure is shown as
// "Ошибка финализации интерфейса: ". Primary (1) refreshes the current interface.
//
// The window part answers the grids' host messages: a detail-tab step goes to the detail selector
// of the asking grid, the host command to ShowObjectProperties.
//
// Selecting a budget asks, for every interface with unsaved changes, the Yes/No question titled
// "Несохранённые изменения"; then it makes the budget current and asks the project to reload
// its sections (project action 6). Host thread.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "com/uDecoratedProjectSection.h"
#include "com/uSectionToolButtons.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/orvanta/uUserInterfaceItf.h"

namespace mv {

inline constexpr int32_t kMayCloseAction = 100;
inline constexpr int32_t kInterfaceNameAction = 105;
inline constexpr int32_t kReloadSectionsAction = 6;
inline constexpr const char* kViewWaferName = "axViewWafer";
inline constexpr const char* kCannotCloseInterface = "Нельзя закрыть интерфейс";

// The host's messenger as a project may offer it: the project answers the provider, the
// provider the messenger.
struct IHostMessengerProvider : virtual IUnknown {
  MV_INTERFACE("{C03509FB-9930-43FC-90BC-A1D03425809A}", IUnknown);
  virtual ComPtr<IUnknown> Messenger() = 0;
};

struct IHostMessenger : virtual IUnknown {
  MV_INTERFACE("{0F91ECAE-ACB1-47AE-B53B-7381D41C26D8}", IUnknown);
  virtual HRESULT Available(bool& available) = 0;
  virtual HRESULT Show(int32_t mode) = 0;
};

class TaxViewWafer;

// The window side of a wafer, made for it by the installed maker; the wafer owns it.
class TViewWaferWindow {
 public:
  virtual ~TViewWaferWindow() = default;
};

// Makes the window of a wafer: gives the wafer its form (SetFormHandle) and its budget pop-up
// (popupBudgetMenu), and takes them back when it goes.
using TViewWaferWindowMaker = std::function<std::unique_ptr<TViewWaferWindow>(TaxViewWafer&)>;
// Installs the maker (empty: none) for the wafers made from now on. Host thread.
void SetViewWaferWindowMaker(TViewWaferWindowMaker maker);
// A wafer as the library's factory "ViewWafer" makes it: with its window when a window maker is
// installed (the start-up's screens' set installs it), else without one.
ComPtr<TaxViewWafer> MakeViewWafer();

class TaxViewWafer : public ComImplements<TDecoratedProjectSection> {
 public:
  TaxViewWafer();
  ~TaxViewWafer() override;

  HRESULT CanAction(int32_t action, const Variant& parameter, bool& can) override;

  // The form the interfaces are shown in (an object handle; 0 for none).
  void SetFormHandle(int64_t handle) { formHandle_ = handle; }
  // Shows the pop-up menu of the "Бюджет" button with the items of "Текущий бюджет" (the
  // window part sets it; without one the button does nothing).
  std::function<void(TMenuItem& budgets)> popupBudgetMenu;

  // The host command (a grid's Ctrl+Alt+P): with the layers' switch "InterfaceProperties" on and
  // an interface shown, runs "Платформа.Интерфейсы.ПоказатьСвойстваОбъекта" with "Объект" = that
  // interface; otherwise nothing. The controller's errors pass on.
  void ShowObjectProperties();

  const std::string& InterfaceName() const { return interfaceName_; }
  ComPtr<IUserInterface> CurrentInterface() const { return current_; }
  // What the last initialisation's error box showed; empty when it went through.
  const std::string& InitError() const { return initError_; }
  // The items of the menu "Слои" by caption, for the window part and for tests.
  TMenuItem* LayersMenuItem(const std::string& caption);
  const ComPtr<TToolButtonList>& Buttons() const { return buttons_; }
  // The window MakeViewWafer gave the wafer; null for none.
  TViewWaferWindow* Window() const { return window_.get(); }

  // Shows `prefix` and the error's message in an error box of the project's dialog service; an
  // error no box can show is logged.
  static void ShowError(const std::string& prefix, const std::exception& error);

 protected:
  std::string ClassName() const override { return "TaxViewWafer"; }
  Variant PerformAction(int32_t action, const Variant& parameter) override;
  void DoInit(const Variant& data) override;
  void DoDone(const Variant& data) override;
  Variant DoPrimary(const Variant& data) override;

 private:
  Variant MayClose();
  void BuildMenu();
  void Initialise();
  void ShowInterface(const std::string& name);
  ComPtr<IUserInterface> InterfaceNamed(const std::string& name);
  void BuildBudgetMenu();
  void SelectBudget(TMenuItem& item, int32_t budgetID);
  void BuildContextMenu();
  void SelectContext(TMenuItem& item);
  void ReloadSections();
  void ToggleCommitProgress();
  void BuildButtons(bool budgetButton);
  bool MessengerAvailable();
  void ShowMessenger();

  friend ComPtr<TaxViewWafer> MakeViewWafer();

  std::map<std::string, ComPtr<IUserInterface>> interfaces_;
  ComPtr<IUserInterface> current_;
  std::string interfaceName_;
  std::string initError_;
  int32_t defaultBudgetExternalID_ = -2;
  ComPtr<ILayersManager> manager_;
  int64_t formHandle_ = 0;
  ComPtr<TToolButtonList> buttons_;
  bool budgetButton_ = true;
  std::string budgetCaption_;
  TMenuItem* budgetItems_ = nullptr;
  TMenuItem* contextItems_ = nullptr;
  TMenuItem* hideCommitProgress_ = nullptr;
  std::unique_ptr<TViewWaferWindow> window_;
};

}  // namespace mv
