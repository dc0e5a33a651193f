// The demo's expense filter "Демо.ОтборРасходов" in the newer inspector, on the demo database as
// it ships: the panel initialised and its lines built for the whole panel, each line bound to its
// parameter by the bind the demo declares.

#include <gtest/gtest.h>

#include "engine/manager/uObjectCache.h"
#include "engine/components/uStdObjectsBind.h"
#include "params/newer/qt/uConstraintParamsScreen.h"
#include "params/newer/qt/uParamViewBinds.h"
#include "params/newer/tests/uPanelsTestSupport.h"
#include "platform/orvanta/uObjectsBind.h"
#include "ui/layer/adapters/uParamsInspectorExView.h"

using namespace mv;
using namespace mv::testing;

namespace {

// The panel goes through the controllers by name into a real inspector, and the tests then read
// the finished rows and the bind cache.
class DemoPanelLines : public PanelsTest {
 protected:
  void SetUp() override {
    InstallConstraintParamsScreenControllers();
    PanelsTest::SetUp();
    view_ = MakeCom<TParamsObjectInspectorExView>(inspector_, false);
    binds_ = CreateObjectAs<IObjectCache>(kObjectCacheClassName);
  }
  void TearDown() override {
    // The binds tie rows to parameters, so they are cleared while the rows still exist; the view
    // over inspector_ goes next, and the inspector, which the fixture owns, is deleted last.
    binds_->Clear();
    view_.Reset();
    delete inspector_;
    PanelsTest::TearDown();
  }

  static Variant Object(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }

  // The expense filter initialised and shown as the panel's collection controller shows it.
  ComPtr<IConstraintParams> Show() {
    ComPtr<IConstraintParams> panel = Panel("Демо.ОтборРасходов");
    // One call object serves both controllers: "ПараметрыОграничений" set here is still there for
    // the second, which only needs the view and the cache added.
    auto call = MakeCom<TParamValues>();
    call->Set_Value("ПараметрыОграничений", Object(panel.Get()));
    CreateController("Платформа.ПараметрыОграничений.ИнициализацияПараметров")->Execute(call.Get());
    call->Set_Value("Представление", Object(QueryAs<IUnknown>(view_).Get()));
    call->Set_Value("Кэш", Object(binds_.Get()));
    CreateController("Платформа.ПараметрыОграничений.ПостроитьПараметрыДляПредставления")->Execute(call.Get());
    return panel;
  }

  // "tab:level:value" of every line, top to bottom.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < inspector_->RowCount(); ++i) {
      TParamsProperty& row = inspector_->Row(i);
      // An empty value leaves the trailing colon, as in "$Layer.КБК:0:", so a line without a value
      // still differs from a missing one.
      lines.push_back(row.Tab() + ":" + std::to_string(row.Level()) + ":" + row.Value());
    }
    return lines;
  }

  // Works on any bind cache, the panel's or one nested in a bind; the key is the prefix followed
  // by the parameter's name.
  static ComPtr<IObjectsBind> Bind(IObjectCache& cache, const std::string& name) {
    return QueryAs<IObjectsBind>(cache.Get(std::string(kDetailBindPrefix) + name).IfUnknown());
  }

  TParamsObjectInspectorEx* inspector_ = new TParamsObjectInspectorEx();
  ComPtr<TParamsObjectInspectorExView> view_;
  ComPtr<IObjectCache> binds_;
};

TEST_F(DemoPanelLines, TheExpenseFilterShowsItsParametersInOrderWithTheirValuesAndComparisonChildren) {
  Show();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"$Layer.Год:0:2026", "$Layer.Год.Ограничение:1:=", "$Layer.КБК:0:",
                                               "$Layer.КБК.Ограничение:1:containing"}));
  TParamsProperty* operation = inspector_->FindRow("$Layer.КБК.Ограничение");
  ASSERT_TRUE(operation);
  EXPECT_EQ(operation->Name(), "Тип ограничения");
  EXPECT_EQ(operation->NameStyle(), fsUnderline);
  EXPECT_EQ(operation->NameColor(), 0xFF0000);
  EXPECT_TRUE(operation->EditStyle() & ebsPickList);
  ASSERT_EQ(operation->PickList().Count(), 3);
  // An entry is "caption=value": the line itself holds "containing", the part after the sign.
  EXPECT_EQ(operation->PickList().Get(0).toStdString(), "Содержит строку=containing");
}

TEST_F(DemoPanelLines, EveryLineIsBoundToItsParameterByTheDeclaredBind) {
  ComPtr<IConstraintParams> panel = Show();
  for (const char* name : {"$Layer.Год", "$Layer.КБК"}) {
    ComPtr<IObjectsBind> bind = Bind(*binds_, name);
    ASSERT_TRUE(bind) << name;
    // Both sides are brought to IObject before the pointers are compared, so this checks that the
    // bind holds the panel's own parameter and not an equal copy.
    EXPECT_EQ(bind->Get_Obj("Модель").Get(), QueryAs<IObject>(panel->GetPropValue(name).IfUnknown()).Get()) << name;
    // The comparison child is looked up in the cache that the parent's bind carries, not in
    // binds_, by a name such as "$Layer.Год.Ограничение".
    auto children = QueryAs<IObjectCache>(QueryAs<IObjectPropsAccessor>(bind)->GetPropValue("Кэш").IfUnknown());
    ASSERT_TRUE(children) << name;
    EXPECT_TRUE(Bind(*children, std::string(name) + ".Ограничение")) << name;
  }
}

}  // namespace
