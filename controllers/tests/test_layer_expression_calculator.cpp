// The expression calculator over a layer's current record, on the expense layer of a throw-away
// budget database.

#include <gtest/gtest.h>

#include "controllers/uLayerExpressionCalculator.h"
#include "engine/fields/tests/uSolverFixture.h"

using namespace mv;

namespace {

// Evaluates expression texts against one record of a live layer and checks both the type and the
// value of each answer. The calculator is built over the layer itself and is given no record, so
// what it reads depends on where the layer's data stands; SetUp therefore moves to ID 2 first.
// Later tests change or misname fields of that same record to see how the answers follow.
class LayerExpressionCalculatorTest : public mv::testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    layer_ = manager_->CreateLayer(Variant("Бюджет.Расходы"));
    layer_->Open(nullptr, false);
    TStaticSet& data = *layer_->GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(int32_t{2})));
    calculator_ = MakeCom<TLayerExpressionCalculator>(layer_);
  }
  // The calculator was made from the layer, so it is let go first, and both go before the base
  // class tears down.
  void TearDown() override {
    calculator_.Reset();
    layer_.Reset();
    SolverTest::TearDown();
  }

  ComPtr<ILayer> layer_;
  ComPtr<ILayerExpressionCalculator> calculator_;
};

TEST_F(LayerExpressionCalculatorTest, ReadsTheCurrentRecordsFieldsAsNumbersOrTexts) {
  struct Case {
    const char* expression;
    Variant expected;
  } cases[] = {
      {"Сумма * 2 + Год", Variant(2425.0)},  // record 2: 0702, 2025, 200, kind 1
      {"КБК + '.' + Год", Variant("0702.2025")},
      {"КБК = '0702' and Вид = 1", Variant(1.0)},
      {"КБК = 702", Variant(1.0)},           // a text holding a number compares as one
      {"TRUE", Variant(1.0)},
      {"FALSE or Сумма > 1000", Variant(0.0)},
      {"LayerRef is null", Variant(0.0)},     // the layer's own ID, 7
      {"LayerRef + 1", Variant(8.0)},
      {"null", Variant::Null()},
  };
  // The type is asserted before the value is read, so a number returned as the text '2425' fails;
  // that number is 200 * 2 + 2025.
  for (const Case& c : cases) {
    const Variant value = calculator_->Calculate(c.expression);
    if (c.expected.IsNull()) {
      EXPECT_TRUE(value.IsNull()) << c.expression;
    } else if (c.expected.IsString()) {
      ASSERT_TRUE(value.IsString()) << c.expression;
      EXPECT_EQ(value.AsString(), c.expected.AsString()) << c.expression;
    } else {
      ASSERT_FALSE(value.IsString() || value.IsNull()) << c.expression;
      EXPECT_DOUBLE_EQ(value.AsDouble(), c.expected.AsDouble()) << c.expression;
    }
  }
}

TEST_F(LayerExpressionCalculatorTest, ReadsTheRecordBeingEditedAndNeverParsesAValue) {
  TStaticSet& data = *layer_->GetData();
  data.Edit();
  // The text put in here is the name of another field holding 7, so a calculator that parsed
  // values would answer 7.
  data.FieldByName("КБК").SetAsString("Сумма");
  data.FieldByName("Сумма").SetAsFloat(7);
  data.FieldByName("Вид").Clear();
  EXPECT_DOUBLE_EQ(calculator_->Calculate("Сумма").AsDouble(), 7);
  EXPECT_DOUBLE_EQ(calculator_->Calculate("Вид is null").AsDouble(), 1);
  EXPECT_DOUBLE_EQ(calculator_->Calculate("Вид + 1").AsDouble(), 1) << "a null number reads 0";
  EXPECT_EQ(calculator_->Calculate("КБК").AsString(), "Сумма") << "a text value stays a text";
  data.Cancel();
}

TEST_F(LayerExpressionCalculatorTest, AMissingFieldIsNamedInTheError) {
  try {
    calculator_->Calculate("Сумма > 0 and Нет = 1");
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayerExpressionCalculator: Ошибка вычисления выражения: поле с именем Нет не найдено в слое");
  }
  // Broken syntax has an exception type of its own.
  EXPECT_THROW(calculator_->Calculate("Сумма >"), EExpressionError);
}

}  // namespace
