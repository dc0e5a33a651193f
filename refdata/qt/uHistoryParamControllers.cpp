/*
 * Carries history settings from a constraints panel to the layers of a bound handbook. The first
 * controller gets the panel's values, follows the binds down to the innermost detail and compares
 * the values with the context of the layer shown there; only when they differ does it disconnect
 * the given bind, reopen its layer and connect it again. The second reads settings from a panel
 * parameter by parameter and answers in "Результат", the same place from which PanelValues takes
 * its answer.
 */
#include "refdata/qt/uHistoryParamControllers.h"

#include "engine/layer/uLayerItf.h"
#include "engine/components/uObjectPaths.h"
#include "params/older/uParamsConstraintItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/history/uHistoryParams.h"

namespace mv {

using namespace requests;

namespace {

constexpr const char* kLevelBindPath = "Элемент[Платформа.Интерфейсы.РедакторДокументов.СвязьУровняСоСлоем]";
constexpr const char* kDetailBindPath = "Кэш[СвязьДетали]";
constexpr const char* kNoBindMessage = "Не могу получить объект связи для детализации";
// Ends the walk down the details even when the binds form a ring.
constexpr int kMaxBindDepth = 64;
// A difference in any other variable does not cause a reopening; kHistoryVar is not in the list,
// so marking it later has no effect on the comparison.
constexpr const char* kComparedParams[] = {
    kHistoryView,     kHistoryShowUpdates, kHistoryShowNew,           kHistoryShowAdded,          kHistoryShowDeleted,
    kHistoryDateTo,   kHistoryRequests,    kHistoryPreprocessRequests, kHistoryPreprocessApplied, kHistoryMarkChangesFrom};

// The bind at the path of `bind`; empty when the path holds nothing.
ComPtr<IObjectsBind> BindAt(IObjectsBind& bind, const char* path) {
  Variant value;
  // A path that cannot be resolved counts as an empty one.
  try {
    value = GetValueByPath(Variant(ComPtr<IObject>(&bind)), path);
  } catch (const std::exception&) {
    return nullptr;
  }
  if (value.IsNullOrEmpty()) return nullptr;
  ComPtr<IObjectsBind> held = value.Type() == VarType::Unknown ? value.AsInterface<IObjectsBind>() : nullptr;
  // Unlike an empty path, a value that is there but is not a bind is an error, and it leaves the
  // function because it is thrown outside the try block.
  if (!held) throw EBaseException("TNCIRefreshCurrentDetailInPlace", kNoBindMessage, "Perform");
  return held;
}

// Presence counts as well as value: a date set on one side only is a difference, while a name
// missing on both sides is not.
bool HistoryParamsDiffer(IVariables& a, IVariables& b) {
  for (const char* name : kComparedParams) {
    if (a.Has(name) != b.Has(name)) return true;
    if (a.Has(name) && !(a.Get(name) == b.Get(name))) return true;
  }
  return false;
}

// The panel's values: the newer panel's answer, else the older one's.
ComPtr<IVariables> PanelValues(const Variant& panel) {
  auto request = MakeCom<TParamValues>();
  request->Set_Value("ПараметрыОграничений", panel);
  try {
    CreateController("Платформа.ПараметрыОграничений.ПолучитьРезультат")->Execute(request.Get());
  } catch (const std::exception&) {
    // Only an exception leads to the older panel, and with a new request, so nothing written by
    // the failed attempt is read as the answer. A second failure goes to the caller.
    request = MakeCom<TParamValues>();
    request->Set_Value("ПараметрыОграничений", panel);
    CreateController("НСИ.История.ПолучитьПараметрыСоСтаройПанелиОграничений")->Execute(request.Get());
  }
  return request->HasValue("Результат") ? request->Get_Value("Результат").AsInterface<IVariables>() : nullptr;
}

// A bind that throws when asked for its model counts as having none; the caller decides whether
// that means an empty context or an error.
ComPtr<ILayer> ModelOf(IObjectsBind& bind) {
  try {
    return QueryAs<ILayer>(bind.Get_Obj("Модель").Get());
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

void TNCIRefreshCurrentDetailInPlace::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Связь", "Параметры"});
  if (params->Get_Value("Параметры").IsNullOrEmpty()) return;
  ComPtr<IVariables> panel = PanelValues(params->Get_Value("Параметры"));
  const Variant given = params->Get_Value("Связь");
  if (given.IsNullOrEmpty()) return;
  ComPtr<IObjectsBind> bind = given.Type() == VarType::Unknown ? given.AsInterface<IObjectsBind>() : nullptr;
  if (!bind) throw EBaseException(ClassName(), kNoBindMessage, "Perform");
  ComPtr<IObjectsBind> start = BindAt(*bind, kLevelBindPath);
  // Without a level bind, the walk starts from the given bind itself.
  if (!start) start = bind;
  ComPtr<IObjectsBind> innermost = start;
  for (int depth = 0; depth < kMaxBindDepth; ++depth) {
    // Follows one detail bind per turn: from A holding B, and B holding C, the walk stops at C,
    // which holds none.
    ComPtr<IObjectsBind> next = BindAt(*innermost, kDetailBindPath);
    if (!next) break;
    innermost = next;
  }
  // No detail lies below the start, so there is no shown detail to compare with.
  if (innermost.Get() == start.Get() || innermost.Get() == bind.Get()) return;
  ComPtr<ILayer> shown = ModelOf(*innermost);
  ComPtr<IVariables> empty = CoVariables::Create();
  // A missing layer or panel stands for an empty set of values, so two missing sides are equal and
  // nothing is reopened.
  if (!HistoryParamsDiffer(shown ? *shown->GetContextParams() : *empty, panel ? *panel : *empty)) return;
  if (panel) panel->Set(kHistoryVar, Variant(kHistoryInitialised));
  bind->Disconnect();
  // The comparison used the innermost layer, but the one reopened belongs to the bind that was
  // given.
  ComPtr<ILayer> model = ModelOf(*bind);
  if (!model) throw EBaseException(ClassName(), "Слой не задан. Укажите слой на панели параметров", "Perform");
  ComPtr<IVariables> context = panel;
  if (!context) {
    // Without panel values, the layer is reopened with a copy of its present context.
    context = CoVariables::Create();
    context->Assign(model->GetContextParams().Get());
  }
  TStaticSet& data = *model->GetData();
  data.BeginUpdate();
  try {
    // EndUpdate has to match BeginUpdate on both ways out, so a failed opening ends the update
    // before the exception goes on.
    model->Open(context.Get(), true);
  } catch (...) {
    data.EndUpdate();
    throw;
  }
  data.EndUpdate();
  bind->Connect();
}

void TNCIHistoryGetParamsConstraints::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"ПараметрыОграничений"});
  ComPtr<IParamsConstraint> panel = params->Get_Value("ПараметрыОграничений").AsInterface<IParamsConstraint>();
  if (!panel) throw EIllegalArgumentException(ClassName(), "В \"ПараметрыОграничений\" требуется панель ограничений", "Perform");
  ComPtr<ILayer> layer = params->HasValue("Слой") ? params->Get_Value("Слой").AsInterface<ILayer>() : nullptr;
  // With a layer given, the values are set on what its GetContextParams returns, so variables not
  // named below keep their values there.
  ComPtr<IVariables> result = layer ? layer->GetContextParams() : CoVariables::Create();
  // Six of the ten compared names are read here. A parameter the panel lacks is skipped, not
  // cleared.
  for (const char* name : {kHistoryView, kHistoryDateTo, kHistoryRequests, kHistoryShowUpdates, kHistoryShowNew,
                           kHistoryShowAdded})
    if (ComPtr<IParamBase> param = panel->FindParam(name)) result->Set(name, param->GetValue());
  params->Set_Value("Результат", Variant(result));
}

}  // namespace mv
