// Speed of an export through the synchronization manager, beside its plain counterpart in the
// same run: 100,000 records of a layer with ten written fields, one of them a reference to a
// codes handbook (written as the code's natural key), exported into one windows-1251 file by a
// manager taken by its name and wired by name, beside the same rows read through the database's
// client interface (joined with the codes' natural keys) and the same bytes written by libxml2's
// text writer. The run checks that the two files are equal, and reports the heap the manager's
// layer cache holds after the export (the exported layer with its rows, opened through the
// manager).
//
//   build/bin/bench_exchange_export [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <libxml/xmlwriter.h>
#include <malloc.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/bench/uRawStatement.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "sync/uSynchronizationManager.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Turns the same database rows into an XML file in two ways, times both and checks that the bytes
// agree. Environment fills the test database once, on the first call of Env(), and both benchmarks
// share it. One benchmark wires a synchronization manager whose last controller saves the finished
// document; the other fetches rows with RawRowsFetch and hands them straight to an XML text
// writer. The second also compares its file with the first one's, so the manager's benchmark has
// to run before it, and main deletes the two files after all runs.
constexpr int kRows = 100'000;
constexpr int kCodes = 10;
// Must equal the Alias of layer 4200 in the fixture: the manager finds the layer by it, and the
// baseline writes it as the root's Класс attribute.
constexpr const char* kAlias = "Тест.Выгрузка.Строки";
// Layer 4100 keeps the codes in LayerData, layer 4200 the exported rows in BENCH_ROWS. Field 42011
// holds a code's ID in CODE_REF; field 42012 is linked to it and holds the code's text in CODE_.
// The order of the BENCH_ROWS columns matters, because Environment inserts into the table without
// a column list.
constexpr const char* kFixture = R"(
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (4100, 'Коды', 'LayerData', 'Тест.Выгрузка.Коды');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (41001, 4100, 'Код', 'STRFIELD10', 3, 1, 1, 20, 1);
CREATE TABLE BENCH_ROWS (ID INTEGER NOT NULL PRIMARY KEY, NUM_ VARCHAR(20), T1 VARCHAR(40), T2 VARCHAR(40),
  T3 VARCHAR(40), T4 VARCHAR(40), T5 VARCHAR(40), N1 INTEGER, N2 INTEGER, AMOUNT DOUBLE PRECISION, CODE_REF INTEGER,
  CODE_ VARCHAR(20), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (4200, 'Строки', 'BENCH_ROWS', 'Тест.Выгрузка.Строки');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (42001, 4200, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (42002, 4200, 'Номер', 'NUM_', 3, 1, 1, 20, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (42003, 4200, 'Текст1', 'T1', 3, 2, 2, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (42004, 4200, 'Текст2', 'T2', 3, 2, 3, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (42005, 4200, 'Текст3', 'T3', 3, 2, 4, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (42006, 4200, 'Текст4', 'T4', 3, 2, 5, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (42007, 4200, 'Текст5', 'T5', 3, 2, 6, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (42008, 4200, 'Число1', 'N1', 1, 2, 7, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (42009, 4200, 'Число2', 'N2', 1, 2, 8, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (42010, 4200, 'Сумма', 'AMOUNT', 2, 2, 9, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, ClsName,
  AggregationType) VALUES (42011, 4200, 'Код', 'CODE_REF', 13, 5, 10, 0, 'Тест.Выгрузка.Коды', 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, LinkedField,
  LinkedName) VALUES (42012, 4200, 'КодСправочника', 'CODE_', 3, 1, 11, 20, 42011, 'Код');
)";
// The written fields in the order the field list gives them: the reference first.
constexpr const char* kSelect =
    "select h.NaturalKey, b.NUM_, b.T1, b.T2, b.T3, b.T4, b.T5, b.N1, b.N2, b.AMOUNT"
    " from BENCH_ROWS b left join LayerData h on h.ID = b.CODE_REF order by b.ID";
// Attribute names by column of kSelect: 0 is the joined natural key, 1 to 6 the texts, 7 and 8 the
// integers, 9 the amount. A change in the select list has to be repeated here and in
// RawRowsFetch::Write, or values land under the wrong names.
constexpr const char* kNames[] = {"Код",    "Номер",  "Текст1", "Текст2", "Текст3",
                                  "Текст4", "Текст5", "Число1", "Число2", "Сумма"};

// Gives К1 to К10. The same text serves as the code, as its natural key and as the copy in a row's
// CODE_, so the three agree.
std::string CodeKey(int code) { return "К" + std::to_string(code); }

// The process number keeps parallel runs apart, while calls within one process get the same path,
// which is how the second benchmark and main find the manager's file.
std::string FileName(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()) + ".xml")).string();
}

// Binary mode keeps the bytes as they are on disk, so the comparison is exact. A file that cannot
// be opened reads as an empty string.
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Members are destroyed in reverse order, so the manager and the project are released before the
// database they were made on.
struct Environment {
  Environment() {
    RunSqlScript(db.Connection(), kFixture);
    FbTransaction transaction(db.Connection());
    transaction.Begin();
    FbStatement codes(transaction, "insert into LayerData (ID, LayerRef, STRFIELD10, NaturalKey) values (?, 4100, ?, ?)");
    for (int code = 1; code <= kCodes; ++code) {
      // IDs run from 41101 to 41110; the rows below build CODE_REF from the same base, so the join
      // in kSelect finds a code for each row.
      codes.Bind(0, Variant(41100 + code));
      codes.Bind(1, Variant(CodeKey(code)));
      codes.Bind(2, Variant(CodeKey(code)));
      codes.Execute(transaction);
    }
    // Thirteen parameters and the literal 4200 for LayerRef fill the fourteen columns by position;
    // the last parameter is the row's NaturalKey.
    FbStatement rows(transaction, "insert into BENCH_ROWS values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 4200, ?)");
    for (int i = 1; i <= kRows; ++i) {
      const std::string number = "Н-" + std::to_string(i);
      // Spreads the rows evenly over the ten codes: row 1 gets code 2, row 9 gets code 10, row 10
      // gets code 1.
      const int code = 1 + i % kCodes;
      int column = 0;
      rows.Bind(column++, Variant(i));
      rows.Bind(column++, Variant(number));
      for (int t = 1; t <= 5; ++t) rows.Bind(column++, Variant("Текст " + std::to_string(t) + " строки " + std::to_string(i)));
      rows.Bind(column++, Variant(i % 1000));
      rows.Bind(column++, Variant(i % 7));
      // A half is exact in binary, so row 1 is stored as 1.5 and has a short decimal text that
      // both writers can give alike.
      rows.Bind(column++, Variant(i + 0.5));
      rows.Bind(column++, Variant(41100 + code));
      rows.Bind(column++, Variant(CodeKey(code)));
      rows.Bind(column++, Variant(number));
      rows.Execute(transaction);
    }
    // The baseline reads in transactions of its own, so the rows have to be in place before any
    // benchmark starts.
    transaction.End();
    project = TestHostProject(db);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }
  TestDatabase db;
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
};

// Built on the first call and kept until the process exits. The benchmarks call it ahead of their
// loops, which keeps the filling of 100,000 rows out of the measured time.
Environment& Env() {
  static Environment environment;
  return environment;
}

// Makes a new manager and connects four controllers by event name: two are created by name and
// used directly, one wraps a named controller, and one saves the document.
ComPtr<ISynchronizationManager> WiredManager(const std::string& file) {
  auto sync = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
  const std::string prefix = "Платформа.Синхронизация.ЭкспортИмпорт.";
  sync->ConnectController("ПолучитьСписокПолей", CreateController(prefix + "ОпределитьСвойства"));
  sync->ConnectController("ОбработатьСсылку", CreateController(prefix + "ПолучитьДанныеПоСсылке"));
  ComPtr<IController> rootName = CreateController(prefix + "ОпределитьИмяКорневогоЭлемента");
  // The parameter is set before the wrapped controller runs, since that controller gets the same
  // params. Capturing the pointer by value keeps it alive as long as the lambda.
  sync->ConnectController("ПолучениеПараметра", MakeController([rootName](IParamValues* params) {
                            params->Set_AsString("ИмяКорневогоЭлемента", "Выгрузка");
                            rootName->Execute(params);
                          }));
  // The file name is copied into the lambda, so the controller doesn't depend on the caller's
  // string.
  sync->ConnectController("ЭкспортХМЛДокумента", MakeController([file](IParamValues* params) {
                            ExchangeDocumentParam(params)->Document().SaveToFile(file);
                          }));
  return sync;
}

// Creating and wiring the manager, opening the layer, exporting and Finalize are all timed;
// reading the heap counters is not.
void BM_ManagerExportOneFile(benchmark::State& state) {
  Env();
  const std::string file = FileName("bench_exchange_export_manager");
  double cacheBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Taken before the manager exists, so the difference below covers what the manager still holds
    // after the export.
    const size_t before = mallinfo2().uordblks;
    state.ResumeTiming();
    ComPtr<ISynchronizationManager> sync = WiredManager(file);
    ComPtr<ILayer> layer = sync->GetLayer(kAlias, nullptr);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(layer));
    params->Set_AsBoolean("ЭкспортироватьВОдинФайл", true);
    params->Set_AsBoolean("ОстановитьсяНаОшибку", true);
    sync->Export(params.Get());
    layer.Reset();
    state.PauseTiming();
    // Read before Finalize, while sync is alive. Both readings become double before the
    // subtraction: had the heap shrunk, unsigned values would wrap to a huge number, whereas here
    // the negative result loses to the starting 0. The largest iteration is kept.
    cacheBytes = std::max(cacheBytes, static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before));
    state.ResumeTiming();
    sync->Finalize();
  }
  // Dividing by 1,048,576 turns bytes into megabytes: 52,428,800 is reported as 50. main asks for
  // the counter by this name.
  state.counters["layer_cache_MB"] = cacheBytes / (1 << 20);
}
// Registered ahead of the baseline, because benchmarks run in order of registration and the
// baseline compares its file with this one's.
BENCHMARK(BM_ManagerExportOneFile)->Unit(benchmark::kMillisecond);

// The pointer is valid as long as the string. With a temporary argument that means until the end
// of the full expression, enough for one libxml2 call but not for storing.
const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// Without a format, to_chars gives the shortest text that reads back as the same double, with a
// point whatever the locale: 1.5 stays 1.5. Such texts fit well within 32 characters.
std::string NumberText(double value) {
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

// The baseline's rows: the SELECT on the client interface, each row written as an Объект.
class RawRowsFetch : public RawStatement {
 public:
  RawRowsFetch(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction)
      : RawStatement(attachment, transaction, kSelect, Message::Output) {}

  // Runs the query and writes one element per fetched row. The writer must already be inside the
  // root element, and attributes come out in the order of these calls, which the byte comparison
  // relies on.
  void Write(Firebird::ITransaction* transaction, xmlTextWriterPtr writer) {
    FetchAll(transaction, [&] {
      xmlTextWriterStartElement(writer, X("Объект"));
      for (unsigned column = 0; column < 7; ++column)
        xmlTextWriterWriteAttribute(writer, X(kNames[column]), X(std::string(Text(column))));
      xmlTextWriterWriteAttribute(writer, X(kNames[7]), X(std::to_string(Get<int32_t>(7))));
      xmlTextWriterWriteAttribute(writer, X(kNames[8]), X(std::to_string(Get<int32_t>(8))));
      xmlTextWriterWriteAttribute(writer, X(kNames[9]), X(NumberText(Get<double>(9))));
      xmlTextWriterEndElement(writer);
    });
  }
};

// Each iteration starts its own transaction and writes the whole file anew, so the transaction's
// start and commit are part of the time.
void BM_FetchAndTextWriter(benchmark::State& state) {
  Env();
  const std::string file = FileName("bench_exchange_export_writer");
  for (auto _ : state) {
    Firebird::IAttachment* attachment = Env().db.Connection().Attachment();
    RawTransactions transactions(attachment);
    Firebird::ITransaction* transaction = transactions.Start();
    // The 0 turns compression off; the strings passed in are UTF-8, and the encoding given to the
    // start of the document makes libxml2 convert them on output.
    xmlTextWriterPtr writer = xmlNewTextWriterFilename(file.c_str(), 0);
    xmlTextWriterStartDocument(writer, nullptr, "windows-1251", nullptr);
    xmlTextWriterStartElement(writer, X("Выгрузка"));
    xmlTextWriterWriteAttribute(writer, X("Класс"), X(kAlias));
    xmlTextWriterWriteAttribute(writer, X("ВерсияСинхронизатора"), X("100"));
    {
      // The inner scope destroys the fetch object before the transaction it worked in is
      // committed.
      RawRowsFetch rows(attachment, transaction);
      rows.Write(transaction, writer);
    }
    // Closes the root element, which is still open, and freeing the writer then closes the file,
    // so it is complete when compared.
    xmlTextWriterEndDocument(writer);
    xmlFreeTextWriter(writer);
    transactions.Commit(transaction);
  }
  const std::string manager = FileName("bench_exchange_export_manager");
  // Done after the loop, outside the measured time. If a filter left out the manager's benchmark,
  // its file doesn't exist and the comparison is passed over.
  if (std::filesystem::exists(manager) && ReadFile(file) != ReadFile(manager))
    state.SkipWithError("the text writer's file differs from the manager's");
}
BENCHMARK(BM_FetchAndTextWriter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const int code = RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    reporter.PrintRatio("BM_ManagerExportOneFile", "BM_FetchAndTextWriter");
    reporter.PrintFigure("BM_ManagerExportOneFile", "layer_cache_MB");
  });
  // Both files are needed until the last benchmark ends. Removing one that a filtered run never
  // made is not an error.
  std::filesystem::remove(FileName("bench_exchange_export_manager"));
  std::filesystem::remove(FileName("bench_exchange_export_writer"));
  return code;
}
