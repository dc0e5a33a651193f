// The amendment parameter: adding it to a panel, the law projects' pick list, the children of a
// chosen project, its restriction, the data version of the chosen project, the value-change and
// clearing controllers, and the eight registered names.

#include "params/newer/tests/uAmendmentsTestSupport.h"
#include "params/newer/uModificationParamControllers.h"
#include "params/newer/uModificationParamResult.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uParamRequestControllers.h"
#include "params/newer/uVersionParamController.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Drives the amendment parameter through its controllers, which are created by registered name
// with this shared prefix. Add puts the parameter on a panel, Choose gives it a project and has
// its children built, and ResultOf turns the ticked children into a restriction, so the calls have
// to come in that order. The controllers reach the screen through a fake view, whose rows are
// keyed by parameter name and inspected by the tests. The remaining tests cover the version line,
// the change and clearing controllers and the registration itself.
constexpr const char* kParam = "Платформа.ПараметрыОграничений.Параметр.";

// One layer parameter and one fake view serve a whole test, so repeated Add calls act on the same
// objects and see what earlier ones left.
class ModificationParams : public AmendmentsPanelTest {
 protected:
  // The amendment parameter of `panel` added for the layer `layerID`; nil when none was added.
  ComPtr<IParamDescription> Add(IConstraintParams* panel, const char* layerID, bool checkData) {
    // Overwrites the value of the shared layer parameter, so a second call acts as a change of
    // layer on the same line.
    layerParam_->SetValue(Variant(layerID));
    Run(std::string(kParam) + "Поправки.ДобавитьПараметр",
        {{"ПараметрСлой", Object(layerParam_.Get())},
         {"КоллекцияПараметров", Object(panel)},
         {"Представление", Object(view_.Get())},
         {"ПроверятьДанные", Variant(checkData)}});
    // Reading the panel's property also shows whether an older parameter was really removed, which
    // the controller's own output would not tell.
    return QueryAs<IParamDescription>(panel->GetPropValue(kModificationsParamName).IfUnknown());
  }
  // The value is set first because the controller is not given the project id; it has to find it
  // in the parameter.
  void Choose(IParamDescription* param, const char* projectID) {
    param->SetValue(Variant(projectID));
    Run(std::string(kParam) + "Поправки.УстановитьЗначение", {{"Параметр", Object(param)}, {"Объект", Variant(1)}});
  }
  // "name:caption:check state" of every child, in order.
  static std::vector<std::string> Children(IParamDescription* param) {
    std::vector<std::string> out;
    ComPtr<IList> children = param->GetChildren();
    for (int32_t i = 0; i < children->Size(); ++i) {
      auto child = QueryAs<IParamDescription>(children->Get(i));
      out.push_back(child->GetName() + ":" + child->GetCaption() + ":" + std::to_string(child->GetCheckState()));
    }
    return out;
  }
  // Builds the parameters by hand instead of using Run, because the result has to be read from
  // them after the controller has finished.
  ComPtr<IVariables> ResultOf(IParamDescription* param,
                              std::initializer_list<std::pair<const char*, Variant>> extra = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Параметр", Object(param));
    for (const auto& [key, value] : extra) params->Set_Value(key, value);
    CreateController(std::string(kParam) + "Поправки.ПолучитьРезультат")->Execute(params.Get());
    return QueryAs<IVariables>(params->Get_Value("Результат").IfUnknown());
  }

  ComPtr<TParamDescription> layerParam_ = Held(MakeCom<TParamDescription>());
  ComPtr<TFakePanelView> view_ = MakeCom<TFakePanelView>();
};

// Layer 2263 has amended rows and 2264 has none. The data check turns away the second; without the
// check it is accepted, while an empty layer gets no parameter either way.
TEST_F(ModificationParams, AddedForALayerWithAmendedRowsUnlessAskedToCheckDataOfOneWithout) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto param = Add(panel.Get(), "2263", true);
  ASSERT_TRUE(param);
  EXPECT_EQ(param->GetCaption(), "Поправки к закону");
  // The layer parameter keeps a link to the parameter made for it, so the two can be found from
  // one another's line.
  EXPECT_EQ(QueryAs<IParamDescription>(layerParam_->GetContext()->Get("ПараметрДокумент").IfUnknown()).Get(),
            param.Get());
  // Both sides are taken as IUnknown, since COM guarantees equal pointers for one object only
  // through that interface.
  EXPECT_EQ(param->GetContext()->Get("Представление").IfUnknown(), QueryAs<IUnknown>(view_).Get());

  EXPECT_FALSE(Add(panel.Get(), "2264", true));  // the old one removed, no new one
  EXPECT_TRUE(Add(panel.Get(), "2264", false));
  EXPECT_FALSE(Add(panel.Get(), "", false));
}

TEST_F(ModificationParams, TheLawProjectsPickList) {
  auto param = Held(MakeCom<TParamDescription>());
  Run(std::string(kParam) + "Поправки.ИнициализироватьПараметр", {{"Параметр", Object(param.Get())}});
  EXPECT_TRUE(param->GetExpandable());
  EXPECT_TRUE(param->GetReadOnly());
  // Items join number, name and year as the caption and the project id as the value; the project
  // with id 2 stands before the one with id 1.
  EXPECT_EQ(param->GetValueList(), R"("12 - О бюджете города(2026)=2","12 - О бюджете(2026)=1")");
}

TEST_F(ModificationParams, AChosenProjectGivesItsAmendmentsAndTheOptionChildren) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto param = Add(panel.Get(), "2263", false);
  ASSERT_TRUE(param);
  // The row is prepared as collapsed, so the false read after choosing shows that the controller
  // opened it.
  view_->rows[kModificationsParamName] = MakeCom<TFakeRow>();
  view_->rows[kModificationsParamName]->props["Свернутый"] = Variant(true);
  // An amendment starts ticked if its latest state is accepted: 5 is, while 7 was rejected after
  // acceptance and starts clear. The four option children come after the amendments.
  const std::vector<std::string> expected = {
      "$Modifications.List.5:П-5 - Дороги:1",  // accepted
      "$Modifications.List.7:П-7 - Школы:0",   // accepted, then rejected
      "$Modifications.List.8:П-8 - Больницы:0",
      "$Modifications.RequestContext:Ограничения по заявкам:0",
      "$Modifications.List.Accepted:Состояние заявок:0",
      "$Modifications.List.Collapse:Сгруппировать данные:1",
      "$Modifications.List.SourceData:Исходные данные:1",
  };
  // A second choice must rebuild the children; appending would give fourteen instead of seven.
  for (int run = 0; run < 2; ++run) {
    Choose(param.Get(), "1");
    EXPECT_EQ(Children(param.Get()), expected);
  }
  EXPECT_FALSE(view_->rows[kModificationsParamName]->props["Свернутый"].AsBool());
  auto requestContext = QueryAs<IParamDescription>(param->GetChildrenMap()->Get("$Modifications.RequestContext"));
  EXPECT_EQ(requestContext->GetValue().AsInt32(), 2261);
  EXPECT_EQ(requestContext->GetLevel(), param->GetLevel() + 1);

  Choose(param.Get(), "3");  // a project without amendments
  // Just the option children remain: the seven above less the three amendments.
  EXPECT_EQ(Children(param.Get()).size(), 4u);
}

TEST_F(ModificationParams, TheRestrictionOfTickedAmendmentsAndRequestFields) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto param = Add(panel.Get(), "2263", false);
  ASSERT_TRUE(param);
  Choose(param.Get(), "1");
  // Amendment 5 is ticked from the start and 7 is ticked here, so the list must read "5,7"; 8
  // stays clear and is left out.
  QueryAs<IParamDescription>(param->GetChildrenMap()->Get("$Modifications.List.7"))->SetCheckState(1);

  auto result = ResultOf(param.Get());
  EXPECT_EQ(result->Get(kModificationsParamName).AsInt32(), 1);
  EXPECT_EQ(result->Get(kModificationsListName).AsString(), "5,7");
  EXPECT_EQ(result->Get("Поправки.ОтметитьИзменения").AsInt32(), 1);
  EXPECT_EQ(result->Get("Поправки.СвернутьПоправки").AsInt32(), 1);
  // The name in the restriction drops the "List" part that the child's own name has.
  EXPECT_EQ(result->Get("$Modifications.SourceData").AsInt32(), 1);

  // A value passed under the list's usual name is taken as the new name for it: the same "5,7"
  // moves there and the usual key disappears.
  auto renamed = ResultOf(param.Get(), {{kModificationsListName, Variant("Поправки.Список")}});
  EXPECT_EQ(renamed->Get("Поправки.Список").AsString(), "5,7");
  EXPECT_FALSE(renamed->Has(kModificationsListName));

  // The children are still attached and ticked, so the empty result comes from the parameter's
  // empty value alone.
  param->SetValue(Variant(""));
  EXPECT_EQ(ResultOf(param.Get())->Count(), 0);
}

// The request-context child's entries become "$Layer" restrictions; empty ones are left out.
TEST_F(ModificationParams, RequestRestrictionsFromTheRequestContext) {
  auto param = Held(MakeCom<TParamDescription>());
  param->SetValue(Variant("1"));
  auto nested = CoVariables::Create();
  // Of the four entries this one survives: its prefix is replaced, giving "$Layer.Сумма" with 10.
  // An empty text, an empty set of variables and a name without the prefix are dropped.
  nested->Set("$Modifications.RequestContext.Сумма", Variant(10));
  nested->Set("$Modifications.RequestContext.Код", Variant(""));
  nested->Set("$Modifications.RequestContext.Пусто", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(CoVariables::Create()))));
  nested->Set("Чужое", Variant(5));
  auto context = Held(MakeCom<TParamDescription>());
  context->SetName(kRequestContextName);
  context->SetValue(Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(nested))));
  // The controller finds the request context among the children by name, so the name must be set
  // on the child before the result is asked for.
  param->AttachChild(context.Get());

  auto restrictions = QueryAs<IVariables>(ResultOf(param.Get())->Get("ПараметрыОграниченийЗаявок").IfUnknown());
  ASSERT_TRUE(restrictions);
  EXPECT_EQ(restrictions->Count(), 1);
  EXPECT_EQ(restrictions->Get("$Layer.Сумма").AsInt32(), 10);
}

TEST_F(ModificationParams, TheVersionLineFollowsTheChosenProject) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto version = Held(MakeCom<TParamDescription>());
  version->SetName(kVersionParamName);
  // The version line and a layer line with a known version are on the panel before the amendment
  // parameter is added.
  panel->AddParam(version.Get());
  auto layer = Held(MakeCom<TParamDescription>());
  layer->SetName("Слой");
  layer->SetValue(Variant("5"));  // «Бюджет.Лимиты»: version 1 in assembly 77
  panel->AddParam(layer.Get());
  auto param = Add(panel.Get(), "2263", false);
  ASSERT_TRUE(param);
  auto& row = view_->rows[kVersionParamName];
  row = MakeCom<TFakeRow>();

  // Fires the parameter's own event, unlike Choose, which calls a controller by name, so the
  // wiring of the parameter is tested too.
  const auto choose = [&](const char* projectID) {
    param->SetValue(Variant(projectID));
    FireParamEvent(*param, "УстановитьЗначение");
  };
  choose("1");
  EXPECT_EQ(row->props["Значение"].AsString(), "1");
  EXPECT_EQ(row->props["Опции"].AsString(), ",poLocked,");

  choose("");
  // Emptying the project leaves the version value as it was; just the option text changes, to the
  // form with a leading minus.
  EXPECT_EQ(row->props["Значение"].AsString(), "1");
  EXPECT_EQ(row->props["Опции"].AsString(), "-,poLocked,");

  try {
    choose("4");
    FAIL() << "a project without a row";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Не удалось найти код сборки проекта закона по ИД 4");
  }
  // The lookup of the project fails before the row is touched, so the options keep the text from
  // the previous step.
  EXPECT_EQ(row->props["Опции"].AsString(), "-,poLocked,");
}

TEST_F(ModificationParams, TheChangeControllerRunsOnlyWhenTheSetterChangedTheValue) {
  // Stands in for a real setter and writes the same value on each call, so the value held before
  // decides whether anything changed.
  class TSetter : public ComImplements<TBaseObject, IController> {
   public:
    explicit TSetter(Variant value) : value_(std::move(value)) {}
    void Execute(IParamValues* params) override {
      QueryAs<IParamDescription>(params->Get_AsItf("Параметр"))->SetValue(value_);
    }
    Variant value_;
  };
  ControllersFactory()->Registrator()->RegisterInstance("Тест.Установить", MakeCom<TSetter>(Variant("7")));
  auto param = Held(MakeCom<TParamDescription>());
  param->SetName("П");
  // Going from 7 to 7 is no change and must not call the counter; going from 5 to 7 must. One
  // recorded call is therefore expected from the two runs.
  for (const char* before : {"7", "5"}) {
    param->SetValue(Variant(before));
    Run(std::string(kParam) + "НаИзменениеЗначения", {{"Параметр", Object(param.Get())},
                                                      {"УстановитьЗначение", Variant("Тест.Установить")},
                                                      {"НаИзменениеЗначения", Variant("Тест.Счетчик")}});
  }
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"Параметр:П"});
}

TEST_F(ModificationParams, ClearingTheChildrenCollapsesTheLineOfAnEmptyParameter) {
  auto param = Held(MakeCom<TParamDescription>());
  param->SetName("П");
  // The view is reached through the parameter's context here, not through the controller's
  // arguments.
  param->GetContext()->Set("Представление", Object(QueryAs<IUnknown>(view_).Get()));
  // The filled value has to come first: once the empty one has set the collapsed property, it
  // stays in the row and would spoil the check for "1".
  for (const char* value : {"1", ""}) {
    param->AddChild("Ребенок");
    param->SetValue(Variant(value));
    Run(std::string(kParam) + "ОчиститьПодчиненныеПараметры", {{"Параметр", Object(param.Get())}});
    EXPECT_EQ(param->GetChildren()->Size(), 0) << value;
    // The count is tested before the index, because indexing a missing row would insert an empty
    // one and then dereference it.
    EXPECT_EQ(view_->rows.count("П") && view_->rows["П"]->props.count("Свернутый"), *value == '\0') << value;
  }
}

// Comparing class names catches two registrations that were swapped, which creating the
// controllers alone would not show. The last name lies outside the shared prefix and is written in
// full.
TEST_F(ModificationParams, TheEightNamesResolveToTheirClasses) {
  const std::pair<std::string, const char*> rows[] = {
      {std::string(kParam) + "Поправки.ДобавитьПараметр", "TAddParamsController"},
      {std::string(kParam) + "Поправки.ИнициализироватьПараметр", "TInitParamsController"},
      {std::string(kParam) + "Поправки.УстановитьЗначение", "TSetParamsController"},
      {std::string(kParam) + "Поправки.ПолучитьРезультат", "TGetParamsController"},
      {std::string(kParam) + "Поправки.СинхронизироватьВерсию", "TSyncVersionWithDocumentParamsController"},
      {std::string(kParam) + "НаИзменениеЗначения", "TOnChangeValueController"},
      {std::string(kParam) + "ОчиститьПодчиненныеПараметры", "TCollapsedChildOnClearParentParamsController"},
      {"Платформа.Поправки.ЗаполнитьПоляПоправокВСлое", "TAddModificationFieldsController"},
  };
  for (const auto& [name, className] : rows) EXPECT_EQ(CreateController(name)->GetClass(), className) << name;
}

}  // namespace
