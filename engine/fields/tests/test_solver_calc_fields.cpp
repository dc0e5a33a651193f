// Calculated fields of layers on a throw-away database: the customizer takes the layer's
// operations from the registered solver, so a field whose formula reads other fields of the same
// record follows them as the user edits, a field a source operation writes is recomputed from
// the source when one of its keys changes, and formulas that read each other stop the layer.
// The layers are made as a view makes them (customized as components, so with their linked and
// calculated fields; a layer made from its prototype keeps the prototype's "no linked fields").

#include <gmock/gmock.h>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/fields/tests/uSolverFixture.h"
#include "engine/layer/uLayerFieldsSolverItf.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::SolverTest;
using ::testing::HasSubstr;

namespace {

ComPtr<ILayer> WithCalcFields(ILayersManager& manager, const char* alias) {
  return manager.CreateLayerEx(Variant(alias), LayerOptions::CustomizeAsComponent);
}

bool LocateCodeAndYear(TStaticSet& data, const char* code, int32_t year) {
  return data.Locate("КБК;Год", Variant::MakeArray({Variant(code), Variant(year)}));
}

}  // namespace

TEST_F(SolverTest, TheRegisteredSolverAnswersTheCustomizerWithTheLayersOperations) {
  auto fieldsSolver = CreateObjectAs<ILayerFieldsSolver>(kLayerSolverName);
  ASSERT_TRUE(fieldsSolver);
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Итоги"));
  EXPECT_EQ(fieldsSolver->GetSolveOperations(layer.Get()), &InfoOf("Бюджет.Итоги").Operations())
      << "the shared operations of a layer whose formulas do not read its context";
}

TEST_F(SolverTest, FieldsComputedFromTheRecordFollowTheFieldsTheyReadWhileEditing) {
  ComPtr<ILayer> layer = WithCalcFields(*manager_, "Бюджет.Итоги");
  layer->Open(nullptr, true);
  TStaticSet& data = *layer->GetData();
  ASSERT_TRUE(LocateCodeAndYear(data, "0702", 2025));
  data.Edit();
  data.FieldByName("Итог").SetAsFloat(1000);
  EXPECT_DOUBLE_EQ(data.FieldByName("СВычетом").AsFloat(), 900) << "Итог - 100, before the record is posted";
  EXPECT_DOUBLE_EQ(data.FieldByName("Доля").AsFloat(), 300) << "СВычетом / 3, after the field it reads";
  data.Post();
  data.Append();
  data.FieldByName("КБК").SetAsString("0801");
  data.FieldByName("Год").SetAsInteger(2027);
  data.FieldByName("Итог").SetAsFloat(400);
  data.Post();
  ASSERT_TRUE(LocateCodeAndYear(data, "0801", 2027));
  EXPECT_DOUBLE_EQ(data.FieldByName("СВычетом").AsFloat(), 300) << "a new record too";
  EXPECT_DOUBLE_EQ(data.FieldByName("Доля").AsFloat(), 100);
}

TEST_F(SolverTest, AFieldWrittenFromASourceIsRecomputedWhenItsKeysChange) {
  ComPtr<ILayer> layer = WithCalcFields(*manager_, "Бюджет.Строка");
  layer->Open(nullptr, true);
  TStaticSet& data = *layer->GetData();
  data.Append();
  data.FieldByName("Год").SetAsInteger(2025);
  data.FieldByName("Код").SetAsString("0702");
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 200);
  EXPECT_EQ(data.FieldByName("Вид").AsInteger(), 1);
  EXPECT_DOUBLE_EQ(data.FieldByName("Удвоено").AsFloat(), 400) << "an expression over the recomputed field";
  data.Post();
  data.Edit();
  data.FieldByName("Год").SetAsInteger(2026);
  data.FieldByName("Код").SetAsString("0701");
  data.Post();
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 1600) << "the source's line of 0701 in 2026";
  EXPECT_EQ(data.FieldByName("Вид").AsInteger(), 2);
  EXPECT_DOUBLE_EQ(data.FieldByName("Удвоено").AsFloat(), 3200);
}

TEST_F(SolverTest, ALayerNotYetCalculatedHasNoSourcesToRecomputeFrom) {
  ComPtr<ILayer> layer = WithCalcFields(*manager_, "Бюджет.Строка");
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  data.Append();
  data.FieldByName("Год").SetAsInteger(2025);
  data.FieldByName("Код").SetAsString("0702");
  data.Post();
  EXPECT_TRUE(data.FieldByName("Сумма").IsNull());
}

TEST_F(SolverTest, FieldsOfFormulasThatReadTheContextTakeTheContextOfTheLastCalculation) {
  ComPtr<ILayer> layer = WithCalcFields(*manager_, "Бюджет.Кратное");
  TStaticSet& data = *layer->GetData();
  const auto multipleOf = [&](double amount) {
    data.Append();
    data.FieldByName("Сумма").SetAsFloat(amount);
    const double multiple = data.FieldByName("Кратно").AsFloat();
    data.Cancel();
    return multiple;
  };
  layer->Open(nullptr, false);
  EXPECT_DOUBLE_EQ(multipleOf(50), 50) << "the formula's own default before any context";
  layer->GetContextParams()->Set("Множитель", int32_t{3});
  layer->Calculate(nullptr, nullptr, false);
  EXPECT_DOUBLE_EQ(multipleOf(50), 150);
  layer->GetContextParams()->Set("Множитель", int32_t{4});
  layer->Calculate(nullptr, nullptr, false);
  EXPECT_DOUBLE_EQ(multipleOf(50), 200);
}

TEST_F(SolverTest, FieldsWhoseFormulasReadEachOtherStopTheLayer) {
  EXPECT_THAT(FailureOf([&] { WithCalcFields(*manager_, "Бюджет.Круг"); }),
              HasSubstr("Цикл при вычислении выражений для поля "));
}
