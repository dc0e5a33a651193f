// The enumeration store over a throw-away database: each enumeration read once, lookups by ID,
// name, value and caption, and the columns of enumeration fields built from it.

#include <gtest/gtest.h>

#include "engine/fields/tests/uCountingQueryManager.h"
#include "engine/fields/tests/uTestFixture.h"
#include "engine/fields/uEnumStore.h"
#include "engine/fields/uGridColumns.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayerFieldsDescription.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

// Exercises the enumeration store and what is built on it, against a small database loaded from a
// fixture. A query manager that records its selects stands between the store and the database, so
// the tests can tell a cached answer from a new read. Lookups go through the store, while the
// column tests build a field and a grid column from a one-row description and drive the column's
// callbacks. The store must get its query manager before the first lookup, which SetUp does.
class EnumStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { store_.SetQueryManager(manager_); }
  size_t ValueReads() const {
    size_t count = 0;
    // A match adds one, as the comparison's bool converts to a number; selects from other tables
    // are left out of the count.
    for (const std::string& sql : manager_->selects) count += sql.find("from EnumValues") != std::string::npos;
    return count;
  }
  // Must stay above the manager: members are built in order of declaration, and the manager's
  // initialiser reads this database's settings.
  TestDatabase db_{ReadFixture("enums_fixture.sql")};
  ComPtr<TCountingQueryManager> manager_ = MakeCom<TCountingQueryManager>(db_.Settings());
  TEnumStore store_;
};

TEST_F(EnumStoreTest, AnEnumerationIsReadOnce) {
  EXPECT_EQ(store_.GetValueName(1, 2), "Неналоговые");
  EXPECT_EQ(store_.GetValueName(1, 4), "Прочие, разные");
  EXPECT_EQ(store_.GetValueName(1, 3), "") << "a value the enumeration lacks";
  EXPECT_EQ(store_.GetValueByName(1, "налоговые"), 1);
  EXPECT_EQ(store_.GetEnumValues(1)->RecordCount(), 3);
  // Five lookups by value, by name and as a whole set have cost one select, and the lookup of the
  // missing value 3 caused no second one.
  EXPECT_EQ(ValueReads(), 1u);
  EXPECT_EQ(store_.GetValueName(2, 1), "");
  EXPECT_EQ(store_.GetValueName(2, 1), "");
  EXPECT_EQ(ValueReads(), 2u) << "an enumeration without values is not asked for again";
  store_.CloseValues();
  EXPECT_EQ(store_.GetValueName(1, 1), "Налоговые");
  EXPECT_EQ(ValueReads(), 3u) << "read again after the values were closed";
}

TEST_F(EnumStoreTest, LookupsByName) {
  EXPECT_EQ(store_.GetEnumIDByName("виды ДОХОДОВ"), 1);
  // Unknown input does not raise: an ID or value comes back as -1, a name as empty text and a set
  // of values without records.
  EXPECT_EQ(store_.GetEnumIDByName("Нет такого"), -1);
  // The variant may hold either the name or the ID of the enumeration.
  EXPECT_EQ(store_.GetEnumID(Variant("Пустое")), 2);
  EXPECT_EQ(store_.GetEnumID(Variant(1)), 1);
  EXPECT_EQ(store_.GetEnumNameByID(2), "Пустое");
  EXPECT_EQ(store_.GetEnumNameByID(9), "");
  EXPECT_EQ(store_.GetValueNameByEnumName("Виды доходов", 1), "Налоговые");
  EXPECT_EQ(store_.GetValueByEnumName("Виды доходов", "НЕНАЛОГОВЫЕ"), 2);
  EXPECT_EQ(store_.GetValueByEnumName("Нет такого", "Налоговые"), -1);
  EXPECT_EQ(store_.GetEnumValuesByName("Нет такого")->RecordCount(), 0);
}

TEST_F(EnumStoreTest, ValuesAsCommaTextInAscendingOrder) {
  // The flag puts the value before the caption. A caption with a comma has its whole pair quoted,
  // value included, so that the list can be split again.
  EXPECT_EQ(store_.GetValuesCommaText(Variant("Виды доходов"), true), "1=Налоговые,2=Неналоговые,\"4=Прочие, разные\"");
  EXPECT_EQ(store_.GetValuesCommaText(Variant(1), false), "Налоговые=1,Неналоговые=2,\"Прочие, разные=4\"");
  auto copy = store_.GetEnumValues(1);
  copy->First();
  EXPECT_EQ(copy->FieldByName("Val").AsInteger(), 1);
  EXPECT_FALSE(store_.Set().HasRange()) << "the range on the cache is removed";
  const auto items = FillStringsFromTableStore(store_, "Виды доходов");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].first, "Прочие, разные");
  // The third item carries 4, not its position: the enumeration has no value 3.
  EXPECT_EQ(items[2].second, 4);
}

TEST_F(EnumStoreTest, APlainTableStoreReadsATableByItsCheckedName) {
  TTableStore table;
  table.SetQueryManager(manager_);
  table.Open("enums");
  EXPECT_EQ(table.Set().RecordCount(), 2);
  EXPECT_EQ(table.GetField(1).FieldName(), "Name");
  // The name becomes part of the statement's text, so one that is not a plain identifier is
  // refused; the count below shows that the table kept its two rows.
  EXPECT_THROW(table.Open("Enums; delete from Enums"), EIllegalArgumentException);
  EXPECT_THROW(table.Open(""), EIllegalArgumentException);
  EXPECT_EQ(QueryValue(db_.Connection(), "select count(*) from Enums").AsInt64(), 2);
}

TEST_F(EnumStoreTest, DatabaseErrorsReachTheCaller) {
  TEnumStore broken;
  // The script drops the table, so the first read of values fails in the database.
  TestDatabase empty("drop table EnumValues;");
  broken.SetQueryManager(MakeCom<TCountingQueryManager>(empty.Settings()));
  EXPECT_THROW(broken.GetValueName(1, 1), EBaseException);
  // The range set for a lookup must be gone even when the read throws, or later lookups would see
  // a narrowed set.
  EXPECT_FALSE(broken.Set().HasRange());
}

// A fields description positioned on one enumeration field "F".
ComPtr<TLayerFieldsDescription> EnumField(int type, int required) {
  auto fields = MakeCom<TLayerFieldsDescription>();
  fields->Data().Open();
  fields->Append();
  fields->Set_FieldName("F");
  fields->Set_FieldType(type);
  fields->Set_FieldRole(4);
  // Written as a raw number because 3 says more than yes or no: the column turns out read-only for
  // typing but still offers its list.
  fields->Data().FieldByName("ReadOnly").SetAsInteger(3);
  fields->Set_Required(required != 0);
  fields->Set_EnumRef(1);
  fields->Post();
  return fields;
}

TEST_F(EnumStoreTest, AnEnumerationColumnOffersAnEmptyItemAndTheValues) {
  auto row = EnumField(8, 0);
  TStaticSet set;
  TField& field = CreateLayerField(set, *row);
  auto columns = MakeCom<TGridColumns>();
  TGridColumn& column = LayerFieldTypes().GetFieldType(8).AddColumn(*columns, *row, &store_);
  // The three values are preceded by an empty item with the value -1. A required field gets no
  // such item, hence the 3 at the end of this test.
  ASSERT_EQ(column.pickList.size(), 4u);
  EXPECT_EQ(column.pickList[0].text, " ");
  EXPECT_EQ(column.pickList[0].value, -1);
  EXPECT_EQ(column.pickList[3].text, "Прочие, разные");
  EXPECT_TRUE(HasOrdinal(column.editStyle, 1));
  EXPECT_TRUE(column.readOnly);
  EXPECT_TRUE(column.listWhenReadOnly) << "no typed text, but the list is offered: the cell stays editable";
  set.Open();
  set.Append();
  // The second argument is a position in the pick list, where the empty item takes 0; position 2
  // is therefore the second value.
  column.pick(field, 2);
  EXPECT_EQ(field.AsInteger(), 2);
  EXPECT_EQ(column.displayText(field), "Неналоговые");
  column.pick(field, 0);
  EXPECT_TRUE(field.IsNull()) << "the empty item clears the value";
  EXPECT_EQ(column.displayText(field), "");
  // The enumeration has no value 3; the cell shows nothing instead of raising.
  field.SetAsInteger(3);
  EXPECT_EQ(column.displayText(field), "");
  EXPECT_EQ(LayerFieldTypes().GetFieldType(8).AddColumn(*columns, *EnumField(8, 1), &store_).pickList.size(), 3u);
}

TEST_F(EnumStoreTest, ASetOfValuesShowsTheItemsOfItsBits) {
  auto row = EnumField(18, 0);
  TStaticSet set;
  TField& field = CreateLayerField(set, *row);
  auto columns = MakeCom<TGridColumns>();
  TGridColumn& column = LayerFieldTypes().GetFieldType(18).AddColumn(*columns, *row, &store_);
  ASSERT_EQ(column.pickList.size(), 3u);
  EXPECT_TRUE(HasOrdinal(column.editStyle, 1));
  EXPECT_TRUE(HasOrdinal(column.editStyle, 4));
  set.Open();
  set.Append();
  // 5 is 1 + 4, so bits 0 and 2 are set and the first and third items are shown, joined by a
  // semicolon.
  field.SetAsInteger(5);
  EXPECT_EQ(column.displayText(field), "Налоговые; Прочие, разные");
  EXPECT_TRUE(column.ticked(field, 2));
  EXPECT_FALSE(column.ticked(field, 1));
  // The arguments are the item and its new tick state. Ticking item 1 adds 2 to 5 and gives 7;
  // unticking item 0 then takes 1 away and leaves 6.
  column.toggle(field, 1, 1, false);
  EXPECT_EQ(field.AsInteger(), 7);
  column.toggle(field, 0, 0, false);
  EXPECT_EQ(field.AsInteger(), 6);
  column.toggle(field, 0, 2, false);
  EXPECT_EQ(field.AsInteger(), 6) << "other tick states change nothing";
  // Picking an item must not overwrite the combined bits, as it would for a single-valued
  // enumeration.
  column.pick(field, 0);
  EXPECT_EQ(field.AsInteger(), 6);
  field.Clear();
  EXPECT_EQ(column.displayText(field), "");
}

}  // namespace
