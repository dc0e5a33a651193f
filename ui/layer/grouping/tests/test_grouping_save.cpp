// A grouped layer still saves what was pending before it was grouped: an insertion, an edit and a
// deletion of documents reach the database after the grid was grouped and ungrouped.

#include <gtest/gtest.h>

#include "engine/layer/tests/uDocumentLinesLayers.h"
#include "engine/layer/tests/uTestCommit.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "ui/layer/adapters/uCoolGridView.h"
#include "ui/layer/grouping/uAutoGroupOnGrid.h"
#include "ui/layer/grouping/uGroupingManagerItf.h"

using namespace mv;

namespace {

// Two documents of 2025 and one of 2026. The generator is moved to 100, well clear of the IDs 1 to
// 3 inserted by hand.
constexpr const char* kDocuments = R"(
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (1, 70, 2025, 1);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (2, 70, 2025, 1);
INSERT INTO LayerData (ID, LayerRef, INTFIELD00, DocStateRef) VALUES (3, 70, 2026, 1);
set generator G_Shared to 100;
)";

}  // namespace

TEST(GroupingSave, PendingInsertEditAndDeletionOfAGroupedLayerReachTheDatabase) {
  TestDatabase db(std::string(mv::testing::kDocumentLinesLayers) + kDocuments);
  {
    // The inner scope ends the project and everything built on it before the database is queried,
    // so the final check reads stored rows and not the layer's set.
    auto project = mv::testing::TestHostProject(db);
    mv::testing::RegisterTestUser(db);
    ComPtr<ILayersManager> manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    ComPtr<ILayer> layer = manager->CreateLayer(Variant("Док"));
    layer->Open(nullptr, false);
    TStaticSet& data = *layer->GetData();
    // One change of each kind: document 1 moves from 2025 to 2027, document 2 is deleted and a new
    // one gets 2028. Document 3 stays untouched at 2026.
    ASSERT_TRUE(data.Locate("ID", Variant(1)));
    data.Edit();
    data.FieldByName("Год").SetAsInteger(2027);
    data.Post();
    ASSERT_TRUE(data.Locate("ID", Variant(2)));
    data.Delete();
    data.Append();
    data.FieldByName("Год").SetAsInteger(2028);
    data.Post();

    TDataSource source;
    source.SetDataSet(&data);
    TCoolGrid grid;
    grid.SetDataSource(&source);
    TGridColumn& year = grid.ColumnsInterface()->Add();
    year.fieldName = year.name = year.caption = "Год";
    grid.GetActiveColumns().Changed();
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Грид", Variant(ComPtr<IViewControl>(MakeCom<TCoolGridView>(&grid, false))));
    MakeCom<TCreateGroupHelper>()->Execute(params.Get());
    auto grouping = params->Get_Value("МенеджерГруппировки").AsInterface<IGroupingManager>();
    // The years left are 2026, 2027 and 2028 with one document each, so the collapsed view holds
    // three group rows.
    grouping->SetGroupingColumns("Год");
    EXPECT_EQ(data.RecordCount(), 3) << "three years, collapsed";
    grouping->SetGroupingColumns("");
    MakeCom<TFreeGroupHelper>()->Execute(params.Get());

    EXPECT_EQ(mv::testing::CommitError(*layer), "");
    // The layer and then the manager are let go by hand, because as locals they would otherwise
    // outlive the FreeGlobalVars call.
    layer.Reset();
    manager.Reset();
    FreeGlobalVars();
  }
  // The inner select sorts the rows before they are joined into one text, which gives the
  // comparison a fixed order. No 2025 may remain: one such document was edited and the other
  // deleted.
  EXPECT_EQ(QueryValue(db.Connection(),
                       "select list(INTFIELD00, ' ') from (select * from LayerData where LayerRef = 70 order by INTFIELD00)")
                .AsString(),
            "2026 2027 2028");
}
