// The enumerations form on a throw-away database, with no engine in the process: only the query
// manager the form finds in the object factory. An enumeration and its values are written
// together or not at all; a cancel writes nothing; texts are stored as typed, and a text too
// long for its column is refused before anything is written.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "metaeditors/qt/uAxEnums.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Two enumerations with values, written with IDs below those the generator hands out; a value
// named "сбой" is refused by the database, which stands for any failure of a statement in the
// middle of a save.
constexpr const char* kFixture = R"(
set generator G_Shared to 1000;
insert into Enums (ID, Name) values (1, 'Виды');
insert into Enums (ID, Name) values (2, 'Типы');
insert into EnumValues (ID, EnumRef, Val, Name) values (11, 1, 1, 'Первый вид');
insert into EnumValues (ID, EnumRef, Val, Name) values (21, 2, 1, 'Первый тип');
insert into EnumValues (ID, EnumRef, Val, Name) values (22, 2, 2, 'Второй тип');
alter table EnumValues add constraint CK_EnumValues_NoFailure check (Name <> 'сбой');
)";

class EnumsForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ObjectFactory()->RegisterObject(kFormsQueryManager,
                                    ComPtr<IUnknown>(static_cast<IQueryManager*>(MakeCom<TQueryManager>(db_.Settings()).Get())));
    form_ = MakeCom<TaxEnums>();
    form_->InitializeItf(nullptr);
  }
  void TearDown() override {
    form_.Reset();
    ObjectFactory()->UnregisterObject(kFormsQueryManager);
  }

  int64_t Count(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsInt64(); }
  int64_t Enums() { return Count("select count(*) from Enums"); }
  int64_t Values() { return Count("select count(*) from EnumValues"); }

  // A new enumeration with values of (VAL, NAME), posted but not written.
  void AddEnum(const std::string& name, const std::vector<std::pair<int, std::string>>& values) {
    TStaticSet& enums = form_->ssCaption();
    enums.Append();
    enums.FieldByName("NAME").SetAsString(name);
    enums.Post();
    TStaticSet& detail = form_->ssDetail();
    for (const auto& [val, text] : values) {
      detail.Append();
      detail.FieldByName("VAL").SetValue(Variant(val));
      detail.FieldByName("NAME").SetAsString(text);
      detail.Post();
    }
  }

  std::vector<std::string> DetailNames() {
    std::vector<std::string> names;
    TStaticSet& detail = form_->ssDetail();
    for (detail.First(); !detail.Eof(); detail.Next()) names.push_back(detail.FieldByName("NAME").AsString());
    return names;
  }

  TestDatabase db_{kFixture};
  ComPtr<TaxEnums> form_;
};

}  // namespace

TEST_F(EnumsForm, TheDetailShowsTheValuesOfTheCurrentEnumerationAndNewValuesBelongToIt) {
  EXPECT_THAT(DetailNames(), ElementsAre("Первый вид"));
  ASSERT_TRUE(form_->ssCaption().Locate("ID", Variant(2)));
  EXPECT_THAT(DetailNames(), ElementsAre("Первый тип", "Второй тип"));

  form_->ssDetail().Append();
  EXPECT_EQ(form_->ssDetail().FieldByName("ENUMREF").AsInteger(), 2);
  EXPECT_FALSE(form_->ssDetail().FieldByName("ID").IsNull()) << "a new row gets its key at once";
}

TEST_F(EnumsForm, AnEnumerationAndItsValuesAreWrittenTogetherAsTyped) {
  const std::string quoted = "Сбор 'особый' \"прочий\"";
  AddEnum("Платежи", {{1, "Налог"}, {2, quoted}});
  const int64_t id = form_->ssCaption().FieldByName("ID").AsInteger();
  form_->ApplyAll();

  EXPECT_EQ(QueryValue(db_.Connection(), "select Name from Enums where ID = " + std::to_string(id)).AsString(), "Платежи");
  EXPECT_EQ(Count("select count(*) from EnumValues where EnumRef = " + std::to_string(id)), 2);
  EXPECT_EQ(QueryValue(db_.Connection(), "select Name from EnumValues where Val = 2 and EnumRef = " + std::to_string(id))
                .AsString(),
            quoted);
  EXPECT_FALSE(form_->ssCaption().UpdatesPending());
  EXPECT_FALSE(form_->ssDetail().UpdatesPending());
  EXPECT_THAT(DetailNames(), ElementsAre("Налог", quoted)) << "the detail is read again from the database";
}

TEST_F(EnumsForm, AFailureInTheLastValueLeavesBothTablesAsTheyWereAndTheChangesPending) {
  AddEnum("Платежи", {{1, "Налог"}, {2, "сбой"}});
  EXPECT_THROW(form_->ApplyAll(), std::exception);
  EXPECT_EQ(Enums(), 2);
  EXPECT_EQ(Values(), 3);
  EXPECT_TRUE(form_->ssCaption().UpdatesPending());
  EXPECT_TRUE(form_->ssDetail().UpdatesPending());

  // Corrected, the same changes go through on the next try.
  form_->ssDetail().Last();
  form_->ssDetail().Edit();
  form_->ssDetail().FieldByName("NAME").SetAsString("Сбор");
  form_->ssDetail().Post();
  form_->ApplyAll();
  EXPECT_EQ(Enums(), 3);
  EXPECT_EQ(Values(), 5);
}

TEST_F(EnumsForm, CancelWritesNothingAndDropsTheChanges) {
  AddEnum("Платежи", {{1, "Налог"}, {2, "Сбор"}});
  form_->CancelAll();
  EXPECT_EQ(Enums(), 2);
  EXPECT_EQ(Values(), 3);
  EXPECT_EQ(form_->ssCaption().RecordCount(), 2);
  EXPECT_FALSE(form_->ssDetail().UpdatesPending());
}

TEST_F(EnumsForm, RowsMissingRequiredValuesOrTooLongTextsAreRefusedBeforeAnythingIsWritten) {
  TStaticSet& detail = form_->ssDetail();
  detail.Append();
  detail.FieldByName("NAME").SetAsString("Без значения");
  EXPECT_THROW(detail.Post(), std::exception) << "VAL is required";
  detail.Cancel();
  detail.Append();
  detail.FieldByName("VAL").SetValue(Variant(7));
  EXPECT_THROW(detail.Post(), std::exception) << "NAME is required";
  detail.Cancel();

  TStaticSet& enums = form_->ssCaption();
  enums.Append();
  try {
    enums.FieldByName("NAME").SetAsString(std::string(10000, 'x'));
    FAIL() << "a name of 10000 characters was taken";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("не помещается в поле NAME"));
  }
  enums.Cancel();
  form_->ApplyAll();
  EXPECT_EQ(Enums(), 2);
  EXPECT_EQ(Values(), 3);
}
