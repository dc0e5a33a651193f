// Versioned layers as the layers manager builds them, in both modes.

#include <gmock/gmock.h>

#include "engine/components/uVariablesUtils.h"
#include "engine/fields/uLayerCheckerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "workflow/versions/tests/uVersionedLayersFixture.h"
#include "workflow/versions/uLayerDataVersion.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Opens versioned layers through the layers manager and checks that the version logic takes part
// in reading, stamping new records, caching and working copies. The version is settled when a
// layer is opened or requested from the cache, and then shows in its context, in the rows it reads
// and in the records appended to it. So the mode and the variables have to be set before that
// point; a layer is opened anew to see the effect of a later change.
class VersionWiring : public mv::testing::VersionedLayersTest {
 protected:
  ComPtr<ILayer> Open(const char* alias, ComPtr<IVariables> context) {
    ComPtr<ILayer> layer = Layer(alias);
    layer->Open(context.Get(), false);
    return layer;
  }
  // The "LayerVersion" a new record of the open layer gets ("" for none).
  static std::string NewRecordVersion(ILayer& layer) {
    // Cancel drops the trial record, so its version is read first and the layer's rows stay as
    // they were.
    TStaticSet& data = *layer.GetData();
    data.Append();
    const std::string version = data.FieldByName(kLayerVersionField).Value().IsNullOrEmpty()
                                    ? std::string()
                                    : data.FieldByName(kLayerVersionField).AsString();
    data.Cancel();
    return version;
  }
};

TEST_F(VersionWiring, NewModeReadsAndWritesTheCurrentVersion) {
  ComPtr<ILayer> layer = Open("Бюджет.Расходы", Context({}));
  EXPECT_THAT(IDs(*layer), ElementsAre(3, 4));
  EXPECT_EQ(Text(*layer->GetContextParams(), kDataVersionParam), "2");
  EXPECT_EQ(NewRecordVersion(*layer), "2");
  EXPECT_TRUE(layer->GetCustomizer()->CanInsert());

  // Kind 5 hands on the assembly and not the version, so the detail has to find its own version 2
  // from assembly 2003.
  ComPtr<IVariables> detail = CoVariables::Create();
  PassLayerParams(QueryAs<IObject>(layer).Get(), layer->GetContextParams().Get(), detail.Get(), 5,
                  layer->Get_ConnectionPoints().Get());
  EXPECT_EQ(Text(*detail, kAssemblyParam), "2003");
  ComPtr<ILayer> opened = Open("Бюджет.РасходыДеталь", detail);
  EXPECT_EQ(Text(*opened->GetContextParams(), kDataVersionParam), "2") << "the detail settles its version from the assembly";
}

TEST_F(VersionWiring, ShowingAllVersionsReadsEveryRowAndRefusesChanges) {
  ComPtr<ILayer> layer = Open("Бюджет.Расходы", Context({{kSelectAllVersionsParam, Variant(1)}}));
  EXPECT_THAT(IDs(*layer), ElementsAre(1, 2, 3, 4));
  EXPECT_FALSE(layer->GetCustomizer()->CanInsert());
  EXPECT_FALSE(layer->GetCustomizer()->CanModifyField("Сумма", layer->GetData(), true));
  // With all versions shown there is no one version to stamp, so a record appended directly to the
  // data gets none.
  EXPECT_EQ(NewRecordVersion(*layer), "");
}

TEST_F(VersionWiring, OldModeReadsTheGreatestLiveVersion) {
  SetNewMode(false);
  EXPECT_THAT(IDs(*Open("Бюджет.Расходы", Context({}))), ElementsAre(3, 4));
  // Rows 3 and 4 are of version 2; with its task rejected, the greatest live version is 1, which
  // has rows 1 and 2.
  RejectTask();
  ComPtr<ILayer> layer = Open("Бюджет.Расходы", Context({}));
  EXPECT_THAT(IDs(*layer), ElementsAre(1, 2)) << "a rejected task's version is skipped";
  // The rejection still holds, yet a version given outright is stamped.
  EXPECT_EQ(NewRecordVersion(*Open("Бюджет.Расходы", Context({{kOldDataVersionParam, Variant(2)}}))), "2");
  EXPECT_EQ(NewRecordVersion(*Open("Бюджет.Расходы",
                                   Context({{kOldDataVersionParam, Variant(2)}, {kOldNoRestrictionParam, Variant(0)}}))),
            "")
      << "the no-restriction parameter stops stamping by its presence";
}

TEST_F(VersionWiring, CalculatedRowsGetTheContextsVersionUnlessTold) {
  ComPtr<IController> setVersion = CreateController("Платформа.Версионность.ПроставитьВерсиюВСлоеИзКонтекста");
  // Opened with all versions so that rows of both 1 and 2 are at hand. Version 5 is set only
  // afterwards, so it affects the stamping and not which rows were read.
  ComPtr<ILayer> layer = Open("Бюджет.Расходы", Context({{kSelectAllVersionsParam, Variant(1)}}));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Layer", Variant(layer));
  auto versions = [&] {
    std::string text;
    TStaticSet& data = *layer->GetData();
    for (data.First(); !data.Eof(); data.Next()) text += data.FieldByName(kLayerVersionField).AsString();
    return text;
  };
  layer->GetContextParams()->Set(kDataVersionParam, Variant(5));
  layer->GetContextParams()->Set(kDontStampVersionParam, Variant(1));
  setVersion->Execute(params.Get());
  EXPECT_EQ(versions(), "1122");
  // Unlike the parameters that act by mere presence, this one counts as off when empty, and all
  // four rows get 5 over their old versions.
  layer->GetContextParams()->Set(kDontStampVersionParam, Variant(""));
  setVersion->Execute(params.Get());
  EXPECT_EQ(versions(), "5555");
  layer->GetContextParams()->Set(kDataVersionParam, Variant("5x"));
  EXPECT_THAT(ErrorOf([&] { setVersion->Execute(params.Get()); }), ::testing::HasSubstr("целым числом"));
}

// The layer cache keys a versioned layer by the data version it reads, settled before the key is
// made: the current version asked for by name or left unsaid is one copy, another version another.
TEST_F(VersionWiring, TheLayerCacheKeepsACopyPerDataVersion) {
  ILayersEntityManager& entities = Manager().SystemEntityManager();
  // Kept in a variable because the request writes the settled version 2 into it.
  ComPtr<IVariables> unsaid = Context({});
  ComPtr<ILayer> current = entities.GetLayer("Бюджет.Расходы", unsaid.Get());
  EXPECT_EQ(Text(*unsaid, kDataVersionParam), "2") << "the request's variables get the version settled";
  // Comparing pointers shows that the very same copy comes back, not another one with equal rows.
  EXPECT_EQ(entities.GetLayer("Бюджет.Расходы", Context({{kDataVersionParam, Variant(2)}}).Get()).Get(), current.Get());

  ComPtr<ILayer> first = entities.GetLayer("Бюджет.Расходы", Context({{kDataVersionParam, Variant(1)}}).Get());
  EXPECT_NE(first.Get(), current.Get());
  // Each copy has its own variables: fetching version 1 must not turn the earlier copy to 1.
  EXPECT_EQ(Text(*first->GetContextParams(), kDataVersionParam), "1");
  EXPECT_EQ(Text(*current->GetContextParams(), kDataVersionParam), "2");
}

// A control works on a copy of the layer it checks; the copy reads the version the layer reads.
TEST_F(VersionWiring, AControlsWorkingCopyReadsTheVersionOfTheLayerItCopies) {
  // Version 1 is not the current one, so a copy that settled its version afresh would read rows 3
  // and 4 and fail the test.
  ComPtr<ILayer> target = Open("Бюджет.Расходы", Context({{kDataVersionParam, Variant(1)}}));
  ComPtr<ILayer> control = Layer("Бюджет.Прочее");
  std::vector<int64_t> copied;
  std::string version;
  // The working copy is reached through `ControlSource` during the calculation, so the handler
  // notes its rows and version for the checks below. If it never ran, both would stay empty and
  // the checks would fail.
  control->ConnectController("ПослеВычисленияСлоя", mv::testing::MakeController([&](IParamValues* params) {
    auto work = params->Get_Value("ControlSource").AsInterface<ILayer>();
    copied = IDs(*work);
    version = Text(*work->GetContextParams(), kDataVersionParam);
  }));
  CreateObjectAs<ILayerChecker>(kLayerCheckerName)->CalculateControl(false, target.Get(), control.Get(), nullptr);
  EXPECT_THAT(copied, ElementsAre(1, 2));
  EXPECT_EQ(version, "1");
}

}  // namespace
