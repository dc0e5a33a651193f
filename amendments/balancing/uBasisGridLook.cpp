/*
 * Turns a title column's name into a column-name pattern, fills that pattern with each year's sum
 * to build the hint from the current row, and separately recolours cells by overwriting only the
 * colours whose condition holds.
 */
#include "amendments/balancing/uBasisGridLook.h"

#include <utility>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uNumberFormat.h"

namespace mv {

namespace {

constexpr std::pair<const char*, const char*> kTitlePatterns[] = {
    {"Заголовок1", "%s"},
    {"ИзменениеСуммы", "%sUpd"},
    {"КонечнаяСумма", "%sEnd"},
    {"РаспредСумма", "%sDist"},
    {"НеРаспредСумма", "%sNotDist"},
    {"КонечнаяСуммаДо", "%sEndBefore"},
    {"КонечнаяСуммаПосле", "%sEndAfter"},
    {"ИзменениеСуммыДо", "%sUpdBefore"},
    {"ИзменениеСуммыПосле", "%sUpdAfter"},
};
constexpr const char* kYearSums[] = {"Сумма", "Сумма1", "Сумма2"};
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000F);
constexpr int32_t kRed = 255;

}  // namespace

std::string BasisTitlePattern(const std::string& fieldName) {
  for (const auto& [title, pattern] : kTitlePatterns)
    if (SameText(fieldName, title)) return pattern;
  return {};
}

std::string BasisTitleHint(TStaticSet& set, const std::string& titleField,
                           const std::function<bool(const std::string&)>& gridShows) {
  const std::string pattern = BasisTitlePattern(titleField);
  if (pattern.empty()) return {};
  std::string hint;
  for (const char* sum : kYearSums) {
    // The break precedes the second and third sums even when their values are missing, so a title
    // column's hint keeps its three line positions; with no values it is "\r\n\r\n".
    if (sum != kYearSums[0]) hint += "\r\n";
    std::string formed = pattern;
    // Each pattern in the table must contain "%s", since replace throws when find returns npos;
    // "%sUpd" with "Сумма1" gives "Сумма1Upd".
    formed.replace(formed.find("%s"), 2, sum);
    TField* field = set.FindField(formed);
    // The grid is asked about the bare sum, such as "Сумма1", while the value comes from the
    // formed column.
    if (field && gridShows(sum)) hint += FormatNumber(field->AsFloat(), "0.00,");
  }
  return hint;
}

void PaintBasisCell(uint32_t columnOptions, const std::string& cellText, TCellColors& colors) {
  if ((columnOptions & 1u) == 0) colors.background = kButtonFace;
  if (cellText.find('-') != std::string::npos) colors.font = kRed;
}

}  // namespace mv
