// A handbook grid inside a request: the hooks the style controller installs and the side picture
// of a decision.

#include <gmock/gmock.h>

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "refdata/qt/uRequestGridStyle.h"
#include "refdata/tests/uRequestHandbookSupport.h"
#include "refdata/uRequestRecordStyle.h"

using namespace mv;
using namespace mv::requests;

namespace {

// Each case posts its own row and runs the controller while that row is current. A null decision
// must leave "Индекс" unset, while 7 is answered with index 0 and an empty hint: it shares the
// index of a rejection, and only the hint tells the two apart.
TEST(SideImage, TheDecisionGivesThePictureAndTheHint) {
  TStaticSet rows;
  rows.AddField(kDecision, FieldType::Integer);
  rows.Open();
  TDataSource source;
  source.SetDataSet(&rows);
  TCoolGrid grid;
  grid.SetDataSource(&source);
  // When `answered` is false, the index and hint of the case are not compared.
  struct Case {
    Variant decision;
    bool answered;
    int32_t index;
    const char* hint;
  };
  const Case cases[] = {{Variant::Null(), false, 0, ""},
                        {Variant(0), true, 0, "Отклонена"},
                        {Variant(1), true, 1, "Принята"},
                        {Variant(7), true, 0, ""}};
  for (const Case& c : cases) {
    rows.Append();
    rows.FieldByName(kDecision).SetValue(c.decision);
    rows.Post();
    // New parameters for each case, so that an "Индекс" left by the case before cannot pass for an
    // answer to this one.
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Грид", Variant(grid.ObjectHandle()));
    MakeCom<TGetSideImageRecordIndex>()->Execute(params.Get());
    EXPECT_EQ(params->HasValue("Индекс"), c.answered) << c.decision.AsString();
    if (!c.answered) continue;
    EXPECT_EQ(params->Get_AsInteger("Индекс"), c.index);
    EXPECT_EQ(params->Get_AsString("Хинт"), c.hint);
  }
  grid.SetDataSource(nullptr);
}

// Builds a chain of three levels, section 600, document 700 and rows 801 and 802, and shows the
// innermost one in a grid. Each level is put on its first record before its detail is asked for.
class RequestGrid : public mv::testing::RequestHandbookDatabase {
 protected:
  void SetUp() override {
    RequestHandbookDatabase::SetUp();
    AddHandbookRecord(600, 2994, "S", "Раздел");
    AddHandbookRecord(700, 2995, "D", "Документ");
    Execute("update LayerData set INTFIELD00 = 600 where ID = 700");
    AddHandbookRecord(801, 2992, "700", "Первая");
    AddHandbookRecord(802, 2992, "700", "Вторая");
    Execute("update LayerData set NaturalKey = 'R1' where ID = 801");
    Execute("update LayerData set NaturalKey = 'R2' where ID = 802");
    section_ = OpenRequestHandbook("Тест.Раздел");
    section_->GetData()->First();
    documents_ = section_->GetDetail("Документы", false, false);
    GiveRequestFields(*documents_);
    documents_->GetData()->First();
    rows_ = documents_->GetDetail("Позиции", false, false);
    GiveRequestFields(*rows_);
    LoadChanges("Тест.БезКонтекста");
    // The change rows reach the hooks through the context of the rows' layer; the test itself
    // hands the controller only the grid and the layer.
    rows_->GetContextParams()->Set(kChangeHistoryVar, Variant(changes_));
    source_.SetDataSet(rows_->GetData());
    grid_.SetDataSource(&source_);
    for (const char* field : {"ID", "Шифр", "Наименование"}) grid_.GetActiveColumns().Add().fieldName = field;
    grid_.GetActiveColumns().Changed();
  }
  void TearDown() override {
    // The grid lets go of its source before the layer that owns the shown rows is released; the
    // layers then go from the innermost outwards, before the base class tears down the database.
    grid_.SetDataSource(nullptr);
    rows_.Reset();
    documents_.Reset();
    section_.Reset();
    RequestHandbookDatabase::TearDown();
  }

  ComPtr<ILayer> section_, documents_, rows_;
  TDataSource source_;
  TCoolGrid grid_;
};

TEST_F(RequestGrid, TheHooksColourRowsByStatusAndDimCellsOfUnchangedRecords) {
  TStaticSet& rows = *rows_->GetData();
  ASSERT_TRUE(rows.Locate("ID", Variant(801)));
  // The status is written straight into the buffer of record 801, without an edit or a post.
  // Record 802 is left as it was loaded and serves as the unchanged one.
  rows.SectorByName(kUpdateStatus).SetInteger(rows.CurrentRecord(), kModified);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Грид", Variant(grid_.ObjectHandle()));
  params->Set_Value("Слой", Variant(rows_));
  CreateController("НСИ.Заявки.ОпределитьЦветаЗаписей")->Execute(params.Get());
  // The hooks are called by hand below, so a missing one has to end the test here.
  ASSERT_TRUE(grid_.OnDrawRow && grid_.OnGetCellColors && grid_.OnCellHint);

  TRowDrawInfo row;
  grid_.OnDrawRow(grid_, row);
  EXPECT_EQ(row.color, static_cast<int32_t>(kModifiedColor));

  // The row hook gets no record, only the grid, so moving the data set's cursor is what selects
  // the row it answers for.
  ASSERT_TRUE(rows.Locate("ID", Variant(802)));
  TRowDrawInfo plain;
  grid_.OnDrawRow(grid_, plain);
  EXPECT_EQ(plain.color, -1) << "an unchanged record keeps the grid's colour";
  TCoolGridColumn* id = grid_.ColumnByFieldName("ID");
  ASSERT_TRUE(id);
  // Clears bit 0 of the column's options, which makes "ID" a column that cannot be edited; the
  // button face colour is expected for such a cell of the unchanged row.
  id->description.options &= ~(1u << ColumnOption::Editable);
  TCellColors colors;
  grid_.OnGetCellColors(*id, rows, colors);
  EXPECT_EQ(static_cast<uint32_t>(colors.background), kButtonFaceColor);
  EXPECT_EQ(grid_.OnCellHint(*id, rows), "") << "no recorded change, no old value";

  // Both temporaries live until the comparison is done, so the second object cannot reuse the
  // address of the first.
  EXPECT_NE(CreateController("НСИ.Заявки.ОпределитьЦветаЗаписей").Get(),
            CreateController("НСИ.Заявки.ОпределитьЦветаЗаписей").Get());
}

}  // namespace
