/*
 * Parses the two texts of a parameter style into bit sets and keeps the style beside them.
 * ParseEditStyle and ParseOptions share one parser and differ in their name table and in the texts
 * of the error raised for an unknown name.
 */
#include "params/older/uParamStyle.h"

#include <span>
#include <string_view>

#include "engine/fields/uCommonUtils.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"

namespace mv {

namespace {

// The order is part of the result: moving or inserting a name shifts the bits of those after it.
constexpr std::string_view kEditStyleNames[] = {"ebsCheck",      "ebsPickList", "ebsEllipsis", "ebsUpDown",
                                                "ebsCheckList",  "ebsAutoSearch", "ebsEditList", "ebsCalendar",
                                                "ebsColorBox",   "ebsDrawList"};
constexpr std::string_view kOptionNames[] = {"poUseDefault", "poCheckType", "poPickListNames",
                                             "poMarkable",   "poLocked",    "poAccumulating"};

// The names' bits follow their order in the table: the n-th name is bit n.
uint32_t ParseFlags(const std::string& text, std::span<const std::string_view> names, const char* setName,
                    const char* method) {
  uint32_t flags = 0;
  for (const std::string& item : ReadCommaList(text)) {
    const int index = IndexOfString(item, names);
    if (index < 0)
      throw EIllegalArgumentException("TParamStyle", "Значение " + item + " не поддерживается объктом " + setName,
                                      method);
    // Bits are joined with OR, so a repeated name changes nothing: "ebsPickList,ebsUpDown" gives
    // 0x0002 | 0x0008 = 0x000A.
    flags |= 1u << index;
  }
  return flags;
}

}  // namespace

uint16_t ParseEditStyle(const std::string& text) {
  // The ten names reach bit 9 at most, so the cast to 16 bits loses nothing; an eleventh to
  // sixteenth would still fit.
  return static_cast<uint16_t>(ParseFlags(text, kEditStyleNames, "TEditorButtonStyles", "ConvParamStyletoEditStyle"));
}

uint8_t ParseOptions(const std::string& text) {
  return static_cast<uint8_t>(ParseFlags(text, kOptionNames, "TPropOptions", "ConvParamStyletoOptions"));
}

TParamBaseStyle::TParamBaseStyle(IParamBaseStyleDef& definition)
    : id_(definition.GetID()),
      name_(definition.GetName()),
      editStyle_(definition.GetEditStyle()),
      options_(definition.GetOptions()) {}

// Both parsers read style_, which therefore has to stay declared first in the class; a nil style
// parses as two empty texts.
TParamStyle::TParamStyle(ComPtr<IParamBaseStyle> style)
    : style_(std::move(style)),
      editStyle_(ParseEditStyle(style_ ? style_->GetEditStyle() : std::string())),
      options_(ParseOptions(style_ ? style_->GetOptions() : std::string())) {}

}  // namespace mv
