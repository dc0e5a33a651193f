// The designer's controllers as the product registers them, over the metadata layers of layer
// and field descriptions on a throw-away database: a description changed and saved through the
// designer carries its stored rows along, the questions' answers are remembered, and the
// field-grid controllers tune and check the field rows.

#include <gmock/gmock.h>

#include "devtools/designer/tests/uDesignerMetadataFixture.h"
#include "devtools/designer/tests/uDesignerWorkplace.h"
#include "devtools/designer/uLayerDesignerControllers.h"
#include "devtools/designer/uLayersInterfaceRegistration.h"
#include "devtools/designer/uMigrationConfirmations.h"
#include "engine/fields/uGridColumns.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using ::testing::HasSubstr;

namespace {

// The designer's metadata; "Тест.Расходы" (500) keeps its rows in LayerData, and T_DST is a table
// to move them into.
const std::string kFixture = std::string(mv::testing::kDesignerMetadata) + R"(
CREATE TABLE T_DST (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(100), FULLNAME VARCHAR(200));
CREATE TABLE T_NEXT (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(100), NOTE VARCHAR(200));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (500, 'Расходы', 'LayerData', 'Тест.Расходы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (501, 500, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (502, 500, 'Имя', 'STRFIELD10', 3, 2, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (503, 500, 'Код', 'STRFIELD11', 3, 2, 2, 40);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) VALUES (1, 500, 'Альфа', 'К1');
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, STRFIELD11) VALUES (2, 500, 'Бета', 'К2');
)";

// Each test starts from kFixture through the base class, so row ids, column names and values can
// be written as literals. Start() can be called again within a test to imitate a restart: rows and
// remembered answers survive it, which the test of answers given "to all" relies on.
class DesignerControllers : public mv::testing::TDesignerWorkplace {
 protected:
  DesignerControllers() : TDesignerWorkplace(kFixture) {}
  // Reads by layer alias and field name, never by column. After a move the value is found only if
  // the saved DBName and the moved row agree, which a plain select on LayerData would not prove.
  std::string NameAsTheEngineReads(int id) { return AsTheEngineReads("Тест.Расходы", id, "Имя"); }
};

// Controllers are looked up by string, so a misspelt or dropped registration does not show at
// build time; this list catches it.
TEST_F(DesignerControllers, TheRegisteredNamesResolve) {
  Start();
  const char* names[] = {"НастроитьСписокИменПолейБД", "УстановитьТипПоляПоИмениПоляБД", "НастроитьПолеНатуральныйКлюч",
                         "НастроитьПолеИмениСубТипа", "УстановитьМаскуПоКлассификатору",
                         "НастроитьПолеОбработчикаРазыменовок", "НастроитьПолеТипРазыменовок", "НастроитьПолеТипВключения",
                         "ОчиститьНередактируемыеПоля", "ПроверитьУникатьностьНатуральныхКлючей",
                         "КонтроллерБлокировкиПоляРедактируемость", "КонтроллерБлокировкиПоляОбязательное",
                         "КонтроллерБлокировкиПоляРазмерПоля", "КонтроллерБлокировкиПоляМаска",
                         "КонтроллерБлокировкиПоляПеречисление", "КонтроллерБлокировкиПоляАгрегирующаяФункция",
                         "КонтроллерБлокировкиПоляИмяСубТипа", "КонтроллерБлокировкиПоляИмяХранимогоСубТипа",
                         "КонтроллерБлокировкиПоляТипВключения", "КонтроллерБлокировкиПоляНатуральныйКлюч",
                         "ПроверитьФормулу", "ПодключитьАспектКДетализации", "УстановитьЗначениеПользовательскогоТипа",
                         "ПроверитьИзменениеТаблицИПолей", "ПроверитьИзменениеТаблицИПолейБезЗапроса", "ПеренестиДанныеВСлое",
                         "ПроверитьГлавноеПоле"};
  // EXPECT rather than ASSERT lets the loop run to its end, so one run reports each missing name.
  for (const char* name : names) EXPECT_TRUE(FindController(std::string(kLayersInterfacePrefix) + name)) << name;
}

TEST_F(DesignerControllers, AFieldMovedInTheDesignerCarriesItsRowsAndTheEngineReadsThem) {
  Start();
  Header("Тест.Расходы");
  SetColumns("Имя", "STRFIELD12");
  // Questions are queued before Save() because the save itself raises them. The text here spells
  // out the whole question, including its "\n\r" breaks, while other tests give only a fragment of
  // it.
  dialogs_->Expect(dbYes, "Копирование данных", "Переместить данные в слое Тест.Расходы\n\rиз полей: \n\rИмя в STRFIELD12?");
  dialogs_->Expect(dbYes, "Копирование данных", "Очистить неиспользуемые поля?");
  // The two rows seeded for layer 500 are the ones carried from STRFIELD10 to STRFIELD12.
  EXPECT_EQ(Save(), 2);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(Text("select DBName from LayerFields where ID = 502"), "STRFIELD12");
  // Yes to the second question empties the old column. The coalesce turns NULL into a visible
  // word, so a cleared column can be told from one still holding "Альфа".
  EXPECT_EQ(Text("select coalesce(STRFIELD10, 'пусто') from LayerData where ID = 1"), "пусто");
  EXPECT_EQ(NameAsTheEngineReads(1), "Альфа");
}

TEST_F(DesignerControllers, AMoveAnsweredNoChangesNoRowsButTheDescriptionIsSaved) {
  Start();
  Header("Тест.Расходы");
  SetColumns("Имя", "STRFIELD12");
  // Only the move question is queued: once the move is declined, nothing has been vacated and no
  // question about clearing is expected.
  dialogs_->Expect(dbNo, "Копирование данных", "Переместить данные");
  // No is an ordinary outcome: Save() returns 0 moved rows and does not throw, unlike Cancel in
  // the next test.
  EXPECT_EQ(Save(), 0);
  EXPECT_EQ(Text("select coalesce(STRFIELD12, 'пусто') from LayerData where ID = 1"), "пусто");
  EXPECT_EQ(Text("select STRFIELD10 from LayerData where ID = 1"), "Альфа");
}

TEST_F(DesignerControllers, CancelStopsTheSaveAndLeavesEverythingAsItWas) {
  Start();
  Header("Тест.Расходы");
  SetColumns("Имя", "STRFIELD12");
  dialogs_->Expect(dbCancel, "Копирование данных", "Переместить данные");
  // Cancel leaves Save() by an exception, so neither the description nor the rows may have
  // changed. The selects below check both sides, since a description naming STRFIELD12 over
  // unmoved rows would lose sight of the data.
  EXPECT_THROW(Save(), std::exception);
  EXPECT_EQ(Text("select DBName from LayerFields where ID = 502"), "STRFIELD10");
  EXPECT_EQ(Text("select coalesce(STRFIELD12, 'пусто') from LayerData where ID = 1"), "пусто");
}

TEST_F(DesignerControllers, AnswersToAllAreRememberedAcrossRestartsAndTheDeletionOnlyForItsUser) {
  // A table change: move, fit the missing columns, delete the old rows, each answered "to all".
  Start("tester");
  Header("Тест.Расходы");
  SetTable("T_DST");
  dialogs_->Expect(dbYesToAll, "Копирование данных", "из таблицы LayerData в T_DST");
  // The layer's fields sit in STRFIELD10 and STRFIELD11, which T_DST lacks; its own columns are
  // NAME and FULLNAME. Accepting the fit maps the fields onto columns that exist, which is why
  // "Альфа" is later found in NAME.
  dialogs_->Expect(dbYesToAll, "Отсутствующие поля таблицы", "не найдены в таблице T_DST");
  dialogs_->Expect(dbYesToAll, "Копирование данных", "Удалить старые данные?");
  EXPECT_EQ(Save(), 2);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(Text("select TableName from Layers where ID = 500"), "T_DST");
  EXPECT_EQ(Text("select NAME from T_DST where ID = 1"), "Альфа");
  EXPECT_EQ(Text("select count(*) from LayerData where LayerRef = 500"), "0");
  // The shared property holds 5, that is 0x01 + 0x04, for the move and fit answers. The deletion's
  // answer is kept apart, for the user who gave it.
  EXPECT_EQ(Text("select PROP_VALUE from TEST_PROPERTIES where PROP_KEY = 'Платформа.Синхронизация.ПодтвержденияПриПереносе'"),
            "5")
      << "the deletion's answer is not shared";

  // The same user after a restart is asked nothing.
  Start("tester");
  // 0x15 is the shared 0x05 joined with 0x10, the deletion answer stored for "tester".
  EXPECT_EQ(LoadMigrationAnswers(), 0x15);
  Header("Тест.Расходы");
  SetTable("T_NEXT");
  // No question is queued, so the remembered answers alone must drive the move, the fit to TITLE
  // and NOTE, and the deletion.
  EXPECT_EQ(Save(), 2);
  EXPECT_EQ(Text("select TITLE from T_NEXT where ID = 2"), "Бета");
  // The emptied T_DST also prepares the next step: rows 1 and 2 move back there, and leftovers
  // would collide on its primary key.
  EXPECT_EQ(Text("select count(*) from T_DST"), "0");

  // Another user shares the move and fit answers, but is asked about deleting.
  Start("other");
  Header("Тест.Расходы");
  SetTable("T_DST");
  dialogs_->Expect(dbNo, "Копирование данных", "Удалить старые данные?");
  // The result counts moved rows, so it is 2 even though the deletion is declined.
  EXPECT_EQ(Save(), 2);
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  EXPECT_EQ(Text("select count(*) from T_NEXT"), "2") << "No keeps the old rows";
}

// The manual move takes its target from a "field=column" string, not from the designer's field
// rows, so the column name is free text and has to be rejected before it reaches a statement.
TEST_F(DesignerControllers, TheManualMoveRefusesAHostileColumnBeforeWritingAnything) {
  Start();
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("Алиас", "Тест.Расходы");
  params->Set_AsString("Поля", "Имя=x\"; drop table LayerData");
  // Both questions are answered Yes, so the exception cannot be put down to a declined dialog.
  dialogs_->Expect(dbYes, "Копирование данных", "Переместить данные");
  dialogs_->Expect(dbYes, "Копирование данных", "Очистить неиспользуемые поля?");
  EXPECT_THROW(CreateController("Платформа.Слои.Интерфейс.ПеренестиДанныеВСлое")->Execute(params.Get()), std::exception);
  EXPECT_EQ(Text("select DBName from LayerFields where ID = 502"), "STRFIELD10");
  EXPECT_EQ(Text("select STRFIELD10 from LayerData where ID = 1"), "Альфа");
  // The count also shows that the LayerData table still exists.
  EXPECT_EQ(Text("select count(*) from LayerData where LayerRef = 500"), "2");
}

TEST_F(DesignerControllers, FieldGridControllersTuneAndCheckTheRows) {
  Start();
  Header("Тест.Расходы");
  TStaticSet& fields = Fields();
  // Natural keys 1 and 3: ticking the third row stores 2.
  const std::pair<const char*, int> keys[] = {{"ID", 1}, {"Имя", 3}};
  for (const auto& [name, key] : keys) {
    // Locate moves the cursor that Edit() works on, so a miss has to end the test instead of
    // changing another row.
    ASSERT_TRUE(fields.Locate("ИмяПоля", Variant(name)));
    fields.Edit();
    fields.FieldByName("НатуральныйКлюч").SetAsInteger(key);
    fields.Post();
  }
  auto grid = MakeCom<TGridColumns>();
  grid->Add().fieldName = "НатуральныйКлюч";
  auto params = MakeCom<TParamValues>();
  // The grid travels as an integer handle, so the grid object must stay alive while the controller
  // uses it.
  params->Set_AsInteger("Грид", grid->ObjectHandle());
  // This has to run before the toggle is called below: the test itself gives the column nothing
  // but a field name.
  CreateController("Платформа.Слои.Интерфейс.НастроитьПолеНатуральныйКлюч")->Execute(params.Get());
  ASSERT_TRUE(fields.Locate("ИмяПоля", Variant("Код")));
  grid->Items(0).toggle(fields.FieldByName("НатуральныйКлюч"), -1, 1, false);
  // The lowest free number is taken, not the highest plus one: with 1 and 3 in use the result is
  // 2, not 4.
  EXPECT_EQ(fields.FieldByName("НатуральныйКлюч").AsInteger(), 2);

  // The uniqueness check passes 1, 3, 2 and refuses a second 3.
  auto check = MakeCom<TParamValues>();
  // The same parameters serve both checks. The detail gives access to the live rows, so the edit
  // made through fields between the two runs is seen without setting the value again.
  check->Set_Value("Слой", header_->GetDetail("Поля", false, false));
  CreateController("Платформа.Слои.Интерфейс.ПроверитьУникатьностьНатуральныхКлючей")->Execute(check.Get());
  // There is no new Locate, so this relies on the cursor still being on "Код", whose key goes from
  // 2 to 3 and meets the 3 of "Имя".
  fields.Edit();
  fields.FieldByName("НатуральныйКлюч").SetAsInteger(3);
  fields.Post();
  // A try block is used instead of EXPECT_THROW because the exact message shown to the user
  // matters too.
  try {
    CreateController("Платформа.Слои.Интерфейс.ПроверитьУникатьностьНатуральныхКлючей")->Execute(check.Get());
    ADD_FAILURE() << "two rows share the key 3";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Невозможно сохранить описание слоя, т.к. присутствуют одинаковые натуральные ключи!");
  }

  // A lock of a property that does not apply: a field of role 2, type 3 takes no enumeration.
  auto lock = MakeCom<TParamValues>();
  lock->Set_Value("Слой", header_->GetDetail("Поля", false, false));
  CreateController("Платформа.Слои.Интерфейс.КонтроллерБлокировкиПоляПеречисление")->Execute(lock.Get());
  EXPECT_TRUE(lock->Get_AsBoolean("Результат"));
  CreateController("Платформа.Слои.Интерфейс.КонтроллерБлокировкиПоляРазмерПоля")->Execute(lock.Get());
  // The current row "Код" is a string field of size 40, so its size may be edited. The parameters
  // still hold True from the previous call, so the controller has to write False explicitly.
  EXPECT_FALSE(lock->Get_AsBoolean("Результат"));
  // Passing the header in place of its field detail makes the same size property, unlocked a
  // moment ago, come out locked.
  lock->Set_Value("Слой", header_);
  CreateController("Платформа.Слои.Интерфейс.КонтроллерБлокировкиПоляРазмерПоля")->Execute(lock.Get());
  EXPECT_TRUE(lock->Get_AsBoolean("Результат")) << "another layer's fields stay locked";
}

TEST_F(DesignerControllers, PastedRowsAreRelinkedToTheirMainFieldsByName) {
  TStaticSet rows;
  rows.AddField("ID", FieldType::Integer);
  rows.AddField("ИмяПоля", FieldType::String, 100);
  rows.AddField("ГлавноеПолеИД", FieldType::Integer);
  rows.AddField("ГлавноеПолеИмя", FieldType::String, 100);
  rows.Open();
  // A zero id or an empty name leaves the field unset, so a row without a main field holds no
  // value instead of 0.
  const auto add = [&](int id, const char* name, int mainID, const char* mainName) {
    rows.Append();
    rows.FieldByName("ID").SetAsInteger(id);
    rows.FieldByName("ИмяПоля").SetAsString(name);
    if (mainID) rows.FieldByName("ГлавноеПолеИД").SetAsInteger(mainID);
    if (*mainName) rows.FieldByName("ГлавноеПолеИмя").SetAsString(mainName);
    rows.Post();
  };
  add(1, "Ссылка", 0, "");
  add(2, "Хранимое", 77, "Нет");
  // Rows added before this point count as stored, those after it as pasted. Row 2 keeps 77 and
  // "Нет" although no row has that name, because relinking leaves stored rows alone.
  rows.CommitUpdates();
  add(-1, "Копия", 999, "Ссылка");
  add(-2, "Сирота", 999, "Нет");
  // The pasted id 999 is ignored and the name decides: "Ссылка" is found as row 1, so "Копия" gets
  // 1. No row is called "Нет", so "Сирота" loses both its id and its name.
  RelinkPastedMainFields(rows);
  const struct {
    int id;
    const char* mainID;
    const char* mainName;
  } expected[] = {{2, "77", "Нет"}, {-1, "1", "Ссылка"}, {-2, "", ""}};
  for (const auto& e : expected) {
    ASSERT_TRUE(rows.Locate("ID", Variant(e.id)));
    // Comparing as text tells a cleared id, which reads as an empty string, from a stored 0.
    EXPECT_EQ(rows.FieldByName("ГлавноеПолеИД").AsString(), e.mainID) << e.id;
    EXPECT_EQ(rows.FieldByName("ГлавноеПолеИмя").AsString(), e.mainName) << e.id;
  }
  // The paste flag must not be left on once relinking is over.
  EXPECT_EQ(rows.GetParam("InPasteMode"), "0");
}

}  // namespace
