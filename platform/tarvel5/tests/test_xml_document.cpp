// The DOM over libxml2: building and reading documents, attribute order, moving nodes between
// documents, the windows-1251 text, and the refusal of hostile input.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uXmlDocument.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

std::vector<std::string> AttributeNames(TXmlNode element) {
  std::vector<std::string> names;
  for (const auto& [name, value] : element.Attributes()) names.push_back(name);
  return names;
}

// Scratch folder for tests that need real files. The process id in its name keeps parallel test
// processes apart, but two instances alive in one process would share the folder, and the first
// one destroyed would remove it for both.
class TempFolder {
 public:
  TempFolder() : path_(std::filesystem::temp_directory_path() / ("mv_xml_" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

TEST(XmlDocument, TheStrictCp1251FormRefusesWhatTheCodePageLacksInsteadOfReplacingIt) {
  EXPECT_EQ(Utf8ToCp1251Strict("Ёлка ёж №1 5€"), Utf8ToCp1251("Ёлка ёж №1 5€")) << "the code page has €";
  EXPECT_EQ(Utf8ToCp1251Strict(""), std::string());
  struct Case {
    const char* text;
    char32_t refused;
  };
  // Broken UTF-8 is reported as U+FFFD, and where several characters would be refused, as in "日本",
  // the first one is named.
  for (const Case& c : {Case{"Müller", U'ü'}, Case{"a\xff\xfe", 0xFFFD}, Case{"ok 日本", U'日'}}) {
    char32_t refused = 0;
    EXPECT_EQ(Utf8ToCp1251Strict(c.text, &refused), std::nullopt) << c.text;
    EXPECT_EQ(refused, c.refused) << c.text;
  }
  // "Müller" is 7 bytes in UTF-8 but 6 characters, so a size of 6 means ü became exactly one byte.
  EXPECT_EQ(Utf8ToCp1251("Müller").size(), 6u) << "the lenient form still substitutes";
  // ASCII and the basic Cyrillic letters take a short way; it must give the code page's bytes.
  std::string common;
  for (char c = 1; c < 0x7F; ++c) common += c;
  common += "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя";
  EXPECT_EQ(Utf8ToCp1251Strict(common), Utf8ToCp1251(common));
  // 0xD0 opens a two-byte Cyrillic letter whose second byte is absent here, so the short way must
  // notice the end of the text instead of taking the letter for granted.
  EXPECT_EQ(Utf8ToCp1251Strict("Ёж\xd0"), std::nullopt) << "a cut letter is still refused";
  EXPECT_EQ(Utf8ToCp1251Strict("ЁжЄ"), Utf8ToCp1251("ЁжЄ")) << "a Cyrillic letter beyond the basic ones";
  EXPECT_EQ(CharacterName(U'ü'), "«ü» (U+00FC)");
  EXPECT_EQ(CharacterName(7), "U+0007");
}

TEST(XmlDocument, BuildsSavesInWindows1251AndReadsBackEveryText) {
  TXmlDocument doc;
  TXmlNode root = doc.CreateElement("Выгрузка");
  doc.SetDocumentElement(root);
  TXmlNode object = doc.CreateElement("Объект");
  doc.AppendChild(root, object);
  // An XML reader turns a raw tab, line feed or carriage return inside an attribute value into a
  // space, so this text survives the round trip only if saving writes them as character
  // references.
  const std::string hard = "«ёлка» & <ель> \"x\" 'y'\tтаб\nстрока\rконец";
  object.SetAttribute("Имя", hard);
  TXmlNode blob = doc.CreateElement("Данные");
  doc.AppendChild(object, blob);
  // Two adjacent text nodes leave no boundary in the saved text, so they read back as the single
  // text "абвг".
  doc.AppendChild(blob, doc.CreateTextNode("аб"));
  doc.AppendChild(blob, doc.CreateTextNode("вг"));

  const std::string text = doc.SaveToText();
  EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"));
  EXPECT_NE(text.find(Utf8ToCp1251("Объект")), std::string::npos) << "written in the code page, not as references";

  TXmlDocument back = TXmlDocument::LoadFromText(text, "тест");
  TXmlNode readRoot = back.DocumentElement();
  EXPECT_EQ(readRoot.Name(), "Выгрузка");
  TXmlNode readObject = readRoot.FirstChild();
  EXPECT_TRUE(readObject.NameIs("ОБЪЕКТ"));
  EXPECT_EQ(readObject.Attribute("Имя"), hard);
  EXPECT_EQ(readObject.Attribute("имя"), std::nullopt) << "attribute names compare exactly";
  EXPECT_EQ(readObject.FirstChild().Text(), "абвг");
  EXPECT_EQ(readObject.FirstChild().Parent(), readObject);
  EXPECT_FALSE(readRoot.Parent()) << "the document element has no parent element";
}

TEST(XmlDocument, AttributesKeepTheOrderTheyWereFirstSetIn) {
  TXmlDocument doc;
  TXmlNode element = doc.CreateElement("Объект");
  for (const char* name : {"ID", "Код", "Internal_NullFields"}) element.SetAttribute(name, "1");
  // Setting an existing attribute replaces its value in place. Only removing it, as done with ID
  // below, gives up its position, so a later set puts it last.
  element.SetAttribute("Код", "2");
  EXPECT_EQ(AttributeNames(element), (std::vector<std::string>{"ID", "Код", "Internal_NullFields"}));
  EXPECT_EQ(element.Attribute("Код"), "2");
  element.RemoveAttribute("ID");
  element.SetAttribute("ID", "3");
  EXPECT_EQ(AttributeNames(element), (std::vector<std::string>{"Код", "Internal_NullFields", "ID"}));
}

TEST(XmlDocument, NodesMoveWithinAndBetweenDocumentsAndRemovedOnesStayUsable) {
  TXmlDocument first;
  first.SetDocumentElement(first.CreateElement("a"));
  TXmlNode root = first.DocumentElement();
  TXmlNode x = first.CreateElement("x"), z = first.CreateElement("z");
  first.AppendChild(root, x);
  first.AppendChild(root, z);
  TXmlNode y = first.CreateElement("y");
  // The arguments are the parent, the new node and the child it goes in front of, which turns "xz"
  // into "xyz".
  first.InsertBefore(root, y, z);
  auto names = [](TXmlNode parent) {
    std::string joined;
    for (TXmlNode child : parent.Children()) joined += child.Name();
    return joined;
  };
  EXPECT_EQ(names(root), "xyz");
  first.RemoveChild(root, x);
  EXPECT_EQ(names(root), "yz");
  EXPECT_FALSE(x.Parent());
  first.AppendChild(root, x);
  EXPECT_EQ(names(root), "yzx");
  // y is already a child of root, so this move would close a loop in the tree.
  EXPECT_THROW(first.AppendChild(y, root), EBaseException) << "an element never goes into itself";

  TXmlDocument second = TXmlDocument::LoadFromText("<b><c k=\"v\"/></b>", "второй");
  TXmlNode c = second.DocumentElement().FirstChild();
  // Appending a node of another document moves it instead of copying: the root of second ends up
  // without children, and the same handle c now answers y as its parent.
  first.AppendChild(y, c);
  EXPECT_EQ(names(second.DocumentElement()), "");
  EXPECT_EQ(c.Parent(), y);
  second = TXmlDocument();  // the node lives on in the first document
  EXPECT_EQ(c.Attribute("k"), "v");
  EXPECT_NE(first.SaveToText("UTF-8").find("<a><y><c k=\"v\"/></y><z/><x/></a>"), std::string::npos);

  TXmlNode other = first.CreateElement("новый");
  first.SetDocumentElement(other);
  EXPECT_EQ(first.DocumentElement().Name(), "новый");
  EXPECT_EQ(root.Name(), "a") << "the replaced root stays the document's";
}

TEST(XmlDocument, SelectsASingleNodeByXPath) {
  TXmlDocument doc = TXmlDocument::LoadFromText(
      "<registry><node name=\"a\"><value>1</value></node><node><value>2</value></node></registry>", "реестр");
  // Two value elements match; the first in document order, "1", is the answer.
  EXPECT_EQ(doc.SelectSingleNode("//registry/node/value").Text(), "1");
  // No match gives an empty node while a malformed expression raises, so a caller can tell the two
  // apart.
  EXPECT_FALSE(doc.SelectSingleNode("//registry/node/none"));
  EXPECT_THROW(doc.SelectSingleNode("//["), EBaseException);
}

TEST(XmlDocument, ReadingHonoursTheDeclaredEncoding) {
  const std::string cp1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a n=\"" + Utf8ToCp1251("ёж") + "\"/>";
  EXPECT_EQ(TXmlDocument::LoadFromText(cp1251, "1251").DocumentElement().Attribute("n"), "ёж");
  EXPECT_EQ(TXmlDocument::LoadFromText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a n=\"ёж\"/>", "utf")
                .DocumentElement()
                .Attribute("n"),
            "ёж");
  // The byte 0xA3 is ё in KOI8-R but Ј in windows-1251, and alone it is not valid UTF-8, so only
  // decoding by the declaration gives the expected letter.
  const std::string koi8 = "<?xml version=\"1.0\" encoding=\"KOI8-R\"?><a n=\"\xA3\"/>";  // ё in KOI8-R
  EXPECT_EQ(TXmlDocument::LoadFromText(koi8, "koi8").DocumentElement().Attribute("n"), "ё");
}

TEST(XmlDocument, WhatXmlOrTheCodePageCannotCarryIsRefusedNeverReplaced) {
  TXmlDocument doc;
  doc.SetDocumentElement(doc.CreateElement("a"));
  TXmlNode root = doc.DocumentElement();
  EXPECT_THROW(doc.CreateElement("два слова"), EBaseException);
  EXPECT_THROW(root.SetAttribute("", "x"), EBaseException);
  // The literal is split because "\x07b" would be read as one escape, 0x7B, which is an ordinary
  // brace and not a control character.
  EXPECT_THROW(root.SetAttribute("v", std::string("a\x07") + "b"), EBaseException);
  EXPECT_THROW(root.SetAttribute("v", "a\xff"), EBaseException);
  // ü is legal in XML, so setting it succeeds. The refusal comes only on saving to windows-1251,
  // and the same document can still be saved as UTF-8 afterwards.
  root.SetAttribute("v", "Müller");
  try {
    doc.SaveToText();
    ADD_FAILURE() << "ü was written";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.Message(), HasSubstr("«ü» (U+00FC)"));
  }
  EXPECT_NE(doc.SaveToText("UTF-8").find("Müller"), std::string::npos);
}

TEST(XmlDocument, HostileInputIsRefusedWithAReasonAndReadsNothingElse) {
  TempFolder folder;
  const std::string secret = folder.File("secret.txt");
  // The temporary stream closes at the end of the statement, so the file is complete before a case
  // refers to it. Were an entity resolved, this word could turn up in a message, which the loop
  // below checks for.
  std::ofstream(secret) << "SECRET";
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY l0 \"ha\">";
  // Each entity is ten references to the one before: l1 expands to 20 bytes, l2 to 200 and l9 to 2
  // × 10^9, all from a text of under a kilobyte.
  for (int i = 1; i < 10; ++i)
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [&] {
      std::string refs;
      for (int j = 0; j < 10; ++j) refs += "&l" + std::to_string(i - 1) + ";";
      return refs;
    }() + "\">";
  laughs += "]><l a=\"&l9;\">&l9;</l>";
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<n>";
    for (int i = 0; i < depth; ++i) text += "</n>";
    return text;
  };
  // The root and its 1001 children make 1002 elements, over the limit of 1000 set for these cases.
  std::string wide = "<r>";
  for (int i = 0; i < 1001; ++i) wide += "<n/>";
  wide += "</r>";
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  // An empty reason matches any text, so the last three cases check the exception type and the
  // message prefix but leave the wording of the reason open.
  const Case cases[] = {
      {"an external entity", "<!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + secret + "\">]><r>&s;</r>",
       "объявление типа документа"},
      {"an external subset", "<!DOCTYPE r SYSTEM \"file://" + secret + "\"><r/>", "объявление типа документа"},
      {"a billion laughs", laughs, "объявление типа документа"},
      {"100 deep", nested(100), "вложенность больше 64"},
      {"too many nodes", wide, "больше 1000 узлов"},
      {"not well-formed", "<r><a></r>", ""},
      {"no element", "<?xml version=\"1.0\"?>", ""},
      {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"x-none\"?><r/>", ""},
  };
  // Only the node limit is lowered; the depth limit of 64 in the expected reason is the default.
  TXmlLimits limits;
  limits.maxNodes = 1000;
  for (const Case& c : cases) {
    try {
      TXmlDocument::LoadFromText(c.text, "враждебный", limits);
      ADD_FAILURE() << c.what << " was read";
    } catch (const EXmlRefused& e) {
      EXPECT_THAT(e.Message(), HasSubstr("Документ XML враждебный отклонён: ")) << c.what;
      EXPECT_THAT(e.Reason(), HasSubstr(c.reason)) << c.what;
      EXPECT_THAT(e.Message(), ::testing::Not(HasSubstr("SECRET"))) << c.what;
    }
  }
  EXPECT_NO_THROW(TXmlDocument::LoadFromText(nested(64), "64", limits)) << "the limit itself is allowed";

  const std::string big = folder.File("big.xml");
  std::ofstream(big) << "<r>";
  // Resizing gives a file of 73,400,320 bytes without writing them out. The exact reason compared
  // below shows that the size decides, although the content is not well-formed either.
  std::filesystem::resize_file(big, 70u << 20);
  try {
    TXmlDocument::LoadFromFile(big);
    ADD_FAILURE() << "a 70 MB file was read";
  } catch (const EXmlRefused& e) {
    EXPECT_EQ(e.Reason(), "размер больше 64 МБ");
  }
  // A missing file raises the same exception type as refused content, so one handler covers both.
  EXPECT_THROW(TXmlDocument::LoadFromFile(folder.File("нет.xml")), EXmlRefused);
}

}  // namespace
