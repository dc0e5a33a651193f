// Exchange documents read back into layers on a throw-away database: an exported fixture
// re-imported into emptied tables, matching, deleting and details in a table of cases, and
// hostile documents that must leave the database as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/belmaro/uProperties.h"
#include "sync/tests/uExchangeFixture.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

constexpr const char* kFiles = "Тест.Обмен.Файлы";
constexpr const char* kIntegrityOff = "Платформа.ОтключитьКонтрольСсылочнойЦелостности";

// A save writes the control columns every layer table carries; every insert, update and delete
// of the exchanged tables leaves a row in EX_WRITES.
constexpr const char* kWriteCounter = R"(
ALTER TABLE EX_DOCS ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255);
ALTER TABLE EX_LINES ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255);
ALTER TABLE EX_FILES ADD ControlResult INTEGER, ADD ControlMessage VARCHAR(255);
CREATE TABLE EX_WRITES (TABLE_NAME VARCHAR(20));
SET TERM ^ ;
CREATE TRIGGER EX_DOCS_W FOR EX_DOCS ACTIVE AFTER INSERT OR UPDATE OR DELETE AS
BEGIN INSERT INTO EX_WRITES VALUES ('EX_DOCS'); END^
CREATE TRIGGER EX_LINES_W FOR EX_LINES ACTIVE AFTER INSERT OR UPDATE OR DELETE AS
BEGIN INSERT INTO EX_WRITES VALUES ('EX_LINES'); END^
CREATE TRIGGER EX_FILES_W FOR EX_FILES ACTIVE AFTER INSERT OR UPDATE OR DELETE AS
BEGIN INSERT INTO EX_WRITES VALUES ('EX_FILES'); END^
SET TERM ; ^
)";

// The IDs stay out of the columns because rows imported into emptied tables need not get their old
// ones. ID only settles the order of rows that share a NUM_, as the fixture's two Д-1 do.
constexpr const char* kDocumentsDump = "select NUM_, NOTE_, AMOUNT, CODE_, NaturalKey from EX_DOCS order by NUM_, ID";
// A line is shown with its owner's number instead of DOC_ID, so the dump still compares equal
// after the owners got new IDs. The inner join drops a line whose owner is gone.
constexpr const char* kLinesDump =
    "select d.NUM_, l.LINE_, l.TEXT_, l.NaturalKey from EX_LINES l join EX_DOCS d on d.ID = l.DOC_ID order by 1, 2";
// The left join keeps a file that has no data, such as ф-2, whose DATA_ is NULL; its ValueData
// then reads "null". A blob belongs to a file by both the record's ID and the index kept in DATA_.
constexpr const char* kFilesDump =
    "select f.CODE_, f.NOTE_, f.QTY, b.ValueData, f.NaturalKey from EX_FILES f left join LayerBlobs b on b.RecordID = f.ID "
    "and b.ValueIndex = f.DATA_ order by f.CODE_, f.ID";
// LayerData is filtered by LayerRef because the codes layer keeps its rows there under 3100 and
// has no table of its own.
constexpr const char* kCodesDump = "select STRFIELD10, STRFIELD11 from LayerData where LayerRef = 3100 order by 1";

// The tests build a document as text, hand it to sync_ through Import, and read the outcome
// straight from the database with Dump or, when saving is off, from the root layer in the returned
// parameters. Wired or FreshManager has to run before Import, which uses sync_ as it finds it.
class ExchangeImport : public ExchangeFixture {
 protected:
  // The base goes first because the script alters EX_DOCS, EX_LINES and EX_FILES, which must exist
  // by then. Rows put in before the triggers exist leave nothing in EX_WRITES.
  void SetUp() override {
    ExchangeFixture::SetUp();
    RunSqlScript(db_.Connection(), kWriteCounter);
  }

  // The rows of a query, one text per row, binary values in hex.
  std::vector<std::string> Dump(const std::string& sql) {
    TStaticSet rows;
    // The query runs through a manager made for this call and not through the layers sync_ keeps,
    // so changes still pending in a layer do not show up in the result.
    MakeCom<TQueryManager>(db_.Settings())->FetchInto(sql, {}, rows);
    std::vector<std::string> lines;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      std::string line;
      for (int i = 0; i < rows.FieldCount(); ++i) {
        const TField& field = rows.Fields(i);
        // NULL becomes the word "null", which keeps it apart from an empty text; a column really
        // holding the text null would look the same.
        std::string text = field.IsNull() ? "null" : field.AsString();
        if (!field.IsNull() && field.DataType() == FieldType::Blob) {
          static const char* digits = "0123456789ABCDEF";
          std::string hex;
          // The bytes are taken as unsigned so that the shift yields an index from 0 to 15. Byte
          // 0x80 gives digits[8] and digits[0], "80"; as a signed char it would be negative and
          // index before the start of the string.
          for (unsigned char c : text) (hex += digits[c >> 4]) += digits[c & 15];
          text = "0x" + hex;
        }
        // The separator goes before each column but the first, giving rows such as "2|Д-22|по
        // FUID". A "|" inside a value is not escaped, so expected rows have to avoid ambiguous
        // values.
        line += (i ? "|" : "") + text;
      }
      lines.push_back(line);
    }
    return lines;
  }
  // Joins the four dumps into one snapshot that can be compared with a single ==. The "--" after
  // each dump marks its end even when it is empty, so a difference shows which table it belongs
  // to.
  std::vector<std::string> Everything() {
    std::vector<std::string> all;
    for (const char* sql : {kDocumentsDump, kLinesDump, kFilesDump, kCodesDump}) {
      std::vector<std::string> rows = Dump(sql);
      all.insert(all.end(), rows.begin(), rows.end());
      all.emplace_back("--");
    }
    return all;
  }
  // The count also includes rows written by the test's own Execute calls and never goes back, so
  // callers take a value first and compare with it later. LayerData and LayerBlobs have no trigger
  // here: writes to codes and blobs do not show in it.
  int Writes() { return std::stoi(Dump("select count(*) from EX_WRITES").at(0)); }

  // The rows of the fixture as a case starts from them: without the second Д-1, whose natural key
  // a save of the first would refuse.
  void RestoreRows() {
    for (const char* sql :
         {"delete from EX_LINES", "delete from EX_DOCS", "delete from EX_FILES", "delete from LayerData where LayerRef = 3100",
          "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey) values (31101, 3100, '01', 'Первый', '01')",
          "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey) values (31102, 3100, '02', 'Второй', '02')",
          "insert into EX_DOCS values (1, 'Д-1', 'первый', 10.5, 31101, '01', 3200, 'Д-1', NULL, NULL)",
          "insert into EX_DOCS values (2, 'Д-2', 'с \"кавычками\" & <знаками>', 20, 31102, '02', 3200, 'Д-2', NULL, NULL)",
          "insert into EX_DOCS values (4, 'Д-4', NULL, NULL, NULL, NULL, 3200, 'Д-4', NULL, NULL)",
          "insert into EX_LINES values (11, 1, '03', 'третья', 1, 'Д-1', 3300, '03', NULL, NULL)",
          "insert into EX_LINES values (12, 1, '01', 'первая', 1, 'Д-1', 3300, '01', NULL, NULL)",
          "insert into EX_LINES values (13, 1, '02', 'вторая', 1, 'Д-1', 3300, '02', NULL, NULL)",
          "delete from LayerBlobs where RecordID = 1",
          "insert into EX_FILES values (1, 'ф-1', 'с данными', 5, 1, 3800, 'ф-1', NULL, NULL)",
          "insert into LayerBlobs (RecordID, ValueIndex, ValueData) values (1, 1, x'00017F80FF0D0A41')",
          "insert into EX_FILES values (2, 'ф-2', NULL, NULL, NULL, 3800, 'ф-2', NULL, NULL)"})
      Execute(sql);
  }

  // The layer's records exported into one document, as its text.
  std::string Exported(const std::string& alias) {
    // Documents left by an earlier export in the same test are dropped first, since exactly one is
    // expected below.
    documents_.clear();
    Export(Opened(alias).Get(), true);
    // ASSERT_EQ cannot be used in a function that returns a value, so the test goes on after a
    // mismatch; the empty text returned below avoids indexing an empty vector.
    EXPECT_EQ(documents_.size(), 1u) << alias;
    return documents_.empty() ? std::string() : documents_[0].text;
  }

  // A fresh manager by name, wired as for an export (the field lists serve the import).
  void FreshManager() {
    // The old manager is finalized before Wired sets up the next one. The check for null lets a
    // test call this first, without an earlier Wired, as the table of cases does.
    if (sync_) sync_->Finalize();
    Wired();
  }

  // The text is parsed here, before the manager is called. A parser's refusal therefore comes out
  // of the same Import call as a failure of the manager, and a test can catch both alike.
  static ComPtr<IExchangeDocument> Document(const std::string& text) {
    auto document = MakeCom<TExchangeDocument>();
    document->Document() = TXmlDocument::LoadFromText(text, "тест");
    return ComPtr<IExchangeDocument>(document);
  }

  ComPtr<IParamValues> Import(const std::string& text, std::initializer_list<std::pair<const char*, Variant>> extra = {}) {
    return ImportDocument(Document(text), extra);
  }
  // Takes a document that is already built, for content that never was text. The parameters are
  // returned because the import also answers through them: with saving off, the root layer is
  // found under "Слой". Exceptions of the import pass through to the caller.
  ComPtr<IParamValues> ImportDocument(ComPtr<IExchangeDocument> document,
                                      std::initializer_list<std::pair<const char*, Variant>> extra = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("ХМЛДокумент", Variant(document));
    for (const auto& [name, value] : extra) params->Set_Value(name, value);
    sync_->Import(params.Get());
    return params;
  }
};

// A document of the documents layer holding the given Объект elements (UTF-8 text).
std::string Documents(const std::string& objects, const std::string& rootAttributes = "") {
  // Both arguments go into the text as they are. The objects must already be escaped as XML, with
  // a line break in an attribute written as &#13;&#10;, and rootAttributes must begin with a space
  // to stand apart from the version before it.
  return "<Выгрузка Класс=\"Тест.Обмен.Документы\" ВерсияСинхронизатора=\"100\"" + rootAttributes + ">" + objects +
         "</Выгрузка>";
}
std::string FilesDocument(const std::string& objects, const std::string& rootAttributes = "") {
  return "<Выгрузка Класс=\"Тест.Обмен.Файлы\" ВерсияСинхронизатора=\"100\"" + rootAttributes + ">" + objects +
         "</Выгрузка>";
}
// The same three lines RestoreRows gives Д-1. A document that has to leave Д-1 untouched must
// carry them, because an element of Д-1 without its Строки deletes its lines.
constexpr const char* kLinesOfD1 =
    "<Строки Класс=\"Тест.Обмен.Строки\"><Объект Документ=\"1\" Строка=\"01\" Текст=\"первая\"/>"
    "<Объект Документ=\"1\" Строка=\"02\" Текст=\"вторая\"/><Объект Документ=\"1\" Строка=\"03\" Текст=\"третья\"/></Строки>";

TEST_F(ExchangeImport, ExportedRowsComeBackIntoEmptiedTablesAndASecondImportWritesNothing) {
  Wired();
  const std::string documents = Exported(kDocuments);
  const std::string files = Exported(kFiles);
  // The second Д-1 (ID 3) is not exported: its natural key was written already.
  Execute("delete from EX_LINES where DOC_ID = 3");
  // The row goes after its lines and before the snapshot is taken: the exported document lacks it,
  // so a snapshot containing it could never be matched by the import.
  Execute("delete from EX_DOCS where ID = 3");
  const std::vector<std::string> before = Everything();
  Execute("delete from EX_LINES");
  Execute("delete from EX_DOCS");
  Execute("delete from EX_FILES");

  // The import starts on a manager that has not exported, so it cannot find the deleted rows in
  // layers the export had opened.
  FreshManager();
  Import(documents);
  Import(files);
  EXPECT_EQ(Everything(), before);
  // The codes rows were never deleted, so the imported documents must find the existing ones. Д-4
  // has no code and drops out of the inner join, which leaves two.
  EXPECT_THAT(Dump("select count(*) from EX_DOCS d join LayerData c on c.LayerRef = 3100 and c.STRFIELD10 = d.CODE_"),
              ElementsAre("2"))
      << "Д-1 and Д-2 hold the key of the codes records they refer to";

  // Both values are taken after the first import. The IDs are kept separately because the dumps
  // leave them out: rows deleted and added again with equal values would pass the comparison of
  // Everything.
  const int written = Writes();
  const std::vector<std::string> ids = Dump("select ID from EX_DOCS union all select ID from EX_LINES order by 1");
  FreshManager();
  // With saving off the layer comes back before any save, so it can be asked whether the import
  // changed something in it. The saved import further down then checks the same through the
  // triggers.
  ComPtr<ILayer> root = Import(documents, {{"СохранятьВБазуДанных", Variant(false)}})->Get_Value("Слой").AsInterface<ILayer>();
  ASSERT_TRUE(root);
  EXPECT_FALSE(root->GetUpdatesPending()) << "an unchanged document changes nothing";
  FreshManager();
  Import(documents);
  Import(files);
  EXPECT_EQ(Writes(), written) << "nothing is written again";
  EXPECT_EQ(Dump("select ID from EX_DOCS union all select ID from EX_LINES order by 1"), ids);
}

TEST_F(ExchangeImport, CasesOfMatchingDeletingAndDetails) {
  // The codes record that the controller below supplies on request. RestoreRows leaves only the
  // codes 01 and 02, so a reference to 03 can be resolved only by loading this document.
  const std::string codes03 =
      "<Выгрузка Класс=\"Тест.Обмен.Коды\" ВерсияСинхронизатора=\"100\"><Объект Код=\"03\" Наименование=\"Третий\"/></Выгрузка>";
  struct Case {
    const char* name;
    // Imported one after another on the same manager, so a later document meets what the earlier
    // one left in the layers as well as in the tables.
    std::vector<std::string> documents;
    bool insertOnly = false;
    const char* failure = nullptr;  // a part of the message; nullptr: succeeds
    const char* query = kDocumentsDump;
    std::vector<std::string> rows;
  } const cases[] = {
      {"delete a found record", {Documents("<Объект Номер=\"Д-2\" Internal_DeleteRecord=\"Y\"/>")}, false, nullptr,
       "select NUM_ from EX_DOCS order by ID", {"Д-1", "Д-4"}},
      {"delete a missing record", {Documents("<Объект Номер=\"Д-9\" Internal_DeleteRecord=\"Y\"/>")}, false, nullptr,
       "select NUM_ from EX_DOCS order by ID", {"Д-1", "Д-2", "Д-4"}},
      {"delete in insert-only mode", {Documents("<Объект Номер=\"Д-2\" Internal_DeleteRecord=\"Y\"/>")}, true,
       "Попытка удалить запись без натурального ключа или в режиме только вставки", "select NUM_ from EX_DOCS order by ID",
       {"Д-1", "Д-2", "Д-4"}},
      {"match by FUID whatever the key",
       {Documents("<Объект FUID=\"2\" Номер=\"Д-22\" Примечание=\"по FUID\"/>", " MatchByFUID=\"1\"")}, false, nullptr,
       "select ID, NUM_, NOTE_ from EX_DOCS where ID = 2", {"2|Д-22|по FUID"}},
      {"insert-only twice appends twice",
       {FilesDocument("<Объект Код=\"ф-3\"/>", " ОтключитьКонтрольНатуральногоКлюча=\"1\""),
        FilesDocument("<Объект Код=\"ф-3\"/>", " ОтключитьКонтрольНатуральногоКлюча=\"1\"")},
       true, nullptr, "select CODE_ from EX_FILES order by ID", {"ф-1", "ф-2", "ф-3", "ф-3"}},
      {"fewer detail elements delete the rest",
       {Documents("<Объект Номер=\"Д-1\"><Строки Класс=\"Тест.Обмен.Строки\"><Объект Документ=\"1\" Строка=\"01\" "
                  "Текст=\"первая\"/><Объект Документ=\"1\" Строка=\"03\" Текст=\"третья!\"/></Строки></Объект>")},
       false, nullptr, "select DOC_ID, LINE_, TEXT_ from EX_LINES order by DOC_ID, LINE_",
       {"1|01|первая", "1|03|третья!"}},
      {"a missing detail element empties the detail", {Documents("<Объект Номер=\"Д-1\" Примечание=\"без строк\"/>")}, false,
       nullptr, "select DOC_ID, LINE_ from EX_LINES order by DOC_ID, LINE_", {}},
      {"one line code under two owners",
       {Documents(std::string("<Объект Номер=\"Д-1\">") + kLinesOfD1 +
                  "</Объект><Объект Номер=\"Д-2\"><Строки Класс=\"Тест.Обмен.Строки\"><Объект Документ=\"2\" "
                  "Строка=\"01\" Текст=\"у второго\"/></Строки></Объект>")},
       false, nullptr, "select d.NUM_, l.LINE_, l.TEXT_ from EX_LINES l join EX_DOCS d on d.ID = l.DOC_ID order by l.ID",
       {"Д-1|03|третья", "Д-1|01|первая", "Д-1|02|вторая", "Д-2|01|у второго"}},
      // The component is read in the middle of the document's references; the elements after it
      // still find their records.
      {"a reference found through a loaded component",
       {Documents("<Объект Номер=\"Д-7\" Код=\"03\"/><Объект Номер=\"Д-8\" Код=\"01\"/>")}, false, nullptr,
       "select d.NUM_, d.CODE_, c.STRFIELD11 from EX_DOCS d left join LayerData c on c.LayerRef = 3100 and "
       "c.STRFIELD10 = d.CODE_ where d.NUM_ in ('Д-7', 'Д-8') order by 1",
       {"Д-7|03|Третий", "Д-8|01|Первый"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRows();
    FreshManager();
    // Connected anew for each case because FreshManager has just replaced the manager. For a key
    // other than 03 the parameters stay untouched, so no document is offered. The handler refers
    // to codes03, which lives until the end of the test.
    sync_->ConnectController("ЗагрузкаОписаний", MakeController([&](IParamValues* params) {
                               if (params->Get_AsString("НатуральныйКлюч") == "03")
                                 params->Set_Value("ХМЛДокумент", Variant(Document(codes03)));
                             }));
    std::string failure;
    for (const std::string& document : c.documents) {
      failure = FailureOf([&] { Import(document, {{"РазрешитьДублированиеЗаголовков", Variant(c.insertOnly)}}); });
      // Stopping at the first failure keeps its message; the next document would overwrite it with
      // its own result.
      if (failure != "no failure") break;
    }
    if (c.failure) EXPECT_THAT(failure, HasSubstr(c.failure));
    else EXPECT_EQ(failure, "no failure");
    // The rows are compared after an expected failure too, so a refused deletion must also have
    // left Д-2 in place.
    EXPECT_EQ(Dump(c.query), c.rows);
  }
}

// New records draw their IDs in one step where the document surely adds them, and an import
// that matches existing records burns no values of the shared generator.
TEST_F(ExchangeImport, NewRecordsDrawExactlyTheIDsTheyTake) {
  struct Case {
    const char* name;
    std::string document;
    bool insertOnly;
    const char* table;
    // The expected number of rows added and, at the same time, of generator values drawn.
    int added;
  } const cases[] = {
      {"every element matches a record",
       Documents("<Объект Номер=\"Д-1\" Примечание=\"иное\"/><Объект Номер=\"Д-2\"/><Объект Номер=\"Д-4\"/>"), false,
       "EX_DOCS", 0},
      {"two elements match, three are new",
       Documents("<Объект Номер=\"Д-1\"/><Объект Номер=\"Д-2\"/><Объект Номер=\"Д-5\"/><Объект Номер=\"Д-6\"/>"
                 "<Объект Номер=\"Д-7\"/>"),
       false, "EX_DOCS", 3},
      {"insert-only", FilesDocument("<Объект Код=\"ф-5\"/><Объект Код=\"ф-6\"/><Объект Код=\"ф-7\"/>",
                                    " ОтключитьКонтрольНатуральногоКлюча=\"1\""),
       true, "EX_FILES", 3},
  };
  // gen_id with a step of 0 reads the generator without advancing it, so measuring does not
  // disturb what is measured; rdb$database serves as a table of one row.
  auto generator = [&] { return std::stoll(Dump("select gen_id(G_Shared, 0) from rdb$database").at(0)); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRows();
    FreshManager();
    // Read after the manager is wired, so the difference covers the import alone. The rows of
    // RestoreRows bring their own IDs and draw none.
    const long long before = generator();
    Import(c.document, {{"РазрешитьДублированиеЗаголовков", Variant(c.insertOnly)}});
    // An ID drawn and then not used shows here as a larger difference. For two matching and three
    // new elements the generator moves by 3, and the count below then requires three rows with IDs
    // above the old value, so the new rows took the IDs drawn for them.
    EXPECT_EQ(generator() - before, c.added);
    EXPECT_EQ(Dump("select count(*) from " + std::string(c.table) + " where ID > " + std::to_string(before)),
              std::vector<std::string>{std::to_string(c.added)});
  }
}

// A reference the layer stores in a column of its own (here the documents' "Код", made a value
// field) gets the ID of the record its natural key finds, beside the values its linked fields
// copy; a key that finds nothing fails and writes nothing.
TEST_F(ExchangeImport, StoredReferencesTakeTheIDOfTheRecordTheirKeyFinds) {
  // Done before the first FreshManager of this test, so each import here starts after the change
  // of role.
  Execute("update LayerFields set FieldRole = 2 where ID = 32005");
  constexpr const char* kReferences = "select NUM_, CODE_REF, CODE_ from EX_DOCS where NUM_ in ('Д-1', 'Д-2', 'Д-4') order by 1";
  // The state RestoreRows writes. The failing cases expect it unchanged, and so does the import at
  // the end.
  const std::vector<std::string> stored = {"Д-1|31101|01", "Д-2|31102|02", "Д-4|null|null"};
  struct Case {
    const char* name;
    std::string objects;
    const char* failure;  // a part of the message; nullptr: succeeds
    std::vector<std::string> rows;
  } const cases[] = {
      {"a key set, another changed, one emptied",
       "<Объект Номер=\"Д-1\" Код=\"02\"/><Объект Номер=\"Д-2\" Код=\"\"/><Объект Номер=\"Д-4\" Код=\"01\"/>", nullptr,
       {"Д-1|31102|02", "Д-2|null|null", "Д-4|31101|01"}},
      {"a record the same document adds",
       "<Коллекция Класс=\"Тест.Обмен.Коды\"><Объект Код=\"04\" Наименование=\"Четвертый\"/></Коллекция>"
       "<Объект Номер=\"Д-4\" Код=\"04\"/>",
       nullptr, {"Д-1|31101|01", "Д-2|31102|02", "Д-4|{04}|04"}},
      {"line breaks inside the key", "<Объект Номер=\"Д-4\" Код=\"0&#13;&#10;2\"/>", nullptr,
       {"Д-1|31101|01", "Д-2|31102|02", "Д-4|31102|02"}},
      {"a key that finds nothing", "<Объект Номер=\"Д-4\" Код=\"99\"/>", "натуральным ключем [99]", stored},
      {"an ID in place of the key", "<Объект Номер=\"Д-4\" Код=\"31101\"/>", "натуральным ключем [31101]", stored},
      {"a key written as SQL", "<Объект Номер=\"Д-4\" Код=\"01' or '1'='1\"/>", "натуральным ключем [01' or '1'='1]",
       stored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreRows();
    Execute("delete from LayerData where LayerRef = 3100 and ID > 31102");
    FreshManager();
    // Only the attributes a case names are in its document. An empty Код clears the reference of
    // Д-2 in the first case, which differs from leaving the attribute out.
    const std::string failure = FailureOf([&] { Import(Documents(c.objects)); });
    if (c.failure) EXPECT_THAT(failure, HasSubstr(c.failure));
    else EXPECT_EQ(failure, "no failure");
    // "{04}" stands for the ID the new code was given.
    const std::vector<std::string> added = Dump("select ID from LayerData where LayerRef = 3100 and STRFIELD10 = '04'");
    std::vector<std::string> rows = c.rows;
    // The ID of the new code is known only after the import. If it were 40001, "Д-4|{04}|04" would
    // become "Д-4|40001|04"; the 4 is the length of the placeholder. When no code was added, "?"
    // makes the comparison fail instead of reading an empty vector.
    for (std::string& row : rows)
      if (const size_t at = row.find("{04}"); at != std::string::npos) row.replace(at, 4, added.empty() ? "?" : added[0]);
    // In the failing cases this shows that the key was taken as a whole: 31101 is not accepted as
    // an ID although such a record exists, and the key with quotes does not match 01.
    EXPECT_EQ(Dump(kReferences), rows);
  }
  // Reading the stored references again changes nothing.
  RestoreRows();
  FreshManager();
  // Counted after RestoreRows, whose own deletes and inserts fire the triggers.
  const int written = Writes();
  // Д-1 carries its lines so that they are not deleted, which would count as writes; Д-2 and Д-4
  // have none. Notes and amounts are missing from the elements and must keep their stored values.
  Import(Documents(std::string("<Объект Номер=\"Д-1\" Код=\"01\">") + kLinesOfD1 +
                   "</Объект><Объект Номер=\"Д-2\" Код=\"02\"/><Объект Номер=\"Д-4\"/>"));
  EXPECT_EQ(Writes(), written);
  EXPECT_EQ(Dump(kReferences), stored);
}

TEST_F(ExchangeImport, WithoutSavingTheRootLayerComesBackAndNothingIsCommitted) {
  Wired();
  const std::vector<std::string> before = Everything();
  ComPtr<IParamValues> params =
      Import(Documents("<Объект Номер=\"Д-2\" Примечание=\"не сохранено\"/><Объект Номер=\"Д-8\"/>"),
             {{"СохранятьВБазуДанных", Variant(false)}});
  ComPtr<ILayer> root = params->Get_Value("Слой").AsInterface<ILayer>();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetDescription()->Get_Alias(), kDocuments);
  // Pending updates prove that the document was read and changed the layer. The unchanged database
  // alone would also fit an import that did nothing.
  EXPECT_TRUE(root->GetUpdatesPending());
  EXPECT_EQ(Everything(), before);
}

TEST_F(ExchangeImport, TwoDocumentsOnOneManagerNumberTheirElementsConsecutively) {
  Wired();
  std::vector<int64_t> numbers;
  // Records the number each element's row carries when the event comes. The second import has to
  // go on with 3 and 4: starting again at 1 would give its elements numbers already used on this
  // manager.
  sync_->ConnectController("ПослеИмпортаСсылочнойЗаписи", MakeController([&](IParamValues* params) {
                             ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
                             numbers.push_back(layer->GetData()->FieldByName("$FieldProcessedNum").AsInteger());
                           }));
  for (int i = 0; i < 2; ++i)
    Import(Documents("<Объект Номер=\"Д-1\"/><Объект Номер=\"Д-2\"/>"), {{"СохранятьВБазуДанных", Variant(false)}});
  EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 4)) << "pass 1 finds each element's record by its number";
}

// The natural keys one import read of a layer serve the next import on the same manager only
// while the layer's rows are as that import left them: rows read again in between (here with a
// record another workplace added) are matched by their keys, not added again.
TEST_F(ExchangeImport, TheNextImportMatchesRowsTheLayerReadSinceTheLast) {
  Wired();
  Import(Documents("<Объект Номер=\"Д-5\"/>"));
  Execute("insert into EX_DOCS values (60, 'Д-6', NULL, NULL, NULL, NULL, 3200, 'Д-6', NULL, NULL)");
  // Reads the layer again so that it holds record 60, which was inserted past the manager. The
  // keys remembered from the first import know nothing of Д-6.
  sync_->GetLayer(kDocuments, nullptr)->Open(nullptr, true);
  Import(Documents("<Объект Номер=\"Д-6\" Примечание=\"найден\"/><Объект Номер=\"Д-5\" Примечание=\"тоже\"/>"));
  // Д-6 must still have ID 60, which an added record would not have, and two rows in all rule out
  // duplicates. The ID of Д-5 was drawn during the import and cannot be known here, so only the
  // end of its row is compared.
  EXPECT_THAT(Dump("select ID, NUM_, NOTE_ from EX_DOCS where NUM_ in ('Д-5', 'Д-6') order by NUM_"),
              ElementsAre(::testing::EndsWith("|Д-5|тоже"), "60|Д-6|найден"));
  // Nothing changed since: the next import takes the keys the last one kept.
  Import(Documents("<Объект Номер=\"Д-6\" Примечание=\"ещё раз\"/>"));
  EXPECT_THAT(Dump("select ID, NUM_, NOTE_ from EX_DOCS where NUM_ = 'Д-6'"), ElementsAre("60|Д-6|ещё раз"));
}

// The field list is asked at every record read and serves that record: a later answer reads the
// records after it, and the names it lists are found whatever their letter case. The events
// around a record's values reach a handler of the second alone with the record's layer and
// element.
TEST_F(ExchangeImport, EveryRecordIsReadByTheFieldListAnsweredForIt) {
  Wired();
  int asked = 0;
  sync_->ConnectController("ПолучитьСписокПолей", MakeController([&](IParamValues* params) {
                             // The first answer serves Д-8 in the first pass and is the only one
                             // listing the note. Д-8 therefore gets "восьмой" and Д-9 keeps a null
                             // note, although its element has one. The later answers, without the
                             // note, must not clear what the first one read.
                             params->Set_AsString("Поля", ++asked == 1 ? "номер,ПРИМЕЧАНИЕ,Сумма" : "Номер,Сумма");
                           }));
  std::vector<std::string> seen;
  sync_->ConnectController("ПослеИмпортаЗаписи", MakeController([&](IParamValues* params) {
                             ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
                             // The number is taken from both the element and the layer's current
                             // row, so the two halves agree only if the event comes while the
                             // layer stands on the record of that element. Two entries are
                             // expected, so it comes once per record and not once per pass.
                             TXmlNode element = params->Get_Value("ХМЛЭлемент").AsInterface<IExchangeElement>()->Element();
                             seen.push_back(layer->GetDescription()->Get_Alias() + " " +
                                            element.Attribute("Номер").value_or("?") + " " +
                                            layer->GetData()->FieldByName("Номер").AsString());
                           }));
  Import(Documents("<Объект Номер=\"Д-8\" Примечание=\"восьмой\" Сумма=\"8\"/>"
                   "<Объект Номер=\"Д-9\" Примечание=\"девятый\" Сумма=\"9\"/>"));
  EXPECT_EQ(asked, 4) << "two records, two passes";
  EXPECT_THAT(seen, ElementsAre(std::string(kDocuments) + " Д-8 Д-8", std::string(kDocuments) + " Д-9 Д-9"));
  EXPECT_THAT(Dump("select NUM_, NOTE_, AMOUNT from EX_DOCS where NUM_ in ('Д-8', 'Д-9') order by NUM_"),
              ElementsAre("Д-8|восьмой|8", "Д-9|null|9"));
}

TEST_F(ExchangeImport, HostileDocumentsFailClearlyAndLeaveTheDatabaseAsItWas) {
  Wired();
  const std::string exported = Exported(kDocuments);
  // Makes the database itself refuse one particular note, so that a save can fail after other
  // layers have been written. The constraint's name is what the expected message is searched for.
  // It is added after the export, which needs none of it.
  Execute("alter table EX_DOCS add constraint EX_DOCS_NOTE check (NOTE_ is distinct from 'запрещено')");
  std::string deep = "<Выгрузка Класс=\"Тест.Обмен.Документы\">";
  // Each round opens two elements, so the text nests 20,000 levels below the root, far beyond the
  // 64 of the expected message.
  for (int i = 0; i < 10000; ++i) deep += "<Объект Номер=\"Д-1\"><Строки Класс=\"Тест.Обмен.Строки\">";
  for (int i = 0; i < 10000; ++i) deep += "</Строки></Объект>";
  deep += "</Выгрузка>";
  // Collections nested past the limit in a document built in memory (no parser limits it).
  auto nested = MakeCom<TExchangeDocument>();
  {
    TXmlDocument& xml = nested->Document();
    TXmlNode parent = xml.CreateElement("Выгрузка");
    xml.SetDocumentElement(parent);
    // Each new collection is appended to the one before it and then becomes the parent, giving a
    // chain of 200. With no text to parse, only the import itself can stop it.
    for (int i = 0; i < 200; ++i) {
      TXmlNode collection = xml.CreateElement("Коллекция");
      collection.SetAttribute("Класс", kFiles);
      xml.AppendChild(parent, collection);
      parent = collection;
    }
  }
  struct Case {
    const char* name;
    // Held as a function so that the call is made inside FailureOf and not while the table is
    // built. The lambdas refer to exported, deep and nested, which have to outlive the loop.
    std::function<void()> import;
    const char* failure;
  } const cases[] = {
      {"a truncated file", [&] { Import(exported.substr(0, exported.size() / 2)); }, "отклонён"},
      {"text in an integer field",
       [&] {
         // Two valid elements come before the faulty one, so the case also shows that ф-7 and ф-8
         // do not stay behind, and that the message names the element at fault.
         Import(FilesDocument("<Объект Код=\"ф-7\" Количество=\"1\"/><Объект Код=\"ф-8\" Количество=\"2\"/>"
                              "<Объект Код=\"ф-9\" Количество=\"много\"/>"));
       },
       "ф-9"},
      {"10,000 nested details", [&] { Import(deep); }, "вложенность больше 64"},
      {"collections nested past the limit", [&] { ImportDocument(ComPtr<IExchangeDocument>(nested)); },
       "вложен глубже 64"},
      {"a FUID two elements share",
       [&] { Import(FilesDocument("<Объект Код=\"ф-7\" FUID=\"77\"/><Объект Код=\"ф-8\" FUID=\"77\"/>", " MatchByFUID=\"1\"")); },
       "один FUID 77: [ф-7] и [ф-8]"},
      {"the third layer of the commit list fails",
       [&] {
         // The two collections are committed before the root layer, so the codes and files are
         // already written when the constraint refuses the note of Д-2. Both must be undone along
         // with it.
         Import(Documents("<Коллекция Класс=\"Тест.Обмен.Коды\"><Объект Код=\"04\" Наименование=\"Четвертый\"/></Коллекция>"
                          "<Коллекция Класс=\"Тест.Обмен.Файлы\"><Объект Код=\"ф-5\"/></Коллекция>"
                          "<Объект Номер=\"Д-2\" Примечание=\"запрещено\"/>"));
       },
       "EX_DOCS_NOTE"},
  };
  const std::vector<std::string> before = Everything();
  const int written = Writes();
  // The cases share one manager, so each import after the first also runs in whatever state the
  // failure before it left behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, so that a switch left changed by one case is not blamed on the
    // next.
    SystemProperties().Set(kIntegrityOff, "");
    EXPECT_THAT(FailureOf(c.import), HasSubstr(c.failure));
    EXPECT_EQ(Everything(), before);
    // The triggers write in the transaction of the change itself, so their rows vanish on a
    // rollback. An equal count means that nothing stayed, not that nothing was tried.
    EXPECT_EQ(Writes(), written);
    EXPECT_EQ(SystemProperties().Get(kIntegrityOff), "") << "the integrity switch is back";
    // The count is asked of the implementing class; a manager of another class would make the cast
    // throw std::bad_cast.
    EXPECT_EQ(dynamic_cast<TSynchronizationManager&>(*sync_.Get()).CachedLayerCount(), 0u)
        << "a failed import forgets its layers";
  }
}

// The order follows the nesting, not the text: Д-5 is the first element of the document, yet its
// layer comes last, after the codes nested inside the files.
TEST_F(ExchangeImport, NestedCollectionsCommitBeforeTheRootLayer) {
  Wired();
  std::vector<std::string> order;
  sync_->ConnectController("ПередКомитом", MakeController([&](IParamValues* params) {
                             order.push_back(params->Get_Value("Слой").AsInterface<ILayer>()->GetDescription()->Get_Alias());
                           }));
  Import(Documents("<Объект Номер=\"Д-5\"/><Коллекция Класс=\"Тест.Обмен.Файлы\"><Объект Код=\"ф-5\"/>"
                   "<Коллекция Класс=\"Тест.Обмен.Коды\"><Объект Код=\"05\" Наименование=\"Пятый\"/></Коллекция>"
                   "</Коллекция>"));
  EXPECT_THAT(order, ElementsAre("Тест.Обмен.Коды", kFiles, kDocuments));
  EXPECT_THAT(Dump("select NUM_ from EX_DOCS where NUM_ = 'Д-5' union all select CODE_ from EX_FILES where CODE_ = 'ф-5' "
                   "union all select STRFIELD11 from LayerData where LayerRef = 3100 and STRFIELD10 = '05'"),
              ElementsAre("Д-5", "ф-5", "Пятый"));
}

TEST_F(ExchangeImport, PassFailuresNameThePassAndTheImportStack) {
  Wired();
  try {
    // The unknown element stands inside the details of Д-1 after a valid line, so the import is
    // already within Д-1 when it fails, and the stack in the message must name that document.
    Import(Documents(std::string("<Объект Номер=\"Д-1\"><Строки Класс=\"Тест.Обмен.Строки\"><Объект Документ=\"1\" "
                                 "Строка=\"01\"/><Пусто/></Строки></Объект>")));
    // Without this a missing exception would pass unnoticed. It does not end the test, so the
    // second failure is still checked.
    ADD_FAILURE() << "no failure";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.MethodName(), "Вставка данных документа: ");
    EXPECT_THAT(e.Message(), HasSubstr("Формат описания докуента не поддерживается."));
    EXPECT_THAT(e.Message(), HasSubstr("Стек импорта: \r\nИмпорт документа [Тест.Обмен.Документы]: Д-1\r\n"));
  }
  try {
    // The element itself is well formed and gets through the first pass; only the search for the
    // code 99 fails, which is why the method named is the one that sets references.
    Import(Documents("<Объект Номер=\"Д-7\" Код=\"99\"/>"));
    ADD_FAILURE() << "no failure";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.MethodName(), "Проставление ссылок в документе: ");
    EXPECT_THAT(e.Message(), HasSubstr("Не найден объект с натуральным ключем [99], контекст [] в слое {Тест.Обмен.Коды}"));
    EXPECT_THAT(e.Message(), HasSubstr("Проставление ссылок в документе [Тест.Обмен.Документы]: Д-7"));
  }
  EXPECT_EQ(FailureOf([&] { sync_->Import(Params({}).Get()); }), "Не задан обязательный параметр \"ХМЛДокумент\"");
}

TEST_F(ExchangeImport, LayerDescriptionsImportThroughTheCheckOfTableChanges) {
  // The layer of descriptions and its key field are added before Wired, so the layer is there when
  // the import asks for it by its alias.
  Execute("insert into Layers (ID, Name, TableName, Alias) values (3900, 'Описания', 'LayerData', "
          "'Платформа.Слои.ОписанияСлоев')");
  Execute("insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, "
          "NaturalKey) values (39001, 3900, 'АлиасСлоя', 'STRFIELD10', 3, 1, 1, 100, 1)");
  Wired();
  // The start-up registers the designer's check of table changes, so descriptions are not refused.
  ASSERT_TRUE(FindController("Платформа.Слои.Интерфейс.ПроверитьИзменениеТаблицИПолей"));
  ASSERT_TRUE(FindController("Платформа.Слои.Интерфейс.ПроверитьИзменениеТаблицИПолейБезЗапроса"));
  EXPECT_EQ(FailureOf([&] {
              // The document has no elements, so the test covers only whether this class of
              // document is admitted, not how descriptions are read.
              Import("<Выгрузка Класс=\"Платформа.Слои.ОписанияСлоев\" ВерсияСинхронизатора=\"100\"/>");
            }),
            "no failure");
}

TEST_F(ExchangeImport, DetailsOfTheManagersLayersCarryTheMarksOfTheImport) {
  Wired();
  // The layer is asked of the manager directly, with no import running: a detail opened this way
  // must already have the fields in which an import marks its rows.
  ComPtr<ILayer> documents = sync_->GetLayer(kDocuments, nullptr);
  documents->GetData()->First();
  ComPtr<ILayer> lines = documents->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines);
  EXPECT_NE(lines->GetData()->FindField("$FieldProcessedNum"), nullptr);
  EXPECT_NE(lines->GetData()->FindField("$FieldProcessed"), nullptr);
  // The controller is executed by hand with no parameters, to check that it names the one it
  // requires.
  TSyncOnCreateDetailController controller;
  EXPECT_EQ(FailureOf([&] { controller.Execute(Params({}).Get()); }), "Не задан обязательный параметр \"Детализация\"");
}

}  // namespace
