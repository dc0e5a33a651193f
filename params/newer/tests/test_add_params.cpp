// Adding parameters to a newer panel by kind: the settings a new parameter gets, a name taken
// twice, parents and sub-parameters, a kind without a definition; creating and initialising by
// description; the states pick list of a workflow scheme.

#include "engine/components/tests/uControllerTestUtils.h"
#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uAddParamControllers.h"
#include "params/newer/uPickListControllers.h"
#include "workflow/states/tests/uFakeScheme.h"

using namespace mv;
using namespace mv::testing;

namespace {

constexpr const char* kInteger = "Платформа.ПараметрыОграничений.Параметр.Целое";
constexpr const char* kFlag = "Платформа.ПараметрыОграничений.Параметр.Флаг";
constexpr const char* kDropDown = "Платформа.ПараметрыОграничений.Параметр.ВыпадающийСписок";

Variant Itf(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }

// Gives every test an empty panel and adds parameters through the controller registered by name,
// so the registration is exercised together with the code behind it.
class AddParams : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    panel_ = Panel("Тест.ПустаяПанель");
  }
  // Runs "…Параметр.ДобавитьПараметр" on the test panel with "Имя", "Подпись" and the values.
  ComPtr<IParamValues> Add(const char* kind, const char* name,
                           std::initializer_list<std::pair<const char*, Variant>> values = {}) {
    // The extra values go in first, so the entries set below win over an extra value of the same
    // name.
    ComPtr<IParamValues> call = Params(values);
    call->Set_AsString("ТипПараметра", kind);
    call->Set_AsString("Имя", name);
    call->Set_AsString("Подпись", std::string("Подпись ") + name);
    call->Set_Value("КоллекцияПараметров", Itf(panel_.Get()));
    CreateController(kAddParamControllerName)->Execute(call.Get());
    return call;
  }
  // Null both for a name the panel does not have and for one that holds a plain value, which is
  // why the tests use it to show that no parameter was made.
  ComPtr<IParamDescription> Held(const std::string& name) {
    return QueryAs<IParamDescription>(panel_->GetPropValue(name).IfUnknown());
  }
  // Expects a child list to exist and each entry in it to be a parameter; there is no check for
  // null.
  static std::vector<std::string> ChildNames(IParamDescription& param) {
    std::vector<std::string> names;
    ComPtr<IList> children = param.GetChildren();
    for (int32_t i = 0; i < children->Size(); ++i)
      names.push_back(QueryAs<IParamDescription>(children->Get(i))->GetName());
    return names;
  }

  ComPtr<IConstraintParams> panel_;
};

TEST_F(AddParams, ANewParameterTakesItsSettingsAndIsAnswered) {
  auto call = Add(kInteger, "Икс",
                  {{"Значение", Variant(5)}, {"Позиция", Variant(3)}, {"Уровень", Variant(2)}, {"ПикЛист", Variant("\"а=1\"")}});
  auto param = Held("Икс");
  ASSERT_TRUE(param);
  // Both sides are compared as IUnknown, the one pointer COM keeps the same for an object
  // whichever interface is held.
  EXPECT_EQ(call->Get_AsItf("Результат").Get(), QueryAs<IUnknown>(param).Get());
  EXPECT_EQ(param->GetCaption(), "Подпись Икс");
  EXPECT_EQ(param->GetValue().AsInt32(), 5);
  EXPECT_EQ(param->GetPosition(), 3);
  EXPECT_EQ(param->GetLevel(), 2);
  EXPECT_EQ(param->GetValueList(), "\"а=1\"");
  Add(kFlag, "Флажок");
  EXPECT_EQ(Held("Флажок")->GetLevel(), 0) << "no level given";
}

TEST_F(AddParams, ANameTakenTwiceKeepsItsParameterUnlessOverwritten) {
  Add(kInteger, "Икс", {{"Значение", Variant(1)}});
  auto first = Held("Икс");
  // The second call names another kind, yet the taken name decides: the first parameter stays and
  // only its value goes from 1 to 7.
  auto again = Add(kFlag, "Икс", {{"Значение", Variant(7)}});
  EXPECT_EQ(Held("Икс").Get(), first.Get()) << "the value goes into the parameter, not in its place";
  EXPECT_EQ(first->GetValue().AsInt32(), 7);
  EXPECT_FALSE(again->HasValue("Результат"));

  Add(kFlag, "Икс", {{"Перезаписать", Variant(true)}});
  auto second = Held("Икс");
  ASSERT_TRUE(second);
  // The old parameter is still held by first, so its address cannot be used again and different
  // pointers do mean different objects.
  EXPECT_NE(second.Get(), first.Get());
  // The overwriting call gave no value, and the 7 of the old parameter is not carried over.
  EXPECT_TRUE(second->GetValue().IsNullOrEmpty());
}

TEST_F(AddParams, AKindWithoutDefinitionMakesNothingButKeepsTheValue) {
  auto call = Add("Нет.ТакогоВида", "Игрек", {{"Значение", Variant("abc")}});
  EXPECT_FALSE(call->HasValue("Результат"));
  // The text sits under the name as a plain value, with no parameter around it.
  EXPECT_EQ(panel_->GetPropValue("Игрек").AsString(), "abc");
}

TEST_F(AddParams, AParentTakesTheParameterInsteadOfThePanel) {
  Add(kInteger, "Родитель");
  auto parent = Held("Родитель");
  Add(kFlag, "Ребенок", {{"Родитель", Itf(parent.Get())}});
  // The panel must not list the child as well, or it would be reached by two ways.
  EXPECT_FALSE(Held("Ребенок"));
  EXPECT_THAT(ChildNames(*parent), ::testing::ElementsAre("Ребенок"));
}

// Three kinds, names and captions are matched by index. Index 1 has an unknown kind and yields no
// child, so "а" comes from index 0 and "в" from index 2. The quoted caption "В, и всё" is one item
// in spite of its comma.
TEST_F(AddParams, SubParametersFollowTheirIndexAndUnequalCountsAreRefused) {
  Add(kInteger, "Главный",
      {{"Уровень", Variant(1)},
       {"СубТипы", Variant(std::string(kInteger) + ",Нет.ТакогоВида," + kFlag)},
       {"СубИмена", Variant("а,б,в")},
       {"СубПодпись", Variant("А,Б,\"В, и всё\"")}});
  auto main = Held("Главный");
  ASSERT_TRUE(main);
  ASSERT_THAT(ChildNames(*main), ::testing::ElementsAre("а", "в"));
  auto last = QueryAs<IParamDescription>(main->GetChildrenMap()->Get("в"));
  EXPECT_EQ(last->GetCaption(), "В, и всё");
  EXPECT_EQ(last->GetPosition(), 2) << "a kind without a row still counts";
  // One below the parent, which was given level 1.
  EXPECT_EQ(last->GetLevel(), 2);

  // Declared outside the lambda so that the answers written before the exception can still be read
  // afterwards.
  ComPtr<IParamValues> call;
  EXPECT_EQ(FailureOf([&] {
              // Two kinds and two names meet a single caption, and the message names the two lists
              // whose counts differ.
              call = Params({{"СубТипы", Variant(std::string(kInteger) + "," + kFlag)},
                             {"СубИмена", Variant("а,б")},
                             {"СубПодпись", Variant("А")}});
              call->Set_AsString("ТипПараметра", kInteger);
              call->Set_AsString("Имя", "Второй");
              call->Set_AsString("Подпись", "Второй");
              call->Set_Value("КоллекцияПараметров", Itf(panel_.Get()));
              CreateController(kAddParamControllerName)->Execute(call.Get());
            }),
            "Неправильное число значений в параметрах СубПодпись,СубТипы");
  EXPECT_TRUE(Held("Второй")) << "the parameter itself was added before the check";
  EXPECT_TRUE(call->HasValue("Результат"));
}

TEST_F(AddParams, ParametersByDescriptionAndThePanelsInitialisation) {
  // The call gives a kind but no name, so the test takes the name from the parameter it gets back,
  // and that comes under "Параметр" instead of "Результат".
  auto call = Params({{"ИмяКомпонента", Variant(kFlag)}, {"ПараметрыОграничений", Itf(panel_.Get())}});
  CreateController("Платформа.ПараметрыОграничений.СоздатьПараметрПоОписанию")->Execute(call.Get());
  auto made = QueryAs<IParamDescription>(call->Get_AsItf("Параметр"));
  ASSERT_TRUE(made);
  EXPECT_EQ(Held(made->GetName()).Get(), made.Get());
  EXPECT_FALSE(call->HasValue("Результат"));

  auto counted = Panel("Тест.Панель");
  // Cleared after the panel is made, so that calls recorded while it was being built are not
  // counted as initialisation.
  recorder_->calls.clear();
  CreateController("Платформа.ПараметрыОграничений.ИнициализацияПараметров")
      ->Execute(Params({{"ПараметрыОграничений", Itf(counted.Get())}}).Get());
  // One call for each of the two parameters and one for the panel; the order between them is left
  // open.
  EXPECT_THAT(recorder_->calls, ::testing::UnorderedElementsAre("Параметр:Строка", "Параметр:Флаг", "Панель"));
}

TEST_F(AddParams, AStateParameterListsTheSchemesStatesLastFirst) {
  // The second name holds quotes and a comma, the characters that also delimit a value list, so it
  // shows that names are quoted on the way in and read back whole.
  auto scheme = BuildWorkflow(FakeScheme{"Схема", {{1, "Черновик"}, {2, "Утверждён \"окончательно\", без правок"}}, {}});
  auto call = Params({{"СхемаСостояний", Itf(static_cast<IStateWorkflow*>(scheme.Get()))},
                      {"ПараметраОграничений", Itf(panel_.Get())},
                      {"ИмяКомпонента", Variant(kDropDown)}});
  CreateController("Платформа.ПараметрыОграничений.ДобавитьПараметрСостояние")->Execute(call.Get());
  auto param = Held("Список");
  ASSERT_TRUE(param);
  // State 2 comes before state 1, and each pair holds the state's name and then its number as
  // text.
  EXPECT_THAT(PickListPairs(param->GetValueList()),
              ::testing::ElementsAre(::testing::Pair("Утверждён \"окончательно\", без правок", "2"),
                                     ::testing::Pair("Черновик", "1")));
  EXPECT_THAT(FailureOf([&] {
                // The value moves to another key while the rest of the call stays the same, so the
                // failure can only come from the key, which the controller requires exactly as
                // "ПараметраОграничений".
                call->RemoveValue("ПараметраОграничений");
                call->Set_Value("ПараметрыОграничений", Itf(panel_.Get()));
                CreateController("Платформа.ПараметрыОграничений.ДобавитьПараметрСостояние")->Execute(call.Get());
              }),
              ::testing::HasSubstr("ПараметраОграничений"));
}

}  // namespace
