/*
 * Sets up a logged-in session over a small budget database and gives the derived tests shortcuts
 * for driving controllers against it. SetUp runs the SQL arrays in order, metadata and tables
 * first and then the line rows, and finally opens the lines layer into lines_. Tests move and edit
 * through Lines() and GoToLine(), call a controller by name with Run(), and compare the table
 * itself through SavedLines(). The manager and the database come from the base class, so a derived
 * SetUp calls this one first and a derived TearDown calls it last.
 */
#pragma once
// A handbook and a budget layer that refers to it, on a throw-away database with the users and
// rights metadata of rights_fixture.sql (ivanov, of the groups Экономисты and Плановики, is
// logged in), for the tests of the layer controllers.
//
// Handbook "Справочник.КБК" (LayerData, layer 700): Код, Наименование; records 0701 (NaturalKey
// NK0701, in force), 0702 (NK0702, closed in 2002), 0901 (NK0901, in force from 2999).
// Budget lines "Бюджет.Строки" (BUDGET_LINES, layer 710): КБК (a reference, type 13 role 5, to
// the handbook), КодКБК (its Код, the key), Сумма, Двойная, DocStateRef, ДатаСоздания. Rows by ID:
// 1 0701/10/state 5, 2 9999/20/5, 3 8888/30/6, 4 empty/40/5, 5 0701/10/5.
// The rights layers of layers ("Платформа.Права.ПраваПользователейНаСлои" and
// "Платформа.Права.ПраваГруппНаСлои") are there, empty.

#include <gmock/gmock.h>

#include <string>

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"

namespace mv::testing {

// The aliases are written out again in the SQL below, so the two places have to change together:
// the manager is asked for a layer by this text.
inline constexpr const char* kHandbookAlias = "Справочник.КБК";
inline constexpr const char* kLinesAlias = "Бюджет.Строки";

// Field 713 points to the reference field 712 through LinkedField and names the handbook's 'Код'
// in LinkedName, which is how a line's code and its reference belong together. The LayerData rows
// belong to the handbook through LayerRef 700. Their dates cover three cases: 0701 has no bounds,
// 0702 has both of them in the past, and 0901 starts far in the future, so the outcome doesn't
// depend on the day the tests run.
inline const char* const kBudgetLinesFixture[] = {
    "insert into Layers (ID, Name, TableName, Alias) values (700, 'Коды бюджетной классификации', 'LayerData',"
    " 'Справочник.КБК')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (701, 700, 'Код', 'STRFIELD10', 3, 1, 1, 20)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (702, 700, 'Наименование', 'STRFIELD11', 3, 2, 2, 100)",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey) values (7001, 700, '0701', 'Дошкольное', 'NK0701')",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey, DateOpen, DateClose)"
    " values (7002, 700, '0702', 'Общее', 'NK0702', '2001-01-01', '2002-01-01')",
    "insert into LayerData (ID, LayerRef, STRFIELD10, STRFIELD11, NaturalKey, DateOpen)"
    " values (7003, 700, '0901', 'Больницы', 'NK0901', '2999-01-01')",

    "create table BUDGET_LINES (ID integer not null primary key, KBK_REF integer, KBK_CODE varchar(20),"
    " AMOUNT integer, DOUBLED integer, DocStateRef integer, CREATED integer, ControlResult integer, ControlMessage varchar(255),"
    " LayerRef integer, NaturalKey varchar(255))",
    "insert into Layers (ID, Name, TableName, Alias) values (710, 'Строки бюджета', 'BUDGET_LINES', 'Бюджет.Строки')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (711, 710, 'ID', 'ID', 1, 0, 0, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " ClsName, AggregationType) values (712, 710, 'КБК', 'KBK_REF', 13, 5, 1, 0, 'Справочник.КБК', 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " LinkedField, LinkedName) values (713, 710, 'КодКБК', 'KBK_CODE', 3, 1, 2, 20, 712, 'Код')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (714, 710, 'Сумма', 'AMOUNT', 1, 2, 3, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (715, 710, 'DocStateRef', 'DocStateRef', 1, 0, 4, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (716, 710, 'ДатаСоздания', 'CREATED', 1, 2, 5, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (717, 710, 'Двойная', 'DOUBLED', 1, 2, 6, 0)",
};

// The two rights layers of layers, empty: one row per grant, a column per right (LR_USERS by
// login, LR_GROUPS by group name).
inline const char* const kRightsLayers[] = {
    "create table LR_USERS (ID integer not null primary key, ALIAS varchar(100), LOGIN varchar(100),"
    " FILTER_ varchar(200), VIEW_ integer, EDIT_ integer, USE_ integer, REJECT_ integer)",
    "insert into Layers (ID, Name, TableName, Alias) values (900, 'Права пользователей на слои', 'LR_USERS',"
    " 'Платформа.Права.ПраваПользователейНаСлои')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (901, 900, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (902, 900, 'ЛогинПользователя', 'LOGIN', 3, 2, 2, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (903, 900, 'Фильтр', 'FILTER_', 3, 2, 3, 200)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (904, 900, 'Просмотр', 'VIEW_', 1, 2, 4)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (905, 900, 'Изменение', 'EDIT_', 1, 2, 5)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (906, 900, 'Использование', 'USE_', 1, 2, 6)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (907, 900, 'Отклонение', 'REJECT_', 1, 2, 7)",
    "create table LR_GROUPS (ID integer not null primary key, ALIAS varchar(100), GROUP_NAME varchar(100),"
    " FILTER_ varchar(200), VIEW_ integer, EDIT_ integer, USE_ integer, REJECT_ integer)",
    "insert into Layers (ID, Name, TableName, Alias) values (910, 'Права групп на слои', 'LR_GROUPS',"
    " 'Платформа.Права.ПраваГруппНаСлои')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (911, 910, 'АлиасСлоя', 'ALIAS', 3, 2, 1, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (912, 910, 'ИмяГруппы', 'GROUP_NAME', 3, 2, 2, 100)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (913, 910, 'Фильтр', 'FILTER_', 3, 2, 3, 200)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (914, 910, 'Просмотр', 'VIEW_', 1, 2, 4)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (915, 910, 'Изменение', 'EDIT_', 1, 2, 5)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (916, 910, 'Использование', 'USE_', 1, 2, 6)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)"
    " values (917, 910, 'Отклонение', 'REJECT_', 1, 2, 7)",
};

// Only the code text is stored; KBK_REF, DOUBLED and CREATED stay null until something fills them.
// Rows 1 and 5 differ in nothing but the ID, which gives a duplicate. Codes 9999 and 8888 are
// absent from the handbook, and row 4 has no code at all. Row 3 alone is in state 6, so a
// selection by state 5 leaves four rows.
inline const char* const kBudgetLinesRows[] = {
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT, DocStateRef) values (1, '0701', 10, 5)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT, DocStateRef) values (2, '9999', 20, 5)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT, DocStateRef) values (3, '8888', 30, 6)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT, DocStateRef) values (4, null, 40, 5)",
    "insert into BUDGET_LINES (ID, KBK_CODE, AMOUNT, DocStateRef) values (5, '0701', 10, 5)",
};

// Base for tests that need budget lines beside their handbook. A derived class can add layers of
// its own after SetUp, but must then refresh the manager's cache, as the manager has been in use
// since OpenLines().
class BudgetLinesTest : public MetadataTest {
 protected:
  BudgetLinesTest() : MetadataTest("rights_fixture.sql") {}
  // The order matters: the first array creates BUDGET_LINES, which the second one fills, and the
  // layer is opened last so that it finds its metadata, its rows and the rights layers in place.
  void SetUp() override {
    StartAs("ivanov");
    Execute("insert into DBUsers (ID, UserName) values (1, 'ivanov')");
    for (const char* sql : kBudgetLinesFixture) Execute(sql);
    for (const char* sql : kBudgetLinesRows) Execute(sql);
    for (const char* sql : kRightsLayers) Execute(sql);
    OpenLines();
  }
  // The layer is released while the manager and the database of the base class still exist.
  void TearDown() override {
    lines_.Reset();
    MetadataTest::TearDown();
  }

  // The lines layer opened anew, with its handbook handlers.
  void OpenLines() {
    // Assigning drops the former layer, so a reference taken from Lines() earlier must not be used
    // after this call. The option sets this layer apart from those of OpenLayer(), which are
    // created without it.
    lines_ = manager_->CreateLayerEx(Variant(kLinesAlias), LayerOptions::CustomizeAsComponent);
    lines_->Open(nullptr, false);
  }
  // The caller owns the result. A test class that keeps it in a member has to reset it before the
  // base TearDown.
  ComPtr<ILayer> OpenLayer(const char* alias) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, false);
    return layer;
  }
  // Valid only while lines_ holds a layer, that is from OpenLines() to TearDown.
  TStaticSet& Lines() { return *lines_->GetData(); }
  // Moves the cursor that later edits work on. A failed ASSERT leaves only this helper, not the
  // test that called it, so the test goes on with the cursor wherever it was.
  void GoToLine(int id) { ASSERT_TRUE(Lines().Locate("ID", Variant(id))) << id; }
  // The saved lines as another workplace reads them: "ID:code;", "-" for an empty code.
  std::string SavedLines() {
    // Asks the database and not the layer, so edits that were never saved don't show. The inner
    // coalesce keeps row 4: joining a null code would make its whole text null, and list() skips
    // nulls. The outer one turns the null of an empty table into an empty string. The untouched
    // rows give "1:0701;2:9999;3:8888;4:-;5:0701", with no separator at the end.
    return QueryValue(db_.Connection(), "select coalesce(list(ID || ':' || coalesce(KBK_CODE, '-'), ';'), '') from "
                                        "(select * from BUDGET_LINES order by ID)")
        .AsString();
  }
  // Runs the registered controller `name` with `params`.
  static void Run(const char* name, IParamValues* params) { CreateController(name)->Execute(params); }
  // The message of what the call raises; "no error" when it raises nothing.
  template <class F>
  static std::string FailureOf(F call) {
    // Just what derives from std::exception is turned into text; anything else thrown goes on to
    // the test framework. The message is copied into the returned string before the exception
    // object is gone.
    try {
      call();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }

  ComPtr<ILayer> lines_;
};

}  // namespace mv::testing
