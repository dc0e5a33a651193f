#pragma once
// A request header (request 1 of no account, changing "Тест.БезКонтекста") whose editor detail
// "Редактор" opens the handbook in request mode, as the header's metadata connects the
// before-open step; stored codes A (501) and B (502). The empty lock schema and the standard
// unlock of every field and operation are what the lock metadata would define; the lock aspect is
// described by the component fixtures of the component and lock tests. Any statement
// that writes the handbook's rows fails (a trigger), so a test sees that saving into the request
// leaves the table alone.

#include "platform/belmaro/uObjectFactory.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/orvanta/uController.h"
#include "refdata/tests/uRequestRightsFixture.h"
#include "refdata/tests/uRequestsTestSupport.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockFactories.h"
#include "workflow/locks/uLockSchema.h"

namespace mv::testing {

inline constexpr int kHandbookLayer = 2992;
inline constexpr const char* kHandbookAlias = "Тест.БезКонтекста";

// The empty lock schema and the standard unlock of every field and operation, as the lock
// metadata defines them.
inline void RegisterStandardLocks();

class RequestEditorDatabase : public RequestsDatabase {
 protected:
  void SetUp() override {
    RequestsDatabase::SetUp();
    AddRequest(1, 1, kHandbookAlias, Variant::Null());
    Execute("insert into NSI_HANDBOOKS (ID, LAYER_ALIAS) values (1, 'Тест.БезКонтекста')");
    AddHandbookRecord(501, kHandbookLayer, "A", "Альфа");
    AddHandbookRecord(502, kHandbookLayer, "B", "Бета");
    // The component metadata the lock aspect is described in.
    for (const char* fixture : {MV_COMPONENTS_FIXTURE_DIR "/controllers_fixture.sql", MV_COMPONENTS_FIXTURE_DIR "/binds_fixture.sql",
                                MV_LOCKS_FIXTURE_DIR "/locks_fixture.sql", MV_LOCKS_FIXTURE_DIR "/layer_locks_fixture.sql"}) {
      std::ifstream in(fixture, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      RunSqlScript(db_.Connection(), text.str());
    }
    // The lock fixture's own rows hold the first shared IDs.
    Execute("set generator G_Shared to 1000");
    RunSqlScript(db_.Connection(), kRightsSql);
    RegisterStandardLocks();
  }
  // The test user may change the handbook (`allowed` 1) or may not (0), by a row of his own.
  void GrantChange(int allowed) {
    Execute("insert into LR_USERS (ID, ALIAS, LOGIN, VIEW_, EDIT_) values (1, 'Тест.БезКонтекста', 'tester', 2, " +
            std::to_string(allowed) + ")");
  }

  // From now on nothing may write the handbook's rows.
  void ForbidHandbookWrites() {
    RunSqlScript(db_.Connection(),
                 "CREATE EXCEPTION E_HANDBOOK_WRITTEN 'handbook table written';\n"
                 "SET TERM ^ ;\n"
                 "CREATE TRIGGER T_NO_HANDBOOK_WRITE FOR LayerData BEFORE INSERT OR UPDATE OR DELETE AS BEGIN\n"
                 "  IF ((INSERTING OR UPDATING) AND NEW.LayerRef = 2992) THEN EXCEPTION E_HANDBOOK_WRITTEN;\n"
                 "  IF (DELETING AND OLD.LayerRef = 2992) THEN EXCEPTION E_HANDBOOK_WRITTEN;\n"
                 "END^\n"
                 "SET TERM ; ^\n");
  }

  // The header on request 1 and its editor, prepared by the registered before-open step.
  void OpenEditor() {
    header_ = Layer(requests::kHeaderLayer);
    header_->GetCustomizer()->SetEditMode(1);
    header_->ConnectController("СозданиеДетализации", CreateController("НСИ.Заявки.ИнициализироватьИнтерфейсПользователя"));
    header_->Open(nullptr, false);
    ASSERT_TRUE(header_->GetData()->Locate("ID", Variant(1)));
    editor_ = header_->GetDetail("Редактор", false, false);
    ASSERT_TRUE(editor_);
  }
  ComPtr<ILayer> Changes() { return header_->GetDetail(requests::kChangesDetail, false, false); }

  int64_t Count(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsInt64(); }
  std::string Text(const std::string& sql) {
    const Variant value = QueryValue(db_.Connection(), sql);
    return value.IsNullOrEmpty() ? std::string("<null>") : value.AsString();
  }
  ComPtr<ILayer> header_, editor_;
};

inline void RegisterStandardLocks() {
  ObjectFactory()->GetFactory(kLockSchemasFactoryName)->Registrator()->RegisterClass(
      "Платформа.Блокировки.Стандартные.ПустаяСхемаБлокировок", [](IParamValues*) {
    return ComPtr<IUnknown>(CreateObjectAs<ILocksHelper>(kLocksHelperName)->CreateLockSchema());
  });
  ObjectFactory()->GetFactory(kLocksFactoryName)->Registrator()->RegisterClass(
      "Платформа.Блокировки.Стандартные.РазблокироватьВсеПоляИДействия", [](IParamValues*) {
    ComPtr<ILocksHelper> helper = CreateObjectAs<ILocksHelper>(kLocksHelperName);
    ComPtr<ILockInfo> lock = helper->CreateLock("Платформа.Блокировки.Стандартные.РазблокироватьВсеПоляИДействия", 0);
    lock->AddActionInfo(helper->CreateActionInfo(LayerAction::Every, LockAction::Allow, ""));
    QueryAs<IEventedObject>(lock->GetControllers())->ConnectController(kLockFiredEvent, MakeCom<TAlwaysYesController>());
    return ComPtr<IUnknown>(lock);
  });
}

}  // namespace mv::testing
