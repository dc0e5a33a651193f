#pragma once
// What the host project offers the engine besides its database access
// (platform/zelmar5/uHostQueryItf.h) and its script executor (uAblExecutorItf.h): the settings
// registry, generators, the current user and his rights, notifications, the input-state and
// dialog service, and the interfaces of outside services the engine asks the project for
// (progress, registry import, the database server).
//
// The engine reaches these by asking the project bound to the layers manager for them; a project
// that does not answer one is normal, and each caller says what it does then.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/uComPtr.h"
#include "platform/com/uVariant.h"

namespace mv {

// --- the settings registry ---

// Value types of registry nodes.
enum TRegistryValueType : int32_t {
  rvtNone = 0,
  rvtInteger = 1,
  rvtFloat = 2,
  rvtString = 3,
  rvtBoolean = 4,
  rvtBytes = 5,  // a byte stream (pictures)
  rvtMacro = 7,  // a script macro: its text as a stream
  rvtText = 8,   // a string, read like rvtString
};

// One node of the registry tree: a name, children, and an optional typed value. Names compare
// without regard to case; a path is names joined by "\" (leading, trailing and doubled
// separators are ignored).
struct IRegistryNode : virtual IUnknown {
  MV_INTERFACE("{82131C44-21C4-44D9-B490-3DBCF84BE7FB}", IUnknown);
  virtual std::string Name() = 0;
  // The path from the root ("" for the root itself).
  virtual std::string Path() = 0;
  // The children in name order.
  virtual std::vector<ComPtr<IRegistryNode>> Children() = 0;
  // The node at `path` below this one; empty when a node on the way is missing.
  virtual ComPtr<IRegistryNode> FindNode(std::string_view path) = 0;
  // As FindNode, creating the missing nodes (without values) on the way.
  virtual ComPtr<IRegistryNode> CreateNode(std::string_view path) = 0;
  virtual int32_t ValueType() = 0;
  // Changes how the stored value is read; the stored value itself stays.
  virtual void SetValueType(int32_t type) = 0;
  // The value read in the node's type: Int32 (1), Double (2), String (3, 8; the bytes for 5 and
  // 7), Boolean (4); Null for a node without a value.
  virtual Variant Value() = 0;
  // Stores `value` converted to the node's type; a node without a type takes the value's own
  // (integer, float, string or boolean).
  virtual void SetValue(const Variant& value) = 0;
  // Removes the node with everything below it.
  virtual void Remove() = 0;
};

struct IRegistry : virtual IUnknown {
  MV_INTERFACE("{8CC63040-2AFA-11D4-A496-0000E8D9CBDB}", IUnknown);
  virtual ComPtr<IRegistryNode> Root() = 0;
};

// --- generators ---

struct IGEN : virtual IUnknown {
  MV_INTERFACE("{A072390A-BE2D-4503-93D5-5F1DA8AEDAD2}", IUnknown);
  // Advances the database generator by `count` and answers the values drawn, ascending, as an
  // array indexed from 0 (the last element is the generator's new value).
  virtual Variant GetGenValues(const std::string& generator, int32_t count) = 0;
};

// The generator service of the remote workplace server: the new value of a database generator
// advanced by `count`.
struct IGenIDObject : virtual IUnknown {
  MV_INTERFACE("{4D918C21-3B0D-4627-8F8E-8213D26AB1FD}", IUnknown);
  virtual int64_t GetGenID(const std::string& generator, int32_t count) = 0;
};

// --- the current user and his rights ---

struct IRightInfo : virtual IUnknown {
  MV_INTERFACE("{6BFABF3F-350E-4C5E-8086-8F3567958DE3}", IUnknown);
  // The login the project works under.
  virtual std::string GetCurrentLogin() = 0;
  // The ID of that login among the database's users; raises when it is not one of them.
  virtual int32_t GetCurrentUserID() = 0;
  // The user's full name, or the login when the database gives none.
  virtual std::string GetCurrentUserName() = 0;
  // Whether the user (Null: the current user; else a user ID) holds the right of kind
  // `rightKind` on the object `objectID` of the kind `objectKind`.
  virtual bool CheckRight(int32_t rightKind, const Variant& user, int32_t objectID, int32_t objectKind) = 0;
};

// The project's database connection, as far as the engine reads it.
struct IDataBaseConnect : virtual IUnknown {
  MV_INTERFACE("{A5CD182B-7A40-4F20-823E-1DE7D25094A6}", IUnknown);
  // The user the connection works for: the login the project works under (what records it
  // writes name as their author).
  virtual std::string GetUserName() = 0;
};

// The account of the project's own database connection, which the project's IDataBaseConnect
// object answers when it may hand it on (to reach a companion database of the workplace under
// the same account). The password is a secret: callers pass it to a connection only and never
// show, log or store it.
struct IDBConnectInfo : virtual IUnknown {
  MV_INTERFACE("{FBA9501D-BDA0-4EEF-946F-BFFD764B0E9B}", IUnknown);
  virtual std::string GetUserName() = 0;
  virtual std::string GetPassword() = 0;
};

// --- notifications, messages, questions and the keyboard ---

struct IHostNotification : virtual IUnknown {
  MV_INTERFACE("{EFAA000B-4916-4C53-B11E-8C4EC60B81A6}", IUnknown);
  // Shows `text` to the user for `milliseconds` without waiting for him.
  virtual void ShowMessage(const std::string& text, int32_t flags, int32_t milliseconds) = 0;
};

enum class TDialogIcon : int32_t { None, Information, Warning, Error, Question };

// Buttons of a message box; a request offers a set of them, an answer is one of them.
enum TDialogButton : uint32_t {
  dbOK = 1 << 0,
  dbCancel = 1 << 1,
  dbYes = 1 << 2,
  dbNo = 1 << 3,
  dbAbort = 1 << 4,
  dbRetry = 1 << 5,
  dbIgnore = 1 << 6,
  dbYesToAll = 1 << 7,
  dbNoToAll = 1 << 8,
};

struct TDialogRequest {
  std::string caption;
  std::string text;
  TDialogIcon icon = TDialogIcon::None;
  uint32_t buttons = dbOK;  // a set of TDialogButton
};

enum class THostKey : int32_t { Shift, Control, Return };

// The user's side of engine code: message boxes and confirmations, notifications, and the state
// of the keys that change what an action does. The desktop asks the user; a headless host
// answers from a script (uDialogService.h).
struct IDialogService : virtual IUnknown {
  MV_INTERFACE("{90C2E3B9-F456-443A-8100-D590F9C0A0F5}", IUnknown);
  // Shows the message box and answers the button pressed (one of the request's buttons).
  virtual TDialogButton Ask(const TDialogRequest& request) = 0;
  // A message shown for a while without waiting for the user.
  virtual void Notify(const std::string& text, int32_t milliseconds) = 0;
  virtual bool IsKeyDown(THostKey key) = 0;
};

// What the open-file dialog is asked and what it answers. The filter is a list of
// "description|patterns" pairs joined by "|" ("Тексты|*.txt;*.csv|Все файлы|*.*"); the filter
// index counts its pairs from 1.
struct TOpenFileRequest {
  std::string defaultExtension;
  std::string filter;
  std::string initialFolder;
  std::string title;
  bool fileMustExist = false;
  bool multiSelect = false;
  bool confirmExisting = false;  // asks before an existing file is chosen (one file only)
};

struct TOpenFileAnswer {
  bool confirmed = false;
  std::vector<std::string> files;  // empty when cancelled; at most one without multiSelect
  int32_t filterIndex = 1;         // the pair chosen last (1 when the user never chose)
};

struct TSaveFileRequest {
  std::string title;
  std::string filterName;        // the one file type offered, e.g. "XML-files"
  std::string filterPattern;     // its pattern, e.g. "*.xml"
  std::string defaultExtension;  // added to a name typed without one (no dot)
  bool confirmOverwrite = true;  // warns before an existing file is chosen
  bool pathMustExist = true;     // the folder of the name must exist
  bool refuseReadOnly = true;    // a read-only file cannot be chosen
  size_t maxNameLength = 2048;   // the longest name the box accepts, in characters
};

// The standard file dialogs of the user's side: what a dialog service offers besides
// IDialogService when it can ask for files and folders.
struct IFileDialogs : virtual IUnknown {
  MV_INTERFACE("{03478544-D110-4AF9-B513-171A396C4C46}", IUnknown);
  // Shows the folder dialog starting at `folder`; true with the chosen folder in `folder`,
  // false when the user cancelled (`folder` unchanged).
  virtual bool ChooseFolder(std::string& folder) = 0;
  virtual TOpenFileAnswer OpenFiles(const TOpenFileRequest& request) = 0;
  // Asks where a file goes; true with its path in `fileName`, false when the user cancelled
  // (`fileName` unchanged).
  virtual bool AskSaveFile(const TSaveFileRequest& request, std::string& fileName) = 0;
};

// The keyboard focus of the host's windows, for code that shows a modal window of its own and
// gives the focus back afterwards. The project answers it when its host has windows.
struct IFocusKeeper : virtual IUnknown {
  MV_INTERFACE("{78B0AF0E-94FB-4288-B449-5BE52895EA72}", IUnknown);
  // A token of the window that has the keyboard focus now (Null when none has).
  virtual Variant SaveFocus() = 0;
  // Gives the focus back to the token's window, when it still exists.
  virtual void RestoreFocus(const Variant& token) = 0;
};

// --- outside services the engine asks the project for ---

// The login box of the user's side: what a dialog service offers besides IDialogService when it
// can ask for a login and a password. The password is a secret: an implementation shows it
// masked, never logs it and keeps no copy once it has answered.
struct ILoginDialog : virtual IUnknown {
  MV_INTERFACE("{6E2B9C47-1D83-4A5F-B0E6-93C7A4D2F815}", IUnknown);
  // Shows `prompt` under `caption` with `login` and `password` filled in; true with the values
  // the user entered, false when he cancelled (both unchanged).
  virtual bool AskLogin(const std::string& caption, const std::string& prompt, std::string& login,
                        std::string& password) = 0;
};

// The progress indicator of the host.
struct IServerProgress : virtual IUnknown {
  MV_INTERFACE("{3011F2F0-D425-49C7-AB47-B824CE2D19D5}", IUnknown);
  virtual void Begin(int32_t mode) = 0;
  virtual void Close() = 0;
  virtual void SetPosition(int32_t position, int32_t maximum) = 0;
  virtual void SetText(const std::string& text) = 0;
  // Whether the user asked to stop.
  virtual bool Cancelled() = 0;
};

// Export of registry nodes into files and their import into another database's registry. The
// file and stream format belongs to the implementation (the host's is XML, uRegistryXmlExchange.h).
// ExportNode and ImportFile are boundary operations: they answer a result code and leave the
// message of a failure as error information (platform/com/uHResult.h).
namespace RegistryExchangeFlags {
// ExportNode: the node is written with every node below it.
inline constexpr int32_t WithSubnodes = 1;
// ExportNode: the node is added to the file (without it the file is written anew).
inline constexpr int32_t AddToFile = 2;
// ExportNode: only the node's value named by `valueName` is written.
inline constexpr int32_t SingleValue = 16;
// ImportFile: values already in the registry are replaced (without it they are kept).
inline constexpr int32_t ReplaceValues = 1;
}  // namespace RegistryExchangeFlags

struct IRegistryExchange : virtual IUnknown {
  MV_INTERFACE("{CE4292DF-A7A3-439E-9EC2-3CDE71A3ED6D}", IUnknown);
  // Writes the node at `nodePath` (or its value `valueName`, a text, with SingleValue; Null
  // otherwise) into the file `fileName` as the flags say.
  virtual HRESULT ExportNode(const std::string& fileName, const std::string& nodePath, const Variant& valueName,
                             int32_t flags) = 0;
  // Reads the file `fileName` into the registry. `parts` names what is taken: "1" the nodes, "2"
  // their values ("12" both); `reserved` is 0. A file that cannot be read whole is refused
  // before the registry changes.
  virtual HRESULT ImportFile(const std::string& fileName, const std::string& parts, int32_t reserved,
                             int32_t flags) = 0;
  // Reads the contents of an exported file, given as a stream, into the registry (nodes and
  // values, replacing values); the options are 0. Raises what ImportFile reports.
  virtual void ImportStream(const std::string& stream, int32_t option1, int32_t option2) = 0;
};

// An XML document object, as far as the registry import reads it: its text.
struct IXMLDOMDocument : virtual IUnknown {
  MV_INTERFACE("{2933BF81-7B36-11D2-B20E-00C04F983E60}", IUnknown);
  virtual std::string Get_xml() = 0;
};

// The right that lets a user change the settings registry, asked through IRightInfo::CheckRight:
// right kind kRightModify on the object kind kObjectKindSettingsRegistry, object 0 (the root).
inline constexpr int32_t kRightModify = 7;
inline constexpr int32_t kObjectKindSettingsRegistry = 15000000;

// The outside database-server object, as far as the engine reads it.
struct IDBServ : virtual IUnknown {
  MV_INTERFACE("{E686A596-6B2C-493F-81B2-AB8977174D0F}", IUnknown);
  virtual int32_t GetApplicationType() = 0;
};

// --- the host item protocol ---

// Actions the host sends its items (automation objects bound to a project, and sections).
enum THostAction : int32_t {
  haPrimary = 1,
  haInit = 2,
  haDone = 3,
  haActivate = 4,
  haDeactivate = 5,
};

// What the host binds to one of its projects and drives by actions. A boundary interface: every
// operation answers an HRESULT, and a failure leaves its message as error information
// (platform/com/uHResult.h). Called on the thread the item's class admits.
struct IHostItem : virtual IUnknown {
  MV_INTERFACE("{A3CCB44D-C4C4-4727-B698-FF20357C9BEB}", IUnknown);
  // The project (or parent) reference, queried for IHostItem; fails when it does not answer it.
  virtual HRESULT Get_Project(ComPtr<IHostItem>& project) = 0;
  virtual HRESULT Set_Project(IUnknown* project) = 0;
  virtual HRESULT Get_Parent(ComPtr<IHostItem>& parent) = 0;
  virtual HRESULT Set_Parent(IUnknown* parent) = 0;
  // Whether `action` may be sent now.
  virtual HRESULT CanAction(int32_t action, const Variant& parameter, bool& can) = 0;
  // Performs `action`; its answer in `result` (Unassigned for actions the item does not know).
  virtual HRESULT ExecAction(int32_t action, const Variant& parameter, Variant& result) = 0;
};

// The project or parent reference an item keeps, as IHostItem for Get_Project / Get_Parent: none
// stays none, a reference that does not answer IHostItem is E_NOINTERFACE.
inline HRESULT HostItemOf(const ComPtr<IUnknown>& reference, ComPtr<IHostItem>& item) {
  item = QueryAs<IHostItem>(reference);
  return reference && !item ? E_NOINTERFACE : S_OK;
}

// --- the host's frame: tool buttons, menus and status bar of the active section ---

// One tool button of a section, as the host shows it.
struct TToolButton {
  std::string caption;
  std::string hint;
  int32_t imageIndex = -1;  // in the section's image list; -1 for none
  bool enabled = true;
  bool visible = true;
};

// The tool buttons a section shows in the host's frame while it is active. Host thread.
struct IToolButtonList : virtual IUnknown {
  MV_INTERFACE("{3E1D8A52-7C44-4F0B-9B6E-2A5D10C7E934}", IUnknown);
  virtual int32_t Count() = 0;
  // The button at `index` (0 to Count() - 1); raises for any other index.
  virtual TToolButton Button(int32_t index) = 0;
  // The item whose buttons they are (not held: the item clears it before it goes).
  virtual IUnknown* Owner() = 0;
  virtual void SetOwner(IUnknown* owner) = 0;
  // The user pressed the button at `index`: runs its handler (raises for a bad index).
  virtual void Click(int32_t index) = 0;
};

// What the host's frame does for the section that is active in it. A boundary interface: every
// operation answers an HRESULT, and a failure leaves its message as error information. Host thread.
struct IProjectManager : virtual IUnknown {
  MV_INTERFACE("{6C4C56E9-03E8-4DD5-A6ED-C14BE26CA413}", IUnknown);
  // Shows / takes away the buttons of `buttons` (an IToolButtonList).
  virtual HRESULT AddToolButtons(IUnknown* buttons) = 0;
  virtual HRESULT RemoveToolButtons(IUnknown* buttons) = 0;
  // Merges the menu array `menu` of `item` into the frame's menu; `menuID` receives the ID the
  // merged menu goes by. A click on one of its items comes back as action 20 to `item`, with the
  // item's command ID as parameter.
  virtual HRESULT AddMenu(IHostItem* item, const Variant& menu, int32_t& menuID) = 0;
  // Puts `menu` in place of the merged menu `menuID`, keeping the ID.
  virtual HRESULT ReplaceMenu(IHostItem* item, const Variant& menu, int32_t menuID) = 0;
  virtual HRESULT RemoveMenu(const Variant& menuID) = 0;
  // Shows the panel array `panels` in the frame's status bar; Null clears it.
  virtual HRESULT SetStatusBar(const Variant& panels) = 0;
  // Asks the project to perform `action` with `parameter`.
  virtual HRESULT ProjectAction(int32_t action, const Variant& parameter) = 0;
};

}  // namespace mv
