/*
 * Builds a parameter panel from a stored assembly and uses the restriction it gives to open the
 * expense layer. The constructor makes the model and the view, connects the controllers that add
 * rows, lets the view build its rows from the model, and then joins the rows to their parameters;
 * each step relies on the one before. Later calls read the restriction from the same model and
 * view, and OnChange attaches one listener to the model's parameters.
 */
#include "demo/uDemoOlderPanel.h"

#include "demo/uDemoWorkplace.h"
#include "engine/components/uStdObjectsBind.h"
#include "params/older/uParamsConstraintFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uControlView.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

namespace {

constexpr const char* kPanel = "Платформа.ПанельПараметров.";

// Returns the parameter object so that a caller can pick the controller's output from it, as
// Restriction does with "Параметры".
ComPtr<IParamValues> RunPanelController(const std::string& name, IUnknown* model, IUnknown* view) {
  auto call = MakeCom<TParamValues>();
  call->Set_AsItf("Модель", ComPtr<IUnknown>(model));
  call->Set_AsItf("Представление", ComPtr<IUnknown>(view));
  CreateController(kPanel + name)->Execute(call.Get());
  return call;
}

constexpr const char* kChangeEvents[] = {"УстановитьЗначениеПараметра", "УстановитьТипОграниченияПараметра"};

// Connects (or disconnects) `listener` to the change events of every parameter of `model`.
void BindChanges(IParamsConstraint& model, const ComPtr<IController>& listener, bool connect) {
  // Covers the parameters the model has at this moment; those without events are skipped.
  // Disconnecting needs the same listener object that was connected.
  ComPtr<IList> params = model.GetParams();
  for (int32_t i = 0; i < params->Size(); ++i)
    if (auto param = QueryAs<IEventedObject>(params->Get(i)))
      for (const char* event : kChangeEvents)
        connect ? param->ConnectController(event, listener) : param->DisconnectController(event, listener.Get());
}

}  // namespace

TDemoOlderPanel::TDemoOlderPanel(ILayersManager& manager, TWinControl& parent) : manager_(manager) {
  ComPtr<IUnknown> made;
  // The factory hands back a bare IUnknown; an object that isn't an IParamsConstraint becomes a
  // null model_ and is caught by the check below.
  ObjectFactory()->GetFactory(kParamsConstraintFactoryName)
      ->CreateObjectGetItf(kDemoOlderPanelAssembly, IParamsConstraint::IID, made);
  model_ = QueryAs<IParamsConstraint>(made);
  view_ = CreateObjectAs<IView>("Платформа.Представления.ПанельПараметров");
  if (!model_ || !view_) throw EBaseException("TDemoOlderPanel", "Старая панель параметров не построена", "Create");
  // Numbers and strings get their restriction-type row first, so the main row lands above it.
  auto events = QueryAs<IEventedObject>(view_);
  // Connected in table order, two handlers to an event, and before the rows are built below, since
  // these handlers are what makes the rows.
  const std::pair<const char*, const char*> rows[] = {
      {"ДобавлениеПараметраЦелое", "ДобавитьПараметрОграничение"},
      {"ДобавлениеПараметраЦелое", "ДобавитьПараметрЦелое"},
      {"ДобавлениеПараметраСтрока", "ДобавитьПараметрОграничение"},
      {"ДобавлениеПараметраСтрока", "ДобавитьПараметрСтрока"},
  };
  for (const auto& [event, controller] : rows) events->ConnectController(event, CreateController(kPanel + std::string(controller)));
  TControl* control = view_.As<IViewControl>()->GetControl();
  control->SetParent(&parent);
  control->SetBounds(0, 0, parent.Width(), 140);
  control->SetAlign(TAlign::alBottom);
  RunPanelController("ПредставлениеПостроитьПараметрыПоМодели", model_.Get(), view_.Get());
  // Each row joined to its parameter by the bind metadata declares for its kind, kept by the
  // panel's own bind.
  rowBinds_ = MakeCom<TStdObjectsBind>(TBindObjectNames{"Представление", "Модель"});
  // Not sent through RunPanelController, because that passes only the model and the view and this
  // controller also needs the bind to fill.
  auto call = MakeCom<TParamValues>();
  call->Set_AsItf("Модель", ComPtr<IUnknown>(QueryAs<IUnknown>(model_)));
  call->Set_AsItf("Представление", ComPtr<IUnknown>(QueryAs<IUnknown>(view_)));
  call->Set_AsItf("Связь", ComPtr<IUnknown>(QueryAs<IUnknown>(rowBinds_)));
  CreateController(std::string(kPanel) + "СоздатьПодчиненныеСвязи")->Execute(call.Get());
}

TDemoOlderPanel::~TDemoOlderPanel() {
  // The listener is released first, as the parameters may live on. The binds are then disconnected
  // and finalized before the view whose rows they join.
  if (listener_) BindChanges(*model_, listener_, false);
  if (rowBinds_) {
    rowBinds_->Disconnect();
    rowBinds_->Finalize();
  }
  if (view_) view_->Finalize();
}

// Worked out anew on each call, so the result reflects the panel as it stands; variables fetched
// earlier do not follow later edits.
ComPtr<IVariables> TDemoOlderPanel::Restriction() {
  return QueryAs<IVariables>(RunPanelController("СчитатьОграничения", model_.Get(), view_.Get())->Get_AsItf("Параметры"));
}

void TDemoOlderPanel::OnChange(const ComPtr<IController>& listener) {
  // One listener is held at a time. Passing the same one again disconnects it before reconnecting,
  // so it does not run twice for one change.
  if (listener_) BindChanges(*model_, listener_, false);
  listener_ = listener;
  BindChanges(*model_, listener_, true);
}

ComPtr<ILayer> TDemoOlderPanel::OpenExpenses() {
  ComPtr<ILayer> layer = manager_.CreateLayer(Variant(kExpensesAlias));
  // The restriction is read once, at opening; after a change in the panel the caller has to call
  // again to get matching rows.
  layer->Open(Restriction().Get(), true);
  return layer;
}

}  // namespace mv
