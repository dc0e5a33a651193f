// Field descriptions: formulas split at 512 characters, the name index across renames, field
// objects bound to their rows, linked-field lists, read-only rules, copies, hidden empty groups,
// classifier fields marked when their parts show.

#include <gtest/gtest.h>

#include "engine/manager/tests/uDescriptionFixture.h"
#include "engine/manager/uFieldsDescriptionChangesItf.h"
#include "engine/manager/uLayerDescription.h"

using namespace mv;

namespace {

// Each test starts from a freshly built description of layer 10, so a rename or a changed position
// made in one test does not carry into the next. Expected values such as the nine rows or ID 103
// come from that layer's stored rows.
class FieldsDescriptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The query manager goes in before Open, because Open needs it to read the layer's rows.
    layer_->Data().SetQueryManager(base_.manager);
    layer_->Open(10);
  }
  // The reference leads to one shared cursor: a Find or First moves the row that later getters and
  // setters work on, so the order of calls inside a test matters.
  ILayerFieldsDescription& Fields() { return *layer_->Fields(); }

  // Members are destroyed in reverse order, so declaring the database first lets the layer go
  // while its query manager still exists.
  LayersDatabase base_;
  ComPtr<TLayerDescription> layer_ = MakeCom<TLayerDescription>();
};

TEST(ShortMask, RunsOfDigitsBecomeZeros) {
  // A leading "n" is dropped and each number after it becomes that many zeros: "n10.2" gives ten
  // zeros, the dot and two zeros. Only the leading "n" counts, so in "n2-n1" the second one stays
  // as a letter before its single zero. Without a leading "n" the mask comes back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"n10.2", "0000000000.00"}, {"n3", "000"}, {"n", ""}, {"n2-n1", "00-n0"}, {"999.99", "999.99"}, {"", ""}};
  for (const auto& [mask, expanded] : cases) EXPECT_EQ(ExpandShortMask(mask), expanded) << mask;
  // A huge count does not ask for an endless run.
  EXPECT_EQ(ExpandShortMask("n99999999999999999999").size(), 255u);
}

TEST_F(FieldsDescriptionTest, FormulaSplitsAfter512CharactersAndWidensItsSecondPart) {
  ASSERT_TRUE(Fields().Find("Итог"));
  struct Case {
    size_t length;
    size_t second;
  };
  // The first part takes up to 512 characters and the second takes the rest: 512 leaves 0, 513
  // leaves 1 and 1500 leaves 988.
  for (const Case& c : {Case{512, 0}, Case{513, 1}, Case{1500, 988}}) {
    SCOPED_TRACE(c.length);
    std::string formula;
    // The Cyrillic letter takes two bytes in UTF-8, so 512 of these characters fill 768 bytes. A
    // split counted in bytes would cut too early, possibly inside a letter.
    for (size_t i = 0; i < c.length; ++i) formula += (i % 2 ? "ы" : "1");  // characters, not bytes
    Fields().Edit();
    Fields().Set_Formula(formula);
    Fields().Post();
    EXPECT_EQ(Fields().Get_Formula(), formula);
    // Get_Formula joins the parts and would hide a wrong split, so the second column is measured
    // by itself.
    EXPECT_EQ(CharacterCount(Fields().Data().FieldByName("Formula2").AsString()), c.second);
  }
  // The field object splits the same way but never widens: the rest is cut by the column.
  auto object = Fields().GetFieldDescription();
  // Of 600 characters 88 fall to the second part, few enough to fit the column without widening.
  object->Set_Formula(std::string(600, 'a'));
  EXPECT_EQ(object->Get_Formula(), std::string(600, 'a'));
}

TEST_F(FieldsDescriptionTest, TheNameIndexDropsStaleEntriesAfterARename) {
  // The lookup ignores letter case: the stored name is "Сумма", and both the lower and the upper
  // case spellings reach it.
  ASSERT_TRUE(Fields().Find("сумма"));
  EXPECT_TRUE(Fields().Contains("СУММА"));
  Fields().Edit();
  Fields().Set_FieldName("Остаток");
  Fields().Post();
  EXPECT_TRUE(Fields().IsFieldsChanged());
  // The index still knew the old name from the lookup above, so a hit has to be checked against
  // the name the row holds now.
  EXPECT_FALSE(Fields().Find("Сумма"));
  EXPECT_TRUE(Fields().Find("остаток"));
  // The ID shows that the new name leads to the same row, renamed in place.
  EXPECT_EQ(Fields().Get_ID(), 103);
  // Find reports a missing name by returning false, while FindByName raises. FAIL() leaves the
  // test at once if nothing is raised.
  try {
    Fields().FindByName("Нет");
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayerFieldsDescription.FindByName: описание поля с именем Нет не найдено");
  }
  EXPECT_EQ(Fields().FindByName("Год")->Get_ID(), 101);
}

TEST_F(FieldsDescriptionTest, FieldObjectsStayBoundToTheirRows) {
  ASSERT_TRUE(Fields().Find("Код"));
  auto code = Fields().GetFieldDescription();
  EXPECT_EQ(Fields().GetFieldDescription().Get(), code.Get()) << "kept with the row";
  // The cursor moves off "Код" on purpose: the getters below must read the object's own row, not
  // the current one.
  Fields().First();
  EXPECT_EQ(code->Get_FieldName(), "Код");
  EXPECT_EQ(code->Get_ClsName(), "FacialAcc_Cls");
  EXPECT_EQ(code->Get_AttributeValue("DBName").AsString(), "INTFIELD01");
  EXPECT_TRUE(code->HasAttribute("Mask"));
  EXPECT_FALSE(code->HasAttribute("Нет"));
  // A setter of the object writes through to the row, which is why the cursor reads the new label
  // afterwards.
  code->Set_DisplayLabel("Код дохода");
  ASSERT_TRUE(Fields().Find("Код"));
  EXPECT_EQ(Fields().Get_DisplayLabel(), "Код дохода");
  // A rename through the object must raise the same changed flag as one made through the cursor,
  // or code relying on the flag would miss it.
  code->Set_FieldName("Код2");
  EXPECT_TRUE(Fields().IsFieldsChanged());

  // Editing the row through the cursor lets the object go.
  ASSERT_TRUE(Fields().Find("Год"));
  auto year = Fields().GetFieldDescription();
  Fields().Edit();
  Fields().Post();
  // The caller's pointer keeps the object alive, but it no longer has a row, so its name reads as
  // empty instead of failing.
  EXPECT_TRUE(year.As<IObject>() && year->Get_FieldName().empty());
  // This unbinds the remaining objects too, including "code", whose row was not edited through the
  // cursor.
  layer_->Fields()->ReleaseFieldDescriptions();
  EXPECT_EQ(code->Get_FieldName(), "");
}

TEST_F(FieldsDescriptionTest, LinkedFieldListsAreKeptPerName) {
  auto list = Fields().GetLinkedFieldList("Организация");
  ASSERT_EQ(list->Size(), 2);
  EXPECT_EQ(list->Get(0).As<ILayerFieldDescription>()->Get_FieldName(), "ИНН");
  EXPECT_EQ(list->Get(1).As<ILayerFieldDescription>()->Get_FieldName(), "Наименование");
  auto unknown = Fields().GetLinkedFieldList("Нет");
  EXPECT_EQ(unknown->Size(), 0);
  // Even the empty list of an unknown name is kept, under a key that ignores letter case, so both
  // spellings return the same object.
  EXPECT_EQ(Fields().GetLinkedFieldList("нет").Get(), unknown.Get());
  // A row whose object only a kept list holds is released safely.
  Fields().GetLinkedFieldList("Организация");
  ASSERT_TRUE(Fields().Find("ИНН"));
  Fields().Edit();
  Fields().Set_Width(5);
  Fields().Post();
  // Editing "ИНН" let go of the object in the kept list, so the list must be usable again with
  // both fields afterwards.
  EXPECT_EQ(Fields().GetLinkedFieldList("Организация")->Size(), 2);
  ASSERT_TRUE(Fields().Find("ИНН"));
  // The jump goes from a linked field to the field it belongs to. "Организация" is linked to
  // nothing, so the second jump returns false.
  EXPECT_TRUE(Fields().GotoLinkedField());
  EXPECT_EQ(Fields().Get_FieldName(), "Организация");
  EXPECT_FALSE(Fields().GotoLinkedField());
}

TEST_F(FieldsDescriptionTest, FieldListsFilterWithoutLosingThePosition) {
  ASSERT_TRUE(Fields().Find("Итог"));
  auto keys = Fields().GetFieldList("FieldRole = 1");
  ASSERT_EQ(keys->Size(), 3);
  EXPECT_EQ(keys->Get(2).As<ILayerFieldDescription>()->Get_FieldName(), "Организация");
  // Collecting the list walks the rows under a temporary filter, so both the position and the
  // unfiltered state have to be put back.
  EXPECT_EQ(Fields().Get_FieldName(), "Итог");
  EXPECT_FALSE(Fields().Data().Filtered());
  EXPECT_EQ(keys->Get(0).As<ILayerFieldDescription>()->Get_FieldName(), "Год") << "objects outlive the filter";
  EXPECT_EQ(Fields().GetFieldList()->Size(), 9);
}

TEST_F(FieldsDescriptionTest, ReadOnlyRules) {
  struct Case {
    int role;
    int stored;
    bool effective;
    int afterRunTimeSet;
    int afterRunTimeClear;
  };
  // A stored 0 leaves the answer to the role: role 1 is editable, role 4 is read-only. Switching
  // on at run time stores 2 unless 1 is already there, and 1 survives both calls. Switching off
  // stores 0, except for role 4, where 0 would mean read-only again and so 3 is stored.
  const Case cases[] = {{1, 0, false, 2, 0}, {1, 1, true, 1, 1}, {4, 0, true, 2, 3},
                        {4, 3, false, 2, 3}, {2, 2, true, 2, 0}};
  ASSERT_TRUE(Fields().Find("Год"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "role " << c.role << " stored " << c.stored);
    Fields().Edit();
    Fields().Set_FieldRole(c.role);
    Fields().Data().FieldByName("ReadOnly").SetAsInteger(c.stored);
    EXPECT_EQ(Fields().IsEffectiveReadOnly(), c.effective);
    Fields().SetRunTimeReadOnly(true);
    EXPECT_EQ(Fields().Data().FieldByName("ReadOnly").AsInteger(), c.afterRunTimeSet);
    Fields().SetRunTimeReadOnly(false);
    EXPECT_EQ(Fields().Data().FieldByName("ReadOnly").AsInteger(), c.afterRunTimeClear);
    // The run-time calls have overwritten the value, so it is put back before SetReadOnly is
    // tried. That call clears 0 or 1 to 0 and leaves 2 and 3 alone.
    Fields().Data().FieldByName("ReadOnly").SetAsInteger(c.stored);
    Fields().SetReadOnly(false);
    EXPECT_EQ(Fields().Data().FieldByName("ReadOnly").AsInteger(), c.stored > 1 ? c.stored : 0);
    Fields().Post();
  }
}

TEST_F(FieldsDescriptionTest, CloneFilteredKeepsTheMatchingRowsAndTheSourceView) {
  Fields().Data().SetFilter("FieldRole = 1");
  Fields().Data().SetFiltered(true);
  auto values = Fields().CloneFiltered("FieldRole in (2, 3)");
  Fields().Data().SetFiltered(false);
  // With "FieldRole = 1" switched on, none of the copied rows of roles 2 and 3 would show, so the
  // filter goes off before they are listed.
  values->Data().SetFiltered(false);
  std::string names;
  for (values->First(); !values->Eof(); values->Next()) names += values->Get_FieldName() + ";";
  EXPECT_EQ(names, "Сумма;Итог;ИНН;");
  EXPECT_EQ(values->Data().Filter(), "FieldRole = 1") << "the source's own filter travels along";
  EXPECT_EQ(values->Data().IndexFieldNames(), "FieldPosition");
  EXPECT_EQ(Fields().RecordCount(), 9);
  EXPECT_EQ(Fields().CloneFields()->RecordCount(), 9);
}

TEST_F(FieldsDescriptionTest, AWholeCopyLeavesTheSourceAsItWas) {
  Fields().Data().SetFilter("FieldRole = 1");  // written, not switched on
  ASSERT_TRUE(Fields().Find("ИНН"));
  auto changes = QueryAs<IFieldsDescriptionChanges>(&Fields());
  ASSERT_TRUE(changes);
  // The counter reveals edits that would leave no trace in the values, such as a row changed and
  // then restored.
  const uint64_t before = changes->RowChanges();
  auto copy = Fields().CloneFields();
  EXPECT_EQ(changes->RowChanges(), before) << "copying changes none of the source's rows";
  EXPECT_EQ(Fields().Get_FieldName(), "ИНН") << "the source's position stays";
  EXPECT_EQ(copy->RecordCount(), 9);
  EXPECT_EQ(copy->Data().Filter(), "FieldRole = 1");
  EXPECT_FALSE(copy->Data().Filtered());
  // A source shown filtered is copied whole all the same, its filter kept on in the copy.
  Fields().Data().SetFiltered(true);
  auto filtered = Fields().CloneFields();
  EXPECT_TRUE(filtered->Data().Filtered());
  filtered->Data().SetFiltered(false);
  EXPECT_EQ(filtered->RecordCount(), 9);
}

TEST_F(FieldsDescriptionTest, HostileFilterTextsRaiseAndLeaveTheViewAlone) {
  const std::string deep = std::string(10000, '(') + "FieldRole = 1" + std::string(10000, ')');
  std::string chain = "FieldRole = 1";
  for (int i = 0; i < 100000; ++i) chain += " or FieldRole = 1";
  // Either outcome is accepted, an EBaseException or a copy of at most nine rows. Nesting 10000
  // deep and a chain of 100001 terms must not exhaust the stack, and the source must stay
  // unfiltered whichever way it ends.
  for (const std::string& filter : {deep, chain, std::string("FieldRole = ")}) {
    try {
      auto copy = Fields().CloneFiltered(filter);
      EXPECT_LE(copy->RecordCount(), 9);
    } catch (const EBaseException&) {
    }
    EXPECT_FALSE(Fields().Data().Filtered());
    EXPECT_EQ(Fields().RecordCount(), 9);
  }
}

TEST_F(FieldsDescriptionTest, EmptyGroupsAreHidden) {
  HideEmptyGroupFields(&Fields());
  ASSERT_TRUE(Fields().Find("Раздел"));
  EXPECT_TRUE(Fields().IsHidden());

  // A group with a shown field stays.
  auto layer = MakeCom<TLayerDescription>();
  // A second description is opened because the call above has already hidden "Раздел" in the first
  // one.
  layer->Data().SetQueryManager(base_.manager);
  layer->Open(10);
  ILayerFieldsDescription& fields = *layer->Fields();
  ASSERT_TRUE(fields.Find("Примечание"));
  fields.Edit();
  // This position puts the shown field "Примечание" inside the group of "Раздел", so the group is
  // no longer empty.
  fields.Set_FieldPosition(20000010);
  fields.Post();
  HideEmptyGroupFields(&fields);
  ASSERT_TRUE(fields.Find("Раздел"));
  EXPECT_FALSE(fields.IsHidden());

  // A field whose Hidden holds no value shows, as the field itself reads it.
  ASSERT_TRUE(fields.Find("Примечание"));
  fields.Edit();
  fields.Data().FieldByName("Hidden").Clear();
  fields.Post();
  ASSERT_FALSE(fields.IsHidden());
  HideEmptyGroupFields(&fields);
  ASSERT_TRUE(fields.Find("Раздел"));
  EXPECT_FALSE(fields.IsHidden());
}

TEST_F(FieldsDescriptionTest, ClassifierFieldsWhosePartsShowAreMarked) {
  struct Row {
    const char* field;
    int32_t type;
    const char* handler;
    int32_t position;
    bool hidden;
    int64_t marked;  // "Hidden" afterwards
  };
  // Parts are found by position: 30000010 belongs to the field at 30000000, and 60000001 to the
  // one at 60000000. "Сумма" shows at 40000010, yet "Год" at 40000000 stays 0 because neither its
  // type nor its handler makes it a classifier.
  const Row rows[] = {
      {"Код", 6, "", 30000000, false, 2},                 // its part "Примечание" shows
      {"Примечание", 3, "", 30000010, false, 0},
      {"Итог", 22, "", 30000000, true, 1},                // hidden stays hidden
      {"Организация", 13, "cls", 60000000, false, 2},     // a classifier by its handler
      {"Наименование", 3, "", 60000001, false, 0},
      {"Раздел", 1, "ClsTree", 20000000, false, 0},       // its only part is hidden
      {"ИНН", 3, "", 20000005, true, 1},
      {"Год", 1, "", 40000000, false, 0},                 // no classifier
      {"Сумма", 2, "", 40000010, false, 0},
  };
  // All nine rows are set up before the marking runs, because the result for one field depends on
  // the positions and hidden flags of others.
  for (const Row& row : rows) {
    ASSERT_TRUE(Fields().Find(row.field)) << row.field;
    Fields().Edit();
    Fields().Set_FieldType(row.type);
    Fields().Set_HandlerName(row.handler);
    Fields().Set_FieldPosition(row.position);
    Fields().SetHidden(row.hidden);
    Fields().Post();
  }
  MarkClsFieldsWithVisibleParts(&Fields());
  for (const Row& row : rows) {
    ASSERT_TRUE(Fields().Find(row.field));
    // The column is read as a number because a yes-or-no answer could not tell the mark 2 from the
    // hidden state 1.
    EXPECT_EQ(Fields().Data().FieldByName("Hidden").AsInteger(), row.marked) << row.field;
  }
}

TEST(FieldTypeCodes, NumericCodes) {
  // The range takes in a negative code and the gaps between the numeric ones, so 3 or 5 must
  // answer false as surely as 4 answers true.
  for (int code = -1; code <= 25; ++code)
    EXPECT_EQ(IsNumericFieldType(code), code == 1 || code == 2 || code == 4 || code == 6 || code == 7 || code == 15)
        << code;
}

}  // namespace
