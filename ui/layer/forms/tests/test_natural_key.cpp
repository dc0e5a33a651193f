// The natural-key order dialog over a field table of a layer description.

#include <gtest/gtest.h>

#include "ui/layer/forms/uLayerNaturalKey.h"

namespace mv {
namespace {

// A field table: (name, position in the key) per field.
struct TFieldTable {
  // Builds the table in memory and posts each row, which leaves the cursor on the last field
  // given. A key of 0 stands for a field outside the key.
  explicit TFieldTable(std::initializer_list<std::pair<const char*, int>> fields) {
    set.AddField("ИмяПоля", FieldType::String, 40);
    set.AddField("НатуральныйКлюч", FieldType::Integer);
    set.Open();
    for (const auto& [name, key] : fields) {
      set.Append();
      set.FieldByName("ИмяПоля").SetAsString(name);
      set.FieldByName("НатуральныйКлюч").SetAsInteger(key);
      set.Post();
    }
  }
  int KeyOf(const char* name) {
    // Moves the table's cursor to the named field. A missing name fails the test but does not stop
    // it, and the key of the current row is then returned.
    EXPECT_TRUE(set.Locate("ИмяПоля", Variant(name))) << name;
    return static_cast<int>(set.FieldByName("НатуральныйКлюч").AsInteger());
  }
  TStaticSet set;
};

// "name=key" of the dialog's rows in their order.
std::string Listed(TfrmNaturalKey& dialog) {
  std::string rows;
  // Puts the cursor back on return, so listing the rows between clicks does not change which row
  // the next move acts on.
  TPositionGuard keep(dialog.ssNKeys);
  for (dialog.ssNKeys.First(); !dialog.ssNKeys.Eof(); dialog.ssNKeys.Next())
    rows += (rows.empty() ? "" : ",") + dialog.ssNKeys.FieldByName("FieldName").AsString() + "=" +
            dialog.ssNKeys.FieldByName("NaturalKey").AsString();
  return rows;
}

TEST(NaturalKey, FreeNumberIsTheSmallestUnusedFromOneWhateverTheFilter) {
  struct Case {
    std::initializer_list<std::pair<const char*, int>> fields;
    int free;
  };
  // With 0, 1, 2 and 4 in use the answer is 3: zeros do not count and the gap comes before the
  // end. An empty table and one with only zeros both give 1.
  for (const Case& c : {Case{{{"А", 0}, {"Б", 1}, {"В", 2}, {"Г", 4}}, 3}, Case{{}, 1}, Case{{{"А", 0}, {"Б", 0}}, 1}}) {
    TFieldTable table(c.fields);
    EXPECT_EQ(FindFreeNaturalKeyNumber(table.set, "НатуральныйКлюч"), c.free);
  }
  TFieldTable filtered({{"А", 1}, {"Б", 2}});
  // The filter hides "Б" with its number 2. A search over the visible rows alone would return 2,
  // which is already taken.
  filtered.set.SetFilter("НатуральныйКлюч = 1");
  filtered.set.SetFiltered(true);
  EXPECT_EQ(FindFreeNaturalKeyNumber(filtered.set, "НатуральныйКлюч"), 3);
}

TEST(NaturalKey, DialogListsTheKeyFieldsAndTheCurrentFieldAtTheFirstFreePosition) {
  TFieldTable table({{"Код", 1}, {"Имя", 0}, {"Год", 3}});
  // Prepare works on the table's current record, so the field has to be located first. "Имя" has
  // no position, and with 1 and 3 taken it is offered 2.
  table.set.Locate("ИмяПоля", Variant("Имя"));
  TfrmNaturalKey dialog;
  dialog.Prepare(table.set, "НатуральныйКлюч", "НатуральныйКлюч", "ИмяПоля");
  EXPECT_EQ(dialog.form->Caption().toStdString(), "\"НатуральныйКлюч\" для \"Имя\"");
  EXPECT_EQ(Listed(dialog), "Код=1,Имя=2,Год=3");
  EXPECT_FALSE(dialog.ssNKeys.UpdatesPending());

  // "Год" already has position 3 and keeps it. "Имя" is gone from the list because the position
  // offered before was never written to the table.
  table.set.Locate("ИмяПоля", Variant("Год"));
  dialog.Prepare(table.set, "Ключ", "НатуральныйКлюч", "ИмяПоля");
  EXPECT_EQ(Listed(dialog), "Код=1,Год=3");
}

TEST(NaturalKey, MovesExchangeNeighboursAndOnlyOkWritesThemBack) {
  TFieldTable table({{"Код", 1}, {"Имя", 2}, {"Год", 5}});
  TfrmNaturalKey dialog;
  dialog.Prepare(table.set, "Ключ", "НатуральныйКлюч", "ИмяПоля");
  EXPECT_FALSE(dialog.bbUp->Enabled());
  // Calls the handler directly, since a click on the disabled button would not reach it.
  dialog.UpClick();  // the first row stays
  EXPECT_EQ(Listed(dialog), "Код=1,Имя=2,Год=5");
  dialog.ssNKeys.Last();
  dialog.DownClick();  // so does the last
  EXPECT_EQ(Listed(dialog), "Код=1,Имя=2,Год=5");
  // The numbers 1, 2, 5 stay in their places and the names change rows, so the gap before 5
  // survives each move.
  dialog.UpClick();
  EXPECT_EQ(Listed(dialog), "Код=1,Год=2,Имя=5");
  EXPECT_EQ(dialog.ssNKeys.FieldByName("FieldName").AsString(), "Год") << "the moved row stays current";
  dialog.ssNKeys.First();
  dialog.DownClick();
  EXPECT_EQ(Listed(dialog), "Год=1,Код=2,Имя=5");

  // The runner takes the place of the modal loop: ShowModal calls it, and it presses the button.
  SetModalRunner([&](TForm&) { dialog.bbCancel->Click(); });
  EXPECT_EQ(dialog.ShowModal(), mrCancel);
  EXPECT_EQ(table.KeyOf("Год"), 5) << "cancel changes nothing";
  SetModalRunner([&](TForm&) { dialog.bbOk->Click(); });
  // OK alone only ends the dialog; the caller writes the new order to the table with ApplyOrder.
  if (dialog.ShowModal() == mrOk) dialog.ApplyOrder();
  // The runner refers to the local dialog, so it is removed before the dialog goes out of scope.
  SetModalRunner(nullptr);
  EXPECT_EQ(table.KeyOf("Год"), 1);
  EXPECT_EQ(table.KeyOf("Код"), 2);
  EXPECT_EQ(table.KeyOf("Имя"), 5);
}

}  // namespace
}  // namespace mv
