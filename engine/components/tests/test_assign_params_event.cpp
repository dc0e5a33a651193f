// The assign-params event: its factory, rename mapping, named properties and automation form.

#include <gmock/gmock.h>

#include "engine/components/uAssignParamsDelegate.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Every test registers the event class and takes it out of the factory again, so the registration
// does not carry over to the next test. The name removed here must stay the one NewEvent asks for.
class AssignParamsEvent : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAssignParamsDelegate(); }
  void TearDown() override { ObjectFactory()->UnregisterClass("System.AssignParamsEvent"); }
  // Creation goes through the factory by name instead of building the object directly, so the
  // tests also cover the registration.
  static ComPtr<IAssignParamsEvent> NewEvent() {
    return CreateObjectAs<IAssignParamsEvent>("System.AssignParamsEvent");
  }
  // The returned pointer is borrowed: the reference made by the query ends with the return, so the
  // caller's event has to outlive every use of it.
  static IObjectPropsAccessor* Props(const ComPtr<IAssignParamsEvent>& event) {
    return QueryAs<IObjectPropsAccessor>(event).Get();
  }
};

// Two events are made because one alone could not show whether the factory hands out a shared
// object.
TEST_F(AssignParamsEvent, TheFactoryMakesANewEmptyEventEveryTime) {
  ComPtr<IAssignParamsEvent> first = NewEvent();
  ComPtr<IAssignParamsEvent> second = NewEvent();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_FALSE(first->GetSourceParams() || first->GetTargetParams() || first->GetObject());
  EXPECT_EQ(first->GetAssignVariant(), 0);
  // The mapping is null until one is set, which differs from an empty list; the text property
  // covers this by reading as an empty text.
  EXPECT_FALSE(first->GetRenameMapping());
}

TEST_F(AssignParamsEvent, TheRenameMappingRenamesListedNamesOnly) {
  ComPtr<IAssignParamsEvent> event = NewEvent();
  EXPECT_EQ(event->MapName("Год"), "Год") << "without a mapping every name stays";
  EXPECT_EQ(Props(event)->GetPropValue("МаппингПереименования").AsString(), "");

  // The comma text becomes one line for each item, with the old name before the equals sign and
  // the new one after it. The lookup ignores case, so the lower-case year below still finds its
  // line.
  Props(event)->SetPropValue("МаппингПереименования", Variant("Год=Период,Бюджет=БюджетРасчета"));
  EXPECT_EQ(event->MapName("год"), "Период");
  EXPECT_EQ(event->MapName("Бюджет"), "БюджетРасчета");
  EXPECT_EQ(event->MapName("Версия"), "Версия");
  EXPECT_THAT(*event->GetRenameMapping(), ElementsAre("Год=Период", "Бюджет=БюджетРасчета"));

  // Items in quotes may hold blanks, and a doubled quote inside stands for one quote. The second
  // item therefore maps to a name that itself ends in a quoted word. Reading the text back gives
  // the same items without the blank after the comma.
  event->SetRenameMapping("\"Вид работ=Вид\", \"Статья=Код \"\"статьи\"\"\"");
  EXPECT_EQ(event->MapName("Вид работ"), "Вид");
  EXPECT_EQ(event->MapName("Год"), "Год") << "setting the mapping replaces its lines";
  EXPECT_EQ(Props(event)->GetPropValue("МаппингПереименования").AsString(),
            "\"Вид работ=Вид\",\"Статья=Код \"\"статьи\"\"\"")
      << "the comma text quotes items with blanks or quotes";
}

TEST_F(AssignParamsEvent, NamedPropertiesReadAndWriteTheEvent) {
  ComPtr<IAssignParamsEvent> event = NewEvent();
  ComPtr<IVariables> source = CoVariables::Create();
  ComPtr<IObject> layer = MakeCom<TBaseObject>();
  IObjectPropsAccessor* props = Props(event);
  // Names are matched without regard to case: this lower-case spelling sets the same property that
  // is later cleared through its usual spelling.
  props->SetPropValue("параметрыисточника", Variant(source));
  props->SetPropValue("Объект", Variant(layer));
  // Text is converted to the property's integer type, so "5" is read back as 5.
  props->SetPropValue("ВариантПрисвоения", Variant("5"));
  // Writing to an unknown name raises no error and stores nothing. Reading such a name gives Null,
  // while a known property that has not been set gives Empty.
  props->SetPropValue("Приемник", Variant(int32_t{1}));
  EXPECT_EQ(event->GetSourceParams().Get(), source.Get());
  EXPECT_EQ(event->GetObject().Get(), layer.Get());
  EXPECT_EQ(event->GetAssignVariant(), 5);
  EXPECT_TRUE(props->GetPropValue("Приемник").IsNull()) << "a name outside the table";
  EXPECT_TRUE(props->GetPropValue("ПараметрыПриемника").IsEmpty());

  // An object of another kind, a number and a text are all refused with the same code. FAIL leaves
  // the test by returning, so the catch cannot mistake it for the expected error.
  for (const Variant& wrong : {Variant(layer), Variant(int32_t{5}), Variant("текст")}) {
    try {
      props->SetPropValue("ПараметрыПриемника", wrong);
      FAIL() << "a value that is no variables collection: " << VarTypeName(wrong.Type());
    } catch (const EComError& e) {
      EXPECT_EQ(e.Code(), E_NOINTERFACE);
    }
  }
  // The refused writes have left the property unset. Null, in contrast, is accepted and clears an
  // interface property.
  EXPECT_FALSE(event->GetTargetParams());
  props->SetPropValue("ПараметрыИсточника", Variant::Null());
  EXPECT_FALSE(event->GetSourceParams());

  ComPtr<IList> described = props->EnumPropsList();
  ASSERT_EQ(described->Size(), 5);
  std::vector<std::string> names;
  std::vector<int32_t> kinds;
  for (int32_t i = 0; i < described->Size(); ++i) {
    // Each described property is itself a parameter collection, read by the keys of AccPropParams.
    auto entry = QueryAs<IParamValues>(described->Get(i).Get());
    names.push_back(entry->Get_AsString(AccPropParams::Name));
    kinds.push_back(entry->Get_AsInteger(AccPropParams::Kind));
  }
  EXPECT_THAT(names, ElementsAre("ПараметрыИсточника", "ПараметрыПриемника", "Объект", "ВариантПрисвоения",
                                 "МаппингПереименования"));
  // Kinds pair with the names by position: the three properties that hold interfaces give 5, the
  // integer one 2 and the text one 3.
  EXPECT_THAT(kinds, ElementsAre(5, 5, 5, 2, 3));
}

TEST_F(AssignParamsEvent, TheAutomationFormHoldsThePropertiesAndTheMappingOnlyWhenSet) {
  ComPtr<IVariables> source = CoVariables::Create();
  ComPtr<IVariables> target = CoVariables::Create();
  // The event is built directly here, as the constructor can set both collections and the assign
  // variant at once.
  auto event = MakeCom<TAssignParamsEvent>(ComPtr<IObject>(), source, target, 1);
  auto automation = event->GetImplementator().AsInterface<IVariables>();
  ASSERT_TRUE(automation);
  EXPECT_EQ(automation->Get("ПараметрыИсточника").AsInterface<IVariables>().Get(), source.Get());
  EXPECT_EQ(automation->Get("ПараметрыПриемника").AsInterface<IVariables>().Get(), target.Get());
  EXPECT_EQ(automation->Get("ВариантПрисвоения").AsInt32(), 1);
  EXPECT_FALSE(automation->Has("МаппингПереименования"));

  event->SetRenameMapping("Год=Период");
  // The automation form is asked for again after the mapping is set; the test does not expect the
  // one taken earlier to follow the change.
  EXPECT_EQ(event->GetImplementator().AsInterface<IVariables>()->Get("МаппингПереименования").AsString(), "Год=Период");
  // The way back from the automation side leads to this very event, not to a copy.
  EXPECT_EQ(event->GetNativeLayer().AsInterface<IAssignParamsEvent>().Get(),
            static_cast<IAssignParamsEvent*>(event.Get()));
}

}  // namespace
