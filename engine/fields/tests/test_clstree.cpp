// The budget-classification tree on a throw-away database: its level and hidden field lists,
// the account filter, and the defragmentation that merges records differing only in excluded
// fields and relinks the account bindings in one update bracket.

#include <gmock/gmock.h>

#include "engine/fields/uClsTreeAccountFilters.h"
#include "engine/fields/uClsTreeConfig.h"
#include "engine/fields/uClsTreeDefragmenter.h"
#include "engine/fields/uGridColumns.h"
#include "engine/fields/uLayerCalculator.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/orvanta/uController.h"
#include "platform/host/uDialogService.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Levels "Раздел" and "Подраздел"; "Вид" (default '0') and "Тип" (no default) are excluded.
constexpr const char* kTreeSchema = R"(
CREATE TABLE CLSTREE (ID INTEGER NOT NULL PRIMARY KEY, L1 VARCHAR(10), L2 VARCHAR(10), KIND VARCHAR(30),
  SORT VARCHAR(10), NAME1 VARCHAR(50), NAME2 VARCHAR(50), NM VARCHAR(50));
CREATE TABLE CLSFIELDS (ID INTEGER NOT NULL PRIMARY KEY, FNAME VARCHAR(50), ORD INTEGER);
CREATE TABLE CLSBIND (ID INTEGER NOT NULL PRIMARY KEY, ACC INTEGER, BK INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (11, 'Дерево', 'CLSTREE', 'Классификаторы.СтруктураБК.ДеревоБК');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (12, 'Поля', 'CLSFIELDS', 'Классификаторы.СтруктураБК.СписокПолей');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (13, 'Привязка', 'CLSBIND', 'Классификаторы.СтруктураБК.ПривязкаБКкЛицевымСчетам');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (111, 11, 'ID', 'ID', 1, 0, 0, NULL, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (112, 11, 'Раздел', 'L1', 3, 1, 10, 'раздел', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (113, 11, 'Подраздел', 'L2', 3, 1, 10, 'Подраздел', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (114, 11, 'Вид', 'KIND', 3, 1, 10, 'Вид', '0', NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (115, 11, 'Тип', 'SORT', 3, 1, 10, 'Тип', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (116, 11, 'Наим1', 'NAME1', 3, 2, 50, 'Наим1', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (117, 11, 'Наим2', 'NAME2', 3, 2, 50, 'Наим2', NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue, Formula1)
  VALUES (118, 11, '_Name', 'NM', 3, 2, 50, 'Наименование', NULL, '@Раздел=Наим1;@Подраздел=Наим2');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (121, 12, 'ID', 'ID', 1, 0, 0, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (122, 12, 'ИмяПоля', 'FNAME', 3, 2, 50, 'Поле');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (123, 12, 'Порядок', 'ORD', 1, 2, 0, 'Порядок');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (131, 13, 'ID', 'ID', 1, 0, 0, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (132, 13, 'ЛицевойСчет', 'ACC', 1, 1, 0, 'Счет');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (133, 13, 'БК', 'BK', 1, 2, 0, 'БК');
INSERT INTO CLSFIELDS VALUES (1, 'ПОДРАЗДЕЛ', 2);
INSERT INTO CLSFIELDS VALUES (2, 'Раздел', 1);
)";

// Records 1 and 2 differ only in "Вид", 5 and 6 only in "Тип" (5 already null): each pair folds.
constexpr const char* kTreeRows = R"(
INSERT INTO CLSTREE VALUES (1, '12', '305', '0', NULL, 'Оборона', 'Связь', NULL);
INSERT INTO CLSTREE VALUES (2, '12', '305', '7', NULL, 'Оборона', 'Связь', NULL);
INSERT INTO CLSTREE VALUES (3, '12', '000', '5', NULL, 'Оборона', 'Ничего', NULL);
INSERT INTO CLSTREE VALUES (4, '14', '100', '0', NULL, 'Экономика', 'Транспорт', NULL);
INSERT INTO CLSTREE VALUES (5, '15', '100', '0', NULL, 'Связь', 'Почта', NULL);
INSERT INTO CLSTREE VALUES (6, '15', '100', '0', 'Б', 'Связь', 'Почта', NULL);
INSERT INTO CLSBIND VALUES (1, 1, 1);
INSERT INTO CLSBIND VALUES (2, 1, 4);
INSERT INTO CLSBIND VALUES (3, 1, 2);
INSERT INTO CLSBIND VALUES (4, 2, 2);
INSERT INTO CLSBIND VALUES (5, 2, 6);
INSERT INTO CLSBIND VALUES (6, 3, 5);
INSERT INTO CLSBIND VALUES (7, 3, 6);
ALTER TABLE CLSTREE ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255), ADD LayerRef INTEGER,
  ADD NaturalKey VARCHAR(255);
ALTER TABLE CLSBIND ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255), ADD LayerRef INTEGER,
  ADD NaturalKey VARCHAR(255);
)";

class ClsTree : public ::testing::Test {
 protected:
  void Start(const std::string& extraSql = "") {
    db_ = std::make_unique<TestDatabase>(std::string(kTreeSchema) + kTreeRows + extraSql);
    project_ = mv::testing::TestHostProject(*db_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }
  // "ID:levels:Вид:Тип" of every stored tree record, and "account:tree ID" of every binding.
  std::vector<std::string> StoredTree() {
    return Rows("select ID || ':' || L1 || ',' || L2 || ':' || coalesce(KIND, '-') || ':' || coalesce(SORT, '-') "
                "from CLSTREE order by ID");
  }
  std::vector<std::string> StoredBindings() { return Rows("select ACC || ':' || BK from CLSBIND order by ACC, BK"); }
  std::vector<std::string> Rows(const std::string& sql) {
    auto queries = MakeCom<TQueryManager>(db_->Settings());
    queries->ProcessQuery(true, sql);
    TStaticSet& rows = queries->GetSource();
    std::vector<std::string> out;
    for (rows.First(); !rows.Eof(); rows.Next()) out.push_back(rows.Fields(0).AsString());
    return out;
  }

  std::unique_ptr<TestDatabase> db_;
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

TEST_F(ClsTree, LevelsFollowTheFieldListAndTheRestOfTheKeyIsHidden) {
  Start();
  EXPECT_THAT(GetTreeKeyFields(), ElementsAre("Раздел", "Подраздел"));
  EXPECT_THAT(GetHiddenTreeFields(), ElementsAre("Вид", "Тип"));
  EXPECT_EQ(ContextualProperties().Get(kClsTreeHiddenProperty, nullptr, ""), "Вид,Тип");
  ContextualProperties().Set(kClsTreeKeysProperty, "Раздел");
  EXPECT_THAT(GetTreeKeyFields(), ElementsAre("Раздел")) << "kept until reset";
  ContextualProperties().Set(kClsTreeKeysProperty, "Null");
  EXPECT_THAT(GetTreeKeyFields(), ElementsAre("Раздел", "Подраздел"));
}

TEST_F(ClsTree, NameFieldMapAndAccountFilters) {
  Start();
  auto names = ParseNameFieldMap("@Раздел=Наим1;@подраздел = Наим2");
  EXPECT_EQ(names["Подраздел"], "Наим2");
  EXPECT_EQ(names["раздел"], "Наим1");
  TClsTreeAccountFilters filters(-1);
  EXPECT_EQ(filters.ForAccount(1), "ID in [1,4,2]");
  EXPECT_EQ(filters.ForAccount(99), "ID in [-1]") << "an unbound account sees no tree record";
  EXPECT_EQ(filters.ForAccount(-1), "ID in [1,4,2,2,6,5,6]");
}

TEST_F(ClsTree, RightsFiltersInAccountTermsBecomeTreeFilters) {
  Start();
  TClsTreeAccountFilters filters(-1);
  const std::pair<const char*, const char*> cases[] = {
      {"ЛицевойСчет = 2", "ID in [2,6]"},
      {"лицевойсчет in (3, 1)", "(ID in [5,6]) or (ID in [1,4,2])"},
      {"ЛицевойСчет in (3,1,99)", "(ID in [5,6]) or (ID in [1,4,2]) or (ID in [-1])"},
      {"Владелец = 'Иванов'", "Владелец = 'Иванов'"},
      {"ЛицевойСчет", "ЛицевойСчет"},
      {"ЛицевойСчетX", "ЛицевойСчетX"},
  };
  for (auto [filter, expected] : cases) EXPECT_EQ(filters.TranslateRightsFilter(filter), expected) << filter;
  for (const char* bad : {"ЛицевойСчет=", "ЛицевойСчет=1 or 1=1", "ЛицевойСчет in (1,,2)", "ЛицевойСчет in ()",
                          "ЛицевойСчет=99999999999999999999999"})
    EXPECT_THROW(filters.TranslateRightsFilter(bad), EIllegalArgumentException) << bad;
  std::string many = "ЛицевойСчет in (";
  for (int i = 0; i < 100000; ++i) many += std::to_string(i % 5) + ",";
  many.back() = ')';
  const std::string translated = filters.TranslateRightsFilter(many);
  EXPECT_TRUE(translated.starts_with("(ID in [-1]) or (ID in [1,4,2]) or (ID in [2,6]) or (ID in [5,6]) or (ID in [-1])"));
  size_t joins = 0;
  for (size_t at = translated.find(") or ("); at != std::string::npos; at = translated.find(") or (", at + 1)) ++joins;
  EXPECT_EQ(joins, 99999u);
}

TEST_F(ClsTree, DefragmentationMergesRecordsAndRelinksBindingsAfterConsent) {
  Start();
  dialogs_->Expect(dbYes, "", "Будет произведена дефрагментация");
  DefragmentClsTree(false, nullptr);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_THAT(StoredTree(), ElementsAre("1:12,305:0:-", "3:12,000:0:-", "4:14,100:0:-", "5:15,100:0:-"));
  // Account 1 had both 1 and its duplicate 2: one binding left; account 2 moves 2 to 1 and 6 to
  // 5; account 3 had 5 and its duplicate 6.
  EXPECT_THAT(StoredBindings(), ElementsAre("1:1", "1:4", "2:1", "2:5", "3:5"));
}

TEST_F(ClsTree, DefragmentationStopsWhenRefusedOrNothingDiffers) {
  Start();
  dialogs_->Expect(dbNo, "", "Продолжить?");
  DefragmentClsTree(false, nullptr);
  EXPECT_EQ(StoredTree().size(), 6u);
  DefragmentClsTree(true, nullptr);
  ASSERT_EQ(StoredTree().size(), 4u);
  DefragmentClsTree(false, nullptr);  // nothing left to fold: no question (an unexpected one raises)
  EXPECT_EQ(StoredTree().size(), 4u);
}

TEST_F(ClsTree, DefragmentationRollsBackBothLayersOnAFailure) {
  // The database refuses the relinked binding of account 2 after the tree was saved.
  Start("ALTER TABLE CLSBIND ADD CONSTRAINT CK_NO_ACC2_ON_1 CHECK (ACC <> 2 OR BK <> 1);");
  const auto tree = StoredTree();
  const auto bindings = StoredBindings();
  EXPECT_THROW(DefragmentClsTree(true, nullptr), EComError);
  EXPECT_EQ(StoredTree(), tree);
  EXPECT_EQ(StoredBindings(), bindings);
  EXPECT_FALSE(manager_->GetQueryManager()->GetUpdateError()) << "the bracket is closed";
}

TEST_F(ClsTree, DefragmentationRefusesAContextOfAllVersionsAndAHiddenFieldDefaultIsALiteral) {
  Start("UPDATE LayerFields SET DefaultValue = '0'') or (1=1', FieldSize = 30 WHERE ID = 114;");
  auto context = CoVariables::Create();
  context->Set("$Version.ВыбратьБезОграничений", Variant(1));
  EXPECT_THROW(
      try { DefragmentClsTree(true, context.Get()); } catch (const EBaseException& e) {
        EXPECT_EQ(e.Message(), "Выбраны данные нескольких версий! Дефрагментация невозможна!");
        throw;
      },
      EBaseException);
  // The odd default is a value, not filter text: every record differs from it and is reset to it.
  DefragmentClsTree(true, nullptr);
  EXPECT_EQ(StoredTree().front(), "1:12,305:0') or (1=1:-");
}

// The controllers, each given the tree layer as "Слой".
class ClsTreeControllers : public ClsTree {
 protected:
  void Start(const std::string& extraSql = "") {
    ClsTree::Start(extraSql);  // the manager registers the controllers as it starts
    tree_ = manager_->CreateLayer(Variant(kClsTreeAlias));
    tree_->Open(nullptr, false);
  }
  void TearDown() override {
    tree_.Reset();
    ClsTree::TearDown();
  }
  void Run(const std::string& name) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Слой", ComPtr<IUnknown>(tree_));
    CreateController(name)->Execute(params.Get());
  }
  bool Locate(int64_t id) { return tree_->GetData()->Locate("ID", Variant(id)); }

  ComPtr<ILayer> tree_;
};

TEST_F(ClsTreeControllers, NamesComeFromTheDeepestLevelThatIsNotAllZeros) {
  Start();
  Run("Платформа.СтруктураБК.ЗаполнитьПолеНаименование");
  const std::pair<int64_t, const char*> expected[] = {{1, "Связь"}, {3, "Оборона"}, {4, "Транспорт"}};
  for (auto [id, name] : expected) {
    ASSERT_TRUE(Locate(id));
    EXPECT_EQ(tree_->GetData()->FieldByName("_Name").AsString(), name) << id;
  }
}

TEST_F(ClsTreeControllers, BindingsOfADeletedTreeRecordAreDeletedWithIt) {
  Start();
  ASSERT_TRUE(Locate(2));
  Run("Платформа.СтруктураБК.УдалитьСсылкиНаУдаляемыеЗаписи");
  tree_->GetData()->Delete();
  tree_->CommitUpdates(false);
  EXPECT_THAT(StoredTree(), ::testing::Not(::testing::Contains(::testing::StartsWith("2:"))));
  EXPECT_THAT(StoredBindings(), ElementsAre("1:1", "1:4", "2:6", "3:5", "3:6"));
}

TEST_F(ClsTreeControllers, BindingsAreNotTouchedUnderAContextOfAllVersions) {
  Start();
  tree_->GetContextParams()->Set("$Version.ВыбратьБезОграничений", Variant(1));
  ASSERT_TRUE(Locate(2));
  EXPECT_THROW(Run("Платформа.СтруктураБК.УдалитьСсылкиНаУдаляемыеЗаписи"), EBaseException);
  EXPECT_EQ(StoredBindings().size(), 7u);
}

TEST_F(ClsTreeControllers, DefragmentationAsksFirst) {
  Start();
  dialogs_->Expect(dbNo, "", "Вы уверены, что хотите дефрагментировать");
  Run("Платформа.СтруктураБК.ДефрагментироватьДерево");
  EXPECT_EQ(StoredTree().size(), 6u);
  dialogs_->Expect(dbYes, "", "Вы уверены, что хотите дефрагментировать");
  Run("Платформа.СтруктураБК.ДефрагментироватьДерево");  // no second question
  EXPECT_EQ(StoredTree().size(), 4u);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
}

TEST_F(ClsTreeControllers, ExcludedFieldsAreHiddenAndLevelsTakeTheirPositionsInLevelOrder) {
  Start("UPDATE LayerFields SET FieldPosition = ID WHERE RecordIndex = 11;"
        "UPDATE LayerFields SET FieldPosition = 200 WHERE ID = 112;");
  Run("Платформа.СтруктураБК.СкрытьЛишниеКолонки");
  auto fields = tree_->GetDescription()->Fields();
  std::vector<std::string> shown;
  for (fields->First(); !fields->Eof(); fields->Next())
    shown.push_back(fields->Get_FieldName() + ":" + std::to_string(fields->Get_FieldPosition()) +
                    (fields->IsHidden() ? "h" : ""));
  EXPECT_THAT(shown, ::testing::IsSupersetOf({"Раздел:113", "Подраздел:200", "Вид:114h", "Тип:115h", "Наим1:116"}));
}

// The layer view of the level-list dialog: the "user" drops the level "Подраздел" and answers.
class TLevelListView : public ComImplements<TBaseObject, ILayerResultView> {
 public:
  explicit TLevelListView(int32_t answer) : answer_(answer) {}
  int32_t ShowModal(const std::string& caption, ILayer* layer, bool) override {
    caption_ = caption;
    TStaticSet& levels = *layer->GetData();
    if (levels.Locate("ИмяПоля", Variant("ПОДРАЗДЕЛ"))) levels.Delete();
    return answer_;
  }
  int32_t answer_;
  std::string caption_;
};

TEST_F(ClsTreeControllers, ALevelListAcceptedResetsTheListsAndFoldsTheTree) {
  Start();
  EXPECT_THAT(GetTreeKeyFields(), ElementsAre("Раздел", "Подраздел"));
  auto view = MakeCom<TLevelListView>(1);
  ObjectFactory()->RegisterObject(kLayerResultViewName, ComPtr<ILayerResultView>(view));
  dialogs_->Expect(dbYes, "", "Будет произведена дефрагментация");
  Run("Платформа.СтруктураБК.ИзменитьСписокПолейВДереве");
  EXPECT_EQ(view->caption_, "Список колонок для отображения в дереве");
  EXPECT_EQ(Rows("select FNAME from CLSFIELDS").size(), 1u);
  EXPECT_THAT(GetTreeKeyFields(), ElementsAre("Раздел"));
  EXPECT_THAT(GetHiddenTreeFields(), ElementsAre("Подраздел", "Вид", "Тип"));
  EXPECT_EQ(StoredTree().size(), 3u) << "one record per section";
}

TEST_F(ClsTreeControllers, ALevelListCancelledChangesNothing) {
  Start();
  EXPECT_THAT(GetTreeKeyFields(), ElementsAre("Раздел", "Подраздел"));
  ObjectFactory()->RegisterObject(kLayerResultViewName, ComPtr<ILayerResultView>(MakeCom<TLevelListView>(2)));
  Run("Платформа.СтруктураБК.ИзменитьСписокПолейВДереве");
  EXPECT_EQ(Rows("select FNAME from CLSFIELDS").size(), 2u);
  EXPECT_EQ(ContextualProperties().Get(kClsTreeKeysProperty, nullptr, ""), "Раздел,Подраздел");
  EXPECT_EQ(StoredTree().size(), 6u);
  DefragmentClsTree(true, nullptr);
  EXPECT_EQ(StoredTree().size(), 4u) << "the cancelled bracket leaves later saves alone";
}

TEST_F(ClsTreeControllers, ThePickListOffersTheExcludedFieldsReadOnly) {
  Start();
  auto grid = MakeCom<TGridColumns>();
  grid->Add().fieldName = "Порядок";
  grid->Add().fieldName = "ИмяПоля";
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Грид", Variant(grid->ObjectHandle()));
  params->Set_AsString("ИмяПоля", "имяполя");
  CreateController("Платформа.СтруктураБК.ДобавитьРаскрывающийсяСписок")->Execute(params.Get());
  const TGridColumn& column = grid->Items(1);
  EXPECT_TRUE(HasOrdinal(column.editStyle, 1));
  EXPECT_TRUE(column.readOnly);
  std::vector<std::string> items;
  for (const auto& item : column.pickList) items.push_back(item.text);
  EXPECT_THAT(items, ElementsAre("Вид", "Тип"));
  EXPECT_FALSE(grid->Items(0).readOnly);
  params->Set_AsString("ИмяПоля", "Нет");
  EXPECT_THROW(CreateController("Платформа.СтруктураБК.ДобавитьРаскрывающийсяСписок")->Execute(params.Get()),
               EBaseException);
}

TEST_F(ClsTreeControllers, ALayerOrAGridIsRequired) {
  Start();
  auto params = MakeCom<TParamValues>();
  for (const char* name : {"Платформа.СтруктураБК.ИзменитьСписокПолейВДереве", "Платформа.СтруктураБК.ДефрагментироватьДерево", "Платформа.СтруктураБК.СкрытьЛишниеКолонки",
                           "Платформа.СтруктураБК.УдалитьСсылкиНаУдаляемыеЗаписи",
                           "Платформа.СтруктураБК.ЗаполнитьПолеНаименование"})
    EXPECT_THROW(CreateController(name)->Execute(params.Get()), EIllegalArgumentException) << name;
  params->Set_AsString("ИмяПоля", "ИмяПоля");
  params->Set_Value("Грид", Variant(int32_t{12345}));
  EXPECT_THROW(CreateController("Платформа.СтруктураБК.ДобавитьРаскрывающийсяСписок")->Execute(params.Get()),
               EIllegalArgumentException)
      << "a stale handle";
}

}  // namespace
