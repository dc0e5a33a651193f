// The cell editor of the layer-description designer's field grid, as a user reaches it: the
// field rows of "Тест.Документ" in a grid view, the editor button of a cell (F4) fires the field
// layer's edit-button event, to which the registered controller is attached as the designer's
// metadata attaches it; the editor that opens changes the cell on OK and leaves it on Cancel.

#include <gmock/gmock.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "devtools/designer/tests/uLinksFixture.h"
#include "devtools/qt/fFormulaEdit.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManager.h"
#include "metaeditors/uLayerFieldRules.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uStdControls.h"
#include "platform/controls/uToolBar.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/qt/uCoolGrid.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

constexpr const char* kCellEditor = "Платформа.Слои.Интерфейс.ПоказатьФормуРедактирования";

// The field descriptions also carry the natural key and the stored handbook's name; "Сумма" is
// the first field of the key.
const std::string kFixture = std::string(mv::testing::kLinksFixture) + R"(
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9919, 990, 'НатуральныйКлюч', 'NaturalKey', 1, 2, 18, NULL);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9920, 990, 'ИмяХранимогоСправочника', 'ClsStoredName', 3, 2, 19, 255);
UPDATE LayerFields SET NaturalKey = 1 WHERE ID = 502;
)";

QString Png(const char* name) { return QString::fromStdString((std::filesystem::path(MV_SCREENSHOT_DIR) / name).string()); }

// The control named `name` on `parent` or below it.
TControl* FindNamed(TWinControl& parent, const std::string& name) {
  for (TControl* child : parent.Controls()) {
    if (child->Name() == name) return child;
    if (auto* inner = dynamic_cast<TWinControl*>(child))
      if (TControl* found = FindNamed(*inner, name)) return found;
  }
  return nullptr;
}

TCoolGrid* FindGrid(TWinControl& parent) {
  for (TControl* child : parent.Controls()) {
    if (auto* grid = dynamic_cast<TCoolGrid*>(child)) return grid;
    if (auto* inner = dynamic_cast<TWinControl*>(child))
      if (TCoolGrid* found = FindGrid(*inner)) return found;
  }
  return nullptr;
}

class FieldCellEditor : public mv::testing::LinksWorkplaceTest {
 protected:
  FieldCellEditor() : LinksWorkplaceTest(kFixture) {}
  void SetUp() override { OpenDesigner(); }
  void TearDown() override {
    SetModalRunner(nullptr);
    view_->Finalize();
    view_.Reset();
    fields_.Reset();
    header_.Reset();
  }

  // The designer's field grid over the field rows of "Тест.Документ", their edit-button event
  // handled by the cell editor; the columns the designer offers an editor button on have one.
  void OpenDesigner() {
    header_ = CreateObjectAs<ILayer>("Платформа.Слои.ОписанияСлоев");
    ComPtr<IVariables> context = CoVariables::Create();
    context->Set("$Layer.АлиасСлоя", Variant("Тест.Документ"));
    header_->Open(context.Get(), false);
    fields_ = header_->GetDetail("Поля", false, false);
    fields_->Get_ConnectionPoints()->ConnectController("НажатиеКнопкиРедактирования", CreateController(kCellEditor));
    view_ = CreateObjectAs<IView>("Платформа.Представления.Грид");
    grid_ = dynamic_cast<TCoolGrid*>(view_.As<IViewControl>()->GetControl());
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Грид", Variant(view_));
    params->Set_Value("Слой", Variant(fields_));
    CreateController("Платформа.Слои.Грид.СвязатьСлойСГридом")->Execute(params.Get());
    CreateController("Платформа.Слои.Интерфейс.НастроитьПолеНатуральныйКлюч")->Execute(params.Get());
    for (const char* column : {"ИмяСубТипа", "ИмяХранимогоСправочника", "Формула", "ТипРазыменовки"})
      IncludeOrdinal(Column(column).description.editStyle, 2);
  }

  TStaticSet& Rows() { return *fields_->GetData(); }
  TCoolGridColumn& Column(const char* field) {
    TCoolGridColumn* column = grid_->ColumnByFieldName(field);
    EXPECT_NE(column, nullptr) << field;
    return *column;
  }
  // The user goes to the cell of `field` in the row of `fieldName` and presses F4.
  void PressEditorKey(const char* fieldName, const char* field) {
    ASSERT_TRUE(Rows().Locate("ИмяПоля", Variant(fieldName))) << fieldName;
    grid_->SetSelectedColumn(&Column(field));
    QTest::keyClick(grid_->View(), Qt::Key_F4);
  }
  std::string Cell(const char* fieldName, const char* field) {
    EXPECT_TRUE(Rows().Locate("ИмяПоля", Variant(fieldName))) << fieldName;
    return Rows().FieldByName(field).AsString();
  }
  void Save() {
    if (Rows().State() != DataSetState::Browse) Rows().Post();
    header_->CommitUpdates(false);
  }
  std::string Stored(const std::string& sql) { return QueryValue(db_.Connection(), sql).AsString(); }
  // Runs the cell editor directly with the field rows and `column`; answers the parameters.
  ComPtr<IParamValues> RunEditor(const std::string& column) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("ИмяПоля", column);
    params->Set_Value("ДатаСет", Variant(static_cast<int64_t>(Rows().ObjectHandle())));
    CreateController(kCellEditor)->Execute(params.Get());
    return params;
  }

  ComPtr<ILayer> header_, fields_;
  ComPtr<IView> view_;
  TCoolGrid* grid_ = nullptr;
};

// A reference's and a detail's layer is chosen among the layer descriptions: the form opens on
// the cell's layer, offers one choice only, and OK (Enter) stores the chosen alias.
TEST_F(FieldCellEditor, TheLayerOfAReferenceOrDetailIsChosenInTheLayersHandbook) {
  struct Case {
    const char* row;      // a field of type 13 or 14
    const char* column;
    const char* startsAt; // the layer the form shows first
    const char* storedSql;
  };
  const Case cases[] = {
      {"Справочник", "ИмяСубТипа", "Тест.Справочник", "select ClsName from LayerFields where ID = 503"},
      {"Плохая", "ИмяХранимогоСправочника", "", "select ClsStoredName from LayerFields where ID = 506"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    std::string caption, current;
    bool multiCheckShown = true;
    SetModalRunner([&](TForm& form) {
      caption = form.Caption().toStdString();
      multiCheckShown = FindNamed(form, "btnMultiCheck")->Visible();
      TCoolGrid* layers = FindGrid(form);
      ASSERT_NE(layers, nullptr);
      current = layers->GetActiveDataSet()->FieldByName("АлиасСлоя").AsString();
      if (*c.startsAt) form.Widget()->grab().save(Png("designer_layer_choice.png"));
      ASSERT_TRUE(layers->GetActiveDataSet()->Locate("АлиасСлоя", Variant("Тест.Товары")));
      QTest::keyClick(layers->View(), Qt::Key_Return);
    });
    PressEditorKey(c.row, c.column);
    SetModalRunner(nullptr);
    EXPECT_EQ(caption, "Выбор слоя");
    EXPECT_FALSE(multiCheckShown) << "one layer is chosen";
    if (*c.startsAt) {
      EXPECT_EQ(current, c.startsAt);
    }
    EXPECT_EQ(Cell(c.row, c.column), "Тест.Товары");
    Save();
    EXPECT_EQ(Stored(c.storedSql), "Тест.Товары");
  }
}

TEST_F(FieldCellEditor, CancellingTheLayerChoiceKeepsTheCellAndTheRowUnedited) {
  SetModalRunner([&](TForm& form) { dynamic_cast<TToolBarButton*>(FindNamed(form, "tbCancel"))->Click(); });
  PressEditorKey("Справочник", "ИмяСубТипа");
  SetModalRunner(nullptr);
  EXPECT_EQ(Cell("Справочник", "ИмяСубТипа"), "Тест.Справочник");
  EXPECT_EQ(Rows().State(), DataSetState::Browse);
  EXPECT_FALSE(Rows().UpdatesPending());
}

// The natural-key dialog lists the key's fields with the current field at the first free
// position; moving it up and OK gives the layer the new order.
TEST_F(FieldCellEditor, TheNaturalKeyOrderIsEditedInItsDialog) {
  std::string listed;
  SetModalRunner([&](TForm& form) {
    TCoolGrid* keys = FindGrid(form);
    ASSERT_NE(keys, nullptr);
    TStaticSet& order = *keys->GetActiveDataSet();
    for (order.First(); !order.Eof(); order.Next())
      listed += order.FieldByName("FieldName").AsString() + "=" + order.FieldByName("NaturalKey").AsString() + " ";
    form.Widget()->grab().save(Png("designer_natural_key.png"));
    order.Last();
    dynamic_cast<TButton*>(FindNamed(form, "bbUp"))->Click();
    dynamic_cast<TButton*>(FindNamed(form, "bbOk"))->Click();
  });
  PressEditorKey("СправочникКод", "НатуральныйКлюч");
  SetModalRunner(nullptr);
  EXPECT_EQ(listed, "Сумма=1 СправочникКод=2 ");
  EXPECT_EQ(Cell("СправочникКод", "НатуральныйКлюч"), "1");
  EXPECT_EQ(Cell("Сумма", "НатуральныйКлюч"), "2");
  Save();
  EXPECT_EQ(Stored("select NaturalKey from LayerFields where ID = 504"), "1");
  EXPECT_EQ(Stored("select NaturalKey from LayerFields where ID = 502"), "2");
}

// The user selects the whole formula, puts the field "Сумма" in its place from the names list
// ("Добавить") and types " * 2" after it.
void WriteSumTimesTwo(devtools::TfrmFEdit& form) {
  form.Memo().selectAll();
  const QList<QListWidgetItem*> sum = form.Names().findItems("Сумма", Qt::MatchExactly);
  ASSERT_EQ(sum.size(), 1);
  form.Names().setCurrentItem(sum.front());
  for (auto* button : form.findChildren<QPushButton*>())
    if (button->text() == "Добавить") QTest::mouseClick(button, Qt::LeftButton);
  QTest::keyClicks(&form.Memo(), " * 2");
  EXPECT_EQ(form.FormulaText(), "Сумма * 2");
}

// The formula editor offers the layer's field names; its text replaces the formula on OK only.
TEST_F(FieldCellEditor, TheFormulaIsEditedWithTheLayersFieldNames) {
  const auto editFormula = [&](std::function<void(devtools::TfrmFEdit&)> act) {
    bool shown = false;
    QTimer::singleShot(10, [&] {
      auto* form = dynamic_cast<devtools::TfrmFEdit*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      shown = true;
      act(*form);
      if (form->isVisible()) form->reject();
    });
    PressEditorKey("Свободная", "Формула");
    EXPECT_TRUE(shown);
  };
  editFormula([&](devtools::TfrmFEdit& form) {
    QStringList names;
    for (int i = 0; i < form.Names().count(); ++i) names << form.Names().item(i)->text();
    EXPECT_EQ(names.join(",").toStdString(), "ID,Сумма,Справочник,СправочникКод,Свободная,Плохая");
    EXPECT_EQ(form.Memo().toPlainText().toStdString(), "@ Тест.Справочник");
    EXPECT_EQ(Rows().FieldByName("ИмяПоля").AsString(), "Свободная") << "the walk over the names keeps the row";
    WriteSumTimesTwo(form);
    form.grab().save(Png("designer_formula.png"));
    form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  EXPECT_EQ(Cell("Свободная", "Формула"), "@ Тест.Справочник");
  EXPECT_FALSE(Rows().UpdatesPending()) << "Cancel edits nothing";

  editFormula([&](devtools::TfrmFEdit& form) {
    WriteSumTimesTwo(form);
    form.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  EXPECT_EQ(Cell("Свободная", "Формула"), "Сумма * 2");
  Save();
  EXPECT_EQ(Stored("select Formula1 from LayerFields where ID = 505"), "Сумма * 2");
}

// The columns the editor owns are reported handled (the grid's own editors stay away), even when
// nothing opens for them; other columns are left to the grid.
TEST_F(FieldCellEditor, OwnedColumnsAreReportedHandledAndOpenNothingWhereNothingIsEdited) {
  struct Case {
    const char* row;
    const char* column;
    bool handled;
  };
  const Case cases[] = {
      {"Сумма", "ИмяСубТипа", true},  // a string field has no layer to choose
      {"Сумма", "ИмяХранимогоСправочника", true},
      {"СправочникКод", "ТипРазыменовки", true},
      {"СправочникКод", "ОбработчикРазыменовок", true},
      {"Сумма", "Маска", false},
      {"Сумма", "ИмяПоля", false},
  };
  bool opened = false;
  SetModalRunner([&](TForm& form) {
    opened = true;
    form.SetModalResult(mrCancel);
  });
  for (const Case& c : cases) {
    ASSERT_TRUE(Rows().Locate("ИмяПоля", Variant(c.row)));
    ComPtr<IParamValues> answered = RunEditor(c.column);
    EXPECT_EQ(answered->HasValue("ОбработчикСработал") && answered->Get_AsBoolean("ОбработчикСработал"), c.handled)
        << c.column;
  }
  EXPECT_FALSE(opened);
  EXPECT_FALSE(Rows().UpdatesPending());
}

// The field grid's pick lists are filled for the row the grid stands on as they drop down: the
// row's type and role decide what is offered, and the chosen item is stored. A column with an
// editor button keeps F4 for the button; its list drops down from the cell's open editor.
TEST_F(FieldCellEditor, ThePickListsOfferWhatTheRowsTypeAndRoleAllow) {
  auto tune = MakeCom<TParamValues>();
  tune->Set_Value("Грид", Variant(view_));
  for (const char* name : {"НастроитьПолеИмениСубТипа", "НастроитьПолеТипРазыменовок", "НастроитьПолеТипВключения"})
    CreateController(std::string("Платформа.Слои.Интерфейс.") + name)->Execute(tune.Get());
  // A classifier field, not saved.
  Rows().Append();
  Rows().FieldByName("ИмяПоля").SetAsString("Класс");
  Rows().FieldByName("ТипПоля").SetAsInteger(6);
  Rows().FieldByName("РольПоля").SetAsInteger(2);
  Rows().Post();
  grid_->Widget()->show();
  grid_->Widget()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(grid_->Widget()));

  const QStringList linked = {"Очистить", "Объект", "Элемент", "Владелец", "Вирт.объект", "Вирт.элемент"};
  const QStringList every = {"Очистить", "Объект", "Элемент", "Владелец", "Контекст", "Вирт.объект", "Вирт.элемент"};
  QStringList classifiers = {"Очистить"};
  for (const TClassifierKind& kind : ClassifierKinds()) classifiers << QString::fromStdString(kind.name);
  struct Case {
    const char* row;
    const char* column;
    QStringList offered;  // in any order
    const char* chosen;   // nullptr: nothing is chosen
    const char* stored;
  };
  const Case cases[] = {
      {"Справочник", "ИмяСубТипа", {"Очистить"}, nullptr, nullptr},
      {"Класс", "ИмяСубТипа", classifiers, "KVSR", "KVSR"},
      {"Справочник", "ТипВключения", linked, "Вирт.объект", "5"},
      {"Сумма", "ТипВключения", {"Очистить", "Контекст"}, "Контекст", "4"},
      {"ID", "ТипВключения", every, nullptr, nullptr},  // not the list the row before narrowed
      {"Справочник", "ТипВключения", linked, "Очистить", ""},
      {"СправочникКод", "ТипРазыменовки", {"ID", "Код", "Наименование"}, "Наименование", "Наименование"},
      {"Сумма", "ТипРазыменовки", {}, nullptr, nullptr},  // tied to nothing: typed by hand
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " / " + c.column);
    ASSERT_TRUE(Rows().Locate("ИмяПоля", Variant(c.row)));
    TCoolGridColumn& column = Column(c.column);
    grid_->SetSelectedColumn(&column);
    const QModelIndex cell = grid_->View()->currentIndex();
    const bool button = HasOrdinal(column.description.editStyle, 2);
    QTest::keyClick(grid_->View(), button ? Qt::Key_F2 : Qt::Key_F4);
    auto* list = qobject_cast<QComboBox*>(grid_->View()->indexWidget(cell));
    ASSERT_NE(list, nullptr);
    if (button) QTest::mouseClick(list, Qt::LeftButton);  // its drop button
    if (!c.offered.isEmpty()) EXPECT_TRUE(list->view()->isVisible());
    QStringList offered;
    for (int i = 0; i < list->count(); ++i) offered << list->itemText(i);
    offered.sort();
    QStringList expected = c.offered;
    expected.sort();
    EXPECT_EQ(offered.join(","), expected.join(","));
    EXPECT_EQ(list->isEditable(), c.offered.isEmpty());
    list->hidePopup();
    if (!c.chosen) {
      QTest::keyClick(list, Qt::Key_Escape);
      continue;
    }
    list->setCurrentIndex(list->findText(QString::fromUtf8(c.chosen)));
    QTest::keyClick(list, Qt::Key_Return);
    if (Rows().State() != DataSetState::Browse) Rows().Post();
    EXPECT_EQ(Cell(c.row, c.column), c.stored);
  }
  grid_->Widget()->hide();
  Rows().CancelUpdates();
}

TEST_F(FieldCellEditor, MissingOrWrongParametersAreRefused) {
  auto noDataSet = MakeCom<TParamValues>();
  noDataSet->Set_AsString("ИмяПоля", "Формула");
  try {
    CreateController(kCellEditor)->Execute(noDataSet.Get());
    FAIL() << "no data set";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("\"ДатаСет\""));
  }
  auto notASet = MakeCom<TParamValues>();
  notASet->Set_AsString("ИмяПоля", "Формула");
  notASet->Set_AsString("ДатаСет", "не набор");
  try {
    CreateController(kCellEditor)->Execute(notASet.Get());
    FAIL() << "not a data set";
  } catch (const std::exception& e) {
    EXPECT_THAT(e.what(), HasSubstr("TShowFormEditController.Perform: в ДатаСет требуется набор данных"));
  }
}

}  // namespace
