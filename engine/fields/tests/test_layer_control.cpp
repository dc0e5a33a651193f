// Control rules on a throw-away database: results 0 to 3 with their messages, rules read once
// per control layer until the caches are refreshed, and a whole control run through the layer.

#include <gmock/gmock.h>

#include "engine/fields/uLayerChecker.h"
#include "engine/fields/uLayerUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Layers 7 and 8 share the EXPENSES table, but layer 8 has no fields for the code and the note, so
// its rules can use just the sum. Each row breaks a different kind of rule: 5000 is too large, the
// second row has no note, and -10 is negative. ControlResult and ControlMessage start as null and
// receive the outcome of a check.
constexpr const char* kFixture = R"(
CREATE TABLE EXPENSES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), AMOUNT NUMERIC(18,2), NOTE VARCHAR(40),
  ControlResult INTEGER, ControlMessage VARCHAR(255));
INSERT INTO EXPENSES (ID, CODE, AMOUNT, NOTE) VALUES (1, '0701', 5000, 'план');
INSERT INTO EXPENSES (ID, CODE, AMOUNT, NOTE) VALUES (2, '0702', 200, NULL);
INSERT INTO EXPENSES (ID, CODE, AMOUNT, NOTE) VALUES (3, '0703', -10, 'возврат');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Расходы', 'EXPENSES', 'Бюджет.Расходы');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (8, 'Контроль расходов', 'EXPENSES', 'Бюджет.КонтрольРасходов');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (71, 7, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (72, 7, 'КБК', 'CODE', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (73, 7, 'Сумма', 'AMOUNT', 23, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (74, 7, 'Примечание', 'NOTE', 3, 2, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (75, 7, 'ControlResult', 'ControlResult', 1, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (76, 7, 'ControlMessage', 'ControlMessage', 3, 4, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (81, 8, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (83, 8, 'Сумма', 'AMOUNT', 23, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (85, 8, 'ControlResult', 'ControlResult', 1, 4, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (86, 8, 'ControlMessage', 'ControlMessage', 3, 4, 255);
)";

// A control form that records what it was shown.
class TRecordingControlForm : public ComImplements<TBaseObject, IControlForm> {
 public:
  void ShowControl(ILayer* control, ILayer* target) override {
    shown.push_back(control->GetDescription()->Get_Alias() + " / " + target->GetDescription()->Get_Alias());
    // Noted at the moment of showing, because RunControl takes the callback away again before it
    // returns.
    recalculateOffered = static_cast<bool>(recalculation_);
    // Both layers are stored before the callback runs, since it receives this form and can ask it
    // for them.
    control_ = control;
    target_ = target;
    // Plays a user who presses "recalculate" while the form is still open, so the callback runs
    // nested inside RunControl.
    if (recalculateOnShow && recalculation_) recalculation_(*this);
  }
  void SetRecalculation(Recalculation recalculation) override { recalculation_ = std::move(recalculation); }
  ComPtr<ILayer> GetControlLayer() override { return control_; }
  ComPtr<ILayer> GetTargetLayer() override { return target_; }
  void SetShowAll(bool) override {}
  bool HasRecalculation() const { return static_cast<bool>(recalculation_); }

  std::vector<std::string> shown;
  bool recalculateOffered = false;
  bool recalculateOnShow = false;

 private:
  Recalculation recalculation_;
  ComPtr<ILayer> control_, target_;
};

class LayerControl : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    checker_ = CreateObjectAs<ILayerChecker>(kLayerCheckerName);
  }
  // These references would otherwise last until the fixture is destroyed, which comes after the
  // global objects are freed.
  void TearDown() override {
    checker_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  // Goes through a query manager of its own, past the project's layers, so cached rules do not
  // notice the change until RefreshCache.
  void Execute(const std::string& sql) { other_->Execute(sql, {}); }
  // The texts are pasted between single quotes, so a quote inside a rule must arrive doubled: КБК
  // = ''0702'' is stored as КБК = '0702'.
  void AddRule(int layerID, const std::string& rule, const std::string& message, bool soft) {
    Execute("insert into LayerControlRules (RecordIndex, ControlRule, ControlMessage, "
                                      "SoftControl) values (" +
                                      std::to_string(layerID) + ", '" + rule + "', '" + message + "', " +
                                      (soft ? "1" : "0") + ")");
  }
  ComPtr<ILayer> Open(const char* alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, false);
    return layer;
  }
  // "ID:result:message" of every record.
  static std::vector<std::string> Results(ILayer& layer) {
    std::vector<std::string> out;
    TStaticSet& data = *layer.GetData();
    // The walk starts at the first record wherever the cursor stood and leaves it past the last
    // one. A null result reads as empty text, so "1::" means not checked, while "1:0:" means
    // checked without rules.
    for (data.First(); !data.Eof(); data.Next())
      out.push_back(data.FieldByName("ID").AsString() + ":" + data.FieldByName("ControlResult").AsString() + ":" +
                    data.FieldByName("ControlMessage").AsString());
    return out;
  }

  TestDatabase db_{kFixture};
  ComPtr<IQueryManager> other_ = MakeCom<TQueryManager>(db_.Settings());
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayerChecker> checker_;
};

TEST_F(LayerControl, WithoutRulesEveryRecordHasResultZeroAndPasses) {
  auto layer = Open("Бюджет.Расходы");
  EXPECT_FALSE(layer->HasControlRules());
  EXPECT_TRUE(layer->CheckData());
  EXPECT_THAT(Results(*layer), ElementsAre("1:0:", "2:0:", "3:0:"));
}

TEST_F(LayerControl, SoftAndHardRulesGiveTheWorstLevelAndJoinedMessages) {
  AddRule(7, "Сумма >= 0", "m1", false);
  AddRule(7, "Сумма < 1000", "m", true);
  AddRule(7, "Примечание is not null", "m2", false);
  auto layer = Open("Бюджет.Расходы");
  // The cursor is put on the last record to show that a check covers the rows before it as well.
  layer->GetData()->Last();
  EXPECT_TRUE(layer->HasControlRules());
  EXPECT_FALSE(layer->CheckData());
  // The sum 5000 breaks just the soft rule and gives level 2. The second row's missing note and
  // the third row's -10 break hard rules and give level 3.
  EXPECT_THAT(Results(*layer), ElementsAre("1:2:m", "2:3:m2", "3:3:m1"));
  // The results are written into the records without marking them as edits to save.
  EXPECT_FALSE(layer->GetData()->UpdatesPending());
}

TEST_F(LayerControl, SoftFailuresAloneStillPass) {
  AddRule(7, "Сумма >= -100", "ниже порога", false);
  AddRule(7, "Сумма < 1000", "много", true);
  AddRule(7, "TRUE", "всегда", false);
  auto layer = Open("Бюджет.Расходы");
  layer->GetData()->Next();
  // Level 2 in the first record does not fail the check; it takes a level 3. Records that meet
  // their rules get level 1, unlike the level 0 of a layer without rules.
  EXPECT_TRUE(layer->CheckData());
  EXPECT_THAT(Results(*layer), ElementsAre("1:2:много", "2:1:", "3:1:"));
}

TEST_F(LayerControl, RulesOfTextsNullTestsAndConstants) {
  struct Row {
    const char* rule;
    const char* results;
  };
  // Expected levels of records 1 to 3. Length counts letters: "план" has four and fails "> 4", a
  // null note fails too, and "возврат" passes with seven. A numeric rule holds just when its value
  // is one: the bare sums 5000, 200 and -10 all fail, while divided by 200 the second one becomes
  // 1 and passes.
  const Row rows[] = {
      {"КБК = ''0702''", "3,1,3"},
      {"Примечание is null", "3,1,3"},
      {"Length(Примечание) > 4", "3,3,1"},
      {"FALSE", "3,3,3"},
      {"Сумма", "3,3,3"},
      {"Сумма / 200", "3,1,3"},
  };
  for (const Row& row : rows) {
    // Every rule is tried alone, so the one before is deleted. Without the cache refresh below,
    // the check would go on using the rules already read.
    Execute("delete from LayerControlRules");
    AddRule(7, row.rule, "x", false);
    manager_->RefreshCache();
    auto layer = Open("Бюджет.Расходы");
    layer->CheckData();
    std::string results;
    // Takes the digit after "1:", which relies on one-digit record IDs.
    for (const std::string& result : Results(*layer)) results += (results.empty() ? "" : ",") + result.substr(2, 1);
    EXPECT_EQ(results, row.results) << row.rule;
  }
}

TEST_F(LayerControl, RuleOverAnUnknownFieldIsRefusedAndChangesNothing) {
  AddRule(7, "Сумма >= 0", "m1", false);
  AddRule(7, "Остаток >= 0", "m2", false);
  auto layer = Open("Бюджет.Расходы");
  EXPECT_THAT([&] { layer->CheckData(); },
              ::testing::ThrowsMessage<EBaseException>(
                  HasSubstr("Неверно указано контрольное соотношение для слоя: поле с именем Остаток не найдено")));
  // The first rule is valid and record 3 breaks it, yet no record has a result: an unknown field
  // in any rule stops the check before anything is written.
  EXPECT_THAT(Results(*layer), ElementsAre("1::", "2::", "3::"));
}

TEST_F(LayerControl, MalformedRuleIsRefused) {
  AddRule(7, "(Сумма > (0)", "m", false);
  auto layer = Open("Бюджет.Расходы");
  EXPECT_THROW(layer->CheckData(), EExpressionError);
}

TEST_F(LayerControl, RulesAreReadOnceUntilTheCachesAreRefreshed) {
  auto layer = Open("Бюджет.Расходы");
  EXPECT_TRUE(layer->CheckData());
  AddRule(7, "Сумма >= 0", "m1", false);
  // Record 3 already breaks the new rule with its -10, but the empty rule list read by the first
  // check still applies. The same open layer fails once the caches are refreshed.
  EXPECT_TRUE(layer->CheckData());
  manager_->RefreshCache();
  EXPECT_FALSE(layer->CheckData());
}

TEST_F(LayerControl, RulesNeedADatabase) {
  // Used on its own, without a connection, so Open must refuse with a message of its own.
  TLayerControlRules rules;
  EXPECT_THAT([&] { rules.Open(7); }, ::testing::ThrowsMessage<EBaseException>(HasSubstr(
                                          "TLayerControlRules.Open: объект не соединенен с базой данных")));
}

TEST_F(LayerControl, RunControlCalculatesTheControlLayerAndShowsTheFormWhenItFails) {
  AddRule(8, "Сумма >= 0", "отрицательная сумма", false);
  auto target = Open("Бюджет.Расходы");
  // An unknown control alias makes the run fail by its return value, not by an exception.
  EXPECT_FALSE(target->RunControl("Бюджет.НетТакого", nullptr, nullptr, false));

  auto form = MakeCom<TRecordingControlForm>();
  form->recalculateOnShow = true;
  // A mode set beforehand lets the test see that the run gives the layer back in the mode it
  // found.
  target->GetCustomizer()->SetEditMode(3);
  EXPECT_FALSE(target->RunControl("Бюджет.КонтрольРасходов", static_cast<IControlForm*>(form.Get()), nullptr, false));
  // A single entry also shows that the recalculation started from inside the form did not open the
  // form a second time.
  EXPECT_THAT(form->shown, ElementsAre("Бюджет.КонтрольРасходов / Бюджет.Расходы"));
  EXPECT_TRUE(form->recalculateOffered);
  // The callback does not stay with the form after the run, so a form kept by its owner cannot
  // start it later.
  EXPECT_FALSE(form->HasRecalculation());
  EXPECT_EQ(target->GetCustomizer()->GetEditMode(), 3);
  // The target's records start from "passed" and take the worst result of their work copy.
  EXPECT_THAT(Results(*target), ElementsAre("1:1:", "2:1:", "3:1:"));
  // Unlike CheckData, a control run leaves its results in the target as changes still to be saved.
  EXPECT_TRUE(target->GetData()->UpdatesPending());

  // A passing control shows no form unless asked.
  Execute("update LayerControlRules set ControlRule = 'Сумма > -100'");
  manager_->RefreshCache();
  auto passing = MakeCom<TRecordingControlForm>();
  EXPECT_TRUE(target->RunControl("Бюджет.КонтрольРасходов", static_cast<IControlForm*>(passing.Get()), nullptr, false));
  EXPECT_TRUE(passing->shown.empty());
  // Showing without a form needs the screens' control form.
  EXPECT_THROW(target->RunControl("Бюджет.КонтрольРасходов", nullptr, nullptr, true), EClassNotSupported);
}

TEST_F(LayerControl, ControlLayerHandsTheControlLayerOut) {
  AddRule(8, "Сумма >= 0", "отрицательная сумма", false);
  auto target = Open("Бюджет.Расходы");
  ComPtr<ILayer> control;
  // The last argument receives the control layer, so the caller can read the results there: the
  // failing third record shows its level 3 and message in that layer.
  EXPECT_FALSE(checker_->ControlLayer(target.Get(), 8, nullptr, false, nullptr, 1, &control));
  ASSERT_TRUE(control);
  EXPECT_THAT(Results(*control), ElementsAre("1:1:", "2:1:", "3:3:отрицательная сумма"));
  // The rule belongs to layer 8, and layer 7 has none here, so calculating the target's own
  // control passes.
  EXPECT_TRUE(checker_->CalculateControl(false, target.Get(), nullptr, nullptr));
}

TEST_F(LayerControl, LayerOpenedWithoutReadingTakesRowsAsNewOnes) {
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  TStaticSet& data = *layer->GetData();
  // Remembered to prove that opening without a query leaves the layer's SELECT as it was.
  const std::string script = data.SQL();
  OpenLayerWithoutQuery(*layer);
  ASSERT_TRUE(data.Active());
  EXPECT_EQ(data.RecordCount(), 0);
  EXPECT_TRUE(data.FindField("Сумма"));
  EXPECT_EQ(data.SQL(), script);

  auto stored = Open("Бюджет.Расходы");
  // The rows come from the database, yet each must have the status of a new record, so that saving
  // would insert them and not treat them as already stored.
  CopyLayerDataAsInserted(*layer, *stored->GetData());
  EXPECT_EQ(data.RecordCount(), 3);
  for (data.First(); !data.Eof(); data.Next()) EXPECT_EQ(data.GetUpdateStatus(), UpdateStatus::Inserted);
}

}  // namespace
