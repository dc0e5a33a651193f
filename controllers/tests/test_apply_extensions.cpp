// Block-descriptor extensions merged into metadata layers, on the entities fixture of the layers
// manager's tests (layer and field extensions of "Бюджет.Счета") with a field-descriptions layer
// over LayerFields, component extensions and the columns handler connections are renumbered by.

#include <gmock/gmock.h>

#include <map>

#include "controllers/uApplyExtensionsToLayerController.h"
#include "engine/manager/tests/uEntitiesFixture.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayersEntityManager.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"

using namespace mv;

namespace {

constexpr const char* kFieldDescriptions = "Платформа.Слои.ОписанияПолей";
constexpr const char* kConnections = "Платформа.Компоненты.ОписаниеПодключенийОбработчиков";

// Layer 1100 describes LayerFields itself, so its rows are the field descriptions of the other
// layers and also its own. Field 99901 belongs to layer 999, which the handbook names Нет.Слоя: it
// is the description whose layer cannot be made. Fields given without a DBName, such as NaturalKey
// and LayerRef, have no column behind them. Connections 4 and 5 are added because the renumbering
// test needs five rows.
constexpr const char* kExtensionsFixture = R"sql(
insert into LAYER_HANDBOOK values (400, 'Счета', 'Бюджет.Счета');
insert into LAYER_HANDBOOK values (300, 'Виды', 'Платформа.Тест.Виды');
insert into LAYER_HANDBOOK values (999, 'Нет', 'Нет.Слоя');
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition) values (99901, 999, 'Сирота', 3, 2, 1);

insert into Layers (ID, Name, TableName, Alias) values (1100, 'Описания полей', 'LayerFields', 'Платформа.Слои.ОписанияПолей');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11001, 1100, 'ИмяПоля', 'FieldName', 3, 1, 1, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (11002, 1100, 'СлойИД', 'RecordIndex', 1, 1, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11003, 1100, 'Подпись', 'DisplayLabel', 3, 2, 3, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (11004, 1100, 'ТипПоля', 'FieldType', 1, 2, 4);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, FieldSize) values (11005, 1100, 'Формула', 3, 4, 5, 1024);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, FieldSize) values (11006, 1100, 'NaturalKey', 3, 4, 6, 255);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition) values (11007, 1100, 'LayerRef', 1, 4, 7);

create table COMP_EXT (ID integer not null primary key, ITEM_ID integer, COMPONENT varchar(255));
insert into COMP_EXT values (1, 1, 'Бюджет.Платежи');
insert into Layers (ID, Name, TableName, Alias) values (1101, 'Расширения компонентов', 'COMP_EXT', 'Платформа.ДескрипторыБлоков.РасширенияКомпонентов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (11011, 1101, 'ИД', 'ITEM_ID', 1, 1, 1);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (11012, 1101, 'ИмяКомпонента', 'COMPONENT', 3, 2, 2, 255);

insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (80001, 800, 'АлиасСлоя', 'STRFIELD00', 3, 2, 1, 255);
insert into HANDLER_CONNECTIONS (ID, ITEM_ID, HEADER, EVENT_NAME) values (4, 4, 1, 'Четвертое');
insert into HANDLER_CONNECTIONS (ID, ITEM_ID, HEADER, EVENT_NAME) values (5, 5, 2, 'Пятое');
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition) values (10089, 1008, 'ПриоритетПодключения', 1, 4, 9);
insert into LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, FieldPosition, FieldSize) values (10090, 1008, 'NaturalKey', 3, 4, 10, 255);
)sql";

// Each test gets its own database, project and manager, so edits made to a layer in one test
// cannot reach another.
class ApplyExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // Puts a collector in the place of the warning controller, so a test can count the warnings
    // and read their text instead of having a dialog shown. It writes into this fixture object,
    // which must therefore outlive its use.
    ControllersFactory()->Registrator()->RegisterInstance(
        kShowWarningController, mv::testing::MakeController([this](IParamValues* p) { warnings.push_back(p->Get_AsString("Текст")); }));
  }
  // The manager is let go before the global state is freed, while what it may rely on still
  // exists.
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }
  ComPtr<ILayer> Opened(const char* alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, false);
    return layer;
  }
  static void Apply(ILayer& layer, bool mark) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
    // When marking is not wanted the parameter is left out altogether, so these tests cover its
    // absence and not an explicit false.
    if (mark) params->Set_Value("ОтметитьИзменения", Variant(true));
    CreateController("Платформа.ДескрипторыБлоков.ПрименитьРасширенияКСлою")->Execute(params.Get());
  }
  // "name: label, mark" of the rows of layer 400 in the data, by field name.
  static std::map<std::string, std::string> AccountFields(TStaticSet& data) {
    std::map<std::string, std::string> rows;
    TViewGuard view(data);
    // The filter goes off so that the result does not depend on what the calling test has set;
    // rows of other layers are dropped by the СлойИД check instead. The guard above holds the view
    // while the filter and cursor are moved.
    data.SetFiltered(false);
    for (data.First(); !data.Eof(); data.Next()) {
      if (data.FieldByName("СлойИД").AsInteger() != 400) continue;
      // The mark field may be missing from the data, so it is looked up with FindField and tested
      // for null. A missing field and an empty mark both show as "-": a merged row reads
      // "Комментарий, 1", an untouched one ", -".
      TField* mark = data.FindField("Extensions_RecordModified");
      rows[data.FieldByName("ИмяПоля").AsString()] =
          data.FieldByName("Подпись").AsString() + ", " + (mark && !mark->IsNull() ? mark->AsString() : "-");
    }
    return rows;
  }
  // Counts by walking the cursor, so an active filter narrows the result. The cursor is left at
  // the end; a caller that needs a row must locate it again.
  static int VisibleRows(TStaticSet& data) {
    int rows = 0;
    for (data.First(); !data.Eof(); data.Next()) ++rows;
    return rows;
  }

  // Declared before the project, so it is destroyed after it. The extra script is appended to the
  // shared one because its inserts rely on tables created there.
  TestDatabase db_{mv::testing::ReadEntitiesFixture() + "\n" + kExtensionsFixture};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  std::vector<std::string> warnings;
};

TEST_F(ApplyExtensionsTest, FieldExtensionsMarkExactlyTheMergedRowsAndKeepEveryRowAndTheFilter) {
  ComPtr<ILayer> target = Opened(kFieldDescriptions);
  TStaticSet& data = *target->GetData();
  const int allRows = data.RecordCount();
  // Set before the extensions are applied, for two reasons: the test checks that the filter
  // survives, and it limits which layers are looked at.
  data.SetFilter("СлойИД=400");
  data.SetFiltered(true);
  ASSERT_EQ(data.FindField("Extensions_RecordModified"), nullptr);

  Apply(*target, true);

  EXPECT_EQ(data.Filter(), "СлойИД=400");
  EXPECT_TRUE(data.Filtered());
  // The four are Код, Счёт, the changed Примечание and the added Новое, so the new row also passes
  // the filter and belongs to layer 400.
  EXPECT_EQ(VisibleRows(data), 4);
  data.SetFiltered(false);
  EXPECT_EQ(data.RecordCount(), allRows + 1) << "the added field is the one new row";
  // Just the changed and the added row carry the mark. Код and Счёт have no extension that touches
  // them and must keep it empty.
  EXPECT_EQ(AccountFields(data), (std::map<std::string, std::string>{{"Код", ", -"},
                                                                      {"Новое", "Новое поле, 1"},
                                                                      {"Примечание", "Комментарий, 1"},
                                                                      {"Счёт", ", -"}}));
  data.Locate("ИмяПоля", Variant("Новое"));
  // LayerRef of an added row is the ID of the descriptions layer that holds the row, 1100, and not
  // that of the described layer, 400, which is in СлойИД.
  EXPECT_EQ(data.FieldByName("LayerRef").AsInteger(), 1100);
  EXPECT_EQ(data.FieldByName("NaturalKey").AsString(), "Новое");
  EXPECT_TRUE(warnings.empty()) << "only the layers the filtered rows show are looked at";
}

TEST_F(ApplyExtensionsTest, WithoutMarkingTheRowsMergeAndNoFieldIsAdded) {
  ComPtr<ILayer> target = Opened(kFieldDescriptions);
  // No filter is set here, unlike in the test above, so the row of layer 999 is visible and its
  // layer is tried.
  Apply(*target, false);
  EXPECT_EQ(target->GetData()->FindField("Extensions_RecordModified"), nullptr);
  EXPECT_EQ(AccountFields(*target->GetData()).at("Примечание"), "Комментарий, -");
  // A layer the descriptions name but that cannot be made is shown and skipped.
  ASSERT_EQ(warnings.size(), 1u);
  // rfind with position 0 matches at the start only, so this checks the prefix and leaves the
  // error text after the line break free.
  EXPECT_EQ(warnings[0].rfind("Ошибка при создании слоя: Нет.Слоя\r\n", 0), 0u) << warnings[0];
}

TEST_F(ApplyExtensionsTest, AnUnrelatedMetadataLayerStaysUnchanged) {
  ComPtr<ILayer> target = Opened("Платформа.Тест.Виды");
  const int rows = target->GetData()->RecordCount();
  // Marking is asked for, yet with nothing to merge not even the mark field may appear.
  Apply(*target, true);
  EXPECT_EQ(target->GetData()->FindField("Extensions_RecordModified"), nullptr);
  EXPECT_EQ(target->GetData()->RecordCount(), rows);
  EXPECT_FALSE(target->GetData()->UpdatesPending());
}

TEST_F(ApplyExtensionsTest, TheCustomizedEntityManagerShowsTheEffectiveFieldDescriptions) {
  // Both managers are asked for the same alias in the same database. The added field is found
  // through one and not the other, so the merge must not leak into the layer the plain manager
  // returns.
  auto customized = CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerCustomizedName);
  auto plain = CreateObjectAs<ILayersEntityManager>(kLayersEntityManagerName);
  EXPECT_TRUE(customized->GetLayer(kFieldDescriptions, nullptr)->GetData()->Locate("ИмяПоля", Variant("Новое")));
  EXPECT_FALSE(plain->GetLayer(kFieldDescriptions, nullptr)->GetData()->Locate("ИмяПоля", Variant("Новое")));
}

TEST_F(ApplyExtensionsTest, DuplicatePrioritiesOfOneOwnerMoveAboveItsHighestAndKeysAreRecalculated) {
  int recalculated = 0;
  // Stands in for the key calculation and counts its calls, so the test can tell one recalculation
  // from none. It also checks that the layer is passed along.
  ControllersFactory()->Registrator()->RegisterInstance("Платформа.Слои.ВычислитьНатуральныеКлючиЗаписейСлоя",
                                                        mv::testing::MakeController([&](IParamValues* p) {
                                                          EXPECT_TRUE(p->Get_Value("Слой").AsInterface<ILayer>());
                                                          ++recalculated;
                                                        }));
  ComPtr<ILayer> connections = Opened(kConnections);
  TStaticSet& data = *connections->GetData();
  struct Row {
    int id, owner;
    const char* key;
    int priority;
  };
  const auto fill = [&](std::initializer_list<Row> rows) {
    for (const Row& r : rows) {
      // ASSERT_TRUE leaves the lambda alone and not the test, so a missing ID is reported and the
      // lines after the fill still run.
      ASSERT_TRUE(data.Locate("ID", Variant(r.id))) << r.id;
      data.Edit();
      data.FieldByName("ИДЗаголовка").SetAsInteger(r.owner);
      data.FieldByName("NaturalKey").SetAsString(r.key);
      data.FieldByName("ПриоритетПодключения").SetAsInteger(r.priority);
      data.Post();
    }
  };
  const auto priorities = [&] {
    std::map<int, int64_t> byID;
    for (data.First(); !data.Eof(); data.Next())
      byID[static_cast<int>(data.FieldByName("ID").AsInteger())] = data.FieldByName("ПриоритетПодключения").AsInteger();
    return byID;
  };

  // Rows 1 and 2 share owner 1, key A and priority 5. Row 1 keeps 5, and row 2 goes one above the
  // highest, 8, to 9. Row 4 has another key and row 5 another owner, so their 5 is no duplicate.
  fill({{1, 1, "A", 5}, {2, 1, "A", 5}, {3, 1, "A", 8}, {4, 1, "B", 5}, {5, 2, "A", 5}});
  RenumberConnectionPriorities(*connections);
  EXPECT_EQ(priorities(), (std::map<int, int64_t>{{1, 5}, {2, 9}, {3, 8}, {4, 5}, {5, 5}}));
  EXPECT_EQ(recalculated, 1);

  // Priority 5 occurs four times, but each time with a different pair of owner and key, so no row
  // may move.
  fill({{1, 1, "A", 5}, {2, 1, "A", 6}, {3, 1, "B", 5}, {4, 1, "C", 5}, {5, 2, "A", 5}});
  RenumberConnectionPriorities(*connections);
  EXPECT_EQ(priorities(), (std::map<int, int64_t>{{1, 5}, {2, 6}, {3, 5}, {4, 5}, {5, 5}}));
  EXPECT_EQ(recalculated, 1) << "nothing moved, nothing recalculated";
}

}  // namespace
