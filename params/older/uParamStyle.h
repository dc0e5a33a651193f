#pragma once
// Parameter styles of the older panel: how the inspector edits a parameter.
//
// TParamBaseStyle is the style a parameter keeps, copied once from its definition (later changes
// of the definition do not reach it). TParamStyle turns a style's two texts into the two flag
// sets the parameter inspector takes: its edit-button styles and its row options.
//
// Both texts are comma texts of bare names (items separated by commas or blanks, double quotes
// enclosing an item, a trailing comma adding nothing, two commas in a row giving an empty item);
// names are looked up without regard to case.
//
// Errors: an item that is not a name of its table raises EIllegalArgumentException (sender
// "TParamStyle") "Значение <item> не поддерживается объктом TEditorButtonStyles" (method
// "ConvParamStyletoEditStyle") or "... объктом TPropOptions" (method "ConvParamStyletoOptions");
// the spelling "объктом" is the one callers and logs already match on.

#include <cstdint>
#include <string>

#include "params/older/uParamsConstraintItf.h"
#include "platform/orvanta/uEventedObject.h"

namespace mv {

// The sets are bit sets: the n-th name of a table is bit n (edit-button styles "ebsCheck" 0x0001,
// "ebsPickList", "ebsEllipsis", "ebsUpDown", "ebsCheckList", "ebsAutoSearch", "ebsEditList",
// "ebsCalendar", "ebsColorBox", "ebsDrawList" 0x0200; row options "poUseDefault" 0x01,
// "poCheckType", "poPickListNames", "poMarkable", "poLocked", "poAccumulating" 0x20), the bits
// the parameter inspector's rows take.

// The edit-button style set of a text; the empty set for an empty text.
uint16_t ParseEditStyle(const std::string& text);
// The option set of a text; the empty set for an empty text.
uint8_t ParseOptions(const std::string& text);

class TParamBaseStyle : public ComImplements<TEventedObject, IParamBaseStyle> {
 public:
  // A copy of the definition's identifier, name and two texts.
  explicit TParamBaseStyle(IParamBaseStyleDef& definition);

  int32_t GetID() override { return id_; }
  std::string GetName() override { return name_; }
  std::string GetEditStyle() override { return editStyle_; }
  std::string GetOptions() override { return options_; }

 private:
  int32_t id_;
  std::string name_, editStyle_, options_;
};

class TParamStyle {
 public:
  // Parses both texts of the style; raises as described above.
  explicit TParamStyle(ComPtr<IParamBaseStyle> style);

  const ComPtr<IParamBaseStyle>& Style() const { return style_; }
  uint16_t EditStyle() const { return editStyle_; }
  uint8_t Options() const { return options_; }

 private:
  ComPtr<IParamBaseStyle> style_;
  uint16_t editStyle_;
  uint8_t options_;
};

}  // namespace mv
