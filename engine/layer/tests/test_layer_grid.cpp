// The grid side of a layer on a throw-away database: the columns built from the description and
// the display switches of the initialisation file, cell colours by state, and the navigator's
// answers.

#include <gmock/gmock.h>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uGridColumns.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCustomizer.h"
#include "engine/layer/uLayerGrid.h"
#include "engine/layer/uMultiNumericFormItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/com/uDateTime.h"
#include "platform/host/uHostHandBooks.h"
#include "platform/orvanta/tests/uTestControllers.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// LayerFields.RecordIndex points to Layers.ID, so fields 71 to 79 describe layer 7 over PLANS, and
// each maps a layer field name to a column through DBName. Some rows exist for the fallbacks: the
// author 'nobody' has no entry in USERS, the second limit has a null amount, and its section 702
// is absent from SECTIONS. FieldPosition drives both column order and title level, so changing it
// alters the expected lists below.
constexpr const char* kFixture = R"(
CREATE TABLE PLANS (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(20), AMOUNT NUMERIC(18,2), NOTE VARCHAR(40),
                    REF_ID INTEGER, LOCKFLAG INTEGER, DUE INTEGER, TOTAL NUMERIC(18,2), AUTHOR VARCHAR(31));
INSERT INTO PLANS VALUES (1, '0701', 10, 'a', 5, 0, 20240115, 20, 'ivanov');
INSERT INTO PLANS VALUES (2, '0702', 20, 'b', 6, 0, null, 40, 'nobody');
CREATE TABLE USERS (ID INTEGER NOT NULL PRIMARY KEY, LOGIN VARCHAR(31), FIRST_NAME VARCHAR(40), LAST_NAME VARCHAR(40),
                    NOTE VARCHAR(40));
INSERT INTO USERS VALUES (1, 'ivanov', 'Иван', 'Иванов', 'экономист');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (500, 'Пользователи', 'USERS', 'Платформа.Права.Пользователи');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (501, 500, 'ЛогинПользователя', 'LOGIN', 3, 1, 31);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (502, 500, 'ИмяПользователя', 'FIRST_NAME', 3, 2, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (503, 500, 'ФамилияПользователя', 'LAST_NAME', 3, 2, 40);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (504, 500, 'Примечание', 'NOTE', 3, 2, 40);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (7, 'План', 'PLANS', 'Бюджет.План');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, Hidden, FieldPosition) VALUES (71, 7, 'ID', 'ID', 1, 0, 0, 1, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel) VALUES (72, 7, 'КБК', 'CODE', 3, 1, 20, 10200000, 'Код');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel) VALUES (73, 7, 'Сумма', 'AMOUNT', 23, 2, 0, 5, 'Сумма');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, Hidden, FieldPosition) VALUES (74, 7, 'Примечание', 'NOTE', 3, 4, 40, 1, 100000000);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition, DisplayLabel) VALUES (75, 7, 'Ссылка', 'REF_ID', 13, 4, 0, 0, 'Ссылка');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, FieldPosition) VALUES (76, 7, 'LockFlag', 'LOCKFLAG', 1, 4, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, Hidden) VALUES (77, 7, 'Срок', 'DUE', 5, 4, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, Hidden, Formula1) VALUES (78, 7, 'Итог', 'TOTAL', 23, 3, 0, 1, 'Сумма*2+КБК_1');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, Hidden) VALUES (79, 7, 'CreaterUser', 'AUTHOR', 3, 4, 31, 1);
CREATE TABLE SECTIONS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(60));
INSERT INTO SECTIONS VALUES (701, 'Общее образование');
CREATE TABLE LIMITS (ID INTEGER NOT NULL PRIMARY KEY, SECTION INTEGER, AMOUNT DOUBLE PRECISION);
INSERT INTO LIMITS VALUES (1, 701, 1021.05);
INSERT INTO LIMITS VALUES (2, 702, null);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (8, 'Лимиты', 'LIMITS', 'Бюджет.Лимиты');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, Hidden) VALUES (81, 8, 'ID', 'ID', 1, 0, 0, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize, ClsName) VALUES (82, 8, 'Раздел', 'SECTION', 6, 1, 0, 'SECTIONS');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldSize) VALUES (83, 8, 'Лимит', 'AMOUNT', 4, 2, 0);
)";

class LayerGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each step needs the one before: the project stands on the database, the manager comes from
    // the project, the layer from the manager, and the layer is opened before the tests read its
    // data.
    project_ = mv::testing::TestHostProject(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // Without calculated fields: the project has no compiler for the formula of "Итог".
    layer_ = manager_->CreateLayerEx(Variant("Бюджет.План"), LayerOptions::NoLinkedFields);
    layer_->Open(nullptr, false);
    // A borrowed pointer: the reference returned by GetCustomizer ends with this statement, so
    // customizer_ is usable only while the layer keeps its customizer alive.
    customizer_ = dynamic_cast<TLayerCustomizer*>(layer_->GetCustomizer().Get());
  }
  // The layer and the manager are released before the globals are freed. From the first reset on,
  // customizer_ must not be used.
  void TearDown() override {
    layer_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // Builds a fresh set on each call, so a test can compare the columns before and after a change
  // of settings.
  ComPtr<TGridColumns> Columns() {
    auto columns = MakeCom<TGridColumns>();
    layer_->GetCustomizer()->CustomizeGrid(static_cast<IGridColumns*>(columns.Get()));
    return columns;
  }
  // Returns the first match, or null if there is none. Names can repeat once hidden columns are
  // shown, so a later duplicate has to be fetched by index. The pointer leads into the column set
  // and must not outlive it.
  static const TGridColumn* Find(IGridColumns& columns, const std::string& field) {
    for (int32_t i = 0; i < columns.Count(); ++i)
      if (columns.Items(i).fieldName == field) return &columns.Items(i);
    return nullptr;
  }
  static std::vector<std::string> Names(IGridColumns& columns) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < columns.Count(); ++i) names.push_back(columns.Items(i).fieldName);
    return names;
  }

  // Declared first and therefore destroyed last, so the database outlives the project built on it.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> layer_;
  TLayerCustomizer* customizer_ = nullptr;
};

}  // namespace

TEST(GridTitles, LevelsFollowTheLastDigitOfThePosition) {
  // The level comes from the place of the last non-zero digit. In 10200000 that is the 2 in the
  // hundred-thousands, giving level 1; 10000 gives 2, 100 gives 3 and a units digit gives 4. Zero
  // has no such digit and gives 0, and the sign is ignored, so -5 counts like 5.
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {10200000, 1}, {5, 4}, {100000000, 0}, {0, 0}, {10000000, 0}, {1000000, 1}, {10000, 2}, {100, 3}, {-5, 4},
  };
  for (const auto& [position, level] : cases) EXPECT_EQ(TitleLevelOfPosition(position), level) << position;
}

TEST_F(LayerGrid, HiddenFieldsShowOnlyWhenTheIniFileAsksAndThenTitledGreyWithTheIDColumns) {
  std::vector<std::string> fired;
  // The event name is captured by value, because the loop variable changes, while the list is
  // shared by reference so that both handlers record their order in one place.
  for (const char* event : {"ДоНастройкиГрида", "ПослеНастройкиГрида"})
    layer_->ConnectController(event, MakeCom<mv::testing::TLambdaController>([&fired, event](IParamValues* p) {
                                fired.push_back(event);
                                EXPECT_TRUE(p->Get_AsItf("Грид"));
                              }));
  auto columns = Columns();
  // Fields at position 0 come first, then "Сумма" at 5 and "КБК" at 10200000. "CreaterUser" is
  // marked hidden in the fixture and still appears, behind "ControlMessage", which the fixture
  // does not describe at all.
  EXPECT_THAT(Names(*columns), ElementsAre("Ссылка", "LockFlag", "Сумма", "КБК", "ControlMessage", "CreaterUser"));
  // Checked now, because the handlers stay connected and later calls of Columns() can add to the
  // list.
  EXPECT_THAT(fired, ElementsAre("ДоНастройкиГрида", "ПослеНастройкиГрида"));
  EXPECT_EQ(Find(*columns, "КБК")->titleLevel, 1);
  EXPECT_EQ(Find(*columns, "Сумма")->titleLevel, 4);
  // The state field is named after its own field plus "$State"; the cell font test writes to that
  // field by this name.
  EXPECT_EQ(Find(*columns, "Ссылка")->stateField, "Ссылка$State");
  const TGridColumn& control = *Find(*columns, "ControlMessage");
  EXPECT_EQ(control.caption, "Результат контроля");
  EXPECT_EQ(control.width, 200);
  EXPECT_EQ(control.titleColor, GridColor::Teal);

  // The same switch is first set as a user setting, which must leave the list unchanged, and then
  // in the file, which must extend it.
  SetUserBoolSetting("ShowHiddenColumns", true, "Layers");
  EXPECT_EQ(Names(*Columns()), Names(*columns)) << "the user's settings do not decide";
  mv::testing::TestIniFile ini("[Layers]\nShowHiddenColumns=1\nShowNaturalKey=1\n");
  // Comes after the file is in place and before the columns are rebuilt, so that nothing cached
  // earlier decides the outcome.
  manager_->RefreshCache();
  // Replacing the set may destroy the old columns, so the reference "control" taken above must not
  // be used from here on.
  columns = Columns();
  // The hidden fields without a position in the fixture lead the list. "CreaterUser",
  // "ControlMessage", "NaturalKey" and "ID" each occur twice, so both the order and the repeats
  // are part of what is checked.
  EXPECT_THAT(Names(*columns),
              ElementsAre("Срок", "Итог", "CreaterUser", "ControlResult", "ControlMessage", "LayerRef", "NaturalKey",
                          "AttachedFiles", "ID", "Ссылка", "LockFlag", "Сумма", "КБК", "Примечание", "NaturalKey",
                          "ControlMessage", "CreaterUser", "ID"))
      << "the file's switches show the hidden fields and the natural key's system column";
  EXPECT_EQ(Find(*columns, "LayerRef")->titleColor, -1) << "system fields are not greyed";
  const TGridColumn& note = *Find(*columns, "Примечание");
  EXPECT_EQ(note.titleColor, GridColor::Grey);
  EXPECT_EQ(note.titleFontColor, GridColor::White);
  // The fixture gives this field no display label, so its name serves as the caption. Its position
  // 100000000 gives title level 0.
  EXPECT_EQ(note.caption, "Примечание");
  EXPECT_EQ(note.titleLevel, 0);
  // Taken by index because Find would stop at the earlier "ID" column.
  const TGridColumn& id = columns->Items(columns->Count() - 1);
  EXPECT_EQ(id.caption, "ID");
  EXPECT_EQ(id.titleColor, GridColor::Teal);
  EXPECT_TRUE(HasOrdinal(id.options, 8)) << "an invisible column";
  EXPECT_FALSE(HasOrdinal(id.options, 7));
}

TEST_F(LayerGrid, AGridWithoutColumnsIsRefused) {
  try {
    // Any object can be passed in, so one that offers no columns is rejected at run time with an
    // exception rather than by the compiler.
    layer_->GetCustomizer()->CustomizeGrid(MakeCom<TBaseObject>().Get());
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayerCustomizer.CustomizeGrid: нужен TCoolGrid");
  }
}

TEST_F(LayerGrid, CellFontsFollowTheStateAndReadOnlyCellsLookSo) {
  auto columns = Columns();
  // Copied, so the test does not depend on a pointer into the column set.
  TGridColumn reference = *Find(*columns, "Ссылка");
  TStaticSet& data = *layer_->GetData();
  // Sorting by ID makes First and Last predictable: record 1 and record 2.
  data.SetIndexFieldNames("ID");
  data.Last();  // not locked
  // Edit mode comes first, since a read-only layer would colour the background and the loop
  // expects it untouched at -1.
  customizer_->SetEditMode(1);
  TLayerGrid grid(*customizer_, layer_.Get());
  // Each case gives the state, the font colour and the font style. State 6 changes only the style,
  // and 9 shows that a state without a rule of its own leaves both at their defaults.
  const std::vector<std::tuple<int, int32_t, uint8_t>> cases = {
      {1, GridColor::Blue, 0}, {2, GridColor::Red, FontStyle::StrikeOut}, {3, GridColor::Red, 0},
      {4, GridColor::Maroon, FontStyle::Bold}, {6, -1, FontStyle::Bold}, {9, -1, 0},
  };
  for (const auto& [state, font, style] : cases) {
    // The state is written only into the edit buffer, read from there by GetCellColors and then
    // dropped by Cancel, so no case affects the next.
    data.Edit();
    data.FieldByName("Ссылка$State").SetAsInteger(state);
    // A new object for each case, so a colour set by an earlier state cannot pass for the result
    // of this one.
    TCellColors colors;
    grid.GetCellColors(reference, data, colors);
    EXPECT_EQ(colors.font, font) << state;
    EXPECT_EQ(colors.fontStyle, style) << state;
    EXPECT_EQ(colors.background, -1) << state;
    data.Cancel();
  }
  customizer_->SetEditMode(0);
  TCellColors colors;
  grid.GetCellColors(reference, data, colors);
  EXPECT_EQ(colors.background, GridColor::ButtonFace);
}

TEST_F(LayerGrid, ALockedRecordCannotBeDeletedAndTheNavigatorSaysSo) {
  customizer_->SetEditMode(1);
  TStaticSet& data = *layer_->GetData();
  data.SetIndexFieldNames("ID");
  TLayerGrid grid(*customizer_, layer_.Get());
  uint32_t disabled = 0;
  data.First();
  data.Edit();
  data.FieldByName("LockFlag").SetAsInteger(1);
  // The lock is posted to record 1 only; record 2 keeps its 0 and serves as the unlocked
  // counterpart.
  data.Post();
  EXPECT_FALSE(grid.CanNavigatorAction(GridAction::Delete, &data, nullptr, &disabled));
  EXPECT_EQ(disabled, 0x20u);
  // The lock concerns the record, not the layer: inserting is still allowed while the cursor
  // stands on the locked one.
  EXPECT_TRUE(grid.CanNavigatorAction(GridAction::Insert, &data, nullptr, &disabled));
  // On the unlocked record the delete is allowed and the mask is back at 0, so a bit from an
  // earlier refusal does not stick.
  data.Last();
  EXPECT_TRUE(grid.CanNavigatorAction(GridAction::Delete, &data, nullptr, &disabled));
  EXPECT_EQ(disabled, 0u);

  customizer_->SetEditMode(0);
  EXPECT_FALSE(grid.CanNavigatorAction(GridAction::Insert, &data, nullptr, &disabled));
  EXPECT_FALSE(grid.CanNavigatorAction(GridAction::Edit, &data, nullptr, &disabled));
  // 0x50 is 0x10 plus 0x40, distinct from the 0x20 of the refused delete. It is read after both
  // calls, so the check does not tell which call sets which bit.
  EXPECT_EQ(disabled, 0x50u);
  EXPECT_FALSE(grid.CanNavigatorAction(GridAction::Append, &data, nullptr, &disabled));
  EXPECT_EQ(disabled, 0x50u) << "append has no button of its own";
}

TEST_F(LayerGrid, HintsShowDatesFormulasAuthorsAndTheLayersOwnText) {
  TStaticSet& data = *layer_->GetData();
  data.SetIndexFieldNames("ID");
  data.First();
  TLayerGrid grid(*customizer_, layer_.Get());
  // Bare columns carrying only a field name are enough here, because the hints find value, type
  // and formula through that name.
  TGridColumn due, total, author, code;
  due.fieldName = "Срок";
  total.fieldName = "Итог";
  author.fieldName = "CreaterUser";
  code.fieldName = "КБК";
  data.Edit();
  data.FieldByName("Срок").SetAsDateTime(EncodeDate(2024, 1, 15));
  data.FieldByName("Итог").SetAsFloat(20);
  data.FieldByName("CreaterUser").SetAsString("ivanov");
  data.Post();
  EXPECT_EQ(grid.StdGridHint(due, data), "15 января 2024 г.");
  // The value comes first, then the formula on a new line. Names are replaced as whole words:
  // "КБК_1" is no field and stays, although "КБК" alone would become its label "Код", as the next
  // check shows.
  EXPECT_EQ(grid.StdGridHint(total, data), "20\r\nФОРМУЛА=Сумма*2+КБК_1") << "names that are no fields stay";
  EXPECT_EQ(grid.FormulaHint("КБК + Сумма"), "Код + Сумма");
  // The login is looked up in the users layer and replaced by first name, last name and note. The
  // second record's login has no user there, so the login itself is the hint.
  EXPECT_EQ(grid.AuthorGridHint(author, data), "Иван Иванов \r\n экономист");
  data.Last();
  data.Edit();
  data.FieldByName("CreaterUser").SetAsString("nobody");
  data.Post();
  EXPECT_EQ(grid.AuthorGridHint(author, data), "nobody");
  // The due date of the second record is null, which gives an empty hint rather than a formatted
  // zero date.
  EXPECT_EQ(grid.StdGridHint(due, data), "");

  // Connected last, since from now on it changes the hints of this layer. The handler receives the
  // finished text and whatever it writes back is shown, so "0702" becomes "свой: 0702".
  layer_->ConnectController("ПодсказкаПоЯчейке", MakeCom<mv::testing::TLambdaController>([](IParamValues* p) {
                              p->Set_Value("Текст", Variant("свой: " + p->Get_AsString("Текст")));
                            }));
  EXPECT_EQ(grid.StdGridHint(code, data), "свой: 0702");
}

TEST_F(LayerGrid, HintsSayAmountsInWordsAndNameClassifierCodes) {
  ComPtr<ILayer> limits = manager_->CreateLayerEx(Variant("Бюджет.Лимиты"), LayerOptions::NoLinkedFields);
  limits->Open(nullptr, false);
  TStaticSet& data = *limits->GetData();
  data.SetIndexFieldNames("ID");
  data.First();
  // The grid refers to the customizer and the layer without owning them here. As a later local it
  // is destroyed before "limits", which keeps both valid for its whole life.
  TLayerGrid grid(*dynamic_cast<TLayerCustomizer*>(limits->GetCustomizer().Get()), limits.Get());
  TGridColumn section, amount;
  section.fieldName = "Раздел";
  amount.fieldName = "Лимит";
  // 1021.05 is split at the point: the roubles are spelled out, while the kopecks stay digits,
  // padded to two places as 05.
  EXPECT_EQ(grid.StdGridHint(amount, data), "Одна тысяча двадцать один рубль 05 копеек");
  // Read from the field instead of written as a literal, so the test does not depend on how the
  // code 701 is formatted for display.
  const std::string code = data.FieldByName("Раздел").Text();
  EXPECT_EQ(grid.StdGridHint(section, data), code) << "a project without handbooks: the cell's text";

  auto handbooks = MakeCom<THeadlessHandBooks>(db_.Connection());
  // Published after the grid was built and had already answered without handbooks; the next hint
  // finds them, so their earlier absence must not be remembered.
  project_->PublishInterface(IHandBookCollection::IID, static_cast<IHandBookCollection*>(handbooks.Get()));
  EXPECT_EQ(grid.StdGridHint(section, data), "Общее образование");

  data.Next();
  EXPECT_EQ(grid.StdGridHint(amount, data), "") << "no amount, no words";
  EXPECT_EQ(grid.StdGridHint(section, data), data.FieldByName("Раздел").Text()) << "a code the classifier lacks";
  auto fields = limits->GetDescription()->Fields();
  // Find also moves to the field, so the Edit and Post that follow change the description of
  // "Раздел" and no other. The existing grid must pick up the new classifier name on its next
  // hint.
  ASSERT_TRUE(fields->Find("Раздел"));
  fields->Edit();
  fields->Set_ClsName("НетТакого");
  fields->Post();
  data.First();
  EXPECT_EQ(grid.StdGridHint(section, data), code) << "a classifier the handbooks lack";
}

namespace {

// The numeric values dialog as the screens would give it: it records what it was shown and
// answers as told.
class TPlayedNumericForm : public ComImplements<TBaseObject, IMultiNumericForm> {
 public:
  // Records the incoming value before touching it, so "shown" holds what the grid passed in and
  // its length counts the openings. The value is replaced only for answer 1; any other answer
  // leaves it as it came.
  int32_t EditValue(std::string& value, const std::u32string& allowed) override {
    shown.push_back(value);
    this->allowed = allowed;
    if (answer == 1) value = edited;
    return answer;
  }
  std::vector<std::string> shown;
  std::u32string allowed;
  std::string edited;
  int32_t answer = 1;
};

}  // namespace

TEST_F(LayerGrid, TheEditButtonOfAMultiNumericFieldOpensTheNumericValuesDialog) {
  // The field is described as text in the fixture. Its type is switched to 20 before any click,
  // because the edit button chooses the dialog by the described type.
  auto fields = customizer_->GetLayerDescription()->Fields();
  ASSERT_TRUE(fields->Find("Примечание"));
  fields->Edit();
  fields->Set_FieldType(20);
  fields->Post();
  auto form = MakeCom<TPlayedNumericForm>();
  // The factory hands out this same object on every request, which lets the test set the answer
  // beforehand and read afterwards what was shown.
  ObjectFactory()->Registrator()->RegisterClass(
      kMultiNumericFormName, [form](IParamValues*) { return ComPtr<IUnknown>(ComPtr<IMultiNumericForm>(form)); });
  TStaticSet& data = *layer_->GetData();
  data.SetIndexFieldNames("ID");
  data.First();
  data.Edit();
  data.FieldByName("Примечание").SetAsString("1,2");
  // Posted so that "1,2" is the stored value, to which the Cancel after the first click returns.
  data.Post();
  TLayerGrid grid(*customizer_, layer_.Get());
  TGridColumn note, code;
  note.fieldName = "Примечание";
  code.fieldName = "КБК";

  form->edited = "1-3";
  EXPECT_TRUE(grid.EditButtonClick(note, data, nullptr));
  EXPECT_THAT(form->shown, ElementsAre("1,2"));
  EXPECT_EQ(data.FieldByName("Примечание").AsString(), "1-3");
  // An accepted value is written into the record but not posted: the dataset stays in edit state,
  // and saving or cancelling is left to the caller.
  EXPECT_EQ(data.State(), DataSetState::Edit);
  data.Cancel();

  form->answer = 2;
  EXPECT_FALSE(grid.EditButtonClick(note, data, nullptr)) << "cancelled";
  EXPECT_EQ(data.FieldByName("Примечание").AsString(), "1,2");
  // A cancelled dialog must not even put the record into edit state, so the click leaves no trace
  // in the data.
  EXPECT_EQ(data.State(), DataSetState::Browse);
  EXPECT_FALSE(grid.EditButtonClick(code, data, nullptr)) << "another type opens nothing";
  // Two openings for the two clicks on the note; the click on the text field has added none.
  EXPECT_EQ(form->shown.size(), 2u);
  // The factory is reached through a global call and outlives the test, so the entry is removed,
  // or later tests would get this form.
  ObjectFactory()->UnregisterClass(kMultiNumericFormName);
}
