// Operation rows from the lines marked in the basis grid: keys only, once per line, and nothing
// without a mark.

#include <gtest/gtest.h>

#include "amendments/balancing/qt/uGenerateOperDataForSelection.h"
#include "amendments/balancing/tests/uBasisOperationsFixture.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "ui/layer/adapters/uCoolGridView.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Drives the generating controller through a real grid: the fixture binds a one-column grid to the
// basis data, wraps it in a view and passes that view and the operations list on as named
// parameters. Generate folds the outcome into one string, either the error's message or the list's
// rows. The test carries its marks and rows from call to call, so its steps depend on their order.
class GenerateOperData : public BasisOperations {
 protected:
  void SetUp() override {
    BasisOperations::SetUp();
    manager_ = Manager({}, "1");
    basis_ = Basis(manager_);
    source_.SetDataSet(basis_->GetData());
    grid_ = new TCoolGrid();
    grid_->SetDataSource(&source_);
    TGridColumn& column = grid_->ColumnsInterface()->Add();
    column.fieldName = column.caption = column.name = "КБК";
    grid_->GetActiveColumns().Changed();
    view_ = MakeCom<TCoolGridView>(grid_, true);
    list_ = OnOperation(manager_, 121);
  }
  void TearDown() override {
    // The view goes before the base teardown; nothing here deletes grid_ itself.
    view_.Reset();
    BasisOperations::TearDown();
  }
  std::string Generate(bool generate = true) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Представление", Variant(ComPtr<IUnknown>(view_)));
    params->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(list_));
    params->Set_Value("Формировать", Variant(generate));
    params->Set_AsItf("МенеджерТаблицы", ComPtr<IUnknown>(manager_));
    try {
      CreateController(kGenerateOperDataName)->Execute(params.Get());
    } catch (const EBaseException& e) {
      return e.Message();
    }
    return OperationRows(*list_);
  }

  ComPtr<ITruncBalanceManItf> manager_;
  ComPtr<ILayer> basis_, list_;
  TDataSource source_;
  TCoolGrid* grid_ = nullptr;
  ComPtr<IUnknown> view_;
};

TEST_F(GenerateOperData, MarkedLinesBecomeRowsWithoutDeltas) {
  EXPECT_EQ(Generate(), "TGenerateOperDataForSelectionBasis.Perform: нет выделенных записей");
  EXPECT_EQ(OperationRows(*list_), "A:50// ");
  // The marks stay set for the three calls below. A with its 50 is already in the list, so only B
  // is added, with nothing after its colon.
  for (int row = 0; row < basis_->GetData()->RecordCount(); ++row) grid_->SelectRow(row, true);
  EXPECT_EQ(Generate(false), "A:50// ") << "asked not to generate";
  EXPECT_EQ(Generate(), "A:50// B:// ") << "line A is there already";
  EXPECT_EQ(Generate(), "A:50// B:// ") << "generating again adds nothing";
  // Checked last, so it covers the failed run as well as those that wrote.
  EXPECT_EQ(basis_->GetData()->ControlsDisabled(), false);
}

}  // namespace
