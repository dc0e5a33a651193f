// Small controllers of parameter lines: a layer by alias into the pick list, the law projects of
// the amendment document, and the current-user line ticked and unticked.

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uSmallParamControllers.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Exercises single-line controllers by creating them under the common prefix and running them on a
// bare parameter, without a panel. Call builds the argument collection, and the tests then read
// the effect from the parameter or, for the alias case, also from the line passed beside it. The
// fixture's user "tester" matters for the current-user test.
constexpr const char* kParam = "Платформа.ПараметрыОграничений.Параметр.";

// The extra values are set after "Параметр", and results are read from the objects passed in,
// since the collection is dropped.
void Call(const char* controller, IParamDescription* param, std::initializer_list<std::pair<const char*, Variant>> values) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
  for (const auto& [name, value] : values) params->Set_Value(name, value);
  CreateObjectAs<IController>(std::string(kParam) + controller)->Execute(params.Get());
}

class SmallParamControllers : public PanelsTest {};

TEST_F(SmallParamControllers, ALayerByAliasJoinsThePickListAndShowsItsID) {
  auto param = MakeCom<TParamDescription>();
  auto line = MakeCom<TParamDescription>();  // stands for the line: a property "Значение"
  Call("УстановитьЗначениеПараметраСлойПоАлиасу", param.Get(),
       {{"Алиас", Variant("Тест.Справочник")}, {"Представление", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(line)))}});
  EXPECT_EQ(param->GetValueList(), R"("Тестовый справочник=190")");
  EXPECT_EQ(line->GetValue().AsInt32(), 190);
  // An unknown alias must throw and leave the pick list with its single earlier entry.
  EXPECT_ANY_THROW(Call("УстановитьЗначениеПараметраСлойПоАлиасу", param.Get(),
                        {{"Алиас", Variant("Нет.ТакогоСлоя")},
                         {"Представление", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(line)))}}));
  EXPECT_EQ(param->GetValueList(), R"("Тестовый справочник=190")");
}

TEST_F(SmallParamControllers, LawProjectsFollowTheEntryForNoneChosen) {
  auto param = MakeCom<TParamDescription>();
  Call("ИнициализироватьПараметрПоправкаДокумент", param.Get(), {});
  EXPECT_EQ(param->GetValueList(), R"("Не выбран=-1","О бюджете=7","О поправках=9")");
  // The preselected -1 is the number of the "Не выбран" entry, so the parameter starts with no
  // project chosen.
  EXPECT_EQ(param->GetValue().AsInt32(), -1);
  EXPECT_TRUE(param->GetExpandable());
}

TEST_F(SmallParamControllers, TheCurrentUserLineRestrictsWhenTickedAndIsFreedWhenUnticked) {
  const struct {
    const char* list;
    int32_t state;
    const char* value;
  } cases[] = {
      {R"("ivanov=1","TESTER=2")", 1, "1"},
      {R"("ivanov=1")", 1, "-1"},
      {R"("ivanov=1","tester=2")", 0, ""},
  };
  for (const auto& c : cases) {
    auto param = MakeCom<TParamDescription>();
    param->AddValueListItem(c.list);
    Call("ПользовательУстановитьСостояниеЧек", param.Get(), {{"Состояние", Variant(c.state)}});
    EXPECT_EQ(param->GetValue().AsString(), c.value) << c.list;
    // Ticked, the line is fixed and no longer a pick list; unticked, it is an editable list again
    // with an empty value.
    EXPECT_EQ(param->GetReadOnly(), c.state != 0);
    EXPECT_EQ(param->GetIsList(), c.state == 0);
    EXPECT_EQ(param->GetCheckState(), c.state);
  }
}

}  // namespace
