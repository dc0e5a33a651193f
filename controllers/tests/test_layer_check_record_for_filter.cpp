// The check of the record being posted against the layer's inner filter, on the expense layer of
// the solver's budget database.

#include <gtest/gtest.h>

#include "controllers/uLayerCheckRecordForFilterOnPost.h"
#include "engine/fields/tests/uSolverFixture.h"
#include "platform/belmaro/uParamValues.h"

using namespace mv;

namespace {

// Runs the filter check directly on a layer whose current record is still being edited or
// inserted, as it stands before Post. Check turns the possible outcomes into one string: true,
// false, left alone or raised. The tests change the inner filter and the amount between calls and
// read that string.
class CheckRecordForFilterTest : public mv::testing::SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    layer_ = manager_->CreateLayer(Variant("Бюджет.Расходы"));
    layer_->Open(nullptr, false);
  }
  void TearDown() override {
    layer_.Reset();
    SolverTest::TearDown();
  }
  // "Результат" after the check, "untouched" when the check left it alone; a raised message is
  // returned as "raised: <message>".
  std::string Check(const char* message = nullptr) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(layer_));
    // A string is put where the check writes a bool, so an answer that was not touched can be told
    // from true and from false.
    params->Set_Value("Результат", Variant("untouched"));
    if (message) params->Set_AsString("СообщениеОбОшибке", message);
    try {
      MakeCom<TLayerCheckRecordForFilterOnPost>()->Execute(params.Get());
    } catch (const EBaseException& e) {
      return std::string("raised: ") + e.what();
    }
    const Variant result = params->Get_Value("Результат");
    return result.IsString() ? result.AsString() : (result.AsBool() ? "true" : "false");
  }

  ComPtr<ILayer> layer_;
};

TEST_F(CheckRecordForFilterTest, TheRecordBeingPostedIsHeldAgainstTheInnerFilter) {
  TStaticSet& data = *layer_->GetData();
  EXPECT_EQ(Check(), "true") << "no inner filter";
  layer_->SetInnerFilter("Сумма > 150");
  data.First();
  data.Edit();
  data.FieldByName("Сумма").SetAsFloat(151);
  // The pair 151 and 150 sits on the edge of "Сумма > 150": the first passes, the second fails
  // because the comparison is strict.
  EXPECT_EQ(Check(), "untouched") << "a passing record leaves the other listeners' answer";
  data.FieldByName("Сумма").SetAsFloat(150);
  EXPECT_EQ(Check(), "false");
  // With a message given, the same failing record raises it instead of answering false.
  EXPECT_EQ(Check("Сумма слишком мала"), "raised: Сумма слишком мала");
  data.Cancel();

  layer_->SetInnerFilter("Сумма > 100000");
  // The filter hides all rows, so there is no current record to check until Append starts one;
  // then 5 is held against 100000 and fails.
  ASSERT_TRUE(data.IsEmpty());
  EXPECT_EQ(Check(), "true") << "nothing shown, nothing inserted";
  data.Append();
  data.FieldByName("Сумма").SetAsFloat(5);
  EXPECT_EQ(Check(), "false") << "a record being inserted is checked";
  data.Cancel();
}

TEST_F(CheckRecordForFilterTest, TheLayerIsRequired) {
  auto params = MakeCom<TParamValues>();
  EXPECT_THROW(MakeCom<TLayerCheckRecordForFilterOnPost>()->Execute(params.Get()), EIllegalArgumentException);
}

}  // namespace
