/*
 * Checks TransliterateText against a table of names and the identifiers expected for them.
 */
#include <gtest/gtest.h>

#include "platform/orvanta/uTransliterate.h"

namespace mv {
namespace {

// Cyrillic comes out in lower case while Latin keeps its case, blanks and hyphens become
// underscores, and a leading digit gets an underscore in front: "2Ёж-Щит" gives "_2yozh_schit".
TEST(TransliterateText, TheNamesScreensLookControlsUpBy) {
  const std::pair<const char*, const char*> cases[] = {
      {"ПанельИнструментов", "panyeltminstrymyentov"},
      {"ПанельДетализаций", "panyeltmdyetalizacij"},
      {"РедакторТаблицы", "ryedaktortablicy"},
      {"СелекторДетализации", "syelyektordyetalizacii"},
      {"ГлавнаяПанель", "glavnayapanyeltm"},
      {"Кнопка ПоказДетализации", "knopka_pokazdyetalizacii"},
      {"Грид", "grid"},
      {"axViewWafer", "axViewWafer"},
      {"2Ёж-Щит", "_2yozh_schit"},
      {"", ""},
  };
  for (const auto& [name, identifier] : cases) EXPECT_EQ(TransliterateText(name), identifier) << name;
}

}  // namespace
}  // namespace mv
