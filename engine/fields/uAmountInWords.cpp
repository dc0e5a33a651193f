/*
 * Spells a money amount as a Russian phrase by cutting it into whole roubles and kopecks and
 * handling the roubles in groups of three digits. NumToWord checks and rounds the amount, then
 * walks the scale table from trillions down to thousands; AppendTriad spells each non-zero group
 * and NounFor picks the noun form that agrees with it. The pieces gather in one string through
 * AppendWord, which does the spacing, and the first letter is raised at the end.
 */
#include "engine/fields/uAmountInWords.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {

// The forms of a noun after a number ending in 1, in 2 to 4, and in anything else (and 11 to 19).
using NounForms = std::array<const char*, 3>;

struct Scale {
  int64_t size;
  bool feminine;
  NounForms noun;
};

// Must stay in descending order, because NumToWord divides by each size in turn and passes the
// remainder on. The flag is set for thousands alone, whose noun is feminine.
constexpr std::array<Scale, 4> kScales = {{
    {1'000'000'000'000, false, {"триллион", "триллиона", "триллионов"}},
    {1'000'000'000, false, {"миллиард", "миллиарда", "миллиардов"}},
    {1'000'000, false, {"миллион", "миллиона", "миллионов"}},
    {1'000, true, {"тысяча", "тысячи", "тысяч"}},
}};
constexpr NounForms kRoubles = {"рубль", "рубля", "рублей"};
constexpr NounForms kKopecks = {"копейка", "копейки", "копеек"};

const char* NounFor(int64_t number, const NounForms& forms) {
  const int64_t lastTwo = number % 100;
  // Tested before the last digit: 112 ends in 2 but takes "рублей", while 122 falls through to the
  // switch and takes "рубля".
  if (lastTwo >= 11 && lastTwo <= 19) return forms[2];
  switch (number % 10) {
    case 1:
      return forms[0];
    case 2:
    case 3:
    case 4:
      return forms[1];
    default:
      return forms[2];
  }
}

void AppendWord(std::string& text, const char* word) {
  // Empty table entries stand for a zero digit, so skipping them here avoids doubled spaces.
  if (!*word) return;
  if (!text.empty()) text += ' ';
  text += word;
}

// A number from 1 to 999; one and two take the feminine form before a feminine noun.
void AppendTriad(std::string& text, int64_t triad, bool feminine) {
  static constexpr std::array<const char*, 10> kHundreds = {"",          "сто",       "двести",   "триста",
                                                            "четыреста", "пятьсот",   "шестьсот", "семьсот",
                                                            "восемьсот", "девятьсот"};
  // Entries 0 and 1 are empty because 10 to 19 are taken from kTeens before this table is read.
  static constexpr std::array<const char*, 10> kTens = {"",          "",          "двадцать",   "тридцать",
                                                        "сорок",     "пятьдесят", "шестьдесят", "семьдесят",
                                                        "восемьдесят", "девяносто"};
  static constexpr std::array<const char*, 10> kTeens = {
      "десять",      "одиннадцать", "двенадцать",   "тринадцать",   "четырнадцать",
      "пятнадцать",  "шестнадцать", "семнадцать",   "восемнадцать", "девятнадцать"};
  static constexpr std::array<const char*, 10> kUnits = {"",     "один", "два",   "три",    "четыре",
                                                         "пять", "шесть", "семь", "восемь", "девять"};
  AppendWord(text, kHundreds[triad / 100]);
  const int64_t rest = triad % 100;
  if (rest >= 10 && rest <= 19) {
    AppendWord(text, kTeens[rest - 10]);
    return;
  }
  AppendWord(text, kTens[rest / 10]);
  const int64_t unit = rest % 10;
  if (feminine && unit == 1) AppendWord(text, "одна");
  else if (feminine && unit == 2) AppendWord(text, "две");
  else AppendWord(text, kUnits[unit]);
}

std::string Capitalized(const std::string& text) {
  // Split by code points, since a Cyrillic letter takes two bytes in UTF-8 and cutting off one
  // byte would break it.
  const std::u32string letters = ToCodePoints(text);
  if (letters.empty()) return text;
  return UpperCase(FromCodePoints(letters.substr(0, 1))) + FromCodePoints(letters.substr(1));
}

}  // namespace

std::string NumToWord(double amount) {
  constexpr double kLimit = 1e15;
  // The limit also keeps the trillions group below 1000; a group of 1000 would index past the end
  // of kHundreds.
  if (!std::isfinite(amount) || std::fabs(amount) >= kLimit)
    throw EIllegalArgumentException("NumToWord", "Сумму " + Variant(amount).AsString() + " нельзя записать прописью",
                                    "NumToWord");
  // Roubles and kopecks apart: near the limit a double no longer holds the amount in kopecks.
  const double rounded = std::fabs(RoundMoney(amount));
  const double whole = std::floor(rounded);
  const auto roubles = static_cast<int64_t>(whole);
  const int64_t kopecks = std::llround((rounded - whole) * 100);

  std::string text;
  // The sign is decided after rounding, so -0.001 gives "Ноль рублей 00 копеек" without a minus.
  if ((roubles != 0 || kopecks != 0) && amount < 0) text = "минус";
  int64_t rest = roubles;
  // For 1 002 021 the loop adds "один миллион" and "две тысячи" and leaves 21 for the call after
  // it.
  for (const Scale& scale : kScales) {
    const int64_t count = rest / scale.size;
    rest %= scale.size;
    if (count == 0) continue;
    AppendTriad(text, count, scale.feminine);
    AppendWord(text, NounFor(count, scale.noun));
  }
  if (rest != 0) AppendTriad(text, rest, false);
  if (roubles == 0) AppendWord(text, "ноль");
  // The noun follows the whole rouble count, not the last group: 5000 ends in 00 and takes
  // "рублей".
  AppendWord(text, NounFor(roubles, kRoubles));
  const std::string digits = {static_cast<char>('0' + kopecks / 10), static_cast<char>('0' + kopecks % 10)};
  AppendWord(text, digits.c_str());
  AppendWord(text, NounFor(kopecks, kKopecks));
  return Capitalized(text);
}

}  // namespace mv
