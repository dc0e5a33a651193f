/*
 * Exercises the caller that stands between a parameter collection and a controller: mapping text
 * is parsed into rows, the rows carry values in before the call and back out after it, and named
 * sources supply or take those values. Rows are checked when they are handed over, so a bad
 * mapping fails at construction or in AddParamsMapping and not at the call. The controllers are
 * lambdas wrapped by MakeController, and the ones used as sources are registered by name in the
 * global factory.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uControllerCaller.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "platform/orvanta/uOrvantaExceptions.h"

using namespace mv;
using mv::testing::MakeController;

namespace {
class CallerTest : public ::testing::Test {
 protected:
  // Tests here register controllers and set a system property through global accessors; this runs
  // after each test so that the next one does not start with them.
  void TearDown() override { FreeGlobalVars(); }
};

ComPtr<ICallerParamMappingDef> MappingAt(IList* list, int32_t index) {
  return QueryAs<ICallerParamMappingDef>(list->Get(index).Get());
}
}  // namespace

TEST_F(CallerTest, MappingTextReadsNamesDirectionsAndSources) {
  struct Item {
    const char* param;
    int32_t direction;
    const char* source;
    const char* text;
  };
  // The arrow gives the direction: "<" and "=" read in, ">" writes out, "<>" does both. Blanks
  // around a name are dropped, and a comma inside quotes or brackets does not end a row, so
  // "a,b".c[x,y] stays whole. The first arrow ends the name: in ИмяСобытия=Константа:a<b the later
  // "<" is part of the constant.
  const auto mappings = ParseParamsMappingText(
      " Справочник < Параметры:СлойСправочника, Итог>Параметры:Ответ,Счёт<>Параметры:Счёт,"
      "Владелец<Контейнер:,Путь<Контейнер:\"a,b\".c[x,y],ИмяСобытия=Константа:a<b,Фильтр<Константа:ID=5");
  const std::vector<Item> expected = {{"Справочник", pdIn, "Параметры", "СлойСправочника"},
                                      {"Итог", pdOut, "Параметры", "Ответ"},
                                      {"Счёт", pdInOut, "Параметры", "Счёт"},
                                      {"Владелец", pdIn, "Контейнер", ""},
                                      {"Путь", pdIn, "Контейнер", "\"a,b\".c[x,y]"},
                                      {"ИмяСобытия", pdIn, "Константа", "a<b"},
                                      {"Фильтр", pdIn, "Константа", "ID=5"}};
  ASSERT_EQ(mappings->Size(), static_cast<int32_t>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    auto mapping = MappingAt(mappings.Get(), static_cast<int32_t>(i));
    EXPECT_EQ(mapping->Get_ParamName(), expected[i].param);
    EXPECT_EQ(mapping->Get_Direction(), expected[i].direction);
    EXPECT_EQ(mapping->Get_SourceName(), expected[i].source);
    EXPECT_EQ(mapping->Get_SourceString(), expected[i].text);
  }

  // In turn: no arrow, no colon after the source, no parameter name. The message ends with the
  // offending text.
  for (const char* malformed : {"БезСтрелки", "Имя<БезДвоеточия", "<Параметры:x"}) {
    try {
      ParseParamsMappingText(malformed);
      ADD_FAILURE() << malformed;
    } catch (const EIllegalArgumentException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Неверный формат описания передачи параметров: ") + malformed);
    }
  }
}

TEST_F(CallerTest, AMappingWithoutASourcePathWhereOneIsNeededIsRefused) {
  const auto controller = MakeController([](IParamValues*) {});
  // Writing back needs a path whatever the source, so "А<>Контейнер:" is refused though
  // "Владелец<Контейнер:" below is accepted. A path of blanks counts as none, and the last text
  // shows that the source name is matched without regard to case and that a sound first row does
  // not hide a bad second one.
  for (const char* text : {"А<Параметры:", "А<>:", "А>:", "А<>Контейнер:  ", "А>Параметры:", "Б<Константа:1,А<параметры: "}) {
    try {
      MakeCom<TAbstractControllerCaller>(controller, text);
      ADD_FAILURE() << text;
    } catch (const EIllegalArgumentException& e) {
      // rfind with position 0 tests for a prefix: the message goes on with the refused row, which
      // differs from case to case. The prefix ends in А, so the last text also proves that the
      // right row is named.
      EXPECT_EQ(std::string(e.what()).rfind("Не указан путь источника в описании передачи параметров: А", 0), 0u)
          << e.what();
    }
  }
  auto caller = MakeCom<TAbstractControllerCaller>(controller, "Владелец<Контейнер:,Пусто<Константа:");
  EXPECT_EQ(caller->Mappings()->Size(), 2) << "reading a source itself, or an empty constant, stays allowed";

  auto rows = MakeCom<TArrayList>();
  // The sound row comes first on purpose: if rows were added while being checked, the size below
  // would be 3 and not 2.
  rows->Add(MakeCom<TCallerParamMappingDefImpl>("Б", "", pdIn, "x", "Параметры"));
  rows->Add(MakeCom<TCallerParamMappingDefImpl>("А", "", pdOut, " ", "Параметры"));
  try {
    caller->AddParamsMapping(rows.Get());
    ADD_FAILURE();
  } catch (const EIllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Не указан путь источника в описании передачи параметров: А>Параметры: ");
  }
  EXPECT_EQ(caller->Mappings()->Size(), 2) << "a refused list adds none of its rows";
}

TEST_F(CallerTest, ValuesGoInBeforeTheCallAndComeBackAfterIt) {
  std::vector<std::string> seen;
  // The first two mappings swap А and Б. Were each value set as soon as it was read, А would
  // become "b" and Б would then read that "b" back, giving "b", "b" in place of "b", "a".
  auto controller = MakeController([&](IParamValues* p) {
    seen = {p->Get_AsString("А"), p->Get_AsString("Б"), p->Get_AsString("Тип"), p->Get_AsString("Счёт")};
    // Счёт is mapped both ways to Итерация: 4 goes in, the controller makes it 5, and 5 is written
    // back under the caller's name.
    p->Set_AsInteger("Счёт", p->Get_AsInteger("Счёт") + 1);
    p->Set_Value("Выход", "готово");
  });
  auto caller = MakeCom<TAbstractControllerCaller>(
      controller, "А<Параметры:Б,Б<Параметры:А,Тип<Константа:1,Счёт<>Параметры:Итерация,Выход>Параметры:Ответ,"
                  "Нет<Параметры:Отсутствует,НеЗадан>Параметры:Пусто");
  auto params = MakeCom<TParamValues>();
  params->Set_Value("А", "a");
  params->Set_Value("Б", "b");
  params->Set_AsInteger("Итерация", 4);

  caller->Execute(params.Get());

  EXPECT_EQ(seen, (std::vector<std::string>{"b", "a", "1", "4"})) << "every value is read before any is set";
  EXPECT_EQ(params->Get_AsInteger("Итерация"), 5);
  EXPECT_EQ(params->Get_AsString("Ответ"), "готово");
  EXPECT_FALSE(params->HasValue("Нет")) << "a source without a value sets nothing";
  EXPECT_FALSE(params->HasValue("Пусто")) << "an output the controller did not set is not written";
}

TEST_F(CallerTest, SourcesOfTheBaseCaller) {
  SystemProperties().Set("ТипСистемы", "Бюджет");
  ControllersFactory()->Registrator()->RegisterInstance("Тест.Имя", MakeController([](IParamValues* p) {
    p->Set_Value("Результат", "имя " + p->Get_AsString("Объект"));
    // Spoils its own input so that the check below can tell a copy of the collection from the
    // caller's own.
    p->Set_Value("Объект", "испорчено");
  }));
  // Stands in for the registry reader. The path given to the source is cut at its last backslash:
  // "%ПРОЕКТ%\Настройки\Год" arrives as branch "%ПРОЕКТ%\Настройки" and name "Год". A Null result
  // makes the source report that it has no value.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.ПолучитьЗначениеИзРеестра", MakeController([](IParamValues* p) {
        if (p->Get_AsString("Ветвь") == "%ПРОЕКТ%\\Настройки" && p->Get_AsString("Имя") == "Год")
          p->Set_AsInteger("Результат", 2020);
        else
          p->Set_Value("Результат", Variant::Null());
      }));
  auto caller = MakeCom<TAbstractControllerCaller>(MakeController([](IParamValues*) {}), "");
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Объект", "док");
  Variant value;

  // The result tells whether the source had a value; the value itself comes back through the last
  // argument. The property is found without regard to case.
  EXPECT_TRUE(caller->GetValueFromSource(params.Get(), "Настройки", "типсистемы", value));
  EXPECT_EQ(value.AsString(), "Бюджет");
  EXPECT_FALSE(caller->GetValueFromSource(params.Get(), "Настройки", "НетТакого", value));

  EXPECT_TRUE(caller->GetValueFromSource(params.Get(), "Контроллер", "Тест.Имя", value));
  EXPECT_EQ(value.AsString(), "имя док");
  EXPECT_EQ(params->Get_AsString("Объект"), "док") << "the controller works on a copy";
  // A missing controller raises, unlike a missing property or registry value, which just gives
  // false.
  EXPECT_THROW(caller->GetValueFromSource(params.Get(), "Контроллер", "Тест.Нет", value), EControllerNotRegistered);

  EXPECT_TRUE(caller->GetValueFromSource(params.Get(), "Реестр", "%ПРОЕКТ%\\Настройки\\Год", value));
  EXPECT_EQ(value.AsInt32(), 2020);
  EXPECT_FALSE(caller->GetValueFromSource(params.Get(), "Реестр", "%ПРОЕКТ%\\Нет", value));

  // An unknown source name is an error and not an absent value, and a constant can be read but not
  // written.
  EXPECT_THROW(caller->GetValueFromSource(params.Get(), "Неведомый", "x", value), EIllegalArgumentException);
  EXPECT_THROW(caller->SetValueToSource(params.Get(), "Константа", "x", 1), EIllegalArgumentException);
}

TEST_F(CallerTest, AConditionNeedsTheRegisteredCompiler) {
  auto caller = MakeCom<TAbstractControllerCaller>(MakeController([](IParamValues*) {}), "");
  // Blank text adds no condition, and a caller without one passes the check even when there is no
  // collection to look at.
  caller->AddCondition("   ");
  EXPECT_FALSE(caller->HasCondition());
  EXPECT_TRUE(caller->CheckCondition(nullptr));
  // The compiler is looked up when the condition is added, so a missing one shows here and not at
  // the first check.
  EXPECT_THROW(caller->AddCondition("%a = 1"), EControllerNotRegistered);
}
