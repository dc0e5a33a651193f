// The base of the linked-field handlers (pump options, which values a link may write, read-only
// fields, filling every record) and the handler factory.

#include <gmock/gmock.h>

#include "engine/fields/tests/uLinkedRecord.h"
#include "engine/fields/uCalcLinkedFieldInfos.h"
#include "engine/fields/uLinkedFieldInfoFactory.h"
#include "platform/belmaro/uObjectFactory.h"

using namespace mv;
using mv::testing::LinkedRecord;
using ::testing::ElementsAre;

namespace {

TEST(LinkedFieldInfo, PumpOptions) {
  TLinkedFieldInfo handler;
  handler.SetMainFieldName("OrgRef");
  // The main field is both the key and the first pair, filled from the field passed in. Links
  // follow in the order they were added, each as target=source.
  EXPECT_EQ(handler.GetPumpOptions("ID"), "keys=OrgRef;OrgRef=ID");
  handler.AddLink("INN", 0, "Inn");
  handler.AddLink("KPP", 0, "Kpp");
  EXPECT_EQ(handler.GetPumpOptions("ID"), "keys=OrgRef;OrgRef=ID;Inn=INN;Kpp=KPP");
  // Lists the sources only, with a line break after each one, the last included.
  EXPECT_EQ(handler.GetLinksText(), "INN\nKPP\n");
}

TEST(LinkedFieldInfo, LinksAreFoundByFirstSourceAndFieldWithoutCase) {
  TLinkedFieldInfo handler;
  handler.SetMainFieldName("Main");
  // Both links share the source "x", so a search by source returns the earlier one, while a search
  // by field still reaches the second. Flag 1 makes a link reverse and flag 16 makes its field
  // read-only; the main field and unlinked names are not read-only.
  handler.AddLink("x", 1, "First");
  handler.AddLink("x", 16, "Second");
  EXPECT_EQ(handler.FindLinkBySource("x")->fieldName, "First");
  EXPECT_EQ(handler.FindLinkByField("SECOND")->flags, 16);
  EXPECT_TRUE(handler.IsReverseLink("first"));
  EXPECT_FALSE(handler.IsReverseLink("Second"));
  EXPECT_TRUE(handler.IsFieldReadOnly("second"));
  EXPECT_FALSE(handler.IsFieldReadOnly("MAIN"));
  EXPECT_FALSE(handler.IsFieldReadOnly("Other"));
  EXPECT_TRUE(handler.IsMainField("main"));
}

// Which value a copy of the main text writes into a target that holds a value already.
TEST(LinkedFieldInfo, FlagsDecideWhatIsWritten) {
  struct Row {
    const char* title;
    const char* target;
    int32_t flags;
    const char* before;
    const char* typed;
    const char* after;
  };
  // What counts as empty depends on the target type: a typed "0" is empty for a number, so flag 4
  // keeps 5, but is a real value for a text. Flags 2 and 32 part ways at a number holding 0: flag
  // 2 treats it as empty and writes 7, flag 32 only accepts null and keeps 0.
  const Row rows[] = {
      {"plain link overwrites", "Number", 0, "5", "7", "7"},
      {"flag 4 keeps a number from 0", "Number", LinkFlags::NeverEmpty, "5", "0", "5"},
      {"flag 4 writes 0 into a text", "Text", LinkFlags::NeverEmpty, "abc", "0", "0"},
      {"flag 4 never writes empty", "Text", LinkFlags::NeverEmpty, "abc", "", "abc"},
      {"without flag 4 empty clears", "Text", 0, "abc", "", ""},
      {"flag 2 fills a number holding 0", "Number", LinkFlags::FillEmptyOnly, "0", "7", "7"},
      {"flag 2 keeps a number holding 5", "Number", LinkFlags::FillEmptyOnly, "5", "7", "5"},
      {"flag 2 fills a null text", "Text", LinkFlags::FillEmptyOnly, "", "x", "x"},
      {"flag 2 keeps a text", "Text", LinkFlags::FillEmptyOnly, "abc", "x", "abc"},
      {"flag 32 keeps a number holding 0", "Number", LinkFlags::NullTargetOnly, "0", "7", "0"},
      {"flag 32 fills a null number", "Number", LinkFlags::NullTargetOnly, "", "7", "7"},
  };
  for (const Row& row : rows) {
    // A new handler for each row keeps the link and flags of one row from acting in the next.
    auto handler = MakeCom<TSimpleCopyLinkedInfo>();
    handler->SetMainFieldName("Main");
    handler->AddLink("copy", row.flags, row.target);
    LinkedRecord record(handler, {{"Main", FieldType::String}, {"Number", FieldType::Float}, {"Text", FieldType::String}});
    // The main field starts with a text that no row types, so each typed value is a real change,
    // the empty one included.
    record.Preset("Main", "seed");
    // An empty starting text stands for null in the rows that speak of a null target.
    record.Preset(row.target, row.before);
    record.Type("Main", row.typed);
    EXPECT_EQ(record.Text(row.target), row.after) << row.title;
  }
}

TEST(LinkedFieldInfo, FillDataSetFillsEveryRecordAndKeepsThePosition) {
  auto handler = MakeCom<TSimpleCopyLinkedInfo>();
  handler->SetMainFieldName("Main");
  handler->AddLink("copy", 0, "Copy");
  TStaticSet data;
  data.AddField("Main", FieldType::String, 10);
  data.AddField("Copy", FieldType::String, 10);
  data.Open();
  for (const char* value : {"a", "b", "c"}) {
    data.Append();
    data.FieldByName("Main").SetAsString(value);
    data.Post();
  }
  data.First();
  // Moves to the middle record, so a fill that ended on the first or last record would be noticed.
  data.Next();
  handler->FillDataSet(data);
  EXPECT_EQ(data.FieldByName("Main").AsString(), "b");
  // The fill must post what it edits and leave no record open.
  EXPECT_EQ(data.State(), DataSetState::Browse);
  std::vector<std::string> copies;
  for (data.First(); !data.Eof(); data.Next()) copies.push_back(data.FieldByName("Copy").AsString());
  EXPECT_THAT(copies, ElementsAre("a", "b", "c"));
}

// One handler fills sets of other shapes one after another (a set without a linked field among
// them) and a single record afterwards: each time it writes the fields of the set it is given.
TEST(LinkedFieldInfo, EachFilledSetIsWrittenThroughItsOwnFields) {
  // Rest receives Total minus Part: 10 - 4 = 6 and 20 - 5 = 15 in the first set, 7 - 2 = 5 in the
  // second.
  auto handler = MakeCom<TActiveSumFieldsLinkedInfo>();
  handler->SetMainFieldName("Total");
  handler->AddLink("Value1", 0, "Part");
  handler->AddLink("Value2", 0, "Rest");
  // The order of the names decides the position of the fields. The second set orders them
  // differently, so fields or positions remembered from the first set would give wrong results.
  const auto makeSet = [](TStaticSet& set, std::vector<const char*> names, std::vector<std::pair<double, double>> rows) {
    for (const char* name : names) set.AddField(name, FieldType::Float);
    set.Open();
    for (const auto& [total, part] : rows) {
      set.Append();
      set.FieldByName("Total").SetAsFloat(total);
      // A set without Part skips the second number of its pair, which is why the row of noPart
      // carries a 0 there.
      if (set.FindField("Part")) set.FieldByName("Part").SetAsFloat(part);
      set.Post();
    }
  };
  const auto rests = [](TStaticSet& set) {
    std::vector<std::string> out;
    for (set.First(); !set.Eof(); set.Next()) out.push_back(set.FieldByName("Rest").AsString());
    return out;
  };
  TStaticSet first, second, noPart;
  makeSet(first, {"Total", "Part", "Rest"}, {{10, 4}, {20, 5}});
  makeSet(second, {"Rest", "Other", "Part", "Total"}, {{7, 2}});
  makeSet(noPart, {"Rest", "Total"}, {{9, 0}});
  handler->FillDataSet(first);
  handler->FillDataSet(second);
  handler->FillDataSet(noPart);
  EXPECT_THAT(rests(first), ElementsAre("6", "15"));
  EXPECT_THAT(rests(second), ElementsAre("5"));
  EXPECT_THAT(rests(noPart), ElementsAre("9")) << "a missing link counts nothing";

  first.First();
  first.Edit();
  first.FieldByName("Total").SetAsFloat(1);
  // The caller opens the edit before and posts after; the handler only writes the field. It last
  // worked on noPart and must now use the fields of first again: 1 - 4 = -3.
  handler->FillCurrentRecord(first);
  first.Post();
  EXPECT_EQ(first.FieldByName("Rest").AsString(), "-3");
  EXPECT_TRUE(second.FieldByName("Other").IsNull());
}

TEST(LinkedFieldInfoFactory, ServesTheCalculatingHandlersAndKeepsFirstRegistrations) {
  auto factory = MakeCom<TLinkedFieldInfoFactory>();
  EXPECT_EQ(factory->HandlerTexts().size(), 11u);
  EXPECT_TRUE(factory->CreateHandler("activesum").As<ILinkedFieldHandler>());
  EXPECT_FALSE(factory->CreateHandler("NoSuchHandler"));
  // Differs from the existing Sum only in case, so it counts as the same name: the earlier class
  // stays and the list does not grow.
  factory->RegisterHandler("SUM", "TMultiplyFieldsLinkedInfo");
  EXPECT_EQ(factory->HandlerTexts()[2], "Sum=TSumFieldsLinkedInfo");
  EXPECT_EQ(factory->HandlerTexts().size(), 11u);

  const std::vector<LinkedFieldHandlerEntry> handbooks = {
      {"Organization", "\"Организация\"", "TOrgLinkedFieldInfo"},
      {"FacialAcc", "\"Лицевой счет\"", "TLayerHandbookObject"},
      {"Cls", "\"Классификатор\"", "TClsLinkedFieldInfo"},
      {"LayerData", "\"Данные слоя\"", "TLayerHandbookObject"},
      {"KD", "\"Код дохода\"", "TKDLinkedFieldInfo"},
      {"ClsTree", "\"Дерево БК\"", "TClsTreeHandbookObject"},
  };
  // Adds six new names to the eleven present from the start. The class names are not checked here,
  // so ClsTree is listed although no handler can be made for it yet.
  factory->RegisterHandlers(handbooks);
  EXPECT_EQ(factory->HandlerTexts().size(), 17u);
  // Every handler is a new object; a class nobody knows yet makes none.
  EXPECT_NE(factory->CreateHandler("Cls").Get(), factory->CreateHandler("Cls").Get());
  // Both temporary handlers above live until the end of their comparison, so their addresses
  // cannot coincide by reuse of memory.
  EXPECT_TRUE(factory->CreateHandler("KD").As<ILinkedFieldHandlerEx>());
  EXPECT_FALSE(factory->CreateHandler("ClsTree"));

  EXPECT_EQ(HandlerInfosToCommaText(handbooks, false), "Organization,FacialAcc,Cls,LayerData,KD,ClsTree");
  // The joined list keeps the quotes stored in the captions, while GetHandlerCaption returns the
  // caption without them.
  EXPECT_EQ(HandlerInfosToCommaText({handbooks[0], handbooks[4]}, true), "\"Организация\",\"Код дохода\"");
  EXPECT_EQ(GetHandlerCaption(handbooks, "KD"), "Код дохода");
  // This lookup is case-sensitive and gives an empty text when nothing matches, unlike
  // CreateHandler, which finds names in any case.
  EXPECT_EQ(GetHandlerCaption(handbooks, "kd"), "");
  EXPECT_EQ(GetHandlerNameByIndex(handbooks, 3), "LayerData");
}

TEST(LinkedFieldInfoFactory, ClassesOfOtherUnitsBecomeKnownByName) {
  auto factory = MakeCom<TLinkedFieldInfoFactory>();
  factory->RegisterHandler("Test", "TTestHandbookObject");
  // The class is looked up when a handler is requested, not when its name is registered. The same
  // factory therefore fails here and succeeds once the class is known, without registering the
  // name again.
  EXPECT_FALSE(factory->CreateHandler("Test"));
  // The lambda states its return type because MakeCom yields a pointer to the derived class, while
  // the registration works with the base.
  RegisterLinkedFieldClass("TTestHandbookObject", [] { return ComPtr<TLinkedFieldInfo>(MakeCom<TSimpleCopyLinkedInfo>()); });
  EXPECT_TRUE(factory->CreateHandler("test"));
}

TEST(LinkedFieldInfoFactory, RegisteredInTheObjectFactoryAsANewFactoryPerRequest) {
  RegisterLinkedFieldInfoFactory();
  auto first = CreateObjectAs<ILinkedFieldHandlerFactory>(kLinkedFieldHandlerFactoryName);
  auto second = CreateObjectAs<ILinkedFieldHandlerFactory>(kLinkedFieldHandlerFactoryName);
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.Get(), second.Get());
  // Registered in the first factory only; the second must not see it, which shows that the two
  // share no list of handlers.
  first->RegisterHandlers({{"Extra", "", "TSimpleCopyLinkedInfo"}});
  EXPECT_TRUE(first->CreateHandler("Extra"));
  EXPECT_FALSE(second->CreateHandler("Extra"));
  FreeGlobalVars();
}

}  // namespace
