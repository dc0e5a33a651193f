// The grouping parameter: its children offered from the chosen layer's fields, the grouping rule
// its choices give (keys, aggregates, refused functions and names), and a layer opened with the
// panel's result regrouped by it.

#include <map>

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uGroupParamControllers.h"
#include "params/newer/uParamDescription.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Follows a grouping choice from panel to data: a controller grows one child per offered field,
// the children's values are turned into a text rule, and a layer opened with that rule returns
// summed rows. The fixture tests go through a real panel, where AddGrouping runs the registered
// controller and Choose sets a child's value. The GroupRule tests build the parameter by hand and
// pass it straight to the result controller. In both routes the choices must be set before the
// result is asked for, and the parameters made along the way are finalized by hand.
class GroupParam : public PanelsTest {
 protected:
  // The constructor runs before SetUp, so the script is already listed when the base fixture
  // starts its preparation.
  GroupParam() { extraFixtures_.push_back(std::string(MV_TEST_FIXTURE_DIR) + "/newer_rest_fixture.sql"); }

  // The new parameter is read back from the panel by name, not taken from the controller's output,
  // so the caller gets null when the controller attached none.
  ComPtr<IParamDescription> AddGrouping(IConstraintParams* panel, const char* layer) {
    auto layerParam = MakeCom<TParamDescription>();
    layerParam->SetValue(Variant(layer));
    layerParams_.push_back(layerParam);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("ПараметрСлой", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(layerParam))));
    params->Set_Value("КоллекцияПараметров", Variant(ComPtr<IUnknown>(panel)));
    params->Set_Value("Представление", Variant(int32_t{0}));
    CreateObjectAs<IController>("Платформа.ПараметрыОграничений.Параметр.Группировка.ДобавитьПараметр")
        ->Execute(params.Get());
    return QueryAs<IParamDescription>(panel->GetPropValue(kGroupParamName).IfUnknown());
  }
  // The child is dereferenced without a null test, so the field must be one the layer offers.
  static void Choose(IParamDescription& group, const std::string& field, const char* choice) {
    QueryAs<IParamDescription>(group.GetChildrenMap()->Get("$GroupClause." + field))->SetValue(Variant(choice));
  }
  // The layer parameters are finalized first, while the base fixture is still up.
  void TearDown() override {
    for (auto& param : layerParams_) param->Finalize();
    PanelsTest::TearDown();
  }
  std::vector<ComPtr<TParamDescription>> layerParams_;
};

// The order goes by field name, not caption: by caption ИД would stand between Код БК and День,
// but as ID it comes last, because Latin letters sort below Cyrillic ones.
TEST_F(GroupParam, TheChosenLayersShownFieldsBecomeChildrenByDescendingName) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto group = AddGrouping(panel.Get(), "2065");
  ASSERT_TRUE(group);
  EXPECT_EQ(group->GetCaption(), "Группировка");
  EXPECT_EQ(group->GetLevel(), 0);
  EXPECT_TRUE(group->GetExpandable());
  EXPECT_TRUE(group->GetContext()->Has("Представление"));
  std::vector<std::string> children;
  ComPtr<IList> list = group->GetChildren();
  for (int32_t i = 0; i < list->Size(); ++i) {
    auto child = QueryAs<IParamDescription>(list->Get(i));
    children.push_back(child->GetName() + ":" + child->GetCaption() + ":" + std::to_string(child->GetLevel()) + ":" +
                       child->GetContext()->Get("FieldType").AsString());
  }
  EXPECT_EQ(children, (std::vector<std::string>{"$GroupClause.Флаг:Флаг:1:7", "$GroupClause.Сумма:Сумма:1:2",
                                                "$GroupClause.Код:Код БК:1:3", "$GroupClause.День:День:1:5",
                                                "$GroupClause.Год:Год:1:1", "$GroupClause.ID:ИД:1:1"}))
      << "the hidden «Заметка» is not offered";

  // The second call works on the same panel, which still holds the first grouping parameter, so a
  // null here proves the removal.
  AddGrouping(panel.Get(), "");
  EXPECT_FALSE(panel->GetPropValue(kGroupParamName).IfUnknown()) << "an empty layer only removes the old one";
}

// A bare grouping parameter whose children are attached in the given order.
struct TField {
  const char* name;
  // Goes into the child's context as FieldType, which decides the functions allowed: Среднее
  // passes for type 2 and is refused for type 3.
  int32_t type;
  const char* choice;
};

// The order of `fields` becomes the order of the rule's parts. The caller finalizes the returned
// parameter.
ComPtr<TParamDescription> BareGrouping(const std::vector<TField>& fields, int32_t checkState = 1) {
  auto group = MakeCom<TParamDescription>();
  group->SetName(kGroupParamName);
  group->SetCheckState(checkState);
  for (const TField& field : fields) {
    auto child = group->AddChild(std::string("$GroupClause.") + field.name);
    // The caption differs from the name so that the error texts show which of the two they quote.
    child->SetCaption(std::string("Поле ") + field.name);
    child->GetContext()->Set("FieldType", Variant(field.type));
    child->SetValue(Variant(field.choice));
  }
  return group;
}

// The controller leaves the rule in the parameter's own value, so that is where it is read; a
// refusal passes through to the caller as an exception.
std::string RuleOf(TParamDescription& group) {
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(&group))));
  MakeCom<TGetResultGroupParamController>()->Execute(params.Get());
  return group.GetValue().AsString();
}

// Keys come first as one comma-separated list closed by a semicolon, which stays even when no
// aggregate follows, as in "keys=Region,Year;". Empty and unknown choices add nothing, the key
// word is matched in either case, and an unchecked parameter gives an empty rule whatever its
// children hold.
TEST(GroupRule, ChoicesGiveKeysInAttachOrderAndAggregatesJoinedBySemicolons) {
  struct Case {
    std::vector<TField> fields;
    int32_t checkState;
    const char* rule;
  } cases[] = {
      {{{"Region", 3, "Ключ"}, {"Year", 1, "ключ"}, {"Amount", 2, "Сумма"}}, 1, "keys=Region,Year;Amount=sum(Amount)"},
      {{{"Region", 3, ""}, {"Amount", 2, "Сумма"}, {"N", 1, "Счетчик"}}, 1, "Amount=sum(Amount);N=COUNT(*)"},
      {{{"Region", 3, "Ключ"}, {"Year", 1, "Ключ"}, {"Amount", 2, "нечто"}}, 1, "keys=Region,Year;"},
      {{{"A", 2, "Среднее"}, {"B", 3, "Максимум"}, {"C", 3, "Минимум"}, {"D", 3, "Первое"}, {"E", 3, "Последнее"},
        {"F", 4, "Произведение"}, {"G", 3, "ЧерезЗапятую"}},
       1, "A=avg(A);B=max(B);C=min(C);D=D;E=E;F=MUL(F);G=LIST(G)"},
      {{{"Region", 3, "Ключ"}, {"Amount", 2, "Сумма"}}, 0, ""},
  };
  for (const Case& c : cases) {
    auto group = BareGrouping(c.fields, c.checkState);
    EXPECT_EQ(RuleOf(*group), c.rule) << c.rule;
    EXPECT_EQ(group->GetResult()->Get(kGroupParamName).AsString(), c.rule) << "the parameter answers its value";
    group->Finalize();
  }
}

// A name holding the rule's own signs would change its meaning: "A;B" would split into two parts
// and "A=sum(B)" would read as an aggregate. The first message quotes the caption, the other the
// name.
TEST(GroupRule, UnsuitableFunctionsAndNamesThatAreNoPlainNamesAreRefused) {
  struct Case {
    TField field;
    const char* message;
  } cases[] = {
      {{"Name", 3, "Среднее"}, "Ошибка при группировке. Для поля Поле Name выбрана неподходящая функция"},
      {{"Name", 3, "Произведение"}, "Ошибка при группировке. Для поля Поле Name выбрана неподходящая функция"},
      {{"A;B", 2, "Сумма"}, "Ошибка при группировке. Недопустимое имя поля: A;B"},
      {{"A=sum(B)", 2, "Ключ"}, "Ошибка при группировке. Недопустимое имя поля: A=sum(B)"},
      {{"", 2, "Сумма"}, "Ошибка при группировке. Недопустимое имя поля: "},
  };
  for (const Case& c : cases) {
    // A valid key stands before the refused field, so an empty value afterwards shows that no
    // half-built rule was stored.
    auto group = BareGrouping({{"Year", 1, "Ключ"}, c.field});
    try {
      RuleOf(*group);
      // A non-fatal failure lets the loop go on to the remaining cases and still finalize this
      // parameter.
      ADD_FAILURE() << c.message;
    } catch (const EBaseException& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(group->GetValue().AsString(), "") << "the value stays empty";
    group->Finalize();
  }
}

TEST_F(GroupParam, ALayerOpenedWithThePanelsResultIsRegroupedByTheChoices) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto group = AddGrouping(panel.Get(), "2");  // «Бюджет.Расходы» of the demo
  ASSERT_TRUE(group);
  Choose(*group, "КБК", "Ключ");
  Choose(*group, "Сумма", "Сумма");

  // The expected sums are added up from the same layer opened without restrictions, so the test
  // does not depend on the demo's amounts.
  ComPtr<ILayer> plain = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  plain->Open(nullptr, false);
  std::map<std::string, double> expected;
  TStaticSet& rows = *plain->GetData();
  for (rows.First(); !rows.Eof(); rows.Next())
    expected[rows.FieldByName("КБК").AsString()] += rows.FieldByName("Сумма").AsFloat();
  // With one row per code the grouped and plain data would be equal and the comparison below would
  // prove nothing.
  ASSERT_LT(expected.size(), static_cast<size_t>(rows.RecordCount())) << "the demo has codes on several lines";

  ComPtr<IVariables> result = panel->GetResult();
  EXPECT_EQ(result->Get(kGroupParamName).AsString(), "keys=КБК;Сумма=sum(Сумма)");
  ComPtr<ILayer> grouped = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  grouped->Open(result.Get(), false);
  // Filled by assignment, not addition: a code returned in two groups would keep just the last
  // partial sum and normally fail the comparison.
  std::map<std::string, double> actual;
  TStaticSet& groups = *grouped->GetData();
  for (groups.First(); !groups.Eof(); groups.Next())
    actual[groups.FieldByName("КБК").AsString()] = groups.FieldByName("Сумма").AsFloat();
  EXPECT_EQ(actual, expected);

  // The children keep their choices; unchecking the parent alone must drop the rule, so the
  // panel's result is fetched anew.
  group->SetCheckState(0);
  ComPtr<ILayer> ungrouped = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  ungrouped->Open(panel->GetResult().Get(), false);
  EXPECT_EQ(ungrouped->GetData()->RecordCount(), rows.RecordCount()) << "grouping switched off";
}

}  // namespace
