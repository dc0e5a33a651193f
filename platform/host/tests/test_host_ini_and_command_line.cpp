// The initialisation file's reading rules and the host command line.

#include <gmock/gmock.h>

#include <fstream>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uCommandLine.h"
#include "platform/host/uHostIniFile.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// Starts with a UTF-8 byte order mark and ends its lines in CR LF, so a reader that kept the
// carriage return would give "да" a stray last character. One key stands twice in its section, and
// another stands in both sections with opposite values.
const char* const kIni =
    "\xEF\xBB\xBF; настройки рабочего места\r\n"
    "[Layers]\r\n"
    "ShowDocStateRef=1\r\n"
    "ShowNaturalKey = 0\r\n"
    "GatherAllErrors=  да \r\n"
    "SolverStack=True\r\n"
    "LayerCommitProgress=нет\r\n"
    "Число=-12\r\n"
    "ShowDocStateRef=0\r\n"
    "[Другое]\r\n"
    "ShowNaturalKey=1\r\n"
    "строка без знака равенства\r\n";

TEST(HostIniFile, ReadsKeysOfTheirSectionByTheRulesOfEachKind) {
  auto ini = THostIniFile::FromText(kIni);
  EXPECT_TRUE(ini->ReadBool("layers", "SHOWDOCSTATEREF", false)) << "names ignore case; the first of two keys counts";
  EXPECT_FALSE(ini->ReadBool("Layers", "ShowNaturalKey", true)) << "blanks around the = are dropped";
  EXPECT_TRUE(ini->ReadBool("Layers", "SolverStack", false));
  // Read with both defaults, because a single read could not tell a kept default from a word
  // understood as true or false.
  EXPECT_TRUE(ini->ReadBool("Layers", "LayerCommitProgress", true)) << "a word that is no number keeps the default";
  EXPECT_FALSE(ini->ReadBool("Layers", "LayerCommitProgress", false));
  EXPECT_EQ(ini->ReadString("Layers", "GatherAllErrors", "?"), "да");
  EXPECT_EQ(ini->ReadInteger("Layers", "Число", 0), -12);
  // The text "да" is no number, so the integer read falls back to its default of 3.
  EXPECT_EQ(ini->ReadInteger("Layers", "GatherAllErrors", 3), 3);
  EXPECT_EQ(ini->ReadString("Layers", "Нет", "по умолчанию"), "по умолчанию");
  EXPECT_FALSE(ini->HasKey("Layers", "Нет"));
  EXPECT_TRUE(ini->ReadBool("Другое", "ShowNaturalKey", false)) << "sections keep their own keys";
}

TEST(HostIniFile, AMissingFileReadsEveryKeyAsItsDefault) {
  const auto folder = MakeUniqueTempFolder("mv-ini-");
  // The file was never made; opening it does not throw and only leaves every key absent.
  auto missing = THostIniFile::Open(folder / "нет.ini");
  EXPECT_TRUE(missing->ReadBool("Layers", "LayerCommitProgress", true));
  EXPECT_EQ(missing->ReadString("Layers", "SenderSaveXML", ""), "");

  // The temporary stream closes at the end of this statement, so the whole text is on disk before
  // the next line opens the file.
  std::ofstream(folder / "есть.ini") << "[Layers]\nShowRVersion=1\n";
  EXPECT_TRUE(THostIniFile::Open(folder / "есть.ini")->ReadBool("Layers", "ShowRVersion", false));
  std::filesystem::remove_all(folder);
}

TEST(HostCommandLine, IsTheProcessOwnUnlessTheHostNamesAnother) {
  // Taken before another command line is set, to compare with once that one is dropped.
  const std::filesystem::path own = HostExecutablePath();
  EXPECT_TRUE(own.is_absolute());
  EXPECT_EQ(own.filename(), "test_hostproject");

  SetHostCommandLine({"/opt/Рабочее место/duvrel.exe", "/debug", "база.fdb"});
  // Only the argument holding a blank is put in quotes, while the executable path below comes back
  // without them.
  EXPECT_EQ(HostCommandLine(), "\"/opt/Рабочее место/duvrel.exe\" /debug база.fdb");
  EXPECT_EQ(HostExecutablePath(), "/opt/Рабочее место/duvrel.exe");

  // The command line is shared by the whole process; an empty list brings back the process's own,
  // so later tests do not see the invented one.
  SetHostCommandLine({});
  EXPECT_EQ(HostExecutablePath(), own);
  EXPECT_THAT(HostCommandLine(), ::testing::HasSubstr("test_hostproject"));
}

}  // namespace
