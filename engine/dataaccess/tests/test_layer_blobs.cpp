// Blob values through LayerBlobs and long texts cut into pieces, saved by committing a layer on a
// throw-away database and read back by opening it again.

#include <gmock/gmock.h>

#include "engine/dataaccess/uLayerBlobQueries.h"
#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// Checks what a layer writes for values that do not fit an ordinary column, comparing the layer's
// view with rows read straight from the database. Most tests share a fixture that builds a
// database from this script, opens the notes layer and edits its dataset; nothing reaches the
// tables until CommitUpdates, and a second layer then reads the result. One test fires the
// query-forming events without saving, to look at the statements themselves. Another cuts text
// into pieces with no database at all. The last uses the two MEMOS layers, whose blob fields lie
// over text columns and must be refused.
constexpr const char* kFixture = R"(
CREATE TABLE NOTES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), PICTURE_IDX INTEGER,
  TEXT1 VARCHAR(1024), TEXT2 VARCHAR(1024), TEXT3 VARCHAR(1024),
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO NOTES (ID, CODE, PICTURE_IDX) VALUES (1, 'первая', 4);
INSERT INTO LayerBlobs (RecordID, ValueIndex, ValueData) VALUES (1, 3, 'старое примечание');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'Заметки', 'NOTES', 'Заметки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (71, 7, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (72, 7, 'Код', 'CODE', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (73, 7, 'Примечание', 'BLOB3', 17, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (74, 7, 'Картинка', 'PICTURE_IDX', 16, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (75, 7, 'Текст', 'TEXT1,TEXT2,TEXT3', 3, 2, 4096);
CREATE TABLE MEMOS (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(40), SHORTNOTE VARCHAR(100), BODY BLOB SUB_TYPE TEXT,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO MEMOS (ID, CODE, SHORTNOTE, BODY) VALUES (1, 'м-1', '17', 'текст записки, который хранит сам столбец');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (8, 'Записки', 'MEMOS', 'Записки.Короткие');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (81, 8, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (82, 8, 'Код', 'CODE', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (83, 8, 'Заметка', 'SHORTNOTE', 17, 2, 0);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (9, 'Записки', 'MEMOS', 'Записки.Полные');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (91, 9, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (92, 9, 'Код', 'CODE', 3, 1, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (93, 9, 'Текст записки', 'BODY', 16, 2, 0);
)";

// A text of `count` Cyrillic letters (two bytes each) with a Latin letter every 100 characters.
std::string CyrillicText(int count) {
  // The Latin letter makes byte offsets irregular: 100 characters take 99 × 2 + 1 = 199 bytes.
  // Byte 1024 therefore falls in the middle of a letter (5 × 199 = 995, then 14 letters and half
  // of the next), so cutting by bytes instead of characters would show.
  std::string text;
  for (int i = 0; i < count; ++i) text += i % 100 == 99 ? std::string("z") : std::string(i % 2 ? "щ" : "Ж");
  return text;
}

// GoogleTest makes a new fixture object for each test, so each has its own database and starts
// from the rows of kFixture, whatever other tests saved or deleted.
class LayerBlobs : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    layer_ = OpenLayer();
  }
  void TearDown() override {
    // The layer is released before the manager that made it, and both before the globals are
    // freed. The project and the database stay until the fixture itself is destroyed.
    layer_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // The notes layer, with the save statements the wiring gives every new layer.
  ComPtr<ILayer> OpenLayer() {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Заметки"));
    layer->Open(nullptr, false);
    return layer;
  }
  TStaticSet& Data() { return *layer_->GetData(); }
  void Edit(int id, const std::string& field, const Variant& value) {
    // A failed ASSERT leaves just this helper: the test is marked as failed but carries on with
    // its next line, without the edit.
    ASSERT_TRUE(Data().Locate("ID", Variant(id)));
    Data().Edit();
    // A null or empty value clears the field, which is how the tests ask for a stored blob to be
    // deleted.
    if (value.IsNullOrEmpty()) Data().FieldByName(field).Clear();
    else Data().FieldByName(field).SetValue(value);
    Data().Post();
  }
  void AddRow(int id, const std::string& note, const std::string& picture) {
    Data().Append();
    TField& idField = Data().FieldByName("ID");
    // The test picks the ID itself, since Blobs and Reread look the record up by it after the
    // commit; the field has to be writable for that.
    idField.SetReadOnly(false);
    idField.SetAsInteger(id);
    Data().FieldByName("Код").SetAsString("код " + std::to_string(id));
    // An empty argument leaves the field untouched, hence null in the new row, instead of storing
    // an empty text.
    if (!note.empty()) Data().FieldByName("Примечание").SetAsString(note);
    if (!picture.empty()) Data().FieldByName("Картинка").SetAsString(picture);
    Data().Post();
  }
  // The LayerBlobs rows of a record: "index=value;" in index order.
  std::string Blobs(int recordId) {
    TStaticSet rows;
    layer_->GetCustomizer()->GetLayerQueryManager()->FetchInto(
        "select ValueIndex, ValueData from LayerBlobs where RecordID = ? order by ValueIndex", {Variant(recordId)}, rows);
    // The separator goes before each pair except the first: two rows give "3=a;4=b", and a record
    // without rows gives an empty string.
    std::string text;
    for (rows.First(); !rows.Eof(); rows.Next())
      text += (text.empty() ? "" : ";") + rows.FieldByName("ValueIndex").AsString() + "=" +
              rows.FieldByName("ValueData").AsString();
    return text;
  }
  // Asks the database directly, past the layer and its dataset, so it shows what was really
  // stored.
  std::string Column(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsString(); }
  // The record as a new opening of the layer reads it.
  std::string Reread(int id, const std::string& field) {
    // A second layer is needed because layer_ still holds the edited values in its own dataset and
    // would return them even if the save had lost them.
    ComPtr<ILayer> fresh = manager_->CreateLayer(Variant("Заметки"));
    fresh->Open(nullptr, false);
    // A missing record and a null field come back as different markers, so a failed comparison
    // tells which of the two happened.
    if (!fresh->GetData()->Locate("ID", Variant(id))) return "<нет записи>";
    TField& value = fresh->GetData()->FieldByName(field);
    return value.IsNull() ? "<null>" : value.AsString();
  }
  // The statements a layer's query-forming event builds for a record kind.
  ComPtr<IParamValues> FormQueries(const char* event, ChangeStatus status) {
    auto params = MakeCom<TParamValues>();
    // The listeners of the event put their statements into this container by name. It must be in
    // the parameters before the event is fired, and is read by the caller afterwards; nothing is
    // executed or saved here.
    auto queries = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(layer_));
    params->Set_AsItf("Запросы", queries);
    params->Set_AsInteger("СтатусЗаписи", static_cast<int32_t>(status));
    params->Set_Value("ОбъектСлоя", Variant(layer_));
    layer_->Get_ConnectionPoints()->FireEvent(event, params.Get());
    return queries;
  }

  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
};

}  // namespace

// Goes through insert, modify and delete in turn. The index is part of a statement's name:
// "Примечание" has the fixed index 3 from its column name BLOB3, while "Картинка", which has a
// column of its own, gets 4.
TEST_F(LayerBlobs, StatementsOfEachRecordKindAndTheIndexesOfTheirFields) {
  ComPtr<IParamValues> inserts = FormQueries("ФормированиеЗапросовНаВставку", ChangeStatus::Inserted);
  ComPtr<IUpdateQuery> insert = inserts->Get_AsItf("ВставкаБлобов3").As<IUpdateQuery>();
  ASSERT_TRUE(insert) << "BLOB3 takes index 3";
  EXPECT_TRUE(inserts->HasValue("ВставкаБлобов4")) << "the next field goes on from it";
  EXPECT_EQ(insert->GetOrder(), 500);
  EXPECT_EQ(insert->GetFailAction(), faRaise);
  EXPECT_EQ(insert->GetExpectedRowsAffected(), 1);
  EXPECT_TRUE(insert->GetCheckCanExecute());
  ComPtr<IInterfaceMap> mainColumns =
      inserts->Get_AsItf("Основной").As<ITableRecordFieldsUpdateQuery>()->GetFields();
  // The main insert carries the index 4 as the value of PICTURE_IDX; the picture itself travels in
  // the separate blob statement.
  EXPECT_EQ(mainColumns->Get("PICTURE_IDX").As<IQueryValue>()->ToString(), "4");
  EXPECT_FALSE(mainColumns->ContainsKey("BLOB3")) << "a fixed index has no column";
  EXPECT_TRUE(mainColumns->ContainsKey("TEXT3"));

  ComPtr<IParamValues> modifies = FormQueries("ФормированиеЗапросовНаИзменение", ChangeStatus::Modified);
  ComPtr<IUpdateQuery> update = modifies->Get_AsItf("ОбновлениеБлобов4").As<IUpdateQuery>();
  ASSERT_TRUE(update);
  EXPECT_EQ(update->GetFailAction(), faFallback);
  // A modified record may have no blob row yet, so an update that fails goes on to its fallback
  // query. The delete for a cleared value ignores failure, because there may be nothing to delete.
  ASSERT_TRUE(update->GetFallbackQuery());
  EXPECT_FALSE(update->GetFallbackQuery()->GetCheckCanExecute());
  EXPECT_EQ(modifies->Get_AsItf("УдалениеБлобов4").As<IUpdateQuery>()->GetFailAction(), faIgnore);

  ComPtr<IParamValues> deletes = FormQueries("ФормированиеЗапросовНаУдаление", ChangeStatus::Deleted);
  // Deleting a record takes one statement for all its values, so no statement per index is
  // expected.
  EXPECT_TRUE(deletes->HasValue("УдалениеБлобов"));
  EXPECT_FALSE(deletes->HasValue("УдалениеБлобов3"));

  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(layer_));
  // The parameters hold the layer but no "Запросы" container, and both handlers must refuse them
  // with an exception.
  EXPECT_THROW(MakeCom<TCreateBlobQueries>()->Execute(params.Get()), EIllegalArgumentException);
  EXPECT_THROW(MakeCom<TModifyQueryForLongStrings>()->Execute(params.Get()), EIllegalArgumentException);
}

TEST_F(LayerBlobs, ABlobAndATextRoundTripThroughLayerBlobs) {
  // The length is given explicitly because the ninth byte is zero: without it the string would end
  // after 8 bytes and the test would not cover binary data.
  const std::string picture("\x89PNG\r\n\x1a\n\0\xff\xfe", 11);
  AddRow(100, "примечание к новой", picture);
  AddRow(101, "", "");
  layer_->CommitUpdates(false);
  EXPECT_EQ(Blobs(100), "3=примечание к новой;4=" + picture);
  EXPECT_EQ(Blobs(101), "") << "null values get no row";
  EXPECT_EQ(Column("select PICTURE_IDX from NOTES where ID = 101"), "4") << "the index column is written anyway";
  EXPECT_EQ(Reread(100, "Примечание"), "примечание к новой");
  EXPECT_EQ(Reread(100, "Картинка"), picture);
  EXPECT_EQ(Reread(101, "Примечание"), "<null>");
}

// One record passes through the states a value can be in, with a commit after each step. The
// fixture gives it a row for index 3 and none for index 4, so the first commit needs both an
// update and an insert.
TEST_F(LayerBlobs, ModifyingUpdatesClearingDeletesAndSettingAgainInserts) {
  Edit(1, "Примечание", Variant("новое примечание"));  // a row exists: updated
  Edit(1, "Картинка", Variant("рисунок"));              // no row: the update falls back to insert
  layer_->CommitUpdates(false);
  EXPECT_EQ(Blobs(1), "3=новое примечание;4=рисунок");

  Edit(1, "Примечание", Variant());
  layer_->CommitUpdates(false);
  EXPECT_EQ(Blobs(1), "4=рисунок");
  EXPECT_EQ(Reread(1, "Примечание"), "<null>");

  // The previous commit removed the row for index 3, so this save has to insert it again although
  // the record is merely modified.
  Edit(1, "Примечание", Variant("снова"));
  layer_->CommitUpdates(false);
  EXPECT_EQ(Blobs(1), "3=снова;4=рисунок");

  ASSERT_TRUE(Data().Locate("ID", Variant(1)));
  Data().Delete();
  layer_->CommitUpdates(false);
  EXPECT_EQ(Blobs(1), "") << "a deleted record takes its values along";
  // Counts the whole table, so a value left behind under another record number would show too.
  EXPECT_EQ(Column("select count(*) from LayerBlobs"), "0");
}

TEST_F(LayerBlobs, ALongCyrillicTextIsCutIntoPiecesOfCharactersAndReadBackWhole) {
  // 2500 characters fill two columns of 1024 and leave 2500 − 2048 = 452 for the third.
  const std::string text = CyrillicText(2500);
  Edit(1, "Текст", Variant(text));
  layer_->CommitUpdates(false);
  EXPECT_EQ(Column("select char_length(TEXT1) || '/' || char_length(TEXT2) || '/' || char_length(TEXT3) from NOTES "
                   "where ID = 1"),
            "1024/1024/452");
  EXPECT_EQ(Reread(1, "Текст"), text);

  // Written by another program with another piece length: read back whole.
  const std::u32string characters = ToCodePoints(text);
  ComPtr<IQueryManager> other = layer_->GetCustomizer()->GetLayerQueryManager();
  // Writes pieces of 700, 1000 and 800 characters past the layer. Reading must join whatever the
  // columns hold, and must not rely on each piece but the last being full.
  other->Execute("update NOTES set TEXT1 = ?, TEXT2 = ?, TEXT3 = ? where ID = 1",
                 {Variant(FromCodePoints(characters.substr(0, 700))), Variant(FromCodePoints(characters.substr(700, 1000))),
                  Variant(FromCodePoints(characters.substr(1700)))});
  EXPECT_EQ(Reread(1, "Текст"), text);
}

TEST(LongStringPieces, PiecesNeverCutACharacterAndPastTheEndAreEmpty) {
  TStaticSet set;
  set.AddField("Текст", FieldType::String, 5000);
  set.Open();
  set.Append();
  set.FieldByName("Текст").SetAsString(CyrillicText(2500));
  set.Post();
  // This buffer is used again after the second Post below, so the test relies on it remaining the
  // buffer of the edited record.
  const RecBuf record = set.CurrentRecord();
  std::string joined;
  // Piece 2 starts at character 2048 and has 452 left; piece 3 would start at 3072, past the end,
  // and must be empty without raising an error.
  const int expected[] = {1024, 1024, 452, 0};
  for (int i = 0; i < 4; ++i) {
    auto piece = MakeCom<TLongStringSectorQueryParam>(set, 1024, i, "Текст");
    const std::string value = piece->GetParamData(record).AsString();
    EXPECT_EQ(CharacterCount(value), static_cast<size_t>(expected[i])) << "piece " << i;
    EXPECT_EQ(piece->GetName(), "ls_Текст" + std::to_string(i));
    joined += value;
  }
  EXPECT_EQ(joined, CyrillicText(2500));
  set.Edit();
  set.FieldByName("Текст").Clear();
  set.Post();
  // A null field gives a null parameter, as distinct from the empty text of a piece past the end.
  EXPECT_TRUE(MakeCom<TLongStringSectorQueryParam>(set, 1024, 0, "Текст")->GetParamData(record).IsNull());
  EXPECT_THROW(TLongStringSectorQueryParam(set, 0, 0, "Текст"), EIllegalArgumentException);
  // The piece length depends on the table as well as the column: FORMULA1 gives 512 for the table
  // layerfields, here in lower case, and 1024 for NOTES.
  EXPECT_EQ(LongStringPieceLength("layerfields", "FORMULA1"), 512);
  EXPECT_EQ(LongStringPieceLength("NOTES", "FORMULA1"), 1024);
}

TEST_F(LayerBlobs, TheLongFieldsAspectLeavesALayerWithLongFieldsAsTheWiringMadeIt) {
  auto listeners = [this] {
    return layer_->Get_ConnectionPoints()->FindDelegate("ФормированиеЗапросовНаВставку")->ListenerCount();
  };
  // Counted before the aspect runs, because the wiring has already connected listeners to the new
  // layer. An equal count afterwards shows that the aspect added no second handler to the insert
  // event.
  const int32_t before = listeners();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(layer_));
  MakeCom<TConnectLongFieldsAspect>()->Execute(params.Get());
  EXPECT_EQ(listeners(), before);
  EXPECT_THROW(MakeCom<TConnectLongFieldsAspect>()->Execute(MakeCom<TParamValues>().Get()), EIllegalArgumentException);
}

// The own column of a blob field holds the number of its value in LayerBlobs, which every save
// writes: a layer that describes a blob field over a column of text is not opened, so no save
// can write that number over the column's text.
TEST_F(LayerBlobs, ABlobFieldOverAColumnThatIsNoIntegerIsRefusedAndTheColumnKeepsItsText) {
  // SHORTNOTE holds '17', which reads as a number, so the refusal has to come from the column's
  // type and not from its present content. BODY covers the case of a text blob column.
  const struct {
    const char* alias;
    const char* field;
    const char* column;
  } cases[] = {
      {"Записки.Короткие", "Заметка", "SHORTNOTE"},
      {"Записки.Полные", "Текст записки", "BODY"},
  };
  for (const auto& c : cases) {
    const std::string stored = Column(std::string("select ") + c.column + " from MEMOS where ID = 1");
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(c.alias));
    try {
      // Expected to throw here. The lines after it run only if the layer opens, and end in a
      // reported failure.
      layer->Open(nullptr, false);
      // Were it open, a save of another field of the row would write the number over the text.
      ASSERT_TRUE(layer->GetData()->Locate("ID", Variant(1)));
      layer->GetData()->Edit();
      layer->GetData()->FieldByName("Код").SetAsString("м-2");
      layer->GetData()->Post();
      layer->CommitUpdates(false);
      ADD_FAILURE() << c.alias << ": the layer opened and saved";
    } catch (const EBaseException& e) {
      // The message has to name the layer, the field and the column with its table, so that
      // whoever maintains the layer description can find the wrong entry.
      EXPECT_THAT(e.what(), ::testing::HasSubstr("Слой \"" + std::string(c.alias) + "\" не открыт")) << e.what();
      EXPECT_THAT(e.what(), ::testing::HasSubstr(std::string("поле \"") + c.field + "\"")) << e.what();
      EXPECT_THAT(e.what(), ::testing::HasSubstr(std::string("столбец ") + c.column + " таблицы MEMOS")) << e.what();
    }
    // Stands outside the try block, so the stored text is compared whether the opening was refused
    // or a save went through.
    EXPECT_EQ(Column(std::string("select ") + c.column + " from MEMOS where ID = 1"), stored) << c.alias;
  }
}
