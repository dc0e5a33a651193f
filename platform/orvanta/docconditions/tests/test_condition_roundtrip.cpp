// Every text the constructor writes reads back to an equal condition: a property over many
// generated conditions, with the values that are hard to write (extreme numbers, quotes,
// dates with milliseconds) and names that are words of the database server.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/com/uDateTime.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/orvanta/docconditions/uConditionParser.h"
#include "platform/orvanta/docconditions/uConditionWriter.h"

using namespace mv;

namespace {

class ConditionGenerator {
 public:
  explicit ConditionGenerator(uint32_t seed) : random_(seed) {}

  // A condition nesting at most `depth` conditions deep; without the written forms that read
  // back as another shape ("1 = 0" for an empty IN, a junction of one as its operand).
  ComPtr<IDocCondition> Condition(int depth) {
    const int32_t operation = depth > 0 ? Pick(coNotEqual, coNot) : Pick(coNotEqual, coIsNotNull);
    switch (operation) {
      case coIn: {
        std::vector<Variant> operands{Field()};
        // As value operands: a plain text would be a comma-separated list.
        for (int i = Pick(1, 4); i > 0; --i) operands.emplace_back(constructor_->CreateValueOperand(Value()));
        return Build(operation, operands);
      }
      case coLike:
      case coStarting:
      case coContaining: return Build(operation, {Field(), Variant(Text())});
      case coBetween: return Build(operation, {Field(), Value(), Value()});
      case coIsNull:
      case coIsNotNull: return Build(operation, {Field()});
      case coOr:
      case coAnd: {
        std::vector<Variant> operands;
        for (int i = Pick(2, 3); i > 0; --i) operands.emplace_back(Condition(depth - 1));
        return Build(operation, operands);
      }
      case coNot: return Build(operation, {Variant(Condition(depth - 1))});
      default: {
        // Comparisons: a field with a value either way round, two fields or two values.
        const int shape = Pick(0, 3);
        return Build(operation, {shape == 3 ? Value() : Field(), shape == 0 ? Field() : Value()});
      }
    }
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  ComPtr<IDocCondition> Build(int32_t operation, const std::vector<Variant>& operands) {
    return constructor_->CreateCondition(operation, operands);
  }

  Variant Field() {
    static const char* const kNames[] = {"Name", "User", "DATE", "Current_Role", "Сумма", "Счет.Код",
                                         "A||B",  "ld.x$1_", "Ёлка", "Order", "Select", "Code || Счет.Код"};
    return Variant(constructor_->CreateFieldOperand(kNames[Pick(0, std::size(kNames) - 1)]));
  }

  std::string Text() {
    static const char* const kPieces[] = {"a", "It's", "\"", "''", "Иванов", "%", "*", "?", "_", ",", " ", "\n",
                                          "--", "/*", ")", "1e19", "ё", "\\"};
    std::string text;
    for (int i = Pick(0, 4); i > 0; --i) text += kPieces[Pick(0, std::size(kPieces) - 1)];
    return text;
  }

  Variant Value() {
    static const double kDoubles[] = {0.1,    -2.5,    1e19,    -1e19,   1.8e19, 1e300, -1.7976931348623157e308,
                                      1e-300, 5e-324,  123456789012345678.0, -0.0, 12.0, 0.3333333333333333};
    static const int64_t kIntegers[] = {0,         1,         -1,          std::numeric_limits<int32_t>::max(),
                                        std::numeric_limits<int32_t>::min(), 3000000000LL,
                                        std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    switch (Pick(0, 6)) {
      case 0: return Variant(kDoubles[Pick(0, std::size(kDoubles) - 1)]);
      case 1: {
        const int64_t v = kIntegers[Pick(0, std::size(kIntegers) - 1)];
        return v >= INT32_MIN && v <= INT32_MAX ? Variant(static_cast<int32_t>(v)) : Variant(v);
      }
      case 2: return Variant(std::uniform_real_distribution<double>(-1e25, 1e25)(random_));
      case 3: {
        constexpr int64_t kScaled = 1'000'000'000'000;  // a hundred million in ten-thousandths
        return Variant::FromCurrency(std::uniform_int_distribution<int64_t>(-kScaled, kScaled)(random_));
      }
      case 4: return Variant(Pick(0, 1) == 1);
      case 5: {
        const bool timed = Pick(0, 1) == 1;
        return Variant::FromDate(EncodeDateTime({Pick(1900, 2100), Pick(1, 12), Pick(1, 28), timed ? Pick(0, 23) : 0,
                                                 timed ? Pick(0, 59) : 0, timed ? Pick(0, 59) : 0,
                                                 timed ? Pick(0, 999) : 0}));
      }
      default: return Variant(Text());
    }
  }

  std::mt19937 random_;
  ComPtr<TConditionConstructor> constructor_ = MakeCom<TConditionConstructor>();
};

// Values read back from a text are what its literal says: numbers as numbers of any kind, texts
// and dates as texts.
bool SameValue(const Variant& written, const Variant& read) {
  const bool number = written.Type() != VarType::String && written.Type() != VarType::Date;
  if (number) return read.Type() != VarType::String && written.AsDouble() == read.AsDouble();
  return read.IsString() && LiteralValueText(written) == read.AsString();
}

std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// The same operations over the same operands, field names up to blanks.
void ExpectSameCondition(IDocCondition& written, IDocCondition& read, const std::string& path = "") {
  ASSERT_EQ(written.Operation(), read.Operation()) << path;
  ASSERT_EQ(written.OperandCount(), read.OperandCount()) << path;
  for (int32_t i = 0; i < written.OperandCount(); ++i) {
    ComPtr<IConditionOperand> a = written.Operand(i);
    ComPtr<IConditionOperand> b = read.Operand(i);
    const std::string at = path + "/" + std::to_string(i);
    ASSERT_EQ(a->Kind(), b->Kind()) << at;
    if (a->Kind() == okCondition) {
      ExpectSameCondition(*QueryAs<IDocCondition>(a.Get()), *QueryAs<IDocCondition>(b.Get()), at);
    } else if (a->Kind() == okField) {
      EXPECT_EQ(WithoutBlanks(QueryAs<IConditionOperandField>(a.Get())->FieldName()),
                WithoutBlanks(QueryAs<IConditionOperandField>(b.Get())->FieldName()))
          << at;
    } else {
      EXPECT_TRUE(SameValue(a->Value(), b->Value())) << at << ": " << LiteralValueText(a->Value());
    }
  }
}

TEST(ConditionRoundTrip, EveryWrittenTextReadsBackToAnEqualCondition) {
  ConditionGenerator generate(20241212);
  for (int i = 0; i < 3000; ++i) {
    ComPtr<IDocCondition> condition = generate.Condition(i % 4);
    const std::string text = condition->Text();
    SCOPED_TRACE(text);
    ComPtr<IDocCondition> read;
    try {
      read = ParseConditionText(text);
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    EXPECT_EQ(read->Text(), text);
    ExpectSameCondition(*condition, *read);
    if (HasFailure()) break;
  }
}

}  // namespace
