/*
 * Decides when records of a handbook may be edited and puts the matching locks into lock schemas.
 * The natural-key lock gets its answer from TForNCIRecordsLockController::CheckLock, which looks
 * at the record's own state and then at the request's change rows; the closed-request check reads
 * the dates on the topmost header. Both checks can also be run as controllers, through AnswerFor.
 * The history lock is looked up by name in the lock metadata and added to a schema that does not
 * hold it yet.
 */
#include "refdata/uRequestLocks.h"

#include "controllers/uControllerParams.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "refdata/uHistoryMode.h"
#include "refdata/uRequestKeys.h"
#include "refdata/uRequestModel.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockFactories.h"
#include "workflow/locks/uLockSchema.h"
#include "workflow/locks/uNaturalKeyLock.h"

namespace mv {

using namespace requests;

namespace {

ComPtr<ILayer> LayerOf(IParamValues* params) {
  return params && params->HasValue("Слой") ? params->Get_Value("Слой").AsInterface<ILayer>() : nullptr;
}

// A controller call has no cache to steer, so the check's noCache answer is dropped and only the
// lock result reaches "Результат". The layer serves as its own main layer here.
void AnswerFor(ILockController& check, IParamValues* params) {
  ComPtr<ILayer> layer = LayerOf(params);
  bool noCache = true;
  params->Set_Value("Результат", check.CheckLock(layer.Get(), layer.Get(), noCache));
}

// The change rows a level's records are matched with: the header's "Изменения" for the top level
// of a request, else the owner level's "ИсторияИзменений".
ComPtr<ILayer> ChangeRowsOf(ILayer& header) {
  if (header.GetDescription()->Get_Alias() == kHeaderLayer) return header.GetDetail(kChangesDetail, false, false);
  ComPtr<IVariables> context = header.GetContextParams();
  // Below the top level the rows come from the owner's context. Without that variable the result
  // is null, and the caller then judges the level by its own data alone.
  return context && context->Has(kChangeHistoryVar) ? context->Get(kChangeHistoryVar).AsInterface<ILayer>() : nullptr;
}

}  // namespace

bool requests::LockSchemaContains(ILockSchema& schema, const std::string& name) {
  for (int32_t i = 0; i < schema.GetLockCount(); ++i)
    if (schema.GetLock(i)->GetName() == name) return true;
  return false;
}

namespace {

template <class I>
ComPtr<I> FromNamedFactory(const char* factoryName, const std::string& name) {
  ComPtr<IDynamicObjectFactory> factory = ObjectFactory()->GetFactory(factoryName);
  ComPtr<IUnknown> object;
  // An unknown factory, an unknown name and a null object all end in the same empty pointer, so
  // callers need a single test.
  if (!factory || !factory->CreateObjectGetItf(name, I::IID, object) || !object) return {};
  return object.As<I>();
}

}  // namespace

ComPtr<ILockInfo> requests::DescribedLock(const std::string& name) {
  return FromNamedFactory<ILockInfo>(kLocksFactoryName, name);
}

ComPtr<ILockSchema> requests::DescribedLockSchema(const std::string& name) {
  return FromNamedFactory<ILockSchema>(kLockSchemasFactoryName, name);
}

void TCreateLockForNCINaturalKey::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Слой"});
  ComPtr<ILayer> layer = RequiredLayerParam(ClassName(), params);
  auto locks = MakeCom<TArrayList>();
  locks->Add(CreateNaturalKeyLock(*layer, MakeCom<TForNCIRecordsLockController>()));
  params->Set_Value("СписокБлокировок", ComPtr<IList>(locks));
}

void TAddLockForNCINaturalKey::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Слой"});
  ComPtr<ILockSchema> schema = params->Get_Value("Модель").AsInterface<ILockSchema>();
  // Checked before the lock is built, so a wrong "Модель" raises while the parameters are still
  // unchanged.
  if (!schema)
    throw EIllegalArgumentException(ClassName(), ClassName() + ".Perform: в Модель требуется схема блокировок", "Perform");
  // The inner controller writes into the same parameters, so the caller also finds
  // "СписокБлокировок" filled afterwards.
  MakeCom<TCreateLockForNCINaturalKey>()->Execute(params);
  ComPtr<IList> locks = params->Get_Value("СписокБлокировок").AsInterface<IList>();
  for (int32_t i = 0; locks && i < locks->Size(); ++i) schema->AddLockInfo(QueryAs<ILockInfo>(locks->Get(i)));
}

bool TForNCIRecordsLockController::CheckLock(ILayer* layer, ILayer*, bool& noCache) {
  noCache = true;
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  if (!data || !data->Active()) return false;
  // A record that is still new needs its natural key to stay editable, so this test comes before
  // any look at the change rows.
  if (data->State() == DataSetState::Insert || data->GetUpdateStatus() == UpdateStatus::Inserted) return false;
  const bool notEmpty = !LayerDataEmpty(*data);
  ComPtr<ILayer> header = layer->GetCaption();
  ComPtr<ILayer> changes = header ? ChangeRowsOf(*header) : nullptr;
  if (!changes) return notEmpty;
  // Called for its side effect: the returned list is dropped, but the call can leave it in the
  // layer's context for later lookups.
  GetContextFields(*layer, false);
  // The index and the current row of the shared change rows are both moved by this check and are
  // not put back.
  SetChangeKeyOrder(*changes, true);
  TStaticSet& rows = *changes->GetData();
  if (LocateChangeOfRecord(rows, *layer)) {
    // This decides only the empty level, since a level with records ends in true either way. On an
    // empty level status 3 (kInserted) locks, while status 2, a null status or a missing column
    // falls through to false.
    TField* status = rows.FindField(kStatusID);
    if (status && status->Value().AsInt64Or(0) == kInserted) return true;
  }
  return notEmpty;
}

void TForNCIRecordsLockController::Execute(IParamValues* params) { AnswerFor(*this, params); }

bool TNCILockRecordsForAcceptedRequest::CheckLock(ILayer* layer, ILayer*, bool&) {
  ComPtr<ILayer> top = layer ? layer->GetCaption() : nullptr;
  if (!top) return false;
  // Climbs to the topmost header, because only that row carries the request's dates. For a detail
  // of a detail the walk passes the owner level first.
  for (ComPtr<ILayer> up = top->GetCaption(); up; up = up->GetCaption()) top = up;
  TStaticSet& header = *top->GetData();
  if (!header.Active() || header.CurrentRecord() == kNoBuffer) return false;
  // One filled date is enough. A header without one of these fields is treated as if that date
  // were null.
  for (const char* date : {kAcceptDate, kRejectDate})
    if (TField* field = header.FindField(date); field && !field->IsNull()) return true;
  return false;
}

void TNCILockRecordsForAcceptedRequest::Execute(IParamValues* params) { AnswerFor(*this, params); }

void TNCILockHistoryInPlace::Execute(IParamValues* params) {
  ComPtr<ILayer> layer = LayerOf(params);
  ComPtr<IVariables> context = layer ? layer->GetContextParams() : nullptr;
  params->Set_Value("Результат", context && HistoryModeOn(*context));
}

void TNCIAddLockForInPlaceHistory::Execute(IParamValues* params) {
  if (!params || !params->HasValue("СхемаБлокировок")) return;
  const Variant value = params->Get_Value("СхемаБлокировок");
  if (value.Type() != VarType::Unknown) return;
  ComPtr<ILockSchema> schema = value.AsInterface<ILockSchema>();
  if (!schema) return;
  ComPtr<ILockInfo> lock = DescribedLock(kHistoryLockName);
  // Compares by the name the lock reports for itself, as that is what the schema's locks are
  // searched by. A second run on the same schema therefore adds nothing.
  if (!lock || LockSchemaContains(*schema, lock->GetName())) return;
  schema->AddLockInfo(lock);
}

}  // namespace mv
