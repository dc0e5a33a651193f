// The list of changed components as the product registers it, on a throw-away database: changed
// detail records and the deletions the audit kept are counted for their component heads.

#include <gmock/gmock.h>

#include <map>

#include "devtools/audit/uComponentsChanges.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/com/uDateTime.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uRegistryEntryInfoItf.h"

using namespace mv;

namespace {

// Components "Платформа.Тест.Компоненты" (710) with their details "Платформа.Тест.Строки" (711,
// "ЗаголовокИД" holds the head's ID), both in LayerData. Changed since 15.01.2020: detail 101 of
// head 100, head 200 itself, detail 301 of head 300; detail 102 of head 100 was deleted on
// 01.02.2020 and only the audit (701) remembers it. "Платформа.ОднаЗапись" (720) reads the change
// columns; the result layer (730) is never saved. Two layers keep their rows in tables of their
// own: OWN_ROWS (740, row 900 changed) and NO_DATES (741), which has no change columns at all.
constexpr const char* kFixture = R"(
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (991, 'Описания слоев', 'Layers', 'Платформа.Слои.ОписанияСлоев');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9911, 991, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9913, 991, 'АлиасСлоя', 'Alias', 3, 2, 1, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (9915, 991, 'ТаблицаБД', 'TableName', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (9916, 991, 'ТипСлояКод', 'LayerType', 1, 2, 3);

INSERT INTO Layers (ID, Name, TableName, Alias, LayerType) VALUES (710, 'Компоненты', 'LayerData', 'Платформа.Тест.Компоненты', 99000000);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7101, 710, 'Название', 'STRFIELD00', 3, 2, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, FieldType, FieldRole, ClsName, LinkedName, AggregationType, FieldPosition) VALUES (7102, 710, 'Строки', 14, 4, 'Платформа.Тест.Строки', 'ЗаголовокИД=ID', 2, 2);
INSERT INTO Layers (ID, Name, TableName, Alias, LayerType) VALUES (711, 'Строки', 'LayerData', 'Платформа.Тест.Строки', 99000000);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, AggregationType) VALUES (7111, 711, 'ЗаголовокИД', 'INTFIELD00', 1, 2, 1, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7112, 711, 'Текст', 'STRFIELD00', 3, 2, 2, 100);

INSERT INTO LayerData (ID, LayerRef, NaturalKey, STRFIELD00, UpdateDate, UpdaterUser) VALUES (100, 710, 'К1', 'Первый', '2020-01-01 10:00:00', 'u1');
INSERT INTO LayerData (ID, LayerRef, NaturalKey, INTFIELD00, STRFIELD00, UpdateDate, UpdaterUser) VALUES (101, 711, 'К1.1', 100, 'строка', '2020-02-03 11:00:00', 'u2');
INSERT INTO LayerData (ID, LayerRef, NaturalKey, STRFIELD00, UpdateDate, UpdaterUser) VALUES (200, 710, 'К2', 'Второй', '2020-01-20 09:00:00', 'u3');
INSERT INTO LayerData (ID, LayerRef, NaturalKey, STRFIELD00, UpdateDate, UpdaterUser) VALUES (300, 710, 'К3', 'Третий', '2019-12-01 09:00:00', 'u1');
INSERT INTO LayerData (ID, LayerRef, NaturalKey, INTFIELD00, STRFIELD00, UpdateDate, UpdaterUser) VALUES (301, 711, 'К3.1', 300, 'строка', '2020-01-25 08:00:00', 'u4');
INSERT INTO LayerData (ID, LayerRef, NaturalKey, INTFIELD00, STRFIELD00, UpdateDate, UpdaterUser) VALUES (302, 711, 'К3.2', 300, 'старая', '2019-12-01 09:00:00', 'u1');

INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (720, 'ОднаЗапись', 'LayerData', 'Платформа.ОднаЗапись');

CREATE TABLE AUDIT_ROWS (ID INTEGER NOT NULL PRIMARY KEY, ACTION_NO INTEGER, RECORDID INTEGER, CAPTIONID INTEGER,
  LAYERID INTEGER, NK VARCHAR(255), UpdateDate TIMESTAMP,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (701, 'Аудит', 'AUDIT_ROWS', 'Платформа.РезервноеКопирование.АудитИзменений');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7011, 701, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7012, 701, 'Действие', 'ACTION_NO', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7013, 701, 'ИДЗаписи', 'RECORDID', 1, 2, 2);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7014, 701, 'ИДЗаголовка', 'CAPTIONID', 1, 2, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7015, 701, 'ИДСлоя', 'LAYERID', 1, 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7016, 701, 'НК', 'NK', 3, 2, 5, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7017, 701, 'UpdateDate', 'UpdateDate', 11, 2, 6);
INSERT INTO AUDIT_ROWS (ID, ACTION_NO, RECORDID, CAPTIONID, LAYERID, NK, UpdateDate) VALUES (1, 3, 102, 100, 711, 'К1.2', '2020-02-01 12:00:00');
INSERT INTO AUDIT_ROWS (ID, ACTION_NO, RECORDID, CAPTIONID, LAYERID, NK, UpdateDate) VALUES (2, 1, 101, 100, 711, 'К1.1', '2020-02-03 11:00:00');
INSERT INTO AUDIT_ROWS (ID, ACTION_NO, RECORDID, CAPTIONID, LAYERID, NK, UpdateDate) VALUES (3, 3, 103, 100, 711, 'К1.3', '2019-11-01 12:00:00');

CREATE TABLE OWN_ROWS (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(100), UpdateDate TIMESTAMP, UpdaterUser VARCHAR(31),
  CreateDate TIMESTAMP, CreaterUser VARCHAR(31), ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias, LayerType) VALUES (740, 'Своя таблица', 'OWN_ROWS', 'Платформа.Тест.СвояТаблица', 99000000);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7401, 740, 'Название', 'TITLE', 3, 2, 1, 100);
INSERT INTO OWN_ROWS (ID, TITLE, UpdateDate) VALUES (900, 'своя', '2020-02-10 10:00:00');
INSERT INTO OWN_ROWS (ID, TITLE, UpdateDate) VALUES (901, 'старая', '2019-02-10 10:00:00');
CREATE TABLE NO_DATES (ID INTEGER NOT NULL PRIMARY KEY, ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias, LayerType) VALUES (741, 'Без дат', 'NO_DATES', 'Платформа.Тест.БезДат', 99000000);

CREATE TABLE COMP_CHANGES (ID INTEGER NOT NULL PRIMARY KEY, LAYER_ALIAS VARCHAR(255), NK VARCHAR(255), DAY_NO INTEGER,
  DAY_TIME TIMESTAMP, UPD_DATE TIMESTAMP, UPD_USER VARCHAR(31), CRE_DATE TIMESTAMP, CRE_USER VARCHAR(31), DELETED INTEGER,
  KIND VARCHAR(20), OWN_CHANGES INTEGER, DETAIL_CHANGES INTEGER,
  ControlResult INTEGER, ControlMessage VARCHAR(255), LayerRef INTEGER, NaturalKey VARCHAR(255));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (730, 'Изменения', 'COMP_CHANGES', 'Платформа.Тест.ИзмененныеКомпоненты');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7301, 730, 'ID', 'ID', 1, 0, 0);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7302, 730, 'СлойКомпонента', 'LAYER_ALIAS', 3, 2, 1, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7303, 730, 'НК', 'NK', 3, 2, 2, 255);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7304, 730, 'Дата', 'DAY_NO', 1, 2, 3);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7305, 730, 'ДатаВремя', 'DAY_TIME', 11, 2, 4);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7306, 730, 'UpdateDate', 'UPD_DATE', 11, 2, 5);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7307, 730, 'UpdaterUser', 'UPD_USER', 3, 2, 6, 31);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7308, 730, 'CreateDate', 'CRE_DATE', 11, 2, 7);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7309, 730, 'CreaterUser', 'CRE_USER', 3, 2, 8, 31);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7310, 730, 'Удалена', 'DELETED', 1, 2, 9);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize) VALUES (7311, 730, 'Тип', 'KIND', 3, 2, 10, 20);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7312, 730, 'СобственныеИзменения', 'OWN_CHANGES', 1, 2, 11);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition) VALUES (7313, 730, 'ИзмененияДеталей', 'DETAIL_CHANGES', 1, 2, 12);
)";

// Runs the controller that lists changed components against a small set of heads, details and
// audit rows, and compares what it leaves in the result layer. Run puts the restrictions into the
// layer's context parameters and hands the layer over as a parameter; Components then reads the
// listed heads from its data, and ChangedRecords the record set published in its context. Both the
// context and the data stay on the layer between runs, so a test that runs twice must clear what
// the second run should not see. Warnings are collected in warnings_.
class ComponentsChanges : public ::testing::Test {
 protected:
  ComponentsChanges() {
    project_ = mv::testing::TestHostProject(db_, "auditor");
    mv::testing::RegisterTestUser(db_, "auditor");
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    result_ = manager_->CreateLayer(Variant("Платформа.Тест.ИзмененныеКомпоненты"));
    // The result layer is opened without rows before the controller gets it: the run adds its rows
    // to this open dataset.
    result_->OpenEmpty();
    // Warnings go to the vector instead of a user, so a test can check that a table was reported,
    // or that nothing was. The lambda keeps the fixture's address and must not be called after the
    // fixture is gone.
    ControllersFactory()->Registrator()->RegisterInstance(
        kShowWarningController,
        mv::testing::MakeController([this](IParamValues* p) { warnings_.push_back(p->Get_AsString("Текст")); }));
  }
  // The layer, the manager and the project are released before the global variables, and db_, as
  // the first member declared, is destroyed last.
  ~ComponentsChanges() override {
    result_.Reset();
    manager_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }

  void Run(std::initializer_list<std::pair<const char*, Variant>> context,
           std::initializer_list<std::pair<const char*, Variant>> params = {}) {
    // These values are added to those already in the context. A later Run with an empty list
    // therefore still works with the date range of the run before it, which several tests rely on.
    for (const auto& [name, value] : context) result_->GetContextParams()->Set(name, value);
    // Unlike the context, the parameter set is made anew for each run, so a table name or a list
    // of left-out layers does not reach the next one.
    auto values = MakeCom<TParamValues>();
    values->Set_AsItf("Слой", ComPtr<IUnknown>(result_));
    for (const auto& [name, value] : params) values->Set_Value(name, value);
    CreateController(kComponentsChangesControllerName)->Execute(values.Get());
  }

  // "ID:НК:own changes:detail changes:Дата:deleted" per result row, by ID.
  std::vector<std::string> Components() {
    std::vector<std::string> rows;
    TStaticSet& data = *result_->GetData();
    for (data.First(); !data.Eof(); data.Next()) {
      // EXPECT and not ASSERT here: a fatal assertion returns without a value, which does not
      // compile in a function that returns one.
      EXPECT_EQ(data.FieldByName("Тип").AsString(), "Компонент");
      // The rows must look as if they had been read from the database. Rows marked as inserted
      // would be written to COMP_CHANGES by a later save of the layer.
      EXPECT_EQ(data.GetUpdateStatus(), UpdateStatus::Unmodified) << "the result layer saves nothing";
      rows.push_back(data.FieldByName("ID").AsString() + ":" + data.FieldByName("НК").AsString() + ":" +
                     data.FieldByName("СобственныеИзменения").AsString() + ":" +
                     data.FieldByName("ИзмененияДеталей").AsString() + ":" + data.FieldByName("Дата").AsString() +
                     ":" + data.FieldByName("Удалена").AsString());
    }
    // The sort is by text. It gives the order of the IDs because the fixture's IDs all have three
    // digits; an ID of 1000 would come before 200.
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // The published changed-record set: "ID>ComponentID" per row, by ID.
  std::vector<std::string> ChangedRecords() {
    // The run publishes this layer in the result layer's context. It stays there until it is
    // removed or replaced, so a test with two runs has to remove it to be sure of reading the
    // second one's set.
    ComPtr<ILayer> all = result_->GetContextParams()->Get("$Changes_All").AsInterface<ILayer>();
    EXPECT_TRUE(all);
    std::vector<std::string> rows;
    // The expectation above records the failure but does not stop the function; this return keeps
    // a missing set from being dereferenced.
    if (!all) return rows;
    TStaticSet& data = *all->GetData();
    for (data.First(); !data.Eof(); data.Next())
      rows.push_back(data.FieldByName("ID").AsString() + ">" + data.FieldByName("ComponentID").AsString());
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // Turns the outcome of a run into text, so that a table of cases can compare it. A run that
  // succeeds gives "no error", which contains none of the expected messages and so fails the case.
  std::string RunError(std::initializer_list<std::pair<const char*, Variant>> context,
                       std::initializer_list<std::pair<const char*, Variant>> params = {}) {
    try {
      Run(context, params);
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no error";
  }

  // Declared first, so the fixture's tables are there before the constructor's body opens a
  // project on them.
  TestDatabase db_{kFixture};
  ComPtr<THostProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<ILayer> result_;
  std::vector<std::string> warnings_;
};

TEST_F(ComponentsChanges, DateModeClimbsChangedAndDeletedDetailsToTheirHeads) {
  // Of the others, head 200 changed itself on 20.01.2020 and counts 1 own change. Head 300 is from
  // 2019 and is listed for its detail 301 alone, as detail 302 is from 2019 too. Row 900 lies in a
  // layer without heads, so it is its own component, and its empty key leaves two colons together.
  Run({{"$Layer.Дата", Variant("15.01.2020")}, {"$Layer.Дата.Ограничение", Variant(">=")}});
  // Head 100 did not change itself: its changed detail 101 and its deleted detail 102 count for
  // it, and its date is the latest of theirs. The audit's deletion of 01.11.2019 is out of range.
  EXPECT_THAT(Components(), ::testing::ElementsAre("100:К1:0:2:20200203:", "200:К2:1:0:20200120:",
                                                   "300:К3:0:1:20200125:", "900::1:0:20200210:"));
  // Heads 100 and 300 are in the set although they did not change, since their details need them,
  // and 102 comes from the audit alone. Record 101 appears once, although both LayerData and an
  // audit row with action 1 tell of its change. Records 302 and 103 lie before the range.
  EXPECT_THAT(ChangedRecords(),
              ::testing::ElementsAre("100>100", "101>100", "102>100", "200>200", "300>300", "301>300", "900>900"));
}

TEST_F(ComponentsChanges, ATableThatCannotBeReadIsReportedAndTheOthersAreListed) {
  Run({{"$Layer.Дата", Variant("15.01.2020")}, {"$Layer.Дата.Ограничение", Variant(">=")}});
  // NO_DATES lacks the change columns the run reads, so opening it fails. That costs one warning
  // and not the run: the four components of the other tables are still listed.
  ASSERT_EQ(warnings_.size(), 1u);
  EXPECT_THAT(warnings_[0], ::testing::StartsWith("TOpenComponentsChanges: ошибка при открытии дополнительной таблицы NO_DATES\r\n"));
  EXPECT_EQ(Components().size(), 4u);

  // A named table is the only one read.
  result_->GetData()->Clear();
  // The first run's warning is dropped, or the check for an empty list at the end would find it
  // again.
  warnings_.clear();
  // The set published by the first run is taken away, so that the second run starts without it.
  result_->GetContextParams()->Remove("$Changes_All");
  // The empty context list leaves the first run's range from 15.01.2020 in force. Within it
  // OWN_ROWS has row 900, while row 901 is from 2019. NO_DATES is not opened this time, so there
  // is no warning.
  Run({}, {{"ИмяТаблицы", Variant("OWN_ROWS")}});
  EXPECT_THAT(Components(), ::testing::ElementsAre("900::1:0:20200210:"));
  EXPECT_THAT(warnings_, ::testing::IsEmpty());
}

TEST_F(ComponentsChanges, LeftOutLayersAndLayerTypesListNothing) {
  // The aliases come as one text, each in single quotes and separated by commas. The three named
  // layers hold all the fixture's records changed within the range, so nothing is left to list.
  Run({{"$Layer.Дата", Variant("15.01.2020")}, {"$Layer.Дата.Ограничение", Variant(">=")}},
      {{"НеПроверятьСлои", Variant("'Платформа.Тест.Строки','Платформа.Тест.Компоненты','Платформа.Тест.СвояТаблица'")}});
  EXPECT_THAT(Components(), ::testing::IsEmpty());
  // The component layers of the fixture have the type 99000000, so 12345 matches none of them. The
  // list of left-out layers belonged to the first run's parameters and no longer applies; the date
  // range does.
  Run({}, {{"ТипСлоев", Variant(12345)}});
  EXPECT_THAT(Components(), ::testing::IsEmpty());
  // The registry is asked for alone: the components are skipped.
  Run({{"$Layer.Тип", Variant("Реестр")}}, {});
  EXPECT_THAT(Components(), ::testing::IsEmpty());
}

TEST_F(ComponentsChanges, OneComponentListsItsHeadWithEveryDetailAndAuditedDeletion) {
  // An alias together with a natural key takes the place of a date range. Without a range no
  // change is counted, so both counts are 0, and the date shown is the head's own 01.12.2019, not
  // the later 25.01.2020 of its detail 301.
  Run({{"$Layer.СлойКомпонента", Variant("Платформа.Тест.Компоненты")}, {"$Layer.НК", Variant("К3")}});
  EXPECT_THAT(Components(), ::testing::ElementsAre("300:К3:0:0:20191201:"));
  // Detail 302 is listed here although it has not changed since 2019, as no range leaves it out.
  // The audit rows of the fixture belong to head 100, so they add nothing to head 300.
  EXPECT_THAT(ChangedRecords(), ::testing::ElementsAre("300>300", "301>300", "302>300"));
}

TEST_F(ComponentsChanges, RefusesRunsWithoutARangeOrWithUnknownNames) {
  // Vectors hold the context because an initializer list kept in a struct would not own its
  // values. The error is a part of the message to look for, and a case without a table name is run
  // without that parameter.
  const struct {
    std::vector<std::pair<const char*, Variant>> context;
    std::string table;
    std::string error;
  } cases[] = {
      {{}, "", ": не задано ограничение по дате"},
      {{{"$Layer.СлойКомпонента", Variant("Платформа.Тест.Компоненты")}}, "", ": не задано ограничение по дате"},
      {{{"$Layer.СлойКомпонента", Variant("Платформа.Тест.Нет")}, {"$Layer.НК", Variant("К1")}},
       "",
       "Не найден слой с алиасом Платформа.Тест.Нет Если вы хотите вывести историю изменений конкретного "
       "компонента, алиас должен быть задан точно. Если нет - задайте ограничение по дате"},
      {{{"$Layer.СлойКомпонента", Variant("Платформа.Тест.Компоненты")}, {"$Layer.НК", Variant("К9")}},
       "",
       "Не найден компонент с натуральным ключом К9"},
      {{{"$Layer.Дата", Variant("15.01.2020")}}, "x); delete from LayerData; --", "Таблица БД x); delete from LayerData; -- не найдена"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, or the component alias of one case would still be set in the next and
    // change which error is raised.
    result_->GetContextParams()->Clear();
    // Run takes an initializer list, which cannot be made from a vector, so the values are set
    // here and Run is given an empty list.
    for (const auto& [name, value] : c.context) result_->GetContextParams()->Set(name, value);
    const std::string error =
        c.table.empty() ? RunError({}) : RunError({}, {{"ИмяТаблицы", Variant(c.table)}});
    EXPECT_THAT(error, ::testing::HasSubstr(c.error)) << c.table;
  }
  // The last case's table name carries a DELETE statement. It must be refused as an unknown table
  // and not reach the database as SQL: the six rows the fixture put into LayerData are still
  // there.
  EXPECT_EQ(QueryValue(db_.Connection(), "select count(*) from LayerData").AsInt64(), 6);
}

// Entries of the settings registry, as a workplace wrote them, by their last change: the day's
// bounds of a range count, folders and entries of unknown time are never listed.
class RegistryChanges : public ComponentsChanges {
 protected:
  // The entries are made through the registry itself, so they get real IDs, and their change times
  // are then overwritten by SQL. The base constructor has run by now, so project_ is open.
  RegistryChanges() {
    ComPtr<IRegistryNode> settings = project_->Root()->CreateNode("Бюджет\\Объекты\\Настройки");
    // The times sit on the edges of 01.02.2020: one second before the day, its first moment, the
    // midnight that ends it, and one second after that. The null stands for an entry whose change
    // time is unknown.
    const std::pair<const char*, const char*> entries[] = {{"Граница\\Начало", "2020-02-01 00:00:00"},
                                                           {"Граница\\Конец", "2020-02-02 00:00:00"},
                                                           {"Граница\\После", "2020-02-02 00:00:01"},
                                                           {"Раньше", "2020-01-31 23:59:59"},
                                                           {"Неизвестно", nullptr}};
    for (const auto& [path, changed] : entries) {
      ComPtr<IRegistryNode> entry = settings->CreateNode(path);
      entry->SetValue(Variant("значение"));
      // The ID is kept under the entry's path, since the update below finds its rows by ID and a
      // test compares it with the listed one.
      ids_[path] = QueryAs<IRegistryEntryInfo>(entry)->Info().id;
    }
    // Only the server stamps change times: the fixture's times need its stamps off.
    Execute("alter trigger HostRegistry_BIU_Times inactive");
    // With the trigger off the given times are stored as they are, and the null pointer becomes a
    // database NULL. CreateDate is not touched and keeps the time of creation.
    for (const auto& [path, changed] : entries)
      ExecuteSql(db_.Connection(), "update HostRegistry set UpdateDate = ?, UpdaterUser = 'u5' where ID = ?",
                 {changed ? Variant(changed) : Variant::Null(), Variant(ids_[path])});
    // Switched on again because a later write must be stamped by the server: the test that writes
    // an entry and looks for it under today depends on it.
    Execute("alter trigger HostRegistry_BIU_Times active");
  }

  void Execute(const char* sql) { ExecuteSql(db_.Connection(), sql); }

  // The listed entries' "НК", sorted.
  std::vector<std::string> Listed(const char* date, const char* operation,
                                  std::initializer_list<std::pair<const char*, Variant>> context = {}) {
    // Rows and context are emptied first, so that calls of Listed within one test do not add up.
    // The extra context goes in through Run, after this clearing, and the table name "<реестр>"
    // limits the run to the registry.
    result_->GetData()->Clear();
    result_->GetContextParams()->Clear();
    result_->GetContextParams()->Set("$Layer.Дата", Variant(date));
    result_->GetContextParams()->Set("$Layer.Дата.Ограничение", Variant(operation));
    Run(context, {{"ИмяТаблицы", Variant("<реестр>")}});
    std::vector<std::string> keys;
    TStaticSet& data = *result_->GetData();
    for (data.First(); !data.Eof(); data.Next()) keys.push_back(data.FieldByName("НК").AsString());
    // Sorted by text, so the expected lists do not depend on the order in which the registry is
    // scanned.
    std::sort(keys.begin(), keys.end());
    return keys;
  }

  // The entry's path below the settings node, mapped to its ID in HostRegistry.
  std::map<std::string, int32_t> ids_;
};

TEST_F(RegistryChanges, ListsTheEntriesChangedWithinTheRangeOfDays) {
  // A day runs from its midnight to the next one, both included. The entry of 02.02.2020 00:00:00
  // is thus listed for "=" and "<=" 01.02.2020, and also for ">" 01.02.2020 and ">=" 02.02.2020.
  // The entry of 31.01.2020 23:59:59 is not before 31.01.2020, so "<" finds nothing. An operation
  // the registry scan does not know, such as "like", lists nothing and raises no error.
  const struct {
    const char* date;
    const char* operation;
    std::vector<std::string> listed;
  } cases[] = {
      {"01.02.2020", "=", {"Граница\\Конец", "Граница\\Начало"}},
      {"01.02.2020", ">", {"Граница\\Конец", "Граница\\После"}},
      {"01.02.2020", "<=", {"Граница\\Конец", "Граница\\Начало", "Раньше"}},
      {"31.01.2020", "<", {}},
      {"31.01.2020,01.02.2020", "BETWEEN", {"Граница\\Конец", "Граница\\Начало", "Раньше"}},
      {"02.02.2020", ">=", {"Граница\\Конец", "Граница\\После"}},
      {"01.02.2020", "like", {}},
  };
  for (const auto& c : cases)
    EXPECT_THAT(Listed(c.date, c.operation), ::testing::ElementsAreArray(c.listed)) << c.operation << " " << c.date;

  // Run again for its effect on the result layer, as the loop above left the rows of its last case
  // there; the returned keys are not needed.
  Listed("01.02.2020", "=");
  TStaticSet& row = *result_->GetData();
  ASSERT_TRUE(row.Locate("НК", Variant("Граница\\Начало")));
  EXPECT_EQ(row.FieldByName("ID").AsInteger(), ids_["Граница\\Начало"]);
  // For a registry entry this field holds the scanned branch instead of a layer's alias, with its
  // first level, Бюджет, written as %root%. The entry's path below that branch is in "НК".
  EXPECT_EQ(row.FieldByName("СлойКомпонента").AsString(), "%root%\\Объекты\\Настройки");
  EXPECT_EQ(row.FieldByName("Тип").AsString(), "Реестр");
  // The day as a number, year, month and day in turn: 2020 * 10000 + 2 * 100 + 1 = 20200201.
  EXPECT_EQ(row.FieldByName("Дата").AsInteger(), 20200201);
  EXPECT_EQ(row.FieldByName("ДатаВремя").AsDateTime(), EncodeDate(2020, 2, 1));
  EXPECT_EQ(row.FieldByName("UpdaterUser").AsString(), "u5");
  EXPECT_FALSE(row.FieldByName("CreateDate").IsNull()) << "stamped when the entry was created";
  EXPECT_EQ(row.GetUpdateStatus(), UpdateStatus::Unmodified) << "the result layer saves nothing";
}

TEST_F(RegistryChanges, AWriteListsTheEntryForTheDayItWasWritten) {
  // Taken once, so the listings below all compare with the same day even if midnight passes during
  // the test.
  const std::string today = DateToText(Today());
  // The constructor wrote these entries today as well, but their change times were set back to
  // 2020 or to NULL, so nothing is listed yet.
  EXPECT_THAT(Listed(today.c_str(), ">="), ::testing::IsEmpty());
  // The entry whose time was unknown is written through the registry, and the trigger stamps it
  // with the current time. This moves it into the range of today, while the four others stay in
  // 2020.
  project_->Root()->FindNode("Бюджет\\Объекты\\Настройки\\Неизвестно")->SetValue(Variant("снова"));
  EXPECT_THAT(Listed(today.c_str(), ">="), ::testing::ElementsAre("Неизвестно"));
  EXPECT_THAT(Listed(today.c_str(), "<"),
              ::testing::ElementsAre("Граница\\Конец", "Граница\\Начало", "Граница\\После", "Раньше"))
      << "written today, it is not listed before today";
}

TEST_F(RegistryChanges, BranchesAndTheKindOfListingChooseWhatIsScanned) {
  // Branches are given as one text, separated by commas, with a space allowed after the comma. The
  // first may begin with %root%; the second does not exist and is passed over without an error.
  const Variant branches("%root%\\Объекты\\Настройки\\Граница, Бюджет\\Нет");
  // Keys are relative to the branch scanned. With the branch ending in Граница, the same entries
  // are named Конец and Начало, without the folder's name before them.
  EXPECT_THAT(Listed("01.02.2020", "=", {{"$Layer.ВетвьРеестра", branches}}),
              ::testing::ElementsAre("Конец", "Начало"));
  // The kind of listing outweighs the table name: Listed asks for the registry, but with the
  // components chosen the registry is left out.
  EXPECT_THAT(Listed("01.02.2020", "=", {{"$Layer.Тип", Variant("Компоненты")}}), ::testing::IsEmpty());
  EXPECT_THAT(Listed("01.02.2020", "=", {{"$Layer.Тип", Variant("Реестр")}}), ::testing::SizeIs(2));
  // One component's history is no matter of the registry.
  result_->GetData()->Clear();
  // Removes the date range and the kind of listing that the last call of Listed left behind, so
  // the component's alias and key alone decide the run.
  result_->GetContextParams()->Clear();
  Run({{"$Layer.СлойКомпонента", Variant("Платформа.Тест.Компоненты")}, {"$Layer.НК", Variant("К3")}},
      {{"ИмяТаблицы", Variant("<Реестр>")}});
  // Component К3 exists, but the run was limited to the registry, so neither the component nor an
  // entry is listed.
  EXPECT_TRUE(result_->GetData()->IsEmpty());
}

}  // namespace
