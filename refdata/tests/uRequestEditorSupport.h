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
#include "refdata/tests/uRequestsTestSupport.h"
#include "workflow/locks/uLockCtrls.h"

namespace mv::testing {

inline constexpr int kHandbookLayer = 2992;
inline constexpr const char* kHandbookAlias = "Тест.БезКонтекста";

// The empty lock schema and the standard unlock of every field and operation, as the lock
// metadata defines them.
inline void RegisterStandardLocks();

// Users, groups and the rights on layers: the test user is an editor, a group that sets no right,
// so every right is his until a row of his own says otherwise.
inline constexpr const char* kRightsSql =
    "create table RQ_USERS (ID integer not null primary key, FULL_NAME varchar(100), LOGIN varchar(100));\n"
    "insert into RQ_USERS values (1, 'Тестер', 'tester');\n"
    "insert into Layers (ID, Name, TableName, Alias) values (2960, 'Пользователи', 'RQ_USERS', 'Платформа.Права.Пользователи');\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29601, 2960, 'ИмяПользователя', 'FULL_NAME', 3, 2, 1, 100);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29602, 2960, 'ЛогинПользователя', 'LOGIN', 3, 1, 2, 100);\n"
    "create table RQ_GROUPS (ID integer not null primary key, GROUP_NAME varchar(100));\n"
    "insert into RQ_GROUPS values (10, 'Редакторы');\n"
    "insert into Layers (ID, Name, TableName, Alias) values (2961, 'Группы', 'RQ_GROUPS', 'Платформа.Права.Группы');\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29611, 2961, 'ИмяГруппы', 'GROUP_NAME', 3, 1, 1, 100);\n"
    "create table RQ_MEMBERS (ID integer not null primary key, USER_REF integer, GROUP_REF integer);\n"
    "insert into RQ_MEMBERS values (1, 1, 10);\n"
    "insert into Layers (ID, Name, TableName, Alias) values (2962, 'Группы пользователей', 'RQ_MEMBERS', 'Платформа.Права.ГруппыПользователей');\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29621, 2962, 'СсылкаНаПользователя', 'USER_REF', 1, 2, 1);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29622, 2962, 'СсылкаНаГруппу', 'GROUP_REF', 1, 2, 2);\n"
    "create table LR_USERS (ID integer not null primary key, ALIAS varchar(100), LOGIN varchar(100), FILTER_ varchar(200), VIEW_ integer, EDIT_ integer);\n"
    "insert into Layers (ID, Name, TableName, Alias) values (2963, 'Права пользователей', 'LR_USERS', 'Платформа.Права.ПраваПользователейНаСлои');\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29631, 2963, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29632, 2963, 'ЛогинПользователя', 'LOGIN', 3, 2, 2, 100);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29633, 2963, 'Просмотр', 'VIEW_', 1, 2, 3);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29634, 2963, 'Изменение', 'EDIT_', 1, 2, 4);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29635, 2963, 'Фильтр', 'FILTER_', 3, 2, 5, 200);\n"
    "create table LR_GROUPS (ID integer not null primary key, ALIAS varchar(100), GROUP_NAME varchar(100), FILTER_ varchar(200), VIEW_ integer, EDIT_ integer);\n"
    "insert into Layers (ID, Name, TableName, Alias) values (2964, 'Права групп', 'LR_GROUPS', 'Платформа.Права.ПраваГруппНаСлои');\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29641, 2964, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29642, 2964, 'ИмяГруппы', 'GROUP_NAME', 3, 2, 2, 100);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29643, 2964, 'Просмотр', 'VIEW_', 1, 2, 3);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) values (29644, 2964, 'Изменение', 'EDIT_', 1, 2, 4);\n"
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) values (29645, 2964, 'Фильтр', 'FILTER_', 3, 2, 5, 200);\n";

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
                                MV_LOCKS_FIXTURE_DIR "/layer_locks_fixture.sql"}) {
      std::ifstream in(fixture, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      RunSqlScript(db_.Connection(), text.str());
    }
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
  ComPtr<IClassRegistrator> registrator = ObjectFactory()->Registrator();
  registrator->RegisterClass("Платформа.Блокировки.Стандартные.ПустаяСхемаБлокировок", [](IParamValues*) {
    return ComPtr<IUnknown>(CreateObjectAs<ILocksHelper>(kLocksHelperName)->CreateLockSchema());
  });
  registrator->RegisterClass("Платформа.Блокировки.Стандартные.РазблокироватьВсеПоляИДействия", [](IParamValues*) {
    ComPtr<ILocksHelper> helper = CreateObjectAs<ILocksHelper>(kLocksHelperName);
    ComPtr<ILockInfo> lock = helper->CreateLock("Платформа.Блокировки.Стандартные.РазблокироватьВсеПоляИДействия", 0);
    lock->AddActionInfo(helper->CreateActionInfo(LayerAction::Every, LockAction::Allow, ""));
    QueryAs<IEventedObject>(lock->GetControllers())->ConnectController(kLockFiredEvent, MakeCom<TAlwaysYesController>());
    return ComPtr<IUnknown>(lock);
  });
}

}  // namespace mv::testing
