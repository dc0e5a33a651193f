// The drill-down on screen: the chooser and the result window the controller shows for the grid's
// current line, a cancelled chooser, ids that are no whole numbers, and the remainder colours of
// the general balance's grid.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QColor>

#include "amendments/balancing/qt/uSumDetailDialogs.h"
#include "amendments/balancing/tests/uSumDetailFixture.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "ui/layer/adapters/uCoolGridView.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Binds a grid to a data set and runs the drill-down and colouring controllers on its view. One
// modal runner plays the user for both windows of a drill-down, telling the chooser from the
// result by the form's type and keeping what each showed in strings. Run clears those strings
// first, so an empty one means that its window did not appear in that run. Errors come back as
// text, as the return value. The data set must outlive the grid helper, which keeps only a pointer
// to it.
class GridOf {
 public:
  GridOf(TStaticSet& data, std::initializer_list<const char*> fields) {
    source_.SetDataSet(&data);
    grid_ = new TCoolGrid();
    grid_->SetDataSource(&source_);
    for (const char* field : fields) {
      TGridColumn& column = grid_->ColumnsInterface()->Add();
      // One string serves as field, caption and name, so a column's position in the model equals
      // the field's position in the list.
      column.fieldName = column.caption = column.name = field;
    }
    grid_->GetActiveColumns().Changed();
    view_ = MakeCom<TCoolGridView>(grid_, true);
  }
  TCoolGrid& Grid() { return *grid_; }
  Variant View() { return Variant(ComPtr<IUnknown>(view_)); }

 private:
  // Members are destroyed in reverse order, so the view goes before the data source that its grid
  // points to.
  TDataSource source_;
  TCoolGrid* grid_;
  ComPtr<TCoolGridView> view_;
};

class SumDetailDialogs : public SumDetailDatabase {
 protected:
  void TearDown() override {
    SetModalRunner(nullptr);
    SumDetailDatabase::TearDown();
  }
  // Runs the controller for the grid's current line: the chooser is answered with `choice`
  // (empty: "Отмена"); what the chooser offered and the result window's caption and text are kept.
  std::string Run(GridOf& grid, const std::string& choice, const char* otherAmendments = "6") {
    offered_.clear();
    caption_.clear();
    text_.clear();
    // The runner is called once for each window shown: first for the chooser, then, if a sum was
    // chosen, for the result.
    SetModalRunner([this, choice](TForm& shown) {
      if (auto* chooser = dynamic_cast<TSumDetailChoiceForm*>(&shown)) {
        EXPECT_EQ(chooser->Caption(), QString("Выберите сумму для детализации"));
        EXPECT_EQ(chooser->Widget()->size(), QSize(250, 200));
        for (int i = 0; i < chooser->choices->Combo()->count(); ++i)
          offered_ += chooser->choices->Combo()->itemText(i).toStdString() + ";";
        if (choice.empty()) return chooser->cancelButton->Click();
        // findText gives -1 for a text that is not offered, so a wrong choice leaves nothing
        // selected instead of picking a neighbour.
        chooser->choices->SetItemIndex(chooser->choices->Combo()->findText(QString::fromStdString(choice)));
        return chooser->okButton->Click();
      }
      auto* result = dynamic_cast<TSumDetailResultForm*>(&shown);
      // The result window needs no button press; it is read and the runner returns.
      ASSERT_NE(result, nullptr) << "another form was shown";
      EXPECT_EQ(result->Widget()->size(), QSize(800, 600));
      EXPECT_TRUE(result->memo->Editor()->isReadOnly());
      caption_ = result->Caption().toStdString();
      text_ = result->memo->Text().toStdString();
    });
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Таблица", grid.View());
    // The other amendments travel as text, while the remaining ids are passed as integers; that is
    // why only this list can hold something that is no number.
    params->Set_AsString("ПоправкиИД", otherAmendments);
    params->Set_Value("ПоправкаИД", Variant(int32_t{5}));
    params->Set_Value("ЗаявкаИД", Variant(int32_t{22}));
    params->Set_Value("КодСборки", Variant(int32_t{0}));
    params->Set_Value("ДоИПосле", Variant(false));
    try {
      CreateController(kDetailSumName)->Execute(params.Get());
    } catch (const EBaseException& error) {
      return error.Message();
    }
    return "";
  }

  std::string offered_, caption_, text_;
};

TEST_F(SumDetailDialogs, TheChosenAmountOfTheCurrentLineIsExplainedInItsWindow) {
  GridOf grid(*basis_->GetData(), {"КБК", "Сумма"});
  ASSERT_EQ(Run(grid, kAfterSumChoice), "");
  EXPECT_EQ(offered_, "Исходная сумма;Сумма заявок ДО;Сумма заявок ПОСЛЕ;Конечная сумма;");
  EXPECT_EQ(caption_, "Детализация: Сумма заявок ПОСЛЕ");
  // The heading repeats the chosen sum, and the change of 3 falls in 2026 with zeros for the other
  // two.
  EXPECT_EQ(text_, "\n\nСумма заявок ПОСЛЕ:\n\nПоправка №П-5:Заявка №10:Операция №0\nИзм. 2026 = 3     Изм. 2027 = 0     Изм. 2 = 0");

  // The list of other amendments is empty here, so the source sum has nothing to explain and the
  // window shows the fixed text.
  ASSERT_EQ(Run(grid, kSourceSumChoice, ""), "");
  EXPECT_EQ(text_, kNoApprovedOperations) << "no other amendment applies to the source";

  ASSERT_EQ(Run(grid, ""), "");
  EXPECT_EQ(caption_, "") << "a cancelled chooser shows nothing";
}

TEST_F(SumDetailDialogs, IdsThatAreNoWholeNumbersStopBeforeAnyWindow) {
  GridOf grid(*basis_->GetData(), {"КБК"});
  // Both lists begin with a digit, so reading just the leading number would wrongly accept them.
  for (const char* list : {"1);drop", "6) or (1=1"}) {
    EXPECT_NE(Run(grid, kSourceSumChoice, list), "") << list;
    // A choice was given, so the empty string shows that the error came before the chooser and not
    // after it.
    EXPECT_EQ(offered_, "") << list;
  }
}

TEST_F(SumDetailDialogs, RemainderCellsOfTheBalanceGridAreColoured) {
  ComPtr<ILayer> result = Opened("Тест.ОбщиеОстатки");
  TStaticSet& rows = *result->GetData();
  // The query supplies one row; this second one, with -10 for 2027, provides the negative case.
  rows.Append();
  rows.FieldByName("Год").SetAsInteger(2027);
  rows.FieldByName("Остаток").SetAsFloat(-10);
  rows.Post();
  GridOf grid(rows, {"Год", "Остаток"});
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Грид", grid.View());
  CreateController(kPrepareBalanceGridName)->Execute(params.Get());

  QAbstractItemModel& model = *grid.Grid().View()->model();
  ASSERT_EQ(model.rowCount(), 2);
  for (int row = 0; row < 2; ++row) {
    // The negative row is found by its year, not by its position, so the check does not depend on
    // the order of the rows.
    const bool negative = model.data(model.index(row, 0)).toString() == "2027";
    // Column 1 is the remainder: red for -10 in 2027, green for the other row.
    EXPECT_EQ(model.data(model.index(row, 1), Qt::ForegroundRole).value<QColor>(),
              negative ? QColor(255, 0, 0) : QColor(0, 128, 0));
  }
  // An invalid value means that the model sets no colour of its own for the cell.
  EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid()) << "the year column keeps its look";
}

}  // namespace
