#pragma once
// Component names from metadata names: screens name the controls a layout creates after their
// metadata names, and code finds them by the same names, so a name must always give the same
// identifier. Cyrillic letters become lower-case Latin letters by the table below; Latin letters
// and digits stay as they are; blanks and every other character become "_"; a name that would
// start with a digit gets a leading "_". The empty name stays empty.
//
//   "ПанельИнструментов" -> "panyeltminstrymyentov"
//   "ПанельДетализаций"  -> "panyeltmdyetalizacij"
//   "РедакторТаблицы"    -> "ryedaktortablicy"

#include <string>
#include <string_view>

namespace mv {

std::string TransliterateText(std::string_view text);

}  // namespace mv
