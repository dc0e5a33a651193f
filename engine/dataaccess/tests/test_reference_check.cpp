// The referential-integrity check on committing a referred layer: refusals with the referring
// IDs, and cascades that write, clear or delete the referring rows in the same transaction after
// the user's (scripted) answer.

#include "engine/dataaccess/tests/uReferencesFixture.h"
#include "engine/dataaccess/uReferenceCheck.h"
#include "platform/belmaro/uProperties.h"

using namespace mv;
using mv::testing::ReferencesFixture;
using ::testing::HasSubstr;

namespace {

constexpr const char* kDeleteViolation =
    "Нарушение ссылочной целостности: в слое \"Расходы\" присутствуют ссылки на удаляемую из слоя \"КБК\" запись:\r\n"
    "\r\n\"Код бюджетной классификации\" = 0701\r\nID записей: 11,13\r\n";

class ReferenceCheck : public ReferencesFixture {};

}  // namespace

TEST_F(ReferenceCheck, DeletingAReferredRowIsRefusedWithTheReferringIdsAndNothingIsWritten) {
  DeleteCode(3);  // referred by nobody: would go
  DeleteCode(1);
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }), kDeleteViolation);
  EXPECT_EQ(Codes(), "1:0701;2:0702;3:0801") << "the whole batch is undone";
  EXPECT_TRUE(handbook_->GetUpdatesPending());
  EXPECT_EQ(sorted_, 0) << "no field asks for a cascade: the links are not sorted";
}

TEST_F(ReferenceCheck, ChangingACopiedValueIsRefusedButOtherValuesAndUnreferredRowsSave) {
  SetCode(2, "0709");
  EXPECT_EQ(FailureOf([&] { handbook_->CommitUpdates(false); }),
            "Нарушение ссылочной целостности: в слое \"Расходы\" присутствуют ссылки на старые значения текущей "
            "записи слоя \"КБК\":\r\n\r\n\"Код бюджетной классификации\" = 0702\r\nID записей: 12\r\n");
  SetCode(2, "0702");
  ASSERT_TRUE(Handbook().Locate("ID", Variant(2)));
  Handbook().Edit();
  Handbook().FieldByName("Наименование").SetAsString("Общее");
  Handbook().Post();
  SetCode(3, "0802");
  handbook_->CommitUpdates(false);
  EXPECT_EQ(Codes(), "1:0701;2:0702;3:0802");
  EXPECT_EQ(Query("select NAME from KBK where ID = 2"), "Общее");
}

TEST_F(ReferenceCheck, TheSystemPropertySwitchesTheCheckOff) {
  SystemProperties().Set("Платформа.ОтключитьКонтрольСсылочнойЦелостности", "1");
  DeleteCode(1);
  handbook_->CommitUpdates(false);
  SystemProperties().Set("Платформа.ОтключитьКонтрольСсылочнойЦелостности", "");
  EXPECT_EQ(Codes(), "2:0702;3:0801");
  EXPECT_EQ(Expenses(), "11:0701;12:0702;13:0701") << "the references dangle: the check was off";
}

// Each cascade action after the user's yes changes the referring rows in the save's transaction.
TEST_F(ReferenceCheck, EachCascadeActionChangesTheReferringRowsAfterAYes) {
  struct Case {
    const char* name;
    int32_t flags;
    bool deleting;
    const char* defaultValue;
    const char* question;
    const char* expenses;
  } cases[] = {
      {"write the new value", 0x10, false, "", "Обновить данные слоя Бюджет.Расходы (ссылка КБК)?",
       "11:0709;12:0702;13:0709"},
      {"clear on modification", 0x20, false, "", "Обновить данные слоя", "11:-;12:0702;13:-"},
      {"delete on modification", 0x40, false, "", "Удалить данные из слоя Бюджет.Расходы (ссылка КБК)?", "12:0702"},
      {"default value on deletion", 0x80, true, "0000", "Обновить данные слоя", "11:0000;12:0702;13:0000"},
      {"clear on deletion", 0x100, true, "", "Обновить данные слоя", "11:-;12:0702;13:-"},
      {"delete on deletion", 0x200, true, "", "Удалить данные из слоя", "12:0702"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetData();
    SetReferringDefault(c.defaultValue);
    SetCodeFlags(c.flags);
    dialogs_->Expect(dbYes, "Каскадное обновление данных", c.question);
    if (c.deleting) DeleteCode(1);
    else SetCode(1, "0709");
    handbook_->CommitUpdates(false);
    EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
    EXPECT_EQ(Expenses(), c.expenses);
    EXPECT_EQ(Codes(), c.deleting ? "2:0702;3:0801" : "1:0709;2:0702;3:0801");
    EXPECT_THAT(rightsAsked_, ::testing::Contains("Бюджет.Расходы")) << "the rights of changing it were asked for";
  }
}
