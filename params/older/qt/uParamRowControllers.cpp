/*
 * Creates the inspector row for a parameter, with a controller for each kind of row. Execute takes
 * the view and the parameter and calls AddParam; for the main rows this asks Shows whether the
 * parameter belongs to the controller, sets the common properties and lets Configure add the
 * special ones. AddRow does the shared work of creating, placing, filling, linking and registering
 * a row. The restriction row uses AddRow too but overrides AddParam itself. A parameter that a
 * controller does not show is passed over silently, so the same parameter can be offered to
 * several controllers.
 */
#include "params/older/qt/uParamRowControllers.h"

#include "engine/fields/uCommonUtils.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/older/uConstraintTypes.h"
#include "params/older/uLayerParamControllers.h"
#include "params/older/uParamKinds.h"
#include "params/older/uParamStyle.h"
#include "params/older/qt/uClassifierParamControllers.h"
#include "params/older/qt/uEnumParamControllers.h"
#include "params/older/qt/uPanelViewArguments.h"
#include "params/older/uParamsConstraintProtocol.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uParamsObjectInspector.h"

namespace mv {

namespace {

// The parameter's style, when it has one, replaces the row's edit-button style.
void ApplyStyle(TParamsProperty& property, IParamBase& param) {
  if (ComPtr<IParamBaseStyle> style = param.GetStyle()) property.SetEditStyle(ParseEditStyle(style->GetEditStyle()));
}

// The name of a "name=value" item: the text before its first "=".
std::string NamePart(const std::string& item) { return item.substr(0, item.find('=')); }

void ReplacePickList(TParamsProperty& property, const std::vector<std::string>& items) {
  property.PickList().Clear();
  for (const std::string& item : items) property.PickList().Add(QString::fromStdString(item));
}

// The items as the pick list, the first one's name shown.
void FillPickList(TParamsProperty& property, const std::vector<std::string>& items) {
  ReplacePickList(property, items);
  // Only the name is shown: "All=0" puts "All" in the row. An empty list leaves the row's value
  // untouched.
  if (!items.empty()) property.SetValue(NamePart(items.front()));
}

// The layer parameter is recognised by its name, not by its value type, so that the integer,
// enumeration and restriction rows can leave it out.
bool IsLayerParam(IParamBase& param) { return param.GetName() == kLayerParamName; }

// A row that shows its parameter's value as plain text starts with the value the parameter
// already holds: a value given by the parameter's definition was set before the row existed, and
// nothing tells the row later, so the row would stand empty while the restriction uses the value.
void ShowHeldValue(TParamsProperty& property, IParamBase& param) {
  const Variant value = param.GetValue();
  if (!value.IsNullOrEmpty()) property.SetValue(value.AsString());
}

}  // namespace

void TAdditionParamController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "МодельПараметра"});
  ComPtr<IViewControl> view = InterfaceArgument<IViewControl>(params, "Представление", "представлением", ClassName());
  ComPtr<IParamBase> param = ParamBaseArgument(params, "МодельПараметра", ClassName());
  // Stays null when the controller does not show the parameter; "Результат" is written even then.
  ComPtr<IParamsPropertyItf> row;
  AddParam(*param, *view, row);
  params->Set_AsItf("Результат", ComPtr<IUnknown>(row));
}

// A class that does not override this adds no row and answers null.
void TAdditionParamController::AddParam(IParamBase&, IViewControl&, ComPtr<IParamsPropertyItf>&) {}

void TAdditionParamController::AddRow(IParamBase& param, IViewControl& view, int32_t position, const char* message,
                                      const std::function<void(TParamsProperty&)>& fill,
                                      ComPtr<IParamsPropertyItf>& row) {
  // Stands outside the try, so a view of the wrong kind raises its own invalid-cast error and not
  // `message`.
  TParamsObjectInspector& inspector = InspectorOf(view);
  try {
    TParamsProperty& property = inspector.AddRow();
    // A negative position leaves the row where the inspector put it.
    if (position >= 0) property.SetIndex(position);
    // Runs before the link and the registration, so the parameter and the row list first meet a
    // row that is already configured.
    fill(property);
    if (auto link = QueryAs<IParamPropertyLink>(&param)) link->SetProperty(&property);
    // A view that is no row list still gets its inspector row, but no row adapter, and `row` stays
    // null.
    if (auto list = QueryAs<IParamsInspectorItf>(&view)) list->AddParam(property, &param, row, &view);
  } catch (const std::exception&) {
    // Replaces any std::exception raised above, including one from `fill`; its own text is not
    // carried over.
    throw EIllegalArgumentException(ClassName(), message, "AddParam");
  }
}

void TAdditionMainParamController::AddParam(IParamBase& param, IViewControl& view, ComPtr<IParamsPropertyItf>& row) {
  // Asked before anything is created, so a refused parameter leaves the inspector untouched.
  if (!Shows(param)) return;
  AddRow(param, view, param.GetPosition(), FailureMessage(), [&](TParamsProperty& property) {
    property.SetTab(param.GetName());
    property.SetName(param.GetCaption());
    property.SetLevel(param.GetLevel());
    property.SetReadOnly(param.GetEditable());
    // Runs after the common settings, so a controller can override them, and before the index is
    // read back.
    Configure(property, param);
    // Written back because the inspector decides the final index, which can differ from the
    // position asked for, as with a negative one.
    param.SetPosition(property.Index());
  }, row);
}

bool TAdditionIntParamController::Shows(IParamBase& param) {
  const int32_t type = param.GetValueType();
  return (type == 1 || type == 9) && !IsLayerParam(param);
}

void TAdditionIntParamController::Configure(TParamsProperty& property, IParamBase& param) {
  property.SetValueType(ptInteger);
  ShowHeldValue(property, param);
}

bool TAdditionFloatParamController::Shows(IParamBase& param) {
  return param.GetValueType() == 2 || param.GetValueType() == 4;
}

void TAdditionFloatParamController::Configure(TParamsProperty& property, IParamBase& param) {
  property.SetValueType(ptFloat);
  ShowHeldValue(property, param);
}

bool TAdditionStringParamController::Shows(IParamBase& param) { return param.GetValueType() == 3; }

void TAdditionStringParamController::Configure(TParamsProperty& property, IParamBase& param) {
  property.SetValueType(ptString);
  ShowHeldValue(property, param);
}

bool TAdditionDateParamController::Shows(IParamBase& param) { return param.GetValueType() == 5; }

void TAdditionDateParamController::Configure(TParamsProperty& property, IParamBase& param) {
  property.SetEditMask(param.GetMask());
  property.SetValueType(ptDate);
  ApplyStyle(property, param);
}

bool TAdditionFlagParamController::Shows(IParamBase& param) { return param.GetValueType() == 7; }

void TAdditionFlagParamController::Configure(TParamsProperty& property, IParamBase& param) {
  property.SetValueType(ptInteger);
  // Unlike the number and text rows above, a flag row takes its enabled state from the parameter.
  property.SetEnabled(param.GetEnabled());
  ApplyStyle(property, param);
}

bool TAdditionFlagParamControllerEx::Shows(IParamBase& param) { return param.GetValueType() == 14; }

void TAdditionFlagParamControllerEx::Configure(TParamsProperty& property, IParamBase& param) {
  property.SetValueType(ptInteger);
  ApplyStyle(property, param);
  // Assigns the options outright, dropping any the new row had, whereas the row for type 13 adds
  // to them.
  property.SetOptions(poPickListNames);
  FillPickList(property, ReadCommaList(param.GetValueList()));
}

bool TAdditionPickListExParamController::Shows(IParamBase& param) { return param.GetValueType() == 13; }

void TAdditionPickListExParamController::Configure(TParamsProperty& property, IParamBase& param) {
  property.SetValueType(ptInteger);
  property.SetEnabled(param.GetEnabled());
  ApplyStyle(property, param);
  property.SetOptions(property.Options() | poPickListNames);
  FillPickList(property, ReadCommaList(param.GetValueList()));
}

bool TAdditionEnumParamController::Shows(IParamBase& param) {
  return param.GetValueType() == 8 && !IsLayerParam(param);
}

void TAdditionEnumParamController::Configure(TParamsProperty& property, IParamBase& param) {
  property.SetValueType(ptInteger);
  property.SetOptions(poPickListNames);
  // No entry is preselected. The flag rows are later found again through this pick list, so it
  // must hold the same entries that TBuildParamsForEnum uses.
  ReplacePickList(property, EnumEntries(param, ClassName(), "AddParam"));
}

bool TAdditionCLSParamController::Shows(IParamBase& param) {
  const int32_t type = param.GetValueType();
  return type == 0 || type == 6 || type == 22;
}

void TAdditionCLSParamController::Configure(TParamsProperty& property, IParamBase& param) {
  // Letters keep their "A" because false is passed: "00.A" gives "99.A".
  property.SetEditMask(RelaxedClsMask(param.GetMask(), false));
  ApplyStyle(property, param);
}

bool TAdditionLayerParamController::Shows(IParamBase& param) { return param.GetValueType() == kLayerValueType; }

void TAdditionLayerParamController::Configure(TParamsProperty& property, IParamBase&) {
  property.SetEditStyle(ebsPickList | ebsEllipsis);
  property.SetNameStyle(fsBold);
  property.SetOptions(poPickListNames);
  // The list starts with the clearing item alone. TAddLayersHistoryController inserts chosen
  // layers at index 1 and so relies on this item being at index 0.
  property.PickList().Add(QString::fromStdString(kLayersHistoryClearItem));
}

void TAdditionPickListParamController::AddParam(IParamBase& param, IViewControl& view,
                                                ComPtr<IParamsPropertyItf>& row) {
  // Types without restriction choices get no second row, and neither does the layer parameter.
  if (!HasConstraintRow(param.GetValueType()) || IsLayerParam(param)) return;
  AddRow(param, view, param.GetPosition(), "не могу добавить параметр", [&](TParamsProperty& property) {
    // The tab is derived from the parameter's name, while the parameter's own row uses the plain
    // name as its tab.
    property.SetTab(ConstraintRowName(param.GetName()));
    property.SetName("Тип ограничения");
    property.SetLevel(param.GetLevel() + 1);
    property.SetEditStyle(ebsPickList);
    property.SetOptions(property.Options() | poPickListNames);
    property.SetReadOnly(true);
    const std::vector<std::string> items = ConstraintTypePickList(param.GetValueType());
    FillPickList(property, items);
    // Takes the text after the first "=", so a code that is itself "=" survives: "Equal==" gives
    // "=". The parameter thus starts with the restriction the row shows. front() needs a non-empty
    // list, so ConstraintTypePickList must give at least one item for each type that
    // HasConstraintRow admits.
    param.SetConstraintType(items.front().substr(items.front().find('=') + 1));
  }, row);
}

}  // namespace mv
