#include "engine/manager/uLayersManager.h"

#include <atomic>

#include "engine/components/uAblEngineRoutines.h"
#include "engine/components/uControllersStd.h"
#include "engine/manager/uLayersManagerRegistrations.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uHostQueryItf.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv {

namespace {

constexpr const char* kManagerName = "TLayersManager";
constexpr const char* kQueryManagerName = "TQueryManager";
constexpr const char* kLogCategory = "TLayersManager";

std::atomic<int32_t> temporaryID{-10000};

// What "TLayersManager" is registered as: a factory that answers the one manager and whose
// refresh empties the manager's caches.
class TRefreshableSingletoneBasedLayersManagerFactory : public ComImplements<TSingletoneBasedFactory, IRefreshable> {
 public:
  explicit TRefreshableSingletoneBasedLayersManagerFactory(ComPtr<ILayersManager> manager)
      : ComImplements(ComPtr<IUnknown>(manager)), manager_(std::move(manager)) {}
  void Refresh() override { manager_->RefreshCache(); }

 private:
  ComPtr<ILayersManager> manager_;
};

// The engine's query manager for a host project: over the project's database access.
ComPtr<IQueryManager> QueryManagerOf(IUnknown* project) {
  if (auto host = QueryAs<IHostQuery>(project)) return MakeCom<TURMFixedQueryManager>(std::move(host));
  throw EBaseException(kManagerName, "TLayersManager.SetProject: Не могу получить интерфейс IQueryManager",
                       "SetProject");
}

void HandEngineRoutinesTo(IUnknown* project) {
  if (auto routines = QueryAs<IABLRoutineHost>(project))
    for (const auto& routine : EngineScriptRoutines()) routines->AddRoutine(routine);
}

void ApplyUserLogSettings() {
  bool showParams = false;
  Log::SetLevel(GetLogLevel(showParams));
  Log::SetShowParams(showParams);
}

}  // namespace

TLayersManager::~TLayersManager() = default;

void TLayersManager::RunRegistrations(size_t first, size_t last) {
  const auto procedures = RegistrationProcedures();
  for (size_t i = first; i < last; ++i) {
    Log::Format(LogLevel::Debug, kLogCategory, "Регистрация {}: {}", i + 1, procedures[i].name);
    if (procedures[i].run) procedures[i].run();
  }
}

void TLayersManager::Start() {
  try {
    ObjectFactory()->RegisterClass(kManagerName,
                                   MakeCom<TRefreshableSingletoneBasedLayersManagerFactory>(ComPtr<ILayersManager>(this)));
    // Controller connections made from now on call through the standard caller.
    RegisterStdControllerCaller();
    const size_t count = RegistrationProcedures().size();
    RunRegistrations(0, kComponentModelRegistrations);
    RunRegistrations(kComponentModelRegistrations, count - 1);
    RunRegistrations(count - 1, count);
  } catch (...) {
    FreeEngine();
    throw;
  }
}

void TLayersManager::SetProject(ComPtr<IUnknown> project) {
  project_ = std::move(project);
  if (!project_) return;
  ComPtr<IQueryManager> queries = QueryManagerOf(project_.Get());
  dataAccess_->SetQueryManager(queries);
  aliasIndex_.SetQueryManager(queries);
  ObjectFactory()->RegisterObject(kQueryManagerName, queries);
  scriptServer_ = QueryAs<IABLScriptExecutor>(project_.Get());
  HandEngineRoutinesTo(project_.Get());
  ApplyUserLogSettings();
  suppressCommitProgress_ = GetUserBoolSetting("SuppressCommitProgress");
}

ComPtr<IABLScriptExecutor> TLayersManager::GetABLServer() {
  if (!scriptServer_) throw EBaseException(kManagerName, "Сервер АБЛ не доступен", "GetABLServer");
  return scriptServer_;
}

void TLayersManager::RefreshCache() {
  aliasIndex_.Close();
  ContextualProperties().Refresh();
}

void TLayersManager::ReleaseUser() {
  if (userCount_-- == 1) FreeEngine();
}

void TLayersManager::FreeEngine() {
  // The object factory holds the manager: keep it alive until the factory is gone.
  ComPtr<TLayersManager> self(this);
  project_.Reset();
  scriptServer_.Reset();
  dataAccess_->SetQueryManager({});
  aliasIndex_.SetQueryManager({});
  aliasIndex_.Close();
  FreeGlobalVars();
}

ComPtr<ILayersManager> GetLayersManager(IUnknown* project) {
  ComPtr<IUnknown> projectHeld(project);
  if (auto manager = CreateObjectAs<ILayersManager>(kManagerName)) return manager;
  if (GetSystemTypeCode() == 0) SetSystemTypeCode(IsRemoteWorkplaceHost() ? 2 : 1);
  auto manager = MakeCom<TLayersManager>();
  manager->Start();
  SystemProperties().Set("ТипСистемы", GetSystemTypeCode() == 1 ? "Бюджет" : "УРМ");
  try {
    manager->SetProject(projectHeld);
  } catch (...) {
    // A manager without its project must not answer the next caller.
    ObjectFactory()->UnregisterClass(kManagerName);
    ObjectFactory()->UnregisterObject(kQueryManagerName);
    throw;
  }
  return manager;
}

int32_t NextTemporaryID() { return temporaryID.fetch_sub(1) - 1; }

bool MetadataLayerExists(const std::string& alias) { return GetLayersManager(nullptr)->HasLayer(alias); }

}  // namespace mv
