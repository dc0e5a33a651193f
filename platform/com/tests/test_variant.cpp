/*
 * Pins down how a Variant converts, compares, hashes and holds its value. Most tests run tables of
 * cases through the reading methods, so a new rule usually means a new row. Numbers, texts, dates
 * and currency convert into each other where a sensible reading exists, and raise EComError where
 * none does. The last tests turn to objects and arrays, whose concerns are reference counts and
 * copying, and to the accessors that convert nothing.
 */
#include <gtest/gtest.h>

#include "platform/com/uComObject.h"
#include "platform/com/uDateTime.h"
#include "platform/com/uVariant.h"

using namespace mv;

TEST(Variant, ReadsAsNumbers) {
  struct Case {
    Variant value;
    int64_t asInt;
    double asDouble;
  };
  // Fractions round to the nearest integer, halves to the even one: 2.5 gives 2 and 3.5 gives 4.
  // Texts may have blanks around them and either a comma or a point. An integer given to
  // FromCurrency counts ten-thousandths, so 123456 is 12.3456.
  const Case cases[] = {
      {Variant(), 0, 0},
      {Variant(true), 1, 1},
      {Variant(false), 0, 0},
      {Variant(int32_t{-7}), -7, -7},
      {Variant(int64_t{1} << 40), int64_t{1} << 40, 1099511627776.0},
      {Variant(2.5), 2, 2.5},  // half to even
      {Variant(3.5), 4, 3.5},
      {Variant(" 42 "), 42, 42},
      {Variant("12,5"), 12, 12.5},
      {Variant("-0.005"), 0, -0.005},
      {Variant("1e3"), 1000, 1000},
      {Variant::FromCurrency(int64_t{123456}), 12, 12.3456},
      {Variant::FromDate(EncodeDate(2024, 1, 1)), 45292, 45292},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.AsInt64(), c.asInt) << c.value.AsString();
    EXPECT_DOUBLE_EQ(c.value.AsDouble(), c.asDouble) << c.value.AsString();
  }
}

TEST(Variant, NullAndUnconvertibleValuesRaiseExceptWhereDefined) {
  const Variant null = Variant::Null();
  // Text is the exception for Null: it reads as empty, while the number and boolean readings below
  // raise.
  EXPECT_EQ(null.AsString(), "");
  EXPECT_THROW(null.AsInt32(), EComError);
  EXPECT_THROW(null.AsDouble(), EComError);
  EXPECT_THROW(null.AsBool(), EComError);
  EXPECT_EQ(null.AsInt32Or(5), 5);
  // Empty takes the default here, although the plain integer reading gives 0 for it.
  EXPECT_EQ(Variant().AsInt32Or(5), 5);
  EXPECT_THROW(Variant("abc").AsInt32Or(5), EComError) << "only Null and Empty take the default";
  EXPECT_THROW(Variant("abc").AsInt32(), EComError);
  EXPECT_THROW(Variant("").AsDouble(), EComError);
  // A value too large for 32 bits raises instead of losing its high bits.
  EXPECT_THROW(Variant(int64_t{1} << 40).AsInt32(), EComError);
  EXPECT_THROW(Variant::Missing().AsString(), EComError);
  try {
    Variant("abc").AsInt32();
  } catch (const EComError& e) {
    EXPECT_EQ(e.Code(), DISP_E_TYPEMISMATCH);
    // The message quotes the offending text, so a user can tell which value was wrong.
    EXPECT_NE(std::string(e.what()).find("\"abc\""), std::string::npos);
  }
}

TEST(Variant, BooleansAndTexts) {
  struct Case {
    Variant value;
    bool asBool;
    std::string asString;
  };
  // Texts read as booleans by the words True and False in any case, or as numbers, where nonzero
  // is true. Doubles print with a decimal comma and drop an empty fraction: -3.0 is "-3". A date
  // at midnight prints without its time.
  const Case cases[] = {
      {Variant("True"), true, "True"},   {Variant("FALSE"), false, "FALSE"}, {Variant("0"), false, "0"},
      {Variant("2"), true, "2"},         {Variant(true), true, "True"},      {Variant(false), false, "False"},
      {Variant(12.5), true, "12,5"},     {Variant(0.1), true, "0,1"},        {Variant(-3.0), true, "-3"},
      {Variant::FromCurrency(-1.5), true, "-1,5"},
      {Variant::FromDate(EncodeDate(2024, 3, 9)), true, "09.03.2024"},
      {Variant::FromDate(EncodeDateTime({2024, 3, 9, 13, 5, 7})), true, "09.03.2024 13:05:07"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.AsBool(), c.asBool) << c.asString;
    EXPECT_EQ(c.value.AsString(), c.asString);
  }
  EXPECT_THROW(Variant("yes").AsBool(), EComError);
}

TEST(Variant, DatesAreDaysSince18991230) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
  EXPECT_EQ(EncodeDate(2000, 1, 1), 36526);
  // The whole part counts days and the fraction is the time of day: 18:30 is 18.5 / 24 = 0.770833.
  const double t = EncodeDateTime({2020, 2, 29, 18, 30, 0});
  EXPECT_DOUBLE_EQ(t, 43890.770833333336);
  const DateParts p = DecodeDateTime(t);
  EXPECT_EQ(p.year, 2020);
  EXPECT_EQ(p.month, 2);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 18);
  EXPECT_EQ(p.minute, 30);
  EXPECT_EQ(Variant("29.02.2020 18:30").AsDate(), t);
  EXPECT_EQ(Variant("2020-02-29T18:30:00").AsDate(), t);
  EXPECT_EQ(Variant("01.01.2000").AsDate(), 36526);
  // The pattern fits, but February has no 30th day; likewise there is no hour 25 below.
  EXPECT_FALSE(TryTextToDateTime("30.02.2020").has_value());
  EXPECT_FALSE(TryTextToDateTime("01.01.2000 25:00").has_value());
  EXPECT_THROW(Variant("вчера").AsDate(), EComError);
}

TEST(Variant, Comparison) {
  struct Case {
    Variant a, b;
    int expected;
  };
  // Null sorts below the other values, even an empty text, while Empty equals both 0 and "". The
  // pair of large integers differs by one at 2^53, where doubles can no longer tell them apart, so
  // integers must be compared as integers.
  const Case cases[] = {
      {Variant::Null(), Variant::Null(), 0},
      {Variant::Null(), Variant(int32_t{0}), -1},
      {Variant(""), Variant::Null(), 1},
      {Variant(), Variant(int32_t{0}), 0},
      {Variant(), Variant(""), 0},
      {Variant(int32_t{2}), Variant(2.0), 0},
      {Variant(int32_t{2}), Variant("10"), -1},  // numeric text compares as a number
      {Variant("2"), Variant("10"), 1},          // two texts compare as texts
      {Variant("abc"), Variant(int32_t{1}), 1},  // not a number: both as text
      {Variant(true), Variant(int32_t{1}), 0},
      {Variant::FromCurrency(int64_t{25000}), Variant(2.5), 0},
      {Variant::FromDate(36526), Variant(int32_t{36526}), 0},
      {Variant(int64_t{9007199254740993}), Variant(int64_t{9007199254740992}), 1},
      {Variant("Б"), Variant("А"), 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.Compare(c.b), c.expected) << c.a.AsString() << " vs " << c.b.AsString();
    // Swapping the sides must flip the sign, or sorting by Compare would have no consistent order.
    EXPECT_EQ(c.b.Compare(c.a), -c.expected) << c.b.AsString() << " vs " << c.a.AsString();
  }
  // 2 and 2.0 compare equal, so their hashes must agree for hash tables to find one by the other.
  // Identical is stricter and wants the same kind as well.
  EXPECT_EQ(Variant(int32_t{2}).Hash(), Variant(2.0).Hash());
  EXPECT_FALSE(Variant(int32_t{2}).Identical(Variant(2.0)));
  EXPECT_TRUE(Variant("x").Identical(Variant(std::string("x"))));
}

namespace {
struct IThing : virtual IUnknown {
  MV_INTERFACE("{6C1C4A40-0010-4B53-9E7B-0E4B2C0C0010}", IUnknown);
};
class TThing : public ComImplements<ComObjectRoot, IThing> {};
}  // namespace

TEST(Variant, HoldsInterfacesAndArrays) {
  ComPtr<TThing> thing = MakeCom<TThing>();
  Variant v(thing.As<IThing>());
  EXPECT_EQ(v.Type(), VarType::Unknown);
  EXPECT_TRUE(v.AsInterface<IThing>());
  // One reference belongs to `thing`, the other to the variant.
  EXPECT_EQ(thing->RefCount(), 2u);
  // Built from another interface pointer of the same object, the variant is still equal: objects
  // compare by identity.
  EXPECT_EQ(v, Variant(ComPtr<IUnknown>(thing.As<IUnknown>())));
  EXPECT_THROW(v.AsString(), EComError);
  EXPECT_FALSE(Variant::Null().AsUnknown());
  // A null pointer is stored as Empty, so a variant of type Unknown made this way has an object
  // behind it.
  EXPECT_EQ(Variant(ComPtr<IUnknown>()).Type(), VarType::Empty);

  Variant a = Variant::MakeArray(1, 3);
  a.MutableArray().At(1) = "x";
  a.MutableArray().At(3) = int32_t{3};
  Variant copy = a;
  // Writing to the copy must leave `a` untouched.
  copy.MutableArray().At(1) = "changed";
  EXPECT_EQ(a.Array().At(1).AsString(), "x") << "arrays have value semantics";
  EXPECT_EQ(a.Array().LowBound(), 1);
  EXPECT_EQ(a.Array().HighBound(), 3);
  EXPECT_THROW(a.Array().At(0), EComError);
  EXPECT_THROW(a.Array().At(4), EComError);

  // Each pair is a low bound and a count, not two bounds: indexes run 0 to 1 and 1 to 3, six items
  // in all. That makes {1, 3} the last one.
  VariantArray grid({{0, 2}, {1, 3}});
  grid.At({1, 3}) = "corner";
  EXPECT_EQ(grid.Items().back().AsString(), "corner");
  EXPECT_TRUE(Variant::Missing().IsMissing());
}

TEST(Variant, HotPathAccessorsReadOnlyTheKindHeldAndSettersReplaceAnyKind) {
  const Variant small(int32_t{7}), large(int64_t{1} << 40), flag(true), text("7");
  ASSERT_NE(small.IfInt32(), nullptr);
  EXPECT_EQ(*small.IfInt32(), 7);
  // A null result means another kind is held, so callers must test the pointer before reading
  // through it.
  EXPECT_EQ(small.IfInt64(), nullptr) << "no conversion between the integer kinds";
  ASSERT_NE(large.IfInt64(), nullptr);
  EXPECT_EQ(*large.IfInt64(), int64_t{1} << 40);
  ASSERT_NE(flag.IfBool(), nullptr);
  EXPECT_TRUE(*flag.IfBool());
  EXPECT_EQ(text.IfInt32(), nullptr);
  EXPECT_EQ(text.IfBool(), nullptr);
  EXPECT_EQ(text.IfUnknown(), nullptr);
  ComPtr<TThing> thing = MakeCom<TThing>();
  const Variant object(thing.As<IThing>());
  // The pointer stays usable only while something holds the object; here `thing` and `object` do.
  EXPECT_EQ(object.IfUnknown(), thing.As<IUnknown>().Get());
  EXPECT_EQ(thing->RefCount(), 2u) << "borrowed: no reference taken";

  Variant v("текст");
  // The variant held a text before; Identical then checks that both the kind and the value were
  // replaced.
  v.SetInt32(5);
  EXPECT_TRUE(v.Identical(Variant(int32_t{5})));
  v.SetInt64(int64_t{1} << 33);
  EXPECT_TRUE(v.Identical(Variant(int64_t{1} << 33)));
  v.SetBool(false);
  EXPECT_TRUE(v.Identical(Variant(false)));
}
