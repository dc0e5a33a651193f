// Where components live on disk, what keeps outside names inside the export root, the layout of
// a formatted component, and the walk over a folder's files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/belmaro/uParamValues.h"
#include "sync/uComponentControllers.h"
#include "sync/uComponentFiles.h"
#include "sync/uFilesIterator.h"
#include "sync/uSynchronizationManager.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// A folder of its own below the system's temporary folder, gone with the test.
class TempFolder {
 public:
  // The process number separates test runs going on at once, and the counter separates several
  // folders within one process. Removing the path first clears what an aborted run with the same
  // number may have left.
  TempFolder() : path_(fs::temp_directory_path() / ("mv-components-" + std::to_string(::getpid()) + "-" +
                                                     std::to_string(counter_++))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  // remove_all deletes symbolic links themselves rather than following them, so the tree with a
  // link back to its own top is removed without looping.
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }
  // The parent folders are made first because ofstream does not create them. The temporary stream
  // closes at the end of its statement, so the file is complete before a walk starts.
  void Write(const std::string& relative, const std::string& text = "x") const {
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative) << text;
  }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// An empty part after the first still adds its slash: {"A", ""} becomes "A/". This keeps empty
// folders visible in the expected values below, although no parts at all and a single empty part
// look alike.
std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "/") + part;
  return text;
}

TEST(ComponentPaths, FileNamesKeyFoldersAndBlockFolders) {
  EXPECT_EQ(SanitizeFileName("a\"b*c/d:e>f?g\\h|i<j k"), "a_b_c_d_e_f_g_h_i<j k") << "\"<\" stays";

  // The key splits at its dots and the last piece names the file. "A..B" therefore has the folders
  // "A" and "", while the final dot of "A." does not split, leaving "A." as the name in front of
  // ".xml".
  struct KeyCase {
    const char* key;
    const char* folders;
    const char* file;
  } const keys[] = {
      {"A.B.C", "A/B", "C.xml"}, {"ABC", "", "ABC.xml"}, {"A.", "", "A..xml"}, {"A..B", "A/", "B.xml"}, {"", "", ".xml"},
  };
  for (const KeyCase& c : keys) {
    const TKeyPath path = NaturalKeyToPath(c.key, "xml");
    EXPECT_EQ(Joined(path.folders), c.folders) << c.key;
    EXPECT_EQ(path.fileName, c.file) << c.key;
  }

  // The number decides the layout: with 0 the block name stays one folder, as in "X.Y", while with
  // 1 it goes below "_Клиенты" and its dots become folders, so "A.B" gives "A/B".
  const std::vector<TBlockFolderRule> blocks = {{"X", 0}, {"X.Y", 0}, {"Кл", 1}, {"A.B", 1}};
  struct BlockCase {
    const char* className;
    const char* folder;
  } const classes[] = {
      {"X.Компонент", "X/Компоненты"},
      {"X.Y.Z", "X.Y/Компоненты"},  // the longest dotted prefix that names a block
      {"x.y.z", "X.Y/Компоненты"},  // block names compare without regard to case
      {"Кл.Отчёт", "_Клиенты/Кл/Компоненты"},
      {"A.B.C", "_Клиенты/A/B/Компоненты"},
      {"Без", "Компоненты"},
      {"Нет.Такого", "Компоненты"},
      {"X.", "Компоненты"},  // the last character never counts as a dot
      {"", "Компоненты"},
  };
  for (const BlockCase& c : classes) EXPECT_EQ(Joined(ComponentBlockFolder(c.className, blocks)), c.folder) << c.className;
}

TEST(ComponentPaths, OutsideNamesStayInsideTheRoot) {
  const fs::path root = "/tmp/корень";
  // Sanitising turns every separator into "_" and dots split folders, so hostile keys end up as
  // harmless names below the root.
  for (const char* key : {"../../etc/x", "a/../../b", "/etc/passwd", "..", "C:\\Windows\\x"}) {
    // The order matters: "a/../../b" first becomes "a_.._.._b", and splitting that at the dots
    // leaves no part that is itself "..". The file name is then added as the last part, so it
    // passes through the same check as the folders.
    TKeyPath path = NaturalKeyToPath(SanitizeFileName(key), "xml");
    path.folders.push_back(path.fileName);
    const fs::path file = PathInsideRoot(root, path.folders, key);
    // The comparison works on the text of the paths and needs no such folder on disk. Normalising
    // resolves any ".." first, so an escape would show as a relative path that begins with "..",
    // and an empty result would mean the paths cannot be related.
    const fs::path relative = file.lexically_normal().lexically_relative(root);
    EXPECT_FALSE(relative.empty()) << key;
    EXPECT_NE(*relative.begin(), "..") << key << " → " << file;
  }
  // These parts go to PathInsideRoot directly, without the sanitising that would have defused some
  // of them. The NUL case passes its length because a string built from the bare literal would end
  // at "a".
  struct Refused {
    std::vector<std::string> parts;
    const char* why;
  } const refused[] = {
      {{".."}, "a parent folder"},
      {{"a", "..", ".."}, "a parent folder further in"},
      {{"/etc"}, "an absolute part"},
      {{"a/b"}, "a separator inside a part"},
      {{std::string("a\0b", 3)}, "a NUL"},
      {{std::string(256, 'x')}, "a name longer than 255 bytes"},
      {{"."}, "the root itself"},
  };
  // The key plays no part in the refusal; it has to appear in the message so that the offending
  // component can be found. An exception of another type is not caught here and fails the test.
  for (const Refused& c : refused) {
    try {
      PathInsideRoot(root, c.parts, "ключ-в-сообщении");
      ADD_FAILURE() << c.why << " was accepted";
    } catch (const EIllegalArgumentException& e) {
      EXPECT_THAT(e.what(), HasSubstr("ключ-в-сообщении")) << c.why;
    }
  }
  // The key holds "..", yet the path is accepted: the parts are judged, not the key text.
  EXPECT_EQ(PathInsideRoot(root, {"a", "", "b.xml"}, "a..b"), root / "a" / "b.xml") << "an empty key part adds no folder";
  // 255 bytes is the longest name accepted, the counterpart of the refused 256 above.
  EXPECT_EQ(PathInsideRoot(root, {std::string(255, 'x')}, "k"), root / std::string(255, 'x'));
}

TEST(ComponentFormat, OwnerAttributesAndLayoutOverTwoFormattings) {
  auto document = MakeCom<TExchangeDocument>();
  document->Document() = TXmlDocument::LoadFromText(
      "<Компонент Класс=\"Платформа.Слои\" ВерсияСинхронизатора=\"100\"><Объект Код=\"01\"><Примечание>только текст"
      "</Примечание><Пусто/></Объект></Компонент>",
      "тест");
  auto params = MakeCom<TParamValues>();
  // The parameter refers to the same document object, so what Execute changes is read back through
  // the local variable.
  params->Set_Value("ХМЛДокумент", Variant(ComPtr<IExchangeDocument>(document)));
  params->Set_AsString("НатуральныйКлюч", "Блок.Имя");
  auto format = MakeCom<TFormatComponentXML>();
  // Reads the attributes afresh at each call, in document order, so the same check serves both
  // formattings.
  auto names = [&] {
    std::vector<std::string> result;
    for (const auto& [name, value] : document->Document().DocumentElement().Attributes()) result.push_back(name);
    return result;
  };

  format->Execute(params.Get());
  std::string text = FormatXMLDocument(document->Document());
  // ElementsAre checks the order as well: Класс stood first in the source text and now follows the
  // added Владелец.
  EXPECT_THAT(names(), ElementsAre("ВерсияСинхронизатора", "Владелец", "Класс", "Имя"));
  EXPECT_EQ(document->Document().DocumentElement().Attribute("Имя"), "Блок.Имя") << "the key unchanged";
  EXPECT_EQ(document->Document().DocumentElement().Attribute("Класс"), "Платформа.Слои");
  // The declaration ends in a carriage return and line feed, while the checks further down look
  // for elements preceded by a plain line feed.
  EXPECT_THAT(text, ::testing::StartsWith("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<Компонент "));
  EXPECT_THAT(text, HasSubstr("\n    <Примечание>только текст</Примечание>\n"))
      << "one element per line; no breaks inside an element holding only text";
  EXPECT_THAT(text, HasSubstr("\n    <Пусто/>\n  </Объект>\n</Компонент>"));

  format->Execute(params.Get());
  const std::string again = FormatXMLDocument(document->Document());
  EXPECT_THAT(names(), ElementsAre("ВерсияСинхронизатора", "Владелец", "Имя", "Класс"))
      << "a second formatting moves Класс behind Имя";
  // Line feeds are counted instead of comparing the texts, which differ anyway because the
  // attributes have changed places.
  EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), std::count(text.begin(), text.end(), '\n'))
      << "the line breaks of the first formatting do not pile up";

  TXmlDocument empty;
  EXPECT_EQ(FormatXMLDocument(empty), "") << "a document without a root is left as it is";
  EXPECT_FALSE(empty.DocumentElement());
}

// Collects the paths relative to the walked folder, so expectations do not depend on the temporary
// folder's name. Every walk also checks that the iterator can be asked again after its end.
std::vector<std::string> Walk(const fs::path& folder, bool recursive) {
  std::vector<std::string> names;
  auto files = MakeCom<TFilesIterator>(folder, recursive);
  while (files->HasNext()) names.push_back(fs::path(files->Next()).lexically_relative(folder).string());
  EXPECT_EQ(files->Next(), "") << "Next after the end answers the empty text again";
  EXPECT_EQ(files->Next(), "");
  return names;
}

TEST(FilesIterator, OrderSubfoldersHiddenFilesAndLinks) {
  TempFolder tree;
  tree.Write("b.xml");
  tree.Write("a/x.xml");
  tree.Write("a/deeper/y.xml");
  tree.Write("c.xml");
  tree.Write(".hidden.xml");
  tree.Write(".git/z.xml");
  fs::create_directories(tree.Path() / "empty" / "emptier");
  // Following this link would descend into the same tree again and again, and following the next
  // one would list b.xml a second time under another name.
  fs::create_directory_symlink(tree.Path(), tree.Path() / "loop");  // a link back to the top
  fs::create_symlink(tree.Path() / "b.xml", tree.Path() / "linked.xml");
  // Files and folders are ordered together by name at each level: "a" comes before "b.xml", and
  // inside it "deeper" comes before "x.xml".
  EXPECT_THAT(Walk(tree.Path(), true), ElementsAre("a/deeper/y.xml", "a/x.xml", "b.xml", "c.xml"))
      << "a subfolder's files at its place; hidden entries, empty folders and links left out";
  EXPECT_THAT(Walk(tree.Path(), false), ElementsAre("b.xml", "c.xml"));

  TempFolder onlyEmpty;
  // Folders exist here but no file does, so HasNext has to answer false instead of promising an
  // entry because a subfolder is present.
  fs::create_directories(onlyEmpty.Path() / "a" / "b");
  for (bool recursive : {false, true}) EXPECT_THAT(Walk(onlyEmpty.Path(), recursive), ElementsAre()) << recursive;
  EXPECT_THAT(Walk(onlyEmpty.Path() / "missing", true), ElementsAre());
}

// Next answers one file and leaves the iterator standing on the following one, and Delete acts on
// where it stands. A caller wanting to remove a given file must therefore call Delete before the
// Next that returns it.
TEST(FilesIterator, DeleteRemovesTheFileNextReturnsInsideTheWalkedFolder) {
  TempFolder tree;
  tree.Write("a.xml");
  tree.Write("b.xml");
  tree.Write("sub/c.xml");
  auto files = MakeCom<TFilesIterator>(tree.Path(), true);
  EXPECT_EQ(files->Next(), (tree.Path() / "a.xml").string());
  files->Delete();  // stands on b.xml now
  EXPECT_FALSE(fs::exists(tree.Path() / "b.xml"));
  EXPECT_TRUE(fs::exists(tree.Path() / "a.xml")) << "not the file just returned";
  // The path is still handed out although its file is gone; this call also moves the iterator on
  // to sub/c.xml.
  EXPECT_EQ(files->Next(), (tree.Path() / "b.xml").string());
  files->Delete();  // delegated to the subfolder's walk
  EXPECT_FALSE(fs::exists(tree.Path() / "sub" / "c.xml"));
  // Steps past the deleted c.xml, the last entry, so that the final Delete meets an exhausted
  // walk.
  files->Next();
  EXPECT_FALSE(files->HasNext());
  files->Delete();  // at the end: nothing, and no error
}

}  // namespace
