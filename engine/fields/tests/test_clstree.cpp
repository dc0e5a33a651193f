// The budget-classification tree on a throw-away database: its level and hidden field lists,
// the account filter, and the defragmentation that merges records differing only in excluded
// fields and relinks the account bindings in one update bracket.

#include <gmock/gmock.h>

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/fields/tests/uClsTreeTestData.h"
#include "engine/fields/tests/uHandbookRightsLayers.h"
#include "engine/fields/uClsTreeAccountFilters.h"
#include "engine/fields/uClsTreeConfig.h"
#include "engine/fields/uClsTreeDefragmenter.h"
#include "engine/fields/uClsTreeHandbookFormItf.h"
#include "engine/fields/uClsTreeHandbookObject.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uEntityListItf.h"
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
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;
using mv::testing::kTreeRows;
using mv::testing::kTreeSchema;

namespace {

// Runs the tree code against a database built afresh for each test. A test calls Start first,
// because the members it fills are empty until then. It then works through free functions,
// controllers or the handbook dialog, and checks the result by reading the tables back with SQL
// rather than by asking the layers. Questions to the user go to the headless dialog service, which
// answers from what the test told it to expect. Derived fixtures add an open tree layer, or a
// layer of budget lines with a scripted dialog.
class ClsTree : public ::testing::Test {
 protected:
  // The database must exist before the project that is built on it, and the manager comes from the
  // project. extraSql runs after the tree's schema and rows, so it may alter or update them. The
  // method is not virtual: a derived fixture hides it and calls it by its qualified name.
  void Start(const std::string& extraSql = "") {
    db_ = std::make_unique<TestDatabase>(std::string(kTreeSchema) + kTreeRows + extraSql);
    project_ = mv::testing::TestHostProject(*db_, login_, dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // References go in the reverse order of Start, the manager before the project it was obtained
  // from. The global variables are freed last, when the fixture no longer holds either of them.
  void TearDown() override {
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }
  // "ID:levels:Вид:Тип" of every stored tree record, and "account:tree ID" of every binding.
  std::vector<std::string> StoredTree() {
    // Joining text with a NULL gives NULL in SQL, so the two nullable columns are replaced by "-".
    // Without that, a record with an empty KIND or SORT would lose its whole line.
    return Rows("select ID || ':' || L1 || ',' || L2 || ':' || coalesce(KIND, '-') || ':' || coalesce(SORT, '-') "
                "from CLSTREE order by ID");
  }
  std::vector<std::string> StoredBindings() { return Rows("select ACC || ':' || BK from CLSBIND order by ACC, BK"); }
  // Returns the first column of the result as text, so a query that needs several columns has to
  // join them itself. It uses a query manager of its own and therefore sees what is stored, not
  // the pending changes of an open layer.
  std::vector<std::string> Rows(const std::string& sql) {
    auto queries = MakeCom<TQueryManager>(db_->Settings());
    queries->ProcessQuery(true, sql);
    TStaticSet& rows = queries->GetSource();
    std::vector<std::string> out;
    for (rows.First(); !rows.Eof(); rows.Next()) out.push_back(rows.Fields(0).AsString());
    return out;
  }

  std::string login_ = "tester";
  std::unique_ptr<TestDatabase> db_;
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
};

// The list of levels is kept in a contextual property once it is known. A value written there
// replaces it, and the text "Null" makes the next call work it out again, which brings back both
// levels.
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

// Pairs are separated by ";", the "@" before a field name is dropped and blanks around "=" are
// ignored. Names are found in any letter case: "@подраздел = Наим2" answers to "Подраздел".
TEST_F(ClsTree, NameFieldMapAndAccountFilters) {
  Start();
  auto names = ParseNameFieldMap("@Раздел=Наим1;@подраздел = Наим2");
  EXPECT_EQ(names["Подраздел"], "Наим2");
  EXPECT_EQ(names["раздел"], "Наим1");
  TClsTreeAccountFilters filters(-1);
  EXPECT_EQ(filters.ForAccount(1), "ID in [1,4,2]");
  EXPECT_EQ(filters.ForAccount(99), "ID in [-1]") << "an unbound account sees no tree record";
  // The account -1 stands for all bindings together. The lists are joined without removing
  // repeats: 1,4,2 of account 1, then 2,6 of account 2 and 5,6 of account 3, so 2 and 6 appear
  // twice.
  EXPECT_EQ(filters.ForAccount(-1), "ID in [1,4,2,2,6,5,6]");
}

// A condition on the account field is replaced by the tree records bound to the accounts it names,
// one bracketed term per account in the order written. A filter on another field, or on a longer
// name that merely starts the same, passes through unchanged. A condition that starts as an
// account condition but cannot be read as one raises and is never passed on as filter text.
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
  // A long list checks that translation copes with size and does not fold repeated accounts. The
  // accounts run 0,1,2,3,4 over and over; 0 and 4 have no bindings and become [-1]. 100000
  // accounts give 100000 terms, hence 99999 joins.
  std::string many = "ЛицевойСчет in (";
  for (int i = 0; i < 100000; ++i) many += std::to_string(i % 5) + ",";
  // Overwrites the comma left after the last number, since an empty item in the list would be
  // refused.
  many.back() = ')';
  const std::string translated = filters.TranslateRightsFilter(many);
  EXPECT_TRUE(translated.starts_with("(ID in [-1]) or (ID in [1,4,2]) or (ID in [2,6]) or (ID in [5,6]) or (ID in [-1])"));
  size_t joins = 0;
  for (size_t at = translated.find(") or ("); at != std::string::npos; at = translated.find(") or (", at + 1)) ++joins;
  EXPECT_EQ(joins, 99999u);
}

// The assembly set in the context is the fallback, and a data version that belongs to the tree
// layer takes precedence over it. The two inserted rows give the tree version 4 from assembly 3002
// and version 5 from assembly 5001, the second under a lower-case alias.
TEST_F(ClsTree, TheDataVersionOfAContextSelectsTheAssemblyItWasMadeFrom) {
  Start(mv::testing::ReadComponentsFixture("versions_fixture.sql") +
        "insert into VERSIONS values (9, 'Классификаторы.СтруктураБК.ДеревоБК', 4, 'Дерево', 1, 3002);"
        "insert into VERSIONS values (10, 'классификаторы.структурабк.деревобк', 5, 'Дерево', 0, 5001);");
  auto context = CoVariables::Create();
  EXPECT_EQ(GetContextAssembly(context.Get()), -1);
  context->Set("$Version.Сборка", Variant(7));
  EXPECT_EQ(GetContextAssembly(context.Get()), 7);
  // The assembly 7 is still set here, so 3002 shows that the data version wins when both are
  // present.
  context->Set("$Version.ВерсияДанных", Variant(4));
  EXPECT_EQ(GetContextAssembly(context.Get()), 3002);
  context->Set("$Version.ВерсияДанных", Variant(5));
  EXPECT_EQ(GetContextAssembly(context.Get()), 5001) << "the versions helper's alias in any letter case";
  context->Set("$Version.ВерсияДанных", Variant(int64_t{1} << 40));
  EXPECT_EQ(GetContextAssembly(context.Get()), 7) << "beyond any version's number";
  context->Set("$Version.ВерсияДанных", Variant(2));
  EXPECT_EQ(GetContextAssembly(context.Get()), 7) << "a version of another layer";
  // A version that is not a number raises. It does not fall back to 7 as an unknown number does,
  // so a damaged context is not mistaken for one without a version.
  context->Set("$Version.ВерсияДанных", Variant("4) or (1=1"));
  EXPECT_THROW(GetContextAssembly(context.Get()), EBaseException);
}

// The first argument false makes the defragmenter ask before it changes anything. Zero pending
// questions afterwards proves that the expected question was really put.
TEST_F(ClsTree, DefragmentationMergesRecordsAndRelinksBindingsAfterConsent) {
  Start();
  dialogs_->Expect(dbYes, "", "Будет произведена дефрагментация");
  DefragmentClsTree(false, nullptr);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  // Records 1 and 2 share the levels 12,305, and 5 and 6 share 15,100; the lower ID of each pair
  // stays. Record 3 has the same section as 1 but another subsection, so it is kept apart. The
  // hidden fields of the survivors end at their defaults, 0 for the first and empty for the
  // second.
  EXPECT_THAT(StoredTree(), ElementsAre("1:12,305:0:-", "3:12,000:0:-", "4:14,100:0:-", "5:15,100:0:-"));
  // Account 1 had both 1 and its duplicate 2: one binding left; account 2 moves 2 to 1 and 6 to
  // 5; account 3 had 5 and its duplicate 6.
  EXPECT_THAT(StoredBindings(), ElementsAre("1:1", "1:4", "2:1", "2:5", "3:5"));
}

// Covers the three ways through: a refusal leaves all six records, the argument true skips the
// question and folds them to four, and a tree that is already folded returns before asking.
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
  // Doubled quotes are SQL escaping: the stored default is 0') or (1=1, with a single quote. Field
  // 114 is "Вид", and its size is raised to 30 to make room for the longer text.
  Start("UPDATE LayerFields SET DefaultValue = '0'') or (1=1', FieldSize = 30 WHERE ID = 114;");
  auto context = CoVariables::Create();
  context->Set("$Version.ВыбратьБезОграничений", Variant(1));
  // The inner handler checks the message and throws the same exception again, so that the
  // surrounding macro can still check its type.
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
  // The layer is opened at once because the controllers work on its loaded data and Locate needs
  // records to search.
  void Start(const std::string& extraSql = "") {
    ClsTree::Start(extraSql);  // the manager registers the controllers as it starts
    tree_ = manager_->CreateLayer(Variant(kClsTreeAlias));
    tree_->Open(nullptr, false);
  }
  // The layer was created by the manager, so it is released before the base class lets the manager
  // go.
  void TearDown() override {
    tree_.Reset();
    ClsTree::TearDown();
  }
  // Passes the fixture's own layer, not a fresh one. A controller therefore sees the record a test
  // has positioned on, and its changes to fields can be read back from tree_ afterwards.
  void Run(const std::string& name) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Слой", ComPtr<IUnknown>(tree_));
    CreateController(name)->Execute(params.Get());
  }
  // Moves the layer's current record as well as reporting whether it was found. Tests of
  // controllers that act on the current record depend on that side effect.
  bool Locate(int64_t id) { return tree_->GetData()->Locate("ID", Variant(id)); }

  ComPtr<ILayer> tree_;
};

// Record 3 has the subsection 000, which counts as not filled, so its name comes from the section.
// Records 1 and 4 have the subsections 305 and 100 and take the name of that deeper level.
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
  // The controller has to run while record 2 is still the current one, as that is how it learns
  // whose bindings to remove. After the deletion the layer would stand on another record.
  Run("Платформа.СтруктураБК.УдалитьСсылкиНаУдаляемыеЗаписи");
  tree_->GetData()->Delete();
  tree_->CommitUpdates(false);
  EXPECT_THAT(StoredTree(), ::testing::Not(::testing::Contains(::testing::StartsWith("2:"))));
  // Of the seven bindings, the two that pointed at record 2, from accounts 1 and 2, are gone. The
  // duplicate record 6 keeps its bindings, as this is a deletion and not a merge.
  EXPECT_THAT(StoredBindings(), ElementsAre("1:1", "1:4", "2:6", "3:5", "3:6"));
}

// When the context selects all versions at once the controller raises before it removes anything,
// so all seven bindings remain.
TEST_F(ClsTreeControllers, BindingsAreNotTouchedUnderAContextOfAllVersions) {
  Start();
  tree_->GetContextParams()->Set("$Version.ВыбратьБезОграничений", Variant(1));
  ASSERT_TRUE(Locate(2));
  EXPECT_THROW(Run("Платформа.СтруктураБК.УдалитьСсылкиНаУдаляемыеЗаписи"), EBaseException);
  EXPECT_EQ(StoredBindings().size(), 7u);
}

// The question here has a different text from the defragmenter's own. Once the controller has its
// answer it starts the defragmentation without asking again, so one expected question per run is
// enough.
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
  // Each field first gets its ID as position, which puts "Раздел" at 112 and "Подраздел" at 113;
  // then "Раздел" is moved to 200. The two levels hold the positions 113 and 200 between them, and
  // the controller deals these out in level order, so "Раздел" gets 113 and "Подраздел" gets 200.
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
  // The level is deleted whatever the answer is going to be. That lets the cancel test prove that
  // the caller drops edits already made to the layer's data.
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
  // Fills the kept lists before the dialog runs. Without this call the later check could pass
  // merely because the lists had never been worked out.
  EXPECT_THAT(GetTreeKeyFields(), ElementsAre("Раздел", "Подраздел"));
  auto view = MakeCom<TLevelListView>(1);
  ObjectFactory()->RegisterObject(kLayerResultViewName, ComPtr<ILayerResultView>(view));
  dialogs_->Expect(dbYes, "", "Будет произведена дефрагментация");
  Run("Платформа.СтруктураБК.ИзменитьСписокПолейВДереве");
  EXPECT_EQ(view->caption_, "Список колонок для отображения в дереве");
  EXPECT_EQ(Rows("select FNAME from CLSFIELDS").size(), 1u);
  EXPECT_THAT(GetTreeKeyFields(), ElementsAre("Раздел"));
  EXPECT_THAT(GetHiddenTreeFields(), ElementsAre("Подраздел", "Вид", "Тип"));
  // With "Подраздел" no longer a level, records 1, 2 and 3 all fold into section 12, and 5 and 6
  // into section 15. Record 4 stays alone in section 14, which leaves three.
  EXPECT_EQ(StoredTree().size(), 3u) << "one record per section";
}

// The answer 2 cancels. The stored levels, the kept list and the tree all have to stay as they
// were, although the view has already deleted a row from its layer.
TEST_F(ClsTreeControllers, ALevelListCancelledChangesNothing) {
  Start();
  EXPECT_THAT(GetTreeKeyFields(), ElementsAre("Раздел", "Подраздел"));
  ObjectFactory()->RegisterObject(kLayerResultViewName, ComPtr<ILayerResultView>(MakeCom<TLevelListView>(2)));
  Run("Платформа.СтруктураБК.ИзменитьСписокПолейВДереве");
  EXPECT_EQ(Rows("select FNAME from CLSFIELDS").size(), 2u);
  EXPECT_EQ(ContextualProperties().Get(kClsTreeKeysProperty, nullptr, ""), "Раздел,Подраздел");
  EXPECT_EQ(StoredTree().size(), 6u);
  // Had the cancelled dialog left its update bracket open or marked as failed, this
  // defragmentation would not reach the tables and six records would remain.
  DefragmentClsTree(true, nullptr);
  EXPECT_EQ(StoredTree().size(), 4u) << "the cancelled bracket leaves later saves alone";
}

TEST_F(ClsTreeControllers, ThePickListOffersTheExcludedFieldsReadOnly) {
  Start();
  auto grid = MakeCom<TGridColumns>();
  grid->Add().fieldName = "Порядок";
  grid->Add().fieldName = "ИмяПоля";
  auto params = MakeCom<TParamValues>();
  // The grid travels as a numeric object handle and not as an interface. The column name "имяполя"
  // then finds "ИмяПоля" in another letter case, while an unknown name raises.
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

// With empty parameters each layer controller has to refuse instead of working on nothing. The
// pick-list controller gets a number that belongs to no live grid and has to detect that too.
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

namespace {

// Budget lines that pick their classification in the tree: "БК" is the tree handler's field, the
// account "Счет" narrows the offer, "Код1"/"Код2" receive the levels, and the pair over the
// excluded tree field "Вид" is ignored. Tree records get validity dates; record 4 is closed.
constexpr const char* kBudgetLines = R"(
CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, ACC INTEGER, C1 VARCHAR(10), C2 VARCHAR(10), BK INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (14, 'Строки', 'LINES', 'Бюджет.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (141, 14, 'ID', 'ID', 1, 0, 0, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (142, 14, 'Счет', 'ACC', 1, 1, 0, 'Счет');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (143, 14, 'Код1', 'C1', 3, 1, 10, 'Код1');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (144, 14, 'Код2', 'C2', 3, 1, 10, 'Код2');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, HandlerName, Formula1)
  VALUES (145, 14, 'БК', 'BK', 1, 2, 0, 'БК', 'ClsTree',
          '@Классификаторы.СтруктураБК.ДеревоБК;Счет=ЛицевойСчет,Код1=Раздел,Код2=Подраздел,Нет=Вид,БК=ID');
ALTER TABLE CLSTREE ADD DOPEN VARCHAR(8), ADD DCLOSE VARCHAR(8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (119, 11, 'DateOpen', 'DOPEN', 3, 2, 8, 'Открыт');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel)
  VALUES (120, 11, 'DateClose', 'DCLOSE', 3, 2, 8, 'Закрыт');
UPDATE LayerFields SET Mask = '00' WHERE ID = 112;
UPDATE CLSTREE SET DOPEN = '20000101';
UPDATE CLSTREE SET DCLOSE = '20010101' WHERE ID = 4;
)";

// The tree dialog as a script: records what it was given and answers as told.
class TScriptedTreeForm : public ComImplements<TBaseObject, IClsTreeHandbookForm> {
 public:
  // Joins the three lists with "|" so that a test can compare them in one go; the parts inside
  // each list are already separated by ";".
  void SetLevels(const std::string& codes, const std::string& names, const std::string& masks) override {
    levels = codes + "|" + names + "|" + masks;
  }
  void SetMultiCheckVisible(bool visible) override { multiCheckVisible = visible; }
  void SetMultiSelect(bool on) override { multiSelect = on; }
  bool GetMultiSelect() override { return multiSelect; }
  void SetRefresh(std::function<void()> refresh) override { refresh_ = std::move(refresh); }
  // The order matters. The refresh comes first so that offered records the data after it, the
  // ticks move the cursor from record to record, and current is located last so that the dialog
  // ends on it. With current at 0 the cursor is left where the earlier steps put it.
  int32_t ShowHandbook(ILayer* copy, IParamValues*) override {
    TStaticSet& data = *copy->GetData();
    if (refreshFirst && refresh_) refresh_();
    offered.clear();
    for (data.First(); !data.Eof(); data.Next()) offered.push_back(data.FieldByName("ID").AsInteger());
    for (int64_t id : ticked) {
      EXPECT_TRUE(data.Locate("ID", Variant(id))) << id;
      data.Edit();
      // A tick is a value written to the "$Selection" field of the copy, and it has to be posted
      // before the next Locate moves away.
      data.FieldByName("$Selection").SetAsInteger(1);
      data.Post();
    }
    if (current != 0) {
      EXPECT_TRUE(data.Locate("ID", Variant(current))) << current;
    }
    return answer;
  }

  // 1 accepts the choice and 2 cancels the dialog.
  int32_t answer = 1;
  int64_t current = 0;
  std::vector<int64_t> ticked;
  bool refreshFirst = false;
  std::vector<int64_t> offered;
  std::string levels;
  // Starts as true so that a single choice, which has to switch the control off, can be told from
  // a form that was never told anything.
  bool multiCheckVisible = true;
  bool multiSelect = false;

 private:
  std::function<void()> refresh_;
};

// Adds a layer of budget lines whose field "БК" is linked to the tree, a scripted form in place of
// the dialog, and two event handlers that note what the handbook reported. A test appends a line,
// sets up form_, calls Show and then looks at both the line and the form.
class ClsTreeHandbook : public ClsTree {
 protected:
  void Start(const std::string& extraSql = "") {
    login_ = "ivanov";  // the first user of the rights fixture, in no group with handbook rights
    // The login has to be set before this call, because the project is created with it. The
    // scripts depend on their order too: the budget lines alter the tree table made by the base
    // fixture, and extraSql comes last so that it can add rows to the rights tables.
    ClsTree::Start(std::string(kBudgetLines) + mv::testing::ReadComponentsFixture("rights_fixture.sql") +
                   mv::testing::HandbookRightsLayersScript() + extraSql);
    MakeCom<TQueryManager>(db_->Settings())->Execute("INSERT INTO DBUsers (ID, UserName) VALUES (1, 'ivanov')", {});
    form_ = MakeCom<TScriptedTreeForm>();
    ObjectFactory()->RegisterObject(kClsTreeHandbookFormName, ComPtr<IClsTreeHandbookForm>(form_));
    lines_ = manager_->CreateLayerEx(Variant("Бюджет.Строки"), LayerOptions::CustomizeAsComponent);
    lines_->Open(nullptr, false);
    // The handler comes from the field's own settings, so the tests also exercise the mapping text
    // stored for "БК" in LayerFields.
    tree_ = QueryAs<IClsTreeHandbookObject>(lines_->GetCustomizer()->LinkedFieldsList()->Get("БК").Get());
    ASSERT_TRUE(tree_);
    lines_->Get_ConnectionPoints()->ConnectController(
        "ПередПоказомСправочника", mv::testing::MakeController([this](IParamValues* p) {
          EXPECT_EQ(p->Get_AsString("ИмяГлавногоПоля"), "БК");
          shownCopies_ += QueryAs<ILayer>(p->Get_AsItf("Слой").Get()) ? 1 : 0;
        }));
    lines_->Get_ConnectionPoints()->ConnectController(
        "ВыборЗаписиИзСправочника", mv::testing::MakeController([this](IParamValues* p) {
          auto handbook = QueryAs<ILayer>(p->Get_AsItf("СлойСправочника").Get());
          chosenEvents_.push_back(handbook->GetData()->FieldByName("ID").AsInteger());
        }));
  }
  void TearDown() override {
    tree_.Reset();
    lines_.Reset();
    form_.Reset();
    ClsTree::TearDown();
  }
  // A new line of the account (0: none).
  void NewLine(int64_t account) {
    // The line is appended but not posted. The choice is written into a record that is still being
    // edited, and Line reads it from there.
    TStaticSet& data = *lines_->GetData();
    data.Append();
    if (account != 0) data.FieldByName("Счет").SetAsInteger(account);
  }
  // Gives "codes:record", for example "12,305:2". A line that nothing has filled reads ",:".
  std::string Line() {
    TStaticSet& data = *lines_->GetData();
    return data.FieldByName("Код1").Text() + "," + data.FieldByName("Код2").Text() + ":" + data.FieldByName("БК").Text();
  }
  std::vector<int64_t> IDsOf(IList& entities) {
    std::vector<int64_t> ids;
    for (int32_t i = 0; i < entities.Size(); ++i)
      ids.push_back(QueryAs<IEntity>(entities.Get(i))->Get_AttributeValue("ID").AsInt64());
    return ids;
  }
  ComPtr<IList> Show(bool multi) {
    ComPtr<IList> chosen;
    tree_->ShowHandbookForMultiselect(*lines_->GetData(), "БК", chosen, nullptr, multi);
    return chosen;
  }

  ComPtr<TScriptedTreeForm> form_;
  ComPtr<ILayer> lines_;
  ComPtr<IClsTreeHandbookObject> tree_;
  int shownCopies_ = 0;
  std::vector<int64_t> chosenEvents_;
};

TEST_F(ClsTreeHandbook, TheDialogOffersTheOpenRecordsBoundToTheAccountAndFillsTheLineFromTheChoice) {
  Start();
  NewLine(1);
  form_->current = 2;
  ComPtr<IList> chosen = Show(false);
  EXPECT_THAT(form_->offered, ElementsAre(1, 2)) << "4 is bound to account 1 but closed";
  // Codes, name fields and masks come in level order. Only "Раздел" was given a mask, and the
  // empty entry for "Подраздел" keeps its place after the ";".
  EXPECT_EQ(form_->levels, "Раздел;Подраздел|Наим1;Наим2|00;");
  EXPECT_FALSE(form_->multiCheckVisible);
  EXPECT_EQ(shownCopies_, 1);
  EXPECT_THAT(IDsOf(*chosen), ElementsAre(2));
  EXPECT_EQ(Line(), "12,305:2");
  EXPECT_THAT(chosenEvents_, ElementsAre(2));
}

// An account without bindings and a line without an account are opposite cases: the first is
// offered nothing, the second every record except 4, which is closed.
TEST_F(ClsTreeHandbook, AnUnboundAccountIsOfferedNothingAndAnEmptyAccountEverythingOpen) {
  Start();
  NewLine(99);
  EXPECT_EQ(Show(false)->Size(), 0);
  EXPECT_TRUE(form_->offered.empty());
  // Drops the unposted line of account 99 so that the next one starts clean.
  lines_->GetData()->Cancel();
  NewLine(0);
  form_->current = 6;
  EXPECT_THAT(IDsOf(*Show(false)), ElementsAre(6));
  EXPECT_THAT(form_->offered, ElementsAre(1, 2, 3, 5, 6));
  EXPECT_EQ(Line(), "15,100:6");
}

TEST_F(ClsTreeHandbook, RightsOnTheBindingsAreReadInTreeTermsAndCombineWithTheTreesOwnAndTheOwnersFilter) {
  // The first right limits the bindings to accounts 2 and 3, which in tree terms means records 2,
  // 6 and 5. The second, on the tree itself, keeps only kind "Б", so 2 and 5 remain.
  Start("INSERT INTO HB_USER_RIGHTS VALUES (1, 'Классификаторы.СтруктураБК.ПривязкаБКкЛицевымСчетам', 'ivanov', 1,"
        " 'ЛицевойСчет in (2, 3)');"
        "INSERT INTO HB_USER_RIGHTS VALUES (2, 'Классификаторы.СтруктураБК.ДеревоБК', 'ivanov', 0, 'Тип=''Б''');");
  NewLine(0);
  Show(false);
  EXPECT_THAT(form_->offered, ElementsAre(2, 5)) << "the records of accounts 2 and 3 but 6, of kind Б";
  // The owner's filter is added to the rights and does not replace them: of 2 and 5, only record 5
  // has the subsection 100.
  lines_->Get_ConnectionPoints()->ConnectController(
      "ФильтрацияСправочника", mv::testing::MakeController([](IParamValues* p) {
        EXPECT_TRUE(QueryAs<ILayer>(p->Get_AsItf("СлойСправочника").Get()));
        p->Set_AsString("Фильтр", "Подраздел='100'");
      }));
  Show(false);
  EXPECT_THAT(form_->offered, ElementsAre(5));
}

// Ticks decide the choice when there are any, and then the line is left alone. With no tick the
// current record is chosen and fills the line, as in a single choice.
TEST_F(ClsTreeHandbook, SeveralTickedRecordsAreChosenWithoutFillingAndNoTickChoosesTheCurrentOne) {
  Start();
  NewLine(2);
  form_->ticked = {2, 6};
  EXPECT_THAT(IDsOf(*Show(true)), ElementsAre(2, 6));
  EXPECT_TRUE(form_->multiCheckVisible);
  EXPECT_EQ(Line(), ",:") << "the caller fills a line per chosen record";
  form_->ticked.clear();
  form_->current = 6;
  EXPECT_THAT(IDsOf(*Show(true)), ElementsAre(6));
  EXPECT_EQ(Line(), "15,100:6");
}

TEST_F(ClsTreeHandbook, ACancelledDialogChoosesNothingAndTheRefreshReadsTheTreeAgain) {
  Start();
  NewLine(2);
  form_->answer = 2;
  form_->current = 2;
  EXPECT_EQ(Show(false)->Size(), 0);
  EXPECT_EQ(Line(), ",:");
  EXPECT_TRUE(chosenEvents_.empty());
  EXPECT_THAT(form_->offered, ElementsAre(2, 6));
  // Closes record 6 directly in the database, behind the back of the layers, so that only a new
  // read of the tree can leave it out of the offer.
  MakeCom<TQueryManager>(db_->Settings())->ExecQuery("update CLSTREE set DCLOSE = '20010101' where ID = 6");
  form_->refreshFirst = true;
  Show(false);
  EXPECT_THAT(form_->offered, ElementsAre(2));
}

// The account bindings are read again on a refresh: a record bound to the account since the
// dialog was first shown is offered after it.
TEST_F(ClsTreeHandbook, TheRefreshReadsTheAccountBindingsAgain) {
  Start();
  NewLine(2);
  form_->answer = 2;
  Show(false);
  EXPECT_THAT(form_->offered, ElementsAre(2, 6));
  // Only the bindings change here and the tree records stay the same. Record 5 can appear for
  // account 2 only if the account's filter is built again and not reused from the first showing.
  MakeCom<TQueryManager>(db_->Settings())->ExecQuery("insert into CLSBIND (ID, ACC, BK) values (8, 2, 5)");
  form_->refreshFirst = true;
  Show(false);
  EXPECT_THAT(form_->offered, ElementsAre(2, 5, 6));
}

TEST_F(ClsTreeHandbook, TheMappingNamesExistingFieldsAndTheFormNeedsToBeThere) {
  Start();
  auto tree = MakeCom<TClsTreeHandbookObject>();
  // The name on the left of "=" is a field of the lines and the one on the right a field of the
  // tree. Each side is checked, and the message says in which of the two the name is missing.
  const std::pair<const char*, const char*> bad[] = {
      {"Нет=Раздел", "Поле с именем Нет не найдено в слое Бюджет.Строки"},
      {"Код1=Нет", "Поле с именем Нет не найдено в справочнике бюджетной классификации"},
  };
  for (auto [mapping, message] : bad) {
    try {
      tree->Bind(lines_.Get(), kClsTreeAlias, mapping);
      ADD_FAILURE() << mapping;
    } catch (const EBaseException& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
  try {
    tree->Bind(lines_.Get(), kClsTreeAlias, "=");
    ADD_FAILURE() << "an empty name";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Поле с именем  не найдено в слое Бюджет.Строки");
  }
  std::string huge;
  for (int i = 0; i < 100000; ++i) huge += "Нет=Тип,";
  // A pair over an excluded tree field is skipped before its left side is checked, so the unknown
  // "Нет" raises nothing here, unlike in "Нет=Раздел" above.
  tree->Bind(lines_.Get(), kClsTreeAlias, huge);  // every pair over an excluded field: nothing linked
  EXPECT_EQ(tree->GetLinksText(), "");
  // Binding again replaces the earlier mapping. The account pair is kept apart as the account
  // field and does not show among the links, and the blanks after the commas are ignored.
  tree->Bind(lines_.Get(), kClsTreeAlias, "Счет=ЛицевойСчет, Код1=Раздел, Нет=Тип");
  EXPECT_EQ(tree->AccountField(), "Счет");
  EXPECT_EQ(tree->GetLinksText(), "Раздел\n");
  EXPECT_TRUE(tree->IsFieldReadOnly("БК") == false) << "no main field yet";
  // Registering an empty pointer takes the scripted form away. The handbook then has no dialog to
  // show and raises.
  ObjectFactory()->RegisterObject(kClsTreeHandbookFormName, ComPtr<IClsTreeHandbookForm>());
  NewLine(1);
  EXPECT_THROW(Show(false), EClassNotSupported);
}

// The handbook handler of "БК" as far as the hint asks it: positioned on the tree record the
// line's "БК" names.
class TTreeRecordHandbook : public ComImplements<TBaseObject, ILayerHandbookObject> {
 public:
  explicit TTreeRecordHandbook(ComPtr<ILayer> tree) : tree_(std::move(tree)) {}
  ComPtr<ILayer> GetHandbookLayer() override { return tree_; }
  // Finding the record also makes it current in the tree layer, and the hint then reads the
  // level's name from there.
  bool LocateHandbookRecord(TStaticSet& owner) override {
    return tree_->GetData()->Locate("ID", owner.FieldByName("БК").Value());
  }
  ComPtr<IList> GetHandbookFields() override { return nullptr; }
  void Bind(ILayer*, const std::string&, bool) override {}
  void ApplyFieldsMapping(const std::string&) override {}
  void AddHandbookField(const std::string&, bool) override {}
  void SetDisplayField(const std::string&) override {}
  void SetValueCheck(bool) override {}
  bool CheckValueInHandbook(TField&, std::string&) override { return true; }
  bool HandbookChanged() override { return false; }
  void ReleaseHandbook() override {}

 private:
  ComPtr<ILayer> tree_;
};

TEST_F(ClsTreeHandbook, LevelColumnsHintTheNameOfTheirLevel) {
  Start();
  auto grid = MakeCom<TGridColumns>();
  for (const char* field : {"Раздел", "Подраздел", "Вид"}) grid->Add().fieldName = field;
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Грид", Variant(grid->ObjectHandle()));
  params->Set_AsItf("Слой", ComPtr<IUnknown>(lines_));
  CreateController("Платформа.СтруктураБК.ПодключитьОбработчикХинтаККолонкам")->Execute(params.Get());
  EXPECT_FALSE(grid->Items(2).hint) << "only levels";
  // The cells serve only to tell the hint which column it is asked about. The set holds no
  // records, so the text has to come from the tree record of the current line.
  TStaticSet cells;
  cells.AddField("Раздел", FieldType::String, 10);
  cells.AddField("Подраздел", FieldType::String, 10);
  cells.Open();
  std::string hint;
  NewLine(1);
  lines_->GetData()->FieldByName("БК").SetAsInteger(5);
  EXPECT_FALSE(grid->Items(0).hint(cells.FieldByName("Раздел"), hint)) << "the tree handler is no record handbook";
  auto treeLayer = manager_->CreateLayer(Variant(kClsTreeAlias));
  treeLayer->Open(nullptr, false);
  // The columns were connected before this replacement and still use the new handler, so the hint
  // looks up the handler of "БК" when it is called and not when it is connected.
  lines_->GetCustomizer()->LinkedFieldsList()->Put("БК", ComPtr<IUnknown>(MakeCom<TTreeRecordHandbook>(treeLayer)));
  ASSERT_TRUE(grid->Items(0).hint(cells.FieldByName("Раздел"), hint));
  EXPECT_EQ(hint, "Связь");
  ASSERT_TRUE(grid->Items(1).hint(cells.FieldByName("Подраздел"), hint));
  EXPECT_EQ(hint, "Почта");
  // No tree record has the ID 77. The hint has to report failure, since the tree layer was last
  // positioned on record 5 and its name would be wrong for this line.
  lines_->GetData()->FieldByName("БК").SetAsInteger(77);
  EXPECT_FALSE(grid->Items(0).hint(cells.FieldByName("Раздел"), hint)) << "no such tree record";
  params->Set_AsItf("Слой", ComPtr<IUnknown>());
  EXPECT_THROW(CreateController("Платформа.СтруктураБК.ПодключитьОбработчикХинтаККолонкам")->Execute(params.Get()),
               EIllegalArgumentException);
}

}  // namespace
