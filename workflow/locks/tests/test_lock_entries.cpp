// Locks, their controller sets and schemas as code builds them, without a database.

#include <gmock/gmock.h>

#include <functional>

#include "engine/fields/uGridColumns.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uParamValues.h"
#include "workflow/locks/uColumnEditorControllers.h"
#include "workflow/locks/uLockChecks.h"
#include "workflow/locks/uLockCtrls.h"
#include "workflow/locks/uLockEntries.h"
#include "workflow/locks/uLockSchema.h"
#include "workflow/locks/uLocksHelper.h"
#include "platform/belmaro/tests/uErrorOf.h"

using namespace mv;
using mv::testing::ErrorOf;
using ::testing::ElementsAre;

namespace {

// Every call makes fresh lists and a fresh controller set, so two locks built here share nothing
// even when their names are equal. Nothing is connected to the set, so such a lock never fires;
// the schema tests need only its name and order.
ComPtr<TSimpleLockInfo> Lock(const std::string& name, int32_t order) {
  return MakeCom<TSimpleLockInfo>(name, order, MakeCom<TArrayList>(), MakeCom<TArrayList>(),
                                  ComPtr<ILockController>(MakeCom<TLockCtrls>()));
}

// Walks the schema by index, so the result shows the order the schema itself keeps, with repeated
// names left in.
std::vector<std::string> Names(ILockSchema& schema) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < schema.GetLockCount(); ++i) names.push_back(schema.GetLock(i)->GetName());
  return names;
}

// A condition answering directly; counts how often it is asked.
class TCountingCondition : public ComImplements<TBaseObject, ILockController, IController> {
 public:
  explicit TCountingCondition(bool answer) : answer_(answer) {}
  // Leaves the third argument alone, so whatever the caller finds in it afterwards was put there
  // by the controller set under test.
  bool CheckLock(ILayer*, ILayer*, bool&) override {
    ++asked;
    return answer_;
  }
  // Writes nothing, so the condition's answer can come only through CheckLock.
  void Execute(IParamValues*) override {}
  int asked = 0;

 private:
  bool answer_;
};

// A plain controller running a function.
class TPlain : public ComImplements<TBaseObject, IController> {
 public:
  explicit TPlain(std::function<void(IParamValues*)> run) : run_(std::move(run)) {}
  void Execute(IParamValues* params) override { run_(params); }

 private:
  std::function<void(IParamValues*)> run_;
};

// Two field entries share one name so that the test can tell removal by object from removal by
// name. The name lookup has to follow each change: second while both are present, first once
// second is gone, then nothing.
TEST(LockInfo, FieldIndexFollowsTheListAndKeepsTheLaterOfOneName) {
  auto first = MakeCom<TSimpleFieldInfo>("Сумма", 1);
  auto second = MakeCom<TSimpleFieldInfo>("Сумма", 2);
  auto fields = MakeCom<TArrayList>();
  // Both entries are in the list before the lock exists, so the lock has to index what it is given
  // at creation as well as what AddFieldInfo brings later.
  fields->Add(first);
  fields->Add(second);
  auto lock = MakeCom<TSimpleLockInfo>("Л", 1, fields, MakeCom<TArrayList>(), ComPtr<ILockController>(MakeCom<TLockCtrls>()));
  EXPECT_EQ(lock->GetFieldInfoCount(), 2);
  EXPECT_EQ(lock->FindFieldInfo("Сумма").Get(), static_cast<IFieldInfo*>(second.Get()));
  EXPECT_FALSE(lock->FindFieldInfo("сумма")) << "field names compare exactly";

  lock->RemoveFieldInfo(second.Get());
  EXPECT_EQ(lock->FindFieldInfo("Сумма").Get(), static_cast<IFieldInfo*>(first.Get())) << "the earlier one is back";
  lock->RemoveFieldInfo(first.Get());
  EXPECT_FALSE(lock->FindFieldInfo("Сумма"));
  // The entry has already left the list, so removing it again is an error and not a silent no-op.
  EXPECT_EQ(ErrorOf([&] { lock->RemoveFieldInfo(first.Get()); }), "Не удалось удалить объект FieldInfo из блокировки");

  auto added = MakeCom<TSimpleFieldInfo>("Год", 2);
  // Both earlier entries are gone by now, so this addition brings the shared list from 0 to 1,
  // which the size check below relies on.
  lock->AddFieldInfo(added);
  EXPECT_EQ(lock->FindFieldInfo("Год").Get(), static_cast<IFieldInfo*>(added.Get()));
  EXPECT_EQ(fields->Size(), 1) << "the lock shares the list it was given";
}

TEST(LockInfo, OperationEntriesByPathAttributesAndBadArguments) {
  auto lock = Lock("Л", 1);
  auto main = MakeCom<TSimpleActionInfo>(1, 1, "");
  auto details = MakeCom<TSimpleActionInfo>(2, 1, "*");
  lock->AddActionInfo(main);
  lock->AddActionInfo(details);
  // The empty path selects the entry whose path is "" and leaves out the one with "*". A lookup
  // that treated "" as "any path" would return 2 here.
  auto byEmpty = lock->GetActionInfosByPath("");
  ASSERT_EQ(byEmpty->Size(), 1) << "the main layer's entries only, not those of \"*\"";
  EXPECT_EQ(QueryAs<IActionInfo>(byEmpty->Get(0)).Get(), static_cast<IActionInfo*>(main.Get()));
  lock->RemoveActionInfo(main.Get());
  EXPECT_EQ(lock->GetActionInfoCount(), 1);
  EXPECT_EQ(ErrorOf([&] { lock->RemoveActionInfo(main.Get()); }), "Не удалось удалить объект ActionInfo из блокировки");
  // One entry is left, so index 5 is out of range. Only the number is required in the message,
  // which leaves its wording free to change.
  EXPECT_THAT(ErrorOf([&] { lock->GetActionInfo(5); }), ::testing::HasSubstr("5"));

  EXPECT_EQ(lock->GetAttribute("Документ"), "") << "never set";
  // Set in one letter case, read in another and deleted in a third, so setting, reading and
  // deleting must all find the same attribute.
  lock->SetAttribute("Документ", "12");
  EXPECT_EQ(lock->GetAttribute("ДОКУМЕНТ"), "12") << "attribute names ignore letter case";
  lock->SetAttribute("документ", "");
  EXPECT_EQ(lock->GetAttribute("Документ"), "") << "an empty value deletes";

  const std::string bad = "TSimpleLockInfo.Create: Неверные параметры!";
  // Each call leaves out one of the three objects in turn: the fields, the actions, then the
  // controllers. All three must fail at creation with the same message, so a lock never exists
  // without its lists or its set.
  EXPECT_EQ(ErrorOf([] { MakeCom<TSimpleLockInfo>("Л", 1, nullptr, MakeCom<TArrayList>(), MakeCom<TLockCtrls>()); }), bad);
  EXPECT_EQ(ErrorOf([] { MakeCom<TSimpleLockInfo>("Л", 1, MakeCom<TArrayList>(), nullptr, MakeCom<TLockCtrls>()); }), bad);
  EXPECT_EQ(ErrorOf([] { MakeCom<TSimpleLockInfo>("Л", 1, MakeCom<TArrayList>(), MakeCom<TArrayList>(), nullptr); }), bad);
}

// The schema sorts on insertion: a new lock goes before those of lower or equal order. For the
// last case that gives мин, then A before it, then макс in front, then B before its equal макс,
// ending as B, макс, A, мин.
TEST(LockSchema, KeepsDescendingOrderWithLaterLocksFirstAmongEquals) {
  struct Case {
    std::vector<std::pair<const char*, int32_t>> added;
    std::vector<std::string> order;
  };
  // The extreme orders are there because comparing by subtraction would overflow on them. The
  // minimum is written as a subtraction because 2147483648 does not fit an int literal.
  const Case cases[] = {
      {{{"10", 10}, {"30", 30}, {"20", 20}}, {"30", "20", "10"}},
      {{{"A", 20}, {"B", 20}}, {"B", "A"}},
      {{{"мин", -2147483647 - 1}, {"A", 0}, {"макс", 2147483647}, {"B", 2147483647}}, {"B", "макс", "A", "мин"}},
  };
  for (const Case& c : cases) {
    auto schema = MakeCom<TEntityBasedLockSchema>();
    auto list = MakeCom<TArrayList>();
    for (const auto& [name, order] : c.added) {
      schema->AddLockInfo(Lock(name, order));
      // A second lock is made for the list, so the two schemas are filled independently and share
      // no lock object.
      list->Add(Lock(name, order));
    }
    EXPECT_EQ(Names(*schema), c.order);
    // Building from a list must handle ties exactly as separate additions do: of two locks with
    // order 20, the one later in the list comes first.
    auto fromList = MakeCom<TEntityBasedLockSchema>(list.Get());
    EXPECT_EQ(Names(*fromList), c.order) << "made from a list: added one by one";
  }
}

TEST(LockSchema, RemovalRevisionsAndOwnedNames) {
  auto schema = MakeCom<TEntityBasedLockSchema>();
  // Three locks under two names, with orders 1, 2 and 3. The schema lists them as B, A (2), A (1),
  // while its owned children are counted by name and so number only two.
  auto a = Lock("A", 1), again = Lock("A", 2), b = Lock("B", 3);
  const int64_t empty = schema->GetRevision();
  schema->AddLockInfo(a);
  schema->AddLockInfo(again);
  schema->AddLockInfo(b);
  EXPECT_EQ(schema->GetOwnedObjects()->Size(), 2) << "one child per name";
  EXPECT_EQ(schema->GetOwnedObjectNames(), "B\r\nA\r\n");
  const int64_t full = schema->GetRevision();
  EXPECT_NE(full, empty);
  // Removal goes by object: the A of order 2 leaves and the A of order 1 stays, so the names still
  // read B, A. The revision must change all the same, or answers cached under the old one would be
  // taken as current.
  schema->RemoveLockInfo(again.Get());
  EXPECT_THAT(Names(*schema), ElementsAre("B", "A"));
  EXPECT_NE(schema->GetRevision(), full) << "a removal is a change of the list";
  EXPECT_EQ(ErrorOf([&] { schema->RemoveLockInfo(again.Get()); }),
            "Неп удалось удалить объект ILockInfo из схемы блокировок");
  // Two schemas must not share a revision, because cached lock answers are recognised by a mark
  // that carries it.
  EXPECT_NE(MakeCom<TEntityBasedLockSchema>()->GetRevision(), schema->GetRevision()) << "unique among schemas";
}

TEST(LockControllerSet, AnswersYesOnlyWhenEveryListenerDoes) {
  EXPECT_FALSE([] {
    // Starts as true so that a set which forgot to write the flag could be noticed in the similar
    // checks below.
    bool noCache = true;
    return MakeCom<TLockCtrls>()->CheckLock(nullptr, nullptr, noCache);
  }()) << "nothing ever connected: the lock never fires";

  auto set = MakeCom<TLockCtrls>();
  auto no = MakeCom<TCountingCondition>(false), yes = MakeCom<TCountingCondition>(true);
  int plainRuns = 0;
  // The refusing condition is connected first, which is what makes the count of 0 for the second
  // one meaningful: with the order reversed it would be asked before the no was known.
  set->ConnectController(kLockFiredEvent, no);
  set->ConnectController(kLockFiredEvent, yes);
  set->ConnectController(kLockFiredEvent, MakeCom<TPlain>([&](IParamValues*) { ++plainRuns; }));
  bool noCache = true;
  EXPECT_FALSE(set->CheckLock(nullptr, nullptr, noCache));
  EXPECT_EQ(yes->asked, 0) << "direct conditions are not asked after a no";
  EXPECT_EQ(plainRuns, 1) << "plain controllers always run";
  // The flag went in as true and no listener asked to forbid caching, so the set itself must have
  // reset it.
  EXPECT_FALSE(noCache);

  auto silent = MakeCom<TLockCtrls>();
  silent->ConnectController(kLockFiredEvent, MakeCom<TPlain>([](IParamValues*) {}));
  EXPECT_TRUE(silent->CheckLock(nullptr, nullptr, noCache)) << "a listener that writes nothing abstains";
  // Plain controllers answer through the event's parameters: one value for the decision and a
  // separate one for the ban on caching, so the two are independent.
  silent->ConnectController(kLockFiredEvent, MakeCom<TPlain>([](IParamValues* p) {
                              p->Set_Value("Результат", true);
                              p->Set_Value(kLockNoCacheParam, true);
                            }));
  EXPECT_TRUE(silent->CheckLock(nullptr, nullptr, noCache));
  EXPECT_TRUE(noCache) << "a yes may still forbid caching";
  // The refusal is followed by a listener that writes nothing. The answer must stay no, which
  // shows that an abstention neither counts as a yes nor clears an earlier no.
  silent->ConnectController(kLockFiredEvent, MakeCom<TPlain>([](IParamValues* p) { p->Set_Value("Результат", false); }));
  silent->ConnectController(kLockFiredEvent, MakeCom<TPlain>([](IParamValues*) {}));
  EXPECT_FALSE(silent->CheckLock(nullptr, nullptr, noCache));

  auto twoEvents = MakeCom<TLockCtrls>();
  twoEvents->ConnectController(kLockFiredEvent, MakeCom<TAlwaysNoController>());
  twoEvents->ConnectController("Другое", MakeCom<TAlwaysYesController>());
  EXPECT_TRUE(twoEvents->CheckLock(nullptr, nullptr, noCache)) << "the delegate made last answers";
}

TEST(LockControllerSet, EvaluationFiresTheEventOfASetWithoutTheDirectQuestion) {
  // This object offers events but not the direct question, so EvaluateLockControllers has to fire
  // the lock event and read the answer from its parameters. With no listener the answer is no,
  // whereas a silent listener in a TLockCtrls counts as a yes.
  auto evented = MakeCom<TEventedObject>();
  bool noCache = true;
  EXPECT_FALSE(EvaluateLockControllers(nullptr, nullptr, evented.Get(), noCache)) << "nobody answers: no";
  EXPECT_FALSE(noCache);
  evented->ConnectController(kLockFiredEvent, MakeCom<TPlain>([](IParamValues* p) {
                               p->Set_Value("Результат", true);
                               p->Set_Value(kLockNoCacheParam, true);
                             }));
  EXPECT_TRUE(EvaluateLockControllers(nullptr, nullptr, evented.Get(), noCache));
  EXPECT_TRUE(noCache);
  // An object with neither the direct question nor events answers no instead of raising an error.
  EXPECT_FALSE(EvaluateLockControllers(nullptr, nullptr, MakeCom<TBaseObject>().Get(), noCache));
}

// An empty entry path means the main layer alone, and "*" means every layer except the main one. A
// trailing star takes in the named layer and those below it, while a plain path matches exactly,
// letter case included. "Строки*" does not match "Стр", because the layer's path must begin with
// the whole text before the star.
TEST(LockPaths, EntryPathsConcernTheirLayers) {
  struct Case {
    const char* entry;
    const char* layer;
    bool matches;
  };
  const Case cases[] = {
      {"", "", true},           {"", "Строки", false},
      {"*", "", false},         {"*", "Строки", true},           {"*", "Строки.Расшифровка", true},
      {"Строки*", "Строки", true}, {"Строки*", "Строки.Расшифровка", true}, {"Строки*", "Стр", false},
      {"Строки", "Строки", true},  {"Строки", "строки", false},       {"Строки", "Строки.Расшифровка", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LockPathMatches(c.entry, c.layer), c.matches) << c.entry << " / " << c.layer;
  // The dot is put in only when there is a layer path, so a main layer's field keeps its bare
  // name.
  EXPECT_EQ(JoinLockPath("", "Сумма"), "Сумма");
  EXPECT_EQ(JoinLockPath("Строки", "Сумма"), "Строки.Сумма");
}

TEST(LocksHelper, BuildsEmptySchemasAndLocksOfTheirOwn) {
  auto helper = MakeCom<TLocksHelper>();
  EXPECT_EQ(helper->CreateLockSchema()->GetLockCount(), 0);
  auto a = helper->CreateLock("A", 5), b = helper->CreateLock("B", 5);
  EXPECT_EQ(a->GetFieldInfoCount() + a->GetActionInfoCount(), 0);
  // With a shared set, a condition connected to one lock would also decide the other.
  EXPECT_NE(a->GetControllers().Get(), b->GetControllers().Get());
  bool noCache = false;
  EXPECT_FALSE(a->GetControllers()->CheckLock(nullptr, nullptr, noCache)) << "a new lock never fires";
  auto field = helper->CreateFieldInfo("Сумма", 1);
  auto action = helper->CreateActionInfo(3, 2, "*");
  // Joining the parts into one string checks every argument and its position at once: layer action
  // 3, lock action 2 and path "*" give "32*", and swapped actions would give "23*".
  EXPECT_EQ(field->GetFieldName() + std::to_string(field->GetLockAction()), "Сумма1");
  EXPECT_EQ(std::to_string(action->GetLayerAction()) + std::to_string(action->GetLockAction()) + action->GetPath(), "32*");
}

}  // namespace

namespace {

TEST(ColumnEditors, AnEditButtonGoesOnTheNamedColumnOnly) {
  // Two columns, with the wanted one second, so marking the first column regardless of its name
  // would be caught.
  auto columns = MakeCom<TGridColumns>();
  columns->Add().fieldName = "Сумма";
  columns->Add().fieldName = "Код";
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Грид", ComPtr<IUnknown>(columns.As<IGridColumns>()));
  params->Set_Value("ИмяКолонки", std::string("Код"));
  MakeCom<TAddEllipsisForColumn>()->Execute(params.Get());
  EXPECT_EQ(columns->Items(0).editStyle, 0u);
  EXPECT_EQ(columns->Items(1).editStyle, 4u) << "the edit-button element (value 4)";
  // The grid was passed as an object before and is passed as a handle now. Reaching the
  // column-not-found error shows that the handle form is accepted too.
  params->Set_Value("Грид", int64_t{columns->ObjectHandle()});
  params->Set_Value("ИмяКолонки", std::string("Нет"));
  EXPECT_EQ(ErrorOf([&] { MakeCom<TAddEllipsisForColumn>()->Execute(params.Get()); }),
            "Поле Нет не найдено и добавить кнопку редактирования на него не удалось.");
}

TEST(ColumnEditors, OnlyTheResultColumnWithAnAliasOpensTheFieldTree) {
  TStaticSet data;
  data.AddField("Алиас", FieldType::String, 100);
  data.AddField("Путь", FieldType::String, 100);
  data.Open();
  // One posted record with empty fields: the alias can be read, but it is empty until the edit
  // further down.
  data.Append();
  data.Post();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Датасет", int64_t{data.ObjectHandle()});
  params->Set_Value("ПолеАлиаса", std::string("Алиас"));
  params->Set_Value("ПоказыватьПоля", true);
  params->Set_Value("ПолеРезультата", std::string("Путь"));
  params->Set_Value("КликнутоеПоле", std::string("путь"));
  MakeCom<TCallEditorController>()->Execute(params.Get());
  // The three runs tell the outcomes apart: result absent for another column, false for the right
  // column without an alias, true once there is one.
  EXPECT_FALSE(params->HasValue("ОбработчикСработал")) << "another column (letter case counts)";
  params->Set_Value("КликнутоеПоле", std::string("Путь"));
  MakeCom<TCallEditorController>()->Execute(params.Get());
  EXPECT_FALSE(params->Get_AsBoolean("ОбработчикСработал")) << "no alias";
  data.Edit();
  data.FieldByName("Алиас").SetAsString("Док");
  data.Post();
  MakeCom<TCallEditorController>()->Execute(params.Get());
  EXPECT_TRUE(params->Get_AsBoolean("ОбработчикСработал")) << "the dialog is not registered: nothing else happens";
  // Without a dialog there is no choice to store, so the result field must stay untouched even
  // though the click counts as handled.
  EXPECT_EQ(data.FieldByName("Путь").AsString(), "");
}

}  // namespace
