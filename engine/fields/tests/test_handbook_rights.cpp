// The rights filter of a handbook layer on a throw-away database: the users and groups of
// rights_fixture.sql (ivanov: Экономисты, Плановики), and the two rights layers of handbooks.

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/fields/tests/uHandbookRightsLayers.h"
#include "engine/fields/uHandbookFilters.h"

using namespace mv;

namespace {

const char* const kRightsRows[] = {
    // ivanov's own rows: one allows, one denies, one for another handbook, one without a filter.
    "insert into HB_USER_RIGHTS values (1, 'Бюджет.Коды', 'ivanov', 1, 'Вид=1')",
    "insert into HB_USER_RIGHTS values (2, 'Бюджет.Коды', 'ivanov', 0, 'Код=''9''')",
    "insert into HB_USER_RIGHTS values (3, 'Бюджет.Прочее', 'ivanov', 1, 'Вид=5')",
    "insert into HB_USER_RIGHTS values (4, 'Бюджет.Коды', 'ivanov', 1, null)",
    "insert into HB_USER_RIGHTS values (5, 'Бюджет.Коды', 'petrov', 1, 'Вид=7')",
    // Groups: his two groups, a group he is not in, a usage that adds nothing.
    "insert into HB_GROUP_RIGHTS values (1, 'Бюджет.Коды', 'Экономисты', 1, 'Год=2026')",
    "insert into HB_GROUP_RIGHTS values (2, 'Бюджет.Коды', 'Аудиторы', 1, 'Год=1999')",
    "insert into HB_GROUP_RIGHTS values (3, 'Бюджет.Коды', 'Плановики', 0, 'Закрыт=1')",
    "insert into HB_GROUP_RIGHTS values (4, 'Бюджет.Коды', 'Плановики', 5, 'Вид=3')",
};

class HandbookRights : public mv::testing::MetadataTest {
 protected:
  HandbookRights() : MetadataTest("rights_fixture.sql") {}
  // The host's user `login`, whose ID is his row of the users layer.
  void Begin(const std::string& login, int id) {
    StartAs(login);
    Execute("insert into DBUsers (ID, UserName) values (" + std::to_string(id) + ", '" + login + "')");
    for (const char* sql : mv::testing::kHandbookRightsLayers) Execute(sql);
    for (const char* sql : kRightsRows) Execute(sql);
  }
};

}  // namespace

TEST_F(HandbookRights, JoinsTheUsersRowsThenHisGroupsRows) {
  Begin("ivanov", 1);
  EXPECT_EQ(HandbookRightsFilter("Бюджет.Коды"), "(((Вид=1) and (not(Код='9'))) and (Год=2026)) and (not(Закрыт=1))");
  EXPECT_EQ(HandbookRightsFilter("Бюджет.Ничего"), "");
  EXPECT_EQ(HandbookRightsFilter("Бюджет.Коды') or ('1'='1"), "") << "the alias stays a literal of the condition";
}

TEST_F(HandbookRights, AnotherUserGetsOnlyHisRowsAndHisGroupsRows) {
  Begin("petrov", 2);
  EXPECT_EQ(HandbookRightsFilter("Бюджет.Коды"), "(Вид=7) and (Год=2026)");
}

TEST_F(HandbookRights, RightsOnASecondLayerCountAsWell) {
  Begin("ivanov", 1);
  EXPECT_EQ(HandbookRightsFilter("Бюджет.Коды", "Бюджет.Прочее"),
            "((((Вид=1) and (not(Код='9'))) and (Вид=5)) and (Год=2026)) and (not(Закрыт=1))");
  EXPECT_EQ(GroupRightsCondition("А", "Б"), "(АлиасСлоя='А' or (АлиасСлоя='Б'))");
}
