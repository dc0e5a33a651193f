// Names checked against the catalogue: only user tables and their columns are found, spelt as
// the catalogue spells them, whatever text asks.

#include <gtest/gtest.h>

#include "platform/zelmar5/db/uFbCatalogue.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

// The view exists so that the catalogue holds a user-made relation that is not a table; looking it
// up must fail just as a system table does.
TEST(Catalogue, OnlyUserTablesAndTheirColumnsAreFound) {
  TestDatabase db("create view Layer_Names as select Name from Layers;");
  FbTransaction transaction(db.Connection());
  transaction.Begin();
  // One character over the limit. It is a named string because the cases below keep only its
  // c_str() pointer.
  const std::string tooLong(kMaxCatalogueName + 1, 'x');
  struct Case {
    const char* table;
    const char* column;
    bool found;
    const char* spelt;
    const char* column_spelt;
  };
  // `found` speaks of the table alone: a column that is unknown or too long still finds LAYERS,
  // with an empty column name.
  const Case cases[] = {
      {"layers", "alias", true, "LAYERS", "ALIAS"},
      {"LayerTypes", "Нет", true, "LAYERTYPES", ""},
      {"Layers", tooLong.c_str(), true, "LAYERS", ""},
      {"Layer_Names", "Name", false, "", ""},
      {"rdb$relations", "rdb$relation_name", false, "", ""},
      {"x' or 1=1 --", "ID", false, "", ""},
      {"Layers\"; drop table Layers; --", "ID", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const auto found = FindCatalogueTable(transaction, c.table, c.column);
    // ASSERT leaves the test on a mismatch, so `found` is not dereferenced when empty.
    ASSERT_EQ(found.has_value(), c.found);
    if (!found) continue;
    EXPECT_EQ(found->table, c.spelt);
    EXPECT_EQ(found->column, c.column_spelt);
  }
  EXPECT_FALSE(FindCatalogueTable(transaction, std::string(kMaxCatalogueName + 1, 'L'), "ID"));
  transaction.RollBack();
}

// A quote inside the name is doubled and the whole is wrapped, so A"B becomes "A""B".
TEST(Catalogue, QuotedNamesDoubleTheirQuotes) {
  EXPECT_EQ(QuotedIdentifier("LAYERS"), "\"LAYERS\"");
  EXPECT_EQ(QuotedIdentifier("A\"B"), "\"A\"\"B\"");
}
