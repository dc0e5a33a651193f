#include "platform/zelmar5/uFieldClasses.h"

namespace mv {

TStrFormatedField::TStrFormatedField(std::string name, int size) : TField(std::move(name), FieldType::String, size) {
  SetValidChars(DefaultValidChars());
}

std::u32string TStrFormatedField::DefaultValidChars() {
  // Digits and the letters that read alike in the Latin and the Cyrillic alphabet, in both
  // cases: codes typed in either layout stay valid.
  return U"0123456789ABCEHKMOPTXabcehkmoptxАВСЕНКМОРТХавсенкмортх";
}

}  // namespace mv
