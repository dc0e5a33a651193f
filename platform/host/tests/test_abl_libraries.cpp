// Native libraries: declaration, calls by ID, objects of library classes, inheritance across libraries.

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "platform/host/tests/uAblTestSupport.h"

using namespace mv;
using namespace mv::abltest;
using ::testing::HasSubstr;

namespace {

// The libraries reach a counter's state through this interface, whichever of them made the object.
// Both members return references, so Invoke can add to the value in place and InvokeSet can assign
// to it without separate setters.
struct ITestCounter : virtual IUnknown {
  MV_INTERFACE("{6A0C1C52-3D8B-4E7A-9C55-0F2B7D31A9E4}", IUnknown);
  virtual int32_t& Value() = 0;
  virtual std::map<std::string, std::string>& Labels() = 0;
};

// Implementation shared by both test libraries. The references it hands out point into the object,
// so they are valid only while someone holds the counter; the callers below use them while a
// ComPtr from CounterOf is still alive.
class TCounter : public ComImplements<TBaseObject, ITestCounter> {
 public:
  explicit TCounter(int32_t value) : value_(value) {}
  int32_t& Value() override { return value_; }
  std::map<std::string, std::string>& Labels() override { return labels_; }

 private:
  int32_t value_;
  std::map<std::string, std::string> labels_;
};

constexpr uint16_t kTestLibraryId = 30001;
constexpr uint16_t kOtherLibraryId = 30002;
// Both libraries use kCounter as a class ID, so the number alone does not identify a class across
// libraries: it has to be paired with the library ID, as AblClassType does below.
constexpr int32_t kBase = 1000, kCounter = 1010;

// The frame every test library follows: a missing object is reported in the library's words.
ComPtr<ITestCounter> CounterOf(IScriptCallContext* context, const char* cls, const char* member) {
  ComPtr<IUnknown> self = context->GetSelf();
  // A null self is tested before the interface query, so a call on nil gets the message with class
  // and member, while an object of another kind gets the separate message below.
  if (!self)
    throw EBaseException("TTestLibrary",
                         fmt::format("АБЛ: попытка вызвать метод у несуществующего объекта [{}.{}]", cls, member));
  auto counter = self.As<ITestCounter>();
  if (!counter) throw EBaseException("TTestLibrary", "Объект не является счётчиком");
  return counter;
}

// Each call makes a new object with its own value and an empty label map, so two results never
// share state. The Variant is built from the ITestCounter pointer, the interface CounterOf later
// asks for.
Variant NewCounter(int32_t value) { return Variant(MakeCom<TCounter>(value).As<ITestCounter>()); }

// Constants, global functions, a base class and a counter class deriving from it. The member IDs
// of "База" and "Счётчик" overlap on purpose.
class TTestLibrary : public ComImplements<ComObjectRoot, IScriptLibrary> {
 public:
  HRESULT GetLibraryId(uint16_t& id) override {
    id = kTestLibraryId;
    return S_OK;
  }
  // The lambda returns nothing and ComBoundary supplies the HRESULT. CheckHResult wraps each
  // declaration so that a refused one is not silently passed over.
  HRESULT DeclareConstants(IScriptDeclarer* d) override {
    return ComBoundary([&] {
      CheckHResult(d->DeclareConst("цтОдин", int32_t{1}, kAblConstFlag));
      CheckHResult(d->DeclareConst("цтИмя", "имя", kAblConstFlag));
    });
  }
  HRESULT DeclareTypes(IScriptDeclarer* d) override {
    return ComBoundary([&] {
      // The class with the empty name and ID 0 carries the global functions; Invoke serves them
      // under cls == 0. Order matters here: members belong to the class declared before them, and
      // parameters to the method declared before them.
      CheckHResult(d->DeclareClass("", 0, kAblNoParent, -1));
      // The declared result type kCounter lets a script go on with a member of the result, as in
      // СоздатьСчётчик(7).Копия. The range 0 to 1 makes the argument optional, and Invoke then
      // starts the counter at 0.
      CheckHResult(d->DeclareMethod("СоздатьСчётчик", 1, kCounter, kAblDeclareReadOnly, AblArgRange(0, 1)));
      CheckHResult(d->DeclareParam("[Начало]", atcInteger));
      CheckHResult(d->DeclareMethod("Сложить", 2, atcFloat, kAblDeclareReadOnly, AblArgRange(2, 2)));
      CheckHResult(d->DeclareParam("А", atcFloat));
      CheckHResult(d->DeclareParam("Б", atcFloat));
      CheckHResult(d->DeclareMethod("ПустойСчётчик", 3, kCounter, kAblDeclareReadOnly, 0));
      CheckHResult(d->DeclareMethod("ЭтоСчётчик", 4, atcInteger, kAblDeclareReadOnly, AblArgRange(1, 1)));
      CheckHResult(d->DeclareParam("Объект", atcObject));
      CheckHResult(d->DeclareMethod("Отказ", 5, atcAny, kAblDeclareReadOnly, AblArgRange(1, 1)));
      // Declared but given no case in Invoke, so a call compiles, comes back with handled at 0 and
      // yields the "не выполнила" failure that the tests expect.
      CheckHResult(d->DeclareMethod("НеЗнаю", 6, atcAny, kAblDeclareReadOnly, 0));

      CheckHResult(d->DeclareClass("База", kBase, kAblNoParent, -1));
      // Member ID 1 means СоздатьСчётчик in class 0, Описание in kBase and Увеличить in kCounter,
      // so Invoke has to look at the class and the member together.
      CheckHResult(d->DeclareMethod("Описание", 1, atcString, kAblDeclareReadOnly, 0));

      // The parent is in the same library, so its plain class ID is enough. A parent from another
      // library needs AblClassType, as in TOtherLibrary.
      CheckHResult(d->DeclareClass("Счётчик", kCounter, kBase, -1));
      CheckHResult(d->DeclareMethod("Увеличить", 1, atcInteger, kAblDeclareReadOnly, AblArgRange(0, 1)));
      CheckHResult(d->DeclareParam("[На]", atcInteger));
      // One member ID serves both directions: reads arrive in Invoke as member 2, assignments in
      // InvokeSet as member 2.
      CheckHResult(d->DeclareProperty("Значение", 2, atcInteger, kAblDeclareWritable));
      // A writable method takes an argument on the left of an assignment: in С.Метка("к") :=
      // цтИмя, InvokeSet reads "к" with ArgStr(0) and the new text with GetValueStr.
      CheckHResult(d->DeclareMethod("Метка", 3, atcString, kAblDeclareWritable, AblArgRange(1, 1)));
      CheckHResult(d->DeclareParam("Имя", atcString));
      CheckHResult(d->DeclareMethod("Копия", 4, kCounter, kAblDeclareReadOnly, 0));
      // Read-only, so a script's assignment ends with "доступен только для чтения"; InvokeSet has
      // no branch for member 5 either.
      CheckHResult(d->DeclareProperty("Создан", 5, atcInteger, kAblDeclareReadOnly));
    });
  }

  HRESULT Invoke(IScriptCallContext* c, int32_t member, uint16_t cls, uint16_t argCount, int16_t& handled) override {
    return ComBoundary([&] {
      // Assume the call is served: each case that does its work returns at once and leaves -1, and
      // whatever falls through to the end of the lambda is set to 0.
      handled = -1;
      if (cls == 0) {
        switch (member) {
          // argCount is tested before ArgInt(0) because the argument may be absent.
          case 1: c->SetResultObject(NewCounter(argCount > 0 ? c->ArgInt(0) : 0).AsUnknown()); return;
          case 2: c->SetResultFloat(c->ArgFloat(0) + c->ArgFloat(1)); return;
          case 3: return;  // no result: an empty object of the declared class
          // The query succeeds only if the script passes the counter itself, so a result of 1 also
          // shows that no wrapper arrived here.
          case 4: c->SetResultInt(c->ArgObject(0).As<ITestCounter>() ? 1 : 0); return;
          case 5: throw EBaseException("TTestLibrary", c->ArgStr(0), "Отказ");
        }
      } else if (cls == kBase && member == 1) {
        // Reached for counters too: Описание is inherited, and the call comes with the ID of the
        // declaring class, kBase, not with the object's own class.
        c->SetResultStr("база:" + std::to_string(CounterOf(c, "База", "Описание")->Value()));
        return;
      } else if (cls == kCounter) {
        // Indexed by member ID, with an unused entry at 0 because IDs start at 1. A new member
        // needs an entry here, a wider range check below and a case in the switch.
        static const char* const names[] = {"", "Увеличить", "Значение", "Метка", "Копия", "Создан"};
        // Must come before names[member], which would otherwise be read outside the array.
        if (member < 1 || member > 5) {
          handled = 0;
          return;
        }
        // Looked up once for all the members, and only after the name is known, so that a call on
        // nil is reported as, for example, [Счётчик.Увеличить].
        auto counter = CounterOf(c, "Счётчик", names[member]);
        switch (member) {
          // Adds through the reference and returns the new value, with a step of 1 if no argument
          // is given: a counter at 1 gives 2 after Увеличить, then 5 after Увеличить(3).
          case 1: c->SetResultInt(counter->Value() += argCount > 0 ? c->ArgInt(0) : 1); return;
          case 2: c->SetResultInt(counter->Value()); return;
          // Reading a label that was never set gives an empty string and also adds that key to the
          // map, since std::map's operator[] inserts missing keys.
          case 3: c->SetResultStr(counter->Labels()[c->ArgStr(0)]); return;
          // The copy takes the value but not the labels.
          case 4: c->SetResultVariant(NewCounter(counter->Value())); return;
          case 5: c->SetResultInt(1); return;
        }
      }
      // Reached by a global member without a case, a kBase member other than 1 or an unknown
      // class.
      handled = 0;
    });
  }

  HRESULT InvokeSet(IScriptCallContext* c, int32_t member, uint16_t cls, uint16_t, int16_t& handled) override {
    return ComBoundary([&] {
      // Starts at 0 and becomes -1 only in the last line, after the assignment has been made. If
      // CounterOf throws for a nil object, handled is still 0.
      handled = 0;
      if (cls != kCounter) return;
      if (member == 2) CounterOf(c, "Счётчик", "Значение")->Value() = c->GetValueInt();
      if (member == 3) CounterOf(c, "Счётчик", "Метка")->Labels()[c->ArgStr(0)] = c->GetValueStr();
      handled = member == 2 || member == 3 ? -1 : 0;
    });
  }
};

// A second library whose class extends the counter of the first; its member 1 is its own.
class TOtherLibrary : public ComImplements<ComObjectRoot, IScriptLibrary> {
 public:
  HRESULT GetLibraryId(uint16_t& id) override {
    id = kOtherLibraryId;
    return S_OK;
  }
  HRESULT DeclareConstants(IScriptDeclarer*) override { return S_OK; }
  HRESULT DeclareTypes(IScriptDeclarer* d) override {
    return ComBoundary([&] {
      CheckHResult(d->DeclareClass("", 0, kAblNoParent, -1));
      // Here kCounter means this library's own class, Расширенный, not the Счётчик of the first
      // library: a plain ID refers to the library that declares it.
      CheckHResult(d->DeclareMethod("СоздатьРасширенный", 1, kCounter, kAblDeclareReadOnly, 0));
      // The parent must carry its library ID, because a bare kCounter would name the class being
      // declared.
      CheckHResult(d->DeclareClass("Расширенный", kCounter, AblClassType(kTestLibraryId, kCounter), -1));
      CheckHResult(d->DeclareMethod("Сбросить", 1, atcAny, kAblDeclareReadOnly, 0));
    });
  }
  HRESULT Invoke(IScriptCallContext* c, int32_t member, uint16_t cls, uint16_t, int16_t& handled) override {
    return ComBoundary([&] {
      handled = member == 1 ? -1 : 0;
      // The object is the same TCounter that the first library makes, so that library's CounterOf
      // finds ITestCounter on it when inherited members are called.
      if (cls == 0 && member == 1) c->SetResultVariant(NewCounter(0));
      // Member 1 of kCounter resets here but increments in TTestLibrary, so a call sent to the
      // wrong library would show up in the value.
      if (cls == kCounter && member == 1) CounterOf(c, "Расширенный", "Сбросить")->Value() = 0;
    });
  }
  // There is nothing to assign in this library: the writable Значение and Метка are inherited and
  // are served by TTestLibrary.
  HRESULT InvokeSet(IScriptCallContext*, int32_t, uint16_t, uint16_t, int16_t& handled) override {
    handled = 0;
    return S_OK;
  }
};

// A library that declares a parameter before any method.
class TBrokenLibrary : public ComImplements<ComObjectRoot, IScriptLibrary> {
 public:
  HRESULT GetLibraryId(uint16_t& id) override {
    id = 30003;
    return S_OK;
  }
  HRESULT DeclareConstants(IScriptDeclarer*) override { return S_OK; }
  HRESULT DeclareTypes(IScriptDeclarer* d) override {
    // No DeclareClass or DeclareMethod comes first, so the parameter has no owner and the
    // declaration is refused. The include fails on that, and the tests never get as far as calling
    // a member.
    return ComBoundary([&] { CheckHResult(d->DeclareParam("Сирота", atcAny)); });
  }
  HRESULT Invoke(IScriptCallContext*, int32_t, uint16_t, uint16_t, int16_t&) override { return E_NOTIMPL; }
  HRESULT InvokeSet(IScriptCallContext*, int32_t, uint16_t, uint16_t, int16_t&) override { return E_NOTIMPL; }
};

template <class L>
TAblLibraryFactory FactoryOf() {
  // Each call of the factory makes a new library object. The word template is required because
  // MakeCom<L>() depends on L, and without it the < after As would be parsed as a comparison.
  return [] { return MakeCom<L>().template As<IScriptLibrary>(); };
}

class AblLibraries : public TAblTest {
 protected:
  AblLibraries() {
    RegisterScriptLibrary("TestLib", FactoryOf<TTestLibrary>());
    RegisterScriptLibrary("OtherLib", FactoryOf<TOtherLibrary>());
    RegisterScriptLibrary("BrokenLib", FactoryOf<TBrokenLibrary>());
    // Maps the paths that scripts include to registered names. NoSuchLib is left unregistered on
    // purpose, for the test of a failing include.
    modules.AddNative("\\Библиотеки\\Тест.lib", "TestLib")
        .AddNative("\\Библиотеки\\Другая.lib", "OtherLib")
        .AddNative("\\Библиотеки\\Сломанная.lib", "BrokenLib")
        .AddNative("\\Библиотеки\\Нет.lib", "NoSuchLib");
  }
  ~AblLibraries() override {
    // The registrations are made outside the fixture object and would outlast it, so each test
    // removes its own. The list has to match the names registered in the constructor.
    for (const char* name : {"TestLib", "OtherLib", "BrokenLib"}) UnregisterScriptLibrary(name);
  }

  Variant RunTest(const std::string& declarations, const std::string& body) {
    return Run("включить \"\\Библиотеки\\Тест.lib\";\nП(): вариант;\n" + declarations + "начало\n" + body + "\nконец.");
  }
  std::string RuntimeDetail(const std::string& declarations, const std::string& body) {
    return Caught<EAblRuntimeError>([&] { RunTest(declarations, body); }).Detail();
  }
};

}  // namespace

TEST_F(AblLibraries, ConstantsFunctionsMethodsAndPropertiesOfADeclaredLibrary) {
  // The counter starts at 1, goes to 2, then to 5, which Н keeps, and is multiplied to 50. Writing
  // с.МЕТКА and reading С.Метка shows that names ignore case, and 3,5 that numbers are written
  // with a decimal comma.
  const Variant result =
      RunTest("переменные С: Счётчик; Н: целое;\n",
              "  С := СоздатьСчётчик(цтОдин);\n"
              "  С.Увеличить;\n"
              "  Н := С.Увеличить(3);\n"
              "  С.Значение := С.Значение * 10;\n"
              "  с.МЕТКА(\"к\") := цтИмя;\n"
              "  Результат := Н + \"/\" + С.Значение + \"/\" + С.Метка(\"к\") + \"/\" + С.Описание + \"/\" +\n"
              "               Сложить(1.5, 2);");
  EXPECT_EQ(result.AsString(), "5/50/имя/база:50/3,5")
      << "Описание is inherited from База and is called with База's class ID despite the shared member ID";
}

TEST_F(AblLibraries, ObjectsRememberTheirClassThroughChainsAndUntypedVariables) {
  std::vector<std::string> seen;
  executor->AddRoutine("Посмотреть", 1, 1, [&](std::span<Variant> a) {
    // Records whether the host routine was given an object that answers to ITestCounter or
    // something wrapped around it.
    seen.push_back(a[0].AsInterface<ITestCounter>() ? "счётчик" : "обёртка");
    return Variant();
  });
  // В is declared as вариант, so the class has to travel with the value. The copy starts at 7,
  // Увеличить gives 8, and ЭтоСчётчик adds 1.
  EXPECT_EQ(RunTest("переменные В: вариант;\n",
                    "  В := СоздатьСчётчик(7).Копия;\n"
                    "  Посмотреть(В);\n"
                    "  Результат := В.Увеличить + ЭтоСчётчик(В);")
                .AsInt32(),
            9)
      << "8 from the copy (the variable kept its class after the host routine saw it), 1 because the "
         "library receives the counter itself, not the engine's wrapper";
  EXPECT_EQ(seen, std::vector<std::string>{"счётчик"}) << "host routines get the object itself too";
}

TEST_F(AblLibraries, ADeclaredClassRoutesObjectsFromElsewhereAndNothing) {
  // Made by the host, not returned by a library function, so the declared parameter type is what
  // tells the engine which library serves Увеличить. 41 plus the default step is 42.
  std::vector<Variant> args{NewCounter(41)};
  EXPECT_EQ(
      Run("включить \"\\Библиотеки\\Тест.lib\";\nП(С: Счётчик): вариант;\nначало\n  Результат := С.Увеличить;\nконец.",
          args)
          .AsInt32(),
      42);
  EXPECT_THAT(Caught<EAblRuntimeError>([&] {
                // A new counter, since the run above has already raised the first one.
                std::vector<Variant> again{NewCounter(41)};
                Run("включить \"\\Библиотеки\\Тест.lib\";\nП(С: вариант): вариант;\nначало\n  Результат := "
                    "С.Увеличить(1);\nконец.",
                    again);
              }).Detail(),
              HasSubstr("Объект не имеет члена \"Увеличить\""))
      << "without the declared class the object is called late-bound, and it has no dispatch members";

  // The variable was never assigned, yet its declared class still leads the call to the library,
  // which reports the missing object in its own words.
  EXPECT_EQ(RuntimeDetail("переменные С: Счётчик;\n", "  С.Увеличить;"),
            "АБЛ: попытка вызвать метод у несуществующего объекта [Счётчик.Увеличить]");
  // The same for a nil function result: the class comes from the declared result type of
  // ПустойСчётчик.
  EXPECT_EQ(RuntimeDetail("", "  ПустойСчётчик.Значение;"),
            "АБЛ: попытка вызвать метод у несуществующего объекта [Счётчик.Значение]");
  EXPECT_TRUE(RunTest("", "  Результат := ПустойСчётчик = nil;").AsBool());
}

TEST_F(AblLibraries, MembersInheritedFromAnotherLibraryGoToTheLibraryThatDeclaresThem) {
  // Only the second library is included, yet Увеличить, Значение and Описание must reach the
  // first. The value goes from 0 to 5, back to 0 with Сбросить and to 1, which gives "1/база:1".
  const Variant result =
      Run("включить \"\\Библиотеки\\Другая.lib\";\n"
          "П(): вариант;\n"
          "переменные Р: Расширенный;\n"
          "начало\n"
          "  Р := СоздатьРасширенный;\n"
          "  Р.Увеличить(5);\n"
          "  Р.Сбросить;\n"
          "  Р.Увеличить;\n"
          "  Результат := Р.Значение + \"/\" + Р.Описание;\n"
          "конец.");
  EXPECT_EQ(result.AsString(), "1/база:1");
}

TEST_F(AblLibraries, FailuresOfCallsReachTheScript) {
  // A failure raised inside the library can be caught by the script's own handler like any other.
  EXPECT_EQ(RunTest("", "  попытка Отказ(\"нет\") неудача Результат := \"поймано\" конец;").AsString(), "поймано");
  struct Case {
    const char* what;
    std::string declarations;
    std::string body;
    const char* detail;
  };
  // The first two cases get as far as the library's Invoke; the others expect messages that are
  // not among the library's own texts.
  const std::vector<Case> cases = {
      {"the library's own failure", "", "  Отказ(\"нет\");", "нет"},
      {"a member the library does not serve", "", "  НеЗнаю;", "не выполнила \"НеЗнаю\""},
      {"too many arguments", "", "  Сложить(1, 2, 3);", "Неверное число аргументов при вызове \"Сложить\""},
      {"a member the class lacks", "переменные С: Счётчик;\n", "  С := СоздатьСчётчик;\n  С.Нет;",
       "Класс \"Счётчик\" не имеет члена \"Нет\""},
      {"a read-only property", "переменные С: Счётчик;\n", "  С := СоздатьСчётчик;\n  С.Создан := 2;",
       "\"Счётчик.Создан\" доступен только для чтения"},
  };
  for (const auto& c : cases) EXPECT_THAT(RuntimeDetail(c.declarations, c.body), HasSubstr(c.detail)) << c.what;
}

TEST_F(AblLibraries, ALibraryThatCannotBeLoadedFailsTheInclude) {
  for (const auto& [path, detail] : std::vector<std::pair<std::string, std::string>>{
           {"\\Библиотеки\\Нет.lib", "Библиотека \"NoSuchLib\" не зарегистрирована"},
           {"\\Библиотеки\\Сломанная.lib", "параметр \"Сирота\" объявлен вне метода"}}) {
    const EAblSyntaxError e = Caught<EAblSyntaxError>([&] { Run("включить \"" + path + "\";\nП();\nначало\nконец."); });
    // The include is the first line of the script, and the error is placed there although its
    // cause lies in the library.
    EXPECT_EQ(e.Line(), 1);
    EXPECT_THAT(e.Detail(), HasSubstr(detail));
  }
}
