/*
 * Gives typed access to the three metadata layers of amendment operations: types, their bindings
 * to data layers, and the parameters of those bindings. Each record class turns interface calls
 * into reads and writes of named columns on one row, and the list classes pair a record class with
 * the columns it needs. Navigation runs downwards: a type yields its bindings and a binding yields
 * its parameters, both found by matching column values. RegisterModificationEntityLists has to run
 * before the entity list factory can know these classes.
 */
#include "amendments/uModificationEntityAdapters.h"

#include "engine/components/uDefinitionList.h"
#include "engine/manager/uEntityListFactory.h"

namespace mv {

namespace {

// Shared base of the three record classes. It adds typed setters that wrap the value in a Variant
// before storing it under the column name; the matching reads, Integer and Text, are inherited.
class TOperationRow : public ComImplements<TMetadataRow> {
 public:
  using ComImplements::ComImplements;

 protected:
  void SetInteger(const char* column, int32_t value) { Set_AttributeValue(column, Variant(value)); }
  void SetText(const char* column, const std::string& value) { Set_AttributeValue(column, Variant(value)); }
};

// The two marks, "Инкрементность" and "ИнформационнаяОперация", pass through as stored integers;
// nothing here narrows them to 0 or 1.
class TOperationTypesMetaRec : public ComImplements<TOperationRow, IOperationTypeRecord> {
 public:
  TOperationTypesMetaRec(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  int32_t GetCode() override { return Integer("Код"); }
  std::string GetName() override { return Text("Name"); }
  std::string GetHandler() override { return Text("Обработчик"); }
  int32_t GetIncremental() override { return Integer("Инкрементность"); }
  int32_t GetInformational() override { return Integer("ИнформационнаяОперация"); }
  // The second argument is the column of the bindings layer and the third is this row's own
  // column. For a type with "Код" 7 the list holds the bindings whose "ТипОперации" is 7.
  ComPtr<IList> GetBindings() override { return Related(kOperationBindingsLayer, "ТипОперации", "Код"); }
  void SetCode(int32_t value) override { SetInteger("Код", value); }
  void SetName(const std::string& value) override { SetText("Name", value); }
  void SetHandler(const std::string& value) override { SetText("Обработчик", value); }
  void SetIncremental(int32_t value) override { SetInteger("Инкрементность", value); }
  void SetInformational(int32_t value) override { SetInteger("ИнформационнаяОперация", value); }
};

class TBindToLayerMetaRec : public ComImplements<TOperationRow, IOperationBindingRecord> {
 public:
  TBindToLayerMetaRec(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  int32_t GetRecordCode() override { return Integer("КодЗаписи"); }
  int32_t GetOperationType() override { return Integer("ТипОперации"); }
  std::string GetLayerAlias() override { return Text("АлиасСлоя"); }
  std::string GetDescriptionLayer() override { return Text("СлойОписания"); }
  // Parameters are linked by the record code alone. The operation type and layer alias that
  // parameter rows also carry play no part in the match, so "КодЗаписи" has to tell bindings apart
  // by itself.
  ComPtr<IList> GetParams() override { return Related(kOperationBindingParamsLayer, "Привязка_КодЗаписи", "КодЗаписи"); }
  void SetRecordCode(int32_t value) override { SetInteger("КодЗаписи", value); }
  void SetOperationType(int32_t value) override { SetInteger("ТипОперации", value); }
  void SetLayerAlias(const std::string& value) override { SetText("АлиасСлоя", value); }
  void SetDescriptionLayer(const std::string& value) override { SetText("СлойОписания", value); }
};

class TBindParamsMetaRec : public ComImplements<TOperationRow, IOperationBindingParamRecord> {
 public:
  TBindParamsMetaRec(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  int32_t GetBindingRecordCode() override { return Integer("Привязка_КодЗаписи"); }
  int32_t GetBindingOperationType() override { return Integer("Привязка_ТипОперации"); }
  std::string GetBindingLayerAlias() override { return Text("Привязка_АлиасСлоя"); }
  std::string GetParamName() override { return Text("ИмяПараметра"); }
  std::string GetParamValue() override { return Text("ЗначениеПараметра"); }
  void SetBindingRecordCode(int32_t value) override { SetInteger("Привязка_КодЗаписи", value); }
  void SetBindingOperationType(int32_t value) override { SetInteger("Привязка_ТипОперации", value); }
  void SetBindingLayerAlias(const std::string& value) override { SetText("Привязка_АлиасСлоя", value); }
  void SetParamName(const std::string& value) override { SetText("ИмяПараметра", value); }
  void SetParamValue(const std::string& value) override { SetText("ЗначениеПараметра", value); }
};

// The column list repeats the names used by the record's getters and setters. A column added to or
// renamed in the record must be changed here too, or the check made on construction no longer
// covers it.
struct TOperationTypesMetaRecList : ComImplements<TDefinitionList<TOperationTypesMetaRec, TLayerEntityList>> {
  explicit TOperationTypesMetaRecList(ILayer& layer)
      : ComImplements(layer, {"Код", "Name", "Обработчик", "Инкрементность", "ИнформационнаяОперация"}) {}
};

struct TBindToLayerMetaRecList : ComImplements<TDefinitionList<TBindToLayerMetaRec, TLayerEntityList>> {
  explicit TBindToLayerMetaRecList(ILayer& layer)
      : ComImplements(layer, {"КодЗаписи", "ТипОперации", "АлиасСлоя", "СлойОписания"}) {}
};

struct TBindParamsMetaRecList : ComImplements<TDefinitionList<TBindParamsMetaRec, TLayerEntityList>> {
  explicit TBindParamsMetaRecList(ILayer& layer)
      : ComImplements(layer, {"Привязка_КодЗаписи", "Привязка_ТипОперации", "Привязка_АлиасСлоя", "ИмяПараметра",
                              "ЗначениеПараметра"}) {}
};

}  // namespace

// The layer names are the same constants that GetBindings and GetParams pass to Related, which
// keeps registration and navigation on the same layers.
void RegisterModificationEntityLists() {
  RegisterEntityListClass<TOperationTypesMetaRecList>(kOperationTypesLayer);
  RegisterEntityListClass<TBindToLayerMetaRecList>(kOperationBindingsLayer);
  RegisterEntityListClass<TBindParamsMetaRecList>(kOperationBindingParamsLayer);
}

}  // namespace mv
