// The standard initialisation of a new record on the test layer of the layer tests, with a host
// project that draws generator values and knows its user, and one that cannot tell the user.

#include <gtest/gtest.h>

#include "controllers/uInitLayerRecordController.h"
#include "engine/layer/tests/uTestLayerDescription.h"
#include "engine/layer/tests/uTestProject.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCustomizer.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

// A project that draws generator values but has no rights interface.
class TProjectWithoutRights : public ComImplements<TBaseObject, IGEN> {
 public:
  Variant GetGenValues(const std::string&, int32_t) override { return Variant::MakeArray({Variant(int32_t{501})}); }
};

class InitLayerRecordTest : public ::testing::Test {
 protected:
  InitLayerRecordTest() : db_(mv::testing::kTestLayerFixture), queries_(MakeCom<TQueryManager>(db_.Settings())) {}
  void TearDown() override { FreeGlobalVars(); }

  // A new record of the test layer, appended without the customizer's own defaults, then given
  // the standard initialisation.
  ComPtr<ILayer> InitialisedRecord(ComPtr<IUnknown> project, const Variant& id = Variant::Null()) {
    ObjectFactory()->RegisterObject("TLayersManager", MakeCom<mv::testing::TManagerStub>(project));
    ComPtr<ILayer> layer = TLayer::Create(mv::testing::ReadTestLayerDescription(queries_), false, 0);
    TStaticSet& data = *layer->GetData();
    data.Open();
    data.DisableEvents(SetEvents::NewRecord);
    data.Append();
    data.EnableEvents(SetEvents::NewRecord);
    if (!id.IsNull()) TLayerCustomizer::SetSystemValue(data.FieldByName("ID"), id);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(layer));
    MakeCom<TInitLayerRecordController>()->Execute(params.Get());
    return layer;
  }

  TestDatabase db_;
  ComPtr<IQueryManager> queries_;
};

TEST_F(InitLayerRecordTest, ANewRecordGetsItsIDLayerAndOwner) {
  ComPtr<ILayer> layer = InitialisedRecord(MakeCom<mv::testing::TGeneratorProject>());
  TStaticSet& data = *layer->GetData();
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 1001) << "from G_Shared";
  EXPECT_EQ(data.FieldByName("LayerRef").AsInteger(), mv::testing::kTestLayerId);
  EXPECT_EQ(data.FieldByName("OwnerUser").AsInteger(), 77);
}

TEST_F(InitLayerRecordTest, AnIDAlreadyGivenStaysAndAProjectWithoutRightsLeavesTheOwnerUnset) {
  ComPtr<ILayer> layer = InitialisedRecord(MakeCom<TProjectWithoutRights>(), Variant(int32_t{42}));
  TStaticSet& data = *layer->GetData();
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 42);
  EXPECT_EQ(data.FieldByName("LayerRef").AsInteger(), mv::testing::kTestLayerId);
  EXPECT_TRUE(data.FieldByName("OwnerUser").IsNull());
}

}  // namespace
