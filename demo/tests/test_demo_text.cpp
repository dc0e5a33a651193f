// The demo's printed run on a database it makes itself: the accepted amendment of the register is
// printed over the quarters it changes, first as a plain reading shows them, then applied; an
// expense line approved through its workflow is read back with its history row; the saved expense
// lines are posted into the accounting register and its balances printed by code; the open request
// of the codes handbook is printed with its changes, and a round of requests renames a code and
// back; the approval signs its line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "demo/uDemoWorkplace.h"
#include "platform/belmaro/uObjectFactory.h"

namespace mv {
namespace {

// The lines of `text` between the line `from` and the next line starting with `to`.
std::vector<std::string> LinesBetween(const std::string& text, const std::string& from, const std::string& to) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (inside && line.starts_with(to)) break;
    if (inside) lines.push_back(line);
    if (line == from) inside = true;
  }
  return lines;
}

// The quarter rows of a printed table: "Расход Квартал Сумма" with blanks squeezed.
std::vector<std::string> Rows(const std::vector<std::string>& table) {
  std::vector<std::string> rows;
  for (const std::string& line : table) {
    std::istringstream words(line);
    std::string joined;
    for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
    if (!joined.empty() && joined[0] >= '0' && joined[0] <= '9') rows.push_back(joined);
  }
  return rows;
}

TEST(DemoText, TheAcceptedAmendmentIsPrintedOverTheQuartersItChanges) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("mv_demo_text_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  std::ostringstream out;
  TDemoOptions options;
  options.database = (folder / "budget.fdb").string();
  RunDemoWorkplace(options, out);
  FreeGlobalVars();
  std::filesystem::remove_all(folder);
  const std::string text = out.str();

  const std::vector<std::string> section = LinesBetween(text, "Поправки", "Первый код справочника");
  ASSERT_FALSE(section.empty()) << text;
  EXPECT_EQ(section[0], "Принята поправка П-1 «Перенос расходов на обеспечение главы» от 02.03.2026");
  // Operation 103 is the request's indexing on the balancing basis.
  EXPECT_EQ(section[1], "Операции заявок принятых поправок: 101, 102, 103");
  // A plain reading shows the base rows only; applied, the operation's rows replace two quarters.
  const std::string joined = [&] {
    std::string all;
    for (const std::string& line : section) all += line + "\n";
    return all;
  }();
  EXPECT_EQ(Rows(LinesBetween(joined, "Кварталы строки 1005 без поправок:", "Кварталы")),
            (std::vector<std::string>{"1005 1 4 056 000,00", "1005 2 4 056 000,00", "1005 3 4 056 000,00",
                                      "1005 4 4 056 000,00"}));
  EXPECT_EQ(Rows(LinesBetween(joined, "Кварталы строки 1005 с применёнными поправками:", "Кварталы")),
            (std::vector<std::string>{"1005 1 4 056 000,00", "1005 2 3 556 000,00", "1005 3 4 556 000,00",
                                      "1005 4 4 056 000,00"}));

  // The amendments table: the lines of code 0102 with the block of request 11; operation 102 adds
  // 250 000 to the current expenses of 2026 and 100 000 to those of 2027.
  const std::vector<std::string> table = LinesBetween(text, "Таблица поправок к строкам расходов кода 0102", "\n");
  const auto lineOf = [&](const std::string& start) {
    for (const std::string& line : table)
      if (line.starts_with(start)) return line;
    return std::string();
  };
  EXPECT_THAT(lineOf("0102 2026 вид 1:"), ::testing::HasSubstr("; операция 102: 250000 → "));
  EXPECT_THAT(lineOf("0102 2026 вид 1:"), ::testing::HasSubstr("; изменение заявки 11: 250000"));
  EXPECT_THAT(lineOf("0102 2027 вид 1:"), ::testing::HasSubstr("; изменение заявки 11: 100000"));
  EXPECT_THAT(lineOf("0102 2028 вид 1:"), ::testing::HasSubstr("; операция 102: — → "));

  // The balancing table of request 11 prepares its first basis: the lines of code and year, the
  // two kinds of each year folded into one; without operations of the request on it the amount
  // after the request is the amount before.
  const size_t balancing = text.find("Таблица балансировки заявки З-11, базис «Демо.Балансировка.КодыИГоды» (ключи КБК=КБК,Год=Год): ");
  ASSERT_NE(balancing, std::string::npos) << text;
  const std::string heading = text.substr(balancing, text.find('\n', balancing) - balancing);
  const std::string indexed = "После операции «Индексация на 10%»:";
  const std::vector<std::string> basis = LinesBetween(text, heading, indexed);
  ASSERT_FALSE(basis.empty());
  EXPECT_EQ(basis.front(), "0102 2024: S 2734567,89, SUpd 0, SEnd 2734567,89");
  for (const std::string& line : basis) {
    const std::string amount = line.substr(line.find(": S ") + 4, line.find(", SUpd") - line.find(": S ") - 4);
    EXPECT_TRUE(line.ends_with(", SEnd " + amount)) << line;
  }
  // The request's indexing operation, computed by its controller and shown, adds 10% to the
  // lines it names (2026 and 2027): their amount after the request is 1.1 times the amount.
  const std::vector<std::string> after = LinesBetween(text, indexed, "\n");
  ASSERT_GE(after.size(), basis.size());
  for (size_t i = 0; i < basis.size(); ++i) {
    const bool named = after[i].starts_with("0102 2026") || after[i].starts_with("0102 2027");
    EXPECT_EQ(after[i] == basis[i], !named) << after[i];
  }
  EXPECT_EQ(after[2], "0102 2026: S 17846000, SUpd 1784600, SEnd 19630600");
  EXPECT_EQ(after[3], "0102 2027: S 18559960, SUpd 1855996, SEnd 20415956");
  // A sum typed into the basis goes into the plus/minus operation the planner added last.
  EXPECT_NE(text.find("Сумма, введённая в строку 0102 2024 базиса (SUpd 0 → 30000), сохранена в последней операции "
                      "плюс/минус «Плюс/минус по строкам»:\n0102 2024: 30000\n"),
            std::string::npos)
      << text;

  // The general balance beside the basis: one line per planning year, the remainder income +
  // sources − expenses; the basis holds the amounts of the first planning year only.
  const std::string balanceHeading = "Общие остатки по годам (доходы + источники − расходы, базис «Демо.Балансировка.КодыИГоды»):\n";
  const size_t balance = text.find(balanceHeading);
  ASSERT_NE(balance, std::string::npos) << text;
  std::istringstream years(text.substr(balance + balanceHeading.size()));
  std::string year2026, year2027, year2028;
  std::getline(years, year2026);
  std::getline(years, year2027);
  std::getline(years, year2028);
  // Amounts are printed with a decimal comma; the items are separated by ", ".
  const auto amountAfter = [&](const std::string& label) {
    const size_t at = year2026.find(label);
    EXPECT_NE(at, std::string::npos) << label << " in " << year2026;
    if (at == std::string::npos) return 0.0;
    std::string amount = year2026.substr(at + label.size(), year2026.find(", ", at + label.size()) - at - label.size());
    std::replace(amount.begin(), amount.end(), ',', '.');
    return std::stod(amount);
  };
  ASSERT_TRUE(year2026.starts_with("2026: ")) << year2026;
  EXPECT_EQ(amountAfter("доходы "), 455000000);
  EXPECT_EQ(amountAfter("источники "), 10000000);
  EXPECT_GT(amountAfter("расходы "), 0);
  EXPECT_NEAR(amountAfter("остаток "), amountAfter("доходы ") + amountAfter("источники ") - amountAfter("расходы "), 0.005);
  EXPECT_EQ(year2027, "2027: доходы 471000000, источники 5000000, расходы 0, остаток 476000000");
  EXPECT_EQ(year2028, "2028: доходы 487000000, источники 0, расходы 0, остаток 487000000");

  // The first draft line is approved through the workflow and saved with its history row.
  EXPECT_NE(text.find("после повторного открытия её состояние: Утверждена"), std::string::npos) << text;
  EXPECT_NE(text.find("История переходов: Проект -> Утверждена, пользователь "), std::string::npos) << text;
  // The approval signs the line with the certificate the demo made beside its database.
  EXPECT_NE(text.find("Подпись строки: CryptoStatus 10, Подпись верна. Подписал: CN="), std::string::npos) << text;

  // The exported codes come back through an import: one name changed, then the original again.
  EXPECT_NE(text.find("Элементов Объект в документе: 31"), std::string::npos) << text;
  EXPECT_NE(text.find("Наименование кода 0102 в заново открытом справочнике: Функционирование высшего должностного "
                      "лица (изменено загрузкой)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Исходный документ загружен обратно: Функционирование высшего должностного лица\n"),
            std::string::npos)
      << text;

  // The register's balances: one per code, in code order.
  const size_t header = text.find("Регистр «Демо.РегистрРасходов»: проведено строк расходов ");
  ASSERT_NE(header, std::string::npos) << text;
  std::istringstream register_(text.substr(header));
  std::string first;
  std::getline(register_, first);
  const size_t open = first.rfind('(');
  ASSERT_NE(open, std::string::npos) << first;
  const int codes = std::stoi(first.substr(open + 1));
  EXPECT_GT(codes, 0) << first;
  std::vector<std::string> balances;
  for (std::string line; std::getline(register_, line) && line.starts_with("  ");) balances.push_back(line.substr(2, 4));
  EXPECT_EQ(static_cast<int>(balances.size()), codes);
  EXPECT_TRUE(std::is_sorted(balances.begin(), balances.end()));
  EXPECT_EQ(std::adjacent_find(balances.begin(), balances.end()), balances.end()) << "one balance per code";

  // The handbook as component files, one per code, installed back through the folder import.
  EXPECT_NE(text.find("выгружен компонентами «Файл → Экспорт справочника…»: 31 файлов"), std::string::npos) << text;
  EXPECT_NE(text.find("Импорт выполнен успешно. Кодов 31, наименования совпадают"), std::string::npos) << text;

  // The open request of the codes handbook: its change rows, each with its field changes.
  const std::vector<std::string> request =
      LinesBetween(text, "Заявки на изменение справочника «Справочник.КБК», изменённых записей: 6", "Заявка на изменение");
  EXPECT_THAT(request, ::testing::ElementsAre(
                           "  заявка № 1, запись 0102: изменена (Уточнено наименование)",
                           "    Наименование: Функционирование высшего должностного лица → Функционирование высшего "
                           "должностного лица субъекта",
                           "  заявка № 1, запись 0114: добавлена (Новый подраздел)", "    Код: 0114",
                           "    Наименование: Государственная служба",
                           "  заявка № 2, запись 0103: изменена (Наименование по новому перечню)",
                           "    Наименование: Функционирование законодательных (представительных) органов государственной "
                           "власти → Функционирование законодательных органов",
                           "  заявка № 3, запись 0409: изменена (По перечню дорожных фондов)",
                           "    Наименование: Дорожное хозяйство → Дорожное хозяйство (дорожные фонды)",
                           "  заявка № 4, запись 0409: изменена (Шире: вся транспортная инфраструктура)",
                           "    Наименование: Дорожное хозяйство → Дорожное хозяйство и транспортная инфраструктура",
                           "  заявка № 4, запись 0410: добавлена (Новый подраздел)", "    Код: 0410",
                           "    Наименование: Связь и информатика", ""))
      << text;
  // A fresh request renames a code through the codes in request mode and is accepted; a second
  // one renames it back.
  EXPECT_THAT(LinesBetween(text, "Заявка на изменение справочника «Справочник.КБК»: код 1001 «Пенсионное обеспечение»",
                           "Ввод кода"),
              ::testing::ElementsAre(
                  "  принята заявка на новое наименование; в заново открытом справочнике: «Пенсионное обеспечение (по заявке)»",
                  "  принята обратная заявка; в заново открытом справочнике: «Пенсионное обеспечение»", ""))
      << text;
  // The import scheme's controller generated from metadata, run, and the keys its parity counted.
  EXPECT_NE(text.find("Контроллер «Демо.ИмпортРасходовКонтроллер» записан в узел "
                      "Бюджет\\Объекты\\Контроллеры\\Демо\\ИмпортРасходовКонтроллер\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  ИмпортРасходовКонтроллер(Параметры: IVariables);\n"), std::string::npos) << text;
  const std::vector<std::string> counts =
      LinesBetween(text, "Натуральные ключи строк «Справочник.КБК», которые сосчитал контроллер соответствия "
                         "«Демо.РасходыКонтроллер»:", "Н");
  EXPECT_FALSE(counts.empty()) << text;
  for (const std::string& line : counts) EXPECT_THAT(line, ::testing::EndsWith(" — 1")) << "every code once";

  // The check of the stored unit codes: nothing bad, then the shortened code found.
  const std::vector<std::string> check =
      LinesBetween(text, "Проверка прикладного типа «Демо.КодЕдиницы» в данных", "Проверка прикладных типов завершена.");
  EXPECT_THAT(check, ::testing::ElementsAre("Начало проверки прикладного типа Демо.КодЕдиницы", "", "", "",
                                            "Проверка слоя Справочник.ЕдиницыИзмерения", "", ""))
      << text;
  const size_t edited = text.find("» изменён с 796 на 96 и сохранён\n");
  ASSERT_NE(edited, std::string::npos) << text;
  EXPECT_NE(text.find("Значения не соответствуют маске в 1 записях слоя (поля Код)\n", edited), std::string::npos)
      << text;
  EXPECT_EQ(text.find("Значения не соответствуют маске"), text.find("Значения не соответствуют маске", edited));
}

}  // namespace
}  // namespace mv
