/*
 * Hooks the text events of a string field so that, under a zero-filling mask, writes are reduced
 * to digits and blanks read as zeros; the mask is parsed anew on each call, so a later mask change
 * takes effect.
 */
#include "engine/fields/uMaskedStringField.h"

#include <algorithm>

#include "platform/zelmar5/uEditMask.h"

namespace mv {

TMaskedStringField::TMaskedStringField(std::string name, int size) : TField(std::move(name), FieldType::String, size) {
  OnGetText = [this](TField& field, std::string& text, bool) {
    if (field.IsNull()) {
      text.clear();
      return;
    }
    if (ZeroFilled()) std::replace(text.begin(), text.end(), ' ', '0');
  };
  OnSetText = [this](TField& field, const std::string& text) {
    if (!ZeroFilled()) {
      field.SetAsString(text);
      return;
    }
    std::string digits;
    // A laid-out text of "12 .5" is stored as "1205".
    for (char c : FormatMaskText(field.EditMask(), text)) {
      if (c == ' ') digits += '0';
      else if (c >= '0' && c <= '9') digits += c;
    }
    field.SetAsString(digits);
  };
}

bool TMaskedStringField::ZeroFilled() const {
  const TEditMask mask = ParseEditMask(EditMask());
  return mask.blank == U'0' && !mask.saveLiterals;
}

}  // namespace mv
