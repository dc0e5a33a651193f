// The engine's configuration at the layers manager: system properties loaded at start-up from
// "Платформа.Свойства" and kept there by key, the fifteen switches of the initialisation file,
// and the manager variables.

#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uPropertiesStoredInLayer.h"
#include "engine/manager/uSystemProperties.h"
#include "platform/belmaro/uProperties.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

// The base class has already started a manager when a test body begins. Tests that need other
// stored properties or an initialisation file at start-up therefore release that manager, free the
// global variables, prepare the data and call StartManager again.
class SystemPropertiesTest : public mv::testing::EntitiesTest {};

using IniFile = mv::testing::TestIniFile;

}  // namespace

TEST_F(SystemPropertiesTest, PropertiesLoadAtStartUpAndAreKeptByKeyInTheirLayer) {
  EXPECT_EQ(SystemProperties().Get("Платформа.Тест"), "да");
  // Keys are matched in any letter case, and so is the alias of the layer below.
  EXPECT_EQ(SystemProperties().Get("платформа.ВТОРОЙКЛЮЧ"), "значение два");

  auto list = Manager().SystemEntityManager().GetEntityList("платформа.свойства");
  auto storage = QueryAs<IPropertiesStorage>(list);
  ASSERT_TRUE(storage) << "the layer's list class is registered at start-up";
  EXPECT_EQ(storage->GetProperty("Платформа.Тест"), "да");
  EXPECT_EQ(storage->GetPropertyDefault("Нет.Такого", "иначе"), "иначе");
  EXPECT_EQ(storage->GetProperty("Нет.Такого"), "");

  storage->SetProperty("Новый.Ключ", "новое");
  storage->SetProperty("Платформа.Тест", "нет");
  EXPECT_EQ(storage->GetProperty("Новый.Ключ"), "новое");
  EXPECT_EQ(storage->GetProperty("Платформа.Тест"), "нет");
  EXPECT_FALSE(list->GetLayer()->GetUpdatesPending()) << "properties set here live in memory only";
  // Two properties were loaded and one key is new. Setting "Платформа.Тест" again replaced its
  // value and added no second record.
  EXPECT_EQ(list->Size(), 3);
}

TEST_F(SystemPropertiesTest, ManagerVariables) {
  EXPECT_TRUE(GetManagerVariable(Manager(), "a").IsNull()) << "nothing set yet";
  EXPECT_FALSE(CheckManagerVariable(Manager(), "a"));
  SetManagerVariable(Manager(), "a", Variant(int32_t{1}));
  SetManagerVariable(Manager(), "b", Variant("два"));
  EXPECT_EQ(GetManagerVariable(Manager(), "b"), Variant("два"));
  // An empty name asks for the names of all variables, joined by commas. When there are none the
  // answer is null, not an empty text, as the check after the refresh shows.
  EXPECT_EQ(GetManagerVariable(Manager(), ""), Variant("a,b"));
  EXPECT_TRUE(CheckManagerVariable(Manager(), "a"));
  EXPECT_FALSE(CheckManagerVariable(Manager(), "c"));
  manager_->RefreshCache();
  EXPECT_TRUE(GetManagerVariable(Manager(), "").IsNull()) << "a refresh drops them";
  EXPECT_FALSE(CheckManagerVariable(Manager(), "a"));
}

TEST_F(SystemPropertiesTest, TheIniFileDecidesTheDebugPropertyOverAStoredOne) {
  // Properties are loaded at start-up, so the running manager has to go before the row is
  // inserted. With no manager left, the insert uses a query manager of its own.
  manager_.Reset();
  FreeGlobalVars();
  MakeCom<TQueryManager>(db_.Settings())
      ->Execute("insert into PLATFORM_PROPS values (3, 'Debug.SenderSaveXML', 'из слоя')", {});
  // The stored value "из слоя" must win in neither case: a path in the file gives "1", and a file
  // without the key gives an empty value.
  for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
           {"[Layers]\nSenderSaveXML=/tmp/отправка\n", "1"}, {"[Layers]\n", ""}}) {
    // Written before the manager starts and removed at the end of each pass, so the second pass
    // does not see the first file.
    IniFile ini(text);
    StartManager();
    EXPECT_EQ(SystemProperties().Get("Debug.SenderSaveXML"), expected) << text;
    manager_.Reset();
    FreeGlobalVars();
  }
}

TEST_F(SystemPropertiesTest, WithoutAnIniFileEverySwitchTakesItsDefault) {
  for (int index = 1; index <= 15; ++index) {
    const Variant value = GetLayersIniSetting(Manager(), index, Variant::Null());
    // Two switches differ from the rest: SenderSaveXML is a text and defaults to an empty one, and
    // LayerCommitProgress is the only one that is on by default.
    if (index == LayersIniSwitch::SenderSaveXML)
      EXPECT_EQ(value, Variant(std::string())) << index;
    else
      EXPECT_EQ(value, Variant(index == LayersIniSwitch::LayerCommitProgress)) << index;
  }
  // Indexes just outside 1 to 15 give null, which can be told apart from a switch that is off.
  EXPECT_TRUE(GetLayersIniSetting(Manager(), 0, Variant::Null()).IsNull());
  EXPECT_TRUE(GetLayersIniSetting(Manager(), 16, Variant::Null()).IsNull());
}

TEST_F(SystemPropertiesTest, TheFifteenSwitchesOfTheIniFile) {
  manager_.Reset();
  FreeGlobalVars();
  // The keys stand in the order of their indexes, so the expected list below can be read line by
  // line against them. Values such as "true", " да" and " всегда" count as on, while "0" is off.
  IniFile ini(
      "[Layers]\n"
      "ShowDocStateRef=1\nShowNaturalKey=true\nShowAcceptDate=0\nShowRejectDate=1\nShowHiddenColumns=1\n"
      "ShowFacialAcc=1\nSenderSaveXML=/tmp/отправка\nInterfaceProperties= да\nShowUpdateGroupIndex=1\n"
      "ShowBudgetRef=0\nGatherAllErrors= всегда\nShowRVersion=1\nEDSSaveXML=0\nSolverStack=1\n"
      "LayerCommitProgress=0\n");
  StartManager();
  // Number 7 is expected as the text "1" and not as a boolean; the path from the file is not
  // returned.
  const std::vector<std::pair<int, Variant>> expected{
      {1, Variant(true)},  {2, Variant(true)},  {3, Variant(false)}, {4, Variant(true)},
      {5, Variant(true)},  {6, Variant(true)},  {7, Variant("1")},   {8, Variant(true)},
      {9, Variant(true)},  {10, Variant(false)}, {11, Variant(true)}, {12, Variant(true)},
      {13, Variant(false)}, {14, Variant(true)}, {15, Variant(false)}};
  for (const auto& [index, value] : expected)
    EXPECT_EQ(GetLayersIniSetting(Manager(), index, Variant::Null()), value) << index;
  EXPECT_EQ(SystemProperties().Get("Debug.SenderSaveXML"), "1") << "a folder path turns the debug switch on";

  // The third argument is the layer's own request: 1 turns the switch on although the file says 0.
  EXPECT_EQ(GetLayersIniSetting(Manager(), 15, Variant(int32_t{1})), Variant(true)) << "a layer's own request wins";
  EXPECT_EQ(GetLayersIniSetting(Manager(), 15, Variant(int32_t{-1})), Variant(false));
}

TEST_F(SystemPropertiesTest, CachedSwitchesAreReadAgainAfterARefresh) {
  manager_.Reset();
  FreeGlobalVars();
  {
    IniFile ini("[Layers]\nGatherAllErrors=0\nSolverStack=0\nLayerCommitProgress=1\n");
    StartManager();
    // These first reads matter, because they put the values into the cache that the rest of the
    // test relies on.
    EXPECT_EQ(GetLayersIniSetting(Manager(), 11, Variant::Null()), Variant(false)) << "\"0\" is off";
    EXPECT_EQ(GetLayersIniSetting(Manager(), 14, Variant::Null()), Variant(false));
  }
  // Both file objects use the same path, and the destructor removes the file. The first object
  // must therefore be gone before this one is written, or it would delete the new file.
  IniFile changed("[Layers]\nGatherAllErrors=1\nSolverStack=1\n");
  EXPECT_EQ(GetLayersIniSetting(Manager(), 11, Variant::Null()), Variant(false)) << "kept until a refresh";
  manager_->RefreshCache();
  EXPECT_EQ(GetLayersIniSetting(Manager(), 11, Variant::Null()), Variant(true));
  EXPECT_EQ(GetLayersIniSetting(Manager(), 14, Variant::Null()), Variant(true));
}
