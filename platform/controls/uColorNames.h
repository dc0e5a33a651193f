#pragma once
// Colours by name, as metadata writes them.

#include <cstdint>
#include <string>

namespace mv {

// The Windows colour value of a colour name ("clRed", "clBtnFace", any letter case) or of a
// number (decimal, or hexadecimal after "$"); EBaseException "Неизвестный цвет: <text>" for
// anything else.
int32_t WindowsValueOfColorName(const std::string& text);

}  // namespace mv
