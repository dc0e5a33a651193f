// Handbooks end to end, on a throw-away database with a classification handbook, a budget layer
// whose code field is a handbook field over it, and the budget-classification tree with its
// account bindings: the layer's own handlers (made by its customizer from the metadata) do the
// work, only the dialogs are scripted.

#include <gmock/gmock.h>

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/fields/tests/uClsTreeTestData.h"
#include "engine/fields/tests/uHandbookRightsLayers.h"
#include "engine/fields/uClsTreeConfig.h"
#include "engine/fields/uClsTreeDefragmenter.h"
#include "engine/fields/uClsTreeHandbookFormItf.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLayerDataLinkedInfo.h"
#include "engine/fields/uHandbookFormItf.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Must equal the Alias of layer 2 in the script below, since SetUp creates the layer by this name.
constexpr const char* kBudgetAlias = "Бюджет.Расходы";

// The codes live in the layer-data table; a budget line's "КБК" is a handbook field over them
// that checks typed values, and fills the name and the section.
constexpr const char* kBudget = R"(
CREATE TABLE BUDGET_LINES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), CODENAME VARCHAR(255),
  SECTION VARCHAR(10), AMOUNT INTEGER, ACC INTEGER, SUBSECTION VARCHAR(10), TREE INTEGER, LayerRef INTEGER, NaturalKey VARCHAR(255), ControlResult INTEGER,
  ControlMessage VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (1, 'Коды бюджетной классификации', 0, 'LayerData', 'Классификаторы.КБК');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2, 'Расходы бюджета', 0, 'BUDGET_LINES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, NaturalKey)
  VALUES (11, 1, 'ID', 'ИД', 'ID', 1, 0, 0, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, NaturalKey)
  VALUES (12, 1, 'Код', 'Код', 'STRFIELD00', 3, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, NaturalKey)
  VALUES (13, 1, 'Наименование', 'Наименование', 'STRFIELD01', 3, 2, 255, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, NaturalKey)
  VALUES (14, 1, 'Раздел', 'Раздел', 'STRFIELD02', 3, 2, 10, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (21, 2, 'ID', 'ИД', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize,
  HandlerName, Formula1, LinkedName, ValidateValues)
  VALUES (22, 2, 'КБК', 'Код БК', 'CODE', 3, 1, 20, 'LayerData', '@Классификаторы.КБК', 'Код', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize,
  LinkedField, LinkedName)
  VALUES (23, 2, 'НаименованиеКБК', 'Наименование', 'CODENAME', 3, 4, 255, 22, 'Наименование');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize,
  LinkedField, LinkedName)
  VALUES (24, 2, 'Раздел', 'Раздел', 'SECTION', 3, 4, 10, 22, 'Раздел');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (25, 2, 'Сумма', 'Сумма', 'AMOUNT', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (26, 2, 'Счет', 'Лицевой счет', 'ACC', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (27, 2, 'Подраздел', 'Подраздел', 'SUBSECTION', 3, 2, 10);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize,
  HandlerName, Formula1)
  VALUES (28, 2, 'БК', 'Строка дерева', 'TREE', 1, 2, 0, 'ClsTree',
          '@Классификаторы.СтруктураБК.ДеревоБК;Счет=ЛицевойСчет,Подраздел=Подраздел,БК=ID');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02)
  VALUES (1, 1, '0102', 'Функционирование высшего должностного лица', '01');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02)
  VALUES (2, 1, '0104', 'Функционирование правительства', '01');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02)
  VALUES (3, 1, '0409', 'Дорожное хозяйство', '04');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02, DateClose)
  VALUES (4, 1, '0502', 'Коммунальное хозяйство', '05', '2001-01-01');
INSERT INTO BUDGET_LINES (ID, CODE, CODENAME, AMOUNT) VALUES (101, '0102', NULL, 10);
INSERT INTO BUDGET_LINES (ID, CODE, CODENAME, AMOUNT) VALUES (102, '0409', 'старое имя', 20);
INSERT INTO BUDGET_LINES (ID, CODE, CODENAME, AMOUNT) VALUES (103, '0104', NULL, 30);
)";

// The handbook dialog as the user plays it: stands on a code or checks several, and answers OK.
class TScriptedHandbookForm : public ComImplements<TBaseObject, IHandbookForm> {
 public:
  // The code to stand on when the dialog closes; left empty, the cursor stays where the checking
  // put it.
  std::string current;
  // Codes to tick; each must exist in the handbook copy, or the test reports it.
  std::vector<std::string> checked;
  bool multi = false;

  void SetOwner(ILayer*, const std::string&) override {}
  void SetMultiCheckVisible(bool) override {}
  // The flag is shared by the test and the caller: whichever sets it last decides what
  // GetMultiCheck returns.
  void SetMultiCheck(bool on) override { multi = on; }
  bool GetMultiCheck() override { return multi; }
  void SetRefresh(Refresh) override {}
  void SetState(IVariables*) override {}
  ComPtr<IVariables> GetState() override { return nullptr; }
  // The answer travels back through the copy's data, as the ticked records and the cursor
  // position; the returned 1 only says that the user agreed.
  int32_t ShowHandbook(ILayer* copy, IParamValues*) override {
    TStaticSet& data = *copy->GetData();
    for (const auto& code : checked) {
      EXPECT_TRUE(data.Locate("Код", Variant(code))) << code;
      data.Edit();
      // The tick is an ordinary field of the copy, so it needs Edit before it and Post after it,
      // ahead of the next Locate.
      data.FieldByName("$Selection").SetAsInteger(1);
      data.Post();
    }
    // Done after the ticking, because each Locate in the loop above moves the cursor.
    if (!current.empty()) {
      EXPECT_TRUE(data.Locate("Код", Variant(current))) << current;
    }
    return 1;
  }
};

// The tree dialog as the user plays it: what it offered, and the record chosen.
class TScriptedTreeForm : public ComImplements<TBaseObject, IClsTreeHandbookForm> {
 public:
  // The ID to choose; 0 chooses none and leaves the cursor past the last record after the walk.
  int64_t current = 0;
  // IDs in the order the dialog saw them, from the latest showing only.
  std::vector<int64_t> offered;

  void SetLevels(const std::string&, const std::string&, const std::string&) override {}
  void SetMultiCheckVisible(bool) override {}
  void SetMultiSelect(bool) override {}
  bool GetMultiSelect() override { return false; }
  void SetRefresh(std::function<void()>) override {}
  int32_t ShowHandbook(ILayer* copy, IParamValues*) override {
    TStaticSet& data = *copy->GetData();
    // One form object serves all showings of a test, so the earlier offer must go first.
    offered.clear();
    // The walk ends at Eof, so the chosen record is located only afterwards.
    for (data.First(); !data.Eof(); data.Next()) offered.push_back(data.FieldByName("ID").AsInteger());
    if (current != 0) {
      EXPECT_TRUE(data.Locate("ID", Variant(current))) << current;
    }
    return 1;
  }
};

class HandbooksEndToEnd : public ::testing::Test {
 protected:
  // Builds from the bottom up: the project over the database, the user's row, the layers manager
  // from the project's registry, the two scripted dialogs, and last the budget layer, which is
  // opened at once.
  void SetUp() override {
    // The first user of the rights fixture; nobody has handbook rights recorded.
    project_ = mv::testing::TestHostProject(db_, "ivanov", dialogs_);
    Execute("INSERT INTO DBUsers (ID, UserName) VALUES (1, 'ivanov')");
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // The registered objects are the very ones the fixture holds, so what a test writes into form_
    // or treeForm_ is what the dialog plays, and what the dialog records can be read back.
    ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form_));
    ObjectFactory()->RegisterObject(kClsTreeHandbookFormName, ComPtr<IClsTreeHandbookForm>(treeForm_));
    // This option has the layer set up by its customizer, from which Handler later takes the field
    // handlers.
    lines_ = manager_->CreateLayerEx(Variant(kBudgetAlias), LayerOptions::CustomizeAsComponent);
    lines_->Open(nullptr, false);
  }
  // Releases in the reverse order of SetUp, the layer before its manager and the manager before
  // the project; the global variables are freed only when the fixture has let go of all three.
  void TearDown() override {
    lines_.Reset();
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }
  // Uses a query manager of its own on the same database, apart from the one the layers manager
  // holds.
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  // Only the first column of each row is returned, as text, so a query that needs several values
  // has to join them in SQL.
  std::vector<std::string> Rows(const std::string& sql) {
    auto queries = MakeCom<TQueryManager>(db_.Settings());
    queries->ProcessQuery(true, sql);
    TStaticSet& rows = queries->GetSource();
    std::vector<std::string> out;
    for (rows.First(); !rows.Eof(); rows.Next()) out.push_back(rows.Fields(0).AsString());
    return out;
  }
  // Looks through lines_ each time, because a test may replace the layer; a reference kept from
  // before would belong to the old one.
  TStaticSet& Lines() { return *lines_->GetData(); }
  std::string Text(const char* field) { return Lines().FieldByName(field).AsString(); }
  // Joins the typed code with the two fields filled from it, so one comparison covers all three.
  std::string Line() { return Text("КБК") + "|" + Text("НаименованиеКБК") + "|" + Text("Раздел"); }
  ComPtr<IUnknown> Handler(const char* field) { return lines_->GetCustomizer()->LinkedFieldsList()->Get(field); }
  // The user types a code into the current line.
  void Type(const std::string& code) {
    // The record is left in edit state without Post, so the caller can still drop the change with
    // Cancel.
    Lines().Edit();
    Lines().FieldByName("КБК").SetAsString(code);
  }

  // Declared first and so destroyed last, after the members that work over this database. The
  // pieces are joined into one script: the budget and its handbook, the tree's schema and rows,
  // the users and groups, and the rights layers.
  TestDatabase db_{std::string(kBudget) + mv::testing::kTreeSchema + mv::testing::kTreeRows +
                  mv::testing::ReadComponentsFixture("rights_fixture.sql") + mv::testing::HandbookRightsLayersScript()};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TScriptedHandbookForm> form_ = MakeCom<TScriptedHandbookForm>();
  ComPtr<TScriptedTreeForm> treeForm_ = MakeCom<TScriptedTreeForm>();
  ComPtr<ILayer> lines_;
};

// The stored lines hold no section, and their names are null or, for 0409, outdated. One
// FillDataSet call must fill every line from its code and overwrite the old name as well.
TEST_F(HandbooksEndToEnd, NamesDereferenceInOnePass) {
  auto handler = QueryAs<ILinkedFieldHandler>(Handler("КБК").Get());
  ASSERT_TRUE(handler);
  handler->FillDataSet(Lines());
  std::vector<std::string> lines;
  for (Lines().First(); !Lines().Eof(); Lines().Next()) lines.push_back(Line());
  EXPECT_THAT(lines, ElementsAre("0102|Функционирование высшего должностного лица|01", "0409|Дорожное хозяйство|04",
                                 "0104|Функционирование правительства|01"));
}

TEST_F(HandbooksEndToEnd, AMissingOrClosedCodeIsRefusedWithItsMessage) {
  // 9999 has no handbook row at all, while 0502 has one that closed in 2001; the two get different
  // messages, so a closed code is told apart from a missing one.
  const std::pair<const char*, const char*> refused[] = {
      {"9999", "В справочнике \"Коды бюджетной классификации\" отсутствует указанное значение: Код = 9999"},
      {"0502", "Указано значение из справочника \"Коды бюджетной классификации\" с оконченным сроком действия: "
               "Код = 0502"},
  };
  Lines().First();
  for (auto [code, message] : refused) {
    try {
      // The exception comes out of the assignment inside Type, so the next line runs only if the
      // code was taken.
      Type(code);
      ADD_FAILURE() << code << " was accepted";
    } catch (const EBaseException& e) {
      EXPECT_EQ(e.Message(), message);
    }
    // The refused assignment leaves the record in edit state; cancelling restores it before the
    // next code is tried.
    Lines().Cancel();
  }
}

TEST_F(HandbooksEndToEnd, TypingACodeFillsTheLine) {
  Lines().Append();
  Lines().FieldByName("КБК").SetAsString("0409");
  EXPECT_EQ(Line(), "0409|Дорожное хозяйство|04");
  // A second code typed into the same unposted line must replace the name and section of the
  // first, not merely fill blanks.
  Lines().FieldByName("КБК").SetAsString("0104");
  EXPECT_EQ(Line(), "0104|Функционирование правительства|01");
}

TEST_F(HandbooksEndToEnd, AScriptedMultiSelectFillsSeveralLines) {
  // The concrete class is needed here, as the test calls the dialog and AutoFill on the handler
  // directly.
  auto handler = ComPtr<TLayerDataLinkedInfo>(dynamic_cast<TLayerDataLinkedInfo*>(Handler("КБК").Get()));
  ASSERT_TRUE(handler);
  form_->checked = {"0104", "0409"};
  form_->multi = true;
  ComPtr<IList> chosen;
  // The ticked records come back in chosen, one entry for each code; the layer itself is not
  // extended until the loop below.
  handler->ShowHandbookForMultiselect(Lines(), "КБК", chosen, nullptr, true);
  ASSERT_EQ(chosen->Size(), 2);
  for (int32_t i = 0; i < chosen->Size(); ++i) {
    Lines().Append();
    // AutoFill writes into the current record, so a line has to be appended before it and posted
    // after it; otherwise the second code would land on the first one's line.
    handler->AutoFill(chosen->Get(i).Get());
    Lines().Post();
  }
  std::vector<std::string> lines;
  for (Lines().First(); !Lines().Eof(); Lines().Next()) lines.push_back(Line());
  // The three stored lines are in the set too, so the check ignores them and the order.
  EXPECT_THAT(lines, ::testing::IsSupersetOf({"0104|Функционирование правительства|01", "0409|Дорожное хозяйство|04"}));
  // Three stored lines plus the two added.
  EXPECT_EQ(Lines().RecordCount(), 5);
}

// The tree as a budget line sees it: account 2 is offered its bound records 2 and 6. Records 1
// and 2, 5 and 6 differ only in excluded fields: a failed folding changes nothing, a folding
// merges them and moves the account's bindings to the kept records 1 and 5.
TEST_F(HandbooksEndToEnd, TheTreeDialogOffersWhatTheDefragmentationKeptAndAFailedOneChangesNothing) {
  // Plays one look at the tree for a new line of account 2 and returns what was offered. The list
  // is returned by value, so a later showing does not alter an earlier result.
  const auto treeOfAccount2 = [this] {
    // The bindings are read once per handler: every look is through a layer opened anew.
    lines_ = manager_->CreateLayerEx(Variant(kBudgetAlias), LayerOptions::CustomizeAsComponent);
    lines_->Open(nullptr, false);
    auto tree = QueryAs<IClsTreeHandbookObject>(Handler("БК").Get());
    EXPECT_TRUE(tree);
    Lines().Append();
    // The account is set before the dialog opens, because the field's mapping ties Счет to the
    // tree's ЛицевойСчет and the offer depends on it.
    Lines().FieldByName("Счет").SetAsInteger(2);
    ComPtr<IList> chosen;
    tree->ShowHandbookForMultiselect(Lines(), "БК", chosen, nullptr, false);
    return treeForm_->offered;
  };
  // Puts the number of tree records and every account-to-record binding into one string, so a
  // single comparison shows whether either table changed.
  const auto stored = [this] {
    return Rows("select count(*) from CLSTREE")[0] + " " + Rows("select list(ACC || ':' || BK) from CLSBIND")[0];
  };
  treeForm_->current = 6;
  EXPECT_THAT(treeOfAccount2(), ElementsAre(2, 6));
  // Both values come through the field's mapping: Подраздел from the column of the same name, БК
  // from the record's ID.
  EXPECT_EQ(Text("Подраздел") + ":" + Text("БК"), "100:6") << "the chosen record fills the line";

  const std::string before = stored();
  // Folding record 2 into 1 would turn the binding 2:2 into 2:1, the very pair this constraint
  // forbids, so the database rejects the work while it is under way.
  Execute("ALTER TABLE CLSBIND ADD CONSTRAINT CK_NO_ACC2_ON_1 CHECK (ACC <> 2 OR BK <> 1)");
  EXPECT_THROW(DefragmentClsTree(true, nullptr), EComError);
  // Neither a deleted record nor a moved binding may remain from the failed run.
  EXPECT_EQ(stored(), before);
  EXPECT_FALSE(manager_->GetQueryManager()->GetUpdateError()) << "the bracket is closed";
  // A handler opened anew still gets the original bindings, so the offer is as before.
  EXPECT_THAT(treeOfAccount2(), ElementsAre(2, 6));

  // With the constraint gone the same call can finish, which shows that the failed run does not
  // block a later one.
  Execute("ALTER TABLE CLSBIND DROP CONSTRAINT CK_NO_ACC2_ON_1");
  DefragmentClsTree(true, nullptr);
  // Records 2 and 6 were merged away; 3 and 4 had no double and stay.
  EXPECT_THAT(Rows("select ID from CLSTREE order by ID"), ElementsAre("1", "3", "4", "5"));
  // Record 6 no longer exists, so the scripted user has to choose the record that was kept in its
  // place.
  treeForm_->current = 5;
  // Account 2 had 2 and 6 and now has 1 and 5: its bindings followed the merge instead of being
  // lost.
  EXPECT_THAT(treeOfAccount2(), ElementsAre(1, 5));
  // The subsection is still 100, as with record 6 earlier; only the ID written to the line
  // differs.
  EXPECT_EQ(Text("Подраздел") + ":" + Text("БК"), "100:5");
}

}  // namespace
