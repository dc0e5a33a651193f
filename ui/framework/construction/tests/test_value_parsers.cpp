// Value texts of view settings: plain texts, references to the object factory and to the context
// view, and the refusals of malformed, deeply nested and very long texts.

#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "ui/framework/construction/uValueParsers.h"

using namespace mv;

namespace {

// Each test registers two lists in the global object factory and frees the globals afterwards, so
// registrations do not carry over. One name contains brackets itself, to check where a name in
// brackets ends.
class ValueParsers : public ::testing::Test {
 protected:
  void SetUp() override {
    ObjectFactory()->RegisterObject("Тест.Список", list);
    ObjectFactory()->RegisterObject("а(б)", nested);
  }
  void TearDown() override { FreeGlobalVars(); }

  Variant Parse(const std::string& text, IUnknown* context = nullptr) { return parser->Parse(text, context); }
  // Returns the message of the refusal. A text that parses gives "no error", which then fails the
  // comparison; exceptions of other types are not caught here.
  std::string Refusal(const std::string& text) {
    try {
      Parse(text);
    } catch (const EBaseException& e) {
      return e.Message();
    }
    return "no error";
  }

  ComPtr<TStdValueParser> parser = MakeCom<TStdValueParser>();
  ComPtr<TArrayList> list = MakeCom<TArrayList>();
  ComPtr<TArrayList> nested = MakeCom<TArrayList>();
};

// A ">" marks a reference only at the start of the trimmed text, so "a > b" stays plain. "12"
// stays a string and is not turned into a number, and blank texts become an empty string.
TEST_F(ValueParsers, PlainTextsAreTrimmed) {
  for (const auto& [text, value] : std::vector<std::pair<std::string, std::string>>{
           {"  слово \t", "слово"}, {"", ""}, {" \n ", ""}, {"a > b", "a > b"}, {"12", "12"}}) {
    const Variant parsed = Parse(text);
    EXPECT_TRUE(parsed.IsString()) << text;
    EXPECT_EQ(parsed.AsString(), value) << text;
  }
}

// The form of the reference decides the result: a bare name or the kind "квендиобъект" gives the
// numeric handle, other kinds give an interface. Pointers are compared as IUnknown on both sides,
// so that they show the same object.
TEST_F(ValueParsers, FactoryReferencesGiveHandlesOrInterfaces) {
  const int32_t handle = list->ObjectHandle();
  EXPECT_EQ(Parse(">Фабрика:Тест.Список").AsInt64(), handle) << "a plain name gives the object's handle";
  EXPECT_EQ(Parse(" >Фабрика:квендиобъект(Тест.Список)").AsInt64(), handle);
  EXPECT_EQ(Parse(">Фабрика:объект(Тест.Список)").AsUnknown().Get(), ComPtr<IUnknown>(list).Get())
      << "the kind is found whatever its letter case";
  EXPECT_EQ(Parse(">Фабрика:Что-то(Тест.Список)").AsUnknown().Get(), ComPtr<IUnknown>(list).Get())
      << "a kind not in the table accepts any object";
  EXPECT_EQ(Parse(">Фабрика:Объект(а(б))лишнее").AsUnknown().Get(), ComPtr<IUnknown>(nested).Get())
      << "the name runs to the last closing bracket; the rest is ignored";
  auto kinds = MakeCom<TObjFactoryParser>();
  EXPECT_EQ(kinds->KindInterface("ОБЪЕКТ"), IObject::IID);
  // An unknown kind falls back to IUnknown, which is why "Что-то" above accepts the list.
  EXPECT_EQ(kinds->KindInterface("Нет"), IUnknown::IID);
}

// A map serves as the context, and the text after the colon is the key looked up in it. A missing
// key gives an empty value and no exception.
TEST_F(ValueParsers, ViewReferencesReadThePathFromTheContext) {
  auto context = MakeCom<TInterfaceMap>();
  context->Put("Ключ", list);
  EXPECT_EQ(Parse(">Представление:Ключ", context.Get()).AsUnknown().Get(), ComPtr<IUnknown>(list).Get());
  EXPECT_TRUE(Parse(">Представление:Нет", context.Get()).IsNullOrEmpty());
}

TEST_F(ValueParsers, MalformedTextsGetTheirMessages) {
  // Ten thousand open brackets and a text of 1048576 characters check that nesting and length end
  // in an ordinary message, with the text quoted in full.
  const std::string deep(10000, '(');
  const std::string megabyte(1 << 20, 'x');
  struct Case {
    std::string text, message;
  };
  // Format and source errors quote the whole text, with its outer spaces; factory errors quote the
  // part after the colon. A bracket that closes before it opens counts as missing. An object that
  // lacks the requested interface is reported like an unregistered one. In the balanced deep case
  // the outer pair is taken off, so the name keeps 9999 brackets of each sort.
  const Case cases[] = {
      {"  >Фабрика ", "Неверный формат строки значения:   >Фабрика "},
      {">Склад:x", "Неизвестный источник \"Склад\" в строке значения: >Склад:x"},
      {">Фабрика:Объект(x", "Ошибка разбора строки: \"Объект(x\" [отсутствует закрывающая скобка]"},
      {">Фабрика:Объект)x(", "Ошибка разбора строки: \"Объект)x(\" [отсутствует закрывающая скобка]"},
      {">Фабрика:Объект(Нет)", "Ошибка разбора строки: \"Объект(Нет)\" [объект с именем \"Нет\" не зарегистрирован]"},
      {">Фабрика:Представление(Тест.Список)",
       "Ошибка разбора строки: \"Представление(Тест.Список)\" [объект с именем \"Тест.Список\" не зарегистрирован]"},
      {">Фабрика:Объект" + deep, "Ошибка разбора строки: \"Объект" + deep + "\" [отсутствует закрывающая скобка]"},
      {">Фабрика:Объект" + deep + std::string(10000, ')'),
       "Ошибка разбора строки: \"Объект" + deep + std::string(10000, ')') + "\" [объект с именем \"" +
           deep.substr(1) + std::string(9999, ')') + "\" не зарегистрирован]"},
      {">Фабрика:Объект(" + megabyte, "Ошибка разбора строки: \"Объект(" + megabyte + "\" [отсутствует закрывающая скобка]"},
      {">" + megabyte, "Неверный формат строки значения: >" + megabyte},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(c.text), c.message) << c.text.substr(0, 40);
}

}  // namespace
