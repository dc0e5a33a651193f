/*
 * Carries a parameter's change to the row showing it: each controller checks the call, resolves
 * the row from "Представление" or "Параметр" and makes the matching call on it. Enabling also
 * takes a handler off the row's inspector for the duration, through a scope guard, and a
 * restriction type is first translated into a tick.
 */
#include "params/older/qt/uParamRowSetters.h"

#include <QStringList>

#include "engine/fields/uCommonUtils.h"
#include "params/older/qt/uPanelViewArguments.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uParamsObjectInspector.h"

namespace mv {

namespace {

// Detaches the inspector's focus handler for its lifetime.
class TFocusHandlerDetached {
 public:
  explicit TFocusHandlerDetached(TParamsObjectInspector& inspector)
      : inspector_(inspector), saved_(std::move(inspector.OnPropertyFocus)) {
    // A moved-from std::function is left in an unspecified state, so the handler is cleared
    // explicitly to make it test as empty.
    inspector_.OnPropertyFocus = nullptr;
  }
  ~TFocusHandlerDetached() { inspector_.OnPropertyFocus = std::move(saved_); }
  // Copying is barred because each copy would write its own saved handler back on destruction, too
  // early or twice.
  TFocusHandlerDetached(const TFocusHandlerDetached&) = delete;
  TFocusHandlerDetached& operator=(const TFocusHandlerDetached&) = delete;

 private:
  TParamsObjectInspector& inspector_;
  std::function<void(TParamsObjectInspector&, TParamsProperty&)> saved_;
};

}  // namespace

void TSetValueParamViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Текст"});
  RowArgument(params, "Представление", ClassName())->SetValue(params->Get_AsString("Текст"));
}

void TSetCaptionParamViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Текст"});
  RowArgument(params, "Представление", ClassName())->SetCaption(params->Get_AsString("Текст"));
}

void TSetPositionParamViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Позиция", "Параметр"});
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Параметр", ClassName());
  row->SetPosition(params->Get_Value("Позиция").AsInt32());
}

void TSetPickListParamController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Параметр", "СписокЗначений"});
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Параметр", ClassName());
  QStringList items;
  // Items are passed on whole, so a "name=value" entry keeps its value part in the pick list.
  for (const std::string& item : ReadCommaList(params->Get_AsString("СписокЗначений")))
    items.append(QString::fromStdString(item));
  row->GetPickList().Assign(items);
}

void TSetEnableParamViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Параметр", "Значение"});
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Параметр", ClassName());
  ComPtr<IViewControl> view = row->GetView();
  if (!view) return;
  // Declared after `view` and so destroyed before it: the handler goes back while the view is
  // still held. The guard keeps only a reference to the inspector and must not outlive it.
  TFocusHandlerDetached detached(InspectorOf(*view));
  row->SetEnabled(params->Get_Value("Значение").AsBool());
}

void TSetConditionTypeParamViewController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "ТипОграничения"});
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Представление", ClassName());
  const std::string code = params->Get_AsString("ТипОграничения");
  // Codes are compared exactly, letter case included.
  if (code.empty() || code == "between") return row->SetChecked(false);
  if (code == "=") return row->SetChecked(true);
  if (code != "in") return;
  row->SetChecked(true);
  // Set after the tick, so that this state is the one that stands.
  row->SetCheckState(Variant(mcsHorizontal));
}

}  // namespace mv
