// Older panels built by assembly name from the metadata of a throw-away copy of the demo
// database: their definitions, the order of their parameters, the parameters' events and the
// frame around a set value, removing parameters, and the factory.

#include <gmock/gmock.h>

#include "engine/components/uFactoryMetadataSourceItf.h"
#include "engine/manager/uLayerEntityList.h"
#include "engine/manager/uRecordAdapter.h"
#include "engine/components/uObjectPaths.h"
#include "params/older/tests/uParamsConstraintTestSupport.h"
#include "params/older/uParamBase.h"
#include "params/older/uParamBaseDefImpl.h"
#include "params/older/uParamStyle.h"
#include "params/older/uParamsConstraint.h"
#include "platform/orvanta/tests/uTestControllers.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using ParamsConstraint = ParamsConstraintTest;

Variant Itf(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }

// The index counts in the order of the model's parameter list, which need not be that of its
// definitions.
ComPtr<IParamBase> ParamAt(IParamsConstraint& model, int32_t index) {
  return QueryAs<IParamBase>(model.GetParams()->Get(index));
}

// Finalized is a method of the class, not of the interface. The cast to a reference throws if the
// parameter is of another class.
bool IsFinalized(IParamBase& param) { return dynamic_cast<TParamBase&>(param).Finalized(); }

TEST_F(ParamsConstraint, TheModelOrdersItsParametersByPositionKeepingTheDefinitionOrderOfEqualOnes) {
  ComPtr<IParamsConstraint> model = Model("Тест.Сборка");
  ASSERT_TRUE(model);
  EXPECT_THAT(Names<IParamBaseDef>(model->GetParamDefs().Get()), ElementsAre("А", "Б", "В", "Г")) << "the definitions by name";
  // The definitions А, Б, В, Г have the positions 5, 2, 2, 1. Б and В are equal, so they stay in
  // the order in which they were defined.
  EXPECT_THAT(Names(model->GetParams().Get()), ElementsAre("Г", "Б", "В", "А")) << "positions 1, 2, 2, 5";

  auto added = MakeCom<TParamBaseDefImpl>();
  added->SetName("Новый");
  auto heard = MakeCom<TEventRecorder>();
  // Connected before AddParam, since the event is fired during that call.
  QueryAs<IEventedObject>(model)->ConnectController("ДобавлениеПараметраВМодель", heard);
  ComPtr<IParamBase> param = model->AddParam(added.Get());
  // Sorting again would put position 0 in front. A parameter added later goes to the end whatever
  // its position, so the order by position holds for the model as first built.
  EXPECT_THAT(Names(model->GetParams().Get()), ElementsAre("Г", "Б", "В", "А", "Новый")) << "position 0, appended";
  EXPECT_THAT(heard->calls, ElementsAre("МодельПараметра=Новый"));
  EXPECT_EQ(param->GetModel().Get(), model.Get());
  // A null definition gives a null parameter and no exception.
  EXPECT_FALSE(model->AddParam(nullptr));

  // The search ignores letter case, and an empty or unknown name gives null, so callers have to
  // check the result.
  EXPECT_EQ(model->FindParam("г").Get(), ParamAt(*model, 0).Get()) << "any letter case";
  EXPECT_FALSE(model->FindParam(""));
  EXPECT_FALSE(model->FindParam("Нет"));
  ComPtr<IList> props = dynamic_cast<TParamsConstraint&>(*model).EnumProps();
  // Parameters come last among the model's properties, so the newest one is the final entry, with
  // the parameter object itself as its value.
  auto last = QueryAs<IParamValues>(props->Get(props->Size() - 1));
  EXPECT_EQ(last->Get_AsString(AccPropParams::Name), "Новый") << "each parameter is listed as a property";
  EXPECT_EQ(last->Get_AsItf(AccPropParams::Value).Get(), static_cast<IUnknown*>(param.Get()));
}

TEST_F(ParamsConstraint, AParameterTakesItsDefinitionsDataAndStyleButNotItsRestrictionType) {
  ComPtr<IParamsConstraint> model = Model("Тест.Сборка");
  ComPtr<IParamBase> text = model->FindParam("А");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetCaption(), "Текст");
  EXPECT_EQ(text->GetValue(), Variant("abc"));
  EXPECT_EQ(text->GetValueType(), 3);
  EXPECT_EQ(text->GetLevel(), 1);
  EXPECT_EQ(text->GetMask(), "m");
  EXPECT_EQ(text->GetPosition(), 5);
  EXPECT_TRUE(text->GetEnabled());
  EXPECT_TRUE(text->GetVisible());
  EXPECT_TRUE(text->GetEditable());
  EXPECT_EQ(text->GetTag(), 7);
  EXPECT_EQ(text->GetValueList(), "x=1,y=2");
  ASSERT_TRUE(text->GetStyle());
  EXPECT_EQ(text->GetStyle()->GetID(), 301);
  // The style's texts come from the metadata and are parsed here: 0x01 for ebsCheck with 0x04 for
  // ebsEllipsis.
  EXPECT_EQ(TParamStyle(text->GetStyle()).EditStyle(), 0x0005) << "ebsEllipsis | ebsCheck";
  EXPECT_EQ(TParamStyle(text->GetStyle()).Options(), 0x04) << "poPickListNames";

  ComPtr<IParamBase> sum = model->FindParam("Б");
  // Index 1 is Б, because the definitions are listed by name. Its definition says "=", yet the
  // parameter made from it starts with an empty type.
  EXPECT_EQ(QueryAs<IParamBaseDef>(model->GetParamDefs()->Get(1))->GetConstraintType(), "=");
  EXPECT_EQ(sum->GetConstraintType(), "") << "the restriction type starts empty";
  EXPECT_FALSE(sum->GetStyle());
  EXPECT_FALSE(model->FindParam("В")->GetEnabled());
  EXPECT_FALSE(model->FindParam("В")->GetVisible());
}

TEST_F(ParamsConstraint, ADefinitionLooksItsStyleUpAgainOnceTheKeptOneIsGone) {
  ComPtr<IParamsConstraint> model = Model("Тест.Сборка");
  // Index 0 is А, the parameter whose style has the ID 301.
  auto definition = QueryAs<IParamBaseDef>(model->GetParamDefs()->Get(0));
  ComPtr<IParamBaseStyleDef> style = definition->GetStyle();
  ASSERT_TRUE(style);
  EXPECT_EQ(style->GetEditStyle(), "ebsEllipsis,ebsCheck");
  // The second call gives the very same object, so the definition does not look the style up each
  // time.
  EXPECT_EQ(definition->GetStyle().Get(), style.Get()) << "kept while it lives";
  TLayerEntityList* styles = dynamic_cast<TRecordAdapter&>(*style).OwnerList();
  ASSERT_TRUE(styles);
  // Places the list's data on the row of this style. Without it the edit below would change
  // whichever row happens to be current.
  ASSERT_TRUE(styles->LocateEntity(style.Get()));
  TStaticSet& data = *styles->GetLayer()->GetData();
  data.Edit();
  data.FieldByName("Наименование").SetAsString("Многоточие, исправленное");
  // Posting the edit makes the list drop the object that stood for the row. The test still holds a
  // pointer to it, which is why the next line asks whether the entity is alive instead of testing
  // the pointer.
  data.Post();
  EXPECT_FALSE(IsEntityAlive(style.Get())) << "the list let the old row go";
  // The definition must notice that the style it kept is dead and fetch a new one, which carries
  // the corrected name.
  ComPtr<IParamBaseStyleDef> again = definition->GetStyle();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetName(), "Многоточие, исправленное") << "looked up again";

  // Clearing the style writes a null into the code field, and reading it back then gives null
  // without an error.
  definition->SetStyle(nullptr);
  EXPECT_TRUE(definition->IsNull("КодСтиля"));
  EXPECT_FALSE(definition->GetStyle()) << "a null style code names no style, and the field is not required";
  // Setting a style stores its code, 301, in the definition's row, so the link survives as data
  // and not just as a kept pointer.
  definition->SetStyle(again.Get());
  EXPECT_EQ(definition->Get_AttributeValue("КодСтиля").AsInt32(), 301);
}

TEST_F(ParamsConstraint, TheFactoryGivesOneModelPerAssemblyAndRefusesANameWithoutOne) {
  ComPtr<IParamsConstraint> first = Model("Тест.Сборка");
  // The same address shows that the second request found the first model and did not build another
  // for the differently written name.
  EXPECT_EQ(Model("тест.сборка").Get(), first.Get()) << "the same model, whatever the letter case";
  EXPECT_NE(Model("Тест.Дубли").Get(), first.Get());

  auto factory = ObjectFactory()->GetFactory("System.ParamsConstraint");
  EXPECT_EQ(ObjectFactory()->FactoryCaption("System.ParamsConstraint"), "ПараметрыОграничений");
  EXPECT_THAT(factory->GetSupportedClassNames(), ::testing::IsSupersetOf({"Тест.Сборка", "Тест.Дубли"}));
  auto source = QueryAs<IFactoryMetadataSource>(factory);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->MetadataLayerName(), "Платформа.ПанельПараметров.СборкаПараметров");
  EXPECT_EQ(source->NameFieldName(), "Название");

  // Asked twice on purpose: a first failure that left something behind under this name could let
  // the second request through.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      Model("Тест.Нет");
      ADD_FAILURE() << "an assembly nobody defined";
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.Message(), HasSubstr("Тест.Нет"));
      EXPECT_EQ(e.MethodName(), "GetChild");
    }
  }
  // FindChild answers null for an unknown name, where the request above ends in an exception from
  // GetChild.
  EXPECT_FALSE(factory->FindChild("Тест.Нет")) << "nothing was made for it";
}

TEST_F(ParamsConstraint, RemovingAParameterRemovesAndFinalizesThatSameParameter) {
  ComPtr<IParamsConstraint> model = Model("Тест.Дубли");
  ComPtr<IParamBase> first = ParamAt(*model, 0);
  ComPtr<IParamBase> second = ParamAt(*model, 1);
  // The test depends on two parameters with one name, so that removal by object can be told from
  // removal by name.
  ASSERT_EQ(first->GetName(), second->GetName());
  EXPECT_EQ(model->FindParam("Дубль").Get(), second.Get()) << "the later of one name";
  auto heard = MakeCom<TEventRecorder>();
  QueryAs<IEventedObject>(model)->ConnectController("УдалениеПараметраИзМодели", heard);
  std::vector<IParamBase*> removed;
  // A second listener on the same event. The recorder notes names, which are equal here, so the
  // addresses are needed to tell which parameter went. The test's own pointers keep both objects
  // alive until they are compared.
  QueryAs<IEventedObject>(model)->ConnectController(
      "УдалениеПараметраИзМодели", MakeController([&](IParamValues* params) {
        removed.push_back(QueryAs<IParamBase>(params->Get_AsItf("МодельПараметра")).Get());
      }));

  // Passes the later of the two. A search by name from the front would take the first instead.
  model->RemoveParam(second.Get());
  EXPECT_THAT(Names(model->GetParams().Get()), ElementsAre("Дубль", "Слушаемый"));
  EXPECT_EQ(ParamAt(*model, 0).Get(), first.Get()) << "the one passed in went, not the first of its name";
  // The removed parameter is finalized but not yet destroyed, because the test still holds it.
  // That is why it can be asked at all.
  EXPECT_TRUE(IsFinalized(*second));
  EXPECT_FALSE(IsFinalized(*first));

  // A parameter the model does not hold stands for the first of its name.
  ComPtr<IObject> stranger = QueryAs<IObject>(first)->Clone();
  // The clone has the name "Дубль" but is not in the model. The one parameter left with that name
  // goes in its place.
  model->RemoveParam(QueryAs<IParamBase>(stranger).Get());
  EXPECT_THAT(Names(model->GetParams().Get()), ElementsAre("Слушаемый"));
  EXPECT_TRUE(IsFinalized(*first));
  // The object passed in stays untouched: the parameter found by name is the one that is
  // finalized.
  EXPECT_FALSE(IsFinalized(*QueryAs<IParamBase>(stranger)));
  EXPECT_THAT(removed, ElementsAre(second.Get(), first.Get())) << "the event names the parameter that goes";
  EXPECT_THAT(heard->calls, ElementsAre("МодельПараметра=Дубль", "МодельПараметра=Дубль"));

  // With no parameter of that name left, the call changes nothing and finalizes nothing.
  model->RemoveParam(QueryAs<IParamBase>(stranger).Get());
  EXPECT_EQ(model->GetParams()->Size(), 1) << "no parameter of that name is left";
  for (int32_t i = 0; i < model->GetParams()->Size(); ++i) EXPECT_FALSE(IsFinalized(*ParamAt(*model, i)));
  // The clone belongs to no model that would finalize it, so the test does so itself.
  stranger->Finalize();
}

TEST_F(ParamsConstraint, RemovingChildParametersRemovesThemFromTheModel) {
  ComPtr<IParamsConstraint> model = Model("Тест.Дубли");
  ComPtr<IParamBase> owner = model->FindParam("Слушаемый");
  ComPtr<IParamBase> child = ParamAt(*model, 1);
  // The child is the later "Дубль", filed under the name it shares with the first. Removing
  // children by name alone would hit the wrong one.
  owner->GetChildParams()->Put("Дубль", ComPtr<IUnknown>(child));
  // Takes each child out of the model as well and finalizes it, then leaves the owner's own list
  // empty.
  owner->RemoveChildParams();
  EXPECT_THAT(Names(model->GetParams().Get()), ElementsAre("Дубль", "Слушаемый"));
  EXPECT_NE(ParamAt(*model, 0).Get(), child.Get());
  EXPECT_TRUE(IsFinalized(*child));
  EXPECT_EQ(owner->GetChildParams()->Size(), 0);
}

TEST_F(ParamsConstraint, SettersFireTheirEventsWithTheirValues) {
  ComPtr<IParamBase> param = Model("Тест.Сборка")->FindParam("Б");
  // One recorder listens to six events, so its calls also show the order in which the setters
  // fired.
  auto heard = MakeCom<TEventRecorder>();
  auto points = QueryAs<IEventedObject>(param);
  for (const char* event : {"УстановитьЗаголовокПараметра", "УстановитьЗначениеПараметра",
                            "УстановитьТипОграниченияПараметра", "УстановитьПозицию", "Разблокировать",
                            "УстановитьСписокЗначенийПараметра"})
    points->ConnectController(event, heard);
  param->SetCaption("Итог");
  param->SetValue(Variant(15));
  param->SetConstraintType(">=");
  // Overwrites the ">=" set just above, since both setters write one stored value, but fires no
  // event. A listener to the type event is not told of this change.
  param->SetConstraintKind("<");
  param->SetPosition(3);
  param->SetValueList("a,b");
  param->SetEnabled(false);
  // Seven setters were called and six events heard; the restriction kind is the silent one.
  ASSERT_EQ(heard->calls.size(), 6u);
  EXPECT_THAT(std::vector<std::string>(heard->calls.begin(), heard->calls.end() - 1),
              ElementsAre("Текст=Итог", "Текст=15", "ТипОграничения=>=", "Позиция=3", "СписокЗначений=a,b"))
      << "setting the restriction kind fires nothing";
  // Checked by its beginning alone, so the test does not depend on how a boolean is written as
  // text.
  EXPECT_THAT(heard->calls.back(), HasSubstr("Значение="));
  EXPECT_EQ(param->GetConstraintType(), "<") << "kind and type are one value";
  EXPECT_FALSE(param->GetEnabled());
  auto props = QueryAs<IObjectPropsAccessor>(param);
  // The property reads the same flag that SetEnabled wrote, and writing it brings the seventh
  // event.
  EXPECT_FALSE(props->GetPropValue("Разблокировать").AsBool());
  props->SetPropValue("Разблокировать", Variant(true));
  EXPECT_TRUE(param->GetEnabled()) << "the property is written through the setter";
  EXPECT_THAT(heard->calls.back(), HasSubstr("Значение="));
  EXPECT_EQ(heard->calls.size(), 7u);
}

TEST_F(ParamsConstraint, AValueReadLetsHandlersReplaceItWithoutChangingTheStoredOne) {
  ComPtr<IParamBase> param = Model("Тест.Сборка")->FindParam("Б");
  // The handler receives the stored value under "Результат" and what it leaves there is what the
  // caller of GetValue gets: "10" becomes "10+".
  auto replace = MakeController([](IParamValues* params) {
    params->Set_Value("Результат", Variant(params->Get_AsString("Результат") + "+"));
  });
  // The controller is kept in a variable because disconnecting it needs the same object again.
  QueryAs<IEventedObject>(param)->ConnectController("ПолучитьЗначениеПараметра", replace);
  EXPECT_EQ(param->GetValue(), Variant("10+"));
  QueryAs<IEventedObject>(param)->DisconnectController("ПолучитьЗначениеПараметра", replace.Get());
  // Had the handler's answer been stored, this read would still give "10+" after the
  // disconnection.
  EXPECT_EQ(param->GetValue(), Variant("10"));
}

TEST_F(ParamsConstraint, AParametersOwnHandlersDoNotHearItsSetValueAndAreConnectedAgainAfterwards) {
  ComPtr<IParamBase> param = Model("Тест.Дубли")->FindParam("Слушаемый");
  auto points = QueryAs<IConnectionPoints>(param);
  auto panel = MakeCom<TEventRecorder>();
  points->ConnectController("УстановитьЗначениеПараметра", panel);
  // Fires the event without going through SetValue, so nothing is disconnected around it. This is
  // how the test finds out whether the metadata handler is connected at the moment.
  auto fireDirectly = [&](const char* text) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Текст", Variant(text));
    points->FireEvent("УстановитьЗначениеПараметра", params.Get());
  };

  param->SetValue(Variant("x"));
  EXPECT_THAT(panel->calls, ElementsAre("Текст=x")) << "the panel's controllers hear it";
  // For the length of its own event the parameter takes the handlers from its metadata off. They
  // therefore do not react to a value it sets itself, while controllers connected later do hear
  // it.
  EXPECT_TRUE(handler_->calls.empty()) << "the metadata handler does not";
  fireDirectly("снаружи");
  EXPECT_THAT(handler_->calls, ElementsAre("Текст=снаружи")) << "connected again";

  // Throws in the middle of the event, while the parameter's own handlers are off. They have to be
  // connected again on this way out too.
  auto failing = MakeController([](IParamValues*) { throw EBaseException("Тест", "сбой слушателя"); });
  points->ConnectController("УстановитьЗначениеПараметра", failing);
  points->ConnectController("УстановитьТипОграниченияПараметра", failing);
  EXPECT_THROW(param->SetValue(Variant("y")), EBaseException);
  // The new value stays although the call failed, so an exception from SetValue does not mean that
  // the old value is still there.
  EXPECT_EQ(param->GetValue(), Variant("y")) << "stored before the event";
  EXPECT_THROW(param->SetConstraintType("in"), EBaseException) << "the same frame around the restriction type";
  EXPECT_EQ(param->GetConstraintType(), "in");
  // Has to go before the event is fired again, or it would throw out of the direct call as well.
  points->DisconnectController("УстановитьЗначениеПараметра", failing.Get());
  fireDirectly("после сбоя");
  // One entry per direct firing. A missing "после сбоя" would mean the handler was lost after the
  // error, and a double one that it was connected twice.
  EXPECT_THAT(handler_->calls, ElementsAre("Текст=снаружи", "Текст=после сбоя"))
      << "connected again after the error, once";
}

TEST_F(ParamsConstraint, StandardRequestsNeedTheParameterNameAndPassItOnTyped) {
  ComPtr<IParamsConstraint> model = Model("Тест.Сборка");
  ComPtr<IParamBase> param = model->FindParam("Б");
  std::vector<Variant> states;
  std::vector<std::string> texts;
  // The lambda holds references to locals of this test, and the checks of both lists' sizes below
  // make sure that it really ran.
  QueryAs<IEventedObject>(param)->ConnectController("УстановитьСостояниеЧек", MakeController([&](IParamValues* p) {
    states.push_back(p->Get_Value("Состояние"));
    EXPECT_EQ(p->Get_AsItf("Модель").Get(), static_cast<IUnknown*>(model.Get()));
  }));
  QueryAs<IEventedObject>(param)->ConnectController(
      "УстановитьЗначение", MakeController([&](IParamValues* p) { texts.push_back(p->Get_AsString("Текст")); }));

  auto request = MakeCom<TParamValues>();
  request->Set_Value("Модель", Itf(model.Get()));
  // The string serves twice: it chooses the call to make and is the method name expected in the
  // exception.
  for (const char* method : {"TParamBase.StdSetValue", "TParamBase.StdSetCheckState"}) {
    try {
      if (std::string(method) == "TParamBase.StdSetValue")
        param->StdSetValue(request.Get());
      else
        param->StdSetCheckState(request.Get());
      ADD_FAILURE() << method;
    } catch (const EIllegalArgumentException& e) {
      EXPECT_EQ(e.Message(), "не задано значение параметра: ИмяПараметра");
      EXPECT_EQ(e.MethodName(), method);
    }
  }
  EXPECT_TRUE(states.empty() && texts.empty()) << "nothing fired without the name";

  // Despite its name, this entry carries the value to set. "1" leaves StdSetCheckState as the
  // integer state 1 and StdSetValue as the text "1".
  request->Set_Value("ИмяПараметра", Variant("1"));
  param->StdSetCheckState(request.Get());
  param->StdSetValue(request.Get());
  ASSERT_EQ(states.size(), 1u);
  EXPECT_EQ(states[0].Type(), VarType::Int32);
  EXPECT_EQ(states[0].AsInt32(), 1);
  EXPECT_THAT(texts, ElementsAre("1"));
}

TEST_F(ParamsConstraint, AParameterKeepsEntriesInItsCacheByPathAndAListsTwentyOneEvents) {
  ComPtr<IParamBase> param = Model("Тест.Сборка")->FindParam("Б");
  // Writes one entry into the cache through the property path, in the form that CachePath gives
  // for this name. The read below takes the same path.
  SetValueByPath(Itf(param.Get()), "Кэш[ДобавлятьПараметрыПоСлою]", Variant(true));
  EXPECT_TRUE(GetValueByPath(Itf(param.Get()), "Кэш[ДобавлятьПараметрыПоСлою]").AsBool());
  // Entries can be written, but the property that holds them refuses a new value.
  EXPECT_THROW(QueryAs<IObjectPropsAccessor>(param)->SetPropValue("Кэш", Variant(1)), EIllegalArgumentException)
      << "the cache is not replaced";

  auto events = dynamic_cast<TParamBase&>(*param).EnumConnectionPoints();
  // Stops the test on a shorter list, for which the index worked out below would be negative.
  ASSERT_GE(events->Size(), 21);
  // The parameter's own events are the last 21 of the list. The argument counts from the first of
  // these: in a list of 25, 0 is index 4 and 20 is index 24. An event added or moved shifts these
  // places.
  auto nameAt = [&](int32_t fromEnd) {
    return QueryAs<IParamValues>(events->Get(events->Size() - 21 + fromEnd))->Get_AsString("Name");
  };
  EXPECT_EQ(nameAt(0), "ДобавлениеПараметраСлой");
  EXPECT_EQ(nameAt(12), "УстановитьЗначениеПараметра");
  EXPECT_EQ(nameAt(20), "Разблокировать");
}

}  // namespace
