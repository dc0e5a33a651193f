// Calculating a layer whose rows belong to several data versions, one source assembly at a time.

#include <gmock/gmock.h>

#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "workflow/versions/tests/uVersionedLayersFixture.h"
#include "workflow/versions/uLayerDataVersion.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

constexpr const char* kMultiVersionCalc = "Платформа.Версионность.ВычислитьДанныеСлояДляНесколькихВерсий";

class MultiVersionCalculation : public mv::testing::VersionedLayersTest {
 protected:
  void SetUp() override {
    VersionedLayersTest::SetUp();
    // Row 5 is of version 4 (assembly 2005), row 6 has no version (no version 0 exists).
    Execute("insert into VERSIONS (ID, ALIAS, NUM, NAME, IS_CURRENT, ASM_CODE) values (104, 'Бюджет.Расходы', 4, 'Квартальная', 0, 2005)");
    Execute("insert into VERSIONS_IN_ASM (ID, ASM_CODE, ALIAS, NUM) values (205, 2005, 'Бюджет.Расходы', 4)");
    Execute("insert into LayerData (ID, LayerRef, LayerVersion, INTFIELD00) values (5, 700, 4, 50)");
    Execute("insert into LayerData (ID, LayerRef, LayerVersion, INTFIELD00) values (6, 700, null, 60)");
  }

  // The layer with the rows of every version; each calculation is recorded as
  // "assembly|no-stamp|IDs" and adds 1 to the amount of each row it sees; the calculation
  // numbered `failing` (from 1) raises after its edits.
  ComPtr<ILayer> OpenRecorded(int failing = 0) {
    ComPtr<ILayer> layer = Layer("Бюджет.Расходы");
    layer->Open(Context({{kSelectAllVersionsParam, Variant(1)}}).Get(), false);
    layer->ConnectController("ВычислениеСлоя", mv::testing::MakeController([this, failing, layer = layer.Get()](IParamValues*) {
      IVariables& context = *layer->GetContextParams();
      TStaticSet& data = *layer->GetData();
      std::string ids;
      for (data.First(); !data.Eof(); data.Next()) {
        ids += (ids.empty() ? "" : ",") + data.FieldByName("ID").AsString();
        data.Edit();
        data.FieldByName("Сумма").SetAsInteger(data.FieldByName("Сумма").AsInteger() + 1);
        data.Post();
      }
      calls_.push_back(Text(context, kAssemblyParam) + "|" + Text(context, kDontStampVersionParam) + "|" + ids);
      if (static_cast<int>(calls_.size()) == failing) throw EBaseException("test", "расчёт не удался");
    }));
    return layer;
  }
  void Run(ILayer& layer) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Layer", Variant(ComPtr<ILayer>(&layer)));
    CreateController(kMultiVersionCalc)->Execute(params.Get());
  }
  // "ID:amount" of every row in ID order, with " *" for a row with a pending change.
  static std::string Rows(ILayer& layer) {
    TStaticSet& data = *layer.GetData();
    data.SetIndexFieldNames("ID");
    std::string text;
    for (data.First(); !data.Eof(); data.Next())
      text += data.FieldByName("ID").AsString() + ":" + data.FieldByName("Сумма").AsString() +
              (data.GetUpdateStatus() == UpdateStatus::Unmodified ? "" : " *") + " ";
    return text;
  }
  static std::string VersionParams(IVariables& context) {
    return Text(context, kSelectAllVersionsParam) + "|" + Text(context, kDataVersionParam) + "|" +
           Text(context, kAssemblyParam) + "|" + Text(context, kDontStampVersionParam);
  }

  std::vector<std::string> calls_;
};

TEST_F(MultiVersionCalculation, EachAssemblysRowsAreCalculatedApartAndComeBackModified) {
  ComPtr<ILayer> layer = OpenRecorded();
  layer->GetContextParams()->Set(kSelectAllVersionsParam, Variant(0));
  Run(*layer);
  EXPECT_THAT(calls_, ElementsAre("<нет>|1|6", "2003|<нет>|1,2,3,4", "2005|<нет>|5"))
      << "rows without an assembly first, then the assemblies in the order their versions appear";
  EXPECT_EQ(Rows(*layer), "1:11 * 2:21 * 3:31 * 4:41 * 5:51 * 6:61 * ");
  const auto log = layer->GetData()->ChangeLog();
  EXPECT_EQ(log.size(), 6u);
  for (const TChangeLogEntry& entry : log)
    EXPECT_EQ(entry.status, ChangeStatus::Modified) << "moving rows aside records no delete or insert";
  EXPECT_EQ(VersionParams(*layer->GetContextParams()), "0|<нет>|<нет>|<нет>");

  layer->GetData()->CancelUpdates();
  EXPECT_EQ(Rows(*layer), "1:10 2:20 3:30 4:40 5:50 6:60 ") << "the old values came along";
}

TEST_F(MultiVersionCalculation, ShowingAllVersionsStopsStampingAndStaysAsItWas) {
  ComPtr<ILayer> layer = OpenRecorded();
  Run(*layer);
  EXPECT_THAT(calls_, ElementsAre("<нет>|1|6", "2003|1|1,2,3,4", "2005|1|5"));
  EXPECT_EQ(VersionParams(*layer->GetContextParams()), "1|<нет>|<нет>|<нет>");

  calls_.clear();
  layer->GetContextParams()->Remove(kSelectAllVersionsParam);
  Run(*layer);
  EXPECT_EQ(VersionParams(*layer->GetContextParams()), "<нет>|<нет>|<нет>|<нет>") << "an absent parameter stays absent";
}

TEST_F(MultiVersionCalculation, RowsOfOneAssemblyAreCalculatedOnce) {
  ComPtr<ILayer> layer = OpenRecorded();
  TStaticSet& data = *layer->GetData();
  data.SetIndexFieldNames("ID");
  for (data.First(); !data.Eof();)
    if (data.FieldByName("ID").AsInteger() >= 5) data.Delete();
    else data.Next();
  data.CommitUpdates();
  Run(*layer);
  EXPECT_THAT(calls_, ElementsAre("2003|1|1,2,3,4")) << "versions 1 and 2 both come from assembly 2003";
}

TEST_F(MultiVersionCalculation, AFailingGroupLeavesTheRowsAsTheyWere) {
  ComPtr<ILayer> layer = OpenRecorded(2);
  EXPECT_THAT(ErrorOf([&] { Run(*layer); }), ::testing::HasSubstr("расчёт не удался"));
  EXPECT_EQ(calls_.size(), 2u);
  EXPECT_EQ(Rows(*layer), "1:10 2:20 3:30 4:40 5:50 6:60 ") << "no row lost, none changed, nothing pending";
  EXPECT_FALSE(layer->GetData()->UpdatesPending());
  EXPECT_EQ(VersionParams(*layer->GetContextParams()), "1|<нет>|<нет>|<нет>");
}

TEST_F(MultiVersionCalculation, ConnectedToTheLayersCalculationItDoesNotCallItselfWithoutEnd) {
  ComPtr<ILayer> layer = OpenRecorded();
  layer->ConnectController("ПослеВычисленияСлоя", CreateController(kMultiVersionCalc));
  layer->CalculateSimple();
  // The recorder sees the outer calculation over every row; after it the controller calculates
  // the groups, each of whose calculations reaches the controller again, where it stands aside:
  // no calculation ever sees another group's rows or a nested context.
  ASSERT_FALSE(calls_.empty());
  EXPECT_EQ(calls_.front(), "<нет>|<нет>|1,2,3,4,5,6");
  EXPECT_LE(calls_.size(), 7u);
  EXPECT_THAT(std::vector<std::string>(calls_.begin() + 1, calls_.end()),
              ::testing::Each(::testing::AnyOf("<нет>|1|6", "2003|1|1,2,3,4", "2005|1|5")));
}

}  // namespace
