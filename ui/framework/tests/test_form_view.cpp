// The view of a form, offscreen: views laid into it, its properties and positions, the content
// mark, and its events bound as the form's handlers.

#include <gtest/gtest.h>

#include <QTest>

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "ui/framework/uFormView.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Drives a real form through its view: layout, properties by name, position, content and events. A
// test acts on one side and checks the other, for example setting "Ширина" through the view and
// reading Width() from the form. `form` has to be declared before `view`, whose initializer uses
// it, and the destructor calls Finalize while the view is still referenced.
struct FormView : ::testing::Test {
  TForm* form = new TForm();
  ComPtr<TFormView> view = MakeCom<TFormView>(form, true);
  IObjectPropsAccessor& Props() { return *view.As<IObjectPropsAccessor>(); }
  ~FormView() override { view->Finalize(); }
};

TEST_F(FormView, AViewAddedWithAnEmptyConstraintFillsTheForm) {
  auto content = MakeCom<TControlView>(new TPanel(), true);
  view->AddView("Содержимое", content);
  view->AddLayoutControl(content.Get());
  // The empty constraint is what gives the content the whole form, so a form of 400 by 300 leaves
  // it the rectangle (0, 0, 400, 300).
  view->Get_LayoutManager()->AddLayoutControl(content.Get(), "");
  form->SetBounds(0, 0, 400, 300);
  view->DoLayout();
  EXPECT_EQ(content->GetControl()->BoundsRect(), QRect(0, 0, 400, 300));
  EXPECT_EQ(content->GetControl()->Parent(), form);
}

TEST_F(FormView, PropertiesReachTheForm) {
  Props().SetPropValue("Заголовок", Variant("Бюджет"));
  Props().SetPropValue("Ширина", Variant(int32_t{320}));
  Props().SetPropValue("Высота", Variant(int32_t{200}));
  EXPECT_EQ(form->Caption().toStdString(), "Бюджет");
  EXPECT_EQ(Props().GetPropValue("Заголовок").AsString(), "Бюджет");
  EXPECT_EQ(form->Width(), 320);
  EXPECT_EQ(form->Height(), 200);
  // The other direction: the result is set on the form and read through the view's property.
  form->SetModalResult(mrOk);
  EXPECT_EQ(Props().GetPropValue("МодальныйРезультат").AsInt32(), mrOk);
}

TEST_F(FormView, PositionNamesSetThePositionAndOtherTextsChangeNothing) {
  // The cases share one form and depend on their order. The fourth expects poDefaultSizeOnly only
  // because the third has just set it, and the fifth shows that a valid name still works after an
  // unknown one.
  const std::pair<const char*, TPosition> cases[] = {
      {"ЦентрЭкрана", TPosition::poScreenCenter},
      {"Разработка", TPosition::poDesigned},
      {"ПоУмолчаниюТолькоРазмер", TPosition::poDefaultSizeOnly},
      {"ПоЦентру", TPosition::poDefaultSizeOnly},  // not a position: the last one stays
      {"ПоЦентруФормыВладельца", TPosition::poOwnerFormCenter},
  };
  for (const auto& [name, position] : cases) {
    Props().SetPropValue("ПозицияНаЭкране", Variant(name));
    EXPECT_EQ(form->Position(), position) << name;
  }
}

TEST_F(FormView, TheOwnerCentreIsWhereTheFormAppears) {
  auto* owner = new TForm();
  owner->SetBounds(100, 100, 600, 400);
  owner->Show();
  auto* child = new TForm(owner);
  auto childView = MakeCom<TFormView>(child, true);
  // The owner, 600 by 400 at (100, 100), has its middle near (400, 300), so the child must move
  // from (0, 0) to about (300, 250) when shown.
  child->SetBounds(0, 0, 200, 100);
  childView.As<IObjectPropsAccessor>()->SetPropValue("ПозицияНаЭкране", Variant("ПоЦентруФормыВладельца"));
  child->Show();
  // frameGeometry includes the window frame, and manhattanLength adds the horizontal and vertical
  // distances, so the limit of 4 covers both together.
  const QPoint offset = child->Widget()->frameGeometry().center() - owner->Widget()->frameGeometry().center();
  EXPECT_LE(offset.manhattanLength(), 4) << "centred on its owner, give or take the window frame";
  childView->Finalize();
  delete owner->Widget();
}

TEST_F(FormView, ContentReadsZeroUntilSetAndThenItsHandle) {
  (new TPanel())->SetParent(form);  // another child, not the content
  EXPECT_EQ(Props().GetPropValue("Представление").AsInt64(), 0);
  auto* label = new TLabel();
  Props().SetPropValue("Представление", Variant("не число"));
  EXPECT_FALSE(label->Parent()) << "a value that is not an integer is ignored";
  // The content is passed as the control's integer handle. Setting it makes the label a child of
  // the form and tags it, which tells it apart from other children such as the panel above.
  Props().SetPropValue("Представление", Variant(int32_t{label->ObjectHandle()}));
  EXPECT_EQ(label->Parent(), form);
  EXPECT_EQ(label->Tag(), kFormContentTag);
  EXPECT_EQ(Props().GetPropValue("Представление").AsInt64(), label->ObjectHandle());
}

TEST_F(FormView, ASecondClickDelegateReplacesTheFirst) {
  // `i` is captured by value so that each listener records its own number. Listeners that added up
  // would give {1, 2}; only the second delegate's 2 is expected.
  std::vector<int> calls;
  for (int i = 1; i <= 2; ++i)
    view->CreateDelegateForEvent("Клик")->AddListener(MakeController([&calls, i](IParamValues*) { calls.push_back(i); }), 0);
  form->SetBounds(0, 0, 200, 100);
  form->Show();
  QTest::mouseClick(form->Widget(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(calls, std::vector<int>{2});
}

TEST_F(FormView, CloseHandlersMayKeepTheFormOpen) {
  // Captured by reference, so changing it later changes what the handler already bound answers.
  bool allowed = false;
  view->CreateDelegateForEvent("ЗапросНаЗакрытие")
      ->AddListener(MakeController([&](IParamValues* params) { params->Set_AsBoolean("МожноЗакрыть", allowed); }), 0);
  int closes = 0;
  view->CreateDelegateForEvent("ЗакрытиеФормы")->AddListener(MakeController([&](IParamValues*) { ++closes; }), 0);
  form->Show();
  // close() returns false when the widget refuses the close event, which here comes from
  // "МожноЗакрыть" being false.
  EXPECT_FALSE(form->Widget()->close());
  EXPECT_EQ(closes, 0) << "a refused query ends the closing";
  allowed = true;
  EXPECT_TRUE(form->Widget()->close());
  EXPECT_EQ(closes, 1);
}

}  // namespace
