// The controllers that run simple operations on a layer of layer_controllers_fixture.sql: the
// save question through the project's dialog service, sorting, the control picture, emptiness,
// opening, a text editor's field and a grid's action.

#include <gtest/gtest.h>

#include "platform/tarvel5/uVariables.h"
#include "platform/controls/uEditControls.h"
#include "ui/layer/registration/tests/uLayerControllersTestSupport.h"

using namespace mv;
using namespace mv::testing;

namespace {

using LayerDataControllers = LayerControllersTest;

TEST_F(LayerDataControllers, TheSaveQuestionCommitsOnYesAndAnswersCancelOnlyForCancel) {
  // Leaves a posted but uncommitted change on document 2, which GetUpdatesPending reports until
  // something commits it.
  auto edit = [&] {
    GoTo(2);
    layer->GetData()->Edit();
    layer->GetData()->FieldByName("Сумма").SetValue(Variant(21.0));
    layer->GetData()->Post();
  };
  // Hands the controller the caller's own statement of whether there are changes, and returns the
  // parameters with its answer written into them.
  auto ask = [&](bool changes) {
    return Run("Платформа.Слои.ЗапросНаСохранениеИзменений",
               Params({{"Слой", Variant(layer)}, {"ЕстьИзменения", Variant(changes)}}));
  };
  // Checks that the answer is absent, which is not the same as an answer of false. No dialog reply
  // has been prepared at this point either.
  EXPECT_FALSE(ask(false)->HasValue("Отмена")) << "no changes: no question, nothing written";
  const struct {
    TDialogButton answer;
    // Cancel and No both leave the change pending and differ in "Отмена" alone. Yes comes last
    // because it is the answer that clears the pending updates.
    bool cancel, pending;
  } cases[] = {{dbCancel, true, true}, {dbNo, false, true}, {dbYes, false, false}};
  for (const auto& c : cases) {
    edit();
    // The reply has to be prepared before the controller runs, since the question is put during
    // that call.
    Dialogs().Expect(c.answer, "", "Сохранить изменения?");
    auto answer = ask(true);
    EXPECT_EQ(answer->Get_Value("Отмена").AsBool(), c.cancel) << c.answer;
    EXPECT_EQ(layer->GetUpdatesPending(), c.pending) << c.answer;
  }
}

TEST_F(LayerDataControllers, SortingSetsTheIndexOfTheLayersData) {
  // The leading minus asks for descending order. The same parameters come back from Run, so the
  // check below sees whether the controller altered "Индекс".
  auto params = Run("Платформа.Слои.СортироватьДанные", Params({{"Слой", Variant(layer)}, {"Индекс", Variant("-Сумма")}}));
  EXPECT_EQ(params->Get_AsString("Индекс"), "-Сумма") << "only the document state is rewritten";
  // Moves to the top of the new order; the current record need not be the first one after sorting.
  layer->GetData()->First();
  EXPECT_EQ(layer->GetData()->FieldByName("ID").Value().AsInt64(), 1) << "the largest amount first";
}

TEST_F(LayerDataControllers, EmptinessOpeningAndTheDetailsCount) {
  // Reads both flags, so that a controller which sets one and forgets its opposite fails the
  // comparison.
  auto empty = [&](ComPtr<ILayer> of) {
    auto params = Run("Платформа.Слои.ПроверитьСлойНаПустоту", Params({{"Слой", Variant(of)}}));
    return std::make_pair(params->Get_Value("СлойПустой").AsBool(), params->Get_Value("СлойНеПустой").AsBool());
  };
  // The layer is created but not opened. It counts as empty although its data holds four records
  // once opened, so emptiness here is about loaded data.
  ComPtr<ILayer> closed = Manager().CreateLayer(Variant("Тест.Документы"));
  EXPECT_EQ(empty(closed), std::make_pair(true, false));
  Run("Платформа.Слои.ОткрытьДанныеЕслиНеОткрыты", Params({{"Слой", Variant(closed)}}));
  EXPECT_EQ(empty(closed), std::make_pair(false, true));
  EXPECT_EQ(closed->GetData()->RecordCount(), 4);
  // Asked of the fixture's open layer, not of the one created above.
  EXPECT_EQ(Run("Платформа.Слои.ПолучитьКоличествоДетализаций", Params({{"Слой", Variant(layer)}}))->Get_AsInteger("Результат"),
            3)
      << "hidden details count too";
}

TEST_F(LayerDataControllers, OpeningTakesTheGivenContextAndANavigatorFollowsTheData) {
  auto context = MakeCom<TVariables>();
  // A marker value that can reach the opened layer's context by way of "Параметры" alone.
  context->Set("Тест.Метка", Variant("да"));
  ComPtr<ILayer> opened = Manager().CreateLayer(Variant("Тест.Документы"));
  // The object is wrapped as IVariables first, so the Variant carries that interface and not the
  // implementing class.
  Run("Платформа.Слои.ОткрытьДанные", Params({{"Слой", Variant(opened)}, {"Параметры", Variant(ComPtr<IVariables>(context.Get()))}}));
  EXPECT_TRUE(opened->GetData()->Active());
  EXPECT_EQ(opened->GetContextParams()->Get("Тест.Метка").AsString(), "да");

  auto navigator = CreateObjectAs<IView>("Платформа.Представления.НавигаторДанных");
  Run("Платформа.Представления.Навигатор.ПривязкаДанныхКСлою",
      Params({{"Навигатор", Variant(navigator)}, {"Слой", Variant(opened)}}));
  // The navigator's "Dataset" property holds an object handle as a number, so it is compared with
  // the handle of the layer's data.
  EXPECT_EQ(navigator.As<IObjectPropsAccessor>()->GetPropValue("Dataset").AsInt64(), opened->GetData()->ObjectHandle());
  // The test created this view itself and so finalizes it itself.
  navigator->Finalize();
}

TEST_F(LayerDataControllers, AGridsActionZeroCommitsAndOthersDoNothing) {
  // Posting without committing gives the actions below something to commit.
  GoTo(1);
  layer->GetData()->Edit();
  layer->GetData()->FieldByName("Номер").SetAsString("Д-1а");
  layer->GetData()->Post();
  auto act = [&](int action) {
    return Run("Платформа.Слои.Грид.ОбработкаДействияГрида", Params({{"Слой", Variant(layer)}, {"Действие", Variant(action)}}));
  };
  // Action 1 has to be tried first: after action 0 has committed, nothing would be pending to show
  // that action 1 left the changes alone.
  EXPECT_FALSE(act(1)->HasValue("Обработано"));
  EXPECT_TRUE(layer->GetUpdatesPending());
  EXPECT_TRUE(act(0)->Get_Value("Обработано").AsBool());
  EXPECT_FALSE(layer->GetUpdatesPending());
}

TEST_F(LayerDataControllers, TheControlPictureOfARecordAndATextEditorOverAField) {
  // "ControlResult" is no field of the documents: nothing is written.
  auto image = Run("Платформа.Слои.Грид.ПолучениеИндексаКартинкиКонтроля", Params({{"Слой", Variant(layer)}}));
  EXPECT_FALSE(image->HasValue("Индекс"));
  EXPECT_FALSE(image->HasValue("Хинт"));

  auto memo = CreateObjectAs<IView>("Платформа.Представления.РедакторТекста");
  // The editor shows the field of the current record, so the position is set before the controller
  // runs.
  GoTo(2);
  Run("Платформа.Представления.РедакторТекста.ВывестиЗначениеПоля",
      Params({{"Слой", Variant(layer)}, {"РедакторТекста", Variant(memo)}, {"ИмяПоля", Variant("Номер")}}));
  EXPECT_EQ(dynamic_cast<TMemo*>(memo.As<IViewControl>()->GetControl())->Text().toStdString(), "Д 2");
  // Imitates a key press in the editor: the controller gets the edited text together with the key
  // code and decides by the code whether to write the field.
  auto type = [&](int key) {
    Run("Платформа.Представления.РедакторТекста.ИзменитьЗначениеВПоле",
        Params({{"Слой", Variant(layer)}, {"Текст", Variant("Д 2б")}, {"ИмяПоля", Variant("Номер")},
                {"КодКлавиши", Variant(key)}}));
  };
  // Another key goes first, while the field still has its old value; after Enter the new text
  // would already be there and this check would prove nothing.
  type(65);
  EXPECT_FALSE(layer->GetUpdatesPending()) << "only Enter writes";
  type(13);
  EXPECT_EQ(layer->GetData()->FieldByName("Номер").AsString(), "Д 2б");
  memo->Finalize();
}

}  // namespace
