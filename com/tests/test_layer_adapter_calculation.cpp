// A layer calculated through its automation adapter from source layers the caller hands over:
// the calculation reads copies of the sources, which stay as the caller left them.

#include <gmock/gmock.h>

#include "com/tests/uTestAdapterOwner.h"
#include "engine/fields/tests/uSolverFixture.h"

using namespace mv;
using mv::testing::TTestOwner;
using ::testing::ElementsAre;

namespace {

class LayerAdapterCalculation : public mv::testing::SolverTest {
 protected:
  ComPtr<IDispatch> Adapter(const char* alias) {
    if (!owner_) owner_ = MakeCom<TTestOwner>(manager_);
    return MakeLayerAdapter(owner_.Get(), manager_->CreateLayer(Variant(alias)));
  }
  static Variant Call(IDispatch& object, std::string_view name, std::vector<Variant> args = {}) {
    return object.Invoke(name, DispatchKind::MethodOrPropertyGet, args);
  }
  void TearDown() override {
    owner_.Reset();
    SolverTest::TearDown();
  }
  ComPtr<TTestOwner> owner_;
};

// "КБК/Год:Итог" of every row.
std::vector<std::string> Totals(ILayer& layer) {
  std::vector<std::string> out;
  TStaticSet& data = *layer.GetData();
  for (data.First(); !data.Eof(); data.Next())
    out.push_back(data.FieldByName("КБК").AsString() + "/" + data.FieldByName("Год").AsString() + ":" +
                  data.FieldByName("Итог").AsString());
  return out;
}

}  // namespace

TEST_F(LayerAdapterCalculation, CalculateFromSourceReadsCopiesOfTheGivenSources) {
  auto source = Adapter("Бюджет.Расходы");
  Call(*source, "Open");
  ComPtr<ILayer> sourceLayer = EngineLayerOf(source.Get());
  TStaticSet& sourceData = *sourceLayer->GetData();
  ASSERT_TRUE(sourceData.Locate("ID", Variant(1)));
  sourceData.Edit();
  sourceData.FieldByName("Сумма").SetValue(Variant(1000));
  sourceData.Post();

  auto totals = Adapter("Бюджет.Итоги");
  auto sources = CoVariables::Create();
  sources->Set("Бюджет.Расходы", Variant(source));
  Call(*totals, "OpenEmpty");
  Call(*totals, "CalculateFromSource", {Variant(sources)});
  EXPECT_THAT(Totals(*EngineLayerOf(totals.Get())),
              ElementsAre("0701/2025:1100,5", "0702/2025:200", "0701/2026:1600"));

  // The source keeps its own pending edit and its position.
  EXPECT_TRUE(sourceData.UpdatesPending());
  EXPECT_EQ(sourceData.FieldByName("ID").AsInteger(), 1);
  EXPECT_EQ(sourceData.RecordCount(), 4);

  sources->Set("Лишний", Variant(5));
  EXPECT_THROW(Call(*totals, "CalculateFromSource", {Variant(sources)}), EComError);
}
