#pragma once
// How the grid of a basis shows its group titles: the title columns the grid dresses, the hint of
// a title cell and the colours of its cells. Decided here, without the screens; the grid of the
// screens (amendments/balancing/qt) asks.
//
// The hint of a title column holds three lines, for the planning years' sums "Сумма", "Сумма1"
// and "Сумма2": each the current row's value of the column the title groups for that year (the
// title's pattern applied to the year's sum: "%sUpd" under "ИзменениеСуммы", "%sEnd" under
// "КонечнаяСумма", ...) formatted "0.00,", or empty when the grid shows no column of the year's
// sum or the set has no such column. Lines are separated by "\r\n".
//
// Threads: the GUI thread (the set is the grid's).

#include <cstdint>
#include <functional>
#include <string>

#include "platform/zelmar5/uGridColumnItf.h"

namespace mv {

// The name pattern of the sum columns a title column groups ("%s" stands for the sum); empty for
// a field that is no title column of a basis.
std::string BasisTitlePattern(const std::string& fieldName);

// The hint of title column `titleField` on the set's current row; `gridShows` tells whether the
// grid has a column of a field.
std::string BasisTitleHint(TStaticSet& set, const std::string& titleField,
                           const std::function<bool(const std::string&)>& gridShows);

// A title cell: the button face (0x8000000F) behind a column that cannot be edited (bit 0 of its
// options clear), a red font (255) for a text with a "-".
void PaintBasisCell(uint32_t columnOptions, const std::string& cellText, TCellColors& colors);

}  // namespace mv
