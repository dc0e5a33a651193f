// The general balance: the result layer made by alias, one row per planning year summing the
// final columns of income, sources and expenses, the remainder and its colours.

#include <gtest/gtest.h>

#include "amendments/balancing/tests/uSumDetailFixture.h"
#include "amendments/balancing/uGeneralBalance.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uGridColumnItf.h"

namespace mv::testing {

class GeneralBalance : public SumDetailDatabase {
 protected:
  // One parameter object serves both ways: the alias goes in under "ИмяСлоя" and the controller
  // leaves the new layer in it under "ОбщиеОстатки".
  ComPtr<ILayer> CreatedResult() {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("ИмяСлоя", "Тест.ОбщиеОстатки");
    CreateController(kCreateGeneralBalanceName)->Execute(params.Get());
    return params->Get_AsItf("ОбщиеОстатки").As<ILayer>();
  }
  ComPtr<IParamValues> CalcParams(const ComPtr<ILayer>& result) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Доходы", ComPtr<IUnknown>(Opened("Тест.Доходы")));
    params->Set_AsItf("Источники", ComPtr<IUnknown>(Opened("Тест.Источники")));
    params->Set_AsItf("Расходы", ComPtr<IUnknown>(Opened("Тест.Расходы")));
    params->Set_AsItf("Результат", ComPtr<IUnknown>(result));
    return params;
  }
  // Gives each row as "year: income sources expenses remainder;". A null amount prints as "-",
  // which keeps it apart from a zero. The walk moves the layer's current row and leaves it at the
  // end.
  static std::string Rows(ILayer& result) {
    TStaticSet& rows = *result.GetData();
    std::string text;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      text += rows.FieldByName("Год").AsString() + ":";
      for (const char* part : {"Доходы", "Источники", "Расходы", "Остаток"})
        text += " " + (rows.FieldByName(part).IsNull() ? std::string("-") : FormatAmount(rows.FieldByName(part).AsFloat()));
      text += ";";
    }
    return text;
  }
  // The cast drops the fraction, so -0.01 would print as "0"; a difference in cents does not show
  // in Rows.
  static std::string FormatAmount(double value) { return std::to_string(static_cast<int64_t>(value)); }
};

// A year without the sources' column gets no sources; the rows already in the result are gone;
// the remainder is negative exactly when expenses exceed income plus sources.
TEST_F(GeneralBalance, OneRowPerPlanningYearWithItsRemainder) {
  ComPtr<ILayer> result = CreatedResult();
  ASSERT_TRUE(result);
  EXPECT_TRUE(result->GetData()->IsEmpty());
  EXPECT_EQ(result->GetData()->Options() & SetOptions::CachedUpdates, 0u);
  // A row of 1999 is put in beforehand. It is absent from the expected rows, so the calculation
  // has to empty the result before filling it.
  result->GetData()->Append();
  result->GetData()->FieldByName("Год").SetAsInteger(1999);
  result->GetData()->Post();

  auto params = CalcParams(result);
  CreateController(kCalcGeneralBalanceName)->Execute(params.Get());
  // Pointers are compared: the calculation must fill and hand back the caller's own layer, not a
  // new one.
  EXPECT_EQ(params->Get_AsItf("Результат").As<ILayer>().Get(), result.Get());
  // 2026 gives 120 + 30 - 140 = 10 and 2027 gives 200 + 40 - 250 = -10. In 2028 the missing
  // sources stay null in their column but count as nothing in the remainder: 305 - 306 = -1.
  EXPECT_EQ(Rows(*result), "2026: 120 30 140 10;2027: 200 40 250 -10;2028: 305 - 306 -1;");
}

TEST_F(GeneralBalance, FailuresAreClearAndLeaveTheResultAlone) {
  auto unknown = MakeCom<TParamValues>();
  unknown->Set_AsString("ИмяСлоя", "Тест.НетТакогоСлоя");
  try {
    CreateController(kCreateGeneralBalanceName)->Execute(unknown.Get());
    FAIL() << "no error";
  } catch (const EBaseException& error) {
    EXPECT_EQ(error.Message(), "Не могу создать слой: Алиас =Тест.НетТакогоСлоя");
  }

  ComPtr<ILayer> result = Opened("Тест.ОбщиеОстатки");
  // The value begins with a valid year, so reading just its leading digits would accept it. The
  // whole text has to be a number, and that must be settled before the old rows are removed, as
  // the 1999 row is still there afterwards.
  ContextualProperties().Set("Планирование.ПлановыйГод1", "2027;Доходы=Sum(1)");
  EXPECT_THROW(CreateController(kCalcGeneralBalanceName)->Execute(CalcParams(result).Get()), EIllegalArgumentException);
  EXPECT_EQ(Rows(*result), "1999: 5 - - -;") << "a year that is no whole number changes nothing";
}

TEST_F(GeneralBalance, RemainderCellsAreGreenFromZeroAndRedBelow) {
  const struct {
    double remainder;
    // The colours keep red in the lowest byte, so 0x0000FF is red. Zero belongs to the green side,
    // and one cent below it is already red.
    int32_t font;
  } cases[] = {{10, 0x008000}, {0, 0x008000}, {-0.01, 0x0000FF}};
  for (const auto& item : cases) {
    TCellColors colors;
    // Starts from a style other than 0, so the check for 0 below proves that the painting resets
    // it.
    colors.fontStyle = 1;
    PaintRemainderCell(item.remainder, colors);
    EXPECT_EQ(colors.font, item.font) << item.remainder;
    // The literal is too large for int32_t; the cast keeps its bits and gives the negative number
    // that the signed field holds.
    EXPECT_EQ(colors.background, static_cast<int32_t>(0x8000000F));
    EXPECT_EQ(colors.fontStyle, 0);
  }
}

}  // namespace mv::testing
