// The host's classifier handbooks without a screen: the codes a filter admits, scripted choices
// of several codes and cancels, the single choice of a handbook's own dialog, lookups of codes
// and columns, and filters or names that cannot reach the statement's text.

#include <gmock/gmock.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostHandBooks.h"
#include "platform/host/uHostSql.h"
#include "platform/orvanta/docconditions/uConditionErrors.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// Code 2000001 lies inside the range 2000000 to 2999999 and 3000000 lies just past its end, so a
// range filter that slips shows at once. Only code 16 has a NULL Short, which both the null filter
// and the null lookup rely on.
constexpr const char* kClassifier =
    "create table FacialAcc_Cls (ID integer not null primary key, Name varchar(100), Short varchar(20));"
    "insert into FacialAcc_Cls values (15, 'Пятнадцатый', 'П15');"
    "insert into FacialAcc_Cls values (16, 'Шестнадцатый', NULL);"
    "insert into FacialAcc_Cls values (2000001, 'Областной', 'О1');"
    "insert into FacialAcc_Cls values (3000000, 'Районный', 'Р');";

class HostHandBooks : public ::testing::Test {
 protected:
  // Asks by the lower-case table name although the table is created as FacialAcc_Cls, so each
  // filter case also relies on names being matched without regard to case.
  std::vector<int64_t> Codes(const std::string& filter) {
    std::vector<int64_t> codes;
    for (const auto& record : ClsCodeRecords(db_.Connection(), "facialacc_cls", filter)) codes.push_back(record.code);
    return codes;
  }
  // A choice of codes: the answered comma text (or "unchanged") and the confirmed flag.
  std::pair<std::string, bool> Select(const std::string& filter, const std::string& selected = "") {
    // Both answers start at values a correct call has to change or leave alone: a cancel keeps
    // "unchanged" and turns the flag false, while a confirmed empty choice gives empty text and
    // keeps true.
    std::string codes = "unchanged";
    bool confirmed = true;
    handbooks_->SelectClsCodes("FacialAcc_Cls", 0, filter, codes, selected, confirmed);
    return {codes, confirmed};
  }

  // Must stay above handbooks_, which takes this database's connection when it is built; members
  // are destroyed in reverse, so the database also goes last.
  TestDatabase db_{kClassifier};
  ComPtr<THeadlessHandBooks> handbooks_ = MakeCom<THeadlessHandBooks>(db_.Connection());
};

TEST_F(HostHandBooks, FiltersAdmitTheirCodesInCodeOrder) {
  // In the range case 15 comes from the second half and 2000001 from the first. In the last case
  // only "Районный" contains "ный", since "Областной" ends in "ной".
  const struct {
    std::string filter;
    std::vector<int64_t> codes;
  } cases[] = {
      {"", {15, 16, 2000001, 3000000}},
      {"(ID between 2000000 and 2999999) or (ID between 15 and 15)", {15, 2000001}},
      {"Short is null", {16}},
      {"name containing 'ный'", {3000000}},
  };
  for (const auto& c : cases) EXPECT_EQ(Codes(c.filter), c.codes) << c.filter;
}

TEST_F(HostHandBooks, FilterTextAndNamesNeverBecomeStatementText) {
  EXPECT_THROW(Codes("ID = 15; delete from FacialAcc_Cls"), EConditionError);
  EXPECT_THROW(Codes("ID = 15 or 1=1) --"), EConditionError);
  EXPECT_THROW(ClsCodeRecords(db_.Connection(), "FacialAcc_Cls where 1=1 --", ""), EIllegalArgumentException);
  // The doubled quotes keep all of this inside one literal, the text x' or '1'='1. No row bears
  // that name, so the answer is empty instead of every row.
  EXPECT_EQ(Codes("Name = 'x'' or ''1''=''1'"), std::vector<int64_t>{});
  // All four rows are still there, so the delete carried by the first filter never ran.
  EXPECT_EQ(Codes("").size(), 4u);
  // An unknown name gives an empty pointer here, whereas SelectClsCodes throws for the same name.
  EXPECT_FALSE(handbooks_->GetHandBook("Нет такого"));
}

TEST_F(HostHandBooks, ScriptedChoicesAnswerCommaTextAndCancelsLeaveTheCodes) {
  // Scripted answers are used up in the order they are queued, one for each show: a choice, a
  // cancel, then a confirmed choice of nothing.
  handbooks_->ExpectChoice({15, 2000001});
  handbooks_->ExpectCancel();
  handbooks_->ExpectChoice({});
  EXPECT_EQ(Select("", "16, 3000000"), std::make_pair(std::string("15,2000001"), true));
  EXPECT_EQ(handbooks_->LastMarked(), (std::vector<int64_t>{16, 3000000}));
  EXPECT_EQ(Select(""), std::make_pair(std::string("unchanged"), false));
  EXPECT_EQ(Select(""), std::make_pair(std::string(), true));
  // The cancelled show is counted along with the two confirmed ones.
  EXPECT_EQ(handbooks_->Shown(), std::vector<std::string>(3, "FacialAcc_Cls"));
}

TEST_F(HostHandBooks, UnexpectedShowsUnofferedCodesAndBadSelectionsFailLoudly) {
  // Nothing has been scripted yet, so the show itself is the error.
  EXPECT_THROW(Select(""), EUnexpectedDialog);
  handbooks_->ExpectChoice({16});
  EXPECT_THROW(Select("ID between 15 and 15"), EUnexpectedDialog);  // 16 is filtered out
  EXPECT_THROW(Select("", "15,x"), EIllegalArgumentException);
  std::string codes;
  bool confirmed = true;
  EXPECT_THROW(handbooks_->SelectClsCodes("Нет такого", 0, "", codes, "", confirmed), EIllegalArgumentException);
  // The queued choice of 16 is gone although no call confirmed it: a refused answer is not kept
  // for the next show.
  EXPECT_EQ(handbooks_->PendingChoices(), 0u);
}

TEST_F(HostHandBooks, AClassifierAnswersItsCodesColumnsAndSingleChoice) {
  auto classifier = handbooks_->GetHandBook("FACIALACC_CLS");
  ASSERT_TRUE(classifier);
  EXPECT_TRUE(classifier->CodeExists(16));
  EXPECT_FALSE(classifier->CodeExists(17));
  EXPECT_EQ(classifier->GetValue(15, "short"), Variant("П15"));
  // A NULL column, a missing row and a column name that is no plain name all answer Null, so a
  // caller cannot tell them apart by the value.
  EXPECT_TRUE(classifier->GetValue(16, "Short").IsNull());
  EXPECT_TRUE(classifier->GetValue(17, "Name").IsNull());
  EXPECT_TRUE(classifier->GetValue(15, "Name from FacialAcc_Cls --").IsNull());

  handbooks_->ExpectChoice({3000000});
  handbooks_->ExpectCancel();
  handbooks_->ExpectChoice({15, 16});
  int64_t chosen = -1;
  EXPECT_TRUE(classifier->SelectDialog(16, "", chosen));
  EXPECT_EQ(chosen, 3000000);
  EXPECT_EQ(handbooks_->LastMarked(), std::vector<int64_t>{16});
  // A cancel returns false and leaves the earlier 3000000 in place, so callers must look at the
  // result before the code.
  EXPECT_FALSE(classifier->SelectDialog(16, "", chosen));
  EXPECT_EQ(chosen, 3000000);
  // Two scripted codes cannot answer a dialog that returns a single code.
  EXPECT_THROW(classifier->SelectDialog(16, "", chosen), EUnexpectedDialog);
}

}  // namespace
