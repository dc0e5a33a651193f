// Late-bound calls on the engine's objects: dispatch members, variables collections, named properties.

#include <gmock/gmock.h>

#include <new>

#include "platform/belmaro/uParamValues.h"
#include "platform/host/tests/uAblTestSupport.h"
#include "platform/host/uAblLateBinding.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using namespace mv::abltest;
using ::testing::HasSubstr;

namespace {

class AblObjects : public TAblTest {
 protected:
  ComPtr<TRecorder> recorder = MakeCom<TRecorder>();

  Variant RunWith(const std::string& text, const Variant& object) {
    std::vector<Variant> args{object};
    return Run(text, args);
  }
  Variant RunWithRecorder(const std::string& body) {
    return RunWith("П(Р: ОбъектДвижка): вариант;\nпеременные Х: целое;\nначало\n" + body + "\nконец.",
                   recorder.As<IDispatch>());
  }
};

// An object of another class whose members hold a name of the recorder's at another place, and
// the name the recorder answers only as a named property.
class TPlate : public TDispatchable<TPlate> {
 public:
  static const TDispatchTable<TPlate>& DispatchMembers() {
    static const auto table =
        TDispatchTable<TPlate>()
            .Property("Имя", 0, [](TPlate&, std::span<Variant>) { return Variant("табличка"); })
            .Property("Счетчик", 0, [](TPlate&, std::span<Variant>) { return Variant(100); });
    return table;
  }
};

}  // namespace

TEST_F(AblObjects, OneCallSiteServesObjectsOfDifferentClassesInTurn) {
  // Each member is read at one place of the script, from objects of both classes in turn: what
  // that place learnt of one class must not answer for the other.
  recorder->counter = 7;
  const Variant plate(MakeCom<TPlate>().As<IDispatch>());
  std::vector<Variant> args{recorder.As<IDispatch>(), plate};
  const Variant result = Run(
      "Прочесть(О: вариант): строка;\nначало\n  Результат := О.Счетчик + \"/\" + О.Имя;\nконец;\n"
      "П(А, Б: вариант): строка;\nпеременные Н: целое; С: строка;\nначало\n"
      "  Н := 0; С := \"\";\n"
      "  пока Н < 2 цикл\n    Н := Н + 1;\n    С := С + Прочесть(А) + \" \" + Прочесть(Б) + \"; \";\n  конец;\n"
      "  Результат := С;\nконец.",
      args);
  EXPECT_EQ(result.AsString(), "7/регистратор 100/табличка; 7/регистратор 100/табличка; ");
}

TEST_F(AblObjects, OneCallSiteCallsEachObjectOfOneClassItself) {
  // One place calls two recorders, many times each and in turn: every call reaches the object
  // the script names, not the one the place called before.
  auto other = MakeCom<TRecorder>();
  std::vector<Variant> args{recorder.As<IDispatch>(), other.As<IDispatch>()};
  Run("Добавить(О: вариант; Н: целое);\nначало\n  О.Счетчик := О.Счетчик + Н;\nконец;\n"
      "П(А, Б: вариант);\nпеременные Н: целое;\nначало\n"
      "  Н := 0;\n"
      "  пока Н < 10 цикл\n    Н := Н + 1;\n    Добавить(А, 1); Добавить(А, 1); Добавить(Б, 100);\n  конец;\nконец.",
      args);
  EXPECT_EQ(recorder->counter.AsInt32(), 20);
  EXPECT_EQ(other->counter.AsInt32(), 1000);
}

// A class laid out as TPlate is, with members of its own.
class TSign : public TDispatchable<TSign> {
 public:
  static const TDispatchTable<TSign>& DispatchMembers() {
    static const auto table =
        TDispatchTable<TSign>().Property("Имя", 0, [](TSign&, std::span<Variant>) { return Variant("знак"); });
    return table;
  }
};

// What a call site remembers of the last object it called serves that object, and an object made
// later at the same address only when it is of the same class (it then holds its interfaces at
// the same places).
TEST(AblLateSite, RemembersTheLastObjectByAddressAndClass) {
  static_assert(sizeof(TPlate) == sizeof(TSign));
  alignas(TPlate) unsigned char storage[sizeof(TPlate)];
  auto* first = new (storage) TPlate();
  IUnknown* at = static_cast<IUnknown*>(first);
  TAblLateSite site;
  EXPECT_FALSE(site.Recall(at).object) << "nothing remembered yet";
  EXPECT_FALSE(site.Recall(nullptr).object);
  site.Remember(at, first, 2);
  EXPECT_EQ(site.Recall(at).object, static_cast<IDispatchTableObject*>(first));
  EXPECT_EQ(site.Recall(at).id, 2);
  EXPECT_FALSE(TAblLateSite(site).Recall(at).object) << "a copy starts afresh";
  TPlate elsewhere;
  EXPECT_FALSE(site.Recall(static_cast<IUnknown*>(&elsewhere)).object) << "another object of the class";
  first->~TPlate();

  auto* sign = new (storage) TSign();
  ASSERT_EQ(static_cast<void*>(static_cast<IUnknown*>(sign)), static_cast<void*>(at));
  EXPECT_FALSE(site.Recall(at).object) << "an object of another class at the same address";
  sign->~TSign();

  auto* second = new (storage) TPlate();
  EXPECT_EQ(site.Recall(at).object, static_cast<IDispatchTableObject*>(second)) << "the same class at the same address";
  second->~TPlate();
}

TEST_F(AblObjects, MethodsAndPropertiesAreReachedByNameOnBothSidesOfAssignment) {
  const Variant result = RunWithRecorder(
      "  Р.Записать(\"начало\");\n"
      "  р.ЗНАЧЕНИЕ(\"Ключ\") := 5;\n"
      "  Р.Значение(\"Другой\") := Р.Значение(\"Ключ\") * 2;\n"
      "  Р.Счетчик := Р.Счетчик + 1;\n"
      "  Х := 21;\n"
      "  Р.Записать(Р.Удвоить(Х));\n"  // the method doubles its argument in place
      "  Результат := Х;");
  EXPECT_EQ(result.AsInt32(), 42) << "a by-reference argument is written back to the variable";
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"начало", "удвоено"}));
  EXPECT_EQ(recorder->values["Ключ"].AsInt32(), 5);
  EXPECT_EQ(recorder->values["Другой"].AsInt32(), 10);
  EXPECT_EQ(recorder->counter.AsInt32(), 1);
}

TEST_F(AblObjects, MemberNamesMayBeWordsTheLanguageReserves) {
  RunWithRecorder("  Р.Значение(\"если\") := 1;\n  Х := Р.Значение(\"если\");");
  EXPECT_EQ(recorder->values["если"].AsInt32(), 1);
  EXPECT_THAT(Caught<EAblRuntimeError>([&] { RunWithRecorder("  Р.Конец;"); }).Detail(),
              HasSubstr("Объект не имеет члена \"Конец\""))
      << "a keyword after the point is a member name; this object just has no such member";
}

TEST_F(AblObjects, NamedPropertiesOfBaseObjectsAreTheFallback) {
  EXPECT_EQ(RunWithRecorder("  Результат := Р.Имя;\n  Р.имя := \"новое\";").AsString(), "регистратор");
  EXPECT_EQ(recorder->name, "новое");
  const EAblRuntimeError e = Caught<EAblRuntimeError>([&] { RunWithRecorder("  Р.Отсутствует(1);"); });
  EXPECT_THAT(e.Detail(), HasSubstr("Объект не имеет члена \"Отсутствует\""));
  EXPECT_EQ(e.Code(), DISP_E_MEMBERNOTFOUND);
}

TEST_F(AblObjects, VariablesCollectionsAnswerValueAndExistence) {
  // The engine's parameter collections and the COM variables collections the engine hands
  // scripts answer alike.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Вход", int32_t{3});
  ComPtr<IVariables> variables = CoVariables::Create();
  variables->Set("Вход", int32_t{3});
  const std::pair<Variant, std::function<Variant(const std::string&)>> collections[] = {
      {Variant(params.As<IParamValues>()), [&](const std::string& name) { return params->Get_Value(name); }},
      {Variant(variables), [&](const std::string& name) { return variables->Get(name); }},
  };
  for (const auto& [collection, valueOf] : collections) {
    const Variant result = RunWith(
        "П(Параметры: IVariables): вариант;\n"
        "переменные Свои: IVariables;\n"
        "начало\n"
        "  Свои := CreateVariables;\n"
        "  Свои.Значение(\"А\") := Параметры.Значение(\"вход\") + 1;\n"
        "  Параметры.Значение(\"Выход\") := Свои;\n"
        "  если Параметры.ПараметрСуществует(\"Нет\") или не Свои.ПараметрСуществует(\"а\") тогда\n"
        "    Результат := \"не так\"\n"
        "  иначе\n"
        "    Результат := Параметры.Значение(\"Нет\") = nil;\n"
        "конец.",
        collection);
    EXPECT_TRUE(result.AsBool());
    auto made = valueOf("Выход").AsInterface<IParamValues>();
    ASSERT_TRUE(made) << "CreateVariables makes a parameter collection";
    EXPECT_EQ(made->Get_AsInteger("А"), 4);
  }
}

TEST_F(AblObjects, FailuresOfCalledObjectsAreHandledOrReachTheCaller) {
  RunWithRecorder(
      "  попытка\n    Р.Упасть(\"сбой\");\n    Р.Записать(\"не дошло\");\n  неудача\n    Р.Записать(\"поймано\");\n  "
      "конец;");
  EXPECT_EQ(recorder->log, (std::vector<std::string>{"упал: сбой", "поймано"}));

  const EAblRuntimeError e = Caught<EAblRuntimeError>([&] { RunWithRecorder("  Х := 1;\n  Р.Упасть(\"отказ\");"); });
  EXPECT_EQ(e.Detail(), "отказ");
  EXPECT_EQ(e.Line(), 5);
  EXPECT_EQ(e.Routine(), "П");
  ASSERT_TRUE(e.Inner());
  EXPECT_THROW(std::rethrow_exception(e.Inner()), EBaseException) << "the object's own exception is kept";
}

TEST_F(AblObjects, CallsOnNothingOrOnPlainValuesAreRefused) {
  EXPECT_THAT(Caught<EAblRuntimeError>([&] {
                RunWith("П(О: вариант);\nначало\n  О.Метод;\nконец.", Variant::Null());
              }).Detail(),
              HasSubstr("у пустого объекта (nil)"));
  EXPECT_THAT(
      Caught<EAblRuntimeError>([&] { RunWith("П(О: вариант);\nначало\n  О.Метод;\nконец.", "текст"); }).Detail(),
      HasSubstr("не является объектом"));
}

TEST_F(AblObjects, ObjectsCompareByIdentity) {
  const Variant result =
      RunWithRecorder("  Результат := (Р = Р) и не (Р = CreateVariables) и не (Р = nil) и (Р <> nil);");
  EXPECT_TRUE(result.AsBool());
}

// A collection made to hold itself would leak on every run: the collection refuses it, and the
// script sees the refusal like any other failure of a call.
TEST_F(AblObjects, AScriptCannotMakeACollectionHoldItself) {
  ComPtr<IVariables> given = CoVariables::Create();
  const std::pair<const char*, const char*> cases[] = {
      {"  Свои.Значени := Свои;", "Коллекция значений содержит саму себя: Значени"},
      {"  Свои.Значение(\"Сам\") := Свои;", "Коллекция значений содержит саму себя: Сам"},
      {"  Другие.Значение(\"Свои\") := Свои;\n  Свои.Значение(\"Другие\") := Другие;",
       "Коллекция значений содержит саму себя: Другие.Свои"},
      {"  Параметры.Значение(\"Свои\") := Свои;\n  Свои.Значение(\"Вход\") := Параметры;",
       "Коллекция значений содержит саму себя: Вход.Свои"},
  };
  for (const auto& [body, message] : cases) {
    SCOPED_TRACE(body);
    given->Clear();
    const std::string text = std::string(
                                 "П(Параметры: IVariables);\n"
                                 "переменные Свои, Другие: IVariables;\n"
                                 "начало\n"
                                 "  Свои := CreateVariables;\n"
                                 "  Другие := CreateVariables;\n") +
                             body + "\nконец.";
    EXPECT_THAT(Caught<EAblRuntimeError>([&] { RunWith(text, Variant(given)); }).Detail(), HasSubstr(message));
  }
}
