// The layer handbook handler on a throw-away database: a classification handbook kept in
// LayerData and a budget layer whose lines refer to it (rights_fixture.sql gives the users and
// groups; ivanov is logged in).
//
// Handbook "Справочник.КБК": Код, Наименование, Вид. Its records by code: 0701 in force, 0702
// closed long ago, 0703 a pending document, 0704 a rejected one, 0801 opened today, 0802 closed
// today, 0901 not yet in force.
// Budget lines "Бюджет.Строки": КБК (a reference to the handbook), КодКБК (its Код, the key),
// Наименование (its Наименование, read-only), Сумма.

#include <gmock/gmock.h>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/tests/uMetadataFixture.h"
#include "engine/components/uAssignParamsDelegate.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/dataaccess/uLayerDataAccess.h"
#include "engine/fields/tests/uCountingQueryManager.h"
#include "engine/fields/tests/uHandbookRightsLayers.h"
#include "engine/fields/uHandbookDereference.h"
#include "engine/fields/uLayerHandbookObject.h"
#include "engine/fields/uRecordMatchers.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerHandbookAccessor.h"
#include "engine/manager/uEntityListItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/com/uDateTime.h"
#include "platform/zelmar5/uParsers.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::MakeController;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// These must stay equal to the aliases spelled out in kFixture, including the ClsName by which the
// reference field names its handbook.
constexpr const char* kHandbookAlias = "Справочник.КБК";
constexpr const char* kLinesAlias = "Бюджет.Строки";

// SetUp runs these one at a time, in this order. The fields "КодКБК" and "Наименование" point to
// the reference field 712 through LinkedField, and LinkedName says which handbook field each one
// takes. KBK_NAME is no column of BUDGET_LINES, so names can come only from the handbook. The
// lines have no KBK_REF, so their code finds the record. Dates based on current_date keep "opened
// today" and "closed today" true on any day.
const char* const kFixture[] = {
    "insert into Layers (ID, Name, TableName, Alias) values (700, 'Коды бюджетной классификации', 'LayerData',"
    " 'Справочник.КБК')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (701, 700, 'Код', 'STRFIELD10', 3, 1, 1, 20)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (702, 700, 'Наименование', 'STRFIELD11', 3, 2, 2, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (703, 700, 'Вид', 'INTFIELD10', 1, 2, 3)",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD10) values (7001, 700, '0701', 'Дошкольное', 1)",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD10, DateOpen, DateClose)"
    " values (7002, 700, '0702', 'Общее', 1, '2001-01-01', '2002-01-01')",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD10, DocStateRef)"
    " values (7003, 700, '0703', 'Дополнительное', 1, 5)",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD10, DocStateRef, RejectDate)"
    " values (7004, 700, '0704', 'Отклонённое', 1, 5, '2020-01-01')",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD10, DateOpen)"
    " values (7005, 700, '0801', 'Культура', 2, current_date)",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD10, DateClose)"
    " values (7006, 700, '0802', 'Кинематография', 2, current_date)",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD10, DateOpen)"
    " values (7007, 700, '0901', 'Больницы', 3, '2999-01-01')",

    "create table BUDGET_LINES (ID integer not null primary key, KBK_REF integer, KBK_CODE varchar(20),"
    " AMOUNT integer, ControlResult integer, ControlMessage varchar(255), LayerRef integer, NaturalKey varchar(255))",
    "insert into Layers (ID, Name, TableName, Alias) values (710, 'Строки бюджета', 'BUDGET_LINES', 'Бюджет.Строки')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (711, 710, 'ID', 'ID', 1, 0, 0, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " ClsName, AggregationType) values (712, 710, 'КБК', 'KBK_REF', 13, 1, 1, 0, 'Справочник.КБК', 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " LinkedField, LinkedName) values (713, 710, 'КодКБК', 'KBK_CODE', 3, 1, 2, 20, 712, 'Код')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " LinkedField, LinkedName) values (714, 710, 'Наименование', 'KBK_NAME', 3, 4, 3, 100, 712, 'Наименование')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (715, 710, 'Сумма', 'AMOUNT', 1, 2, 4, 0)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT) values (1, '0701', 10)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT) values (2, '0702', 20)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT) values (3, '0703', 30)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT) values (4, '0704', 40)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT) values (5, '0801', 50)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT) values (6, '0802', 60)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT) values (7, '0901', 70)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT) values (8, '9999', 80)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT) values (9, null, 90)",
};

// ivanov may see codes of kind 1 and 2; his group Плановики may not see 0801.
const char* const kRights[] = {
    "insert into HB_USER_RIGHTS values (1, 'Справочник.КБК', 'ivanov', 1, 'Вид<3')",
    "insert into HB_GROUP_RIGHTS values (1, 'Справочник.КБК', 'Плановики', 0, 'Код=''0801''')",
};

class LayerHandbook : public mv::testing::MetadataTest {
 protected:
  LayerHandbook() : MetadataTest("rights_fixture.sql") {}
  void SetUp() override {
    // Comes first because the statements below need the started project and its database.
    StartAs("ivanov");
    Execute("insert into DBUsers (ID, UserName) values (1, 'ivanov')");
    for (const char* sql : kFixture) Execute(sql);
    for (const char* sql : mv::testing::kHandbookRightsLayers) Execute(sql);
    for (const char* sql : kRights) Execute(sql);
    // Wraps the project's own query interface and replaces the one used for layer data, so the
    // SELECTs that load layer rows are recorded. It is put in place before the lines are opened.
    queries_ = MakeCom<TCountingQueryManager>(QueryAs<IHostQuery>(project_.Get()));
    dynamic_cast<TLayerDataAccess&>(*Manager().GetDataAccess(nullptr)).SetQueryManager(queries_);
    lines_ = manager_->CreateLayerEx(Variant(kLinesAlias), LayerOptions::CustomizeAsComponent);
    lines_->Open(nullptr, false);
  }
  void TearDown() override {
    // Released before the base class tears down the project; left to the destructor, the layer
    // would outlive it.
    lines_.Reset();
    MetadataTest::TearDown();
  }

  // The handler is looked up on every call, so the tests that put a new layer into lines_ get the
  // handler of that layer. A missing one throws, which allows the return of a reference.
  TLayerHandbookObject& Handler() {
    auto* handler =
        dynamic_cast<TLayerHandbookObject*>(lines_->GetCustomizer()->LinkedFieldsList()->Get("КБК").Get());
    if (!handler) throw std::runtime_error("no handbook handler on КБК");
    return *handler;
  }
  TStaticSet& Lines() { return *lines_->GetData(); }
  // Moves the cursor on which the handler's key values depend, so it comes before a question about
  // a certain line. It returns nothing because ASSERT_TRUE can be used only in a void function.
  void GoToLine(int id) { ASSERT_TRUE(Lines().Locate("ID", Variant(id))); }
  // The reads of the handbook's rows since the last call (the count probes not counted).
  size_t HandbookReads() {
    size_t reads = 0;
    // The exchange empties the record as it is read, so each call counts from the one before.
    // Tests also call it and drop the result to start a new count.
    for (const auto& sql : std::exchange(queries_->selects, {}))
      if (sql.find("LayerData") != std::string::npos && sql.find("count(") == std::string::npos) ++reads;
    return reads;
  }
  // The codes of the handbook records offered for the current line's code.
  std::vector<std::string> Offered(const std::string& filter) {
    TLayerHandbookObject& handler = Handler();
    ComPtr<IList> matches = handler.GetMatchList();
    // The match list does not depend on the line; this step narrows it by the line's key values,
    // the given filter and the record states the handler allows.
    ComPtr<IList> found = handler.FilterMatches(*matches, *handler.GetKeyFields(), filter, handler.GetStateFlags());
    std::vector<std::string> codes;
    for (int32_t i = 0; i < found->Size(); ++i) codes.push_back(QueryAs<IEntity>(found->Get(i))->Get_AttributeValue("Код").AsString());
    return codes;
  }
  std::vector<std::string> OfferedFor(int line) {
    // The line is chosen first, since both the date filter and the key values are asked for
    // afterwards.
    GoToLine(line);
    return Offered(Handler().GetDateFilter());
  }
  // Passes every value of the lines' context on to the handbooks they open.
  void PassContextToHandbooks() {
    // Connects to the hook raised when parameters are handed to a handbook and copies them one by
    // one under the same names. It has to be connected before the handbook is opened.
    lines_->ConnectController("ПередачаПараметров", MakeController([](IParamValues* params) {
      auto event = QueryAs<IAssignParamsEvent>(params->Get_AsItf("ОписаниеПередачи"));
      ComPtr<IVariables> source = event->GetSourceParams();
      for (int32_t i = 0; i < source->Count(); ++i) event->GetTargetParams()->Set(source->NameAt(i), source->ValueAt(i));
    }));
  }

  ComPtr<TCountingQueryManager> queries_;
  ComPtr<ILayer> lines_;
};

}  // namespace

TEST_F(LayerHandbook, ReferenceFieldsGetTheHandlerWithTheirDependentsAsHandbookFields) {
  TLayerHandbookObject& handler = Handler();
  EXPECT_EQ(handler.GetHandbookAlias(), kHandbookAlias);
  EXPECT_EQ(handler.GetOwnerLayer().Get(), lines_.Get());
  ComPtr<IList> fields = handler.GetHandbookFields();
  ASSERT_EQ(fields->Size(), 2);
  // The order follows the fields' positions in the lines layer: the code first, then the name. The
  // code is stored with the line and serves as key; the name is just shown.
  auto code = QueryAs<IHandbookField>(fields->Get(0));
  auto name = QueryAs<IHandbookField>(fields->Get(1));
  EXPECT_EQ(code->HandbookFieldName(), "Код");
  EXPECT_TRUE(code->IsKey());
  EXPECT_EQ(name->LayerFieldName(), "Наименование");
  EXPECT_FALSE(name->IsKey());
  EXPECT_EQ(code->LayerField(), Lines().FindField("КодКБК"));
  EXPECT_TRUE(handler.IsFieldReadOnly("КБК")) << "the reference is chosen, never typed";
}

TEST_F(LayerHandbook, AWholeDatasetIsDereferencedInOneGroupingPassWithTheStateOfEachRecord) {
  // Drops the reads made while the fixture was set up, so the count below belongs to the one pass.
  HandbookReads();
  Handler().FillDataSet(Lines());
  EXPECT_EQ(HandbookReads(), 1u) << "the handbook is read once for every line";

  struct Row {
    int id;
    const char* name;
    Variant state;
  } expected[] = {
      {1, "Дошкольное", Variant(int32_t{0})},
      {2, "Общее", Variant(int32_t{4})},      // closed
      {3, "Дополнительное", Variant(int32_t{1})},  // pending
      {4, "Отклонённое", Variant(int32_t{3})},     // rejected, its document never accepted
      {5, "Культура", Variant(int32_t{0})},    // opened today
      {6, "Кинематография", Variant(int32_t{4})},  // closed today
      {7, "Больницы", Variant(int32_t{4})},    // not yet in force
      {8, "", Variant::Null()},                // no such code
      {9, "", Variant::Null()},                // no code
  };
  for (const auto& row : expected) {
    GoToLine(row.id);
    EXPECT_EQ(Lines().FieldByName("Наименование").AsString(), row.name) << "line " << row.id;
    // Compared as text, where a null state reads as an empty string.
    EXPECT_EQ(Lines().FieldByName("КБК$State").Value().AsString(), row.state.AsString()) << "line " << row.id;
  }
  EXPECT_FALSE(Lines().UpdatesPending()) << "names read from the handbook are no edits";
  EXPECT_FALSE(Lines().Filtered());

  // A real edit, followed by another pass, tells apart two kinds of change: the pass must neither
  // mark records as edited nor wipe out a mark the user's edit has left.
  GoToLine(2);
  Lines().Edit();
  Lines().FieldByName("Сумма").SetAsInteger(25);
  Lines().Post();
  Handler().FillDataSet(Lines());
  GoToLine(2);
  EXPECT_EQ(Lines().GetUpdateStatus(), UpdateStatus::Modified) << "the user's edit is still saved";
  EXPECT_EQ(Lines().FieldByName("Наименование").AsString(), "Общее");

  Lines().SetFilter("Сумма > 50");
  Lines().SetFiltered(true);
  Handler().FillDataSet(Lines());
  // The count covers both passes since the last call, the one after the edit and the one under the
  // filter.
  EXPECT_EQ(HandbookReads(), 0u) << "the open handbook serves the next dereference";
  EXPECT_EQ(Lines().Filter(), "Сумма > 50");
  EXPECT_TRUE(Lines().Filtered()) << "the owner's filter comes back";
}

TEST_F(LayerHandbook, ValueFieldsAreNeededForADereferenceUnlessTheMainFieldAsksForIt) {
  ComPtr<IList> keysOnly = MakeCom<TArrayList>();
  keysOnly->Add(Handler().GetKeyFields()->Get(0));
  // With nothing but keys to compare, there is no value to bring over, so the pass can be skipped
  // unless the caller forces it.
  EXPECT_FALSE(HandbookPumpOptions(*keysOnly, false).hasValueField);
  const HandbookPump forced = HandbookPumpOptions(*keysOnly, true);
  EXPECT_TRUE(forced.hasValueField);
  // First come the owner's key fields, then pairs of owner field and handbook field.
  EXPECT_EQ(forced.options, "keys=КодКБК;КодКБК=Код;");
  EXPECT_EQ(HandbookPumpOptions(*Handler().GetHandbookFields(), false).options,
            "keys=КодКБК;КодКБК=Код;Наименование=Наименование;");
  // Leaves out the lines that have no key at all. A line with one of its two keys filled in still
  // takes part. An existing filter is kept in brackets and joined with "and", so an "or" inside it
  // cannot change the meaning.
  EXPECT_EQ(OwnerKeyFilter({"А", "Б"}, ""), "not ((А is null) and (Б is null))");
  EXPECT_EQ(OwnerKeyFilter({"А"}, "Сумма > 0"), "(Сумма > 0) and not ((А is null))");
}

TEST_F(LayerHandbook, OnlyAcceptedRecordsInForceOnTheDocumentDateAreOffered) {
  struct Case {
    int line;
    std::vector<std::string> offered;
  } cases[] = {
      {1, {"0701"}}, {2, {}}, {3, {}}, {4, {}}, {5, {"0801"}}, {6, {}}, {7, {}}, {8, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(OfferedFor(c.line), c.offered) << "line " << c.line;
}

TEST_F(LayerHandbook, SwitchesOfTheContextOfferPendingDocumentsAndRecordsOutOfForce) {
  PassContextToHandbooks();
  lines_->GetContextParams()->Set("ПоказыватьНеутвержденныеДокументыВСправочнике", Variant(int32_t{1}));
  // The open handbook was made with the old context; releasing it makes the next use open one that
  // receives the new switch.
  Handler().ReleaseHandbook();
  EXPECT_THAT(OfferedFor(3), ElementsAre("0703")) << "a pending document is offered when asked for";
  EXPECT_TRUE(OfferedFor(4).empty()) << "a rejected one never is";

  // Needs no release, because OfferedFor asks for the date filter anew for each line.
  lines_->GetContextParams()->Set("$Filter.ОтключитьФильтрациюСправочникаПоДатам", Variant(int32_t{1}));
  EXPECT_THAT(OfferedFor(2), ElementsAre("0702"));
  EXPECT_THAT(OfferedFor(7), ElementsAre("0901"));
}

TEST_F(LayerHandbook, APlanningYearAheadJudgesValidityOnItsFirstDay) {
  // The lines keep versions, the handbook does not: a later planning year moves the date.
  // 0802 closes tomorrow, at the latest on the first day of next year.
  Execute("update Layers set UseVersions = 1 where ID = 710");
  // Moves the closing day from today to tomorrow, so that 0802 is in force today and the planning
  // year alone can turn it down.
  Execute("update LayerData set DateClose = current_date + 1 where ID = 7006");
  // The layer description and the handbook rows may be cached from SetUp, so the caches are
  // refreshed and the lines are created again to take in both updates.
  manager_->RefreshCache();
  lines_ = manager_->CreateLayerEx(Variant(kLinesAlias), LayerOptions::CustomizeAsComponent);
  lines_->Open(nullptr, false);
  EXPECT_THAT(OfferedFor(6), ElementsAre("0802"));
  // DateEx gives the date as a number of the form yyyymmdd, so dividing by 10000 leaves the year:
  // 20260315 gives 2026, and one more gives 2027. The filter must then contain 20270101.
  const int32_t nextYear = DateEx(Now()) / 10000 + 1;
  lines_->GetContextParams()->Set("ГодПланирования", Variant(nextYear));
  EXPECT_THAT(Handler().GetDateFilter(), HasSubstr(std::to_string(nextYear) + "0101"));
  // Run on 31 December, the record closes exactly on the first day of the planning year, and it
  // still drops out because a closing day is already out of force.
  EXPECT_TRUE(OfferedFor(6).empty());
  EXPECT_THAT(OfferedFor(1), ElementsAre("0701"));
}

TEST_F(LayerHandbook, TheRightsOfTheUserAndHisGroupsNarrowTheHandbook) {
  // The user's row allows, so its condition is used as it is. The group's row forbids, so its
  // condition is wrapped in "not". Both must hold: 0801 is of kind 2 and passes the first part,
  // but the second takes it away.
  EXPECT_EQ(Handler().GetFilterByRights(), "(Вид<3) and (not(Код='0801'))");
  lines_->GetContextParams()->Set("$Filter.ОтключитьФильтрациюСправочникаПоДатам", Variant(int32_t{1}));
  GoToLine(5);
  EXPECT_TRUE(Offered(Handler().GetFilterByRights()).empty()) << "his group may not see 0801";
  GoToLine(7);
  EXPECT_TRUE(Offered(Handler().GetFilterByRights()).empty()) << "kind 3 is not his";
  GoToLine(1);
  EXPECT_THAT(Offered(Handler().GetFilterByRights()), ElementsAre("0701"));

  // With the rights rows gone, a fresh calculation would give another text, so the unchanged
  // filter proves that the handler keeps the first one.
  Execute("delete from HB_USER_RIGHTS");
  EXPECT_EQ(Handler().GetFilterByRights(), "(Вид<3) and (not(Код='0801'))") << "computed once per handler";
}

TEST_F(LayerHandbook, TheHandbookFilterHookNarrowsWhatTheUserSees) {
  // The hook is told the main field and the handbook layer, and answers by setting "Фильтр", which
  // comes back as the user filter.
  lines_->ConnectController("ФильтрацияСправочника", MakeController([&](IParamValues* params) {
    EXPECT_EQ(params->Get_AsString("ИмяГлавногоПоля"), "КБК");
    EXPECT_TRUE(params->Get_AsItf("СлойСправочника"));
    params->Set_Value("Фильтр", Variant("Вид=2"));
  }));
  EXPECT_EQ(Handler().GetUserFilter(), "Вид=2");
  // The same filter is tried on a record of kind 1, which drops out, and on one of kind 2, which
  // stays.
  GoToLine(1);
  EXPECT_TRUE(Offered(Handler().GetUserFilter()).empty());
  GoToLine(5);
  EXPECT_THAT(Offered(Handler().GetUserFilter()), ElementsAre("0801"));
}

TEST_F(LayerHandbook, AStaleHandbookIsOpenedAgainWithTheRecordsAddedMeanwhile) {
  ComPtr<ILayer> first = Handler().GetHandbookLayer();
  EXPECT_EQ(Handler().GetHandbookLayer().Get(), first.Get()) << "an open handbook is served as it is";
  EXPECT_FALSE(Handler().HandbookChanged());

  // Written straight to the database, past the layer manager, so the open handbook does not hold
  // the record and the handler can learn of it only by asking the database.
  Execute("insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, INTFIELD10) values (7008, 700, '1001', 'Пенсии', 1)");
  Execute("update BUDGET_LINES set KBK_CODE = '1001' where ID = 8");
  EXPECT_TRUE(Handler().HandbookChanged()) << "another workplace added a record";
  GoToLine(8);
  // Typing the code starts the check: 1001 is missing from the open handbook, so the handler reads
  // the handbook again before deciding that the code is unknown.
  Lines().Edit();
  Lines().FieldByName("КодКБК").SetAsString("1001");  // not in the open handbook: checked again after a reread
  Lines().Post();
  ComPtr<ILayer> second = Handler().GetHandbookLayer();
  EXPECT_NE(second.Get(), first.Get()) << "the check of the typed code read the changed handbook again";
  EXPECT_THAT(Offered(""), ElementsAre("1001"));
  EXPECT_FALSE(Handler().HandbookChanged());

  // The layer cache drops its copy (another save of that handbook): the handler's weak hold lets
  // it go and the next use opens it again.
  first.Reset();
  second.Reset();
  CreateObjectAs<ILayersEntityManager>("LayersEntityManager")->InvalidateLayer(kHandbookAlias);
  // Starts a new count, so that the single read below is the one made by opening the handbook
  // again.
  HandbookReads();
  EXPECT_THAT(Offered(""), ElementsAre("1001"));
  EXPECT_EQ(HandbookReads(), 1u);
}

TEST_F(LayerHandbook, TheLayerFindsTheHandbookRecordOfALineForTheReferenceAndItsDependents) {
  GoToLine(5);
  const RecBuf line5 = Lines().CurrentRecord();
  GoToLine(8);
  for (const char* field : {"КБК", "Наименование"}) {
    bool found = false;
    ComPtr<ILayer> handbook = lines_->FindHandbookForRecord(field, line5, found);
    ASSERT_TRUE(handbook) << field;
    EXPECT_TRUE(found) << field;
    EXPECT_EQ(handbook->GetData()->FieldByName("Код").AsString(), "0801") << field;
  }
  // Starts as true, so the call itself has to set it to false. The handbook is returned even when
  // the record is missing, and kNoBuffer stands for the current line.
  bool found = true;
  EXPECT_TRUE(lines_->FindHandbookForRecord("КБК", kNoBuffer, found));
  EXPECT_FALSE(found) << "line 8's code 9999 is not in the handbook";
  // A field without a handbook and an unknown field both give null here, where a field path
  // through such a field throws.
  EXPECT_FALSE(lines_->GetHandbookForRecord("Сумма", kNoBuffer)) << "a field without a handbook";
  EXPECT_FALSE(lines_->GetHandbookForRecord("Нет", kNoBuffer));
}

TEST_F(LayerHandbook, AFieldPathThroughAHandbookFieldReachesTheLinkedHandbookRecord) {
  GoToLine(5);
  // The part before the dot picks the handbook of that field, the part after it names a field of
  // the record found there.
  EXPECT_EQ(lines_->GetFieldValue("КБК.Наименование").AsString(), "Культура");
  EXPECT_EQ(lines_->GetFieldValue("Наименование.Код").AsString(), "0801") << "a dependent field's main handbook";
  GoToLine(8);
  EXPECT_TRUE(lines_->GetFieldValue("КБК.Наименование").IsNull()) << "code 9999 is in no handbook record";
  // Reading through a missing record gives null, but writing has nowhere to put the value and must
  // fail. A field with no handbook, as in the check below, fails even on reading.
  EXPECT_EQ(FailureOf([&] { lines_->SetFieldValue("КБК.Наименование", Variant("x")); }),
            "Текущая запись не связана с записью справочника КБК");
  EXPECT_EQ(FailureOf([&] { lines_->GetFieldValue("Сумма.Код"); }),
            "Не удалось получить справочник Сумма для слоя Бюджет.Строки");

  GoToLine(1);
  ComPtr<ILayer> handbook = lines_->GetHandbookForRecord("КБК", kNoBuffer);
  // The value goes into the handbook's own record, which is left in edit state and not posted. The
  // Cancel at the end drops it.
  lines_->SetFieldValue("КБК.Наименование", Variant("Дошкольное образование"));
  EXPECT_EQ(handbook->GetData()->State(), DataSetState::Edit);
  EXPECT_EQ(handbook->GetData()->FieldByName("Наименование").AsString(), "Дошкольное образование");
  EXPECT_EQ(handbook->GetData()->FieldByName("Код").AsString(), "0701");
  handbook->GetData()->Cancel();
}

TEST_F(LayerHandbook, TheHandbookPropertyGivesTheHandbookOfAMissingValueOnlyWhenAskedWithAt) {
  const Variant property = QueryAs<IObjectPropsAccessor>(lines_.Get())->GetPropValue("Справочник");
  // The property is itself an object whose properties are named after the lines' fields.
  ComPtr<IObjectPropsAccessor> handbooks = property.IsUnknown() ? property.AsInterface<IObjectPropsAccessor>() : nullptr;
  ASSERT_TRUE(handbooks);
  GoToLine(8);  // code 9999 is in no handbook record
  // Without "@" a missing record gives null. With it the handbook layer is returned all the same,
  // for callers that need the handbook and not a record.
  EXPECT_TRUE(handbooks->GetPropValue("КБК").IsNull());
  ComPtr<ILayer> handbook = handbooks->GetPropValue("@КБК").AsInterface<ILayer>();
  ASSERT_TRUE(handbook);
  EXPECT_EQ(handbook->GetDescription()->Get_Alias(), kHandbookAlias);
  EXPECT_TRUE(handbooks->GetPropValue("").IsNull());
  EXPECT_EQ(FailureOf([&] { handbooks->GetPropValue("@Сумма"); }),
            "Не удалось получить справочник Сумма для слоя Бюджет.Строки");
  GoToLine(5);
  ASSERT_TRUE(handbooks->GetPropValue("КБК").AsInterface<ILayer>());
  EXPECT_EQ(handbook->GetData()->FieldByName("Код").AsString(), "0801");

  ComPtr<IList> list = handbooks->EnumPropsList();
  bool listed = false;
  for (int32_t i = 0; i < list->Size(); ++i) {
    auto entry = list->Get(i).As<IParamValues>();
    // Other fields may be listed too, so the loop looks for the reference field and the flag makes
    // sure it was met.
    if (entry->Get_AsString(AccPropParams::Name) != "КБК") continue;
    listed = true;
    EXPECT_EQ(entry->Get_AsInteger(AccPropParams::Kind), 5);
    EXPECT_TRUE(entry->Get_Value(AccPropParams::Value).AsInterface<ILayer>());
  }
  EXPECT_TRUE(listed);
}

TEST_F(LayerHandbook, ALayerWithoutLinkedFieldsFindsTheCurrentRecordsHandbookThroughOneProxyLayer) {
  // Made without linked fields, this layer has no handbook handler of its own, so the lookup
  // marked "*" has to go through another layer.
  ComPtr<ILayer> bare = manager_->CreateLayerEx(Variant(kLinesAlias), LayerOptions::NoLinkedFields);
  bare->Open(nullptr, false);
  bare->GetContextParams()->Set("Метка", Variant("из контекста"));
  auto handbooks = MakeCom<TLayerHandbookAccessor>(bare);
  // The proxy is kept in the context of the layer it serves, which is where later lookups find it
  // again.
  auto proxyOf = [&] { return bare->GetContextParams()->Get("$System.HandbookProxyLayer").AsInterface<ILayer>(); };
  for (int line : {5, 8}) {
    SCOPED_TRACE(line);
    ASSERT_TRUE(bare->GetData()->Locate("ID", Variant(line)));
    const Variant found = handbooks->GetPropValue("*КБК");
    EXPECT_EQ(found.IsNull(), line == 8) << "code 9999 is in no handbook record";
    ComPtr<ILayer> handbook = handbooks->GetPropValue("@*КБК").AsInterface<ILayer>();
    ASSERT_TRUE(handbook);
    if (line == 5) EXPECT_EQ(handbook->GetData()->FieldByName("Код").AsString(), "0801");
    ComPtr<ILayer> proxy = proxyOf();
    ASSERT_TRUE(proxy);
    EXPECT_NE(proxy, bare);
    // The current record is copied into the proxy to search by its values and then cancelled, so
    // no rows pile up from one lookup to the next.
    EXPECT_EQ(proxy->GetData()->RecordCount(), 0) << "the record copied into the proxy is cancelled";
    EXPECT_EQ(proxy->GetData()->State(), DataSetState::Browse);
    EXPECT_EQ(proxy->GetContextParams()->Get("Метка").AsString(), "из контекста");
  }
  ComPtr<ILayer> first = proxyOf();
  handbooks->GetPropValue("*КБК");
  EXPECT_EQ(proxyOf(), first) << "one proxy per layer";
  EXPECT_EQ(bare->GetData()->FieldByName("КодКБК").AsString(), "9999") << "the layer's own record is untouched";
  EXPECT_EQ(bare->GetData()->State(), DataSetState::Browse);
}

TEST_F(LayerHandbook, LocatingSkipsNullKeysOnlyWhenAsked) {
  GoToLine(9);
  EXPECT_TRUE(Handler().KeyFieldsAreNull());
  // With false the empty code is looked for as it is, and no handbook record has one. With true it
  // is skipped, which leaves no key at all, and that must not count as a match with any record.
  EXPECT_FALSE(Handler().LocateHandbookRecordAt(kNoBuffer, false));
  EXPECT_FALSE(Handler().LocateHandbookRecordAt(kNoBuffer, true)) << "no key left to look for";
  GoToLine(1);
  EXPECT_FALSE(Handler().KeyFieldsAreNull());
  // A successful search leaves the handbook's cursor on the record found, and the next check reads
  // the name from there.
  EXPECT_TRUE(Handler().LocateHandbookRecord(Lines()));
  EXPECT_EQ(Handler().GetHandbookLayer()->GetData()->FieldByName("Наименование").AsString(), "Дошкольное");
}

TEST(HandbookState, ARecordIsInForceFromItsOpeningDayUntilTheDayBeforeItCloses) {
  // Read once, so all the cases are built and judged on the same day even if midnight passes
  // during the test.
  const double today = Today();
  const Variant none;
  // The opening day counts and the closing day does not: open today and closing tomorrow gives 0,
  // open yesterday and closing today gives 4. A date left out sets no limit on its side.
  struct Case {
    Variant open, close;
    int32_t state;
  } cases[] = {
      {Variant::FromDate(today), Variant::FromDate(today + 1), 0},
      {Variant::FromDate(today - 1), Variant::FromDate(today), 4},
      {Variant::FromDate(today + 1), Variant::FromDate(today + 2), 4},
      {Variant::FromDate(today + 1), none, 4},
      {Variant::FromDate(today), none, 0},
      {none, Variant::FromDate(today + 1), 0},
      {none, Variant::FromDate(today), 4},
      {none, none, 0},
  };
  for (const auto& c : cases) {
    TStaticSet handbook;
    handbook.AddField("ID", FieldType::Integer);
    for (const char* name : {"RejectDate", "AcceptDate", "DateOpen", "DateClose"}) handbook.AddField(name, FieldType::Date);
    handbook.AddField("DocStateRef", FieldType::Integer);
    handbook.Open();
    handbook.Append();
    handbook.FieldByName("ID").SetAsInteger(1);
    // An empty case value is skipped, so the field stays null as it would for a record with no
    // such date.
    if (!c.open.IsEmpty()) handbook.FieldByName("DateOpen").SetValue(c.open);
    if (!c.close.IsEmpty()) handbook.FieldByName("DateClose").SetValue(c.close);
    handbook.Post();
    TStaticSet owner;
    owner.AddField("Ref", FieldType::Integer);
    owner.AddField("Ref$State", FieldType::Integer);
    owner.Open();
    owner.Append();
    owner.FieldByName("Ref").SetAsInteger(1);
    owner.Post();
    // Joins the owner's Ref with the handbook's ID and writes the state into "Ref$State". With
    // insert=false the pass adds no owner rows, so the one record is the one checked.
    owner.GroupData(&handbook, "insert=false;default=false;keys=Ref;Ref=ID;" + HandbookStateAssignment("Ref", DateEx(today)));
    owner.First();
    EXPECT_EQ(owner.FieldByName("Ref$State").AsInteger(), c.state)
        << "open " << c.open.AsString() << ", close " << c.close.AsString();
  }
}

TEST_F(LayerHandbook, AFieldsMappingNarrowsByOwnerColumnsAndPassesConstantsAndRestrictions) {
  TLayerHandbookObject& handler = Handler();
  // A restriction on the owner's column, value and operator; through the mapping it should reach
  // the handbook under the name of the mapped field.
  lines_->GetContextParams()->Set("$Layer.Сумма", Variant(int32_t{10}));
  lines_->GetContextParams()->Set("$Layer.Сумма.Ограничение", Variant("="));
  // Blanks, both separators and both kinds of quotes are mixed on purpose. A name on the right is
  // an owner column and becomes a mapped field, a quoted text is a constant for the handbook's
  // context, and an empty right side is dropped.
  handler.ApplyFieldsMapping(" Вид = Сумма; Год='2026', Наименование=\"x\", Пусто= ");
  ASSERT_EQ(handler.GetMappedFields()->Size(), 1);
  auto kind = QueryAs<IHandbookField>(handler.GetMappedFields()->Get(0));
  EXPECT_EQ(kind->HandbookFieldName(), "Вид");
  EXPECT_TRUE(kind->IsKey()) << "a data column of the owner keys the handbook";

  // The handbook receives its context when it is opened, so the old one is released for the new
  // mapping to show.
  handler.ReleaseHandbook();
  ComPtr<IVariables> context = handler.GetHandbookLayer()->GetContextParams();
  EXPECT_EQ(context->Get("$Layer.Год").Type(), VarType::String) << "a constant of digits stays a text";
  EXPECT_EQ(context->Get("$Layer.Год").AsString(), "2026");
  EXPECT_EQ(context->Get("$Layer.Наименование").AsString(), "x");
  EXPECT_FALSE(context->Has("$Layer.Пусто"));
  EXPECT_EQ(context->Get("$Layer.Вид").AsString(), "10") << "the owner's restriction of the mapped column";
  EXPECT_EQ(context->Get("$Layer.Вид.Ограничение").AsString(), "=");

  // Those values restrict the handbook's rows; the narrowing by the mapped key shows without them.
  lines_->GetContextParams()->Remove("$Layer.Сумма");
  lines_->GetContextParams()->Remove("$Layer.Сумма.Ограничение");
  handler.ApplyFieldsMapping("Вид = Сумма");
  handler.ReleaseHandbook();
  GoToLine(1);
  // The mapped field is a further key: the code 0701 matches, but its kind is 1 and the line's sum
  // is 10.
  EXPECT_TRUE(Offered("").empty()) << "line 1's sum 10 is no kind of 0701";
  Lines().Edit();
  Lines().FieldByName("Сумма").Clear();
  Lines().Post();
  EXPECT_THAT(Offered(""), ElementsAre("0701")) << "a mapped key without a value does not narrow";
  // The right side must be an existing owner column unless it is quoted, so a misspelled name is
  // refused when the mapping is applied.
  EXPECT_THROW(handler.ApplyFieldsMapping("Вид=НетТакогоПоля"), EBaseException);
}

TEST_F(LayerHandbook, AnExtraFilterNarrowsTheMatchListOnceItsCacheIsCleared) {
  GoToLine(1);
  // This first call also fills the cache that the following steps rely on.
  EXPECT_THAT(Offered(""), ElementsAre("0701"));
  Handler().SetHandbookFilter("Вид=2");
  EXPECT_THAT(Offered(""), ElementsAre("0701")) << "the cached list stands until cleared";
  Handler().ClearMatchCache();
  EXPECT_TRUE(Offered("").empty());
  GoToLine(5);
  EXPECT_THAT(Offered(""), ElementsAre("0801"));
}

TEST_F(LayerHandbook, ADereferenceFollowsTheMatchListOnceItsCacheIsCleared) {
  // The names of lines 1 (0701, kind 1) and 5 (0801, kind 2) after a dereference over an emptied
  // name column.
  auto namesAfterDereference = [&] {
    const TSector name = Lines().SectorByName("Наименование");
    // Clears the names directly in the record buffers, without an edit, so a name seen afterwards
    // must come from this pass and not from an earlier one.
    for (RecBuf record : Lines().RecordBuffers()) name.Clear(record);
    Handler().FillDataSet(Lines());
    std::vector<std::string> names;
    for (int line : {1, 5}) {
      GoToLine(line);
      names.push_back(Lines().FieldByName("Наименование").AsString());
    }
    return names;
  };
  EXPECT_THAT(namesAfterDereference(), ElementsAre("Дошкольное", "Культура"));
  Handler().SetHandbookFilter("Вид=2");
  Handler().ClearMatchCache();
  EXPECT_THAT(namesAfterDereference(), ElementsAre("", "Культура")) << "the narrowed list, not the one before";
  EXPECT_THAT(namesAfterDereference(), ElementsAre("", "Культура")) << "a repeated pass over the same list";
  Handler().SetHandbookFilter("");
  Handler().ClearMatchCache();
  EXPECT_THAT(namesAfterDereference(), ElementsAre("Дошкольное", "Культура"));
}

TEST_F(LayerHandbook, AReferenceToTheHeaderTakesTheHeadersContextAndEveryRecordOfItsDocument) {
  // The header is an open layer of the same alias as the handbook, with a restriction of its own
  // that can be recognised later.
  ComPtr<ILayer> header = manager_->CreateLayer(Variant(kHandbookAlias));
  header->Open(nullptr, false);
  header->GetContextParams()->Set("$Layer.Вид", Variant(int32_t{1}));
  // The handler asks for the header through this hook, and the test answers with the layer made
  // above.
  lines_->ConnectController("ПолучитьСлойЗаголовка", MakeController([&](IParamValues* params) {
    params->Set_Value("Заголовок", header);
  }));
  // Binds the existing handler again, this time as a reference to the header. The release below
  // drops any handbook opened under the former binding.
  Handler().Bind(lines_.Get(), kHandbookAlias, true);
  Handler().ReleaseHandbook();
  EXPECT_EQ(Handler().GetStateFlags(), HandbookState::Pending | HandbookState::Accepted);
  ComPtr<ILayer> handbook = Handler().GetHandbookLayer();
  EXPECT_EQ(handbook->GetContextParams()->Get("$Layer.Вид").AsString(), "1") << "the header's context";
  // Before a line's key is applied, the list must hold as many records as the opened handbook.
  EXPECT_EQ(Handler().GetMatchList()->Size(), handbook->GetData()->RecordCount());
  EXPECT_THAT(OfferedFor(3), ElementsAre("0703")) << "the pending document of the header";
  EXPECT_TRUE(OfferedFor(4).empty());
}

TEST_F(LayerHandbook, AHugeMappingIsReadWithoutTroubleAndABadFilterIsRefusedByTheParser) {
  std::string mapping;
  for (int i = 0; i < 100000; ++i) mapping += "К" + std::to_string(i) + "='" + std::to_string(i) + "';";
  // The same pair given twice must make one mapped field, and the hundred thousand constants
  // before it make none.
  mapping += "Вид=Сумма,Вид=Сумма";
  Handler().ApplyFieldsMapping(mapping);
  EXPECT_EQ(Handler().GetMappedFields()->Size(), 1);
  // An empty mapping removes the mapped key, so the filters below are tried without it.
  Handler().ApplyFieldsMapping("");

  // Brackets nested this deep must end in the parser's own exception and not in an exhausted
  // stack.
  Handler().SetHandbookFilter(std::string(10000, '(') + "Вид=1" + std::string(10000, ')'));
  Handler().ClearMatchCache();
  EXPECT_THROW(Handler().GetMatchList(), EExpressionError);
  // The cache is not cleared again before this filter: the failed attempt above left no list
  // behind, so the next call builds one and meets the new error.
  Handler().SetHandbookFilter("Вид=");
  EXPECT_THROW(Handler().GetMatchList(), EExpressionError);
}
