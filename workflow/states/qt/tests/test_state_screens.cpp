// The workflow on a document grid, offscreen, with the product's screens installed: the state
// buttons on a tool bar, a click over two marked rows, the state column, user locks by key, and
// every registered name of the workflow's screens.

#include <QTest>

#include "com/uMarvestaStartup.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uPanel.h"
#include "platform/orvanta/uObjectsBind.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/paint/tests/uTestPictures.h"
#include "ui/layer/paint/uPictureLists.h"
#include "workflow/states/qt/uStateButtons.h"
#include "workflow/states/qt/uStateDisplay.h"
#include "workflow/states/qt/uUserLocksScreen.h"
#include "workflow/states/tests/uDocumentGridTestSupport.h"
#include "workflow/states/uUserLocks.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Builds a form with a tool bar and a document grid, and works them through the registered
// controllers by name, as a configured screen would. Show comes first in a test: AddButtons,
// AddStateColumn and StateOf all use the layer it opens.
class StateScreens : public DocumentGridTest {
 protected:
  void SetUp() override {
    StartMarvesta();
    DocumentGridTest::SetUp();
    // AddButtons passes only "Тест"; the controller puts the collections' prefix and a dot in
    // front to reach this name. The order of the two pictures matters, as the button test expects
    // index 1 for "подать.ico".
    ObjectFactory()->Registrator()->RegisterInstance(
        "КоллекцииКартинок.Тест",
        MakeCom<TNamedTestPictures>(
            std::vector<std::string>{"черновик.png", "подать.ico"}));
    form_ = new TForm();
    bar_ = new TToolBar(form_);
    // The bar starts with an empty list, so that its count after AddButtons is exactly the number
    // of pictures appended.
    bar_->SetImages(MakeCom<TImageList>(16, 16));
    barView_ = MakeCom<TToolBarView>(bar_, false);
    gridView_ = CreateObjectAs<IView>("Платформа.Представления.Грид");
    grid_ = dynamic_cast<TCoolGrid*>(gridView_.As<IViewControl>()->GetControl());
    grid_->SetParent(form_);
  }
  // The views and the layer are let go while the form's widget still exists, then the widget is
  // deleted, and the base fixture comes down last, since SetUp raised it before the form.
  void TearDown() override {
    gridView_->Finalize();
    gridView_.Reset();
    barView_.Reset();
    layer_.Reset();
    delete form_->Widget();
    DocumentGridTest::TearDown();
  }
  void Show(const char* alias) {
    layer_ = Open(alias);
    layer_->GetCustomizer()->SetEditMode(1);
    CreateController("Платформа.Слои.Грид.СвязатьСлойСГридом")
        ->Execute(Params({{"Грид", Variant(gridView_)}, {"Слой", Variant(layer_)}}).Get());
  }
  // The grid is handed over as a view and not as a handle, so GridOfParam reaches it through
  // IViewControl.
  void AddButtons() {
    CreateController("Платформа.Состояния.ДобавитьКнопкиСостояний")
        ->Execute(Params({{"Слой", Variant(layer_)},
                          {"Представление", Variant(ComPtr<IView>(barView_))},
                          {"Грид", Variant(gridView_)},
                          {"СхемаДокументооборота", Variant(Workflow())},
                          {"ПутьККартинкам", Variant("Тест")}})
                      .Get());
  }
  void AddStateColumn() {
    CreateController("Платформа.Состояния.ДобавитьПолеРазыменовкиПоСостоянию")
        ->Execute(Params({{"Слой", Variant(layer_)}, {"Грид", Variant(gridView_)}, {"СхемаСостояний", Variant(Workflow())}}).Get());
  }
  std::vector<std::string> ButtonNames() {
    std::vector<std::string> names;
    for (TControl* control : bar_->Controls()) names.push_back(control->Name());
    return names;
  }
  // The name must be one the bar holds, because the result of FindChild is used unchecked; a
  // control of another class throws std::bad_cast.
  TToolBarButton& Button(const char* name) { return dynamic_cast<TToolBarButton&>(*bar_->FindChild(name)); }
  // The text the grid shows in the row's cell of the column over `field`.
  QString CellText(int row, const char* field) {
    // Read from the Qt model and not from the dataset, so the test sees what the user would see,
    // including the state's name in place of its code.
    QAbstractItemModel* model = grid_->View()->model();
    for (int section = 0; section < model->columnCount(); ++section)
      if (grid_->ColumnAtSection(section)->FieldName() == field) return model->data(model->index(row, section)).toString();
    // A text no cell holds, so a missing column fails with a readable difference and is not
    // mistaken for an empty cell.
    return "(нет колонки)";
  }
  // Moves the layer to that record as a side effect, so whatever works on the current record
  // afterwards works on this one.
  int32_t StateOf(int id) {
    layer_->GetData()->Locate("ID", Variant(int32_t{id}));
    return static_cast<int32_t>(layer_->GetData()->FieldByName("DocStateRef").AsInteger());
  }

  // TearDown deletes the form's widget, not this object directly; the bar and the grid have no
  // delete of their own here.
  TForm* form_ = nullptr;
  TToolBar* bar_ = nullptr;
  ComPtr<TToolBarView> barView_;
  ComPtr<IView> gridView_;
  TCoolGrid* grid_ = nullptr;
  ComPtr<ILayer> layer_;
};

TEST_F(StateScreens, TheGridGetsTheHistoryButtonAndOneButtonPerActionOnce) {
  Show("Заявки");
  AddButtons();
  // The second run meets the tag the first one left on the grid and returns before it adds a
  // button or a picture.
  AddButtons();
  EXPECT_EQ(grid_->Tag(), kStateButtonsGridTag);
  EXPECT_EQ(ButtonNames(), (std::vector<std::string>{"IncidentSeparator1", "buttonIncidents", "IncidentSeparator2", "button1"}))
      << "only Подать has a picture";
  EXPECT_EQ(Button("buttonIncidents").Hint().toStdString(), "Показать историю изменения состояний документа");
  EXPECT_EQ(Button("buttonIncidents").ImageIndex(), kIncidentsImageIndex);
  EXPECT_EQ(Button("button1").Hint().toStdString(), "подать заявку");
  EXPECT_EQ(bar_->Images()->Count(), 2) << "the collection's pictures appended once";
  // The picture is at position 1 of the collection and the bar's list holds 2, both from the
  // collection: 1 + 2 - 2 = 1.
  EXPECT_EQ(Button("button1").ImageIndex(), 1);
  EXPECT_TRUE(QueryAs<ICompositeView>(barView_)->GetView("button1")) << "wrapped and named in the view";
}

TEST_F(StateScreens, PressingTheActionOverTwoMarkedRowsMovesBoth) {
  // The handler holds this flag by reference, so one registration serves both halves of the test:
  // it lets the moves through first and throws once the flag is set.
  bool refuse = false;
  RegisterHandler("Тест.Состояния.Запись", [&refuse](IParamValues*) {
    if (refuse) throw EBaseException("Тест", "переход запрещён", "Perform");
  });
  Show("Заявки");
  AddButtons();
  // Rows 0 and 2 are documents 101 and 103. Row 1 between them stays unmarked, so 102 keeping
  // state 11 shows that only marked rows move.
  grid_->SelectRow(0, true);
  grid_->SelectRow(2, true);
  Button("button1").Click();
  EXPECT_EQ(StateOf(101), 12);
  EXPECT_EQ(StateOf(102), 11);
  EXPECT_EQ(StateOf(103), 12);
  EXPECT_TRUE(grid_->Widget()->updatesEnabled()) << "the grid paints again";

  refuse = true;
  // The earlier marks are cleared so that only 102, still a draft, takes part in the move that is
  // refused.
  grid_->SelectRow(0, false);
  grid_->SelectRow(2, false);
  grid_->SelectRow(1, true);
  Button("button1").Click();
  ASSERT_EQ(dialogs_->ShownMessages().size(), 1u) << "a failed action is shown, not thrown into the window";
  EXPECT_EQ(dialogs_->ShownMessages()[0].text, "переход запрещён");
  EXPECT_TRUE(grid_->Widget()->updatesEnabled());
  // The exception must not leave the dataset inside an open update, just as it must not leave
  // painting switched off.
  EXPECT_FALSE(layer_->GetData()->InUpdate()) << "the grid stays usable";
}

TEST_F(StateScreens, TheStateColumnShowsNamesAsWrittenAndFollowsChanges) {
  // The markup is part of the stored name and has to come back character for character, in the
  // name field and in the cell.
  Execute("update WF_STATES set NAME = '<b>Подана</b>' where ITEM_ID = 12");
  Show("Заявки");
  AddStateColumn();
  AddStateColumn();
  int columns = 0;
  // Each comparison adds 0 or 1, so the sum is the number of columns over the field.
  for (int i = 0; i < grid_->GetActiveColumns().Count(); ++i) columns += grid_->GetActiveColumns().Items(i).fieldName == "DocStateRef";
  EXPECT_EQ(columns, 1) << "one column however often it runs";
  TCoolGridColumn& column = *grid_->ColumnByFieldName("DocStateRef");
  EXPECT_EQ(column.description.caption, kStateColumnCaption);
  EXPECT_TRUE(column.description.readOnly);
  EXPECT_EQ(column.description.width, 110);
  EXPECT_EQ(CellText(0, "DocStateRef").toStdString(), "Черновик");
  // The names are written into the layer's own records, yet that must not count as an edit, or
  // merely showing the column would leave changes waiting to be saved.
  EXPECT_FALSE(layer_->GetUpdatesPending()) << "writing the names changes no row";
  TStaticSet& data = *layer_->GetData();
  data.Locate("ID", Variant(int32_t{101}));
  EXPECT_EQ(data.FieldByName(kStateNameField).AsString(), "Черновик");

  // The move goes through the document object and not through the grid; the name field must follow
  // at once, without running the controller again.
  GetLayerStatefulDocument(layer_.Get(), Workflow().Get())->SetStateCode(12);
  EXPECT_EQ(data.FieldByName(kStateNameField).AsString(), "<b>Подана</b>");
  data.Locate("ID", Variant(int32_t{101}));
  EXPECT_EQ(CellText(0, "DocStateRef").toStdString(), "<b>Подана</b>") << "markup shows as written";
  // The name is emptied and does not stay at the previous state's text, which would show a state
  // the document no longer has.
  GetLayerStatefulDocument(layer_.Get(), Workflow().Get())->SetStateCode(99);
  EXPECT_EQ(data.FieldByName(kStateNameField).AsString(), "") << "a code the workflow has not";
}

TEST_F(StateScreens, CtrlBLocksAndAnotherUsersLockIsRefusedWithItsText) {
  // Written to the database before Show, so the layer already reads record 502 as locked by
  // somebody other than the test's user, "tester".
  Execute("update LayerData set LockStatus = 1, LockInfo = 'ivanov' where ID = 502");
  Show("Блок.Документы");
  CreateController("Платформа.ПользовательскиеБлокировки.НастроитьГрид")
      ->Execute(Params({{"Грид", Variant(gridView_)}, {"Слой", Variant(layer_)}}).Get());
  CreateController("Платформа.ПользовательскиеБлокировки.НастроитьГрид")
      ->Execute(Params({{"Грид", Variant(gridView_)}, {"Слой", Variant(layer_)}}).Get());
  auto* menu = grid_->Widget()->findChild<QMenu*>();
  ASSERT_NE(menu, nullptr);
  QStringList items;
  for (QAction* action : menu->actions()) items << action->text();
  EXPECT_EQ(items, (QStringList{kLockMenuItem, kLockWithDetailsMenuItem})) << "a second set-up adds nothing";

  TStaticSet& data = *layer_->GetData();
  data.Locate("ID", Variant(int32_t{501}));
  // Only the release of the key is sent, with Ctrl held. The lock lands on the record the dataset
  // stands on, hence the Locate just before.
  QTest::keyRelease(grid_->View(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(data.FieldByName(kLockStatusField).AsInteger(), 1);
  EXPECT_EQ(data.FieldByName(kLockInfoField).AsString(), "tester");

  data.Locate("ID", Variant(int32_t{502}));
  // The same key on the other user's record ends in one message, and the owner's name stays in the
  // record.
  QTest::keyRelease(grid_->View(), Qt::Key_B, Qt::ControlModifier);
  ASSERT_EQ(dialogs_->ShownMessages().size(), 1u);
  EXPECT_EQ(dialogs_->ShownMessages()[0].text, kUserLockNotOwnerClear);
  EXPECT_EQ(data.FieldByName(kLockInfoField).AsString(), "ivanov");
}

// A detail editor's grid gets the lock pictures through the aspect its layout calls for: the
// editor's own grid, or the table editor's grid when the editor shows details.
TEST_F(StateScreens, DetailLockPicturesBindTheGridOfTheDetailEditor) {
  // One bind type with three named objects, and two binds of that type: one aspect for a plain
  // editor and one for an editor with details. Both are present in each round, so the controller
  // has to choose by the editor's layout.
  Execute("insert into BIND_TYPES values (2300, 2300, 'КартинкиДетали')");
  Execute("insert into BIND_OBJECT_NAMES values (2300, 2301, 'Грид', 2300)");
  Execute("insert into BIND_OBJECT_NAMES values (2301, 2302, 'Представление', 2300)");
  Execute("insert into BIND_OBJECT_NAMES values (2302, 2303, 'Слой', 2300)");
  Execute("insert into BINDS values (2300, 2310, 'Платформа.ПользовательскиеБлокировки.АспектБоковыхКартинок', 2300)");
  Execute("insert into BINDS values (2301, 2311, "
          "'Платформа.ПользовательскиеБлокировки.АспектБоковыхКартинокСДетализациями', 2300)");
  Show("Блок.Документы");
  for (bool withDetails : {false, true}) {
    SCOPED_TRACE(withDetails ? "with details" : "plain");
    auto editor = MakeCom<TControlCompositeView>(new TPanel(), true);
    if (withDetails) {
      auto table = MakeCom<TControlCompositeView>(new TPanel(), true);
      // With details the grid sits one level deeper, inside "РедакторТаблицы", and the editor also
      // has the details button; in the plain case the grid is a direct child of the editor.
      table->AddView("Грид", gridView_);
      editor->AddView("РедакторТаблицы", table);
      editor->AddView("Кнопка_ПоказДетализации", MakeCom<TControlCompositeView>(new TPanel(), true));
    } else {
      editor->AddView("Грид", gridView_);
    }
    // A new cache for each round, so the second round cannot pass on the bind the first one left
    // under the same key.
    auto cache = MakeCom<TObjectCache>();
    CreateController("Платформа.ПользовательскиеБлокировки.ПодключитьКартинкиКДетализации")
        ->Execute(Params({{"Кэш", Variant(ComPtr<IObjectCache>(cache))},
                          {"ПредставлениеДетали", Variant(ComPtr<IView>(editor))},
                          {"Слой", Variant(layer_)}})
                      .Get());
    auto bind = QueryAs<IObjectsBind>(cache->Get("DetailUserLockImagesBind").AsUnknown().Get());
    ASSERT_TRUE(bind);
    // Both sides are queried to IObject before the comparison, because pointers to different
    // interfaces of one object need not be equal.
    EXPECT_EQ(bind->Get_Obj("Грид").Get(), QueryAs<IObject>(gridView_.As<IViewControl>()).Get());
    // The view bound is the outer editor in both layouts, even when the grid comes from the table
    // editor inside it.
    EXPECT_EQ(bind->Get_Obj("Представление").Get(), QueryAs<IObject>(ComPtr<IView>(editor)).Get());
    EXPECT_EQ(bind->Get_Obj("Слой").Get(), QueryAs<IObject>(layer_).Get());
  }
}

TEST_F(StateScreens, EveryNameOfTheWorkflowsScreensIsRegistered) {
  // Controllers are found by text at run time, so a dropped or misspelt registration still
  // compiles; this list makes it fail here.
  for (const char* name : {"Платформа.Состояния.СозданиеДокумента",
                           "Платформа.Состояния.ДобавитьКнопкиСостояний",
                           "Платформа.Состояния.ДобавитьПроверкуПоляСостоянияДокумента",
                           "Платформа.Состояния.ВернутьБулевоЗначение",
                           "Платформа.Состояния.ПроверкаНаПереходПоПолю",
                           "Платформа.Слои.ПроверитьАктуальностьИзмененныхДанных",
                           "Платформа.Состояния.ЗадатьНачальноеСостояниеЕслиНеЗадано",
                           "Платформа.Состояния.ПолучитьИндексКартинки",
                           "Платформа.Состояния.ПолучитьМетаданныеБоковыхКартинок",
                           "Платформа.Состояния.ДобавитьБлокировкиКСхеме",
                           "Платформа.Состояния.Права.ПодключитьОбработчики",
                           "Платформа.Состояния.Права.Обработчик",
                           "Платформа.Состояния.ДобавитьБлокировкуНаПереход",
                           "Платформа.Состояния.ДобавитьПолеРазыменовкиПоСостоянию",
                           "Платформа.Состояния.ПодключитьВедениеИсторииПереходов",
                           "Платформа.Состояния.ЗаписатьИсториюПереходов",
                           "Платформа.Состояния.ИсторияПереходовНаЗакачкуЗаписей",
                           "Платформа.Состояния.ДобавитьКонтроллерКСхеме",
                           "Платформа.ПользовательскиеБлокировки.ДобавитьМетаданныеБоковыхКартинок",
                           "Платформа.ПользовательскиеБлокировки.МожноРедактироватьПоле",
                           "Платформа.ПользовательскиеБлокировки.МожноУдалить",
                           "Платформа.ПользовательскиеБлокировки.МожноВставить",
                           "Платформа.ПользовательскиеБлокировки.СозданиеДетализации",
                           "Платформа.ПользовательскиеБлокировки.НастроитьГрид",
                           "Платформа.ПользовательскиеБлокировки.ПодключитьКартинкиКДетализации",
                           "Платформа.ПользовательскиеБлокировки.ПолучитьИндексКартинкиБлокировки"})
    EXPECT_TRUE(FindController(name)) << name;
  // Both results live until the comparison ends, so the second instance cannot reuse the address
  // of the first and look equal to it.
  EXPECT_NE(FindController("Платформа.Состояния.ДобавитьПолеРазыменовкиПоСостоянию").Get(),
            FindController("Платформа.Состояния.ДобавитьПолеРазыменовкиПоСостоянию").Get())
      << "a new instance per lookup";
}

}  // namespace
