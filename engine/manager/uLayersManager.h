#pragma once
// TLayersManager: the root of the layer engine, one per process.
//
// GetLayersManager builds it the first time anyone asks with a host project: the construction
// registers it in the object factory under "TLayersManager", runs the registration procedures
// of every unit in their fixed order (uLayersManagerRegistrations.h) and binds the project,
// whose database access gives the query manager registered as "TQueryManager". Later calls
// answer the same manager whatever project they pass. A manager whose project cannot be bound
// is dropped again, so the next call with a good project starts afresh.
//
// The manager owns the alias index and the data access. It lives until its last user
// (AddUser / ReleaseUser) lets go, which also frees the object factory and the property stores,
// or until the process ends.
//
// Threads: host threads, one at a time; nothing is locked except the temporary-ID counter.

#include <cstdint>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "engine/dataaccess/uLayerDataAccess.h"
#include "engine/dataaccess/uSystemLayerDataAccess.h"
#include "engine/fields/uEnumStore.h"
#include "engine/fields/uLayerSolver.h"
#include "engine/manager/uAppliedTypesCache.h"
#include "engine/manager/uBudgetsList.h"
#include "engine/manager/uLayerAliasIndex.h"
#include "engine/manager/uLayersEntityManager.h"
#include "engine/manager/uLayersManagerItf.h"
#include "engine/manager/uMetadataCacheItf.h"
#include "engine/manager/uValidateFieldByRegExp.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uAblExecutorItf.h"

namespace mv {

class TLayersManager
    : public ComImplements<TBaseObject, ILayersManager, ILayersManagerProject, IAppliedTypeMessages> {
 public:
  TLayersManager() = default;
  ~TLayersManager() override;

  // Registers the manager and runs every registration procedure; a failure frees the engine
  // (as ReleaseUser does) and propagates.
  void Start();
  // Binds the host project: its database access becomes the engine's query manager (raises
  // "TLayersManager.SetProject: Не могу получить интерфейс IQueryManager" when it has none), its
  // script executor gets the engine's routines, and the user's log settings apply. A nil
  // project binds nothing.
  virtual void SetProject(ComPtr<IUnknown> project);

  // ILayersManagerProject
  ComPtr<IUnknown> GetProject() override { return project_; }
  // Marks the budget current in the kept budgets list.
  void SetCurrentBudget(int32_t budgetID) override { budgets_.SetCurrentBudget(budgetID); }

  // ILayersManager
  ComPtr<IQueryManager> GetQueryManager() override { return dataAccess_->GetQueryManager(); }
  void AddUser() override { ++userCount_; }
  void ReleaseUser() override;
  void RefreshCache() override;
  ComPtr<ILayersEntityManager> GetSystemEntityManager() override { return systemEntityManager_; }
  int32_t GetLayerID(const std::string& alias, bool reload) override { return aliasIndex_.Find(alias, reload); }
  bool LayerExists(const std::string& alias) override { return GetLayerID(alias, true) != -1; }
  bool HasLayer(const std::string& alias) override { return GetLayerID(alias, false) != -1; }
  std::vector<std::string> GetLayerAliases() override { return aliasIndex_.Aliases(); }
  TEnumStore& GetEnumStore() override { return enumStore_; }
  Variant GetLayersIniSetting(int index, const Variant& context) override;
  int32_t GetDBType(IQueryManager* queries) override;
  ComPtr<ILayerDescription> LoadDescription(int32_t layerID, bool applyAppliedTypes) override;
  ComPtr<ILayer> FindPrototype(const Variant& aliasOrID) override;
  ComPtr<ILayer> GetPrototype(const Variant& aliasOrID) override;
  ComPtr<ILayer> RegisterPrototype(ILayerDescription* description, bool replace, bool connectMetadata) override;
  void ConnectStandardControllers(ILayer* layer) override;
  // Whether the layer gets the fixed restrictions of "Платформа.Слои.ОписаниеПостоянныхОграничений".
  bool ConstantRestrictionsApply(ILayer& layer);
  bool ChangesAudited(ILayer& layer);
  // Connects the handler connections that metadata declares for the layer ("Слои:<alias>").
  void ConnectMetadataHandlers(ILayer* layer);
  // The controllers a prototype gets from its solve operations: the fixed-line controllers of a
  // fixed-line layer and the delete guards of its positional codes. Asked once the prototype is
  // listed, since the solve information is built over it; a layer without formulas compiles none.
  void ConnectSolveDependentControllers(ILayer& prototype);
  void ConnectHandbookHandlers(IObject& layer, const std::string& alias);
  void SetLayersListSQL(TStaticSet& data, bool all) override;
  ComPtr<ILayer> CreateLayer(const Variant& aliasOrID) override { return CreateLayerEx(aliasOrID, 0); }
  ComPtr<ILayer> CreateLayerEx(const Variant& aliasOrID, uint8_t options) override;
  ComPtr<ILayer> CreateLayerWithConditions(const Variant& aliasOrID) override;
  ComPtr<ILayer> CreateLayerByDescription(ILayerDescription* description) override;
  ComPtr<ILayerDataAccess> GetDataAccess(ILayer* layer) override;
  ComPtr<ILayerDataAccess> GetLayerAccess(const std::string& databaseName) override;
  ComPtr<ILayerDataAccess> GetSystemDataAccess(ILayerDescription& description) override;
  // Copies of the template's layer rows and field rows; empty before the template is read.
  std::unique_ptr<TStaticSet> CopyLayersTable();
  std::unique_ptr<TStaticSet> CopyFieldsTable();

  // The project's script executor; raises "Сервер АБЛ не доступен" when the project has none.
  ComPtr<IABLScriptExecutor> GetABLServer();
  bool SuppressCommitProgress() const { return suppressCommitProgress_; }
  // The user's choice to hide the commit progress (read from his setting at the start).
  void SetSuppressCommitProgress(bool suppress) { suppressCommitProgress_ = suppress; }
  // The applied types of the database, read on first need and kept until RefreshCache.
  TAppliedTypesCache& AppliedTypes() { return appliedTypes_; }
  // IAppliedTypeMessages: the message of the type's default detail.
  std::string GetAppliedTypeErrorMessage(int32_t appliedTypeID) override {
    return appliedTypes_.GetAppliedType(appliedTypeID)->Get_ErrorMessage();
  }
  // See UndoAppliedTypes.
  int32_t FillAppliedTypeFields(ILayerDescription& description, int32_t layerID, TStaticSet* target) override {
    return UndoAppliedTypes(*description.Fields(), *LoadDescription(layerID, false)->Fields(), target);
  }
  void ApplyAppliedTypes(ILayerDescription& description, const std::string& context) override {
    appliedTypes_.ApplyAppliedTypes(description, context);
  }
  int32_t GetAppliedTypeIDByName(const std::string& alias) override {
    return appliedTypes_.GetAppliedTypeIDByName(alias);
  }
  void ChangeAppliedTypesInDescriptor(ILayerFieldsDescription& fields, const std::string& layerAlias,
                                      const std::string& context) override {
    appliedTypes_.ChangeAppliedTypesInDescriptor(fields, layerAlias, context);
  }
  // The user's budgets in multi-budget mode (a new layer per call); nil otherwise.
  ComPtr<ILayer> GetBudgetsList() { return budgets_.Get(*this, project_.Get()); }
  // The mask of the applied type `alias` in the context ("-1": the user's) as the layer of
  // applied types "Платформа.ПрикладныеТипы.ПрикладныеТипы" gives it; empty without one.
  std::string GetMaskForApplyedType(const std::string& alias, const std::string& context);
  // The manager through which the engine reads its system metadata layers.
  ILayersEntityManager& SystemEntityManager() { return *systemEntityManager_; }
  // The manager-level variables; nil until the first is set (made when `create`).
  IVariables* ManagerVariables(bool create);
  // Lets go of the prototypes, the template and the layers the manager keeps (the system entity
  // manager's, the budgets list): those layers hold the manager in turn.
  void DropPrototypes() {
    if (solver_) solver_->ClearSolveInfos();  // its entries hold prototypes
    ReleasePrototypes();
    template_.Reset();
    if (systemEntityManager_) systemEntityManager_->Refresh();
    budgets_.Clear();
  }

 private:
  void RunRegistrations(size_t first, size_t last);
  // In the database-compatibility mode ("РежимСовместимостиБД") a new metadata cache becomes the
  // one the descriptions and the data access consult.
  void InstallMetadataCache();
  ComPtr<ILayer> AddPrototype(const std::string& alias);
  ComPtr<ILayer> AddPrototypeByID(int32_t layerID);
  // Reads `description` (its rows for `layerID`) through the query manager, which it does not keep.
  void ReadOnce(ILayerDescription& description, int32_t layerID);
  // Frees what the engine registered process-wide: the object factory and the property stores.
  void FreeEngine();

  TLayerAliasIndex aliasIndex_;
  ComPtr<ILayerDescription> template_;  // every layer and field, read once
  // Finalizes and forgets the prototypes: a connection declared in metadata holds its prototype
  // as the caller's container, so letting go of the reference alone would never free them.
  void ReleasePrototypes();
  std::vector<ComPtr<ILayer>> prototypes_;
  // Set while metadata handlers are being connected: reading their rows creates layers too.
  bool connectingHandlers_ = false;
  ComPtr<IMetadataCache> metadataCache_;
  ComPtr<TLayerDataAccess> dataAccess_ = MakeCom<TLayerDataAccess>();
  // System layers: read once per layer into a cache shared by their openings.
  ComPtr<TSystemLayerDataAccess> systemAccess_ = MakeCom<TSystemLayerDataAccess>();
  TEnumStore enumStore_;
  ComPtr<TLayerSolver> solver_;  // registered as "TLayerSolver"
  ComPtr<IUnknown> project_;
  ComPtr<IABLScriptExecutor> scriptServer_;
  ComPtr<TSystemLayersEntityManager> systemEntityManager_;
  TAppliedTypesCache appliedTypes_{[this] { return GetQueryManager(); }};
  ComPtr<IVariables> variables_;
  TBudgetsList budgets_;
  std::optional<int32_t> dbType_;  // asked once for the manager's life
  int32_t userCount_ = 0;
  bool suppressCommitProgress_ = false;
};

// The manager of the process, built and bound to `project` when there is none yet (`project`
// may be nil for callers that only need an existing manager).
ComPtr<ILayersManager> GetLayersManager(IUnknown* project);

// Whether the layer `alias` is in the alias index (no reread) of the process's manager.
bool MetadataLayerExists(const std::string& alias);

}  // namespace mv
