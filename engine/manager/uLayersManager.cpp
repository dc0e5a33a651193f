/*
 * Builds and runs the layers engine. GetLayersManager makes the one manager, Start registers its
 * parts in a fixed order, and SetProject hands the host project's query manager to the data
 * accesses and stores. A prototype comes from a description taken out of a template of all layers,
 * gets its controllers and is kept for later layers to be made from. Handler rows are read through
 * the system entity manager, whose layers need no prototypes, and a flag stops that reading from
 * nesting. RefreshCache drops what was derived from metadata but keeps the project; FreeEngine
 * lets go of both.
 */
#include "engine/manager/uLayersManager.h"

#include <utility>

#include "engine/dataaccess/uLayerQueryWiring.h"
#include "engine/dataaccess/uMultiDb.h"
#include "engine/fields/uLayerChecker.h"
#include "engine/fields/uLayerHandbookObject.h"
#include "engine/fields/uLinkedFieldInfoFactory.h"
#include "engine/components/uAblEngineRoutines.h"
#include "engine/components/uControllersStd.h"
#include "engine/components/uRightSystemInfo.h"
#include "engine/fields/uLayerCalculateController.h"
#include "engine/manager/uComponentReplacementAndCustomization.h"
#include "engine/manager/uDescendantLinkFields.h"
#include "engine/manager/uLayerConnectionSlots.h"
#include "engine/manager/uLayerContextualPropertiesSource.h"
#include "engine/manager/uUpdateSenderIDController.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uLayerExtensions.h"
#include "engine/manager/uMetadataCache.h"
#include "engine/manager/uLayersEntityManager.h"
#include "engine/manager/uLayersFactory.h"
#include "engine/manager/uLayersManagerRegistrations.h"
#include "engine/manager/uSystemProperties.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uHostItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uInitializationLibraries.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/zelmar5/uHostQueryItf.h"
#include "engine/components/uControllerConnections.h"
#include "engine/components/uControllersDef.h"
#include "engine/manager/uLayerRegisterDefs.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv {

namespace {

constexpr const char* kManagerName = "TLayersManager";
constexpr const char* kQueryManagerName = "TQueryManager";
constexpr const char* kLogCategory = "TLayersManager";

// What "TLayersManager" is registered as: a factory that answers the one manager and whose
// refresh empties the manager's caches.
class TRefreshableSingletoneBasedLayersManagerFactory : public ComImplements<TSingletoneBasedFactory, IRefreshable> {
 public:
  // The base is initialised before manager_, so manager.Get() is read before the move empties the
  // parameter.
  explicit TRefreshableSingletoneBasedLayersManagerFactory(ComPtr<TLayersManager> manager)
      : ComImplements(ComPtr<IUnknown>(static_cast<ILayersManager*>(manager.Get()))), manager_(std::move(manager)) {}
  // The prototypes hold the manager: when the object factory lets the manager go, they must go
  // too, or neither would ever be freed.
  ~TRefreshableSingletoneBasedLayersManagerFactory() override { manager_->DropPrototypes(); }
  void Refresh() override { manager_->RefreshCache(); }

 private:
  ComPtr<TLayersManager> manager_;
};

// The engine's query manager for a host project: over the project's database access.
ComPtr<IQueryManager> QueryManagerOf(IUnknown* project) {
  // The project must offer IHostQuery; without it there is no database access and SetProject
  // fails.
  if (auto host = QueryAs<IHostQuery>(project)) return MakeCom<TURMFixedQueryManager>(std::move(host));
  throw EBaseException(kManagerName, "TLayersManager.SetProject: Не могу получить интерфейс IQueryManager",
                       "SetProject");
}

void HandEngineRoutinesTo(IUnknown* project) {
  // Optional for the project: one that cannot host routines is passed over without an error.
  if (auto routines = QueryAs<IABLRoutineHost>(project))
    for (const auto& routine : EngineScriptRoutines()) routines->AddRoutine(routine);
}

void ApplyUserLogSettings() {
  bool showParams = false;
  // GetLogLevel also fills showParams, so it has to run before SetShowParams.
  Log::SetLevel(GetLogLevel(showParams));
  Log::SetShowParams(showParams);
}

}  // namespace

TLayersManager::~TLayersManager() = default;

// Runs the half-open range [first, last). The log counts from one, so index 0 is shown as 1. An
// entry without a procedure is logged and skipped.
void TLayersManager::RunRegistrations(size_t first, size_t last) {
  const auto procedures = RegistrationProcedures();
  for (size_t i = first; i < last; ++i) {
    Log::Format(LogLevel::Debug, kLogCategory, "Регистрация {}: {}", i + 1, procedures[i].name);
    if (procedures[i].run) procedures[i].run();
  }
}

void TLayersManager::Start() {
  try {
    // Comes first because registration procedures look the manager up by this name, as
    // RegisterLayerEntities does. From here the object factory holds a reference to the manager.
    ObjectFactory()->RegisterClass(kManagerName,
                                   MakeCom<TRefreshableSingletoneBasedLayersManagerFactory>(ComPtr<TLayersManager>(this)));
    systemEntityManager_ = MakeCom<TSystemLayersEntityManager>(*this);
    // The solver gets functions instead of values: project_ is still empty here and is filled by
    // SetProject after Start has returned.
    solver_ = MakeCom<TLayerSolver>(
        *this, [this] { return project_; },
        [this] { return GetLayersIniSetting(LayersIniSwitch::SolverStack, Variant()).AsBoolOr(false); });
    ObjectFactory()->RegisterObject(kLayerSolverName, ComPtr<ILayerSolver>(solver_));
    InstallComponentCustomization();
    // Controller connections made from now on call through the standard caller.
    RegisterStdControllerCaller();
    // The list is run in three parts around the engine's own factories and the extension
    // libraries. With 10 procedures and a component part of 3, indexes 0 to 2 run first, 3 to 8
    // after the four factories below, and 9 once the libraries object has been made.
    const size_t count = RegistrationProcedures().size();
    RunRegistrations(0, kComponentModelRegistrations);
    RegisterLayersFactory();
    RegisterLinkedFieldInfoFactory();
    RegisterLayerHandbookObject();
    RegisterLayerChecker();
    RunRegistrations(kComponentModelRegistrations, count - 1);
    // The object lives to the end of the try block, so the last registration procedure runs while
    // it still exists.
    TInitializationLibraries extensions("");
    RunRegistrations(count - 1, count);
  } catch (...) {
    // A start that failed halfway leaves members unset, so FreeEngine has to cope with a missing
    // system entity manager and metadata cache.
    FreeEngine();
    throw;
  }
}

void TLayersManager::SetProject(ComPtr<IUnknown> project) {
  project_ = std::move(project);
  // An empty project is just stored; nothing below is touched.
  if (!project_) return;
  ComPtr<IQueryManager> queries = QueryManagerOf(project_.Get());
  // One query manager is shared by both data accesses, the alias index, the enum store and the
  // object factory, so they read the same database.
  dataAccess_->SetQueryManager(queries);
  systemAccess_->SetQueryManager(queries);
  aliasIndex_.SetQueryManager(queries);
  enumStore_.SetQueryManager(queries);
  ObjectFactory()->RegisterObject(kQueryManagerName, queries);
  // May come out empty, since running scripts is optional for a project; GetABLServer raises in
  // that case.
  scriptServer_ = QueryAs<IABLScriptExecutor>(project_.Get());
  HandEngineRoutinesTo(project_.Get());
  InstallMetadataCache();
  ApplyUserLogSettings();
  suppressCommitProgress_ = GetUserBoolSetting("SuppressCommitProgress");
}

void TLayersManager::InstallMetadataCache() {
  if (!IsDBCompatibilityMode()) return;
  // A new, empty cache replaces the current one, which is why RefreshCache calls this method
  // again.
  metadataCache_ = MakeCom<TMetadataCache>();
  SetCurrentMetadataCache(metadataCache_);
}

ComPtr<IABLScriptExecutor> TLayersManager::GetABLServer() {
  if (!scriptServer_) throw EBaseException(kManagerName, "Сервер АБЛ не доступен", "GetABLServer");
  return scriptServer_;
}

// Answers null when there are no variables and create is false. RefreshCache and FreeEngine
// release the object, so the raw pointer must not be kept across them.
IVariables* TLayersManager::ManagerVariables(bool create) {
  if (!variables_ && create) variables_ = CoVariables::Create();
  return variables_.Get();
}

Variant TLayersManager::GetLayersIniSetting(int index, const Variant& context) {
  // The mv:: qualifier is needed: inside the class the plain name finds this member, not the free
  // function.
  return mv::GetLayersIniSetting(*this, index, context);
}

void TLayersManager::SetLayersListSQL(TStaticSet& data, bool all) {
  // The query manager the set already has takes precedence; the manager's own is the fallback.
  const ComPtr<IQueryManager> database = data.QueryManager() ? data.QueryManager() : GetQueryManager();
  mv::SetLayersListSQL(data, all, database.Get());
}

int32_t TLayersManager::GetDBType(IQueryManager* queries) {
  // The answer is kept after the first call and RefreshCache does not clear it, so `queries`
  // matters for the first call alone.
  if (!dbType_) {
    TStaticSet probe;
    probe.SetQueryManager(queries ? ComPtr<IQueryManager>(queries) : GetQueryManager());
    probe.SetSQL("[PumpData] {/*$T-*/ select case when '' is null then 1 else 0 end DBType from Single /*$T=*/}");
    probe.Open();
    probe.First();
    dbType_ = static_cast<int32_t>(probe.FieldByName("DBType").AsInteger());
  }
  return *dbType_;
}

// Finds the row of the applied type by alias, opens the details of that row's ID and takes the
// mask of the detail matching the context. An empty or unknown alias and a context without a
// detail all give an empty string; failing to create the applied types layer raises.
std::string TLayersManager::GetMaskForApplyedType(const std::string& alias, const std::string& context) {
  if (alias.empty()) return {};
  ComPtr<ILayer> layer;
  try {
    layer = CreateLayer(Variant("Платформа.ПрикладныеТипы.ПрикладныеТипы"));
  } catch (const std::exception&) {
    throw EBaseException(kManagerName,
                         "TLayersManager.GetMaskForApplyedType: Ошибка при обращении к слою прикладных типов",
                         "GetMaskForApplyedType");
  }
  // "-1" stands for the context from the settings; another value is used as given.
  const std::string effective = context == "-1" ? GetContextSetting() : context;
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  if (!data.Locate("АлиасТипа", Variant(alias))) return {};
  auto details = MakeCom<TLayerAppliedTypeDetail>();
  {
    // The inner block ends the lease as soon as the detail rows are read.
    TQueryManagerLease lease(details->Data(), GetQueryManager());
    details->Open(static_cast<int32_t>(data.FieldByName("ID").AsInteger()));
  }
  ComPtr<ILayerAppliedTypeDetail> detail = details->FindByContext(effective);
  return detail ? detail->Get_Mask() : std::string();
}

void TLayersManager::ReleasePrototypes() {
  // The member is emptied before the first Finalize, so code that looks up or adds prototypes
  // meanwhile does not disturb this loop.
  for (ComPtr<ILayer>& prototype : std::exchange(prototypes_, {})) prototype->Finalize();
}

void TLayersManager::RefreshCache() {
  // Solve information goes first because it holds prototypes and their formulas, which
  // ReleasePrototypes finalizes further down.
  if (solver_) solver_->ClearSolveInfos();
  if (systemEntityManager_) systemEntityManager_->Refresh();
  if (auto pool = CreateObjectAs<IDataBasePool>(kDataBasePoolName)) pool->Clear();  // only a pool made already
  systemAccess_->ClearCache();
  RefreshNamedEntityManagers();
  RefreshRightSystemInfo();
  appliedTypes_.Clear();
  budgets_.Clear();
  variables_.Reset();
  ResetLayerChecker();
  ReleasePrototypes();
  enumStore_.CloseValues();
  aliasIndex_.Close();
  ContextualProperties().Refresh();
  // The next LoadDescription reads the descriptions of all layers again; until then
  // CopyLayersTable and CopyFieldsTable answer null.
  template_.Reset();
  if (project_) InstallMetadataCache();
  ReloadDebugSettings(*this);
}

namespace {
// A new open set with the structure and rows of `source`.
std::unique_ptr<TStaticSet> CopyOf(TStaticSet& source) {
  auto copy = std::make_unique<TStaticSet>();
  // The structure has to be there before Open, and the set has to be open before rows are pumped.
  // The rows arrive as unmodified, so the copy starts with no pending changes.
  copy->AssignFields(source);
  copy->Open();
  copy->PumpData(source, UpdateStatus::Unmodified);
  return copy;
}
}  // namespace

std::unique_ptr<TStaticSet> TLayersManager::CopyLayersTable() {
  // Null until a first description has been loaded, so the caller must check. Otherwise the caller
  // owns the copy and may change it without touching the template.
  return template_ ? CopyOf(template_->Data()) : nullptr;
}

std::unique_ptr<TStaticSet> TLayersManager::CopyFieldsTable() {
  return template_ ? CopyOf(template_->Fields()->Data()) : nullptr;
}

// --- descriptions and prototypes ---

void TLayersManager::ReadOnce(ILayerDescription& description, int32_t layerID) {
  // The lease lends the query manager for the time of reading; the fields are a separate set and
  // get a lease of their own below. LoadDescription passes -1 to read all layers at once.
  TQueryManagerLease lease(description.Data(), GetQueryManager());
  description.Open(layerID);
  if (layerID == 0) return;
  // Extension rows change the layer and field rows in memory, every time they are read.
  DropSystemDataExtensionHandbook();
  LoadLayerExtensions(LayerExtensionKind::Layers, description.Data(), "", false);
  TQueryManagerLease fieldsLease(description.Fields()->Data(), GetQueryManager());
  LoadLayerExtensions(LayerExtensionKind::Fields, description.Fields()->Data(), "", false);
}

// The first call reads all layers into the template, and later descriptions are taken from it by
// ID. A layer the template lacks, such as one added since, is read by itself. The result can still
// have no records, which the caller has to check, as AddPrototypeByID does.
ComPtr<ILayerDescription> TLayersManager::LoadDescription(int32_t layerID, bool applyAppliedTypes) {
  if (!template_) {
    auto all = MakeCom<TLayerDescription>(true);
    ReadOnce(*all, -1);
    // Assigned after the reading, so a failed read leaves no half-filled template behind.
    template_ = all;
  }
  auto description = MakeCom<TLayerDescription>(template_.Get(), layerID);
  if (description->RecordCount() == 0) ReadOnce(*description, layerID);
  if (applyAppliedTypes) appliedTypes_.ApplyAppliedTypes(*description, "-1");
  return description;
}

// Searches the kept prototypes and loads nothing. A string is compared as an alias in any letter
// case, so "15" is an alias here and not an ID.
ComPtr<ILayer> TLayersManager::FindPrototype(const Variant& aliasOrID) {
  if (aliasOrID.IsString()) {
    const std::string alias = aliasOrID.AsString();
    for (const auto& prototype : prototypes_)
      if (SameText(prototype->GetDescription()->Get_Alias(), alias)) return prototype;
    return {};
  }
  const int32_t id = aliasOrID.AsInt32();
  for (const auto& prototype : prototypes_)
    if (prototype->GetLayerID() == id) return prototype;
  return {};
}

ComPtr<ILayer> TLayersManager::GetPrototype(const Variant& aliasOrID) {
  // Reuses a kept prototype and builds one otherwise; an unknown alias or ID raises, so the result
  // is not empty.
  if (auto prototype = FindPrototype(aliasOrID)) return prototype;
  return aliasOrID.IsString() ? AddPrototype(aliasOrID.AsString()) : AddPrototypeByID(aliasOrID.AsInt32());
}

ComPtr<ILayer> TLayersManager::AddPrototype(const std::string& alias) {
  const int32_t id = GetLayerID(alias, true);
  if (id == -1)
    throw EBaseException(kManagerName, "TLayersManager.AddPrototype: не найдено описание слоя \"" + alias + "\"",
                         "AddPrototype");
  return AddPrototypeByID(id);
}

ComPtr<ILayer> TLayersManager::AddPrototypeByID(int32_t layerID) {
  ComPtr<ILayerDescription> description = LoadDescription(layerID, true);
  if (description->RecordCount() == 0)
    throw EBaseException(kManagerName,
                         "TLayersManager.AddPrototypeByID: не найдено описание слоя с идентификатором " +
                             std::to_string(layerID),
                         "AddPrototypeByID");
  // LoadDescription may have lent the query manager for its reading alone, so the prototype's data
  // is given one to keep.
  description->Data().SetQueryManager(GetQueryManager());
  // Before the layer is made, so that its data has the link fields too.
  if (description->IsGeneralized()) AddDescendantLinkFields(*this, *description);
  ComPtr<ILayer> prototype = TLayer::Create(description, false, 1);
  ConnectStandardControllers(prototype.Get());
  ConnectMetadataHandlers(prototype.Get());
  // Listed before the solver sees it, so a lookup of the same layer during the formula work finds
  // this prototype instead of building a second one.
  prototypes_.push_back(prototype);
  ConnectSolveDependentControllers(*prototype);
  return prototype;
}

ComPtr<ILayer> TLayersManager::RegisterPrototype(ILayerDescription* description, bool replace, bool connect) {
  if (!description)
    throw EIllegalArgumentException(kManagerName, "TLayersManager.RegisterPrototype: нет описания слоя",
                                    "RegisterPrototype");
  const int32_t id = description->Get_ID();
  const std::string alias = description->Get_Alias();
  ComPtr<ILayer> existing = FindPrototype(Variant(id));
  // Remembers which key matched, the ID or else the alias, for the error message.
  std::string found = std::to_string(id);
  if (!existing) {
    existing = FindPrototype(Variant(alias));
    found = alias;
  }
  if (existing && !replace)
    throw EBaseException(kManagerName,
                         "TLayersManager.RegisterPrototype: прототип с идентификатором " + found + " уже зарегистрирован.",
                         "RegisterPrototype");
  if (existing) {
    // The solve information of the old prototype holds it and its formulas.
    solver_->RemoveSolveInfo(existing->GetLayerID());
    std::erase(prototypes_, existing);
    existing->Finalize();
  }
  ComPtr<ILayer> prototype = TLayer::Create(ComPtr<ILayerDescription>(description), false, 1);
  ConnectStandardControllers(prototype.Get());
  if (connect) ConnectMetadataHandlers(prototype.Get());
  prototypes_.push_back(prototype);
  // Makes the alias and ID resolvable without a row in the database; the route then sends requests
  // for the alias to the layers factory.
  aliasIndex_.AddInMemory(id, alias);
  ObjectFactory()->RegisterRoute(alias, kLayersFactoryName);
  ConnectSolveDependentControllers(*prototype);
  return prototype;
}

namespace {

constexpr const char* kLayerRestrictions = "ПолучениеОграниченийДляСлоя";
constexpr const char* kChangeAuditLayer = "Платформа.РезервноеКопирование.АудитИзменений";
constexpr const char* kChangeAuditController = "Платформа.РезервноеКопирование.АудитИзменений_Сохранить";

bool IsCalcData(ILayer& layer) { return SameText(layer.GetDescription()->GetTableName(), "CalcData"); }

}  // namespace

// Each controller is a new instance; within one event they run in the order connected here.
void TLayersManager::ConnectStandardControllers(ILayer* layer) {
  const TLayerConnectionContext context{project_.Get()};
  const bool calcData = IsCalcData(*layer);
  if (layer->IsLayerDataClass() && !calcData) {
    ConnectFromSlot("ConnectDocumentConditions", *layer, context);
    ConnectFromSlot("ConnectFacialAccRights", *layer, context);
  }
  if (IsMultiBudgetEnabled() && !calcData) {
    ConnectFromSlot("ConnectBudgetCondition", *layer, context);
    ConnectFromSlot("ConnectBudgetInit", *layer, context);
  }
  ConnectFromSlot("ConnectLayerFieldsCondition", *layer, context);
  ConnectFromSlot("ConnectDeletionAndUserConditions", *layer, context);
  ConnectFromSlot("ConnectAssignParams", *layer, context);
  ConnectFromSlot("ConnectVersionControllers", *layer, context);
  ConnectSaveControllers(layer);
  // The workplace server runs no scripts of the registry for its layers.
  if (!IsRemoteWorkplaceServer()) ConnectFromSlot("ConnectScriptHooks", *layer, context);
  ConnectFromSlot("ConnectAmendmentHandlers", *layer, context);
  if (ConstantRestrictionsApply(*layer)) ConnectFromSlot("ConnectConstantCondition", *layer, context);
  layer->ConnectController("ФормированиеОписанияКонвейераДляВычисленияНаСлое", MakeCom<TFormCalcPipeDescription>());
  // Code 1 is the system GetLayersManager names "Бюджет"; the sender ID and audit controllers are
  // for it alone.
  if (GetSystemTypeCode() != 1) return;
  layer->ConnectController("ДоСохраненияИзменений", MakeCom<TUpdateSenderIDController>());
  if (ChangesAudited(*layer))
    if (auto audit = FindController(kChangeAuditController)) layer->ConnectController("ПередЗакрытиемТранзакции", audit);
}

// Saves of platform and settings layers are audited once the database keeps the audit layer.
bool TLayersManager::ChangesAudited(ILayer& layer) {
  const std::string alias = layer.GetDescription()->Get_Alias();
  // Both words may stand anywhere in the alias and letter case counts:
  // "Платформа.Слои.ОписанияСлоев" matches by the first. For other layers the search for the audit
  // layer is not made at all.
  const bool systemData = alias.find("Платформа.") != std::string::npos || alias.find("Настройки") != std::string::npos;
  return systemData && GetLayerID(kChangeAuditLayer, false) != -1;
}

// The fixed restrictions apply to every layer but the one that keeps them, once it exists.
bool TLayersManager::ConstantRestrictionsApply(ILayer& layer) {
  // The name is compared first, so the restrictions layer is never made to depend on its own rows.
  return !SameText(layer.GetDescription()->Get_Alias(), kConstantRestrictionsLayer) &&
         GetLayerID(kConstantRestrictionsLayer, true) != -1;
}

// Expects the prototype to be in prototypes_ already. Fixed-line controllers do not depend on
// formulas; the solver is asked just for layers that have them, and the cascade guards need its
// operations.
void TLayersManager::ConnectSolveDependentControllers(ILayer& prototype) {
  TLayerConnectionContext context{project_.Get()};
  if (prototype.IsFixedLineLayer()) ConnectFromSlot("ConnectFixedLineControllers", prototype, context);
  if (!HasFormulas(*prototype.GetDescription())) return;
  try {
    context.solveOperations = solver_->GetSolveOperations(&prototype);
  } catch (const std::exception& e) {
    // The layer's calculation reports its formulas' errors; the prototype is still made.
    Log::Format(LogLevel::Warning, kLogCategory, "{}: операции вычисления не построены: {}",
                prototype.GetDescription()->Get_Alias(), e.what());
    return;
  }
  if (context.solveOperations) ConnectFromSlot("ConnectCascadeDeleteGuards", prototype, context);
}

// The handler connections of the layer's entry in the layers handbook, and its aspects through
// the aspect controller once that is registered.
void TLayersManager::ConnectHandbookHandlers(IObject& layer, const std::string& alias) {
  constexpr const char* kLayersHandbook = "Платформа.Слои.ОписанияСлоев";
  if (GetLayerID(kLayersHandbook, false) == -1) return;
  ComPtr<IUnknown> found;
  // Without a handbook entry for the alias neither handlers nor aspects are connected.
  if (!systemEntityManager_->GetEntityList(kLayersHandbook)
           ->FindByKeyFields("АлиасСлоя", Variant(alias), ILayersHandbookLCDef::IID, found))
    return;
  auto entry = found.As<ILayersHandbookLCDef>();
  // The layer is passed twice, as the object to connect and as the owner of the connections; the
  // aspect parameters below repeat that pairing.
  ConnectControllers(&layer, &layer, entry->GetHandlerConnections().Get(), false);
  // A database without aspect connections has no aspects to attach.
  if (GetLayerID("Платформа.Компоненты.ОписаниеПодключенийАспектов", false) == -1) return;
  if (auto aspects = FindController("Платформа.Компоненты.Соединения.ПодключитьАспекты")) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Аспекты", Variant(entry->GetAspectConnections()));
    params->Set_Value("Объект", Variant(ComPtr<IObject>(&layer)));
    params->Set_Value("Владелец", Variant(ComPtr<IObject>(&layer)));
    aspects->Execute(params.Get());
  }
}

void TLayersManager::ConnectMetadataHandlers(ILayer* layer) {
  // Reading the connection rows can cause other layers to be made, whose handlers would again need
  // those rows. The flag makes such a nested call return at once and so ends the recursion.
  if (connectingHandlers_ || GetLayerID(kControllerConnectionDefsLayer, false) == -1) return;
  ComPtr<ILayerDescription> description = layer->GetDescription();
  // The layers that describe components themselves get no handlers from their own rows.
  const int32_t group = description->Get_ID() / 10000;
  if (group >= 9900 && group <= 9902) return;
  const std::string alias = description->Get_Alias();
  if (alias.find('"') != std::string::npos) return;  // no filter text can name it
  connectingHandlers_ = true;
  try {
    auto rows = systemEntityManager_->GetEntityList(kControllerConnectionDefsLayer)
                    ->GetByFilter("ИмяОбъекта=\"Слои:" + alias + "\"");
    auto object = QueryAs<IObject>(layer);
    ConnectControllers(object.Get(), object.Get(), rows.Get(), false);
    ConnectHandbookHandlers(*object, alias);
  } catch (...) {
    // Reset on failure too; otherwise no layer made afterwards would get its metadata handlers.
    connectingHandlers_ = false;
    throw;
  }
  connectingHandlers_ = false;
}

// --- creating layers ---

ComPtr<ILayer> TLayersManager::CreateLayerEx(const Variant& aliasOrID, uint8_t options) {
  // An ID is first turned into an alias through its prototype, which is built if needed, because
  // the object factory is asked by name.
  const std::string name =
      aliasOrID.IsString() ? aliasOrID.AsString() : GetPrototype(aliasOrID)->GetDescription()->Get_Alias();
  auto params = MakeCom<TParamValues>();
  params->Set_AsInteger("Опции", options);
  if (options & LayerOptions::CustomizeAsComponent) params->Set_AsInteger("$CustomizeComponent", 6);
  if (auto layer = CreateObjectAs<ILayer>(name, params.Get())) return layer;
  // A name nothing in the object factory serves goes to the layers factory itself, which tells
  // that there is no such layer.
  if (auto layers = ObjectFactory()->GetFactory(kLayersFactoryName))
    if (auto layer = CreateObjectAs<ILayer>(name, params.Get(), layers.Get())) return layer;
  throw EBaseException(kManagerName, "Не удалось создать слой: " + name, "CreateLayer");
}

ComPtr<ILayer> TLayersManager::CreateLayerWithConditions(const Variant& aliasOrID) {
  // An unknown alias gives an empty pointer, not an exception. The layer skips the prototypes and
  // the object factory and gets just the field and budget conditions, so it can be made while a
  // prototype's handlers are being connected.
  const int32_t id = aliasOrID.IsString() ? GetLayerID(aliasOrID.AsString(), true) : aliasOrID.AsInt32();
  if (id == -1) return {};
  ComPtr<ILayer> layer = TLayer::Create(LoadDescription(id, true), true, 1);
  ConnectFromSlot("ConnectLayerFieldsCondition", *layer, {project_.Get()});
  ConnectFromSlot("ConnectBudgetCondition", *layer, {project_.Get()});
  return layer;
}

ComPtr<ILayer> TLayersManager::CreateLayerByDescription(ILayerDescription* description) {
  if (!description)
    throw EIllegalArgumentException(kManagerName, "TLayersManager.CreateLayerByDescription: нет описания слоя",
                                    "CreateLayerByDescription");
  // The layer works on a clone, so the caller's description stays as it was passed.
  ComPtr<ILayer> layer = TLayer::Create(description->CloneDescription(), false, 1);
  ConnectFromSlot("ConnectLayerFieldsCondition", *layer, {project_.Get()});
  return layer;
}

// --- data access ---

namespace {
// The database a layer reads: its context's choice, else the database part of its table,
// replaced when the context maps it to another.
std::string DatabaseOf(ILayer& layer) {
  // With table database "A" and the replacement list "A=B, C=D", the first pair matches in any
  // letter case and the result is "B"; with no matching pair "A" stays. A name chosen by the
  // context goes through the same replacement. An item without '=' is skipped and the first match
  // wins.
  ComPtr<IVariables> context = layer.GetContextParams();
  std::string name;
  if (context && context->Has("$System.ИмяВнешнейБД")) name = context->Get("$System.ИмяВнешнейБД").AsString();
  if (name.empty()) name = layer.GetDescription()->GetDatabaseName();
  if (context && context->Has("$System.ЗаменаВнешнейБД")) {
    for (const auto& pair : SplitText(context->Get("$System.ЗаменаВнешнейБД").AsString(), ',')) {
      const size_t equals = pair.find('=');
      if (equals != std::string::npos && SameText(Trim(pair.substr(0, equals)), name))
        return Trim(pair.substr(equals + 1));
    }
  }
  return name;
}
}  // namespace

ComPtr<ILayerDataAccess> TLayersManager::GetDataAccess(ILayer* layer) {
  // No layer, or one without a description, reads the manager's main database.
  if (!layer || !layer->GetDescription()) return dataAccess_;
  return GetLayerAccess(DatabaseOf(*layer));
}

ComPtr<ILayerDataAccess> TLayersManager::GetSystemDataAccess(ILayerDescription& description) {
  const int32_t type = description.Get_LayerType();
  // Both ends of the type range are included. Empty tells the caller there is no system access for
  // this description; the remote workplace server has none at all.
  if (type < kFirstSystemLayerType || type > kLastSystemLayerType || IsRemoteWorkplaceServer()) return {};
  return systemAccess_;
}

ComPtr<ILayerDataAccess> TLayersManager::GetLayerAccess(const std::string& databaseName) {
  if (databaseName.empty()) return dataAccess_;
  // The pool is asked by database name and current login, so the project has to tell who is logged
  // in. An empty name never gets this far and needs no rights information.
  ComPtr<IRightInfo> rights = QueryAs<IRightInfo>(project_.Get());
  if (!rights)
    throw EBaseException(kManagerName,
                         "TLayersManager::GetLayerAccess: Ошибка при получении интерфейса IRightInfo от "
                         "LayersManager::Project",
                         "GetLayerAccess");
  // A database without the connections layer registers no additional database.
  if (HasLayer(kConnectionsLayer))
    if (auto access = GetDataBasePool()->GetDataAccess(databaseName, rights->GetCurrentLogin())) return access;
  throw EBaseException(kManagerName,
                       "TLayersManager::GetLayerAccess: Невозможно создать адаптер (возможно отсутствует регистрация "
                       "пользователей для удаленной базы)!",
                       "GetLayerAccess");
}

void TLayersManager::ReleaseUser() {
  // The post-decrement tests the count before this release: 2 becomes 1 and the engine stays, 1
  // becomes 0 and it is freed.
  if (userCount_-- == 1) FreeEngine();
}

void TLayersManager::FreeEngine() {
  // The object factory holds the manager: keep it alive until the factory is gone.
  ComPtr<TLayersManager> self(this);
  // The member is emptied before Finalize runs, so a nested call finds nothing to finalize a
  // second time.
  if (systemEntityManager_) std::exchange(systemEntityManager_, {})->Finalize();
  variables_.Reset();
  appliedTypes_.Clear();
  // The prototypes go while the data accesses still have their query managers, which are taken
  // away below.
  DropPrototypes();
  // The global metadata cache is cleared just when this manager installed one.
  if (metadataCache_) SetCurrentMetadataCache({});
  metadataCache_.Reset();
  project_.Reset();
  scriptServer_.Reset();
  dataAccess_->SetQueryManager({});
  systemAccess_->ClearCache();
  systemAccess_->SetQueryManager({});
  aliasIndex_.SetQueryManager({});
  aliasIndex_.Close();
  enumStore_.SetQueryManager({});
  FreeGlobalVars();
}

ComPtr<ILayersManager> GetLayersManager(IUnknown* project) {
  ComPtr<IUnknown> projectHeld(project);
  // An existing manager is returned as it is and `project` is then ignored; SetProject is the way
  // to change it.
  if (auto manager = CreateObjectAs<ILayersManager>(kManagerName)) return manager;
  // A code set beforehand is kept. It has to be known before layers are made, since
  // ConnectStandardControllers chooses controllers by it.
  if (GetSystemTypeCode() == 0) SetSystemTypeCode(IsRemoteWorkplaceHost() ? 2 : 1);
  auto manager = MakeCom<TLayersManager>();
  // Start registers the manager itself and cleans up after its own failure, so it stands outside
  // the try block below.
  manager->Start();
  SystemProperties().Set("ТипСистемы", GetSystemTypeCode() == 1 ? "Бюджет" : "УРМ");
  try {
    manager->SetProject(projectHeld);
  } catch (...) {
    // A manager without its project must not answer the next caller.
    ObjectFactory()->UnregisterClass(kManagerName);
    // SetProject may have registered the query manager before it failed, so that name is removed
    // as well.
    ObjectFactory()->UnregisterObject(kQueryManagerName);
    throw;
  }
  // The initialisation file has the last word over a stored property of the same name.
  LoadSystemProperties(*manager);
  ReloadDebugSettings(*manager);
  InstallSettingsLayerSources(*manager);
  return manager;
}

// Creates a manager without a project when none is registered yet.
bool MetadataLayerExists(const std::string& alias) { return GetLayersManager(nullptr)->HasLayer(alias); }

}  // namespace mv
