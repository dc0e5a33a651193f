// The rules of the layers editor's field rows without a form: editability by role and type, the
// formula halves, natural-key duplicates, inclusion-type items and the column-to-type mapping.

#include <gmock/gmock.h>

#include "metaeditors/uLayerFieldRules.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

using namespace mv;

// Each row gives column, role, type and the expected answer. Several pairs differ in one number to
// pin down which one decides: "ReadOnly" with role 3 is refused for type 3, while "readonly" with
// role 3 passes through type 14 and also shows that case is ignored.
TEST(LayerFieldRules, EditabilityByRoleAndType) {
  struct Case {
    const char* column;
    int role;
    int type;
    bool editable;
  } cases[] = {
      {"ReadOnly", 4, 3, true},     {"readonly", 3, 14, true},       {"ReadOnly", 3, 3, false},
      {"Required", 2, 1, true},     {"Required", 3, 1, false},       {"FieldSize", 2, 20, true},
      {"FieldSize", 2, 1, false},   {"Mask", 0, 6, true},            {"Mask", 0, 5, false},
      {"EnumName", 2, 18, true},    {"EnumName", 2, 6, false},       {"AggregateFunc", 3, 4, true},
      {"AggregateFunc", 1, 4, false}, {"ClsName", 2, 15, true},      {"ClsName", 2, 21, false},
      {"ClsName", 2, 22, false},    {"AGGREGATIONTYPE", 3, 13, true}, {"AGGREGATIONTYPE", 1, 12, true},
      {"AGGREGATIONTYPE", 3, 1, false}, {"AGGREGATIONTYPE", 2, 5, true}, {"AGGREGATIONTYPE", 1, 2, false},
      {"NaturalKey", 1, 3, true},   {"NaturalKey", 3, 13, true},     {"NaturalKey", 1, 15, false},
      {"NaturalKey", 3, 3, false},  {"ClsStoredName", 1, 13, true},  {"ClsStoredName", 1, 14, false},
      {"Mask", -1, -1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CanModifyFieldColumn(c.column, c.role, c.type), c.editable) << c.column << " " << c.role << " " << c.type;
  // A column without a rule must give an empty result, which is different from false.
  EXPECT_EQ(CanModifyFieldColumn("FieldName", 1, 1), std::nullopt);
}

// The lengths sit around the limit of 512: nothing, exactly full, one character over, and a
// mixed-width text.
TEST(LayerFieldRules, FormulaHalvesCountCharacters) {
  struct Case {
    std::string formula;
    size_t first;
    std::string second;
  } cases[] = {
      {"", 0, ""},
      {std::string(512, 'x'), 512, ""},
      {std::string(512, 'x') + "y", 512, "y"},
      {"ф" + std::string(511, 'x') + "юя", 512, "юя"},  // two-byte letters count once
  };
  for (const Case& c : cases) {
    const TFormulaParts parts = SplitFormula(c.formula);
    // Counted in characters because the last formula's first half is 513 bytes long: one two-byte
    // letter and 511 single-byte ones. A cut at 512 bytes would push an extra "x" into the second
    // half.
    EXPECT_EQ(ToCodePoints(parts.formula1).size(), c.first);
    EXPECT_EQ(parts.formula2, c.second);
    // Joining the halves must restore the input, so the cut neither loses nor doubles a character.
    EXPECT_EQ(parts.formula1 + parts.formula2, c.formula);
  }
}

// Null and 0 may repeat because neither counts as a key; the two 1s clash although a Null stands
// between them.
TEST(LayerFieldRules, NaturalKeyDuplicates) {
  EXPECT_NO_THROW(CheckNaturalKeysUnique({Variant(1), Variant(2), Variant(), Variant(), Variant(0), Variant(0)}));
  EXPECT_THROW(CheckNaturalKeysUnique({Variant(1), Variant(), Variant(1)}), EBaseException);
}

TEST(LayerFieldRules, InclusionTypeItemsAndValues) {
  const std::vector<std::string> objects = AggregationTypeItems(3, 13);
  EXPECT_THAT(objects, ::testing::ElementsAre("Очистить", "Объект", "Элемент", "Владелец"));
  // In the four-item list the position is already the value, whereas in the two-item list below
  // position 1 has to become 4.
  EXPECT_EQ(AggregationTypeValue(objects, 3).AsInt64(), 3);
  const std::vector<std::string> context = AggregationTypeItems(2, 5);
  EXPECT_THAT(context, ::testing::ElementsAre("Очистить", "Контекст"));
  EXPECT_EQ(AggregationTypeValue(context, 1).AsInt64(), 4);
  EXPECT_TRUE(AggregationTypeValue(context, 0).IsNullOrEmpty());
  // Role 3 with type 2 fits neither short list, so the full five items come back, the clearing one
  // included.
  EXPECT_EQ(AggregationTypeItems(3, 2).size(), 5u);
}

// "KFSR" and "kfsr" differ only in case yet expect 6 and 1, since column names are matched exactly
// here. "DATEX" and "STRSUM" are recognised by prefix, and "BLOBBY" expects no suggestion at all.
TEST(LayerFieldRules, ColumnKindsSuggestFieldTypes) {
  struct Case {
    ColumnDataKind kind;
    const char* name;
    std::optional<int> type;
  } cases[] = {
      {ColumnDataKind::String, "NAME", 3},        {ColumnDataKind::SmallInt, "X", 1},
      {ColumnDataKind::Integer, "KFSR", 6},       {ColumnDataKind::Integer, "kfsr", 1},
      {ColumnDataKind::Integer, "ID", 1},         {ColumnDataKind::Float, "STRSUM", 4},
      {ColumnDataKind::Float, "DATEX", 5},        {ColumnDataKind::Float, "RATE", 2},
      {ColumnDataKind::DateTime, "D", 5},         {ColumnDataKind::Boolean, "B", 7},
      {ColumnDataKind::AutoIncrement, "ID", 15},  {ColumnDataKind::Unknown, "U", 0},
      {ColumnDataKind::Other, "BLOBBY", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(FieldTypeOfColumn(c.kind, c.name), c.type) << c.name;
  EXPECT_EQ(HandlerCaption("FacialAcc"), "Лицевой счет");
  // Handler names are matched with case, and an unknown one gives an empty caption, not an error.
  EXPECT_EQ(HandlerCaption("facialacc"), "");
}
