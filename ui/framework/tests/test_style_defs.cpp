// Style definitions read from screendefs_fixture.sql: the settings merged over one, two and three
// generations, a chain of parents that loops, style sheets and the two style factories.

#include "engine/components/uFactoryMetadataSourceItf.h"
#include "ui/framework/tests/uScreenDefsTestSupport.h"
#include "ui/framework/uStyleDefs.h"

using namespace mv;
using namespace mv::testing;

namespace {

// SheetStyle and GlobalStyle read different layers, so the same id means different styles: sheet
// style 1 merges to four settings, global style 1 to three.
class StyleDefs : public ScreenDefsTest {
 protected:
  void SetUp() override { Start(); }

  ComPtr<IViewStyleDef> SheetStyle(int id) { return Row<IViewStyleDef>(kStyleDefsLayer, id); }
  ComPtr<IViewStyleDef> GlobalStyle(int id) { return Row<IViewStyleDef>(kGlobalStyleDefsLayer, id); }

  // "name=value" of each setting, in list order.
  static std::vector<std::string> Settings(IList* settings) {
    // The texts keep the list's order, so the comparisons below check the position and spelling of
    // a setting as well as its value.
    std::vector<std::string> texts;
    for (int32_t i = 0; i < settings->Size(); ++i) {
      auto setting = QueryAs<IPropertyValueDef>(settings->Get(i));
      texts.push_back(setting->Get_PropertyName() + "=" + setting->Get_Value());
    }
    return texts;
  }
  // Joins the message and the raising method's name so that one comparison checks both. A call
  // that passes gives "no error", which then shows up as a text mismatch.
  static std::string ErrorText(IViewStyleDef* style) {
    try {
      style->Get_AllSettings();
    } catch (const EBaseException& e) {
      return std::string(e.what()) + " / " + e.MethodName();
    }
    return "no error";
  }
};

}  // namespace

// Worked through for sheet style 1: the root gives A=1, Z=9. The global style's own list is B=2,
// z=8, so z takes the place of Z with the child's spelling and B goes to the end. The sheet's b=3
// then replaces B in third place and C=4 is appended.
TEST_F(StyleDefs, EachGenerationReplacesItsParentsSettingsInPlaceIgnoringCase) {
  struct Case {
    const char* what;
    ComPtr<IViewStyleDef> style;
    std::vector<std::string> merged;
  };
  const std::vector<Case> cases = {
      {"a global root", GlobalStyle(2), {"A=1", "Z=9"}},
      {"a global style under the root", GlobalStyle(1), {"A=1", "z=8", "B=2"}},
      {"a sheet style over both", SheetStyle(1), {"A=1", "z=8", "b=3", "C=4"}},
      {"one parent", SheetStyle(4), {"A=1", "b=3", "C=4"}},
      {"no parent: its own settings as they are", SheetStyle(2), {"X=1", "x=2"}},
  };
  // The last case shows that nothing is merged without a parent: X and x would match when case is
  // ignored, yet both stay.
  for (const Case& c : cases) EXPECT_EQ(Settings(c.style->Get_AllSettings().Get()), c.merged) << c.what;
  EXPECT_EQ(SheetStyle(1)->Get_InheritFromStyle()->Get_Name(), "Базовый");
  EXPECT_EQ(Settings(SheetStyle(1)->Get_Settings().Get()), (std::vector<std::string>{"b=3", "C=4"}));
}

TEST_F(StyleDefs, OnlyAStyleWithAParentBuildsANewList) {
  ComPtr<IViewStyleDef> alone = SheetStyle(2), child = SheetStyle(4);
  EXPECT_EQ(alone->Get_AllSettings().Get(), alone->Get_Settings().Get());
  EXPECT_EQ(alone->Get_AllSettings().Get(), alone->Get_AllSettings().Get());
  // Both temporary lists live until the comparison is done, so the second cannot reuse the address
  // of the first and look equal by chance.
  EXPECT_NE(child->Get_AllSettings().Get(), child->Get_AllSettings().Get());
  EXPECT_EQ(Settings(GlobalStyle(5)->Get_AllSettings().Get()), (std::vector<std::string>{"A=1", "B=2"}))
      << "merging left the parent's own list as it was";
  try {
    child->Set_InheritFromStyle(nullptr);
    ADD_FAILURE();
  } catch (const ENotImplemented& e) {
    EXPECT_EQ(e.MethodName(), "Set_InheritFromStyle");
  }
}

// From the sheet style the walk enters at "ЦиклА" and stops at "ЦиклБ", whose parent link leads
// back to a style already met. The text is the same from either starting point.
TEST_F(StyleDefs, AChainOfParentsThatLoopsRaisesNamingTheStyleThatClosesIt) {
  const std::string expected = "Цикл наследования стилей: стиль \"ЦиклБ\" наследует сам себя / Get_AllSettings";
  EXPECT_EQ(ErrorText(SheetStyle(3).Get()), expected) << "from a sheet style above the loop";
  EXPECT_EQ(ErrorText(GlobalStyle(3).Get()), expected) << "from a style in the loop";
  EXPECT_EQ(SheetStyle(3)->Get_InheritFromStyle()->Get_Name(), "ЦиклА") << "the link itself still answers";
}

TEST_F(StyleDefs, SheetsHoldTheirStylesAndTheFactoriesFindRowsByNameInAnyCase) {
  auto sheets = ObjectFactory()->GetFactory(kStyleSheetDefsFactoryName);
  ASSERT_TRUE(sheets);
  auto sheet = CreateObjectAs<IViewStyleSheetDef>("ТЕСТ.ТАБЛИЦА", nullptr, sheets.Get());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->Get_Name(), "Тест.Таблица") << "the first of two names equal but for case";
  ComPtr<IList> styles = sheet->Get_Styles();
  ASSERT_EQ(styles->Size(), 4);
  EXPECT_EQ(QueryAs<IViewStyleDef>(styles->Get(3))->Get_Name(), "Пример");
  EXPECT_THAT(sheets->GetSupportedClassNames(), ::testing::ElementsAre("Тест.Таблица", "тест.таблица"));
  auto source = QueryAs<IFactoryMetadataSource>(sheets);
  EXPECT_EQ(source->MetadataLayerName(), kStyleSheetDefsLayer);
  EXPECT_EQ(source->NameFieldName(), "ИмяСтилевойТаблицы");
  ComPtr<IUnknown> none;
  // An unknown name is answered with false and does not raise, unlike in the tool bar factory.
  EXPECT_FALSE(sheets->CreateObjectGetItf("Нет такой", IViewStyleSheetDef::IID, none));

  auto globals = ObjectFactory()->GetFactory(kGlobalStyleDefsFactoryName);
  ASSERT_TRUE(globals);
  auto root = CreateObjectAs<IViewStyleDef>("корень", nullptr, globals.Get());
  ASSERT_TRUE(root);
  EXPECT_EQ(Settings(root->Get_Settings().Get()), (std::vector<std::string>{"A=1", "Z=9"}));
  EXPECT_EQ(QueryAs<IFactoryMetadataSource>(globals)->NameFieldName(), "ИмяСтиля");
  ComPtr<IViewStyleDef> base = GlobalStyle(1);
  // Renames the root's Z=9 to Y=7 through the child's parent link. The child's z=8 then has
  // nothing to replace, so it moves from second place to the end, after B=2.
  auto setting = QueryAs<IPropertyValueDef>(base->Get_InheritFromStyle()->Get_Settings()->Get(1));
  setting->Set_PropertyName("Y");
  setting->Set_Value("7");
  EXPECT_EQ(Settings(base->Get_AllSettings().Get()), (std::vector<std::string>{"A=1", "Y=7", "B=2", "z=8"}))
      << "settings are written into their records";
}
