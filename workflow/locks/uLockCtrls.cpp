/*
 * Decides whether a lock fires by asking the controllers attached to it, and reports whether that
 * result may be kept. EvaluateLockControllers calls the direct ILockController interface when the
 * controller set offers it, and otherwise fires the lock event and reads the result from the
 * parameters. TLockCtrls passes the question to the delegate it created for the event, which
 * combines the listeners' answers; Perform brings the event route to the same CheckLock. The
 * remaining controllers are ready-made conditions: constant answers and one drawn from the state
 * of the dataset.
 */
#include "workflow/locks/uLockCtrls.h"

#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "workflow/locks/uLockChecks.h"

namespace mv {

namespace {
constexpr std::string_view kLayerParam = "Слой";
constexpr std::string_view kMainLayerParam = "ГлавныйСлой";
constexpr std::string_view kResult = "Результат";

bool LayerLogsDebug(ILayer* layer) {
  auto description = layer ? layer->GetDescription() : nullptr;
  return Log::LayerEnabled(description ? description->Get_Alias() : std::string(), LogLevel::Debug);
}
}  // namespace

bool LayerDataEmpty(TStaticSet& data) { return data.IsEmpty(); }

bool LayerDataActive(ILayer* layer) {
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  return data && data->Active();
}

// The listeners are joined by "and", starting from true: one refusal means the lock does not fire,
// and a delegate without listeners fires.
bool TLockControllerDelegate::CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) {
  bool answer = true;
  noCache = false;
  // Walking a snapshot keeps the loop steady when a handler connects or disconnects listeners
  // while it runs.
  const auto listeners = Snapshot();
  for (const auto& listener : *listeners) {
    if (auto direct = listener.controller.As<ILockController>()) {
      // Direct controllers are skipped once the answer is no. Those called through parameters
      // below still run, so what they do besides answering, such as leaving hints, still happens.
      if (answer) answer = direct->CheckLock(layer, mainLayer, noCache);
      continue;
    }
    auto params = MakeCom<TParamValues>();
    params->Set_Value(kLayerParam, ComPtr<ILayer>(layer));
    params->Set_Value(kMainLayerParam, ComPtr<ILayer>(mainLayer));
    if (!LayerLogsDebug(layer)) params->Set_Value("$Платформа.DisableLog", true);
    listener.controller->Execute(params.Get());
    // A handler that sets no result leaves the answer as it was.
    if (params->HasValue(kResult)) answer = answer && params->Get_AsBoolean(kResult);
    if (params->HasValue(kLockNoCacheParam) && params->Get_AsBoolean(kLockNoCacheParam)) noCache = true;
  }
  return answer;
}

void TLockControllerDelegate::Perform(IParamValues* params) {
  if (Get_Disabled()) return;
  auto mainLayer = ObjectValueAs<ILayer>(params->Get_Value(kMainLayerParam));
  auto layer = ObjectValueAs<ILayer>(params->Get_Value(kLayerParam));
  bool noCache = false;
  params->Set_Value(kResult, CheckLock(layer.Get(), mainLayer.Get(), noCache));
  // Set only when true, so a request already present in the parameters is not cleared.
  if (noCache) params->Set_Value(kLockNoCacheParam, true);
}

ComPtr<IControllerDelegate> TLockCtrls::CreateDelegateForEvent(const std::string& eventName) {
  current_ = MakeCom<TLockControllerDelegate>(eventName);
  return current_;
}

bool TLockCtrls::CheckLock(ILayer* layer, ILayer* mainLayer, bool& noCache) {
  // No delegate means that nothing was ever connected, and such a lock does not fire, in contrast
  // to a delegate that exists but has no listeners.
  if (!current_) {
    noCache = false;
    return false;
  }
  return current_->CheckLock(layer, mainLayer, noCache);
}

void TLockCtrls::Finalize() {
  current_.Reset();
  TEventedObject::Finalize();
}

bool EvaluateLockControllers(ILayer* layer, ILayer* mainLayer, IUnknown* controllers, bool& noCache) {
  noCache = false;
  if (auto direct = QueryAs<ILockController>(controllers)) return direct->CheckLock(layer, mainLayer, noCache);
  auto points = QueryAs<IConnectionPoints>(controllers);
  if (!points) return false;
  auto params = MakeCom<TParamValues>();
  params->Set_Value(kMainLayerParam, ComPtr<ILayer>(mainLayer));
  params->Set_Value(kLayerParam, ComPtr<ILayer>(layer));
  // Preset so that an event nobody handles reads as not fired.
  params->Set_Value(kResult, false);
  points->FireEvent(kLockFiredEvent, params.Get());
  noCache = params->HasValue(kLockNoCacheParam) && params->Get_AsBoolean(kLockNoCacheParam);
  return params->Get_AsBoolean(kResult);
}

void TAlwaysYesController::Execute(IParamValues* params) { params->Set_Value(kResult, true); }

void TAlwaysNoController::Execute(IParamValues* params) { params->Set_Value(kResult, false); }

// Fires only for a record that existed before: false without data, on an empty dataset, during an
// insert, and also for a new record already posted to the dataset whose update status is still
// Inserted.
bool TForModifyRecordsLockController::CheckLock(ILayer* layer, ILayer*, bool&) {
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  if (!data || LayerDataEmpty(*data) || data->State() == DataSetState::Insert) return false;
  return data->GetUpdateStatus() != UpdateStatus::Inserted;
}

void TForModifyRecordsLockController::Execute(IParamValues* params) {
  auto layer = ObjectValueAs<ILayer>(params->Get_Value(kLayerParam));
  TStaticSet* data = layer ? layer->GetData() : nullptr;
  params->Set_Value(kResult, data && data->State() != DataSetState::Insert && !LayerDataEmpty(*data));
}

}  // namespace mv
