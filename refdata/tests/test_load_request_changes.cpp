// Laying a request's changes over the stored records of a handbook level.

#include <gmock/gmock.h>

#include "refdata/tests/uRequestHandbookSupport.h"
#include "refdata/uLoadRequestChanges.h"

using namespace mv;
using namespace mv::requests;

namespace {

// Lays a request's change rows over an opened handbook level and compares the resulting records
// with their expected status, name and control result. SetUp stores four records, adds change rows
// that meet or miss them, opens the level and loads the rows; a test then applies them with a
// header path of its choice. The applied state lives in the level's data set, while the stored
// table keeps its four records.
constexpr const char* kAlias = "Тест.БезКонтекста";
// A natural key holding a quote, a bracket and a semicolon. It has to be stored, loaded and
// located as plain text, so the record must be found again under exactly this string.
const std::string kHostile = "x'); drop table LayerData; --";

class LoadingChanges : public mv::testing::RequestHandbookDatabase {
 protected:
  void SetUp() override {
    RequestHandbookDatabase::SetUp();
    AddHandbookRecord(901, 2992, "A", "Старое A");
    AddHandbookRecord(902, 2992, "B", "Удаляемая");
    AddHandbookRecord(903, 2992, "C", "Уже есть");
    AddHandbookRecord(904, 2992, "D", "Не тронута");
    const Variant none = Variant::Null();
    int id = 1;
    // The counter is captured by reference, so successive change rows get distinct IDs; field rows
    // count separately in fieldID.
    auto change = [&](const std::string& key, int status) { AddChange(id++, none, 1, kAlias, none, key, none, status); };
    int fieldID = 1;
    auto value = [&](const std::string& key, const std::string& field, const std::string& text) {
      AddFieldChange(fieldID++, none, 1, kAlias, none, key, none, field, text);
    };
    change("A", kModified);
    value("A", "Наименование", "Новое A");
    change("B", kDeleted);
    change("C", kInserted);
    value("C", "Наименование", "Из заявки");
    change("N", kInserted);
    value("N", "Шифр", "N");
    value("N", "Наименование", "Новая");
    change("M", kModified);
    value("M", "Наименование", "Правка пропавшей");
    change("X", kDeleted);
    // X has no stored record and no new value, so the name shown for it can come only from this
    // old value.
    AddOldValue(fieldID++, kAlias, "X", "Наименование", "Удалена раньше");
    change(kHostile, kInserted);
    value(kHostile, "Наименование", "Опасная");
    // A change of another handbook stays out.
    AddChange(id++, none, 1, "Тест.Справочник", none, "A", none, kModified);

    handbook_ = OpenRequestHandbook(kAlias);
    LoadChanges(kAlias);
  }
  struct Shown {
    int64_t status;
    std::string name;
    std::string controlResult;
    std::string controlMessage;
  };
  // Moves the data set's current record and copies the fields out, so an earlier result stays
  // valid after the next call. If the key is missing the check fails, but the fields are still
  // read from whichever record is current.
  Shown Record(const std::string& key) {
    TStaticSet& data = *handbook_->GetData();
    EXPECT_TRUE(data.Locate(kRecordNaturalKey, Variant(key))) << key;
    return {data.FieldByName(kUpdateStatus).AsInteger(), data.FieldByName("Наименование").AsString(),
            data.FieldByName("ControlResult").AsString(), data.FieldByName("ControlMessage").AsString()};
  }

  ComPtr<ILayer> handbook_;
};

TEST_F(LoadingChanges, EveryKindOfChangeShowsWithItsStatus) {
  LoadChangesIntoHandbook(*handbook_, *changes_, "");
  TStaticSet& data = *handbook_->GetData();
  // Four stored records plus N, M, X and the quoted key, which have no stored counterpart. A, B
  // and C are laid over existing records, and the deleted B still counts.
  EXPECT_EQ(data.RecordCount(), 8);
  struct Case {
    std::string key;
    int64_t status;
    const char* name;
  };
  const Case cases[] = {
      {"A", kModified, "Новое A"},        {"B", kDeleted, "Удаляемая"},
      {"D", kUnchanged, "Не тронута"},    {"N", kInserted, "Новая"},
      {"X", kDeleted, "Удалена раньше"},  {kHostile, kInserted, "Опасная"},
  };
  for (const Case& c : cases) {
    const Shown shown = Record(c.key);
    EXPECT_EQ(shown.status, c.status) << c.key;
    EXPECT_EQ(shown.name, c.name) << c.key;
    EXPECT_EQ(shown.controlResult, "") << c.key;
  }
  // C is inserted by the request although the table already has it: the request's name wins, no
  // second record appears, and control result 2 with its message reports the clash.
  const Shown conflict = Record("C");
  EXPECT_EQ(conflict.status, kInserted);
  EXPECT_EQ(conflict.name, "Из заявки");
  EXPECT_EQ(conflict.controlResult, "2");
  EXPECT_EQ(conflict.controlMessage, "В слое:[Тест.БезКонтекста] уже присутвует указанная запись");
  // M is modified by the request but has no stored record, so a record is made from the change
  // alone and marked with its own status and control result 3.
  const Shown missing = Record("M");
  EXPECT_EQ(missing.status, kSourceNotFound);
  EXPECT_EQ(missing.name, "Правка пропавшей");
  EXPECT_EQ(missing.controlResult, "3");
  EXPECT_EQ(missing.controlMessage, "Для изменений не удалось загрузить исходную запись!");

  // The loaded state is the base; the run leaves nothing behind in the context.
  EXPECT_FALSE(data.UpdatesPending());
  EXPECT_FALSE(handbook_->GetContextParams()->Has(kLockHeaderUpdateVar));
  // Counts in the database, where the four records of SetUp remain; the additional four exist only
  // in the level.
  EXPECT_EQ(Count("select count(*) from LayerData where LayerRef = 2992"), 4);
}

TEST_F(LoadingChanges, RowsOfAnotherHeaderPathAreNotThisLevels) {
  // The change rows were added without an owner, so none matches this path. The level keeps its
  // four stored records and A stays unchanged, although the request has a change for A.
  LoadChangesIntoHandbook(*handbook_, *changes_, "Владелец");
  EXPECT_EQ(handbook_->GetData()->RecordCount(), 4);
  EXPECT_EQ(Record("A").status, kUnchanged);
  EXPECT_FALSE(handbook_->GetContextParams()->Has(kLockHeaderUpdateVar));
}

}  // namespace
