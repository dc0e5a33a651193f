#pragma once
// An amount of money in Russian words, as documents and hints write it: the roubles in words,
// the kopecks in two digits, both with their nouns in the case the number asks for
// ("Двадцать один рубль 05 копеек"). The amount is rounded to kopecks first (RoundMoney).
//
// Threads: any. Errors: EIllegalArgumentException for an amount that is not finite or whose
// roubles reach a quadrillion (a double no longer holds its kopecks there).

#include <string>

namespace mv {

// "Ноль рублей 00 копеек" for 0; a negative amount begins with "Минус".
std::string NumToWord(double amount);

}  // namespace mv
