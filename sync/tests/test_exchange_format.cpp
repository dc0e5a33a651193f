// The exchange format: records written into a windows-1251 file and read back into a scratch
// record with every value as it was, the version rules, the null list, BLOB elements, names the
// code page cannot carry, and natural keys of Объект elements.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <unistd.h>

#include "engine/fields/uEnumStore.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"
#include "sync/uExchangeFormat.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Enumeration 1 with two named values. The row ids 11 and 12 differ from the values 1 and 2, so
// code that mixes up the two yields a wrong name. Value 7 is left out on purpose for the case of a
// value without a name.
constexpr const char* kEnums =
    "insert into Enums (ID, Name) values (1, 'Виды доходов');"
    "insert into EnumValues (ID, EnumRef, Val, Name) values (11, 1, 1, 'Налоговые');"
    "insert into EnumValues (ID, EnumRef, Val, Name) values (12, 1, 2, 'Неналоговые');";

// A set with a field of every kind the format tells apart, and what the description says of
// each: "Вид" is an enumeration field.
void AddFields(TStaticSet& set) {
  // The order of these calls is the order in which the writer meets the fields, and the null-list
  // test expects its names in exactly this order.
  set.AddField("ID", FieldType::Integer);
  set.AddField("ParentID", FieldType::Integer);
  set.AddField("Текст", FieldType::String, 100);
  set.AddField("Счётчик", FieldType::LargeInt);
  set.AddField("Сумма", FieldType::Currency);
  set.AddField("Доля", FieldType::Float);
  set.AddField("Флаг", FieldType::Boolean);
  set.AddField("Дата", FieldType::Date);
  set.AddField("Момент", FieldType::DateTime);
  set.AddField("Вид", FieldType::Integer);
  set.AddField("Файл", FieldType::Blob);
  set.Open();
}

// Pairs each field of the set with what the format needs to know about it. The descriptions hold
// pointers to the fields, so the set has to outlive them.
std::vector<TExchangeField> Described(TStaticSet& set) {
  std::vector<TExchangeField> fields;
  for (int i = 0; i < set.FieldCount(); ++i) {
    TExchangeField field{&set.Fields(i)};
    // To the set "Вид" is an ordinary integer field. Only this description ties it to enumeration
    // 1 of kEnums, which lets the writer put a name in place of the number.
    if (set.Fields(i).FieldName() == "Вид") field = {&set.Fields(i), 1, 8};
    fields.push_back(field);
  }
  return fields;
}

// The seed is fixed, so equal sizes give equal bytes in each run and a failure can be repeated.
std::string RandomBytes(size_t size) {
  std::mt19937 random(11);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Holds two sets of the same structure. Tests fill a record of source_, Write turns it into an
// element, and Read puts an element into the current record of target_, where the values are
// compared. Both directions share the enumeration store, which turns values into names and back.
class ExchangeFormat : public ::testing::Test {
 protected:
  void SetUp() override {
    enums_.SetQueryManager(MakeCom<TQueryManager>(db_.Settings()));
    AddFields(source_);
    AddFields(target_);
  }
  // Tests that write no file pass here too, because remove merely reports false when there is
  // nothing to delete.
  void TearDown() override { std::filesystem::remove(file_); }

  // Gives the document its root, so it has to come before Write, which appends below that root.
  // With no version the attribute is left out altogether, which ExchangeDocumentVersion reports as
  // 0.
  TXmlNode NewDocument(TXmlDocument& doc, std::optional<int> version) {
    doc.SetDocumentElement(doc.CreateElement("Выгрузка"));
    doc.DocumentElement().SetAttribute(kExchangeClass, "Тест.Записи");
    if (version) doc.DocumentElement().SetAttribute(kExchangeVersionAttribute, std::to_string(*version));
    return doc.DocumentElement();
  }

  // Writes the current record of the source as one Объект.
  TXmlNode Write(TXmlDocument& doc) {
    TXmlNode object = doc.CreateElement(kExchangeObject);
    doc.AppendChild(doc.DocumentElement(), object);
    TExchangeObjectWriter writer(doc, object, &enums_);
    for (const TExchangeField& field : Described(source_)) writer.WriteValue(field);
    // Comes after the last value, as the list of null fields can be complete only then.
    writer.Finish();
    return object;
  }

  // Reads the element into the current record of the target.
  void Read(const TXmlDocument& doc, TXmlNode object) {
    // The version is taken from the document's root and decides what a missing attribute means.
    // The caller has to put target_ into an edited record first and to post or cancel it
    // afterwards.
    TExchangeObjectReader reader(object, ExchangeDocumentVersion(doc), &enums_);
    for (const TExchangeField& field : Described(target_)) reader.ReadValue(field);
  }

  // Declared before enums_ and so destroyed after it, as the store holds a query manager made from
  // this database's settings.
  TestDatabase db_{kEnums};
  TEnumStore enums_;
  TStaticSet source_, target_;
  std::string file_ = (std::filesystem::temp_directory_path() / ("mv_exchange_" + std::to_string(::getpid()) + ".xml")).string();
};

// Writes one element per case, saves them all to a single file, loads it and reads the elements
// back in the same order. Going through the file, and not just the document in memory, brings the
// code page and the escaping of line breaks into the check.
TEST_F(ExchangeFormat, EveryKindOfValueComesBackAsItWasThroughAWindows1251File) {
  struct Case {
    const char* what;
    const char* field;
    Variant value;
    Variant back;  // Empty: the value itself
    const char* written;  // the attribute's text; nullptr: no attribute
  };
  // The large integer is 2^53 + 1, which a double cannot hold, so a detour through floating point
  // would change it. Currency counts ten-thousandths, so 123456789 is written as 12345.6789. Day
  // 46000 is 09.12.2025, and the added 0.5 is noon. The bell's literal is split in two because "b"
  // would otherwise be read as a further hex digit.
  const Case cases[] = {
      {"null", "Текст", Variant::Null(), Variant(), nullptr},
      {"empty text travels as null", "Текст", Variant(""), Variant::Null(), nullptr},
      {"markup and quotes", "Текст", Variant("a \"b\" <c> & 'd'"), Variant(), "a \"b\" <c> & 'd'"},
      {"tab, line feed, carriage return kept", "Текст", Variant("a\tb\nc\rd"), Variant(), "a\tb\nc\rd"},
      {"a bell becomes a space", "Текст", Variant("a\x07" "b"), Variant("a b"), "a b"},
      {"ё and €", "Текст", Variant("Ёлка, ёж, 5 €"), Variant(), "Ёлка, ёж, 5 €"},
      {"a large integer", "Счётчик", Variant(int64_t{9007199254740993}), Variant(), "9007199254740993"},
      {"currency", "Сумма", Variant::FromCurrency(int64_t{123456789}), Variant(), "12345.6789"},
      {"a fraction", "Доля", Variant(0.1), Variant(), "0.1"},
      {"a flag", "Флаг", Variant(true), Variant(), "True"},
      {"a date", "Дата", Variant::FromDate(46000), Variant(), "09.12.2025"},
      {"a date and time", "Момент", Variant::FromDate(46000.5), Variant(), "09.12.2025 12:00:00"},
      {"an enumeration value by its name", "Вид", Variant(2), Variant(), "Неналоговые"},
      {"an enumeration value without a name", "Вид", Variant(7), Variant(), "7"},
      {"10 KB of bytes", "Файл", Variant(RandomBytes(10240)), Variant(), nullptr},
  };
  TXmlDocument doc;
  NewDocument(doc, kExchangeVersion);
  for (const Case& c : cases) {
    source_.Append();
    // A known ID in each record shows that the value under test does not disturb its neighbours.
    source_.FieldByName("ID").SetValue(Variant(1));
    source_.FieldByName(c.field).SetValue(c.value);
    source_.Post();
    const TXmlNode object = Write(doc);
    // Null, empty text and BLOBs have no attribute; a BLOB travels as a child element.
    if (c.written)
      EXPECT_EQ(object.Attribute(c.field), c.written) << c.what;
    else
      EXPECT_FALSE(object.HasAttribute(c.field)) << c.what;
  }
  doc.SaveToFile(file_);
  const TXmlDocument back = TXmlDocument::LoadFromFile(file_);
  TXmlNode object = back.DocumentElement().FirstChild();
  for (const Case& c : cases) {
    // The elements are matched to the cases by position, so a missing one has to stop the loop
    // before it is read.
    ASSERT_TRUE(object) << c.what;
    target_.Append();
    Read(back, object);
    target_.Post();
    // An empty Variant means "the same as written". It is not the null Variant, which is itself an
    // expected value.
    const Variant expected = c.back.IsEmpty() ? c.value : c.back;
    const TField& field = target_.FieldByName(c.field);
    // Null is compared separately, since as text a null field and an empty string could look
    // alike.
    EXPECT_EQ(field.IsNull(), expected.IsNull()) << c.what;
    if (!expected.IsNull()) EXPECT_EQ(field.AsString(), expected.AsString()) << c.what;
    EXPECT_EQ(target_.FieldByName("ID").AsInteger(), 1) << c.what;
    object = object.NextSibling();
  }
}

// Shows what a missing attribute means. From version 100 the field keeps its value unless the null
// list names it; without a version it is cleared.
TEST_F(ExchangeFormat, TheNullListComesLastAndNamesOnlyItsOwnFields) {
  source_.Append();
  source_.FieldByName("Текст").SetValue(Variant("x"));
  source_.Post();
  TXmlDocument doc;
  NewDocument(doc, kExchangeVersion);
  const TXmlNode object = Write(doc);
  const auto attributes = object.Attributes();
  ASSERT_FALSE(attributes.empty());
  // The only filled field, "Текст", is absent from the list, and all the others appear in field
  // order. The list has to be the last attribute.
  EXPECT_EQ(attributes.back(),
            std::make_pair(std::string(kExchangeNullFields),
                           std::string("ID,ParentID,Счётчик,Сумма,Доля,Флаг,Дата,Момент,Вид,Файл")));
  EXPECT_EQ(attributes.front().first, "Текст");

  // Version 100: a missing attribute keeps the value unless its own name is listed.
  TXmlDocument partial = TXmlDocument::LoadFromText(
      "<r ВерсияСинхронизатора=\"100\"><Объект Текст=\"новый\" Internal_NullFields=\"ParentID\"/></r>", "тест");
  target_.Append();
  target_.FieldByName("ID").SetValue(Variant(5));
  target_.FieldByName("ParentID").SetValue(Variant(4));
  target_.FieldByName("Дата").SetValue(Variant::FromDate(46000));
  Read(partial, partial.DocumentElement().FirstChild());
  // "ParentID" ends in "ID", so a plain search for the name within the list would clear both
  // fields. Names have to be compared whole.
  EXPECT_EQ(target_.FieldByName("ID").AsInteger(), 5) << "ParentID listed leaves ID alone";
  EXPECT_TRUE(target_.FieldByName("ParentID").IsNull());
  // Neither present as an attribute nor listed as null, so the earlier date remains.
  EXPECT_FALSE(target_.FieldByName("Дата").IsNull());
  EXPECT_EQ(target_.FieldByName("Текст").AsString(), "новый");

  // Without a version a missing attribute clears the field.
  TXmlDocument old = TXmlDocument::LoadFromText("<r><Объект Текст=\"старый\"/></r>", "тест");
  EXPECT_EQ(ExchangeDocumentVersion(old), 0);
  // Reads into the same unposted record, whose ID and date are still set, so their loss can come
  // only from this document.
  Read(old, old.DocumentElement().FirstChild());
  EXPECT_TRUE(target_.FieldByName("ID").IsNull());
  EXPECT_TRUE(target_.FieldByName("Дата").IsNull());
  // The record was filled just for the reading and is dropped without being posted.
  target_.Cancel();

  // A version that is no number is an error and does not count as version 0, which would make the
  // reader clear fields.
  EXPECT_THROW(ExchangeDocumentVersion(TXmlDocument::LoadFromText("<r ВерсияСинхронизатора=\"сто\"/>", "тест")),
               EBaseException);
}

// ReadValue reports whether it changed the field. For a BLOB this is true only when the element
// brings bytes that differ from the stored ones, so an unchanged file does not mark the record as
// altered.
TEST_F(ExchangeFormat, ABlobElementIsReadOnlyWhenItHoldsBytesThatDiffer) {
  const std::string stored = RandomBytes(64);
  target_.Append();
  target_.FieldByName("Файл").SetValue(Variant(stored));
  struct Case {
    const char* what;
    const char* document;
  };
  for (const Case& c : {Case{"no element", "<r><Объект/></r>"}, Case{"an empty element", "<r><Объект><Файл/></Объект></r>"},
                        Case{"a lone colon", "<r><Объект><Файл>:</Файл></Объект></r>"}}) {
    TXmlDocument doc = TXmlDocument::LoadFromText(c.document, "тест");
    // Version 0 is the strict case: there a missing attribute clears an ordinary field, and the
    // BLOB has to survive even so.
    TExchangeObjectReader reader(doc.DocumentElement().FirstChild(), 0, &enums_);
    EXPECT_FALSE(reader.ReadValue({&target_.FieldByName("Файл")})) << c.what;
    EXPECT_EQ(target_.FieldByName("Файл").AsString(), stored) << c.what << ": a BLOB is never cleared";
  }
  source_.Append();
  source_.FieldByName("Файл").SetValue(Variant(stored));
  TXmlDocument doc;
  NewDocument(doc, std::nullopt);
  // The reader works on an element inside doc and is used twice, so doc has to stay alive as long
  // as it does.
  TExchangeObjectReader same(Write(doc), 0, &enums_);
  EXPECT_FALSE(same.ReadValue({&target_.FieldByName("Файл")})) << "equal bytes leave the record unchanged";
  // With other bytes in the field, the same reader over the same element now has to report a
  // change and bring the stored bytes back.
  target_.FieldByName("Файл").SetValue(Variant(std::string("other")));
  EXPECT_TRUE(same.ReadValue({&target_.FieldByName("Файл")}));
  EXPECT_EQ(target_.FieldByName("Файл").AsString(), stored);

  // An empty string is a value and not null. It has to be written as an empty element and kept out
  // of the null list, so that the two remain distinct in the file.
  source_.FieldByName("Файл").SetValue(Variant(std::string()));
  const TXmlNode empty = Write(doc);
  EXPECT_EQ(empty.FirstChild().Name(), "Файл") << "no bytes, but not null: an empty element";
  EXPECT_EQ(empty.FirstChild().Text(), "");
  EXPECT_THAT(empty.Attribute(kExchangeNullFields).value_or(""), ::testing::Not(HasSubstr("Файл")));
}

// The letter ü is missing from windows-1251. One field has it in its name and the other in its
// value, and both have to be refused with a message that names the field.
TEST_F(ExchangeFormat, WhatWindows1251CannotCarryIsRefusedByTheFieldsName) {
  TStaticSet set;
  set.AddField("Müller", FieldType::String, 20);
  set.AddField("Цена", FieldType::String, 20);
  set.Open();
  set.Append();
  TXmlDocument doc;
  NewDocument(doc, kExchangeVersion);
  TXmlNode object = doc.CreateElement(kExchangeObject);
  // No enumeration store is passed, as neither field is described as an enumeration.
  TExchangeObjectWriter writer(doc, object, nullptr);
  set.FieldByName("Müller").SetValue(Variant("1"));
  set.FieldByName("Цена").SetValue(Variant("5 ü"));
  for (const char* field : {"Müller", "Цена"}) {
    try {
      writer.WriteValue({&set.FieldByName(field)});
      // Reached only when no exception came, so a silently accepted character fails the test.
      ADD_FAILURE() << field << " was written";
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.Message(), HasSubstr(std::string("поля ") + field + " содержит символ «ü» (U+00FC)"));
    }
  }
}

// The root's name does not matter and child names match in any case. Text, comments and processing
// instructions between the elements are refused with an error, not skipped.
TEST(ExchangeDocument, AnyRootTakesElementsOnlyAndTheirNamesInAnyCase) {
  TXmlDocument doc = TXmlDocument::LoadFromText(
      "<любой><объект a=\"1\"/><КОЛЛЕКЦИЯ Класс=\"x\"><Объект/></КОЛЛЕКЦИЯ></любой>", "документ");
  const std::vector<TXmlNode> children = ExchangeChildElements(doc.DocumentElement());
  ASSERT_EQ(children.size(), 2u);
  EXPECT_TRUE(children[0].NameIs(kExchangeObject));
  EXPECT_TRUE(children[1].NameIs("Коллекция"));
  for (const char* text : {"<r><Объект/>текст</r>", "<r><!-- заметка --><Объект/></r>", "<r><?pi x?></r>"})
    EXPECT_THROW(ExchangeChildElements(TXmlDocument::LoadFromText(text, "документ").DocumentElement()), EBaseException)
        << text;
}

// A key is the values of the layout's parts joined by commas, and the cases pin down the quoting.
// "a b" is quoted for its blank and "c" stays plain, while the reference "x,y" goes in unquoted
// despite its comma, giving "a b",c,x,y. Empty parts vanish at the start but keep their comma
// after a filled part.
TEST(ExchangeNaturalKey, PartsAreQuotedAndJoinedAsTheKeyRulesSay) {
  auto layout = [](std::vector<TNaturalKeyLayout::TPart> parts) {
    TNaturalKeyLayout made;
    made.parts = std::move(parts);
    return made;
  };
  struct Case {
    const char* what;
    const char* element;
    TNaturalKeyLayout layout;
    const char* key;
  };
  const Case cases[] = {
      {"quoted, plain and a reference", "<Объект a=\"a b\" b=\"c\" r=\"x,y\"/>",
       layout({{"a"}, {"b"}, {"r", true}}), "\"a b\",c,x,y"},
      {"leading empty parts vanish", "<Объект c=\"b\"/>", layout({{"a"}, {"b"}, {"c"}}), "b"},
      {"a later empty part leaves two commas", "<Объект a=\"a\" c=\"b\"/>", layout({{"a"}, {"b"}, {"c"}}), "a,,b"},
      {"inner quotes stay", "<Объект a='say \"hi\"'/>", layout({{"a"}}), "\"say \"hi\"\""},
      {"any case of Объект", "<ОБЪЕКТ a=\"1\"/>", layout({{"a"}}), "1"},
      {"no key fields", "<Объект a=\"1\"/>", layout({}), ""},
  };
  for (const Case& c : cases) {
    TXmlDocument doc = TXmlDocument::LoadFromText(c.element, "ключ");
    EXPECT_EQ(ObjectNaturalKey(doc.DocumentElement(), c.layout), c.key) << c.what;
  }
}

// A line's key starts with the key of the record that owns it, worked out by the header layout:
// Код 01 and Год 2026 give "01,2026", and Строка 1 makes it "01,2026,1". A document may instead
// supply finished keys in NaturalKey, which count only when its root says so.
TEST(ExchangeNaturalKey, AnOwnerPartIsTheGrandparentsKeyAndTheDocumentMayGiveKeysOfItsOwn) {
  auto header = std::make_shared<TNaturalKeyLayout>();
  header->parts = {{"Код"}, {"Год"}};
  TNaturalKeyLayout detail;
  // The first part is marked as a reference and as the owner. The "Владелец" attribute of the
  // nested line is therefore not read, and the owner's comma does not lead to quotes.
  detail.parts = {{"Владелец", true, true}, {"Строка"}};
  detail.header = header;
  TXmlDocument doc = TXmlDocument::LoadFromText(
      "<r><Объект Код=\"01\" Год=\"2026\"><Строки Класс=\"Тест.Строки\">"
      "<Объект Владелец=\"не читается\" Строка=\"1\" NaturalKey=\"свой\"/></Строки></Объект>"
      "<Объект Владелец=\"из атрибута\" Строка=\"2\"/></r>",
      "ключ");
  const TXmlNode owner = doc.DocumentElement().FirstChild();
  // The line sits two levels below its owner, with the collection "Строки" in between, hence the
  // grandparent.
  const TXmlNode line = owner.FirstChild().FirstChild();
  EXPECT_EQ(ObjectNaturalKey(line, detail), "01,2026,1") << "the owner's key, a reference part, unquoted";
  // This element hangs directly below the root, so no owning record exists and the attribute's
  // text is used as it stands.
  EXPECT_EQ(ObjectNaturalKey(owner.NextSibling(), detail), "из атрибута,2") << "no grandparent: the attribute";
  // The value "0" has to count as switched off; the mere presence of the attribute must not bring
  // NaturalKey into play.
  doc.DocumentElement().SetAttribute("MatchByNaturalKey", "0");
  EXPECT_EQ(ObjectNaturalKey(line, detail), "01,2026,1");
  doc.DocumentElement().SetAttribute("MatchByNaturalKey", "1");
  EXPECT_EQ(ObjectNaturalKey(line, detail), "свой");
  // With the switch on, an element that has no NaturalKey still gets its key from the layout.
  EXPECT_EQ(ObjectNaturalKey(owner.NextSibling(), detail), "из атрибута,2") << "no NaturalKey attribute";

  try {
    // A collection element is no record, so asking for its key has to raise an error and not
    // return an empty key.
    ObjectNaturalKey(owner.FirstChild(), detail);
    ADD_FAILURE() << "a collection has a key";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Формат описания докуента не поддерживается.");
    EXPECT_EQ(e.MethodName(), "Вычисление натурального ключа");
  }
}

}  // namespace
