// Field, insert and delete questions put to lock schemas built from metadata by name, and the
// per-record lock states the walks keep.

#include "workflow/locks/tests/uLocksTestSupport.h"

#include "platform/tarvel5/uVariables.h"
#include "workflow/locks/uLockChecks.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockSchema.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Offers the tests two ways to walk a schema: Ask passes no field for states, so each question
// stands alone, while OpenWithStates gives the layer the field in which a walk keeps what it
// learned about a record.
class LockChecks : public mv::testing::LocksTest {
 protected:
  // The answer of a walk without per-record states.
  bool Ask(ILockSchema& schema, ILayer& layer, const std::string& path, const std::string& question) {
    ComPtr<ILockVisitor> visitor;
    // Two words are reserved for operations and other text is taken as a field name. The argument
    // order differs between the visitors: the operation visitor takes the path first, the field
    // visitor takes it second.
    if (question == "вставка")
      visitor = MakeCom<TCanInsertOrDeleteLockVisitor>(path, 1);
    else if (question == "удаление")
      visitor = MakeCom<TCanInsertOrDeleteLockVisitor>(path, 2);
    else
      visitor = MakeCom<TCanModifyFieldLockVisitor>(question, path);
    VisitUsedLocks(schema, &layer, &layer, true, *visitor, nullptr);
    // The answer stays false when no lock decided, which is why an empty schema closes everything.
    return visitor->GetAnswer();
  }
  // "Док" with the lock states field, opened.
  ComPtr<ILayer> OpenWithStates() {
    return Open("Док", [](ILayer& layer) { layer.GetData()->AddField(kLockStatesField, FieldType::String, 1024); });
  }
  // One character per lock in the schema's order, then the schema's mark: 'E' for a lock that
  // fired, 'D' for one that did not, 'X' for one not evaluated.
  static std::string States(ILayer& layer) { return layer.GetData()->FieldByName(kLockStatesField).AsString(); }
};

TEST_F(LockChecks, QuestionsFollowTheFirstFiredLockThatDecides) {
  struct Case {
    const char* schema;
    const char* path;
    const char* question;  // a field name, "вставка" or "удаление"
    bool answer;
    const char* why;
  };
  // Locks are tried from the highest order down. For "Сумма" under "Все", "НеСрабатывает" does not
  // fire, "ЧужойСлой" and "НетЭффекта" are passed over, and "РазрешениеСуммыВыше" allows before
  // "ЗапретСуммы" is reached.
  const Case cases[] = {
      {"Пустая", "", "Сумма", false, "no lock: closed"},
      {"Пустая", "", "вставка", false, "no lock: closed"},
      {"Пустая", "", "удаление", false, "no lock: closed"},
      {"ЗапретПервым", "", "Сумма", false, "the higher order forbids"},
      {"РазрешениеПервым", "", "Сумма", true, "the higher order allows"},
      {"МимоНетЭффекта", "", "Сумма", true, "entries of action 3 are passed over"},
      {"ЧужойПервым", "", "Сумма", false, "a lock of another layer is passed over"},
      {"Все", "", "Сумма", true, "an unfired lock decides nothing"},
      {"Все", "", "Год", true, "a field entry"},
      {"Все", "", "Примечание", true, "every operation of the main layer"},
      {"Все", "Строки", "Сумма", false, "a detail's field is named by its path"},
      {"Все", "Строки", "вставка", true, "\"*\": every detail"},
      {"Все", "", "вставка", true, "\"*\" is not the main layer"},
      {"Все", "Строки.Расшифровка", "удаление", false, "\"Строки*\": deeper details too"},
      {"Все", "Стр", "удаление", false, "shorter than the text before \"*\""},
      {"Все", "Стр", "вставка", true, "\"*\" matches any detail"},
      {"Все", "", "удаление", true, "every operation of the main layer"},
  };
  // One layer serves all the cases, because a walk without states leaves nothing on the record for
  // the next case to find.
  ComPtr<ILayer> layer = Open("Док");
  for (const Case& c : cases)
    EXPECT_EQ(Ask(*Schema(c.schema), *layer, c.path, c.question), c.answer)
        << c.schema << " / " << c.path << " / " << c.question << ": " << c.why;
}

TEST_F(LockChecks, FactoriesBuildFromTheRowsOfTheirNames) {
  auto locks = ObjectFactory()->GetFactory(kLocksFactoryName);
  EXPECT_THAT(locks->GetSupportedClassNames(),
              ::testing::IsSupersetOf({"ЗапретСуммы", "ВсеОперации", "ПустаяБлокировка"}));
  ComPtr<ILockInfo> empty = locks->GetChild("ПустаяБлокировка")->CreateObject("ПустаяБлокировка").As<ILockInfo>();
  // Neither count can be negative, so a sum of zero proves that both lists are empty.
  EXPECT_EQ(empty->GetFieldInfoCount() + empty->GetActionInfoCount(), 0);
  EXPECT_EQ(empty->GetLayerAlias(), "Док");
  bool noCache = false;
  // Null layers will do here because no handler is connected that could read them.
  EXPECT_FALSE(empty->GetControllers()->CheckLock(nullptr, nullptr, noCache)) << "no handler: it never fires";
  ComPtr<ILockInfo> forbid = locks->GetChild("ЗапретСуммы")->CreateObject("").As<ILockInfo>();
  EXPECT_EQ(forbid->GetOrder(), 20);
  EXPECT_EQ(forbid->FindFieldInfo("Сумма")->GetLockAction(), 1);
  EXPECT_TRUE(forbid->GetControllers()->CheckLock(nullptr, nullptr, noCache)) << "its handler row connects";

  auto twice = Schema("Дважды");
  ASSERT_EQ(twice->GetLockCount(), 2);
  EXPECT_NE(twice->GetLock(0).Get(), twice->GetLock(1).Get()) << "each row builds its own lock";
  EXPECT_EQ(Schema("Пустая")->GetLockCount(), 0);
  // The exact sequence matters beyond this test: the positions in a state string follow it, so
  // "БезКэша" is position 1 and "РазрешениеСуммыВыше" position 4.
  EXPECT_THAT(Names(Schema("Все")), ElementsAre("НеСрабатывает", "БезКэша", "ЧужойСлой", "НетЭффекта", "РазрешениеСуммыВыше",
                                                "ЗапретСуммы", "РазрешениеСуммы", "Детали", "ВсеОперации"));

  EXPECT_EQ(ErrorOf([&] { locks->GetChild("Нет"); }), "Блокировка под названием Нет отсутствует");
  EXPECT_EQ(ErrorOf([&] { Schema("Нет"); }), "Схема блокировок под названием Нет отсутствует");
  // This name is known, unlike the two above; the failure comes from a row of the schema whose
  // lock cannot be found.
  EXPECT_EQ(ErrorOf([&] { Schema("БитаяСсылка"); }), "Не удалось найти запись блокировки");
}

TEST_F(LockChecks, LockStatesAreKeptPerRecordUnlessAHandlerForbids) {
  ComPtr<ILayer> layer = OpenWithStates();
  auto schema = Schema("Все");
  auto sum = MakeCom<TCanModifyFieldLockVisitor>("Сумма", "");
  VisitUsedLocks(*schema, layer.Get(), layer.Get(), true, *sum, &layer->GetData()->FieldByName(kLockStatesField));
  // Nine locks give nine characters before the mark. Position 0 was evaluated and did not fire,
  // and position 4 fired and decided, so positions 5 to 8 were not reached even where they concern
  // "Сумма".
  const std::string mark = LockCacheMark(*schema);
  EXPECT_EQ(States(*layer), "DXXXEXXXX" + mark)
      << "evaluated until the deciding lock; another layer's lock and inapplicable ones stay X";

  auto year = MakeCom<TCanModifyFieldLockVisitor>("Год", "");
  // "Год" concerns "БезКэша", which the walk for "Сумма" did not run. Two questions therefore make
  // two runs, and its position keeps 'X' because the result may not be stored.
  for (int i = 0; i < 2; ++i)
    VisitUsedLocks(*schema, layer.Get(), layer.Get(), true, *year, &layer->GetData()->FieldByName(kLockStatesField));
  EXPECT_EQ(uncachedRuns_, 2) << "a handler that forbids caching runs at every question";
  EXPECT_EQ(States(*layer).substr(0, 2), "DX");

  layer->GetData()->Edit();
  // Empties the states by hand, so that text found there afterwards must have been written by the
  // walk that follows.
  layer->GetData()->FieldByName(kLockStatesField).Sector().Clear(layer->GetData()->ActiveBuffer());
  VisitUsedLocks(*schema, layer.Get(), layer.Get(), true, *sum, &layer->GetData()->FieldByName(kLockStatesField));
  EXPECT_EQ(States(*layer), "") << "the record being edited is not written";
  // The record is still being edited and the call differs from the previous one only in the flag,
  // so the flag alone decides whether the states are written.
  VisitUsedLocks(*schema, layer.Get(), layer.Get(), false, *sum, &layer->GetData()->FieldByName(kLockStatesField));
  EXPECT_EQ(States(*layer), "DXXXEXXXX" + mark) << "a walk for another record writes";
}

TEST_F(LockChecks, AChangedSchemaRestartsTheStatesOfEveryRecord) {
  ComPtr<ILayer> layer = OpenWithStates();
  auto helper = CreateObjectAs<ILocksHelper>(kLocksHelperName);
  auto schema = helper->CreateLockSchema();
  // Order 20 against 10 puts "Год" at position 0 and "Сумма" at position 1. The first always fires
  // and the second never does, so a state read from the wrong position would show up as a wrong
  // answer.
  auto year = helper->CreateLock("Год", 20);
  year->AddFieldInfo(helper->CreateFieldInfo("Год", 2));
  QueryAs<IEventedObject>(year->GetControllers())->ConnectController(kLockFiredEvent, MakeCom<TAlwaysYesController>());
  auto sum = helper->CreateLock("Сумма", 10);
  sum->AddFieldInfo(helper->CreateFieldInfo("Сумма", 2));
  QueryAs<IEventedObject>(sum->GetControllers())->ConnectController(kLockFiredEvent, MakeCom<TAlwaysNoController>());
  schema->AddLockInfo(year);
  schema->AddLockInfo(sum);

  TField* states = &layer->GetData()->FieldByName(kLockStatesField);
  // Each question gets a new visitor, so an earlier answer cannot leak into it; only the states on
  // the record carry over.
  auto ask = [&](const char* field) {
    auto visitor = MakeCom<TCanModifyFieldLockVisitor>(field, "");
    VisitUsedLocks(*schema, layer.Get(), layer.Get(), true, *visitor, states);
    return visitor->GetAnswer();
  };
  EXPECT_TRUE(ask("Год"));
  EXPECT_FALSE(ask("Сумма")) << "its lock does not fire";
  EXPECT_THAT(States(*layer), ::testing::StartsWith("ED"));
  // "Сумма" moves to position 0, where the record still holds 'E' from the removed lock. Reading
  // it would turn the answer into true, so the changed mark has to discard the old states.
  schema->RemoveLockInfo(year.Get());
  EXPECT_FALSE(ask("Сумма")) << "the first state belonged to the removed lock";
  EXPECT_THAT(States(*layer), ::testing::StartsWith("D#"));
  // Its order puts "Год" back at position 0. The 'D' kept for "Сумма" is dropped too, which leaves
  // 'E' for the lock just evaluated and 'X' for the other.
  schema->AddLockInfo(year);
  EXPECT_THAT(ErrorOf([&] { ask("Год"); }), "no error");
  EXPECT_THAT(States(*layer), ::testing::StartsWith("EX#")) << "an added lock restarts from X as well";
}

}  // namespace
