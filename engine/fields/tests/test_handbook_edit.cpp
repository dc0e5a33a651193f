// What a layer handbook handler does with its handbook, on a throw-away database with a
// classification handbook and a budget layer referring to it: the check of a typed code with its
// messages, the auto-fill of the line, the dialog with single and multiple selection, the filling
// of the dialog's copy and the record hint.

#include <gmock/gmock.h>

#include <map>

#include "engine/fields/tests/uHandbookHandlerDouble.h"
#include "engine/fields/uHandbookAutoFill.h"
#include "engine/fields/uHandbookFill.h"
#include "engine/fields/uHandbookValueCheck.h"
#include "engine/fields/uHandbookRecordHint.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/fields/tests/uHandbookRightsLayers.h"
#include "engine/fields/tests/uTestFixture.h"
#include "engine/fields/uLayerHandbookObject.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using mv::testing::MakeController;
using mv::testing::THandbookHandlerDouble;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Both aliases must equal the Alias values that kSchema inserts into Layers, because the layers
// are created and the handbook is looked up by them.
constexpr const char* kHandbookAlias = "Классификаторы.КБК";
constexpr const char* kBudgetAlias = "Бюджет.Расходы";

// The handbook lives in the layer-data table (its document states and validity dates are system
// columns there); the budget lines in a table of their own.
constexpr const char* kSchema = R"(
CREATE TABLE BUDGET_LINES (ID INTEGER NOT NULL PRIMARY KEY, CODE_REF INTEGER, CODE VARCHAR(20), CODENAME VARCHAR(255),
  SECTION VARCHAR(10), GOAL VARCHAR(10), KIND INTEGER, AMOUNT INTEGER, CODESTATE INTEGER, LayerRef INTEGER,
  NaturalKey VARCHAR(255), ControlResult INTEGER, ControlMessage VARCHAR(255));
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (1, 'Коды бюджетной классификации', 0, 'LayerData', 'Классификаторы.КБК');
INSERT INTO Layers (ID, Name, LayerType, TableName, Alias) VALUES (2, 'Расходы бюджета', 0, 'BUDGET_LINES', 'Бюджет.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (11, 1, 'ID', 'ИД', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, NaturalKey)
  VALUES (12, 1, 'Код', 'Код', 'STRFIELD00', 3, 1, 20, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (13, 1, 'Наименование', 'Наименование', 'STRFIELD01', 3, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, NaturalKey)
  VALUES (14, 1, 'Раздел', 'Раздел раздела', 'STRFIELD02', 3, 1, 10, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (15, 1, 'Вид', 'Вид', 'INTFIELD00', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (21, 2, 'ID', 'ИД', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (22, 2, 'КБК', 'Код БК', 'CODE', 3, 1, 20);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (23, 2, 'НаименованиеКБК', 'Наименование', 'CODENAME', 3, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (24, 2, 'Раздел', 'Раздел', 'SECTION', 3, 1, 10);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, DefaultValue)
  VALUES (25, 2, 'Вид', 'Вид', 'KIND', 1, 2, 0, '0');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (26, 2, 'Сумма', 'Сумма', 'AMOUNT', 1, 2, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, Mask, DefaultValue)
  VALUES (28, 2, 'Цель', 'Цель', 'GOAL', 22, 2, 10, '99.99', '00.00');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize)
  VALUES (27, 2, 'КБК$State', 'Состояние', 'CODESTATE', 1, 2, 0);
)";

// Codes at the reference date 2026-06-01: 0409 opens that day, 0502 closes that day, 0701 is a
// document not accepted yet, 0801 was rejected, 1001 exists in two sections.
constexpr const char* kCodes = R"(
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02, INTFIELD00)
  VALUES (1, 1, '0102', 'Функционирование высшего должностного лица', '01', 1);
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02, INTFIELD00)
  VALUES (2, 1, '0104', 'Функционирование правительства', '01', 2);
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02, INTFIELD00, DateOpen)
  VALUES (3, 1, '0409', 'Дорожное хозяйство', '04', 3, '2026-06-01');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02, INTFIELD00, DateClose)
  VALUES (4, 1, '0502', 'Коммунальное хозяйство', '05', 4, '2026-06-01');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02, DocStateRef)
  VALUES (5, 1, '0701', 'Дошкольное образование', '07', 1);
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02, DocStateRef, RejectDate)
  VALUES (6, 1, '0801', 'Культура', '08', 1, '2026-01-10');
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02, INTFIELD00)
  VALUES (7, 1, '1001', 'Пенсионное обеспечение', '10', 7);
INSERT INTO LayerData (ID, LayerRef, STRFIELD00, STRFIELD01, STRFIELD02)
  VALUES (8, 1, '1001', 'Пенсии военнослужащим', '11');
)";

// The handbook form as a script plays it: it moves to a code, checks some, and answers.
class TScriptedHandbookForm : public ComImplements<TBaseObject, IHandbookForm> {
 public:
  // Left empty, it makes ShowHandbook skip the last Locate, and the cursor stays where the listing
  // or the last checked code left it.
  std::string current;               // the code the user stands on
  // The order here is the order of marking. The choices come back in the order of the dialog's
  // copy, whatever the order of this list.
  std::vector<std::string> checked;  // the codes the user checks
  bool switchToMulti = false;        // the user switches multiple selection on
  // The answer ShowHandbook gives back: with 1 the dialog takes the choice, with 2 it counts as
  // cancelled and the line stays as it was.
  int32_t result = 1;
  // What the form saw.
  bool multiCheckVisible = false, multiCheck = false, shownFlag = false;
  // Refilled on each showing, after whileShown has run and before the script marks rows, so it
  // holds the records as the user would first see them.
  std::vector<std::string> offered;
  ComPtr<IVariables> stateIn;
  // Asked from inside ShowHandbook, because the handler's flag is up only while the dialog is open
  // and is down again when the caller gets control back.
  std::function<bool()> dialogShown;
  std::function<void(ILayer&)> whileShown;

  void SetOwner(ILayer*, const std::string&) override {}
  void SetMultiCheckVisible(bool visible) override { multiCheckVisible = visible; }
  void SetMultiCheck(bool on) override { multiCheck = on; }
  bool GetMultiCheck() override { return multiCheck; }
  // The callback is kept so that a test can run it through Refresh() in the middle of
  // ShowHandbook, from the whileShown hook.
  void SetRefresh(Refresh refresh) override { refresh_ = std::move(refresh); }
  void SetState(IVariables* state) override { stateIn = ComPtr<IVariables>(state); }
  // The width is a marker: a later dialog on the same handler must hand this state back through
  // SetState, where the test reads 640 from stateIn.
  ComPtr<IVariables> GetState() override {
    auto state = CoVariables::Create();
    state->Set("Ширина", Variant(int32_t{640}));
    return state;
  }
  // Plays one whole visit in a fixed order: the hooks run, the offered codes are listed, rows are
  // marked, the cursor goes to the current code, and the copy is made read-only. The marks and the
  // cursor position are what the dialog finds when this returns, so nothing after the last Locate
  // may move the cursor.
  int32_t ShowHandbook(ILayer* copy, IParamValues*) override {
    if (dialogShown) shownFlag = dialogShown();
    if (whileShown) whileShown(*copy);
    TStaticSet& data = *copy->GetData();
    offered.clear();
    for (data.First(); !data.Eof(); data.Next()) offered.push_back(data.FieldByName("Код").AsString());
    if (switchToMulti) multiCheck = true;
    for (const auto& code : checked) {
      EXPECT_TRUE(data.Locate("Код", Variant(code))) << code;
      // Marking writes to the row, so it has to come before the copy is set read-only below.
      data.Edit();  // as the grid marks a row
      data.FieldByName("$Selection").SetAsInteger(1);
      data.Post();
    }
    // Placed after the marking loop, whose Locate calls move the cursor. With nothing checked, the
    // record under the cursor is the choice.
    if (!current.empty()) EXPECT_TRUE(data.Locate("Код", Variant(current))) << current;
    data.SetReadOnly(true);  // as the form shows the records to choose from
    return result;
  }
  void Refresh() { refresh_(); }

 private:
  // The interface's name is spelled out because the method Refresh() above hides the type of the
  // same name in this class.
  IHandbookForm::Refresh refresh_;
};

class HandbookEdit : public ::testing::Test {
 protected:
  // Each step needs the one before it: the manager comes from the project's registry, the owner
  // layer from the manager, and the handler works on the opened owner layer.
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    owner_ = manager_->CreateLayer(Variant(std::string(kBudgetAlias)));
    owner_->Open(nullptr, false);
    handler_ = MakeCom<THandbookHandlerDouble>(owner_, kHandbookAlias);
    handler_->SetMainFieldName("КБК");
    // The arguments are the handbook's column, the line's column, whether the pair is a key, and
    // the link flags. Only the code is a key here; Раздел is linked in reverse without being one,
    // which the test of a code with several records has to change.
    handler_->AddField("Код", "КБК", true, LinkFlags::Reverse);
    handler_->AddField("Наименование", "НаименованиеКБК", false, 0);
    handler_->AddField("Раздел", "Раздел", false, LinkFlags::Reverse);
  }
  // Objects are let go in the reverse order of their making, before the globals are freed. The
  // property is emptied here as well, so that a test which ends early cannot leave the close date
  // check switched off for the next one.
  void TearDown() override {
    handler_.Reset();
    owner_.Reset();
    manager_.Reset();
    project_.Reset();
    SystemProperties().Set(kNoCloseDateCheckProperty, "");
    FreeGlobalVars();
  }

  TStaticSet& Lines() { return *owner_->GetData(); }
  // Appends a budget line with these values (an empty variant leaves a column null).
  void AppendLine(const Variant& code, const Variant& name = Variant(), const Variant& section = Variant()) {
    Lines().Append();
    // Written straight into the column without asking handler_, which is how a test can put a
    // rejected code such as 0801 on a line.
    if (!code.IsEmpty()) Lines().FieldByName("КБК").SetValue(code);
    if (!name.IsEmpty()) Lines().FieldByName("НаименованиеКБК").SetValue(name);
    if (!section.IsEmpty()) Lines().FieldByName("Раздел").SetValue(section);
    Lines().Post();
  }
  std::string Text(const char* field) { return Lines().FieldByName(field).AsString(); }
  // Types a code into the current line as a user does: the value is checked, then the linked
  // fields are recalculated.
  bool Type(const std::string& code, std::string& message) {
    // The line is left in edit state, with the typed code in it even when the code was refused.
    // The caller decides with Post or Cancel, or types again into the same edit.
    Lines().Edit();
    TField& field = Lines().FieldByName("КБК");
    // An empty code becomes null and not an empty string, so the check and the fill see a line
    // without a code.
    if (code.empty()) field.Clear(); else field.SetAsString(code);
    const bool accepted = handler_->CheckValueInHandbook(field, message);
    // Runs only for an accepted code, so a refused one does not touch the linked columns.
    if (accepted) handler_->FieldChanged(Lines(), "КБК");
    return accepted;
  }

  // Declared first and therefore destroyed last: the project and the layers work on this database.
  // The schema script goes before the codes, whose rows refer to layer 1.
  mv::TestDatabase db_{std::string(kSchema) + kCodes};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> owner_;
  ComPtr<THandbookHandlerDouble> handler_;
};

// A record is in force from its opening date up to, but not including, its closing date. 0409
// opens on 2026-06-01, so it is refused on 20260531 and accepted on 20260601; 0502 closes that day
// and goes the other way. Records shut out by their state, 0701 and 0801, get the same message as
// the unknown 9999, while a date gets a message of its own.
TEST_F(HandbookEdit, ATypedCodeIsCheckedAgainstTheOfferedRecordsInForce) {
  const std::string missing = "В справочнике \"Коды бюджетной классификации\" отсутствует указанное значение: Код = ";
  const std::string prefix = "Указано значение из справочника \"Коды бюджетной классификации\"";
  struct Case {
    const char* code;
    const char* referenceDate;
    std::string message;  // empty: accepted
  } cases[] = {
      {"0102", "20260601", ""},
      {"9999", "20260601", missing + "9999"},
      {"0409", "20260601", ""},
      {"0409", "20260531", prefix + ", не вступившее в силу: Код = 0409"},
      {"0502", "20260531", ""},
      {"0502", "20260601", prefix + " с оконченным сроком действия: Код = 0502"},
      {"0701", "20260601", missing + "0701"},
      {"0801", "20260601", missing + "0801"},
  };
  // One line with no code serves all the cases.
  AppendLine(Variant());
  for (const auto& c : cases) {
    handler_->referenceDate = c.referenceDate;
    std::string message;
    EXPECT_EQ(Type(c.code, message), c.message.empty()) << c.code << " on " << c.referenceDate;
    EXPECT_EQ(message, c.message) << c.code << " on " << c.referenceDate;
    // Takes back the typed code and whatever was filled, so the next case starts again from the
    // empty line.
    Lines().Cancel();
  }
}

TEST_F(HandbookEdit, SwitchesLetCodesThroughTheStateAndDateChecks) {
  AppendLine(Variant());
  std::string message;
  // 0701 and 0801 both have DocStateRef 1. What tells them apart is the RejectDate of 0801, and
  // widening the state flags does not get past that.
  handler_->stateFlags = HandbookState::Pending | HandbookState::Accepted;
  EXPECT_TRUE(Type("0701", message)) << "a document not yet accepted is offered in header mode";
  EXPECT_EQ(Text("НаименованиеКБК"), "Дошкольное образование");
  EXPECT_EQ(Text("КБК$State"), "1") << "the line knows its code is a document not yet accepted";
  Lines().Cancel();
  EXPECT_FALSE(Type("0801", message)) << "a rejected record never is";
  Lines().Cancel();

  // Two separate ways to let the closed code 0502 through. The first is switched off again before
  // the property is set, because otherwise the second acceptance would show nothing.
  handler_->dateFilterOff = true;
  EXPECT_TRUE(Type("0502", message));
  Lines().Cancel();
  handler_->dateFilterOff = false;
  SystemProperties().Set(kNoCloseDateCheckProperty, "да");
  EXPECT_TRUE(Type("0502", message));
  Lines().Cancel();
  SystemProperties().Set(kNoCloseDateCheckProperty, "");

  // 0102 lies in section 01, which this filter shuts out. It is cleared before the next step,
  // since 0104 lies in the same section and could not be accepted there.
  handler_->rightsFilter = "Раздел <> '01'";
  EXPECT_FALSE(Type("0102", message)) << "the rights filter narrows what may be typed";
  Lines().Cancel();
  handler_->rightsFilter.clear();
  // 0104 is of kind 2, so this filter would exclude it. The code passes while userFilterOnInput is
  // down and is refused once it is up.
  handler_->userFilter = "Вид = 1";
  EXPECT_TRUE(Type("0104", message)) << "the user filter counts only when asked for on input";
  Lines().Cancel();
  handler_->userFilterOnInput = true;
  EXPECT_FALSE(Type("0104", message));
  Lines().Cancel();
}

TEST_F(HandbookEdit, TypingACodeFillsTheLineAndEmptyingItClearsIt) {
  // The line starts with the name and section of another code, so the values expected below can
  // only come from the fill.
  AppendLine(Variant("0104"), Variant("Функционирование правительства"), Variant("01"));
  std::string message;
  ASSERT_TRUE(Type("0409", message)) << message;
  EXPECT_FALSE(handler_->pendingEntity) << "the next reading of the main value used it";
  EXPECT_EQ(Text("НаименованиеКБК"), "Дорожное хозяйство");
  EXPECT_EQ(Text("Раздел"), "04");
  Lines().Post();

  // Emptying counts as accepted. It clears the section as well as the name, although neither is a
  // key.
  ASSERT_TRUE(Type("", message));
  EXPECT_TRUE(Lines().FieldByName("НаименованиеКБК").IsNull());
  EXPECT_TRUE(Lines().FieldByName("Раздел").IsNull());
}

TEST_F(HandbookEdit, AMappedColumnNarrowsTheCheckAndNamesItsContext) {
  // Ties the handbook's Вид to the line's Сумма, a plain integer column used here to carry the
  // kind. Its value narrows the search and is quoted in the message under the handbook's column
  // name.
  handler_->AddMapped("Вид", "Сумма", true);
  AppendLine(Variant());
  std::string message;
  // 9999 does not exist under any kind, so this step is about the message alone: a mapped column
  // without a value is shown as {NULL}.
  EXPECT_FALSE(Type("9999", message));
  EXPECT_EQ(message,
            "В справочнике \"Коды бюджетной классификации\" отсутствует указанное значение: Код = 9999\r\n"
            "[Контекст] Вид: {NULL}");
  Lines().Cancel();

  Lines().Edit();
  // With kind 2 on the line, 0102 (kind 1) is refused although it exists and is in force, while
  // 0104 (kind 2) passes. The line is posted so that the Cancel below does not lose the 2.
  Lines().FieldByName("Сумма").SetAsInteger(2);
  Lines().Post();
  EXPECT_FALSE(Type("0102", message)) << "0102 is of kind 1";
  EXPECT_THAT(message, HasSubstr("Код = 0102\r\n[Контекст] Вид: 2"));
  Lines().Cancel();
  EXPECT_TRUE(Type("0104", message)) << message;
  EXPECT_EQ(Text("Сумма"), "2") << "a mapped field that holds a value keeps it";
  EXPECT_EQ(Text("НаименованиеКБК"), "Функционирование правительства");
}

TEST_F(HandbookEdit, ACodeOfSeveralRecordsIsNarrowedByTheOtherKeys) {
  // A new handler replaces the one from SetUp because Раздел has to be a key here, and there it
  // was added as a plain linked column.
  handler_ = MakeCom<THandbookHandlerDouble>(owner_, kHandbookAlias);
  handler_->SetMainFieldName("КБК");
  handler_->AddField("Код", "КБК", true, LinkFlags::Reverse);
  handler_->AddField("Наименование", "НаименованиеКБК", false, 0);
  handler_->AddField("Раздел", "Раздел", true, LinkFlags::Reverse);
  std::string message;
  // Code 1001 belongs to record 7 in section 10 and record 8 in section 11. The line's 11 picks
  // record 8. The name "старое" is a marker that shows whether the fill wrote to the line.
  AppendLine(Variant(), Variant("старое"), Variant("11"));
  ASSERT_TRUE(Type("1001", message));
  EXPECT_EQ(Text("НаименованиеКБК"), "Пенсии военнослужащим");
  Lines().Post();

  // The check looks at the code and lets 1001 through; the fill then finds neither of the two
  // records in section 12. It clears the section too, although that is a key, and spares only the
  // typed one.
  AppendLine(Variant(), Variant("старое"), Variant("12"));
  ASSERT_TRUE(Type("1001", message)) << "no record of that section: the other fields are cleared";
  EXPECT_EQ(Text("КБК"), "1001") << "the typed key stays";
  EXPECT_TRUE(Lines().FieldByName("НаименованиеКБК").IsNull());
  EXPECT_TRUE(Lines().FieldByName("Раздел").IsNull());
  Lines().Post();

  // Without a section both records fit, and the marker must survive: an ambiguous code neither
  // fills nor clears.
  AppendLine(Variant(), Variant("старое"));
  ASSERT_TRUE(Type("1001", message));
  EXPECT_EQ(Text("НаименованиеКБК"), "старое") << "two records and nothing to choose by: nothing is filled";
}

TEST_F(HandbookEdit, AutoFillListFillsDefaultsAndReportsItsErrors) {
  // An item reads target=source, and a name standing alone serves as both. Marks stand before the
  // source: "!" sets the first flag and "~" the second, and neither ends up in a name. Spaces
  // around names and signs are dropped.
  EXPECT_EQ(ParseAutoFillList(" Вид = !~Вид, Раздел ,!Код"),
            (std::vector<TAutoFillItem>{{"Вид", "Вид", true, true}, {"Раздел", "Раздел", false, false},
                                        {"Код", "Код", true, false}}));
  std::vector<std::string> warnings;
  // Auto-fill errors reach the user through the controller of this name. The vector collects them
  // for the whole test, so the sizes checked below are running totals: 1, then 2.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Подсказки.ПоказатьПредупреждение",
      MakeController([&](IParamValues* params) { warnings.push_back(params->Get_Value("Текст").AsString()); }));
  // With "!" the target is written only while it holds its default. Вид has the default 0 in
  // kSchema, so 0104 replaces the 0 with its kind 2; after that 0102, of kind 1, finds a 2 that is
  // no default and leaves it.
  handler_->autoFillList = "Вид=!Вид";
  std::string message;
  AppendLine(Variant(), Variant(), Variant());
  Lines().Edit();
  Lines().FieldByName("Вид").SetAsInteger(0);
  Lines().Post();
  ASSERT_TRUE(Type("0104", message));
  EXPECT_EQ(Text("Вид"), "2") << "the default value is replaced";
  ASSERT_TRUE(Type("0102", message));
  EXPECT_EQ(Text("Вид"), "2") << "a value of the user's stays";
  Lines().Post();

  handler_->autoFillList = "Вид=~Вид";
  // 0701 is a pending document and would be refused without this. The flags stay widened for the
  // rest of the test.
  handler_->stateFlags = HandbookState::Pending | HandbookState::Accepted;
  ASSERT_TRUE(Type("0701", message)) << message;
  EXPECT_EQ(Text("Вид"), "2") << "0701 has no kind: the line keeps its own";
  Lines().Post();

  handler_->autoFillList = "Цель=!Код";
  Lines().Edit();
  // Цель has the mask 99.99 and the default "00.00", but the value is stored without the dot.
  // "0000" must still count as the default, so the two cannot be compared as plain text. The next
  // code, 0102, then finds 0409 there and keeps it.
  Lines().FieldByName("Цель").SetAsString("0000");
  Lines().Post();
  ASSERT_TRUE(Type("0409", message));
  EXPECT_EQ(Lines().FieldByName("Цель").AsString(), "0409") << "a classifier code at its default \"00.00\" is replaced";
  Lines().Post();
  ASSERT_TRUE(Type("0102", message));
  EXPECT_EQ(Lines().FieldByName("Цель").AsString(), "0409");
  Lines().Post();

  // The budget layer has no field Нет. The failed item becomes a warning and not an exception, so
  // the code is still accepted and the line stays usable.
  handler_->autoFillList = "Нет=Вид";
  ASSERT_TRUE(Type("0409", message));
  EXPECT_EQ(Text("НаименованиеКБК"), "Дорожное хозяйство") << "the handbook columns are written before the list";
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_THAT(warnings[0], HasSubstr("Ошибка при автопроставлении значения поля Нет: \r\n"));
  Lines().Post();

  std::string longList;
  // 100,000 items of nine characters make a list of about 900,000 characters that has to be parsed
  // and carried out in full. The tail adds several items with empty names, which together raise
  // the number of warnings only from 1 to 2.
  for (int i = 0; i < 100000; ++i) longList += "Вид=~Вид,";
  handler_->autoFillList = longList + ",,=,!,~";
  ASSERT_TRUE(Type("0104", message));
  EXPECT_EQ(Text("Вид"), "2");
  EXPECT_EQ(warnings.size(), 2u) << "the empty names at the end are reported once";
}

// Gives the codes in list order and keeps repeats. Every element must offer IEntity, and the code
// is read under the handbook's column name, not the line's.
std::vector<std::string> CodesOf(IList& entities) {
  std::vector<std::string> codes;
  for (int32_t i = 0; i < entities.Size(); ++i)
    codes.push_back(QueryAs<IEntity>(entities.Get(i).Get())->Get_AttributeValue("Код").AsString());
  return codes;
}

TEST_F(HandbookEdit, TheDialogOffersTheHandbookAndFillsTheLineFromTheChoice) {
  auto form = MakeCom<TScriptedHandbookForm>();
  // The dialog gets its form from the object factory by this name, so a form must be registered
  // before Show is called.
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form));
  form->dialogShown = [this] { return handler_->dialogShown; };
  int choices = 0;
  // The owner layer's controller hears of the choice and is handed the handbook layer, whose
  // cursor must already stand on the chosen record. The counter shows that one choice makes one
  // call.
  owner_->ConnectController("ВыборЗаписиИзСправочника", MakeController([&](IParamValues* params) {
    auto handbook = QueryAs<ILayer>(params->Get_Value("СлойСправочника").AsUnknown().Get());
    EXPECT_EQ(handbook->GetData()->FieldByName("Код").AsString(), "0104") << "positioned on the choice";
    EXPECT_EQ(params->Get_Value("ИмяГлавногоПоля").AsString(), "КБК");
    ++choices;
  }));
  // The line starts on another code and without a name, so both values checked after the dialog
  // must come from the choice.
  AppendLine(Variant("0409"));
  form->current = "0104";
  ComPtr<IList> chosen = handler_->dialog.Show(nullptr, false);
  EXPECT_THAT(CodesOf(*chosen), ElementsAre("0104"));
  EXPECT_EQ(Text("КБК"), "0104");
  EXPECT_EQ(Text("НаименованиеКБК"), "Функционирование правительства");
  EXPECT_EQ(choices, 1);
  // Of the eight records, 0502, 0701 and 0801 drop out, which leaves five. 1001 appears twice
  // because the dialog lists records, not distinct codes.
  EXPECT_THAT(form->offered, ElementsAre("0102", "0104", "0409", "1001", "1001"))
      << "neither pending, rejected nor expired records are offered";
  EXPECT_TRUE(form->shownFlag);
  EXPECT_FALSE(handler_->dialogShown);
  EXPECT_FALSE(form->multiCheckVisible);
  EXPECT_FALSE(form->stateIn) << "the first dialog has no state yet";
  Lines().Post();

  // The form does move to 0102 before it answers 2, so the unchanged line shows that the answer
  // decides and not the cursor.
  form->current = "0102";
  form->result = 2;
  chosen = handler_->dialog.Show(nullptr, false);
  EXPECT_EQ(chosen->Size(), 0) << "cancelled";
  EXPECT_EQ(Text("КБК"), "0104") << "the line is as it was";
  ASSERT_TRUE(form->stateIn) << "the state of the last dialog comes back";
  EXPECT_EQ(form->stateIn->Get("Ширина").AsInt32(), 640);
}

TEST_F(HandbookEdit, AScriptedMultiSelectFillsSeveralLines) {
  auto form = MakeCom<TScriptedHandbookForm>();
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form));
  bool offeredMulti = false;
  // Called before the form appears. It is told through MultiSelect whether several records may be
  // chosen, here the true given to Show.
  owner_->ConnectController("ПередПоказомСправочника", MakeController([&](IParamValues* params) {
    offeredMulti = params->Get_Value("MultiSelect").AsBool();
    EXPECT_TRUE(QueryAs<ILayer>(params->Get_Value("Слой").AsUnknown().Get())) << "the dialog's copy";
  }));
  AppendLine(Variant());
  // Marked out of order on purpose: the result below comes back as 0102, 0104, 0409.
  form->checked = {"0102", "0409", "0104"};
  form->current = "0104";
  // Show's second argument only offers multiple selection. The form has to switch it on, as the
  // script does here.
  form->switchToMulti = true;
  ComPtr<IList> chosen = handler_->dialog.Show(nullptr, true);
  EXPECT_TRUE(offeredMulti);
  EXPECT_TRUE(form->multiCheckVisible);
  ASSERT_THAT(CodesOf(*chosen), ElementsAre("0102", "0104", "0409")) << "in the copy's order";
  EXPECT_TRUE(Lines().FieldByName("КБК").IsNull()) << "several choices fill nothing by themselves";

  // The caller fills a line per choice.
  Lines().Delete();
  for (int32_t i = 0; i < chosen->Size(); ++i) {
    Lines().Append();
    // Fills whichever line is current, so each choice needs its own Append before the call and a
    // Post after it.
    HandbookAutoFill(*handler_, *QueryAs<IEntity>(chosen->Get(i).Get()));
    Lines().Post();
  }
  std::vector<std::string> lines;
  for (Lines().First(); !Lines().Eof(); Lines().Next()) lines.push_back(Text("КБК") + " " + Text("Раздел"));
  EXPECT_THAT(lines, ElementsAre("0102 01", "0104 01", "0409 04"));

  // Multiple selection is still switched on in the form, but no row is marked. The single record
  // under the cursor is then treated like an ordinary choice and fills the line itself.
  form->checked.clear();
  form->current = "0409";
  AppendLine(Variant());
  chosen = handler_->dialog.Show(nullptr, true);
  EXPECT_THAT(CodesOf(*chosen), ElementsAre("0409")) << "nothing checked: the current record is the choice";
  EXPECT_EQ(Text("НаименованиеКБК"), "Дорожное хозяйство");
}

TEST_F(HandbookEdit, TheDialogRefreshesItsCopyAndNeedsAForm) {
  AppendLine(Variant());
  // No form is registered yet. The call must fail with the flag down, because a flag left up would
  // make the handler look busy with a dialog that never opened.
  EXPECT_THROW(handler_->dialog.Show(nullptr, false), EClassNotSupported);
  EXPECT_FALSE(handler_->dialogShown);

  auto form = MakeCom<TScriptedHandbookForm>();
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form));
  form->current = "0102";
  // Runs the refresh while the dialog is open. The equal record count shows that the copy is
  // emptied before it is filled; otherwise the offered records would be there twice.
  form->whileShown = [&](ILayer& copy) {
    const int before = copy.GetData()->RecordCount();
    form->Refresh();
    EXPECT_EQ(copy.GetData()->RecordCount(), before) << "emptied and filled again";
  };
  handler_->dialog.Show(nullptr, false);
  EXPECT_EQ(handler_->releases, 1) << "a refresh reads the handbook again";
  EXPECT_EQ(Text("КБК"), "0102");
}

TEST_F(HandbookEdit, TheDialogOffersOnlyTheMappedKindAndHidesItsColumn) {
  handler_->AddMapped("Вид", "Сумма", true);
  auto form = MakeCom<TScriptedHandbookForm>();
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form));
  // Both start as the opposite of what is expected, so the test fails if the hook does not run.
  bool kindHidden = false, codeHidden = true;
  form->whileShown = [&](ILayer& copy) {
    auto fields = copy.GetDescription()->Fields();
    kindHidden = fields->FindByName("Вид")->IsHidden();
    codeHidden = fields->FindByName("Код")->IsHidden();
    EXPECT_TRUE(fields->FindByName("$Selection")->IsHidden());
  };
  AppendLine(Variant());
  Lines().Edit();
  // Only 0102 has kind 1, so the mapping cuts the five records in force down to one.
  Lines().FieldByName("Сумма").SetAsInteger(1);
  Lines().Post();
  form->current = "0102";
  handler_->dialog.Show(nullptr, false);
  EXPECT_THAT(form->offered, ElementsAre("0102")) << "only the records of the line's kind";
  EXPECT_TRUE(kindHidden) << "the kind the line fixes is no choice";
  EXPECT_FALSE(codeHidden);
  EXPECT_EQ(Text("КБК"), "0102");
}

TEST_F(HandbookEdit, TheDialogMarksAClassifierWhosePartsShow) {
  // "Раздел" as a text classifier heading a group of positions whose part "Наименование" shows.
  auto handbookFields = manager_->GetPrototype(Variant(std::string(kHandbookAlias)))->GetDescription()->Fields();
  // FindByName moves the cursor of the field list, and the edit that follows applies to the field
  // it found, so the order of these calls matters. The changes go into the handbook's prototype
  // before Show, and the dialog's copy takes them from there.
  for (const auto& [field, position] : {std::pair{"Раздел", 10000000}, std::pair{"Наименование", 10000001}}) {
    handbookFields->FindByName(field);
    handbookFields->Edit();
    handbookFields->Set_FieldPosition(position);
    // Type 22 is also the type of the budget layer's masked column Цель.
    if (std::string(field) == "Раздел") handbookFields->Set_FieldType(22);
    handbookFields->Post();
  }
  auto form = MakeCom<TScriptedHandbookForm>();
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form));
  std::map<std::string, int64_t> hidden;
  form->whileShown = [&](ILayer& copy) {
    auto fields = copy.GetDescription()->Fields();
    for (const char* field : {"Раздел", "Наименование", "Код"})
      hidden[field] = fields->FindByName(field)->Data().FieldByName("Hidden").AsInteger();
  };
  form->current = "0102";
  AppendLine(Variant());
  handler_->dialog.Show(nullptr, false);
  EXPECT_EQ(hidden, (std::map<std::string, int64_t>{{"Код", 0}, {"Наименование", 0}, {"Раздел", 2}}));
  EXPECT_EQ(handbookFields->FindByName("Раздел")->Data().FieldByName("Hidden").AsInteger(), 0)
      << "the mark is the copy's alone";
}

TEST_F(HandbookEdit, AChoiceGoneFromTheHandbookIsAnInternalErrorAndTheDialogEnds) {
  auto form = MakeCom<TScriptedHandbookForm>();
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form));
  form->current = "0104";
  // Deletes from the handler's own handbook layer, not from the copy on the form. The copy was
  // filled earlier and still lists 0104, so the script can stand on it, and the search for the
  // choice fails only after the form has answered.
  form->whileShown = [this](ILayer&) {
    TStaticSet& handbook = *handler_->GetHandbookLayer()->GetData();
    ASSERT_TRUE(handbook.Locate("Код", Variant("0104")));
    handbook.Delete();  // as when another save drops it meanwhile
  };
  AppendLine(Variant());
  try {
    handler_->dialog.Show(nullptr, false);
    ADD_FAILURE() << "the choice cannot be found";
  } catch (const EBaseException& e) {
    // The ID in the message is that of the record 0104, which kCodes inserts with ID 2.
    EXPECT_EQ(e.Message(),
              "TLayerHandbookObject.ShowHandbookForMultiselect: внутренняя ошибка: не удалось найти в кэше запись с ID=2");
  }
  // The flag must come down on the way out of an exception too, and the line must not be half
  // filled.
  EXPECT_FALSE(handler_->dialogShown);
  EXPECT_TRUE(Lines().FieldByName("КБК").IsNull());
}

TEST_F(HandbookEdit, AFilledLayerHoldsTheOfferedRecordsPositionedOnTheLine) {
  // Shuts out section 10 and with it one of the two records 1001. The other lies in section 11,
  // which is why the code appears once below.
  handler_->rightsFilter = "Раздел <> '10'";
  AppendLine(Variant("0409"));
  ComPtr<ILayer> target = manager_->CreateLayer(Variant(std::string(kHandbookAlias)));
  // The target is opened without records, so whatever it holds afterwards came from the fill.
  target->OpenEmpty();
  FillLayerFromHandbook(*handler_, *target);
  TStaticSet& data = *target->GetData();
  // Checked before the loop below moves the cursor: the fill leaves it on the record that matches
  // the line's code.
  EXPECT_EQ(data.FieldByName("Код").AsString(), "0409");
  std::vector<std::string> codes;
  for (data.First(); !data.Eof(); data.Next()) codes.push_back(data.FieldByName("Код").AsString());
  EXPECT_THAT(codes, ElementsAre("0102", "0104", "0409", "1001"));
  EXPECT_FALSE(data.UpdatesPending()) << "rows come in unchanged";
}

TEST_F(HandbookEdit, TheHintShowsTheNaturalKeyOfTheRecordWhateverItsState) {
  // Typing 0801 would be refused because the record is rejected, yet the hint has to describe a
  // code that already stands on a line.
  AppendLine(Variant("0801"));
  THandbookRecordText hint = HandbookRecordText(*handler_);
  // The parts follow their NaturalKey numbers, Раздел 1 and Код 2, although Код is the earlier
  // field. The text uses the display labels, hence "Раздел раздела", and puts one part on each
  // row.
  EXPECT_THAT(hint.names, ElementsAre("Раздел", "Код"));
  EXPECT_THAT(hint.values, ElementsAre("08", "0801"));
  EXPECT_EQ(hint.text, "Раздел раздела: 08\r\nКод: 0801");

  handler_->dialogShown = true;
  hint = HandbookRecordText(*handler_);
  // Put down before the expectation so that the check of the unknown code below does not get its
  // empty text from the flag.
  handler_->dialogShown = false;
  EXPECT_TRUE(hint.names.empty() && hint.values.empty() && hint.text.empty()) << "nothing while the dialog is open";
  Lines().Edit();
  Lines().FieldByName("КБК").SetAsString("9999");
  EXPECT_TRUE(HandbookRecordText(*handler_).text.empty());
}

// The same layers with the budget line's code a reference to the handbook ("Ссылка", its code and
// name linked to it), served by the layer handbook handler the layer makes itself.
constexpr const char* kReference = R"(
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DisplayLabel, DBName, FieldType, FieldRole, FieldSize, ClsName, AggregationType, LinkedName)
  VALUES (29, 2, 'Ссылка', 'Ссылка', 'CODE_REF', 13, 1, 0, 'Классификаторы.КБК', 1, 'Ссылка=ID');
UPDATE LayerFields SET LinkedField = 29, LinkedName = 'Код' WHERE ID = 22;
UPDATE LayerFields SET LinkedField = 29, LinkedName = 'Наименование', FieldRole = 4 WHERE ID = 23;
INSERT INTO RIGHTS_USERS VALUES (5, 'Тестер', 'tester');
)";

// Works with the handler that the layer builds from its own field descriptions, where the other
// fixture wires up a double by hand. Checks and fills therefore start from assigning a field, and
// no helper has to call them.
class HandbookHandlerEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    // The user number must match the row that kReference adds to RIGHTS_USERS.
    mv::testing::RegisterTestUser(db_, "tester", 5);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // This option makes the layer bring its customizer, and Handler() finds the handbook handler
    // in that customizer's list.
    lines_ = manager_->CreateLayerEx(Variant(std::string(kBudgetAlias)), LayerOptions::CustomizeAsComponent);
    lines_->Open(nullptr, false);
  }
  void TearDown() override {
    lines_.Reset();
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }
  TStaticSet& Lines() { return *lines_->GetData(); }
  std::string Text(const char* field) { return Lines().FieldByName(field).AsString(); }
  // The list is keyed by the reference field, Ссылка, and not by the code column the user types
  // into. A missing or different handler throws, so a test stops with a clear message instead of
  // using a null pointer. The reference is good only as long as the layer keeps its handler.
  TLayerHandbookObject& Handler() {
    auto* handler =
        dynamic_cast<TLayerHandbookObject*>(lines_->GetCustomizer()->LinkedFieldsList()->Get("Ссылка").Get());
    if (!handler) throw std::runtime_error("no handbook handler on Ссылка");
    return *handler;
  }

  // kReference must come after kSchema, because it updates the field rows 22 and 23 that kSchema
  // inserts.
  mv::TestDatabase db_{std::string(kSchema) + kCodes + ReadFixture("rights_fixture.sql") +
                       mv::testing::HandbookRightsLayersScript() + kReference};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> lines_;
};

TEST_F(HandbookHandlerEdit, TypingACodeFillsTheLineAndAWrongOneIsRefused) {
  Lines().Append();
  // The assignment alone runs the check and the fill. The reference then holds 2, the ID of the
  // record 0104.
  Lines().FieldByName("КБК").SetAsString("0104");
  EXPECT_EQ(Text("НаименованиеКБК"), "Функционирование правительства");
  EXPECT_EQ(Text("Ссылка"), "2") << "the reference takes the record's ID through the auto-fill list";
  try {
    // A refused code surfaces as an exception from the assignment itself, with the same text that
    // the check gives as a message in the other fixture.
    Lines().FieldByName("КБК").SetAsString("9999");
    ADD_FAILURE() << "a code the handbook does not have is refused";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "В справочнике \"Коды бюджетной классификации\" отсутствует указанное значение: Код = 9999");
  }
}

TEST_F(HandbookHandlerEdit, TheEditButtonsDialogFillsTheLine) {
  auto form = MakeCom<TScriptedHandbookForm>();
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form));
  form->current = "0102";
  // Handler() is looked up when the form asks, so the flag is read from the live handler while the
  // dialog is open.
  form->dialogShown = [this] { return Handler().IsDialogShown(); };
  Lines().Append();
  Handler().ShowHandbook(Lines(), "КБК", nullptr);
  EXPECT_TRUE(form->shownFlag);
  EXPECT_FALSE(Handler().IsDialogShown());
  EXPECT_EQ(Text("КБК"), "0102");
  EXPECT_EQ(Text("НаименованиеКБК"), "Функционирование высшего должностного лица");

  // The script's current code is still 0102, but marked rows take precedence and the result holds
  // just these two.
  form->checked = {"0104", "0409"};
  form->switchToMulti = true;
  ComPtr<IList> chosen;
  Handler().ShowHandbookForMultiselect(Lines(), "КБК", chosen, nullptr, true);
  ASSERT_THAT(CodesOf(*chosen), ElementsAre("0104", "0409"));
  for (int32_t i = 0; i < chosen->Size(); ++i) {
    // The line with 0102 has not been posted by hand. The first Append here stores it, which is
    // why it heads the final list.
    Lines().Append();
    Handler().AutoFill(chosen->Get(i).Get());
    Lines().Post();
  }
  std::vector<std::string> lines;
  for (Lines().First(); !Lines().Eof(); Lines().Next()) lines.push_back(Text("КБК") + " " + Text("Ссылка"));
  // The second number is the reference filled from the chosen record's ID: 0102 is record 1, 0104
  // is record 2 and 0409 is record 3.
  EXPECT_THAT(lines, ElementsAre("0102 1", "0104 2", "0409 3"));
}

}  // namespace
