// Writing the header context into the change rows of requests stored before it was kept.

#include <gmock/gmock.h>

#include "platform/belmaro/uParamValues.h"
#include "refdata/tests/uRequestEditorSupport.h"
#include "refdata/uRequestModel.h"

using namespace mv;
using namespace mv::requests;

namespace {

// Request 5 holds one change of record K1, with one field row under it, and both are stored
// without a header context. SetUp must run the base one first, because it opens the database these
// rows go into.
class ContextUpgrade : public mv::testing::RequestEditorDatabase {
 protected:
  void SetUp() override {
    RequestEditorDatabase::SetUp();
    AddRequest(5, 5, "Тест.Справочник", Variant::Null());
    AddHandbookRecord(601, 2990, "K1", "Имя");
    // These two columns are what the context is built from: '0101' and 2024 join to the
    // "0101,2024" expected below.
    Execute("update LayerData set STRFIELD02 = '0101', INTFIELD01 = 2024 where ID = 601");
    AddChange(50, Variant::Null(), 5, "Тест.Справочник", Variant::Null(), "K1", Variant::Null(), kModified);
    AddFieldChange(50, Variant::Null(), 5, "Тест.Справочник", Variant::Null(), "K1", Variant::Null(), "Наименование",
                   "Имя-2");
  }
  void Run(std::initializer_list<std::pair<const char*, bool>> flags) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [name, value] : flags) params->Set_AsBoolean(name, value);
    CreateController("НСИ.Заявки.ПроставитьКонтекстЗаголовкаИВерсию")->Execute(params.Get());
  }
};

TEST_F(ContextUpgrade, TheRecordsContextReachesTheChangeAndFieldRowsOnlyWhenAsked) {
  Run({{"КонтекстЗаголовка", false}, {"Версия", false}});
  EXPECT_EQ(Text("select HEADER_CONTEXT from NSI_CHANGES where ID = 50"), "<null>");

  // A flag left out counts as asked for: the same controller with no parameters now writes the
  // context that two false flags held back.
  Run({});
  EXPECT_EQ(Text("select HEADER_CONTEXT from NSI_CHANGES where ID = 50"), "0101,2024");
  EXPECT_EQ(Text("select HEADER_CONTEXT from NSI_FIELD_CHANGES where ID = 50"), "0101,2024");
  // Only the context is filled in: the proposed name stays in the field row and the handbook
  // record keeps its old one.
  EXPECT_EQ(Text("select NEW_VALUE from NSI_FIELD_CHANGES where ID = 50"), "Имя-2");
  EXPECT_EQ(Text("select STRFIELD01 from LayerData where ID = 601"), "Имя");
}

}  // namespace
