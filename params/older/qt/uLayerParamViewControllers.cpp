/*
 * Keeps a history of chosen layers in the layer parameter's row and shows the chosen layer's field
 * parameters. The history is read from the row's pick list, extended and written back to the row
 * and to the parameter's value items, so they hold the same entries in the same order.
 */
#include "params/older/qt/uLayerParamViewControllers.h"

#include "engine/fields/uCommonUtils.h"
#include "params/older/qt/uPanelViewArguments.h"
#include "params/older/qt/uParamsViewBuilders.h"
#include "params/older/uLayerFieldParamsBuilder.h"
#include "params/older/uParamsConstraintProtocol.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uListControls.h"

namespace mv {

namespace {

// Compares names only, so a layer already listed with another tag counts as held.
bool HoldsName(const QStringList& history, const std::string& name) {
  for (const QString& entry : history)
    if (SameText(ExtractPairName(entry.toStdString()), name)) return true;
  return false;
}

}  // namespace

void TAddLayersHistoryController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Модель"});
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Представление", ClassName());
  ComPtr<IParamBase> param = ParamBaseArgument(params, "Модель", ClassName());
  const Variant value = param->GetValue();
  const std::string name = value.IsNullOrEmpty() ? std::string() : value.AsString();
  if (name.empty()) return;
  QStringList history = row->GetPickList().Texts();
  const QString entry = QString::fromStdString(name + "=" + std::to_string(param->GetTag()));
  // Index 1 keeps the first entry in place and puts the newest layer above the older ones;
  // inserting there needs a non-empty list, hence the separate case.
  if (history.isEmpty()) history.append(entry);
  else if (!HoldsName(history, name)) history.insert(1, entry);
  row->GetHistoryList().Assign(history);
  row->GetPickList().Assign(history);
  std::vector<std::string>& items = param->GetValueItems();
  items.clear();
  for (const QString& text : history) items.push_back(text.toStdString());
}

void TAddLayerParamsToModel::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Модель", "Представление"});
  ComPtr<IParamBase> layerParam = ParamBaseArgument(params, "Модель", ClassName());
  ComPtr<IViewControl> view = RowArgument(params, "Представление", ClassName())->GetView();
  // Without a view the build still runs, but no event is fired for its parameters.
  AddLayerIntFieldParams(*layerParam, ClassName(), [&](IParamBase& param) {
    if (view) FireAddEvent(*view, param, false);
  });
}

}  // namespace mv
