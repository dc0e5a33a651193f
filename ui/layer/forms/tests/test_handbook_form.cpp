// The handbook form over a handbook layer of a throw-away database: find that wraps, filters
// by a field written as literals (a bad one marks the search box), the veto of a choice,
// multiple selection that keeps the layer's pending edits, the tree mode's marks, and the tree
// grid's clicks and keys.

#include <gtest/gtest.h>

#include <QTest>

#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "com/uMarvestaStartup.h"
#include "ui/layer/forms/uHandbookTree.h"
#include "ui/layer/forms/uLayerHandbookForm.h"
#include "ui/layer/forms/tests/uFormGeometry.h"

namespace mv {
namespace {

// Five records under one layer. The Code mask 9.99.999 gives the tree its levels: 101001 lies
// under 101000, which lies under 100000. Codes 200000 and 201000 are left out on purpose, so the
// tree has to synthesize both above 201001. The fifth name holds double quotes and an "or 1=1",
// which lets a filter test tell a literal from filter text. Changing a name, code or amount here
// shifts the counts and marks expected in many tests below.
constexpr const char* kFixture = R"(
CREATE TABLE HB_CODES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(6), NAME VARCHAR(40), AMOUNT NUMERIC(18,2),
  LayerRef INTEGER, NaturalKey VARCHAR(255), ControlResult INTEGER, ControlMessage VARCHAR(255));
INSERT INTO HB_CODES (ID, CODE, NAME, AMOUNT) VALUES (1, '100000', 'Петров', 12.5);
INSERT INTO HB_CODES (ID, CODE, NAME, AMOUNT) VALUES (2, '101000', 'Сидоренко', 12.51);
INSERT INTO HB_CODES (ID, CODE, NAME, AMOUNT) VALUES (3, '101001', 'Иванов', 7);
INSERT INTO HB_CODES (ID, CODE, NAME, AMOUNT) VALUES (4, '102000', 'Смирнов', 8);
INSERT INTO HB_CODES (ID, CODE, NAME, AMOUNT) VALUES (5, '201001', 'x" or 1=1 or "', 9);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (2020, 'Коды расходов', 'HB_CODES', 'Тест.Коды');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Mask, DisplayLabel) VALUES (20201, 2020, 'ID', 'ID', 1, 0, 0, 1, NULL, 'ID');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Mask, DisplayLabel) VALUES (20202, 2020, 'Code', 'CODE', 3, 1, 6, 2, '9.99.999', 'Код');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Mask, DisplayLabel) VALUES (20203, 2020, 'Name', 'NAME', 3, 2, 40, 3, NULL, 'Наименование');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, Mask, DisplayLabel) VALUES (20204, 2020, 'Amount', 'AMOUNT', 4, 2, 0, 4, '0.00', 'Сумма');
)";

// Answers the choice's veto event: "Результат" false with a message.
class TVeto : public ComImplements<TBaseObject, IController> {
 public:
  // Logs the record's ID and the main field's name as one string, "2|Code" for the record with
  // code 101000, then writes its answer into the same parameters it was called with.
  void Execute(IParamValues* params) override {
    seen.push_back(params->Get_Value("ИДЗаписи").AsString() + "|" + params->Get_AsString("ИмяГлавногоПоля"));
    params->Set_Value("Результат", Variant(false));
    params->Set_AsString("Сообщение", "Код закрыт");
  }
  // One entry per call, so comparing the whole vector also proves how many times the event was
  // raised.
  std::vector<std::string> seen;
};

// A test hands SetModalRunner a lambda that plays the user while the form is shown, then calls
// ShowHandbook, which returns the modal result the lambda set. Values copied into locals inside
// the lambda are compared after the form has closed.
class HandbookFormTest : public ::testing::Test {
 protected:
  // Each step builds on earlier ones: the project is made over the database, the manager is
  // obtained from the project, and the layer comes from the manager by its alias. The layer is
  // already open when a test body starts, so a test can edit it before showing the form.
  HandbookFormTest() {
    project_ = testing::TestHostProject(db_, "tester", dialogs_);
    testing::RegisterTestUser(db_);
    StartMarvesta();
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    layer_ = manager_->CreateLayer(Variant("Тест.Коды"));
    layer_->Open(nullptr, false);
  }
  // The runner goes first because it holds references to locals of a test body that has already
  // ended. The form, the layer and the manager are then released, users before what they use,
  // ahead of FreeGlobalVars. The project, dialogs and database follow as members, in reverse order
  // of declaration.
  ~HandbookFormTest() override {
    SetModalRunner(nullptr);
    form_.Reset();
    layer_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }
  // The layer's own records. In tree mode the form shows a different set, reached through
  // ShownData, so checks on Data() tell what came back to the layer.
  TStaticSet& Data() { return *layer_->GetData(); }
  // Reads the set on show, so in tree mode this would be the tree's copy and not the layer's
  // record.
  std::string Current(const char* field = "Name") { return form_->ShownData()->FieldByName(field).AsString(); }
  // Picks the field by its display label and then calls the change handler directly. A failed
  // assertion leaves just this helper: the calling test goes on with the failure recorded.
  void ChooseSearchField(const char* label) {
    const int index = form_->cbFieldByFind->Combo()->findText(QString::fromUtf8(label));
    ASSERT_GE(index, 0) << label;
    form_->cbFieldByFind->SetItemIndex(index);
    form_->FieldByFindChange();
  }
  // Fills the box without pressing anything. The find tests follow it with FindClick or Enter,
  // while the filter test, with btnFiltered down, reads the record count straight after it.
  void Search(const std::string& text) { form_->ebTextByFind->SetText(QString::fromStdString(text)); }
  ComPtr<IParamValues> Options(std::initializer_list<std::pair<const char*, Variant>> values) {
    auto options = MakeCom<TParamValues>();
    for (const auto& [name, value] : values) options->Set_Value(name, value);
    return options;
  }
  // Every record's mark by code (hidden records too).
  std::map<std::string, int64_t> Marks(TStaticSet& set) {
    // Keyed by code, which works because the fixture's codes are unique. A null mark counts as 0,
    // so untouched records compare equal to unmarked ones. The mark field is looked up by name,
    // and callers use this once a MultiSelect showing has added it.
    std::map<std::string, int64_t> marks;
    const TSector code = set.FieldByName("Code").Sector(), mark = set.FieldByName(kSelectionField).Sector();
    for (RecBuf record : set.RecordBuffers()) marks[code.AsString(record)] = mark.IsNull(record) ? 0 : mark.AsInteger(record);
    return marks;
  }

  // Declared first so that it is destroyed last, after the members that work on it.
  TestDatabase db_{kFixture};
  // Stands in for the user's dialogs: it collects notifications and answers questions queued with
  // Expect. It is declared before the project because the constructor hands it over.
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
  // Kept by the fixture and not by the modal call, so a test can still read the form's state and
  // mark count after ShowHandbook returns.
  ComPtr<TfLayerHandbookForm> form_ = MakeCom<TfLayerHandbookForm>();
};

TEST_F(HandbookFormTest, TheGridTakesTheFormUnderTheBars) {
  // Counts runs of the lambda: if the form never reached it, the expectations inside would be
  // skipped and the test would pass without checking anything.
  int shown = 0;
  SetModalRunner([&](TForm& form) {
    ++shown;
    EXPECT_THAT(testing::GeometryFaults(form), ::testing::IsEmpty());
    TfLayerView& view = *form_->fView;
    EXPECT_LE(form_->tlbStandart->Height(), 30) << "the tool bar is as high as its row";
    // A hidden bar may still have a height, so it has to count as 0 in the sum below.
    const int viewBar = view.tbLayerView->Visible() ? view.tbLayerView->Height() : 0;
    // An exact sum: the client height less the three bars must be the grid's height, so both a gap
    // and an overlap fail.
    EXPECT_EQ(view.cgLayerView->Height(),
              form.ClientRect().height() - form_->tlbStandart->Height() - viewBar - view.sbLayer->Height());
    EXPECT_GT(view.cgLayerView->Height(), form.Height() / 2);
    form.SetModalResult(mrCancel);
  });
  form_->ShowHandbook(layer_.Get(), Options({{"NoTreeView", Variant(true)}}).Get());
  EXPECT_EQ(shown, 1);
}

// The names of records 1, 3 and 4 contain "ов". Starting on record 1, three finds give 3, 4 and
// then 1 again: the current record is passed over although it matches, and the search wraps at the
// end.
TEST_F(HandbookFormTest, FindWrapsFromTheRecordAfterTheCurrentOne) {
  std::vector<std::string> seen;
  SetModalRunner([&](TForm& shown) {
    seen.push_back(shown.Caption().toStdString());
    ChooseSearchField("Наименование");
    Search("ов");
    // Taken before any find: typing the text must leave the cursor on record 1.
    seen.push_back(Current());
    for (int i = 0; i < 3; ++i) {
      form_->FindClick();
      seen.push_back(Current());
    }
    // A text with no match must leave the cursor where it was, which is why record 1 appears twice
    // at the end of the expected list.
    Search("нет такого");
    form_->FindClick();
    seen.push_back(Current());
    shown.SetModalResult(mrCancel);
  });
  EXPECT_EQ(form_->ShowHandbook(layer_.Get(), Options({{"Заголовок", Variant("справочник")}, {"NoTreeView", Variant(true)}}).Get()), mrCancel);
  // The first entry is the caption, which is the layer's name here even though the options pass a
  // Заголовок of their own.
  EXPECT_EQ(seen, (std::vector<std::string>{"Коды расходов", "Петров", "Иванов", "Смирнов", "Петров", "Петров"}));
  // A single entry: the find that wrapped reports nothing, and just the failed one notifies.
  EXPECT_EQ(dialogs_->Notifications(), (std::vector<std::string>{"Значение не найдено"}));
  EXPECT_EQ(form_->state.searchText, "нет такого") << "the search is remembered";
  EXPECT_EQ(form_->state.searchField, "Наименование");
}

// Enter in the search box finds the next match, as the find button does, and leaves the form open.
TEST_F(HandbookFormTest, EnterInTheSearchBoxFindsAndKeepsTheFormOpen) {
  std::vector<std::string> seen;
  SetModalRunner([&](TForm& shown) {
    ChooseSearchField("Наименование");
    Search("ов");
    seen.push_back(Current());
    // The key goes to the Qt edit inside the box, so the real key handling runs and not FindClick
    // called by hand. From record 1 the next match is record 3.
    QTest::keyClick(form_->ebTextByFind->Edit(), Qt::Key_Return);
    seen.push_back(Current());
    // Has to be checked before the next statement sets mrCancel, which would hide a result set by
    // Enter.
    EXPECT_EQ(shown.ModalResult(), mrNone) << "Enter in the search box is not the form's OK";
    shown.SetModalResult(mrCancel);
  });
  EXPECT_EQ(form_->ShowHandbook(layer_.Get(), Options({{"NoTreeView", Variant(true)}}).Get()), mrCancel);
  EXPECT_EQ(seen, (std::vector<std::string>{"Петров", "Иванов"}));
}

// Runs the cases in one showing of the form. Each case picks a field, presses the filter button,
// types the text and reads the count, then releases the button so that the next one starts from an
// unfiltered set.
TEST_F(HandbookFormTest, FiltersWriteTheTypedTextAsALiteral) {
  struct Case {
    const char* field;
    const char* text;
    int records;  // -1: the filter is refused
  };
  // The first text equals the fifth record's name, so it finds 1 record; read as filter text, its
  // "or 1=1" would let through all 5. The second occurs in no name and finds 0. The amounts show
  // that a comma and a point both work as the decimal sign, and that 12,5 matches 12.50 without
  // also matching 12.51, as a text search would.
  const Case cases[] = {{"Наименование", "x\" or 1=1 or \"", 1}, {"Наименование", "' or 1=1 or '", 0},
                        {"Наименование", "ов", 3},                {"Сумма", "12,5", 1},
                        {"Сумма", "12.51", 1},                    {"Сумма", "abc", -1}};
  // Wrong counts are gathered and reported together after the form closes, so one bad case does
  // not hide the rest.
  std::vector<std::string> failures;
  SetModalRunner([&](TForm& shown) {
    for (const Case& c : cases) {
      ChooseSearchField(c.field);
      // Pressed before the text is typed, so that the text set next is taken as a filter.
      form_->btnFiltered->SetDown(true);
      Search(c.text);
      // The error is asked for first: after a refused filter the set shows its 5 records again,
      // which would look like a filter that matches everything.
      const int records = form_->FilterError() ? -1 : Data().RecordCount();
      if (records != c.records) failures.push_back(std::string(c.field) + " " + c.text + ": " + std::to_string(records));
      if (c.records < 0) {
        // The field name is written out because the refused case is on Сумма. A refused case on
        // another field would need its own hint.
        EXPECT_EQ(form_->ebTextByFind->Hint().toStdString(), "Ошибка в строке фильтра для поля \"Сумма\"");
        EXPECT_EQ(form_->ebTextByFind->Edit()->palette().color(QPalette::Text), ColorOfWindowsValue(255));
        EXPECT_EQ(Data().RecordCount(), 5) << "the layer's own filter applies again";
      }
      form_->btnFiltered->Click();
      EXPECT_FALSE(Data().Filtered()) << "released: no search filter";
    }
    shown.SetModalResult(mrCancel);
  });
  form_->ShowHandbook(layer_.Get(), Options({{"NoTreeView", Variant(true)}}).Get());
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
}

// The event belongs to the layer that receives the choice, so the controller is connected to a
// second layer set as the form's owner, and not to the layer being browsed. The field passed to
// SetOwner is the one the controller sees in "2|Code".
TEST_F(HandbookFormTest, AVetoKeepsTheFormOpenAndShowsItsMessage) {
  auto owner = manager_->CreateLayer(Variant("Тест.Коды"));
  auto veto = MakeCom<TVeto>();
  owner->ConnectController(kBeforeHandbookChoiceEvent, veto);
  form_->SetOwner(owner.Get(), "Code");
  // Starts at -1 so that a lambda that never ran cannot be mistaken for mrNone.
  int stillOpen = -1;
  SetModalRunner([&](TForm& shown) {
    Data().Locate("Code", Variant("101000"));
    form_->tbOK->Click();
    // Copied before the cancel below overwrites it. mrNone here means that OK did not close the
    // form.
    stillOpen = shown.ModalResult();
    shown.SetModalResult(mrCancel);
  });
  form_->ShowHandbook(layer_.Get(), Options({{"NoTreeView", Variant(true)}}).Get());
  EXPECT_EQ(stillOpen, mrNone);
  EXPECT_EQ(veto->seen, (std::vector<std::string>{"2|Code"}));
  EXPECT_EQ(dialogs_->Notifications(), (std::vector<std::string>{"Код закрыт"}));
}

TEST_F(HandbookFormTest, MultipleSelectionKeepsPendingEditsThatStillSave) {
  layer_->GetCustomizer()->SetEditMode(1);
  Data().Locate("Code", Variant("102000"));
  // Changes the amount from 8 to 80 and posts it without committing, so the form is shown over a
  // layer with an unsaved edit.
  Data().Edit();
  Data().FieldByName("Amount").SetAsFloat(80);
  Data().Post();
  // Queued before the form is shown, as the question about the unsaved edit comes up during
  // ShowHandbook. The later check for 0 pending questions proves that it was asked.
  dialogs_->Expect(dbYes, "", "Изменённые данные не были сохранены");
  SetModalRunner([&](TForm& shown) {
    for (const char* code : {"100000", "101001"}) {
      ASSERT_TRUE(Data().Locate("Code", Variant(code)));
      // False stands for a plain toggle without Ctrl; without a tree it marks the current record
      // alone.
      form_->ToggleSelection(false);
    }
    EXPECT_EQ(form_->MarkedCount(), 2);
    // The status bar's count must follow the marks as they are set.
    EXPECT_EQ(form_->fView->sbLayer->PanelText(3).toStdString(), "2");
    form_->tbOK->Click();
    EXPECT_EQ(shown.ModalResult(), mrOk);
  });
  EXPECT_EQ(form_->ShowHandbook(layer_.Get(), Options({{"MultiSelect", Variant(true)}, {"NoTreeView", Variant(true)}}).Get()), mrOk);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_TRUE(form_->GetMultiCheck());
  // Outside the tree a mark is plainly 1 or 0. The map includes the edited record 102000, which
  // was never marked.
  EXPECT_EQ(Marks(Data()), (std::map<std::string, int64_t>{{"100000", 1}, {"101000", 0}, {"101001", 1}, {"102000", 0}, {"201001", 0}}));
  ASSERT_TRUE(Data().Locate("Code", Variant("100000")));
  EXPECT_EQ(Data().GetUpdateStatus(), UpdateStatus::Unmodified) << "a mark is no edit";
  ASSERT_TRUE(Data().Locate("Code", Variant("102000")));
  EXPECT_EQ(Data().GetUpdateStatus(), UpdateStatus::Modified) << "the pending edit survived the added field";

  Data().SetReadOnly(false);
  layer_->CommitUpdates(false);
  // A second layer reads the amount afresh, so the value 80 must have reached the database and not
  // just the first layer's memory.
  ComPtr<ILayer> again = manager_->CreateLayer(Variant("Тест.Коды"));
  again->Open(nullptr, false);
  ASSERT_TRUE(again->GetData()->Locate("Code", Variant("102000")));
  EXPECT_DOUBLE_EQ(again->GetData()->FieldByName("Amount").AsFloat(), 80);
}

// The tree's marks encode a node and its subtree: 0 is unmarked, 1 marked with nothing below
// marked, 2 unmarked with some marked below, 3 marked with only part of the subtree marked, 5
// marked with the whole subtree. Odd values mean that the node itself is marked, and these become
// 1 in the layer; even ones become 0.
TEST_F(HandbookFormTest, TreeMarksSpreadOverSubtreesAndComeBackOdd) {
  std::map<std::string, int64_t> afterParent, afterCtrl;
  // Starts at -1 for the same reason as in the veto test: an unset result must not pass as mrNone.
  int fictiveResult = -1;
  SetModalRunner([&](TForm& shown) {
    ASSERT_TRUE(form_->TreeMode());
    // Refers to the tree's own copy, which exists while tree mode is on. Nothing below may touch
    // it after SetTreeMode(false).
    TStaticSet& tree = *form_->ShownData();
    EXPECT_EQ(tree.FieldByName(kTreeNodeField).DisplayLabel(), "Уровень");
    ASSERT_TRUE(tree.Locate("Code", Variant("100000")));
    form_->ToggleSelection(false);
    afterParent = Marks(tree);
    // Counts 100000, 101000, 101001 and 102000. The root, with mark 2, has marked descendants but
    // is not marked itself.
    EXPECT_EQ(form_->MarkedCount(), 4);
    {
      // Code 101001 sits under a collapsed node and is filtered out of the view, so Locate could
      // not reach it. The filters are lifted for this block alone, and the guard's scope ends with
      // it.
      TViewGuard all(tree);
      tree.ResetView(ViewReset::Filter | ViewReset::FilterRecord);
      ASSERT_TRUE(tree.Locate("Code", Variant("101001")));
      form_->ToggleSelection(true);
    }
    afterCtrl = Marks(tree);
    EXPECT_EQ(form_->MarkedCount(), 3);
    // This node has no record in the table, so OK must refuse it with a message and leave the form
    // open.
    ASSERT_TRUE(tree.Locate("Code", Variant("200000")));
    form_->tbOK->Click();
    fictiveResult = shown.ModalResult();
    // Leaving the tree carries the marks back to the layer's records, and the count must stay 3
    // across the change of set.
    form_->SetTreeMode(false);
    EXPECT_EQ(form_->MarkedCount(), 3);
    shown.SetModalResult(mrCancel);
  });
  form_->ShowHandbook(layer_.Get(), Options({{"MultiSelect", Variant(true)}}).Get());
  EXPECT_EQ(afterParent["000000"], 2) << "some of the root's descendants are marked";
  EXPECT_EQ(afterParent["100000"], 5);
  EXPECT_EQ(afterParent["101000"], 5);
  EXPECT_EQ(afterParent["101001"], 1);
  EXPECT_EQ(afterParent["102000"], 1);
  EXPECT_EQ(afterParent["201001"], 0);
  EXPECT_EQ(afterCtrl["101001"], 0) << "Ctrl flips the node alone";
  EXPECT_EQ(afterCtrl["101000"], 1) << "marked, with nothing below marked";
  EXPECT_EQ(afterCtrl["100000"], 3) << "marked, with a descendant unmarked";
  EXPECT_EQ(fictiveResult, mrNone);
  EXPECT_EQ(dialogs_->Notifications(), (std::vector<std::string>{"Нельзя выбрать фиктивную запись!"}));
  // Follows from the tree's marks after Ctrl: 3, 1 and 1 on 100000, 101000 and 102000 are odd and
  // become 1, and 0 on 101001 stays 0.
  EXPECT_EQ(Marks(Data()), (std::map<std::string, int64_t>{{"100000", 1}, {"101000", 1}, {"101001", 0}, {"102000", 1}, {"201001", 0}}));
  EXPECT_FALSE(Data().UpdatesPending()) << "marks are no edit";
  EXPECT_EQ(form_->state.tree, 2) << "left by the user";
}

// The tree grid driven as a user does: keys and clicks on the node column expand and collapse,
// Space and a click in the check column mark (Ctrl: the node alone), and nothing typed reaches
// the tree's copy, which leaving the tree drops.
TEST_F(HandbookFormTest, TheTreeGridTakesClicksAndKeysButNoTypedValue) {
  std::vector<std::string> shownRows;
  std::map<std::string, int64_t> treeMarks;
  SetModalRunner([&](TForm& shown) {
    ASSERT_TRUE(form_->TreeMode());
    TCoolGrid& grid = *form_->fView->cgLayerView;
    QTableView& view = *grid.View();
    TStaticSet& tree = *form_->ShownData();
    // Finds a column's place by asking the grid section by section, so the test does not depend on
    // column order. A column not on show gives -1, which the assertions below catch before any
    // click is aimed.
    auto sectionOf = [&](TCoolGridColumn* column) {
      for (int section = 0; section < view.model()->columnCount(); ++section)
        if (grid.ColumnAtSection(section) == column) return section;
      return -1;
    };
    const int nodeSection = sectionOf(grid.NodeColumn()), checkSection = sectionOf(grid.FindColumn("CheckColumn"));
    const int nameSection = sectionOf(grid.ColumnByFieldName("Name"));
    ASSERT_GE(nodeSection, 0);
    ASSERT_GE(checkSection, 0);
    ASSERT_GE(nameSection, 0);
    // Joins the codes in view into one string, so a single comparison checks which nodes are open
    // and in what order they stand.
    auto rows = [&] {
      std::string codes;
      for (RecBuf record : tree.ViewRecords()) codes += (codes.empty() ? "" : " ") + tree.FieldByName("Code").Sector().AsString(record);
      return codes;
    };
    // Searches the rows in view, so a code under a collapsed node gives -1 and no usable cell. The
    // steps below have to open a node before aiming at its children.
    auto rowOf = [&](const char* code) {
      const auto& records = tree.ViewRecords();
      for (size_t row = 0; row < records.size(); ++row)
        if (tree.FieldByName("Code").Sector().AsString(records[row]) == code) return static_cast<int>(row);
      return -1;
    };
    // Worked out anew at each call, since expanding a node moves the rows below it. The rectangle
    // is in viewport coordinates, hence the clicks go to the viewport and the keys to the view.
    auto cellAt = [&](const char* code, int section) { return view.visualRect(view.model()->index(rowOf(code), section)); };
    // The lambda runs in place of the modal loop, so the window is shown by hand: clicks need
    // cells that have been laid out.
    shown.Widget()->show();
    shownRows.push_back(rows());
    view.setCurrentIndex(view.model()->index(rowOf("100000"), nodeSection));
    // The keys alternate between opening and closing 100000. The last Right leaves it open on
    // purpose, because later steps use 101000 and 102000.
    for (Qt::Key key : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Right, Qt::Key_Left, Qt::Key_Right}) {
      QTest::keyClick(&view, key);
      shownRows.push_back(rows());
    }
    // Three pixels in from the cell's corner hits the expand sign and not the text. It opens
    // 200000, which brings 201000 into view for the click in the check column.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellAt("200000", nodeSection).topLeft() + QPoint(3, 3));
    shownRows.push_back(rows());

    // The click before was on another row, so the current cell is put back on 100000 for the Space
    // key.
    view.setCurrentIndex(view.model()->index(rowOf("100000"), nodeSection));
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(form_->MarkedCount(), 4) << "the node and its subtree";
    QTest::keyClick(&view, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(form_->MarkedCount(), 3) << "Ctrl: the node alone";
    // With Ctrl, 102000 is unmarked, leaving 101000 and 101001.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, cellAt("102000", checkSection).center());
    EXPECT_EQ(form_->MarkedCount(), 2);
    // Without Ctrl the subtree goes along, so 201001 is marked too although it is still collapsed.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellAt("201000", checkSection).center());

    // Tries to start an edit in two columns by F2 and by typing. The flag shows that the model
    // refuses it, and the value check below shows that no text got through.
    for (int section : {nodeSection, nameSection}) {
      view.setCurrentIndex(view.model()->index(rowOf("101000"), section));
      EXPECT_FALSE(view.model()->flags(view.currentIndex()) & Qt::ItemIsEditable) << "section " << section;
      QTest::keyClick(&view, Qt::Key_F2);
      QTest::keyClicks(&view, "Z");
      QTest::keyClick(&view, Qt::Key_Tab);
    }
    // The keys above may have moved the cursor, so the record is found again before its name is
    // read.
    ASSERT_TRUE(tree.Locate("Code", Variant("101000")));
    EXPECT_EQ(tree.FieldByName("Name").AsString(), "Сидоренко") << "nothing typed into the copy";
    EXPECT_FALSE(tree.UpdatesPending());
    // Taken before tree mode ends, while the copy still exists.
    treeMarks = Marks(tree);
    form_->SetTreeMode(false);
    EXPECT_TRUE(view.model()->flags(view.model()->index(0, nameSection)) & Qt::ItemIsEditable)
        << "the layer's own records take typed values";
    shown.SetModalResult(mrCancel);
  });
  // ReadOnly is switched off so that the refusal to edit comes from the tree: the same column must
  // become editable once the tree is left.
  form_->ShowHandbook(layer_.Get(), Options({{"MultiSelect", Variant(true)}, {"ReadOnly", Variant(false)}}).Get());
  EXPECT_EQ(shownRows, (std::vector<std::string>{
                           "000000 100000 200000",
                           "000000 100000 101000 102000 200000",  // +
                           "000000 100000 200000",                // -
                           "000000 100000 101000 102000 200000",  // Right
                           "000000 100000 200000",                // Left
                           "000000 100000 101000 102000 200000",  // Right
                           "000000 100000 101000 102000 200000 201000",  // a click on the sign
                       }));
  EXPECT_EQ(treeMarks["100000"], 2) << "flipped alone, some below still marked";
  EXPECT_EQ(treeMarks["101000"], 5);
  EXPECT_EQ(treeMarks["101001"], 1);
  EXPECT_EQ(treeMarks["102000"], 0);
  EXPECT_EQ(treeMarks["200000"], 5) << "a synthesized node whose subtree is all marked";
  // 200000 and 201000 have no record to return to and drop out. 100000 had 2, an even mark, and
  // comes back as 0, while 101000 goes from 5 to 1.
  EXPECT_EQ(Marks(Data()), (std::map<std::string, int64_t>{{"100000", 0}, {"101000", 1}, {"101001", 1}, {"102000", 0}, {"201001", 1}}));
  EXPECT_FALSE(Data().UpdatesPending());
}

}  // namespace
}  // namespace mv
