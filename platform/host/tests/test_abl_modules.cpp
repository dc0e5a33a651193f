// Where module texts come from, and that scripts reach no files of their own accord.

#include <gmock/gmock.h>

#include <fstream>
#include <random>

#include "platform/host/tests/uAblTestSupport.h"

using namespace mv;
using namespace mv::abltest;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Checks how a module path becomes a module text. A folder resolver looks files up under a root, a
// native resolver maps paths to library names, and a chain asks its resolvers in turn. The fixture
// builds a new directory tree for each test, with one module inside the root and one plain file
// just outside it, so a path that climbs out has a real file to reach. An unknown path gives an
// empty result, while a path that leaves the root throws. The resolvers are called directly and
// also through include lines of running scripts.
class AblModuleFolder : public ::testing::Test {
 protected:
  AblModuleFolder() {
    std::random_device random;
    // The random suffix keeps test processes running at the same time out of each other's trees.
    base = fs::temp_directory_path() / ("abl-modules-" + std::to_string(random()));
    root = base / "модули";
    fs::create_directories(root / "Библиотеки");
    Write(root / "Библиотеки" / "LibRu.lib", "Привет(): строка;\nначало\n  Результат := \"привет\";\nконец;");
    Write(base / "секрет.txt", "не для сценариев");
  }
  // remove_all deletes a symbolic link itself and does not follow it to its target.
  ~AblModuleFolder() override { fs::remove_all(base); }

  // Binary mode keeps line ends as given. The temporary stream closes at the end of the statement,
  // so the text is on disk before a resolver reads it.
  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  fs::path base;
  fs::path root;
};

}  // namespace

TEST_F(AblModuleFolder, FindsModulesWithoutRegardToCaseOrSeparator) {
  const TAblModuleResolver resolve = AblFolderResolver(root);
  for (const char* path : {"\\Библиотеки\\LibRu.lib", "\\библиотеки\\LIBRU.LIB", "Библиотеки/LibRu.lib"}) {
    const auto source = resolve(path);
    ASSERT_TRUE(source) << path;
    EXPECT_THAT(source->text, HasSubstr("Привет()")) << path;
    // The name is the path as asked for, not the spelling on disk.
    EXPECT_EQ(source->name, path);
  }
  EXPECT_FALSE(resolve("\\Библиотеки\\Нет.lib"));
  EXPECT_FALSE(resolve("\\Библиотеки")) << "a folder is not a module";
}

TEST_F(AblModuleFolder, RefusesPathsThatLeaveTheFolder) {
  const TAblModuleResolver resolve = AblFolderResolver(root);
  // The link's own path stays inside the root and only its target lies outside, so looking for
  // ".." in the path would not be enough to refuse it.
  fs::create_symlink(base / "секрет.txt", root / "Библиотеки" / "ссылка.lib");
  for (const char* path :
       {"\\..\\секрет.txt", "Библиотеки\\..\\..\\секрет.txt", "C:\\секрет.txt", "\\Библиотеки\\ссылка.lib"})
    EXPECT_THROW(resolve(path), EAblError) << path;
}

TEST_F(AblModuleFolder, ScriptsIncludeThroughTheFolderAndCannotClimbOutOfIt) {
  auto executor = MakeCom<TAblScriptExecutor>(AblFolderResolver(root));
  executor->SetScriptText(
      "включить \"\\БИБЛИОТЕКИ\\libru.lib\";\nП(): строка;\nначало\n  Результат := Привет;\nконец.");
  executor->Run(armNormal);
  EXPECT_EQ(executor->GetResult().AsString(), "привет");

  executor->SetScriptText("включить \"\\..\\секрет.txt\";\nП();\nначало\nконец.");
  const EAblSyntaxError e = Caught<EAblSyntaxError>([&] { executor->Run(armNormal); });
  EXPECT_EQ(e.Line(), 1);
  EXPECT_THAT(e.Detail(), HasSubstr("Недопустимый путь модуля"));
}

TEST(AblModules, NativeModulesAndChainsAnswerInOrder) {
  const TAblModuleResolver natives = AblNativeModuleResolver({{"\\Библиотеки\\LayersDataFlow.lib", "LayersDataFlow"}});
  TTestModules texts;
  texts.Add("\\Библиотеки\\LayersDataFlow.lib", "// текст, который заслонён").Add("\\Библиотеки\\Base.lib", "// текст");
  const TAblModuleResolver chain = AblChainResolvers({natives, texts.Resolver()});

  const auto native = chain("/библиотеки/layersdataflow.LIB");
  ASSERT_TRUE(native);
  EXPECT_EQ(native->nativeLibrary, "LayersDataFlow") << "the first resolver that knows the path answers";
  const auto text = chain("\\Библиотеки\\Base.lib");
  ASSERT_TRUE(text);
  EXPECT_TRUE(text->nativeLibrary.empty());
  EXPECT_FALSE(chain("\\Нет.lib"));
  // The key drops the leading separator as well as differences of case and slash.
  EXPECT_EQ(AblModuleKey("\\Библиотеки\\LibRu.lib"), AblModuleKey("библиотеки/LIBRU.LIB"));
}

TEST(AblModules, ScriptsHaveNoRoutinesOfTheirOwnForFilesOrCommands) {
  auto executor = MakeCom<TAblScriptExecutor>(TTestModules().Resolver());
  // The names fail as unknown identifiers, a syntax error, so none of these calls is carried out.
  for (const char* call : {"ПрочитатьФайл(\"/etc/passwd\")", "ВыполнитьКоманду(\"rm -rf /\")", "Shell(\"ls\")"}) {
    executor->SetScriptText(std::string("П();\nначало\n  ") + call + ";\nконец.");
    EXPECT_THAT(Caught<EAblSyntaxError>([&] { executor->Run(armNormal); }).Detail(),
                HasSubstr("неизвестный идентификатор"))
        << call;
  }
}
