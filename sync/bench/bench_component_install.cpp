// Speed of installing metadata components from a folder tree, beside its plain counterpart in the
// same run: 2,000 component files (one Объект each, below block and key folders) installed into an
// empty table by the registered folder import ("Платформа.Синхронизация.ЭкспортИмпорт.Импорт", the
// folder dialog answered by the headless dialog service); beside it the same files parsed with
// libxml2 and their rows inserted through the database's client interface with a prepared
// statement in one transaction.
//
//   build/bin/bench_component_install [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/bench/uRatioReporter.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uFbStatement.h"
#include "platform/zelmar5/db/uFbTransaction.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/tarvel5/uXmlDocument.h"
#include "sync/uFilesIterator.h"

using namespace mv;
using namespace mv::testing;
namespace fs = std::filesystem;

namespace {

// Sets the number of files written and therefore the rows per iteration; both benchmarks walk the
// same folder, so they stay comparable when it changes.
constexpr int kComponents = 2'000;
// The LayerFields rows belong to layer 4400 through RecordIndex, and the plain benchmark writes
// the same 4400 into LayerRef. A change of the layer's ID or of a column therefore has to be made
// in both places. "Имя" is the field marked as natural key.
constexpr const char* kFixture = R"(
CREATE TABLE BENCH_COMPONENTS (ID INTEGER NOT NULL PRIMARY KEY, NAME_ VARCHAR(100), CAPTION VARCHAR(100),
  NOTE_ VARCHAR(200), LayerRef INTEGER, NaturalKey VARCHAR(255), ControlResult INTEGER, ControlMessage VARCHAR(255));
CREATE INDEX BENCH_COMPONENTS_NAME ON BENCH_COMPONENTS (NAME_);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (4400, 'Компоненты', 'BENCH_COMPONENTS', 'Тест.Компоненты');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (44001, 4400, 'ID', 'ID', 1, 0, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, NaturalKey)
  VALUES (44002, 4400, 'Имя', 'NAME_', 3, 1, 1, 100, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (44003, 4400, 'Заголовок', 'CAPTION', 3, 2, 2, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (44004, 4400, 'Описание', 'NOTE_', 3, 2, 3, 200);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (44005, 4400, 'NaturalKey', 'NaturalKey', 3, 0, 4, 255);
)";

// "Блок7.Раздел3.Компонент123": three key parts, so two key folders below the block folder.
std::string KeyOf(int i) {
  // For i = 123 this gives "Блок3.Раздел12.Компонент123". The number at the end keeps keys unique,
  // and since 10 and 37 share no factor, 2,000 components spread over 370 folders with five or six
  // files in each.
  return "Блок" + std::to_string(i % 10) + ".Раздел" + std::to_string(i % 37) + ".Компонент" + std::to_string(i);
}

// Holds the database, the host project and the folder of component files that both benchmarks use.
// The constructor does the costly setup once, and the destructor removes the folder.
struct Environment {
  // The process ID in the name keeps simultaneous runs out of each other's folder.
  Environment() : folder(fs::temp_directory_path() / ("mv-bench-components-" + std::to_string(::getpid()))) {
    // The fixture runs before the project and manager are made, so the layer is already described
    // in the database when the engine starts.
    RunSqlScript(db.Connection(), kFixture);
    project = TestHostProject(db, "tester", dialogs);
    RegisterTestUser(db);
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
    // Clears what a former process with the same ID may have left, which would otherwise add files
    // to the walk.
    fs::remove_all(folder);
    for (int i = 1; i <= kComponents; ++i) {
      const std::string key = KeyOf(i);
      fs::path file = folder;
      size_t start = 0;
      // Each pass turns one key part into a folder. "Блок3.Раздел12.Компонент123" takes two passes
      // and leaves start at "Компонент123", which becomes the file name.
      for (size_t dot = key.find('.'); dot != std::string::npos; start = dot + 1, dot = key.find('.', start))
        file /= key.substr(start, dot - start);
      fs::create_directories(file);
      file /= key.substr(start) + ".xml";
      // The text is joined without escaping, which holds because keys consist of letters, digits
      // and dots only. Объект has to stay the first child of the root, since the plain benchmark
      // reads just that node.
      TXmlDocument::LoadFromText("<Компонент Класс=\"Тест.Компоненты\" ВерсияСинхронизатора=\"100\" Владелец=\"Marvesta\" "
                                 "Имя=\"" + key + "\"><Объект Имя=\"" + key + "\" Заголовок=\"Компонент номер " +
                                     std::to_string(i) + "\" Описание=\"Описание компонента " + key + "\"/></Компонент>",
                                 key)
          .SaveToFile(file.string(), "windows-1251", true);
      files.push_back(file.string());
    }
  }
  ~Environment() { fs::remove_all(folder); }
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db.Settings())->Execute(sql, {}); }
  // Members are destroyed in reverse order, so the database and the dialog service outlive the
  // project that was created from them.
  TestDatabase db;
  ComPtr<THeadlessDialogService> dialogs = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  fs::path folder;
  std::vector<std::string> files;
};

// Built on the first call. Both benchmarks make that call outside their timed part, so writing the
// files is not measured, whichever of them a filter selects.
Environment& Env() {
  static Environment environment;
  return environment;
}

void BM_FolderImport(benchmark::State& state) {
  Env();  // the engine starts with the environment
  ComPtr<IController> import = CreateController("Платформа.Синхронизация.ЭкспортИмпорт.Импорт");
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration has to start from an empty table; otherwise later ones would import over the
    // rows of the one before.
    Env().Execute("delete from BENCH_COMPONENTS");
    // The answer is given anew before each import, inside the pause.
    Env().dialogs->ExpectFolder(Env().folder.string());
    state.ResumeTiming();
    auto params = MakeCom<TParamValues>();
    import->Execute(params.Get());
  }
}
BENCHMARK(BM_FolderImport)->Unit(benchmark::kMillisecond);

// A missing attribute gives an empty string. xmlGetProp returns an allocated copy, so the text is
// taken over before that copy is freed. libxml2 hands out UTF-8 whatever the file's encoding.
std::string AttributeOf(xmlNode* node, const char* name) {
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  std::string text = value ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

void BM_LibxmlAndClient(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    // IDs restart at 1 in each iteration, so rows left behind would break the primary key.
    Env().Execute("delete from BENCH_COMPONENTS");
    state.ResumeTiming();
    // Starting the transaction, preparing the statement and ending the transaction all count
    // towards the measured time.
    FbTransaction transaction(Env().db.Connection());
    transaction.Begin();
    FbStatement statement(transaction,
                          "insert into BENCH_COMPONENTS (ID, NAME_, CAPTION, NOTE_, LayerRef, NaturalKey) "
                          "values (?, ?, ?, ?, 4400, ?)");
    int id = 0;
    for (auto walk = MakeCom<TFilesIterator>(Env().folder, true); walk->HasNext();) {
      xmlDoc* doc = xmlReadFile(walk->Next().c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOBLANKS);
      // XML_PARSE_NOBLANKS drops blank text nodes, so the first child is the Объект element and
      // not the white space before it.
      xmlNode* object = xmlDocGetRootElement(doc)->children;
      const std::string key = AttributeOf(object, "Имя");
      // Bind counts from 0, and LayerRef is a literal in the statement, so index 4 is NaturalKey.
      // It gets the same key as NAME_.
      statement.Bind(0, Variant(++id));
      statement.Bind(1, Variant(key));
      statement.Bind(2, Variant(AttributeOf(object, "Заголовок")));
      statement.Bind(3, Variant(AttributeOf(object, "Описание")));
      statement.Bind(4, Variant(key));
      statement.Execute(transaction);
      xmlFreeDoc(doc);
    }
    transaction.End();
  }
}
BENCHMARK(BM_LibxmlAndClient)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
    // The names have to match the two registered functions, so renaming a benchmark means changing
    // it here too.
    reporter.PrintRatio("BM_FolderImport", "BM_LibxmlAndClient");
  });
}
