/*
 * Pins down the contracts of the lists, maps, boxes and iterators that other code builds on. Items
 * go in through PackValue and come out through UnpackValue, and lookups mostly use freshly made
 * boxes, so a match proves comparison by value and not by pointer. Many steps change one list in
 * sequence, so an expected text depends on the steps before it in the same test. Joined turns a
 * list's order into one string for comparison.
 */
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
      // Removing "б" moves "в" into its place, so the iterator has to step back or "в" would be
      // skipped.
      it->Remove();
      EXPECT_THROW(it->Remove(), EIllegalArgumentException) << "only the item Next returned can go";
    }
  }
  EXPECT_EQ(seen, "абвг");
  ASSERT_EQ(list->Size(), 2);
  EXPECT_EQ(UnpackValue(list->Get(1).Get()).AsString(), "г");
  EXPECT_THROW(list->Get(2), EIndexOutOfBoundsException);

  // The source grows while it is being read, so the copy has to stop at the original two items:
  // "аг" becomes "агаг".
  list->AddAll(list.Get());
  EXPECT_EQ(list->Size(), 4) << "adding a list to itself doubles it once";
  EXPECT_EQ(list->IndexOf(PackValue("г").Get()), 1) << "IndexOf compares by Equals";
}

TEST(Collections, SetAdapterIgnoresDuplicates) {
  auto list = MakeCom<TArrayList>();
  // The adapter keeps no items of its own here: what it accepts lands in the wrapped list, whose
  // size is checked below.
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
  // Putting "B" again replaces 1 by 3 but keeps its first place, so the values read 3, 2 in key
  // order.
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
  // Different hashes are expected for these two texts only; hashes in general may collide.
  EXPECT_NE(TStringValue::HashOf("A"), TStringValue::HashOf("B"));
  auto box = PackValue(2.5).As<IValueBox>();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->Value().AsDouble(), 2.5);
  auto object = MakeCom<TArrayList>();
  // A variant that already holds an object is passed through without a box, so the very same
  // pointer comes back.
  EXPECT_EQ(PackValue(Variant(object.As<IUnknown>())).Get(), object.As<IUnknown>().Get());
  EXPECT_TRUE(UnpackValue(nullptr).IsNull());
  // The search ignores letter case, Cyrillic included, and an empty text is an ordinary item that
  // can be found at index 0.
  EXPECT_EQ(IndexOfString("контейнер", {"", "Контейнер", "Фабрика"}), 1);
  EXPECT_EQ(IndexOfString("", {"", "Контейнер"}), 0);
  EXPECT_EQ(IndexOfString("Реестр", {"", "Контейнер"}), -1);
}

namespace {
ComPtr<IList> ListOf(std::initializer_list<const char*> texts) {
  auto list = MakeCom<TArrayList>();
  for (const char* text : texts) list->Add(PackValue(text));
  return list;
}
// Reads by index and not by iterator, so the iterator tests do not rest on the thing they check.
std::string Joined(IList& list) {
  std::string text;
  for (int32_t i = 0; i < list.Size(); ++i) text += UnpackValue(list.Get(i).Get()).AsString();
  return text;
}
}  // namespace

TEST(Collections, ListOperationsBuiltOnIList) {
  auto list = ListOf({"а", "б", "в", "б"});
  // From "абвб", index 0 gives "яабвб", index 5 equals the size and appends to "яабвбю", and index
  // 2 gives "яаэбвбю".
  ListInsert(*list, 0, PackValue("я"));
  ListInsert(*list, 5, PackValue("ю"));
  ListInsert(*list, 2, PackValue("э"));
  EXPECT_EQ(Joined(*list), "яаэбвбю");
  // With seven items, 7 would still append; 8 is the first index refused.
  EXPECT_THROW(ListInsert(*list, 8, PackValue("х")), EIndexOutOfBoundsException);
  EXPECT_THROW(ListInsert(*list, -1, PackValue("х")), EIndexOutOfBoundsException);
  EXPECT_EQ(list->Size(), 7) << "a refused insert changes nothing";

  EXPECT_EQ(ListLastIndexOf(*list, PackValue("б").Get()), 5);
  EXPECT_EQ(ListLastIndexOf(*list, PackValue("ж").Get()), -1);
  // The first "б", at index 3, goes and the one at index 5 stays, giving "яаэвбю".
  EXPECT_TRUE(ListRemoveItem(*list, PackValue("б").Get()));
  EXPECT_FALSE(ListRemoveItem(*list, PackValue("ж").Get()));
  EXPECT_EQ(Joined(*list), "яаэвбю");

  EXPECT_TRUE(ListContainsAll(*list, ListOf({"ю", "я"}).Get()));
  EXPECT_FALSE(ListContainsAll(*list, ListOf({"ю", "ж"}).Get()));
  // The answer tells whether the list changed, so the absent "ж" does no harm here, but alone it
  // gives false below.
  EXPECT_TRUE(ListRemoveAll(*list, ListOf({"я", "ю", "ж"}).Get()));
  EXPECT_FALSE(ListRemoveAll(*list, ListOf({"ж"}).Get()));
  EXPECT_EQ(Joined(*list), "аэвб");
  // The kept items stay in the list's own order, "ав", though the argument names them the other
  // way round.
  EXPECT_TRUE(ListRetainAll(*list, ListOf({"в", "а"}).Get()));
  EXPECT_EQ(Joined(*list), "ав");
  EXPECT_FALSE(ListRetainAll(*list, list.Get())) << "a list keeps all of itself";

  EXPECT_TRUE(ListInsertAll(*list, 1, list.Get())) << "inserting a list into itself ends";
  EXPECT_EQ(Joined(*list), "аавв");
  // The end index is excluded: 1 to 3 takes items 1 and 2 of "аавв". Equal bounds give an empty
  // list even at the very end, and reversed bounds raise.
  EXPECT_EQ(Joined(*SubList(*list, 1, 3)), "ав");
  EXPECT_EQ(SubList(*list, 4, 4)->Size(), 0);
  EXPECT_THROW(SubList(*list, 3, 2), EIndexOutOfBoundsException);
  EXPECT_TRUE(ListRemoveAll(*list, list.Get()));
  EXPECT_TRUE(list->IsEmpty()) << "a list removes all of itself";

  auto set = MakeCom<TListToSetAdapter>(ListOf({"а", "б"}));
  // The new item is appended and then has to be moved into place, or the adapter, which refuses
  // duplicates, must be left as it was.
  ListInsert(*set, 1, PackValue("в"));
  EXPECT_EQ(Joined(*set), "авб") << "any list takes an item at an index through its own operations";
  ListInsert(*set, 1, PackValue("а"));
  EXPECT_EQ(Joined(*set), "авб") << "a set that holds the item keeps it where it was";
}

TEST(Collections, ListIteratorWalksBothWaysAndChangesTheList) {
  auto list = ListOf({"а", "б", "в", "г"});
  // The cursor stands between items: at 2 it lies between "б" and "в", so Previous answers "б" and
  // moves the cursor to 1.
  auto it = ListIterator(list, 2);
  EXPECT_EQ(it->NextIndex(), 2);
  EXPECT_EQ(it->PreviousIndex(), 1);
  EXPECT_EQ(UnpackValue(it->Previous().Get()).AsString(), "б");
  it->Set(PackValue("Б"));
  it->Remove();
  EXPECT_EQ(Joined(*list), "авг");
  EXPECT_THROW(it->Set(PackValue("х")), EIllegalArgumentException) << "no current item after Remove";
  // Insert puts "ё" at index 1 and moves the cursor to 2, so Next goes on with "в" and the later
  // walk back begins with "ё".
  it->Insert(PackValue("ё"));
  EXPECT_EQ(Joined(*list), "аёвг");
  EXPECT_EQ(UnpackValue(it->Next().Get()).AsString(), "в") << "the inserted item stands behind the cursor";
  EXPECT_EQ(UnpackValue(it->Previous().Get()).AsString(), "в");
  std::string back;
  while (it->HasPrevious()) back += UnpackValue(it->Previous().Get()).AsString();
  EXPECT_EQ(back, "ёа");
  EXPECT_THROW(it->Previous(), EIndexOutOfBoundsException);
  // For four items, position 4 is the end and valid, as the next line shows; 5 is out of range.
  EXPECT_THROW(ListIterator(list, 5), EIndexOutOfBoundsException);
  EXPECT_FALSE(ListIterator(list, 4)->HasNext());
}

TEST(Collections, HashMapKeysByValueInFirstPutOrder) {
  auto map = MakeCom<THashMap>();
  // Each call makes a new box, so no lookup below can succeed by pointer identity.
  auto key = [](const Variant& value) { return PackValue(value).As<IObject>(); };
  EXPECT_TRUE(map->IsEmpty());
  // Put answers the value it replaced, hence nil for a new key.
  EXPECT_FALSE(map->Put(key(1), PackValue("один")));
  EXPECT_FALSE(map->Put(key("два"), PackValue("два")));
  EXPECT_FALSE(map->Put(key(3), PackValue("три")));
  // A 64-bit 1 equals the 32-bit 1 already stored, so the size stays at three.
  EXPECT_EQ(UnpackValue(map->Put(key(int64_t{1}), PackValue("I")).Get()).AsString(), "один")
      << "an equal key replaces the value and answers the one before";
  EXPECT_EQ(map->Size(), 3);
  EXPECT_TRUE(map->ContainsKey(key("два").Get()));
  EXPECT_TRUE(map->ContainsValue(PackValue("три").Get()));
  EXPECT_FALSE(map->ContainsValue(PackValue("один").Get()));
  EXPECT_EQ(UnpackValue(map->Remove(key("два").Get()).Get()).AsString(), "два");
  EXPECT_FALSE(map->Remove(key("два").Get()));
  EXPECT_FALSE(map->Get(key("два").Get()));
  // Removal gave up the old place, so "два" now goes to the end, after 1 and 3.
  EXPECT_FALSE(map->Put(key("два"), PackValue("снова")));
  EXPECT_EQ(Joined(*map->Values()), "Iтриснова");
  auto entries = map->Entries();
  ASSERT_EQ(entries->Size(), 3);
  auto last = entries->Get(2).As<IMapEntry>();
  EXPECT_EQ(UnpackValue(last->GetKey().Get()).AsString(), "два");
  EXPECT_EQ(UnpackValue(last->GetValue().Get()).AsString(), "снова");
  EXPECT_EQ(map->Keys()->Size(), 3);
  // A null key raises, whereas an absent key just answers nil.
  EXPECT_THROW(map->Get(nullptr), EIllegalArgumentException);
  map->Clear();
  EXPECT_TRUE(map->IsEmpty());
  EXPECT_FALSE(map->ContainsKey(key(3).Get()));
}
