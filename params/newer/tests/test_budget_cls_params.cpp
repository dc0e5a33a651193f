// The input-form filter parameter: added with its form context and detail path, its field
// children built once from the form's filtering fields, and its result entries.

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uBudgetClsParamControllers.h"
#include "params/newer/uParamDescription.h"

using namespace mv;
using namespace mv::testing;

namespace {

class BudgetClsParams : public PanelsTest {
 protected:
  BudgetClsParams() { extraFixtures_.push_back(std::string(MV_TEST_FIXTURE_DIR) + "/newer_rest_fixture.sql"); }

  // Adds the filter through its controller and reads it back from the panel by name. A null
  // context leaves the "Контекст" argument out, which is not the same call as one with an empty
  // string.
  ComPtr<IParamDescription> AddFilter(IConstraintParams* panel, const char* path, const char* context) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("КоллекцияПараметров", Variant(ComPtr<IUnknown>(panel)));
    params->Set_Value("ПутьКДетализации", Variant(path));
    if (context) params->Set_Value("Контекст", Variant(context));
    CreateObjectAs<IController>("Платформа.ПараметрыОграничений.ДобавитьПараметрФормыВвода")->Execute(params.Get());
    return QueryAs<IParamDescription>(panel->GetPropValue(kBudgetClsFilterName).IfUnknown());
  }
  // Builds the field children of the filter. It has to run before SetChild, which looks a child up
  // by name and expects to find it.
  static void Init(IParamDescription* filter) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(filter)));
    CreateObjectAs<IController>("Платформа.ПараметрыОграничений.ФормыВвода.ИнициализироватьПеречень")
        ->Execute(params.Get());
  }
  // Reads the list and not the map, since the order of the children is part of what is checked.
  static std::vector<std::string> ChildNames(IParamDescription* filter) {
    std::vector<std::string> names;
    ComPtr<IList> list = filter->GetChildren();
    for (int32_t i = 0; i < list->Size(); ++i) names.push_back(QueryAs<IParamDescription>(list->Get(i))->GetName());
    return names;
  }
  // Takes the bare field name and adds the prefix under which the children are registered.
  static void SetChild(IParamDescription* filter, const std::string& field, const Variant& value) {
    QueryAs<IParamDescription>(filter->GetChildrenMap()->Get("$BudgetClsField." + field))->SetValue(value);
  }
};

TEST_F(BudgetClsParams, TheFilterKeepsItsContextAndBuildsTheFormsFieldChildrenOnce) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto filter = AddFilter(panel.Get(), "Разделы.Строки", "Смета");
  ASSERT_TRUE(filter);
  EXPECT_EQ(filter->GetLevel(), 0);
  EXPECT_TRUE(filter->GetExpandable());
  EXPECT_EQ(filter->GetContext()->Get("Контекст").AsString(), "Смета");
  EXPECT_EQ(filter->GetContext()->Get("ПутьКДетализации").AsString(), "Разделы.Строки");

  Init(filter.Get());
  // The second call must find the children already built; otherwise the three names below would
  // appear twice.
  Init(filter.Get());
  EXPECT_EQ(ChildNames(filter.Get()), (std::vector<std::string>{"$BudgetClsField.КЭСР", "$BudgetClsField.КБК",
                                                                "$BudgetClsField.Год"}))
      << "the fields of the form «Смета» by descending layer and field, each once";
  // The filter has a single context for all layers of the form, so a value written per layer ends
  // up as that of the layer handled last.
  EXPECT_EQ(filter->GetContext()->Get("LayerID").AsInt32(), 2065) << "the last layer's";

  // A call without "Контекст" still leaves an entry in the filter's context, and it reads as empty
  // text.
  EXPECT_EQ(AddFilter(panel.Get(), "Строки", nullptr)->GetContext()->Get("Контекст").AsString(), "");
}

TEST_F(BudgetClsParams, TheResultCarriesTheChildrensEntriesAndTheControlEntriesOnlyWhenSomethingIsChosen) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto filter = AddFilter(panel.Get(), "Строки", "Смета");
  Init(filter.Get());
  filter->SetCheckState(1);
  // Being switched on is not enough: a filter without a chosen field would add control entries
  // that restrict nothing.
  EXPECT_FALSE(filter->GetResult()->Has(kBudgetClsFilterName)) << "no child holds a value";

  // One of the form's children gets a value. КЭСР also exists as a child but stays empty, so it
  // must give no entry. The "$BudgetClsField." names in the result are the ones the header filter
  // reads from a layer's context.
  SetChild(filter.Get(), "КБК", Variant("0102"));
  ComPtr<IVariables> result = filter->GetResult();
  EXPECT_EQ(result->Get("$BudgetClsField.КБК").AsString(), "0102");
  EXPECT_FALSE(result->Has("$BudgetClsField.КЭСР"));
  EXPECT_EQ(result->Get(kBudgetClsFilterName).AsInt32(), 1);
  EXPECT_EQ(result->Get(kBudgetClsPathEntry).AsString(), "Строки");
  EXPECT_EQ(result->Get(kBudgetClsContextEntry).AsString(), "Смета");

  // The child still holds 0102 here, so it is the check state alone that keeps the control entry
  // out.
  filter->SetCheckState(0);
  EXPECT_FALSE(filter->GetResult()->Has(kBudgetClsFilterName)) << "switched off";
}

// The base constructor runs first, so this script stands after the common fixture in the list and
// can work on the rows that one loads.
class BudgetClsParamsWithoutKind : public BudgetClsParams {
 protected:
  BudgetClsParamsWithoutKind() { extraFixtures_.push_back(std::string(MV_TEST_FIXTURE_DIR) + "/no_budget_cls_kind.sql"); }
};

TEST_F(BudgetClsParamsWithoutKind, APanelWithoutTheFiltersKindIsToldWhichRowIsMissing) {
  auto panel = Panel("Тест.ПустаяПанель");
  try {
    // The error has to name the missing description row, since that is what an administrator would
    // need to add.
    AddFilter(panel.Get(), "Строки", "Смета");
    ADD_FAILURE() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(),
              "Не найдено описание параметра Платформа.ПараметрыОграничений.Параметр.ФормаВводаКБК");
  }
  // The failed call must not leave a half-built filter on the panel.
  EXPECT_FALSE(panel->GetPropValue(kBudgetClsFilterName).IfUnknown());
}

}  // namespace
