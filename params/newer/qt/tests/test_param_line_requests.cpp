// The inspector's requests that act on a parameter's line: a typed value kept out by a handler
// or taken, the expanded line's collapse hook run again, the drop-down list from an answer or the
// value list's captions, the edit button's value on the line, the layer choice that drops the
// children of a changed layer, and the first line's text put into its editor.

#include <gtest/gtest.h>

#include <QLineEdit>

#include "params/newer/qt/uParamLineRequests.h"
#include "params/newer/uParamDescription.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uListControls.h"
#include "ui/layer/adapters/uParamsInspectorExView.h"

using namespace mv;

namespace {

// Answers the event it is connected to with one value.
class TAnswer : public ComImplements<TBaseObject, IController> {
 public:
  TAnswer(const char* name, Variant value) : name_(name), value_(std::move(value)) {}
  // Writes its value and ignores what the event passed in, so a test decides the answer alone:
  // TAnswer("Результат", true) plays a handler that took the typed value itself.
  void Execute(IParamValues* params) override { params->Set_Value(name_, value_); }

 private:
  std::string name_;
  Variant value_;
};

class ParamLineRequests : public ::testing::Test {
 protected:
  ~ParamLineRequests() override { delete inspector_; }
  ComPtr<IParamValues> Call(IController& controller, IParamDescription* param,
                            std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    controller.Execute(params.Get());
    return params;
  }
  TParamsObjectInspectorEx* inspector_ = new TParamsObjectInspectorEx();
  // Members are initialised in declaration order, so inspector_ must stay above line_, whose
  // initialiser already calls AddRow() on it.
  TParamsProperty& line_ = inspector_->AddRow();
  Variant Line() { return Variant(line_.ObjectHandle()); }
};

TEST_F(ParamLineRequests, ATypedValueIsTakenUnlessAHandlerSetItAndAnExpandedLineIsRefreshed) {
  int collapses = 0;
  // Adds 1 for a ckToggle call and 0 for any other kind, so only the refresh of the line is
  // counted.
  line_.OnCollapse = [&](TParamsProperty&, int kind) { collapses += kind == ckToggle; };
  const struct {
    const char* what;
    // Empty means no handler is connected at all, which differs from a handler that answers false,
    // though both let the new text through.
    std::optional<bool> answer;
    bool collapsed;
    const char* value;
    int collapses;
  } cases[] = {{"nobody answers", std::nullopt, true, "новое", 0},
               {"handled", true, false, "старое", 1},
               {"not handled", false, false, "новое", 1}};
  // A handler that answers true leaves the parameter at "старое", yet the expanded line is still
  // refreshed once; the collapsed line of the first case gets no refresh.
  for (const auto& c : cases) {
    auto param = MakeCom<TParamDescription>();
    param->SetValue(Variant("старое"));
    if (c.answer) param->ConnectController("УстановитьЗначение", MakeCom<TAnswer>("Результат", Variant(*c.answer)));
    line_.SetCollapsed(c.collapsed);
    // Reset after SetCollapsed(), so that only what the controller triggers is counted.
    collapses = 0;
    Call(*MakeCom<TSetValueParamController>(), param.Get(), {{"Текст", Variant("новое")}, {"Объект", Line()}});
    EXPECT_EQ(param->GetValue().AsString(), c.value) << c.what;
    EXPECT_EQ(collapses, c.collapses) << c.what;
  }
}

TEST_F(ParamLineRequests, TheDropDownListComesFromAnAnswerOrTheValueListsCaptions) {
  TStringList list;
  // An entry already in the list shows that the controller replaces the contents rather than
  // adding to them.
  list.Add("старое");
  auto param = MakeCom<TParamDescription>();
  // The quotes keep the comma inside the second item, so it stays one entry; the list shows the
  // part before "=", here "Да" and "Нет, никогда".
  param->AddValueListItem(R"("Да=1","Нет, никогда=0")");
  Call(*MakeCom<TDropDownListParamController>(), param.Get(), {{"Список", Variant(list.ObjectHandle())}});
  EXPECT_EQ(list.Texts(), (QStringList{"Да", "Нет, никогда"}));
  // Once a handler is connected, its comma-separated answer wins over the value list, which is
  // still set on the parameter.
  param->ConnectController("РаскрытьСписок", MakeCom<TAnswer>("СписокЗначений", Variant("a,b,c")));
  Call(*MakeCom<TDropDownListParamController>(), param.Get(), {{"Список", Variant(list.ObjectHandle())}});
  EXPECT_EQ(list.Texts(), (QStringList{"a", "b", "c"}));
}

TEST_F(ParamLineRequests, TheEditButtonsAnswerBecomesTheLinesValue) {
  auto param = MakeCom<TParamDescription>();
  line_.SetValue("прежнее");
  Call(*MakeCom<TEditButtonClickParamController>(), param.Get(), {{"Объект", Line()}});
  EXPECT_EQ(line_.Value(), "прежнее");
  param->ConnectController("ВызватьСправочник", MakeCom<TAnswer>("Значение", Variant("01.02")));
  Call(*MakeCom<TEditButtonClickParamController>(), param.Get(), {{"Объект", Line()}});
  EXPECT_EQ(line_.Value(), "01.02");
}

TEST_F(ParamLineRequests, ChoosingAnotherLayerDropsTheChildrenAndAnEmptyOneCollapsesTheLine) {
  auto param = MakeCom<TParamDescription>();
  param->AddValueListItem(R"("Расходы=5","Доходы=6")");
  param->SetValue(Variant("5"));
  param->AttachChild(MakeCom<TParamDescription>().Get());
  auto choose = MakeCom<TSetValueParamLayerPickListController>();
  // The text is a caption that the value list turns into a value: "Расходы" gives 5, which the
  // parameter already has, so its child stays.
  Call(*choose, param.Get(), {{"Текст", Variant("Расходы")}, {"Объект", Line()}});
  EXPECT_EQ(param->GetChildren()->Size(), 1);
  // "Доходы" gives 6, a different layer, so the value changes and the child attached under layer 5
  // is dropped.
  Call(*choose, param.Get(), {{"Текст", Variant("Доходы")}, {"Объект", Line()}});
  EXPECT_EQ(param->GetValue().AsString(), "6");
  EXPECT_EQ(param->GetChildren()->Size(), 0);
  // Expanded first, otherwise the check below would pass on a line that was collapsed all along.
  line_.SetCollapsed(false);
  Call(*choose, param.Get(), {{"Текст", Variant("")}, {"Объект", Line()}});
  EXPECT_TRUE(line_.Collapsed());
}

TEST_F(ParamLineRequests, TheFirstLinesTextGoesIntoItsOpenEditor) {
  auto view = MakeCom<TParamsObjectInspectorExView>(inspector_, false);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Представление", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(view))));
  line_.SetValue("2026");
  MakeCom<TGetValuePropController>()->Execute(params.Get());  // no editor open: nothing to do
  inspector_->Widget()->show();
  inspector_->Tree()->setCurrentItem(line_.Item(), 1);
  inspector_->Tree()->editItem(line_.Item(), 1);
  ASSERT_TRUE(line_.Editor());
  auto* editor = line_.Editor()->findChild<QLineEdit*>();
  ASSERT_TRUE(editor);
  // Emptied, so that the "2026" read below can come only from the controller.
  editor->setText("");
  MakeCom<TGetValuePropController>()->Execute(params.Get());
  EXPECT_EQ(editor->text(), "2026");
}

}  // namespace
