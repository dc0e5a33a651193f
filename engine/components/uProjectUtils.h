#pragma once
// The engine's access to the host project bound to the layers manager: the system type, the
// settings registry (per-user settings, script macros), the shared identifier generator, the
// script executor, the user's side (dialogs and keys), contextual macros in texts and the host
// executable's initialisation file.
//
// Every routine reaches the project through the layers manager, which the object factory keeps
// under "TLayersManager" (ILayersManagerProject), so they work once the manager is bound. The
// readers of settings and registry values fall back to their defaults without a project or a
// registry; the routines that need a service of the project raise when it is missing.
//
// Registry paths may begin with macros: "%root%" stands for the root branch ("УРМ" on the
// remote workplace, else "Бюджет"); ReadRegistryValue also knows "%ПРОЕКТ%" (the root branch),
// "%ОПЦИИ%" (the user's settings node) and "%НАСТРОЙКИ%" (the root branch and "\Настройки").
// Per-user settings are the children of the user's node: the root branch, "\Пользователи\" and
// the login.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uHostIniFile.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uControllerItf.h"

namespace mv {

// What the project utilities need of the layers manager.
struct ILayersManagerProject : virtual IUnknown {
  MV_INTERFACE("{399F7B2E-82D4-443A-A4E2-73AE4725C25F}", IUnknown);
  // The host project the manager is bound to; empty before binding.
  virtual ComPtr<IUnknown> GetProject() = 0;
  // Marks the budget current in the manager's budgets list.
  virtual void SetCurrentBudget(int32_t budgetID) = 0;
};

// --- system type ---

// 0 until the layers manager settles it: 1 budget client ("Бюджет"), 2 remote workplace ("УРМ").
void SetSystemTypeCode(uint8_t code);
uint8_t GetSystemTypeCode();
// The upper-cased host command line contains "DUVREL.EXE".
bool IsRemoteWorkplaceHost();
// The system property "ТипСистемы" is "СерверУРМ".
bool IsRemoteWorkplaceServer();
// "УРМ" on the remote workplace, else "Бюджет".
std::string GetSystemRootBranch();
// The path with its first "%root%" (in any letter case) replaced by the root branch.
std::string ExpandRootMacro(const std::string& path);

// --- the project and its services ---

// What a caller that needs the project's registry says when the registry has no root.
inline constexpr const char* kRemoteRegistryError =
    "Ошибка обращения к удаленному реестру, возможно реестр не иницилизирован";

// The project bound to the layers manager; empty when there is no manager or no project.
ComPtr<IUnknown> GetProjectServer();
// The project's progress indicator; empty when there is none.
ComPtr<IServerProgress> GetServerService();
// The project's dialog service; raises when there is none.
ComPtr<IDialogService> GetDialogService();
// Shows `text` for `milliseconds` through the project's notification service (the caption is not
// used there); without one, raises EBaseException with the text when `raise` is set, else shows
// it in a message box of the dialog service under the caption.
void ShowMessageViaHost(const std::string& text, const std::string& caption, int32_t milliseconds, bool raise);
// Gives the keyboard focus back, when the guard goes, to the window that had it when the guard
// was made (through the project's IFocusKeeper; nothing when the host has no windows).
class TFocusGuard {
 public:
  TFocusGuard();
  ~TFocusGuard();
  TFocusGuard(const TFocusGuard&) = delete;
  TFocusGuard& operator=(const TFocusGuard&) = delete;

 private:
  ComPtr<IFocusKeeper> keeper_;
  Variant focused_;
};

// Whether the Ctrl key is held (false without a dialog service).
bool IsControlKeyDown();
// Whether the Shift key is held (false without a dialog service).
bool IsShiftKeyDown();
// Whether the Return key is held or was pressed since the last question (false without a dialog
// service).
bool IsReturnKeyDown();

// The next value of the shared generator "G_Shared".
int32_t GenerateIdentifier();

// Runs the macro `macroName` of the registry branch `branch` ("%root%" expanded) with the
// arguments, in debug mode when asked or while Shift and Ctrl are both held.
void ExecABL(const std::string& branch, const std::string& macroName, const std::vector<Variant>& arguments,
             bool debug);
// The macro node `macroName` below `branch`, created as a macro node (the listener, when given,
// is then run with "АБЛЭлемент" = the new node) when it is missing.
ComPtr<IRegistryNode> EnsureABLMacroNode(const std::string& branch, const std::string& macroName,
                                         IController* listener);
// Opens the macro in the script editor, first creating it when `create` is set.
void EditABLMacros(const std::string& branch, const std::string& macroName, IController* listener, bool create);
// Stores `stream` as the macro value of the node `name` below `branch`.
void SaveStreamToRegistry(const std::string& branch, const std::string& name, const std::string& stream);
// Hands the stream to an object that imports registry contents; false when the object cannot.
bool PassStreamToObject(IUnknown* object, const std::string& stream, int32_t option1, int32_t option2);

// Replaces every "<name>" of `text` by the contextual property `name` for the context object
// (a name without a property stays as written); true when the text held a "<" at all.
bool ExpandContextMacros(std::string& text, IUnknown* contextObject);

// The object answers the outside database server and reports application type 1.
bool IsApplicationTypeOne(IUnknown* object);

// The host executable's initialisation file (beside it, extension ".ini"); a file-less object
// when there is no such file, empty when even that fails.
std::unique_ptr<THostIniFile> OpenHostIniFile();

// --- per-user settings ---

// The login the host works for: the project's, or the operating-system login without a project.
std::string GetWindowsUserName();
// The operating system's login as one node name of the settings registry (a "\" in it written
// as "_", so that it makes no extra nodes): the user's node of the per-user grid settings.
std::string OperatingSystemLoginNode();
std::string GetUserSettingsPath();
// The node of the setting `name` (below the sub-branch, when one is given) of the current user;
// empty without a registry, or when the node is missing and `create` is off. With `create` on,
// the missing nodes are made.
ComPtr<IRegistryNode> GetUserSettingNode(const std::string& name, const std::string& subBranch, bool create);
// "Контекст": the user's default context of applied types ("" when unset).
std::string GetContextSetting();
void SetContextSetting(const std::string& context);
// "ТекущийБюджет": -1 when unset.
int32_t GetCurrentBudget();
// Stores the user's current budget and announces it (system properties, the manager's list).
void SetCurrentBudget(int32_t budgetID, int32_t externalID);
// "РежимСовместимостиБД".
bool IsDBCompatibilityMode();
// "ПодсказкиБлокировок".
bool AreLockHintsEnabled();
// "УровеньЛога" (0 when unset) and "УровеньЛогаПоказатьПараметры".
int32_t GetLogLevel(bool& showParams);
bool GetUserBoolSetting(const std::string& name, const std::string& subBranch = {});
void SetUserBoolSetting(const std::string& name, bool value, const std::string& subBranch = {});

// The value `valueName` of the registry node at `path` in its type (1 integer, 2 float, 3 and 8
// string, 4 boolean); Null for any other type and for anything missing.
Variant ReadRegistryValue(const std::string& path, const std::string& valueName);

// The names of the macro nodes of a registry branch ("%root%" expanded). HasNext moves on to the
// next macro; Next answers its name (a TStringValue) without moving.
class TAblScriptIterator : public ComImplements<TBaseObject, IIterator> {
 public:
  explicit TAblScriptIterator(const std::string& branch);
  // The macro nodes among the children of `folder` (none when it is empty).
  explicit TAblScriptIterator(const ComPtr<IRegistryNode>& folder);
  bool HasNext() override;
  ComPtr<IUnknown> Next() override;
  // Raises ENotImplemented.
  void Remove() override;

 private:
  std::vector<ComPtr<IRegistryNode>> children_;
  int32_t position_ = -1;
};

}  // namespace mv
