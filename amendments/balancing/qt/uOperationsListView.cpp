/*
 * Brings the operation form in line with its list by enabling the four operation buttons and
 * binding the properties grid to the current operation. The old binding is dropped before the
 * empty list is dealt with, so properties of an earlier operation do not stay bound. Columns are
 * adjusted last, once the grid is connected to its new data.
 */
#include "amendments/balancing/qt/uOperationsListView.h"

#include "ui/layer/adapters/uViewControllers.h"
#include "controllers/uControllerParams.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uStaticSet.h"
#include "ui/layer/forms/uTruncTableOperationForm.h"

namespace mv {

namespace {

void ShowOnlyNameAndValue(TCoolGrid& grid) {
  TCoolGridColumns& columns = grid.GetActiveColumns();
  for (int32_t i = 0; i < columns.Count(); ++i) {
    TGridColumn& column = columns.Items(i);
    if (column.fieldName == "Имя") {
      column.readOnly = true;
      column.color = kButtonFaceColor;
      column.width = 90;
    } else if (column.fieldName == "Значение") {
      column.width = 100;
    } else {
      IncludeOrdinal(column.options, ColumnOption::Hidden);
    }
  }
  // The column fields are assigned directly, so the grid is told of the changes once, after the
  // loop.
  columns.Changed();
}

}  // namespace

void TCustomizeOpersViewController::Execute(IParamValues* params) {
  CheckRequiredParams(kCustomizeOpersViewName, params, {"СписокОпераций", "Представление"});
  ComPtr<ILayer> list = RequiredLayerParam(kCustomizeOpersViewName, params, "СписокОпераций");
  auto& form = (*ControlOfView<TTruncTableOperationForm>(params, "Представление", "TTruncTableOperationForm"));
  const bool hasOperations = !list->GetData()->IsEmpty();
  // The emptiness test comes first, so the customizer is not asked about a list without a current
  // operation.
  const bool editable = hasOperations && list->GetCustomizer()->CanModifyField("ИмяОперации", list->GetData(), true);
  for (TToolBarButton* button : {form.btnUpOper, form.btnDownOper, form.btnDelOper, form.btnRecalcOper})
    button->SetEnabled(editable);
  IObjectsBind& bind = form.PropertiesBind();
  bind.Disconnect();
  if (!hasOperations) return;
  // Both ends are set before Connect, which links them.
  bind.Set_Obj("Модель", ComPtr<IObject>(list->GetDetail("Свойства", false, false)));
  bind.Set_Obj("Представление", ComPtr<IObject>(form.propertiesView));
  bind.Connect();
  ShowOnlyNameAndValue(*form.cgOpersProperties);
}

}  // namespace mv
