#include "platform/host/uHostProject.h"

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/host/uAblScriptExecutor.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostRecordLocks.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uRegistryXmlExchange.h"
#include "platform/host/uServerLoader.h"
#include "platform/host/uClassRegistry.h"
#include "platform/host/uSettingsRegistry.h"

namespace mv {

namespace {

std::string LoginOf(const THostProjectOptions& options) {
  return options.login.empty() ? OperatingSystemLogin() : options.login;
}

std::shared_ptr<FbConnection> AttachWithHostSchema(const ConnectionSettings& settings) {
  auto connection = std::make_shared<FbConnection>(FbConnection::AttachDatabase(settings));
  EnsureHostSchema(*connection);
  return connection;
}

// A new object of a class registered in the host's class registry, by programmatic name or class
// ID text; a host item is bound to `project` and initialised, as the host binds its own items.
Variant CreateHostObject(IUnknown* project, const std::string& className) {
  const std::optional<GUID> clsid = TryParseGuid(className);
  ComPtr<IUnknown> object = clsid ? CreateRegisteredObject(*HostClassRegistry(), *clsid)
                                  : CreateRegisteredObject(*HostClassRegistry(), className);
  if (auto item = object.As<IHostItem>()) {
    CheckHResult(item->Set_Project(project));
    Variant initialised;
    CheckHResult(item->ExecAction(haInit, Variant(0), initialised));
  }
  return Variant(object);
}

// The setting `name` of the script limits as a count of `unit`: 0 for a lifted limit, at least 1
// else; none when the setting is missing or not a number of 0 and up.
std::optional<uint64_t> ScriptLimitSetting(IRegistryNode* limits, const char* name, double unit) {
  ComPtr<IRegistryNode> node = limits ? limits->FindNode(name) : ComPtr<IRegistryNode>();
  const Variant value = node ? node->Value() : Variant();
  if (value.IsNullOrEmpty()) return std::nullopt;
  double count = 0;
  if (!value.TryAsDouble(count) || !(count >= 0) || count > 1e12) {
    Log::Format(LogLevel::Warning, "АБЛ", "Недопустимое значение настройки \"Платформа\\Сценарии\\{}\": {}", name,
                value.AsString());
    return std::nullopt;
  }
  return count == 0 ? 0 : std::max<uint64_t>(1, static_cast<uint64_t>(count * unit));
}

// The run limits of the host's executor: those the project's settings registry gives under
// "Платформа\\Сценарии" when the project opens ("ПределШагов" in steps, "ПределВремени" in seconds,
// "ПределПамяти" in megabytes of script values; 0 lifts that limit for long trusted jobs, a missing
// or unreadable value leaves the default), and the stop of the workplace: a run ends when the
// progress indicator the workplace published on `project` says the user asked to stop.
TAblRunLimits ProjectScriptLimits(IRegistryNode& root, IUnknown* project) {
  const ComPtr<IRegistryNode> node = root.FindNode("Платформа\\Сценарии");
  TAblRunLimits limits;
  if (auto steps = ScriptLimitSetting(node.Get(), "ПределШагов", 1)) limits.maxSteps = *steps ? *steps : kAblNoStepLimit;
  if (auto ms = ScriptLimitSetting(node.Get(), "ПределВремени", 1000))
    limits.maxTime = *ms ? std::chrono::milliseconds(*ms) : kAblNoTimeLimit;
  if (auto bytes = ScriptLimitSetting(node.Get(), "ПределПамяти", 1 << 20))
    limits.maxMemory = *bytes ? static_cast<size_t>(*bytes) : kAblNoMemoryLimit;
  limits.cancelled = [project] {
    const ComPtr<IServerProgress> progress = QueryAs<IServerProgress>(project);
    return progress && progress->Cancelled();
  };
  return limits;
}

// `project` is the project that owns the executor (it outlives every run of it).
ComPtr<IABLScriptExecutor> MakeHostScriptExecutor(THostProjectOptions& options, ComPtr<IRegistryNode> registryRoot,
                                                  ComPtr<IDialogService> dialogs, IUnknown* project) {
  TAblRunLimits limits = ProjectScriptLimits(*registryRoot, project);
  auto executor = MakeCom<TAblScriptExecutor>(AblChainResolvers(
      {AblNativeModuleResolver(std::move(options.nativeModules)), RegistryMacroResolver(std::move(registryRoot)),
       AblFolderResolver(options.modulesFolder.empty() ? HostModulesFolder() : std::move(options.modulesFolder))}));
  executor->AddRoutine("СоздатьОбъект", 1, 1,
                       [project](std::span<Variant> args) { return CreateHostObject(project, args[0].AsString()); });
  for (auto& routine : options.scriptRoutines)
    executor->AddRoutine(std::move(routine.name), routine.minArgs, routine.maxArgs, std::move(routine.body));
  executor->SetRunLimits(std::move(limits));
  executor->SetMacroEditor([dialogs = std::move(dialogs)](const std::string& fullName, const std::string& text) {
    dialogs->Ask(TDialogRequest{fullName, text, TDialogIcon::None, dbOK});
  });
  return executor;
}

// The account of the project's own connection, for a companion database of the workplace reached
// under the same account (IDBConnectInfo); a separate object, since the project's
// IDataBaseConnect names the login, not the connection's user.
class THostConnectInfo : public ComImplements<ComObjectRoot, IDBConnectInfo> {
 public:
  explicit THostConnectInfo(const ConnectionSettings& settings) : settings_(settings) {}
  std::string GetUserName() override { return settings_.userName; }
  std::string GetPassword() override { return settings_.password; }

 private:
  ConnectionSettings settings_;
};

}  // namespace

std::filesystem::path HostModulesFolder() { return MV_HOST_MODULES_DIR; }

THostProject::THostProject(THostProjectOptions options)
    : settings_(std::move(options.connection)),
      login_(LoginOf(options)),
      db_(AttachWithHostSchema(settings_)),
      users_(*db_),
      generators_(*db_),
      dialogs_(options.dialogs ? std::move(options.dialogs)
                               : ComPtr<IDialogService>(MakeCom<THeadlessDialogService>())),
      executor_(options.scriptExecutor ? std::move(options.scriptExecutor)
                                       : MakeHostScriptExecutor(options, OpenRegistryRoot(db_), dialogs_,
                                                                         static_cast<IRegistry*>(this))) {}

HRESULT THostProject::QueryInterface(const GUID& iid, void** out) {
  const HRESULT own = Base::QueryInterface(iid, out);
  if (Succeeded(own)) return own;
  if (iid == IDialogService::IID) return dialogs_->QueryInterface(iid, out);
  // The connection settings of the workplace (settings registry) outside any batch.
  if (iid == IDBTools::IID) return DBToolsFor(nullptr)->QueryInterface(iid, out);
  if (iid == IDBConnectInfo::IID) return MakeCom<THostConnectInfo>(settings_)->QueryInterface(iid, out);
  // Every request gets its own exchange over this project's registry.
  if (iid == IRegistryExchange::IID)
    return MakeCom<TRegistryXmlExchange>(ComPtr<IRegistry>(static_cast<IRegistry*>(this)))->QueryInterface(iid, out);
  if (iid == IABLScriptExecutor::IID || iid == IABLScriptExecutor2::IID || iid == IABLRoutineHost::IID)
    return executor_->QueryInterface(iid, out);
  if (auto item = published_.find(iid); item != published_.end()) return item->second->QueryInterface(iid, out);
  return own;
}

void THostProject::PublishInterface(const GUID& iid, IUnknown* item) {
  if (item)
    published_[iid] = item;
  else
    published_.erase(iid);
}

void THostProject::WithdrawInterface(const GUID& iid, IUnknown* item) {
  if (auto published = published_.find(iid); published != published_.end() && published->second == item)
    published_.erase(published);
}

ComPtr<IDBTools> THostProject::DBToolsFor(FbTransaction* batch) {
  return MakeCom<THostRecordLocks>(db_, batch, login_).As<IDBTools>();
}

ComPtr<IRegistryNode> THostProject::Root() { return OpenRegistryRoot(db_); }

Variant THostProject::GetGenValues(const std::string& generator, int32_t count) {
  return generators_.Draw(generator, count);
}

std::optional<int32_t> THostProject::CurrentUserID() {
  if (!currentUserID_) currentUserID_ = users_.FindUserID(login_);
  return currentUserID_;
}

int32_t THostProject::GetCurrentUserID() {
  if (auto id = CurrentUserID()) return *id;
  throw EBaseException(ClassName(), "Пользователь \"" + login_ + "\" не зарегистрирован в базе данных",
                       "GetCurrentUserID");
}

std::string THostProject::GetCurrentUserName() {
  auto id = CurrentUserID();
  return id ? users_.FullName(*id).value_or(login_) : login_;
}

// The user may also be named by his login (a text): a login the database does not know holds
// nothing. The tools that check what a row's author may do know him only by the login it records.
bool THostProject::CheckRight(int32_t rightKind, const Variant& user, int32_t objectID, int32_t objectKind) {
  const std::optional<int32_t> userID = user.IsNullOrEmpty() || user.IsMissing() ? CurrentUserID()
                                        : user.IsString()                        ? users_.FindUserID(user.AsString())
                                                                                 : std::optional<int32_t>(user.AsInt32());
  return userID && users_.HoldsRight(*userID, rightKind, objectID, objectKind);
}

void THostProject::ShowMessage(const std::string& text, int32_t, int32_t milliseconds) {
  dialogs_->Notify(text, milliseconds);
}

}  // namespace mv
