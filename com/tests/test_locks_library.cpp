// The script library "Locks": its declarations, how its calls reach lock schemas, locks and
// entries (and refuse objects of another kind), and a script of the host's interpreter building
// a schema.

#include <gmock/gmock.h>

#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uLocksImpl.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uAblExecutorItf.h"
#include "workflow/locks/uLocksHelper.h"

using namespace mv;
using namespace mv::scripttest;

namespace {

// Checks the class order, the member IDs of ДанныеБлокировки and a few chosen rows instead of the
// full sequence, so a change in other rows can pass unnoticed here.
TEST(LocksLibrary, DeclaresItsClassesInTableOrderWithoutMemberFiveOfALock) {
  auto library = MakeCom<TLocksImpl>().As<IScriptLibrary>();
  const auto declarations = RecordDeclarations(*library);
  std::vector<std::string> classes;
  for (const auto& d : declarations)
    if (d.kind == "class") classes.push_back(d.name);
  // The empty first name is the global part, which is recorded as a class too.
  EXPECT_THAT(classes, ::testing::ElementsAre("", "СхемаБлокировок", "ДанныеБлокировки", "ИнформацияОДействии",
                                              "ИнформацияОПоле", "Блокировки"));
  // Index 1 is the row right after the global part, so this function is declared outside the named
  // classes. Scripts start from it to get their Блокировки object.
  EXPECT_EQ(declarations[1], Method("СистемаБлокировок", 1, 1064, 0, 0));
  std::vector<int32_t> lockMembers;
  std::string className;
  // A member row doesn't name its class, so the loop remembers the last class row seen and counts
  // the methods that follow it.
  for (const auto& d : declarations) {
    if (d.kind == "class") className = d.name;
    if (d.kind == "method" && className == "ДанныеБлокировки") lockMembers.push_back(d.id);
  }
  // ElementsAre checks order and completeness, so both a new member 5 and a renumbering that
  // closes the gap would fail.
  EXPECT_THAT(lockMembers, ::testing::ElementsAre(1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13));
  // The name is compared letter by letter and has to stay as scripts write it; the script below
  // calls it in this spelling.
  EXPECT_THAT(declarations, ::testing::Contains(Method("СоздатьИнормациюОПоле", 4, 1063, 2, 2)));
  EXPECT_THAT(declarations, ::testing::Contains(Method("ПолучитьДействиеПоПути", 9, 20000 * 65536 + 2021, 1, 1)));
}

// One context serves all the calls: self is the object called on, args the arguments, slot the
// result. Whatever isn't replaced carries over to the next call, and some steps rely on that.
TEST(LocksLibrary, CallsReachTheLockObjectsAndRefuseOthers) {
  auto library = MakeCom<TLocksImpl>().As<IScriptLibrary>();
  auto helper = MakeCom<TLocksHelper>();
  auto schema = helper->CreateLockSchema();
  auto lock = helper->CreateLock("Первая", 10);
  TTestCallContext context;
  context.self = schema.As<IUnknown>();
  context.args = {Variant(lock)};
  ASSERT_EQ(CallLibrary(*library, context, 3, TLocksImpl::clsLockSchema).code, S_OK);
  EXPECT_EQ(schema->GetLockCount(), 1);
  // A field entry is a valid object but no lock, so the call must refuse it by interface rather
  // than add it.
  context.args = {Variant(ComPtr<IUnknown>(helper->CreateFieldInfo("Сумма", 1)))};
  EXPECT_EQ(CallLibrary(*library, context, 3, TLocksImpl::clsLockSchema).code, E_NOINTERFACE) << "no lock";
  context.args = {};
  ASSERT_EQ(CallLibrary(*library, context, 1, TLocksImpl::clsLockSchema).code, S_OK);
  // Still 1, which also shows that the refused call left the schema unchanged.
  EXPECT_EQ(context.slot.AsInt32(), 1);

  context.self = lock.As<IUnknown>();
  context.args = {Variant("Сумма")};
  ASSERT_EQ(CallLibrary(*library, context, 7, TLocksImpl::clsLock).code, S_OK);
  EXPECT_EQ(context.slot.AsString(), "") << "an attribute never set";
  // Self and the argument are those of the successful call above, so the member number alone makes
  // the difference.
  const TCallOutcome missing = CallLibrary(*library, context, 5, TLocksImpl::clsLock);
  EXPECT_EQ(missing.handled, 0) << "member 5 does not exist";
  context.self = schema.As<IUnknown>();
  context.args = {Variant(lock)};
  ASSERT_EQ(CallLibrary(*library, context, 4, TLocksImpl::clsLockSchema).code, S_OK);
  EXPECT_EQ(schema->GetLockCount(), 0);
  // Repeats the removal with the same lock still in args; removing a lock twice is an error, not a
  // silent success.
  EXPECT_NE(CallLibrary(*library, context, 4, TLocksImpl::clsLockSchema).code, S_OK) << "not in the schema any more";
}

TEST(LocksLibrary, AScriptBuildsASchema) {
  TestDatabase db("");
  THostProjectOptions options;
  options.connection = db.Settings();
  options.login = "tester";
  // The script's "включить" must name exactly this path to reach the library.
  options.nativeModules = {{"\\Библиотеки\\Locks.lib", "Locks"}};
  auto project = MakeCom<THostProject>(std::move(options));
  ComPtr<ILayersManager> manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  auto executor = QueryAs<IABLScriptExecutor2>(static_cast<IRegistry*>(project.Get()));
  executor->SetScriptText(
      "включить \"\\Библиотеки\\Locks.lib\";\n"
      "Построить(): строка;\n"
      "переменные С: Блокировки; Сх: СхемаБлокировок; Б: ДанныеБлокировки;\n"
      "начало\n"
      "  С := СистемаБлокировок;\n"
      "  Сх := С.СоздатьСхемуБлокировок;\n"
      "  Б := С.СоздатьБлокировку(\"Первая\", 10);\n"
      "  Б.ДобавитьПоле(С.СоздатьИнормациюОПоле(\"Сумма\", 1));\n"
      "  Б.ДобавитьДействие(С.СоздатьИнформациюОДействии(3, 2, \"*\"));\n"
      "  Б.ЗадатьЗначениеАтрибута(\"Документ\", \"12\");\n"
      "  Сх.ДобавитьБлокировку(Б);\n"
      "  Сх.ДобавитьБлокировку(С.СоздатьБлокировку(\"Вторая\", 20));\n"
      "  Результат := Сх.ПолучитьКоличествоБлокировок + \" \" + Б.ПолучитьПолеПоИмени(\"Сумма\").ПолучитьТипБлокировки +\n"
      "               \" \" + Б.ПолучитьКоличествоДействий + \" \" + Б.ПолучитьЗначениеАтрибута(\"документ\");\n"
      "  Сх.УдалитьБлокировку(Б);\n"
      "  Результат := Результат + \" \" + Сх.ПолучитьКоличествоБлокировок;\n"
      "конец.");
  executor->Run(armNormal);
  // In order: two locks in the schema, lock type 1 of the field Сумма, one action, the attribute's
  // value 12, and one lock left after the removal. The attribute is set as "Документ" and read as
  // "документ", so its name is matched without regard to case.
  EXPECT_EQ(executor->GetResult().AsString(), "2 1 1 12 1");
  // Released by hand because these are locals without a fixture: interpreter, manager and project
  // go before the global variables are freed, while the database, declared first, still exists.
  executor->Reset();
  manager.Reset();
  project.Reset();
  FreeGlobalVars();
}

}  // namespace
