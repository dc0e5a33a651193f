// The layer parameter on screen: its row with the history's "Очистить=", the history of chosen
// layers, the integer field parameters shown under it by the older build, and the tab panel that
// collapses and comes back to its width.

#include "params/older/qt/tests/uOlderPanelTestSupport.h"
#include "params/older/qt/uLayerParamViewControllers.h"
#include "params/older/qt/uParamRowControllers.h"
#include "params/older/qt/uParamsPanelCollapse.h"
#include "params/older/uLayerParamControllers.h"
#include "platform/controls/uListControls.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uStdControls.h"
#include "ui/layer/adapters/uTabControlView.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// Each test puts a parameter into model_, has LayerRow run the layer row controller on it, and
// then runs other controllers on that row and parameter. Controllers take their arguments and
// leave their answers under names in the call. The tests then check the pick list, the parameter
// or the inspector row.
class PanelLayerParam : public OlderPanelTest {
 protected:
  void SetUp() override {
    OlderPanelTest::SetUp();
    RunSqlScript(db_.Connection(), ReadTextFile(std::string(MV_TEST_FIXTURE_DIR) + "/layer_params_fixture.sql"));
    model_ = Model("Тест.Дубли");
  }
  void TearDown() override {
    // The model is let go before the base fixture takes down what it set up.
    model_.Reset();
    OlderPanelTest::TearDown();
  }
  // The layer parameter's row, made by its row controller.
  ComPtr<IParamsPropertyItf> LayerRow(IParamBase& param) {
    // For a parameter of another kind the answer is null, so a test checks the row before using
    // it.
    auto call = Run(*MakeCom<TAdditionLayerParamController>(), {{"Представление", ViewParam()}, {"МодельПараметра", Itf(&param)}});
    return QueryAs<IParamsPropertyItf>(call->Get_AsItf("Результат"));
  }
  std::vector<std::string> PickList(IParamsPropertyItf& row) {
    std::vector<std::string> items;
    for (const QString& text : row.GetPickList().Texts()) items.push_back(text.toStdString());
    return items;
  }

  ComPtr<IParamsConstraint> model_;
};

TEST_F(PanelLayerParam, TheLayerRowOffersTheHandbookAndTheHistory) {
  auto param = AddParam(*model_, {.name = "Слой", .valueType = 15, .position = 0});
  ComPtr<IParamsPropertyItf> row = LayerRow(*param);
  ASSERT_TRUE(row);
  TParamsProperty* property = Inspector().FindRow("Слой");
  ASSERT_TRUE(property);
  EXPECT_EQ(property->EditStyle(), ebsPickList | ebsEllipsis);
  EXPECT_EQ(property->NameStyle(), fsBold);
  EXPECT_EQ(property->Options(), poPickListNames);
  // Before any layer is chosen the list holds just the clear entry, a name with nothing after its
  // equals sign.
  EXPECT_EQ(PickList(*row), std::vector<std::string>{"Очистить="});
  auto integer = AddParam(*model_, {.name = "Число", .valueType = 1});
  EXPECT_FALSE(LayerRow(*integer)) << "other kinds get no layer row";
}

TEST_F(PanelLayerParam, AChosenLayerJoinsTheHistoryOnceRightAfterClear) {
  auto param = AddParam(*model_, {.name = "Слой", .valueType = 15});
  ComPtr<IParamsPropertyItf> row = LayerRow(*param);
  auto history = MakeCom<TAddLayersHistoryController>();
  // Name and tag are both set before the history runs, because the entry is made of the two:
  // "Расходы бюджета" with 2 becomes "Расходы бюджета=2".
  auto choose = [&](const char* name, int32_t id) {
    param->SetValue(Variant(name));
    param->SetTag(id);
    Run(*history, {{"Представление", Itf(row.Get())}, {"Модель", Itf(param.Get())}});
  };
  choose("Расходы бюджета", 2);
  choose("Поля, для панели", 2220);
  // The same layer in another letter case adds no second entry and changes neither the order nor
  // the first spelling. The newest entry goes to index 1, so 2220 stands above 2.
  choose("расходы бюджета", 2);
  EXPECT_THAT(PickList(*row), ElementsAre("Очистить=", "Поля, для панели=2220", "Расходы бюджета=2"));
  EXPECT_EQ(param->GetValueItems(), PickList(*row)) << "the parameter keeps the history for its picks";
  // The test empties the value and leaves the tag alone, so a missing name is enough to keep an
  // entry out.
  param->SetValue(Variant(""));
  Run(*history, {{"Представление", Itf(row.Get())}, {"Модель", Itf(param.Get())}});
  EXPECT_EQ(PickList(*row).size(), 3u) << "an empty choice adds nothing";

  // A pick from the history finds the layer's ID under its name, the comma in it included.
  Run(*MakeCom<TSetValueLayersController>(), {{"Модель", Itf(param.Get())}, {"Текст", Variant("Поля, для панели")}});
  // The last layer chosen had tag 2, so 2220 can only come from looking the name up in the
  // history.
  EXPECT_EQ(param->GetTag(), 2220);
}

TEST_F(PanelLayerParam, TheRowKeepsTheHistoryInItsOwnList) {
  auto param = AddParam(*model_, {.name = "Слой", .valueType = 15});
  ComPtr<IParamsPropertyItf> row = LayerRow(*param);
  EXPECT_TRUE(row->GetHistoryList().Texts().isEmpty());
  param->SetValue(Variant("Расходы бюджета"));
  param->SetTag(2);
  Run(*MakeCom<TAddLayersHistoryController>(), {{"Представление", Itf(row.Get())}, {"Модель", Itf(param.Get())}});
  row->GetPickList().Assign(QStringList{"Очистить="});  // the pick list filled again by someone else
  // Assign has just dropped the chosen layer from the pick list, so finding it here shows that the
  // history list is a store of its own.
  std::vector<std::string> history;
  for (const QString& text : row->GetHistoryList().Texts()) history.push_back(text.toStdString());
  EXPECT_THAT(history, ElementsAre("Очистить=", "Расходы бюджета=2"));
}

TEST_F(PanelLayerParam, TheOlderBuildShowsTheIntegerFieldsUnderTheLayerRow) {
  auto param = AddParam(*model_, {.name = "Слой", .valueType = 15, .position = 0});
  ComPtr<IParamsPropertyItf> row = LayerRow(*param);
  // The tag says which layer's fields are added, and the recorder is connected before the run so
  // that it hears the add event.
  param->SetTag(2220);
  auto shown = MakeCom<TEventRecorder>();
  View().ConnectController("ДобавлениеПараметраЦелое", shown);
  Run(*MakeCom<TAddLayerParamsToModel>(), {{"Модель", Itf(param.Get())}, {"Представление", Itf(row.Get())}});
  EXPECT_EQ(shown->calls, std::vector<std::string>{"МодельПараметра=$LayerГод"});
}

TEST_F(PanelLayerParam, TheTabPanelCollapsesAndComesBackToItsWidth) {
  auto* panel = new TPanel();
  panel->SetBounds(0, 0, 180, 300);
  auto* tabs = new TTabControl(panel);
  auto view = MakeCom<TTabControlView>(tabs, false);
  auto collapse = MakeCom<TSetHiddenParamsViewController>();
  auto press = [&] { Run(*collapse, {{"ПанельЗакладок", Itf(static_cast<IViewControl*>(view.Get()))}}); };
  press();
  EXPECT_EQ(panel->Width(), 24);
  // While collapsed, the panel keeps its old width in Tag: 180 becomes 24 with Tag 180, and the
  // next press reads 180 back.
  EXPECT_EQ(panel->Tag(), 180);
  press();
  EXPECT_EQ(panel->Width(), 180);
  press();
  press();
  EXPECT_EQ(panel->Width(), 180) << "twice more: the width it had before";

  auto* alone = new TTabControl();
  auto loose = MakeCom<TTabControlView>(alone, false);
  // PanelFailureOf answers "-" when nothing was raised, so any other text means a failure.
  EXPECT_NE(PanelFailureOf([&] { Run(*collapse, {{"ПанельЗакладок", Itf(static_cast<IViewControl*>(loose.Get()))}}); }), "-")
      << "a tab control outside a panel";
  // The views are finalized while their tab controls still exist. Deleting the panel's widget
  // takes its child tabs with it; the control without a parent is deleted separately.
  view->Finalize();
  loose->Finalize();
  delete panel->Widget();
  delete alone->Widget();
}

}  // namespace
