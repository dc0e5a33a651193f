// View definitions read from screendefs_fixture.sql: the kind of a view row, a composite view with
// two components, its layout, style sheet and pipeline, events, properties, handlers and
// parameter passes; required and optional references; refused writes; kept child lists and
// references that are read again once their rows changed.

#include <functional>
#include <map>

#include "engine/components/uControllersDef.h"
#include "platform/orvanta/uOrvantaExceptions.h"
#include "ui/framework/tests/uScreenDefsTestSupport.h"
#include "ui/framework/uComponentsPanelsDefs.h"
#include "ui/framework/uDocItemTypeDefs.h"
#include "ui/framework/uPainterControllers.h"
#include "ui/framework/uStyleDefs.h"
#include "ui/framework/uViewDefs.h"

using namespace mv;
using namespace mv::testing;

namespace {

// The accessors look their row up anew on each call and give an empty pointer when the row is
// absent or lacks the interface. A test that needs one adapter to outlive later changes has to
// hold it in a variable of its own.
class ViewDefs : public ScreenDefsTest {
 protected:
  ComPtr<IViewDef> View(int id) { return Row<IViewDef>(kViewDefsLayer, id); }
  ComPtr<ICompositeViewDef> Card() { return Row<ICompositeViewDef>(kViewDefsLayer, 1); }
  ComPtr<IViewComponentDef> Component(int id) { return Row<IViewComponentDef>(kViewComponentDefsLayer, id); }
  ComPtr<IListenerConnectionDef> Handler() { return Row<IListenerConnectionDef>(kViewComponentListenerDefsLayer, 1); }
  ComPtr<IListenerParamPassDef> Pass(int id) { return Row<IListenerParamPassDef>(kViewListenerParamPassDefsLayer, id); }

  // Neither the item nor the query result is checked before use, so callers assert the list's size
  // first and must name an interface the item has.
  template <class I>
  static std::string NameAt(IList* list, int32_t index) {
    return QueryAs<I>(list->Get(index))->Get_Name();
  }
};

}  // namespace

TEST_F(ViewDefs, TheEngineRegistersTheScreenDefinitionsWithoutTheScreens) {
  const std::map<std::string, void (*)()> expected = {{"RegisterViewDef", &RegisterViewDef},
                                                      {"RegisterDocItemTypeDef", &RegisterDocItemTypeDef},
                                                      {"RegisterPainterControllers", &RegisterPainterControllers},
                                                      {"RegisterComponentsPanels", &RegisterComponentsPanels}};
  // Table entries whose name is not in the map are passed over; for the others it is the function
  // pointer that counts, not just the name.
  for (const auto& procedure : RegistrationProcedures())
    if (auto it = expected.find(procedure.name); it != expected.end()) EXPECT_EQ(procedure.run, it->second) << it->first;
}

TEST_F(ViewDefs, AViewIsCompositeOnlyOfKindOneAndSharesItsIDWithControllers) {
  Start();
  EXPECT_TRUE(Card());
  for (int control : {2, 3, 5}) {  // "Вид" 0, null and 2
    // The row has to exist first: Row also answers empty for a missing row, and the next check
    // would then pass without saying anything about the kind.
    ASSERT_TRUE(View(control)) << control;
    EXPECT_FALSE(QueryAs<ICompositeViewDef>(View(control))) << control;
  }
  // Since both interfaces share one ID, a query by ID cannot tell a view from a controller. Code
  // that needs to know which it holds has to go through QueryAs, which answers empty for the wrong
  // one.
  EXPECT_EQ(IViewDef::IID, IControllerDef::IID);
  ComPtr<IUnknown> controller = Row<IUnknown>(kControllerDefsLayer, 1);
  EXPECT_TRUE(Supports(controller.Get(), IViewDef::IID)) << "the ID alone answers for both";
  EXPECT_FALSE(QueryAs<IViewDef>(controller)) << "but a controller row is no view";
  EXPECT_EQ(QueryAs<IControllerDef>(controller)->Get_Name(), "Тест.Обработчик");
  EXPECT_FALSE(Row<IControllerDef>(kViewDefsLayer, 1)) << "and a view row no controller";
  EXPECT_EQ(View(2)->Get_Name(), "Тест.Надпись");
}

TEST_F(ViewDefs, ACompositeViewHandsOutItsPartsAndItsComponentsTheirs) {
  Start();
  ComPtr<ICompositeViewDef> card = Card();
  EXPECT_EQ(card->Get_Name(), "Тест.Карточка");
  ComPtr<IList> components = card->Get_Components();
  ASSERT_EQ(components->Size(), 2);
  EXPECT_EQ(NameAt<IViewComponentDef>(components.Get(), 0), "Заголовок");
  EXPECT_EQ(NameAt<IViewComponentDef>(components.Get(), 1), "Ввод");
  EXPECT_EQ(card->Get_Layout()->Get_Name(), "Тест.Раскладка");
  EXPECT_EQ(card->Get_StyleSheet()->Get_Name(), "Тест.Таблица");
  ASSERT_EQ(card->Get_InitPipeline()->Size(), 1);
  EXPECT_EQ(QueryAs<IPipelineStepDef>(card->Get_InitPipeline()->Get(0))->Get_Identifier(), "Шаг");
  // `components` still holds the first list, so equal addresses mean the same object and not a new
  // list placed where a freed one was.
  EXPECT_EQ(card->Get_Components().Get(), components.Get()) << "kept while the layer is unchanged";

  ComPtr<IList> events = View(3)->Get_ConnectionPoints();
  ASSERT_EQ(events->Size(), 2);
  EXPECT_EQ(NameAt<IConnectionPointDef>(events.Get(), 1), "Изменение");
  EXPECT_EQ(QueryAs<IConnectionPointDef>(events->Get(0))->Get_Obj()->Get_Name(), "Тест.Поле");
  ComPtr<IList> properties = View(2)->Get_Properties();
  ASSERT_EQ(properties->Size(), 2);
  auto caption = QueryAs<IComponentPropertyDef>(properties->Get(0));
  EXPECT_EQ(caption->Get_DefaultValue(), "Надпись");
  EXPECT_EQ(caption->Get_Obj()->Get_Name(), "Тест.Надпись");

  // A view's own component side: only its delegates, and new empty lists for the rest.
  ComPtr<IEventedObjectDef> asComponent = View(2)->AsComponentDef();
  EXPECT_EQ(asComponent->GetHandlerConnections()->Size(), 0);
  // Both temporaries live until the end of the full expression, so two new lists cannot happen to
  // share an address here.
  EXPECT_NE(asComponent->GetHandlerConnections().Get(), asComponent->GetHandlerConnections().Get());
  EXPECT_EQ(asComponent->GetPropertyValues()->Size(), 0);
  EXPECT_EQ(asComponent->GetAspectConnections()->Size(), 0);
  ASSERT_EQ(asComponent->GetChildDefinitions()->Size(), 1);
  EXPECT_EQ(QueryAs<IEntity>(asComponent->GetChildDefinitions()->Get(0))->Get_AttributeValue("ИмяДелегата"),
            Variant("Тест.Делегат"));

  ComPtr<IViewComponentDef> heading = Component(1);
  EXPECT_EQ(heading->Get_Owner()->Get_Name(), "Тест.Карточка");
  EXPECT_EQ(heading->Get_ComponentType()->Get_Name(), "Тест.Надпись");
  EXPECT_EQ(heading->Get_StyleName(), "Тест.Надпись");
  // A component without a style gives an empty name and does not raise, so no check is needed
  // before reading it.
  EXPECT_EQ(Component(2)->Get_StyleName(), "") << "no style";
  ComPtr<IEventedObjectDef> headingSetup = heading->AsComponentDef();
  ComPtr<IList> settings = headingSetup->GetPropertyValues();
  ASSERT_EQ(settings->Size(), 2);
  EXPECT_EQ(QueryAs<IPropertyValueDef>(settings->Get(0))->Get_PropertyName(), "Caption");
  EXPECT_EQ(QueryAs<IPropertyValueDef>(settings->Get(0))->Get_Value(), "Привет");
  // A value whose property row cannot be found stays in the list, which is why the size above is
  // 2; just its name reads as empty.
  EXPECT_EQ(QueryAs<IPropertyValueDef>(settings->Get(1))->Get_PropertyName(), "") << "a dangling property";
  EXPECT_EQ(headingSetup->GetHandlerConnections()->Size(), 0);
  // The one handler row belongs to component 2, so component 1 gets an empty list and not the
  // handlers of the whole layer.
  EXPECT_EQ(Component(2)->AsComponentDef()->GetHandlerConnections()->Size(), 1);
  // This is a null pointer, unlike the empty lists above: a caller has to test it before asking
  // for the size.
  EXPECT_FALSE(headingSetup->GetChildDefinitions()) << "a component has no delegates";
}

TEST_F(ViewDefs, AHandlerSitsOnItsComponentsViewAndItsPassesMapTheControllersParameters) {
  Start();
  auto handler = Handler();
  // The handler and the connection are two interfaces of one row, so what is written through one
  // can be checked through the other.
  auto connection = QueryAs<IControllerConnectionDef>(handler);
  EXPECT_EQ(connection->Get_ObjectPath(), "");
  EXPECT_EQ(connection->Get_ConnectionPointName(), "Клик");
  EXPECT_EQ(connection->Get_ControllerName(), "Тест.Обработчик");
  EXPECT_EQ(handler->Get_Target()->Get_Name(), "Тест.Поле");
  EXPECT_FALSE(connection->Get_Disabled());
  // Priority and condition take a write without raising and drop it: after 5 and "1=1" they still
  // read 0 and "". The refused setters in the next test raise instead.
  connection->Set_Priority(5);
  connection->Set_Condition("1=1");
  EXPECT_EQ(connection->Get_Priority(), 0);
  EXPECT_EQ(connection->Get_Condition(), "");
  // Both getters hand out the same list object, so the passes are at the same time the
  // connection's parameter mappings.
  EXPECT_EQ(connection->Get_ParamMappings().Get(), handler->Get_ParamPasses().Get());
  ASSERT_EQ(handler->Get_ParamPasses()->Size(), 4);

  struct Case {
    int pass;
    int32_t direction;
  };
  // Stored 0 reads as pdIn and 1 as pdOut; numbers outside these two, here 7 and -1, fall back to
  // pdInOut.
  for (const Case& c : {Case{1, pdInOut}, Case{2, pdInOut}, Case{3, pdIn}, Case{4, pdOut}})  // stored 7, -1, 0, 1
    EXPECT_EQ(QueryAs<ICallerParamMappingDef>(Pass(c.pass))->Get_Direction(), c.direction) << c.pass;

  auto mapping = QueryAs<ICallerParamMappingDef>(Pass(1));
  EXPECT_EQ(mapping->Get_ParamName(), "Значение");
  EXPECT_EQ(mapping->Get_SourceName(), "Представление");
  EXPECT_EQ(mapping->Get_SourceString(), "Text");
  EXPECT_EQ(mapping->Get_ConverterName(), "Строка");
  // Unlike priority and condition, the direction is really stored: pass 1 read as pdInOut in the
  // loop above and reads as pdOut from here on.
  mapping->Set_Direction(pdOut);
  EXPECT_EQ(mapping->Get_Direction(), pdOut);
  EXPECT_EQ(Pass(1)->Get_ListenerConnection()->Get_Controller()->Get_Name(), "Тест.Обработчик");
  EXPECT_EQ(QueryAs<ICallerParamMappingDef>(Pass(3))->Get_ParamName(), "") << "no parameter";
  // With no parameter behind the pass there is nothing to rename; the call must simply return, as
  // an exception would fail the test.
  QueryAs<ICallerParamMappingDef>(Pass(3))->Set_ParamName("Никуда");

  // Passes 1 and 2 refer to the same controller parameter, row 1. The name is written into that
  // row, so the change shows in every pass that refers to it, not just in the one it was made
  // through.
  mapping->Set_ParamName("Текст");
  EXPECT_EQ(QueryAs<ICallerParamMappingDef>(Pass(2))->Get_ParamName(), "Текст") << "the parameter itself was renamed";
  EXPECT_EQ(Row<IControllerParamDef>(kControllerParamDefsLayer, 1)->Get_Name(), "Текст");
}

TEST_F(ViewDefs, ReferencesAndDerivedNamesCannotBeWritten) {
  Start();
  auto card = Card();
  auto component = Component(1);
  auto event = Row<IConnectionPointDef>(kConnectionPointDefsLayer, 1);
  auto property = Row<IComponentPropertyDef>(kViewPropertyDefsLayer, 1);
  auto setting = Row<IPropertyValueDef>(kViewComponentPropValueDefsLayer, 1);
  auto handler = Handler();
  auto connection = QueryAs<IControllerConnectionDef>(handler);
  auto pass = Pass(1);
  // Each entry pairs a call with the method name its exception must carry. The object path, the
  // connection point name and the controller name of a connection all report "Set_ControllerName".
  // The lambdas capture the locals by reference and run in the loop below, while those are still
  // alive.
  const std::vector<std::pair<std::function<void()>, std::string>> refused = {
      {[&] { card->Set_Layout(nullptr); }, "Set_Layout"},
      {[&] { card->Set_StyleSheet(nullptr); }, "Set_StyleSheet"},
      {[&] { event->Set_Obj(nullptr); }, "Set_Obj"},
      {[&] { property->Set_Obj(nullptr); }, "Set_Obj"},
      {[&] { component->Set_Owner(nullptr); }, "Set_Owner"},
      {[&] { component->Set_ComponentType(nullptr); }, "Set_ComponentType"},
      {[&] { component->Set_StyleName("x"); }, "Set_StyleName"},
      {[&] { setting->Set_PropertyName("x"); }, "Set_PropertyName"},
      {[&] { handler->Set_Target(nullptr); }, "Set_Target"},
      {[&] { handler->Set_ConnectionPoint(nullptr); }, "Set_ConnectionPoint"},
      {[&] { handler->Set_Controller(nullptr); }, "Set_Controller"},
      {[&] { connection->Set_ObjectPath("x"); }, "Set_ControllerName"},
      {[&] { connection->Set_ConnectionPointName("x"); }, "Set_ControllerName"},
      {[&] { connection->Set_ControllerName("x"); }, "Set_ControllerName"},
      {[&] { connection->Set_Disabled(true); }, "Set_Disabled"},
      {[&] { pass->Set_ListenerConnection(nullptr); }, "Set_ListenerConnection"},
      {[&] { pass->Set_DestParam(nullptr); }, "Set_DestParam"},
  };
  for (const auto& [call, method] : refused) {
    // Just ENotImplemented counts as a refusal; an exception of another type leaves the loop and
    // fails the test. A call that returns is recorded as a failure and the remaining entries still
    // run.
    try {
      call();
      ADD_FAILURE() << method << " wrote";
    } catch (const ENotImplemented& e) {
      EXPECT_EQ(e.MethodName(), method);
    }
  }
  // Plain columns are written into the record.
  component->Set_Name("Шапка");
  setting->Set_Value("Пока");
  // The connection refuses to have its connection point name set, but it reads that name from the
  // event row, so renaming the event changes it, as the last check shows.
  event->Set_Name("Щелчок");
  EXPECT_EQ(Component(1)->Get_Name(), "Шапка");
  EXPECT_EQ(setting->Get_Value(), "Пока");
  EXPECT_EQ(connection->Get_ConnectionPointName(), "Щелчок");
}

TEST_F(ViewDefs, AnUnresolvedReferenceIsEmptyWhenOptionalAndAnErrorWhenRequired) {
  Start();
  // Row 4 is composite but neither its layout nor its style sheet resolves. With the fields left
  // optional the getters answer empty, so callers have to test the result.
  auto bare = Row<ICompositeViewDef>(kViewDefsLayer, 4);
  ASSERT_TRUE(bare);
  EXPECT_FALSE(bare->Get_Layout());
  EXPECT_FALSE(bare->Get_StyleSheet());
  EXPECT_FALSE(Row<IConnectionPointDef>(kConnectionPointDefsLayer, 3)->Get_Obj()) << "a dangling view";
}

TEST_F(ViewDefs, AnUnresolvedRequiredReferenceRaisesNamingItsGetter) {
  // The rows are those of the test before; just the Required flag of three fields differs. Start
  // sets the flags before it starts the engine.
  Start({804, 805, 813});  // "ИДРаскладки", "ИДТаблицыСтилей", the event's "ИДПредставления"
  auto bare = Row<ICompositeViewDef>(kViewDefsLayer, 4);
  EXPECT_EQ(MethodOf([&] { bare->Get_Layout(); }), "Get_Layout");
  EXPECT_EQ(MethodOf([&] { bare->Get_StyleSheet(); }), "Get_StyleSheet");
  // MethodOf catches the common base class and yields just the method name, so the exact exception
  // type needs a check of its own.
  EXPECT_THROW(bare->Get_Layout(), EUnresolvRef);
  EXPECT_EQ(MethodOf([&] { Row<IConnectionPointDef>(kConnectionPointDefsLayer, 3)->Get_Obj(); }), "Get_Obj");
  // The flag matters just when the lookup fails: card 1 has a layout, so the same getter that
  // raises for row 4 answers here.
  EXPECT_EQ(Card()->Get_Layout()->Get_Name(), "Тест.Раскладка") << "a resolved one answers as before";
}

TEST_F(ViewDefs, KeptListsAreReadAgainOnceTheirLayerChangedAndKeptReferencesOnceTheirRowWent) {
  Start();
  // This one adapter is held through the whole first half, so the differences below come from its
  // list being read again and not from a new adapter.
  auto input = Component(2)->AsComponentDef();
  ComPtr<IList> handlers = input->GetHandlerConnections();
  ASSERT_EQ(handlers->Size(), 1);

  // A new handler in the data is not seen while the layer has not accepted a record.
  TStaticSet& data = *List(kViewComponentListenerDefsLayer)->GetLayer()->GetData();
  // Append opens a new record that is not accepted until Post. Up to then the layer counts no
  // change and the kept list, still without handler 2, is handed out.
  data.Append();
  data.FieldByName("ИД").SetAsInteger(2);
  data.FieldByName("ИДКомпонента").SetAsInteger(2);
  EXPECT_EQ(input->GetHandlerConnections().Get(), handlers.Get());
  data.Post();
  EXPECT_EQ(input->GetHandlerConnections()->Size(), 2) << "read again after a record was accepted";
  // Once the layer has changed, the adapter no longer keeps a list but builds one per call, so
  // callers should not compare list addresses or expect two calls to share a list.
  EXPECT_NE(input->GetHandlerConnections().Get(), input->GetHandlerConnections().Get()) << "and on every call since";

  ComPtr<IViewDef> kind = Component(1)->Get_ComponentType();
  EXPECT_EQ(Component(1)->Get_ComponentType().Get(), kind.Get()) << "kept while it lives";
  // Posting the edit makes the list let the adapter of view 2 go. `kind` still holds the object,
  // so its address stays taken and can be compared below, but the entity counts as dead and the
  // component has to look the view up again.
  Repost(kViewDefsLayer, 2, "ИмяПредставления", Variant("Тест.Метка"));
  EXPECT_FALSE(IsEntityAlive(kind.Get()));
  ComPtr<IViewDef> again = Component(1)->Get_ComponentType();
  EXPECT_NE(again.Get(), kind.Get());
  EXPECT_EQ(again->Get_Name(), "Тест.Метка");
}
