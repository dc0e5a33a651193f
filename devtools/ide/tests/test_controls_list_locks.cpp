// The inspector's rows of a lock schema: each lock with its field locks, action locks and
// handlers, in the padded texts the inspector aligns them by.

#include <gmock/gmock.h>

#include "devtools/ide/uControlsListRows.h"
#include "engine/layer/uLockItf.h"
#include "platform/belmaro/uCollections.h"
#include "platform/orvanta/uEventedObject.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Passes its lock action through unchecked, so the test can hand in 9, a number with no text of
// its own, and see the row fall back to "unknow".
class TFieldLock : public ComImplements<TBaseObject, IFieldInfo> {
 public:
  TFieldLock(std::string field, int32_t action) : field_(std::move(field)), action_(action) {}
  std::string GetFieldName() override { return field_; }
  int32_t GetLockAction() override { return action_; }

 private:
  std::string field_;
  int32_t action_;
};

// Carries two independent codes, what is done to the layer and how the lock treats it, plus a
// path. The path reaches only the row's value; the expected row name stops after the padded action
// text.
class TActionLock : public ComImplements<TBaseObject, IActionInfo> {
 public:
  TActionLock(int32_t layerAction, int32_t lockAction, std::string path)
      : layerAction_(layerAction), lockAction_(lockAction), path_(std::move(path)) {}
  int32_t GetLayerAction() override { return layerAction_; }
  int32_t GetLockAction() override { return lockAction_; }
  std::string GetPath() override { return path_; }

 private:
  int32_t layerAction_, lockAction_;
  std::string path_;
};

// Derives from TEventedObject so that controllers can be connected to it like to any other event
// source. The inspector's handler rows come from those connections, not from CheckLock, which
// returns false and leaves its bool argument untouched.
class THandlers : public ComImplements<TEventedObject, ILockController> {
 public:
  bool CheckLock(ILayer*, ILayer*, bool&) override { return false; }
};

class TProbeController : public ComImplements<TBaseObject, IController> {
 public:
  // The internal name is the only thing that matters here: the handler's row shows it as both
  // value and name.
  explicit TProbeController(const std::string& name) { SetInternalObjectName(name); }
  void Execute(IParamValues*) override {}
};

// A lock whose entries the test assigns straight to the public vectors. The Add and Remove methods
// do nothing, so entries passed through them would not show up in the counts or the getters.
class TLock : public ComImplements<TBaseObject, ILockInfo> {
 public:
  explicit TLock(std::string name) : name_(std::move(name)) {}
  std::string GetName() override { return name_; }
  int32_t GetOrder() override { return 0; }
  std::string GetLayerAlias() override { return {}; }
  int32_t GetFieldInfoCount() override { return static_cast<int32_t>(fields.size()); }
  // at() throws std::out_of_range when the index reaches the count. A negative index turns into a
  // huge size_t and throws as well, so a row builder that runs past GetFieldInfoCount fails
  // loudly.
  ComPtr<IFieldInfo> GetFieldInfo(int32_t index) override { return fields.at(static_cast<size_t>(index)); }
  int32_t GetActionInfoCount() override { return static_cast<int32_t>(actions.size()); }
  ComPtr<IActionInfo> GetActionInfo(int32_t index) override { return actions.at(static_cast<size_t>(index)); }
  // Null until the test assigns handlers. The lock "Пустая" therefore hands out a null pointer,
  // and filling the rows has to cope with it.
  ComPtr<ILockController> GetControllers() override { return handlers; }
  void SetAttribute(const std::string&, const std::string&) override {}
  std::string GetAttribute(const std::string&) override { return {}; }
  ComPtr<IFieldInfo> FindFieldInfo(const std::string&) override { return {}; }
  // Gives an empty list rather than null, whatever the path.
  ComPtr<IList> GetActionInfosByPath(const std::string&) override { return MakeCom<TArrayList>(); }
  void AddActionInfo(ComPtr<IActionInfo>) override {}
  void AddFieldInfo(ComPtr<IFieldInfo>) override {}
  void RemoveActionInfo(IActionInfo*) override {}
  void RemoveFieldInfo(IFieldInfo*) override {}

  std::vector<ComPtr<IFieldInfo>> fields;
  std::vector<ComPtr<IActionInfo>> actions;
  ComPtr<THandlers> handlers;

 private:
  std::string name_;
};

// Keeps its locks in one list that GetLockCount, GetLock and GetLockList share. GetLockList hands
// out that very list, so a change made through it shows in the other two.
class TSchema : public ComImplements<TEventedObject, ILockSchema> {
 public:
  explicit TSchema(const std::string& name) { SetInternalObjectName(name); }
  int32_t GetLockCount() override { return locks->Size(); }
  ComPtr<ILockInfo> GetLock(int32_t index) override { return QueryAs<ILockInfo>(locks->Get(index)); }
  ComPtr<IList> GetLockList() override { return locks; }
  void AddLockInfo(ComPtr<ILockInfo> lock) override { locks->Add(lock); }
  // Does nothing: a lock once added stays for the life of the schema.
  void RemoveLockInfo(ILockInfo*) override {}
  ComPtr<IList> locks = MakeCom<TArrayList>();
};

}  // namespace

TEST(ControlsListLocks, ASchemaShowsItsLocksWithTheirEntriesAndHandlers) {
  auto closed = MakeCom<TLock>("ЗакрытыйГод");
  // Field lock codes 1, 2 and 3 become "Блокировать:", "Разблокировать:" and "Не влиять:", each
  // padded to 16 characters so that the field names line up; 9 takes the fallback text. The row's
  // name holds the bare field name, without the prefix.
  closed->fields = {MakeCom<TFieldLock>("Сумма", 1), MakeCom<TFieldLock>("Строки.Код", 2),
                    MakeCom<TFieldLock>("Примечание", 3), MakeCom<TFieldLock>("Прочее", 9)};
  // The first number picks the action text, padded to 10 characters: 1 "Вставка", 2 "Удаление", 3
  // "Все", 4 "Изменение", with 7 falling back to "unknow". The second uses the same codes as the
  // field locks, so (4, 1) reads "Блокировать:    Изменение ".
  closed->actions = {MakeCom<TActionLock>(1, 1, "Строки"), MakeCom<TActionLock>(2, 2, ""),
                     MakeCom<TActionLock>(3, 3, "*"), MakeCom<TActionLock>(4, 1, ""), MakeCom<TActionLock>(7, 7, "")};
  closed->handlers = MakeCom<THandlers>();
  // Connected under the lock-fired event. The expected rows put the controller directly below the
  // handlers group, with no row for the connection point between them.
  closed->handlers->ConnectController(kLockFiredEvent, MakeCom<TProbeController>("Платформа.Блокировки.ГодЗакрыт"));
  // Has no fields, no actions and null handlers, so it must come out as a single row: a group row
  // appears only when there is something to put in it.
  auto empty = MakeCom<TLock>("Пустая");
  auto schema = MakeCom<TSchema>("Бюджет.ЗакрытыеГоды");
  schema->AddLockInfo(closed);
  schema->AddLockInfo(empty);
  auto list = MakeCom<TArrayList>();
  // The cast goes through IEventedObject to name the path by which the schema is taken as an
  // IObject.
  list->Add(ComPtr<IObject>(static_cast<IObject*>(static_cast<IEventedObject*>(schema.Get()))));
  TControlsListRows rows;
  rows.Fill(list.Get());
  std::vector<std::string> shown;
  // Each line is indented by two spaces per level, then gives kind, value and name. A lock at
  // depth 2 thus starts with four spaces and "3|".
  for (const TControlsRowView& view : rows.TreeOrder())
    shown.push_back(std::string(static_cast<size_t>(view.depth) * 2, ' ') + std::to_string(view.row->kind) + "|" +
                    view.row->value + "|" + view.row->name);
  // The kinds tell the levels apart: -1 root, 13 schema, 3 lock, 14 group, 4 field or action
  // entry, 1 controller. Within a lock the groups come in a fixed order: fields, actions,
  // handlers.
  EXPECT_THAT(shown,
              ElementsAre("-1|Список объектов интерфейса|Список объектов интерфейса",
                          "  13|Бюджет.ЗакрытыеГоды|Бюджет.ЗакрытыеГоды",
                          "    3|ЗакрытыйГод|ЗакрытыйГод",
                          "      14|Блокируемые поля|Блокируемые поля",
                          "        4|Блокировать:    Сумма|Сумма",
                          "        4|Разблокировать: Строки.Код|Строки.Код",
                          "        4|Не влиять:      Примечание|Примечание",
                          "        4|unknow         Прочее|Прочее",
                          "      14|Блокируемые действия|Блокируемые действия",
                          "        4|Блокировать:    Вставка   Строки|Блокировать:    Вставка   ",
                          "        4|Разблокировать: Удаление  |Разблокировать: Удаление  ",
                          "        4|Не влиять:      Все       *|Не влиять:      Все       ",
                          "        4|Блокировать:    Изменение |Блокировать:    Изменение ",
                          "        4|unknow         unknow    |unknow         unknow    ",
                          "      14|Подключенные обработчики|Подключенные обработчики",
                          "        1|Платформа.Блокировки.ГодЗакрыт|Платформа.Блокировки.ГодЗакрыт",
                          "    3|Пустая|Пустая"));
  EXPECT_EQ(rows.Counters().objects, 0) << "a schema is not counted as an evented object";
  // The handlers object is evented too and is not counted either, yet the controller connected to
  // it is.
  EXPECT_EQ(rows.Counters().controllers, 1);
}
