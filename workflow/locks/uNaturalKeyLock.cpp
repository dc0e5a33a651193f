/*
 * Builds the lock that keeps a layer's natural-key fields unchanged and offers it to metadata
 * through two controllers. A recursive walk over the layer's description and those of its details
 * fills one shared list of forbidding field entries, which is then joined with a condition
 * controller into a single lock info. The first controller hands that lock out in a list
 * parameter; the second runs the first by its registered name on the same parameters and passes
 * the list's locks to the schema.
 */
#include "workflow/locks/uNaturalKeyLock.h"

#include <vector>

#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "workflow/locks/uLockChecks.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockEntries.h"
#include "workflow/locks/uLockSchema.h"

namespace mv {

namespace {

constexpr int32_t kTypeReference = 13;
constexpr int32_t kTypeDetail = 14;

// One instance serves the whole recursion: every level adds to the same entry list, while the
// aliases hold just the path from the top layer to the current one.
struct NaturalKeyWalk {
  IList& entries;
  ILayersManager& manager;
  std::vector<std::string> aliases;  // the descriptions on the way down, to stop a cycle

  void Collect(ILayerDescription& description, const std::string& prefix);
  void AddKeyField(IList& fields, ILayerFieldDescription& keyField, const std::string& prefix);
};

void NaturalKeyWalk::AddKeyField(IList& fields, ILayerFieldDescription& keyField, const std::string& prefix) {
  entries.Add(MakeCom<TSimpleFieldInfo>(prefix + keyField.Get_FieldName(), LockAction::Forbid));
  // Fields filled from the key field are looked for only when it is a reference or names a
  // handler; for a plain key field its own entry is enough.
  if (keyField.Get_FieldType() != kTypeReference && keyField.Get_HandlerName().empty()) return;
  for (int32_t i = 0; i < fields.Size(); ++i) {
    auto linked = QueryAs<ILayerFieldDescription>(fields.Get(i));
    // The second test keeps a field linked to itself from being entered twice.
    if (linked->Get_LinkedField() == keyField.Get_ID() && linked->Get_ID() != keyField.Get_ID())
      entries.Add(MakeCom<TSimpleFieldInfo>(prefix + linked->Get_FieldName(), LockAction::Forbid));
  }
}

void NaturalKeyWalk::Collect(ILayerDescription& description, const std::string& prefix) {
  aliases.push_back(description.Get_Alias());
  auto fields = description.Fields()->GetFieldList();
  for (const std::string& name : SplitText(description.GetNaturalKeyList(false), ',')) {
    for (int32_t i = 0; i < fields->Size(); ++i) {
      auto field = QueryAs<ILayerFieldDescription>(fields->Get(i));
      // A key name that matches no field is passed over without an error.
      if (field->Get_FieldName() != name) continue;
      AddKeyField(*fields, *field, prefix);
      break;
    }
  }
  // Details are walked whether or not they belong to the key. A detail field "Rows" whose layer
  // has the key field "Code" yields the entry "Rows.Code".
  for (int32_t i = 0; i < fields->Size(); ++i) {
    auto field = QueryAs<ILayerFieldDescription>(fields->Get(i));
    if (field->Get_FieldType() != kTypeDetail) continue;
    const std::string alias = field->Get_ClsName();
    bool onTheWay = false;
    for (const auto& seen : aliases) onTheWay = onTheWay || SameText(seen, alias);
    if (onTheWay) continue;
    auto detail = manager.GetPrototype(Variant(alias));
    Collect(*detail->GetDescription(), prefix + field->Get_FieldName() + ".");
  }
  // Leaving the path again lets two sibling detail fields of the same layer both be walked, each
  // under its own prefix.
  aliases.pop_back();
}

}  // namespace

ComPtr<ILockInfo> CreateNaturalKeyLock(ILayer& layer, ComPtr<IController> condition) {
  auto fields = MakeCom<TArrayList>();
  NaturalKeyWalk walk{*fields, *RequiredLayersManager("TCreateLockForNaturalKey"), {}};
  walk.Collect(*layer.GetDescription(), std::string());
  auto controllers = MakeCom<TLockCtrls>();
  if (!condition) condition = MakeCom<TForModifyRecordsLockController>();
  controllers->ConnectController(kLockFiredEvent, condition);
  return MakeCom<TSimpleLockInfo>(kNaturalKeyLockName, kNaturalKeyLockOrder, fields, MakeCom<TArrayList>(),
                                  ComPtr<ILockController>(controllers));
}

void TCreateLockForNaturalKey::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Слой"});
  auto layer = RequiredLayerParam(ClassName(), params);
  auto locks = MakeCom<TArrayList>();
  locks->Add(CreateNaturalKeyLock(*layer));
  params->Set_Value("СписокБлокировок", ComPtr<IList>(locks));
}

void TAddLockForNaturalKey::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Слой"});
  auto schema = ObjectValueAs<ILockSchema>(params->Get_Value("Модель"));
  if (!schema)
    throw EIllegalArgumentException(ClassName(), ClassName() + ".Perform: в Модель требуется схема блокировок", "Perform");
  // The schema has been checked by now, so a wrong "Модель" fails before the list parameter is
  // written.
  CreateController(kCreateNaturalKeyLockController)->Execute(params);
  auto locks = ObjectValueAs<IList>(params->Get_Value("СписокБлокировок"));
  for (int32_t i = 0; locks && i < locks->Size(); ++i) schema->AddLockInfo(QueryAs<ILockInfo>(locks->Get(i)));
}

}  // namespace mv
