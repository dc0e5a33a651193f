#include <gtest/gtest.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"

using namespace mv;

TEST(Collections, ArrayListIteratesAndRemovesCurrent) {
  auto list = MakeCom<TArrayList>();
  EXPECT_TRUE(list->IsEmpty());
  for (const char* text : {"а", "б", "в", "г"}) list->Add(PackValue(text));
  auto it = list->Iterator();
  std::string seen;
  while (it->HasNext()) {
    const std::string text = UnpackValue(it->Next().Get()).AsString();
    seen += text;
    if (text == "б" || text == "в") {
      it->Remove();
      EXPECT_THROW(it->Remove(), EIllegalArgumentException) << "only the item Next returned can go";
    }
  }
  EXPECT_EQ(seen, "абвг");
  ASSERT_EQ(list->Size(), 2);
  EXPECT_EQ(UnpackValue(list->Get(1).Get()).AsString(), "г");
  EXPECT_THROW(list->Get(2), EIndexOutOfBoundsException);

  list->AddAll(list.Get());
  EXPECT_EQ(list->Size(), 4) << "adding a list to itself doubles it once";
  EXPECT_EQ(list->IndexOf(PackValue("г").Get()), 1) << "IndexOf compares by Equals";
}

TEST(Collections, SetAdapterIgnoresDuplicates) {
  auto list = MakeCom<TArrayList>();
  auto set = MakeCom<TListToSetAdapter>(list);
  set->Add(PackValue(int32_t{1}));
  set->Add(PackValue(int64_t{1}));
  set->Add(PackValue("1"));  // a text box equals a number box holding the same value
  set->Add(PackValue(int32_t{2}));
  EXPECT_EQ(list->Size(), 2);
}

TEST(Collections, StringKeyMapKeepsFirstPutOrder) {
  auto map = MakeCom<TStringKeyMap>();
  map->Put("B", PackValue(int32_t{1}));
  map->Put("A", PackValue(int32_t{2}));
  map->Put("B", PackValue(int32_t{3}));
  EXPECT_EQ(map->Keys(), (std::vector<std::string>{"B", "A"}));
  EXPECT_FALSE(map->ContainsKey("b")) << "keys compare exactly";
  std::vector<int64_t> values;
  for (auto it = map->Values(); it->HasNext();) values.push_back(UnpackValue(it->Next().Get()).AsInt64());
  EXPECT_EQ(values, (std::vector<int64_t>{3, 2}));
  map->Remove("B");
  EXPECT_EQ(map->Size(), 1);
  EXPECT_FALSE(map->Get("B"));
}

TEST(Collections, BoxedValuesAndIndexOfString) {
  EXPECT_EQ(TStringValue::HashOf("abc"), TStringValue::HashOf("abc"));
  EXPECT_NE(TStringValue::HashOf("A"), TStringValue::HashOf("B"));
  auto box = PackValue(2.5).As<IValueBox>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Value().AsDouble(), 2.5);
  auto object = MakeCom<TArrayList>();
  EXPECT_EQ(PackValue(Variant(object.As<IUnknown>())).Get(), object.As<IUnknown>().Get());
  EXPECT_TRUE(UnpackValue(nullptr).IsNull());
  EXPECT_EQ(IndexOfString("контейнер", {"", "Контейнер", "Фабрика"}), 1);
  EXPECT_EQ(IndexOfString("", {"", "Контейнер"}), 0);
  EXPECT_EQ(IndexOfString("Реестр", {"", "Контейнер"}), -1);
}
