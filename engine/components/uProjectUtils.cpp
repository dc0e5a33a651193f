/*
 * Gives the engine its way to the host project: each routine asks the layers manager for the
 * project, queries it for the service it needs and does its work through that service.
 * ProjectService yields an empty pointer when a service is missing, which lets the settings
 * readers return defaults, while RequireProjectService raises instead. Paths into the settings
 * registry start from the root branch, which depends on the host command line, and per-user
 * settings go through GetUserSettingNode. The project is looked up again on each call; only the
 * command-line answer is cached, separately for each thread.
 */
#include "engine/components/uProjectUtils.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uCommandLine.h"
#include "platform/zelmar5/uHostQueryItf.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uHostUsers.h"

namespace mv {

namespace {

constexpr const char* kSender = "uProjectUtils";
constexpr const char* kSharedGenerator = "G_Shared";
// Passed as the default when a contextual property is looked up, so getting it back means "no such
// property"; a property with exactly this value counts as missing too.
constexpr const char* kContextMacroMissing = "@#$";
// The executor's run flags: a macro run, and the bits of a debugged one.
constexpr int32_t kRunFlags = kAblRunMacro;
constexpr int32_t kDebugRunFlags = kAblRunMacro | kAblRunDebug;

std::atomic<uint8_t> systemTypeCode{0};

template <class I>
ComPtr<I> ProjectService() {
  return QueryAs<I>(GetProjectServer().Get());
}

template <class I>
ComPtr<I> RequireProjectService(const char* method, const char* message) {
  if (auto service = ProjectService<I>()) return service;
  throw EBaseException(kSender, message, method);
}

ComPtr<IRegistryNode> RequireRegistryRoot() {
  return RequireProjectService<IRegistry>("EditABLMacros",
                                          "uProjectUtils.EditABLMacros: Не могу получить интерфейс IRegistry")
      ->Root();
}

bool KeyDown(THostKey key) {
  auto dialogs = ProjectService<IDialogService>();
  return dialogs && dialogs->IsKeyDown(key);
}

// Replaces the first occurrence of `macro` (compared as given) by `value`; false when absent.
bool ReplaceFirst(std::string& text, std::string_view macro, const std::string& value) {
  const size_t at = text.find(macro);
  if (at == std::string::npos) return false;
  text.replace(at, macro.size(), value);
  return true;
}

// The upper-cased path with the first of the settings macros that occurs in it replaced.
std::string ExpandSettingsMacro(const std::string& path) {
  // Upper-casing first lets the macros match in any letter case, while the inserted branch keeps
  // its own: "%проект%\a" becomes "%ПРОЕКТ%\A" and then "Бюджет\A" on a budget client. Each
  // replacement is tried only if the one before found nothing, so at most one macro is expanded.
  std::string expanded = UpperCase(path);
  if (!ReplaceFirst(expanded, "%ПРОЕКТ%", GetSystemRootBranch()) &&
      !ReplaceFirst(expanded, "%ОПЦИИ%", GetUserSettingsPath()))
    ReplaceFirst(expanded, "%НАСТРОЙКИ%", GetSystemRootBranch() + "\\Настройки");
  return expanded;
}

Variant UserSetting(const std::string& name) {
  ComPtr<IRegistryNode> node = GetUserSettingNode(name, {}, false);
  return node ? node->Value() : Variant::Null();
}

void WriteUserSetting(const std::string& name, int32_t type, const Variant& value) {
  // Without a registry there is no node and the setting is dropped silently, so callers cannot
  // tell that nothing was stored.
  if (ComPtr<IRegistryNode> node = GetUserSettingNode(name, {}, true)) {
    node->SetValueType(type);
    node->SetValue(value);
  }
}

int32_t DrawSharedIdentifier() {
  // The remote workplace draws the number with SQL over the host's connection; other hosts ask the
  // project's generator service.
  if (IsRemoteWorkplaceHost()) {
    auto query = ProjectService<IHostQuery>();
    if (!query) throw EBaseException(kSender, "Не могу получить интерфейс IHostQuery", "GenerateIdentifier");
    auto rows = QuerySql(query->Connection(), "select Gen_Id(G_Shared, 1) Gen from Single");
    if (rows.size() != 1)
      throw EBaseException(kSender, "uProjectUtils.GenerateIdentifier: RecordCount <> 1", "GenerateIdentifier");
    return rows[0][0].AsInt32();
  }
  auto generators = ProjectService<IGEN>();
  if (!generators) throw EBaseException(kSender, "Не могу получить интерфейс IGEN", "GenerateIdentifier");
  const Variant values = generators->GetGenValues(kSharedGenerator, 1);
  // Reads the element at the array's high bound, so the code does not depend on where the array's
  // indexes start.
  return values.Array().At(values.Array().HighBound()).AsInt32();
}

}  // namespace

// --- system type ---

void SetSystemTypeCode(uint8_t code) { systemTypeCode = code; }
uint8_t GetSystemTypeCode() { return systemTypeCode; }

bool IsRemoteWorkplaceHost() {
  // Asked at every identifier a layer draws: worked out again only once the host names another
  // command line.
  thread_local uint64_t knownGeneration = 0;
  thread_local bool remote = false;
  // The caches are thread-local and need no lock. The generation is read before the command line,
  // so if a change falls wholly between the two reads, the older number is remembered and the next
  // call works the answer out again. While the generation is still the initial 0, the answer is
  // false and the command line is not read.
  if (const uint64_t generation = HostCommandLineGeneration(); generation != knownGeneration) {
    remote = UpperCase(HostCommandLine()).find("DUVREL.EXE") != std::string::npos;
    knownGeneration = generation;
  }
  return remote;
}

bool IsRemoteWorkplaceServer() { return SystemProperties().Get("ТипСистемы") == "СерверУРМ"; }

std::string GetSystemRootBranch() { return IsRemoteWorkplaceHost() ? "УРМ" : "Бюджет"; }

std::string ExpandRootMacro(const std::string& path) {
  constexpr std::string_view kRootMacro = "%root%";
  std::string expanded = path;
  // Only the matched piece is replaced, and the rest keeps its letter case: "%Root%\Макросы"
  // becomes "Бюджет\Макросы" on a budget client. A path without the macro comes back unchanged.
  const size_t at = FindText(expanded, kRootMacro);
  if (at != std::string::npos) expanded.replace(at, kRootMacro.size(), GetSystemRootBranch());
  return expanded;
}

// --- the project and its services ---

ComPtr<IUnknown> GetProjectServer() {
  auto manager = CreateObjectAs<ILayersManagerProject>("TLayersManager");
  return manager ? manager->GetProject() : ComPtr<IUnknown>();
}

ComPtr<IServerProgress> GetServerService() { return ProjectService<IServerProgress>(); }

ComPtr<IDialogService> GetDialogService() {
  return RequireProjectService<IDialogService>(
      "GetDialogService", "uProjectUtils.GetDialogService: Не могу получить интерфейс IDialogService");
}

void ShowMessageViaHost(const std::string& text, const std::string& caption, int32_t milliseconds, bool raise) {
  if (auto host = ProjectService<IHostNotification>()) return host->ShowMessage(text, 0, milliseconds);
  if (raise) throw EBaseException(kSender, text, "ShowMessageViaHost");
  GetDialogService()->Ask({caption, text, TDialogIcon::Information, dbOK});
}

// focused_ is initialised from keeper_, so keeper_ must stay declared first in the class. Keeping
// the service here also makes the destructor return the focus to the same keeper that saved it,
// without asking the project again.
TFocusGuard::TFocusGuard()
    : keeper_(QueryAs<IFocusKeeper>(GetProjectServer().Get())), focused_(keeper_ ? keeper_->SaveFocus() : Variant::Null()) {}

TFocusGuard::~TFocusGuard() {
  if (keeper_) keeper_->RestoreFocus(focused_);
}

bool IsControlKeyDown() { return KeyDown(THostKey::Control); }
bool IsShiftKeyDown() { return KeyDown(THostKey::Shift); }
bool IsReturnKeyDown() { return KeyDown(THostKey::Return); }

int32_t GenerateIdentifier() {
  try {
    return DrawSharedIdentifier();
  } catch (const std::exception& e) {
    throw EBaseException(
        kSender,
        std::string("uProjectUtils.GenerateIdentifier: ошибка получения значения генератора G_Shared. ") + e.what(),
        "GenerateIdentifier");
  }
}

void ExecABL(const std::string& branch, const std::string& macroName, const std::vector<Variant>& arguments,
             bool debug) {
  // The keys are asked about only when the caller did not request debugging.
  const bool debugged = debug || (KeyDown(THostKey::Shift) && KeyDown(THostKey::Control));
  auto executor = RequireProjectService<IABLScriptExecutor>(
      "ExecABL", "uProjectUtils.ExecABL: Не могу получить интерфейс IABLScriptExecutor");
  auto executor2 = QueryAs<IABLScriptExecutor2>(executor);
  if (!executor2)
    throw EBaseException(kSender, "uProjectUtils.ExecABL: Не могу получить интерфейс IABLScriptExecutor2", "ExecABL");
  // The caller's arguments follow a leading integer 0: for two arguments the array holds 0, the
  // first, the second. A macro's first argument is therefore the array's second item.
  std::vector<Variant> items{Variant(int32_t{0})};
  items.insert(items.end(), arguments.begin(), arguments.end());
  // The executor keeps a run's arguments for GetParams; they hold the caller's layers, and through
  // them the project that owns the executor, so they are let go once the run is over.
  struct TResetAfterRun {
    // The guard is set up before the run, so Reset is called when RunMacro raises as well. It is
    // declared after the executor pointer and thus destroyed before it, which keeps this reference
    // valid.
    IABLScriptExecutor& executor;
    ~TResetAfterRun() { executor.Reset(); }
  } reset{*executor};
  executor2->RunMacro(ExpandRootMacro(branch) + "\\" + macroName, Variant::MakeArray(std::move(items), 0),
                      debugged ? kDebugRunFlags : kRunFlags);
}

// The branch is used as given, so "%root%" must be expanded by the caller, as EditABLMacros does.
// An existing node is returned as it is, without checking its type or running the listener. A new
// node becomes a macro node before the listener sees it, so the listener can fill it in.
ComPtr<IRegistryNode> EnsureABLMacroNode(const std::string& branch, const std::string& macroName,
                                         IController* listener) {
  ComPtr<IRegistryNode> branchNode = RequireRegistryRoot()->CreateNode(branch);
  if (ComPtr<IRegistryNode> existing = branchNode->FindNode(macroName)) return existing;
  ComPtr<IRegistryNode> created = branchNode->CreateNode(macroName);
  created->SetValueType(rvtMacro);
  if (listener) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("АБЛЭлемент", created);
    listener->Execute(params.Get());
  }
  return created;
}

void EditABLMacros(const std::string& branch, const std::string& macroName, IController* listener, bool create) {
  if (Trim(macroName).empty()) return;
  auto executor = RequireProjectService<IABLScriptExecutor>(
      "EditABLMacros", "uProjectUtils.EditABLMacros: Не могу получить интерфейс IABLScriptExecutor");
  const std::string expanded = ExpandRootMacro(branch);
  // Runs after the executor has been obtained, so a project without one gets no new node. It also
  // stays outside the try block, so an error from the listener is not reported as a missing macro.
  if (create) EnsureABLMacroNode(expanded, macroName, listener);
  // Failures of loading and of editing both end up in the "not found" message; the original text
  // in brackets tells them apart.
  try {
    executor->LoadMacro(expanded, macroName);
    executor->EditMacro(kAblEditMacro);
  } catch (const std::exception& e) {
    throw EBaseException(kSender,
                         "Не найден указанный макрос: \"" + expanded + "\\" + macroName + "\": [" + e.what() + "]",
                         "EditABLMacros");
  }
}

// Writes over whatever value the node had, and takes the branch literally, without expanding
// macros.
void SaveStreamToRegistry(const std::string& branch, const std::string& name, const std::string& stream) {
  ComPtr<IRegistryNode> node = RequireRegistryRoot()->CreateNode(branch)->CreateNode(name);
  node->SetValueType(rvtMacro);
  node->SetValue(Variant(stream));
}

bool PassStreamToObject(IUnknown* object, const std::string& stream, int32_t option1, int32_t option2) {
  auto importer = QueryAs<IRegistryExchange>(object);
  if (!importer) return false;
  importer->ImportStream(stream, option1, option2);
  return true;
}

// Copies text piece by piece into a new string, so inserted values are not searched for macros
// again. With X = "1", "a<X>b<Y" gives "a1b<Y": "a" is copied, "<X>" is replaced, "b" is copied,
// and the unclosed "<Y" is kept as the tail. The result says only that a "<" was met, even if
// nothing was replaced.
bool ExpandContextMacros(std::string& text, IUnknown* contextObject) {
  bool metBracket = false;
  std::string expanded;
  size_t from = 0;
  for (;;) {
    const size_t open = text.find('<', from);
    if (open == std::string::npos) break;
    metBracket = true;
    expanded.append(text, from, open - from);
    const size_t close = text.find('>', open + 1);
    if (close == std::string::npos) {
      // Going back to the bracket makes the final append copy it together with the rest of the
      // text.
      from = open;
      break;
    }
    const std::string name = text.substr(open + 1, close - open - 1);
    const std::string value = ContextualProperties().Get(name, contextObject, kContextMacroMissing);
    expanded += value == kContextMacroMissing ? "<" + name + ">" : value;
    from = close + 1;
  }
  expanded.append(text, from);
  text = std::move(expanded);
  return metBracket;
}

bool IsApplicationTypeOne(IUnknown* object) {
  auto server = QueryAs<IDBServ>(object);
  return server && server->GetApplicationType() == 1;
}

std::unique_ptr<THostIniFile> OpenHostIniFile() {
  try {
    // The name comes from the running executable, so "host.exe" leads to "host.ini" in the same
    // folder. Callers must be ready for a null result, since errors on opening end up there.
    return THostIniFile::Open(HostExecutablePath().replace_extension(".ini"));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// --- per-user settings ---

std::string GetWindowsUserName() {
  auto rights = ProjectService<IRightInfo>();
  return rights ? rights->GetCurrentLogin() : OperatingSystemLogin();
}

std::string OperatingSystemLoginNode() {
  std::string login = OperatingSystemLogin();
  std::replace(login.begin(), login.end(), '\\', '_');
  return login;
}

std::string GetUserSettingsPath() { return GetSystemRootBranch() + "\\Пользователи\\" + GetWindowsUserName(); }

// In create mode the user's path, the sub-branch and the setting node are made as needed, but no
// type or value is set here; the writers do that. In find mode nothing is created, and a missing
// level at any depth gives an empty pointer.
ComPtr<IRegistryNode> GetUserSettingNode(const std::string& name, const std::string& subBranch, bool create) {
  std::string path = GetUserSettingsPath();
  if (!subBranch.empty()) path += "\\" + subBranch;
  auto registry = ProjectService<IRegistry>();
  if (!registry) return {};
  ComPtr<IRegistryNode> root = registry->Root();
  ComPtr<IRegistryNode> node = create ? root->CreateNode(path) : root->FindNode(path);
  if (!node) return {};
  return create ? node->CreateNode(name) : node->FindNode(name);
}

std::string GetContextSetting() {
  const Variant value = UserSetting("Контекст");
  return value.IsNullOrEmpty() ? std::string() : value.AsString();
}

void SetContextSetting(const std::string& context) { WriteUserSetting("Контекст", rvtString, Variant(context)); }

int32_t GetCurrentBudget() { return UserSetting("ТекущийБюджет").AsInt32Or(-1); }

// Only budgetID goes into the user's settings; externalID reaches just the system properties. The
// manager is told last, when the setting and both properties have been written. Without a registry
// the setting is skipped, yet the properties and the manager are still updated.
void SetCurrentBudget(int32_t budgetID, int32_t externalID) {
  WriteUserSetting("ТекущийБюджет", rvtInteger, Variant(budgetID));
  SystemProperties().Set("Платформа.ТекущийБюджет", std::to_string(budgetID));
  SystemProperties().Set("Платформа.ТекущийБюджетВнешнийИД", std::to_string(externalID));
  if (auto manager = CreateObjectAs<ILayersManagerProject>("TLayersManager")) manager->SetCurrentBudget(budgetID);
}

bool IsDBCompatibilityMode() { return UserSetting("РежимСовместимостиБД").AsBoolOr(false); }

bool AreLockHintsEnabled() { return UserSetting("ПодсказкиБлокировок").AsBoolOr(false); }

int32_t GetLogLevel(bool& showParams) {
  // Set on each call, whatever the level is, so the caller need not initialise it.
  showParams = UserSetting("УровеньЛогаПоказатьПараметры").AsBoolOr(false);
  return UserSetting("УровеньЛога").AsInt32Or(0);
}

bool GetUserBoolSetting(const std::string& name, const std::string& subBranch) {
  ComPtr<IRegistryNode> node = GetUserSettingNode(name, subBranch, false);
  return node && node->Value().AsBoolOr(false);
}

void SetUserBoolSetting(const std::string& name, bool value, const std::string& subBranch) {
  if (ComPtr<IRegistryNode> node = GetUserSettingNode(name, subBranch, true)) {
    node->SetValueType(rvtBoolean);
    node->SetValue(Variant(value));
  }
}

Variant ReadRegistryValue(const std::string& path, const std::string& valueName) {
  auto registry = ProjectService<IRegistry>();
  if (!registry) return Variant::Null();
  // Macro expansion upper-cases the path, while valueName is looked up as given.
  ComPtr<IRegistryNode> node = registry->Root()->FindNode(ExpandSettingsMacro(path));
  ComPtr<IRegistryNode> value = node ? node->FindNode(valueName) : ComPtr<IRegistryNode>();
  if (!value) return Variant::Null();
  // Only plain value types are let through; a macro node, for instance, reads as Null although it
  // exists.
  switch (value->ValueType()) {
    case rvtInteger:
    case rvtFloat:
    case rvtString:
    case rvtText:
    case rvtBoolean:
      return value->Value();
    default:
      return Variant::Null();
  }
}

// --- macro iterator ---

TAblScriptIterator::TAblScriptIterator(const std::string& branch) {
  auto registry = ProjectService<IRegistry>();
  ComPtr<IRegistryNode> node = registry ? registry->Root()->FindNode(ExpandRootMacro(branch)) : ComPtr<IRegistryNode>();
  // The list of children is taken once here. A missing registry or branch leaves it empty, so the
  // first HasNext answers false.
  if (node) children_ = node->Children();
}

TAblScriptIterator::TAblScriptIterator(const ComPtr<IRegistryNode>& folder) {
  if (folder) children_ = folder->Children();
}

// Each call moves on, so it must be called exactly once before each Next; a second call in a row
// skips a macro. For children folder, macro A, text, macro B the position goes from -1 to 1, then
// 3, then 4, where the answer is false.
bool TAblScriptIterator::HasNext() {
  const auto count = static_cast<int32_t>(children_.size());
  ++position_;
  while (position_ < count && children_[static_cast<size_t>(position_)]->ValueType() != rvtMacro) ++position_;
  return position_ < count;
}

ComPtr<IUnknown> TAblScriptIterator::Next() {
  // Raises before the first HasNext, when the position is still -1, and after HasNext has answered
  // false.
  if (position_ < 0 || position_ >= static_cast<int32_t>(children_.size()))
    throw EIndexOutOfBoundsException(ClassName(), "Итератор макросов не стоит на макросе", "Next");
  return MakeCom<TStringValue>(children_[static_cast<size_t>(position_)]->Name());
}

void TAblScriptIterator::Remove() {
  throw ENotImplemented(ClassName(), "Удаление макросов итератором не реализовано", "Remove");
}

}  // namespace mv
