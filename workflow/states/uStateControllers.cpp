/*
 * Supplies the controllers that metadata attaches to layers and workflows: they give records a
 * start state, check fields and row versions, wire handlers onto jumps, decide rights, add locks
 * and record transitions. A controller checks its named parameters first and puts its answer, if
 * it has one, into the same parameter object. The wiring controllers make one bind per jump and
 * leave the binds in the caller's cache, with the workflow and the jump set on them.
 * RegisterStateControllers puts controllers under their names and hands the two rights providers
 * to the rights manager.
 */
#include "workflow/states/uStateControllers.h"

#include <vector>

#include "controllers/uJoinedLayersControllers.h"
#include "engine/components/uMetadataRowFactory.h"
#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uDateTime.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockEntries.h"
#include "workflow/locks/uLockSchema.h"
#include "workflow/states/uLayerStatefulDocument.h"
#include "workflow/states/uStateDefsItf.h"

namespace mv {

namespace {

// Null until SetStateScreenControllersRegistration is called. RegisterStateControllers reads it
// once, so the setter has to run before it to have an effect.
void (*screenRegistration)() = nullptr;

// Turns a parameter of the wrong type into an exception at the point of reading; `what` is the
// interface name given for that exception.
template <class I>
ComPtr<I> ParamAs(IParamValues* params, const char* name, const char* what) {
  return SupportsOrRaise<I>(params->Get_AsItf(name).Get(), what);
}

ComPtr<IStateWorkflow> WorkflowParam(IParamValues* params, const char* name) {
  return ParamAs<IStateWorkflow>(params, name, "IStateWorkflow");
}

// The definition row of the scheme of that name; empty when there is none.
ComPtr<IWorkflowDef> FindWorkflowDef(const std::string& name, const std::string& sender) {
  ComPtr<IUnknown> row;
  SystemEntityManager(sender, "Perform")
      ->GetEntityList(kWorkflowDefsLayer)
      ->FindByKeyFields("Название", Variant(name), IWorkflowDef::IID, row);
  return QueryAs<IWorkflowDef>(row);
}

// For callers that cannot go on without the metadata. The exception carries the caller's `sender`
// and `method`, so it points at the controller and not at this helper.
ComPtr<IWorkflowDef> WorkflowDefOrRaise(const std::string& name, const std::string& sender, const char* method) {
  auto definition = FindWorkflowDef(name, sender);
  if (!definition)
    throw EBaseException(sender, "Не удалось найти метаданные для схемы состояний: " + name, method);
  return definition;
}

// Keeps the order of the workflow's own list; the cache keys in BindEveryJump are numbered by it.
std::vector<ComPtr<IJump>> JumpsOf(IStateWorkflow& workflow) {
  std::vector<ComPtr<IJump>> jumps;
  ComPtr<IList> list = workflow.Get_Jumps();
  for (int32_t i = 0; i < list->Size(); ++i) jumps.push_back(QueryAs<IJump>(list->Get(i)));
  return jumps;
}

// One activated bind of the definition per jump of the workflow, each owned by the cache under
// `prefix` + its position (a second call replaces the binds of the first).
void BindEveryJump(IParamValues* params, const std::string& sender, const char* bindName, const char* prefix,
                   const std::function<void(IObjectsBind&, IJump&)>& fill) {
  auto cache = ParamAs<IObjectCache>(params, "Кэш", "IObjectCache");
  ComPtr<IStateWorkflow> workflow = WorkflowParam(params, "СхемаСостояний");
  const std::vector<ComPtr<IJump>> jumps = JumpsOf(*workflow);
  int32_t index = 0;
  for (const ComPtr<IJump>& jump : jumps) {
    ComPtr<IObjectsBindDef> definition = FindBindDef(bindName);
    if (!definition) throw EBaseException(sender, std::string("Не удалось найти связь ") + bindName, "Perform");
    ComPtr<IObjectsBind> bind(TStdObjectsBind::Create(definition.Get()));
    bind->Set_Obj("СхемаСостояний", QueryAs<IObject>(workflow));
    bind->Set_Obj("Объект", QueryAs<IObject>(jump));
    // The objects have to be on the bind before Connect activates it; `fill` adds those that
    // differ from one kind of wiring to another.
    fill(*bind, *jump);
    bind->Connect();
    // With the prefix "RightBind" and three jumps the keys are RightBind0, RightBind1 and
    // RightBind2. Two kinds of wiring that share a cache therefore need different prefixes, or one
    // would replace the other's binds.
    cache->Put(prefix + std::to_string(index++), Variant(bind), true);
  }
}

// Set_Obj takes objects, so a plain text is wrapped here; RightsObjectOf and TIncidentController
// turn it back with VariantToText.
ComPtr<IObject> BoxedText(const std::string& text) { return MakeCom<TStringValue>(text); }

ComPtr<IUserAndGroupsManager> UsersOrRaise(const std::string& sender, const char* method) {
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users)
    throw EBaseException(sender, "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис", method);
  return users;
}

ComPtr<ILayersManager> LayersManagerOrRaise() {
  auto manager = CreateObjectAs<ILayersManager>("TLayersManager");
  if (!manager) throw EClassNotSupported("TLayersManager");
  return manager;
}

}  // namespace

// --- start state and simple checks ---

void TNewRecordController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "СхемаДокументооборота"});
  auto layer = ParamAs<ILayer>(params, "Слой", "ILayer");
  auto workflow = WorkflowParam(params, "СхемаДокументооборота");
  // The document is made from the layer's current record, so the cursor must stand on the new
  // record when this runs. Which state it gets is the workflow's choice.
  workflow->SetBeginState(GetLayerStatefulDocument(layer.Get(), workflow.Get()).Get());
}

void TSetStartStateIfNeeded::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "СхемаДокументооборота"});
  auto layer = ParamAs<ILayer>(params, "Слой", "ILayer");
  auto workflow = WorkflowParam(params, "СхемаДокументооборота");
  // The documents are collected before any state is written, because writing a state to another
  // record moves the cursor and would disturb a walk in progress.
  ComPtr<IList> documents = GetAllLayerStatefulDocuments(layer.Get(), workflow.Get());
  for (int32_t i = 0; i < documents->Size(); ++i) {
    auto document = QueryAs<IStatefulDocument>(documents->Get(i));
    // GetStateCode answers -1 for a Null state field. A stored 0 counts as a state, so such a
    // record keeps it.
    if (document->GetStateCode() == -1) workflow->SetBeginState(document.Get());
  }
}

// Lets metadata answer a yes/no event with a constant: "Значение" is handed back as "Результат".
void TReturnBoolValueController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Значение"});
  params->Set_AsBoolean("Результат", params->Get_AsBoolean("Значение"));
}

void THardCheckByFieldEquStr::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ИмяПоля", "Значение", "СУчетомРегистра", "Документы"});
  const std::string field = params->Get_AsString("ИмяПоля");
  const std::string expected = params->Get_AsString("Значение");
  const bool caseSensitive = params->Get_AsBoolean("СУчетомРегистра");
  auto contexts = ParamAs<IList>(params, "Документы", "IList");
  for (int32_t i = 0; i < contexts->Size(); ++i) {
    // A context holds one document and takes that document's errors, so a mismatch is noted there
    // and the loop goes on to the remaining documents.
    auto context = SupportsOrRaise<IDocContext>(contexts->Get(i).Get(), "IDocContext");
    auto entity = SupportsOrRaise<IEntity>(context->Get_Document().Get(), "IEntity");
    const Variant value = entity->Get_AttributeValue(field);
    // Null is compared as an empty text, so a Null field fails against a non-empty "Значение" and
    // the message shows nothing after "есть".
    const std::string actual = value.IsNullOrEmpty() ? std::string() : value.AsString();
    // Without "СУчетомРегистра" an expected "abc" accepts "ABC"; with it the two texts must be
    // identical.
    if (caseSensitive ? actual != expected : !SameText(actual, expected))
      context->AddError("Значение поля " + field + " должно быть " + expected + " а есть " + actual, false, 1);
  }
}

// --- row versions ---

namespace {

// The IDs of the records the user modified, in dataset order (the walk runs with the record
// events and bound controls off, and puts them and the cursor back).
std::vector<int64_t> ModifiedIds(TStaticSet& data) {
  std::vector<int64_t> ids;
  TPositionGuard position(data, true);
  data.DisableEvents(SetEvents::Actions);
  data.DisableEvents(SetEvents::Notifications);
  // Declared after the position guard and so destroyed before it: the events are on again by the
  // time the guard ends. Being a destructor, it also runs when the walk throws.
  struct Enable {
    TStaticSet& data;
    ~Enable() {
      data.EnableEvents(SetEvents::Notifications);
      data.EnableEvents(SetEvents::Actions);
    }
  } enable{data};
  TField& id = data.FieldByName("ID");
  // Inserted records are left out, since they have no saved row yet whose version could differ.
  for (data.First(); !data.Eof(); data.Next())
    if (data.GetUpdateStatus() == UpdateStatus::Modified) ids.push_back(id.AsInteger());
  return ids;
}

// The saved row versions of the IDs: one statement per chunk, every ID a bound value.
std::map<int64_t, Variant> SavedRowVersions(IQueryManager& queries, const std::string& table,
                                            const std::vector<int64_t>& ids) {
  std::map<int64_t, Variant> versions;
  // Chunks bound the number of values in one statement. If the chunk were 2, the IDs 5, 6, 7 would
  // give "in (?,?)" with 5 and 6, then "in (?)" with 7. An empty list sends no statement.
  for (size_t from = 0; from < ids.size(); from += kRowVersionChunk) {
    const size_t to = std::min(ids.size(), from + static_cast<size_t>(kRowVersionChunk));
    std::string sql = "select ID, RVersion from " + table + " where ID in (";
    std::vector<Variant> values;
    for (size_t i = from; i < to; ++i) {
      // Compared with `from` and not with 0, so that the list of every chunk starts without a
      // comma.
      sql += i == from ? "?" : ",?";
      values.emplace_back(ids[i]);
    }
    sql += ")";
    TStaticSet rows;
    queries.FetchInto(sql, values, rows);
    for (rows.First(); !rows.Eof(); rows.Next())
      versions[rows.FieldByName("ID").AsInteger()] = rows.FieldByName("RVersion").Value();
  }
  return versions;
}

}  // namespace

// Compares the row versions of the modified records with those in the database. Depending on
// "ПродолжатьПриОшибке", a difference either raises an exception or puts the version as read back
// into the record.
void TCheckRVersionController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой", "ПродолжатьПриОшибке"});
  const bool goOn = params->Get_AsBoolean("ПродолжатьПриОшибке");
  // A message parameter that is present but Null or empty still gives the default text.
  const std::string message =
      params->HasValue("СообщениеОбОшибке") && !params->Get_Value("СообщениеОбОшибке").IsNullOrEmpty()
          ? params->Get_AsString("СообщениеОбОшибке")
          : "Одна или более записей были изменены с другого рабочего места. Необходимо обновить страницу";
  auto layer = ParamAs<ILayer>(params, "Слой", "ILayer");
  TStaticSet& data = *layer->GetData();
  const std::vector<int64_t> ids = ModifiedIds(data);
  // Without modified records the layers manager is not needed and no statement is sent.
  if (ids.empty()) return;
  // A table name cannot be a bound value, so it enters the statement text as a quoted identifier.
  const std::string table = QuoteIdentifier(layer->GetDescription()->GetTableName());
  const std::map<int64_t, Variant> saved = SavedRowVersions(*LayersManagerOrRaise()->GetQueryManager(), table, ids);

  bool stale = false;
  // Locate moves the cursor for each compared record; the guard covers the exception at the end as
  // well.
  TPositionGuard position(data, true);
  TField& version = data.FieldByName("RVersion");
  for (const auto& [id, savedVersion] : saved) {
    if (!data.Locate("ID", Variant(id))) continue;
    // Null counts as 0 on both sides, so two missing versions are equal. With 7 in the record and
    // 9 in the database the record is stale.
    const int64_t mine = version.IsNull() ? 0 : version.AsInteger();
    const int64_t theirs = savedVersion.IsNullOrEmpty() ? 0 : savedVersion.AsInt64();
    if (mine == theirs) continue;
    // Only noted here, because when going on, the loop still has to treat the remaining stale
    // records. Otherwise a single exception after the loop stands for all of them.
    stale = true;
    // Going on keeps the version the record was read with, so the save's own row-version check
    // still refuses the stale row instead of overwriting the other workplace's change.
    if (goOn && !(version.Value() == version.OldValue())) {
      // Reached only when the version in the record differs from the one it was read with; other
      // stale records need no edit.
      data.Edit();
      version.SetValue(version.OldValue());
      data.Post();
    }
  }
  if (stale && !goOn) throw EBaseException(ClassName(), message, "Perform");
}

// --- wiring into a workflow ---

void TAddCheckDocStateRefController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Кэш", "СхемаСостояний", "АлиасСлоя"});
  const std::string alias = params->Get_AsString("АлиасСлоя");
  // The bind already holds the jump as "Объект", so `fill` ignores its jump argument and adds the
  // alias alone.
  BindEveryJump(params, ClassName(), "Платформа.Состояния.Аспекты.КонтрольНаПереходыВнутренний", "CheckJumpBind",
                [&](IObjectsBind& bind, IJump&) { bind.Set_Obj("АлиасСлоя", BoxedText(alias)); });
}

// Finds a jump or an action of the workflow by an address of the form kind:name and connects the
// named handler to one of its events, leaving the connecting itself to another controller.
void TConnectControllerToWorkflow::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params,
                      {"СхемаСостояний", "ОбъектПодключения", "ИмяТочкиПодключения", "ИмяОбработчика", "МаппингПараметров"});
  auto workflow = WorkflowParam(params, "СхемаСостояний");
  const std::string prefix = "Не удалось подключить контроллер к схеме состояний \"" + workflow->Get_Name() + "\": ";
  const std::string target = params->Get_AsString("ОбъектПодключения");
  // The first colon separates, so a name may contain colons: "Переход:А:Б" gives the kind
  // "Переход" and the name "А:Б".
  const size_t colon = target.find(':');
  if (colon == std::string::npos)
    throw EBaseException(ClassName(),
                         prefix + "Неверный формат параметра \"ОбъектПодключения\". Не указан тип объекта для "
                                  "подключения (пример: \"Действие:Утверждение\"",
                         "Perform");
  const std::string kind = target.substr(0, colon);
  const std::string name = target.substr(colon + 1);
  ComPtr<IList> candidates;
  if (kind == "Переход")
    candidates = workflow->Get_Jumps();
  else if (kind == "Действие")
    candidates = workflow->Get_Actions();
  else
    throw EBaseException(ClassName(), prefix + "Неподдерживаемый тип объекта подключения: \"" + kind + "\"", "Perform");
  ComPtr<IUnknown> found;
  for (int32_t i = 0; i < candidates->Size(); ++i) {
    ComPtr<IUnknown> item = candidates->Get(i);
    // Jumps and actions share no type here, so the kind decides which interface is asked for the
    // name.
    const std::string itemName =
        kind == "Переход" ? QueryAs<IJump>(item)->Get_Name() : QueryAs<IAction>(item)->Get_Name();
    // The loop does not stop at a match, so among items of the same name the last one is taken.
    if (itemName == name) found = item;
  }
  if (!found) throw EBaseException(ClassName(), kind + " c именем \"" + name + "\" отсутствует в схеме состояний", "Perform");
  // A failure in here is raised again under this class's name with the workflow's name in front.
  // The original message survives, the original exception type does not.
  try {
    // The connecting controller uses other names: "ИмяОбработчика" is passed as "ТипКонтроллера",
    // and the item found above as "Объект".
    auto connect = MakeCom<TParamValues>();
    connect->Set_AsString("ИмяТочкиПодключения", params->Get_AsString("ИмяТочкиПодключения"));
    connect->Set_AsString("МаппингПараметров", params->Get_AsString("МаппингПараметров"));
    connect->Set_AsItf("Объект", SupportsOrRaise<IEventedObject>(found.Get(), "IEventedObject"));
    connect->Set_AsString("ТипКонтроллера", params->Get_AsString("ИмяОбработчика"));
    CreateController("Платформа.ПодключитьКонтроллер")->Execute(connect.Get());
  } catch (const std::exception& e) {
    throw EBaseException(ClassName(), prefix + e.what(), "Perform");
  }
}

// --- rights on jumps ---

namespace {

// The subject of a rights question as RightsObjectOf unpacks it from the parameters. `alias` stays
// empty when the caller gave none; the other two are required.
struct JumpRightsObject {
  ComPtr<IStateWorkflow> workflow;
  ComPtr<IJump> jump;
  std::string alias;
};

JumpRightsObject RightsObjectOf(IUnknown* object) {
  auto params = SupportsOrRaise<IParamValues>(object, "IParamValues");
  JumpRightsObject result;
  result.workflow = SupportsOrRaise<IStateWorkflow>(params->Get_AsItf("СхемаСостояний").Get(), "IStateWorkflow");
  result.jump = SupportsOrRaise<IJump>(params->Get_AsItf("Переход").Get(), "IJump");
  // Binds hand the alias over as a boxed text, callers in code as a plain one.
  if (params->HasValue("АлиасСлоя")) result.alias = VariantToText(params->Get_Value("АлиасСлоя"));
  return result;
}

}  // namespace

std::map<std::string, std::string> TJumpRightSystemInfoProvider::GetObjectKeys(IUnknown* object) {
  const JumpRightsObject rights = RightsObjectOf(object);
  // The definition row is matched to the running jump by name. A jump without a row keeps the key
  // "0" and raises nothing, unlike in the provider for layers below.
  std::string jumpId = "0";
  auto definition = WorkflowDefOrRaise(rights.workflow->Get_Name(), ClassName(), "GetObjectId");
  ComPtr<IList> jumps = definition->GetJumps();
  const std::string name = rights.jump->Get_Name();
  for (int32_t i = 0; i < jumps->Size(); ++i) {
    auto jump = QueryAs<IJumpDef>(jumps->Get(i));
    if (jump->GetName() == name) {
      jumpId = std::to_string(jump->GetID());
      break;
    }
  }
  return {{"ИДПерехода", jumpId}};
}

// The answer does not depend on which jump is asked about: one jump in the workflow's definition
// is enough.
bool TJumpRightSystemInfoProvider::HasRightsDefined(IUnknown* object) {
  const JumpRightsObject rights = RightsObjectOf(object);
  return WorkflowDefOrRaise(rights.workflow->Get_Name(), ClassName(), "GetObjectId")->GetJumps()->Size() > 0;
}

// The key has three parts, workflow, layer and jump, so the same jump can carry different rights
// in different layers. A jump without metadata is an exception here.
std::map<std::string, std::string> TJumpInLayerRightSystemInfoProvider::GetObjectKeys(IUnknown* object) {
  const JumpRightsObject rights = RightsObjectOf(object);
  auto definition = WorkflowDefOrRaise(rights.workflow->Get_Name(), ClassName(), "GetObjectId");
  const int32_t schemeId = QueryAs<IEntity>(definition)->Get_AttributeValue("ИД").AsInt32();
  const std::string jumpName = rights.jump->Get_Name();
  auto values = MakeCom<TArrayList>();
  ComPtr<IUnknown> row;
  // Two workflows may have jumps of the same name, so the workflow's ID completes the lookup. The
  // values in the array must follow the order of the field names.
  SystemEntityManager(ClassName(), "GetPrimaryKey")
      ->GetEntityList(kJumpDefsLayer)
      ->FindByKeyFields("Название;ИДСхемы", Variant::MakeArray({Variant(jumpName), Variant(schemeId)}),
                        IJumpDef::IID, row);
  auto jump = QueryAs<IJumpDef>(row);
  if (!jump) throw EBaseException(ClassName(), "Не удалось найти метаданные для перехода: " + jumpName, "GetPrimaryKey");
  return {{"ИДСхемыСостояний", std::to_string(schemeId)},
          {"АлиасСлоя", rights.alias},
          {"ИДПерехода", std::to_string(jump->GetID())}};
}

void TCheckRightByJump::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаСостояний", "Переход", "АлиасСлоя"});
  auto rights = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
  if (!rights) throw EBaseException(ClassName(), "Не зарегестирован классRightSystemInfoManager", "Perform");
  auto users = CreateObjectAs<IUserAndGroupsManager>("UserAndGroupsManager");
  if (!users)
    throw EBaseException("", "Менеджер пользователей и групп не зарегистрирован в фабрике как сервис",
                         "GenerateRestrictionsByRights");
  const std::string login = users->GetCurrentUserLogin();
  // Rights defined for the jump in this layer take precedence; the general rights on the jump are
  // asked only when the manager reports none for the layer.
  const char* kind = rights->HasRightsDefined("ПереходПоСлою", params) ? "ПереходПоСлою" : "Переход";
  // The parameter object itself serves as the rights object: the providers read the workflow, the
  // jump and the alias back out of it through RightsObjectOf.
  params->Set_AsBoolean("Результат", rights->CheckRights(kind, params, login, "Разрешено"));
}

// Works like the wiring of the state check but with its own bind definition and key prefix, so
// both sets of binds can lie in the same cache.
void TConnectRightControllers::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Кэш", "СхемаСостояний", "АлиасСлоя"});
  const std::string alias = params->Get_AsString("АлиасСлоя");
  BindEveryJump(params, ClassName(), "Платформа.Состояния.Права.АспектНаПереходыВнутренний", "RightBind",
                [&](IObjectsBind& bind, IJump&) { bind.Set_Obj("АлиасСлоя", BoxedText(alias)); });
}

// --- locks on jumps ---

namespace {

// The initial state a new document of that type gets.
int32_t InitialState(IStateWorkflow& workflow, const std::string& documentType) {
  // SetBeginState needs a document to write to, and one in memory takes the code without touching
  // a dataset. Its 0 is also the answer when the workflow writes nothing.
  auto document = MakeCom<TMemoryLayerStatefulDocument>(documentType, 0);
  workflow.SetBeginState(document.Get());
  return document->GetStateCode();
}

// Whether a lock with this disposition joins the schema while the jump is (not) available;
// `otherwise` is the answer for a value outside 0..2.
bool DispositionAdds(int32_t disposition, bool available, bool otherwise) {
  // While the jump is available the values 0 and 2 add the lock; while it is not, 1 and 2 do.
  switch (disposition) {
    case 0: return available;
    case 1: return !available;
    case 2: return true;
    // With `otherwise` false an unknown value is not simply refused: it acts like 0 and follows
    // the jump's availability.
    default: return otherwise ? true : available;
  }
}

// Empty when the locks factory is missing as well as when it cannot create a lock of that name;
// the callers raise the same exception for both.
ComPtr<ILockInfo> LockNamed(const std::string& name) {
  auto factory = ObjectFactory()->GetFactory(kLocksFactoryName);
  ComPtr<IUnknown> lock;
  if (!factory || !factory->CreateObjectGetItf(name, ILockInfo::IID, lock)) return {};
  return lock.As<ILockInfo>();
}

// Connects `check` to the lock's fired event, so that the document's state can decide the answer.
// One check may serve many locks. A lock whose controllers take no connections joins the schema
// without it.
void AttachLock(ILockSchema& schema, ILockInfo& lock, const ComPtr<TCheckBlocked>& check) {
  if (auto controllers = QueryAs<IEventedObject>(lock.GetControllers()))
    controllers->ConnectController(kLockFiredEvent, ComPtr<IController>(check));
  schema.AddLockInfo(ComPtr<ILockInfo>(&lock));
}

// Builds an unlock entry whose fired event is answered by TAlwaysYesController and not by a
// TCheckBlocked, so the state of the document plays no part in it.
ComPtr<ILockInfo> StandardUnlock(const char* name, ComPtr<IList> fields, ComPtr<IList> actions) {
  auto controllers = MakeCom<TLockCtrls>();
  controllers->ConnectController(kLockFiredEvent, MakeCom<TAlwaysYesController>());
  return MakeCom<TSimpleLockInfo>(name, 1050, std::move(fields), std::move(actions), controllers);
}

// What the steps of one TAddLocksMetaData run share. `documentType` is passed to TCheckBlocked,
// which needs it to find the initial state; `sender` labels the exceptions.
struct LocksRun {
  ComPtr<IStateWorkflow> workflow;
  ComPtr<ILockSchema> schema;
  std::string documentType;
  std::string sender;

  void AddLocksForJump(IList& lockRows, const ComPtr<IJump>& jump) {
    // Availability and the check are worked out once per jump and shared by its rows, since every
    // new TCheckBlocked runs the workflow on a trial document.
    const bool available = jump->IsAvailable();
    auto check = MakeCom<TCheckBlocked>(workflow, documentType, jump);
    for (int32_t i = 0; i < lockRows.Size(); ++i) {
      auto row = QueryAs<IEntity>(lockRows.Get(i));
      // A row without the attribute is treated as disposition 0, which adds its lock only while
      // the jump is available.
      const Variant disposition = row->HasAttribute("Диспозиция") ? row->Get_AttributeValue("Диспозиция") : Variant();
      if (!DispositionAdds(disposition.AsInt32Or(0), available, false)) continue;
      auto description = QueryAs<ILocksForJumpDef>(row)->GetLock();
      const std::string name = description ? description->GetName() : std::string();
      // A row without a lock description and a name the factory does not know both end in the
      // exception below, so no configured lock is dropped silently.
      ComPtr<ILockInfo> lock = name.empty() ? nullptr : LockNamed(name);
      if (!lock) throw EBaseException(sender, "Не удалось создать блокировку под именем " + name, "AddLocksForJump");
      AttachLock(*schema, *lock, check);
    }
  }

  // Lets handlers connected to the jump supply further locks. These carry no disposition, so they
  // are added whether or not the jump is available.
  void AddConfiguredLocksForJump(IParamValues* params, const ComPtr<IJump>& jump) {
    // The event works on a copy, so the jump set here and the list a handler returns do not show
    // up in the parameters of the next jump.
    ComPtr<IParamValues> fired = CloneParams(params);
    fired->Set_AsItf("Переход", jump);
    QueryAs<IConnectionPoints>(jump)->FireEvent("НастройкаБлокировок", fired.Get());
    // No answer, or an answer that is not a list, means no further locks for this jump.
    if (!fired->HasValue("СписокБлокировок")) return;
    auto locks = QueryAs<IList>(fired->Get_AsItf("СписокБлокировок"));
    if (!locks) return;
    auto check = MakeCom<TCheckBlocked>(workflow, documentType, jump);
    for (int32_t i = 0; i < locks->Size(); ++i)
      if (auto lock = QueryAs<ILockInfo>(locks->Get(i))) AttachLock(*schema, *lock, check);
  }
};

// Matches a definition to the running workflow by its pair of states, not by name. The callers
// pass over a definition for which this comes back empty.
ComPtr<IJump> RuntimeJump(IStateWorkflow& workflow, IJumpDef& definition) {
  return workflow.GetJumpByStates(definition.GetFirstState()->GetID(), definition.GetSecondState()->GetID());
}

}  // namespace

TCheckBlocked::TCheckBlocked(ComPtr<IStateWorkflow> workflow, const std::string& documentType, ComPtr<IJump> jump)
    : workflow_(std::move(workflow)), jump_(std::move(jump)) {
  // Found once here, because it takes a run of the workflow on a trial document, while Fired may
  // be asked again and again. It uses the two members that the initialiser list has just filled.
  startsInitially_ = jump_->Get_StartState()->Get_Code() == InitialState(*workflow_, documentType);
}

// True when the document stands in the jump's start state. Without an open record the question is
// asked for a document yet to be created: would it begin in that state? A record with a Null state
// is compared as -1.
bool TCheckBlocked::Fired(ILayer* layer) {
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  if (!data || !data->Active() || data->IsEmpty()) return startsInitially_;
  return jump_->Get_StartState()->Get_Code() == GetLayerStatefulDocument(layer, workflow_.Get())->GetStateCode();
}

bool TCheckBlocked::CheckLock(ILayer* layer, ILayer*, bool& noCache) {
  // The answer follows the current record, so one kept from an earlier record could be wrong for
  // the next.
  noCache = true;
  return Fired(layer);
}

void TCheckBlocked::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  params->Set_AsBoolean("Результат", Fired(ParamAs<ILayer>(params, "Слой", "ILayer").Get()));
  // The same ban on keeping the answer as `noCache` in CheckLock, here for callers that come
  // through the event.
  params->Set_AsBoolean("ЗапретитьКэшированиеРезультата", true);
}

// Fills the lock schema in a fixed order: the unlock entries, the locks of the jumps linked to
// this layer, then those of the workflow's jumps together with the locks their handlers supply.
void TAddLocksMetaData::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаСостояний", "СхемаБлокировок", "Алиас", "Кэш", "Слой"});
  LocksRun run{WorkflowParam(params, "СхемаСостояний"), ParamAs<ILockSchema>(params, "СхемаБлокировок", "ILockSchema"),
               ParamAs<ILayer>(params, "Слой", "ILayer")->GetDescription()->Get_Alias(), ClassName()};
  const std::string alias = params->Get_AsString("Алиас");

  // A trial document in its initial state shows whether a new record would have any jump to make;
  // the first unlock entry is added only if it would.
  auto fresh = MakeCom<TMemoryLayerStatefulDocument>(alias, 0);
  run.workflow->SetBeginState(fresh.Get());
  if (run.workflow->GetAvailableJumps(fresh.Get())->Size() > 0) {
    auto actions = MakeCom<TArrayList>();
    actions->Add(MakeCom<TSimpleActionInfo>(1, 2, ""));
    run.schema->AddLockInfo(StandardUnlock("UnlockInsertIfLayerEmpty", MakeCom<TArrayList>(), actions));
  }
  // Added whatever jumps are available: it names the field in which the layer's documents keep
  // their state.
  auto fields = MakeCom<TArrayList>();
  fields->Add(MakeCom<TSimpleFieldInfo>(kDocStateField, 2));
  run.schema->AddLockInfo(StandardUnlock("UnlockDocStateRef", fields, MakeCom<TArrayList>()));

  auto definition = WorkflowDefOrRaise(run.workflow->Get_Name(), ClassName(), "Perform");
  ComPtr<IWorkflowInDocClassDef> link;
  ComPtr<IList> links = definition->GetDocClassDefs();
  for (int32_t i = 0; i < links->Size(); ++i) {
    auto candidate = QueryAs<IWorkflowInDocClassDef>(links->Get(i));
    // If several links carry the alias, the last one counts. Without a link the layer has no locks
    // of its own and the run goes straight on to the workflow's jumps.
    if (candidate->GetLayerAlias() == alias) link = candidate;
  }
  if (link) {
    ComPtr<IList> layerJumps = link->GetJumpsForLayer();
    for (int32_t i = 0; i < layerJumps->Size(); ++i) {
      auto layerJump = QueryAs<IJumpInDocClassDef>(layerJumps->Get(i));
      if (auto jump = RuntimeJump(*run.workflow, *layerJump->GetJumpDef()))
        run.AddLocksForJump(*QueryAs<IJumpLocksDef>(layerJump)->GetLocks(true), jump);
    }
  }
  // These come on top of the layer's locks, so a jump listed in both places contributes both sets
  // of rows.
  ComPtr<IList> jumps = definition->GetJumps();
  for (int32_t i = 0; i < jumps->Size(); ++i) {
    auto jumpDef = QueryAs<IJumpDef>(jumps->Get(i));
    auto jump = RuntimeJump(*run.workflow, *jumpDef);
    if (!jump) continue;
    run.AddLocksForJump(*QueryAs<IJumpLocksDef>(jumpDef)->GetLocks(true), jump);
    run.AddConfiguredLocksForJump(params, jump);
  }
}

void TAddLockOnJumpController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаСостояний", "СхемаБлокировок", "ИмяБлокировки", "ИмяПерехода", "Алиас"});
  auto workflow = WorkflowParam(params, "СхемаСостояний");
  auto schema = ParamAs<ILockSchema>(params, "СхемаБлокировок", "ILockSchema");
  const std::string jumpName = params->Get_AsString("ИмяПерехода");
  ComPtr<IJump> jump;
  for (const ComPtr<IJump>& candidate : JumpsOf(*workflow))
    if (candidate->Get_Name() == jumpName) {
      jump = candidate;
      break;
    }
  if (!jump)
    throw EBaseException(ClassName(),
                         "Не найден переход с заданным именем \"" + jumpName + "\" в схеме \"" + workflow->Get_Name() + "\"",
                         "Perform");
  // Without the parameter the value is 2, and the lock is added whatever the jump's availability.
  // A value outside 0..2 has the same effect here, because `otherwise` is true, while in
  // AddLocksForJump it acts like 0.
  const int32_t disposition = params->HasValue("Диспозиция") ? params->Get_Value("Диспозиция").AsInt32Or(2) : 2;
  // Leaves before the lock is looked up, so an unknown lock name raises only when the lock would
  // really be added.
  if (!DispositionAdds(disposition, jump->IsAvailable(), true)) return;
  const std::string lockName = params->Get_AsString("ИмяБлокировки");
  ComPtr<ILockInfo> lock = LockNamed(lockName);
  if (!lock) throw EBaseException(ClassName(), "Не удалось создать блокировку под именем " + lockName, "Perform");
  AttachLock(*schema, *lock, MakeCom<TCheckBlocked>(workflow, params->Get_AsString("Алиас"), jump));
}

// --- transition history ---

void WriteTransitionHistory(const std::string& workflowName, const std::string& startState,
                            const std::string& finalState, const std::string& documentKey,
                            const std::string& signature, int32_t documentVersion, ILayer& documentLayer,
                            ILayer& historyLayer, const std::string& login) {
  // An empty key is replaced by that of the document layer's current record, so in that case the
  // cursor must stand on the document concerned.
  const std::string key =
      documentKey.empty() ? documentLayer.GetData()->FieldByName("NaturalKey").AsString() : documentKey;
  TStaticSet& history = *historyLayer.GetData();
  history.Append();
  // A row that fails halfway must not remain open in the history dataset, which the following
  // transitions use too; it is cancelled and the error goes on to the caller.
  try {
    history.FieldByName("АлиасСлоя").SetAsString(documentLayer.GetDescription()->Get_Alias());
    history.FieldByName("Документ").SetAsString(key);
    history.FieldByName("НазваниеСхемы").SetAsString(workflowName);
    history.FieldByName("НазваниеНачальногоСостояния").SetAsString(startState);
    history.FieldByName("НазваниеКонечногоСостояния").SetAsString(finalState);
    history.FieldByName("ЛогинПользователя").SetAsString(login);
    history.FieldByName("Дата").SetAsDateTime(Now());
    history.FieldByName("ВерсияДокумента").SetAsInteger(documentVersion);
    if (!signature.empty()) history.FieldByName("ЭЦПИнфо").SetAsString(signature);
    history.Post();
  } catch (...) {
    history.Cancel();
    throw;
  }
  // Registers the history layer with the document layer under its alias. An entry that is already
  // there stays, so further transitions do not replace it.
  ComPtr<IVariables> joined = JoinedLayersOf(documentLayer, true);
  const std::string alias = historyLayer.GetDescription()->Get_Alias();
  if (!joined->Has(alias)) joined->Set(alias, Variant(ComPtr<ILayer>(&historyLayer)));
}

namespace {

ComPtr<ILayer> HistoryLayerOrRaise(const std::string& sender, const std::string& method) {
  auto layer = CreateObjectAs<ILayer>(kTransitionHistoryLayer);
  if (!layer)
    throw EBaseException(sender, std::string("Не удалось создать слой под именем ") + kTransitionHistoryLayer, method);
  return layer;
}

}  // namespace

void TAddIncidentController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Кэш", "СхемаСостояний"});
  const std::string method = "TAddIncidentController.Perform";
  auto cache = ParamAs<IObjectCache>(params, "Кэш", "IObjectCache");
  ComPtr<ILayer> history = HistoryLayerOrRaise(ClassName(), method);
  // Recording only appends rows, so earlier history is not loaded. All the binds below get this
  // one layer, and the transitions of all jumps collect in it.
  history->OpenEmpty();
  const char* bindName = "Платформа.Состояния.Аспекты.ЗаписьИстории";
  // BindEveryJump looks for the definition inside its loop, so for a workflow without jumps this
  // is the only test that notices a missing one.
  if (!FindBindDef(bindName)) throw EBaseException(ClassName(), std::string("Не удалось найти связь ") + bindName, method);
  // Read once at wiring time; the binds carry it as text, so a transition does not have to ask the
  // users manager.
  const std::string login = UsersOrRaise(ClassName(), method.c_str())->GetCurrentUserLogin();
  BindEveryJump(params, ClassName(), bindName, "IncidentBind", [&](IObjectsBind& bind, IJump&) {
    bind.Set_Obj("Слой", QueryAs<IObject>(history));
    bind.Set_Obj("ЛогинПользователя", BoxedText(login));
  });
  cache->Put(kTransitionHistoryLayer, Variant(history), true);
}

void TIncidentController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"СхемаСостояний", "Переход", "Документ", "Слой", "ЛогинПользователя"});
  auto workflow = WorkflowParam(params, "СхемаСостояний");
  auto jump = ParamAs<IJump>(params, "Переход", "IJump");
  auto document = ParamAs<IEntity>(params, "Документ", "IEntity");
  // Two layers take part: the one that owns the document, found through the document itself, and
  // the history layer, which arrives as "Слой".
  ComPtr<ILayer> documentLayer = ParamAs<ILayerEntity>(params, "Документ", "ILayerEntity")->GetOwnerLayer();
  auto history = ParamAs<ILayer>(params, "Слой", "ILayer");
  TStaticSet& data = *documentLayer->GetData();

  std::string signature;
  // The value is moved and not copied: once read for the history row it is cleared in the
  // document, so the next transition does not record it again. Layers without the field record
  // none.
  if (data.FindField("_DSCheckInfo")) {
    const Variant value = document->Get_AttributeValue("_DSCheckInfo");
    signature = value.IsNullOrEmpty() ? std::string() : value.AsString();
    document->Set_AttributeValue("_DSCheckInfo", Variant::Null());
  }
  // Stays 0 for a layer without the version field and for a Null version.
  int32_t version = 0;
  if (data.FindField("LayerVersion")) {
    const Variant value = document->Get_AttributeValue("LayerVersion");
    try {
      version = value.IsNullOrEmpty() ? 0 : value.AsInt32();
    } catch (const std::exception&) {
      version = 0;  // a version that is no number is recorded as none
    }
  }
  const Variant key = document->Get_AttributeValue("NaturalKey");
  WriteTransitionHistory(workflow->Get_Name(), jump->Get_StartState()->Get_Name(), jump->Get_FinalState()->Get_Name(),
                         key.IsNullOrEmpty() ? std::string() : key.AsString(), signature, version, *documentLayer,
                         *history, VariantToText(params->Get_Value("ЛогинПользователя")));
}

// Fills "ДатаФормат" from "Дата" on the current record. It calls neither Edit nor Post, so it
// relies on the caller having the record open for writing.
void TIncidentPumpRecordController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  TStaticSet& data = *ParamAs<ILayer>(params, "Слой", "ILayer")->GetData();
  data.FieldByName("ДатаФормат").SetAsDateTime(data.FieldByName("Дата").AsDateTime());
}

// Opens the history with the alias, key and version of the current record as context variables and
// shows it in a modal list. The cursor must stand on the document whose history is wanted.
void TShowIncidentsClickController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Слой"});
  auto layer = ParamAs<ILayer>(params, "Слой", "ILayer");
  TStaticSet& data = *layer->GetData();
  ComPtr<ILayer> history = HistoryLayerOrRaise(ClassName(), "TShowIncidentsClickController.Perform");
  ComPtr<IVariables> context = CoVariables::Create();
  context->Set("$Layer.АлиасСлоя", Variant(layer->GetDescription()->Get_Alias()));
  context->Set("$Layer.Документ", Variant(data.FieldByName("NaturalKey").AsString()));
  TField* version = data.FindField("LayerVersion");
  // A missing or Null version is asked for as 0, the same number TIncidentController records in
  // those cases, so the rows written for such documents match.
  context->Set("$Layer.ВерсияДокумента", Variant(static_cast<int32_t>(version && !version->IsNull() ? version->AsInteger() : 0)));
  history->Open(context.Get(), true);
  auto show = MakeCom<TParamValues>();
  show->Set_AsItf("Слой", history);
  show->Set_AsString("Заголовок", "История сделанных переходов");
  CreateController("Платформа.ПоказатьСправочникМодально")->Execute(show.Get());
}

// --- registration ---

void SetStateScreenControllersRegistration(void (*registration)()) { screenRegistration = registration; }

void RegisterStateControllers() {
  auto controllers = ControllersFactory()->Registrator();
  // One instance is registered per name and serves all later uses, so a controller listed here
  // must not keep the data of one call in its members.
  const std::pair<const char*, ComPtr<IController>> kControllers[] = {
      {"Платформа.Состояния.СозданиеДокумента", MakeCom<TNewRecordController>()},
      {"Платформа.Состояния.ДобавитьПроверкуПоляСостоянияДокумента", MakeCom<TAddCheckDocStateRefController>()},
      {"Платформа.Состояния.ВернутьБулевоЗначение", MakeCom<TReturnBoolValueController>()},
      {"Платформа.Состояния.ПроверкаНаПереходПоПолю", MakeCom<THardCheckByFieldEquStr>()},
      {"Платформа.Слои.ПроверитьАктуальностьИзмененныхДанных", MakeCom<TCheckRVersionController>()},
      {"Платформа.Состояния.ЗадатьНачальноеСостояниеЕслиНеЗадано", MakeCom<TSetStartStateIfNeeded>()},
      {"Платформа.Состояния.ДобавитьБлокировкиКСхеме", MakeCom<TAddLocksMetaData>()},
      {"Платформа.Состояния.Права.ПодключитьОбработчики", MakeCom<TConnectRightControllers>()},
      {"Платформа.Состояния.Права.Обработчик", MakeCom<TCheckRightByJump>()},
      {"Платформа.Состояния.ДобавитьБлокировкуНаПереход", MakeCom<TAddLockOnJumpController>()},
      {"Платформа.Состояния.ПодключитьВедениеИсторииПереходов", MakeCom<TAddIncidentController>()},
      {"Платформа.Состояния.ЗаписатьИсториюПереходов", MakeCom<TIncidentController>()},
      {"Платформа.Состояния.ИсторияПереходовНаЗакачкуЗаписей", MakeCom<TIncidentPumpRecordController>()},
      {"Платформа.Состояния.ДобавитьКонтроллерКСхеме", MakeCom<TConnectControllerToWorkflow>()},
  };
  for (const auto& [name, controller] : kControllers) controllers->RegisterInstance(name, controller);
  if (screenRegistration) screenRegistration();

  // The rights manager has to be in the object factory before this function runs. If it is not,
  // the exception comes after the controllers above have been registered.
  auto rights = CreateObjectAs<IRightSystemInfoManager>("RightSystemInfoManager");
  if (!rights) throw EClassNotSupported("RightSystemInfoManager");
  // Both providers offer the same operations; TCheckRightByJump asks for "Разрешено", so that name
  // has to stay the same in both places.
  const std::vector<std::string> operations{"Разрешено", "Прикрепление", "Открепление", "Отклонение"};
  rights->RegisterProvider(MakeCom<TJumpRightSystemInfoProvider>(
      "Платформа.Права.ПраваПользователейНаПереходы", "Платформа.Права.ПраваГруппНаПереходы", operations));
  rights->RegisterProvider(MakeCom<TJumpInLayerRightSystemInfoProvider>(
      "Платформа.Права.ПраваПользователейНаПереходыДляСлоев", "Платформа.Права.ПраваГруппНаПереходыДляСлоев", operations));
}

}  // namespace mv
