// Syntax: what a script that does not compile reports, and the forms of text the reader accepts.

#include <gmock/gmock.h>

#include <cstring>

#include "platform/host/tests/uAblTestSupport.h"

using namespace mv;
using namespace mv::abltest;
using ::testing::HasSubstr;

namespace {

// Feeds scripts to the shared Run helper and checks the syntax errors that come back: module,
// line, column and message. Most scripts here are broken on purpose, and ErrorOf hands the caught
// exception to the test. Lines and columns count from 1, and columns count letters, so Cyrillic
// text does not shift them. The last test runs a valid script to show which spellings the reader
// accepts.
class AblSyntax : public TAblTest {
 protected:
  EAblSyntaxError ErrorOf(const std::string& text) {
    return Caught<EAblSyntaxError>([&] { Run(text); });
  }
};

// Swaps each '\n' for the given line end: "a\nb" with "\r\n" becomes "a\r\nb". Copying byte by
// byte is harmless to UTF-8, where a newline byte never occurs inside a longer character.
std::string WithLineEnds(std::string text, const std::string& lineEnd) {
  std::string out;
  for (char c : text) out += c == '\n' ? lineEnd : std::string(1, c);
  return out;
}

}  // namespace

TEST_F(AblSyntax, ErrorsNameModuleLineAndColumn) {
  struct Case {
    const char* what;
    std::string text;
    int line;
    int column;
    const char* detail;
  };
  const std::vector<Case> cases = {
      {"missing semicolon", "А();\nначало\n  Б := 1\n  Б := 2;\nконец.", 4, 3, "ожидается \"конец\""},
      {"unclosed string", "А();\nначало\n  Записать(\"текст);\nконец.", 3, 12, "строка не закрыта"},
      {"foreign character", "А();\nначало\n  Б := 1 # 2;\nконец.", 3, 10, "недопустимый символ \"#\""},
      {"text after the closing end", "А();\nначало\nконец.\nБ();\nначало\nконец;", 4, 1, "после \"конец.\""},
      {"unknown name", "А();\nпеременные Б: целое;\nначало\n  Б := Вэ + 1;\nконец.", 4, 8,
       "неизвестный идентификатор \"Вэ\""},
      {"assignment to a routine", "А();\nначало\n  А := 1;\nконец.", 3, 3, "значение можно присвоить только"},
      {"a variable used as a call", "А();\nпеременные Б: целое;\nначало\n  Б;\nконец.", 4, 3,
       "ожидается вызов процедуры"},
      {"arguments after a variable", "А();\nпеременные Б: целое;\nначало\n  Б := Б(1);\nконец.", 4, 8,
       "не является процедурой"},
      {"name declared twice", "А(Б: целое);\nпеременные Б: строка;\nначало\nконец.", 2, 12, "объявлено дважды"},
      {"routine declared twice", "А();\nначало\nконец;\nа();\nначало\nконец.", 4, 1, "объявлено дважды"},
      {"missing module", "включить \"\\Нет\\Модуля.lib\";\nА();\nначало\nконец.", 1, 1, "не найден"},
      {"handler keyword missing", "А();\nначало\n  попытка\n    А;\n  конец;\nконец.", 5, 3,
       "ожидается \"неудача\" или \"обязательно\""},
      {"columns count letters, not bytes", "А();\nначало\n  Переменная := ;\nконец.", 3, 17, "ожидается выражение"},
  };
  for (const auto& c : cases) {
    const EAblSyntaxError e = ErrorOf(c.text);
    EXPECT_EQ(e.Module(), "<текст сценария>") << c.what;
    EXPECT_EQ(e.Line(), c.line) << c.what;
    EXPECT_EQ(e.Column(), c.column) << c.what;
    EXPECT_THAT(e.Detail(), HasSubstr(c.detail)) << c.what;
    EXPECT_THAT(std::string(e.what()), HasSubstr("строка " + std::to_string(c.line))) << c.what;
  }
}

TEST_F(AblSyntax, LinesEndWithCarriageReturnLineFeedOrBoth) {
  const std::string text = "А();\nначало\n  // комментарий\n\n  Б := 1;\nконец.";
  for (const char* lineEnd : {"\r", "\n", "\r\n"}) {
    const EAblSyntaxError e = ErrorOf(WithLineEnds(text, lineEnd));
    EXPECT_EQ(e.Line(), 5) << "line end " << int(lineEnd[0]) << " of length " << strlen(lineEnd);
    EXPECT_EQ(e.Column(), 3);
  }
}

TEST_F(AblSyntax, AnErrorInAnIncludedModuleNamesThatModule) {
  modules.Add("\\Библиотеки\\Сломанная.lib", "Помощь();\nначало\n  Помощь := ;\nконец;");
  const EAblSyntaxError e = ErrorOf("включить \"\\библиотеки\\сломанная.LIB\";\nА();\nначало\nконец.");
  // The module is named as it was registered, not as the include spells it, and the line is
  // counted within the module's own text.
  EXPECT_EQ(e.Module(), "\\Библиотеки\\Сломанная.lib");
  EXPECT_EQ(e.Line(), 3);
}

TEST_F(AblSyntax, DeepNestingIsRefusedInsteadOfExhaustingTheStack) {
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_THAT(ErrorOf("А(): вариант;\nначало\n  Результат := " + deep + ";\nконец.").Detail(),
              HasSubstr("слишком глубокая вложенность"));
  // Statements nest apart from expressions, so they need the limit too; 1000 levels are already
  // beyond it.
  std::string nested;
  for (int i = 0; i < 1000; ++i) nested += "если 1 = 1 тогда ";
  EXPECT_THAT(ErrorOf("А();\nначало\n  " + nested + "А;\nконец.").Detail(), HasSubstr("слишком глубокая вложенность"));
}

TEST_F(AblSyntax, KeywordsAndNamesIgnoreCaseAndStringsKeepDoubledQuotes) {
  // The text opens with a UTF-8 byte order mark, which must be skipped. Names fold case for Ё as
  // well. In the string, the last three quotes are one doubled quote and then the closing one.
  const Variant result =
      Run("\xEF\xBB\xBFпРОБА(): ВАРИАНТ;\r\n"
          "ПЕРЕМЕННЫЕ сЧЁТ: ЦЕЛОЕ;\r\n"
          "НАЧАЛО\r\n"
          "  Счёт := 2;\r\n"
          "  ЕСЛИ счёт = 2 ТОГДА рЕЗУЛЬТАТ := \"он сказал \"\"да\"\"\" ИНАЧЕ Результат := NIL;\r\n"
          "КОНЕЦ.");
  EXPECT_EQ(result.AsString(), "он сказал \"да\"");
}
