/*
 * Turns what a row shows back into a parameter value: each controller checks the call, takes the
 * row from it, converts the tick or the shown text and writes the answer into the same call. The
 * row itself is only read.
 */
#include "params/older/qt/uParamRowResults.h"

#include "params/older/qt/uPanelViewArguments.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uListControls.h"

namespace mv {

void TGetResultFlagFromView::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Параметр", "Результат"});
  const bool ticked = RowArgument(params, "Параметр", ClassName())->GetChecked();
  params->Set_Value("Результат", ticked ? Variant(1) : Variant::Null());
}

void TGetResultFlagExFromView::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Результат"});
  const std::string shown = RowArgument(params, "Представление", ClassName())->GetValue();
  if (SameText(shown, "Не ограничивать")) return params->Set_Value("Результат", Variant::Null());
  // An empty shown value also lands here and gives 0, not Null.
  params->Set_Value("Результат", Variant(SameText(shown, "Да") ? 1 : 0));
}

void TGetResultPicklistFromViewEx::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Результат"});
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Представление", ClassName());
  const std::string shown = row->GetValue();
  std::string value;
  // The split is at the first "=": with "A" shown, the item "A=1=2" gives "1=2". Items without "="
  // are skipped, and of two items with one name the first wins.
  for (const QString& text : row->GetPickList().Texts()) {
    const std::string item = text.toStdString();
    const size_t equals = item.find('=');
    if (equals != std::string::npos && SameText(item.substr(0, equals), shown)) {
      value = item.substr(equals + 1);
      break;
    }
  }
  params->Set_Value("Результат", Variant(value));
}

}  // namespace mv
