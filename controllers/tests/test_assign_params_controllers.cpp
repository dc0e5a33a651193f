// What the parameter-passing controllers let travel, by passing variant.

#include <gmock/gmock.h>

#include <map>

#include "controllers/uAssignParamsControllers.h"
#include "controllers/uLayerHelpersControllers.h"
#include "engine/components/uAssignParamsDelegate.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

namespace {

using Context = std::map<std::string, std::string>;

// Values go in as strings, so the controllers under test read flags and numbers from text such as
// "1".
ComPtr<IVariables> Variables(const Context& values) {
  ComPtr<IVariables> variables = CoVariables::Create();
  for (const auto& [name, value] : values) variables->Set(name, Variant(value));
  return variables;
}

// The map sorts by name, so comparisons do not depend on the order in which a controller sets its
// values.
Context Texts(IVariables& variables) {
  Context texts;
  for (int32_t i = 0; i < variables.Count(); ++i) texts[variables.NameAt(i)] = variables.ValueAt(i).AsString();
  return texts;
}

// What `controller` writes into an empty target for the variant, from `source`.
Context Pass(IController& controller, int32_t variant, const Context& source, const std::string& mapping = "") {
  // Source and target are separate sets and the target starts empty, so whatever is in it
  // afterwards was put there by the controller. The variant number says which kind of passing is
  // being simulated.
  auto event = MakeCom<TAssignParamsEvent>(nullptr, Variables(source), CoVariables::Create(), variant);
  if (!mapping.empty()) event->SetRenameMapping(mapping);
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("ОписаниеПередачи", ComPtr<IAssignParamsEvent>(event.Get()));
  controller.Execute(params.Get());
  return Texts(*event->GetTargetParams());
}

class AssignParams : public ::testing::Test {
 protected:
  void TearDown() override {
    // One test sets the system type to СерверУРМ. It is a process-wide property, so without this
    // reset the tests after it would see $BudgetRef passed to details.
    SystemProperties().Set("ТипСистемы", "");
    FreeGlobalVars();
  }
};

TEST_F(AssignParams, LayerFieldsPassWhatEachKindOfReceiverNeeds) {
  const Context source{{"$Layer.FacialAccCls", "01"},      {"$Layer.LayerRef", "5"},
                       {"$Layer.UpdateGroupIndex", "2"},   {"$System.ВсегдаОбновлятьДеталь", "1"},
                       {"$System.НеСбрасыватьСсылки", "1"}, {"$BudgetRef", "9"},
                       {"$FacialAccRights.Disable", "1"},  {"$Version.Контекст", "В1"},
                       {"$System.ЗаменаВнешнейБД", "Б"},    {"ОбщийКонтекст", "О"},
                       {"$Layer.Код", "10"},               {"Прочее", "п"}};
  // The names expected for each variant, in the sorted order Pass returns them. $Layer.Код and
  // Прочее are in the source but in none of the lists: they check that unlisted names stay behind.
  // A name added to the controller has to be added here for its variants.
  const std::map<int32_t, std::vector<std::string>> expected{
      {1, {"$BudgetRef", "$Layer.FacialAccCls", "$System.ЗаменаВнешнейБД", "ОбщийКонтекст"}},
      {3,
       {"$BudgetRef", "$FacialAccRights.Disable", "$Layer.FacialAccCls", "$System.ЗаменаВнешнейБД", "$Version.Контекст",
        "ОбщийКонтекст"}},
      {5,
       {"$FacialAccRights.Disable", "$System.ВсегдаОбновлятьДеталь", "$System.ЗаменаВнешнейБД",
        "$System.НеСбрасыватьСсылки", "$Version.Контекст", "ОбщийКонтекст"}},
      {6, {"$BudgetRef", "$Layer.LayerRef", "$Layer.UpdateGroupIndex", "$System.ЗаменаВнешнейБД", "ОбщийКонтекст"}},
      {7, {"$BudgetRef", "$System.ЗаменаВнешнейБД", "ОбщийКонтекст"}},
  };
  auto controller = MakeCom<TLayerFieldsAssignParamsController>();
  for (const auto& [variant, names] : expected) {
    SCOPED_TRACE(variant);
    std::vector<std::string> passed;
    for (const auto& [name, value] : Pass(*controller, variant, source)) {
      passed.push_back(name);
      // Names are compared as a list below; here each value must arrive as it was in the source.
      EXPECT_EQ(value, source.at(name));
    }
    EXPECT_EQ(passed, names);
  }
  // Changes the answer for variant 5, whose list above has no $BudgetRef. It comes after the loop
  // because the setting stays on until TearDown.
  SystemProperties().Set("ТипСистемы", "СерверУРМ");
  EXPECT_TRUE(Pass(*controller, 5, source).contains("$BudgetRef")) << "the workplace server passes it to details";
}

TEST_F(AssignParams, ALayerCreatedFromAnotherTakesTheRenamedFieldRestrictions) {
  const Context source{{"$Layer.Год", "2025"}, {"$Layer.Год.Ограничение", ">="}, {"$Layer.Вид", " "},
                       {"Год", "2024"}};
  auto controller = MakeCom<TLayerFieldsAssignParamsController>();
  // The mapping reads target=source, with pairs split by commas. Период takes 2025 from
  // $Layer.Год, and the companion .Ограничение value is renamed along with it. Вид is dropped
  // because its source is a single space, and Код because Год lacks the $Layer prefix.
  EXPECT_THAT(Pass(*controller, 1, source, "Период=$Layer.Год,Вид=$Layer.Вид,Код=Год"),
              ElementsAre(Pair("Период", "2025"), Pair("Период.Ограничение", ">=")))
      << "blank values and sources outside $Layer do not travel";
  EXPECT_THAT(Pass(*controller, 3, source, "Период=$Layer.Год"), IsEmpty()) << "renaming is for variant 1 only";
}

TEST_F(AssignParams, TheHistoryOfAHandbookTravelsWhileTheSourceKeepsIt) {
  const Context source{{"$NSI.History", "x"}, {"$NSI.History.view", "v"}, {"$NSI.History.showupdates", "u"},
                       {"$NSIParam.FullRequestHistory", "f"}};
  auto controller = MakeCom<TLayerFieldsAssignParamsController>();
  // $NSI.History arrives as "1" whatever its text was, here "x", while the other three keep their
  // values.
  EXPECT_THAT(Pass(*controller, 8, source),
              ElementsAre(Pair("$NSI.History", "1"), Pair("$NSI.History.showupdates", "u"),
                          Pair("$NSI.History.view", "v"), Pair("$NSIParam.FullRequestHistory", "f")));
  EXPECT_FALSE(Pass(*controller, 3, source).contains("$NSI.History.showupdates")) << "for variants 1 and 8 only";
  // The view setting alone is not enough: with $NSI.History missing from the source nothing is
  // passed.
  EXPECT_THAT(Pass(*controller, 3, {{"$NSI.History.view", "v"}}), IsEmpty());
}

TEST_F(AssignParams, TheSmallPassersCopyTheirNamesForTheirVariants) {
  struct Case {
    ComPtr<IController> controller;
    int32_t variant;
    Context source;
    Context passed;
  };
  // Most controllers appear with a variant that passes and one that does not. The facial account
  // one also renames: ЛицевойСчетЗадачи arrives as $Layer.FacialAccCls for variant 4, not for 5,
  // and an empty value is not passed at all.
  const Case cases[] = {
      {MakeCom<TDateAssignParamsController>(), 1, {{"ТипДатыУнивер", "2"}, {"НачальнаяДата", "01.01.2025"}},
       {{"ТипДатыУнивер", "2"}, {"НачальнаяДата", "01.01.2025"}}},
      {MakeCom<TDateAssignParamsController>(), 3, {{"ТипДатыУнивер", "2"}}, {}},
      {MakeCom<TRejectDocAssignParamsController>(), 1, {{"Задачи.ВыбиратьОтклоненные", "1"}},
       {{"Задачи.ВыбиратьОтклоненные", "1"}}},
      {MakeCom<TUserAssignParamsController>(), 1, {{"$Layer.OwnerUser", "3"}, {"$Layer.ExecuterUser", "4"}},
       {{"$Layer.ExecuterUser", "4"}, {"$Layer.OwnerUser", "3"}}},
      {MakeCom<TUserAssignParamsController>(), 5, {{"$Layer.OwnerUser", "3"}}, {}},
      {MakeCom<TTaskFacialAccClsAssignParamsController>(), 4, {{"ЛицевойСчетЗадачи", "0107"}},
       {{"$Layer.FacialAccCls", "0107"}}},
      {MakeCom<TTaskFacialAccClsAssignParamsController>(), 5, {{"ЛицевойСчетЗадачи", "0107"}}, {}},
      {MakeCom<TTaskFacialAccClsAssignParamsController>(), 1, {{"ЛицевойСчетЗадачи", ""}}, {}},
      {MakeCom<TStatesAssignParamsController>(), 4, {{"КодыСостояний", "1,2"}}, {{"КодыСостояний", "1,2"}}},
      {MakeCom<TStatesAssignParamsController>(), 3, {{"КодыСостояний", "1,2"}}, {}},
  };
  for (const Case& c : cases) {
    // Names the controller and variant in a failure message, since all the cases share one EXPECT.
    SCOPED_TRACE(c.controller->ToString() + " " + std::to_string(c.variant));
    EXPECT_EQ(Pass(*c.controller, c.variant, c.source), c.passed);
  }
}

TEST_F(AssignParams, TheStateOfTheReceiverFollowsTheVariantAndTheSourcesWishes) {
  auto controller = MakeCom<TStateAssignParamsController>();
  const Context accepted{{"$Layer.Сотояние", "1"}};
  EXPECT_EQ(Pass(*controller, 1, {}), accepted);
  EXPECT_EQ(Pass(*controller, 1, {{"ТипДатыУнивер", "1"}}), Context{}) << "a date kind chooses the state itself";
  // A flag of "1" turns the state from 1 to 2 and travels on itself, so that the receiver can pass
  // it further. With "0", below, the result is the same as with no flag, and the flag stays
  // behind.
  EXPECT_EQ(Pass(*controller, 1, {{"ПоказыватьНеутвержденныеДокументыВСправочнике", "1"}}),
            (Context{{"$Layer.Сотояние", "2"}, {"ПоказыватьНеутвержденныеДокументыВСправочнике", "1"}}));
  EXPECT_EQ(Pass(*controller, 1, {{"ПоказыватьНеутвержденныеДокументыВСправочнике", "0"}}), accepted);
  // This flag must be readable as a number; "да" throws instead of being taken as unset. The date
  // filter flag further down does accept "да".
  EXPECT_THROW(Pass(*controller, 1, {{"ПоказыватьНеутвержденныеДокументыВСправочнике", "да"}}), EBaseException);
  // Variant 2 sets the state even with a date kind in the source, where variant 1 leaves it out.
  EXPECT_EQ(Pass(*controller, 2, {{"ТипДатыУнивер", "1"}}), accepted);
  EXPECT_EQ(Pass(*controller, 4, {}), accepted);
  EXPECT_EQ(Pass(*controller, 3, {}), Context{}) << "a handbook without a date kind gets no state";
  // "*" in the plural name, for all handbooks, is passed on as "1" and also sets the singular flag
  // for the receiving one. The date flag is normalized from "да" to "1" in the same way.
  EXPECT_EQ(Pass(*controller, 3,
                 {{"$Filter.ОтключитьФильтрациюСправочниковПоСостоянию", "*"},
                  {"$Filter.ОтключитьФильтрациюСправочникаПоДатам", "да"}}),
            (Context{{"$Filter.ОтключитьФильтрациюСправочникаПоДатам", "1"},
                     {"$Filter.ОтключитьФильтрациюСправочникаПоСостоянию", "1"},
                     {"$Filter.ОтключитьФильтрациюСправочниковПоСостоянию", "1"}}));
  EXPECT_EQ(Pass(*controller, 3, {{"$Filter.ОтключитьФильтрациюСправочниковПоСостоянию", "Док"}}), Context{});
}

TEST_F(AssignParams, AHandbookOfAListedFieldOffersNotApprovedDocuments) {
  // Registers the controller under its name; CreateController below looks it up by that name.
  RegisterLayerHelpersControllers();
  ComPtr<IController> controller = CreateController("Платформа.Слои.РазрешитьВыборНепринятыхДокументовИзСправочника");
  // Runs the controller the way an event handler is called: the event sits in its own parameter
  // set, which is nested in the controller's parameters next to the list of allowed fields.
  auto ask = [&](const char* field, int32_t variant) {
    auto event = MakeCom<TAssignParamsEvent>(nullptr, CoVariables::Create(), CoVariables::Create(), variant);
    auto eventParams = MakeCom<TParamValues>();
    eventParams->Set_AsItf("ОписаниеПередачи", ComPtr<IAssignParamsEvent>(event.Get()));
    eventParams->Set_Value("ИмяПоля", field);
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("ПараметрыСобытия", eventParams);
    params->Set_Value("ДоступныеПоля", "Клиент,Договор");
    controller->Execute(params.Get());
    return Texts(*event->GetTargetParams());
  };
  // The field is matched without regard to case, so "договор" finds Договор. The next check shows
  // that whole names are compared: Договор2 is not taken for Договор.
  EXPECT_EQ(ask("договор", 3), (Context{{"ПоказыватьНеутвержденныеДокументыВСправочнике", "1"}}));
  EXPECT_EQ(ask("Договор2", 3), Context{});
  EXPECT_EQ(ask("Договор", 1), Context{}) << "handbooks only";
}

TEST_F(AssignParams, ACalculationMayReadNotAcceptedDocuments) {
  RegisterLayerHelpersControllers();
  ComPtr<IController> controller =
      CreateController("Платформа.Слои.РазрешитьВыборНепринятыхДокументовПриВычисленияхКвенди");
  // Here the variant and the receiver are passed directly, with no event around them, and the
  // receiver is changed in place. The result is therefore the whole receiver, including what it
  // held before.
  auto run = [&](int32_t variant, const Context& target) {
    ComPtr<IVariables> receiver = Variables(target);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("ВариантПрисвоения", variant);
    params->Set_AsItf("ПараметрыПриемника", receiver);
    controller->Execute(params.Get());
    return Texts(*receiver);
  };
  // The state restriction is removed and the date kind set to "0". If the receiver already has a
  // date kind, as in the next check, both values stay as they were.
  EXPECT_EQ(run(1, {{"$Layer.Сотояние", "1"}}), (Context{{"ТипДатыУнивер", "0"}}));
  EXPECT_EQ(run(1, {{"$Layer.Сотояние", "1"}, {"ТипДатыУнивер", "2"}}),
            (Context{{"$Layer.Сотояние", "1"}, {"ТипДатыУнивер", "2"}}));
  EXPECT_EQ(run(3, {{"$Layer.Сотояние", "1"}}), (Context{{"$Layer.Сотояние", "1"}}));
  // The receiver is required: leaving it out raises an error and is not passed over silently.
  auto missing = MakeCom<TParamValues>();
  missing->Set_Value("ВариантПрисвоения", 1);
  EXPECT_THROW(controller->Execute(missing.Get()), EIllegalArgumentException);
}

}  // namespace
