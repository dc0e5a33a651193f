#pragma once
// TMaskedStringField: the string field of masked texts (field type 3 with a mask). Under a mask
// that keeps no literals and shows unfilled positions as "0" (as in "!999;0;0") the field holds
// digits only: a text written into it is first laid into the mask, its blanks become "0" and
// everything but digits is dropped; its text shows "0" wherever the stored value has a blank.
// Under any other mask it is a plain string field.

#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TMaskedStringField : public TField {
 public:
  TMaskedStringField(std::string name, int size);

 private:
  bool ZeroFilled() const;
};

}  // namespace mv
