// The layer calculator on a throw-away database: money fields totalled over all or chosen
// records, labels after their parents' positions, and the result shown in a prepared clone.

#include <gmock/gmock.h>

#include "engine/fields/uLayerCalculator.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Layers 9 and 10 read the same INCOMES table, but layer 10 declares its money columns with
// another field type and leaves out the taxes. The positions decide the labels: 1010 has the
// parent 1000, held by TOTAL, which gives "Доходы/Налоги", while 2010 has the parent 2000, which
// no field of layer 9 holds, so "Сборы" stands alone. SECRET has values but is marked hidden, so
// it must not turn up among the totals.
constexpr const char* kFixture = R"(
CREATE TABLE INCOMES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), TOTAL NUMERIC(18,2), TAXES NUMERIC(18,2),
  FEES NUMERIC(18,2), SECRET NUMERIC(18,2));
INSERT INTO INCOMES VALUES (5, 'a', 100, 60, 1.5, 7);
INSERT INTO INCOMES VALUES (12, 'b', 200, 150, 2.25, 7);
INSERT INTO INCOMES VALUES (150, 'c', 1000, 900, 10, 7);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9, 'Доходы', 'INCOMES', 'Бюджет.Доходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel)
  VALUES (91, 9, 'ID', 'ID', 1, 0, 0, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel)
  VALUES (92, 9, 'Код', 'CODE', 3, 1, 20, NULL, 'Код');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel)
  VALUES (93, 9, 'Всего', 'TOTAL', 4, 2, 0, 1000, 'Доходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel)
  VALUES (94, 9, 'Налоги', 'TAXES', 4, 2, 0, 1010, 'Налоги');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel)
  VALUES (95, 9, 'Сборы', 'FEES', 4, 2, 0, 2010, 'Сборы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel, Hidden)
  VALUES (96, 9, 'Тайна', 'SECRET', 4, 2, 0, 3000, 'Тайна', 1);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (10, 'Доходы точно', 'INCOMES', 'Бюджет.ДоходыТочно');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel)
  VALUES (101, 10, 'ID', 'ID', 1, 0, 0, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel)
  VALUES (102, 10, 'Всего', 'TOTAL', 23, 2, 0, 1000, 'Доходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel)
  VALUES (103, 10, 'Сборы', 'FEES', 23, 2, 0, 2000, 'Сборы');
)";

// Stands in for the result window: tests register it under kLayerResultViewName, and the
// calculator's ShowModal then hands it the caption and the prepared layer.
class TRecordingView : public ComImplements<TBaseObject, ILayerResultView> {
 public:
  int32_t ShowModal(const std::string& caption, ILayer* layer, bool singleRecord) override {
    shownCaption = caption;
    single = singleRecord;
    // The counted reference keeps the prepared clone alive after ShowModal returns, so the test
    // can still look into it.
    shown = layer;
    // The calculator passes this value on as its own result, which the tests tell apart from the
    // -1 for "nothing to show".
    return 1;
  }
  std::string shownCaption;
  bool single = false;
  ComPtr<ILayer> shown;
};

class LayerCalculator : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    layer_ = manager_->CreateLayer(Variant("Бюджет.Доходы"));
    layer_->Open(nullptr, false);
  }
  // The fixture's members are destroyed only after TearDown, so the layer and its manager are
  // released by hand here, before the global objects go.
  void TearDown() override {
    layer_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  // "label=total" of every result field.
  static std::vector<std::string> Totals(TStaticSet& result) {
    std::vector<std::string> out;
    result.First();
    // A result without a record gives "-" for its fields, which keeps it distinct from a record
    // whose totals are zero.
    for (int i = 0; i < result.FieldCount(); ++i)
      out.push_back(result.Fields(i).DisplayLabel() + "=" + (result.IsEmpty() ? "-" : result.Fields(i).AsString()));
    return out;
  }

  // Declared first so that it is destroyed last, after the project and the layers that work on it.
  TestDatabase db_{kFixture};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
};

TEST(ParentPositions, FiveLevels) {
  // A parent is the position with its lowest non-zero level cleared. The levels are the last
  // digit, then three pairs of digits, then the rest: 1234567 goes to 1234560, 1234000, 1200000
  // and 0. A position with nothing below the top level, such as 0 or 30000000, has no parent and
  // gives -1.
  const std::pair<int32_t, int32_t> rows[] = {{1234567, 1234560}, {1234560, 1234000}, {1234000, 1200000},
                                              {1200000, 0},       {0, -1},            {20, 0},
                                              {1010, 1000},       {30000000, -1}};
  for (auto [position, parent] : rows) EXPECT_EQ(ParentPosition(position), parent) << position;
}

TEST_F(LayerCalculator, TotalsOfAllOrChosenRecords) {
  TLayerCalculator calculator(layer_);
  calculator.CalcSumLayer("");
  EXPECT_THAT(Totals(calculator.Result()), ElementsAre("Доходы=1300", "Доходы/Налоги=1110", "Сборы=13,75"));
  // Records 5 and 12 give 100 + 200 = 300, 60 + 150 = 210 and 1.5 + 2.25 = 3.75. The same
  // calculator is used again, so this also shows that a new calculation starts from zero and does
  // not add to the 1300 before it.
  calculator.CalcSumLayer("5,12");
  EXPECT_THAT(Totals(calculator.Result()), ElementsAre("Доходы=300", "Доходы/Налоги=210", "Сборы=3,75"));
  // No record has the ID 15, though 5 and 150 share its digits: IDs are matched whole, and an
  // empty choice gives zeros, not a missing record.
  calculator.CalcSumLayer("15");
  EXPECT_THAT(Totals(calculator.Result()), ElementsAre("Доходы=0", "Доходы/Налоги=0", "Сборы=0"));
}

TEST_F(LayerCalculator, ResultShowsInAClonePreparedForTotals) {
  auto view = MakeCom<TRecordingView>();
  ObjectFactory()->RegisterObject(kLayerResultViewName, ComPtr<ILayerResultView>(view));
  // Set on the source layer before the calculation, so that finding it in the shown layer proves
  // the context was carried into the clone.
  layer_->GetContextParams()->Set("Год", Variant(2026));
  TLayerCalculator calculator(layer_);
  calculator.CalcSumLayer("");
  EXPECT_EQ(calculator.ShowModal("Итоги"), 1);
  EXPECT_EQ(view->shownCaption, "Итоги");
  EXPECT_TRUE(view->single);
  ASSERT_TRUE(view->shown);
  EXPECT_NE(view->shown.Get(), layer_.Get());
  EXPECT_EQ(view->shown->GetContextParams()->Get("Год").AsInt32(), 2026);
  TStaticSet& shown = *view->shown->GetData();
  ASSERT_EQ(shown.RecordCount(), 1);
  shown.First();
  EXPECT_EQ(shown.FieldByName("Налоги").AsFloat(), 1110);
  // The totals put into the clone must not count as user edits waiting to be saved.
  EXPECT_FALSE(shown.UpdatesPending());
  std::vector<std::string> roles;
  auto fields = view->shown->GetDescription()->Fields();
  // Each field becomes "name:role" with an "h" when hidden. The totalled fields change from role 2
  // in the fixture to role 3, while "Тайна" keeps role 2.
  for (fields->First(); !fields->Eof(); fields->Next())
    roles.push_back(fields->Get_FieldName() + ":" + std::to_string(fields->Get_FieldRole()) + (fields->IsHidden() ? "h" : ""));
  // Every field but the money fields is hidden (the system fields too).
  EXPECT_THAT(roles, ::testing::IsSupersetOf({"ID:0h", "Код:1h", "Всего:3", "Налоги:3", "Сборы:3", "Тайна:2h"}));
  // The superset check above lets unlisted fields through, so this count makes sure that none of
  // them is visible.
  EXPECT_EQ(std::count_if(roles.begin(), roles.end(), [](const std::string& r) { return r.back() != 'h'; }), 3);
  // The layer itself is left as it was.
  EXPECT_EQ(layer_->GetData()->RecordCount(), 3);
}

TEST_F(LayerCalculator, ExactMoneyIsTotalledToo) {
  ComPtr<ILayer> exact = manager_->CreateLayer(Variant("Бюджет.ДоходыТочно"));
  exact->Open(nullptr, false);
  TLayerCalculator calculator(exact);
  calculator.CalcSumLayer("");
  EXPECT_THAT(Totals(calculator.Result()), ElementsAre("Доходы=1300", "Сборы=13,75"));
  auto view = MakeCom<TRecordingView>();
  ObjectFactory()->RegisterObject(kLayerResultViewName, ComPtr<ILayerResultView>(view));
  EXPECT_EQ(calculator.ShowModal("Итоги"), 1);
  EXPECT_TRUE(dialogs_->ShownMessages().empty()) << "no «Нет данных» for exact money";
}

TEST_F(LayerCalculator, NothingToShowSaysSo) {
  TLayerCalculator calculator(layer_);
  // Emptied after the calculator was built: it must notice at calculation time that its layer has
  // no records.
  layer_->OpenEmpty();
  calculator.CalcSumLayer("");
  EXPECT_EQ(calculator.ShowModal("Итоги"), -1);
  ASSERT_EQ(dialogs_->ShownMessages().size(), 1u);
  EXPECT_EQ(dialogs_->ShownMessages()[0].text, "Нет данных");
}

}  // namespace
