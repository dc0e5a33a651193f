// The expense filter "Демо.ОтборРасходов" in the newer parameter panel, built on the demo database
// as a declared interface builds it: the panel control of the registered view kind, the model and
// the bind found on the interface, the model initialised and bound by the interface's controller,
// the lines built by the panel's collection controller; then a layer parameter's data versions.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "demo/tests/uDemoSessionTest.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/uObjectCache.h"
#include "params/newer/qt/uConstraintParamsScreen.h"
#include "params/newer/qt/uParamViewBinds.h"
#include "params/newer/uConstraintParamsItf.h"
#include "params/newer/uParamDescription.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uPanel.h"
#include "ui/framework/uUserInterface.h"
#include "com/uMarvestaStartup.h"
#include "ui/layer/adapters/uParamsObjectInspectorEx.h"

using namespace mv;

namespace {

// The plain overload takes a pointer that is already IUnknown, and the template below queries any
// other interface for IUnknown first. Overload resolution prefers the non-template, so both kinds
// of pointer reach the controllers as a Variant over IUnknown.
Variant Object(const ComPtr<IUnknown>& object) { return Variant(object); }
template <class I>
Variant Object(const ComPtr<I>& object) {
  return Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(object)));
}

// Runs a controller by its registered name with named arguments. The names are plain strings the
// compiler cannot check, so each must match the one the controller reads.
void RunController(const std::string& controller, std::initializer_list<std::pair<const char*, Variant>> values) {
  auto call = MakeCom<TParamValues>();
  for (const auto& [name, value] : values) call->Set_Value(name, value);
  CreateController(controller)->Execute(call.Get());
}

// The fixture builds the interface in SetUp but leaves the panel without lines: a test calls
// ShowPanel first, and only then OfferVersions, whose lines go below those already built. Model,
// panel and line cache are shared by both steps.
class DemoNewerPanel : public DemoSessionTest {
 protected:
  void SetUp() override {
    DemoSessionTest::SetUp();
    BuildInterface();
  }
  void TearDown() override {
    // Teardown runs from the dependents inwards: the line binds go while the model and the panel
    // they join still exist, then the model, the interface and the view are finalised, all before
    // the base fixture ends its session.
    lineBinds_->Clear();
    model_->Finalize();
    ui_->Finalize();
    panelView_->Finalize();
    frameView_.Reset();
    DemoSessionTest::TearDown();
  }

  // What a declared interface with a newer parameter panel holds: its view with the panel
  // control "ПанельПараметров", the panel's model "МодельПараметров" and "СвязьПараметров".
  void BuildInterface() {
    panelView_ = CreateObjectAs<IView>("Платформа.Представления.ПанельПараметровНовая");
    frameView_ = MakeCom<TControlCompositeView>(new TPanel(), true);
    frameView_->AddView("ПанельПараметров", panelView_);
    // The cast picks the interface through which the view's IUnknown is taken.
    ui_ = TStdUserInterface::Create(ComPtr<IUnknown>(static_cast<ICompositeView*>(frameView_.Get())), false, nullptr);
    ComPtr<IUnknown> made;
    ObjectFactory()->GetFactory("System.ConstraintParams")
        ->CreateObjectGetItf("Демо.ОтборРасходов", IConstraintParams::IID, made);
    model_ = QueryAs<IConstraintParams>(made);
    ASSERT_TRUE(model_);
    ui_->SetProperty("МодельПараметров", Object(model_));
    // The bind is given only the names of its two sides; the objects themselves are joined when
    // the first controller in ShowPanel runs.
    ui_->SetProperty("СвязьПараметров",
                     Object(ComPtr<IObjectsBind>(MakeCom<TAbstractObjectsBind>(TBindObjectNames{"Модель", "Представление"}))));
    lineBinds_ = CreateObjectAs<IObjectCache>(kObjectCacheClassName);
  }

  void ShowPanel() {
    // This controller receives nothing but the interface, so it depends on the property and view
    // names set in BuildInterface. It has to come before the next one, which builds lines from the
    // initialised model.
    RunController("Платформа.ПараметрыОграничений.ИнициализацияИСвязьМоделиИПредставленияПараметров",
        {{"Представление", Object(ComPtr<IUserInterface>(ui_))}});
    RunController("Платформа.ПараметрыОграничений.ПостроитьПараметрыДляПредставления",
        {{"ПараметрыОграничений", Object(model_)}, {"Представление", Object(panelView_)}, {"Кэш", Object(lineBinds_)}});
  }

  // The cast is dereferenced unchecked: the view kind created in BuildInterface must have this
  // inspector as its control.
  TParamsObjectInspectorEx& Inspector() {
    return *dynamic_cast<TParamsObjectInspectorEx*>(panelView_.As<IViewControl>()->GetControl());
  }
  // "tab:level:value" of every line, top to bottom.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < Inspector().RowCount(); ++i) {
      TParamsProperty& row = Inspector().Row(i);
      // A top-level year line holding 2026 gives "$Layer.Год:0:2026"; an empty value leaves the
      // text ending in a colon.
      lines.push_back(row.Tab() + ":" + std::to_string(row.Level()) + ":" + row.Value());
    }
    return lines;
  }

  // A layer parameter holding the layer of that alias, and its data-version parameter made and
  // shown below the panel's lines; answers the version parameter (nil when none was made).
  ComPtr<IParamDescription> OfferVersions(const std::string& alias) {
    auto layerParam = MakeCom<TParamDescription>();
    layerParam->SetName("Слой");
    layerParam->SetValue(Variant(session_.manager->GetLayerID(alias, false)));
    RunController("Платформа.ПараметрыОграничений.ДобавитьПараметрВерсия",
        {{"ПараметрСлой", Object(ComPtr<IParamDescription>(layerParam))}, {"КоллекцияПараметров", Object(model_)}});
    // The result is read back from the shared model under a fixed key, not returned by the
    // controller, so a version parameter already in the model would be found as well.
    auto version = QueryAs<IParamDescription>(model_->GetPropValue("$Version.ВерсияДанных").IfUnknown());
    if (version)
      RunController("Платформа.ПараметрыОграничений.ДобавитьПараметрВКоллекцию",
          {{"Параметр", Object(version)}, {"Представление", Object(panelView_)}, {"Кэш", Object(lineBinds_)}});
    return version;
  }

  ComPtr<IView> panelView_;
  ComPtr<TControlCompositeView> frameView_;
  ComPtr<TStdUserInterface> ui_;
  ComPtr<IConstraintParams> model_;
  ComPtr<IObjectCache> lineBinds_;
};

TEST_F(DemoNewerPanel, TheDeclaredPanelShowsTheExpenseFilterInOrderWithValuesAndComparisonLines) {
  ShowPanel();
  // Each parameter at level 0 is followed by its comparison line at level 1. The code has no value
  // yet, but its comparison line is there all the same.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"$Layer.Год:0:2026", "$Layer.Год.Ограничение:1:=", "$Layer.КБК:0:",
                                               "$Layer.КБК.Ограничение:1:containing"}));
  TParamsProperty& year = Inspector().Row(0);
  EXPECT_EQ(year.Name(), "Год");
  EXPECT_EQ(year.NameStyle(), fsBold) << "a line with children";
  for (const char* tab : {"$Layer.Год.Ограничение", "$Layer.КБК.Ограничение"}) {
    TParamsProperty* operation = Inspector().FindRow(tab);
    ASSERT_TRUE(operation) << tab;
    EXPECT_EQ(operation->Name(), "Тип ограничения") << tab;
    EXPECT_EQ(operation->NameColor(), 0xFF0000) << tab;
    // The edit style is a set of flags, so only the pick list bit is tested.
    EXPECT_TRUE(operation->EditStyle() & ebsPickList) << tab;
  }
  for (const char* name : {"$Layer.Год", "$Layer.КБК"})
    EXPECT_TRUE(lineBinds_->Contains(std::string(kDetailBindPrefix) + name)) << "the line of " << name << " is bound";
}

TEST_F(DemoNewerPanel, AVersionedLayerAddsItsDataVersionLineWithTheCurrentVersionChosen) {
  ShowPanel();
  // The unversioned layer goes first, while the model holds no version parameter that the lookup
  // could return.
  EXPECT_FALSE(OfferVersions("Бюджет.Расходы")) << "the expense layer keeps no data versions";

  ComPtr<IParamDescription> version = OfferVersions("Бюджет.Лимиты");
  ASSERT_TRUE(version);
  EXPECT_EQ(version->GetValue().AsString(), "2");
  const std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "$Version.ВерсияДанных:0:2");
  EXPECT_EQ(Inspector().Row(5).Tab(), "$Version.ВыбратьБезОграничений") << "its flag child right below it";
  TParamsProperty* line = Inspector().FindRow("$Version.ВерсияДанных");
  ASSERT_TRUE(line);
  ASSERT_EQ(line->PickList().Count(), 2);
  // The entry pairs the shown text with the stored value after the equals sign: its 2 is the value
  // the parameter and its line hold above.
  EXPECT_EQ(line->PickList().Get(1).toStdString(), "Текущая версия: Утверждённые лимиты=2");
}

}  // namespace
