/*
 * Controllers that open parts of the amendments table for editing, by adding or removing named
 * locks in a lock schema, by changing field codes and the edit mode of the layer, or by marking
 * the current line. They take their input from the parameter set, and the required entries are
 * checked before anything else happens. The locks come from named descriptions through a factory,
 * get their field entries where needed, and go into the schema as the last step. The insertion
 * mode joins these parts: it runs another controller to switch on, removes locks by name to switch
 * off, then has the locks evaluated again line by line.
 */
#include "amendments/uTruncTableUnlocks.h"

#include <vector>

#include "amendments/uModificationEntityAdapters.h"
#include "amendments/uTruncTableModel.h"
#include "amendments/uTruncTableUtils.h"
#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "workflow/locks/uLockSchema.h"

namespace mv {

namespace {

constexpr int32_t kUnlockAction = 2;
constexpr int32_t kAdditionType = 2;
constexpr int32_t kHeaderRole = 5;
constexpr const char* kRefreshLocks = "Платформа.Блокировки.ОбновлениеБлокировокПоИзменению";

// The null check covers an entry of the wrong type as well as an empty one, so callers can use the
// result without testing it.
ComPtr<ILockSchema> RequiredSchema(const std::string& self, IParamValues* params) {
  auto schema = QueryAs<ILockSchema>(params->Get_AsItf("СхемаБлокировок"));
  if (!schema) throw EIllegalArgumentException(self, self + ".Perform: в СхемаБлокировок требуется схема блокировок");
  return schema;
}

// A missing factory, a failed creation and a null object all end in the same exception, so a
// returned lock is never null.
ComPtr<ILockInfo> LockFromDescription(const std::string& self, const std::string& name) {
  auto factory = ObjectFactory()->GetFactory(kLocksFactoryName);
  ComPtr<IUnknown> lock;
  if (!factory || !factory->CreateObjectGetItf(name, ILockInfo::IID, lock) || !lock)
    throw EBaseException(self, "Не найдено описание блокировки " + name, "Perform");
  return lock.As<ILockInfo>();
}

void AddUnlockedField(ILockInfo& lock, const std::string& field) {
  lock.AddFieldInfo(CreateObjectAs<ILocksHelper>(kLocksHelperName)->CreateFieldInfo(field, kUnlockAction));
}

// The key names of every "Маппинг.Ключи" of the first addition binding of `alias`.
std::vector<std::string> BindingKeyFields(const std::string& alias) {
  ComPtr<IList> bindings =
      CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerName)->GetEntityList(kOperationBindingsLayer);
  for (int32_t i = 0; bindings && i < bindings->Size(); ++i) {
    auto binding = QueryAs<IOperationBindingRecord>(bindings->Get(i).Get());
    // The first addition binding of the alias decides the result; later ones for the same alias
    // are not read.
    if (!binding || binding->GetOperationType() != kAdditionType || binding->GetLayerAlias() != alias) continue;
    // Names keep the order of the parameters and are not made unique: one parameter with the pairs
    // A=X and B=Y and a second with A=Z give A, B, A.
    std::vector<std::string> keys;
    ComPtr<IList> parameters = binding->GetParams();
    for (int32_t k = 0; parameters && k < parameters->Size(); ++k) {
      auto parameter = QueryAs<IOperationBindingParamRecord>(parameters->Get(k).Get());
      if (!parameter || parameter->GetParamName() != "Маппинг.Ключи") continue;
      for (const TNamePair& pair : ReadMappingPairs("TUnlockKeyFields", parameter->GetParamValue())) keys.push_back(pair.name);
    }
    // A matching binding without key parameters returns an empty list; the exception below is for
    // the case where no binding matches at all.
    return keys;
  }
  throw EBaseException("TUnlockKeyFields", "Не найдена привязка операции к слою", "Perform");
}

// Runs `each` on every line of the layer with its controls off; the line that was current is
// current again afterwards, however it ends.
template <typename Each>
void ForEveryLine(TStaticSet& data, Each each) {
  data.DisableControls();
  const TBookmark back = data.GetBookmark();
  // The destructor runs on a normal end and on an exception from the callback alike. It moves the
  // cursor back before enabling the controls, so bound controls do not follow the walk. If the
  // bookmark is no longer valid, the cursor stays where the walk ended.
  struct Restore {
    TStaticSet& data;
    TBookmark back;
    ~Restore() {
      if (data.BookmarkValid(back)) data.GotoBookmark(back);
      data.EnableControls();
    }
  } restore{data, back};
  // The callback works on the current line and must leave the cursor there, since Next continues
  // from wherever it stands.
  for (data.First(); !data.Eof(); data.Next()) each();
}

}  // namespace

void RemoveLockNamed(ILockSchema& schema, const std::string& name) {
  ComPtr<ILockInfo> last;
  // The scan finishes before anything is removed, so the indexes stay valid during it. With locks
  // named A, B, A, asking for A removes the one at index 2 and keeps the one at index 0.
  for (int32_t i = 0; i < schema.GetLockCount(); ++i)
    if (ComPtr<ILockInfo> lock = schema.GetLock(i); lock && lock->GetName() == name) last = lock;
  if (last) schema.RemoveLockInfo(last.Get());
}

void TUnlockKeyFields::Execute(IParamValues* params) {
  const std::string self = "TUnlockKeyFields";
  CheckRequiredParams(self, params, {"Слой", "СхемаБлокировок"});
  ComPtr<ILayer> layer = RequiredLayerParam(self, params);
  ComPtr<ILockSchema> schema = RequiredSchema(self, params);
  // The keys and the lock are both obtained before the schema is touched, so an exception from
  // either leaves it unchanged.
  const std::vector<std::string> keys = BindingKeyFields(layer->GetDescription()->Get_Alias());
  ComPtr<ILockInfo> lock = LockFromDescription(self, kKeysUnlock);
  for (const std::string& key : keys) AddUnlockedField(*lock, key);
  schema->AddLockInfo(lock);
}

void TAllowInsertDelete::Execute(IParamValues* params) {
  CheckRequiredParams("TAllowInsertDelete", params, {"Слой"});
  RequiredLayerParam("TAllowInsertDelete", params)->GetCustomizer()->SetEditMode(1);
}

void TUnlockAllFieldsByDescription::Execute(IParamValues* params) {
  const std::string self = "TUnlockAllFieldsByDescription";
  CheckRequiredParams(self, params, {"Слой"});
  ComPtr<ILayerFieldsDescription> fields = RequiredLayerParam(self, params)->GetDescription()->Fields();
  // Both conditions must hold: a position equal to kGeneratedPositionBase already counts as
  // generated and keeps its code, as does a field with any read-only code other than Locked.
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->FieldByName("ReadOnly").AsInteger() == ReadOnlyCode::Locked &&
        fields->Get_FieldPosition() < kGeneratedPositionBase)
      SetReadOnlyCode(*fields, ReadOnlyCode::Editable);
}

void TUnlockModificationFields::Execute(IParamValues* params) {
  const std::string self = "TUnlockModificationFields";
  CheckRequiredParams(self, params, {"Слой", "СхемаБлокировок"});
  ComPtr<ILayer> layer = RequiredLayerParam(self, params);
  ComPtr<ILockSchema> schema = RequiredSchema(self, params);
  // Removal goes by name, so it has to precede adding the new lock; afterwards two locks could
  // share the name and the new one could be taken out.
  RemoveLockNamed(*schema, kRequestColumnsUnlock);
  ComPtr<IController> editable = CreateController("РеестрПоправок.ТаблицаПоправок.БлокировкаПринятыхПоправок");
  // One parameter set serves all fields, so a "Результат" written for one field is still there
  // when the next is asked.
  auto asked = MakeCom<TParamValues>();
  asked->Set_Value("Слой", Variant(ComPtr<IUnknown>(layer)));
  ComPtr<ILockInfo> lock = LockFromDescription(self, kRequestColumnsUnlock);
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  TStaticSet& described = fields->Data();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (fields->IsHidden() || fields->Get_FieldRole() == kHeaderRole) continue;
    const std::string name = fields->Get_FieldName();
    asked->Set_AsString("ИмяПоля", name);
    // The called controller may move the cursor of the field descriptions, which this loop is
    // walking. Without the return to the bookmark, Next could skip fields or visit them again.
    const TBookmark back = described.GetBookmark();
    editable->Execute(asked.Get());
    described.GotoBookmark(back);
    // If the controller answers true for field A and writes nothing for the next field B, B is
    // unlocked too. Fields asked before the first answer stay out of the lock.
    if (asked->HasValue("Результат") && asked->Get_AsBoolean("Результат")) AddUnlockedField(*lock, name);
  }
  schema->AddLockInfo(lock);
}

// The answer goes back through the caller's own parameter set.
void TCanModifyKeyFields::Execute(IParamValues* params) {
  CheckRequiredParams("TCanModifyKeyFields", params, {"Слой"});
  params->Set_AsBoolean("Результат", LineKeysEditable(*RequiredLayerParam("TCanModifyKeyFields", params)));
}

void TUnlockInsertion::Execute(IParamValues* params) {
  const std::string self = "TUnlockInsertion";
  CheckRequiredParams(self, params, {"СхемаБлокировок"});
  RequiredSchema(self, params)->AddLockInfo(LockFromDescription(self, kInsertionUnlock));
}

void TOnOffInsertionMode::Execute(IParamValues* params) {
  const std::string self = "TOnOffInsertionMode";
  CheckRequiredParams(self, params, {"Слой", "СхемаБлокировок", "Включить"});
  ComPtr<ILayer> layer = RequiredLayerParam(self, params);
  ComPtr<ILockSchema> schema = RequiredSchema(self, params);
  if (params->Get_AsBoolean("Включить")) {
    auto passed = MakeCom<TParamValues>();
    passed->Set_Value("Слой", Variant(ComPtr<IUnknown>(layer)));
    passed->Set_Value("СхемаБлокировок", Variant(ComPtr<IUnknown>(schema)));
    CreateController(kUnlockKeysAndInsertion)->Execute(passed.Get());
  } else {
    // Either removal does nothing when its lock is absent, so switching off also works when the
    // mode was not on.
    RemoveLockNamed(*schema, kInsertionUnlock);
    RemoveLockNamed(*schema, kKeysUnlock);
  }
  // The refresh comes after the schema change, so that the evaluation sees the new set of locks.
  // The parameters carry just the layer; which line is meant follows from the layer's cursor,
  // moved by ForEveryLine.
  ComPtr<IController> refresh = CreateController(kRefreshLocks);
  auto passed = MakeCom<TParamValues>();
  passed->Set_Value("Слой", Variant(ComPtr<IUnknown>(layer)));
  ForEveryLine(TableData(*layer, self + ".Perform", "Слой.Data"), [&] { refresh->Execute(passed.Get()); });
}

void TFillUpdateGroupIndexField::Execute(IParamValues* params) {
  const std::string self = "TFillUpdateGroupIndexField";
  CheckRequiredParams(self, params, {"Слой"});
  TStaticSet& data = TableData(*RequiredLayerParam(self, params), self + ".Perform", "Слой.Data");
  // The field is the system's own: closed to the user, written here past that lock.
  TField& group = data.FieldByName("UpdateGroupIndex");
  // The guard lives until the end of the method, so it also covers the Post below.
  TFieldWriteGuard writable(group);
  // A line in browse state is opened and posted here. A line already being edited or inserted
  // stays open with the new value, and posting it is left to whoever opened it.
  const bool browsing = data.State() == DataSetState::Browse;
  if (browsing) data.Edit();
  group.SetAsInteger(-1);
  if (browsing) data.Post();
}

void RegisterTruncTableUnlocks() {
  auto registrator = ControllersFactory()->Registrator();
  // One instance of each controller is registered and serves repeated calls, which works because
  // the Execute methods keep their working data in locals. A field added to one of these classes
  // would carry over between calls.
  const std::pair<const char*, ComPtr<IController>> controllers[] = {
      {"РеестрПоправок.ТаблицаПоправок.РазблокироватьКлючи", MakeCom<TUnlockKeyFields>()},
      {"РеестрПоправок.ТаблицаПоправок.ОткрытьВставкуУдаление", MakeCom<TAllowInsertDelete>()},
      {"РеестрПоправок.ТаблицаПоправок.РазблокироватьВсеПоля", MakeCom<TUnlockAllFieldsByDescription>()},
      {"РеестрПоправок.ТаблицаПоправок.РазблокироватьПоляПоправок", MakeCom<TUnlockModificationFields>()},
      {"РеестрПоправок.ТаблицаПоправок.МожноРедактироватьКлючи", MakeCom<TCanModifyKeyFields>()},
      {"РеестрПоправок.ТаблицаПоправок.РазблокироватьВставкуВБазис", MakeCom<TUnlockInsertion>()},
      {"РеестрПоправок.ТаблицаПоправок.ВключитьВыключитьРежимВставки", MakeCom<TOnOffInsertionMode>()},
      {"РеестрПоправок.ТаблицаПоправок.ЗаполнитьПолеПривязкиКОперации", MakeCom<TFillUpdateGroupIndexField>()},
  };
  for (const auto& [name, controller] : controllers) registrator->RegisterInstance(name, controller);
}

}  // namespace mv
