/*
 * Finds what is wrong with a stored value, corrects it in memory, and writes the UPDATE statements
 * that correct a whole layer. The fault bits from ClassifyMaskValue are the input of
 * CorrectMaskValue, which must get the same rules. MaskCorrectionStatements works from the rules
 * alone and leaves the choice of rows to the WHERE clause. Lengths are counted in characters on
 * both sides, through the helper here and through the target's length function there.
 */
#include "devtools/checks/uMaskRules.h"

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uClsMasks.h"

namespace mv {

namespace {

size_t Length(std::string_view value) { return ToCodePoints(value).size(); }

// Ё and ё are named apart because their code points lie outside the run from А to я.
bool IsKeptAfterPoint(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'А' && c <= U'я') || c == U'Ё' || c == U'ё';
}

std::string DigitsAndCyrillic(std::string_view value) {
  std::u32string kept;
  for (char32_t c : ToCodePoints(value))
    if (IsKeptAfterPoint(c)) kept += c;
  return FromCodePoints(kept);
}

// Cut("12345", 3) gives "345" and Cut("12345", -3) gives "123". A maximum of 0 means no limit and
// must not come here, since it would empty the value; ClassifyMaskValue sets TooLong only for a
// maximum other than 0.
std::string Cut(std::string_view value, int maximum) {
  std::u32string text = ToCodePoints(value);
  const size_t keep = static_cast<size_t>(maximum < 0 ? -maximum : maximum);
  if (text.size() <= keep) return std::string(value);
  return FromCodePoints(maximum > 0 ? text.substr(text.size() - keep) : text.substr(0, keep));
}

std::string LengthAbove(const TMaskSqlTarget& target, int length) {
  return " AND (" + target.lengthFunction + "(" + target.column + ")>" + std::to_string(length) + ")";
}

}  // namespace

int ClassifyMaskValue(const TMaskRules& rules, std::string_view value) {
  const size_t length = Length(value);
  const size_t minimum = static_cast<size_t>(rules.minimum > 0 ? rules.minimum : 0);
  const size_t maximum = static_cast<size_t>(rules.MaximumLength());
  int faults = 0;
  if (minimum > 0 && length < minimum) faults = MaskFault::TooShort;
  else if (maximum > 0 && length > maximum) faults = MaskFault::TooLong;
  // A length that is not set passes its test, so with neither set each value is compared with its
  // rebuilt form. Misformatted replaces a length bit instead of joining it, while HasPoint is
  // added to whatever was found.
  if (rules.conversionType == 2 && (minimum == 0 || length < minimum) && (maximum == 0 || length > maximum) &&
      rules.format.Rebuild(value) != value)
    faults = MaskFault::Misformatted;
  if (value.find('.') != std::string_view::npos) faults |= MaskFault::HasPoint;
  return faults;
}

std::string CorrectMaskValue(const TMaskRules& rules, int faults, std::string_view value) {
  std::string corrected(value);
  // Goes first because it shortens the value, and the padding must count what is left: "1.2" with
  // type 1 and minimum 5 becomes "12" and then "12000".
  if (faults & MaskFault::HasPoint) corrected = DigitsAndCyrillic(corrected);
  if (faults & MaskFault::TooShort) {
    if (rules.conversionType == 1) {
      const size_t length = Length(corrected);
      if (length < static_cast<size_t>(rules.minimum)) corrected.append(rules.minimum - length, '0');
    } else if (rules.conversionType == 0 && !rules.classifierMask.empty()) {
      corrected = UnFormatClsStr(FormatClsStr(corrected, rules.classifierMask, true), rules.classifierMask);
    }
  }
  if ((faults & MaskFault::Misformatted) && rules.conversionType == 2) corrected = rules.format.Rebuild(corrected);
  if (faults & MaskFault::TooLong) corrected = Cut(corrected, rules.maximum);
  return corrected;
}

std::vector<std::string> MaskCorrectionStatements(const TMaskRules& rules, const TMaskSqlTarget& target) {
  const std::string& column = target.column;
  std::string where = " WHERE (" + column + " is NOT NULL)" + " AND (LayerRef=" + std::to_string(target.layerID) + ")";
  if (target.layerVersion) where += " AND (LayerVersion=" + std::to_string(*target.layerVersion) + ")";
  const std::string update = "UPDATE " + target.table + " SET ";
  const int maximum = rules.MaximumLength();
  std::vector<std::string> statements;
  if (rules.minimum > 0 || rules.conversionType == 2) {
    std::string set;
    const std::string minimum = std::to_string(rules.minimum);
    switch (rules.conversionType) {
      // Type 3 falls to the default and leaves `set` empty, so it gets no statement here, only the
      // cut further down.
      case 0: set = column + "=LPAD(" + column + "," + minimum + ",'0')"; break;
      case 1: set = column + "=RPAD(" + column + "," + minimum + ",'0')"; break;
      case 2: set = rules.format.SqlExpression(column, target.lengthFunction); break;
      default: break;
    }
    if (!set.empty()) {
      std::string statement = update + set + where;
      if (rules.conversionType == 2 && maximum > 0) statement += LengthAbove(target, maximum);
      if (rules.minimum > 0)
        statement += " AND (" + target.lengthFunction + "(" + column + ")<" + minimum + ")";
      statements.push_back(std::move(statement));
    }
  }
  if (maximum > 0) {
    // For a maximum of 3 and a value of 5 characters SUBSTR starts at 5 - 2 = 3 and takes the last
    // three. LengthAbove keeps shorter values out, whose start would fall below 1.
    const std::string set =
        rules.maximum > 0 ? column + "=SUBSTR(" + column + "," + target.lengthFunction + "(" + column + ")-" +
                                std::to_string(maximum - 1) + "," + std::to_string(maximum) + ")"
                          : column + "=SUBSTR(" + column + ",1," + std::to_string(maximum) + ")";
    statements.push_back(update + set + where + LengthAbove(target, maximum));
  }
  return statements;
}

int ClassifierMaskLength(std::string_view mask) {
  return static_cast<int>(Length(UnFormatClsStr(FormatClsStr("0", mask, true), mask)));
}

}  // namespace mv
