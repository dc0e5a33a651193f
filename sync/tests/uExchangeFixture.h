#pragma once
// Layers to export on a throw-away database (exchange_fixture.sql) with a layers manager over a
// host project, and a synchronization manager taken from the object factory by its name and
// wired to the exchange's controllers by their names. The documents it hands out are kept as
// their windows-1251 text (indented), with the natural key the event carried.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "sync/uSynchronizationManager.h"

namespace mv::testing {

inline constexpr const char* kCodes = "Тест.Обмен.Коды";
inline constexpr const char* kDocuments = "Тест.Обмен.Документы";
inline constexpr const char* kLines = "Тест.Обмен.Строки";
inline constexpr const char* kSyncPrefix = "Платформа.Синхронизация.ЭкспортИмпорт.";

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ExchangeFixture : public ::testing::Test {
 protected:
  struct TDocument {
    std::string text;
    std::optional<std::string> key;
  };

  void SetUp() override {
    RunSqlScript(db_.Connection(), ReadFileBytes(std::string(MV_TEST_FIXTURE_DIR) + "/exchange_fixture.sql"));
    project_ = TestHostProject(db_, "tester", dialogs_);
    RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  void TearDown() override {
    if (sync_) sync_->Finalize();
    sync_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }

  // The manager by its name with the standard export handlers; `rootName` empty leaves the
  // root element's name unanswered.
  ComPtr<ISynchronizationManager> Wired(const std::string& rootName = "Выгрузка") {
    sync_ = CreateObjectAs<ISynchronizationManager>(kSynchronizationManagerName);
    sync_->ConnectController("ПолучитьСписокПолей", CreateController(std::string(kSyncPrefix) + "ОпределитьСвойства"));
    sync_->ConnectController("ОбработатьСсылку", CreateController(std::string(kSyncPrefix) + "ПолучитьДанныеПоСсылке"));
    if (!rootName.empty()) {
      ComPtr<IController> answer = CreateController(std::string(kSyncPrefix) + "ОпределитьИмяКорневогоЭлемента");
      sync_->ConnectController("ПолучениеПараметра", MakeController([answer, rootName](IParamValues* params) {
                                 params->Set_AsString("ИмяКорневогоЭлемента", rootName);
                                 answer->Execute(params);
                               }));
    }
    sync_->ConnectController("ЭкспортХМЛДокумента", MakeController([this](IParamValues* params) {
                               TDocument doc{ExchangeDocumentParam(params)->Document().SaveToText("windows-1251", true), {}};
                               if (params->HasValue("НатуральныйКлюч")) doc.key = params->Get_AsString("НатуральныйКлюч");
                               documents_.push_back(std::move(doc));
                             }));
    sync_->ConnectController("ПослеЭкспорта", MakeController([this](IParamValues* params) {
                               status_ = params->Get_AsBoolean("Статус");
                               errors_ = params->Get_AsString("СообщениеОбОшибке");
                             }));
    return sync_;
  }

  ComPtr<ILayer> Opened(const std::string& alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, false);
    return layer;
  }

  void Export(ILayer* layer, bool oneFile, bool stopOnError = false) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(ComPtr<ILayer>(layer)));
    params->Set_AsBoolean("ЭкспортироватьВОдинФайл", oneFile);
    params->Set_AsBoolean("ОстановитьсяНаОшибку", stopOnError);
    sync_->Export(params.Get());
  }

  TestDatabase db_;
  // Answers the questions and dialogs a test expects; any other fails the test.
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ISynchronizationManager> sync_;
  std::vector<TDocument> documents_;
  std::optional<bool> status_;
  std::string errors_;
};

}  // namespace mv::testing
