// The controllers that tie layers of layer_controllers_fixture.sql to grid views: a grid
// connected to a layer shows it with the customizer's columns, the filters a disconnection keeps
// come back on the next connection, totals rows and selection sums fill the grid's fixed rows and
// footers, the values of marked rows come out quoted where they must, changed rows are coloured.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uProperties.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/tarvel5/uVariables.h"
#include "ui/layer/registration/tests/uLayerControllersTestSupport.h"
#include "ui/layer/registration/uGridTotalsControllers.h"
#include "ui/layer/registration/uHighlightChangesInGrid.h"
#include "ui/layer/registration/uLayerGridControllers.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Adds shortcuts to the fixture for what the tests below look at: the layer's context, where
// filters wait between two connections, and the grid's columns by field name.
class LayerGridControllers : public LayerControllersTest {
 protected:
  ComPtr<IVariables> Context() { return layer->GetContextParams(); }
  void Disconnect() { RunOnGrid("Платформа.Слои.Грид.ОтвязатьСлойОтГрида"); }
  // Looks the column up on each call. Connecting replaces the grid's columns, so a reference
  // obtained before a connection must not be used after it.
  TCoolGridColumn& Column(const char* field) {
    TCoolGridColumn* column = grid->ColumnByFieldName(field);
    EXPECT_TRUE(column) << field;
    return *column;
  }
  // Takes the separator from the process's number format, so that expected sums do not depend on
  // the machine's regional settings.
  std::string DecimalSeparator() { return std::string(1, ProcessNumberFormat().decimalSeparator); }
};

TEST_F(LayerGridControllers, ConnectingShowsTheLayersDataWithItsColumns) {
  // A column the customizer does not know, added before the connection to show that the old set is
  // replaced and not extended.
  grid->GetActiveColumns().Add().fieldName = "Чужая";
  grid->SetPlaneView(true);
  Connect();
  EXPECT_EQ(grid->GetActiveDataSet(), layer->GetData());
  EXPECT_FALSE(grid->ColumnByFieldName("Чужая")) << "the customizer's columns replace what the grid held";
  EXPECT_TRUE(grid->ColumnByFieldName("Номер"));
  EXPECT_TRUE(grid->GetPlaneView()) << "plane view is kept across the customization";
  // Connecting also records the layer in the view's "Слой" property.
  EXPECT_EQ(view.As<IObjectPropsAccessor>()->GetPropValue("Слой").AsInterface<ILayer>().Get(), layer.Get());
}

// A grid connected from metadata serves its cells as a grid the layer shows in code: the edit
// button reaches the layer (its "НажатиеКнопкиРедактирования" first), the hint is the layer's.
TEST_F(LayerGridControllers, AConnectedGridAsksTheLayerAboutItsCells) {
  std::vector<std::string> clicked;
  // The handler notes the field and reports the click as handled; EditButtonClick is expected to
  // return true in that case.
  layer->Get_ConnectionPoints()->ConnectController("НажатиеКнопкиРедактирования", MakeController([&](IParamValues* params) {
    clicked.push_back(params->Get_AsString("ИмяПоля"));
    params->Set_AsBoolean("ОбработчикСработал", true);
  }));
  Connect();
  // The hint is compared with a value of the current record, so there has to be one.
  ASSERT_GT(layer->GetData()->RecordCount(), 0);
  EXPECT_TRUE(grid->EditButtonClick(Column("Номер")));
  EXPECT_EQ(clicked, std::vector<std::string>{"Номер"});
  ASSERT_TRUE(grid->OnCellHint);
  EXPECT_EQ(grid->OnCellHint(Column("Номер"), *layer->GetData()), layer->GetData()->FieldByName("Номер").AsString());

  // Connected to another layer, the grid asks that one.
  ComPtr<ILayer> other = OpenLayer("Тест.Документы");
  // The handler stays connected to the first layer. A grid that still asked it would add a second
  // entry to clicked.
  Run("Платформа.Слои.Грид.СвязатьСлойСГридом", Params({{"Грид", Variant(view)}, {"Слой", Variant(other)}}));
  grid->EditButtonClick(Column("Номер"));
  EXPECT_EQ(clicked.size(), 1u) << "the first layer is asked no more";
}

// The grid's Insert and Delete keys ask the layer as its navigator's buttons do: its edit mode
// and the answers of "МожноВставить" and "МожноУдалить". A refused Delete asks the user nothing.
TEST_F(LayerGridControllers, InsertAndDeleteKeysAskTheLayer) {
  // The handlers capture these flags by reference, so each case changes the answers without
  // connecting new handlers.
  bool insertAllowed = true, deleteAllowed = true;
  layer->Get_ConnectionPoints()->ConnectController("МожноВставить", MakeController([&](IParamValues* params) {
    params->Set_AsBoolean("ВставкаРазрешена", insertAllowed);
  }));
  layer->Get_ConnectionPoints()->ConnectController("МожноУдалить", MakeController([&](IParamValues* params) {
    params->Set_AsBoolean("УдалениеРазрешено", deleteAllowed);
  }));
  Connect();
  TStaticSet& data = *layer->GetData();
  grid->Widget()->show();
  grid->View()->setFocus();
  grid->View()->setCurrentIndex(grid->View()->model()->index(0, 0));
  struct Case {
    uint8_t editMode;
    bool insertAllowed, deleteAllowed, inserts, deletes;
  };
  // The first case allows everything. Edit mode 0 stops both keys although both events agree, and
  // in the last two cases a refused event stops its own key and leaves the other working.
  const Case cases[] = {
      {1, true, true, true, true},
      {0, true, true, false, false},
      {1, false, true, false, true},
      {1, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "edit mode " << int(c.editMode) << ", insert " << c.insertAllowed
                                      << ", delete " << c.deleteAllowed);
    layer->GetCustomizer()->SetEditMode(c.editMode);
    insertAllowed = c.insertAllowed;
    deleteAllowed = c.deleteAllowed;
    QTest::keyClick(grid->View(), Qt::Key_Insert);
    EXPECT_EQ(data.State() == DataSetState::Insert, c.inserts);
    // Drops the record begun by Insert, so that Delete starts from a data set that is not being
    // edited and the count below leaves the new record out.
    data.Cancel();

    // Counted anew for each case, because the first and third cases each remove a record for good.
    const int before = data.RecordCount();
    bool asked = false;
    // The timer has to be set before the key is pressed: the message box runs its own event loop
    // inside keyClick, which returns only after the box is closed. The timer fires in that loop
    // and presses Yes. With no box open it does nothing, and asked stays false.
    QTimer::singleShot(0, [&asked] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked = true;
        box->button(QMessageBox::Yes)->click();
      }
    });
    QTest::keyClick(grid->View(), Qt::Key_Delete);
    // When no box opened, the timer may still be waiting. It is run here, while the asked variable
    // it refers to still exists and before the next case could open a box for it to answer.
    QApplication::processEvents();
    EXPECT_EQ(asked, c.deletes);
    EXPECT_EQ(data.RecordCount(), c.deletes ? before - 1 : before);
  }
  grid->Widget()->hide();
}

TEST_F(LayerGridControllers, KeptFiltersComeBackOnConnecting) {
  struct Case {
    const char* what;
    bool keepColumnsKey;  // the context holds "$Grid.ColumnFilters" at all
    bool keepColumns;     // ... as a collection (else an empty interface value)
    const char* filterText;
    const char* titleAfter;
    const char* dataFilterAfter;
  };
  const Case cases[] = {
      {"title filters and the data filter", true, true, "Номер = 'Д-1'", "Д-1", "Номер = 'Д-1'"},
      {"an empty interface: no titles, still the data filter", true, false, "Номер = 'Д 2'", "", "Номер = 'Д 2'"},
      {"no kept filters: nothing, despite the data filter text", false, false, "Номер = 'Д 2'", "", ""},
  };
  for (const Case& c : cases) {
    // Clears what the previous case left in the context and the data. The column's own filter is
    // not reset: the second case expects the "Д-1" of the first to be gone after connecting.
    Context()->Remove(kGridColumnFiltersParam);
    layer->GetData()->SetFilter("");
    if (c.keepColumnsKey) {
      auto filters = MakeCom<TVariables>();
      // The name is in lower case while the column is "Номер", so names are matched without regard
      // to case. The next entry names no column and has to be passed over without a failure.
      filters->Set("номер", Variant("Д-1"));
      filters->Set("НетТакойКолонки", Variant("x"));
      Context()->Set(kGridColumnFiltersParam, c.keepColumns ? Variant(ComPtr<IVariables>(filters.Get()))
                                                            : Variant(ComPtr<IUnknown>()));
    }
    // Set in every case, the last one included. That case shows that this text is ignored unless
    // the context also has the column filters' key.
    Context()->Set(kGridColumnFiltersStrParam, Variant(c.filterText));
    Connect();
    EXPECT_EQ(Column("Номер").filterText, c.titleAfter) << c.what;
    EXPECT_EQ(layer->GetData()->Filter(), c.dataFilterAfter) << c.what;
    EXPECT_FALSE(layer->GetData()->Filtered()) << c.what << ": the filtered state is not the grid's to change";
  }
}

TEST_F(LayerGridControllers, FiltersSurviveADisconnectionAndTheNextConnection) {
  Connect();
  // Three separate states are set: a title filter, the data's filter text and its filtered flag.
  // The first two move into the context on disconnection, while the flag stays with the data.
  Column("Номер").filterText = "Д-1";
  layer->GetData()->SetFilter("Сумма > 10");
  layer->GetData()->SetFiltered(true);
  Disconnect();
  EXPECT_EQ(grid->GetActiveDataSet(), nullptr) << "the grid lets the data go";
  // The text is taken off the data, so the layer is not left with a condition that came from a
  // grid it no longer has.
  EXPECT_EQ(layer->GetData()->Filter(), "");
  EXPECT_TRUE(layer->GetData()->Filtered()) << "a disconnection leaves the filtered state alone";
  Connect();
  EXPECT_EQ(Column("Номер").filterText, "Д-1");
  EXPECT_EQ(layer->GetData()->Filter(), "Сумма > 10");
  EXPECT_TRUE(layer->GetData()->Filtered());

  // Without title filters an empty value is kept: the next connection sets no title filter.
  Column("Номер").filterText.clear();
  layer->GetData()->SetFilter("");
  Disconnect();
  // The key is present with an empty value, which differs from a missing key: the next connection
  // sets no title filters but still applies the kept filter text.
  EXPECT_TRUE(Context()->Has(kGridColumnFiltersParam));
  EXPECT_TRUE(Context()->Get(kGridColumnFiltersParam).IsEmpty());
  Connect();
  EXPECT_EQ(Column("Номер").filterText, "");
  // The data's filter was blank at the second disconnection, yet "Сумма > 10" returns: a blank
  // filter does not overwrite the text kept in the context.
  EXPECT_EQ(layer->GetData()->Filter(), "Сумма > 10") << "the text kept before stays the layer's";
}

TEST_F(LayerGridControllers, AViewThatHoldsNoGridIsLeftAloneAndBothParametersAreRequired) {
  auto panel = CreateObjectAs<IView>("Платформа.Представления.Панель");
  auto connect = CreateController("Платформа.Слои.Грид.СвязатьСлойСГридом");
  // FailureOf gives "no failure" when the call throws nothing, so this expects a view without a
  // grid to be passed over quietly.
  EXPECT_EQ(FailureOf([&] { connect->Execute(Params({{"Грид", Variant(panel)}, {"Слой", Variant(layer)}}).Get()); }),
            "no failure");
  panel->Finalize();
  EXPECT_NE(FailureOf([&] { connect->Execute(Params({{"Грид", Variant(view)}}).Get()); }), "no failure");
  // The call that failed for want of a layer must not have attached anything to the grid first.
  EXPECT_EQ(grid->GetActiveDataSet(), nullptr);
}

TEST_F(LayerGridControllers, ColumnsTheContextualPropertyListsAreLeftOutOfCopies) {
  Connect();
  // Remembers the state of a column that is not listed, since the customizer may have set the
  // option either way.
  const bool idCopied = !HasOrdinal(Column("ID").description.options, ColumnOption::NotCopied);
  // The list has a lower-case name and a blank after the comma; both columns must still be found.
  ContextualProperties().Set("Платформа.НастройкаНекопируемыхПолей", "номер, Сумма");
  RunOnGrid("Платформа.Интерфейсы.НастроитьНекопируемыеПоляИнтерфейса");
  // The property is blanked as soon as the controller has run. The marks are stored in the
  // columns, so the checks below still find them.
  ContextualProperties().Set("Платформа.НастройкаНекопируемыхПолей", "");
  EXPECT_TRUE(HasOrdinal(Column("Номер").description.options, ColumnOption::NotCopied));
  EXPECT_TRUE(HasOrdinal(Column("Сумма").description.options, ColumnOption::NotCopied));
  EXPECT_EQ(!HasOrdinal(Column("ID").description.options, ColumnOption::NotCopied), idCopied) << "unlisted: as it was";
  // Connecting filled the view's "Слой"; after this controller it is expected to be empty.
  EXPECT_TRUE(view.As<IObjectPropsAccessor>()->GetPropValue("Слой").IsNullOrEmpty());
}

TEST_F(LayerGridControllers, ColumnTitlesShowTheContextValuesTheirLabelsName) {
  Connect();
  const std::string number = Column("Номер").description.caption;
  ContextualProperties().Set("Тест.Год", "2026");
  Run("Платформа.Слои.Грид.ПодставитьКонстантыВЗаголовкиКолонок",
      Params({{"Грид", Variant(grid->ObjectHandle())}, {"Слой", Variant(layer)}}));
  EXPECT_EQ(Column("Год").description.caption, "План 2026");
  // A second value shows that the title is built again from the column's label. Had the controller
  // worked on the visible title, "План 2026" would offer nothing to replace and would stay.
  ContextualProperties().Set("Тест.Год", "2027");
  Run("Платформа.Слои.Грид.ПодставитьКонстантыВЗаголовкиКолонок", Params({{"Грид", Variant(view)}, {"Слой", Variant(layer)}}));
  ContextualProperties().Set("Тест.Год", "");
  EXPECT_EQ(Column("Год").description.caption, "План 2027") << "the grid named by its view";
  EXPECT_EQ(Column("Номер").description.caption, number) << "a label without \"<\" keeps the title";
}

TEST_F(LayerGridControllers, TotalsRowsFollowTheTotalsLayersRecords) {
  Connect();
  // A second layer of the same documents serves as the source of totals, which gives four records
  // and so four fixed rows.
  ComPtr<ILayer> totals = OpenLayer("Тест.Документы");
  Run("Платформа.Слои.Грид.ПоказатьИтогиВГриде", Params({{"Грид", Variant(view)}, {"Слой", Variant(totals)}}));
  EXPECT_TRUE(grid->Option(GridOption::TotalsRows));
  const std::vector<TFixedRow>& rows = Column("Сумма").fixedRows;
  ASSERT_EQ(rows.size(), 4u) << "one fixed row per totals record";
  EXPECT_TRUE(rows[0].bold);
  EXPECT_EQ(rows[0].color, -1) << "the first row keeps the grid's colours";
  EXPECT_NE(rows[1].color, -1) << "later rows are highlighted";
  EXPECT_TRUE(Column("Номер").fixedRows.empty()) << "only summed money fields get totals";

  // One totals value changes: the row of the totals' current record shows it.
  TStaticSet& data = *totals->GetData();
  data.First();
  // First and then Next make the second record current, which matches fixedRows[1], as the rows
  // are counted from zero.
  data.Next();
  TField& amount = data.FieldByName("Сумма");
  data.Edit();
  amount.SetValue(Variant(77.0));
  data.Post();
  // The controller gets the field by object handle and finds the row from the totals layer's
  // position, so the current record must not move between the edit and this call.
  auto update = [&] {
    Run("Платформа.Слои.Грид.ОбновитьЗначениеИтогаВГриде",
        Params({{"Грид", Variant(view)}, {"Слой", Variant(totals)}, {"Поле", Variant(amount.ObjectHandle())}}));
  };
  update();
  EXPECT_EQ(Column("Сумма").fixedRows[1].text, amount.DisplayText());
  // A totals record past the last fixed row changes nothing.
  Column("Сумма").fixedRows.resize(1);
  // The current record still has index 1 while a single row is left. The update must neither write
  // past the end nor add a row.
  update();
  EXPECT_EQ(Column("Сумма").fixedRows.size(), 1u);

  Run("Платформа.Слои.Грид.ОчиститьИтогиВГриде", Params({{"Грид", Variant(view)}}));
  EXPECT_FALSE(grid->Option(GridOption::TotalsRows));
}

// Money held as a fixed-point decimal (type 23) is summed as type 4 is.
TEST_F(LayerGridControllers, TotalsRowsShowTheExactMoneyFieldsToo) {
  Connect();
  ComPtr<ILayer> payments = OpenLayer("Тест.Документы.Платежи");
  ASSERT_GT(payments->GetData()->RecordCount(), 0);
  Run("Платформа.Слои.Грид.ПоказатьИтогиВГриде", Params({{"Грид", Variant(view)}, {"Слой", Variant(payments)}}));
  // Connecting has just rebuilt the columns, so the rows counted here come from the payments
  // layer.
  ASSERT_EQ(Column("Сумма").fixedRows.size(), static_cast<size_t>(payments->GetData()->RecordCount()));
  // The first record has to be current for its display text to be comparable with row 0.
  payments->GetData()->First();
  EXPECT_EQ(Column("Сумма").fixedRows[0].text, payments->GetData()->FieldByName("Сумма").DisplayText());
}

TEST_F(LayerGridControllers, SelectionSumsFillTheFootersOfSumColumns) {
  Connect();
  // Set after connecting, because the connection replaces the columns and the setting would be
  // lost with them.
  Column("Сумма").description.totalKind = ColumnTotalKind::Sum;
  auto sums = [&] {
    Run("Платформа.Представления.Грид.ПересчитатьСуммуВыделенныхЗаписей",
        Params({{"Грид", Variant(view)}, {"Таблица", Variant(layer)}}));
  };
  grid->SelectRow(0, true);
  grid->SelectRow(2, true);
  sums();
  EXPECT_TRUE(grid->Option(GridOption::Footer));
  // The sum of the two marked rows, 0 and 2, with its thousands set apart and two decimals.
  EXPECT_EQ(Column("Сумма").footerCaption, "1 103" + DecimalSeparator() + "50");
  // Taking off both marks leaves nothing to sum, and the next run has to switch the footer off
  // again.
  grid->SelectRow(0, false);
  grid->SelectRow(2, false);
  sums();
  EXPECT_FALSE(grid->Option(GridOption::Footer)) << "no marks: no footer";
}

TEST_F(LayerGridControllers, ValuesOfMarkedRowsAreQuotedWhereASeparatorOrABlankWouldSplitThem) {
  Connect();
  // Starts from the grid and the field "Номер"; an extra pair with the same name replaces the
  // default, as "Поля" does below.
  auto values = [&](std::initializer_list<std::pair<const char*, Variant>> more) {
    auto params = Params({{"Грид", Variant(view)}, {"Поля", Variant("Номер")}});
    for (const auto& [name, value] : more) params->Set_Value(name, value);
    return Run("Платформа.Слои.Грид.ПолучитьЗначенияПолейПоВыделеннымДокументам", params)->Get_AsString("результат");
  };
  EXPECT_EQ(values({}), "Д-1") << "no marks: the current row";
  for (int row = 0; row < 4; ++row) grid->SelectRow(row, true);
  // Rows are joined by a comma by default. "Д 2" is quoted for its blank and "Д,3" for its comma,
  // while Д"4 has neither, so it stays unquoted and its own quote is not doubled.
  EXPECT_EQ(values({}), "Д-1,\"Д 2\",\"Д,3\",Д\"4");
  // The semicolon now parts the rows, while a comma still parts the fields within a row, so "Д,3"
  // keeps its quotes.
  EXPECT_EQ(values({{"РазделительСтрок", Variant(";")}, {"Поля", Variant("ID,Номер")}}),
            "1,Д-1;2,\"Д 2\";3,\"Д,3\";4,Д\"4");
  EXPECT_NE(FailureOf([&] {
              Run("Платформа.Слои.Грид.ПолучитьЗначенияПолейПоВыделеннымДокументам",
                  Params({{"Грид", Variant::Null()}, {"Поля", Variant("Номер")}}));
            }),
            "no failure");
}

TEST_F(LayerGridControllers, ChangedRowsTakeTheColourOfTheirChangeWhileTheChangesAreShown) {
  Connect();
  Run("Платформа.Интерфейсы.ПодсветкаИзмененийВСлое", Params({{"Грид", Variant(view)}, {"Слой", Variant(layer)}}));
  // The grid's colour callback works on the data's current record, so the position is moved first.
  // A fresh TCellColors for each call keeps one row's colour from leaking into the next.
  auto background = [&](int id) {
    GoTo(id);
    TCellColors colors;
    grid->OnGetCellColors(Column("Номер"), *layer->GetData(), colors);
    return colors.background;
  };
  // The layer's own colour of the cell (read-only cells are button-faced); changes paint over it.
  const int32_t own = background(4);
  EXPECT_EQ(background(1), own) << "no changes layer up the chain: no colour";
  // The changes layer is found through the context under this key at the time a cell is painted,
  // so the controller need not be run again after it appears.
  Context()->Set("$LayerDocChanges.Data", Variant(OpenLayer("Тест.Документы.Строки")));
  const struct {
    int id;
    // Packed with the first component in the lowest byte: 239 | 238 << 8 | 158 << 16 is 239 +
    // 60928 + 10354688 = 10415855. Document 4 is expected to keep the layer's own colour.
    int32_t color;
  } cases[] = {{1, 239 | 238 << 8 | 158 << 16}, {2, 127 | 235 << 8 | 137 << 16}, {3, 244 | 170 << 8 | 136 << 16}, {4, own}};
  for (const auto& c : cases) EXPECT_EQ(background(c.id), c.color) << c.id;
  // Asks for the colour of a status directly, without a record or a grid.
  EXPECT_EQ(THighlightChangesInGrid::StatusColor(5), 255 | 64 << 8 | 64 << 16);
  // Both temporary references live until the comparison is done, so the second instance cannot be
  // given the address of a first one already destroyed.
  EXPECT_NE(CreateController("Платформа.Интерфейсы.ПодсветкаИзмененийВСлое").Get(),
            CreateController("Платформа.Интерфейсы.ПодсветкаИзмененийВСлое").Get())
      << "a new instance per lookup";
  // Written as a try block because the exception's sender is checked too. ADD_FAILURE is reached
  // only if the call returns without throwing.
  try {
    Run("Платформа.Интерфейсы.ПодсветкаИзмененийВСлое", Params({{"Грид", Variant(view)}}));
    ADD_FAILURE() << "\"Слой\" is required";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Sender(), "Применение стиля в соответствии с изменениями");
  }
}

}  // namespace
