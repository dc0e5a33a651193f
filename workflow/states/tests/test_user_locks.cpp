// User locks of records on the three-level document of user_locks_fixture.sql: what a lock
// forbids below it, who may set, clear and change it, and the binds of details.

#include "workflow/states/tests/uDocumentGridTestSupport.h"

#include <set>

#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/host/uHostItf.h"
#include "workflow/states/uUserLocks.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Tests that need an existing lock write it to the table first and open the layers afterwards, so
// that the opened rows carry it. Questions go to the controllers through Answer, while changes go
// through a toggler working on the current row.
class UserLocks : public DocumentGridTest {
 protected:
  // The document layer, its lines of document 1 and the sub-lines of line 511.
  struct Levels {
    ComPtr<ILayer> documents, lines, sublines;
  };
  Levels OpenLevels() {
    Levels levels;
    levels.documents = Open("Блок.Документы");
    levels.documents->GetData()->Locate("ID", Variant(int32_t{501}));
    levels.lines = levels.documents->GetDetail("Строки", false, false);
    levels.lines->GetData()->Locate("ID", Variant(int32_t{511}));
    levels.sublines = levels.lines->GetDetail("Подстроки", false, false);
    return levels;
  }
  // The field name is sent only for the question about editing a field; the delete and insert
  // questions leave it out.
  static bool Answer(const char* controller, ILayer& layer, const char* field = nullptr) {
    auto params = Params({{"Слой", Variant(ComPtr<ILayer>(&layer))}});
    if (field) params->Set_Value("ИмяПоля", Variant(std::string(field)));
    CreateController(std::string("Платформа.ПользовательскиеБлокировки.") + controller)->Execute(params.Get());
    return params->Get_Value("Результат").AsBool();
  }
  // Locks stored by another workplace.
  void StoredLock(int id, int status, const std::string& login) {
    // Plain SQL bypasses the toggler and its ownership checks, so a lock can be stored under any
    // login. The login is pasted between apostrophes and so must not contain one.
    Execute("update LayerData set LockStatus = " + std::to_string(status) + ", LockInfo = '" + login +
            "' where ID = " + std::to_string(id));
  }
  // Toggle works on the current row, hence the Locate. A successful toggle comes back as "no
  // error", and the new mark stays in the layer until CommitUpdates.
  static std::string Refusal(TUserLockToggler& toggler, ILayer& layer, int id, int kind) {
    layer.GetData()->Locate("ID", Variant(int32_t{id}));
    return ErrorOf([&] { toggler.Toggle(*layer.GetData(), kind); });
  }
  static std::pair<int, std::string> Mark(ILayer& layer, int id) {
    TStaticSet& data = *layer.GetData();
    data.Locate("ID", Variant(int32_t{id}));
    // Null and 0 both read as 0, so a row that was never locked and a cleared one give the same
    // answer.
    const TField& status = data.FieldByName(kLockStatusField);
    return {status.IsNull() ? 0 : static_cast<int>(status.AsInteger()), data.FieldByName(kLockInfoField).AsString()};
  }
  ComPtr<ILayer> Editable() {
    ComPtr<ILayer> layer = Open("Блок.Документы");
    // Setting a lock changes fields of the record, which edit mode 0 refuses.
    layer->GetCustomizer()->SetEditMode(1);
    return layer;
  }
};

TEST_F(UserLocks, ALockWithDetailsReachesEveryLevelBelowItAndARecordLockNone) {
  {
    Levels levels = OpenLevels();
    for (ILayer* layer : {levels.lines.Get(), levels.sublines.Get()}) {
      EXPECT_TRUE(Answer("МожноУдалить", *layer)) << "Null counts as no lock";
      EXPECT_TRUE(Answer("МожноВставить", *layer));
      EXPECT_TRUE(Answer("МожноРедактироватьПоле", *layer, "Сумма"));
    }
  }
  // Status 1 locks the record alone. The layers are opened again after each stored change, in a
  // scope of their own, so no answer comes from rows read earlier.
  StoredLock(501, 1, "ivanov");
  {
    Levels levels = OpenLevels();
    EXPECT_FALSE(Answer("МожноУдалить", *levels.documents)) << "the record itself is locked";
    EXPECT_FALSE(Answer("МожноРедактироватьПоле", *levels.documents, "Сумма"));
    EXPECT_TRUE(Answer("МожноРедактироватьПоле", *levels.documents, "Заметка")) << "a field without a role stays open";
    EXPECT_TRUE(Answer("МожноВставить", *levels.documents)) << "own locks never stop an insert";
    EXPECT_TRUE(Answer("МожноУдалить", *levels.sublines)) << "a record lock stays on its record";
    EXPECT_TRUE(Answer("МожноВставить", *levels.sublines));
  }
  // Status 2 also covers what lies below. The sub-lines answered yes under status 1 and now
  // refuse, though only the row of document 501 has changed.
  StoredLock(501, 2, "ivanov");
  Levels levels = OpenLevels();
  EXPECT_EQ(GetEffectiveLockStatus(*levels.sublines), UserLock::WithDetails) << "two levels up";
  EXPECT_FALSE(Answer("МожноУдалить", *levels.sublines));
  EXPECT_FALSE(Answer("МожноВставить", *levels.sublines));
  EXPECT_FALSE(Answer("МожноРедактироватьПоле", *levels.sublines, "Сумма"));
  EXPECT_TRUE(Answer("МожноРедактироватьПоле", *levels.sublines, "ID")) << "a field without a role stays open";
  EXPECT_FALSE(Answer("МожноРедактироватьПоле", *levels.sublines, "НетТакого")) << "a field the layer has not";
  EXPECT_EQ(TopLayer(*levels.sublines).Get(), levels.documents.Get());
}

TEST_F(UserLocks, TheSameKindClearsTheOtherSwitchesAndTheLockIsSavedWithTheRecord) {
  ComPtr<ILayer> layer = Editable();
  TUserLockToggler toggler(layer);
  // The kinds run through one row: none plus 1 gives 1, 1 plus 2 gives 2, and 2 plus 2 gives none
  // with the login emptied.
  EXPECT_EQ(Refusal(toggler, *layer, 502, 1), "no error");
  EXPECT_EQ(Mark(*layer, 502), std::make_pair(1, std::string("tester")));
  EXPECT_EQ(Refusal(toggler, *layer, 502, 2), "no error");
  EXPECT_EQ(Mark(*layer, 502), std::make_pair(2, std::string("tester"))) << "switched, the user kept";
  // The mark reaches the table only here; the clearing that follows is checked in the layer alone.
  layer->CommitUpdates(false);
  EXPECT_EQ(Saved("LockStatus", 502).AsInt32(), 2);
  EXPECT_EQ(Refusal(toggler, *layer, 502, 2), "no error");
  EXPECT_EQ(Mark(*layer, 502), std::make_pair(0, std::string()));
  // Zero means no lock, so it is not accepted as a kind; a lock is cleared by repeating its
  // current kind.
  EXPECT_EQ(Refusal(toggler, *layer, 502, 0), "Новый статус не должен быть нулевым");
}

TEST_F(UserLocks, AnotherUsersLockIsRefusedAndTheSelectionStopsAtIt) {
  StoredLock(503, 1, "ivanov");
  ComPtr<ILayer> layer = Editable();
  TUserLockToggler toggler(layer);
  // The stored status is 1, so kind 1 would clear the lock and kind 2 would change it. Each
  // refusal has its own message.
  EXPECT_EQ(Refusal(toggler, *layer, 503, 1), kUserLockNotOwnerClear);
  EXPECT_EQ(Refusal(toggler, *layer, 503, 2), kUserLockNotOwnerChange);
  EXPECT_EQ(Mark(*layer, 503), std::make_pair(1, std::string("ivanov"))) << "a refused record is left as it was";

  // The refused row stands in the middle, so one run shows what happens both before and after it.
  TRowsSelection selection(*layer->GetData(), {501, 503, 502});
  EXPECT_EQ(ErrorOf([&] {
              // The toggler gets the walk over the rows as a callback. The error thrown at 503
              // leaves that walk at once and nothing already done is rolled back.
              toggler.ToggleSelection(*layer->GetData(), 1, [&](const std::function<void()>& visit) { selection.ForSelection(visit); });
            }),
            kUserLockNotOwnerClear);
  EXPECT_EQ(Mark(*layer, 501).first, 1) << "rows before the refusal keep their new marks";
  EXPECT_EQ(Mark(*layer, 502).first, 0) << "rows after it are not touched";
}

TEST_F(UserLocks, TheRightToManageLocksNotALoginLetsAUserClearAnothersLock) {
  StoredLock(503, 1, "<b>ivanov</b>\"");
  // The right is defined first, then granted to user 1 by a row whose RightRef points at ID 1 of
  // this one. Both rows name the user locks as their object kind.
  Execute("insert into DBRights (ID, RightKindRef, ObjectKindRef, Name) values (1, " + std::to_string(kRightModify) + ", " +
          std::to_string(kObjectKindUserLocks) + ", 'Блокировки')");
  Execute("insert into UsersRights (ID, UserRef, RightRef, ObjectKindRef, ObjRef) values (1, 1, 1, " +
          std::to_string(kObjectKindUserLocks) + ", 0)");
  ComPtr<ILayer> layer = Editable();
  TUserLockToggler toggler(layer);
  EXPECT_EQ(Refusal(toggler, *layer, 503, 2), "no error") << "the right lets him change it";
  // Changing another user's lock also takes it over: the stored login gives way to the current
  // one.
  EXPECT_EQ(Mark(*layer, 503), std::make_pair(2, std::string("tester")));
}

TEST_F(UserLocks, WithoutTheRightToChangeTheFieldAUserClearsOnlyHisOwnLock) {
  StoredLock(502, 1, "tester");
  ComPtr<ILayer> layer = Open("Блок.Документы");  // edit mode 0: no field may be changed
  TUserLockToggler toggler(layer);
  // Row 501 has no lock, so this call would set one and needs the right to change the field.
  EXPECT_EQ(Refusal(toggler, *layer, 501, 1), kUserLockNoRight);
  // Kind 1 equals the stored status, so this call is a clearing, and the login matches the current
  // user.
  EXPECT_EQ(Refusal(toggler, *layer, 502, 1), "no error") << "clearing asks no right, only ownership";
}

TEST_F(UserLocks, EveryDetailGetsABindKeyOfItsOwn) {
  Levels levels = OpenLevels();
  // One cache serves all the calls, so a repeated key would replace an earlier bind and leave the
  // count short.
  ComPtr<TObjectCache> cache = MakeCom<TObjectCache>();
  auto create = [&](const char* detailField) {
    CreateController("Платформа.ПользовательскиеБлокировки.СозданиеДетализации")
        ->Execute(Params({{"Слой", Variant(levels.documents)},
                          {"Детализация", Variant(levels.lines)},
                          {"Кэш", Variant(ComPtr<IObjectCache>(cache))},
                          {"ИмяДетализации", Variant(std::string(detailField))}})
                      .Get());
  };
  create("Сумма");
  EXPECT_EQ(cache->GetOwnedCount(), 0) << "no detail field of aggregation 2";
  // The count is large enough to expose keys from a small range: 30000 random picks out of 65536
  // values would almost surely repeat.
  constexpr int kDetails = 30000;
  for (int i = 0; i < kDetails; ++i) create("Строки");
  EXPECT_EQ(cache->GetOwnedCount(), kDetails) << "no bind replaced another";
}

TEST_F(UserLocks, TheProductStartUpRegistersTheLockAndErrorControllers) {
  for (const char* name : {"Платформа.ПользовательскиеБлокировки.МожноРедактироватьПоле",
                           "Платформа.ПользовательскиеБлокировки.МожноУдалить",
                           "Платформа.ПользовательскиеБлокировки.МожноВставить",
                           "Платформа.ПользовательскиеБлокировки.СозданиеДетализации",
                           "Платформа.Состояния.Ошибки.ПолучитьИндексКартинки",
                           "Платформа.Состояния.Ошибки.ПолучитьКоллекциюБоковыхКартинок",
                           "Платформа.Состояния.Ошибки.НеобходимоСоздатьИПоказатьИнтерфейсОшибок"})
    EXPECT_TRUE(FindController(name)) << name;
}

// Clearing another user's lock takes the right, never a particular login name.
class UserLocksUnderAnAdminSoundingLogin : public UserLocks {
 protected:
  // This replaces the inherited SetUp instead of extending it, so every inherited helper works
  // under this login.
  void SetUp() override { Start("KOLVIR"); }
};

TEST_F(UserLocksUnderAnAdminSoundingLogin, IsRefusedLikeAnyOtherUser) {
  StoredLock(503, 1, "ivanov");
  ComPtr<ILayer> layer = Editable();
  TUserLockToggler toggler(layer);
  // No rights rows are inserted here, so the login is all that could have let the clearing
  // through.
  EXPECT_EQ(Refusal(toggler, *layer, 503, 1), kUserLockNotOwnerClear);
}

}  // namespace
