#pragma once
// The amendments table over "Тест.Строки" (trunc_table_fixture.sql) as its tests open it: the
// amendment with its requests, the table and the operation bindings, and the steps metadata runs
// on them (preparing, applying, typing, saving).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "amendments/uTruncTable.h"
#include "amendments/uTruncTableModel.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/tests/uHostedLayersDatabase.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"

namespace mv::testing {

class TruncTable : public HostedLayersDatabase {
 protected:
  TruncTable() : HostedLayersDatabase(MV_TRUNC_TABLE_FIXTURE) {}

  void SetUp() override {
    HostedLayersDatabase::SetUp();
    amendment_ = Opened("Тест.Поправка");
    requests_ = amendment_->GetDetail("Заявки", false, false);
    AllowEditing();
    table_ = Opened("Тест.Строки");
    table_->GetData()->SetIndexFieldNames("КБК");
    bindings_ = Opened("Платформа.Поправки.Операции.ПривязкаКСлоям");
  }
  ComPtr<ILayer> Opened(const char* alias) {
    auto layer = manager_->CreateLayer(Variant(alias));
    layer->Open(nullptr, true);
    return layer;
  }
  ComPtr<TParamValues> Params(std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    return params;
  }
  static Variant Layer(const ComPtr<ILayer>& layer) { return Variant(ComPtr<IUnknown>(layer)); }
  void Prepare(const char* chosen = "Сумма,Сумма1") {
    CreateController("РеестрПоправок.ТаблицаПоправок.ПодготовитьСлой")
        ->Execute(Params({{"Поправки", Layer(requests_)},
                          {"Таблица", Layer(table_)},
                          {"ПолеСуммы", Variant(chosen)},
                          {"ПоляСумм", Variant("Сумма,Сумма1")}})
                      .Get());
  }
  void Apply() {
    CreateController("РеестрПоправок.ТаблицаПоправок.ПрименитьПоправки")
        ->Execute(Params({{"Поправки", Layer(requests_)},
                          {"Таблица", Layer(table_)},
                          {"ОписанияОпераций", Layer(bindings_)},
                          {"ПолеСуммы", Variant("Сумма,Сумма1")},
                          {"СкрытыеПоля", Variant("")}})
                      .Get());
  }
  // Every description as "name@position#id", in position order.
  std::string Description() {
    ComPtr<ILayerFieldsDescription> fields = table_->GetDescription()->Fields();
    std::string out;
    for (fields->First(); !fields->Eof(); fields->Next())
      out += fields->Get_FieldName() + "@" + std::to_string(fields->Get_FieldPosition()) + "#" +
             std::to_string(fields->Get_ID()) + " ";
    return out;
  }
  TStaticSet& Data() { return *table_->GetData(); }
  std::string Cell(const char* line, const std::string& field) {
    EXPECT_TRUE(Data().Locate("КБК", Variant(line))) << line;
    return Data().FieldByName(field).AsString();
  }
  void Type(const char* line, const std::string& field, const char* text) {
    ASSERT_TRUE(Data().Locate("КБК", Variant(line))) << line;
    Data().Edit();
    if (*text) Data().FieldByName(field).SetAsString(text);
    else Data().FieldByName(field).Clear();
    Data().Post();
  }
  // The table's own fields are locked once prepared; the unlocking controllers open them in the
  // product, the test writes past the lock.
  void TypeOwn(const char* line, const std::string& field, const char* text) {
    TField& own = Data().FieldByName(field);
    const bool locked = own.ReadOnly();
    own.SetReadOnly(false);
    Type(line, field, text);
    own.SetReadOnly(locked);
  }
  // The operations and their rows may be edited, as the amendment's window allows.
  void AllowEditing() {
    TStaticSet& listed = *requests_->GetData();
    for (listed.First(); !listed.Eof(); listed.Next()) {
      ComPtr<ILayer> operations = requests_->GetDetail("Операции", false, false);
      operations->GetCustomizer()->SetEditMode(1);
      TStaticSet& ops = *operations->GetData();
      for (ops.First(); !ops.Eof(); ops.Next())
        operations->GetDetail("ОписаниеОперации", false, false)->GetCustomizer()->SetEditMode(1);
    }
  }
  // The save road of the table runs the operation queries, as metadata connects them.
  void ConnectSaveQueries() {
    for (const char* event : {"ФормированиеЗапросовНаИзменение", "ФормированиеЗапросовНаВставку"})
      table_->ConnectController(event, MakeController([this](IParamValues* params) {
                                  params->Set_Value("Поправки", Layer(requests_));
                                  params->Set_Value("ОписанияОпераций", Layer(bindings_));
                                  params->Set_Value("ПолеСуммы", Variant("Сумма,Сумма1"));
                                  CreateController("РеестрПоправок.ТаблицаПоправок.СформироватьЗапросНаСохранениеОпераций")
                                      ->Execute(params);
                                }));
  }
  // The operations' rows are saved by their owner after the table.
  void CommitOperationRows() {
    for (const auto& operation : TableOperations(table_, bindings_, requests_))
      operation->GetOperation()->GetDetail("ОписаниеОперации", false, false)->CommitUpdates(false);
  }
  // The stored rows of the operations' data, read anew: "operation:code=amount" sorted.
  std::string StoredOperationRows() {
    auto fresh = manager_->CreateLayer(Variant("Тест.ДанныеОпераций"));
    fresh->Open(nullptr, false);
    TStaticSet& rows = *fresh->GetData();
    rows.SetIndexFieldNames("Операция_ИД;Код");
    std::string out;
    for (rows.First(); !rows.Eof(); rows.Next())
      out += rows.FieldByName("Операция_ИД").AsString() + ":" + rows.FieldByName("Код").AsString() + "=" +
             rows.FieldByName("Объём").AsString() + " ";
    return out;
  }

  ComPtr<ILayer> amendment_, requests_, table_, bindings_;
};

}  // namespace mv::testing
