// The colours of backup differences in a grid, offscreen, over a layer into which a copy was
// merged on a throw-away database: each mark's row colour, the differing cells of a changed row
// with their hints, a column shown only later, and a grid handle that names no live grid.

#include <gmock/gmock.h>

#include <QApplication>

#include "devtools/backups/tests/uBackupFixture.h"
#include "devtools/backups/uBackupMerge.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "platform/zelmar5/uQueryManager.h"
#include "ui/layer/paint/uBackupDifferences.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// Each test changes data behind a written copy, lets the comparison controller merge the two and
// then reads the grid's model for what the colouring controller did. MergeChangedCopy has to run
// first, since it sets the layer that ShowGrid, Colour and RowOf use. The order of Colour against
// the grid's other changes matters as well: a hint handler set before it is kept, and a column
// shown after it takes the row colour alone. The last test needs no grid and checks how long hint
// text is broken into lines.
constexpr const char* kColours = "Платформа.РезервноеКопирование.Интерфейсы.ОпределитьЦветаЗаписей";

// Red is the lowest byte of the number and blue the third, so 0x000080 becomes QColor(128, 0, 0).
// The conversion lets the expected constants be compared with the QColor the model returns.
QColor ColorOf(int32_t windows) { return QColor(windows & 0xFF, (windows >> 8) & 0xFF, (windows >> 16) & 0xFF); }

class BackupGrid : public ::testing::Test {
 protected:
  // The database is filled while the members are initialised, so it already holds the ten expense
  // rows when the project starts on it.
  BackupGrid() : db_(std::string(mv::testing::kBackupFixture) + mv::testing::ExpenseRowsSql(10) + ";") {
    project_ = mv::testing::TestHostProject(db_);
    mv::testing::RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    mv::testing::RegisterComparisonDataDetails();
  }
  // Everything that refers to the project goes before it: the grid first, as it shows the layer's
  // rows, then the layers and the manager. The global variables are freed last, and the database
  // member outlives this body.
  ~BackupGrid() override {
    grid_.reset();
    layer_.Reset();
    comparison_.Reset();
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }

  // Copies the expenses, changes them and merges the copy into the current rows.
  void MergeChangedCopy() {
    // The copy is written before the updates below, so it keeps the old values. The controller
    // puts the new copy's number back into the same parameters, and the comparison reads it from
    // there.
    auto write = MakeCom<TParamValues>();
    write->Set_AsString("АлиасыСлоев", "Тест.Расходы");
    write->Set_AsString("НазваниеКопии", "Копия");
    CreateController("Платформа.РезервноеКопирование.ЗаписатьСлои")->Execute(write.Get());
    auto queries = MakeCom<TQueryManager>(db_.Settings());
    // Each statement prepares one mark: 10001 differs in "Статья", 10003 in "Сумма", 20001 exists
    // only now and 10009 only in the copy. Rows such as 10002 stay equal on both sides.
    queries->Execute("update LayerData set STRFIELD10 = 'Правка' where ID = 10001", {});
    queries->Execute("update LayerData set FLOATFIELD03 = 300 where ID = 10003", {});
    queries->Execute("insert into LayerData (ID, LayerRef, STRFIELD10, FLOATFIELD03) values (20001, 500, 'Новая', 1)", {});
    queries->Execute("delete from LayerData where ID = 10009", {});
    auto compare = MakeCom<TParamValues>();
    compare->Set_AsInteger("ИДКопии", write->Get_AsInteger("ИДКопии"));
    CreateController("Платформа.РезервноеКопирование.СопоставитьКопию")->Execute(compare.Get());
    comparison_ = QueryAs<ILayer>(compare->Get_AsItf("результат"));
    // The comparison's result is a layer of its own; the merged expenses hang in its context
    // parameters under the alias of the copied layer.
    layer_ = QueryAs<ILayer>(comparison_->GetContextParams()->Get("Тест.Расходы").AsUnknown());
    ASSERT_TRUE(layer_);
  }
  // A grid over the merged rows: "Статья" shown, "Сумма" hidden until ShowAmounts.
  void ShowGrid() {
    grid_ = std::make_unique<TCoolGrid>();
    for (const char* field : {"Статья", "Сумма"}) {
      TGridColumn& column = grid_->ColumnsInterface()->Add();
      column.fieldName = column.name = column.caption = field;
      if (std::string(field) == "Сумма") column.options |= 1u << ColumnOption::Hidden;
    }
    // Columns are edited as plain data, so the grid is told once after both have been added,
    // before it gets its data.
    grid_->GetActiveColumns().Changed();
    source_.SetDataSet(layer_->GetData());
    grid_->SetDataSource(&source_);
    grid_->Widget()->resize(400, 300);
  }
  // Column 1 is "Сумма", the second one added in ShowGrid. Clearing its Hidden bit leaves its
  // other options as they were.
  void ShowAmounts() {
    grid_->GetActiveColumns().Column(1).description.options &= ~(1u << ColumnOption::Hidden);
    grid_->GetActiveColumns().Changed();
  }
  void Colour(const Variant& grid) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Грид", grid);
    params->Set_AsItf("Слой", ComPtr<IUnknown>(layer_));
    CreateController(kColours)->Execute(params.Get());
  }
  // The model row of record `id`.
  int RowOf(int64_t id) {
    // Record numbers start at one and model rows at zero, so the record found at number 3 gives
    // row 2. The search moves the layer's current record and leaves it on the match.
    TStaticSet& data = *layer_->GetData();
    for (int row = 0; row < data.RecordCount(); ++row) {
      data.SetRecNo(row + 1);
      if (data.FieldByName("ID").AsInteger() == id) return row;
    }
    ADD_FAILURE() << "no row " << id;
    return -1;
  }
  // The model is asked directly, without painting, so a cell's colour and hint can be read
  // wherever it lies in the view.
  QVariant Cell(int64_t id, int column, int role) {
    QAbstractItemModel& model = *grid_->View()->model();
    return model.data(model.index(RowOf(id), column), role);
  }

  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> comparison_, layer_;
  TDataSource source_;
  std::unique_ptr<TCoolGrid> grid_;
};

// Colouring runs while "Сумма" is still hidden and the column is shown afterwards. Row 10003
// therefore has the changed row's colour in both cells, although its amount is what differs.
TEST_F(BackupGrid, RowsTakeTheirMarksColourAndDifferingCellsTheirsWithBothValuesInTheHint) {
  MergeChangedCopy();
  ShowGrid();
  Colour(Variant(grid_->ObjectHandle()));
  ShowAmounts();

  struct Case {
    int64_t id;
    int32_t article;  // background of "Статья"; -1 none
    int32_t amount;   // background of "Сумма"
  };
  const Case cases[] = {
      {10001, kBackupChangedCellColor, kBackupChangedRowColor},  // "Статья" differs
      {10003, kBackupChangedRowColor, kBackupChangedRowColor},   // only the column hidden then differs
      {10002, -1, -1},                                           // the same
      {20001, kBackupOnlyNowRowColor, kBackupOnlyNowRowColor},
      {10009, kBackupOnlyInCopyRowColor, kBackupOnlyInCopyRowColor}};
  for (const Case& c : cases) {
    const QVariant article = Cell(c.id, 0, Qt::BackgroundRole);
    const QVariant amount = Cell(c.id, 1, Qt::BackgroundRole);
    if (c.article == -1) EXPECT_FALSE(article.isValid()) << c.id;
    else EXPECT_EQ(article.value<QColor>(), ColorOf(c.article)) << c.id;
    if (c.amount == -1) EXPECT_FALSE(amount.isValid()) << c.id;
    else EXPECT_EQ(amount.value<QColor>(), ColorOf(c.amount)) << c.id;
  }

  // The row itself holds the copied text "Статья 1"; "Правка", written after the copy was made, is
  // added below it as the current value.
  EXPECT_EQ(Cell(10001, 0, Qt::ToolTipRole).toString().toStdString(), "Статья 1\r\nТекущее значение: \r\nПравка");
  EXPECT_EQ(Cell(10002, 0, Qt::ToolTipRole).toString().toStdString(), "Статья 2") << "the cell's own text";
  EXPECT_EQ(Cell(10003, 1, Qt::ToolTipRole).toString().toStdString(), "3,00") << "a column shown later is not hooked";
}

TEST_F(BackupGrid, AHintGivenByAnotherHandlerKeepsItsTextAboveABlankLine) {
  MergeChangedCopy();
  ShowGrid();
  // The handler must be in place before Colour for the two texts to be joined. Row 10002 has no
  // difference, so its hint is the handler's text with nothing added.
  grid_->OnCellHint = [](TCoolGridColumn&, TStaticSet&) { return std::string("Подсказка"); };
  Colour(Variant(grid_->ObjectHandle()));
  EXPECT_EQ(Cell(10001, 0, Qt::ToolTipRole).toString().toStdString(),
            "Подсказка\r\n\r\nСтатья 1\r\nТекущее значение: \r\nПравка");
  EXPECT_EQ(Cell(10002, 0, Qt::ToolTipRole).toString().toStdString(), "Подсказка");
}

TEST_F(BackupGrid, AGridHandleOfNoLiveGridIsAClearErrorAndNullDoesNothing) {
  MergeChangedCopy();
  ShowGrid();
  // The number is read while the grid lives and outlasts it, which gives the controller a handle
  // that once was valid.
  const int32_t handle = grid_->ObjectHandle();
  grid_.reset();
  try {
    Colour(Variant(handle));
    FAIL() << "a dead grid handle must be refused";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("Неверная ссылка на объект"));
  }
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Грид", Variant::Null());
  params->Set_AsItf("Слой", ComPtr<IUnknown>(layer_));
  EXPECT_NO_THROW(CreateController(kColours)->Execute(params.Get()));
}

TEST(BackupHints, LongValuesWrapAtBlanksWithinAHundredCharacters) {
  std::string words;
  // A word is 5 letters and a blank. Sixteen words make 96 characters and a seventeenth would
  // reach 102, past the limit of 100, so the break falls after the sixteenth and its blank stays
  // on the first line.
  for (int i = 0; i < 30; ++i) words += "слово ";  // 180 characters
  const std::string wrapped = WrapHintText(words);
  const size_t breakAt = wrapped.find("\r\n");
  ASSERT_NE(breakAt, std::string::npos);
  // The break is found as a byte offset, but each Cyrillic letter takes two bytes in UTF-8; the
  // conversion to QString makes the size count characters.
  EXPECT_EQ(QString::fromStdString(wrapped.substr(0, breakAt)).size(), 96) << "16 words of 6 characters";
  EXPECT_EQ(WrapHintText(std::string(150, 'x')), std::string(150, 'x')) << "a word longer than a line stays whole";
  EXPECT_EQ(WrapHintText("коротко"), "коротко");
}

}  // namespace
