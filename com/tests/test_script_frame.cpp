// The frame of the script libraries: dispatch by IDs, the missing-object check and its names,
// failures at the boundary, and how a library is created by its class name.

#include <gmock/gmock.h>

#include <algorithm>

#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uClassFactories.h"
#include "com/uCoreBaseImpl.h"
#include "com/uScriptLibraryFactories.h"
#include "com/uScriptTypeSearch.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uAblNativeLibraries.h"

using namespace mv;
using namespace mv::scripttest;
using ::testing::HasSubstr;

namespace {

// A small interface for this test. Returning a reference lets the library read and assign the name
// through one method.
struct IFrameThing : virtual IUnknown {
  MV_INTERFACE("{3B0E5F6A-41C2-4D7E-8A9B-6C1D2E3F4A5B}", IUnknown);
  virtual std::string& Name() = 0;
};

class TFrameThing : public ComImplements<ComObjectRoot, IFrameThing> {
 public:
  std::string& Name() override { return name_; }

 private:
  std::string name_ = "предмет";
};

constexpr uint16_t kThing = 1010, kOther = 1020;

// Two classes whose member IDs overlap, a global function that makes an object and one that fails.
class TFrameTestLibrary : public TBaseImpl {
 protected:
  uint16_t LibraryId() const override { return 30100; }

  // A member belongs to the class or global scope declared last before it, and a parameter to the
  // member before it. ID 1 is thus used in three scopes, so an ID means nothing without its class.
  // Declaring does not implement: "Другое" and "Размер" have names here but no branch in
  // InvokeMember.
  void DeclareLibraryTypes(TScriptDeclarations& declare) override {
    declare.Globals()
        .Method("Сделать", 1, kThing)
        .Method("Сломать", 2, atcAny, 1, 1)
        .Param("Сообщение", atcString)
        .Class("Второй", kOther)
        .Method("Другое", 1, atcAny)
        .Class("Предмет", kThing)
        .Method("Имя", 1, atcString)
        .Method("Метка", 2, atcString, 0, 0, kAblDeclareWritable)
        .Property("Размер", 3, atcInteger);
  }

  // Class 0 stands for the global functions. Returning false means the ID is unknown and reaches
  // the caller as handled = 0 with a success code; true reaches it as -1.
  bool InvokeMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t argCount) override {
    if (classId == 0 && memberId == 1) {
      context.SetResultObject(MakeCom<TFrameThing>().As<IUnknown>());
      return true;
    }
    // The caller's own argument becomes the exception text, so a test can follow it unchanged
    // through the boundary.
    if (classId == 0 && memberId == 2) throw EBaseException("TFrameTestLibrary", context.ArgStr(0));
    if (classId == kThing && memberId == 1) {
      // The slash makes an absent argument visible: "предмет/" without one, "предмет/х" with "х".
      // SelfAs fails when the object does not offer IFrameThing, before a result is set.
      context.SetResultStr(SelfAs<IFrameThing>(context)->Name() + "/" + OptionalArgStr(context, argCount, 0));
      return true;
    }
    return false;
  }

  bool InvokeSetMember(IScriptCallContext& context, int32_t memberId, uint16_t classId, uint16_t) override {
    // Checked before the object is touched, so a refused assignment changes nothing.
    if (classId != kThing || memberId != 2) return false;
    // Writes the same text that member 1 reads, although the two members have different names in
    // the declaration.
    SelfAs<IFrameThing>(context)->Name() = context.GetValueStr();
    return true;
  }
};

// Registers the library while the object exists. At namespace scope that lasts for the whole
// program, so the name is available to every test here.
const TScriptLibraryRegistration frameTestRegistration{"FrameTest", GuidLiteral("{7A1C2B3D-4E5F-4061-8273-9A4B5C6D7E8F}"),
                                                       CreateScriptLibrary<TFrameTestLibrary>};

ComPtr<IScriptLibrary> NewLibrary() { return MakeCom<TFrameTestLibrary>().As<IScriptLibrary>(); }

}  // namespace

TEST(ScriptFrame, CallsReachTheLibraryByIdAndIdsItDoesNotKnowAreNotHandled) {
  auto library = NewLibrary();
  // The context has no object: a global function needs none, and the object it makes serves all
  // the cases below.
  TTestCallContext made;
  ASSERT_EQ(CallLibrary(*library, made, 1, 0).handled, -1);
  const ComPtr<IUnknown> thing = made.slot.AsUnknown();
  ASSERT_TRUE(thing.As<IFrameThing>());

  struct Case {
    const char* what;
    int32_t member;
    uint16_t classId;
    bool assign;
    std::vector<Variant> args;
    int16_t handled;
    Variant result;
  };
  // The order matters, because the cases share one object. The first two expect the initial name
  // and must run before the assignment that changes it to "новое".
  const std::vector<Case> cases = {
      {"a member of the object's class", 1, kThing, false, {}, -1, Variant("предмет/")},
      {"its optional argument, read by the count passed", 1, kThing, false, {Variant("х")}, -1, Variant("предмет/х")},
      {"an assignment", 2, kThing, true, {}, -1, Variant("новое")},
      {"an unknown member", 9, kThing, false, {}, 0, Variant()},
      {"an unknown class", 1, 4444, false, {}, 0, Variant()},
      {"an unknown global function", 7, 0, false, {}, 0, Variant()},
      {"an assignment to a member that takes none", 1, kThing, true, {}, 0, Variant("новое")},
  };
  for (const Case& c : cases) {
    TTestCallContext context;
    context.self = thing;
    context.args = c.args;
    // The slot carries the assigned value in and the result out. That is why a refused assignment
    // still shows "новое" there, with handled = 0.
    if (c.assign) context.slot = Variant("новое");
    const TCallOutcome outcome = CallLibrary(*library, context, c.member, c.classId, c.assign);
    EXPECT_EQ(outcome.code, S_OK) << c.what << ": " << outcome.error;
    EXPECT_EQ(outcome.handled, c.handled) << c.what;
    EXPECT_EQ(context.slot, c.result) << c.what;
  }
  // Checks the object itself, since the slot would hold "новое" even if the assignment had done
  // nothing.
  EXPECT_EQ(thing.As<IFrameThing>()->Name(), "новое");
}

TEST(ScriptFrame, AMemberCalledOnNothingRaisesWithTheNamesTheLibraryDeclared) {
  auto library = NewLibrary();
  struct Case {
    int32_t member;
    uint16_t classId;
    bool assign;
    const char* message;
  };
  // The last row has an ID that was not declared: the class name is still given and the part after
  // the dot stays empty.
  const Case cases[] = {
      {1, kThing, false, "АБЛ: попытка вызвать метод у несуществующего объекта [Предмет.Имя]"},
      {2, kThing, true, "АБЛ: попытка вызвать метод у несуществующего объекта [Предмет.Метка]"},
      {3, kThing, false, "АБЛ: попытка вызвать метод у несуществующего объекта [Предмет.Размер]"},
      {1, kOther, false, "АБЛ: попытка вызвать метод у несуществующего объекта [Второй.Другое]"},
      {9, kThing, false, "АБЛ: попытка вызвать метод у несуществующего объекта [Предмет.]"},
  };
  for (const Case& c : cases) {
    TTestCallContext context;
    // The context is left without an object. The check comes before the library's own code, so
    // "Размер" and "Другое", which InvokeMember does not handle, raise as well.
    const TCallOutcome outcome = CallLibrary(*library, context, c.member, c.classId, c.assign);
    EXPECT_TRUE(Failed(outcome.code)) << c.message;
    EXPECT_EQ(outcome.error, c.message);
    EXPECT_EQ(outcome.handled, 0);
  }
}

TEST(ScriptFrame, TheTypeSearchTakesMembersOfTheSearchedClassOnly) {
  auto search = MakeCom<TSearchTypeInfoForImpl>(NewLibrary());
  struct Case {
    uint16_t classId;
    int32_t member;
    bool found;
    const char* className;
    const char* memberName;
  };
  // Member 2 exists in "Предмет" but not in "Второй", so a search in "Второй" must not borrow it.
  // Global function 2 gives its name yet counts as not found, because it belongs to no class.
  const Case cases[] = {
      {kThing, 2, true, "Предмет", "Метка"},
      {kOther, 1, true, "Второй", "Другое"},
      {kOther, 2, false, "Второй", ""},
      {0, 2, false, "", "Сломать"},
      {4444, 1, false, "", ""},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a search that leaves it unset fails the
    // check.
    bool found = !c.found;
    ASSERT_EQ(search->Find(c.classId, c.member, found), S_OK);
    std::string className, memberName;
    search->GetClassName(className);
    search->GetMemberName(memberName);
    EXPECT_EQ(found, c.found) << c.classId << "." << c.member;
    EXPECT_EQ(className, c.className);
    EXPECT_EQ(memberName, c.memberName);
  }
}

TEST(ScriptFrame, FailuresOfALibraryBecomeFailureCodesWithTheirMessage) {
  auto library = NewLibrary();
  TTestCallContext failing;
  failing.args = {Variant("не вышло")};
  TCallOutcome outcome = CallLibrary(*library, failing, 2, 0);
  EXPECT_EQ(outcome.code, E_FAIL);
  EXPECT_EQ(outcome.error, "не вышло");

  TTestCallContext wrongObject;
  // A real object of the wrong kind: it passes the missing-object check and fails later, when the
  // member asks it for IFrameThing.
  wrongObject.self = MakeCom<TFrameTestLibrary>().As<IUnknown>();
  outcome = CallLibrary(*library, wrongObject, 1, kThing);
  EXPECT_EQ(outcome.code, E_NOINTERFACE);
  EXPECT_EQ(outcome.error, "Интерфейс не поддерживается");

  // Starts non-zero, so the zero below shows that it is written even when the context is null.
  int16_t handled = 1;
  EXPECT_EQ(library->Invoke(nullptr, 1, 0, 0, handled), E_POINTER);
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(library->DeclareTypes(nullptr), E_POINTER);
}

TEST(ScriptFrame, ALibraryIsCreatedByItsClassNameThroughTheServerAndTheScriptEngine) {
  const auto classes = ServerClasses();
  const auto served = std::find_if(classes.begin(), classes.end(),
                                   [](const TServerClass& c) { return c.name == "FrameTest"; });
  ASSERT_NE(served, classes.end()) << "the server serves the registered library";
  EXPECT_EQ(served->kind, TFactoryKind::ScriptLibrary);
  EXPECT_EQ(served->threading, TThreadingModel::Single);
  // Compares addresses: the lookup by ID must answer this very entry, not an equal copy.
  EXPECT_EQ(FindServerClass(served->clsid), &*served);
  void* made = nullptr;
  ASSERT_EQ(MakeClassFactory(*served)->CreateInstance(nullptr, IScriptLibrary::IID, &made), S_OK);
  // CreateInstance has already counted a reference for the caller. Attach takes it over without
  // adding another, so the object is released once.
  auto fromServer = ComPtr<IScriptLibrary>::Attach(static_cast<IScriptLibrary*>(made));
  uint16_t id = 0;
  ASSERT_EQ(fromServer->GetLibraryId(id), S_OK);
  EXPECT_EQ(id, 30100);

  TAblLibraryCatalog catalog;
  EXPECT_EQ(catalog.Get("FrameTest")->Id(), 30100) << "the script engine reaches it by the same name";
  EXPECT_EQ(catalog.Get("FrameTest")->FindClass("Предмет")->FindOwn("Метка")->writable, true);

  {
    // Lives only to the end of this block, where its destructor withdraws the registration, as
    // happens when a library is unloaded.
    const TScriptLibraryRegistration passing{"PassingTest", GuidLiteral("{1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0}"),
                                             CreateScriptLibrary<TFrameTestLibrary>};
    EXPECT_EQ(TAblLibraryCatalog().Get("PassingTest")->Id(), 30100);
  }
  try {
    // A new catalog is made for each lookup, so this one cannot be answered from a library that an
    // earlier catalog found.
    TAblLibraryCatalog().Get("PassingTest");
    ADD_FAILURE() << "an unloaded library's factory must be gone";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("не зарегистрирована"));
  }
}
