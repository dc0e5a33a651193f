// Every script library declares itself in the exact sequence of its tables: the engine and the
// scripts written against these libraries rely on the names, IDs, types and argument ranges.

#include <gtest/gtest.h>

#include <functional>

#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uEncodingImpl.h"
#include "com/uLayersLib.h"

using namespace mv;
using namespace mv::scripttest;

namespace {

struct TLibraryTable {
  const char* name;
  std::function<ComPtr<IScriptLibrary>()> create;
  uint16_t id;
  std::vector<TDeclaration> declarations;
};

template <class L>
ComPtr<IScriptLibrary> Create() {
  return MakeCom<L>().template As<IScriptLibrary>();
}

const std::vector<TLibraryTable>& Tables() {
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
  };
  return tables;
}

}  // namespace

TEST(LibraryDeclarations, EachLibraryDeclaresItsTableInOrder) {
  for (const TLibraryTable& table : Tables()) {
    SCOPED_TRACE(table.name);
    ComPtr<IScriptLibrary> library = table.create();
    uint16_t id = 0;
    ASSERT_EQ(library->GetLibraryId(id), S_OK);
    EXPECT_EQ(id, table.id);
    EXPECT_EQ(RecordDeclarations(*library), table.declarations);
  }
}
