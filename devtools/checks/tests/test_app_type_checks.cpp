// The applied-type check as the product registers it, on a throw-away database: what it writes
// into the host's output window, corrections by SQL that touch exactly the bad rows, a correction
// run that fails half-way leaving nothing, and names the catalogue does not know refused.

#include <gmock/gmock.h>

#include "devtools/checks/tests/uAppTypeFixture.h"
#include "devtools/checks/uAppTypeChecks.h"
#include "devtools/designer/tests/uBlockDescriptorsFixture.h"
#include "devtools/designer/uTableCatalogue.h"
#include "engine/fields/tests/uHandbookRightsLayers.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uGridSelectionItf.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// The check's metadata and the block descriptors', and rows of another layer (521) that share the
// column and must never change.
const std::string kFixture = std::string(mv::testing::kAppTypeMetadata) + mv::testing::kBlockDescriptorsMetadata + R"(
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (521, 'Другие', 'LayerData', 'Тест.Другие');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (5211, 521, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (5212, 521, 'Код', 'STRFIELD11', 3, 1, 1, 100);
INSERT INTO LayerData (ID, LayerRef, LayerVersion, STRFIELD11) VALUES (1, 520, 1, '12');
INSERT INTO LayerData (ID, LayerRef, LayerVersion, STRFIELD11) VALUES (2, 520, 1, '12345');
INSERT INTO LayerData (ID, LayerRef, LayerVersion, STRFIELD11) VALUES (3, 520, 1, '12345678');
INSERT INTO LayerData (ID, LayerRef, LayerVersion, STRFIELD11) VALUES (4, 520, 2, '12');
INSERT INTO LayerData (ID, LayerRef, LayerVersion, STRFIELD11) VALUES (5, 521, 1, '12');
)";

// An output window that keeps the text of one Write call as one element, so the tests can compare
// the report call by call, line breaks included.
class TLinesWindow : public ComImplements<ComObjectRoot, IABLOutPut> {
 public:
  void Write(const std::string& text) override { lines.push_back(text); }
  void Clear() override { lines.clear(); }
  std::vector<std::string> lines;
};

// The grid of applied types as a screen hands it over: its rows' "АлиасТипа", the marked rows
// and the current one.
class TTypesGrid : public ComImplements<ComObjectRoot, IGridSelection> {
 public:
  // `marked` and `current` are zero-based positions in `aliases`; the dataset gets its rows in the
  // same order, so a position finds its alias again.
  TTypesGrid(const std::vector<std::string>& aliases, std::vector<int> marked, int current)
      : marked_(std::move(marked)), current_(current) {
    rows_.AddField("АлиасТипа", FieldType::String, 255);
    rows_.Open();
    for (const std::string& alias : aliases) {
      rows_.Append();
      rows_.FieldByName("АлиасТипа").SetAsString(alias);
      rows_.Post();
    }
  }
  int32_t SelectionCount() override { return static_cast<int32_t>(marked_.size()); }
  void ForSelection(const std::function<void(TStaticSet&)>& visit) override {
    // With nothing marked the current row is visited, although SelectionCount still answers 0. The
    // conditional yields a vector of its own, which lives until the loop ends.
    for (int row : marked_.empty() ? std::vector<int>{current_} : marked_) {
      // Record numbers start at 1 and the stored positions at 0: position 1 is record 2.
      rows_.SetRecNo(row + 1);
      visit(rows_);
    }
  }

 private:
  TStaticSet rows_;
  std::vector<int> marked_;
  int current_;
};

// Runs the registered controllers against a database of its own for each test. The project carries
// the dialog answers and the output window, the manager comes from the project, and the tests read
// the outcome back from the tables and from the window's lines.
class AppTypeChecks : public ::testing::Test {
 protected:
  // The project needs the database and the dialog service, and the manager needs the project,
  // which fixes the order here. The members are all constructed before this body runs, so
  // `dialogs_` can be passed on although it is declared last.
  AppTypeChecks() {
    project_ = mv::testing::TestHostProject(db_, "tester", dialogs_);
    mv::testing::RegisterTestUser(db_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    project_->PublishInterface(IABLOutPut::IID, window_.Get());
  }
  // The installation's dialog script: it fills the answers the run reads.
  void StoreDialog(const std::string& body) {
    // The node's name and the macro's heading both come from kAppTypeDialogScript, so they cannot
    // drift apart. `body` lands between the opening and closing words and therefore has to consist
    // of whole statements.
    ComPtr<IRegistryNode> node = project_->Root()->CreateNode(
        "Бюджет\\Объекты\\Контроллеры\\Платформа\\Интерфейсы\\" + std::string(kAppTypeDialogScript));
    node->SetValueType(rvtMacro);
    node->SetValue(Variant(std::string(kAppTypeDialogScript) + "(П: IVariables);\nначало\n" + body + "конец."));
  }
  // Only the type is passed, without a correction flag or mask lengths: the choices of the run
  // come from the script StoreDialog has stored, so that has to be called first.
  void RunInteractively() {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("АлиасПриклТипа", "Тест.Код");
    CreateController("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных")->Execute(params.Get());
  }
  ~AppTypeChecks() override {
    // The window is withdrawn first, while the project still exists. The manager is released
    // before the project it was taken from, and the global variables are freed after both; `db_`,
    // the first of the members shown here, outlives them all.
    project_->PublishInterface(IABLOutPut::IID, nullptr);
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }

  // An unattended correcting run over "Тест.Коды" with the given mask lengths (type 1).
  void CorrectBySql(int minimum, int maximum) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("АлиасПриклТипа", "Тест.Код");
    params->Set_AsBoolean("ВнестиИсправления", true);
    // The runs that correct masks pass 1 here; the test that moves a field to another column
    // passes 2.
    params->Set_AsInteger("Проверять", 1);
    params->Set_AsInteger("ТипПреобразованияМаски", 1);
    params->Set_AsInteger("МинДлинаМаски", minimum);
    params->Set_AsInteger("МаксДлинаМаски", maximum);
    CreateController("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных")->Execute(params.Get());
  }
  // An unattended correcting run (type 1, lengths 5 to 6) over the types the grid gives.
  void CorrectFromGrid(ComPtr<IUnknown> grid) {
    auto params = MakeCom<TParamValues>();
    // "АлиасПриклТипа" is left out on purpose of this path: the types then come from the grid. The
    // parameter is a plain IUnknown, so a test can also hand over an object that is no grid.
    params->Set_AsItf("Грид", grid);
    params->Set_AsBoolean("ВнестиИсправления", true);
    params->Set_AsInteger("Проверять", 1);
    params->Set_AsInteger("ТипПреобразованияМаски", 1);
    params->Set_AsInteger("МинДлинаМаски", 5);
    params->Set_AsInteger("МаксДлинаМаски", 6);
    CreateController("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных")->Execute(params.Get());
  }
  // "Тест.Числа" (522) keeps its text "Код" in an integer column (INTFIELD05, record 50 holds
  // 77); the type prefers STRFIELD12. Answers a query manager of its own.
  ComPtr<TQueryManager> AddNumbersLayer() {
    ComPtr<TQueryManager> admin = MakeCom<TQueryManager>(db_.Settings());
    // The order matters: RECOMMENDED has to exist before the update fills it, and the layer's row
    // precedes the fields that refer to it by 522.
    for (const char* sql : {
             "alter table LAYERFIELDTYPES add RECOMMENDED varchar(63)",
             "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) "
             "values (9923, 992, 'РекомендуемоеПоле', 'RECOMMENDED', 3, 2, 2, 63)",
             "update LAYERFIELDTYPES set RECOMMENDED = 'STRFIELD12' where ID = 30",
             "insert into Layers (ID, Name, TableName, Alias) values (522, 'Числа', 'LayerData', 'Тест.Числа')",
             "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) "
             "values (5221, 522, 'ID', 'ID', 1, 0, 0)",
             "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize, "
             "FieldTypeRef) values (5222, 522, 'Код', 'INTFIELD05', 3, 2, 1, 10, 30)",
             "insert into LayerData (ID, LayerRef, INTFIELD05) values (50, 522, 77)",
         })
      admin->Execute(sql, {});
    // The statements went through a separate query manager, so the layers manager has to be told
    // to reread its catalogue before a run can find the new layer and column.
    manager_->RefreshCache();
    return admin;
  }

  // The codes of both layers as one text, "1=12;2=12345;3=12345678;4=12;5=12" before any run. Row
  // 5 belongs to layer 521 and shows whether a correction strayed. A null code would make its
  // whole item null, and LIST leaves nulls out.
  std::string Codes() {
    return QueryValue(db_.Connection(), "select list(ID || '=' || STRFIELD11, ';') from "
                                        "(select * from LayerData where LayerRef in (520, 521) order by ID)")
        .AsString();
  }

  // Declared ahead of the other members because members are destroyed in reverse order: the
  // database has to outlast whatever still holds a connection to it.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<TLinesWindow> window_ = MakeCom<TLinesWindow>();
  // Starts with no expected questions; a test whose run asks one announces it with Expect
  // beforehand, together with the answer.
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>(std::vector<TExpectedQuestion>{});
};

TEST_F(AppTypeChecks, ACorrectingRunFixesTheBadRowsOfTheLayerOnlyAndReports) {
  // With lengths 5 to 6, "12" is filled with zeros on the right to "12000", "12345" already fits,
  // and "12345678" loses its first two characters and becomes "345678". Rows 1, 3 and 4 are the
  // three records of the report; row 4 has version 2, so an unattended run without a version
  // choice covers it too.
  CorrectBySql(5, 6);
  EXPECT_EQ(Codes(), "1=12000;2=12345;3=345678;4=12000;5=12") << "the other layer's row is left";
  EXPECT_THAT(window_->lines, ElementsAre("Начало проверки прикладного типа Тест.Код\r\n\r\n\r\n",
                                          "\r\nПроверка слоя Тест.Коды\r\n",
                                          "Значения не соответствуют маске в 3 записях слоя (поля Код)\r\n",
                                          "\r\n\r\nПроверка прикладных типов завершена.\r\n"));
}

TEST_F(AppTypeChecks, TheDialogScriptSetsTheRunAndCorrectionsWaitForTheWarningsAnswer) {
  // "Исправить" is what makes this a correcting run, and the maximum of -3 with type 3 keeps the
  // beginning of a text, unlike the cut of type 1, which keeps its end.
  StoreDialog(
      "  П.Значение(\"ПровМаска\") := 1;\n  П.Значение(\"ВсеВерсии\") := 1;\n  П.Значение(\"ОтклКонтр\") := 1;\n"
      "  П.Значение(\"Исправить\") := 1;\n  П.Значение(\"МаскаТип\") := 3;\n  П.Значение(\"МаскаМаксДлина\") := -3;\n");
  const std::string before = Codes();
  dialogs_->Expect(dbNo, "Предупреждение", "может привести к потере данных");
  RunInteractively();
  EXPECT_EQ(Codes(), before) << "\"No\" ends the run before anything is read";
  EXPECT_TRUE(window_->lines.empty());

  // The second run asks again, so it needs an expectation of its own; the first was used up by the
  // "No".
  dialogs_->Expect(dbYes, "Предупреждение", "может привести к потере данных");
  RunInteractively();
  // "12345" and "12345678" both become "123"; "12" is shorter than three characters and stays,
  // since no minimum is set.
  EXPECT_EQ(Codes(), "1=12;2=123;3=123;4=12;5=12") << "type 3 cuts to the first three characters only";
}

TEST_F(AppTypeChecks, ADialogThatLeavesTheMaskAnswerOutCancels) {
  // "ПровМаска" is not set at all, which counts as a cancelled dialog even though another check
  // was chosen. A script that wants no mask check has to answer 0, as the later tests do.
  StoreDialog("  П.Значение(\"ПровПоля\") := 1;\n");
  const std::string before = Codes();
  RunInteractively();
  EXPECT_EQ(Codes(), before);
  EXPECT_TRUE(window_->lines.empty());
}

TEST_F(AppTypeChecks, AFailureInTheSecondStatementLeavesTheTableAsBefore) {
  ComPtr<TQueryManager> admin = MakeCom<TQueryManager>(db_.Settings());
  admin->Execute("create exception E_REFUSED 'отказ'", {});
  // The trigger refuses only "345678", the value row 3 gets when it is cut to six characters.
  // Padding "12" to "12000" passes it, so the failure comes after rows have already been changed,
  // and the comparison below shows whether both statements share one transaction.
  admin->Execute("create trigger REFUSE_CUT for LayerData before update as begin "
                "if (new.STRFIELD11 = '345678') then exception E_REFUSED; end",
                {});
  const std::string before = Codes();
  EXPECT_THROW(CorrectBySql(5, 6), std::exception);
  EXPECT_EQ(Codes(), before) << "the padding done by the first statement is undone";
}

TEST_F(AppTypeChecks, SqlCorrectionOfOneVersionLeavesTheOthers) {
  ComPtr<IQueryManager> queries = manager_->GetQueryManager();
  TMaskRules rules;
  rules.conversionType = 1;
  rules.minimum = 5;
  // The target names layer 520 and version 1, so row 4, the same "12" in version 2, stays short.
  // No maximum is set in the rules, hence row 3 keeps its eight characters. The statements are run
  // here directly, without the controller.
  for (const std::string& statement :
       CheckedMaskCorrectionStatements(*queries, rules, {"LayerData", "STRFIELD11", 520, 1, "char_length"}))
    queries->ExecQuery(statement);
  EXPECT_EQ(Codes(), "1=12000;2=12345;3=12345678;4=12;5=12");
}

TEST_F(AppTypeChecks, NamesTheCatalogueDoesNotKnowAreRefusedBeforeAnyStatement) {
  ComPtr<IQueryManager> queries = manager_->GetQueryManager();
  TMaskRules rules;
  rules.maximum = 3;
  // Table and column names become part of the statement's text and cannot be bound as values, so
  // they have to match the catalogue. Two targets carry SQL inside a name, one in the column and
  // one in the table; the third is well formed but names a column the table lacks. All three raise
  // the same exception.
  for (const TMaskSqlTarget& target : {TMaskSqlTarget{"LayerData", "x); delete from LayerData; --", 520},
                                       TMaskSqlTarget{"LayerData; delete from LayerData", "STRFIELD11", 520},
                                       TMaskSqlTarget{"LayerData", "NO_SUCH_COLUMN", 520}})
    EXPECT_THROW(CheckedMaskCorrectionStatements(*queries, rules, target), EUnknownTableName) << target.column;
  EXPECT_EQ(QueryValue(db_.Connection(), "select count(*) from LayerData").AsInt64(), 8)
      << "the fixture's five rows and the descriptors' three";
}

TEST_F(AppTypeChecks, AllTypesMustBeFoundAndAMissingAliasNeedsTheGrid) {
  // The second alias is made to exist, so "Тест.Код,Тест.Код2" is refused for being read as one
  // name and not because one of its parts is missing.
  MakeCom<TQueryManager>(db_.Settings())->Execute("insert into LAYERFIELDTYPES (ID, Alias) values (31, 'Тест.Код2')", {});
  // The text of the aliases counts as one type, however many it names.
  for (const char* aliases : {"Тест.Нет", "Тест.Код,Тест.Код2"}) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsString("АлиасПриклТипа", aliases);
    params->Set_AsBoolean("ВнестиИсправления", true);
    // The exception is caught by hand because its text is checked as well: it has to repeat the
    // aliases as they were given. ADD_FAILURE marks the case in which nothing was thrown.
    try {
      CreateController("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных")->Execute(params.Get());
      ADD_FAILURE() << aliases;
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(std::string("Найдены не все прикладные типы из: ") + aliases));
    }
  }
  // Not even the starting line was written, so the types are looked up before the report begins.
  EXPECT_TRUE(window_->lines.empty());
  try {
    CreateController("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных")->Execute(MakeCom<TParamValues>().Get());
    ADD_FAILURE() << "without aliases the grid is required";
  } catch (const EIllegalArgumentException& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Грид"));
  }
}

TEST_F(AppTypeChecks, AGridWithoutMarksGivesItsCurrentRowsType) {
  // Position 1 is "Тест.Код". The row before it names a type that does not exist, so the run would
  // be refused if unmarked rows other than the current one were read.
  CorrectFromGrid(MakeCom<TTypesGrid>(std::vector<std::string>{"Тест.Нет", "Тест.Код"}, std::vector<int>{}, 1));
  EXPECT_EQ(Codes(), "1=12000;2=12345;3=345678;4=12000;5=12");
  // Stops the test here if nothing was written, since the next line reads the first element. A
  // single type from the grid appears in the report without quotation marks; several appear as a
  // quoted list.
  ASSERT_FALSE(window_->lines.empty());
  EXPECT_EQ(window_->lines[0], "Начало проверки прикладного типа Тест.Код\r\n\r\n\r\n");
}

TEST_F(AppTypeChecks, AGridsMarkedRowsGiveTheTypesAndEachMustExist) {
  MakeCom<TQueryManager>(db_.Settings())->Execute("insert into LAYERFIELDTYPES (ID, Alias) values (31, 'Тест.Код2')", {});
  // Gives the second type a detail row as well, because one run below goes through with it instead
  // of stopping at the lookup.
  MakeCom<TQueryManager>(db_.Settings())
      ->Execute("insert into LAYERFIELDTYPESDETAIL (ID, RecordIndex, MasterFieldType) values (311, 31, 3)", {});
  const std::vector<std::string> rows{"Тест.Код", "Тест.Нет", "Тест.Код2"};
  const std::string before = Codes();
  try {
    // Rows 0 and 1 are marked, and the second of them is unknown. The whole run is refused:
    // "Тест.Код" exists, but its values are not corrected either.
    CorrectFromGrid(MakeCom<TTypesGrid>(rows, std::vector<int>{0, 1}, 2));
    ADD_FAILURE() << "a marked type that does not exist";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Найдены не все прикладные типы из: \"Тест.Код\",\"Тест.Нет\""));
  }
  EXPECT_EQ(Codes(), before);

  // The current row is now the unknown "Тест.Нет" while the marks are on the two existing types.
  // The run succeeds, which shows that the current row does not count once there are marks.
  CorrectFromGrid(MakeCom<TTypesGrid>(rows, std::vector<int>{0, 2}, 1));
  EXPECT_EQ(Codes(), "1=12000;2=12345;3=345678;4=12000;5=12");
  ASSERT_FALSE(window_->lines.empty());
  EXPECT_EQ(window_->lines[0], "Начало проверки прикладного типа \"Тест.Код\",\"Тест.Код2\"\r\n\r\n\r\n");

  // Something that is no grid ends the run before anything is read.
  window_->lines.clear();
  // A parameter object does not offer IGridSelection. The run then ends quietly without an
  // exception, unlike a run with no "Грид" parameter at all, which is refused.
  CorrectFromGrid(MakeCom<TParamValues>());
  EXPECT_TRUE(window_->lines.empty());
}

TEST_F(AppTypeChecks, AFieldWhoseColumnCannotHoldTheTypeMovesToTheTypesPreferredColumn) {
  // "Код" is a text field of the type but sits in INTFIELD05. The run has to move both sides
  // together: the column named in the field's row, and the stored 77, which arrives in STRFIELD12
  // as the text "77".
  ComPtr<TQueryManager> admin = AddNumbersLayer();
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("АлиасПриклТипа", "Тест.Код");
  params->Set_AsString("АлиасСлоя", "Тест.Числа");
  params->Set_AsBoolean("ВнестиИсправления", true);
  params->Set_AsInteger("Проверять", 2);
  CreateController("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных")->Execute(params.Get());

  EXPECT_EQ(QueryValue(db_.Connection(), "select DBNAME from LayerFields where ID = 5222").AsString(), "STRFIELD12");
  EXPECT_EQ(QueryValue(db_.Connection(), "select STRFIELD12 from LayerData where ID = 50").AsString(), "77");
  EXPECT_THAT(window_->lines, ::testing::Contains("Поле INTFIELD05 не подходит для хранения значений прикладного типа "
                                                  "Тест.Код\r\n"));
  EXPECT_THAT(window_->lines, ::testing::Contains("Данные из поля слоя Код переносятся в поле БД STRFIELD12\r\n"));
  // The test does not refresh the cache between the run and this read, so the run itself has to
  // make the manager drop the old description.
  EXPECT_EQ(manager_->CreateLayer(Variant("Тест.Числа"))->GetDescription()->Fields()->FindByName("Код")->Get_DBName(),
            "STRFIELD12")
      << "descriptions read after the run see the new column";

  // Texts longer than any column holds find no column: the run fails and nothing of it stays.
  admin->Execute("update LayerFields set DBNAME = 'INTFIELD05', FieldSize = 5000 where ID = 5222", {});
  // Without a preferred column the run has to look for a free one, and the field's size of 5000
  // rules them out. The field was put back into INTFIELD05 just before, so the move is needed
  // again.
  admin->Execute("update LAYERFIELDTYPES set RECOMMENDED = null where ID = 30", {});
  manager_->RefreshCache();
  try {
    CreateController("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных")->Execute(params.Get());
    ADD_FAILURE() << "no free column";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Нет свободных полей для переноса поля Код в слое Тест.Числа"));
  }
  // The column is the one set before the failed run, so the field's row was not left half moved.
  EXPECT_EQ(QueryValue(db_.Connection(), "select DBNAME from LayerFields where ID = 5222").AsString(), "INTFIELD05");
}

TEST_F(AppTypeChecks, WithTheDescriptorAnswerAMovedFieldGetsAClientDescriptorsExtension) {
  AddNumbersLayer();
  // "ПровМаска" is answered with 0, which skips the mask check without cancelling. "ПровПоляДескр"
  // is what sends the new column into a block descriptor instead of the field's own row.
  StoreDialog("  П.Значение(\"ПровМаска\") := 0;\n  П.Значение(\"ПровПоля\") := 1;\n  П.Значение(\"Исправить\") := 1;\n"
              "  П.Значение(\"ПровПоляДескр\") := 1;\n");
  RunInteractively();

  EXPECT_EQ(QueryValue(db_.Connection(), "select DBNAME from LayerFields where ID = 5222").AsString(), "INTFIELD05")
      << "the field row keeps its column";
  // The join finds the extension's row in layer 700 only if its INTFIELD05 points to the
  // INTFIELD00 of the descriptor "Клиентский.Тест" in layer 610. One answer therefore checks the
  // new column, both rows and the link between them.
  EXPECT_EQ(QueryValue(db_.Connection(),
                       "select e.STRFIELD02 from LayerData e join LayerData d on d.LayerRef = 610 and d.INTFIELD00 = e.INTFIELD05 "
                       "where e.LayerRef = 700 and e.STRFIELD00 = 'Тест.Числа' and e.STRFIELD01 = 'Код' "
                       "and d.STRFIELD00 = 'Клиентский.Тест' and d.INTFIELD01 = 1")
                .AsString(),
            "STRFIELD12");
  // The stored value moves just as it does without the descriptor; only the place where the new
  // column is recorded differs.
  EXPECT_EQ(QueryValue(db_.Connection(), "select STRFIELD12 from LayerData where ID = 50").AsString(), "77");
  EXPECT_THAT(window_->lines, ::testing::Contains(" дескрипторы блоков Клиентский.Тест\r\n"));
  EXPECT_EQ(manager_->CreateLayer(Variant("Тест.Числа"))->GetDescription()->Fields()->FindByName("Код")->Get_DBName(),
            "STRFIELD12")
      << "the layer reads the extension's column";
}

TEST_F(AppTypeChecks, TheMaskControllerConvertsTheGivenDatasetInPlace) {
  TStaticSet data;
  data.AddField("Код", FieldType::String, 20);
  data.Open();
  for (const char* value : {"1234", "7"}) {
    data.Append();
    data.FieldByName("Код").SetAsString(value);
    data.Post();
  }
  auto params = MakeCom<TParamValues>();
  // The adapter is made over `data` itself, so what the controller changes can be read back from
  // the same dataset.
  params->Set_Value("Данные", Variant(GetDataSetAdapter(project_.Get(), data)));
  params->Set_AsString("Поле", "Код");
  // The numbers count characters from the right and the quoted dash is copied. "1234" gives its
  // third from the right, "2", then "-", "3" and "4", and the leading "1" is dropped. "7" lacks
  // the third and second characters, which become zeros: "0-07". The spaces around the format do
  // no harm.
  params->Set_AsString("ФорматПреобразованияМаски", " 3,'-',2,1 ");
  CreateController("Платформа.ПроверитьМаскуВДанных")->Execute(params.Get());
  std::vector<std::string> values;
  for (data.First(); !data.Eof(); data.Next()) values.push_back(data.FieldByName("Код").AsString());
  EXPECT_THAT(values, ElementsAre("2-34", "0-07"));
  EXPECT_TRUE(window_->lines.empty()) << "the mask controller writes no report";

  // The parameters are reused with only the field changed, so the exception is owed to the unknown
  // name and not to the dataset or the format.
  params->Set_AsString("Поле", "НетТакого");
  EXPECT_ANY_THROW(CreateController("Платформа.ПроверитьМаскуВДанных")->Execute(params.Get()));
}

}  // namespace

namespace {

// "Тест.Коды" keyed by its "Код": row 1 and 4 carry the right key, row 2 a stale one and row 3
// none.
class NaturalKeyChecks : public AppTypeChecks {
 protected:
  // The base class has set up the manager by now, which Execute needs for its refresh. The keys
  // start as "1=12;2=устарел;3=<null>;4=12", so rows 2 and 3 are the ones to be updated.
  NaturalKeyChecks() {
    Execute({"update LayerFields set NaturalKey = 1 where ID = 5202",
             "update LayerData set NaturalKey = STRFIELD11 where ID in (1, 4)",
             "update LayerData set NaturalKey = 'устарел' where ID = 2"});
  }
  void Execute(std::initializer_list<const char*> statements) {
    ComPtr<TQueryManager> admin = MakeCom<TQueryManager>(db_.Settings());
    for (const char* sql : statements) admin->Execute(sql, {});
    // Refreshed once after the whole list, because the statements may change field descriptions
    // and went past the manager.
    manager_->RefreshCache();
  }
  std::string Keys() {
    // Without coalesce the item of a record that has no key would be null and LIST would drop it,
    // so row 3 would vanish from the text instead of showing "<null>".
    return QueryValue(db_.Connection(), "select list(ID || '=' || coalesce(NaturalKey, '<null>'), ';') from "
                                        "(select * from LayerData where LayerRef = 520 order by ID)")
        .AsString();
  }
};

}  // namespace

TEST_F(NaturalKeyChecks, ACheckCountsTheRecordsWhoseKeyWouldChangeAndLeavesThemAsStored) {
  StoreDialog("  П.Значение(\"ПровМаска\") := 0;\n  П.Значение(\"ПроверитьНК\") := 1;\n");
  const std::string keys = Keys();
  RunInteractively();
  // The script leaves "ВсеВерсии" out, and the heading says that only the current version is
  // checked. The two records are row 2 with its stale key and row 3 with none.
  EXPECT_THAT(window_->lines, ElementsAre("Начало проверки прикладного типа Тест.Код\r\n\r\n\r\n",
                                          "\r\nПроверка слоя Тест.Коды\r\n(текущая версия)\r\n",
                                          "Натуральный ключ требуется обновить в 2 записях слоя\r\n",
                                          "\r\n\r\nПроверка прикладных типов завершена.\r\n"));
  EXPECT_EQ(Keys(), keys);
}

TEST_F(NaturalKeyChecks, ACorrectingRunRecalculatesTheKeysFromTheCorrectedValues) {
  auto params = MakeCom<TParamValues>();
  params->Set_AsString("АлиасПриклТипа", "Тест.Код");
  params->Set_AsBoolean("ВнестиИсправления", true);
  params->Set_AsInteger("Проверять", 1);
  params->Set_AsInteger("ТипПреобразованияМаски", 1);
  params->Set_AsInteger("МинДлинаМаски", 5);
  params->Set_AsBoolean("ПроверитьНК", true);
  CreateController("Платформа.ПрикладныеТипы.ПроверитьПоляВДанных")->Execute(params.Get());

  // Only a minimum is given, so rows 1 and 4 are padded and row 3 keeps its eight characters.
  EXPECT_EQ(Codes(), "1=12000;2=12345;3=12345678;4=12000;5=12");
  EXPECT_EQ(Keys(), "1=12000;2=12345;3=12345678;4=12000")
      << "the records whose key was right before the correction follow their corrected codes too";
  // Four keys differ from the start in the end, yet the report counts two, the same number the run
  // that only checks gives. The recalculation comes last and so reads the corrected codes.
  EXPECT_THAT(window_->lines, ElementsAre("Начало проверки прикладного типа Тест.Код\r\n\r\n\r\n",
                                          "\r\nПроверка слоя Тест.Коды\r\n",
                                          "Значения не соответствуют маске в 2 записях слоя (поля Код)\r\n",
                                          "Натуральный ключ требуется обновить в 2 записях слоя\r\n",
                                          "Запуск обновления натуральных ключей в слое Тест.Коды\r\n",
                                          "Обновление натуральных ключей завершено\r\n",
                                          "\r\n\r\nПроверка прикладных типов завершена.\r\n"));
}

TEST_F(NaturalKeyChecks, ARecordWhoseKeyCannotBeComputedIsReportedAndNotCounted) {
  // The key also takes "Другой", a reference to "Тест.Другие" by its "Код"; row 2 names a code
  // that layer does not have.
  Execute({"update LayerFields set NaturalKey = 1 where ID = 5202",
           "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, "
           "NaturalKey, ClsName) values (5203, 520, 'Другой', 'INTFIELD01', 13, 4, 2, 2, 'Тест.Другие')",
           "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, "
           "FieldSize, LinkedField, LinkedName) values (5204, 520, 'КодДругого', 'STRFIELD12', 3, 1, 3, 40, 5203, 'Код')",
           "update LayerData set NaturalKey = STRFIELD11 || ',' where ID in (1, 2, 4)",
           "update LayerData set STRFIELD12 = 'нет' where ID = 2"});
  // Execute takes a fixed list, so the array is passed on one statement at a time, with a refresh
  // after each.
  for (const char* sql : mv::testing::kHandbookRightsLayers) Execute({sql});
  StoreDialog("  П.Значение(\"ПровМаска\") := 0;\n  П.Значение(\"ПроверитьНК\") := 1;\n");
  RunInteractively();
  // Start, layer heading, error, count and end make five lines. The size is asserted first because
  // the checks below index into them, and it also shows that the run goes on to its end after the
  // failed record.
  ASSERT_EQ(window_->lines.size(), 5u);
  // Only the beginning and the reason are compared, which leaves the wording between them open.
  // The message names the layer together with the version of the record.
  EXPECT_THAT(window_->lines[2], ::testing::StartsWith("Ошибка при обновлении натурального ключа в слое Тест.Коды(вер.1):\r\n"));
  EXPECT_THAT(window_->lines[2], ::testing::HasSubstr("не найдена запись в слое [Тест.Другие]"));
  EXPECT_EQ(window_->lines[3], "Натуральный ключ требуется обновить в 1 записях слоя\r\n") << "row 3 only";
}
