// A panel's lines and binds in the inspector: the order of lines built for a whole panel (each
// parent above its children, the first parameter on top), binds stored under the parameter's
// name and broken again, a child's line put right below its owner's, the error without the
// bind's definition, and the demo's expense filter shown on the demo database as it ships.

#include <gmock/gmock.h>

#include "engine/components/uStdObjectsBind.h"
#include "engine/manager/uObjectCache.h"
#include "params/newer/qt/uConstraintParamsScreen.h"
#include "params/newer/qt/uParamViewBinds.h"
#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uParamDescription.h"
#include "platform/orvanta/uObjectsBind.h"
#include "ui/layer/adapters/uParamsInspectorExView.h"

using namespace mv;
using namespace mv::testing;

namespace {

class ParamViewBinds : public PanelsTest {
 protected:
  void SetUp() override {
    InstallConstraintParamsScreenControllers();
    // withBinds_ is read here and nowhere else, so a derived fixture has to set it before calling
    // this SetUp(); the extra script gives the database in which the bind's definition is missing.
    if (!withBinds_) extraFixtures_.push_back(std::string(MV_QT_FIXTURE_DIR) + "/no_param_bind.sql");
    PanelsTest::SetUp();
    view_ = MakeCom<TParamsObjectInspectorExView>(inspector_, false);
    binds_ = CreateObjectAs<IObjectCache>(kObjectCacheClassName);
  }
  void TearDown() override {
    // Cleared first, while the rows and parameters the binds connect still exist; the view then
    // goes before the inspector, which the fixture deletes itself.
    binds_->Clear();
    view_.Reset();
    delete inspector_;
    PanelsTest::TearDown();
  }

  ComPtr<TParamDescription> Param(const std::string& name, int32_t level = 0) {
    auto param = Held(MakeCom<TParamDescription>());
    param->SetName(name);
    // The caption differs from the name so that a bind stored under the wrong one is noticed.
    param->SetCaption("Подпись " + name);
    param->SetLevel(level);
    return param;
  }

  void Call(const std::string& controller, std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    CreateObjectAs<IController>(controller)->Execute(params.Get());
  }
  static Variant Object(IUnknown* object) { return Variant(ComPtr<IUnknown>(object)); }
  Variant View() { return Object(QueryAs<IUnknown>(view_).Get()); }

  // "tab:level" of every line, top to bottom.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < inspector_->RowCount(); ++i)
      lines.push_back(inspector_->Row(i).Tab() + ":" + std::to_string(inspector_->Row(i).Level()));
    return lines;
  }
  // Gives null when the cache has no such entry, which the tests use to show that a parameter has
  // no bind.
  ComPtr<IObjectsBind> Bind(IObjectCache& cache, const std::string& name) {
    return QueryAs<IObjectsBind>(cache.Get(std::string(kDetailBindPrefix) + name).IfUnknown());
  }

  bool withBinds_ = true;
  TParamsObjectInspectorEx* inspector_ = new TParamsObjectInspectorEx();
  ComPtr<TParamsObjectInspectorExView> view_;
  ComPtr<IObjectCache> binds_;
};

TEST_F(ParamViewBinds, APanelShowsEachParentAboveItsChildrenAndTheFirstParameterOnTop) {
  auto panel = Panel("Тест.ПустаяПанель");
  auto parent = Param("Родитель");
  parent->AttachChild(Param("C1", 1).Get());
  // C1 is attached before C2 but ends up below it: each child's line goes directly under the
  // owner's, so the later one pushes the earlier down.
  parent->AttachChild(Param("C2", 1).Get());
  auto inactive = Param("Скрытый");
  // An inactive parameter gets neither a line nor a bind, though it is added to the panel like the
  // others.
  inactive->SetActive(false);
  panel->AddParam(parent.Get());
  panel->AddParam(Param("Второй").Get());
  panel->AddParam(inactive.Get());
  Call("Платформа.ПараметрыОграничений.ПостроитьПараметрыДляПредставления",
      {{"ПараметрыОграничений", Object(panel.Get())}, {"Представление", View()}, {"Кэш", Object(binds_.Get())}});
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Родитель:0", "C2:1", "C1:1", "Второй:0"}));

  auto parentBind = Bind(*binds_, "Родитель");
  ASSERT_TRUE(parentBind) << "stored under the parameter's name, not its caption";
  EXPECT_TRUE(Bind(*binds_, "Второй"));
  EXPECT_FALSE(Bind(*binds_, "Скрытый"));
  // Children are not looked up in the panel's cache: the parent's bind carries one of its own, and
  // theirs are stored there by the same kind of key.
  auto childBinds = QueryAs<IObjectCache>(QueryAs<IObjectPropsAccessor>(parentBind)->GetPropValue("Кэш").IfUnknown());
  ASSERT_TRUE(childBinds);
  EXPECT_TRUE(Bind(*childBinds, "C1"));
  EXPECT_EQ(parentBind->Get_Obj("Модель").Get(), QueryAs<IObject>(parent).Get());

  // Breaking a child's bind finalizes it and keeps the entry.
  Call("Платформа.ПараметрыОграничений.Параметр.РазорватьСвязьДляПодчиненногоПараметра",
      {{"Параметр", Object(QueryAs<IUnknown>(parent->GetChildren()->Get(0)).Get())},
       {"Владелец", Object(QueryAs<IUnknown>(parent).Get())},
       {"Кэш", Object(childBinds.Get())}});
  // Finding the entry is not enough to tell a live bind: after the break it is still in the cache,
  // so only Finalized() shows the difference.
  EXPECT_TRUE(childBinds->Contains(std::string(kDetailBindPrefix) + "C1"));
  EXPECT_TRUE(dynamic_cast<TBaseObject&>(*Bind(*childBinds, "C1")).Finalized());
}

TEST_F(ParamViewBinds, AChildLineGoesRightBelowItsOwnersLine) {
  auto first = Param("Первый");
  auto owner = Param("Владелец");
  for (const auto& param : {first, owner})
    Call("Платформа.ПараметрыОграничений.ДобавитьПараметрВКоллекцию",
        {{"Параметр", Object(QueryAs<IUnknown>(param).Get())}, {"Представление", View()}, {"Кэш", Object(binds_.Get())}});
  // A line after the owner's tells "right below the owner" from "at the end": an appended child
  // would come out under "Последний".
  Call("Платформа.ПараметрыОграничений.ДобавитьПараметрВКоллекцию",
      {{"Параметр", Object(QueryAs<IUnknown>(Param("Последний")).Get())}, {"Представление", View()},
       {"Кэш", Object(binds_.Get())}});
  // The owner's own line is passed as "Представление" below, in place of the whole view, and that
  // fixes where the child's line goes.
  auto ownerLine = MakeCom<TPropertyAccessAdapter>(*inspector_->FindRow("Владелец"), true);
  auto child = Param("Ребенок", 1);
  owner->AttachChild(child.Get());
  // The owner's event fires once for the child and carries it as "Параметр", hence the single
  // recorded call "Параметр:Ребенок".
  owner->ConnectController("ПередДобавлениемПодчиненногоПараметра", recorder_);
  Call("Платформа.ПараметрыОграничений.Параметр.ДобавитьПодчиненныйПараметрВПредставление",
      {{"Параметр", Object(QueryAs<IUnknown>(child).Get())},
       {"Владелец", Object(QueryAs<IUnknown>(owner).Get())},
       {"Представление", Object(QueryAs<IUnknown>(ownerLine).Get())},
       {"Кэш", Object(binds_.Get())}});
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Первый:0", "Владелец:0", "Ребенок:1", "Последний:0"}));
  EXPECT_EQ(recorder_->calls, std::vector<std::string>{"Параметр:Ребенок"});
  // The child's bind lands in the cache the call names; here that is binds_, not a cache of the
  // owner's bind.
  EXPECT_TRUE(Bind(*binds_, "Ребенок"));

  // Removal is given no view, only the parameter and the cache, and like the break for a child it
  // finalizes the bind but leaves its entry, so Bind() still finds it.
  Call("Платформа.ПараметрыОграничений.УдалитьПараметрИзКоллекции",
      {{"Параметр", Object(QueryAs<IUnknown>(first).Get())}, {"Кэш", Object(binds_.Get())}});
  EXPECT_TRUE(dynamic_cast<TBaseObject&>(*Bind(*binds_, "Первый")).Finalized());
}

class ParamViewBindsWithoutDefinition : public ParamViewBinds {
 protected:
  void SetUp() override {
    // Set before the base SetUp(), which reads it while preparing the database.
    withBinds_ = false;
    ParamViewBinds::SetUp();
  }
};

TEST_F(ParamViewBindsWithoutDefinition, BindingALineWithoutItsDefinitionFailsAndKeepsTheLine) {
  // Only EBaseException is caught, so an error of another type also fails the test; FAIL() returns
  // from the test when nothing is thrown.
  try {
    Call("Платформа.ПараметрыОграничений.ДобавитьПараметрВКоллекцию",
        {{"Параметр", Object(QueryAs<IUnknown>(Param("Год")).Get())}, {"Представление", View()},
         {"Кэш", Object(binds_.Get())}});
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr(kMissingParamBind));
  }
  // The line is made before it is bound, so the failure leaves it in the inspector.
  EXPECT_EQ(Lines(), std::vector<std::string>{"Год:0"});
}

// The demo's expense filter "Демо.ОтборРасходов" initialised and shown for the whole panel, each
// line bound by the bind the demo declares.
class DemoPanelLines : public ParamViewBinds {
 protected:
  ComPtr<IConstraintParams> Show() {
    ComPtr<IConstraintParams> panel = Panel("Демо.ОтборРасходов");
    // Initialisation has to come first: the lines take their values, such as 2026 for the year,
    // from the parameters as they stand when the lines are built.
    Call("Платформа.ПараметрыОграничений.ИнициализацияПараметров", {{"ПараметрыОграничений", Object(panel.Get())}});
    Call("Платформа.ПараметрыОграничений.ПостроитьПараметрыДляПредставления",
        {{"ПараметрыОграничений", Object(panel.Get())}, {"Представление", View()}, {"Кэш", Object(binds_.Get())}});
    return panel;
  }
  // "tab:level:value" of every line, top to bottom.
  std::vector<std::string> LinesWithValues() const {
    std::vector<std::string> lines = Lines();
    for (int i = 0; i < inspector_->RowCount(); ++i) lines[i] += ":" + inspector_->Row(i).Value();
    return lines;
  }
};

TEST_F(DemoPanelLines, TheExpenseFilterShowsItsParametersInOrderWithTheirValuesAndComparisonChildren) {
  Show();
  EXPECT_EQ(LinesWithValues(), (std::vector<std::string>{"$Layer.Год:0:2026", "$Layer.Год.Ограничение:1:=",
                                                         "$Layer.КБК:0:", "$Layer.КБК.Ограничение:1:containing"}));
  TParamsProperty* operation = inspector_->FindRow("$Layer.КБК.Ограничение");
  ASSERT_TRUE(operation);
  EXPECT_EQ(operation->Name(), "Тип ограничения");
  EXPECT_EQ(operation->NameStyle(), fsUnderline);
  EXPECT_EQ(operation->NameColor(), 0xFF0000);
  // Bits are tested, so other styles on the line do not matter.
  EXPECT_TRUE(operation->EditStyle() & ebsPickList);
  ASSERT_EQ(operation->PickList().Count(), 3);
  EXPECT_EQ(operation->PickList().Get(0).toStdString(), "Содержит строку=containing");
}

TEST_F(DemoPanelLines, EveryLineIsBoundToItsParameterByTheDeclaredBind) {
  ComPtr<IConstraintParams> panel = Show();
  for (const char* name : {"$Layer.Год", "$Layer.КБК"}) {
    ComPtr<IObjectsBind> bind = Bind(*binds_, name);
    ASSERT_TRUE(bind) << name;
    EXPECT_EQ(bind->Get_Obj("Модель").Get(), QueryAs<IObject>(panel->GetPropValue(name).IfUnknown()).Get()) << name;
    // Each of these binds has its own cache for its children, so the comparison line of the year
    // is found through the year's bind, by the name "$Layer.Год.Ограничение".
    auto children = QueryAs<IObjectCache>(QueryAs<IObjectPropsAccessor>(bind)->GetPropValue("Кэш").IfUnknown());
    ASSERT_TRUE(children) << name;
    EXPECT_TRUE(Bind(*children, std::string(name) + ".Ограничение")) << name;
  }
}

}  // namespace
