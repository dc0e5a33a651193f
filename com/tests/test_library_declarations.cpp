// Every script library declares itself in the exact sequence of its tables: the engine and the
// scripts written against these libraries rely on the names, IDs, types and argument ranges.

#include <gtest/gtest.h>

#include <functional>

#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uEncodingImpl.h"
#include "com/uImportImpl.h"
#include "com/uLayersLib.h"
#include "com/uOpsImpl.h"
#include "com/uVersionsImpl.h"

using namespace mv;
using namespace mv::scripttest;

namespace {

// CoreBase's "Сущность", "Список" and "Коллекция", as other libraries name them.
constexpr int32_t kEntity = 20000 * 65536 + 3010;
// The library number 20000 sits in the upper 16 bits and the class number in the lower 16, so this
// is 1310722021. A class of the table's own library is named by its bare number, as 1060 is in
// Versions. The two forms compare unequal: the plain 2021 in the Import and Ops tables can't be
// swapped for this constant without failing the test.
constexpr int32_t kList = 20000 * 65536 + 2021;
// One less than kList and easily confused with it. ПолучитьСписокВерсий in Versions is the one row
// that returns it; neighbours such as ПолучитьВсеСборки return kList.
constexpr int32_t kCollection = 20000 * 65536 + 2020;

// What one library must declare, paired with the means to make it. A new library is covered by
// adding one entry to Tables(); the test body needs no change.
struct TLibraryTable {
  // Serves only as the label in failure output. It is not compared with anything the library
  // reports, so a wrong name here misleads the reader but doesn't fail the test.
  const char* name;
  // A factory rather than a finished object, so building the tables creates no library. Each one
  // is made inside its own loop step, where a failure is reported under the library's name.
  std::function<ComPtr<IScriptLibrary>()> create;
  // Unsigned on purpose of range: Ops has 39999, which is above the 32767 a signed 16-bit number
  // could hold.
  uint16_t id;
  // Rows in the order of declaration, which carries meaning: a Method, Property or Param belongs
  // to the nearest row above that can own it, and Globals() opens the part outside the named
  // classes. The order need not follow the IDs: Слойница declares 1, 2, 6, 5, 3, 4, 7. A method's
  // last two numbers are its least and greatest argument counts, so ОработатьЗапрос with 1, 2 has
  // two Param rows, the optional one in brackets. A trailing true marks a member that scripts may
  // assign to.
  std::vector<TDeclaration> declarations;
};

// Gives every library the same signature, whatever its concrete class, so that Create<TOpsImpl>
// and its siblings fit the one factory type of the table. The class needs a default constructor
// and must offer IScriptLibrary.
template <class L>
ComPtr<IScriptLibrary> Create() {
  // The word "template" is required because the type of MakeCom<L>() depends on L; without it the
  // "<" after As would be parsed as a comparison. The returned pointer holds its own reference, so
  // the library outlives the temporary made here.
  return MakeCom<L>().template As<IScriptLibrary>();
}

// Expected declarations of all the libraries tested here. They are written out by hand rather than
// derived from the implementations, so an accidental change of a name, ID, type or argument range
// shows up as a difference. An intended change has to be made in both places.
const std::vector<TLibraryTable>& Tables() {
  // Built on the first call and kept. Member IDs start anew in each class, so an ID identifies a
  // member only together with the class above it. IDs may also have gaps, which are part of the
  // contract: Соответствие goes from 4 to 6, and СоответствиеДокументов uses 10, 20, 30.
  static const std::vector<TLibraryTable> tables = {
      {"Encoding",
       Create<TEncodingImpl>,
       20015,
       {
           Globals(),
           Method("Кодировщик", 1, 1110, 0, 0),
           Class("Кодировщик", 1110),
           Method("КодироватьПоток", 1, 0, 2, 2),
           Param("Источник", 4),
           Param("Приемник", 4),
           Method("ДекодироватьПоток", 2, 0, 2, 2),
           Param("Источник", 4),
           Param("Приемник", 4),
           Method("КодироватьСтроку", 3, 3, 1, 1),
           Param("Источник", 3),
           Method("ДекодироватьСтроку", 4, 3, 1, 1),
           Param("Источник", 3),
       }},
      {"LayersDataFlow",
       Create<TLayersTransactionsManagerImpl>,
       20010,
       {
           Globals(),
           Method("ПолучитьСлойницу", 1, 1101, 0, 0),
           Class("Слойница", 1101),
           Method("НачатьИзменения", 1, 1, 0, 1),
           Param("[АлиасПодключения]", 3),
           Method("ЗавершитьИзменения", 2, 1, 0, 1),
           Param("[АлиасПодключения]", 3),
           Method("ОтменитьИзменения", 6, 1, 0, 1),
           Param("[АлиасПодключения]", 3),
           Method("ЕстьОшибкиВТранзакции", 5, 1, 0, 1, true),
           Param("[АлиасПодключения]", 3),
           Method("ОработатьЗапрос", 3, 1, 1, 2),
           Param("ТекстЗапроса", 3),
           Param("[АлиасПодключения]", 3),
           Method("СоздатьТаблицу", 4, 5, 0, 1),
           Param("[АлиасПодключения]", 3),
           Method("ЗаблокироватьЗаписи", 7, 5, 2, 3),
           Param("ТаблицаБД", 3),
           Param("ПереченьID", 3),
           Param("[АлиасПодключения]", 3),
       }},
      {"Versions",
       Create<TVersionsImpl>,
       20001,
       {
           Const("опцКопироватьПодчиненныеСборки"),
           Const("опцКопироватьВерсии"),
           Globals(),
           Method("Версионность", 1, 1060, 0, 0),
           Method("БлокировщикВерсий", 2, 1070, 0, 0),
           Class("ТипСборки", 1010, kEntity),
           Property("Код", 1, 1, true),
           Property("Наименование", 2, 3, true),
           Class("Сборка", 1020, kEntity),
           Property("Код", 1, 1),
           Property("ТипСборки", 2, 1010, true),
           Property("Номер", 3, 1, true),
           Property("Примечание", 4, 3, true),
           Property("Версии", 5, kList),
           Property("СобственныеВерсии", 6, kList),
           Property("ПодчиненныеСборки", 7, kList),
           Property("Контекст", 8, 3),
           Class("Версия", 1030, kEntity),
           Property("ИмяОбъекта", 1, 3, true),
           Property("Номер", 2, 1, true),
           Property("Наименование", 3, 3, true),
           Property("ЭтоТекущаяВерсия", 4, 1, true),
           Property("СборкаДляИсточников", 5, 1020, true),
           Property("Контекст", 6, 5, true),
           Class("ВерсияВСборке", 1040, kEntity),
           Property("Сборка", 1, 1020, true),
           Property("Версия", 2, 1030, true),
           Property("Некопируемая", 3, 1, true),
           Class("ПодчиненнаяСборка", 1050, kEntity),
           Property("ГлавнаяСборка", 1, 1020, true),
           Property("ПодчиненнаяСборка", 2, 1020, true),
           Class("Версии", 1060),
           Method("ПолучитьВерсиюИзСборки", 1, 1, 2, 2),
           Param("ИмяОбъекта", 3),
           Param("ИДСборки", 1),
           Method("ПолучитьСписокВерсий", 2, kCollection, 1, 1),
           Param("ИмяОбъекта", 3),
           Method("ПолучитьТекущуюВерсию", 3, 1, 1, 1),
           Param("ИмяОбъекта", 3),
           Method("ПолучитьОписаниеВерсии", 4, 1030, 2, 2),
           Param("ИмяОбъекта", 3),
           Param("НомерВерсии", 1),
           Method("НайтиВерсииОбъектаПоПодчиненнойВерсии", 5, kList, 3, 3),
           Param("ИмяОбъекта", 3),
           Param("ИмяПодчиненногоОбъекта", 3),
           Param("НомерВерсииПодчиненногоОбъекта", 1),
           Method("ПолучитьОписаниеСборки", 6, 1020, 1, 1),
           Param("НомерСборки", 1),
           Method("КопироватьВерсиюСНовымНомером", 7, 1030, 2, 3),
           Param("ИмяОбъекта", 3),
           Param("НомерВерсии", 1),
           Param("[ИмяНовойВерсии]", 3),
           Method("КопироватьСборкуСНовымНомером", 8, 1020, 1, 3),
           Param("НомерСборки", 1),
           Param("[Примечание]", 3),
           Param("[ОпцииКопирования]", 1),
           Method("ЗаменитьВерсиюВСборке", 9, 1030, 2, 3),
           Param("НомерСборки", 1),
           Param("ИмяОбъекта", 3),
           Param("[НомерНовойВерсии]", 1),
           Method("ПолучитьВсеСборки", 10, kList, 0, 0),
           Method("НайтиСборкиПоПодчиненной", 11, kList, 1, 4),
           Param("НомерПодчиненнойСборки", 1),
           Param("[КонтекстныеПараметры]", 3),
           Param("[ТипСборок]", 1),
           Param("[РекурсивныйПоиск]", 1),
           Method("НайтиПодчиненнуюСборкуПоТипу", 12, 1020, 2, 3),
           Param("НомерЗаглавнойСборки", 1),
           Param("ТипПодчиненнойСборки", 1),
           Param("[РекурсивныйПоиск]", 1),
           Class("БлокировкиВерсий", 1070),
           Method("ВерсияЗаблокированна", 1, 1, 2, 2),
           Param("Алиас", 3),
           Param("Версия", 1),
           Method("ПолучитьСписокЗаблокированныхВерсий", 2, 3, 1, 1),
           Param("Алиас", 3),
           Method("УстановитьБлокировкуВерсииСлоя", 3, 0, 3, 3),
           Param("Алиас", 3),
           Param("Версия", 1),
           Param("Блокировать", 1),
       }},
      {"Ops",
       Create<TOpsImpl>,
       39999,
       {
           Globals(),
           Method("Операционность", 1, 1040, 0, 0),
           Class("СписокСущностей", 1050, kList),
           Method("ФильтрСущностей", 1, 2021, 1, 1),
           Param("Фильтр", 3),
           Method("НайтиСущность", 2, kEntity, 2, 2),
           Param("СписокПолей", 3),
           Param("Значения", 0),
           Class("ТипОперации", 1010, kEntity),
           Property("Код", 1, 1, true),
           Property("Наименование", 2, 3, true),
           Property("Обработчик", 3, 3, true),
           Property("Инкрементность", 4, 1, true),
           Property("Информационность", 5, 1, true),
           Class("ПривязкаКСлоям", 1020, kEntity),
           Property("Код", 1, 1),
           Property("ТипОперации", 2, 1, true),
           Property("АлиасСлоя", 3, 3, true),
           Property("АлиасХранилища", 4, 3, true),
           Property("Параметры", 5, kList),
           Class("ПараметрыОперации", 1030, kEntity),
           Property("Имя", 1, 3, true),
           Property("Значение", 2, 3, true),
           Property("Привязка", 3, 1020),
           Property("ТипОперации", 4, 1020),
           Property("АлиасСлоя", 5, 3),
           Class("Операции", 1040),
           Method("СписокТиповОпераций", 1, 1050, 0, 0),
           Method("СписокПривязокКСлою", 2, 1050, 0, 0),
           Method("СписокПараметровОпераций", 3, 1050, 0, 0),
       }},
      {"Import",
       Create<TImportImpl>,
       20011,
       {
           Globals(),
           Method("Импорт", 1, 1211, 0, 0),
           Class("ДенормализованнаяСущность", 1210, 3010),
           Method("ДобавитьСущность", 1, 0, 2, 2),
           Param("ИмяДетализации", 3),
           Param("Слой", 4),
           Class("Импорт", 1211),
           Method("СоздатьДенормализованнуюСущность", 1, 1210, 0, 0),
           Method("СхемыИмпорта", 2, 2021, 0, 0),
           Method("СхемаПоИмени", 3, 1212, 1, 1),
           Param("ИмяСхемы", 3),
           Method("СоответствияДокументов", 4, 2021, 0, 0),
           Method("СоответствиеПоИмени", 5, 1215, 1, 1),
           Param("ИмяСоответствия", 3),
           Class("СхемаИмпорта", 1212),
           Property("ИД", 1, 1),
           Property("Имя", 2, 3),
           Property("Соответствия", 3, 2021),
           Property("СоответствияВСхеме", 4, 2021),
           Class("СоответствиеВСхеме", 1213),
           Property("ИД", 1, 1),
           Property("ИДСоответствия", 2, 1),
           Property("ИмяСоответствия", 3, 3),
           Property("МожноОбновлять", 4, 1),
           Property("МожноВставлять", 5, 1),
           Property("Порядок", 6, 1),
           Property("Соответствие", 7, 1215),
           Class("Соответствие", 1214),
           Property("ИД", 1, 1),
           Property("МожноОбновлять", 2, 1),
           Property("МожноВставлять", 3, 1),
           Property("ФильтрИсточника", 4, 3),
           Property("СоответствияПолей", 6, 2021),
           Property("ПодчиненныеСоответствия", 7, 2021),
           Property("ПодлюченияОбработчиков", 8, 2021),
           Property("ЗаглавноеСоответствие", 9, 1214),
           Class("СоответствиеДокументов", 1215, 1214),
           Property("Имя", 10, 3),
           Property("АлиасПриемника", 20, 3),
           Property("АлиасИсточника", 30, 3),
           Class("СоответствиеОбластейДокументов", 1216, 1214),
           Property("ИДЗаголовка", 10, 1),
           Property("ПутьВПриемнике", 20, 3),
           Property("ПутьВИсточнике", 30, 3),
           Property("ЗаменительИсточника", 40, 3),
           Property("ФильтрИсточника", 50, 3),
           Class("СоответствиеПолей", 1217),
           Property("ИД", 1, 1),
           Property("ИДСоответствия", 2, 1),
           Property("ПолеПриемника", 3, 3),
           Property("Значение", 4, 3),
           Property("Ключ", 5, 1),
       }},
  };
  // Returning a reference is sound because the vector is static and lives until the program ends;
  // a plain local would leave the caller with a dangling reference.
  return tables;
}

}  // namespace

// Walks the tables and holds each library against its own entry, first by ID and then by the full
// recorded sequence. Nothing is shared between the steps, so the order of the entries doesn't
// affect the result.
TEST(LibraryDeclarations, EachLibraryDeclaresItsTableInOrder) {
  for (const TLibraryTable& table : Tables()) {
    // Adds the library's name to any failure up to the end of this loop step. Without it a
    // mismatch would not tell which table it came from, since all of them fail on the same lines.
    SCOPED_TRACE(table.name);
    // A new object for each entry, released at the end of the step, so what one library records
    // can't come from another.
    ComPtr<IScriptLibrary> library = table.create();
    // Zero is the ID of none of the tables, so a call that returned S_OK without writing the ID
    // would still fail the comparison below.
    uint16_t id = 0;
    // ASSERT leaves the whole test, not just this step: if one library can't tell its ID, the
    // entries after it are not checked. The two EXPECT lines below let the loop go on.
    ASSERT_EQ(library->GetLibraryId(id), S_OK);
    EXPECT_EQ(id, table.id);
    // Compares length, order and each row at once. One row dropped or inserted shifts everything
    // after it, so when reading a failure look for the first difference; the later ones may only
    // follow from it.
    EXPECT_EQ(RecordDeclarations(*library), table.declarations);
  }
}
