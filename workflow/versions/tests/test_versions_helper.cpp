// The versions helper's reading operations on the metadata of versions_fixture.sql: current
// versions, the version an assembly uses, assemblies above and below an assembly, and the
// failures callers tell apart by class.

#include <functional>

#include "platform/orvanta/uOrvantaExceptions.h"
#include "workflow/versions/tests/uVersionsTestSupport.h"

using namespace mv;

namespace {

// Gives the suite its own name while taking everything from VersionsTest: the throw-away database,
// the start as "tester" and the helpers that turn lists into text.
class VersionsHelper : public mv::testing::VersionsTest {};

// One question to the helper and the text it must give. Numbers, yes/no answers, code lists and
// raised errors are all reduced to text, so a single table can hold every kind of case; `what` is
// used only to name the case when it fails.
struct HelperCase {
  const char* what;
  std::function<std::string(IVersionsHelper&)> ask;
  const char* answer;
};

// A condition passed as `? 1 : 0`, or a bool, comes out as "1" or "0", so the absence of an object
// can be checked like a number.
std::string Text(int32_t number) { return std::to_string(number); }

// The answer of a case, or the class and message of what it raised.
std::string Answer(const HelperCase& c, IVersionsHelper& helper) {
  // Handlers are tried in the order written, so EBaseException has to stay last: placed first, it
  // would take any of the classes above that derives from it, and the prefix that tells them apart
  // would be lost. An exception of a class not caught here leaves the function and fails the whole
  // test.
  try {
    return c.ask(helper);
  } catch (const EDoubleCurrentVersion& e) {
    // The class name is part of the compared text, so the right message raised under another class
    // still fails the case.
    return std::string("EDoubleCurrentVersion: ") + e.what();
  } catch (const ECurrentVersionNotFound& e) {
    return std::string("ECurrentVersionNotFound: ") + e.what();
  } catch (const EDoubleVersionInAssembly& e) {
    return std::string("EDoubleVersionInAssembly: ") + e.what();
  } catch (const EBaseException& e) {
    // Errors that callers don't tell apart by class give their bare message, as the assembly that
    // holds itself does: "Сборка 9001 входит в саму себя".
    return e.what();
  }
}

}  // namespace

TEST_F(VersionsHelper, AnswersFromTheVersioningMetadata) {
  using H = IVersionsHelper;
  // The table stands inside the test body because Codes is a protected member of VersionsTest, out
  // of reach for a table at namespace scope. GetChildAssemblies climbs to parents: from 2003 it
  // gives 1001,1002,1003, and with the last argument true 5001 comes straight after 1001, before
  // 1002, so the visit goes deep first. FindSubordinateAssemblyByType goes down, with type 0
  // meaning any. On the cycle of 9001 and 9002 both walks end with an answer, whereas
  // GetVersionFromAssembly raises.
  const HelperCase cases[] = {
      {"the one current version", [](H& h) { return Text(h.GetCurrentVersion("Бюджет.Расходы")); }, "2"},
      {"aliases in any letter case", [](H& h) { return Text(h.GetCurrentVersion("бюджет.РАСХОДЫ")); }, "2"},
      {"two current versions", [](H& h) { return Text(h.GetCurrentVersion("Бюджет.Две")); },
       "EDoubleCurrentVersion: Для слоя Бюджет.Две не определена текущая версия данных: две или более версии "
       "помечены как текущие"},
      {"no current version", [](H& h) { return Text(h.GetCurrentVersion("Бюджет.Нет")); },
       "ECurrentVersionNotFound: Не определена текущая версия данных для слоя Бюджет.Нет"},
      {"an assembly and its sub-assembly agreeing", [](H& h) { return Text(h.GetVersionFromAssembly("Бюджет.Доходы", 4001)); }, "1"},
      {"... in any letter case", [](H& h) { return Text(h.GetVersionFromAssembly("БЮДЖЕТ.ДОХОДЫ", 2003)); }, "1"},
      {"an assembly and its sub-assembly conflicting",
       [](H& h) { return Text(h.GetVersionFromAssembly("Бюджет.Доходы", 4003)); },
       "EDoubleVersionInAssembly: Сборка \"Проверочная\" с номером 3 включает две разные версии слоя Бюджет.Доходы"},
      {"an assembly naming no version of the layer", [](H& h) { return Text(h.GetVersionFromAssembly("Бюджет.Расходы", 4001)); }, "2"},
      {"an unknown assembly", [](H& h) { return Text(h.GetVersionFromAssembly("Бюджет.Расходы", 7777)); }, "2"},
      {"an assembly holding itself", [](H& h) { return Text(h.GetVersionFromAssembly("Бюджет.Расходы", 9001)); },
       "Сборка 9001 входит в саму себя"},
      {"the versions of a layer", [](H& h) { return mv::testing::VersionsTest::Codes(*h.GetVersions("бюджет.расходы")); }, "1,2,3"},
      {"a version by its key", [](H& h) { return h.GetVersion("бюджет.расходы", 2)->Get_Name(); }, "Утвержденная"},
      {"a version nobody describes", [](H& h) { return Text(h.GetVersion("Бюджет.Расходы", 9) ? 1 : 0); }, "0"},
      {"versions whose source assembly holds a version, once per row",
       [](H& h) { return mv::testing::VersionsTest::Codes(*h.FindVersionsBySubordinateVersion("Бюджет.Расходы", "бюджет.доходы", 1)); },
       "1,1,2,2,3,3"},
      {"a version in an assembly's tree, the alias exact",
       [](H& h) {
         // Five answers joined left to right into "11000": version 2 is found under 4003 and
         // version 1 under 2003; then the lower-case alias, version 2 under 2003 and the unknown
         // assembly 7777 each give 0. The third digit is the one that shows this call comparing
         // aliases exactly, unlike GetVersionFromAssembly.
         return Text(h.IsVersionInAssembly(4003, "Бюджет.Доходы", 2)) + Text(h.IsVersionInAssembly(2003, "Бюджет.Доходы", 1)) +
                Text(h.IsVersionInAssembly(2003, "бюджет.доходы", 1)) + Text(h.IsVersionInAssembly(2003, "Бюджет.Доходы", 2)) +
                Text(h.IsVersionInAssembly(7777, "Бюджет.Доходы", 1));
       },
       "11000"},
      {"the parents of an assembly", [](H& h) { return mv::testing::VersionsTest::Codes(*h.GetChildAssemblies(2003, "", 0, false)); },
       "1001,1002,1003"},
      {"... and theirs, in visit order", [](H& h) { return mv::testing::VersionsTest::Codes(*h.GetChildAssemblies(2003, "", 0, true)); },
       "1001,5001,1002,1003"},
      {"... agreeing on the context, or not defining it",
       [](H& h) { return mv::testing::VersionsTest::Codes(*h.GetChildAssemblies(2003, "Год", 0, false)); }, "1001,1003"},
      {"... a name the assembly's context lacks filters nothing",
       [](H& h) { return mv::testing::VersionsTest::Codes(*h.GetChildAssemblies(2003, "Месяц", 0, false)); }, "1001,1002,1003"},
      {"... of one type, found through those of others",
       [](H& h) { return mv::testing::VersionsTest::Codes(*h.GetChildAssemblies(2003, "", 5, true)); }, "5001"},
      {"... through a cycle", [](H& h) { return mv::testing::VersionsTest::Codes(*h.GetChildAssemblies(9001, "", 0, true)); },
       "9002,9001"},
      {"... of an unknown assembly", [](H& h) { return mv::testing::VersionsTest::Codes(*h.GetChildAssemblies(7777, "", 0, true)); }, ""},
      {"the highest sub-assembly of a type",
       [](H& h) { return Text(h.FindSubordinateAssemblyByType(2003, 3, false)->Get_Code()); }, "3004"},
      {"... of any type", [](H& h) { return Text(h.FindSubordinateAssemblyByType(2003, 0, false)->Get_Code()); }, "3004"},
      {"... none directly below", [](H& h) { return Text(h.FindSubordinateAssemblyByType(1001, 3, false) ? 1 : 0); }, "0"},
      {"... found deeper", [](H& h) { return Text(h.FindSubordinateAssemblyByType(1001, 3, true)->Get_Code()); }, "3004"},
      {"... through a cycle", [](H& h) { return Text(h.FindSubordinateAssemblyByType(9001, 0, true)->Get_Code()); }, "9002"},
      {"an assembly by its code", [](H& h) { return h.FindAssembly(2003)->Get_Remark(); }, "Квартал 3"},
      {"every assembly", [](H& h) { return Text(h.GetAssemblies()->Size()); }, "15"},
  };
  ComPtr<IVersionsHelper> helper = CreateVersionsHelper();
  // All cases share one helper, so those after a raised error also check that it still answers.
  // EXPECT_EQ lets the loop go on after a mismatch, and one run reports every wrong case.
  for (const HelperCase& c : cases) EXPECT_EQ(Answer(c, *helper), c.answer) << c.what;
}
