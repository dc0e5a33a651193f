#pragma once
// The rules by which a stored value of an applied type is found bad and corrected, in memory and
// by UPDATE statements, for one field of one layer.
//
// Conversion types: 0 a value shorter than the minimum is reformatted through the classifier mask
// (by SQL: LPAD with "0"); 1 "0" characters are appended up to the minimum (by SQL: RPAD); 2 the
// value is rebuilt by the format string (uMaskFormat.h); 3 no length rule. Whatever the type, a
// value longer than |maximum| is cut (a positive maximum keeps the last characters, a negative
// one the first), and a value holding "." is bad.
//
// Two rules are kept as the installations know them; ask the owner before changing them:
//   - under type 2 with both lengths set, the format test applies only to values shorter than
//     the minimum and at the same time longer than the maximum, so no value qualifies while the
//     minimum is not above the maximum (the length rules still count such values);
//   - the correction of a value holding "." keeps only its digits and Cyrillic letters, dropping
//     Latin letters and every other character as well.
// Both run only after the user confirmed that the correction may lose data.
//
// Threads: any.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devtools/checks/uMaskFormat.h"

namespace mv {

// What is wrong with a value (bits).
namespace MaskFault {
inline constexpr int TooShort = 1;
inline constexpr int TooLong = 2;
inline constexpr int Misformatted = 4;
inline constexpr int HasPoint = 8;
}  // namespace MaskFault

struct TMaskRules {
  int conversionType = 0;
  int minimum = 0;  // the effective minimum
  int maximum = 0;  // the sign tells which end a cut keeps
  std::string classifierMask;
  TMaskFormat format;  // conversion type 2

  int MaximumLength() const { return maximum < 0 ? -maximum : maximum; }
  // Whether values need to be read at all.
  bool ChecksValues() const { return minimum > 0 || MaximumLength() > 0 || conversionType == 2; }
};

// The fault bits of a value (0: the value is good).
int ClassifyMaskValue(const TMaskRules& rules, std::string_view value);
// The value corrected for the faults ClassifyMaskValue found.
std::string CorrectMaskValue(const TMaskRules& rules, int faults, std::string_view value);

// One field's correction statements, each to run once over the table: the conversion type's
// statement (when the minimum is above 0 or the type is 2), then the cut to the maximum (when it
// is set). Every statement touches only the non-null values of the layer (and version) that its
// rule's length condition selects. Table and column must be checked identifiers.
struct TMaskSqlTarget {
  std::string table;
  std::string column;
  int32_t layerID = 0;
  std::optional<int32_t> layerVersion;
  std::string lengthFunction = "char_length";
};
std::vector<std::string> MaskCorrectionStatements(const TMaskRules& rules, const TMaskSqlTarget& target);

// The length of a value by the classifier mask: "0" formatted through the mask and the mask's
// literals removed again.
int ClassifierMaskLength(std::string_view mask);

}  // namespace mv
