/*
 * Prepares a handbook level when it is created as a detail: adds the request's columns, connects
 * the controllers for records and commit queries and, for the editor, binds a lock schema. The
 * controller works in two ways: mode 0 accepts only the editor detail and sets up its locks first,
 * while another mode only prepares the level. PrepareLevel connects a mode 1 controller to the
 * level's own detail event, so the preparation passes down as deeper details are created. The
 * settings layer and the lock schemas are made on first use and kept in the context, where later
 * calls find them.
 */
#include "refdata/uHandbookBeforeOpen.h"

#include "controllers/uControllerParams.h"
#include "engine/components/uControllerConnections.h"
#include "engine/components/uControllersStd.h"
#include "engine/components/uObjectPaths.h"
#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/uRequestCommit.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestLocks.h"
#include "refdata/uRequestModel.h"
#include "refdata/uRequestRecordControllers.h"
#include "refdata/uSkipLayerUpdateStatus.h"
#include "refdata/uRequestUtilityControllers.h"
#include "workflow/locks/uDetailLockAspect.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockEntries.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kSender = "TBeforeOpenLayerHandBookController";
constexpr const char* kEditorDetail = "Редактор";
constexpr const char* kSchemaNameField = "ИмяСхемыБлокировок";
constexpr const char* kSettingsID = "ИД";
constexpr const char* kHandlerConnections = "Платформа.Компоненты.ОписаниеПодключенийОбработчиков";
constexpr const char* kAllActionsLock = "ЗаблокироватьВсеДействияНСИ";
constexpr const char* kNoteUnlock = "РазблокироватьПолеПримечание";
constexpr const char* kStandardUnlocks[] = {"Платформа.Блокировки.Стандартные.РазблокироватьВсеПоляИДействия",
                                             "Платформа.Блокировки.Стандартные.РазблокироватьВставкуУдаление"};
// The largest int32_t value, so no other lock can have a higher order than the ones made here.
constexpr int32_t kTopLockOrder = 2147483647;
constexpr int32_t kStringType = 3;
constexpr int32_t kDataRole = 4;

// The standard lock controllers a request's own locks replace, by event.
constexpr std::pair<const char*, const char*> kStandardLockControllers[] = {
    {"СозданиеДетализации", "Платформа.Блокировки.КонтроллерНаСозданиеДетализации"},
    {"ИзменениеЗначенияВПоле", "Платформа.Блокировки.ОбновлениеБлокировокПоИзменению"},
    {"МожноВставить", "Платформа.Блокировки.ОбработкаВставкиЗаписи"},
    {"МожноУдалить", "Платформа.Блокировки.ОбработкаУдаленияЗаписи"},
    {"ПослеПринятияИзменений", "Платформа.Блокировки.ПослеПоста"},
};

// A column as the level's fields description knows it; AddedField below is the column in the
// dataset itself.
struct AddedDescription {
  const char* name;
  const char* label;
  bool readOnly;
  int32_t width;
  int32_t size;
  int32_t position;
  bool hidden;
};
// These names also stand in kAddedFields, and the size of the two notes, 1024, is given in both
// tables, so a change belongs in both.
constexpr AddedDescription kAddedDescriptions[] = {
    {kAuthorNoteCopy, "Примечание автора заявки", false, 300, 1024, 990000000, false},
    {kAdministratorNoteCopy, "Резолюция", false, 300, 1024, 980000000, false},
    {kCaptionContext, "Контекст", true, 100, 512, 990000000, true},
};

struct AddedField {
  const char* name;
  FieldType type;
  int size;
};
// Some of these columns, such as the decision and the changed-detail count, get no description
// from the table above and exist only as data.
constexpr AddedField kAddedFields[] = {
    {kAuthorNoteCopy, FieldType::String, 1024},  {kAdministratorNoteCopy, FieldType::String, 1024},
    {kDecision, FieldType::Integer, 0},          {kCaptionNaturalKey, FieldType::String, 768},
    {kCaptionContext, FieldType::String, kHeaderContextSize},
    {kChangedDetailCount, FieldType::Integer, 0}, {"LockStatusFieldPrimary", FieldType::Integer, 0},
};

void AppendRequestDescriptions(ILayer& level) {
  ComPtr<ILayerFieldsDescription> fields = level.GetDescription()->Fields();
  for (const AddedDescription& added : kAddedDescriptions) {
    // A name that is already described is left alone, so a second pass over the same description
    // adds nothing and an existing field keeps its label and size.
    if (fields->Locate("FieldName", Variant(added.name))) continue;
    fields->Append();
    fields->Set_FieldName(added.name);
    fields->Set_DisplayLabel(added.label);
    fields->Set_DBName("-");
    fields->Set_FieldType(kStringType);
    fields->Set_FieldRole(kDataRole);
    fields->SetReadOnly(added.readOnly);
    fields->Set_Width(added.width);
    fields->Set_FieldSize(added.size);
    fields->Set_FieldPosition(added.position);
    if (added.hidden) fields->SetHidden(true);
    fields->Post();
  }
}

// A column the data already has keeps its type and size; only missing ones are added, without
// losing rows already loaded.
void CreateRequestFields(ILayer& level) {
  TStaticSet& data = *level.GetData();
  for (const AddedField& added : kAddedFields)
    if (!data.FindField(added.name)) AddFieldKeepingRows(data, added.name, added.type, added.size);
}

// Nothing here checks for earlier connections, so this is meant to run once for a level: each call
// makes new controller objects and connects them.
void ConnectLevelControllers(ILayer& level) {
  level.ConnectController("НоваяЗапись", MakeCom<TNCIOnNewRecordController>());
  level.ConnectController("ПослеУдаленияЗаписи", MakeCom<TCalcModifedRecordForCaption>());
  level.ConnectController("ПослеПринятияИзменений", MakeCom<TCalcModifedRecordForCaption>());
  level.ConnectController("ПослеПринятияИзменений", MakeCom<TNCIPostNewRecordController>());
  level.ConnectController("ПослеОтменыИзмененийЗаписи", MakeCom<TCalcModifedRecordForCaption>());
  level.ConnectController("ДоПримененияИзмененийВСлое", MakeCom<TSkipLayerUpdateStatusController>());
  // Mode 1 makes the preparation recursive. Each detail created under this level goes through
  // PrepareLevel too, which connects the same controller one level further down.
  level.ConnectController("СозданиеДетализации", MakeCom<TBeforeOpenLayerHandBookController>(1));
  level.ConnectController("ФормированиеОписанияКонвейераДляВычисленияНаСлое", MakeCom<TAddCalcToPipeLineController>());
  level.ConnectController("ФормированиеЗапросовНаВставку", MakeCom<TCreateCommitQueryForLayer>(kCommitInsert));
  level.ConnectController("ФормированиеЗапросовНаИзменение", MakeCom<TCreateCommitQueryForLayer>(kCommitModify));
  level.ConnectController("ФормированиеЗапросовНаУдаление", MakeCom<TCreateCommitQueryForLayer>(kCommitDelete));
  ConnectChangeRowIDReservation(level);
}

void PrepareLevel(ILayer& level) {
  AppendRequestDescriptions(level);
  CreateRequestFields(level);
  ConnectLevelControllers(level);
  level.GetData()->SetUpdateRecordTypes(UpdateKinds::Modified | UpdateKinds::Inserted | UpdateKinds::Deleted |
                                        UpdateKinds::Unmodified);
}

bool CanModify(ILayer& header, const char* field) {
  return header.GetCustomizer()->CanModifyField(field, header.GetData(), true);
}

// A missing column and a null both give empty text, so the callers can join the result into keys
// without checking it.
std::string CurrentText(TStaticSet& data, const char* field) {
  TField* column = data.FindField(field);
  return column && !column->IsNull() ? column->AsString() : std::string();
}

// The handler connections configured for the handbook, connected to the editor.
void ConnectConfiguredHandlers(ILayer& editor, ILayer& settings, const std::string& alias) {
  TStaticSet& rows = *settings.GetData();
  // Locate moves the cursor of the shared settings layer, and the ID below is read from the row
  // found. A handbook without a settings row or without an ID simply has no configured handlers.
  if (!rows.Locate(kLayerAlias, Variant(alias))) return;
  TField* id = rows.FindField(kSettingsID);
  if (!id || id->IsNull()) return;
  // The condition is made of a whole number only.
  const std::string condition = "(ИДЗаголовка=" + std::to_string(id->Value().AsInt64Or(0)) + ")and(Тип=0)";
  auto entities = QueryAs<ILayersEntityManager>(settings.GetEntityManager().Get());
  if (!entities) return;
  // For a settings row with ID 42 the filter reads "(ИДЗаголовка=42)and(Тип=0)".
  ComPtr<IList> connections = entities->GetEntityList(kHandlerConnections)->GetByFilter(condition);
  if (connections && connections->Size() > 0) ConnectControllers(&editor, &editor, connections.Get(), false);
}

// The schema is kept in the header's context under alias plus suffix: for alias "X" the editable
// request uses "XLock" and the closed one "XState", so the two never share an entry. A kept schema
// comes back with the locks added to it earlier.
ComPtr<ILockSchema> KeptSchema(IVariables& headerContext, const std::string& alias, const std::string& suffix) {
  const std::string name = alias + suffix;
  if (headerContext.Has(name))
    if (ComPtr<ILockSchema> kept = headerContext.Get(name).AsInterface<ILockSchema>()) return kept;
  const std::string schemaName = GetLockSchemaName(alias, headerContext);
  ComPtr<ILockSchema> schema = DescribedLockSchema(schemaName);
  // Raised before anything is stored, so a later call looks for the schema again.
  if (!schema) throw EBaseException(kSender, "Не найдена схема блокировок \"" + schemaName + "\"", "Perform");
  headerContext.Set(name, Variant(schema));
  return schema;
}

// The condition controller becomes a listener of the lock's fired event. A lock that has no fields
// or no actions passes an empty list for them, not null.
ComPtr<ILockInfo> MakeLock(const std::string& name, ComPtr<IList> fields, ComPtr<IList> actions,
                           ComPtr<IController> condition) {
  auto controllers = MakeCom<TLockCtrls>();
  controllers->ConnectController(kLockFiredEvent, condition);
  return MakeCom<TSimpleLockInfo>(name, kTopLockOrder, fields, actions, ComPtr<ILockController>(controllers));
}

// Forbids changing, deleting and inserting records and names no fields. Its condition is a
// controller of its own, so the same lock can be put into the schema of an editable request as
// well as of a closed one.
ComPtr<ILockInfo> AllActionsLock() {
  auto actions = MakeCom<TArrayList>();
  for (int32_t layerAction : {LayerAction::Modify, LayerAction::Delete, LayerAction::Insert})
    actions->Add(MakeCom<TSimpleActionInfo>(layerAction, LockAction::Forbid, std::string()));
  return MakeLock(kAllActionsLock, MakeCom<TArrayList>(), actions, MakeCom<TNCILockRecordsForAcceptedRequest>());
}

// Has the same order as the lock on all actions, allows a single field and applies
// unconditionally.
ComPtr<ILockInfo> NoteUnlock() {
  auto fields = MakeCom<TArrayList>();
  fields->Add(MakeCom<TSimpleFieldInfo>(kAdministratorNoteCopy, LockAction::Allow));
  return MakeLock(kNoteUnlock, fields, MakeCom<TArrayList>(), MakeCom<TAlwaysYesController>());
}

// Binds the schema to the editor through the lock aspect, kept in the view's link cache (or, with
// none, in the header's context) under "Кэш[<kind><alias><header key>]".
void BindLockAspect(ILayer& editor, ILockSchema& schema, IParamValues& params, IVariables& headerContext,
                    const std::string& cacheKey) {
  ComPtr<IObjectsBindDef> definition = FindBindDef(kLockAspectBindName);
  if (!definition) throw EBaseException(kSender, "Не удалось найти связь " + std::string(kLockAspectBindName), "Perform");
  ComPtr<IObjectsBind> aspect = TStdObjectsBind::Create(definition.Get());
  // The model and both layer roles are set before Connect; the editor fills both roles.
  aspect->Set_Obj("Модель", QueryAs<IObject>(&schema));
  aspect->Set_Obj("Объект", ComPtr<IObject>(&editor));
  aspect->Set_Obj("ГлавныйСлой", ComPtr<IObject>(&editor));
  const Variant linkCache = params.HasValue("СвязьКэш") ? params.Get_Value("СвязьКэш") : Variant();
  // With a link cache the text is a path that SetValueByPath follows into it; otherwise the whole
  // text serves as a variable name in the header's context. Either way the aspect is held
  // elsewhere before Connect runs and outlives this function.
  if (linkCache.IsUnknown()) SetValueByPath(linkCache, "Кэш[" + cacheKey + "]", Variant(aspect));
  else headerContext.Set("Кэш[" + cacheKey + "]", Variant(aspect));
  aspect->Connect();
}

// The standard lock listeners go first and the configured handlers are connected after that, so a
// configured handler of the same kind is not removed with them. The schema is filled before it is
// bound to the editor.
void PrepareEditableRequest(ILayer& editor, ILayer& header, IParamValues& params, const std::string& alias) {
  for (const auto& [event, name] : kStandardLockControllers)
    DisconnectControllerFromEvent(editor, event, *CreateController(name));
  if (ComPtr<IControllerDelegate> canModify = editor.Get_ConnectionPoints()->FindDelegate("МожноРедактироватьПоле"))
    for (const DelegateListener& listener : canModify->Listeners())
      if (listener.controller && listener.controller->GetClass() == "TCanModifyFieldController")
        canModify->RemoveListener(listener.controller.Get());
  IVariables& context = *header.GetContextParams();
  ConnectConfiguredHandlers(editor, *GetHandbookSettingsLayer(context), alias);
  ComPtr<ILockSchema> schema = KeptSchema(context, alias, "Lock");
  auto lockParams = MakeCom<TParamValues>();
  lockParams->Set_Value("Модель", Variant(schema));
  lockParams->Set_Value("Слой", Variant(ComPtr<ILayer>(&editor)));
  MakeCom<TAddLockForNCINaturalKey>()->Execute(lockParams.Get());
  schema->AddLockInfo(AllActionsLock());
  // An unlock is added only if its description is found and the schema holds none of that name, so
  // a schema that was kept or already describes it does not get a second one.
  for (const char* name : kStandardUnlocks)
    if (ComPtr<ILockInfo> unlock = DescribedLock(name); unlock && !LockSchemaContains(*schema, unlock->GetName()))
      schema->AddLockInfo(unlock);
  // Alias "X" and record key "K" give the entry "Кэш[LockXK]"; the closed request uses
  // "Кэш[StateXK]", so the aspects of the two states do not replace each other.
  BindLockAspect(editor, *schema, params, context, "Lock" + alias + CurrentText(*header.GetData(), kRecordNaturalKey));
}

// Leaves the standard lock controllers and configured handlers as they are and only adds locks.
// The administrator's note stays open if the header still lets its own note be changed.
void PrepareClosedRequest(ILayer& editor, ILayer& header, IParamValues& params, const std::string& alias) {
  IVariables& context = *header.GetContextParams();
  ComPtr<ILockSchema> schema = KeptSchema(context, alias, "State");
  schema->AddLockInfo(AllActionsLock());
  if (CanModify(header, "Примечание")) schema->AddLockInfo(NoteUnlock());
  BindLockAspect(editor, *schema, params, context, "State" + alias + CurrentText(*header.GetData(), kRecordNaturalKey));
}

void PrepareEditor(ILayer& editor, IParamValues& params) {
  // Connected before the header is checked, so an editor without a request header gets it too.
  editor.ConnectController("ДоСохраненияИзменений", MakeCom<TCancelHistoryLayerUpdatesAfterError>());
  ComPtr<ILayer> header = params.HasValue("Слой") ? params.Get_Value("Слой").AsInterface<ILayer>() : nullptr;
  // Without a layer in the parameters, or with one of another alias, there is no request to take
  // locks from, and the editor gets none here.
  if (!header || header->GetDescription()->Get_Alias() != kHeaderLayer) return;
  editor.ConnectController("ПолучениеОграниченийДляСлоя", MakeCom<TSendLayerUserRightToDetailLayer>());
  const std::string alias = CurrentText(*header->GetData(), kLayerAlias);
  // Whether the request number can be changed decides if the request counts as editable.
  if (CanModify(*header, kRequestNumber)) PrepareEditableRequest(editor, *header, params, alias);
  else PrepareClosedRequest(editor, *header, params, alias);
}

}  // namespace

// One settings layer serves a context, so its users share one cursor and each must locate its row
// before reading. It is stored only after opening and indexing succeed; a failed open leaves
// nothing behind.
ComPtr<ILayer> requests::GetHandbookSettingsLayer(IVariables& context) {
  if (context.Has(kHandbookListLayer))
    if (ComPtr<ILayer> kept = context.Get(kHandbookListLayer).AsInterface<ILayer>()) return kept;
  ComPtr<ILayer> settings = RequiredLayersManager(kSender)->CreateLayerEx(Variant(kHandbookListLayer), 1);
  settings->Open(nullptr, true);
  settings->GetData()->SetIndexFieldNames(kLayerAlias);
  context.Set(kHandbookListLayer, Variant(settings));
  return settings;
}

// The empty schema's name is the answer when the handbook has no settings row, the column is
// missing, or its value is null or empty.
std::string requests::GetLockSchemaName(const std::string& alias, IVariables& context) {
  TStaticSet& rows = *GetHandbookSettingsLayer(context)->GetData();
  if (rows.Locate(kLayerAlias, Variant(alias)))
    if (TField* name = rows.FindField(kSchemaNameField); name && !name->IsNull() && !name->AsString().empty())
      return name->AsString();
  return kEmptyLockSchemaName;
}

void requests::DisconnectControllerFromEvent(ILayer& layer, const std::string& event, IController& controller) {
  ComPtr<IControllerDelegate> listeners = layer.Get_ConnectionPoints()->FindDelegate(event);
  if (!listeners) return;
  for (const DelegateListener& listener : listeners->Listeners()) {
    if (!listener.controller) continue;
    // A listener may be a caller that wraps the real controller. The comparison looks at the
    // wrapped one, but the listener itself is what gets removed, since that is what the delegate
    // holds.
    ComPtr<IController> called = listener.controller;
    if (auto caller = QueryAs<IStdControllerCaller>(listener.controller.Get())) called = caller->Get_Controller();
    if (called && called->Equals(&controller)) listeners->RemoveListener(listener.controller.Get());
  }
}

void TBeforeOpenLayerHandBookController::Execute(IParamValues* params) {
  const std::string name = params->Get_AsString("ИмяДетализации");
  ComPtr<IVariables> context = params->Get_Value("Контекст").AsInterface<IVariables>();
  // Done before the detail and the mode are looked at, so both variables leave the context even
  // when this call prepares nothing. The changes detail keeps them.
  if (name != kChangesDetail && context) {
    context->Remove("$Layer.FUID");
    context->Remove("$Layer.FUID.Ограничение");
  }
  ComPtr<ILayer> detail = params->Get_Value("Детализация").AsInterface<ILayer>();
  if (!detail) return;
  if (mode_ == 0) {
    if (name != kEditorDetail) return;
    // Runs before PrepareLevel, so the removal of standard lock listeners is over before the level
    // connects its own controllers to events such as "СозданиеДетализации".
    PrepareEditor(*detail, *params);
  }
  PrepareLevel(*detail);
}

}  // namespace mv
