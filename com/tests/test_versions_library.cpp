// The script library "Versions": how its calls reach the versions helper and the version locker
// (optional arguments by count, the copy options a script may pass, objects that are missing or of
// the wrong class), and a script of the host's interpreter copying an assembly on a throw-away
// database.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uVersionsImpl.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/orvanta/uVersionsHelperItf.h"

using namespace mv;
using namespace mv::scripttest;

namespace {

// Writes down the last operation asked of it, with its arguments.
class TRecordingHelper : public ComImplements<TBaseObject, IVersionsHelper> {
 public:
  // Holds one call only, since each new one overwrites it.
  std::string call;

  // The comma operator writes the call down first and then yields the value after it. The answers
  // are fixed at zero, false or null, so these tests check how a call is routed and not what it
  // finds.
  int32_t GetVersionFromAssembly(const std::string& alias, int32_t code) override { return Note("GetVersionFromAssembly", alias, code), 0; }
  ComPtr<IList> GetVersions(const std::string& alias) override { return Note("GetVersions", alias), nullptr; }
  int32_t GetCurrentVersion(const std::string& alias) override { return Note("GetCurrentVersion", alias), 0; }
  ComPtr<IVersionDef> GetVersion(const std::string& alias, int32_t n) override { return Note("GetVersion", alias, n), nullptr; }
  ComPtr<IList> FindVersionsBySubordinateVersion(const std::string& a, const std::string& s, int32_t n) override {
    return Note("FindVersionsBySubordinateVersion", a, s, n), nullptr;
  }
  ComPtr<IAssemblyDef> FindAssembly(int32_t code) override { return Note("FindAssembly", code), nullptr; }
  ComPtr<IVersionDef> CopyVersion(const std::string& a, int32_t n, const std::string& name) override {
    return Note("CopyVersion", a, n, name), nullptr;
  }
  ComPtr<IAssemblyDef> CopyAssembly(int32_t code, const std::string& note, int32_t options) override {
    return Note("CopyAssembly", code, note, options), nullptr;
  }
  void ReplaceVersionInAssembly(int32_t code, const std::string& a, int32_t n) override { Note("ReplaceVersionInAssembly", code, a, n); }
  ComPtr<IList> GetAssemblies() override { return Note("GetAssemblies"), nullptr; }
  bool IsVersionInAssembly(int32_t code, const std::string& a, int32_t n) override { return Note("IsVersionInAssembly", code, a, n), false; }
  ComPtr<IList> GetChildAssemblies(int32_t code, const std::string& names, int32_t type, bool recursive) override {
    return Note("GetChildAssemblies", code, names, type, recursive), nullptr;
  }
  ComPtr<IAssemblyDef> FindSubordinateAssemblyByType(int32_t code, int32_t type, bool recursive) override {
    return Note("FindSubordinateAssemblyByType", code, type, recursive), nullptr;
  }

 private:
  // Joins the arguments with commas by a fold over the pack. The separator is empty for the first
  // argument and becomes a comma after it, so none is left at the end. An empty string leaves
  // nothing between its commas and a bool prints as 1 or 0, which gives "CopyAssembly(2003,,0)"
  // and "GetChildAssemblies(2003,,0,1)".
  template <class... A>
  void Note(const char* name, const A&... args) {
    std::ostringstream text;
    text << name << "(";
    const char* separator = "";
    ((text << separator << args, separator = ","), ...);
    text << ")";
    call = text.str();
  }
};

// Reduces a call to one comparable string. An error text wins, then comes the recorded call if the
// library handled the member, and otherwise the fixed words for a call that was not handled.
std::string Outcome(const TCallOutcome& outcome, const std::string& call) {
  if (!outcome.error.empty()) return outcome.error;
  return outcome.handled ? call : "не обработан";
}

}  // namespace

TEST(VersionsLibrary, OptionalArgumentsGoByTheirCount) {
  struct Case {
    int32_t member;
    std::vector<Variant> args;
    const char* call;
  };
  // Arguments left out get defaults: an empty note and options 0 for member 8, version -1 for
  // member 9, and recursion switched on for members 11 and 12. Of the options only the two low
  // bits arrive, so 7 becomes 3 and 6 becomes 2. Too few arguments (member 12 with one), too many
  // (member 7 with four) or an unknown member (13) leave the call unhandled, and the helper is not
  // reached.
  const Case cases[] = {
      {8, {Variant(2003)}, "CopyAssembly(2003,,0)"},
      {8, {Variant(2003), Variant("Примечание"), Variant(7)}, "CopyAssembly(2003,Примечание,3)"},
      {8, {Variant(2003), Variant(""), Variant(6)}, "CopyAssembly(2003,,2)"},
      {9, {Variant(2003), Variant("Бюджет.Расходы")}, "ReplaceVersionInAssembly(2003,Бюджет.Расходы,-1)"},
      {9, {Variant(2003), Variant("Бюджет.Расходы"), Variant(5)}, "ReplaceVersionInAssembly(2003,Бюджет.Расходы,5)"},
      {11, {Variant(2003)}, "GetChildAssemblies(2003,,0,1)"},
      {11, {Variant(2003), Variant("Год"), Variant(1), Variant(0)}, "GetChildAssemblies(2003,Год,1,0)"},
      {12, {Variant(2003), Variant(3)}, "FindSubordinateAssemblyByType(2003,3,1)"},
      {12, {Variant(2003)}, "не обработан"},
      {7, {Variant("Бюджет.Расходы"), Variant(1)}, "CopyVersion(Бюджет.Расходы,1,)"},
      {7, {Variant("Бюджет.Расходы"), Variant(1), Variant("Копия"), Variant("лишний")}, "не обработан"},
      {13, {}, "не обработан"},
  };
  auto library = MakeCom<TVersionsImpl>().As<IScriptLibrary>();
  for (const Case& c : cases) {
    // A new helper for each case starts with an empty record, so a call left from the case before
    // cannot pass for this one.
    auto helper = MakeCom<TRecordingHelper>();
    TTestCallContext context;
    context.self = helper.As<IUnknown>();
    context.args = c.args;
    EXPECT_EQ(Outcome(CallLibrary(*library, context, c.member, TVersionsImpl::clsVersions), helper->call), c.call)
        << "member " << c.member << " with " << c.args.size() << " arguments";
  }
}

TEST(VersionsLibrary, MissingAndWrongObjects) {
  // The test relies on "VersionLocker" not being registered, so whatever earlier tests left in the
  // globals is dropped first.
  FreeGlobalVars();
  auto library = MakeCom<TVersionsImpl>().As<IScriptLibrary>();
  TTestCallContext context;
  // Asking for the absent locker succeeds and yields an empty object. The failure comes only when
  // a method is called on it, and the error text then names the class and the member.
  ASSERT_EQ(CallLibrary(*library, context, 2, 0).code, S_OK);
  EXPECT_FALSE(context.slot.AsUnknown()) << "no \"VersionLocker\" registered: an empty object";
  context.self = context.slot.AsUnknown();
  context.args = {Variant("Бюджет.Расходы"), Variant(1)};
  EXPECT_EQ(CallLibrary(*library, context, 1, TVersionsImpl::clsVersionLocks).error,
            "АБЛ: попытка вызвать метод у несуществующего объекта [БлокировкиВерсий.ВерсияЗаблокированна]");

  // A bare base object is present but is neither a version nor an assembly, which is a different
  // case from the empty object above.
  context.self = MakeCom<TBaseObject>().As<IUnknown>();
  context.args.clear();
  // The two classes answer a wrong object differently: the version class succeeds with the call
  // unhandled, the assembly class returns E_NOINTERFACE. Both outcomes are pinned here, so
  // unifying them would fail the test.
  const TCallOutcome version = CallLibrary(*library, context, 1, TVersionsImpl::clsVersion);
  EXPECT_EQ(version.code, S_OK);
  EXPECT_EQ(version.handled, 0) << "a read of \"Версия\" on no version is not handled";
  EXPECT_EQ(CallLibrary(*library, context, 1, TVersionsImpl::clsAssembly).code, E_NOINTERFACE);
}

namespace {

// A file that cannot be opened gives an empty string and no error at this point.
std::string ReadVersionsFixture() {
  std::ifstream file(std::string(MV_VERSIONS_FIXTURE_DIR) + "/versions_fixture.sql");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

TEST(VersionsLibrary, AScriptCopiesAnAssemblyWithItsVersionsAndReadsThem) {
  TestDatabase db(ReadVersionsFixture());
  THostProjectOptions options;
  options.connection = db.Settings();
  options.login = "tester";
  options.nativeModules = {{"\\Библиотеки\\CoreBase.lib", "CoreBase"}, {"\\Библиотеки\\Versions.lib", "Versions"}};
  auto project = MakeCom<THostProject>(std::move(options));
  // Nothing below calls the manager directly. The reference is taken before the script runs and is
  // given up before the project is.
  ComPtr<ILayersManager> manager = GetLayersManager(static_cast<IRegistry*>(project.Get()));
  auto executor = QueryAs<IABLScriptExecutor2>(static_cast<IRegistry*>(project.Get()));
  // The script copies assembly 2003 with its versions, then walks the versions of the new
  // assembly. For each one it appends the object name, the version number, the code of the source
  // assembly and the flag "Некопируемая".
  executor->SetScriptText(
      "включить \"\\Библиотеки\\CoreBase.lib\";\n"
      "включить \"\\Библиотеки\\Versions.lib\";\n"
      "Копировать(): строка;\n"
      "переменные В: Версии; С: Сборка; Ит: Итератор; ВС: ВерсияВСборке;\n"
      "начало\n"
      "  В := Версионность;\n"
      "  С := В.КопироватьСборкуСНовымНомером(2003, \"Новая\", опцКопироватьВерсии);\n"
      "  Результат := С.Код + \" \" + С.Примечание + \":\";\n"
      "  Ит := С.СобственныеВерсии.Итератор;\n"
      "  пока Ит.ЕстьСледующий цикл\n"
      "    ВС := Ит.Следующий;\n"
      "    Результат := Результат + \" \" + ВС.Версия.ИмяОбъекта + \"/\" + ВС.Версия.Номер + \"/\" +\n"
      "                 ВС.Версия.СборкаДляИсточников.Код + \"/\" + ВС.Некопируемая;\n"
      "  конец;\n"
      "  Результат := Результат + \"; текущая \" + В.ПолучитьТекущуюВерсию(\"Бюджет.Расходы\");\n"
      "конец.");
  executor->Run(armNormal);
  // The copy got code 2006. Its version of "Бюджет.Доходы" is number 3 with sources from assembly
  // 3001 and flag 0, and that of "Бюджет.Расходы" is number 4 with sources from 2006 itself and
  // flag 1. The current version of "Бюджет.Расходы" reads 2, not the copy's 4.
  EXPECT_EQ(executor->GetResult().AsString(),
            "2006 Новая: Бюджет.Доходы/3/3001/0 Бюджет.Расходы/4/2006/1; текущая 2");
  // The result string shows only what the script's objects say, so the rows are counted in the
  // database as well. The note "Новая" given to the assembly is also the name of both copied
  // versions.
  EXPECT_EQ(QueryValue(db.Connection(), "select count(*) from VERSIONS where NUM in (3, 4) and NAME = 'Новая'").AsInt32(), 2);
  // The executor lets go of the script first, then the manager and the project follow, with the
  // globals last.
  executor->Reset();
  manager.Reset();
  project.Reset();
  FreeGlobalVars();
}
