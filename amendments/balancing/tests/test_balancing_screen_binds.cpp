// The side picture of a basis row: which rows came from the lower basis, which an operation
// inserted, and which show none.

#include <gtest/gtest.h>

#include "amendments/balancing/uBalancingScreenBinds.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

TEST(BasisSidePicture, RowsFromBelowAndRowsOfOperationsGetTheirPictures) {
  TStaticSet basis;
  basis.AddField("ID", FieldType::Integer);
  basis.AddField("Count", FieldType::Integer);
  basis.AddField("CntRecFromNextBasis", FieldType::Integer);
  basis.AddField("ЗаписьВставлена", FieldType::Integer);
  basis.Open();
  // A basis without records has no current row to read, so the function must answer with no
  // picture here instead of reaching for field values.
  EXPECT_FALSE(SidePictureOfBasisRow(basis)) << "an empty basis";
  struct TCase {
    Variant id, count, fromNext, inserted;
    int32_t index;  // -1: no picture
  };
  // Taken together the cases show the rule. A row gets a picture when its ID is null or
  // "ЗаписьВставлена" is 1. The index is then 1 if "CntRecFromNextBasis" is at least "Count" (2 of
  // 2, or 3 against 1) and 0 if it is smaller (1 of 2) or both are null.
  const TCase cases[] = {
      {Variant::Null(), Variant(2), Variant(2), Variant::Null(), 1},
      {Variant::Null(), Variant(2), Variant(1), Variant::Null(), 0},
      {Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), 0},
      {Variant(7), Variant(1), Variant(3), Variant(1), 1},
      {Variant(7), Variant(3), Variant(1), Variant(1), 0},
      {Variant(7), Variant(3), Variant(1), Variant(0), -1},
      {Variant(7), Variant::Null(), Variant::Null(), Variant::Null(), -1},
  };
  for (const TCase& c : cases) {
    // Rows pile up in the one set, and the row just posted is the current one that the function
    // looks at.
    basis.Append();
    basis.FieldByName("ID").SetValue(c.id);
    basis.FieldByName("Count").SetValue(c.count);
    basis.FieldByName("CntRecFromNextBasis").SetValue(c.fromNext);
    basis.FieldByName("ЗаписьВставлена").SetValue(c.inserted);
    basis.Post();
    const auto picture = SidePictureOfBasisRow(basis);
    // One row is added per case, so the record count in the trace is the one-based number of the
    // failing case.
    SCOPED_TRACE(basis.RecordCount());
    if (c.index < 0) {
      EXPECT_FALSE(picture);
      continue;
    }
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->first, c.index);
    EXPECT_EQ(picture->second, c.index == 1 ? "Запись вставлена из нижнего базиса" : "Запись вставлена операцией");
  }
}

}  // namespace
