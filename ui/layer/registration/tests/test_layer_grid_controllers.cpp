// The controllers that tie layers of layer_controllers_fixture.sql to grid views, on a started
// engine with the user interface's registrations: a grid connected to a layer shows it with the
// customizer's columns, and the filters a disconnection keeps come back on the next connection.

#include <gtest/gtest.h>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/tests/uMetadataFixture.h"
#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "ui/controls/uControlView.h"
#include "ui/framework/uUserInterfaceRegistrations.h"
#include "ui/layer/registration/uLayerGridControllers.h"

using namespace mv;
using namespace mv::testing;

namespace {

class LayerGridControllers : public MetadataTest {
 protected:
  LayerGridControllers() : MetadataTest("layer_controllers_fixture.sql") {}
  void SetUp() override {
    InstallUserInterfaceRegistrations();
    StartAs("tester");
    layer = Manager().CreateLayer(Variant("Тест.Документы"));
    layer->Open(nullptr, true);
    view = CreateObjectAs<IView>("Платформа.Представления.Грид");
    grid = dynamic_cast<TCoolGrid*>(view.As<IViewControl>()->GetControl());
  }
  void TearDown() override {
    view->Finalize();
    view.Reset();
    layer.Reset();
    MetadataTest::TearDown();
  }
  void Run(const char* name) {
    CreateController(name)->Execute(Params({{"Грид", Variant(view)}, {"Слой", Variant(layer)}}).Get());
  }
  void Connect() { Run("Платформа.Слои.Грид.СвязатьСлойСГридом"); }
  ComPtr<IVariables> Context() { return layer->GetContextParams(); }

  ComPtr<ILayer> layer;
  ComPtr<IView> view;
  TCoolGrid* grid = nullptr;
};

TEST_F(LayerGridControllers, ConnectingShowsTheLayersDataWithItsColumns) {
  grid->GetActiveColumns().Add().fieldName = "Чужая";
  grid->SetPlaneView(true);
  Connect();
  EXPECT_EQ(grid->GetActiveDataSet(), layer->GetData());
  EXPECT_FALSE(grid->ColumnByFieldName("Чужая")) << "the customizer's columns replace what the grid held";
  EXPECT_TRUE(grid->ColumnByFieldName("Номер"));
  EXPECT_TRUE(grid->GetPlaneView()) << "plane view is kept across the customization";
  EXPECT_EQ(view.As<IObjectPropsAccessor>()->GetPropValue("Слой").AsInterface<ILayer>().Get(), layer.Get());
}

TEST_F(LayerGridControllers, KeptFiltersComeBackOnConnecting) {
  struct Case {
    const char* what;
    bool keepColumns;      // "$Grid.ColumnFilters" holds a collection (else an empty interface)
    bool keepColumnsKey;   // the context holds "$Grid.ColumnFilters" at all
    const char* filterText;
    const char* titleAfter;
    const char* dataFilterAfter;
  };
  const Case cases[] = {
      {"title filters and the data filter", true, true, "Номер = 'Д-1'", "Д-1", "Номер = 'Д-1'"},
      {"an empty interface: no titles, still the data filter", false, true, "Номер = 'Д 2'", "", "Номер = 'Д 2'"},
      {"no kept filters: nothing, despite the data filter text", false, false, "Номер = 'Д 2'", "", ""},
  };
  for (const Case& c : cases) {
    Context()->Remove(kGridColumnFiltersParam);
    layer->GetData()->SetFilter("");
    if (c.keepColumnsKey) {
      auto filters = MakeCom<TVariables>();
      filters->Set("номер", Variant("Д-1"));
      filters->Set("НетТакойКолонки", Variant("x"));
      Context()->Set(kGridColumnFiltersParam, c.keepColumns ? Variant(ComPtr<IVariables>(filters.Get()))
                                                            : Variant(ComPtr<IUnknown>()));
    }
    Context()->Set(kGridColumnFiltersStrParam, Variant(c.filterText));
    Connect();
    EXPECT_EQ(grid->ColumnByFieldName("Номер")->filterText, c.titleAfter) << c.what;
    EXPECT_EQ(layer->GetData()->Filter(), c.dataFilterAfter) << c.what;
    EXPECT_FALSE(layer->GetData()->Filtered()) << c.what << ": the filtered state is not the grid's to change";
  }
}

TEST_F(LayerGridControllers, AViewThatHoldsNoGridIsLeftAloneAndBothParametersAreRequired) {
  auto panel = CreateObjectAs<IView>("Платформа.Представления.Панель");
  auto connect = CreateController("Платформа.Слои.Грид.СвязатьСлойСГридом");
  EXPECT_EQ(FailureOf([&] { connect->Execute(Params({{"Грид", Variant(panel)}, {"Слой", Variant(layer)}}).Get()); }),
            "no failure");
  panel->Finalize();
  EXPECT_NE(FailureOf([&] { connect->Execute(Params({{"Грид", Variant(view)}}).Get()); }), "no failure");
  EXPECT_EQ(grid->GetActiveDataSet(), nullptr);
}

}  // namespace
