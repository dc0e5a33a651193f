// The script libraries as a project's scripts use them, through the host's interpreter: modules
// that stand for the libraries, a batch undone through its error flag and one kept (checked in
// the database), a Cyrillic text through Base64, and a call on a missing object failing at the
// script's line.

#include <gmock/gmock.h>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uAblErrors.h"
#include "platform/host/uAblExecutorItf.h"

using namespace mv;

namespace {

// Two rows, so that one can be changed in the batch that is undone and the other in the batch that
// is kept, and each outcome can be read separately.
constexpr const char* kFixture = R"(
create table NOTES (ID integer not null primary key, NAME varchar(40));
insert into NOTES values (1, 'первая');
insert into NOTES values (2, 'вторая');
)";

// Gives every test its own database, host project and interpreter, and runs script text against
// them.
class LibraryScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    THostProjectOptions options;
    options.connection = db_.Settings();
    options.login = "tester";
    // Ties the path a script names after "включить" to the native library that stands for it. The
    // path must match the scripts' text; each doubled backslash here is a single one in the
    // string.
    options.nativeModules = {{"\\Библиотеки\\LayersDataFlow.lib", "LayersDataFlow"},
                             {"\\Библиотеки\\Encoding.lib", "Encoding"}};
    project_ = MakeCom<THostProject>(std::move(options));
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    executor_ = QueryAs<IABLScriptExecutor>(project_.Get());
  }
  // Lets go of the interpreter and the manager before the global variables are freed. The project
  // and the database are still alive at that point, as members go only after TearDown.
  void TearDown() override {
    executor_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // Resets the interpreter first, so a test may run several scripts in turn without the earlier
  // text or result.
  Variant Run(const std::string& text) {
    executor_->Reset();
    executor_->SetScriptText(text);
    executor_->Run(armNormal);
    return executor_->GetResult();
  }
  std::vector<std::string> Names() {
    TStaticSet rows;
    // Reads through a query manager of its own, not through the objects the script used, so the
    // check doesn't rest on the script's view of the data.
    MakeCom<TQueryManager>(db_.Settings())->FetchInto("select NAME from NOTES order by ID", {}, rows);
    std::vector<std::string> names;
    for (rows.First(); !rows.Eof(); rows.Next()) names.push_back(rows.Fields(0).AsString());
    return names;
  }

  // Declared first and therefore destroyed last, after the project, manager and interpreter that
  // work on it.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<IABLScriptExecutor> executor_;
};

}  // namespace

TEST_F(LibraryScripts, ABatchUndoneByItsErrorFlagAndOneKeptAndATextThroughBase64) {
  // Each step adds its own decimal digit to Флаг. The factor 100 catches an error flag left over
  // from the first batch: the sum would then be 1111 instead of 1011.
  const Variant result = Run(
      "включить \"\\Библиотеки\\LayersDataFlow.lib\";\n"
      "включить \"\\Библиотеки\\Encoding.lib\";\n"
      "П(): вариант;\n"
      "переменные С: Слойница; К: Кодировщик; Флаг: целое; Код: строка;\n"
      "начало\n"
      "  С := ПолучитьСлойницу;\n"
      "  С.НачатьИзменения;\n"
      "  С.ОработатьЗапрос(\"update NOTES set NAME = 'отменённая' where ID = 1\");\n"
      "  С.ЕстьОшибкиВТранзакции := 1;\n"
      "  Флаг := С.ЕстьОшибкиВТранзакции;\n"
      "  если не С.ЗавершитьИзменения тогда Флаг := Флаг + 10;\n"
      "  С.НачатьИзменения;\n"
      "  С.ОработатьЗапрос(\"update NOTES set NAME = 'сохранённая' where ID = 2\");\n"
      "  Флаг := Флаг + 100 * С.ЕстьОшибкиВТранзакции;\n"
      "  если С.ЗавершитьИзменения тогда Флаг := Флаг + 1000;\n"
      "  К := Кодировщик;\n"
      "  Код := К.КодироватьСтроку(\"Съешь же ещё этих мягких французских булок\");\n"
      "  Результат := Флаг + \"/\" + Код + \"/\" + К.ДекодироватьСтроку(Код);\n"
      "конец.");
  // Compared as a whole, not split at "/", because the Base64 text contains that character too.
  EXPECT_EQ(result.AsString(),
            "1011/0frl+Pwg5uUg5fm4IP3y6PUg7P/j6uj1IPTw4O328+fx6uj1IOHz6+7q/"
            "Съешь же ещё этих мягких французских булок")
      << "flag read 1, the failed batch undone (+10), the second batch without error, kept (+1000); the text "
         "as Windows-1251 bytes in Base64";
  EXPECT_EQ(Names(), (std::vector<std::string>{"первая", "сохранённая"}));
}

TEST_F(LibraryScripts, ACallOnAMissingObjectFailsAtTheScriptsLine) {
  try {
    // С is declared but never given an object, so the call has nothing to run on.
    Run("включить \"\\Библиотеки\\LayersDataFlow.lib\";\n"
        "П();\n"
        "переменные С: Слойница;\n"
        "начало\n"
        "  С.НачатьИзменения;\n"
        "конец.");
    ADD_FAILURE() << "the call must fail";
  } catch (const EAblRuntimeError& e) {
    EXPECT_EQ(e.Detail(), "АБЛ: попытка вызвать метод у несуществующего объекта [Слойница.НачатьИзменения]");
    // Lines count from 1 and include the "включить" line, which puts the call on the fifth.
    EXPECT_EQ(e.Line(), 5);
  }
}
