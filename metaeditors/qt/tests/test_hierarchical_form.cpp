// The hierarchical document form on a throw-away database, its interface (a caption with three
// details) declared in a settings registry kept in memory, and the host's services played by the
// test project: the structure and the views, statement names resolved and bound, default values,
// the editing rules under locks, administrator mode and document states, the totals text, the
// signature test, and a broken registry.

#include <gmock/gmock.h>

#include <QColor>
#include <QTabBar>
#include <functional>
#include <map>
#include <optional>

#include "metaeditors/documents/tests/uDocFormsFixtures.h"
#include "metaeditors/documents/uDataPacket.h"
#include "metaeditors/documents/uDocumentLinkedFieldKinds.h"
#include "metaeditors/documents/uHierarchicalHostItf.h"
#include "metaeditors/documents/uHostInterfaces.h"
#include "metaeditors/documents/uRemoteRegistry.h"
#include "metaeditors/qt/uAxHierarchical.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::documents;
using namespace mv::documents::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// SetUp puts the structure and four views into the project's memory registry and registers a query
// manager on the test database, but leaves opening to the test, so a view can be replaced first.
// Once opened, the form calls back into TTestProject for rights, states, dialogs, classifier
// records and script events; the project answers from plain fields that a test may change between
// two calls, and logs or counts much of what it was asked. What the tests steer most is the
// caption's current row, since details, locks and statement values follow it.
constexpr const char* kFixture = R"(
set generator G_Shared to 1000;
create table DOCS (ID integer not null primary key, CODE varchar(60), SUMMA double precision, CLOSED integer,
  INNERNUMBER varchar(20), DOCSTATEREF integer);
create table LINES (ID integer not null primary key, CAPTIONREF integer, NAME varchar(60), SUMMA double precision);
create table LINES2 (ID integer not null primary key, CAPTIONREF integer, SUMMA double precision);
insert into DOCS values (1, 'A-1', 10, 0, '', 3);
insert into DOCS values (2, 'x''; drop table LINES; --', 5, 1, 'N2', null);
insert into LINES values (11, 1, 'Первая', 3);
insert into LINES values (12, 1, 'Вторая', 4);
insert into LINES values (21, 2, 'x''; drop table LINES; --', 1);
insert into LINES2 values (31, 1, 7);
insert into DocumentTypes (ID, Name, NeedEDS) values (5, 'Подписываемые', 1);
insert into DocumentTypes (ID, Name, NeedEDS) values (6, 'Простые', 0);
)";

// Rows come back only if @pBudget resolves to 1. Where Closed is 1, the lock covers the fields
// other than Summa and the details as well, so document 1 (Closed 0) is open and document 2
// (Closed 1) is locked. Hidden is declared but not selected, so the database supplies no value for
// it.
const char* kCaptionXml = R"(<View>
  <DataSet>
    <Field Name="ID" Type="Integer"/><Field Name="Code" Size="60" DisplayLabel="Код"/>
    <Field Name="Summa" Type="Float" DisplayLabel="Сумма"/><Field Name="Closed" Type="Integer"/>
    <Field Name="InnerNumber" Size="20"/><Field Name="Hidden" Size="20"/>
  </DataSet>
  <Grid><Column FieldName="Code"/><Column FieldName="Summa"/><Column FieldName="Closed"/>
    <Column FieldName="Hidden" Hidden="True"/></Grid>
  <CalcTotalFieldNames>Summa</CalcTotalFieldNames>
  <SQLScript>
    <Modify>[ModifyData] {update DOCS set CODE = @Code, SUMMA = @Summa where ID = @ID}</Modify>
    <SelectRoot>[PumpData] {select ID, CODE, SUMMA, CLOSED, INNERNUMBER, DOCSTATEREF from DOCS where 1 = @pBudget order by ID}</SelectRoot>
  </SQLScript>
  <Locks><Lock CauseField="Closed" CauseValue="1" LockDetails="True"><ExceptField>Summa</ExceptField></Lock></Locks>
</View>)";

// Shows the two moments a default is applied: Name has Type Init and is filled when a row is
// appended, Summa has no Type and waits for the post. Locks is empty, so the locking of these rows
// comes from the caption's LockDetails. The sole write statement is an insert, so tests save only
// added rows here.
const char* kLinesXml = R"(<View>
  <DataSet>
    <Field Name="ID" Type="Integer"/><Field Name="CaptionRef" Type="Integer"/>
    <Field Name="Name" Size="60" DisplayLabel="Наименование"/><Field Name="Summa" Type="Float"/>
  </DataSet>
  <Grid><Column FieldName="Name"/><Column FieldName="Summa"/></Grid>
  <SQLScript>
    <Modify>[InsertData] {insert into LINES (ID, CAPTIONREF, NAME, SUMMA) values (@ID, @CaptionRef, @Name, @Summa)}</Modify>
    <SelectDetail>[PumpData] {select ID, CAPTIONREF, NAME, SUMMA from LINES where CAPTIONREF = @_MasterField0 order by ID}</SelectDetail>
  </SQLScript>
  <Locks/>
  <DefaultValues>
    <DefaulValue FieldName="Name" Value="Code" Source="Caption" Type="Init"/>
    <DefaulValue FieldName="Summa" Value="1.5"/>
  </DefaultValues>
</View>)";

// The field is spelt SUMMA in capitals and has no DisplayLabel, so the totals text shows it by
// that name, apart from the caption's Сумма.
const char* kLines2Xml = R"(<View>
  <DataSet><Field Name="ID" Type="Integer"/><Field Name="CaptionRef" Type="Integer"/><Field Name="SUMMA" Type="Float"/></DataSet>
  <Grid><Column FieldName="SUMMA"/></Grid>
  <SQLScript><SelectDetail>[PumpData] {select ID, CAPTIONREF, SUMMA from LINES2 where CAPTIONREF = @_MasterField0}</SelectDetail></SQLScript>
</View>)";

// The caption's code as a value: a code holding "'; drop" finds the lines named so.
const char* kByCodeXml = R"(<View>
  <DataSet><Field Name="ID" Type="Integer"/><Field Name="Name" Size="60"/></DataSet>
  <Grid><Column FieldName="Name"/></Grid>
  <SQLScript><SelectDetail>[PumpData] {select ID, NAME from LINES where NAME = @_Code}</SelectDetail></SQLScript>
</View>)";

// A caption with classifier fields: a name filled beside its code by a linked field, a function
// code with its name and branch looked up in the classifier (drawn in blue where they differ),
// and a check-box column that the lock of a closed document locks.
const char* kCellsCaptionXml = R"(<View>
  <DataSet>
    <Field Name="ID" Type="Integer"/><Field Name="Code" Size="60" DisplayLabel="Код"/>
    <Field Name="Kfsr" ClsName="KFSR"/><Field Name="KfsrName" Size="100"/><Field Name="Branch" ClsName="KFSR" EditMask="99.99"/>
    <Field Name="Okdp" ClsName="okdp"/><Field Name="OkdpName" Size="100"/>
    <Field Name="Closed" Type="Integer" DisplayLabel="Закрыт"/><Field Name="Note" Size="20"/>
  </DataSet>
  <Grid><Column FieldName="Code"/><Column FieldName="Kfsr"/><Column FieldName="KfsrName"/><Column FieldName="Branch"/>
    <Column FieldName="Okdp"/><Column FieldName="Closed" CheckBox="True"/><Column FieldName="Note" CheckBox="True"/></Grid>
  <SQLScript>
    <SelectRoot>[PumpData] {select ID, CODE, CLOSED, 102 as KFSR, 'Старое имя' as KFSRNAME, 105 as BRANCH, 45 as OKDP,
      'Поставка бумаги' as OKDPNAME, 'Иванов' as CREATERUSER from DOCS order by ID}</SelectRoot>
  </SQLScript>
  <LinkedFields>
    <LinkedField Type="SimpleCopy" ParentName="Code">
      <Link Kind="okdpSourceCode" Name="Okdp"/><Link Kind="OkdpName" Name="OkdpName"/>
    </LinkedField>
    <LinkedField Type="Cls" ParentName="Kfsr" ClsName="KFSR">
      <Link Kind="Name" Name="KfsrName" Options="loShowDifference"/><Link Kind="Section" Name="Branch" Options="loShowDifference"/>
    </LinkedField>
  </LinkedFields>
  <Locks><Lock CauseField="Closed" CauseValue="1"/></Locks>
</View>)";

std::string WithSelect(const std::string& select) {
  return "<View><DataSet><Field Name=\"ID\" Type=\"Integer\"/></DataSet><Grid/><SQLScript><SelectDetail>" + select +
         "</SelectDetail></SQLScript></View>";
}

// Plays the host services the form asks for. The public fields are read afresh on each call, so a
// test can change an answer while the form is open.
class TTestProject : public ComImplements<TBaseObject, IRegistry, IHandBookCollection, IFormScriptEvents,
                                          IFormAccessRights, IStateDocControl, ILockedDates, IClsHint, IClsSelect,
                                          IClsRecords> {
 public:
  // What the classifier service tells of a code ("" nothing).
  std::string clsHint;
  // The classifier service's records: code, name and section (the first code of its branch).
  std::map<int64_t, std::pair<std::string, int64_t>> clsRecords = {
      {102, {"Общегосударственные вопросы", 100}}, {203, {"Оборона", 200}}};
  // The classifiers its dialog was shown for, and what the next dialog chooses (none: cancelled).
  std::vector<int32_t> dialogs;
  std::optional<int64_t> choice;
  // How often a classifier record was looked up; what happens while a dialog is shown.
  int recordLookups = 0;
  std::function<void()> whileDialogShown;
  ComPtr<TMemoryNode> root = MakeCom<TMemoryNode>("", "");
  std::vector<std::string> events;
  bool administrator = false;
  int32_t stateMode = 0;
  int32_t beginState = -1;
  int32_t stateKind = 0;
  bool stateAllowsEdit = true;
  bool raiseInEvents = false;

  ComPtr<IRegistryNode> Root() override { return root; }
  ComPtr<IHandBook> GetHandBook(const std::string&) override { return {}; }
  ComPtr<IOrganizationsService> Organizations() override { return {}; }
  Variant GetSetting(int32_t) override { return Variant::Null(); }
  bool SelectOrganizationAndAccount(const std::string&, int64_t&, int64_t&) override { return false; }
  void SelectClsCodes(const std::string&, int32_t, const std::string&, std::string&, const std::string&, bool&) override {}
  // Stores the event and its arguments as one line parted by spaces, for example
  // "НаИнициализациюПредставления -1 Вид0 1". The line is stored before the throw, so a failing
  // event is in the log too.
  Variant FireEvent(const std::string& event, Variant& args) override {
    std::string line = event;
    for (const Variant& arg : args.Array().Items()) line += " " + arg.AsString();
    events.push_back(line);
    if (raiseInEvents) throw EBaseException("script", "сбой сценария", "FireEvent");
    return Variant();
  }
  bool HasAccessRight(const std::string& name, bool defaultValue) override {
    // Only the administrator right is steered by a test; for other names the caller's own default
    // comes back.
    return name == "Права администратора" ? administrator : defaultValue;
  }
  int32_t StateWorkMode() override { return stateMode; }
  int32_t BeginState(int32_t) override { return beginState; }
  int32_t StateKind(int32_t) override { return stateKind; }
  bool CanModifyField(const std::string&, int32_t, int32_t) override { return stateAllowsEdit; }
  bool IsLockedDate(int32_t) override { return false; }
  // Notes the classifier, then runs whileDialogShown, as a grid can repaint behind an open dialog.
  // Returns 1 with a choice and 0 without; the chosen code itself is handed out by LastValue, Null
  // when cancelled.
  int32_t ShowDialog(int32_t classifier, int32_t, const std::string&) override {
    dialogs.push_back(classifier);
    if (whileDialogShown) whileDialogShown();
    return choice ? 1 : 0;
  }
  Variant LastValue() override { return choice ? Variant(*choice) : Variant::Null(); }
  // Counts the call before looking, so a miss counts too. An unknown code gives a null pointer, a
  // known one a new one-row set owned by the caller: 102 gives its name and Section 100.
  std::unique_ptr<TStaticSet> Record(int32_t, const std::string&, int64_t key, int32_t) override {
    ++recordLookups;
    const auto found = clsRecords.find(key);
    if (found == clsRecords.end()) return nullptr;
    auto record = std::make_unique<TStaticSet>();
    record->AddField("ID", FieldType::LargeInt);
    record->AddField("Name", FieldType::String, 100);
    record->AddField("Section", FieldType::LargeInt);
    record->Open();
    record->Append();
    record->FieldByName("ID").SetAsInteger(key);
    record->FieldByName("Name").SetAsString(found->second.first);
    record->FieldByName("Section").SetAsInteger(found->second.second);
    record->Post();
    return record;
  }
  // The reply carries the code and the kind it was asked with, so a test can check both: code 102
  // of kind 2 ends in "102/2".
  std::string CodeHint(int64_t code, int32_t kind) override {
    return clsHint.empty() ? std::string() : clsHint + " " + std::to_string(code) + "/" + std::to_string(kind);
  }

  void SetText(const std::string& name, const std::string& text) {
    ComPtr<IRegistryNode> node = root->CreateNode(std::string(kInterfacesKey) + "\\" + name);
    node->SetValueType(8);
    node->SetValue(Variant(text));
  }
};

class HierarchicalForm : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDocumentLinkedFieldClasses();
    // The temporary pointer ends with this statement; from then on the factory keeps the query
    // manager alive until TearDown unregisters it.
    ObjectFactory()->RegisterObject(kFormsQueryManager,
                                    ComPtr<IUnknown>(static_cast<IQueryManager*>(MakeCom<TQueryManager>(db_.Settings()).Get())));
    TStaticSet structure;
    // Rows 1 to 3 become detail pages 0 to 2, so Вид1 is the view of page 0 and Вид3 that of page
    // 2. The tests count pages, the registry counts views, one apart.
    MakeStructure(structure, {{0, "Документ", 3, 0, -1}, {1, "Строки", 0, 1, 0}, {2, "Суммы", 0, 2, 0}, {3, "По коду", 0, 3, 0}});
    WriteRegistryStream(*project_->root, kInterfacesKey, kStructureValueName, WriteDataPacket(structure));
    project_->SetText("Вид0", kCaptionXml);
    project_->SetText("Вид1", kLinesXml);
    project_->SetText("Вид2", kLines2Xml);
    project_->SetText("Вид3", kByCodeXml);
  }
  // The form is released first, while its query manager is still registered. The database goes
  // last of the members, being declared first.
  void TearDown() override {
    form_.Reset();
    ObjectFactory()->UnregisterObject(kFormsQueryManager);
  }

  // A second call replaces form_, so references taken from the earlier form must not be used after
  // it. The pointer is stored before InitializeItf, so a form that failed to open is still held,
  // and is let go by the next Open or by TearDown.
  TaxHierarchical& Open() {
    form_ = MakeCom<TaxHierarchical>();
    form_->InitializeItf(static_cast<IRegistry*>(project_.Get()));
    return *form_;
  }
  std::string OpenError() {
    try {
      Open();
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  int64_t Count(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsInt64(); }
  // Leaves the set past its last row. Called on the caption it therefore moves the document too,
  // so a test goes back with First() before it looks at a detail.
  static std::vector<std::string> Names(TStaticSet& set, const std::string& field) {
    std::vector<std::string> names;
    for (set.First(); !set.Eof(); set.Next()) names.push_back(set.FieldByName(field).AsString());
    return names;
  }

  TestDatabase db_{kFixture};
  ComPtr<TTestProject> project_ = MakeCom<TTestProject>();
  ComPtr<TaxHierarchical> form_;
};

}  // namespace

TEST_F(HierarchicalForm, ThreeDetailsGetCaptionedTabsAndTheRestAreHidden) {
  TaxHierarchical& form = Open();
  QTabBar& tabs = *form.pcDetail().Tabs();
  EXPECT_EQ(tabs.tabText(0), "Строки");
  EXPECT_EQ(tabs.tabText(1), "Суммы");
  EXPECT_EQ(tabs.tabText(2), "По коду");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(form.DetailTabVisible(i), i < 3) << i;
  EXPECT_EQ(form.FirstDetailPage(), 0);
  EXPECT_EQ(form.DetailView(5).DataSet().FieldCount(), 0) << "a hidden page's view stays empty";
  EXPECT_TRUE(form.Loaded());

  EXPECT_THAT(Names(form.ssCaption(), "Code"), ElementsAre("A-1", "x'; drop table LINES; --"));
  form.ssCaption().First();
  EXPECT_THAT(Names(form.ssDetail(0), "Name"), ElementsAre("Первая", "Вторая"));
  // The caption's system and budget-control fields and the audit columns of every view.
  for (const char* name : {"DocStateRef", "RejectCls", "CreaterUser", "ControlMessage", "AUTO_AUTORIZATION"})
    EXPECT_NE(form.ssCaption().FindField(name), nullptr) << name;
  EXPECT_NE(form.cgDetail(0).ColumnByFieldName("UpdateDate"), nullptr);
  EXPECT_NE(form.cgCaptions().ColumnByFieldName("Code"), nullptr);

  // The -1 stands for the caption, as in ResolveSQLParameter, since detail pages count from 0.
  EXPECT_THAT(project_->events, ::testing::Contains("НаИнициализациюПредставления -1 Вид0 1"));
  EXPECT_THAT(project_->events, ::testing::Contains("НаОперациюСТаблицей 2 -1 1"));
}

TEST_F(HierarchicalForm, ScriptFailuresWhileViewsInitialiseAreIgnored) {
  project_->raiseInEvents = true;
  EXPECT_EQ(OpenError(), "сбой сценария") << "only the initialisation event is swallowed";
  EXPECT_THAT(project_->events.front(), HasSubstr("НаИнициализациюПредставления"));
}

TEST_F(HierarchicalForm, StatementNamesResolveFromTheCaptionRow) {
  TaxHierarchical& form = Open();
  form.ssCaption().First();
  // The two lists pair up by position: _MasterField0 reads the caption row's ID and _MasterField1
  // its Code, here 1 and A-1.
  form.DetailView(0).SetLinkFields("ID,_Caption.Code", "CaptionRef,Name");
  struct Case {
    std::string name;
    int detail;
    bool audit;
    bool handled;
    std::string value;
  };
  // With audit on, _Code and _MasterField1 give 1 and no longer A-1. _InnerNumber counts as
  // handled though it is empty in document 1, so the result, not the value, tells an empty field
  // from an unknown name. _Missing asked for the caption (-1) is merely reported as not handled,
  // while for a detail it throws, as the last loop shows.
  const std::vector<Case> cases = {
      {"_MasterField1", 0, false, true, "A-1"},  {"_Code", 0, false, true, "A-1"},
      {"_MasterField1", 0, true, true, "1"},     {"_Code", 0, true, true, "1"},
      {"_InnerNumber", 0, false, true, ""},      {"pBudget", -1, false, true, "1"},
      {"_MasterField7", 0, false, true, "0"},    {"_MasterField0", 0, false, true, "1"},
      {"_Missing", -1, false, false, ""},        {"pURM", 0, false, false, ""},
      {"IsAudit", 0, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.detail));
    form.SetIsAudit(c.audit);
    std::string value;
    // _MasterField7 is only a label in the table: the name asked for is _MasterField0, with the
    // master list set to Nothing, a field the caption lacks, and the form answers 0. The links are
    // put back after the check because the next case expects the ID again.
    const std::string name = c.name == "_MasterField7" ? "_MasterField0" : c.name;
    if (c.name == "_MasterField7") form.DetailView(0).SetLinkFields("Nothing", "CaptionRef");
    EXPECT_EQ(form.ResolveSQLParameter(name, value, c.detail), c.handled);
    EXPECT_EQ(value, c.value);
    if (c.name == "_MasterField7") form.DetailView(0).SetLinkFields("ID,_Caption.Code", "CaptionRef,Name");
  }
  form.SetIsAudit(false);
  // The same _InnerNumber that page 0 resolved above is refused for page 3, which is none of the
  // three declared pages.
  for (const auto& [name, detail] : std::vector<std::pair<std::string, int>>{{"_InnerNumber", 3}, {"_Missing", 1}}) {
    std::string value;
    try {
      form.ResolveSQLParameter(name, value, detail);
      ADD_FAILURE() << name;
    } catch (const EBaseException& e) {
      EXPECT_EQ(std::string(e.what()),
                "В SQL-запросе для детализации " + std::to_string(detail) + " остался необработанный параметр \"" + name + "\"");
    }
  }
}

TEST_F(HierarchicalForm, AnUnresolvedNameStopsTheLoadBeforeAnyStatementRuns) {
  // Were the statement run, the database would refuse the table it does not know.
  project_->SetText("Вид2", WithSelect("[PumpData] {select ID from NO_SUCH_TABLE where ID = @_Missing}"));
  // Вид1 belongs to page 0, which is read during opening, so its error comes out of Open. With
  // Вид1 put back the form opens although Вид2 is still broken, because page 1 is read only when
  // asked for.
  project_->SetText("Вид1", WithSelect("[PumpData] {select ID from NO_SUCH_TABLE where ID = @_Missing}"));
  EXPECT_EQ(OpenError(), "В SQL-запросе для детализации 0 остался необработанный параметр \"_Missing\"")
      << "the first page is read as the form opens";
  project_->SetText("Вид1", kLinesXml);
  TaxHierarchical& form = Open();
  try {
    form.EnsureDetailLoaded(1);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "В SQL-запросе для детализации 1 остался необработанный параметр \"_Missing\"");
  }
  EXPECT_FALSE(form.ssDetail(1).Active());
}

TEST_F(HierarchicalForm, OutsideValuesAreBoundNeverPasted) {
  TaxHierarchical& form = Open();
  form.ssCaption().Last();
  EXPECT_FALSE(form.ssDetail(2).Active()) << "a page not shown is not read";
  form.pcDetail().Tabs()->setCurrentIndex(2);
  EXPECT_THAT(Names(form.ssDetail(2), "Name"), ElementsAre("x'; drop table LINES; --"));
  form.ssCaption().First();
  EXPECT_TRUE(Names(form.ssDetail(2), "Name").empty());
  // A value of the description written into a row and saved.
  project_->SetText("Вид1", std::string(kLinesXml).replace(std::string(kLinesXml).find("Value=\"1.5\""), 11,
                                                          "Value=\"1.5\"/><DefaulValue FieldName=\"Name\" Value=\"'; drop table DOCS; --\""));
  TaxHierarchical& again = Open();
  again.ssCaption().First();
  again.ssDetail(0).Append();
  // Append has filled Name with A-1 through its Init default. Emptied, it leaves room for the
  // second default for Name, added to the view above; that one has no Type, so it is applied on
  // the post and puts in the text with the quote.
  again.ssDetail(0).FieldByName("Name").Clear();
  again.ssDetail(0).Post();
  again.ApplyAll();
  EXPECT_EQ(Count("select count(*) from LINES where NAME = '''; drop table DOCS; --'"), 1);
  EXPECT_EQ(Count("select count(*) from DOCS"), 2);
}

TEST_F(HierarchicalForm, DefaultValuesFillNullFieldsFromConstantsAndTheCaption) {
  TaxHierarchical& form = Open();
  form.ssCaption().First();
  TStaticSet& lines = form.ssDetail(0);
  lines.Append();
  EXPECT_EQ(lines.FieldByName("Name").AsString(), "A-1") << "Init default from the caption";
  EXPECT_EQ(lines.FieldByName("CaptionRef").AsInteger(), 1) << "the master field copied";
  EXPECT_TRUE(lines.FieldByName("Summa").IsNull()) << "a Post default waits for the post";
  lines.Post();
  EXPECT_DOUBLE_EQ(lines.FieldByName("Summa").AsFloat(), 1.5);
  // Post defaults fill only null fields, so a second post keeps the 9 and does not set it back to
  // 1.5.
  lines.Edit();
  lines.FieldByName("Summa").SetAsFloat(9);
  lines.Post();
  EXPECT_DOUBLE_EQ(lines.FieldByName("Summa").AsFloat(), 9) << "a value already there stays";
  lines.Cancel();

  project_->SetText("Вид1", std::string(kLinesXml).replace(std::string(kLinesXml).find("Source=\"Caption\""), 16,
                                                          "Source=\"Parent\""));
  // The unknown source goes unnoticed while the form opens; it throws only when Append applies the
  // Init defaults.
  TaxHierarchical& broken = Open();
  broken.ssCaption().First();
  try {
    broken.ssDetail(0).Append();
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TaxHierarchical.FillDefaultValues: недопустимый параметр в описании");
  }
}

TEST_F(HierarchicalForm, LocksAndAdministratorModeDecideWhichCellsAreEditable) {
  // Having the right changes nothing by itself: until miAdminMode is triggered the locks still
  // hold.
  project_->administrator = true;
  TaxHierarchical& form = Open();
  TCoolGrid& caption = form.cgCaptions();
  auto column = [&](TCoolGrid& grid, const char* field) -> TCoolGridColumn& { return *grid.ColumnByFieldName(field); };
  form.ssCaption().First();
  EXPECT_TRUE(form.CanModifyColumn(caption, column(caption, "Code")));
  EXPECT_TRUE(form.CanInsertRow(form.ssDetail(0)));
  form.ssCaption().Last();  // closed: its fields locked but Summa, its details locked
  EXPECT_FALSE(form.CanModifyColumn(caption, column(caption, "Code")));
  EXPECT_TRUE(form.CanModifyColumn(caption, column(caption, "Summa")));
  // The lines view has no lock of its own; LockDetails in the caption's lock closes it.
  EXPECT_FALSE(form.CanModifyColumn(form.cgDetail(0), column(form.cgDetail(0), "Name")));
  EXPECT_FALSE(form.CanInsertRow(form.ssDetail(0)));
  EXPECT_FALSE(form.CanDeleteRow(form.ssDetail(0)));
  EXPECT_FALSE(form.CanModifyColumn(caption, column(caption, "Hidden")));

  // Administrator mode lifts the closed document's lock but not the read-only state of a column.
  // The second trigger below switches the mode off, and the lock holds again.
  form.miAdminMode().trigger();
  EXPECT_TRUE(form.AdminMode());
  EXPECT_TRUE(form.CanModifyColumn(caption, column(caption, "Code")));
  EXPECT_FALSE(form.CanModifyColumn(caption, column(caption, "Hidden"))) << "hidden stays read-only";
  EXPECT_FALSE(form.CanModifyColumn(caption, column(caption, "CreateDate"))) << "a read-only column stays so";
  form.miAdminMode().trigger();
  EXPECT_FALSE(form.AdminMode());
  EXPECT_EQ(form.Locks(form.ssCaption(), "Code", kLockEdit), kLockedFlag);
  EXPECT_EQ(form.Locks(form.ssCaption(), "Summa", kLockEdit), 0);
}

TEST_F(HierarchicalForm, DocumentStatesDecideInsertionAndEditingInStateMode3) {
  project_->stateMode = 3;
  project_->beginState = -1;
  TaxHierarchical& form = Open();
  // Document 1 is not closed, so the view's lock plays no part and the answers below come from the
  // states.
  form.ssCaption().First();
  EXPECT_FALSE(form.CanInsertRow(form.ssCaption())) << "no begin state";
  project_->beginState = 4;
  EXPECT_TRUE(form.CanInsertRow(form.ssCaption()));
  project_->stateKind = 2;
  // The begin state governs new documents; for the rows of a detail it is the kind of the
  // document's state that counts: 2 refuses, 4 allows.
  EXPECT_FALSE(form.CanInsertRow(form.ssDetail(0)));
  project_->stateKind = 4;
  EXPECT_TRUE(form.CanInsertRow(form.ssDetail(0)));
  project_->stateMode = 0;
  project_->stateKind = 2;
  EXPECT_TRUE(form.CanInsertRow(form.ssDetail(0))) << "outside mode 3 the state does not count";

  project_->stateMode = 3;
  project_->stateAllowsEdit = false;
  TCoolGrid& caption = form.cgCaptions();
  EXPECT_FALSE(form.CanModifyColumn(caption, *caption.ColumnByFieldName("Code")));
  project_->stateAllowsEdit = true;
  EXPECT_TRUE(form.CanModifyColumn(caption, *caption.ColumnByFieldName("Code")));
}

TEST_F(HierarchicalForm, TotalsOfTheCaptionRowWithItsSecondDetail) {
  TaxHierarchical& form = Open();
  form.ssCaption().First();
  // Document 1 has Summa 10 and a single row of 7 in LINES2, its second detail. The caption's
  // field is shown by its DisplayLabel, the detail's by its field name. The rows of LINES also add
  // up to 3 + 4 = 7, but their field is spelt Summa, so the capitals tell which detail was summed.
  const std::string text = form.CalcTotals(form.cgCaptions(), form.CaptionView().TotalFieldNames(), true);
  EXPECT_EQ(text, "Сумма по выделенным документам:\n\r\n\rСумма = 10.00 p.\r\nSUMMA = 7.00 p.\r\n");
  form.SetDetailMode(true);
  form.pcDetail().Tabs()->setCurrentIndex(1);
  EXPECT_EQ(form.CalcTotals(form.cgDetail(1), {"SUMMA"}, false),
            "Сумма по выделенным документам:\n\r\n\rSUMMA = 7.00 p.\r\n");
  // A row in edit state has values not yet posted, and the totals are refused until the edit is
  // ended.
  form.ssCaption().Edit();
  try {
    form.CalcTotals(form.cgCaptions(), {"Summa"}, true);
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Операция невыполнима в настоящий момент");
  }
  form.ssCaption().Cancel();
}

TEST_F(HierarchicalForm, SignatureTestAndClassifierKinds) {
  TaxHierarchical& form = Open();
  // A yes needs both a text that is not blank and a document type whose NeedEDS is 1. Type 5 has
  // it, type 6 does not, and the fixture adds no type 0 or 77.
  EXPECT_TRUE(form.NeedEDS("EDS", 5));
  EXPECT_FALSE(form.NeedEDS("EDS", 6));
  EXPECT_FALSE(form.NeedEDS("  ", 5));
  EXPECT_FALSE(form.NeedEDS("EDS", 0));
  EXPECT_FALSE(form.NeedEDS("EDS", 77));
  // Letter case does not count: kfsr finds the kind the views ask for as KFSR. A name that is not
  // known gives 255.
  EXPECT_EQ(TaxHierarchical::ClassifierKindByName("kfsr"), 2);
  EXPECT_EQ(TaxHierarchical::ClassifierKindByName("OKPD2"), 67);
  EXPECT_EQ(TaxHierarchical::ClassifierKindByName("Другой"), 255);
}

// The grid's section that shows `field`; -1 when none does.
int SectionOf(TCoolGrid& grid, const std::string& field) {
  // The column pointer is tested before its name is read, as a section may have no column. Field
  // names are compared with their case, so callers write them as the view does.
  for (int section = 0; section < grid.View()->model()->columnCount(); ++section)
    if (TCoolGridColumn* column = grid.ColumnAtSection(section); column && column->FieldName() == field) return section;
  return -1;
}

TEST_F(HierarchicalForm, CheckColumnsOfIntegerFieldsTickOneAndWriteOneOrZero) {
  project_->SetText("Вид0", kCellsCaptionXml);
  TaxHierarchical& form = Open();
  TCoolGrid& grid = form.cgCaptions();
  std::vector<std::string> refusals;
  // A refused change makes setData answer just false; the reason meant for the user comes through
  // this handler.
  grid.OnEditError = [&](TCoolGrid&, const std::string& message) { refusals.push_back(message); };
  QAbstractItemModel& model = *grid.View()->model();
  const QModelIndex open = model.index(0, SectionOf(grid, "Closed"));
  const QModelIndex closed = model.index(1, SectionOf(grid, "Closed"));
  // A field reads the current row, so this reference follows the caption: the refused change
  // leaves it on the closed document, where it reads 1, and the next setData brings it to the open
  // one.
  TField& field = form.ssCaption().FieldByName("Closed");

  EXPECT_EQ(model.data(open, Qt::CheckStateRole), Qt::Unchecked);
  EXPECT_EQ(model.data(closed, Qt::CheckStateRole), Qt::Checked);
  EXPECT_FALSE(model.data(closed, Qt::DisplayRole).isValid()) << "a check cell shows no text";
  EXPECT_FALSE(model.data(model.index(0, SectionOf(grid, "Note")), Qt::CheckStateRole).toInt() == Qt::Checked);

  // The closed document's fields are locked: its box does not move, and the user is told why.
  EXPECT_FALSE(model.setData(closed, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(field.AsInteger(), 1);
  EXPECT_EQ(form.ssCaption().State(), DataSetState::Browse);
  EXPECT_THAT(refusals, ElementsAre("Поле «Закрыт» заблокировано"));

  EXPECT_TRUE(model.setData(open, Qt::Checked, Qt::CheckStateRole));
  EXPECT_EQ(form.ssCaption().State(), DataSetState::Edit);
  EXPECT_EQ(field.AsInteger(), 1);
  // A value that is neither 0 nor 1, written past the grid. The box already shows unticked, yet
  // unticking it still writes 0 and is not skipped as no change.
  field.SetAsInteger(2);
  EXPECT_EQ(model.data(open, Qt::CheckStateRole), Qt::Unchecked) << "only 1 ticks the box";
  EXPECT_TRUE(model.setData(open, Qt::Unchecked, Qt::CheckStateRole));
  EXPECT_EQ(field.AsInteger(), 0);
  form.ssCaption().Cancel();
}

TEST_F(HierarchicalForm, HintsOfExpandedClassifierAndPlainCells) {
  project_->SetText("Вид0", kCellsCaptionXml);
  TaxHierarchical& form = Open();
  TCoolGrid& grid = form.cgCaptions();
  TStaticSet& caption = form.ssCaption();
  caption.First();
  auto hint = [&](const char* field) { return form.StdGridHint(*grid.ColumnByFieldName(field), caption); };

  EXPECT_EQ(hint("Code"), "A-1") << "a plain cell tells its text";
  EXPECT_EQ(hint("Kfsr"), "102") << "no hint from the classifier service: the text";
  project_->clsHint = "Общегосударственные вопросы";
  EXPECT_EQ(hint("Kfsr"), "Общегосударственные вопросы 102/2") << "the service is asked with the code and kind";
  // OkdpName is tied to Okdp by the SimpleCopy linked field, so the name already in the row is
  // used even though clsHint is set.
  EXPECT_EQ(hint("Okdp"), "Поставка бумаги") << "the name its linked field fills, not the service's";

  EXPECT_EQ(caption.FieldByName("AUTO_AUTORIZATION").AsString(), "Иванов") << "computed for the rows read";
  caption.Edit();
  caption.FieldByName("UpdaterUser").SetAsString("Петров");
  EXPECT_EQ(hint("AUTO_AUTORIZATION"), "Иванов, Петров");

  std::string words;
  // Forty words of five letters and a space make 240 characters, and the service adds 102/2. A
  // line of 100 characters takes at most 16 words (16 * 6 - 1 = 95, one more makes 101), so 16, 16
  // and the last 8 with the code give three lines.
  for (int i = 0; i < 40; ++i) words += "слово ";
  project_->clsHint = words;
  const std::string wrapped = hint("Kfsr");
  const std::vector<std::string> lines = SplitText(wrapped, '\n');
  EXPECT_EQ(lines.size(), 3u) << wrapped;
  // Counted in characters, since a Cyrillic letter takes two bytes in UTF-8 and a byte length
  // would pass 100.
  for (const std::string& line : lines) EXPECT_LE(CharacterCount(Trim(line)), 100u) << line;
  caption.FieldByName("Kfsr").Clear();
  EXPECT_EQ(hint("Kfsr"), "") << "an empty code asks nothing";
  caption.Cancel();
  EXPECT_EQ(grid.View()->model()->data(grid.View()->model()->index(0, SectionOf(grid, "Code")), Qt::ToolTipRole).toString(),
            "A-1")
      << "the grid shows the form's hint";
}

TEST_F(HierarchicalForm, HandbookButtonsChooseClassifierCodes) {
  project_->SetText("Вид0", kCellsCaptionXml);
  TaxHierarchical& form = Open();
  TCoolGrid& grid = form.cgCaptions();
  TStaticSet& caption = form.ssCaption();
  caption.First();
  auto column = [&](const char* field) -> TCoolGridColumn& { return *grid.ColumnByFieldName(field); };
  // ClsName on the field is what gives a column its button: these three have it in the view, Code
  // does not.
  for (const char* field : {"Kfsr", "Okdp", "Branch"}) EXPECT_TRUE(HasOrdinal(column(field).description.editStyle, 2)) << field;
  EXPECT_FALSE(HasOrdinal(column("Code").description.editStyle, 2));

  // The classifier's own linked field shows its dialog; its name follows the chosen code.
  project_->choice = 203;
  // Kfsr is the parent of the linked field of type Cls, so the chosen 203 also brings its name
  // from clsRecords into KfsrName.
  EXPECT_TRUE(grid.EditButtonClick(column("Kfsr")));
  EXPECT_EQ(caption.FieldByName("Kfsr").AsInteger(), 203);
  EXPECT_EQ(caption.FieldByName("KfsrName").AsString(), "Оборона");
  // A classifier field without one opens the classifier service's dialog by its kind.
  project_->choice = 77;
  EXPECT_TRUE(grid.EditButtonClick(column("Okdp")));
  EXPECT_EQ(caption.FieldByName("Okdp").AsInteger(), 77);
  // 2 is the kind of KFSR and 55 that of okdp. The linked field around Okdp is a SimpleCopy under
  // Code and shows no dialog, so the service is asked by kind.
  EXPECT_THAT(project_->dialogs, ElementsAre(2, 55));
  // A dialog closed without a choice changes nothing and leaves the button to the grid.
  project_->choice.reset();
  EXPECT_FALSE(form.StdGridHandBookByCol(column("Okdp"), caption));
  EXPECT_EQ(caption.FieldByName("Okdp").AsInteger(), 77);
  EXPECT_FALSE(form.StdGridHandBookByCol(column("Code"), caption)) << "no handbook for a plain field";
  caption.Cancel();
}

TEST_F(HierarchicalForm, ValuesThatDifferFromTheirHandbookAreDrawnInBlue) {
  project_->SetText("Вид0", kCellsCaptionXml);
  TaxHierarchical& form = Open();
  TCoolGrid& grid = form.cgCaptions();
  TStaticSet& caption = form.ssCaption();
  caption.First();
  auto font = [&](const char* field) {
    TCellColors colors;
    form.StdCheckDrawInfo(*grid.ColumnByFieldName(field), caption, colors);
    return colors.font;
  };
  // Colours are held with blue in the high byte and red in the low one, so 0xFF0000 is blue and
  // comes out of Qt as #0000ff at the end of the test. A font of -1 means that the form sets no
  // colour.
  constexpr int32_t kBlue = 0xFF0000;
  EXPECT_EQ(font("KfsrName"), kBlue) << "the stored name is not the classifier's";
  EXPECT_EQ(font("Branch"), -1) << "105 lies in the branch 01.00-01.99 of section 100";
  EXPECT_EQ(font("Code"), -1);

  caption.Edit();
  caption.FieldByName("KfsrName").SetAsString("ОБЩЕГОСУДАРСТВЕННЫЕ вопросы");
  EXPECT_EQ(font("KfsrName"), -1) << "letter case does not count";
  caption.FieldByName("Branch").SetAsInteger(205);
  EXPECT_EQ(font("Branch"), kBlue) << "outside the branch";
  caption.FieldByName("Branch").SetAsInteger(99);
  EXPECT_EQ(font("Branch"), kBlue) << "below the section's code";
  caption.FieldByName("KfsrName").Clear();
  EXPECT_EQ(font("KfsrName"), -1) << "an empty cell is not compared";
  caption.FieldByName("Kfsr").SetAsInteger(999);
  caption.FieldByName("KfsrName").SetAsString("Что-то");
  EXPECT_EQ(font("KfsrName"), -1) << "a code the classifier lacks finds nothing to compare";
  caption.Cancel();
  const QModelIndex name = grid.View()->model()->index(0, SectionOf(grid, "KfsrName"));
  EXPECT_EQ(grid.View()->model()->data(name, Qt::ForegroundRole).value<QColor>().name(), "#0000ff")
      << "the grid draws the form's colour";
}

TEST_F(HierarchicalForm, RepaintsKeepTheHandbookAnswersUntilTheRowsAreReadAgain) {
  project_->SetText("Вид0", kCellsCaptionXml);
  TaxHierarchical& form = Open();
  TCoolGrid& grid = form.cgCaptions();
  TStaticSet& caption = form.ssCaption();
  QAbstractItemModel& model = *grid.View()->model();
  // Every cell asks the form for its colours once per role a paint reads.
  auto paint = [&] {
    for (int row = 0; row < model.rowCount(); ++row)
      for (int column = 0; column < model.columnCount(); ++column)
        for (int role : {Qt::BackgroundRole, Qt::ForegroundRole, Qt::FontRole}) model.data(model.index(row, column), role);
  };
  auto nameColour = [&] {
    return model.data(model.index(0, SectionOf(grid, "KfsrName")), Qt::ForegroundRole).value<QColor>().name();
  };
  ASSERT_EQ(model.rowCount(), 2);
  paint();
  paint();
  EXPECT_EQ(project_->recordLookups, 2) << "both rows hold code 102: one lookup for each of its two compared sources";
  EXPECT_EQ(nameColour(), "#0000ff");

  // The classifier's name now matches the stored one: the rows read again compare against it.
  project_->clsRecords[102].first = "Старое имя";
  paint();
  // Painting does not refresh the kept answers: the changed name is not seen until DoPrimary reads
  // the rows again.
  EXPECT_EQ(project_->recordLookups, 2);
  form.DoPrimary();
  paint();
  paint();
  EXPECT_EQ(project_->recordLookups, 4) << "the rows read again ask again, once";
  EXPECT_NE(nameColour(), "#0000ff");

  // Another code is looked up for itself, once.
  caption.First();
  caption.Edit();
  caption.FieldByName("Kfsr").SetAsInteger(203);
  caption.FieldByName("KfsrName").SetAsString("Оборона страны");
  // Taken before nameColour(), which already looks up the name of 203; the paint after it adds the
  // section. Code 102 in the second row costs nothing, as its answers are still kept.
  const int lookups = project_->recordLookups;
  EXPECT_EQ(nameColour(), "#0000ff") << "compared with the name of 203, not of 102";
  paint();
  EXPECT_EQ(project_->recordLookups - lookups, 2) << "the name and the section of 203";
  caption.Cancel();

  // A handbook dialog may change the handbook, while the grid behind it repaints: what was kept
  // is asked again once it closed.
  const int beforeDialog = project_->recordLookups;
  paint();
  EXPECT_EQ(project_->recordLookups, beforeDialog);
  project_->choice.reset();
  // The repaint during the dialog may look up and keep answers again, so dropping them before the
  // dialog opens would not be enough; they have to go once it has closed.
  project_->whileDialogShown = paint;
  grid.EditButtonClick(*grid.ColumnByFieldName("Kfsr"));
  // The stored function refers to locals of this test, and the project outlives them, so it is
  // emptied here.
  project_->whileDialogShown = {};
  // Counted from here, since the click and the repaint during the dialog may look up records too.
  // Two more lookups then mean that the name and section of 102 were asked for again.
  const int afterDialog = project_->recordLookups;
  paint();
  EXPECT_EQ(project_->recordLookups - afterDialog, 2);
}

TEST_F(HierarchicalForm, ABrokenRegistryEntryNamesThePath) {
  ComPtr<TMemoryNode> empty = MakeCom<TMemoryNode>("", "");
  project_->root = empty;
  EXPECT_EQ(OpenError(), "Невозможно получить описание интерфейса из удаленного реестра! Бюджет\\Объекты\\Интерфейсы");
  project_->root = MakeCom<TMemoryNode>("", "");
  // Here the value exists but holds no packet, so opening gets past the missing-description error
  // and fails with another message when the value is decoded.
  WriteRegistryStream(*project_->root, kInterfacesKey, kStructureValueName, "not a packet");
  EXPECT_EQ(OpenError(), "Данные не являются пакетом данных");
}
