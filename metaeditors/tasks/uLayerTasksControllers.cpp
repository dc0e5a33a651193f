/*
 * Fills new layer records from a task's row or from the current user's ID, and refuses account
 * values that do not fit the task. Each Execute takes its layer or field from the event's
 * parameters. The task controllers look the row up through the shared link on every call and keep
 * no copy, so they follow the form's current row and do nothing to the data once the link is
 * cleared.
 */
#include "metaeditors/tasks/uLayerTasksControllers.h"

#include "engine/layer/uLayerItf.h"
#include "engine/layer/uLayerRecordFrame.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uClsMasks.h"

namespace mv::tasks {

namespace {

// Raises both for an object that is not a layer and for a layer without data, so callers can use
// the reference untested.
TStaticSet& LayerData(const std::string& sender, IParamValues* params) {
  CheckRequiredParams(sender, params, {"Слой"});
  auto layer = QueryAs<ILayer>(params->Get_AsItf("Слой").Get());
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  if (!data) throw EIllegalArgumentException(sender, "В параметрах нет слоя с данными", "Execute");
  return *data;
}

void WriteIfPresent(TStaticSet& data, const char* name, const Variant& value) {
  if (TField* field = data.FindField(name)) WriteFieldValue(*field, value);
}

// A task's integer value, none written as 0.
Variant AsInteger(const Variant& value) { return Variant(value.AsInt64Or(0)); }

}  // namespace

TStaticSet* TLayerTaskController::Task() const {
  // Either level may be empty: the shared pointer itself, or the dataset pointer inside it that
  // the form clears.
  TStaticSet* task = task_ ? *task_ : nullptr;
  return task && task->Active() && !task->IsEmpty() ? task : nullptr;
}

Variant TLayerTaskController::TaskValue(const std::string& field) const {
  TStaticSet* task = Task();
  TField* found = task ? task->FindField(field) : nullptr;
  return found ? found->Value() : Variant::Null();
}

void TLayerNewRecordController::Execute(IParamValues* params) {
  TStaticSet& data = LayerData(ClassName(), params);
  // Tested after the layer is resolved, so an event without a layer raises even when the form is
  // gone.
  if (!Task()) return;
  WriteIfPresent(data, "TaskRef", TaskValue("ID"));
  const Variant account = TaskValue("FacialAccCls");
  if (TField* field = data.FindField("FacialAccCls"); field && field->IsNull() && !account.IsNullOrEmpty())
    WriteFieldValue(*field, account);
  // Unlike the account above, these overwrite what the record holds, and a value the task lacks
  // arrives as 0, not Null.
  for (const char* name : {"LayerVersion", "OwnerUser", "ExecuterUser"})
    WriteIfPresent(data, name, AsInteger(TaskValue(name)));
}

void TLayerValidateController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Поле"});
  auto* field = ResolveHandleAs<TField>(params->Get_Value("Поле").AsInt64Or(0));
  if (!field || !SameText(field->FieldName(), "FacialAccCls")) return;
  const Variant account = TaskValue("FacialAccCls");
  if (account.IsNullOrEmpty()) return;
  const int64_t low = account.AsInt64();
  // Without a mask the range shrinks to one code: account 1200 then accepts 1200 alone.
  const int64_t high = accountMask_.empty() ? low : UpLastNullsClsVal(accountMask_, low);
  // An empty field is tested as 0, so it raises whenever the task's account is above 0.
  const int64_t value = field->Value().AsInt64Or(0);
  if (value < low || value > high) throw EBaseException(ClassName(), kPersonalAccountMismatch, "Execute");
}

void TLayersLinearNewRecordController::Execute(IParamValues* params) {
  TStaticSet& data = LayerData(ClassName(), params);
  if (!rights_) return;
  const int32_t user = rights_->GetCurrentUserID();
  WriteIfPresent(data, "OwnerUser", Variant(user));
  WriteIfPresent(data, "ExecuterUser", Variant(user));
}

}  // namespace mv::tasks
