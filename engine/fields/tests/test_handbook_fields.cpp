// Handbook fields over a handler's links: wrapping the links it has, key links added to it,
// mapped fields with links of their own, lookups without regard to case.

#include <gtest/gtest.h>

#include "engine/fields/uHandbookFields.h"

using namespace mv;

namespace {

// A flat copy of one handbook field, so that a whole list is compared in a single expectation;
// mapped holds what IsOptional() returns.
struct FieldView {
  std::string handbook, layer;
  bool key, mapped;
  bool operator==(const FieldView&) const = default;
};

// Reads the list anew through Count and Get on each call, so the result shows the fields as they
// stand after the preceding step.
std::vector<FieldView> Fields(IHandbookFieldsInfo& info) {
  std::vector<FieldView> fields;
  for (int32_t i = 0; i < info.Count(); ++i) {
    auto field = info.Get(i);
    fields.push_back({field->HandbookFieldName(), field->LayerFieldName(), field->IsKey(), field->IsOptional()});
  }
  return fields;
}

}  // namespace

TEST(HandbookFields, WrapTheHandlersLinksAndAddKeyLinksToIt) {
  auto handler = MakeCom<TLinkedFieldInfo>();
  handler->AddLink("ID", LinkFlags::Reverse, "КодСсылка");
  handler->AddLink("Наименование", 0, "Имя");
  auto info = MakeCom<THandbookFieldsInfo>(*handler);
  EXPECT_EQ(Fields(*info), (std::vector<FieldView>{{"ID", "КодСсылка", false, false}, {"Наименование", "Имя", false, false}}));

  // The new link goes to the end, after the two wrapped ones, and only this field reports itself
  // as key.
  info->AddKeyLink("Год", "ГодБюджета", true);
  ASSERT_EQ(handler->Links().size(), 3u) << "a key link becomes a link of the handler";
  EXPECT_EQ(handler->Links().back()->flags, LinkFlags::Reverse);
  EXPECT_EQ(Fields(*info).back(), (FieldView{"Год", "ГодБюджета", true, false}));

  // The lower-case "имя" finds the layer field "Имя", which wraps the handler's second link, so
  // the rename must show in Links()[1].
  info->FindByLayerField("имя")->SetHandbookFieldName("Название");
  EXPECT_EQ(handler->Links()[1]->sourceName, "Название") << "a field over a handler's link edits that link";
  // Three fields take the indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(info->Get(3), EIndexOutOfBoundsException);
}

TEST(HandbookFields, MappedFieldsOwnTheirLinksAndGoTogether) {
  auto handler = MakeCom<TLinkedFieldInfo>();
  handler->AddLink("ID", LinkFlags::Reverse, "Код");
  auto info = MakeCom<THandbookFieldsInfo>(*handler);

  EXPECT_TRUE(info->AddMappedField("Вид", "ВидРасхода", true));
  EXPECT_FALSE(info->AddMappedField("Другой", "видрасхода", false)) << "one field per owner column, any letter case";
  // "КОД" clashes with the handler's own link "Код": the owner column must be unique among wrapped
  // and mapped fields together.
  EXPECT_FALSE(info->AddMappedField("ID", "КОД", false));
  EXPECT_EQ(handler->Links().size(), 1u) << "mapped fields stay out of the handler's links";
  EXPECT_EQ(Fields(*info), (std::vector<FieldView>{{"ID", "Код", false, false}, {"Вид", "ВидРасхода", true, true}}));

  EXPECT_EQ(info->FindByHandbookField("вид")->LayerFieldName(), "ВидРасхода");
  // A lookup that finds nothing gives an empty pointer, while Get throws on a bad index.
  EXPECT_FALSE(info->FindByHandbookField("Нет"));
  EXPECT_FALSE(info->FindByLayerField("Нет"));

  // Only the mapped field goes; the field over the handler's link stays.
  info->RemoveMappedFields();
  EXPECT_EQ(Fields(*info), (std::vector<FieldView>{{"ID", "Код", false, false}}));
  EXPECT_EQ(info->List()->Size(), 1);
}

TEST(HandbookFieldsMapping, ReadsColumnsAndConstants) {
  using Item = HandbookFieldsMapping::Item;
  // Both separators and stray spaces are accepted, while "Пусто=" and "Без" give no item in either
  // list. For Код the outer quotes are double, so only they come off and 'a' keeps its single
  // ones.
  const auto mapping = ParseFieldsMapping(" Вид = ВидРасхода; Год='2026', Код=\"'a'\" ,Имя='\"b\"', Ставка=15,Пусто= ,Без");
  EXPECT_EQ(mapping.columns, (std::vector<Item>{{"Вид", "ВидРасхода"}}));
  EXPECT_EQ(mapping.constants,
            (std::vector<Item>{{"Год", "2026"}, {"Код", "'a'"}, {"Имя", "b"}, {"Ставка", "15"}}))
      << "one pair of single quotes, then one of double quotes, comes off; digits stay text";
  EXPECT_TRUE(ParseFieldsMapping("").columns.empty());

  std::string many;
  // The items share one column and the text ends with a comma: repeated columns are kept and the
  // trailing separator adds no item.
  for (int i = 0; i < 100000; ++i) many += "П" + std::to_string(i) + "=Поле,";
  EXPECT_EQ(ParseFieldsMapping(many).columns.size(), 100000u);
}
