// Handbooks end to end, on a throw-away database with a classification handbook, a budget layer
// whose code field is a handbook field over it, and the budget-classification tree with its
// account bindings: the layer's own handlers (made by its customizer from the metadata) do the
// work, only the dialogs are scripted.

#include <gmock/gmock.h>

#include "engine/fields/uClsTreeConfig.h"
#include "engine/fields/uClsTreeDefragmenter.h"
#include "engine/fields/uClsTreeHandbookFormItf.h"
#include "engine/fields/uHandbookItf.h"
#include "engine/fields/uLayerDataLinkedInfo.h"
#include "engine/fields/uLayerHandbookHandlerItf.h"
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

// The tree: levels "Раздел" and "Подраздел", the excluded level "Вид"; records 1 and 2 differ only
// in it. Accounts 1 and 2 are bound to them; a budget line picks its tree record in the tree
// dialog ("БК"), offered the records of its account "Счет".
constexpr const char* kTree = R"(
CREATE TABLE CLSTREE (ID INTEGER NOT NULL PRIMARY KEY, L1 VARCHAR(10), L2 VARCHAR(10), KIND VARCHAR(30),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE CLSFIELDS (ID INTEGER NOT NULL PRIMARY KEY, FNAME VARCHAR(50), ORD INTEGER);
CREATE TABLE CLSBIND (ID INTEGER NOT NULL PRIMARY KEY, ACC INTEGER, BK INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (11, 'Дерево', 'CLSTREE', 'Классификаторы.СтруктураБК.ДеревоБК');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (12, 'Поля', 'CLSFIELDS', 'Классификаторы.СтруктураБК.СписокПолей');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (13, 'Привязка', 'CLSBIND', 'Классификаторы.СтруктураБК.ПривязкаБКкЛицевымСчетам');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue)
  VALUES (111, 11, 'ID', 'ID', 1, 0, 0, NULL, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue)
  VALUES (112, 11, 'Раздел', 'L1', 3, 1, 10, 'Раздел', NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue)
  VALUES (113, 11, 'Подраздел', 'L2', 3, 1, 10, 'Подраздел', NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, DisplayLabel, DefaultValue)
  VALUES (114, 11, 'Вид', 'KIND', 3, 1, 30, 'Вид', '0');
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
INSERT INTO CLSFIELDS VALUES (1, 'Раздел', 1);
INSERT INTO CLSFIELDS VALUES (2, 'Подраздел', 2);
INSERT INTO CLSTREE (ID, L1, L2, KIND) VALUES (1, '01', '02', '0');
INSERT INTO CLSTREE (ID, L1, L2, KIND) VALUES (2, '01', '02', '7');
INSERT INTO CLSTREE (ID, L1, L2, KIND) VALUES (3, '04', '09', '0');
INSERT INTO CLSBIND (ID, ACC, BK) VALUES (1, 1, 1);
INSERT INTO CLSBIND (ID, ACC, BK) VALUES (2, 1, 3);
INSERT INTO CLSBIND (ID, ACC, BK) VALUES (3, 2, 2);
)";

// The rights layers the handlers read (nobody has rights recorded), and the user.
constexpr const char* kRights = R"(
CREATE TABLE HB_RIGHTS (ID INTEGER NOT NULL PRIMARY KEY, ALIAS VARCHAR(100), LOGIN VARCHAR(100), USAGE_ INTEGER,
  FILTER_ VARCHAR(200));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (15, 'Права', 'HB_RIGHTS', 'Платформа.Права.ПраваПользователейНаСлои');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (151, 15, 'АлиасСлоя', 'ALIAS', 3, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (152, 15, 'ЛогинПользователя', 'LOGIN', 3, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (153, 15, 'Использование', 'USAGE_', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (154, 15, 'Фильтр', 'FILTER_', 3, 2, 200);
CREATE TABLE HB_GROUP_RIGHTS (ID INTEGER NOT NULL PRIMARY KEY, ALIAS VARCHAR(100), GROUP_NAME VARCHAR(100));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (16, 'Права групп', 'HB_GROUP_RIGHTS', 'Платформа.Права.ПраваГруппНаСлои');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (161, 16, 'АлиасСлоя', 'ALIAS', 3, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (162, 16, 'ИмяГруппы', 'GROUP_NAME', 3, 2, 100);
CREATE TABLE HB_USERS (ID INTEGER NOT NULL PRIMARY KEY, FULL_NAME VARCHAR(100), LOGIN VARCHAR(100));
INSERT INTO HB_USERS VALUES (1, 'Тестер', 'tester');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (17, 'Пользователи', 'HB_USERS', 'Платформа.Права.Пользователи');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (171, 17, 'ЛогинПользователя', 'LOGIN', 3, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (172, 17, 'ИмяПользователя', 'FULL_NAME', 3, 2, 100);
CREATE TABLE HB_GROUPS (ID INTEGER NOT NULL PRIMARY KEY, GROUP_NAME VARCHAR(100));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (18, 'Группы', 'HB_GROUPS', 'Платформа.Права.Группы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (181, 18, 'ИмяГруппы', 'GROUP_NAME', 3, 1, 100);
CREATE TABLE HB_MEMBERS (ID INTEGER NOT NULL PRIMARY KEY, USER_REF INTEGER, GROUP_REF INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (19, 'Члены', 'HB_MEMBERS', 'Платформа.Права.ГруппыПользователей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (191, 19, 'СсылкаНаПользователя', 'USER_REF', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize)
  VALUES (192, 19, 'СсылкаНаГруппу', 'GROUP_REF', 1, 2, 0);
)";

// The handbook dialog as the user plays it: stands on a code or checks several, and answers OK.
class TScriptedHandbookForm : public ComImplements<TBaseObject, IHandbookForm> {
 public:
  std::string current;
  std::vector<std::string> checked;
  bool multi = false;

  void SetOwner(ILayer*, const std::string&) override {}
  void SetMultiCheckVisible(bool) override {}
  void SetMultiCheck(bool on) override { multi = on; }
  bool GetMultiCheck() override { return multi; }
  void SetRefresh(Refresh) override {}
  void SetState(IVariables*) override {}
  ComPtr<IVariables> GetState() override { return nullptr; }
  int32_t ShowHandbook(ILayer* copy, IParamValues*) override {
    TStaticSet& data = *copy->GetData();
    for (const auto& code : checked) {
      EXPECT_TRUE(data.Locate("Код", Variant(code))) << code;
      data.Edit();
      data.FieldByName("$Selection").SetAsInteger(1);
      data.Post();
    }
    if (!current.empty()) {
      EXPECT_TRUE(data.Locate("Код", Variant(current))) << current;
    }
    return 1;
  }
};

// The tree dialog as the user plays it: what it offered, and the records checked.
class TScriptedTreeForm : public ComImplements<TBaseObject, IClsTreeHandbookForm> {
 public:
  std::vector<int64_t> checked;
  std::vector<int64_t> offered;

  void SetLevels(const std::string&, const std::string&, const std::string&) override {}
  void SetMultiCheckVisible(bool) override {}
  void SetMultiSelect(bool) override {}
  bool GetMultiSelect() override { return true; }
  void SetRefresh(std::function<void()>) override {}
  int32_t ShowHandbook(ILayer* copy, IParamValues*) override {
    TStaticSet& data = *copy->GetData();
    offered.clear();
    for (data.First(); !data.Eof(); data.Next()) offered.push_back(data.FieldByName("ID").AsInteger());
    for (int64_t id : checked) {
      EXPECT_TRUE(data.Locate("ID", Variant(id))) << id;
      data.Edit();
      data.FieldByName("$Selection").SetAsInteger(1);
      data.Post();
    }
    return 1;
  }
};

class HandbooksEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    Execute("INSERT INTO DBUsers (ID, UserName) VALUES (1, 'tester')");
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form_));
    ObjectFactory()->RegisterObject(kClsTreeHandbookFormName, ComPtr<IClsTreeHandbookForm>(treeForm_));
    lines_ = manager_->CreateLayerEx(Variant(kBudgetAlias), LayerOptions::CustomizeAsComponent);
    lines_->Open(nullptr, false);
  }
  void TearDown() override {
    lines_.Reset();
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  std::vector<std::string> Rows(const std::string& sql) {
    auto queries = MakeCom<TQueryManager>(db_.Settings());
    queries->ProcessQuery(true, sql);
    TStaticSet& rows = queries->GetSource();
    std::vector<std::string> out;
    for (rows.First(); !rows.Eof(); rows.Next()) out.push_back(rows.Fields(0).AsString());
    return out;
  }
  TStaticSet& Lines() { return *lines_->GetData(); }
  std::string Text(const char* field) { return Lines().FieldByName(field).AsString(); }
  std::string Line() { return Text("КБК") + "|" + Text("НаименованиеКБК") + "|" + Text("Раздел"); }
  ComPtr<IUnknown> Handler(const char* field) { return lines_->GetCustomizer()->LinkedFieldsList()->Get(field); }
  // The user types a code into the current line.
  void Type(const std::string& code) {
    Lines().Edit();
    Lines().FieldByName("КБК").SetAsString(code);
  }

  TestDatabase db_{std::string(kBudget) + kTree + kRights};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TScriptedHandbookForm> form_ = MakeCom<TScriptedHandbookForm>();
  ComPtr<TScriptedTreeForm> treeForm_ = MakeCom<TScriptedTreeForm>();
  ComPtr<ILayer> lines_;
};

TEST_F(HandbooksEndToEnd, NamesDereferenceInOnePass) {
  auto handler = QueryAs<ILinkedFieldHandler>(Handler("КБК").Get());
  ASSERT_TRUE(handler);
  handler->FillDataSet(Lines());
  std::vector<std::string> lines;
  for (Lines().First(); !Lines().Eof(); Lines().Next()) lines.push_back(Line());
  EXPECT_THAT(lines, ElementsAre("0102|Функционирование высшего должностного лица|01", "0409|Дорожное хозяйство|04",
                                 "0104|Функционирование правительства|01"));
}

TEST_F(HandbooksEndToEnd, DefragmentationMergesTheTreeAndRelinksTheBindingsInOneBracket) {
  DefragmentClsTree(true, nullptr);
  EXPECT_THAT(Rows("select ID || ':' || KIND from CLSTREE order by ID"), ElementsAre("1:0", "3:0"));
  EXPECT_THAT(Rows("select ACC || ':' || BK from CLSBIND order by ACC, BK"), ElementsAre("1:1", "1:3", "2:1"));
  EXPECT_FALSE(manager_->GetQueryManager()->GetUpdateError());
}

TEST_F(HandbooksEndToEnd, DefragmentationRollsBackTreeAndBindingsOnAFailure) {
  Execute("ALTER TABLE CLSBIND ADD CONSTRAINT CK_NO_ACC2_ON_1 CHECK (ACC <> 2 OR BK <> 1)");
  EXPECT_THROW(DefragmentClsTree(true, nullptr), EComError);
  EXPECT_THAT(Rows("select ID || ':' || KIND from CLSTREE order by ID"), ElementsAre("1:0", "2:7", "3:0"));
  EXPECT_THAT(Rows("select ACC || ':' || BK from CLSBIND order by ACC, BK"), ElementsAre("1:1", "1:3", "2:2"));
  EXPECT_FALSE(manager_->GetQueryManager()->GetUpdateError()) << "the bracket is closed";
}

TEST_F(HandbooksEndToEnd, TheTreeDialogOffersTheRecordsTheDefragmentationKept) {
  auto tree = QueryAs<IClsTreeHandbookObject>(Handler("БК").Get());
  ASSERT_TRUE(tree);
  Lines().Append();
  Lines().FieldByName("Счет").SetAsInteger(2);
  ComPtr<IList> chosen;
  tree->ShowHandbookForMultiselect(Lines(), "БК", chosen, nullptr, true);
  EXPECT_THAT(treeForm_->offered, ElementsAre(2));
  EXPECT_EQ(Text("Подраздел") + ":" + Text("БК"), "02:2") << "nothing checked: the current record fills the line";
  Lines().Cancel();
  DefragmentClsTree(true, nullptr);
  // The bindings are read once per handler: a layer opened after the folding sees the new ones.
  lines_ = manager_->CreateLayerEx(Variant(kBudgetAlias), LayerOptions::CustomizeAsComponent);
  lines_->Open(nullptr, false);
  tree = QueryAs<IClsTreeHandbookObject>(Handler("БК").Get());
  Lines().Append();
  Lines().FieldByName("Счет").SetAsInteger(2);
  tree->ShowHandbookForMultiselect(Lines(), "БК", chosen, nullptr, false);
  EXPECT_THAT(treeForm_->offered, ElementsAre(1)) << "account 2 was relinked to the kept record";
  EXPECT_EQ(Text("Подраздел") + ":" + Text("БК"), "02:1");
}

}  // namespace
