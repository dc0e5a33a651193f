// The script library "Import" over the import-scheme metadata and two data layers: scripts read
// schemes and parities (inherited members included) and build denormalized entities read by
// "detail.attribute" paths; unresolvable paths fail with the path in the message; calls of
// inherited members reach the library that declares them through the host's class registry; a
// detail whose layer went raises instead of reading it.

#include <gmock/gmock.h>

#include "com/tests/uLibraryScriptProject.h"
#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uImportHelper.h"
#include "com/uImportImpl.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Two small data layers: three lines and one header, each with a "Сумма".
constexpr const char* kDataLayers = R"(
CREATE TABLE T_LINES (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT INTEGER);
INSERT INTO T_LINES VALUES (1, 100);
INSERT INTO T_LINES VALUES (2, 250);
INSERT INTO T_LINES VALUES (3, NULL);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (800, 'Строки', 'T_LINES', 'Тест.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (8001, 800, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (8002, 800, 'Сумма', 'AMOUNT', 1, 2, 0, 1);
CREATE TABLE T_HEADS (ID INTEGER NOT NULL PRIMARY KEY, AMOUNT INTEGER);
INSERT INTO T_HEADS VALUES (1, 7);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (810, 'Заголовки', 'T_HEADS', 'Тест.Заголовки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (8101, 810, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition)
  VALUES (8102, 810, 'Сумма', 'AMOUNT', 1, 2, 0, 1);
)";

// The tests that use library types by name put this in front of their routine; the creation by
// class name at the end runs without it.
constexpr const char* kHeader =
    "включить \"\\Библиотеки\\CoreBase.lib\";\n"
    "включить \"\\Библиотеки\\Import.lib\";\n";

// Opens the two data layers as a script does and joins them as "Строки" and "А.Б".
constexpr const char* kJoined = R"(
  М := СоздатьОбъект("Layers.LayersMan");
  Строки := М.CreateLayerByAlias("Тест.Строки");
  Строки.Open;
  Шапки := М.CreateLayerByAlias("Тест.Заголовки");
  Шапки.Open;
  Д := Импорт.СоздатьДенормализованнуюСущность;
  Д.ДобавитьСущность("Строки", Строки);
  Д.ДобавитьСущность("А.Б", Шапки);
)";

class ImportLibrary : public mv::testing::LibraryScriptProject {
 protected:
  // The schemes and parities come from the shared fixture; `kDataLayers` adds the tables and layer
  // records that the denormalized entities read.
  ImportLibrary() : LibraryScriptProject(MV_IMPORT_SCHEMES_FIXTURE, kDataLayers) {}

  // A routine with the joined entity "Д" ready, then `body`.
  static std::string Joined(const std::string& body) {
    // The pieces form one routine: includes, declarations, the joining statements, then the body,
    // which may assign `Результат` for the test to read. Every variable used in `kJoined` must be
    // declared here, so a new one there needs a change in this list.
    return std::string(kHeader) +
           "П(): строка;\nпеременные Д: ДенормализованнаяСущность; М, Строки, Шапки: вариант;\nначало" + kJoined +
           body + "\nконец.";
  }
};

TEST_F(ImportLibrary, AScriptReadsASchemeAndItsParitiesInOrder) {
  // The raw string needs its own delimiter `S`, because the script holds `")"` and a plain `R"(`
  // literal would end there.
  const std::string script = std::string(kHeader) + R"S(П(): строка;
переменные Имп: Импорт; Сх: СхемаИмпорта; С: СоответствиеДокументов; Вх: СоответствиеВСхеме; Ит: Итератор;
  Пол: СоответствиеПолей;
начало
  Имп := Импорт;
  Сх := Имп.СхемаПоИмени("Импорт.Бюджет");
  Результат := Сх.ИД + " " + Сх.Имя + ":";
  Ит := Сх.Соответствия.Итератор;
  пока Ит.ЕстьСледующий цикл
    С := Ит.Следующий;
    Результат := Результат + " " + С.ИД + "." + С.Имя + "(" + С.АлиасИсточника + ">" + С.АлиасПриемника + ")";
  конец;
  Ит := Сх.СоответствияВСхеме.Итератор;
  пока Ит.ЕстьСледующий цикл
    Вх := Ит.Следующий;
    Результат := Результат + " " + Вх.Порядок + "=" + Вх.ИмяСоответствия + "/" + Вх.Соответствие.ИД + "/" +
                 Вх.МожноОбновлять + Вх.МожноВставлять;
  конец;
  С := Имп.СоответствиеПоИмени("Расходы");
  Пол := С.СоответствияПолей.ВзятьОбъект(0);
  Результат := Результат + " | " + С.ФильтрИсточника + " " + Пол.ПолеПриемника + "=" + Пол.Значение + "/" + Пол.Ключ +
               " | " + (Имп.СхемаПоИмени("Нет такой") = nil) + (Имп.СоответствиеПоИмени("Нет такого") = nil) +
               " " + Имп.СхемыИмпорта.Размер;
конец.)S";
  // Entries of the second list read order=name/id/flags, so `1=Расходы/10/11` is order 1, parity
  // 10, with update and insert both allowed, while `2=Доходы/20/01` allows insert alone. The
  // library's flags join as 1 or 0, but the script's own comparisons with nil join as `True`. The
  // closing 7 is the count of schemes.
  EXPECT_EQ(Run(script).AsString(),
            "1 Импорт.Бюджет: 10.Расходы(Внешний.Расходы>Бюджет.Расходы) 20.Доходы(Внешний.Доходы>Бюджет.Доходы)"
            " 30.Кадры(Внешний.Кадры>Бюджет.Кадры) 1=Расходы/10/11 2=Доходы/20/01 3=Кадры/30/10"
            " | Год=2020 Год=Источник.Год/1 | TrueTrue 7");
}

TEST_F(ImportLibrary, ADenormalizedEntityReadsTheCurrentRecordsOfItsDetailsByPath) {
  EXPECT_EQ(Run(Joined(R"(
  Результат := Д.Атрибут("Строки.Сумма") + "/" + Д.Атрибут("А.Б.Сумма") + "/" + Д.АтрибутСуществует("А.Б.Сумма") +
               Д.АтрибутСуществует("А.Б.Нет") + Д.АтрибутСуществует("Б.Сумма");
  Строки.LayerData.Next;
  Строки.LayerData.Next;
  Результат := Результат + " " + Д.АтрибутПустой("Строки.Сумма");
  Строки.LayerData.Locate("ID", 2);
  Результат := Результат + " " + Д.Атрибут("Строки.Сумма");
  Д.ДобавитьСущность("Строки", Шапки);
  Результат := Результат + " " + Д.Атрибут("Строки.Сумма");)"))
                .AsString(),
            "100/7/100 1 250 7");
}

TEST_F(ImportLibrary, PathsThatDoNotResolveFailWithThePathAndAreNoAttributes) {
  // In turn: no dot, an empty detail name, an empty attribute name, a detail that was not added,
  // and an empty path.
  for (const char* path : {"Сумма", ".Сумма", "Строки.", "Нет.Сумма", ""}) {
    SCOPED_TRACE(path);
    const std::string quoted = std::string("\"") + path + "\"";
    // The whole message is compared, so for the empty path it must end in the space that follows
    // the last word.
    EXPECT_EQ(Failure(Joined("  Д.Атрибут(" + quoted + ");")),
              std::string("Не удалось получить значение атрибута ") + path);
    EXPECT_EQ(Failure(Joined("  Д.АтрибутПустой(" + quoted + ");")),
              std::string("Не удалось получить значение атрибута ") + path);
    // The existence question takes the same paths without raising and answers 0, so a script can
    // ask before it reads.
    EXPECT_EQ(Run(Joined("  Результат := Д.АтрибутСуществует(" + quoted + ");")).AsString(), "0");
  }
}

TEST_F(ImportLibrary, CallsOfInheritedMembersReachTheDeclaringLibrary) {
  auto library = MakeCom<TImportImpl>().As<IScriptLibrary>();
  auto helper = MakeCom<TImportHelper>();
  scripttest::TTestCallContext context;
  context.self = helper->FindDocumentParity("Доходы").As<IUnknown>();
  ASSERT_TRUE(context.self);
  auto outcome = scripttest::CallLibrary(*library, context, 1, TImportImpl::clsDocsParity);
  ASSERT_EQ(outcome.code, S_OK) << outcome.error;
  EXPECT_NE(outcome.handled, 0);
  EXPECT_EQ(context.slot.AsInt32(), 20) << "ИД through a second instance as \"Соответствие\"";
  // An unknown member is reported by a zero `handled`, and forwarding to the declaring library
  // must keep that answer.
  EXPECT_EQ(scripttest::CallLibrary(*library, context, 5, TImportImpl::clsDocsParity).handled, 0)
      << "no member 5 there either";

  auto entity = helper->CreateDenormalizedEntity();
  // `lines` must stay in scope for the calls below: adding a layer to the entity does not keep it
  // alive, as the next test shows.
  auto lines = manager_->CreateLayer(Variant("Тест.Строки"));
  lines->Open(nullptr, true);
  entity->AddEntity("Строки", *lines);
  context.self = entity.As<IUnknown>();
  context.args = {Variant("Строки.Сумма")};
  outcome = scripttest::CallLibrary(*library, context, 4, TImportImpl::clsDenormalizedEntity);
  ASSERT_EQ(outcome.code, S_OK) << outcome.error;
  EXPECT_EQ(context.slot.AsInt32(), 1) << "\"АтрибутСуществует\" of CoreBase's \"Сущность\"";
  context.args = {Variant("Сумма")};
  outcome = scripttest::CallLibrary(*library, context, 2, TImportImpl::clsDenormalizedEntity);
  // The text raised while resolving a path comes back through the direct call just as a script
  // sees it.
  EXPECT_EQ(outcome.error, "Не удалось получить значение атрибута Сумма");
}

TEST_F(ImportLibrary, ADetailWhoseLayerWentRaisesInsteadOfReadingIt) {
  auto entity = MakeCom<TDenormalizedEntity>();
  {
    // The inner scope holds the layer's reference; leaving it lets the layer go while the entity
    // still knows the detail `Шапка`.
    auto heads = manager_->CreateLayer(Variant("Тест.Заголовки"));
    heads->Open(nullptr, true);
    entity->AddEntity("Шапка", *heads);
    EXPECT_EQ(entity->Get_AttributeValue("Шапка.Сумма").AsInt32(), 7);
  }
  try {
    entity->Get_AttributeValue("Шапка.Сумма");
    ADD_FAILURE() << "read a layer that went";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Слой детализации \"Шапка\" уже закрыт");
  }
  // Once the layer is gone the existence question answers false, where the read raises.
  EXPECT_FALSE(entity->HasAttribute("Шапка.Сумма"));
  EXPECT_THROW(entity->Get_Metadata(), ENotImplemented);
}

TEST_F(ImportLibrary, AScriptCreatesTheLibraryByClassName) {
  // No include precedes the routine, so the class name alone must be enough to create the object.
  EXPECT_TRUE(Run("П(): вариант;\nначало\n  Результат := СоздатьОбъект(\"Layers.Import\") <> nil;\nконец.").AsBool());
}

}  // namespace
