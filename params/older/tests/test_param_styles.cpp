// Parameter styles: the two name tables read from comma texts, the message for a name outside
// its table, and the style a parameter keeps.

#include <gmock/gmock.h>

#include "params/older/uParamBaseDefImpl.h"
#include "params/older/uParamStyle.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;

namespace {

struct FlagsCase {
  const char* text;
  // The bits of the named styles joined by OR: ebsCheck is 0x01 and ebsEllipsis 0x04, so both
  // together give 0x05.
  uint32_t flags;
};

TEST(ParamStyles, EditStylesAndOptionsAreReadFromCommaText) {
  // Commas and blanks both separate names, quotes are dropped and letter case does not matter. A
  // comma at the very end adds no name, whereas an empty place between two commas is refused in
  // the next test.
  const FlagsCase editStyles[] = {
      {"ebsEllipsis,ebsCheck", 0x0005},
      {"ebsCheck,", 0x0001},
      {"", 0},
      {"ebsPickList ebsCalendar", 0x0082},
      {"\"ebsDrawList\", ebsColorBox", 0x0300},
      {"EBSUPDOWN,ebsCheckList,ebsAutoSearch,ebsEditList", 0x0078},
  };
  for (const auto& c : editStyles) EXPECT_EQ(ParseEditStyle(c.text), c.flags) << c.text;
  // The five names of the second case fill the bits up to 0x20 except 0x04, which is
  // poPickListNames: 0x3F less 0x04 is 0x3B.
  const FlagsCase options[] = {
      {"poPickListNames", 0x04},
      {"poUseDefault,poCheckType,poMarkable,poLocked,poAccumulating", 0x3B},
      {"", 0},
  };
  for (const auto& c : options) EXPECT_EQ(ParseOptions(c.text), c.flags) << c.text;
}

struct RefusalCase {
  // Chooses the parser, and with it the table in which the name is looked up.
  bool editStyle;
  const char* text;
  const char* message;
  const char* method;
};

TEST(ParamStyles, ANameOutsideItsTableIsRefusedNamingIt) {
  // A name valid in one table is still refused by the other. In the second case the refused name
  // is empty, which leaves two blanks in a row in the message.
  const RefusalCase cases[] = {
      {true, "ebsCheck,poLocked", "Значение poLocked не поддерживается объктом TEditorButtonStyles",
       "ConvParamStyletoEditStyle"},
      {true, "ebsCheck,,ebsEllipsis", "Значение  не поддерживается объктом TEditorButtonStyles",
       "ConvParamStyletoEditStyle"},
      {false, "poLocked,ebsCheck", "Значение ebsCheck не поддерживается объктом TPropOptions",
       "ConvParamStyletoOptions"},
  };
  for (const auto& c : cases) {
    try {
      if (c.editStyle)
        ParseEditStyle(c.text);
      else
        ParseOptions(c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const EIllegalArgumentException& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.MethodName(), c.method);
      EXPECT_EQ(e.Sender(), "TParamStyle");
    }
  }
}

TEST(ParamStyles, AStyleKeepsTheDefinitionsTextsAsTheyWereWhenMade) {
  auto definition = MakeCom<TParamBaseStyleDefImpl>();
  definition->SetName("Список");
  definition->SetEditStyle("ebsPickList,ebsEllipsis");
  definition->SetOptions("poPickListNames");
  // The texts are taken over here. The change to "ebsCheck" afterwards must not show in this
  // style, which still parses to ebsPickList and ebsEllipsis, 0x02 and 0x04.
  auto style = MakeCom<TParamBaseStyle>(*definition);
  definition->SetEditStyle("ebsCheck");

  const TParamStyle parsed{ComPtr<IParamBaseStyle>(style)};
  EXPECT_EQ(parsed.EditStyle(), 0x0006) << "ebsPickList | ebsEllipsis";
  EXPECT_EQ(parsed.Options(), 0x04) << "poPickListNames";
  EXPECT_EQ(style->GetName(), "Список");
  EXPECT_EQ(style->GetID(), 0);

  // The definition takes any text. An unknown name is refused later, when a style made from it is
  // parsed.
  definition->SetOptions("poNothing");
  EXPECT_THROW(TParamStyle(ComPtr<IParamBaseStyle>(MakeCom<TParamBaseStyle>(*definition))), EIllegalArgumentException)
      << "a style that does not parse gives no parsed style";
}

}  // namespace
