/*
 * Turns one parameter description into a filled and styled inspector line. Execute finds or adds
 * the line, FillLine copies the parameter's data into it, and StyleParamLine then reads the tab
 * and level just written, so this order has to stay. Data comes in and the new line's view goes
 * out through the named values of the call; an inactive parameter leaves the call without that
 * answer.
 */
#include "params/newer/qt/uParamLineControllers.h"

#include <algorithm>

#include "engine/fields/uCommonUtils.h"
#include "params/newer/uParamControllerProtocol.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uControlView.h"
#include "ui/layer/adapters/uParamsInspectorExView.h"

namespace mv {

namespace {

constexpr int kBlue = 0xFF0000;  // BGR
constexpr int32_t kFirstCheckType = 5;  // value types from here on are check boxes

// The inspector of the view `name` of the call, or nullptr when it holds none.
TParamsObjectInspectorEx* InspectorOfView(IParamValues* params, const char* name) {
  auto view = QueryAs<IViewControl>(params->Get_Value(name).IfUnknown());
  return view ? dynamic_cast<TParamsObjectInspectorEx*>(view->GetControl()) : nullptr;
}

// Works on its own copy, so the parameter's mask stays as it was: "00.0" is shown as "99.9".
std::string ShownMask(std::string mask) {
  std::replace(mask.begin(), mask.end(), '0', '9');
  return mask;
}

// Starts from the style the line already has: the pick-list bit is set or cleared, the other bits
// are only added. A handbook with the mask "00.00" gets both check and ellipsis, because its mask
// holds a dot.
int EditStyleOf(IParamDescription& param, int style) {
  const bool check = param.GetValueType() >= kFirstCheckType;
  if (check) style |= ebsCheck;
  if (param.GetIsHandbook() && param.GetMask().find('.') != std::string::npos) style |= ebsCheck;
  style = param.GetIsList() ? style | ebsPickList : style & ~ebsPickList;
  if (param.GetIsHandbook()) style |= ebsEllipsis;
  if (!check && param.GetValueType() == ptDate) style |= ebsCalendar;
  return style;
}

// Collapses again the nearest collapsed line above `line` of a lower level; expanded lines of a
// lower level are passed over.
void HideUnderCollapsedParent(TParamsProperty& line) {
  TParamsObjectInspector& inspector = line.Inspector();
  // The walk starts at the line itself, which its own level rules out. Below a collapsed line of
  // level 0 and an expanded one of level 1, a new line of level 2 skips the second and collapses
  // the first again.
  for (int index = line.Index(); index >= 0; --index) {
    TParamsProperty& above = inspector.Row(index);
    if (above.Level() < line.Level() && above.Collapsed()) {
      above.SetCollapsed(true);
      return;
    }
  }
}

void FillLine(TParamsProperty& line, IParamDescription& param, IParamValues& call) {
  if (auto* ex = dynamic_cast<TParamsPropertyEx*>(&line)) ex->SetHasChildParams(param.GetExpandable());
  line.SetName(param.GetCaption());
  line.SetTab(param.GetName());
  line.SetEditMask(ShownMask(param.GetMask()));
  line.SetLevel(call.HasValue("Уровень") ? call.Get_AsInteger("Уровень") : param.GetLevel());
  line.SetIndex(call.HasValue("Позиция") ? call.Get_AsInteger("Позиция") : param.GetPosition());
  line.SetReadOnly(param.GetReadOnly());
  line.SetCollapsed(true);
  // Check kinds reach the line as integers, so EditStyleOf has to ask the parameter for the kind,
  // not the line.
  line.SetValueType(param.GetValueType() >= kFirstCheckType ? ptInteger : param.GetValueType());
  const Variant value = param.GetValue();
  line.SetValue(value.IsNullOrEmpty() ? std::string() : value.AsString());
  if (param.GetIsList()) {
    QStringList items;
    for (const std::string& item : ReadCommaList(param.GetValueList())) items << QString::fromStdString(item);
    line.PickList().Assign(items);
  }
  line.SetEditStyle(EditStyleOf(param, line.EditStyle()));
}

}  // namespace

void StyleParamLine(TParamsProperty& line) {
  if (line.HasChildren()) line.SetNameStyle(line.Level() == 0 ? fsBold : fsBold | fsItalic);
  // Comes second, so that the underline replaces the bold set above for a line with children.
  if (line.Tab().find(kOperationSuffix) != std::string::npos) {
    line.SetNameColor(kBlue);
    line.SetNameStyle(fsUnderline);
  }
}

void TCustomizeParamByModelController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"МодельПараметра"});
  auto param = QueryAs<IParamDescription>(params->Get_Value("МодельПараметра").IfUnknown());
  if (!param || !param->GetActive()) return;
  const bool given = params->HasValue("Объект");
  TParamsProperty* line = nullptr;
  if (given) {
    line = &HandleArgument<TParamsProperty>(params, "Объект", ClassName());
  } else {
    TParamsObjectInspectorEx* inspector = InspectorOfView(params, "Представление");
    if (!inspector) ThrowWrongArgument("Представление", "представлением инспектора параметров", ClassName());
    line = &inspector->AddRow();
  }
  FillLine(*line, *param, *params);
  if (!given) {
    params->Set_Value("ПредставлениеПараметра",
                      Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(MakeCom<TPropertyAccessAdapter>(*line, true)))));
    // A line of level 0 has no lower level to hide under.
    if (line->Level() > 0) HideUnderCollapsedParent(*line);
  }
  StyleParamLine(*line);
}

void TUpdateInspectorController::Execute(IParamValues* params) {
  if (TParamsObjectInspectorEx* inspector = InspectorOfView(params, "Представление")) inspector->RefreshEditor();
}

}  // namespace mv
