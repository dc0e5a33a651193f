// A document header with two detail layers on a throw-away database: the details follow the
// header's records, know their header, take the header's link values into new rows, save with the
// header in one transaction and are rolled back with it; deleting a header record deletes its
// detail rows; reopening the header drops what was not saved, with a warning.

#include <gmock/gmock.h>

#include <functional>

#include "engine/components/uConditionDelegate.h"
#include "engine/components/uControllerConnections.h"
#include "engine/dataaccess/uLayerDataAccess.h"
#include "engine/fields/tests/uCountingQueryManager.h"
#include "engine/layer/uDetailRefFieldInfo.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerDetails.h"
#include "engine/layer/uLayerEvents.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using mv::testing::MakeController;
using ::testing::HasSubstr;

namespace {

// Documents (layer 20) with lines (21, linked by the text "ДокСсылка=ID") and notes (22, linked
// through their reference field to the document layer, the link text left empty).
constexpr const char* kFixture = R"(
CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, YEAR_NO INTEGER, CODE VARCHAR(20), TITLE VARCHAR(60), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE LINES (ID INTEGER NOT NULL PRIMARY KEY, DOC_REF INTEGER, AMOUNT NUMERIC(18,2) CHECK (AMOUNT >= 0), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
CREATE TABLE SUBLINES (ID INTEGER NOT NULL PRIMARY KEY, LINE_REF INTEGER, QTY INTEGER, ControlResult INTEGER,
  ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO SUBLINES (ID, LINE_REF, QTY) VALUES (111, 11, 1);
INSERT INTO SUBLINES (ID, LINE_REF, QTY) VALUES (112, 11, 2);
INSERT INTO SUBLINES (ID, LINE_REF, QTY) VALUES (121, 12, 2025);
INSERT INTO SUBLINES (ID, LINE_REF, QTY) VALUES (122, 12, 3);
CREATE TABLE NOTES (ID INTEGER NOT NULL PRIMARY KEY, DOC_REF INTEGER, TXT VARCHAR(60), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO DOCS (ID, YEAR_NO, CODE, TITLE) VALUES (1, 2025, 'A', 'Первый');
INSERT INTO DOCS (ID, YEAR_NO, CODE, TITLE) VALUES (2, 2025, 'B', 'Второй');
INSERT INTO LINES (ID, DOC_REF, AMOUNT) VALUES (11, 1, 100);
INSERT INTO LINES (ID, DOC_REF, AMOUNT) VALUES (12, 1, 150);
INSERT INTO LINES (ID, DOC_REF, AMOUNT) VALUES (21, 2, 700);
INSERT INTO NOTES (ID, DOC_REF, TXT) VALUES (31, 2, 'заметка');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (20, 'Документы', 'DOCS', 'Док');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (21, 'Строки', 'LINES', 'Док.Строки');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (22, 'Примечания', 'NOTES', 'Док.Примечания');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (23, 'Подстроки', 'SUBLINES', 'Док.Подстроки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (214, 21, 'Подстроки', 14, 4, 'Док.Подстроки', 'СтрокаСсылка=ID', 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (231, 23, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (232, 23, 'СтрокаСсылка', 'LINE_REF', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (233, 23, 'Количество', 'QTY', 1, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (201, 20, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (202, 20, 'Год', 'YEAR_NO', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (203, 20, 'Код', 'CODE', 3, 1, 20, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (204, 20, 'Название', 'TITLE', 3, 2, 60, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (205, 20, 'Строки', 14, 4, 'Док.Строки', 'ДокСсылка=ID', 2, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, AggregationType, FieldPosition) VALUES (206, 20, 'Примечания', 14, 4, 'Док.Примечания', 2, 6);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (207, 20, 'Крупные', 14, 4, 'Док.Строки', 'ДокСсылка = ID, Сумма = "150"', 3, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (208, 20, 'Сломанная', 14, 4, 'Док.Строки', 'Нет=ID', 3, 8);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (209, 20, 'Крупные.Подстроки', 14, 4, 'Док.Подстроки', 'СтрокаСсылка=ID, Количество=$THIS->Год', 2, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (211, 21, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (212, 21, 'ДокСсылка', 'DOC_REF', 1, 1, 0, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (213, 21, 'Сумма', 'AMOUNT', 23, 2, 0, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (221, 22, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, ClsName, FieldPosition) VALUES (222, 22, 'Документ', 'DOC_REF', 13, 1, 0, 'Док', 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (223, 22, 'Текст', 'TXT', 3, 2, 60, 3);
)";

// Runs header-and-detail scenarios on a real database built anew for each test, so the expected
// strings can be traced back to the fixture's rows. A test moves the header to a document, asks it
// for a detail, edits through the helpers and saves or rolls back through the layers. What was
// saved is then read over a second connection, which sees committed work only, so it tells stored
// rows apart from edits still held in a layer. Most helpers move the cursor of the data set they
// touch, and what a header returns depends on its current record, so the order of calls within a
// test matters.
class LayerDetails : public ::testing::Test {
 protected:
  // The manager comes from the host project and the header from the manager. The header is opened
  // with no context, so it holds both documents of the fixture before the test body starts.
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    header_ = manager_->CreateLayer(Variant("Док"));
    header_->Open(nullptr, false);
  }
  // The layer and its manager are let go before the global variables are freed. The sink is
  // cleared here because a test may install one that captures its own local variables, and it must
  // not stay for the next test.
  void TearDown() override {
    header_.Reset();
    manager_.Reset();
    Log::SetSink({});
    FreeGlobalVars();
  }

  // Moves the header's cursor, which decides whose details GetDetail returns. A failed assertion
  // leaves only this helper, so the test body would go on with the header where it was.
  void GoTo(int id) { ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(id))); }
  // The detail's rows as "ID:value" in ID order.
  static std::string Rows(ILayer& detail, const char* valueField) {
    // Reading walks the data set to its end, so the detail's current record is lost; a test that
    // needs one must Locate again afterwards. Rows hidden by a filter do not show, and a null
    // value prints as nothing, as in "21:".
    TStaticSet& data = *detail.GetData();
    std::vector<std::pair<int64_t, std::string>> rows;
    for (data.First(); !data.Eof(); data.Next())
      rows.emplace_back(data.FieldByName("ID").AsInteger(), data.FieldByName(valueField).AsString());
    // Sorting the pairs by ID makes the text independent of the order in which the layer holds its
    // rows.
    std::sort(rows.begin(), rows.end());
    std::string text;
    for (const auto& [id, value] : rows) text += (text.empty() ? "" : " ") + std::to_string(id) + ":" + value;
    return text;
  }
  // Sets the ID and one other field; anything else found in the new row was filled in by the
  // layer. That is how the tests see which link values came from the header.
  static void AddRow(ILayer& detail, int id, const char* field, const Variant& value) {
    TStaticSet& data = *detail.GetData();
    data.Append();
    TField& idField = data.FieldByName("ID");
    // The ID field does not take a value while it is read-only, and the tests need IDs they can
    // name in the expected text.
    idField.SetReadOnly(false);
    idField.SetAsInteger(id);
    data.FieldByName(field).SetValue(value);
    data.Post();
  }
  // Leaves the edited row current and the change pending in the layer; nothing reaches the
  // database until a save. The row must be visible to Locate, or the assertion ends the helper
  // before any edit.
  static void SetValue(ILayer& layer, int id, const char* field, const Variant& value) {
    TStaticSet& data = *layer.GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(id)));
    data.Edit();
    data.FieldByName(field).SetValue(value);
    data.Post();
  }
  // Uses the second connection, so an uncommitted change made by the layers cannot appear in the
  // answer.
  std::string Stored(const std::string& sql) { return QueryValue(other_, sql).AsString(); }
  std::string StoredLines() {
    // Each line reads ID:DOC_REF:AMOUNT, with the amount cast to an integer to drop its two
    // decimals. The untouched fixture gives "11:1:100 12:1:150 21:2:700".
    return Stored("select list(ID || ':' || DOC_REF || ':' || cast(AMOUNT as integer), ' ') from (select * from LINES order by ID)");
  }

  // Stored documents, lines, notes and sub-lines.
  std::string Counts() {
    // Reads from rdb$database because it has exactly one row, which gives one line of four counts.
    // The untouched fixture gives "2 3 1 4".
    return Stored("select (select count(*) from DOCS) || ' ' || (select count(*) from LINES) || ' ' || "
                  "(select count(*) from NOTES) || ' ' || (select count(*) from SUBLINES) from rdb$database");
  }

  // Declaration order matters for the members: the second connection is built from the settings of
  // the database, so it comes after it, and being destroyed in reverse order it closes before the
  // database goes.
  TestDatabase db_{kFixture};
  FbConnection other_ = FbConnection::AttachDatabase(db_.Settings());
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> header_;
};

// Walks the header between documents 1 and 2 and checks that each record has its own detail layer,
// which can be found again by name, by record key or from the detail itself.
TEST_F(LayerDetails, DetailsFollowTheHeaderRecordAndKnowTheirHeader) {
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  EXPECT_EQ(Rows(*lines, "Сумма"), "11:100 12:150");
  EXPECT_EQ(header_->GetDetail("строки", false, false).Get(), lines.Get()) << "kept per record, name in any case";
  EXPECT_EQ(header_->GetDetailByID(1, "Строки").Get(), lines.Get());
  EXPECT_TRUE(SameObject(lines->GetCaption().Get(), header_.Get()));
  EXPECT_EQ(lines->GetOwnerPath(), "Док");
  EXPECT_TRUE(header_->LocateForDetail(lines.Get()));

  GoTo(2);
  ComPtr<ILayer> otherLines = header_->GetDetail("Строки", false, false);
  EXPECT_NE(otherLines.Get(), lines.Get());
  EXPECT_EQ(Rows(*otherLines, "Сумма"), "21:700");
  // The second detail is linked through its reference field to the document layer.
  EXPECT_EQ(Rows(*header_->GetDetail("Примечания", false, false), "Текст"), "31:заметка");

  // The header stands on document 2 while this detail belongs to document 1, so a true result has
  // to come with a move of the header's cursor.
  EXPECT_TRUE(header_->LocateForDetail(lines.Get()));
  EXPECT_EQ(header_->GetData()->FieldByName("ID").AsInteger(), 1) << "the header goes to the detail's record";
  GoTo(2);
  // Reopened with no context while the header is on document 2. Had the detail taken its link from
  // the header's current record, it would now show "21:700".
  lines->Open(nullptr, false);
  EXPECT_EQ(Rows(*lines, "Сумма"), "11:100 12:150") << "reopened, a detail stays with its record";
  TStaticSet& headerData = *header_->GetData();
  ASSERT_TRUE(headerData.Locate("ID", Variant(1)));
  // The record is taken while the header stands on document 1, so that its details can be
  // requested later without moving the header back.
  const RecBuf first = headerData.CurrentRecord();
  GoTo(2);
  EXPECT_EQ(header_->GetDetailForRecord(first, "Строки", false).Get(), lines.Get());
  EXPECT_EQ(Rows(*header_->GetDetailForRecord(first, "Примечания", false), "Текст"), "");
  EXPECT_EQ(headerData.FieldByName("ID").AsInteger(), 2) << "the header stays where it was";
  // The header is not a detail of its own, so the search answers false instead of stopping at the
  // current record.
  EXPECT_FALSE(header_->LocateForDetail(header_.Get()));
  // The second argument asks for a layer apart from the one kept for the record, so the same name
  // now yields a different object.
  ComPtr<ILayer> standalone = header_->GetDetail("Строки", true, false);
  EXPECT_NE(standalone.Get(), lines.Get());
  EXPECT_FALSE(standalone->GetCaption()) << "a standalone detail has no header";
}

// Goes two levels deep, from document to line to sub-line, with the handlers connected to the top
// header alone. What happens on the lower level must therefore travel up the chain to be seen.
TEST_F(LayerDetails, NestedDetailsReportTheirPathsAndChangesUpTheChainAndSaveWithTheDocument) {
  std::vector<std::string> paths;
  header_->ConnectController("СозданиеДетализацииКаскад", MakeController([&](IParamValues* params) {
    paths.push_back(params->Get_AsString("ПутьДетализации"));
  }));
  // Answers for the path "Строки" and leaves other paths without an answer. So the lines report
  // "Подстроки" as their tabs, while the header itself, for which nothing is set, reports "*".
  header_->ConnectController("СозданиеЗакладокДетализации", MakeController([](IParamValues* params) {
    if (params->Get_AsString("ПутьДетализации") == "Строки") params->Set_AsString("ИменаДеталей", "Подстроки");
  }));
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines->GetData()->Locate("ID", Variant(11)));
  ComPtr<ILayer> sublines = lines->GetDetail("Подстроки", false, false);
  EXPECT_EQ(Rows(*sublines, "Количество"), "111:1 112:2");
  // The owner path starts with the nearest owner and goes outwards: first the lines, then, after
  // the "@", the document.
  EXPECT_EQ(sublines->GetOwnerPath(), "Док.Строки@Док");
  EXPECT_EQ(paths, (std::vector<std::string>{"Строки", "Строки.Подстроки"}));
  EXPECT_EQ(lines->CreateDetailTabs(), "Подстроки");
  EXPECT_EQ(header_->CreateDetailTabs(), "*");

  SetValue(*sublines, 112, "Количество", Variant(int32_t{7}));
  // A change in the sub-lines counts for its full path and for the shorter path "Строки" above it.
  // A path with the same last name under another detail does not match.
  EXPECT_TRUE(header_->HasChangedDetails("Строки.Подстроки", -1));
  EXPECT_TRUE(header_->HasChangedDetails("Строки", -1));
  EXPECT_FALSE(header_->HasChangedDetails("Примечания.Подстроки", -1));
  header_->CommitUpdates(false);
  EXPECT_EQ(Stored("select list(ID || ':' || QTY, ' ') from (select * from SUBLINES order by ID)"), "111:1 112:7 121:2025 122:3");
  EXPECT_FALSE(header_->GetUpdatesPending());
}

// The same event is connected on both layers of the chain, and each handler checks that it
// receives its own layer along with the one nested detail, its context and its view.
TEST_F(LayerDetails, TheViewOfANestedDetailIsAnnouncedUpTheHeaderChain) {
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines->GetData()->Locate("ID", Variant(11)));
  ComPtr<ILayer> sublines = lines->GetDetail("Подстроки", false, false);
  auto view = MakeCom<TBaseObject>();
  std::vector<std::string> seen;
  for (ILayer* layer : {header_.Get(), lines.Get()})
    layer->ConnectController("СозданиеПредставленияДетализации", MakeController([&, layer](IParamValues* p) {
      EXPECT_TRUE(SameObject(p->Get_AsItf("Слой").Get(), layer));
      EXPECT_TRUE(SameObject(p->Get_AsItf("Детализация").Get(), sublines.Get()));
      EXPECT_TRUE(SameObject(p->Get_AsItf("Контекст").Get(), sublines->GetContextParams().Get()));
      EXPECT_TRUE(SameObject(p->Get_AsItf("Представление").Get(), view.Get()));
      seen.push_back(layer->GetDescription()->Get_Alias() + ":" + p->Get_AsString("ПутьДетализации"));
    }));
  // Fired on the direct owner of the sub-lines, not on the top header. The owner announces first
  // with the path "Подстроки", then the document with its own detail name put in front,
  // "Строки.Подстроки".
  dynamic_cast<TLayer&>(*lines).FireCreateDetailView(sublines.Get(), view.Get());
  EXPECT_THAT(seen, ::testing::ElementsAre("Док.Строки:Подстроки", "Док:Строки.Подстроки"));
}

// Connections are defined on the header before any detail exists. Each definition names its target
// in the object path, and the header applies it when a matching detail or view is made.
TEST_F(LayerDetails, ConnectionsToDetailsAndTheirViewsWaitInTheHeaderUntilTheyAreMade) {
  std::vector<std::string> calls;
  // One controller serves both connections and tells them apart by the parameters: a layer's event
  // carries "Слой", so its alias is recorded, while the view's event is fired with empty
  // parameters and records "вид".
  ControllersFactory()->Registrator()->RegisterInstance("Тест.Отложенный", MakeController([&](IParamValues* p) {
    calls.push_back(p->HasValue("Слой") ? QueryAs<ILayer>(p->Get_AsItf("Слой"))->GetDescription()->Get_Alias() : "вид");
  }));
  auto definition = [](const std::string& path, const std::string& event) {
    auto d = MakeCom<TControllerConnectionDefImpl>();
    d->Set_ObjectPath(path);
    d->Set_ConnectionPointName(event);
    d->Set_ControllerName("Тест.Отложенный");
    return d;
  };
  auto definitions = MakeCom<TArrayList>();
  definitions->Add(definition("ДинДетализация[строки]", "НачалоИзменений"));
  definitions->Add(definition("ДинПредставлениеДетали[*]", "Показ"));
  ConnectControllers(header_.Get(), nullptr, definitions.Get(), false);
  // The header raises the same event that was defined for the detail. Had the definition been
  // connected to the header itself, this call would already have been recorded.
  header_->BeginUpdates();
  EXPECT_TRUE(calls.empty()) << "waiting, not connected to the header";

  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  ComPtr<ILayer> notes = header_->GetDetail("Примечания", false, false);
  // Both details raise the event, but the definition names only the lines, so a second entry from
  // the notes would show that the bracketed name was ignored.
  lines->BeginUpdates();
  notes->BeginUpdates();
  EXPECT_THAT(calls, ::testing::ElementsAre("Док.Строки")) << "the detail of that path only, named in any letter case";

  calls.clear();
  auto view = MakeCom<TEventedObject>();
  // The view is announced for the notes, which the first definition does not name, so the call
  // recorded next can come only from the "*" definition.
  dynamic_cast<TLayer&>(*header_).FireCreateDetailView(notes.Get(), view.Get());
  view->FireEvent("Показ", MakeCom<TParamValues>().Get());
  EXPECT_THAT(calls, ::testing::ElementsAre("вид")) << "the view of any detail for \"*\"";
  view->Finalize();  // as the view's form does: the handlers connected to it hold it

  auto container = QueryAs<IDelayedConnectionContainer>(header_);
  ASSERT_TRUE(container);
  auto dynamicObject = MakeCom<TDelayedConnection>("Объект", "", dsDynamicObject,
                                                   definition("ДинОбъект[Объект]", "Показ").Get(), nullptr, nullptr);
  EXPECT_FALSE(container->AcceptDelayedConnection(dynamicObject.Get())) << "a layer makes no other dynamic objects";
}

// Two lists are compared here. The objects returned are limited to the header's current record,
// while the names cover the kept details of every record, document 2 included.
TEST_F(LayerDetails, TheOpenDetailsOfTheCurrentRecordAreTheHeadersOwnedObjects) {
  auto owned = QueryAs<IOwnedObjects>(header_.Get());
  ASSERT_TRUE(owned);
  GoTo(2);
  ComPtr<ILayer> otherLines = header_->GetDetail("Строки", false, false);
  GoTo(1);
  EXPECT_EQ(owned->GetOwnedObjects()->Size(), 0) << "nothing open for this record yet";
  // The notes are opened before the lines on purpose: the list is expected to follow the positions
  // of the detail fields, 5 for the lines and 6 for the notes, and not the order of opening.
  ComPtr<ILayer> notes = header_->GetDetail("Примечания", false, false);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  ComPtr<IList> details = owned->GetOwnedObjects();
  ASSERT_EQ(details->Size(), 2);
  EXPECT_TRUE(SameObject(details->Get(0).Get(), lines.Get())) << "in the order of the detail fields";
  EXPECT_TRUE(SameObject(details->Get(1).Get(), notes.Get()));
  // A key is the record's ID, an underscore and the detail name in upper case, followed by a
  // space. The keys come sorted, so П stands before С within document 1.
  EXPECT_EQ(owned->GetOwnedObjectNames(), "1_ПРИМЕЧАНИЯ 1_СТРОКИ 2_СТРОКИ ");
}

// Details of one header start from the same description; an edit of one detail's description (its
// layer row, a field row, a new field) stays in that detail.
TEST_F(LayerDetails, EachDetailEditsADescriptionOfItsOwn) {
  GoTo(1);
  ComPtr<ILayer> edited = header_->GetDetail("Строки", false, false);
  GoTo(2);
  ComPtr<ILayer> other = header_->GetDetail("Строки", false, false);
  ComPtr<ILayerDescription> description = edited->GetDescription();
  ASSERT_NE(description.Get(), other->GetDescription().Get());
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  const int32_t fieldCount = fields->RecordCount();
  // Find also moves the description to the field it finds. The label read next, and the edit after
  // it, therefore apply to "Сумма".
  ASSERT_TRUE(fields->Find("Сумма"));
  const std::string label = fields->Get_DisplayLabel();
  fields->Edit();
  fields->Set_DisplayLabel("Изменено");
  fields->Post();
  // A new field is added as well as the existing one changed, so the later comparison of record
  // counts would catch a field list shared between details.
  fields->Append();
  fields->Set_ID(999);
  fields->Set_FieldName("Новое");
  fields->Post();
  description->Edit();
  description->Data().FieldByName("Name").SetAsString("Другое");
  description->Post();
  ASSERT_EQ(description->Get_Name(), "Другое");
  ASSERT_TRUE(fields->Find("Новое"));

  // Checks a detail that was open during the edits and a standalone one made after them. The
  // second shows that the edits did not reach the description from which new details start.
  for (ComPtr<ILayer> detail : {other, header_->GetDetail("Строки", true, false)}) {
    ComPtr<ILayerDescription> own = detail->GetDescription();
    EXPECT_EQ(own->Get_Name(), "Строки");
    EXPECT_EQ(own->Fields()->RecordCount(), fieldCount);
    EXPECT_FALSE(own->Fields()->Find("Новое"));
    ASSERT_TRUE(own->Fields()->Find("Сумма"));
    EXPECT_EQ(own->Fields()->Get_DisplayLabel(), label);
    EXPECT_EQ(own->Fields()->Get_FieldType(), 23);
  }
}

// Details of one description opened for different records (and by a second header) share
// nothing a caller can change: filters, context values, connections, edits and saves stay with
// the detail they were made on.
TEST_F(LayerDetails, DetailsOfOneDescriptionKeepTheirFiltersContextConnectionsAndEditsApart) {
  GoTo(1);
  ComPtr<ILayer> first = header_->GetDetail("Строки", false, false);
  first->SetInnerFilter("Сумма > 120");
  first->GetContextParams()->Set("Пометка", Variant(1));
  int firstPosts = 0;
  first->ConnectController(LayerEvent::AfterPost, MakeController([&](IParamValues*) { ++firstPosts; }));
  SetValue(*first, 12, "Сумма", 160.0);
  ASSERT_EQ(firstPosts, 1);

  GoTo(2);
  ComPtr<ILayer> second = header_->GetDetail("Строки", false, false);
  // A second header on the same document gives a third detail with the same link value as the
  // first. Anything stored by description and record instead of by layer would show up as shared
  // between the two.
  ComPtr<ILayer> otherHeader = manager_->CreateLayer(Variant("Док"));
  otherHeader->Open(nullptr, false);
  ASSERT_TRUE(otherHeader->GetData()->Locate("ID", Variant(1)));
  ComPtr<ILayer> third = otherHeader->GetDetail("Строки", false, false);
  for (ILayer* detail : {second.Get(), third.Get()}) {
    EXPECT_EQ(detail->GetInnerFilter(), "");
    EXPECT_FALSE(detail->GetContextParams()->Has("Пометка"));
    EXPECT_FALSE(detail->GetUpdatesPending());
  }
  EXPECT_EQ(Rows(*second, "Сумма"), "21:700");
  EXPECT_EQ(Rows(*third, "Сумма"), "11:100 12:150") << "the other header's detail reads the stored rows";
  SetValue(*second, 21, "Сумма", 710.0);
  SetValue(*third, 11, "Сумма", 5.0);
  EXPECT_EQ(firstPosts, 1) << "a controller connected to one detail hears no other";
  EXPECT_EQ(Rows(*first, "Сумма"), "12:160") << "the first detail keeps its filter and its edit";

  second->Rollback(true);
  header_->CommitUpdates(false);
  EXPECT_EQ(StoredLines(), "11:1:100 12:1:160 21:2:700");
  EXPECT_TRUE(third->GetUpdatesPending()) << "the other header's edit waits for its own save";

  // The other header's save now meets a row the first one changed since it was read: refused,
  // its edit kept for a retry.
  SetValue(*third, 12, "Сумма", 170.0);
  EXPECT_THROW(otherHeader->CommitUpdates(false), std::exception);
  EXPECT_EQ(StoredLines(), "11:1:100 12:1:160 21:2:700");
  EXPECT_TRUE(third->GetUpdatesPending());
}

// The details of one header are read one after another through the same data access: what one
// reading worked out may not carry over to a detail whose description or restriction differs.
TEST_F(LayerDetails, EachDetailReadsByItsOwnDescriptionAndRestriction) {
  // The lines of document 1 alone are restricted to the large ones, in the query and in memory.
  manager_->GetPrototype(Variant("Док.Строки"))
      ->ConnectController("ПолучениеОграниченийДляСлоя", MakeController([](IParamValues* params) {
                            auto context = QueryAs<IVariables>(params->Get_AsItf("Контекст").Get());
                            if (!context || context->Get("$Layer.ДокСсылка").AsInt32Or(0) != 1) return;
                            ComPtr<IConditionConstructor> constructor = GetConditionConstructor();
                            params->Set_Value("Результат",
                                              Variant(constructor->CreateCondition(
                                                  coGreater, {Variant(constructor->CreateFieldOperand("Сумма")),
                                                              Variant(120)})));
                          }));
  GoTo(1);
  EXPECT_EQ(Rows(*header_->GetDetail("Строки", false, false), "Сумма"), "12:150");
  GoTo(2);
  ComPtr<ILayer> second = header_->GetDetail("Строки", false, false);
  EXPECT_EQ(Rows(*second, "Сумма"), "21:700");

  // This detail's description no longer has the amount: its next opening leaves it empty.
  ComPtr<ILayerFieldsDescription> fields = second->GetDescription()->Fields();
  // Find positions the description on the amount, and Delete then removes that field from this
  // detail's description alone.
  ASSERT_TRUE(fields->Find("Сумма"));
  fields->Delete();
  auto context = CoVariables::Create();
  // The detail's context, which holds its link to document 2, is copied before reopening. The copy
  // serves again further down, when the header already stands on document 1.
  context->Assign(second->GetContextParams().Get());
  second->Open(context.Get(), true);
  // The row is still found by its link, but its amount was not read, so nothing follows the colon.
  EXPECT_EQ(Rows(*second, "Сумма"), "21:");

  // A detail made afresh reads by the description as stored, under its own record's restriction.
  EXPECT_EQ(Rows(*header_->GetDetail("Строки", true, false), "Сумма"), "21:700");
  GoTo(1);
  EXPECT_EQ(Rows(*header_->GetDetail("Строки", true, false), "Сумма"), "12:150");
  // Two other details have been read since this one was last opened. Its second opening must again
  // use the shortened description and not what those readings left behind.
  second->Open(context.Get(), true);
  EXPECT_EQ(Rows(*second, "Сумма"), "21:");
}

// Works with a layer that is not a detail at all: all lines are loaded once, and the header's link
// values are put into that layer's context to narrow it to the current document.
TEST_F(LayerDetails, AnotherLayerIsFilteredToTheDetailRowsOfTheCurrentRecord) {
  // The filter built from restrictions (the data-forming controller) as far as this link needs.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Слои.ФормированиеДанных.ПрименитьФильтрПоОграничениям", MakeController([](IParamValues* params) {
        ComPtr<ILayer> layer = params->Get_Value("Layer").AsInterface<ILayer>();
        // The filter is built from the context alone. For document 1 it becomes "ДокСсылка = 1",
        // so the rows left prove that the header had set the link value before the controller ran.
        ComPtr<IVariables> context = layer->GetContextParams();
        if (context->Has("$Layer.ДокСсылка"))
          params->Set_AsString("Фильтр", "ДокСсылка = " + context->Get("$Layer.ДокСсылка").AsString());
      }));
  ComPtr<ILayer> allLines = manager_->CreateLayer(Variant("Док.Строки"));
  allLines->Open(nullptr, false);
  GoTo(1);
  header_->FilterDetailForCaption(allLines.Get(), "Строки");
  EXPECT_EQ(Rows(*allLines, "Сумма"), "11:100 12:150");
  EXPECT_EQ(allLines->GetContextParams()->Get("$Layer.ДокСсылка").AsString(), "1");
  GoTo(2);
  header_->FilterDetailForCaption(allLines.Get(), "Строки");
  EXPECT_EQ(Rows(*allLines, "Сумма"), "21:700");
}

// The field "Крупные.Подстроки" of the document describes the sub-lines of one particular detail.
// Its link takes one value from the line and one from the document through $THIS.
TEST_F(LayerDetails, AHeaderDeclaresTheDetailsOfItsDetailsWithItsOwnValues) {
  GoTo(1);
  ComPtr<ILayer> large = header_->GetDetail("Крупные", false, false);
  ASSERT_TRUE(large->GetData()->Locate("ID", Variant(12)));
  // "Подстроки" of these lines is linked as the header declares: to the line and the header's year.
  EXPECT_EQ(Rows(*large->GetDetail("Подстроки", false, false), "Количество"), "121:2025");
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines->GetData()->Locate("ID", Variant(12)));
  EXPECT_EQ(Rows(*lines->GetDetail("Подстроки", false, false), "Количество"), "121:2025 122:3")
      << "the same layer under another name keeps its own link";
}

// Checks how the header reads its detail fields: their names and kinds, the links built from text
// or from a reference field, and the error when a link names a field the detail does not have.
TEST_F(LayerDetails, DetailNamesKindsAndLinks) {
  ComPtr<ILayerFieldsDescription> fields = header_->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("Строки"));
  EXPECT_EQ(header_->GetDetailsCount(), 4) << "a dotted field declares a field of details";
  // A mask of 0 applies no selection by kind. The order is that of the field positions, and
  // "Крупные.Подстроки" is left out because of its dot.
  EXPECT_EQ(header_->GetDetailsNames(0), "Строки,Примечания,Крупные,Сломанная");
  EXPECT_EQ(fields->Get_FieldName(), "Строки") << "reading the details moves no reader of the description";
  EXPECT_EQ(header_->GetDetailsNames(1u << DetailKind::OwnQueries), "Строки,Примечания");
  // The mask has one bit for each AggregationType. Both names returned have type 3 in the fixture,
  // so the second bit adds none here.
  EXPECT_EQ(header_->GetDetailsNames(1u << 3 | 1u << DetailKind::SavedByHeader), "Крупные,Сломанная");
  // This field has no link text, so the pair is derived from the detail's reference field
  // "Документ", whose class is the header's alias, and points to the header's ID.
  ComPtr<IList> links = header_->GetDetailLinkFields("Примечания");
  ASSERT_EQ(links->Size(), 1);
  auto link = links->Get(0).As<IDetailRefFieldInfo>();
  EXPECT_EQ(link->DetailFieldName(), "Документ");
  EXPECT_EQ(link->MasterField(), "ID");
  EXPECT_TRUE(link->Flag());
  EXPECT_FALSE(link->IsLiteral());
  // An ordinary field gives an empty list rather than null, so a caller can ask for its size
  // without checking first.
  EXPECT_EQ(header_->GetDetailLinkFields("Название")->Size(), 0) << "no detail field";

  // Pairs of detail field and header field, a quoted header side being a literal.
  GoTo(1);
  EXPECT_EQ(Rows(*header_->GetDetail("Крупные", false, false), "Сумма"), "12:150");
  ComPtr<IList> pairs = header_->GetDetailLinkFields("Крупные");
  ASSERT_EQ(pairs->Size(), 2);
  // The link text has spaces around the equals sign, while the parsed pair prints without them.
  // The quotes stay, which marks 150 as a literal and not a header field name.
  EXPECT_EQ(pairs->Get(1).As<IObject>()->ToString(), "Сумма=\"150\"");
  try {
    // The link of this detail is "Нет=ID", and the lines have no field of that name. The message
    // names the detail, the header and the field, since the mistake can be in either description.
    header_->GetDetail("Сломанная", false, false);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(),
                 "Ошибка получения детализации \"Док.Строки\" слоя \"Док\": в слое детализации не найдено описание "
                 "поля-ссылки Нет");
  }
  EXPECT_FALSE(header_->GetDetailByID(1, "Сломанная")) << "nothing kept after a failed opening";
}

TEST_F(LayerDetails, TheDetailPropertyReachesTheDetailsOfTheCurrentRecordAndListsAFailingOneAsAnEntry) {
  GoTo(1);
  // The value must hold an interface before it is asked for one; otherwise the pointer stays null
  // and the assertion below ends the test.
  const Variant property = QueryAs<IObjectPropsAccessor>(header_.Get())->GetPropValue("Детализация");
  ComPtr<IObjectPropsAccessor> details = property.IsUnknown() ? property.AsInterface<IObjectPropsAccessor>() : nullptr;
  ASSERT_TRUE(details) << "the property is an accessor of details, not the layer";
  EXPECT_FALSE(QueryAs<ILayer>(details.Get()));
  EXPECT_EQ(details->GetPropValue("Строки").AsInterface<ILayer>(), header_->GetDetail("Строки", false, false));
  // Asked for by name, a detail that cannot be opened throws. The list below treats the same
  // detail differently and turns the failure into an entry with a text.
  EXPECT_THROW(details->GetPropValue("Сломанная"), EBaseException);

  std::string entries;
  ComPtr<IList> list = details->EnumPropsList();
  for (int32_t i = 0; i < list->Size(); ++i) {
    auto entry = list->Get(i).As<IParamValues>();
    const Variant value = entry->Get_Value(AccPropParams::Value);
    entries += entry->Get_AsString(AccPropParams::Name) + ":" + std::to_string(entry->Get_AsInteger(AccPropParams::Kind)) +
               ":" + (value.IsUnknown() ? (value.AsInterface<ILayer>() ? "слой" : "?") : value.AsString()) + ";";
  }
  // A detail that opens is listed with kind 11 and its layer; the broken one has kind 3 and an
  // error text. The entries before it are kept, so one bad link does not lose the whole list.
  EXPECT_EQ(entries, "Строки:11:слой;Примечания:11:слой;Крупные:11:слой;Сломанная:3:Ошибка при получении детализации!;");
}

TEST_F(LayerDetails, TheConditionOfADetailOfARecordBeingInsertedTestsItsLinkFieldsForNull) {
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  ComPtr<IController> condition = header_->GetDetailConditionController();
  // Runs the controller directly with the two link pairs of "Крупные", each time on a fresh
  // context, so whatever is found there afterwards was written by this call.
  auto run = [&](ComPtr<IVariables> context) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", lines);
    params->Set_Value("КонтекстСлоя", context);
    params->Set_Value("ОписаниеПривязки", header_->GetDetailLinkFields("Крупные"));
    params->Set_AsString("ИмяСсылкиЗаголовка", "Крупные");
    condition->Execute(params.Get());
  };
  ComPtr<IVariables> saved = CoVariables::Create();
  run(saved);
  // For a stored record each pair becomes a context value: the document's ID under
  // "$Layer.ДокСсылка" with its comparison beside it, and the literal 150 under "$Layer.Сумма".
  EXPECT_EQ(saved->Get("$Layer.ДокСсылка").AsString(), "1");
  EXPECT_EQ(saved->Get("$Layer.ДокСсылка.Ограничение").AsString(), "=");
  EXPECT_EQ(saved->Get("$Layer.Сумма").AsString(), "150");
  EXPECT_FALSE(saved->Has("Condition"));

  // The header is now inserting. The pair linked to its ID turns into a null test, the literal
  // pair keeps its value, and both go into one condition in place of separate context values.
  header_->GetData()->Append();
  ComPtr<IVariables> inserting = CoVariables::Create();
  run(inserting);
  // The unfinished record is dropped before the checks, so the header is not left in insert state
  // whatever they find.
  header_->GetData()->Cancel();
  ASSERT_TRUE(inserting->Has("Condition"));
  EXPECT_EQ(inserting->Get("Condition").AsInterface<IDocCondition>()->Text(),
            "(ДокСсылка is null) and (Сумма = '150')");
  EXPECT_FALSE(inserting->Has("$Layer.ДокСсылка"));
}

TEST_F(LayerDetails, NewDetailRowsTakeTheHeaderValues) {
  GoTo(2);
  ComPtr<ILayer> notes = header_->GetDetail("Примечания", false, false);
  // Only the ID and the text are given; the reference to document 2 must come from the header.
  AddRow(*notes, 32, "Текст", "ещё одна");
  EXPECT_EQ(notes->GetData()->FieldByName("Документ").AsInteger(), 2);
  // An empty name and "*" both ask about any detail, while a plain name asks about one. The lines
  // were not touched, so their answer is false.
  EXPECT_TRUE(header_->HasChangedDetails("", -1));
  EXPECT_TRUE(header_->HasChangedDetails("Примечания", -1));
  EXPECT_TRUE(header_->HasChangedDetails("*", -1));
  EXPECT_FALSE(header_->HasChangedDetails("Строки", -1));
  EXPECT_TRUE(header_->GetUpdatesPending()) << "a detail's change is the document's";
}

// A detail's links are read once for its new rows; a change of either description, made while
// the detail is open, is followed by the next new row.
TEST_F(LayerDetails, NewDetailRowsFollowTheDescriptionsAsTheyAreNow) {
  // FindByName moves the description to the row first; Edit then opens that row, so the callback
  // changes the field named and no other.
  const auto editRow = [](ILayerFieldsDescription& fields, const char* name, const std::function<void()>& edit) {
    fields.FindByName(name);
    fields.Data().Edit();
    edit();
    fields.Data().Post();
  };
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  AddRow(*lines, 41, "Сумма", 1.0);
  EXPECT_EQ(lines->GetData()->FieldByName("ДокСсылка").AsInteger(), 1);
  ILayerFieldsDescription& headerFields = *header_->GetDescription()->Fields();
  // The link now takes the year instead of the ID. New row 42 therefore gets 2025, while row 41,
  // added before the change, was checked with 1.
  editRow(headerFields, "Строки", [&] { headerFields.Set_LinkedName("ДокСсылка=Год"); });
  AddRow(*lines, 42, "Сумма", 2.0);
  EXPECT_EQ(lines->GetData()->FieldByName("ДокСсылка").AsInteger(), 2025) << "the header's link text changed";

  GoTo(2);
  ComPtr<ILayer> notes = header_->GetDetail("Примечания", false, false);
  AddRow(*notes, 32, "Текст", "первая");
  EXPECT_EQ(notes->GetData()->FieldByName("Документ").AsInteger(), 2);
  ILayerFieldsDescription& noteFields = *notes->GetDescription()->Fields();
  // The notes have no link text, so their link rests on this class name matching the header. Once
  // it names another layer there is no pair left and the new row's reference stays null.
  editRow(noteFields, "Документ", [&] { noteFields.Set_ClsNameRaw("Другой"); });
  AddRow(*notes, 33, "Текст", "вторая");
  EXPECT_TRUE(notes->GetData()->FieldByName("Документ").IsNull()) << "the detail's reference no longer names the header";
}

// The links a header hands to the handlers of a detail's opening are theirs: what a handler does
// to the list reaches no new row of the detail.
TEST_F(LayerDetails, NewDetailRowsTakeTheLinksAsBuiltNotAsAnOpeningHandlerLeftThem) {
  header_->ConnectController("ОткрытиеДанныхДетализации", MakeController([](IParamValues* params) {
                               ComPtr<IList> links = params->Get_Value("ОписаниеСвязи").AsInterface<IList>();
                               // The handler replaces the list with a link to the year. If new
                               // rows used this same list, row 41 would get 2025 instead of the
                               // document's ID 1.
                               links->Clear();
                               links->Add(ComPtr<IDetailRefFieldInfo>(
                                   MakeCom<TDetailRefFieldInfo>("ДокСсылка", true, "Год", false)));
                             }));
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  AddRow(*lines, 41, "Сумма", 1.0);
  EXPECT_EQ(lines->GetData()->FieldByName("ДокСсылка").AsInteger(), 1);
}

// Spreads the changes over two documents, two details and the header itself, then saves from a
// detail while the header stands on document 2. The edit made for document 1 must be stored as
// well.
TEST_F(LayerDetails, HeaderAndDetailsSaveInOneTransaction) {
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  SetValue(*lines, 12, "Сумма", 160.0);
  GoTo(2);
  ComPtr<ILayer> notes = header_->GetDetail("Примечания", false, false);
  AddRow(*notes, 32, "Текст", "вторая");
  SetValue(*header_, 2, "Название", "Второй документ");

  // Called on the notes, yet the lines and the document's title are stored too, and afterwards the
  // header reports nothing pending.
  notes->CommitUpdates(false);  // a detail commits the whole document

  EXPECT_EQ(StoredLines(), "11:1:100 12:1:160 21:2:700");
  EXPECT_EQ(Stored("select list(ID || ':' || DOC_REF || ':' || TXT, ' ') from (select * from NOTES order by ID)"),
            "31:2:заметка 32:2:вторая");
  EXPECT_EQ(Stored("select TITLE from DOCS where ID = 2"), "Второй документ");
  EXPECT_FALSE(header_->GetUpdatesPending());
  EXPECT_FALSE(header_->HasChangedDetails("", -1));
}

// The header keeps a detail it has saved or rolled back off its list of changed details; an edit
// made after that must put it on the list again, or the next save would leave the edit out.
TEST_F(LayerDetails, ADetailEditedAgainAfterASaveOrARollbackIsSavedAgain) {
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  SetValue(*lines, 11, "Сумма", 101.0);
  header_->CommitUpdates(false);
  // The same row is edited once more after being saved with 101. Storing 102 shows that the detail
  // was noticed as changed a second time.
  SetValue(*lines, 11, "Сумма", 102.0);
  EXPECT_TRUE(header_->HasChangedDetails("Строки", -1));
  header_->CommitUpdates(false);
  EXPECT_EQ(StoredLines(), "11:1:102 12:1:150 21:2:700");

  SetValue(*lines, 12, "Сумма", 999.0);
  // Takes back the 999 before it is saved. The following 151 is a new change on a detail that the
  // header has just treated as unchanged.
  header_->Rollback(false);
  SetValue(*lines, 12, "Сумма", 151.0);
  EXPECT_TRUE(header_->GetUpdatesPending());
  header_->CommitUpdates(false);
  EXPECT_EQ(StoredLines(), "11:1:102 12:1:151 21:2:700");
}

// One of the two line edits breaks the table's check, so the save fails with a valid line edit and
// a changed title beside it. None of the three may reach the database, and all must stay in the
// layers.
TEST_F(LayerDetails, AFailingDetailRollsBackTheHeaderAndKeepsEveryEdit) {
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  SetValue(*lines, 11, "Сумма", 110.0);
  SetValue(*lines, 12, "Сумма", -5.0);  // the table refuses a negative amount
  SetValue(*header_, 1, "Название", "Изменён");

  EXPECT_THROW(header_->CommitUpdates(false), std::exception);

  EXPECT_EQ(Stored("select TITLE from DOCS where ID = 1"), "Первый");
  EXPECT_EQ(StoredLines(), "11:1:100 12:1:150 21:2:700");
  // Both layers must still count their changes as unsaved, including those whose statements raised
  // no error, or a second save would pass over them.
  EXPECT_TRUE(header_->GetData()->UpdatesPending());
  EXPECT_TRUE(lines->GetData()->UpdatesPending());

  SetValue(*lines, 12, "Сумма", 5.0);
  header_->CommitUpdates(false);
  EXPECT_EQ(StoredLines(), "11:1:110 12:1:5 21:2:700");
  EXPECT_EQ(Stored("select TITLE from DOCS where ID = 1"), "Изменён");
}

// The edit is made in the detail and the rollback is called on the header, so the detail must drop
// its pending change and show 100 again without being reopened.
TEST_F(LayerDetails, RollbackOfTheHeaderRollsBackItsDetails) {
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  SetValue(*lines, 11, "Сумма", 999.0);
  header_->Rollback(false);
  EXPECT_FALSE(lines->GetData()->UpdatesPending());
  EXPECT_EQ(Rows(*lines, "Сумма"), "11:100 12:150");
}

// A detail of a header record not stored yet can have no stored rows: it opens empty without a
// statement, and without asking its restriction handlers, whose conditions could not make it
// read any. Once the record is stored, its detail reads its rows again.
TEST_F(LayerDetails, ADetailOfARecordNotStoredYetOpensWithoutAStatementOrItsRestrictions) {
  // The counting manager wraps the project's own one and takes its place in the data access, so
  // reads still give real rows while their statements are recorded.
  auto queries = MakeCom<TCountingQueryManager>(QueryAs<IHostQuery>(project_.Get()));
  dynamic_cast<TLayerDataAccess&>(*manager_->GetDataAccess(nullptr)).SetQueryManager(queries);
  int restrictionsAsked = 0;
  ComPtr<IController> countRestrictions = MakeController([&](IParamValues*) { ++restrictionsAsked; });
  // The header's event hands over each detail as it is created, early enough for the counter to be
  // connected before the restrictions of the first opening are asked for.
  header_->ConnectController("СозданиеДетализации", MakeController([&](IParamValues* params) {
                               params->Get_Value("Детализация").AsInterface<ILayer>()->ConnectController(
                                   "ПолучениеОграниченийДляСлоя", countRestrictions);
                             }));
  GoTo(1);
  EXPECT_EQ(Rows(*header_->GetDetail("Строки", false, false), "Сумма"), "11:100 12:150");
  // Kept as a measure because the number of requests in one opening is not fixed here; the later
  // checks compare with this value and with twice it.
  const int askedByAStoredRecord = restrictionsAsked;
  EXPECT_GT(askedByAStoredRecord, 0);
  TStaticSet& docs = *header_->GetData();
  docs.Append();
  TField& id = docs.FieldByName("ID");
  id.SetReadOnly(false);
  id.SetAsInteger(3);
  docs.FieldByName("Год").SetAsInteger(2026);
  docs.FieldByName("Код").SetAsString("C");
  docs.Post();
  // Cleared after the new document is posted, so that any statement recorded from here on belongs
  // to the opening of its detail.
  queries->selects.clear();

  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  EXPECT_TRUE(lines->GetData()->IsEmpty());
  EXPECT_THAT(queries->selects, ::testing::IsEmpty());
  EXPECT_EQ(restrictionsAsked, askedByAStoredRecord);
  AddRow(*lines, 41, "Сумма", 5.0);
  header_->CommitUpdates(false);

  // A standalone detail is requested to force a new opening; the one kept for the record already
  // holds row 41 and would not prove that it was read from the database.
  ComPtr<ILayer> stored = header_->GetDetail("Строки", true, false);
  EXPECT_EQ(Rows(*stored, "Сумма"), "41:5");
  EXPECT_THAT(queries->selects, ::testing::Not(::testing::IsEmpty()));
  EXPECT_EQ(restrictionsAsked, 2 * askedByAStoredRecord);
}

TEST_F(LayerDetails, DeletingAHeaderRecordDeletesItsDetailRows) {
  GoTo(1);
  header_->GetData()->Delete();
  header_->CommitUpdates(false);
  EXPECT_EQ(StoredLines(), "21:2:700");
  EXPECT_EQ(Stored("select count(*) from DOCS"), "1");
}

// Deleted header records keep no detail layer of their own: their detail rows, and the rows of
// those rows' details, go at the save in its transaction; a detail kept for a record is deleted
// in it as before.
TEST_F(LayerDetails, DeletedHeaderRecordsTakeTheirDetailRowsAtTheSaveWithoutKeepingADetail) {
  GoTo(2);
  // Document 2 has an open detail with an unsaved row when it is deleted, while document 1 has
  // none open. Both ways of removing detail rows thus meet in one save.
  ComPtr<ILayer> keptNotes = header_->GetDetail("Примечания", false, false);
  AddRow(*keptNotes, 32, "Текст", Variant("новая"));
  for (int id : {1, 2}) {
    GoTo(id);
    header_->GetData()->Delete();
  }
  for (int id : {1, 2}) EXPECT_FALSE(header_->GetDetailByID(id, "Строки")) << id;
  // The new note 32 is not in the database yet, so the notes still count 1.
  EXPECT_EQ(Counts(), "2 3 1 4") << "nothing goes before the save";

  header_->CommitUpdates(false);
  EXPECT_EQ(Counts(), "0 0 0 0");
  EXPECT_FALSE(header_->GetUpdatesPending());
}

// A handler refuses the save twice and then lets it through, to show that the record of what must
// be deleted outlasts a failed save.
TEST_F(LayerDetails, ARefusedSaveKeepsDeletedHeadersAndTheirDetailRowsAndTheRetryDeletesThem) {
  bool refuse = true;
  header_->ConnectController("ПередЗакрытиемТранзакции", MakeController([&](IParamValues*) {
    if (refuse) throw EBaseException("Тест", "сохранение отклонено", "Execute");
  }));
  GoTo(1);
  header_->GetData()->Delete();
  EXPECT_THROW(header_->CommitUpdates(false), EBaseException);
  EXPECT_EQ(Counts(), "2 3 1 4");
  EXPECT_TRUE(header_->GetUpdatesPending());
  // The second refusal shows that the deletion was still waiting: the save ran as far as the
  // handler again instead of finding nothing to do.
  EXPECT_THROW(header_->CommitUpdates(false), EBaseException) << "refused again";

  refuse = false;
  header_->CommitUpdates(false);
  EXPECT_EQ(StoredLines(), "21:2:700");
  EXPECT_EQ(Counts(), "1 1 1 0");
}

TEST_F(LayerDetails, ARolledBackDeletionOfAHeaderRecordLeavesItsDetailRows) {
  GoTo(1);
  header_->GetData()->Delete();
  header_->Rollback(false);
  // An unrelated change gives the next save something to do. If the rolled-back deletion had left
  // its mark, this save would remove the rows of document 1.
  SetValue(*header_, 2, "Название", "Изменён");
  header_->CommitUpdates(false);
  EXPECT_EQ(Counts(), "2 3 1 4");
  GoTo(1);
  EXPECT_EQ(Rows(*header_->GetDetail("Строки", false, false), "Сумма"), "11:100 12:150");
}

// Past what one IN list of the database holds, the IDs of the deleted records reach the detail's
// restriction through the transaction's list table.
TEST_F(LayerDetails, ThousandsOfDeletedHeaderRecordsTakeTheirDetailRowsInOneSave) {
  // The rows are inserted over the second connection, and the transaction ends before the header
  // reads, so that its own connection can see them.
  FbTransaction fill(other_);
  fill.Begin();
  // The loop runs from 100 to 2099 and adds 2000 documents with one line each; the line IDs are
  // shifted by 100000 to stay clear of the fixture's. With the two original documents, 2002
  // records are deleted.
  FbStatement(fill,
              "execute block as declare i integer = 100; begin while (i < 2100) do begin "
              "insert into DOCS (ID, YEAR_NO, CODE) values (:i, 2026, 'M' || :i); "
              "insert into LINES (ID, DOC_REF, AMOUNT) values (:i + 100000, :i, 1); i = i + 1; end end")
      .Execute(fill);
  fill.End();
  // The header was opened during setup, before these documents existed, so it has to be read
  // again.
  header_->Open(nullptr, false);
  TStaticSet& data = *header_->GetData();
  // Each deletion shortens the set and leaves another record current, so the loop needs no Next
  // and ends when the set is empty.
  for (data.First(); !data.IsEmpty();) data.Delete();
  header_->CommitUpdates(false);
  EXPECT_EQ(Counts(), "0 0 0 0");
}

TEST_F(LayerDetails, ReopeningTheHeaderDropsUnsavedDetailChangesWithAWarning) {
  std::vector<std::string> warnings;
  // The log level is shared by the whole process, so it is remembered here and put back after the
  // one call under test.
  const LogLevel level = Log::Level();
  Log::SetLevel(static_cast<int>(LogLevel::Warning));
  Log::SetSink([&](LogLevel level, std::string_view, std::string_view message) {
    if (level == LogLevel::Warning) warnings.emplace_back(message);
  });
  GoTo(1);
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  // Two rows of one detail are changed, which should give a single warning that counts 2 records,
  // not one warning for each row.
  SetValue(*lines, 11, "Сумма", 1.0);
  SetValue(*lines, 12, "Сумма", 2.0);
  // Dropping a single detail by its key is refused while it has unsaved changes, unlike reopening
  // the whole header, which drops them and warns.
  EXPECT_THROW(header_->DeleteDetailByID(1, "Строки"), EBaseException);

  header_->Open(nullptr, false);
  Log::SetLevel(static_cast<int>(level));

  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr("\"Док\""));
  EXPECT_THAT(warnings[0], HasSubstr("изменённых записей: 2"));
  EXPECT_FALSE(header_->GetDetailByID(1, "Строки"));
  EXPECT_FALSE(lines->GetCaption()) << "a dropped detail is let go by its header";
  // After reopening, the detail is made anew and reads the stored amounts, so neither 1 nor 2
  // shows.
  GoTo(1);
  EXPECT_EQ(Rows(*header_->GetDetail("Строки", false, false), "Сумма"), "11:100 12:150");
}

// The two refusals have different causes and different messages: a name the header does not
// declare, and a declared name on a header that has no record to link to.
TEST_F(LayerDetails, UnknownNamesAndEmptyHeadersAreRefused) {
  GoTo(1);
  try {
    header_->GetDetail("Нет", false, false);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Слой \"Док\" не имеет детализации с именем \"Нет\"");
  }
  ComPtr<ILayer> empty = manager_->CreateLayer(Variant("Док"));
  // Opened without rows, so the detail name is valid but there is no current record to take link
  // values from.
  empty->OpenEmpty();
  try {
    empty->GetDetail("Строки", false, false);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayer.GetDetail: слой не содержит записей, поэтому детализация слоя не может быть получена");
  }
}

// Details are kept under a key made from their header record. This follows one detail from a
// record without an ID to the same record with one.
TEST_F(LayerDetails, ANewRecordKeysItsDetailsByKeyValuesUntilItHasAnID) {
  TStaticSet& data = *header_->GetData();
  data.Append();
  // A new record draws its ID at once; one whose ID the database gives later has none yet.
  TField& id = data.FieldByName("ID");
  id.SetReadOnly(false);
  id.Clear();
  data.FieldByName("Год").SetAsInteger(2024);
  data.FieldByName("Код").SetAsString("A_1");
  data.Post();
  ComPtr<ILayer> lines = header_->GetDetail("Строки", false, false);
  EXPECT_EQ(Rows(*lines, "Сумма"), "") << "a document not saved has no lines yet";
  auto& details = dynamic_cast<TLayer&>(*header_).Details();
  // With no ID the key is "0" followed by the year and the code. The underscore in "A_1" becomes a
  // hyphen, which leaves the underscore to separate the record from the detail name.
  EXPECT_EQ(details.OpenKeys(), "0,2024,A-1_СТРОКИ ");

  data.Edit();
  id.SetAsInteger(15);
  data.Post();
  // Posting the ID is followed by this explicit call, which moves the kept detail to the key
  // "15_СТРОКИ". The layer stays the same object, so rows already in it are not lost.
  dynamic_cast<TLayer&>(*header_).RekeyNewRecordDetails();
  EXPECT_EQ(details.OpenKeys(), "15_СТРОКИ ");
  EXPECT_EQ(header_->GetDetailByID(15, "Строки").Get(), lines.Get());
  // The detail, kept under its new key, still finds its header record for new rows.
  AddRow(*lines, 41, "Сумма", 1.0);
  EXPECT_EQ(lines->GetData()->FieldByName("ДокСсылка").AsInteger(), 15);
}

}  // namespace
