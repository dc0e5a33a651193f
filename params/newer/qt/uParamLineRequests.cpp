/*
 * Carries out what the user does in a line: typing a value, opening the list, pressing the edit
 * button, choosing from the pick list. Three of the requests first fire an event on the parameter
 * and let the answered values decide what is written; the pick-list choice compares the
 * parameter's value before and after its base class has run.
 */
#include "params/newer/qt/uParamLineRequests.h"

#include <QLineEdit>

#include "engine/fields/uCommonUtils.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamRequestControllers.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uListControls.h"

namespace mv {

void TSetValueParamController::Perform(IParamDescription& param, IParamValues& call) {
  const std::string text = call.Get_AsString("Текст");
  auto answered = FireParamEvent(param, "УстановитьЗначение", {{"Текст", Variant(text)}, {"Объект", call.Get_Value("Объект")}});
  // The value is stored before the collapse hook below runs, so controllers started by the hook
  // read the new value.
  if (!answered->HasValue("Результат") || !answered->Get_Value("Результат").AsBool()) param.SetValue(Variant(text));
  TParamsProperty& line = HandleArgument<TParamsProperty>(&call, "Объект", ClassName());
  if (!line.Collapsed() && line.OnCollapse) line.OnCollapse(line, ckToggle);
}

void TDropDownListParamController::Perform(IParamDescription& param, IParamValues& call) {
  TStrings& list = HandleArgument<TStrings>(&call, "Список", ClassName());
  list.Clear();
  auto answered = FireParamEvent(param, "РаскрытьСписок");
  // An answered list wins by being present, whatever it holds, and its items are shown whole; the
  // parameter's own list is cut to the captions, "а=1" giving "а".
  if (answered->HasValue("СписокЗначений")) {
    for (const std::string& item : ReadCommaList(answered->Get_AsString("СписокЗначений")))
      list.Add(QString::fromStdString(item));
    return;
  }
  for (const std::string& item : ReadCommaList(param.GetValueList()))
    list.Add(QString::fromStdString(ExtractPairName(item)));
}

void TEditButtonClickParamController::Perform(IParamDescription& param, IParamValues& call) {
  auto answered = FireParamEvent(param, "ВызватьСправочник", {{"Объект", call.Get_Value("Объект")}});
  if (answered->HasValue("Значение"))
    HandleArgument<TParamsProperty>(&call, "Объект", ClassName()).SetValue(answered->Get_AsString("Значение"));
}

void TSetValueParamLayerPickListController::Perform(IParamDescription& param, IParamValues& call) {
  // Taken before the base class runs, since that call is what may change the value.
  const Variant before = param.GetValue();
  TSetValueParamPickListController::Perform(param, call);
  const Variant after = param.GetValue();
  if (!(before == after)) param.ClearChildren();
  // A null value and an empty string both count as emptied, even when the value was so before.
  const bool empty = after.IsNullOrEmpty() || after.AsString().empty();
  if (empty && call.HasValue("Объект")) HandleArgument<TParamsProperty>(&call, "Объект", ClassName()).SetCollapsed(true);
}

void TGetValuePropController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление"});
  auto view = QueryAs<IViewControl>(params->Get_Value("Представление").IfUnknown());
  auto* inspector = view ? dynamic_cast<TParamsObjectInspectorEx*>(view->GetControl()) : nullptr;
  // Row(0) below needs at least one line.
  if (!inspector || inspector->RowCount() == 0) return;
  TParamsProperty& first = inspector->Row(0);
  QWidget* editor = first.Editor();
  // The text editor is the editor itself or the line edit inside its box (with the edit button).
  auto* text = editor ? qobject_cast<QLineEdit*>(editor) : nullptr;
  if (editor && !text) text = editor->findChild<QLineEdit*>();
  if (text) text->setText(QString::fromStdString(first.Value()));
}

}  // namespace mv
