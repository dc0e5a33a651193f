/*
 * Expands an enumeration parameter into flag rows, reads the ticked flags back as a comma text and
 * removes the rows again. Building clones the parameter once per enumeration entry, stores the
 * clone among the parameter's children and fires an event on the view so that a row can be made
 * for it. Reading and deleting do not ask the enumeration store; they rebuild the flag names from
 * the row's pick list. The three steps therefore depend on the same naming (parameter name, a dot,
 * entry name) and on a pick list that holds the same entries.
 */
#include "params/older/qt/uEnumParamControllers.h"

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uEnumStore.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/older/qt/uPanelViewArguments.h"
#include "params/older/uParamBase.h"
#include "params/older/uParamsConstraintProtocol.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/controls/uListControls.h"

namespace mv {

namespace {

constexpr const char* kBuildMethod = "TBuildParamsForEnum.Perform";

// The style of the flag rows: that of a parameter made over the templates' last flag definition.
ComPtr<IParamBaseStyle> FlagTemplateStyle(const std::string& className) {
  ComPtr<IParamsConstraint> templates = ParamTemplatesModel(className, kBuildMethod);
  ComPtr<IList> definitions = templates->GetParamDefs();
  ComPtr<IParamBaseDef> flag;
  for (int32_t i = 0; definitions && i < definitions->Size(); ++i)
    if (auto definition = QueryAs<IParamBaseDef>(definitions->Get(i)); definition && definition->GetValueType() == 7)
      flag = definition;
  if (!flag)
    throw EIllegalArgumentException(
        className, std::string("Нет шаблона параметра флаг (тип значения 7) в сборке ") + kParamTemplatesAssembly,
        kBuildMethod);
  // A parameter over the template, outside the shared model's list, made only for its style.
  ComPtr<TParamBase> made = TParamBase::Create(flag.Get(), templates.Get());
  // Taken before Finalize ends the temporary parameter; the returned pointer holds the style for
  // the caller.
  ComPtr<IParamBaseStyle> style = made->GetStyle();
  made->Finalize();
  return style;
}

// The row list of the view of `row`.
ComPtr<IParamsInspectorItf> RowListOf(IParamsPropertyItf& row, const std::string& className) {
  auto list = QueryAs<IParamsInspectorItf>(row.GetView().Get());
  if (!list) throw EIllegalArgumentException(className, "Не могу получить интерфейс IParamsPropertyListItf", className);
  return list;
}

// The flag row of each "name=value" entry of the row's pick list: its name and the entry's value.
template <class Visit>
void ForEachEntry(IParamsPropertyItf& row, const std::string& paramName, Visit visit) {
  for (const QString& text : row.GetPickList().Texts()) {
    const std::string entry = text.toStdString();
    // For parameter "P" the entry "Red=2" gives the flag name "P.Red" and the value "2".
    visit(paramName + "." + ExtractPairName(entry), ExtractPairValue(entry, false));
  }
}

}  // namespace

std::vector<std::string> EnumEntries(IParamBase& param, const std::string& className, const std::string& method) {
  // The value list holds an enumeration ID here, not items, and it is converted before the layers
  // manager is asked for.
  const int32_t id = Variant(param.GetValueList()).AsInt32();
  return ReadCommaList(PanelLayersManager(className, method)->GetEnumStore().GetValuesCommaText(Variant(id), false));
}

void TBuildParamsForEnum::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"МодельПараметра", "Представление"});
  ComPtr<IParamBase> param = ParamBaseArgument(params, "МодельПараметра", ClassName());
  ComPtr<IViewControl> view = InterfaceArgument<IViewControl>(params, "Представление", "представлением", ClassName());
  ComPtr<IParamBaseStyle> style = FlagTemplateStyle(ClassName());
  // Read in full before the loop, so a bad ID, a missing manager or a missing template fails
  // before any clone exists.
  const std::vector<std::string> entries = EnumEntries(*param, ClassName(), kBuildMethod);
  for (size_t k = 0; k < entries.size(); ++k) {
    // Checked inside the loop, so an enumeration without entries succeeds even on a view that has
    // no connection points.
    auto points = QueryAs<IConnectionPoints>(view);
    if (!points) throw EIllegalArgumentException(ClassName(), "Не могу получить интерфейс IConnectionPoints", kBuildMethod);
    const std::string caption = ExtractPairName(entries[k]);
    // Each clone is taken anew from the parameter, whose position the previous pass has moved on.
    auto child = QueryAs<IParamBase>(param->Clone());
    child->SetName(param->GetName() + "." + caption);
    child->SetCaption(caption);
    child->SetValueType(7);
    child->SetLevel(child->GetLevel() + 1);
    // With k = 0 and a clone position of 5 the flag is placed at 6.
    child->SetPosition(static_cast<int32_t>(k) + child->GetPosition() + 1);
    child->SetStyle(style.Get());
    // Kept by the parameter, which finalizes its children when it ends; never in the model.
    if (auto replaced = QueryAs<IObject>(param->GetChildParams()->Get(child->GetName()))) replaced->Finalize();
    // Stored before the event, so the parameter already holds the clone when a handler makes its
    // row.
    param->GetChildParams()->Put(child->GetName(), ComPtr<IUnknown>(QueryAs<IUnknown>(child)));
    auto event = MakeCom<TParamValues>();
    event->Set_AsItf("МодельПараметра", ComPtr<IUnknown>(QueryAs<IUnknown>(child)));
    points->FireEvent("ДобавлениеПараметраФлаг", event.Get());
    // Read back after the event, since making the row can set the clone's position to the row's
    // real index; the next pass then counts from there.
    param->SetPosition(child->GetPosition());
  }
}

void TGetResultEnumFromView::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Представление", "Результат"});
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Представление", ClassName());
  ComPtr<IParamsInspectorItf> rows = RowListOf(*row, ClassName());
  std::vector<std::string> ticked;
  ForEachEntry(*row, row->GetName(), [&](const std::string& flagName, const std::string& value) {
    // A flag whose row is gone counts as not ticked.
    if (auto flag = rows->FindParam(flagName); flag && flag->GetChecked()) ticked.push_back(value);
  });
  // With "Red=2" and "Blue=5" ticked the result is "2,5".
  params->Set_AsString("Результат", CommaText(ticked));
}

void TDeleteEnumParamsController::Execute(IParamValues* params) {
  CheckRequiredParams(ClassName(), params, {"Параметр"});
  ComPtr<IParamsPropertyItf> row = RowArgument(params, "Параметр", ClassName());
  ComPtr<IParamsInspectorItf> rows = RowListOf(*row, ClassName());
  ComPtr<IParamBase> param = row->GetParameter();
  // A row without a parameter is left alone too.
  if (!param || param->GetValueType() != 8) return;
  ComPtr<IStringKeyMap> clones = param->GetChildParams();
  ForEachEntry(*row, param->GetName(), [&](const std::string& flagName, const std::string&) {
    // The row goes before its clone is finalized, so no row is left showing an ended parameter.
    rows->DeleteParam(flagName);
    if (!clones) return;
    if (auto clone = QueryAs<IObject>(clones->Get(flagName))) {
      // Taken out of the children first, while the local pointer keeps it alive for Finalize; the
      // parameter then no longer has it to finalize a second time.
      clones->Remove(flagName);
      clone->Finalize();
    }
  });
}

}  // namespace mv
