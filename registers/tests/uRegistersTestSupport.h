#pragma once
// The throw-away database of the register tests (tests/registers_fixture.sql): the expense
// register over its storage layer, request documents posted into it, the layers manager the
// product start-up makes, and helpers that read the stored movements.

#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/manager/tests/uHostedLayersDatabase.h"
#include "registers/uLayerRegister.h"

namespace mv::testing {

class RegistersDatabase : public HostedLayersDatabase {
 protected:
  RegistersDatabase() : HostedLayersDatabase(MV_REGISTERS_FIXTURE) {}

  // Every row of the statement as its column texts joined by " ", sorted.
  std::vector<std::string> Rows(const std::string& sql) {
    TStaticSet rows;
    MakeCom<TQueryManager>(db_.Settings())->FetchInto(sql, {}, rows);
    std::vector<std::string> out;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      std::string line;
      for (int i = 0; i < rows.FieldCount(); ++i) line += (i ? " " : "") + rows.Fields(i).AsString();
      out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  // The stored movements: code, year, register state and amount.
  std::vector<std::string> Movements() {
    return Rows("select CODE, YEAR_NO, DocStateRef, round(AMOUNT, 2) from REG_MOVES");
  }

  // A stored movement; its ID is kept clear of the ones the database generates for new rows.
  void AddMovement(int id, const char* code, int year, int state, double amount, int date = 20240115, int index = 1) {
    Execute("insert into REG_MOVES (ID, LayerRef, REG_DATE, DocStateRef, CODE, YEAR_NO, CODE_IDX, AMOUNT) values (" +
            std::to_string(1'000'000 + id) + ", 3001, " + std::to_string(date) + ", " + std::to_string(state) + ", '" + code +
            "', " + std::to_string(year) + ", " + std::to_string(index) + ", " + std::to_string(amount) + ")");
  }
  void AddDocument(int id, int state, const char* code, int year, double amount) {
    Execute("insert into DOC_REQUESTS (ID, LayerRef, DocStateRef, CODE, YEAR_NO, AMOUNT) values (" +
            std::to_string(id) + ", 3002, " + std::to_string(state) + ", '" + code + "', " + std::to_string(year) +
            ", " + std::to_string(amount) + ")");
  }

  ComPtr<ILayer> Register(const char* alias = "Рег.Расходы") { return manager_->CreateLayer(Variant(alias)); }
  static ComPtr<ILayerRegister> AsRegister(ILayer* layer) { return QueryAs<ILayerRegister>(layer); }
  ComPtr<ILayer> Documents() {
    ComPtr<ILayer> documents = manager_->CreateLayer(Variant("Док.Заявки"));
    documents->Open(nullptr, false);
    return documents;
  }
  // Puts the document layer on the row with the ID and changes its fields.
  static void EditDocument(ILayer& documents, int id, const std::vector<std::pair<const char*, Variant>>& values) {
    TStaticSet& data = *documents.GetData();
    ASSERT_TRUE(data.Locate("ID", Variant(id)));
    data.Edit();
    for (const auto& [field, value] : values) data.FieldByName(field).SetValue(value);
    data.Post();
  }
};

}  // namespace mv::testing
