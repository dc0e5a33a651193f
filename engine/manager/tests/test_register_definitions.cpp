// The register and handbook definition lists over their metadata layers on a throw-away
// database: registers with their states, dimensions and import schemes, import schemes with
// their state map and grouped operations, the layers handbook with its handler connections.

#include "engine/components/uCoreEntitiesDef.h"
#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uLayerRegisterDefs.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The helpers fetch definitions from the manager's system entity lists, so a test sees them just
// as the engine would hand them out, caching included.
class RegisterDefinitions : public mv::testing::EntitiesTest {
 protected:
  // Looks up one definition by its numeric key and asks for it as interface I. A key that is not
  // in the list gives an empty pointer instead of a failure, so the caller decides: Register(1) is
  // asserted to exist, while Register(3) is expected to be missing.
  template <class I>
  ComPtr<I> Find(const char* layerName, int32_t id) {
    ComPtr<IUnknown> found;
    if (!Manager().SystemEntityManager().GetEntityList(layerName)->FindByKey({Variant(id)}, I::IID, found)) return {};
    return QueryAs<I>(found);
  }
  ComPtr<ILayerRegisterDef> Register(int32_t id) { return Find<ILayerRegisterDef>("Платформа.Слои.Регистры.Регистры", id); }

  // Reads one column of every entity as text and keeps the order of the list, so an ElementsAre
  // check on the result covers the order as well as the contents.
  static std::vector<std::string> Texts(IList& list, const char* column) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < list.Size(); ++i)
      texts.push_back(QueryAs<IEntity>(list.Get(i))->Get_AttributeValue(column).AsString());
    return texts;
  }
};

}  // namespace

TEST_F(RegisterDefinitions, ARegisterWithItsStatesAndDimensions) {
  ComPtr<ILayerRegisterDef> payments = Register(1);
  ASSERT_TRUE(payments) << "the registered definition class answers its interface";
  EXPECT_EQ(payments->GetID(), 1);
  EXPECT_EQ(payments->GetAlias(), "Рег.Платежи");
  EXPECT_EQ(payments->GetStorageLayer(), "Бюджет.ПлатежиХранение");
  EXPECT_EQ(payments->GetSumFields(), "Сумма,Количество");

  EXPECT_THAT(Texts(*payments->GetStates(), "Код"), ElementsAre("1", "2", "3"));
  EXPECT_EQ(payments->GetStateCode("ОТПРАВЛЕН"), 2) << "names in any letter case";
  // Zero means "no state" in both directions: an unknown name gives code 0, and code 0 gives an
  // empty name.
  EXPECT_EQ(payments->GetStateCode("Нет такого"), 0);
  EXPECT_EQ(payments->GetStateName(3), "Исполнен");
  EXPECT_EQ(payments->GetStateName(0), "");

  ComPtr<IList> dimensions = payments->GetDimensions();
  ASSERT_EQ(dimensions->Size(), 2);
  auto recipient = QueryAs<ILayerRegisterDimension>(dimensions->Get(0));
  EXPECT_EQ(recipient->GetName(), "Получатель");
  EXPECT_TRUE(recipient->GetIsDefault());
  EXPECT_FALSE(QueryAs<ILayerRegisterDimension>(dimensions->Get(1))->GetIsDefault());
  // The dimension "Период" has the fields Год and ИНН, so ИНН is shared with "Получатель". Joining
  // both dimensions keeps ИНН at its first place: ИНН and КПП from "Получатель", then only Год
  // from "Период".
  EXPECT_EQ(payments->GetDimensionFields("", false), "ИНН,КПП,Год") << "every dimension, each field once";
  EXPECT_EQ(payments->GetDimensionFields("период", false), "Год,ИНН");
  // "Получатель" is replaced by its index field, while "Период" has none and falls back to its own
  // fields. ИНН now comes from "Период" alone and so stands last.
  EXPECT_EQ(payments->GetDimensionFields("", true), "ИндексПолучателя,Год,ИНН") << "index fields where given";

  // The exception is caught by hand because its text is checked, not only its type. A dimension
  // without fields is an error, not an empty list, and the message must name both the dimension
  // and the register.
  try {
    Register(2)->GetDimensionFields("", false);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Для измерения Пустое в регистре Рег.Пустой не задано ни одного поля");
  }
  EXPECT_FALSE(Register(3)) << "no such register";
}

TEST_F(RegisterDefinitions, ARegisterIsAnEventedObjectDefinitionWithItsHandlerConnectionsOnly) {
  auto definition = QueryAs<IEventedObjectDef>(Register(1));
  ASSERT_TRUE(definition) << "a register's layer is set up from its definition";
  EXPECT_THAT(Texts(*definition->GetHandlerConnections(), "Событие"),
              ElementsAre("ПослеОткрытияДанныхСлоя", "ДоПринятияИзменений"));
  // Compares addresses, not contents: two lookups and two interfaces must lead to the very same
  // list object.
  EXPECT_EQ(definition->GetHandlerConnections().Get(), Register(1)->GetHandlerConnections().Get())
      << "the register's own cached connections";
  // The three getters share one signature, so a pointer to member runs the same check on each. An
  // element is added to the first list and the getter is called again; a shared list would then
  // report size 1 instead of 0.
  for (ComPtr<IList> (IEventedObjectDef::*collection)() :
       {&IEventedObjectDef::GetPropertyValues, &IEventedObjectDef::GetAspectConnections,
        &IEventedObjectDef::GetChildDefinitions}) {
    ComPtr<IList> list = (definition.Get()->*collection)();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->Size(), 0);
    list->Add(MakeCom<TArrayList>());
    EXPECT_EQ((definition.Get()->*collection)()->Size(), 0) << "a new list each time: a caller's additions stay its own";
  }
}

TEST_F(RegisterDefinitions, ImportSchemesForALayerWinOverGenericOnes) {
  ComPtr<ILayerRegisterDef> payments = Register(1);
  // An empty alias asks for all schemes of the register, with no choice made between specific and
  // generic ones.
  EXPECT_THAT(Texts(*payments->GetImportSchemes(""), "Маппинг"), ElementsAre("A=B", "C=D", "E=F"));
  // The scheme of the layer itself pushes out the generic C=D, and the alias is matched in any
  // letter case.
  EXPECT_THAT(Texts(*payments->GetImportSchemes("бюджет.платежи"), "Маппинг"), ElementsAre("A=B"));
  EXPECT_THAT(Texts(*payments->GetImportSchemes("Бюджет.Иной"), "Маппинг"), ElementsAre("C=D"))
      << "a single generic scheme is kept";
  EXPECT_THAT(Texts(*Register(2)->GetImportSchemes("Бюджет.Иной"), "Маппинг"), IsEmpty())
      << "several generic schemes without a specific one leave none";
}

TEST_F(RegisterDefinitions, AnImportSchemeGroupsItsOperationsByDetail) {
  auto scheme = Find<ILayerRegisterImportDef>("Платформа.Слои.Регистры.СхемыИмпорта", 10);
  ASSERT_TRUE(scheme);
  EXPECT_EQ(scheme->GetLayerAlias(), "Бюджет.Платежи");
  EXPECT_EQ(scheme->GetMapping(), "A=B");

  ComPtr<IStringKeyMap> states = scheme->GetStateMap();
  EXPECT_EQ(states->Size(), 2);
  // Map values are boxed, so each entry is unwrapped through IValueBox before it is compared.
  EXPECT_EQ(QueryAs<IValueBox>(states->Get("Готов"))->Value(), Variant("3"));
  EXPECT_EQ(scheme->GetStateMap().Get(), states.Get()) << "built once";

  ComPtr<IList> details = scheme->GetDetails();
  ASSERT_EQ(details->Size(), 2);
  auto first = QueryAs<ILayerRegisterImportDetail>(details->Get(0));
  auto second = QueryAs<ILayerRegisterImportDetail>(details->Get(1));
  // Y stands first with its lowest operation number 2. X follows with 5, the smaller of its
  // operation numbers 5 and 7.
  EXPECT_EQ(first->GetName(), "Y");
  EXPECT_EQ(first->GetMinNumber(), 2);
  EXPECT_EQ(second->GetName(), "X") << "rows of X in any letter case join one detail";
  EXPECT_EQ(second->GetMinNumber(), 5);
  ComPtr<IList> operations = second->GetOperations();
  ASSERT_EQ(operations->Size(), 2);
  EXPECT_EQ(QueryAs<ILayerRegisterImportOperation>(operations->Get(0))->GetNumber(), 5);
  auto last = QueryAs<ILayerRegisterImportOperation>(operations->Get(1));
  EXPECT_EQ(last->GetNumber(), 7);
  // Joining rows into one detail must not mix their texts: each operation keeps its own mapping,
  // keys and filter.
  EXPECT_EQ(last->GetMapping(), "m7");
  EXPECT_EQ(last->GetKeys(), "k7");
  EXPECT_EQ(last->GetFilter(), "f7");
}

TEST_F(RegisterDefinitions, TheLayersHandbookWithItsHandlerConnections) {
  auto list = Manager().SystemEntityManager().GetEntityList("Платформа.Слои.ОписанияСлоев");
  ComPtr<IUnknown> found;
  // Registers are found by number, but this list is searched by a text key, so the numeric ID is
  // checked separately below.
  ASSERT_TRUE(list->FindByKey({Variant("Платежи")}, ILayersHandbookLCDef::IID, found)) << "indexed by its key field";
  auto handbook = QueryAs<ILayersHandbookLCDef>(found);
  EXPECT_EQ(handbook->GetID(), 1);
  EXPECT_EQ(handbook->Get_LayerAlias(), "Бюджет.Платежи");
  ComPtr<IList> connections = handbook->GetHandlerConnections();
  EXPECT_THAT(Texts(*connections, "Событие"), ElementsAre("ПослеОткрытияДанныхСлоя", "ДоПринятияИзменений"));
  EXPECT_EQ(handbook->GetHandlerConnections().Get(), connections.Get()) << "kept while the connections do not change";

  auto connectionsList = Manager().SystemEntityManager().GetEntityList("Платформа.Компоненты.ОписаниеПодключенийОбработчиков");
  TStaticSet& data = *connectionsList->GetLayer()->GetData();
  // The edit goes to the data behind the connections list, not to the handbook, so the handbook
  // has to notice the change by itself. Edit works on the current record, which is why First comes
  // before it.
  data.First();
  data.Edit();
  data.FieldByName("Событие").SetAsString("ДоУдаленияЗаписи");
  data.Post();
  ComPtr<IList> again = handbook->GetHandlerConnections();
  // The old list is still held by `connections`, so its address cannot be reused and a different
  // pointer really means a new list.
  EXPECT_NE(again.Get(), connections.Get()) << "fetched again once the connections changed";
  // Only the event name of a record was changed, so the number of connections stays the same.
  EXPECT_EQ(again->Size(), 2);

  handbook->Set_Name("Платежи и поступления");
  EXPECT_EQ(handbook->Get_Name(), "Платежи и поступления");
  EXPECT_FALSE(list->GetLayer()->GetUpdatesPending()) << "setters change the record buffer only";
}
