#pragma once
// THostProject: the project the host hands the engine. It is bound to one database (an embedded
// file, or a server by connection string) and answers the services the engine asks a project
// for: the database access (IHostQuery) and its record locks (IHostDBTools), the settings registry
// (IRegistry), generators (IGEN),
// the current user and his rights (IRightInfo), notifications (IHostNotification), the dialog
// service (IDialogService) and the script executor (IABLScriptExecutor, IABLScriptExecutor2), and
// the interfaces the items bound to it publish (IHostItemInterfaces), and the registry exchange
// in XML files (IRegistryExchange, uRegistryXmlExchange.h).
//
// Besides the standard routines, the host's executor offers scripts СоздатьОбъект(ИмяКласса): a new
// object of a class registered in the host's class registry (uClassRegistry.h), by programmatic
// name ("Layers.LayersMan") or class ID; an object that is a host item (IHostItem) comes bound to
// this project and initialised (action 2), as the host binds its own items.
//
// The dialog service and the script executor are separate objects the project passes requests
// for their interfaces on to; by default they are a headless dialog service that expects no
// questions and the host's script executor.
//
// The host's executor finds the modules scripts name (a macro to run, a path in `включить`) in
// this order: the paths that stand for native libraries, the macros of the settings registry
// (by their full path), then the modules shipped with the host (HostModulesFolder). A project
// that keeps its own module under a shipped module's path so overrides it. Opening a macro for
// editing shows its text through the dialog service, captioned with the macro's full name.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uAblNativeRoutines.h"
#include "platform/host/uHostItemInterfaces.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/uHostQueryItf.h"
#include "platform/host/uHostGenerators.h"
#include "platform/host/uHostUsers.h"

namespace mv {

struct THostProjectOptions {
  // A file path opens the database embedded; "host:/path" reaches a server.
  ConnectionSettings connection;
  // The login the project works for; empty for the operating-system login.
  std::string login;
  // Empty: a headless service that expects no questions.
  ComPtr<IDialogService> dialogs;
  // Empty: the host's executor, made from the three settings below.
  ComPtr<IABLScriptExecutor> scriptExecutor;
  // The folder of the modules shipped with the host; empty for HostModulesFolder().
  std::filesystem::path modulesFolder;
  // Include paths that stand for native libraries: pairs of path and library class name.
  std::vector<std::pair<std::string, std::string>> nativeModules;
  // Routines scripts get besides the standard ones (the engine's own, for instance).
  std::vector<TAblNativeRoutine> scriptRoutines;
};

// The script modules shipped with the host (the folder "modules" beside its sources).
std::filesystem::path HostModulesFolder();

class THostProject : public ComImplements<TBaseObject, IHostQuery, IHostDBTools, IRegistry, IGEN, IRightInfo,
                                           IDataBaseConnect, IHostNotification, IHostItemInterfaces> {
  using Base = ComImplements<TBaseObject, IHostQuery, IHostDBTools, IRegistry, IGEN, IRightInfo, IDataBaseConnect,
                             IHostNotification, IHostItemInterfaces>;

 public:
  // Attaches to the database and creates the host's tables when they are missing.
  explicit THostProject(THostProjectOptions options);

  HRESULT QueryInterface(const GUID& iid, void** out) override;

  // IHostQuery
  FbConnection& Connection() override { return *db_; }
  const ConnectionSettings& Settings() override { return settings_; }
  // IHostDBTools: record locks in a batch on the project's connection (uHostRecordLocks.h).
  ComPtr<IDBTools> DBToolsFor(FbTransaction* batch) override;
  // IRegistry
  ComPtr<IRegistryNode> Root() override;
  // IGEN
  Variant GetGenValues(const std::string& generator, int32_t count) override;
  // IRightInfo
  std::string GetCurrentLogin() override { return login_; }
  int32_t GetCurrentUserID() override;
  std::string GetCurrentUserName() override;
  bool CheckRight(int32_t rightKind, const Variant& user, int32_t objectID, int32_t objectKind) override;
  // IDataBaseConnect
  std::string GetUserName() override { return login_; }
  // IHostNotification
  void ShowMessage(const std::string& text, int32_t flags, int32_t milliseconds) override;
  // IHostItemInterfaces
  void PublishInterface(const GUID& iid, IUnknown* item) override;
  void WithdrawInterface(const GUID& iid, IUnknown* item) override;

 private:
  std::optional<int32_t> CurrentUserID();

  ConnectionSettings settings_;
  std::string login_;
  std::shared_ptr<FbConnection> db_;
  THostUsers users_;
  THostGenerators generators_;
  std::optional<int32_t> currentUserID_;
  ComPtr<IDialogService> dialogs_;
  ComPtr<IABLScriptExecutor> executor_;
  // Interfaces items published, by ID; not owned (see IHostItemInterfaces).
  std::unordered_map<GUID, IUnknown*> published_;
};

}  // namespace mv
