// The balancing locks of the split layer: classification fields locked on every row; on header
// and remainder rows the sums and split fields too, and no deletion.

#include <climits>

#include "engine/components/uObjectsBindDef.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uStaticSet.h"
#include "registers/uBalanceTable.h"
#include "workflow/locks/uDetailLockAspect.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockEntries.h"

namespace mv {

namespace {

// Shared by the three locks that BuildLocks adds; no int32_t order can be greater.
constexpr int32_t kBalanceLockOrder = INT32_MAX;
// Object factory names rather than lock names: BuildLocks creates each object first and asks it
// for the name it is compared by.
constexpr const char* kStandardUnlocks[] = {"Платформа.Блокировки.Стандартные.РазблокироватьВсеПоляИДействия",
                                            "Платформа.Блокировки.Стандартные.РазблокироватьВставкуУдаление"};

bool SchemaHasLock(ILockSchema& schema, const std::string& name) {
  for (int32_t i = 0; i < schema.GetLockCount(); ++i)
    if (SameText(schema.GetLock(i)->GetName(), name)) return true;
  return false;
}

void AddFieldLock(IList& fields, const std::string& name) { fields.Add(MakeCom<TSimpleFieldInfo>(name, LockAction::Forbid)); }

// Each lock gets its own controller set, so the answer connected here serves this lock alone. The
// lists are kept by reference, not copied here.
void AddLock(ILockSchema& schema, const char* name, ComPtr<IList> fields, ComPtr<IList> actions, ComPtr<IController> answer) {
  auto controllers = MakeCom<TLockCtrls>();
  controllers->ConnectController(kLockFiredEvent, std::move(answer));
  schema.AddLockInfo(MakeCom<TSimpleLockInfo>(name, kBalanceLockOrder, std::move(fields), std::move(actions), controllers));
}

// Judges the current record of the layer. A null layer, an inactive set, a missing status field
// and a null status all give false, so such a row gets no header or remainder lock.
bool HeaderOrRemainder(ILayer* layer) {
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  TField* status = data && data->Active() ? data->FindField(kBalanceRowStatus) : nullptr;
  if (!status || status->IsNull()) return false;
  const int64_t value = status->AsInteger();
  return value == BalanceRow::Header || value == BalanceRow::Remainder;
}

}  // namespace

void TInitBalanceInterface::BuildLocks(ILockSchema& schema) {
  // Without a split layer or field lists nothing is added to the schema, not even the standard
  // unlocks.
  ComPtr<ILayer> split = Split();
  if (!split || !lists_) return;
  for (const char* name : kStandardUnlocks) {
    ComPtr<ILockInfo> unlock = CreateObjectAs<ILockInfo>(name);
    // An unlock the factory does not supply is skipped, and so is one whose name the schema
    // already has, so a shared schema does not get it twice.
    if (unlock && !SchemaHasLock(schema, unlock->GetName())) schema.AddLockInfo(unlock);
  }

  ComPtr<IList> fields = MakeCom<TArrayList>();
  for (const TBalanceNamedField& name : lists_->classificationNames) AddFieldLock(*fields, name.name);
  AddLock(schema, "БлокировкаПолейБалансировки", fields, MakeCom<TArrayList>(), MakeCom<TAlwaysYesController>());

  // A new list is needed: the first lock still holds the previous one, and adding the sums there
  // would lock them on every row.
  fields = MakeCom<TArrayList>();
  for (const TBalanceNamedField& sum : lists_->sums) AddFieldLock(*fields, sum.name);
  for (const TBalanceNamedField& name : lists_->classificationNames) AddFieldLock(*fields, name.name);
  ComPtr<ILayerFieldsDescription> descriptions = split->GetDescription()->Fields();
  for (const TBalanceNamedField& splitField : lists_->splitFields) {
    // A split field shown through linked fields is locked by those.
    ComPtr<IList> linked = descriptions->GetLinkedFieldList(splitField.name);
    // With no linked fields the split field is locked under its own name. A split field linked to
    // two fields gives two entries and none for itself.
    if (!linked || linked->Size() == 0) {
      AddFieldLock(*fields, splitField.name);
      continue;
    }
    for (int32_t i = 0; i < linked->Size(); ++i)
      if (auto description = QueryAs<ILayerFieldDescription>(linked->Get(i)))
        AddFieldLock(*fields, description->Get_FieldName());
  }
  // The class that answers for deletion also answers for these fields, so the sums and the
  // deletion are locked on exactly the same rows.
  AddLock(schema, "БлокировкаСуммБалансировкиДляЗаголовочныхЗаписей", fields, MakeCom<TArrayList>(),
          MakeCom<TBalanceTableBlockDeleteOperation>());

  ComPtr<IList> actions = MakeCom<TArrayList>();
  actions->Add(MakeCom<TSimpleActionInfo>(LayerAction::Delete, LockAction::Forbid, std::string()));
  AddLock(schema, "БлокировкаУдаленияДляЗаголовочныхЗаписей", MakeCom<TArrayList>(), actions,
          MakeCom<TBalanceTableBlockDeleteOperation>());

  // The schema governs the split layer through the lock aspect; the layer keeps the bind.
  ComPtr<IObjectsBindDef> definition = FindBindDef(kLockAspectBindName);
  // Raised after the locks have joined the schema, so on this error the schema keeps them while
  // the layer has no bind.
  if (!definition) throw EBaseException(ClassName(), "Не удалось найти связь Платформа.Блокировки.АспектКСлою", "BuildLocks");
  ComPtr<TStdObjectsBind> bind = TStdObjectsBind::Create(definition.Get());
  bind->Set_Obj("Модель", QueryAs<IObject>(&schema));
  bind->Set_Obj("Объект", QueryAs<IObject>(split.Get()));
  bind->Set_Obj("ГлавныйСлой", QueryAs<IObject>(split.Get()));
  // The split layer is a main layer: its lock path is empty.
  bind->Set_Obj("Путь", MakeCom<TStringValue>(std::string()));
  split->AddAspect(bind);
  // Connecting comes last, once the model, both layer references and the path are set and the
  // layer holds the bind.
  bind->Connect();
}

// Only the first layer counts; the second layer and the flag are left untouched.
bool TBalanceTableBlockDeleteOperation::CheckLock(ILayer* layer, ILayer*, bool&) { return HeaderOrRemainder(layer); }

// The controller route to the same test as CheckLock: the layer comes in the parameters and the
// answer goes back in them. An object that is no layer gives false.
void TBalanceTableBlockDeleteOperation::Execute(IParamValues* params) {
  auto layer = QueryAs<ILayer>(params->Get_AsItf("ГлавныйСлой").Get());
  params->Set_Value("Результат", HeaderOrRemainder(layer.Get()));
}

}  // namespace mv
