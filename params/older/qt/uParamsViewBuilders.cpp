/*
 * Keeps the inspector's rows in step with a panel model: rows appear through fired events, are
 * updated through the row's own interface and go away through the inspector's row list. The
 * Execute methods share one order: check that the named arguments exist, turn them into typed
 * interfaces, and then act, so a bad argument stops the call before a row is touched. The two
 * builders meet in FireAddEvent and differ in the wholeModel flag, which helps choose the event
 * name.
 */
#include "params/older/qt/uParamsViewBuilders.h"

#include "params/newer/uParamControllerProtocol.h"
#include "params/older/qt/uPanelViewArguments.h"
#include "params/older/uParamKinds.h"
#include "params/older/uParamsConstraintProtocol.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

ComPtr<IViewControl> ViewArgument(IParamValues* params, const std::string& className) {
  return InterfaceArgument<IViewControl>(params, "Представление", "представлением", className);
}

}  // namespace

ComPtr<IParamValues> FireAddEvent(IViewControl& view, IParamBase& param, bool wholeModel) {
  auto points = QueryAs<IConnectionPoints>(&view);
  // The nil answer lets TBuildParamViewFromModel tell "no event fired" from "fired, with the
  // handlers' answers inside".
  if (!points) return {};
  ComPtr<IParamValues> event = MakeCom<TParamValues>();
  event->Set_AsItf("Представление", ComPtr<IUnknown>(&view));
  event->Set_AsItf("МодельПараметра", ComPtr<IUnknown>(&param));
  points->FireEvent(AddParamEventName(param.GetValueType(), wholeModel), event.Get());
  return event;
}

void TBuildParamsViewFromModel::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Представление"});
  ComPtr<IViewControl> view = ViewArgument(params, ClassName());
  ComPtr<IList> list = ParamsConstraintArgument(params, "Модель", ClassName())->GetParams();
  // A nil list ends the loop at once, and an entry that is no IParamBase is skipped. The size is
  // read again on each pass because handlers run inside the loop.
  for (int32_t i = 0; list && i < list->Size(); ++i)
    if (auto param = QueryAs<IParamBase>(list->Get(i).Get())) FireAddEvent(*view, *param, true);
}

void TBuildParamViewFromModel::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Представление"});
  ComPtr<IViewControl> view = ViewArgument(params, ClassName());
  ComPtr<IParamBase> param = ParamBaseArgument(params, "Модель", ClassName());
  ComPtr<IParamValues> event = FireAddEvent(*view, *param, false);
  // Written even when no event was fired, so an answer left in the collection by an earlier call
  // is replaced by nil.
  params->Set_AsItf("ПараметрПредставления", event ? event->Get_AsItf("ПараметрПредставления") : ComPtr<IUnknown>());
}

void TSynchronizePropModelToViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Модель"});
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Представление", ClassName());
  ComPtr<IParamBase> param = ParamBaseArgument(params, "Модель", ClassName());
  row->SetCaption(param->GetCaption());
  row->SetLevel(param->GetLevel());
  row->SetPosition(param->GetPosition());
}

void TDeleteParmaFromView::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "МодельПараметра"});
  ComPtr<IViewControl> view = ViewArgument(params, ClassName());
  ComPtr<IParamBase> param = ParamBaseArgument(params, "МодельПараметра", ClassName());
  auto list = QueryAs<IParamsInspectorItf>(view.Get());
  if (!list)
    throw EIllegalArgumentException(ClassName(), "Не могу получить интерфейс IParamsPropertyListItf",
                                    "TDeleteParmaFromView");
  list->DeleteParam(param->GetName());
}

void TDeletePickListParamController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "МодельПараметра"});
  ComPtr<IViewControl> view = ViewArgument(params, ClassName());
  ComPtr<IParamBase> param = ParamBaseArgument(params, "МодельПараметра", ClassName());
  if (!HasConstraintRow(param->GetValueType()) || param->GetName() == kLayerParamName) return;
  // The row removed is not the parameter's own: ConstraintRowName derives the name of its
  // companion row, and the parameter's row stays.
  if (auto list = QueryAs<IParamsInspectorItf>(view.Get())) list->DeleteParam(ConstraintRowName(param->GetName()));
}

}  // namespace mv
