#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uRecordFinder.h"

using namespace mv;

namespace {

// Records of (Ключ, Контекст, Имя); the finder is built over Ключ.
struct FinderFixture {
  TStaticSet set;
  FinderFixture() {
    set.AddField("Ключ", FieldType::String, 20);
    set.AddField("Контекст", FieldType::String, 20);
    set.AddField("Имя", FieldType::String, 20);
    set.AddField("Число", FieldType::Integer);
    set.Open();
    for (const char* row : {"k1,c1,a", "k2,c1,b", "k1,c2,c", "k3,,d", "k2,c1,e"}) Append(row);
    set.CommitUpdates();
  }
  // "key,context,name"; an empty part stays null.
  RecBuf Append(const std::string& row) {
    const std::vector<std::string> parts = SplitText(row, ',');
    set.Append();
    for (size_t i = 0; i < parts.size(); ++i)
      if (!parts[i].empty()) set.Fields(static_cast<int>(i)).SetAsString(parts[i]);
    set.Post();
    return set.CurrentRecord();
  }
  bool GotoName(const std::string& name) { return set.Locate("Имя", Variant(name)); }
  void SetKey(const std::string& name, const std::string& key) {
    ASSERT_TRUE(GotoName(name));
    set.Edit();
    set.FieldByName("Ключ").SetAsString(key);
    set.Post();
  }

  // Each search answers as Locate does from the same record: found or not, and where it leaves
  // the cursor.
  void ExpectLocateAnswers(TRecordFinder& finder) {
    struct Search {
      const char* fields;
      Variant values;
    };
    const std::vector<Search> searches{
        {"Ключ", Variant("k1")},
        {"Ключ", Variant("k2")},
        {"Ключ", Variant("k3")},
        {"Ключ", Variant("k4")},
        {"Ключ", Variant("нет")},
        {"Ключ", Variant("")},
        {"Ключ", Variant::Null()},
        {"Ключ;Контекст", Variant::MakeArray({Variant("k1"), Variant("c2")})},
        {"Ключ,Контекст", Variant::MakeArray({Variant("k2"), Variant("c1")})},
        {"Ключ;Контекст", Variant::MakeArray({Variant("k3"), Variant::Null()})},
        {"Ключ;Контекст", Variant::MakeArray({Variant("k1"), Variant("c9")})},
        {"Ключ;Число", Variant::MakeArray({Variant("k1"), Variant(int32_t{5})})},
        {"Имя", Variant("b")},
    };
    for (const Search& search : searches) {
      for (const char* start : {"a", "d"}) {
        SCOPED_TRACE(std::string(search.fields) + " = " + (search.values.IsArray() ? "[…]" : search.values.AsString()) +
                     " from " + start);
        if (!GotoName(start)) set.First();
        const bool expected = set.Locate(search.fields, search.values);
        const RecBuf expectedRecord = set.CurrentRecord();
        if (!GotoName(start)) set.First();
        EXPECT_EQ(finder.Locate(search.fields, search.values), expected);
        EXPECT_EQ(set.CurrentRecord(), expectedRecord);
      }
    }
  }
};

}  // namespace

TEST(RecordFinder, AnswersAsLocateOverTheRecordsItWasBuiltOn) {
  FinderFixture f;
  TRecordFinder finder(f.set, "Ключ");
  f.ExpectLocateAnswers(finder);
  // With an index the first in view order is another of the duplicates.
  f.set.SetIndexFieldNames("-Имя");
  f.ExpectLocateAnswers(finder);
}

// Records appended or rekeyed and noted are found; records deleted, rekeyed away or hidden by a
// filter are not, noted or not.
TEST(RecordFinder, FollowsTheRecordsTheCallerNotes) {
  FinderFixture f;
  TRecordFinder finder(f.set, "Ключ");
  finder.Note(f.Append("k4,c1,f"));
  f.SetKey("b", "k3");
  ASSERT_TRUE(f.GotoName("b"));
  finder.Note(f.set.CurrentRecord());
  f.SetKey("c", "k5");  // not noted: it only leaves k1
  ASSERT_TRUE(f.GotoName("e"));
  f.set.Delete();
  f.ExpectLocateAnswers(finder);
  f.set.SetFilter("Имя <> 'a'");
  f.set.SetFiltered(true);
  f.ExpectLocateAnswers(finder);
}

// Without a text field to hash every search is Locate's, its errors included.
TEST(RecordFinder, ASetWithoutTheTextFieldLeavesEverySearchToLocate) {
  FinderFixture f;
  TRecordFinder byNumber(f.set, "Число");
  TRecordFinder missing(f.set, "Нет");
  f.ExpectLocateAnswers(byNumber);
  f.ExpectLocateAnswers(missing);
  TRecordFinder finder(f.set, "Ключ");
  EXPECT_THROW(finder.Locate("Ключ;Нет", Variant::MakeArray({Variant("k1"), Variant("x")})), std::exception);
  EXPECT_THROW(finder.Locate("Ключ;Контекст", Variant("k1")), std::exception);
}
