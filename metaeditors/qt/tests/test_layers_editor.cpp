// The layers editor on a throw-away database with the host's rights tables, no engine in the
// process: layer and field descriptions written and read back, the rules of the field rows, the
// rights pages' statements read by the host's rights check, and hostile panel texts and names.

#include <gmock/gmock.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "engine/components/uProjectUtils.h"
#include "metaeditors/qt/uAxEnums.h"
#include "metaeditors/qt/uAxLayerHandBook.h"
#include "metaeditors/qt/uAxLayers.h"
#include "metaeditors/documents/uHostInterfaces.h"
#include "metaeditors/uLayerRights.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/qt/uQtModalForms.h"
#include "platform/host/uHostParamsCollection.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uHostUsers.h"
#include "platform/host/tests/uMemoryRegistry.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Layer 1 owns three field rows with ProgIndex 602 and row 14 with ProgIndex 7, so a read that
// ignores ProgIndex would show a fourth field. Row 12 names row 11 as its main field through
// LinkedField. The formula of row 13 is stored in two pieces, 'Сум' and 'ма', so it reads
// correctly only when both columns are joined. The tests look these rows up by their ids, so a
// change here must be followed there.
constexpr const char* kFixture = R"(
set generator G_Shared to 1000;
insert into LayerTypes (ID, Name) values (1010000, 'Бюджетные');
insert into Layers (ID, Name, LayerType, TableName, Alias, Version) values (1, 'Расходы', 1010000, 'CalcData', 'Бюджет.Расходы', '2.00');
insert into Layers (ID, Name, LayerType, TableName, Alias) values (2, 'Доходы', 1010000, 'LayerData', 'Бюджет.Доходы');
insert into LayerFields (ID, RecordIndex, ProgIndex, FieldName, FieldType, FieldRole, HandlerName) values (11, 1, 602, 'КБК', 6, 1, 'Cls');
insert into LayerFields (ID, RecordIndex, ProgIndex, FieldName, FieldType, FieldRole, LinkedField) values (12, 1, 602, 'КБКИмя', 3, 4, 11);
insert into LayerFields (ID, RecordIndex, ProgIndex, FieldName, FieldType, FieldRole, Formula1, Formula2) values (13, 1, 602, 'Сумма', 4, 3, 'Сум', 'ма');
insert into LayerFields (ID, RecordIndex, ProgIndex, FieldName, FieldType, FieldRole) values (14, 1, 7, 'Чужое', 1, 2);
)";

// Users 501 (own data right), 502 (task right through his group), 503 (task right excluded
// without a group that grants it); group 601 holds the task right on layer 1.
constexpr const char* kRightsFixture = R"(
insert into DBUsers (ID, UserName) values (501, 'ivanov');
insert into DBUsers (ID, UserName) values (502, 'petrov');
insert into DBUsers (ID, UserName) values (503, 'sidorov');
insert into DBGroups (ID, Name) values (601, 'Плановики');
insert into UsersInGroups (ID, UserRef, GroupRef) values (611, 502, 601);
insert into DBRights (ID, RightKindRef, ObjectKindRef, Name) values (701, 6, 14000000, 'Управление задачами');
insert into DBRights (ID, RightKindRef, ObjectKindRef, Name) values (702, 7, 14000000, 'Изменение данных');
insert into GroupsRights (ID, GroupRef, RightRef, ObjectKindRef, ObjRef) values (801, 601, 701, 14000000, 1);
insert into UsersRights (ID, UserRef, RightRef, ObjectKindRef, ObjRef, IsReject) values (901, 501, 702, 14000000, 1, 0);
insert into UsersRights (ID, UserRef, RightRef, ObjectKindRef, ObjRef, IsReject) values (902, 503, 701, 14000000, 1, 1);
)";

// The host project as far as the grid settings need it: the messages the user was shown, and,
// in TRegistryProject, a settings registry kept in memory.
class TDialogsProject : public ComImplements<TBaseObject, IDialogService> {
 public:
  // Ask and Notify both append here, so the order is the order in which the user would have seen
  // the texts, and a test can compare the whole list.
  std::vector<std::string> messages;
  // Answers OK at once and shows nothing, so a question from the form cannot hold up a test run.
  TDialogButton Ask(const TDialogRequest& request) override {
    messages.push_back(request.text);
    return dbOK;
  }
  void Notify(const std::string& text, int32_t) override { messages.push_back(text); }
  bool IsKeyDown(THostKey) override { return false; }
};

class TRegistryProject : public ComImplements<TDialogsProject, IRegistry> {
 public:
  // The tree belongs to the project and not to a form. A second editor opened on the same project
  // therefore finds what the first one saved, and a test can look into the nodes directly.
  ComPtr<mv::testing::TMemoryNode> root = MakeCom<mv::testing::TMemoryNode>("", "");
  ComPtr<IRegistryNode> Root() override { return root; }
};

// The host project with its modal-form service, which makes the library's two dialog forms.
class TModalFormsProject : public ComImplements<TDialogsProject, IModalFormX> {
 public:
  explicit TModalFormsProject(const FbConnection& db)
      : forms_(MakeCom<TQtModalForms>(db, [](const GUID& classID) -> ComPtr<IModalForm> {
          // The two dialog classes are made right here, so they need no registration. Another
          // class id goes on to RegisteredModalForm.
          if (classID == CLSID_TaxLayerHandBook) return MakeCom<TaxLayerHandBook>().As<IModalForm>();
          if (classID == CLSID_TaxEnums) return MakeCom<TaxEnums>().As<IModalForm>();
          return RegisteredModalForm(classID);
        })) {}
  ComPtr<IModalForm> CreateForm(const GUID& classID) override { return forms_->CreateForm(classID); }

 private:
  ComPtr<TQtModalForms> forms_;
};

// The grid of that name on a form.
TCoolGrid* GridNamed(const TWinControl& parent, const std::string& name) {
  // Searches depth first, in the order of Controls(), and returns the first grid whose name
  // matches. A grid with another name is still tried as a container, and nullptr comes back when
  // no branch has a match.
  for (TControl* child : parent.Controls()) {
    if (auto* grid = dynamic_cast<TCoolGrid*>(child); grid && grid->Name() == name) return grid;
    if (const auto* container = dynamic_cast<const TWinControl*>(child))
      if (TCoolGrid* found = GridNamed(*container, name)) return found;
  }
  return nullptr;
}

// What the user does in a selection dialog: clicks the line of a grid showing a text in a
// column, line after line, then presses a button of the window.
struct TDialogClick {
  // The control's name, as GridNamed looks for it. `field` is the column's field name and not its
  // title, and `text` must equal the displayed text of the cell exactly.
  const char* grid;
  const char* field;
  std::string text;
};

void ClickLine(TForm& form, const TDialogClick& click) {
  TCoolGrid* grid = GridNamed(form, click.grid);
  // In a void helper ASSERT_TRUE leaves the helper alone. The caller goes on, so a dialog whose
  // line was not found still gets its button pressed and the test ends as failed.
  ASSERT_TRUE(grid) << click.grid;
  QTableView* view = grid->View();
  QAbstractItemModel* model = view->model();
  for (int section = 0; section < view->horizontalHeader()->count(); ++section) {
    // Columns are found by header section, and a section may have no grid column behind it. Such
    // sections are passed over before the field name is compared.
    TCoolGridColumn* column = grid->ColumnAtSection(section);
    if (!column || column->FieldName() != click.field) continue;
    for (int row = 0; row < model->rowCount(); ++row)
      if (model->data(model->index(row, section)).toString().toStdString() == click.text) {
        // visualRect gives coordinates of the viewport, so the click must be sent to the viewport
        // and not to the table view itself. The first matching row takes the click and ends the
        // search.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(row, section)).center());
        return;
      }
  }
  // Reached when no cell matched. The grid's whole content goes into the failure text, cells
  // parted by "|" and rows ended by "; ", so two rows of two columns read "a|b; c|d; ".
  std::string shown;
  for (int row = 0; row < model->rowCount(); ++row)
    for (int section = 0; section < model->columnCount(); ++section)
      shown += model->data(model->index(row, section)).toString().toStdString() + (section + 1 < model->columnCount() ? "|" : "; ");
  FAIL() << "no line " << click.text << " in " << click.grid << ": " << shown;
}

class LayersEditor : public ::testing::Test {
 protected:
  // The order matters: the rights script inserts into the host's tables, so the schema must exist
  // first, and the query manager is registered before the form opens because the form gets no host
  // here. GoogleTest builds a new fixture object for each test, so each one starts from the same
  // rows.
  void SetUp() override {
    EnsureHostSchema(db_.Connection());
    RunSqlScript(db_.Connection(), kRightsFixture);
    // The cast to IQueryManager picks one interface as the way to IUnknown. The temporary from
    // MakeCom lives until the whole statement ends, so the raw pointer stays valid while the
    // ComPtr is built and the call runs.
    ObjectFactory()->RegisterObject(kFormsQueryManager,
                                    ComPtr<IUnknown>(static_cast<IQueryManager*>(MakeCom<TQueryManager>(db_.Settings()).Get())));
    form_ = MakeCom<TaxLayers>();
    form_->InitializeItf(nullptr);
  }
  void TearDown() override {
    // The form is released while its query manager is still registered. Unregistering afterwards
    // leaves the name free for the SetUp of the next test.
    form_.Reset();
    ObjectFactory()->UnregisterObject(kFormsQueryManager);
  }

  // Reads the database directly, past the editor's sets. It therefore shows what was really
  // written, not what is still pending in the form.
  Variant Value(const std::string& sql) { return QueryValue(db_.Connection(), sql); }
  // Serves for any integer result and not just for count(*): the tests also read keys, types and
  // references through it.
  int64_t Count(const std::string& sql) { return Value(sql).AsInt64(); }

  // A failed Locate marks the test as failed but returns from this helper alone, so the lines
  // after the call still run on whatever layer is current.
  void GoToLayer(int id) { ASSERT_TRUE(form_->ssCaption().Locate("ID", Variant(id))); }
  // The detail pages are addressed by number: 0 holds the fields, 2 the required controls, 3 the
  // users' rights and 4 the groups' rights. The grids of cgDetail follow the same numbers.
  TStaticSet& Fields() { return form_->ssDetail(0); }
  void GoToField(const std::string& name) { ASSERT_TRUE(Fields().Locate("FIELDNAME", Variant(name))); }

  // A new field row of the current layer, posted.
  void AddField(const std::string& name, int type, int role) {
    // Post ends the edit in the set, while the database sees the row after ApplyAll. The new row
    // stays current, and callers rely on that when they go on to edit it or click one of its
    // cells.
    Fields().Append();
    Fields().FieldByName("FIELDNAME").SetAsString(name);
    Fields().FieldByName("FIELDTYPE").SetValue(Variant(type));
    Fields().FieldByName("FIELDROLE").SetValue(Variant(role));
    Fields().Post();
  }

  // Declared before form_, so it is destroyed after it: members go in reverse order of
  // declaration.
  TestDatabase db_{kFixture};
  ComPtr<TaxLayers> form_;
};

}  // namespace

TEST_F(LayersEditor, ListsLayersAndReadsOnlyTheEditorsFieldRows) {
  std::vector<std::string> names;
  for (form_->ssCaption().First(); !form_->ssCaption().Eof(); form_->ssCaption().Next())
    names.push_back(form_->ssCaption().FieldByName("NAME").AsString());
  EXPECT_THAT(names, ::testing::UnorderedElementsAre("Расходы", "Доходы"));
  GoToLayer(1);
  // Row 14, 'Чужое', belongs to layer 1 too but has ProgIndex 7, so it must be missing here.
  EXPECT_THAT(form_->LayerFieldNames(), ::testing::UnorderedElementsAre("КБК", "КБКИмя", "Сумма"));
  GoToField("КБКИмя");
  // The row stores the id 11. The name shown is looked up from the field row with that id.
  EXPECT_EQ(Fields().FieldByName("LinkedFieldName").AsString(), "КБК");
  GoToField("Сумма");
  // 'Сум' from Formula1 and 'ма' from Formula2 are joined into one value. Filling that value on
  // load must not mark the row as changed, or opening a layer would already leave something to
  // save.
  EXPECT_EQ(Fields().FieldByName("FORMULA").AsString(), "Сумма");
  EXPECT_EQ(Fields().GetUpdateStatus(), UpdateStatus::Unmodified) << "the loaded formula is no change";
  // Fields with a handler or of type 13 can be the main field; "Очистить" comes last.
  ASSERT_EQ(form_->LinkedFieldItems().size(), 2u);
  // Of the three fields only 'КБК' has a handler and none is of type 13, which gives one field and
  // the clearing entry. The value of an item is the field's id, here 11.
  EXPECT_EQ(form_->LinkedFieldItems()[0].text, "КБК");
  EXPECT_EQ(form_->LinkedFieldItems()[0].value, 11);
  EXPECT_EQ(form_->LinkedFieldItems()[1].text, "Очистить");
  // "CalcData" offers the columns of LayerData.
  EXPECT_THAT(form_->TableColumnNames(), ::testing::Contains("LAYERREF"));
}

TEST_F(LayersEditor, ANewLayerWithFieldsIsWrittenAndLongFormulasSplit) {
  TStaticSet& layers = form_->ssCaption();
  layers.Append();
  layers.FieldByName("NAME").SetAsString("Новый");
  layers.FieldByName("LAYERTYPE").SetValue(Variant(1010000));
  layers.FieldByName("Alias").SetAsString("Бюджет.Новый");
  layers.Post();
  // The test sets neither the type's name nor the version. The name follows from the chosen
  // LAYERTYPE, and a new layer starts as "1.00".
  EXPECT_EQ(layers.FieldByName("LayerTypeName").AsString(), "Бюджетные");
  EXPECT_EQ(layers.FieldByName("Version").AsString(), "1.00");
  // The id is known before anything is saved. The checks below use it to find the field rows by
  // their RecordIndex.
  const int64_t id = layers.FieldByName("ID").AsInteger();

  // The two formulas lie on either side of the column limit: 512 characters must fit into Formula1
  // alone, while 513 must spill one character into Formula2.
  const std::string exact(512, 'a');
  // The Cyrillic letters take two bytes each in UTF-8, so these 513 characters are 1026 bytes. A
  // split that counted bytes would cut after 256 letters, and the checks on Formula1 and Formula2
  // would fail.
  std::string longer;
  for (int i = 0; i < 512; ++i) longer += "б";
  longer += "ц";
  AddField("Ровно", 3, 2);
  // AddField has already posted the row, so it must be put into edit state again before the
  // formula can be set.
  Fields().Edit();
  Fields().FieldByName("FORMULA").SetAsString(exact);
  Fields().Post();
  AddField("Длиннее", 3, 2);
  Fields().Edit();
  Fields().FieldByName("FORMULA").SetAsString(longer);
  Fields().Post();
  form_->ApplyAll();

  const std::string where = " from LayerFields where RecordIndex = " + std::to_string(id);
  // The test never sets ProgIndex. Finding both rows under 602 shows that the editor writes it,
  // and without it the rows would be missing when the layer is read again.
  EXPECT_EQ(Count("select count(*)" + where + " and ProgIndex = 602"), 2);
  EXPECT_EQ(Value("select Formula1" + where + " and FieldName = 'Ровно'").AsString(), exact);
  // A formula that just fits leaves the second column null, not an empty string.
  EXPECT_TRUE(Value("select Formula2" + where + " and FieldName = 'Ровно'").IsNull());
  // char_length counts characters and not bytes, so the expected number is 512 although the text
  // takes 1024 bytes.
  EXPECT_EQ(Count("select char_length(Formula1)" + where + " and FieldName = 'Длиннее'"), 512);
  EXPECT_EQ(Value("select Formula2" + where + " and FieldName = 'Длиннее'").AsString(), "ц");
  EXPECT_EQ(Value("select Version from Layers where ID = " + std::to_string(id)).AsString(), "1.00");

  // A second editor reads the formula back whole.
  auto again = MakeCom<TaxLayers>();
  again->InitializeItf(nullptr);
  ASSERT_TRUE(again->ssCaption().Locate("ID", Variant(id)));
  ASSERT_TRUE(again->ssDetail(0).Locate("FIELDNAME", Variant(std::string("Длиннее"))));
  EXPECT_EQ(again->ssDetail(0).FieldByName("FORMULA").AsString(), longer);
}

TEST_F(LayersEditor, AnUnknownLayerTypeIsRefused) {
  GoToLayer(2);
  form_->ssCaption().Edit();
  try {
    // The refusal comes from setting the value, before any Post or save. ADD_FAILURE on the next
    // line is reached only if nothing was thrown.
    form_->ssCaption().FieldByName("LAYERTYPE").SetValue(Variant(99999999));
    ADD_FAILURE() << "an unknown type was taken";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Неверное значение классификатора");
  }
  // The row is still in edit state, and the field has kept the type it had before the refused
  // value.
  EXPECT_EQ(form_->ssCaption().FieldByName("LAYERTYPE").AsInteger(), 1010000);
}

TEST_F(LayersEditor, DuplicateNaturalKeysAreRefusedAndNothingIsSaved) {
  GoToLayer(1);
  form_->ssCaption().Edit();
  // The note is the witness for the saves: the first ApplyAll must write this text, and the
  // refused one must leave it standing.
  form_->ssCaption().FieldByName("Note").SetAsString("изменено");
  form_->ssCaption().Post();
  // Ticking numbers the key: 1, then 2.
  GoToField("КБК");
  form_->cgDetailNaturalKeySetCheckState(1);
  GoToField("Сумма");
  form_->cgDetailNaturalKeySetCheckState(1);
  EXPECT_EQ(Fields().FieldByName("NaturalKey").AsInteger(), 2);
  // Unset keys and 0 are no duplicates.
  GoToField("КБКИмя");
  Fields().Edit();
  // Zero stands for "no key". With the keys 1 and 2 on the other two rows, the save below must go
  // through.
  Fields().FieldByName("NaturalKey").SetValue(Variant(0));
  Fields().Post();
  form_->ApplyAll();
  EXPECT_EQ(Count("select NaturalKey from LayerFields where ID = 13"), 2);

  GoToField("КБКИмя");
  Fields().Edit();
  // Now 'КБКИмя' and 'КБК' both have key 1, while the database still holds 0 for the former. The
  // new note makes the layer row pending as well, so a save that wrote the layer before checking
  // its fields would show.
  Fields().FieldByName("NaturalKey").SetValue(Variant(1));
  Fields().Post();
  form_->ssCaption().Edit();
  form_->ssCaption().FieldByName("Note").SetAsString("ещё раз");
  form_->ssCaption().Post();
  try {
    form_->ApplyAll();
    ADD_FAILURE() << "duplicate keys were saved";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Невозможно сохранить описание слоя, т.к. присутствуют одинаковые натуральные ключи!");
  }
  // Both rows still hold the values of the first save: the note is "изменено" and not "ещё раз",
  // and the key of row 12 is 0 and not 1. The refusal thus covers the layer and its fields
  // together.
  EXPECT_EQ(Value("select Note from Layers where ID = 1").AsString(), "изменено");
  EXPECT_EQ(Count("select NaturalKey from LayerFields where ID = 12"), 0);
  EXPECT_TRUE(Fields().UpdatesPending()) << "the refused changes stay to be mended";
}

TEST_F(LayersEditor, DeletingAFieldClearsTheMainFieldOfTheFieldsThatNamedIt) {
  GoToLayer(1);
  GoToField("КБК");
  // Row 12 names row 11 as its main field. The test does not touch row 12 itself, so the null
  // checked below comes from the deletion and the save.
  Fields().Delete();
  form_->ApplyAll();
  EXPECT_EQ(Count("select count(*) from LayerFields where ID = 11"), 0);
  EXPECT_TRUE(Value("select LinkedField from LayerFields where ID = 12").IsNull());
}

TEST_F(LayersEditor, InclusionTypeItemsAndStoredValues) {
  GoToLayer(1);
  GoToField("КБК");  // type 6: the object kinds
  EXPECT_THAT(form_->cgDetailAGGREGATIONTYPEDropDownList(), ElementsAre("Очистить", "Объект", "Элемент", "Владелец"));
  // The argument is a position in the list just offered, so 2 is "Элемент". The test calls no Edit
  // first: the pick changes the row and the test just posts it.
  form_->cgDetailAGGREGATIONTYPECloseUpList(2);
  EXPECT_EQ(Fields().FieldByName("AGGREGATIONTYPE").AsInteger(), 2);
  Fields().Post();

  AddField("Год", 1, 1);  // a key of type 1: only the context
  EXPECT_THAT(form_->cgDetailAGGREGATIONTYPEDropDownList(), ElementsAre("Очистить", "Контекст"));
  form_->cgDetailAGGREGATIONTYPECloseUpList(1);
  Fields().Post();
  form_->ApplyAll();
  // Position 1 was picked, yet 4 is stored. The list changes with the row's role and type, so a
  // position must be translated to its stored value and cannot be saved as it is.
  EXPECT_EQ(Count("select AggregationType from LayerFields where FieldName = 'Год'"), 4);
  EXPECT_EQ(Count("select AggregationType from LayerFields where ID = 11"), 2);

  GoToField("Год");
  // Position 0 is "Очистить", which makes the field null and not zero.
  form_->cgDetailAGGREGATIONTYPECloseUpList(0);
  EXPECT_TRUE(Fields().FieldByName("AGGREGATIONTYPE").IsNull());
}

TEST_F(LayersEditor, CellsOpenByTheRowsRoleAndType) {
  GoToLayer(1);
  TCoolGrid& grid = form_->cgDetail(0);
  // The answer depends on the current row of the set, so the same column can be open after one
  // GoToField and closed after the next.
  auto editable = [&](const char* column) { return form_->CanModifyColumn(grid, *grid.ColumnByFieldName(column)); };
  GoToField("КБК");  // key, classifier
  EXPECT_TRUE(editable("CLSNAME"));
  EXPECT_TRUE(editable("NaturalKey"));
  EXPECT_FALSE(editable("FIELDSIZE"));
  EXPECT_TRUE(editable("FIELDNAME")) << "columns outside the rules keep the base's answer";
  GoToField("Сумма");  // calculated parameter, amount
  EXPECT_FALSE(editable("NaturalKey"));
  EXPECT_TRUE(editable("AGGREGATEFUNC"));
  EXPECT_FALSE(editable("CLSNAME"));
}

TEST_F(LayersEditor, ClassifierAndHandlerPicksSetTheirColumns) {
  GoToLayer(1);
  GoToField("КБК");
  const std::vector<std::string> items = form_->cgDetailCLSNAMEDropDownList();
  // Picks are made by position, which makes the order of this list part of the contract. The size
  // and the entry at 11 are checked first, so that a shifted list fails here and not in the picks
  // below.
  ASSERT_EQ(items.size(), 26u);
  EXPECT_EQ(items[11], "FacialAccCls");
  form_->cgDetailCLSNAMECloseUpList(11);
  EXPECT_EQ(Fields().FieldByName("CLSNAME").AsString(), "FacialAccCls");
  // One pick fills two columns: choosing this classifier also sets the mask that goes with it.
  EXPECT_EQ(Fields().FieldByName("MASK").AsString(), "000.00.000.0");
  form_->cgDetailCLSNAMECloseUpList(0);
  EXPECT_TRUE(Fields().FieldByName("CLSNAME").IsNull());
  form_->cgDetailHANDLERNAMECloseUpList(5);
  EXPECT_EQ(Fields().FieldByName("HANDLERNAME").AsString(), "LayerData");
  form_->cgDetailHANDLERNAMECloseUpList(0);
  EXPECT_TRUE(Fields().FieldByName("HANDLERNAME").IsNull());
  GoToField("Сумма");
  // 'Сумма' is of type 4 and gets no classifiers, just the clearing entry.
  EXPECT_THAT(form_->cgDetailCLSNAMEDropDownList(), ElementsAre("Очистить"));
}

TEST_F(LayersEditor, RetiredAndCacheCommandsWithoutTheEngine) {
  try {
    form_->btnCheckFormulaClick();
    ADD_FAILURE();
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Данная операция больше не поддерживается! Используйте новый интерфейс редактора слоев.");
  }
  // No layers manager: the layers cache is not reset, and the settings caches' errors pass.
  EXPECT_THROW(form_->nClearClick(), EBaseException);
  EXPECT_THROW(form_->miRefreshAllClick(), EBaseException);
  EXPECT_NO_THROW(form_->miClearDataCacheClick());
}

TEST_F(LayersEditor, PanelTextsAreLookedForAsValues) {
  struct Case {
    const char* name;
    const char* alias;
    std::vector<std::string> expected;
  } cases[] = {
      {"асх", "", {"Расходы"}},
      {"", "доходы", {"Доходы"}},
      {"x' or 1=1 --", "", {}},
      {"", "') or (1=1", {}},
      {"Расходы", "Доходы", {}},
  };
  // The cases share one form, so both filters are set on each pass; an empty text removes what the
  // case before left. "асх" finds "Расходы" from its middle and "доходы" finds "Доходы" despite
  // the capital. When both texts are given, both must match, so "Расходы" with "Доходы" finds
  // nothing. Quotes and SQL words are compared as plain characters.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.alias);
    form_->SetFilterText(TaxLayers::kNameFilter, c.name);
    form_->SetFilterText(TaxLayers::kAliasFilter, c.alias);
    // Setting a filter text is followed by a new read of the list. The names are collected after
    // it.
    ASSERT_NO_THROW(form_->OpenCaption());
    std::vector<std::string> names;
    for (form_->ssCaption().First(); !form_->ssCaption().Eof(); form_->ssCaption().Next())
      names.push_back(form_->ssCaption().FieldByName("NAME").AsString());
    EXPECT_EQ(names, c.expected);
  }
}

TEST_F(LayersEditor, TheHostsPanelGetsTheTwoTextsAndKeepsThemWhileInactive) {
  auto panel = MakeCom<THostParamsCollection>();
  auto editor = MakeCom<TaxLayers>();
  // The panel itself is passed as the host object, and the editor adds its two parameters to it
  // while it initialises.
  editor->InitializeItf(static_cast<IParamsCollection*>(panel.Get()));
  ASSERT_TRUE(panel->Exists(TaxLayers::kNameFilter));
  EXPECT_EQ(panel->ParamByName(TaxLayers::kNameFilter)->Caption(), "Имя слоя");
  EXPECT_EQ(panel->ParamByName(TaxLayers::kAliasFilter)->Caption(), "Адиас слоя");

  // The value goes into the panel, not through SetFilterText, so OpenCaption has to fetch it from
  // there.
  panel->ParamByName(TaxLayers::kAliasFilter)->SetValue("доходы");
  editor->OpenCaption();
  ASSERT_EQ(editor->ssCaption().RecordCount(), 1);
  EXPECT_EQ(editor->ssCaption().FieldByName("NAME").AsString(), "Доходы");

  // Deactivated, the form keeps the text; activated on a new panel, it puts it back.
  editor->FormDeactivate();
  panel->Delete(TaxLayers::kAliasFilter);
  panel->Delete(TaxLayers::kNameFilter);
  editor->FormActivateInterface();
  EXPECT_EQ(panel->ParamByName(TaxLayers::kAliasFilter)->Value(), "доходы");
}

TEST_F(LayersEditor, HostileTableAndColumnNamesReachNoStatement) {
  GoToLayer(2);
  // Shows that layer 2 has columns to offer at first, so the empty list below is due to the
  // changed table name and not to a missing table.
  ASSERT_FALSE(form_->TableColumnNames().empty());
  form_->ssCaption().Edit();
  form_->ssCaption().FieldByName("TABLENAME").SetAsString("x\"; drop table Layers");
  form_->ssCaption().Post();
  ASSERT_NO_THROW(form_->OpenDetail());
  EXPECT_THAT(form_->TableColumnNames(), IsEmpty());

  GoToLayer(1);
  AddField("Новое", 0, 2);
  Fields().Edit();
  // The type is emptied so that naming a column has a type to suggest. The unknown column must
  // leave it null, while LAYERREF, an integer column of the layer's table, fills in 1.
  Fields().FieldByName("FIELDTYPE").Clear();
  Fields().FieldByName("DBNAME").SetAsString("x\"; drop table Layers");
  EXPECT_TRUE(Fields().FieldByName("FIELDTYPE").IsNull()) << "no column of that name, no type";
  Fields().FieldByName("DBNAME").SetAsString("LAYERREF");
  EXPECT_EQ(Fields().FieldByName("FIELDTYPE").AsInteger(), 1) << "an integer column suggests type 1";
  Fields().Cancel();
  // Both layers can still be counted, so neither of the two names was run as a statement.
  EXPECT_EQ(Count("select count(*) from Layers"), 2);
}

// --- Rights ----------------------------------------------------------------------------------

namespace {

enum class Page { Users, Groups };

struct RightsCase {
  const char* what;
  Page page;
  int row;  // UserRef or GroupRef
  std::vector<std::pair<const char*, int>> ticks;  // check-box field and state, in order
  const char* rowsAfter;  // the layer's rights rows: "U<user>:<kind>:<reject>" and "G<group>:<kind>", sorted
  std::vector<std::tuple<int, int, bool>> holds;  // user, right kind, held
};

// Without ticks the rows read "G601:6 U501:7:0 U503:6:1", as kRightsFixture sets them: kind 6 is
// the task right (row 701) and kind 7 the data right (row 702). Each case states the whole result
// and not the difference, so an unwanted extra row fails it too.
const RightsCase kRightsCases[] = {
    {"a group gets the data right", Page::Groups, 601, {{"CheckModifyData", 1}},
     "G601:6 G601:7 U501:7:0 U503:6:1", {{502, 7, true}, {502, 6, true}}},
    {"a group right ticked and unticked runs nothing", Page::Groups, 601, {{"CheckModifyData", 1}, {"CheckModifyData", 0}},
     "G601:6 U501:7:0 U503:6:1", {{502, 7, false}}},
    {"a group loses the task right", Page::Groups, 601, {{"CheckExecTask", 0}}, "U501:7:0 U503:6:1", {{502, 6, false}}},
    {"a user gets the task right", Page::Users, 501, {{"CheckExecTask", 1}},
     "G601:6 U501:6:0 U501:7:0 U503:6:1", {{501, 6, true}, {501, 7, true}}},
    {"a user's own right is taken away", Page::Users, 501, {{"CheckModifyData", 0}}, "G601:6 U503:6:1", {{501, 7, false}}},
    {"an inherited right is excluded", Page::Users, 502, {{"ExecTaskIsReject", 1}},
     "G601:6 U501:7:0 U502:6:1 U503:6:1", {{502, 6, false}}},
    {"ticking an excluded right updates the exclusion row", Page::Users, 503, {{"CheckExecTask", 1}},
     "G601:6 U501:7:0 U503:6:0", {{503, 6, true}}},
};

}  // namespace

TEST_F(LayersEditor, RightsCheckBoxesRunTheirStatementsAndTheHostReadsTheRights) {
  for (const RightsCase& c : kRightsCases) {
    SCOPED_TRACE(c.what);
    // Each case changes rights, so it gets a database of its own, and the query manager SetUp
    // registered is replaced by one that reads this database. TearDown later removes whichever
    // manager was registered last.
    TestDatabase db(kFixture);
    EnsureHostSchema(db.Connection());
    RunSqlScript(db.Connection(), kRightsFixture);
    ObjectFactory()->UnregisterObject(kFormsQueryManager);
    ObjectFactory()->RegisterObject(kFormsQueryManager,
                                    ComPtr<IUnknown>(static_cast<IQueryManager*>(MakeCom<TQueryManager>(db.Settings()).Get())));
    auto form = MakeCom<TaxLayers>();
    form->InitializeItf(nullptr);
    ASSERT_TRUE(form->ssCaption().Locate("ID", Variant(1)));
    const bool users = c.page == Page::Users;
    TStaticSet& set = form->ssDetail(users ? 3 : 4);
    ASSERT_TRUE(set.Locate(users ? "UserRef" : "GroupRef", Variant(c.row)));
    TCoolGrid& grid = form->cgDetail(users ? 3 : 4);
    for (const auto& [field, state] : c.ticks) {
      TCoolGridColumn* column = grid.ColumnByFieldName(field);
      ASSERT_TRUE(column);
      // A tick is made only where the editor would let the user make it. A case whose box is
      // closed in that row fails here instead of testing something the user cannot do.
      ASSERT_TRUE(form->CanModifyColumn(grid, *column)) << field;
      // Calls the column's own toggle handler with the new state in place of a mouse click on the
      // box.
      column->description.toggle(set.FieldByName(field), -1, state, false);
    }
    set.Post();
    form->ApplyAll();

    std::string rows;
    TStaticSet dump;
    auto reader = MakeCom<TQueryManager>(db.Settings());
    // The join turns a right's id into its kind, 701 into 6 for example, and "order by 1" sorts by
    // the finished text, so groups come before users. "union all" keeps equal rows, so a right
    // written twice would show up twice.
    reader->FetchInto(
        "select 'U' || ur.UserRef || ':' || r.RightKindRef || ':' || ur.IsReject from UsersRights ur join DBRights r on "
        "r.ID = ur.RightRef where ur.ObjRef = 1 union all select 'G' || gr.GroupRef || ':' || r.RightKindRef from "
        "GroupsRights gr join DBRights r on r.ID = gr.RightRef where gr.ObjRef = 1 order by 1",
        {}, dump);
    for (dump.First(); !dump.Eof(); dump.Next()) rows += (rows.empty() ? "" : " ") + dump.Fields(0).AsString();
    EXPECT_EQ(rows, c.rowsAfter);
    THostUsers hostUsers(db.Connection());
    // The same rows are now judged by the host's own check. User 502, for example, starts without
    // a row of his own and holds kind 6 through group 601, until an exclusion row or the loss of
    // the group's right ends it.
    for (const auto& [user, kind, held] : c.holds)
      EXPECT_EQ(hostUsers.HoldsRight(user, kind, 1, kLayerRightsObjectKind), held) << user << " / " << kind;
    // The form lets go of the database before the database itself is destroyed at the end of the
    // pass.
    form.Reset();
  }
}

TEST_F(LayersEditor, RightsPagesShowWhatEachUserHoldsAndRefuseRowsAndInheritedTicks) {
  GoToLayer(1);
  TStaticSet& users = form_->ssDetail(3);
  TCoolGrid& grid = form_->cgDetail(3);
  auto editable = [&](const char* column) { return form_->CanModifyColumn(grid, *grid.ColumnByFieldName(column)); };
  // The pages list the users and groups that exist, and rights are changed by the boxes alone, so
  // rows can be neither added nor removed here.
  EXPECT_FALSE(form_->CanInsertRow(users));
  EXPECT_FALSE(form_->CanDeleteRow(form_->ssDetail(4)));

  ASSERT_TRUE(users.Locate("UserRef", Variant(501)));
  // User 501 has row 901 for the data right and nothing for the task right, neither of his own nor
  // through a group.
  EXPECT_EQ(form_->CollapsAllText(), "Управление задачами - Нет и Изменение данных - Да");
  EXPECT_TRUE(editable("CheckExecTask"));
  // He inherits no task right, so there is nothing to exclude and that box stays closed while the
  // direct one is open.
  EXPECT_FALSE(editable("ExecTaskIsReject"));

  ASSERT_TRUE(users.Locate("UserRef", Variant(502)));
  EXPECT_EQ(form_->CollapsExecText(), "Управление задачами - Да");
  EXPECT_FALSE(editable("CheckExecTask")) << "an inherited right is not ticked directly";
  // The reverse of user 501: the right comes from group 601, so it can be excluded for him.
  EXPECT_TRUE(editable("ExecTaskIsReject"));

  ASSERT_TRUE(users.Locate("UserRef", Variant(503)));
  // Row 902 has IsReject = 1. A row for the right exists, yet it counts as not held, and the box
  // must show 0.
  EXPECT_EQ(form_->CollapsExecText(), "Управление задачами - Нет");
  EXPECT_EQ(users.FieldByName("CheckExecTask").AsInteger(), 0);
  EXPECT_EQ(Count("select count(*) from DBRights where ObjectKindRef = 14000000"), 2) << "the rights exist once";
}

// --- The user's grid settings ----------------------------------------------------------------

namespace {

ComPtr<TaxLayers> OpenEditor(IUnknown* project) {
  auto editor = MakeCom<TaxLayers>();
  // Saved grid settings are applied during this call, so a test has to prepare the registry before
  // it opens an editor.
  editor->InitializeItf(project);
  return editor;
}

// Reads the width from the column's description, the same place the tests write it to. The field
// must exist in the grid, since the result of the lookup is not checked.
int Width(TCoolGrid& grid, const char* field) { return grid.ColumnByFieldName(field)->description.width; }

}  // namespace

TEST_F(LayersEditor, GridSettingsAreSavedPerUserRestoredOnOpeningAndDeleted) {
  auto project = MakeCom<TRegistryProject>();
  IUnknown* host = static_cast<IRegistry*>(project.Get());
  ComPtr<TaxLayers> editor = OpenEditor(host);
  // Taken from an editor opened on an empty registry, so these are the default widths that must
  // return once the settings are deleted.
  const int captionWidth = Width(editor->cgCaptions(), "NAME");
  const int fieldWidth = Width(editor->cgDetail(0), "FIELDNAME");
  editor->cgCaptions().ColumnByFieldName("NAME")->description.width = 177;
  editor->cgDetail(0).ColumnByFieldName("FIELDNAME")->description.width = 99;
  editor->tbSaveSettings().Click();
  EXPECT_THAT(project->messages, ElementsAre("Настройки сохранены"));
  // The path ends in a node for the login of the current user, so two users of one registry keep
  // separate settings. Below it each grid has a node of its own, named after the grid with
  // "_State" added.
  const std::string node = "Бюджет\\Объекты\\Интерфейсы\\Слои\\" + OperatingSystemLoginNode();
  ASSERT_TRUE(project->root->FindNode(node + "\\cgCaptions_State"));
  EXPECT_TRUE(project->root->FindNode(node + "\\cgDetail_State")) << "every grid of the form";

  // The new editor is fully opened before the assignment releases the old one. Its widths can come
  // only from the shared registry.
  editor = OpenEditor(host);
  EXPECT_EQ(Width(editor->cgCaptions(), "NAME"), 177);
  EXPECT_EQ(Width(editor->cgDetail(0), "FIELDNAME"), 99);

  editor->tbDeleteSettings().Click();
  EXPECT_EQ(project->messages.back(), "Настройки удалены");
  EXPECT_FALSE(project->root->FindNode(node + "\\cgCaptions_State"));
  editor = OpenEditor(host);
  EXPECT_EQ(Width(editor->cgCaptions(), "NAME"), captionWidth);
  EXPECT_EQ(Width(editor->cgDetail(0), "FIELDNAME"), fieldWidth);
}

TEST_F(LayersEditor, WithoutARegistryOrWithABrokenStoredStateTheFormOpensAndStaysUsable) {
  // This project offers the dialog service and no registry. Opening must pass without a message,
  // while the save and delete commands each report the error, which gives exactly two texts.
  auto bare = MakeCom<TDialogsProject>();
  ComPtr<TaxLayers> editor;
  ASSERT_NO_THROW(editor = OpenEditor(static_cast<IDialogService*>(bare.Get())));
  editor->tbSaveSettings().Click();
  editor->tbDeleteSettings().Click();
  EXPECT_THAT(bare->messages, ElementsAre(kRemoteRegistryError, kRemoteRegistryError)) << "each command says why";
  ASSERT_NO_THROW(editor->OpenCaption());
  EXPECT_EQ(editor->ssCaption().RecordCount(), 2);

  auto project = MakeCom<TRegistryProject>();
  const std::string node = "Бюджет\\Объекты\\Интерфейсы\\Слои\\" + OperatingSystemLoginNode();
  ComPtr<IRegistryNode> state = project->root->CreateNode(node + "\\cgCaptions_State");
  state->SetValueType(rvtString);
  // The text has a word where the width should be a number. Opening has to get past it and still
  // read both layers.
  state->SetValue(Variant("NAME=Ширина:широко"));
  ASSERT_NO_THROW(editor = OpenEditor(static_cast<IRegistry*>(project.Get())));
  EXPECT_EQ(editor->ssCaption().RecordCount(), 2);
}

namespace {

// The editor with the host's modal-form service; the dialogs it shows are driven by the user's
// clicks the test expects.
class LayersEditorDialogs : public LayersEditor {
 protected:
  // The base has already opened a form without a host. It is replaced by one that knows project_,
  // and the extra rows go in before that so the new form reads them. Type 3000000 has no layers,
  // and layer 2 moves to type 2000000, so a dialog must pick that type before it can show the
  // layer.
  void SetUp() override {
    LayersEditor::SetUp();
    RunSqlScript(db_.Connection(), R"(
insert into LayerTypes (ID, Name) values (2000000, 'Справочные');
insert into LayerTypes (ID, Name) values (3000000, 'Пустые');
insert into Enums (ID, Name) values (41, 'Виды');
insert into Enums (ID, Name) values (42, 'Статусы');
update Layers set LayerType = 2000000 where ID = 2;
)");
    project_ = MakeCom<TModalFormsProject>(db_.Connection());
    form_ = MakeCom<TaxLayers>();
    form_->InitializeItf(project_.Get());
    for (TCoolGrid* grid : {&form_->cgCaptions(), &form_->cgDetail(0), &form_->cgDetail(2)})
      grid->OnEditError = [this](TCoolGrid&, const std::string& message) { errors_.push_back(message); };
  }
  void TearDown() override {
    // The runner captures this fixture, so it is removed before anything else is taken down.
    SetModalRunner(nullptr);
    LayersEditor::TearDown();
  }

  // The next dialog: its caption is kept, the clicks are made, then `button` is pressed.
  void ExpectDialog(std::vector<TDialogClick> clicks, const char* button) {
    // Emptied here and not after the dialog, so a test can also check that no dialog appeared: the
    // log then stays empty. The runner stays in place until the next call replaces it.
    hostLog_.clear();
    SetModalRunner([this, clicks, button](TForm& dialog) {
      hostLog_.push_back(dialog.Caption().toStdString());
      for (const TDialogClick& click : clicks) ClickLine(dialog, click);
      // The button is found by its object name, such as "btnOk", and not by its label.
      auto* pressed = dialog.Widget()->findChild<QPushButton*>(button);
      ASSERT_TRUE(pressed) << button;
      QTest::mouseClick(pressed, Qt::LeftButton);
    });
  }
  // The ellipsis of the column's cell in the current row.
  void ClickEllipsis(TCoolGrid& grid, const char* field) {
    // Acts on the current row, so a test has to move to the row first.
    grid.EditButtonClick(*grid.ColumnByFieldName(field));
  }
  void EditField(const char* name, const Variant& value) {
    Fields().Edit();
    Fields().FieldByName(name).SetValue(value);
    Fields().Post();
  }

  ComPtr<TModalFormsProject> project_;
  // What the host did, in order: the caption of each dialog shown and, for a restricting host
  // (below), what it was asked before.
  std::vector<std::string> hostLog_;
  std::vector<std::string> errors_;
};

}  // namespace

TEST_F(LayersEditorDialogs, EachSelectionDialogCopiesTheChosenRecordIntoTheRow) {
  GoToLayer(1);
  // The order of the two clicks counts: the detail grid shows the layers of the type chosen in the
  // upper grid, so "Доходы" can be found only after "Справочные" was clicked.
  const TDialogClick referenceTypes{"cgCaptions", "NAME", "Справочные"};
  const TDialogClick income{"cgDetail", "NAME", "Доходы"};
  struct TCase {
    const char* title;
    int detail;  // -1 the master
    const char* column;
    std::function<void()> prepare;
    std::vector<TDialogClick> clicks;
    const char* caption;
    std::vector<std::pair<const char*, Variant>> expected;
  };
  // The same layer is copied in different forms: a layer field and a stored handbook take its
  // alias "Бюджет.Доходы", while a required control takes its id 2 and its name "Доходы".
  const std::vector<TCase> cases{
      {"layer type", -1, "LAYERTYPE", [] {}, {{"cgCaptions", "NAME", "Пустые"}}, "Выбор типа слоя",
       {{"LAYERTYPE", Variant(3000000)}, {"LayerTypeName", Variant("Пустые")}}},
      {"enumeration", 0, "EnumName", [this] { AddField("Вид", 8, 2); }, {{"cgCaptions", "NAME", "Статусы"}},
       "Выбор перечисления", {{"ENUMREF", Variant(42)}, {"EnumName", Variant("Статусы")}}},
      {"layer of a layer field", 0, "CLSNAME", [this] { AddField("Источник", 14, 2); }, {referenceTypes, income}, "Выбор слоя",
       {{"CLSNAME", Variant("Бюджет.Доходы")}}},
      {"stored handbook of a record field", 0, "CLSSTOREDNAME", [this] { AddField("Запись", 13, 2); }, {referenceTypes, income},
       "Выбор слоя", {{"CLSSTOREDNAME", Variant("Бюджет.Доходы")}}},
      {"required control's layer", 2, "LayerName", [this] { form_->ssDetail(2).Append(); }, {referenceTypes, income},
       "Выбор слоя", {{"ControlRef", Variant(2)}, {"LayerName", Variant("Доходы")}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title);
    // Makes the row the dialog will write to and leaves it current, so it has to run before the
    // ellipsis is clicked.
    c.prepare();
    TCoolGrid& grid = c.detail < 0 ? form_->cgCaptions() : form_->cgDetail(c.detail);
    TStaticSet& set = c.detail < 0 ? form_->ssCaption() : form_->ssDetail(c.detail);
    ExpectDialog(c.clicks, "btnOk");
    ClickEllipsis(grid, c.column);
    EXPECT_THAT(hostLog_, ElementsAre(c.caption));
    EXPECT_THAT(errors_, IsEmpty());
    // Both sides are compared as text, so one table can hold numbers and strings.
    for (const auto& [field, value] : c.expected) EXPECT_EQ(set.FieldByName(field).AsString(), value.AsString()) << field;
    // The dialog's values are set but not yet posted. Each case posts its own row, and one
    // ApplyAll after the loop saves them together.
    set.Post();
  }
  form_->ApplyAll();
  EXPECT_EQ(Count("select LayerType from Layers where ID = 1"), 3000000);
  EXPECT_EQ(Count("select EnumRef from LayerFields where FieldName = 'Вид'"), 42);
  EXPECT_EQ(Value("select ClsStoredName from LayerFields where FieldName = 'Запись'").AsString(), "Бюджет.Доходы");
  EXPECT_EQ(Count("select ControlRef from LayerNeedControl where LayerRef = 1"), 2);
}

TEST_F(LayersEditorDialogs, ALayerOutsideTheHandbooksLayersOrACancelLeavesTheRowAsItWas) {
  GoToLayer(1);
  AddField("Источник", 14, 2);
  // Gives the cell a value first, so that both an overwritten and an emptied cell would be noticed
  // below.
  EditField("CLSNAME", Variant("Бюджет.Расходы"));
  // A type without layers: the handbook's detail is empty.
  ExpectDialog({{"cgCaptions", "NAME", "Пустые"}}, "btnOk");
  ClickEllipsis(form_->cgDetail(0), "CLSNAME");
  EXPECT_THAT(errors_, ElementsAre("Слой необходимо выбрать из детализации типа слоля"));
  EXPECT_EQ(Fields().FieldByName("CLSNAME").AsString(), "Бюджет.Расходы");
  // The refused choice must not leave the row open for editing.
  EXPECT_EQ(Fields().State(), DataSetState::Browse);

  errors_.clear();
  // A full and valid choice is made before Cancel, so it is the button alone that keeps the value
  // from being copied.
  ExpectDialog({{"cgCaptions", "NAME", "Справочные"}, {"cgDetail", "NAME", "Доходы"}}, "btnCancel");
  ClickEllipsis(form_->cgDetail(0), "CLSNAME");
  EXPECT_THAT(hostLog_, ElementsAre("Выбор слоя"));
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(Fields().FieldByName("CLSNAME").AsString(), "Бюджет.Расходы");

  // A classifier field names no layer: its ellipsis shows nothing.
  GoToField("КБК");
  ExpectDialog({}, "btnOk");
  ClickEllipsis(form_->cgDetail(0), "CLSNAME");
  EXPECT_THAT(hostLog_, IsEmpty());
}

namespace {

// A host whose modal-form service keeps parameters and takes over the restrictions a script set,
// and whose layer handbooks answer the host's actions; with `scripted` the project has script
// events too, whose handler does as `handler` says. All it is asked goes to `log`.
enum class THandler { KeepsTheDefault, AsksForARead, NoneRan, Raises };

class TRestrictingProject : public ComImplements<TModalFormsProject, documents::ISetParams, documents::IModalFormX> {
 public:
  TRestrictingProject(const FbConnection& db, std::vector<std::string>& log) : ComImplements(db), log_(log) {}

  ComPtr<IModalForm> CreateForm(const GUID& classID) override {
    // The layer handbook is replaced by one that logs the actions asked of it. The remaining
    // dialogs come from the base as before.
    if (classID != CLSID_TaxLayerHandBook) return TModalFormsProject::CreateForm(classID);
    return MakeCom<THandBook>(log_).As<IModalForm>();
  }
  void SetParam(const Variant& name, const std::string& value) override {
    log_.push_back("parameter " + name.AsString() + "=" + value);
  }
  void ClearParams() override { log_.push_back("clear"); }
  void TakeOverRestrictions() override { log_.push_back("take over"); }
  // The rest of the service the editor does not use.
  void CreateForm(const std::string&) override {}
  void SetCaption(const std::string&) override {}
  int32_t ShowModal() override { return 0; }
  ComPtr<IUnknown> FormObject() override { return {}; }

 protected:
  // A reference to the log of the test, which also receives the dialog captions. Host calls and
  // dialogs thus end up in one list, and their order can be checked.
  std::vector<std::string>& log_;

 private:
  class THandBook : public ComImplements<TaxLayerHandBook, documents::IAxObject> {
   public:
    explicit THandBook(std::vector<std::string>& log) : log_(log) {}
    // Logs the request and reads nothing again, so the test sees that the action was asked for and
    // not its effect.
    void DoAction(int32_t action, const Variant&) override { log_.push_back("action " + std::to_string(action)); }

   private:
    std::vector<std::string>& log_;
  };
};

class TScriptedProject : public ComImplements<TRestrictingProject, documents::IFormScriptEvents> {
 public:
  TScriptedProject(const FbConnection& db, std::vector<std::string>& log, THandler handler)
      : ComImplements(db, log), handler_(handler) {}

  Variant FireEvent(const std::string& event, Variant& args) override {
    const std::vector<Variant>& items = args.Array().Items();
    // Logged before the handler does anything, so the event is on record even when it then fails.
    // The arguments are the name, the parameters object and a flag for reading again.
    log_.push_back(event + " " + items.at(0).AsString() + " " + items.at(2).AsString());
    if (handler_ == THandler::Raises) throw EBaseException("script", "сбой сценария", "FireEvent");
    // The standard COM error for a missing member, returned as a value and not thrown, tells the
    // editor that no handler ran.
    if (handler_ == THandler::NoneRan) return Variant::FromError(DISP_E_MEMBERNOTFOUND);
    // The handler restricts the dialog through the parameters it was given.
    if (auto params = QueryAs<documents::ISetParams>(items.at(1).AsUnknown())) params->SetParam(Variant("pType"), "3000000");
    // The answer goes back through the argument array itself: the flag, 0 when the event is fired,
    // becomes 1 and makes the editor send the dialog "action 1".
    if (handler_ == THandler::AsksForARead) args.MutableArray().At(2) = Variant(int32_t{1});
    return Variant();
  }

 private:
  THandler handler_;
};

}  // namespace

TEST_F(LayersEditorDialogs, TheProjectsScriptsRestrictASelectionDialogBeforeItShows) {
  // The event's name followed by its first argument, the column's subject, and its third, the flag
  // at its starting value 0.
  const std::string fired = "НаПолучениеОграниченийМФ LayerType 0";
  const std::string restricted = "parameter pType=3000000";
  const std::string shown = "Выбор типа слоя";
  struct TCase {
    const char* title;
    std::optional<THandler> handler;  // none: the project has no script events
    std::vector<std::string> log;
    bool fails = false;  // the script's error reaches the user and the row keeps its value
  };
  // The logs differ in two steps. "action 1" comes when the handler asked for it or when no
  // handler ran, and "take over" comes only after a handler finished. The caption is last because
  // restrictions must be in place before the dialog shows; after a failure it is missing, since no
  // dialog opens.
  const std::vector<TCase> cases{
      {"a handler keeps the default", THandler::KeepsTheDefault, {fired, restricted, "take over", shown}},
      {"a handler asks the dialog to read again", THandler::AsksForARead, {fired, restricted, "action 1", "take over", shown}},
      {"no handler ran", THandler::NoneRan, {fired, "action 1", shown}},
      {"the handler failed", THandler::Raises, {fired}, true},
      {"no script events", std::nullopt, {shown}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title);
    if (c.handler)
      project_ = MakeCom<TScriptedProject>(db_.Connection(), hostLog_, *c.handler);
    else
      project_ = MakeCom<TRestrictingProject>(db_.Connection(), hostLog_);
    form_ = MakeCom<TaxLayers>();
    form_->InitializeItf(project_.Get());
    // Each case opens a new form, so the error handler has to be attached again.
    form_->cgCaptions().OnEditError = [this](TCoolGrid&, const std::string& message) { errors_.push_back(message); };
    GoToLayer(1);
    // Also empties the log, so what the host was asked while the form opened does not count.
    ExpectDialog({{"cgCaptions", "NAME", "Пустые"}}, "btnOk");
    ClickEllipsis(form_->cgCaptions(), "LAYERTYPE");
    EXPECT_THAT(hostLog_, ElementsAreArray(c.log));
    if (c.fails) {
      EXPECT_THAT(errors_, ElementsAre(HasSubstr("сбой сценария")));
      EXPECT_NE(form_->ssCaption().FieldByName("LAYERTYPE").AsInteger(), 3000000);
      // The list is shared by the cases, so the expected error is removed before the next one
      // checks that there are none.
      errors_.clear();
      continue;
    }
    EXPECT_THAT(errors_, IsEmpty());
    EXPECT_EQ(form_->ssCaption().FieldByName("LAYERTYPE").AsInteger(), 3000000) << "the dialog's choice is taken";
  }
}

TEST_F(LayersEditor, WithoutTheHostsModalFormsTheDialogIsRefused) {
  GoToLayer(1);
  std::vector<std::string> errors;
  // The form of the base fixture was opened without a host. The message must name the interface
  // that was needed, and the layer keeps its type.
  form_->cgCaptions().OnEditError = [&](TCoolGrid&, const std::string& message) { errors.push_back(message); };
  form_->cgCaptions().EditButtonClick(*form_->cgCaptions().ColumnByFieldName("LAYERTYPE"));
  EXPECT_THAT(errors, ElementsAre(HasSubstr("IModalFormX")));
  EXPECT_EQ(form_->ssCaption().FieldByName("LAYERTYPE").AsInteger(), 1010000);
}

// A change of a row's role or type blanks the cells the row's rules now close, and only those.
TEST_F(LayersEditor, ARoleOrTypeChangeBlanksTheCellsItCloses) {
  GoToLayer(1);
  struct TCase {
    const char* title;
    int type, role;
    std::vector<std::pair<const char*, Variant>> values;
    const char* changed;
    int to;
    std::vector<const char*> blanked, kept;
  };
  // Each case pairs what must go with what must stay. An enumeration turned into a string loses
  // its id and name but keeps its size 10, and a classifier key turned into a generator keeps
  // CLSNAME while its mask, natural key and inclusion type go.
  const std::vector<TCase> cases{
      {"enumeration to string", 8, 2, {{"ENUMREF", Variant(41)}, {"EnumName", Variant("Виды")}, {"FIELDSIZE", Variant(10)}},
       "FIELDTYPE", 3, {"EnumName", "ENUMREF"}, {"FIELDSIZE"}},
      {"classifier key to generator", 6, 1,
       {{"CLSNAME", Variant("KFSR")}, {"MASK", Variant("000")}, {"NaturalKey", Variant(1)}, {"AGGREGATIONTYPE", Variant(1)},
        {"REQUIRED", Variant(1)}},
       "FIELDTYPE", 15, {"MASK", "NaturalKey", "AGGREGATIONTYPE"}, {"CLSNAME", "REQUIRED"}},
      {"parameter to calculated parameter", 4, 2,
       {{"REQUIRED", Variant(1)}, {"READONLY", Variant(1)}, {"AGGREGATEFUNC", Variant("SUM")}, {"MASK", Variant("0.00")}},
       "FIELDROLE", 3, {"REQUIRED", "READONLY"}, {"AGGREGATEFUNC", "MASK"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title);
    // The title doubles as the field name, which is how the queries at the end find the stored
    // row.
    AddField(c.title, c.type, c.role);
    Fields().Edit();
    for (const auto& [field, value] : c.values) Fields().FieldByName(field).SetValue(value);
    // The change comes last and in the same edit, after the cells were filled. What is blank after
    // Post was therefore blanked by the change.
    Fields().FieldByName(c.changed).SetValue(Variant(c.to));
    Fields().Post();
    for (const char* field : c.blanked) EXPECT_TRUE(Fields().FieldByName(field).IsNull()) << field;
    for (const char* field : c.kept) EXPECT_FALSE(Fields().FieldByName(field).IsNull()) << field;
  }
  form_->ApplyAll();
  EXPECT_TRUE(Value("select EnumRef from LayerFields where FieldName = 'enumeration to string'").IsNull())
      << "the blanked enumeration is not stored";
  EXPECT_EQ(Count("select FieldSize from LayerFields where FieldName = 'enumeration to string'"), 10);
}
