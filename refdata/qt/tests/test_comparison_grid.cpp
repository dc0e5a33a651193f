// The administrator's comparison grid and the discard menu of a request level, driven through
// the grid's own hooks, keys and menu items.

#include <QMenu>
#include <gmock/gmock.h>

#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/qt/uCoolGrid.h"
#include "platform/zelmar5/qt/uDataSource.h"
#include "refdata/qt/uComparisonGrid.h"
#include "refdata/tests/uRequestComparisonSupport.h"
#include "refdata/uComparisonView.h"
#include "refdata/uRequestRecordStyle.h"

using namespace mv;
using namespace mv::requests;

namespace {

// Drives the grid of a comparison level and the menu of a request's detail level the way a user
// would. The comparison tests fill the levels with Compare, bind the grid with ShowIn, run the
// set-up controller with Connect and then read colours, flags, hints and the stored decisions. The
// discard tests open the editor level, put a request state into its context and let Hook run the
// menu controller. In both fixtures the level reaches the grid through a data source, which must
// be in place before the controller runs and is detached before the base fixture is torn down.
class ComparisonGrid : public mv::testing::RequestComparisonDatabase {
 protected:
  void TearDown() override {
    grid_.SetDataSource(nullptr);
    RequestComparisonDatabase::TearDown();
  }
  // The field names are written straight into the new columns, so Changed is called once after the
  // loop, when the whole set is there.
  void ShowIn(ILayer& layer, std::initializer_list<const char*> fields) {
    source_.SetDataSet(layer.GetData());
    grid_.SetDataSource(&source_);
    // The name is checked later: the column the controller adds is called after the grid,
    // "Сравнение_AutoGroupDataNote".
    grid_.SetName("Сравнение");
    for (const char* field : fields) grid_.GetActiveColumns().Add().fieldName = field;
    grid_.GetActiveColumns().Changed();
  }
  // The grid travels as an object handle inside a variant. The controller is kept in a member, so
  // it lives on while a test uses the hooks it has set.
  void Connect() {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(handbook_));
    params->Set_Value("Грид", Variant(grid_.ObjectHandle()));
    connector_ = CreateController("НСИ.Заявки.Администратор.НастроитьИнтерфейс");
    connector_->Execute(params.Get());
  }
  TCoolGridColumn& Column(const char* field) {
    TCoolGridColumn* column = grid_.ColumnByFieldName(field);
    EXPECT_TRUE(column) << field;
    return *column;
  }

  TDataSource source_;
  TCoolGrid grid_;
  ComPtr<IController> connector_;
};

TEST_F(ComparisonGrid, TheGridGetsTheTreeColumnColoursAndEditableSelection) {
  Compare();
  ShowIn(*handbook_, {"Выбор", "Шифр", "Наименование", kAdministratorNoteCopy});
  Connect();
  // The set-up leaves the level's address in the grid's tag, so the comparison is on the interface
  // pointer itself.
  EXPECT_EQ(grid_.Tag(), reinterpret_cast<intptr_t>(handbook_.Get()));
  TCoolGridColumns& columns = grid_.GetActiveColumns();
  // ShowIn made four columns; the fifth is the tree column, which the controller puts at index 1,
  // right behind "Выбор".
  ASSERT_EQ(columns.Count(), 5);
  TCoolGridColumn& tree = columns.Column(1);
  EXPECT_EQ(tree.FieldName(), kGroupNote);
  EXPECT_EQ(tree.description.name, "Сравнение_AutoGroupDataNote");
  EXPECT_EQ(tree.description.width, 35);
  EXPECT_EQ(tree.summaryFormat, "Записей: %s");
  EXPECT_TRUE(HasOrdinal(Column("Выбор").description.options, ColumnOption::Editable));
  EXPECT_TRUE(HasOrdinal(Column(kAdministratorNoteCopy).description.options, ColumnOption::Editable));
  EXPECT_FALSE(HasOrdinal(Column("Наименование").description.options, ColumnOption::Editable));
  EXPECT_EQ(Column("Выбор").description.width, 20);

  // Per shown row, as the grid paints it: node state, tree cell and row colour; the tree cell
  // keeps its own colour in a coloured row.
  TStaticSet& data = *handbook_->GetData();
  QAbstractItemModel& model = *grid_.View()->model();
  // Asks the model for what is painted, since the colour hooks alone would not show which of them
  // wins. A cell without a background gives -1 and a field that is not shown gives -2; real
  // colours lie in 0 to 0xFFFFFF once the alpha byte is masked off, so neither can be mistaken for
  // one.
  const auto painted = [&](int row, const char* field) {
    for (int section = 0; TCoolGridColumn* column = grid_.ColumnAtSection(section); ++section)
      if (column->FieldName() == field) {
        const QVariant color = model.data(model.index(row, section), Qt::BackgroundRole);
        return color.isValid() ? static_cast<int64_t>(color.value<QColor>().rgb() & 0xFFFFFF) : int64_t{-1};
      }
    ADD_FAILURE() << field << " is not shown";
    return int64_t{-2};
  };
  // Brings the Windows colour constants to the same 24-bit form that painted returns, so the two
  // can be compared as numbers.
  const auto rgb = [](uint32_t windowsColor) {
    return static_cast<int64_t>(ColorOfWindowsValue(static_cast<int32_t>(windowsColor)).rgb() & 0xFFFFFF);
  };
  struct Expected {
    const char* key;
    int node;
    uint32_t treeColor;
    int64_t rowColor;
  };
  // A carries changes of its own, so it starts folded and its row has no colour (-1); D is an
  // addition with nothing to unfold, hence a leaf in the inserted colour. The tree cell has the
  // group head colour in both.
  const Expected shown[] = {{"A", NodeState::Collapsed, kGroupHeadColor, -1},
                            {"D", NodeState::Leaf, kGroupHeadColor, rgb(kInsertedColor)}};
  // Only the two head records count while A is folded; its changes are not among the shown
  // records.
  ASSERT_EQ(data.RecordCount(), 2);
  data.First();
  for (int row = 0; row < 2; ++row) {
    const Expected& expected = shown[row];
    SCOPED_TRACE(expected.key);
    EXPECT_EQ(data.FieldByName("NaturalKey").AsString(), expected.key);
    // The node state is asked of the data set's current record while painted takes a row number,
    // so data.Next() at the end of the loop keeps the two in step.
    EXPECT_EQ(tree.node.state(data), expected.node);
    EXPECT_EQ(painted(row, kGroupNote), rgb(expected.treeColor));
    EXPECT_EQ(painted(row, "Шифр"), expected.rowColor);
    data.Next();
  }

  // Unfolding A shows its two changes, painted as folded rows with the changed name marked over
  // the row's colour.
  data.First();
  // Changes the node of the current record, which is why the data is moved to A first. Two changes
  // come in under it: 2 + 2 = 4 records.
  tree.node.changeState(data, NodeState::Expanded);
  ASSERT_EQ(data.RecordCount(), 4);
  EXPECT_EQ(painted(1, kGroupNote), rgb(kGroupRowColor));
  EXPECT_EQ(painted(1, "Наименование"), rgb(kChangedCellColor));
  EXPECT_EQ(painted(1, "Шифр"), rgb(kModifiedColor));
  // The hint reads the current record, not a row number, so the data is moved to the second
  // record, the first change of A.
  data.First();
  data.Next();
  EXPECT_THAT(grid_.OnCellHint(Column("Наименование"), data), ::testing::HasSubstr("Старое значение: \r\nАльфа"));

  // The sign clicked on a row that is not the current one folds that row's changes.
  ASSERT_TRUE(data.Locate("NaturalKey;ТипИзменений", Variant::MakeArray({Variant("D"), Variant(1)})));
  // Row 0 is A. The toggle also makes it the current record, which the key check two lines on
  // proves, and a second toggle brings the count from 2 back to 4.
  grid_.ToggleNode(0);
  EXPECT_EQ(data.RecordCount(), 2) << "A folded again, though D was current";
  EXPECT_EQ(data.FieldByName("NaturalKey").AsString(), "A");
  grid_.ToggleNode(0);
  ASSERT_EQ(data.RecordCount(), 4);
  data.First();
  data.Next();

  // A tick typed into the selection column decides the change and the result follows.
  ASSERT_EQ(data.FieldByName(kAdministratorAccount).AsInteger(), 100);
  // The tick goes through the ordinary edit cycle of the data set; the decisions are read only
  // after Post.
  data.Edit();
  data.FieldByName("Выбор").SetAsBoolean(true);
  data.Post();
  // Decision is asked for the change of account 100 and again with both arguments Null; the one
  // tick must show as "1 2" in both.
  EXPECT_EQ(Decision("A", Variant(100), Variant(1)), "1 2");
  EXPECT_EQ(Decision("A", Variant::Null(), Variant::Null()), "1 2");
  EXPECT_THAT(Rows(), ::testing::Contains("A 1 -/- Альфа-1 2 1 1 0"));
  ASSERT_TRUE(data.Locate("NaturalKey;FacialAccClsAdm", Variant::MakeArray({Variant("A"), Variant(100)})));
  EXPECT_EQ(data.GetUpdateStatus(), UpdateStatus::Unmodified) << "a tick is no edit of the handbook";
}

// Every switch the comparison sets on the grid and its columns, as the grid then behaves.
TEST_F(ComparisonGrid, TheComparisonsSwitchesReadAsTheGridsOwn) {
  Compare();
  ShowIn(*handbook_, {"Выбор", "Шифр", "Наименование", kAdministratorNoteCopy});
  // Option 27 of the grid, and option 1 of "Выбор" below, are switched on before Connect, so that
  // the table can show the set-up clearing them and not merely leaving them unset.
  grid_.SetOptions(1u << 27);
  Column("Выбор").description.options |= 1u << 1;
  Connect();
  QAbstractItemModel& model = *grid_.View()->model();
  // Either flag counts, so a cell that is ticked and a cell that is typed into pass the same
  // check. Row 0 is asked, so the level must show at least one record.
  const auto editable = [&](const char* field) {
    for (int section = 0; TCoolGridColumn* column = grid_.ColumnAtSection(section); ++section)
      if (column->FieldName() == field)
        return (model.flags(model.index(0, section)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)) != 0;
    ADD_FAILURE() << field << " is not shown";
    return false;
  };
  const auto options = [&](const char* field) { return Column(field).description.options; };
  TCoolGridColumn& tree = grid_.GetActiveColumns().Column(1);
  struct Case {
    const char* what;
    bool actual;
    bool expected;
  };
  // The actual values are all read while the table is built, after Connect. The loop uses EXPECT,
  // so one wrong switch does not hide the others, and the text names the one that failed.
  const Case cases[] = {
      {"grid option 27 dropped", grid_.Option(27), false},
      {"grid option 28: the totals rows", grid_.Option(GridOption::TotalsRows), true},
      {"the footer, where the tree column's count shows", grid_.Option(GridOption::Footer), true},
      {"the grid edits in place", !grid_.GetReadOnly(), true},
      {"«Выбор» option 0: edited", editable("Выбор"), true},
      {"«Выбор» without option 1", HasOrdinal(options("Выбор"), 1), false},
      {"the resolution option 0: edited", editable(kAdministratorNoteCopy), true},
      {"the resolution option 1", HasOrdinal(options(kAdministratorNoteCopy), 1), true},
      {"another column without option 0: read-only", editable("Наименование"), false},
      {"another column option 1", HasOrdinal(options("Наименование"), 1), true},
      {"the tree column without option 0", HasOrdinal(tree.description.options, ColumnOption::Editable), false},
      {"the tree column without option 7: shown", tree.Visible(), true},
  };
  for (const Case& item : cases) EXPECT_EQ(item.actual, item.expected) << item.what;
  // The column's format "Записей: %s" filled with the two head records.
  EXPECT_EQ(grid_.FooterText(tree), "Записей: 2") << "the records shown";
}

TEST_F(ComparisonGrid, WithoutGridOnlyTheEditModeIsSet) {
  Compare();
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(handbook_));
  CreateController("НСИ.Заявки.Администратор.НастроитьИнтерфейс")->Execute(params.Get());
  // An unset hook reads as false. The grid was not passed in this run, so the controller had only
  // the level to work on.
  EXPECT_FALSE(grid_.OnGetCellColors);
  // A level outside a comparison is left alone.
  ComPtr<ILayer> plain = Layer(mv::testing::kHandbookAlias);
  plain->Open(nullptr, false);
  // The same parameter set is used again with the level replaced and the grid now given, so a hook
  // left unset here is due to the level.
  params->Set_Value("Слой", Variant(plain));
  params->Set_Value("Грид", Variant(grid_.ObjectHandle()));
  CreateController("НСИ.Заявки.Администратор.НастроитьИнтерфейс")->Execute(params.Get());
  EXPECT_FALSE(grid_.OnGetCellColors);
}

class DiscardMenu : public mv::testing::RequestEditorDatabase {
 protected:
  // The grid lets go of the editor's data before the level references are released, and the base
  // fixture comes last.
  void TearDown() override {
    grid_.SetDataSource(nullptr);
    editor_.Reset();
    header_.Reset();
    RequestEditorDatabase::TearDown();
  }
  // Binds the grid on the first call only; later calls reuse the columns and the same controller
  // object. That lets a test run the set-up twice and see whether the menu grows.
  void Hook(ILayer& layer) {
    if (grid_.GetActiveColumns().Count() == 0) {
      source_.SetDataSet(layer.GetData());
      grid_.SetDataSource(&source_);
      for (const char* field : {"Шифр", "Наименование"}) grid_.GetActiveColumns().Add().fieldName = field;
      grid_.GetActiveColumns().Changed();
    }
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Грид", Variant(grid_.ObjectHandle()));
    params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
    params->Set_Value("Представление", Variant::Null());
    if (!menu_) menu_ = CreateController("НСИ.Заявки.ДобавитьПунктМенюИКнопкуОтменыДляДетализации");
    menu_->Execute(params.Get());
  }
  // An empty list stands alike for a grid without columns, a column without a menu and a menu
  // without items.
  QStringList Items() {
    QMenu* menu = grid_.GetActiveColumns().Count() ? grid_.GetActiveColumns().Column(0).popupMenu.data() : nullptr;
    QStringList texts;
    if (menu)
      for (QAction* action : menu->actions()) texts << action->text();
    return texts;
  }

  TDataSource source_;
  TCoolGrid grid_;
  ComPtr<IController> menu_;
};

TEST_F(DiscardMenu, CtrlShiftZDiscardsTheCurrentRecordOfAnEditableRequest) {
  // A top-level change row carries an empty header key, as the editor's save writes it.
  AddChange(1, Variant::Null(), 1, mv::testing::kHandbookAlias, Variant(""), "A", Variant::Null(), kModified);
  // The field row matches the change row above by request, alias, empty header key and natural
  // key. The editor therefore shows "Альфа-2", and a discard has "Альфа" to go back to.
  Execute("insert into NSI_FIELD_CHANGES (ID, REQUEST_NO, ALIAS, HEADER_KEY, NATURAL_KEY, FIELD_NAME, NEW_VALUE, "
          "OLD_VALUE, STATUS_ID) values (1, 1, 'Тест.БезКонтекста', '', 'A', 'Наименование', 'Альфа-2', 'Альфа', 2)");
  OpenEditor();
  // The state must be in the context before Hook runs: with 0 in its place the same call adds no
  // items, as the next test shows.
  editor_->GetContextParams()->Set(kHeaderStateVar, Variant(1));
  Hook(*editor_);
  EXPECT_EQ(Items(), QStringList{"Отменить изменения в заявке"}) << "a level without details gets one item";
  TStaticSet& data = *editor_->GetData();
  ASSERT_TRUE(data.Locate("NaturalKey", Variant("A")));
  ASSERT_EQ(data.FieldByName("Наименование").AsString(), "Альфа-2");
  int key = 'Z';
  // The key is passed by reference, and the handler sets it to 0 to tell that it has dealt with
  // it.
  grid_.OnKeyDown(grid_, key, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(key, 0);
  ASSERT_TRUE(data.Locate("NaturalKey", Variant("A")));
  EXPECT_EQ(data.FieldByName("Наименование").AsString(), "Альфа");
  EXPECT_EQ(data.FieldByName(kDecision).AsInteger(), kDecisionDiscarded);
  // A second set-up of the same object renews the discarders but adds no item.
  Hook(*editor_);
  EXPECT_EQ(Items().size(), 1);
}

TEST_F(DiscardMenu, AClosedRequestOrAHeaderGetsNoItems) {
  OpenEditor();
  editor_->GetContextParams()->Set(kHeaderStateVar, Variant(0));
  Hook(*editor_);
  EXPECT_TRUE(Items().isEmpty());
  // The state is the editable one here, so the missing items are due to the level being the header
  // and not to a closed request.
  header_->GetContextParams()->Set(kHeaderStateVar, Variant(1));
  // The grid already has columns, so it stays on the editor's data; only the level handed to the
  // controller changes.
  Hook(*header_);
  EXPECT_TRUE(Items().isEmpty());
}

}  // namespace
