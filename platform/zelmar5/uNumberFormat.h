#pragma once
// Numbers as display formats write them (the dataset's display texts use the same routine).

#include <string>

namespace mv {

// A number by a display format such as "0.00", ",0.00", "#,##0.00" or "0": the digits after the
// point give the decimals; a comma before the point asks for thousands groups (separated by a
// blank); the decimal separator is the process's (ProcessNumberFormat).
std::string FormatNumber(double v, const std::string& format);

}  // namespace mv
