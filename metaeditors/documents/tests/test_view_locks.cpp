// Lock rules of a view: cause levels from the field's prefixes, values and null causes, except
// fields, insert/delete/detail locks, and the per-record cache.

#include <gmock/gmock.h>

#include "metaeditors/documents/uViewLocks.h"

using namespace mv;
using namespace mv::documents;

namespace {

// A caption (level 0) with State and Sign, and a detail (level 1) with ID, State, Comment, Sum.
struct TLevels {
  // The list keeps the address of caption, so caption must be declared before it, and a copied or
  // moved TLevels would still point at the old object. Only the levels above the detail are
  // listed: caption is level 0 and the detail itself is level 1.
  TStaticSet caption, detail;
  TLevelList list{&caption};
  // Leaves the caption on its only record, with State 2 and Sign null, and the detail on record
  // 10, whose State is null; record 11 has State 7. The tests count on these nulls and on the
  // cursor position.
  TLevels() {
    caption.AddField("ID", FieldType::Integer);
    caption.AddField("State", FieldType::Integer);
    caption.AddField("Sign", FieldType::String, 10);
    caption.Open();
    caption.Append();
    caption.FieldByName("ID").SetAsInteger(1);
    caption.FieldByName("State").SetAsInteger(2);
    caption.Post();
    detail.AddField("ID", FieldType::Integer);
    detail.AddField("State", FieldType::Integer);
    detail.AddField("Comment", FieldType::String, 50);
    detail.AddField("Sum", FieldType::Float);
    detail.Open();
    for (int id : {10, 11}) {
      detail.Append();
      detail.FieldByName("ID").SetAsInteger(id);
      if (id == 11) detail.FieldByName("State").SetAsInteger(7);
      detail.Post();
    }
    detail.First();
  }
};

// Shortens the constructor call; by default a rule locks all fields and nothing else. The flags
// are positional booleans in the constructor's order, so a swapped pair would compile unnoticed.
std::unique_ptr<TLockInfo> Rule(int32_t level, const std::string& cause, const std::string& value, bool hasValue,
                                bool all = true, bool lockDelete = false, bool lockInsert = false, bool details = false,
                                bool detailsInsert = false, bool detailsDelete = false) {
  return std::make_unique<TLockInfo>(level, cause, value, hasValue, all, lockDelete, lockInsert, details, detailsInsert,
                                     detailsDelete);
}

}  // namespace

// The rule belongs to level 1, and each Caption prefix goes one level up: Caption.State gives 1 -
// 1 = 0, Caption.Caption.State gives 1 - 2 = -1. With a value the cause must equal it; without
// one, any value that is not null activates the rule.
TEST(ViewLocks, CausePrefixesChooseTheLevelAndValuesDecideActivity) {
  struct Case {
    std::string cause;
    std::string value;
    bool hasValue;
    int32_t level;
    std::string field;
    bool active;
  };
  const std::vector<Case> cases = {
      {"Caption.State", "2", true, 0, "State", true},     // the caption's State is 2
      {"Caption.State", "3", true, 0, "State", false},
      {"caption.Sign", "", false, 0, "Sign", false},      // the caption's Sign is null
      {"Root.State", "2", true, 0, "State", true},
      {"State", "", false, 1, "State", false},            // the detail's own State (first record null)
      {"Other.State", "", false, 1, "State", false},      // an unknown prefix is dropped
      {"Caption.Caption.State", "", false, -1, "State", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cause + "=" + c.value);
    TLevels levels;
    auto rule = Rule(1, c.cause, c.value, c.hasValue);
    EXPECT_EQ(rule->CauseLevel(), c.level);
    EXPECT_EQ(rule->CauseField(), c.field);
    // A level below 0 is accepted when the rule is built and fails only when it is evaluated.
    if (c.level < 0) {
      EXPECT_THROW(rule->Evaluate(levels.detail, levels.list), EBaseException) << "no level above the caption";
      continue;
    }
    EXPECT_EQ(rule->Evaluate(levels.detail, levels.list), c.active);
  }
}

// Two rules without a cache: the first sits on the detail with its cause in the caption, the
// second on the caption with its cause in the same record, where insertion locks are dropped.
TEST(ViewLocks, FieldsInsertDeleteAndDetailLocks) {
  TLevels levels;
  TLocksControl locks(levels.detail, false, levels.list);
  // The flags after the value mean: all fields, delete and insert locked. With all fields locked,
  // the except field is the one left free.
  auto all = Rule(1, "Caption.State", "2", true, true, true, true);
  all->AddExceptField("Comment");
  locks.AddRule(std::move(all));
  EXPECT_TRUE(locks.IsFieldLocked("Sum"));
  EXPECT_FALSE(locks.IsFieldLocked("Comment"));
  EXPECT_TRUE(locks.IsInsertLocked()) << "a caption cause may stop inserting details";
  EXPECT_TRUE(locks.IsDeleteLocked());

  // Only the listed fields, from the own level: insertion is never stored as locked.
  auto own = Rule(0, "Sign", "", false, false, false, true, false, true, false);
  own->AddExceptField("State");
  EXPECT_FALSE(own->LockInsert());
  // The caption has no level above it, so its list is empty.
  TLocksControl captionLocks(levels.caption, false, {});
  captionLocks.AddRule(std::move(own));
  EXPECT_FALSE(captionLocks.IsFieldLocked("State")) << "Sign is null";
  // Filling Sign activates the rule at once, because this control was created with the cache off.
  levels.caption.Edit();
  levels.caption.FieldByName("Sign").SetAsString("ЭЦП");
  levels.caption.Post();
  EXPECT_TRUE(captionLocks.IsFieldLocked("State"));
  EXPECT_FALSE(captionLocks.IsFieldLocked("Sign"));
  EXPECT_FALSE(captionLocks.IsInsertLocked());
  EXPECT_FALSE(captionLocks.IsDetailLocked(0));
  // Each kind of detail lock is asked for separately: the rule sets only the insert flag, so 0 and
  // the delete kind stay unlocked.
  EXPECT_TRUE(captionLocks.IsDetailLocked(kDetailInsertLock));
  EXPECT_FALSE(captionLocks.IsDetailLocked(kDetailDeleteLock));
}

// Changes the cause behind the cache's back on both records. RefreshRecord renews the answer for
// the current record, ClearCache makes the control work it out again.
TEST(ViewLocks, TheCacheAnswersPerRecordUntilRefreshedOrCleared) {
  TLevels levels;
  TLocksControl locks(levels.detail, true, levels.list);
  locks.AddRule(Rule(1, "State", "", false));
  levels.detail.AddCalcField("Later", FieldType::String, 10);  // added after the control: never cached

  EXPECT_FALSE(locks.IsFieldLocked("Sum")) << "record 10 has no State";
  levels.detail.Next();
  EXPECT_TRUE(locks.IsFieldLocked("Sum")) << "record 11 has one";
  // The rule is active on record 11 and locks all fields, yet a field that the cache does not know
  // is answered as unlocked.
  EXPECT_FALSE(locks.IsFieldLocked("Later"));

  levels.detail.Edit();
  levels.detail.FieldByName("State").Clear();
  levels.detail.Post();
  EXPECT_TRUE(locks.IsFieldLocked("Sum")) << "the cached answer stays until the record is refreshed";
  locks.RefreshRecord();
  EXPECT_FALSE(locks.IsFieldLocked("Sum"));

  levels.detail.First();
  levels.detail.Edit();
  levels.detail.FieldByName("State").SetAsInteger(1);
  levels.detail.Post();
  // Record 10 now has a State, but its cached answer from the first check still holds.
  EXPECT_FALSE(locks.IsFieldLocked("Sum"));
  locks.ClearCache();
  EXPECT_TRUE(locks.IsFieldLocked("Sum"));
}

// The refusal comes from the constructor, before a rule is added, so a set needs its ID field in
// place when the control is created.
TEST(ViewLocks, AViewWithoutIdCannotHaveLocks) {
  TStaticSet noId;
  noId.AddField("Name", FieldType::String, 10);
  EXPECT_THROW(TLocksControl(noId, true, {}), EBaseException);
}
