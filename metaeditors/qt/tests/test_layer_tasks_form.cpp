// The task documents form and the flat layer view on a throw-away database, with the engine's own
// layers manager in the process and the host's panel, rights and state control played by the
// test project: the task list under the panel, the task's layer with its controllers, the save
// of tasks and layer data in one bracket, the rights of tasks, layers and users, and the flat
// view of a layer chosen on the panel or by interface name.

#include <gmock/gmock.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <map>
#include <set>

#include "engine/components/uProjectUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "metaeditors/documents/tests/uDocFormsFixtures.h"
#include "metaeditors/documents/uDataPacket.h"
#include "metaeditors/documents/uHierarchicalHostItf.h"
#include "metaeditors/documents/uRemoteRegistry.h"
#include "metaeditors/qt/uAxLayerLinear.h"
#include "metaeditors/qt/uAxLayerTasks.h"
#include "metaeditors/tasks/uLayerTasksHostItf.h"
#include "metaeditors/tasks/uTaskListConditions.h"
#include "metaeditors/uScriptFormItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHandBookCollectionItf.h"
#include "platform/host/uParamsCollectionItf.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "ui/layer/forms/uLayerViewForm.h"
#include "platform/belmaro/tests/uErrorOf.h"

using namespace mv;
using mv::testing::ErrorOf;
using namespace mv::documents;
using namespace mv::documents::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The SQL scripts below are raw strings with 60 and the alias typed into them, so these two
// constants aren't substituted there. A change of either has to be repeated by hand in kFixture
// and kVersionsFixture.
constexpr int32_t kExpenseLayer = 60;
constexpr const char* kExpenseAlias = "Бюджет.Расходы";

// The expense layer over LayerData (its saves fail for the amount 666), three tasks on it (the
// third on a layer that no longer exists), one row of the first task's data.
constexpr const char* kFixture = R"(
create table TASK_CONTROLS (ID integer not null primary key, TASKREF integer, CONTROLREF integer);
create exception E_LAYER_SAVE 'сбой записи слоя';
set term ^ ;
create trigger LAYERDATA_FAIL for LayerData active before insert or update position 10 as
begin
  if (new.FLOATFIELD00 = 666) then exception E_LAYER_SAVE;
end^
set term ; ^
insert into Layers (ID, Name, TableName, Alias, UseVersions) values (60, 'Расходы', 'LayerData', 'Бюджет.Расходы', 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (601, 60, 'ID', 'ID', 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (602, 60, 'TaskRef', 'TaskRef', 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (603, 60, 'FacialAccCls', 'FacialAccCls', 1, 2);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (604, 60, 'OwnerUser', 'OwnerUser', 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (605, 60, 'ExecuterUser', 'ExecuterUser', 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (606, 60, 'LayerVersion', 'LayerVersion', 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole) values (607, 60, 'Сумма', 'FLOATFIELD00', 4, 2);
insert into LayerTasks (ID, LayerRef, FacialAccCls, OwnerUser, ExecuterUser, DocStateRef) values (1, 60, 1000, 1, 2, 1);
insert into LayerTasks (ID, LayerRef, OwnerUser, ExecuterUser, AcceptDate) values (2, 60, 1, 1, '2024-01-01');
insert into LayerTasks (ID, LayerRef, OwnerUser, ExecuterUser) values (3, 999, 1, 1);
insert into LayerData (ID, LayerRef, TaskRef, FLOATFIELD00) values (501, 60, 1, 10);
create table EXPENSE_CHECKS (ID integer not null primary key, AMOUNT double precision, ControlResult integer,
  ControlMessage varchar(255), LayerRef integer, NaturalKey varchar(255));
insert into EXPENSE_CHECKS (ID, AMOUNT) values (1, -5);
insert into Layers (ID, Name, TableName, Alias) values (62, 'Контроль расходов', 'EXPENSE_CHECKS', 'Бюджет.КонтрольРасходов');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) values (621, 62, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) values (622, 62, 'Сумма', 'AMOUNT', 4, 2, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) values (623, 62, 'ControlResult', 'ControlResult', 1, 4, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) values (624, 62, 'ControlMessage', 'ControlMessage', 3, 4, 255);
insert into LayerControlRules (RecordIndex, ControlRule, ControlMessage, SoftControl) values (62, 'Сумма > 0', 'Сумма не положительна', 0);
insert into TASK_CONTROLS (ID, TASKREF, CONTROLREF) values (1, 1, 62);
insert into TASK_CONTROLS (ID, TASKREF, CONTROLREF) values (2, 2, 999);
)";

// The left join keeps task 3 in the list: its layer 999 has no row in Layers, so an inner join
// would drop it and the tests of a missing layer would have nothing to open. A row passes when its
// owner is the current user or -1, or when 0 is among the user's groups.
const char* kTasksXml = R"(<View>
  <DataSet>
    <Field Name="ID" Type="Integer"/><Field Name="LayerRef" Type="Integer"/><Field Name="LayerAlias" Size="255"/>
    <Field Name="UseVersions" Type="Integer"/><Field Name="LayerVersion" Type="Integer"/>
    <Field Name="FacialAccCls" Type="Integer"/><Field Name="OwnerUser" Type="Integer"/>
    <Field Name="ExecuterUser" Type="Integer"/><Field Name="AcceptDate" Type="Date"/><Field Name="RejectDate" Type="Date"/>
  </DataSet>
  <Grid><Column FieldName="LayerAlias"/><Column FieldName="LayerVersion"/><Column FieldName="FacialAccCls"/>
    <Column FieldName="ExecuterUser"/></Grid>
  <SQLScript>
    <Modify>[InsertData] {insert into LayerTasks (ID, LayerRef, LayerVersion, FacialAccCls, OwnerUser, ExecuterUser)
      values (@ID, @LayerRef, @LayerVersion, @FacialAccCls, @OwnerUser, @ExecuterUser)}
      [ModifyData] {update LayerTasks set FacialAccCls = @FacialAccCls, ExecuterUser = @ExecuterUser where ID = @ID}
      [DeleteData] {delete from LayerTasks where ID = @ID}</Modify>
    <SelectRoot>[PumpData] {select lt.ID, lt.LayerRef, l.Alias as LayerAlias, l.UseVersions, lt.LayerVersion,
      lt.FacialAccCls, lt.OwnerUser, lt.ExecuterUser, lt.AcceptDate, lt.RejectDate, lt.DocStateRef, lt.RejectCls
      from LayerTasks lt left join Layers l on (l.ID = lt.LayerRef)
      where (1 = @pBudget) and (lt.OwnerUser in (@CurrentUserID, -1) or 0 in (@CurrentUserGroups)) @Params @DetailParams
      order by lt.ID}</SelectRoot>
  </SQLScript>
</View>)";

// The layer describing the data versions of layers: two versions of the expense layer, one of
// another layer; the expense layer uses versions.
constexpr const char* kVersionsFixture = R"(
create table VERSIONS_DEF (ID integer not null primary key, LAYER_ALIAS varchar(255), NUM integer, NAME varchar(255),
  ControlResult integer, ControlMessage varchar(255), LayerRef integer, NaturalKey varchar(255));
insert into Layers (ID, Name, TableName, Alias) values (70, 'Описание версий', 'VERSIONS_DEF', 'Платформа.Версионность.ОписаниеВерсий');
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) values (701, 70, 'ID', 'ID', 1, 0, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) values (702, 70, 'АлиасСлоя', 'LAYER_ALIAS', 3, 1, 255);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) values (703, 70, 'НомерВерсии', 'NUM', 1, 1, 0);
insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) values (704, 70, 'Название', 'NAME', 3, 2, 255);
insert into VERSIONS_DEF (ID, LAYER_ALIAS, NUM, NAME) values (1, 'Бюджет.Расходы', 2, 'Утверждено');
insert into VERSIONS_DEF (ID, LAYER_ALIAS, NUM, NAME) values (2, 'Бюджет.Расходы', 1, 'Проект');
insert into VERSIONS_DEF (ID, LAYER_ALIAS, NUM, NAME) values (3, 'Бюджет.Доходы', 1, 'Чужая');
update Layers set UseVersions = 1 where ID = 60;
)";

// The detail rows hang on the task through @_MasterField0, which is compared with TASKREF. By the
// fixture, task 1 gets one row with control layer 62, task 2 one row with layer 999, which isn't
// in Layers, and task 3 gets none.
const char* kControlsXml = R"(<View>
  <DataSet><Field Name="ID" Type="Integer"/><Field Name="CaptionRef" Type="Integer"/><Field Name="ControlRef" Type="Integer"/></DataSet>
  <Grid><Column FieldName="ControlRef"/></Grid>
  <SQLScript><SelectDetail>[PumpData] {select ID, TASKREF as CaptionRef, CONTROLREF as ControlRef from TASK_CONTROLS
    where TASKREF = @_MasterField0}</SelectDetail></SQLScript>
</View>)";

// The host's parameter collection as far as the forms read it: values by name.
class TTestParams : public ComImplements<TBaseObject, IParamsCollection> {
 public:
  // The tests put the flat view's layer here under the name $Layer, as text and not as a number.
  std::map<std::string, std::string> values;
  ComPtr<IParam> Insert(int32_t) override { return {}; }
  void Delete(const std::string& name) override { values.erase(name); }
  void BeginUpdate() override {}
  void EndUpdate() override {}
  bool Exists(const std::string& name) override { return values.count(name) > 0; }
  // Throws even for a name that is in values, because parameters are offered here as plain values
  // and not as objects. Code under test that needs a value has to come through ParamValue.
  ComPtr<IParam> ParamByName(const std::string& name) override {
    throw EBaseException("TTestParams", "Нет параметра " + name, "ParamByName");
  }
  // The name is looked up with count first, since indexing the map would insert an empty text and
  // make Exists answer true from then on. A missing name gives Null, which differs from a
  // parameter set to an empty text.
  Variant ParamValue(const std::string& name) override {
    return values.count(name) ? Variant(values[name]) : Variant::Null();
  }
};

// The host project as the forms see it: its settings registry, the current user and his rights,
// the form's access rights, the document-state control, the panel and its layer parameter, and
// the messages the user was shown.
class TTasksProject : public ComImplements<TBaseObject, IRegistry, IHandBookCollection, IRightInfo, IFormAccessRights,
                                           IStateDocControl, ISharedParamsPanel, tasks::IClsMasks,
                                           tasks::ILayerParamPanel, IDialogService> {
 public:
  // An in-memory registry that lives as long as the project, so it outlasts the forms opened on
  // it. That is how settings saved by one form reach the next form made in the same test.
  ComPtr<TMemoryNode> root = MakeCom<TMemoryNode>("", "");
  int32_t userID = 1;
  std::string login = "tester";
  std::set<std::pair<int32_t, int32_t>> rights;  // (right kind, layer)
  // Access rights by name. HasAccessRight ignores its second argument, so a name is granted
  // exactly when it is in this set.
  std::set<std::string> access;
  // Names that CanModifyField allows. It ignores the numbers passed with the name, so the answer
  // is the same for every document state and only the name decides.
  std::set<std::string> stateAllows = {"LayerData", "Lock"};
  std::map<int32_t, std::string> panel;
  Variant panelLayer = Variant::Null();
  // The variables last handed to AddLayerParamEx. ClearParams drops them, so a set pointer means a
  // layer parameter was added after the last clearing; the flat view's tests read ReadOnly and
  // LayerID from it.
  ComPtr<IVariables> addedLayerParam;
  // Ask and Notify both append here, so questions and notices stand in one list in the order they
  // came. Tests clear it just before the step whose messages they compare.
  std::vector<std::string> messages;

  ComPtr<IRegistryNode> Root() override { return root; }
  ComPtr<IHandBook> GetHandBook(const std::string&) override { return {}; }
  ComPtr<IOrganizationsService> Organizations() override { return {}; }
  Variant GetSetting(int32_t) override { return Variant::Null(); }
  bool SelectOrganizationAndAccount(const std::string&, int64_t&, int64_t&) override { return false; }
  void SelectClsCodes(const std::string&, int32_t, const std::string&, std::string&, const std::string&, bool&) override {}
  std::string GetCurrentLogin() override { return login; }
  int32_t GetCurrentUserID() override { return userID; }
  std::string GetCurrentUserName() override { return login; }
  // The rights are those of whoever is the current user: no user is compared. A question about
  // another kind of object is refused even when the pair of kind and number is in the set, so a
  // layer right can't answer for something else with the same ID.
  bool CheckRight(int32_t kind, const Variant&, int32_t objectID, int32_t objectKind) override {
    return objectKind == tasks::kLayerRightObjectKind && rights.count({kind, objectID}) > 0;
  }
  bool HasAccessRight(const std::string& name, bool) override { return access.count(name) > 0; }
  int32_t StateWorkMode() override { return 0; }
  int32_t BeginState(int32_t) override { return -1; }
  int32_t StateKind(int32_t) override { return 0; }
  bool CanModifyField(const std::string& name, int32_t, int32_t) override { return stateAllows.count(name) > 0; }
  // Checks count before indexing, so that reading a parameter doesn't add it to the panel. A
  // parameter that isn't set reads as an empty text.
  std::string ParamValue(int32_t id) override { return panel.count(id) ? panel[id] : std::string(); }
  bool ParamCheck(int32_t) override { return false; }
  void HighlightParam(int32_t) override {}
  void ResetColors() override {}
  void SetEnabledParams(const std::vector<int32_t>&, bool) override {}
  std::string EditMask(int32_t classifier) override { return classifier == tasks::kFacialAccClassifier ? "99.999" : ""; }
  Variant LayerId() override { return panelLayer; }
  void ClearParams() override { addedLayerParam.Reset(); }
  void AddLayerParamEx(IVariables* params) override { addedLayerParam = ComPtr<IVariables>(params); }
  ComPtr<IVariables> Condition() override { return CoVariables::Create(); }
  // Answers at once with OK, so no dialog waits for a user and each question counts as agreed to.
  // The text is kept for the test to compare.
  TDialogButton Ask(const TDialogRequest& request) override {
    messages.push_back(request.text);
    return dbOK;
  }
  void Notify(const std::string& text, int32_t) override { messages.push_back(text); }
  bool IsKeyDown(THostKey) override { return false; }
};

// A project that also holds the host's parameter collection.
class TPanelProject : public ComImplements<TTasksProject, IParamsCollection> {
 public:
  // Holds the values that the methods below forward to. Tests fill it directly, as
  // project_->params->values.
  ComPtr<TTestParams> params = MakeCom<TTestParams>();
  ComPtr<IParam> Insert(int32_t index) override { return params->Insert(index); }
  void Delete(const std::string& name) override { params->Delete(name); }
  void BeginUpdate() override {}
  void EndUpdate() override {}
  bool Exists(const std::string& name) override { return params->Exists(name); }
  ComPtr<IParam> ParamByName(const std::string& name) override { return params->ParamByName(name); }
  // Declaring this overload hides the inherited ParamValue that takes a panel parameter's number.
  // The using declaration after it brings that one back, so both can be called on this class by
  // argument type.
  Variant ParamValue(const std::string& name) override { return params->ParamValue(name); }
  using TTasksProject::ParamValue;
};

// Each test gets a fresh database with the engine's manager over it and two separate hosts: host_
// serves the engine, project_ serves the forms. They don't share a registry or a list of rights,
// so a test that changes project_ changes what the form sees and not what the engine was given.
class LayerTasksTest : public ::testing::Test {
 protected:
  // Builds the database, the engine and the form's description in the registry, but opens no form.
  // Tests can thus set rights, access and panel values in project_ before the form reads them.
  void SetUp() override {
    host_ = mv::testing::TestHostProject(db_);
    // The numbers are the user IDs that the fixture's tasks name as owner and executer. The first
    // login must equal the default login of the project, and its number the default userID, or the
    // current user would own none of the tasks.
    mv::testing::RegisterTestUser(db_, "tester", 1);
    mv::testing::RegisterTestUser(db_, "executor", 2);
    mv::testing::RegisterTestUser(db_, "kolvir", 3);
    RunSqlScript(db_.Connection(), kFixture);
    manager_ = GetLayersManager(static_cast<IRegistry*>(host_.Get()));
    // Has to follow the script, so that the rows just inserted into Layers and LayerFields are
    // there to be read. The test of versions calls it again after adding its own layer.
    manager_->RefreshCache();

    // The tasks form reads its views from this registry key: a structure stream at the key itself
    // and one child node for each view. The digits in the child names, 0 and 1, are the numbers
    // that open the two structure rows.
    const std::string key = std::string(kInterfacesKey) + "\\ПланированиеБюджета\\Задачи";
    TStaticSet structure;
    MakeStructure(structure, {{0, "Задачи", 1, 0, -1}, {1, "Контроль", 0, 1, 0}});
    WriteRegistryStream(*project_->root, key, kStructureValueName, WriteDataPacket(structure));
    for (const auto& [name, text] : {std::pair{"Вид0", kTasksXml}, std::pair{"Вид1", kControlsXml}}) {
      ComPtr<IRegistryNode> node = project_->root->CreateNode(key + "\\" + name);
      node->SetValueType(8);
      node->SetValue(Variant(text));
    }
    // Every test starts with both layer rights on the expense layer. Those about refusals take a
    // right away themselves.
    project_->rights = {{tasks::kRightManageTasks, kExpenseLayer}, {tasks::kRightEditLayerData, kExpenseLayer}};
  }
  // The forms go first because they hold layers made by the engine; then the fixture lets go of
  // the manager, and the engine's global objects are freed last. Tests that have already reset a
  // pointer can still pass through here, as resetting an empty one does nothing.
  void TearDown() override {
    tasksForm_.Reset();
    linear_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // Replaces the form of an earlier call with a new one. The reference it returns is good only
  // until tasksForm_ is reset or this is called again.
  TaxLayerTasks& OpenTasks() {
    tasksForm_ = MakeCom<TaxLayerTasks>();
    tasksForm_->InitializeItf(static_cast<IRegistry*>(project_.Get()));
    return *tasksForm_;
  }
  // Moves the form that is already open, and makes a new one only when tasksForm_ is empty. Going
  // to the task's row is what opens its layer, so tests switch layers just by calling this with
  // another ID. A missing row is reported as a failure but doesn't stop the test.
  TaxLayerTasks& OpenTask(int32_t id) {
    TaxLayerTasks& form = tasksForm_ ? *tasksForm_ : OpenTasks();
    EXPECT_TRUE(form.ssCaption().Locate("ID", Variant(id)));
    return form;
  }
  // Reads straight from the database, past the form's data sets, so it shows what was really saved
  // and not what is still pending. It serves for single values too, such as a task's ExecuterUser.
  int64_t Count(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsInt64(); }
  // Walks the data set itself and leaves it at the end, so the current row is lost. A test that
  // needs a task afterwards has to locate it again.
  static std::vector<int64_t> Ids(TStaticSet& set) {
    std::vector<int64_t> ids;
    for (set.First(); !set.Eof(); set.Next()) ids.push_back(set.FieldByName("ID").AsInteger());
    return ids;
  }
  // Declared first so that it is destroyed last: members go in reverse order, and those below work
  // over its connection.
  TestDatabase db_;
  ComPtr<THostProject> host_;
  ComPtr<ILayersManager> manager_;
  // Created together with the fixture, before SetUp, which writes the form's description into its
  // registry.
  ComPtr<TPanelProject> project_ = MakeCom<TPanelProject>();
  ComPtr<TaxLayerTasks> tasksForm_;
  ComPtr<RozAzedevOvarer> linear_;
};

}  // namespace

TEST_F(LayerTasksTest, TheListFollowsThePanelAndATasksLayerOpensOnItsPage) {
  TaxLayerTasks& form = OpenTasks();
  // User 1 owns all three tasks in the fixture, so the owner part of the query's condition lets
  // each of them through.
  EXPECT_THAT(Ids(form.ssCaption()), ElementsAre(1, 2, 3));
  // A user without groups gets -1 and not an empty text: "0 in (-1)" is valid SQL and false, so
  // ownership decides, while "0 in ()" would be a syntax error.
  EXPECT_EQ(form.ssCaption().FindMacro("CurrentUserGroups")->text, "-1");

  // The panel gives a login, and the tasks store user IDs: executor is user 2, who executes task
  // 1, while tasks 2 and 3 are executed by user 1.
  project_->panel = {{tasks::kParamTaskUser, "executor"}};
  form.DoPrimary();
  EXPECT_THAT(Ids(form.ssCaption()), ElementsAre(1)) << "the executer's tasks";
  // Both values carry a condition that is true for every row. The list comes out empty, so neither
  // text has acted as SQL.
  project_->panel = {{tasks::kParamTaskUser, "x\" or 1=1"}, {tasks::kParamDocStates, "1,2) or (1=1"}};
  form.DoPrimary();
  EXPECT_THAT(Ids(form.ssCaption()), ElementsAre()) << "a hostile name is a name no user has";
  // The list is still empty from the step before, so it has to be reloaded without panel values
  // before task 1 can be located.
  project_->panel.clear();
  form.DoPrimary();

  OpenTask(1);
  ASSERT_NE(form.TaskLayer(), nullptr) << form.LastLayerError();
  EXPECT_EQ(form.TaskLayer()->GetLayerID(), kExpenseLayer);
  EXPECT_EQ(form.LayerView()->Layer(), form.TaskLayer());
  EXPECT_EQ(form.pcDetail().Tabs()->tabText(kTaskLayerPage), "Наполнение");
  EXPECT_EQ(form.TaskLayer()->GetCustomizer()->GetEditMode(), 1) << "the owner, right 7, LayerData in the state";
  EXPECT_TRUE(form.TaskLayer()->GetCustomizer()->GetLockFieldsEditable());
}

TEST_F(LayerTasksTest, ANewLayerRecordBelongsToTheTaskAndItsAccountIsChecked) {
  TaxLayerTasks& form = OpenTask(1);
  ASSERT_NE(form.TaskLayer(), nullptr) << form.LastLayerError();
  TStaticSet& data = *form.TaskLayer()->GetData();
  // The new record takes its values from the task's row: account 1000, owner 1 and executer 2. The
  // executer shows that the values come from the task and not from the current user, who is 1.
  data.Append();
  EXPECT_EQ(data.FieldByName("TaskRef").AsInteger(), 1);
  EXPECT_EQ(data.FieldByName("FacialAccCls").AsInteger(), 1000);
  EXPECT_EQ(data.FieldByName("OwnerUser").AsInteger(), 1);
  EXPECT_EQ(data.FieldByName("ExecuterUser").AsInteger(), 2);
  EXPECT_EQ(data.FieldByName("LayerVersion").AsInteger(), 0);

  // Under the mask 99.999 that the project gives for accounts, 1000 reads as 01.000 and 1500 as
  // 01.500, which share the first group. 2000 reads as 02.000 and lies outside the task's account.
  EXPECT_NO_THROW(data.FieldByName("FacialAccCls").SetValue(Variant(1500))) << "inside the task's account";
  EXPECT_EQ(ErrorOf([&] { data.FieldByName("FacialAccCls").SetValue(Variant(2000)); }),
            "Указанный лицевой счет не соответствует лицевому счету в заголовке задачи.");
  EXPECT_EQ(ErrorOf([&] { data.FieldByName("FacialAccCls").SetValue(Variant::Null()); }),
            "Указанный лицевой счет не соответствует лицевому счету в заголовке задачи.")
      << "no account counts as 0";
  // Drops the appended record, so no half-filled row is left in the data set when the form is
  // closed.
  data.Cancel();
}

TEST_F(LayerTasksTest, AFailedLayerSaveLeavesNeitherTheTaskNorTheLayerChanged) {
  TaxLayerTasks& form = OpenTask(1);
  ASSERT_NE(form.TaskLayer(), nullptr) << form.LastLayerError();
  // Post only keeps the change in the data set; the database still has executer 2 until ApplyAll.
  // User 3 is registered, so nothing about this change is meant to fail by itself.
  form.ssCaption().Edit();
  form.ssCaption().FieldByName("ExecuterUser").SetValue(Variant(3));
  form.ssCaption().Post();
  TStaticSet& data = *form.TaskLayer()->GetData();
  data.Append();
  // 666 is the one amount the fixture's trigger refuses. The trigger fires in the database, so the
  // Post below passes and the error comes up only in ApplyAll.
  data.FieldByName("Сумма").SetValue(Variant(666.0));
  data.Post();

  EXPECT_THAT(ErrorOf([&] { form.ApplyAll(); }), HasSubstr("E_LAYER_SAVE"));
  // The executer is still 2 and row 501 is still the only one in the layer: the failure of the
  // layer's row has taken the task's change back with it.
  EXPECT_EQ(Count("select ExecuterUser from LayerTasks where ID = 1"), 2);
  EXPECT_EQ(Count("select count(*) from LayerData where LayerRef = 60"), 1);
  EXPECT_TRUE(form.ssCaption().UpdatesPending()) << "the task's change waits to be saved again";
  EXPECT_TRUE(data.UpdatesPending()) << "so does the layer's";

  // Asserted, because editing whatever row happens to be current would correct the wrong record
  // and leave the amount of 666 to fail again.
  ASSERT_TRUE(data.Locate("Сумма", Variant(666.0)));
  data.Edit();
  data.FieldByName("Сумма").SetValue(Variant(20.0));
  data.Post();
  form.ApplyAll();
  EXPECT_EQ(Count("select ExecuterUser from LayerTasks where ID = 1"), 3);
  // The row corrected to 20 must be there exactly once, with the TaskRef it was given on Append.
  // The retry thus saves the pending record and doesn't add a second one.
  EXPECT_EQ(Count("select count(*) from LayerData where LayerRef = 60 and TaskRef = 1 and FLOATFIELD00 = 20"), 1);
}

TEST_F(LayerTasksTest, TasksAreCreatedAndDeletedUnderTheLayerRights) {
  TaxLayerTasks& form = OpenTask(1);
  EXPECT_TRUE(form.CanDeleteRow(form.ssCaption())) << "the owner with right 6";
  OpenTask(2);
  // The current user owns task 2 as well and still has the right, so it is the AcceptDate set in
  // the fixture that forbids the deletion.
  EXPECT_FALSE(form.CanDeleteRow(form.ssCaption())) << "an accepted task";
  OpenTask(1);
  // The right is looked up on each question: the same open form changes its answer without being
  // reloaded.
  project_->rights.erase({tasks::kRightManageTasks, kExpenseLayer});
  EXPECT_FALSE(form.CanDeleteRow(form.ssCaption()));

  form.ssCaption().Append();
  EXPECT_EQ(form.ssCaption().FieldByName("OwnerUser").AsInteger(), 1);
  form.ssCaption().FieldByName("LayerRef").SetValue(Variant(kExpenseLayer));
  // The refused Post leaves the new record in the data set with its values. Once the right is
  // back, the same record is posted without being filled in again.
  EXPECT_EQ(ErrorOf([&] { form.ssCaption().Post(); }), "У вас нет прав на создание задач по данному слою");
  project_->rights.insert({tasks::kRightManageTasks, kExpenseLayer});
  form.ssCaption().Post();
  EXPECT_EQ(form.ssCaption().FieldByName("ExecuterUser").AsInteger(), 1) << "the owner executes a task given to nobody";
}

TEST_F(LayerTasksTest, TheControlButtonControlsTheTasksLayerWithTheControlLayerOfTheDetailRow) {
  TaxLayerTasks& form = OpenTask(1);
  ASSERT_NE(form.TaskLayer(), nullptr) << form.LastLayerError();
  EXPECT_EQ(form.btnControl().Widget()->toolTip().toStdString(), "Выполнить контроль и согласование");
  ASSERT_FALSE(form.ssDetail().IsEmpty());
  std::vector<std::string> shown;
  // Stands in for running a window modally: it notes the caption and cancels at once, so the click
  // returns without a user. The previous runner is kept to be put back at the end.
  TModalRunner previous = SetModalRunner([&](TForm& window) {
    shown.push_back(window.Caption().toStdString());
    window.SetModalResult(mrCancel);
  });
  form.btnControl().Click();
  EXPECT_THAT(shown, ElementsAre("Контроль расходов")) << "the control form over the detail row's control layer";
  EXPECT_THAT(project_->messages, ElementsAre());

  // Task 2 is on the same layer, but its detail row names control layer 999, which doesn't exist.
  // The list of windows must stay at its one earlier entry, and the user gets a message with that
  // number.
  OpenTask(2);
  ASSERT_FALSE(form.ssDetail().IsEmpty());
  form.btnControl().Click();
  EXPECT_THAT(shown, ElementsAre("Контроль расходов")) << "no control layer 999";
  // Asserted before the indexing below, which would be out of range on an empty list.
  ASSERT_EQ(project_->messages.size(), 1u);
  EXPECT_THAT(project_->messages[0], HasSubstr("999"));

  OpenTask(3);
  // Cleared after the task is opened and not before, because opening task 3 reports the missing
  // layer with a message of its own.
  project_->messages.clear();
  form.btnControl().Click();
  EXPECT_THAT(shown, ElementsAre("Контроль расходов")) << "no task layer open: nothing to control";
  EXPECT_THAT(project_->messages, ElementsAre());
  // The runner refers to the local list of captions, which ends with this test, so it must not
  // stay installed for the next one.
  SetModalRunner(previous);
}

TEST_F(LayerTasksTest, ATaskWhoseLayerIsGoneLeavesTheFormUsable) {
  TaxLayerTasks& form = OpenTask(3);
  EXPECT_THAT(form.LastLayerError(), StartsWith("Не удалось создать слой "));
  EXPECT_EQ(form.TaskLayer(), nullptr);
  // The error is both kept by the form and shown to the user, in the same words.
  EXPECT_THAT(project_->messages, ::testing::Contains(form.LastLayerError()));
  OpenTask(1);
  // The same form goes on to a task with a good layer, and the earlier error must not linger
  // there.
  EXPECT_EQ(form.LastLayerError(), "");
  ASSERT_NE(form.TaskLayer(), nullptr);
}

TEST_F(LayerTasksTest, TheFlatViewOpensTheEnginesLayerChosenOnThePanel) {
  linear_ = MakeCom<RozAzedevOvarer>();
  linear_->InitializeItf(static_cast<IRegistry*>(project_.Get()));
  ASSERT_TRUE(project_->addedLayerParam);
  EXPECT_FALSE(project_->addedLayerParam->Get("ReadOnly").AsBool());
  // No $Layer is set yet, so loading fails with a message for the user. The same form is then used
  // again once the layer is given, which shows that the failed attempt does it no harm.
  EXPECT_EQ(ErrorOf([&] { linear_->DoPrimary(); }), "Слой не задан. Укажите слой на панели параметров.");

  project_->params->values["$Layer"] = std::to_string(kExpenseLayer);
  project_->access = {"Права администратора"};
  linear_->DoPrimary();
  ILayer* layer = linear_->Layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetDescription()->Get_Alias(), kExpenseAlias);
  EXPECT_EQ(layer->GetLayerID(), manager_->GetLayerID(kExpenseAlias, false)) << "the engine's own layer";
  EXPECT_EQ(linear_->LayerView().Layer(), layer);
  EXPECT_EQ(layer->GetCustomizer()->GetEditMode(), 1);
  // The layer can be edited, but its lock fields can't: they depend on kLockFieldAccess, which
  // isn't among the access rights here. The next test grants it.
  EXPECT_FALSE(layer->GetCustomizer()->GetLockFieldsEditable());

  TStaticSet& data = *layer->GetData();
  data.Append();
  EXPECT_EQ(data.FieldByName("OwnerUser").AsInteger(), 1);
  // The flat view has no task to take people from, so the current user becomes both owner and
  // executer. In the layer of task 1 the executer is 2.
  EXPECT_EQ(data.FieldByName("ExecuterUser").AsInteger(), 1);
  data.Cancel();
}

TEST_F(LayerTasksTest, TheFlatViewIsEditableOnlyWithTheLayerRightAndTheAdminAccess) {
  project_->params->values["$Layer"] = std::to_string(kExpenseLayer);
  struct Case {
    const char* login;
    bool right;
    bool admin;
    int editMode;
  };
  // Only the first case has both the layer right and the admin access, and only it gets edit mode
  // 1. The last two show that another login, in whatever letter case, doesn't make up for the
  // missing right.
  for (const Case& c : {Case{"tester", true, true, 1}, Case{"tester", true, false, 0}, Case{"tester", false, true, 0},
                        Case{"KoLvIr", false, true, 0}, Case{"kolvir", false, false, 0}}) {
    SCOPED_TRACE(std::string(c.login) + " " + std::to_string(c.right) + std::to_string(c.admin));
    // Only the login changes between the cases; userID stays 1 throughout.
    project_->login = c.login;
    project_->rights.clear();
    if (c.right) project_->rights.insert({tasks::kRightEditLayerData, kExpenseLayer});
    project_->access.clear();
    if (c.admin) project_->access.insert("Права администратора");
    // Granted in every case, also where the layer is read-only, so the last check shows that the
    // lock fields don't depend on the edit mode.
    project_->access.insert(kLockFieldAccess);
    // A new form for each case, so that the edit mode is worked out from this case's login and
    // rights and not carried over from the one before.
    linear_ = MakeCom<RozAzedevOvarer>();
    linear_->InitializeItf(static_cast<IRegistry*>(project_.Get()));
    linear_->DoPrimary();
    EXPECT_EQ(linear_->Layer()->GetCustomizer()->GetEditMode(), c.editMode);
    EXPECT_TRUE(linear_->Layer()->GetCustomizer()->GetLockFieldsEditable());
  }
}

TEST_F(LayerTasksTest, AnInterfaceNameChoosesTheLayerAndOffersItReadOnly) {
  linear_ = MakeCom<RozAzedevOvarer>();
  EXPECT_TRUE(linear_->CanAction(kActionInterfaceName));
  // Must come before InitializeItf, which offers the layer on the panel: with a name already set,
  // the parameter goes out read-only and with the ID found for the alias. The spaces around the
  // name are dropped.
  EXPECT_EQ(linear_->ExecAction(kActionInterfaceName, Variant("  Бюджет.Расходы ")).AsString(), kExpenseAlias);
  linear_->InitializeItf(static_cast<IRegistry*>(project_.Get()));
  ASSERT_TRUE(project_->addedLayerParam);
  EXPECT_TRUE(project_->addedLayerParam->Get("ReadOnly").AsBool());
  EXPECT_EQ(project_->addedLayerParam->Get("LayerID").AsInt32(), kExpenseLayer);
  // No layer of the fixture has this ID, so layer 60 opening below can't have come from the panel.
  project_->params->values["$Layer"] = "777";
  linear_->DoPrimary();
  EXPECT_EQ(linear_->Layer()->GetLayerID(), kExpenseLayer) << "the interface name wins over the panel";
  EXPECT_EQ(linear_->ExecAction(kActionInterfaceName, Variant::Null()).AsString(), "");
}

TEST_F(LayerTasksTest, WithoutTheEngineTheFlatViewSaysSoAndStaysUsable) {
  // The fixture's own reference has to go before the globals are freed, or the manager would be
  // kept alive by it. TearDown repeats both steps later.
  manager_.Reset();
  FreeGlobalVars();
  // Without this check the rest could pass with the engine still present and would prove nothing.
  ASSERT_FALSE(CreateObjectAs<ILayersManager>("TLayersManager")) << "no engine in the process";
  project_->params->values["$Layer"] = std::to_string(kExpenseLayer);
  linear_ = MakeCom<RozAzedevOvarer>();
  linear_->InitializeItf(static_cast<IRegistry*>(project_.Get()));
  // Initialization reports the missing engine as a message and doesn't throw, while DoPrimary
  // throws. In both cases the form keeps its window.
  EXPECT_THAT(project_->messages,
              ElementsAre("RozAzedevOvarer.axTemplateDBInitializeItf: Не могу получить интерфейс ILayersMan"));
  EXPECT_THAT(ErrorOf([&] { linear_->DoPrimary(); }), HasSubstr("Не удалось открыть слой"));
  EXPECT_EQ(linear_->Layer(), nullptr);
  EXPECT_NE(linear_->WindowHandle(), 0);
  linear_->miRefreshMeta().trigger();
  EXPECT_EQ(project_->messages.back(), "модуль RozAzedevOvarer: не могу получить интерфейс ILayerMan");
}

TEST_F(LayerTasksTest, TheLayerGridsMenuFixesAndUnfixesTheSelectedColumn) {
  TaxLayerTasks& form = OpenTask(1);
  ASSERT_NE(form.TaskLayer(), nullptr) << form.LastLayerError();
  TCoolGrid& grid = *form.LayerView()->cgLayerView;
  TCoolGridColumn* amount = grid.ColumnByFieldName("Сумма");
  ASSERT_NE(amount, nullptr);
  ASSERT_TRUE(amount->popupMenu) << "the column offers the form's items";
  // Finds a menu item by its caption, or gives nullptr. The assertion below makes sure of both
  // items beforehand, since the clicking code uses the result unchecked.
  auto item = [&](const char* text) -> QAction* {
    for (QAction* action : amount->popupMenu->actions())
      if (action->text() == QString::fromUtf8(text)) return action;
    return nullptr;
  };
  ASSERT_TRUE(item("Блокировать колонку") && item("Разблокировать колонку"));

  // The user right-clicks a cell of the column and clicks the item in the menu that pops up.
  QTableView& view = *grid.View();
  // A column's place in the view is found by asking the grid for each section. It stays -1 when
  // the column isn't shown, and the assertion then stops the test before any coordinates are
  // computed.
  int section = -1;
  for (int i = 0; i < view.model()->columnCount() && section < 0; ++i)
    if (grid.ColumnAtSection(i) == amount) section = i;
  ASSERT_GE(section, 0);
  // Five pixels in from the corner, to be inside the cell and off its border. Row 0 exists because
  // the fixture has one data row for task 1; without a row there would be no position to click.
  const QPoint cell(view.columnViewportPosition(section) + 5, view.rowViewportPosition(0) + 5);
  // Goes the user's way, from the context menu event to a click on the item, and doesn't trigger
  // the action directly. The check of the popup also guards the click, since a failed assertion
  // leaves this lambda before a missing menu is used; it doesn't end the test itself.
  auto choose = [&](const char* text) {
    QContextMenuEvent request(QContextMenuEvent::Mouse, cell, view.viewport()->mapToGlobal(cell));
    QApplication::sendEvent(view.viewport(), &request);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_EQ(menu, amount->popupMenu.data());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item(text)).center());
    EXPECT_FALSE(menu->isVisible());
  };
  grid.SetSelectedColumn(amount);
  choose("Блокировать колонку");
  EXPECT_TRUE(amount->GetFixed());
  choose("Разблокировать колонку");
  EXPECT_FALSE(amount->GetFixed());

  // Leaving the task and coming back opens its layer anew. The column is therefore looked up by
  // name again and not through the pointer taken earlier.
  OpenTask(2);
  OpenTask(1);
  EXPECT_TRUE(grid.ColumnByFieldName("Сумма")->popupMenu) << "the columns of the layer opened again offer them too";
}

TEST_F(LayerTasksTest, TheVersionColumnPicksFromTheVersionsOfTheTasksLayer) {
  // Has to run before the form is opened: it adds the layer that describes versions and turns
  // versions on for the expense layer. The cache is refreshed for the same reason.
  RunSqlScript(db_.Connection(), kVersionsFixture);
  manager_->RefreshCache();
  TaxLayerTasks& form = OpenTask(1);
  ASSERT_NE(form.VersionLayer(), nullptr);
  TCoolGridColumn* version = form.cgCaptions().ColumnByFieldName("LayerVersion");
  ASSERT_NE(version, nullptr);
  auto texts = [&] {
    std::vector<std::string> shown;
    for (const TPickItem& item : version->description.pickList) shown.push_back(item.text);
    return shown;
  };
  // The rows are stored the other way round, number 2 under ID 1 and number 1 under ID 2, so this
  // order can't come from the IDs. The version of the other layer must not appear.
  EXPECT_THAT(texts(), ElementsAre("1 - Проект", "2 - Утверждено")) << "the task layer's versions, by number";
  EXPECT_TRUE(version->description.readOnly) << "typed numbers are not taken";

  TField& field = form.ssCaption().FieldByName("LayerVersion");
  // The argument is a position in the list, counted from 0: item 1 is "2 - Утверждено", and its
  // number 2 goes into the field. Picking puts the row into edit mode by itself, and the cell then
  // shows the number without the name.
  version->description.pick(field, 1);
  EXPECT_EQ(form.ssCaption().State(), DataSetState::Edit);
  EXPECT_EQ(field.AsInteger(), 2);
  EXPECT_EQ(version->description.displayText(field), "2");
  // Takes the pick back, so that no open edit goes along when the form moves to task 3.
  form.ssCaption().Cancel();

  OpenTask(3);
  EXPECT_THAT(texts(), ElementsAre()) << "a task whose layer is gone has no versions to pick";
  // The field reference is still good: it belongs to the same data set and now reads the row of
  // task 3.
  EXPECT_EQ(version->description.displayText(field), "") << "nor shows one";
}

namespace {

// What the bridge answers for `name`: its result code and the adapter.
std::pair<HRESULT, ComPtr<IDispatch>> Lookup(IScriptFormBridge& bridge, const std::string& name) {
  ComPtr<IDispatch> adapter;
  const HRESULT code = bridge.GetComponentByName(name, adapter);
  return {code, adapter};
}

// Asks for the name through IDispatch, as a script would. No adapter gives an empty text, so a
// failed lookup shows up as a differing name and not as a crash.
std::string ControlName(const ComPtr<IDispatch>& adapter) {
  std::vector<Variant> none;
  return adapter ? adapter->Invoke("Name", DispatchKind::PropertyGet, none).AsString() : std::string();
}

}  // namespace

TEST_F(LayerTasksTest, TheScriptBridgeGivesTheFormsPartsTheTaskLayersDataAndItsGrid) {
  TaxLayerTasks& form = OpenTask(3);
  ComPtr<IScriptFormBridge> bridge = QueryAs<IScriptForm>(static_cast<IAxForm*>(&form))->GetABLForm();
  ASSERT_TRUE(bridge);
  EXPECT_EQ(bridge.Get(), form.GetABLForm().Get()) << "made once";

  struct Case {
    const char* name;
    const char* control;  // the control the adapter stands for; "" a data set or nothing
  };
  // Names are found in any letter case, and LayerGrid is a second name for the layer view's grid.
  // The grid is found even though task 3 has no layer, as it belongs to the form and not to the
  // layer.
  for (const Case& c : {Case{"cgCaptions", "cgCaptions"}, Case{"BTNCONTROL", "btnControl"},
                        Case{"LayerGrid", "cgLayerView"}, Case{"tbSaveSettings", "tbSaveSettings"}}) {
    auto [code, adapter] = Lookup(*bridge, c.name);
    EXPECT_EQ(code, S_OK) << c.name;
    EXPECT_EQ(ControlName(adapter), c.control) << c.name;
  }
  auto [captionCode, caption] = Lookup(*bridge, "ssCaption");
  // Compares addresses: the script works on the form's own data set and not on a copy.
  EXPECT_EQ(DataSetOfAdapter(caption.Get()), &form.ssCaption());
  auto [unknownCode, unknown] = Lookup(*bridge, "Нечто");
  // An unknown name isn't an error: the code is S_OK and the adapter is empty. A part that is
  // known but not there at the moment, such as the data of a missing layer, is answered in the
  // same way.
  EXPECT_EQ(unknownCode, S_OK);
  EXPECT_FALSE(unknown) << "no part of that name";
  auto [noLayerCode, noLayer] = Lookup(*bridge, "LayerData");
  EXPECT_EQ(noLayerCode, S_OK);
  EXPECT_FALSE(noLayer) << "the task's layer is gone";

  OpenTask(1);
  ASSERT_NE(form.TaskLayer(), nullptr) << form.LastLayerError();
  auto [dataCode, data] = Lookup(*bridge, "layerdata");
  EXPECT_EQ(dataCode, S_OK);
  EXPECT_EQ(DataSetOfAdapter(data.Get()), form.TaskLayer()->GetData());

  // A script keeps the bridge past the form: a lookup answers a failure code, not an exception.
  tasksForm_.Reset();
  // Empties the error record first, so that the description read at the end must come from this
  // lookup.
  ClearErrorInfo();
  auto [goneCode, gone] = Lookup(*bridge, "cgCaptions");
  EXPECT_TRUE(Failed(goneCode));
  EXPECT_FALSE(gone);
  EXPECT_EQ(TakeErrorInfo().description, "Форма уже закрыта");
}

TEST_F(LayerTasksTest, TheSettingsCommandsKeepTheListsAndTheTaskLayersGridsPerUser) {
  // Goes through tasksForm_ on every call, so it reads the form that is open at that moment, also
  // after the form has been closed and made again.
  const auto listWidth = [this] { return tasksForm_->cgCaptions().ColumnByFieldName("LayerAlias")->description.width; };
  const auto layerWidth = [this] {
    return tasksForm_->LayerView()->cgLayerView->ColumnByFieldName("Сумма")->description.width;
  };
  // The engine's messages (the layer view's confirmations among them) go to the test project too.
  manager_.Reset();
  FreeGlobalVars();
  // The engine takes its dialog service from the host it is created over, so the manager and the
  // globals are dropped first and built again over a host that passes messages to project_.
  host_ = mv::testing::TestHostProject(db_, "tester", ComPtr<IDialogService>(static_cast<IDialogService*>(project_.Get())));
  manager_ = GetLayersManager(static_cast<IRegistry*>(host_.Get()));
  manager_->RefreshCache();
  ComPtr<IRegistryNode> hostRoot = static_cast<IRegistry*>(host_.Get())->Root();
  // The dot in the layer's alias becomes a level of the registry path, so Бюджет.Расходы turns
  // into two nested nodes. This node is in the engine host's registry, while the list's settings
  // go to the project's.
  const std::string layerNode = "Бюджет\\Пользователи\\" + OperatingSystemLoginNode() + "\\Слои\\Бюджет\\Расходы";

  TaxLayerTasks& form = OpenTask(1);
  ASSERT_NE(form.TaskLayer(), nullptr) << form.LastLayerError();
  // Noted before any change, to be compared after the settings are deleted. The two widths set
  // next differ from each other, so settings swapped between the grids would be noticed.
  const int defaultList = listWidth(), defaultLayer = layerWidth();
  form.cgCaptions().ColumnByFieldName("LayerAlias")->description.width = 177;
  form.LayerView()->cgLayerView->ColumnByFieldName("Сумма")->description.width = 133;
  project_->messages.clear();
  form.tbSaveSettings().Click();
  EXPECT_THAT(project_->messages, ElementsAre("Настройки сохранены")) << "the layer view's settings go silently";
  const std::string listNode = form.GetRemouteRegBasePath() + "\\" + OperatingSystemLoginNode();
  EXPECT_TRUE(project_->root->FindNode(listNode + "\\cgCaptions_State"));
  EXPECT_TRUE(hostRoot->FindNode(layerNode + "\\cgLayerView_State"));

  // Ends the form that the reference above points to; from here on the test goes through
  // tasksForm_. With the pointer empty, OpenTask makes a new form, which has to read the stored
  // widths.
  tasksForm_.Reset();
  OpenTask(1);
  EXPECT_EQ(listWidth(), 177);
  EXPECT_EQ(layerWidth(), 133);

  project_->messages.clear();
  tasksForm_->tbDeleteSettings().Click();
  EXPECT_THAT(project_->messages, ElementsAre("Настройки удалены"));
  // One click must clear both registries, the list's state in the project's and the layer grid's
  // in the engine host's.
  EXPECT_FALSE(project_->root->FindNode(listNode + "\\cgCaptions_State"));
  EXPECT_FALSE(hostRoot->FindNode(layerNode + "\\cgLayerView_State"));
  tasksForm_.Reset();
  OpenTask(1);
  EXPECT_EQ(listWidth(), defaultList);
  EXPECT_EQ(layerWidth(), defaultLayer);
}

TEST_F(LayerTasksTest, StoredSettingsDoNotShowTheRejectColumnsToAUserWithoutTheRejectRight) {
  // A column that doesn't exist counts as not shown, so the test holds whether the form hides the
  // reject columns or leaves them out.
  const auto shown = [this](const char* field) {
    TCoolGridColumn* column = tasksForm_->cgCaptions().ColumnByFieldName(field);
    return column && column->Visible();
  };
  project_->access = {"Отклонение документов"};
  OpenTasks();
  // These columns aren't among those of the grid in kTasksXml, so the form adds them for a user
  // with the reject right. The save below then stores them as visible.
  ASSERT_TRUE(shown("RejectCls"));
  ASSERT_TRUE(shown("RejectCause"));
  tasksForm_->tbSaveSettings().Click();

  tasksForm_.Reset();
  OpenTasks();
  EXPECT_TRUE(shown("RejectCls")) << "the stored state is applied for a user with the right";

  tasksForm_.Reset();
  // The stored state is still in the registry and says that both columns are visible. The right
  // has to win over it, or a user who lost the right would go on seeing them.
  project_->access.clear();
  OpenTasks();
  EXPECT_FALSE(shown("RejectCls"));
  EXPECT_FALSE(shown("RejectCause"));
}
