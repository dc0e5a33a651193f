// Metadata rows of a declared interface and of the styles of its view: the inner object's row
// (name, source, retrieval string), the interface's property setting and a style setting of the
// view's grid take the input's lines, and the interface is built offscreen from them; it is
// built or refused, and a built one is finalised.

#include <QApplication>

#include <fstream>
#include <sstream>

#include "com/uMarvestaStartup.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "fuzz/uFuzzInput.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uUserInterfaceItf.h"

using namespace mv;

namespace {

std::string Fixture(const char* name) {
  std::ifstream file(std::string(MV_UI_FIXTURE_DIR) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

struct TScreens {
  TScreens() {
    StartMarvesta();
    project = mv::testing::TestHostProject(db, "tester", MakeCom<THeadlessDialogService>());
    manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  }

  // Before the application below is made: it picks its platform when it is constructed.
  const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[32] = "fuzz_interface_rows";
  char* argv[2] = {name, nullptr};
  QApplication application{argc, argv};
  TestDatabase db{Fixture("construction/tests/screens_fixture.sql") + "\n" + Fixture("tests/userinterfaces_fixture.sql")};
  ComPtr<THostProject> project;
  ComPtr<ILayersManager> manager;
  // One connection for the rows' updates of every input: attaching anew each time would cost
  // more than building the interface.
  ComPtr<TQueryManager> queries = MakeCom<TQueryManager>(db.Settings());
};

// The rows the input's lines go into: table, column, its width, the row's ID.
struct TFuzzedColumn {
  const char* table;
  const char* column;
  size_t width;
  int id;
};
constexpr TFuzzedColumn kColumns[] = {
    {"UI_STRUCTURE", "OBJECT_NAME", 100, 1}, {"UI_STRUCTURE", "SOURCE_NAME", 100, 1},
    {"UI_STRUCTURE", "RETRIEVAL", 255, 1},   {"UI_SETTINGS", "PROP_NAME", 100, 1},
    {"UI_SETTINGS", "PROP_VALUE", 255, 1},   {"S_SETTINGS", "F2", 255, 1},
    {"S_SETTINGS", "F3", 255, 1},
};

TScreens& Screens() {
  static TScreens screens;
  return screens;
}

}  // namespace

// The database, the project and the application are made before the first input, so what the
// database client keeps for the whole run is not counted as an input's leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Screens();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TScreens& screens = Screens();
  const std::vector<std::string> lines = SplitText(fuzz::InputText(data, size), '\n');
  bool stored = true;
  for (size_t i = 0; stored && i < std::size(kColumns); ++i) {
    const TFuzzedColumn& c = kColumns[i];
    const std::string value = i < lines.size() ? lines[i] : std::string();
    stored = false;
    fuzz::Refusable([&] {
      screens.queries->Execute(std::string("update ") + c.table + " set " + c.column + " = ? where ID = ?",
                               {Variant(value), Variant(c.id)});
      stored = true;
    });
  }
  if (!stored) return 0;  // a text the columns do not take
  screens.manager->RefreshCache();
  fuzz::Refusable([&] {
    if (auto ui = CreateObjectAs<IUserInterface>("Тест.Интерфейс")) ui->Finalize();
  });
  return 0;
}
