/*
 * Supplies documents with linked files, a host project whose connection settings a test can
 * choose, and the base class that joins them. SetUp builds the project over the scripted database
 * and takes the layers manager from it. A test fills the public strings of project_ before running
 * a controller, then checks the outcome through the opened layer, through Value() on the tables,
 * or through the number of settings asked for. Changes made with Execute() go straight to the
 * tables, past the layers.
 */
#pragma once
// Documents with attached files on a throw-away database (the user "tester", in no group, in the
// users layers of the rights service), with a layers manager over a host
// project that also answers the signature database's settings (settings 28 to 30 and the
// project connection's account), for the tests of the attached-file controllers.
//
// "Документы.Платежи" (LayerData, layer 800): Номер (STRFIELD10). Records 1 (FacialAccCls 11),
// 2 (12, accepted), 3 (13, rejected), 4 (14). "Документы.Копии" (LayerData, layer 810): Номер, no records.
// Link types: 1 from class 439900 to 490200 (attached files),
// 2 from 439900 to another class. Document 1 has the file packets 101 and 102 (links 201, 202 of
// type 1) and a link 203 of type 2 to packet 103; document 3 has link 204 of type 2 only.

#include <gtest/gtest.h>

#include <string>

#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uDialogService.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uAppServerItf.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv::testing {

// The sequence restarts at 1000, above every ID written by hand here, so a number drawn from it
// can't collide with these rows. DOC_GROUPS and DOC_MEMBERS stay empty, which is what leaves the
// user without a group. Packet 103 hangs on documents 1 and 3 by links of type 2 only, so a search
// that ignores the link type would return it as a file. Of the two real files of document 1, the
// link of 102 is marked as rejected; documents 2 and 4 have no links.
inline constexpr const char* kDocumentsFixture = R"(
ALTER SEQUENCE G_Shared RESTART WITH 1000;
CREATE TABLE DOC_USERS (ID INTEGER NOT NULL PRIMARY KEY, FULL_NAME VARCHAR(100), LOGIN VARCHAR(100));
INSERT INTO DOC_USERS VALUES (5, 'Тестов', 'tester');
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (820, 'Пользователи', 'DOC_USERS', 'Платформа.Права.Пользователи');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (821, 820, 'ИмяПользователя', 'FULL_NAME', 3, 2, 1, 100);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (822, 820, 'ЛогинПользователя', 'LOGIN', 3, 1, 2, 100);
CREATE TABLE DOC_GROUPS (ID INTEGER NOT NULL PRIMARY KEY, GROUP_NAME VARCHAR(100));
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (825, 'Группы', 'DOC_GROUPS', 'Платформа.Права.Группы');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (826, 825, 'ИмяГруппы', 'GROUP_NAME', 3, 1, 1, 100);
CREATE TABLE DOC_MEMBERS (ID INTEGER NOT NULL PRIMARY KEY, USER_REF INTEGER, GROUP_REF INTEGER);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (827, 'Группы пользователей', 'DOC_MEMBERS', 'Платформа.Права.ГруппыПользователей');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  VALUES (828, 827, 'СсылкаНаПользователя', 'USER_REF', 1, 2, 1);
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition)
  VALUES (829, 827, 'СсылкаНаГруппу', 'GROUP_REF', 1, 2, 2);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (800, 'Платежи', 'LayerData', 'Документы.Платежи');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (801, 800, 'Номер', 'STRFIELD10', 3, 1, 1, 20);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, FacialAccCls) VALUES (1, 800, 'П-1', 11);
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, FacialAccCls, AcceptDate) VALUES (2, 800, 'П-2', 12, '2025-01-10');
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, FacialAccCls, RejectDate) VALUES (3, 800, 'П-3', 13, '2025-01-11');
INSERT INTO LayerData (ID, LayerRef, STRFIELD10, FacialAccCls) VALUES (4, 800, 'П-4', 14);
INSERT INTO Layers (ID, Name, TableName, Alias) VALUES (810, 'Копии платежей', 'LayerData', 'Документы.Копии');
INSERT INTO LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)
  VALUES (811, 810, 'Номер', 'STRFIELD10', 3, 1, 1, 20);
INSERT INTO LinkType (ID, ParentDocCls, ChildDocCls) VALUES (1, 439900, 490200);
INSERT INTO LinkType (ID, ParentDocCls, ChildDocCls) VALUES (2, 439900, 111);
INSERT INTO DataPacket (ID, Name, Note, DocNumber) VALUES (101, 'акт.pdf', 'первый', 'A-1');
INSERT INTO DataPacket (ID, Name, Note, DocNumber) VALUES (102, 'счёт.pdf', 'второй', 'A-2');
INSERT INTO DataPacket (ID, Name, Note, DocNumber) VALUES (103, 'чужой.pdf', 'не файл', 'A-3');
INSERT INTO LinkRecords (ID, LinkTypeRef, ParentID, ChildID, SenderID, IsRejected) VALUES (201, 1, 1, 101, 7, 0);
INSERT INTO LinkRecords (ID, LinkTypeRef, ParentID, ChildID, SenderID, IsRejected) VALUES (202, 1, 1, 102, 8, 1);
INSERT INTO LinkRecords (ID, LinkTypeRef, ParentID, ChildID) VALUES (203, 2, 1, 103);
INSERT INTO LinkRecords (ID, LinkTypeRef, ParentID, ChildID) VALUES (204, 2, 3, 103);
)";

// The host project with the workplace's connection settings and its connection's account.
class TSignatureHostProject : public ComImplements<THostProject, IDBTools, IDBConnectInfo> {
 public:
  using ComImplements::ComImplements;
  // Present because the class must implement it to be created; a caller gets a plain failure code
  // and nothing is locked.
  HRESULT LockRecords(const std::string&, const std::string&, const std::string&, const std::string&) override {
    return E_NOTIMPL;
  }
  // Answers scope -1 alone; for another scope it fails and leaves value as it was. A number other
  // than 28, 29 or 30 succeeds with an empty string, so a caller can't tell an unknown setting
  // from an unset one by the result code.
  HRESULT GetConnectionSetting(int32_t scope, int32_t number, std::string& value) override {
    // Counted before the scope is checked, so refused requests are included.
    ++settingsAsked;
    if (scope != -1) return E_INVALIDARG;
    value = number == 28 ? alias : number == 29 ? userName : number == 30 ? password : std::string();
    return S_OK;
  }
  // The account of the project's own connection, kept apart from settings 29 and 30 so that a test
  // can give the two different values and see which one was taken.
  std::string GetUserName() override { return projectUser; }
  std::string GetPassword() override { return projectPassword; }

  // All empty until a test sets them. They are read at each request, so a change takes effect from
  // the next one.
  std::string alias, userName, password, projectUser, projectPassword;
  // Runs from the creation of the project and is never reset here; each test starts at 0 because
  // SetUp makes a new project.
  int settingsAsked = 0;
};

// Joins the script, the project and the manager for one test; every test gets its own copy of all
// three.
class DocumentsFixture : public ::testing::Test {
 protected:
  // The options are filled by hand because the project has to be a TSignatureHostProject. ID 5
  // given to the registered user is also the ID of the "tester" row in DOC_USERS, so both sources
  // name the same person.
  void SetUp() override {
    THostProjectOptions options;
    options.connection = db_.Settings();
    options.login = "tester";
    options.dialogs = dialogs_;
    project_ = MakeCom<TSignatureHostProject>(std::move(options));
    RegisterTestUser(db_, "tester", 5);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  }
  // The manager goes first, while the project and the database it was made from still exist.
  void TearDown() override {
    manager_.Reset();
    FreeGlobalVars();
  }
  // Each call makes a query manager of its own from the database settings.
  void Execute(const std::string& sql) { MakeCom<TQueryManager>(db_.Settings())->Execute(sql, {}); }
  Variant Value(const std::string& sql) { return QueryValue(db_.Connection(), sql); }
  // Opens layer 800 with its four documents; the caller owns it and should let it go before
  // TearDown.
  ComPtr<ILayer> OpenDocuments() {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Документы.Платежи"));
    layer->Open(nullptr, false);
    return layer;
  }
  // Returns the message of a std::exception, or the marker text when the action ends normally, so
  // one string comparison covers both outcomes.
  static std::string FailureOf(const std::function<void()>& action) {
    try {
      action();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "<нет ошибки>";
  }

  TestDatabase db_{kDocumentsFixture};
  ComPtr<THeadlessDialogService> dialogs_ = MakeCom<THeadlessDialogService>();
  // Kept by its own type and not as THostProject, since tests reach the settings strings and the
  // counter through it.
  ComPtr<TSignatureHostProject> project_;
  ComPtr<ILayersManager> manager_;
};

}  // namespace mv::testing
