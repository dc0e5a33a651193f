// The controllers behind the document errors screen: when the screen is shown and what its
// answer becomes, and the picture of each error by its level.

#include "workflow/states/tests/uDocumentGridTestSupport.h"

#include "workflow/states/uDocContext.h"
#include "workflow/states/uStateErrorsControllers.h"

using namespace mv;
using namespace mv::testing;

namespace {

class StateErrors : public DocumentGridTest {
 protected:
  // Runs the check over contexts holding errors of these levels (-1: a context without errors);
  // the screen answers `screenAnswer` (Null: nothing). Answers "Результат" or Null, and counts
  // the screens shown.
  Variant Check(std::vector<int32_t> levels, Variant screenAnswer) {
    RegisterHandler(kShowErrorsInterfaceController, [&](IParamValues* p) {
      ++shown_;
      EXPECT_EQ(p->Get_AsString("ИмяФормы"), "Ошибки");
      if (!screenAnswer.IsNull()) p->Set_Value("Результат", screenAnswer);
    });
    auto contexts = MakeCom<TArrayList>();
    for (int32_t level : levels) {
      auto context = MakeCom<TStdDocContext>(Doc(11, "Заявки"));
      if (level >= 0) context->AddError("ошибка", false, level);
      contexts->Add(context);
    }
    auto params = Params({{"ИмяИнтерфейса", Variant("Интерфейс")},
                          {"Документы", Variant(ComPtr<IList>(contexts))},
                          {"ИмяФормы", Variant("Ошибки")}});
    CreateController("Платформа.Состояния.Ошибки.НеобходимоСоздатьИПоказатьИнтерфейсОшибок")->Execute(params.Get());
    return params->HasValue("Результат") ? params->Get_Value("Результат") : Variant::Null();
  }
  int shown_ = 0;
};

TEST_F(StateErrors, TheScreenIsShownForAnyErrorAndItsAnswerTwoMeansFalse) {
  EXPECT_TRUE(Check({-1, -1}, Variant(int32_t{1})).IsNull());
  EXPECT_EQ(shown_, 0) << "no errors: no screen";
  EXPECT_TRUE(Check({-1, 2}, Variant(int32_t{1})).AsBool()) << "a warning alone counts";
  EXPECT_FALSE(Check({1}, Variant(int32_t{2})).AsBool());
  EXPECT_TRUE(Check({0}, Variant::Null()).IsNull()) << "a screen that answers nothing";
  EXPECT_EQ(shown_, 3);
}

TEST_F(StateErrors, EachLevelHasItsPictureAndHint) {
  ComPtr<ILayer> errors = Open("Тест.Ошибки");
  auto answer = [&](int id) {
    errors->GetData()->Locate("ID", Variant(int32_t{id}));
    auto params = Params({{"Слой", Variant(errors)}, {"БоковыеКартинки", Variant(errors)}});
    CreateController("Платформа.Состояния.Ошибки.ПолучитьИндексКартинки")->Execute(params.Get());
    if (!params->HasValue("Индекс")) return std::string("нет");
    return std::to_string(params->Get_Value("Индекс").AsInt32()) + " " + params->Get_AsString("Хинт");
  };
  EXPECT_EQ(answer(541), "1 Системная ошибка");
  EXPECT_EQ(answer(542), "1 Ошибка");
  EXPECT_EQ(answer(543), "0 Предупреждение");
  EXPECT_EQ(answer(544), "нет");
  errors->OpenEmpty();
  EXPECT_EQ(answer(0), "нет") << "an empty layer";
}

}  // namespace
