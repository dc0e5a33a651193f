// The layer view form, its modal window and the user's grid settings on a throw-away database:
// a layer of incomes with a money field, control rules and the optional system columns.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/components/uProjectUtils.h"
#include "engine/components/uVariablesUtils.h"
#include "platform/belmaro/uProperties.h"
#include "platform/tarvel5/uVariables.h"
#include "engine/fields/uLayerCalculator.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostUsers.h"
#include "platform/zelmar5/uQueryManager.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/controls/uForm.h"
#include "com/uMarvestaStartup.h"
#include "ui/layer/forms/uLayerRemoteReg.h"
#include "ui/layer/forms/uLayerResultForm.h"
#include "ui/layer/forms/uLayerViewForm.h"
#include "ui/layer/forms/tests/uFormGeometry.h"
#include "ui/layer/forms/tests/uLayerFormsFixture.h"

namespace mv {
namespace {

using LayerViewFormTest = testing::LayerFormsTest;

// Clicks a grid tool button as the user does and chooses the item of its pop-up menu.
void Choose(TGridToolButton& button, const char* item) {
  // The click opens the menu, which the checks below then read. A failed assertion leaves this
  // helper alone, and the calling test carries on with the failure recorded.
  button.Click();
  ASSERT_TRUE(button.Menu().isVisible()) << button.Name();
  for (QAction* action : button.Menu().actions())
    if (action->text() == QString::fromUtf8(item)) {
      ASSERT_TRUE(action->isEnabled()) << item;
      // Hidden before the action runs, so the menu is already closed when the command works, and
      // the next click on the button opens it afresh.
      button.Menu().hide();
      return action->trigger();
    }
  ADD_FAILURE() << "no item " << item;
}

// Looks at the menu as it stands and does not open it, so tests click the button first to have the
// items up to date. A missing item gives null, which some tests expect.
QAction* MenuItem(TGridToolButton& button, const char* item) {
  for (QAction* action : button.Menu().actions())
    if (action->text() == QString::fromUtf8(item)) return action;
  return nullptr;
}

// The lines of the grid's single-record view: title=value.
std::vector<std::string> RecordLines(TCoolGrid& grid) {
  // Uses the display texts, so a value appears as the user sees it. The titles come from the
  // vertical header because this view has a row per field.
  std::vector<std::string> lines;
  QAbstractItemModel* model = grid.RecordView()->model();
  for (int row = 0; row < model->rowCount(); ++row)
    lines.push_back(model->headerData(row, Qt::Vertical, Qt::DisplayRole).toString().toStdString() + "=" +
                    model->index(row, 0).data(Qt::DisplayRole).toString().toStdString());
  return lines;
}

// The view's bars at their own heights and its grid taking the rest, every control inside it.
void ExpectTheGridTakesTheRest(TfLayerView& view, const std::string& where) {
  EXPECT_THAT(testing::GeometryFaults(view), ::testing::IsEmpty()) << where;
  // A hidden tool bar takes no room and counts as 0, as the grid is expected to grow into its
  // place.
  const int bars = (view.tbLayerView->Visible() ? view.tbLayerView->Height() : 0) + view.sbLayer->Height();
  EXPECT_EQ(view.cgLayerView->Height(), view.ClientRect().height() - bars) << where;
  // The lower bound keeps a line of status text readable. The upper bounds catch a bar that has
  // stretched into the grid's room.
  EXPECT_GE(view.sbLayer->Height(), view.sbLayer->Widget()->fontMetrics().height()) << where;
  EXPECT_LE(view.sbLayer->Height(), 30) << where;
  EXPECT_LE(view.tbLayerView->Height(), 30) << where;
}

TEST_F(LayerViewFormTest, TheGridTakesWhatTheBarsLeaveHereAndInTheSumsWindow) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  view_->SetLayer(layer, 0);
  ExpectTheGridTakesTheRest(*view_, "the view alone");
  // The same checks after a resize show that the grid takes up the new size while the bars keep
  // theirs.
  view_->SetBounds(0, 0, 800, 600);
  ExpectTheGridTakesTheRest(*view_, "the view resized");
  int sumsShown = 0;
  SetModalRunner([&](TForm& form) {
    ++sumsShown;
    EXPECT_THAT(testing::GeometryFaults(form), ::testing::IsEmpty());
    // The window is made inside ShowModal, so its view is found through the Qt object name and
    // mapped back to the control. Renaming the view would make the search fail.
    auto* view = dynamic_cast<TfLayerView*>(TControl::Of(form.Widget()->findChild<QWidget*>("fLayerView")));
    ASSERT_TRUE(view);
    ExpectTheGridTakesTheRest(*view, "the sums window");
    form.SetModalResult(mrOk);
  });
  TLayerCalculator calculator(layer);
  calculator.CalcSumLayer("");
  calculator.ShowModal("Суммы");
  // Without this count the test would also pass if the window never opened.
  EXPECT_EQ(sumsShown, 1);
}

TEST_F(LayerViewFormTest, OptionsOfferTheButtonsAndColumnsTheLayerCanUse) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  view_->SetLayer(layer, 0);
  // The columns exist even when their options are off, so the checks below test for a hidden
  // column and not for a missing one.
  ASSERT_TRUE(view_->cgLayerView->ColumnByFieldName("ControlMessage"));
  for (TControl* button : std::initializer_list<TControl*>{view_->tbDivider2, view_->btnCalc, view_->btnCheckLayer,
                                                           view_->tbDivider3, view_->btnExportData, view_->btnImportData,
                                                           view_->tbDivider4, view_->btnLayerRemoteReg})
    EXPECT_FALSE(OnBar(button)) << button->Name();
  for (const char* field : {"ControlMessage", "Author", "LayerVersion"}) EXPECT_FALSE(ColumnVisible(field)) << field;
  EXPECT_TRUE(ColumnVisible("Сумма"));
  EXPECT_EQ(view_->sbLayer->PanelText(1), "5");
  EXPECT_EQ(view_->sbLayer->PanelText(3), "---");

  view_->SetLayer(layer, 243);
  for (TControl* button : std::initializer_list<TControl*>{view_->tbDivider2, view_->btnCalc, view_->btnCheckLayer,
                                                           view_->btnLayerRemoteReg})
    EXPECT_TRUE(OnBar(button)) << button->Name();
  // A divider follows the buttons of its own group: with no exchange button on the bar there is
  // nothing to divide.
  EXPECT_FALSE(OnBar(view_->tbDivider4)) << "no exchange button is shown";
  EXPECT_FALSE(OnBar(view_->btnExportData));
  for (const char* field : {"ControlMessage", "Author", "LayerVersion"}) EXPECT_TRUE(ColumnVisible(field)) << field;

  // The same options as before on another layer: a button needs both the option and a layer that
  // can use it. The settings button asks nothing of the layer's fields and stays.
  view_->SetLayer(Open("Коды"), 243);  // no money field, no rules
  EXPECT_FALSE(OnBar(view_->btnCalc));
  EXPECT_FALSE(OnBar(view_->btnCheckLayer));
  EXPECT_TRUE(OnBar(view_->btnLayerRemoteReg));
  // Unbinding must work too: the count falls back to dashes and the calculation button is
  // disabled.
  view_->SetLayer(nullptr, 0);
  EXPECT_EQ(view_->sbLayer->PanelText(1), "---");
  EXPECT_FALSE(view_->btnCalc->Enabled());
}

TEST_F(LayerViewFormTest, ExportSeesOnlyTheMarkedRecordsAndTheOldFilterAfter) {
  ComPtr<IRegistryNode> node = project_->Root()->CreateNode("Бюджет\\Ресурсы\\Макросы\\Слои\\ЭкспортИмпортДанных\\Экспорт");
  node->SetValueType(rvtMacro);
  // The macro stores the record count of the set it is given in the layer's context as "Строк",
  // which lets the test see how many records an export would have got.
  node->SetValue(Variant(std::string(
      "Экспорт(П: вариант);\nпеременные К, Д: вариант;\nначало\n  К := П.Значение(\"LayerContext\");\n"
      "  Д := П.Значение(\"LayerData\");\n  К.Значение(\"Строк\") := Д.RecordCount;\nконец.")));
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  TStaticSet& data = *layer->GetData();
  // Of the five records, with IDs 5 to 9, this leaves 6, 7, 8 and 9 in view, so rows 1 and 3 are
  // IDs 7 and 9.
  data.SetFilter("ID > 5");
  data.SetFiltered(true);
  view_->SetLayer(layer, 0);
  // The item is added by hand in the shape the menu's own items have: a text and a number in its
  // data.
  QAction* item = view_->pmExportData.addAction("Экспорт");
  item->setData(2);
  for (int row : {1, 3}) view_->cgLayerView->SelectRow(row, true);  // IDs 7 and 9
  view_->ExchangeClick(item);
  // The fallback of -1 would mean that the macro never stored a value, which keeps a macro that
  // did not run apart from an export of no records.
  EXPECT_EQ(layer->GetContextParams()->Get("Строк").AsInt32Or(-1), 2);
  // The export narrows the set to the marked records for a while. Afterwards the text, the switch
  // and the 4 records in view must all be as they were.
  EXPECT_EQ(data.Filter(), "ID > 5");
  EXPECT_TRUE(data.Filtered());
  EXPECT_EQ(data.RecordCount(), 4);
  for (int row : {1, 3}) view_->cgLayerView->SelectRow(row, false);
  view_->ExchangeClick(item);
  // With nothing marked the count is 5 and not 4: the user's filter does not limit the export.
  EXPECT_EQ(layer->GetContextParams()->Get("Строк").AsInt32Or(-1), 5) << "no mark: every record, filtered or not";
}

TEST_F(LayerViewFormTest, ExportMenuListsTheLayersConfigurationsByCodeAndBringsItsButtons) {
  view_->SetLayer(Open("Бюджет.Доходы"), LayerViewOption::Export | LayerViewOption::Settings);
  std::vector<std::string> items;
  // Joins text and number, so one comparison checks the items, their codes and their order by
  // code.
  for (QAction* item : view_->pmExportData.actions())
    items.push_back(item->text().toStdString() + "=" + std::to_string(item->data().toInt()));
  EXPECT_EQ(items, (std::vector<std::string>{"В файл обмена=1", "В таблицу=2"}));
  EXPECT_TRUE(view_->pmImportData.actions().isEmpty()) << "no import configuration layer: no menu, no error";
  // The divider before the export button appears along with it, unlike in the options test where
  // no exchange button was on the bar.
  for (TControl* button : std::initializer_list<TControl*>{view_->tbDivider3, view_->btnExportData, view_->tbDivider4,
                                                           view_->btnLayerRemoteReg})
    EXPECT_TRUE(OnBar(button)) << button->Name();
  EXPECT_FALSE(OnBar(view_->btnImportData));
}

TEST_F(LayerViewFormTest, ImportIntoALayerNotInEditModeIsRefused) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  view_->SetLayer(layer, 0);
  // Switched off after the binding, so the refusal must look at the layer's state at the time of
  // the click.
  layer->GetCustomizer()->SetEditMode(0);
  QAction* item = view_->pmImportData.addAction("Импорт");
  try {
    view_->ExchangeClick(item);
    // FAIL ends the test without throwing, so the handler below does not mistake it for the
    // expected error.
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Вставка запрещена");
  }
}

TEST_F(LayerViewFormTest, ColumnTitlesTakeTheContextsValuesOfTheirPlaceholders) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  // Two placeholders, of which just Год gets a value below: an unknown one has to stay in the
  // title as written, brackets included.
  layer->GetData()->FieldByName("Сумма").SetDisplayLabel("Сумма <Год>, <Нет>");
  // A bracket that is never closed is plain text and must come through unchanged.
  layer->GetData()->FieldByName("Код").SetDisplayLabel("Код <Год");
  // Placeholders are the contextual properties of the applied-types context the layer works in.
  layer->GetContextParams()->Set("Контекст", Variant("Проект"));
  ComPtr<IVariables> project = CoVariables::Create();
  project->Set("Контекст", Variant("Проект"));
  // The value is tied to a context object whose Контекст equals the one set on the layer, and
  // through this match the title finds 2027.
  ContextualProperties().SetInContext("Год", static_cast<IParamValues*>(MakeCom<TVariablesObject>(project).Get()), "2027");
  // Bound last, once the labels and the context value are in place, because the captions are read
  // right after it.
  view_->SetLayer(layer, 0);
  EXPECT_EQ(view_->cgLayerView->ColumnByFieldName("Сумма")->description.caption, "Сумма 2027, <Нет>");
  EXPECT_EQ(view_->cgLayerView->ColumnByFieldName("Код")->description.caption, "Код <Год");
}

// An alias becomes a registry path with its dots as separators, so the settings of the longer
// alias live in a child node of the shorter one's. Deleting the shorter alias's settings must
// therefore remove its own values and not the whole branch.
TEST_F(LayerViewFormTest, SettingsOfAnAliasAreSavedLoadedAndDeletedWithoutTouchingLongerAliases) {
  ComPtr<ILayer> longer = Open("Бюджет.Доходы.Х");
  view_->SetLayer(longer, 0);
  view_->cgLayerView->ColumnByFieldName("Код")->description.width = 133;
  // Saved directly and not through the button, which is tried on the shorter alias below.
  TLayerRemoteReg(longer, "cgLayerView").SaveViewSettings(*view_->cgLayerView);

  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  view_->SetLayer(layer, 0);
  // The field is remembered by name because the test does not fix which column comes first. After
  // the move, and again after loading, it must stand at position 2.
  const std::string moved = view_->cgLayerView->GetActiveColumns().Column(0).FieldName();
  view_->cgLayerView->GetActiveColumns().Move(0, 2);
  view_->cgLayerView->SetSortedColumns("-Код");
  view_->SaveSettingsClick();
  EXPECT_EQ(dialogs_->ShownMessages().back().text, "Настройки сохранены");
  ComPtr<IRegistryNode> node = Registry(UserNode() + "Бюджет\\Доходы");
  ASSERT_TRUE(node);
  // The stored form differs from the grid's own: the sort "-Код" is kept as "Код=2", in quotes.
  EXPECT_EQ(node->FindNode("cgLayerView_Sort")->Value().AsString(), "\"Код=2\"");
  EXPECT_EQ(node->FindNode("cgLayerView_State")->ValueType(), rvtString);

  // The view is unbound and given a newly made layer, so the column order and the sort have to
  // come from the registry and not from what the grid still held.
  view_->SetLayer(nullptr, 0);
  view_->SetLayer(Open("Бюджет.Доходы"), 0);
  EXPECT_EQ(view_->cgLayerView->GetActiveColumns().Column(2).FieldName(), moved);
  EXPECT_EQ(view_->cgLayerView->GetSortedColumns(), "-Код");

  view_->DeleteSettingsClick();
  EXPECT_EQ(dialogs_->ShownMessages().back().text, "Настройки удалены");
  EXPECT_FALSE(Registry(UserNode() + "Бюджет\\Доходы\\cgLayerView_State"));
  EXPECT_TRUE(Registry(UserNode() + "Бюджет\\Доходы\\Х\\cgLayerView_State")) << "the longer alias keeps its settings";
  // Loads the child's settings after the deletion: the width of 133 proves that the values are
  // intact, and not just that the node exists.
  view_->SetLayer(Open("Бюджет.Доходы.Х"), 0);
  EXPECT_EQ(view_->cgLayerView->ColumnByFieldName("Код")->description.width, 133);
}

// The host project seen without its settings registry: every other interface is the project's.
class TProjectWithoutRegistry : public ComObjectRoot {
 public:
  explicit TProjectWithoutRegistry(ComPtr<IUnknown> project) : project_(std::move(project)) {}
  // IUnknown is answered by this object, so it keeps an identity of its own and a caller cannot
  // get through to the project by asking for the base interface. IRegistry is refused with a null
  // pointer, as COM requires of a failed query. Other interfaces are the project's own pointers,
  // so a query made on one of those goes to the project and bypasses this refusal.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (iid == IUnknown::IID) return ComObjectRoot::QueryInterface(iid, out);
    if (iid == IRegistry::IID) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    return project_->QueryInterface(iid, out);
  }

 private:
  // Holds a reference, so the project outlives the pointers handed out through this object.
  ComPtr<IUnknown> project_;
};

TEST_F(LayerViewFormTest, WithoutARegistryLoadingIsQuietAndSavingAndDeletingSayWhy) {
  // The fixture's manager was obtained from a project with a registry, so it and the globals are
  // dropped before a new one is asked for. The order matches the fixture's own teardown.
  manager_.Reset();
  FreeGlobalVars();
  auto bare = MakeCom<TProjectWithoutRegistry>(ComPtr<IUnknown>(static_cast<IRegistry*>(project_.Get())));
  manager_ = GetLayersManager(static_cast<IUnknown*>(bare.Get()));
  // Loading settings is a part of binding that the user did not ask for, so a missing registry
  // must not stop the layer from being shown.
  EXPECT_NO_THROW(view_->SetLayer(Open("Бюджет.Доходы"), 64));
  // Both commands go through the same check, since the user asked for either one and has to learn
  // why it failed.
  for (const auto& command : {std::function<void()>([&] { view_->SaveSettingsClick(); }),
                              std::function<void()>([&] { view_->DeleteSettingsClick(); })}) {
    try {
      command();
      // Records the failure without leaving the test, so the second command is still tried.
      ADD_FAILURE() << "no error";
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), kRemoteRegistryError);
    }
  }
}

TEST_F(LayerViewFormTest, CalculatorTotalsShowInTheModalWindow) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  std::vector<std::string> shown;
  SetModalRunner([&](TForm& form) {
    shown.push_back(form.Caption().toStdString());
    auto* view = dynamic_cast<TfLayerView*>(TControl::Of(form.Widget()->findChild<QWidget*>("fLayerView")));
    // Adds the record count from the status bar. If the view or its layer is missing, the entry is
    // left out and the comparison after the window closes fails.
    if (view && view->Layer()) shown.push_back(view->sbLayer->PanelText(1).toStdString());
    form.SetModalResult(mrOk);
  });
  TLayerCalculator calculator(layer);
  calculator.CalcSumLayer("5,7");
  EXPECT_EQ(calculator.ShowModal("Суммы"), mrOk);
  // The totals come as one record, hence the "1" after the caption.
  EXPECT_EQ(shown, (std::vector<std::string>{"Суммы", "1"}));
}

TEST_F(LayerViewFormTest, TheColumnsButtonHidesAndShowsColumnsAndTheEditingButtonSwitchesEditing) {
  view_->SetLayer(Open("Бюджет.Доходы"), 0);
  // Opened by a click first, as MenuItem reads the items that the opening has filled in.
  view_->gtbColumns->Click();
  ASSERT_TRUE(MenuItem(*view_->gtbColumns, "Сумма"));
  EXPECT_TRUE(MenuItem(*view_->gtbColumns, "Сумма")->isChecked());
  EXPECT_FALSE(MenuItem(*view_->gtbColumns, "Author")->isChecked()) << "the hidden system column is offered unchecked";
  // Closed again because Choose starts with a click of its own.
  view_->gtbColumns->Menu().hide();
  Choose(*view_->gtbColumns, "Сумма");
  EXPECT_FALSE(ColumnVisible("Сумма"));
  Choose(*view_->gtbColumns, "Author");
  EXPECT_TRUE(ColumnVisible("Author"));
  // The same item is chosen a second time: it toggles, so the column hidden above comes back.
  Choose(*view_->gtbColumns, "Сумма");
  EXPECT_TRUE(ColumnVisible("Сумма"));

  EXPECT_TRUE(view_->gtbEditing->Button()->isChecked()) << "the grid takes edits at first";
  // The button and the grid's read-only state are opposites: a released button means that the grid
  // takes no edits.
  view_->gtbEditing->Click();
  EXPECT_TRUE(view_->cgLayerView->GetReadOnly());
  view_->gtbEditing->Click();
  EXPECT_FALSE(view_->cgLayerView->GetReadOnly());
}

TEST_F(LayerViewFormTest, TheViewButtonShowsTheCurrentRecordAloneAndFollowsTheCursor) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  view_->SetLayer(layer, LayerViewOption::Author);
  TCoolGrid& grid = *view_->cgLayerView;
  view_->gtbRotation->Click();
  ASSERT_TRUE(grid.GetSingleRecordView());
  EXPECT_TRUE(view_->gtbRotation->Button()->isChecked());
  // Asked relative to the grid, since the form itself is not shown here and plain visibility would
  // be false for both views.
  EXPECT_FALSE(grid.View()->isVisibleTo(grid.Widget()));
  EXPECT_TRUE(grid.RecordView()->isVisibleTo(grid.Widget()));
  // Compares the end of a line from the equals sign on, so "0101" has to be a whole value in some
  // field and not a part of a longer one.
  const auto shows = [&](const char* value) {
    const std::vector<std::string> lines = RecordLines(grid);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.ends_with(std::string("=") + value); });
  };
  EXPECT_EQ(RecordLines(grid).size(), static_cast<size_t>(grid.View()->model()->columnCount())) << "a line per visible column";
  EXPECT_TRUE(shows("0101"));
  EXPECT_FALSE(shows("0102"));
  // The cursor is moved in the data set and not through the grid, so the single-record view must
  // follow the set itself.
  layer->GetData()->Next();
  EXPECT_TRUE(shows("0102")) << "the view follows the cursor";
  view_->gtbRotation->Click();
  EXPECT_FALSE(grid.GetSingleRecordView());
  EXPECT_TRUE(grid.View()->isVisibleTo(grid.Widget()));

  view_->gtbRotation->Click();
  // The same layer is bound again, which is enough to drop the single-record view and release its
  // button.
  view_->SetLayer(layer, 0);
  EXPECT_FALSE(grid.GetSingleRecordView()) << "a new binding shows the rows";
  EXPECT_FALSE(view_->gtbRotation->Button()->isChecked());
}

TEST_F(LayerViewFormTest, BookmarksLeadBackToTheirRecordsWhileTheyCanBeSeen) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  TStaticSet& data = *layer->GetData();
  view_->SetLayer(layer, 0);
  // IDs start at 5, so record 2 is ID 6 and record 4, marked next, is ID 8. The bookmarks are
  // numbered in the order they were put.
  data.SetRecNo(2);
  Choose(*view_->gtbBookMarks, "Поставить закладку");
  data.SetRecNo(4);
  Choose(*view_->gtbBookMarks, "Поставить закладку");
  // Moves away from both bookmarked records, so a jump that did nothing would leave the wrong ID.
  data.Last();
  Choose(*view_->gtbBookMarks, "Закладка 1");
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 6);
  Choose(*view_->gtbBookMarks, "Закладка 2");
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 8);

  data.SetFilter("ID <> 6");
  data.SetFiltered(true);
  // Opened again after the filter was set, because the items' state is read from the menu as last
  // opened.
  view_->gtbBookMarks->Click();
  ASSERT_TRUE(MenuItem(*view_->gtbBookMarks, "Закладка 1"));
  EXPECT_FALSE(MenuItem(*view_->gtbBookMarks, "Закладка 1")->isEnabled()) << "its record is filtered out";
  EXPECT_TRUE(MenuItem(*view_->gtbBookMarks, "Закладка 2")->isEnabled());
  view_->gtbBookMarks->Menu().hide();
  Choose(*view_->gtbBookMarks, "Удалить закладки");
  view_->gtbBookMarks->Click();
  EXPECT_FALSE(MenuItem(*view_->gtbBookMarks, "Закладка 1"));

  view_->gtbBookMarks->Menu().hide();
  Choose(*view_->gtbBookMarks, "Поставить закладку");
  // A new layer of the same alias brings another data set, and the old bookmark must not be
  // offered for it although the same records are there.
  view_->SetLayer(Open("Бюджет.Доходы"), 0);
  view_->gtbBookMarks->Click();
  EXPECT_FALSE(MenuItem(*view_->gtbBookMarks, "Закладка 1")) << "bookmarks belong to the set they were put in";
}

TEST_F(LayerViewFormTest, TheUpdatesButtonCommitsOrRollsBackTheLayer) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  TStaticSet& data = *layer->GetData();
  view_->SetLayer(layer, 0);
  // A failed commit or rollback is reported through this handler, so it is turned into a test
  // failure here.
  view_->gtbApply->OnError = [](TGridToolButton&, const std::string& message) { ADD_FAILURE() << message; };
  EXPECT_FALSE(view_->gtbApply->Visible()) << "hidden until a caller shows it";
  view_->gtbApply->SetVisible(true);
  // A connection of its own sees what was really committed, while the layer's set would show the
  // new amount either way.
  FbConnection other = FbConnection::AttachDatabase(db_.Settings());
  auto amountOf5 = [&] { return QueryValue(other, "select AMOUNT from INCOMES where ID = 5").AsDouble(); };
  // The first record is ID 5, the one that amountOf5 reads.
  data.First();
  data.Edit();
  data.FieldByName("Сумма").SetAsFloat(150);
  data.Post();
  Choose(*view_->gtbApply, "Принять изменения");
  EXPECT_DOUBLE_EQ(amountOf5(), 150);
  EXPECT_FALSE(layer->GetUpdatesPending());

  // A second edit on top of the committed 150. The rollback must return to 150, and neither keep
  // 999 nor go back to the amount from before the first edit.
  data.First();
  data.Edit();
  data.FieldByName("Сумма").SetAsFloat(999);
  data.Post();
  Choose(*view_->gtbApply, "Отменить изменения");
  EXPECT_FALSE(layer->GetUpdatesPending());
  // Moves to the record again, so the check does not rely on where the rollback left the cursor.
  data.First();
  EXPECT_DOUBLE_EQ(data.FieldByName("Сумма").AsFloat(), 150);
  EXPECT_DOUBLE_EQ(amountOf5(), 150);
}

TEST_F(LayerViewFormTest, TheModalWindowShowsASingleResultAsOneRecordAndAListAsRows) {
  ComPtr<ILayer> layer = Open("Бюджет.Доходы");
  std::vector<bool> singleViews;
  // One runner serves both windows, so the vector holds their modes in the order they were opened.
  SetModalRunner([&](TForm& form) {
    auto* view = dynamic_cast<TfLayerView*>(TControl::Of(form.Widget()->findChild<QWidget*>("fLayerView")));
    if (view) {
      singleViews.push_back(view->cgLayerView->GetSingleRecordView());
      // The button has to agree with the mode the window chose by itself, or the first click on it
      // would do the wrong thing.
      EXPECT_EQ(view->gtbRotation->Button()->isChecked(), view->cgLayerView->GetSingleRecordView());
    }
    form.SetModalResult(mrOk);
  });
  TLayerCalculator calculator(layer);
  calculator.CalcSumLayer("5,7");
  EXPECT_EQ(calculator.ShowModal("Суммы"), mrOk);
  // The last argument asks for rows here. The calculator's window above came up as a single record
  // without the test asking for it.
  EXPECT_EQ(MakeCom<TLayerResultForm>()->ShowModal("Список", layer.Get(), false), mrOk);
  EXPECT_EQ(singleViews, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace mv
