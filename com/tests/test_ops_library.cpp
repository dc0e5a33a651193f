// The script library "Ops" over the amendment operation metadata: scripts list, find and filter
// the operation types, bindings and parameters, and edit a type's name in the list's data; a
// helper made without the customized entity manager fails its list calls with a message; the
// library is created by class name through the host.

#include <gmock/gmock.h>

#include "com/tests/uLibraryScriptProject.h"
#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uOpsImpl.h"
#include "engine/manager/uLayersEntityManager.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Put before every script that names the libraries' types. CoreBase is included as well because
// the scripts use its Сущность and Итератор beside the types of Ops.
constexpr const char* kHeader =
    "включить \"\\Библиотеки\\CoreBase.lib\";\n"
    "включить \"\\Библиотеки\\Ops.lib\";\n";

// Runs the scripts on a database made from the amendments fixture, whose records supply the codes
// and names expected below.
class OpsLibrary : public mv::testing::LibraryScriptProject {
 protected:
  OpsLibrary() : LibraryScriptProject(MV_AMENDMENTS_FIXTURE) {}
};

TEST_F(OpsLibrary, AScriptListsFindsAndFiltersTheOperationMetadata) {
  const std::string script = std::string(kHeader) + R"(П(): строка;
переменные О: Операции; Типы, Привязки: СписокСущностей; Т: ТипОперации; Пр: ПривязкаКСлоям;
  Пар: ПараметрыОперации; Ит: Итератор; Найден: Сущность; Нет: вариант;
начало
  О := Операционность;
  Типы := О.СписокТиповОпераций;
  Ит := Типы.Итератор;
  пока Ит.ЕстьСледующий цикл
    Т := Ит.Следующий;
    Результат := Результат + Т.Код + " ";
  конец;
  Найден := Типы.НайтиСущность("Код", 4);
  Результат := Результат + "| " + Найден.Атрибут("Name") + "/" + Найден.Атрибут("Обработчик");
  Т := Типы.ФильтрСущностей("Код=4").ВзятьОбъект(0);
  Результат := Результат + "/" + Т.Наименование + "/" + Т.Обработчик + "/" + Т.Инкрементность + Т.Информационность;
  Нет := Типы.НайтиСущность("Код", 99);
  Результат := Результат + "/" + (Нет = nil);
  Привязки := О.СписокПривязокКСлою;
  Ит := Привязки.ФильтрСущностей("ТипОперации=2").Итератор;
  Пр := Ит.Следующий;
  Результат := Результат + " | " + Пр.Код + "/" + Пр.ТипОперации + "/" + Пр.АлиасСлоя + "/" + Пр.АлиасХранилища +
               "/" + Пр.Параметры.Размер + "/" + Ит.ЕстьСледующий;
  Ит := Пр.Параметры.Итератор;
  пока Ит.ЕстьСледующий цикл
    Пар := Ит.Следующий;
    Результат := Результат + " " + Пар.Имя + "=" + Пар.Значение + "@" + Пар.Привязка + "," + Пар.ТипОперации + "," +
                 Пар.АлиасСлоя;
  конец;
  Результат := Результат + " | " + О.СписокПараметровОпераций.ФильтрСущностей("").Размер;
конец.)";
  // The codes come in the list's order, not sorted. Type 4 is then reached twice, by search and by
  // filter, with the same name and handler. "01" is two properties without a separator, and "True"
  // says that code 99 finds nil. The only binding of type 2 has code 1 and two parameters, and the
  // "0" after them means the iterator has no second binding. Each parameter reads
  // name=value@binding,type,layer; the final 7 counts the parameter list.
  EXPECT_EQ(Run(script).AsString(),
            "2 4 5 6 1 | Примечание/Платформа.Поправки.Операции.Примечание/Примечание/"
            "Платформа.Поправки.Операции.Примечание/01/True"
            " | 1/2/Тест.Расходы/Тест.СтрокиОпераций/2/0"
            " Маппинг.Ключи=A=OA,B=OB@1,2,Тест.Расходы маппинг.параметры=S=OS@1,2,Тест.Расходы | 7");
}

TEST_F(OpsLibrary, AssignmentsReachTheRecordsOfTheListsData) {
  // The type is fetched a second time before its name is read, so the result shows that the
  // assignment reached the list's data and not just the object held in Т.
  const std::string script = std::string(kHeader) + R"(П(): строка;
переменные О: Операции; Т: ТипОперации; Пр: ПривязкаКСлоям; Пар: ПараметрыОперации;
начало
  О := Операционность;
  Т := О.СписокТиповОпераций.ФильтрСущностей("Код=2").ВзятьОбъект(0);
  Т.Наименование := "Новое имя";
  Т.Инкрементность := 0;
  Пр := О.СписокПривязокКСлою.ФильтрСущностей("КодЗаписи=3").ВзятьОбъект(0);
  Пр.АлиасХранилища := "Тест.Другие";
  Пар := Пр.Параметры.ВзятьОбъект(0);
  Пар.Значение := "A=OA";
  Т := О.СписокТиповОпераций.ФильтрСущностей("Код=2").ВзятьОбъект(0);
  Результат := Т.Наименование + "/" + Т.Инкрементность;
конец.)";
  EXPECT_EQ(Run(script).AsString(), "Новое имя/0");

  // The list's own data holds the new values (saving them is the list's business).
  auto entities = CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerCustomizedName);
  // The lists below come from the manager registered under this name, the same one the Ops calls
  // depend on, so the values are checked without going through the library.
  ASSERT_TRUE(entities);
  auto types = entities->GetEntityList("Платформа.Поправки.Операции.Типы");
  ComPtr<IUnknown> found;
  ASSERT_TRUE(types->FindByKeyFields("Код", Variant(2), IEntity::IID, found));
  // The script's property and the entity's attribute have different names: Наименование is stored
  // as Name, and further down АлиасХранилища as СлойОписания and Значение as ЗначениеПараметра.
  EXPECT_EQ(found.As<IEntity>()->Get_AttributeValue("Name").AsString(), "Новое имя");
  auto bindings = entities->GetEntityList("Платформа.Поправки.Операции.ПривязкаКСлоям");
  ASSERT_TRUE(bindings->FindByKeyFields("КодЗаписи", Variant(3), IEntity::IID, found));
  EXPECT_EQ(found.As<IEntity>()->Get_AttributeValue("СлойОписания").AsString(), "Тест.Другие");
  auto params = entities->GetEntityList("Платформа.Поправки.Операции.ПараметрыПоСлоям");
  // Parameters are looked up by the key of the binding they belong to, here record 3, whose alias
  // the script changed.
  ASSERT_TRUE(params->FindByKeyFields("Привязка_КодЗаписи", Variant(3), IEntity::IID, found));
  EXPECT_EQ(found.As<IEntity>()->Get_AttributeValue("ЗначениеПараметра").AsString(), "A=OA");
}

TEST_F(OpsLibrary, ReadOnlyMembersRefuseAssignmentInTheScript) {
  // Код of a binding is declared without the assignable mark, unlike its АлиасХранилища, which the
  // test above changes.
  EXPECT_THAT(Failure(std::string(kHeader) + R"(П();
переменные Пр: ПривязкаКСлоям;
начало
  Пр := Операционность.СписокПривязокКСлою.ВзятьОбъект(0);
  Пр.Код := 9;
конец.)"),
              HasSubstr("только для чтения"));
}

TEST_F(OpsLibrary, WithoutTheCustomizedEntityManagerAListCallFailsWithAMessage) {
  // Holds a reference across the unregistering, so that the very same object can be put back
  // afterwards.
  ComPtr<IUnknown> kept = CreateObjectAs<IUnknown>(kLayersEntityManagerCustomizedName);
  // Has to come before the script runs, as the missing manager is what makes the list call fail.
  ObjectFactory()->UnregisterObject(kLayersEntityManagerCustomizedName);
  const std::string failure = Failure(std::string(kHeader) + R"(П();
переменные О: Операции;
начало
  О := Операционность;
  О.СписокТиповОпераций;
конец.)");
  // Restored before the check, so a failed expectation doesn't leave later tests in this process
  // without the manager.
  ObjectFactory()->RegisterObject(kLayersEntityManagerCustomizedName, kept);
  EXPECT_THAT(failure, HasSubstr("Не найден менеджер сущностей LayersEntityManagerCustomized"));
}

TEST_F(OpsLibrary, ObjectsOfAnotherKindRaiseTheCastError) {
  auto library = MakeCom<TOpsImpl>().As<IScriptLibrary>();
  scripttest::TTestCallContext context;
  // A string map stands in for an operation type: a real object, but without the interface the
  // member needs.
  context.self = MakeCom<TStringKeyMap>().As<IUnknown>();
  const auto outcome = scripttest::CallLibrary(*library, context, 1, TOpsImpl::clsOperationType);
  EXPECT_EQ(outcome.code, E_NOINTERFACE);
  // The operation type declares properties 1 to 5, so 6 is the first number past them. Self is
  // still the wrong object, yet the outcome is "not handled" instead of a cast error.
  EXPECT_EQ(scripttest::CallLibrary(*library, context, 6, TOpsImpl::clsOperationType).handled, 0)
      << "an unknown member is not handled";
}

TEST_F(OpsLibrary, AScriptCreatesTheLibraryByClassName) {
  // Needs no "включить", since the library is asked for by its registered class name and not as a
  // module.
  EXPECT_TRUE(Run("П(): вариант;\nначало\n  Результат := СоздатьОбъект(\"Layers.Ops\") <> nil;\nконец.").AsBool());
}

}  // namespace
