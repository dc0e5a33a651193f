/*
 * Computes the amounts an indexing operation brings to the lines of the amendments table, and
 * separately maps a column name back to its operation and request. The calculation goes through a
 * scratch set: it gets one row per description row, the table's lines are summed into it by key,
 * the sums are scaled by percentages, and the results are copied back to the lines with the same
 * keys. Each step needs the one before it. In the key and sum pairs passed between the helpers,
 * the name is the table's side.
 */
#include "amendments/uTruncTableIndexing.h"

#include <string>
#include <vector>

#include "amendments/uSetctorsQueryParam.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kCalcIndexing = "TCalcIndexingOperationInTruncTableController";
constexpr int32_t kIndexingSubType = 2;
// The change events of the table's data that summing its lines must not fire.
constexpr int kSuspendedEvents[] = {4, 5, 2};

// Switches the table's change events and controls off while it lives.
class TQuietTable {
 public:
  explicit TQuietTable(TStaticSet& data) : data_(data) {
    for (int kind : kSuspendedEvents) data_.DisableEvents(kind);
    data_.DisableControls();
  }
  // Runs during unwinding too, so a failed summing leaves nothing switched off. Controls come back
  // first, while the three events are still disabled.
  ~TQuietTable() {
    data_.EnableControls();
    for (int kind : kSuspendedEvents) data_.EnableEvents(kind);
  }
  TQuietTable(const TQuietTable&) = delete;
  TQuietTable& operator=(const TQuietTable&) = delete;

 private:
  TStaticSet& data_;
};

// The running-sum column each indexed field starts from: the plain field before the table's
// first operation, else the result column of the operation before this one; a field whose result
// column the table lacks has no base.
std::vector<std::pair<std::string, std::string>> BaseColumns(ComPtr<ILayer> table, ComPtr<ILayer> bindings,
                                                             ComPtr<ILayer> requests, int64_t operationID,
                                                             const std::vector<TNamePair>& sums) {
  // Zero means no operation stands before this one. With operations 11, 12 and 15 in the list, an
  // ID of 15 leaves 12 here, and 11 leaves 0 because the loop stops at once.
  int64_t previous = 0;
  for (const auto& operation : TableOperations(table, bindings, requests)) {
    if (operation->GetOperationID() == operationID) break;
    previous = operation->GetOperationID();
  }
  std::vector<std::pair<std::string, std::string>> bases;
  for (const TNamePair& sum : sums) {
    if (previous == 0) bases.emplace_back(sum.name, sum.name);
    else if (std::string column = OperationResultColumn(sum.name, previous); table->GetData()->FindField(column))
      bases.emplace_back(sum.name, column);
  }
  return bases;
}

// The lines the operation names: one row per description row, its keys under the table's names,
// with a float field per indexed sum.
void FillWorkSet(TStaticSet& work, TStaticSet& table, TStaticSet& rows, const std::vector<TNamePair>& keys,
                 const std::vector<TNamePair>& sums) {
  // Key fields copy the table's type and size, since their values are later used to locate the
  // table's lines.
  for (const TNamePair& key : keys) {
    const TField& field = table.FieldByName(key.name);
    work.AddField(key.name, field.DataType(), field.Size());
  }
  // The check keeps a sum that is listed twice, or that is also a key, from being added again.
  for (const TNamePair& sum : sums)
    if (!work.FindField(sum.name)) work.AddField(sum.name, FieldType::Float);
  work.Open();
  for (rows.First(); !rows.Eof(); rows.Next()) {
    work.Append();
    for (const TNamePair& key : keys) work.FieldByName(key.name).SetValue(rows.FieldByName(key.value).Value());
    work.Post();
  }
}

// For keys A and B and a base pair S, R the result is
// "default=false;insert=false;keys=A,B;S=Sum(R)": the sum is named S whatever column it is read
// from.
std::string GroupOptions(const std::vector<TNamePair>& keys, const std::vector<std::pair<std::string, std::string>>& bases) {
  std::string keyList;
  for (const TNamePair& key : keys) keyList += (keyList.empty() ? "" : ",") + key.name;
  std::string options = "default=false;insert=false;keys=" + keyList;
  for (const auto& [sum, column] : bases) options += ";" + sum + "=Sum(" + column + ")";
  return options;
}

}  // namespace

void TCalcIndexingOperationInTruncTableController::Execute(IParamValues* params) {
  CheckRequiredParams(kCalcIndexing, params,
                      {"МаппингКлючи", "СписокОпераций", "Поправки", "ПолеСуммы", "Таблица", "МаппингСуммы",
                       "ОписаниеОпераций", "ТекЗаявкаИД", "ОперИД", "Сохранять"});
  const int64_t operationID = params->Get_AsInteger("ОперИД");
  if (operationID == -1) return;
  ComPtr<ILayer> requests = RequiredLayerParam(kCalcIndexing, params, "Поправки");
  ComPtr<ILayer> table = RequiredLayerParam(kCalcIndexing, params, "Таблица");
  ComPtr<ILayer> bindings = RequiredLayerParam(kCalcIndexing, params, "ОписаниеОпераций");
  const int64_t requestID = params->Get_AsInteger("ТекЗаявкаИД");
  if (!requests->GetData()->Locate("ИД", Variant(requestID)))
    throw EBaseException(kCalcIndexing, "Не могу найти заявку с ИД:" + std::to_string(requestID));
  ComPtr<ILayer> operations = requests->GetDetail("Операции", false, false);
  TStaticSet& operation = *operations->GetData();
  if (!operation.Locate("ИД", Variant(operationID)))
    throw EBaseException(kCalcIndexing, "Не могу найти операцию с ИД:" + std::to_string(operationID));
  if (operation.FieldByName("ПодТипОперации").AsInteger() != kIndexingSubType) return;
  const std::vector<TNamePair> keys = ReadMappingPairs(kCalcIndexing, params->Get_AsString("МаппингКлючи"));
  // The size minus one used further down is unsigned and would wrap around for an empty list.
  if (keys.empty())
    throw EIllegalArgumentException(kCalcIndexing, std::string(kCalcIndexing) + ": в МаппингКлючи не указано ни одного ключа");
  const std::vector<TNamePair> sums = ReadMappingPairs(kCalcIndexing, params->Get_AsString("МаппингСуммы"));
  const std::vector<std::string> written = ReadSumFieldList(kCalcIndexing, params->Get_AsString("ПолеСуммы"));
  TStaticSet& lines = TableData(*table, "TCalcGeneralLimitsController.Perform", "Table.Data");
  TStaticSet& rows = *operations->GetDetail("ОписаниеОперации", false, false)->GetData();
  TStaticSet work;
  FillWorkSet(work, lines, rows, keys, sums);
  const auto bases = BaseColumns(table, bindings, requests, operationID, sums);
  {
    // The block ends the quiet state right after the summing, so the write-back below runs with
    // events and controls on again.
    TQuietTable quiet(lines);
    work.GroupData(&lines, GroupOptions(keys, bases));
  }
  TStaticSet& properties = *operations->GetDetail("Свойства", false, false)->GetData();
  for (work.First(); !work.Eof(); work.Next()) {
    work.Edit();
    for (properties.First(); !properties.Eof(); properties.Next()) {
      TField* indexed = work.FindField(properties.FieldByName("Имя").AsString());
      // A property may name a field the scratch set lacks, and a sum may have stayed null for want
      // of a base column; both are passed over.
      if (!indexed || indexed->IsNull()) continue;
      // A base of 2000 with a percentage of 5 becomes 2000 / 100 * 5 = 100, which is the change
      // and not the new total.
      indexed->SetAsFloat(indexed->AsFloat() / 100 * properties.FieldByName("Значение").AsFloat());
    }
    work.Post();
  }
  for (const std::string& sum : written) SetReverseLinkForField(*table, OperationDataColumn(sum, operationID));
  std::string keyNames;
  // Names and values are both built in the order of the keys, so the first name goes with the
  // first value. The separator here is a semicolon, while GroupOptions uses commas.
  for (const TNamePair& key : keys) keyNames += (keyNames.empty() ? "" : ";") + key.name;
  for (work.First(); !work.Eof(); work.Next()) {
    TSetctorsQueryParam located(keys.size() - 1);
    for (size_t i = 0; i < keys.size(); ++i) located.Set(i, work.FieldByName(keys[i].name).Value());
    // A description row whose keys match no line is dropped without an error.
    if (!lines.Locate(keyNames, located.LocateValues())) continue;
    lines.Edit();
    for (const std::string& sum : written) {
      TField* column = lines.FindField(OperationDataColumn(sum, operationID));
      TField* value = work.FindField(sum);
      // A field of "ПолеСуммы" that the scratch set lacks leaves the line's column as it was.
      if (column && value) column->SetValue(value->Value());
    }
    lines.Post();
  }
  if (params->Get_AsBoolean("Сохранять")) table->CommitUpdates(false);
}

// Reads the field descriptions rather than rows, so the table's current line does not matter, and
// both answers go back through the params it was called with.
void TGetModifIDOperIDByFieldName::Execute(IParamValues* params) {
  const std::string self = "TGetModifIDOperIDByFieldName";
  CheckRequiredParams(self, params, {"ИмяПоля", "Таблица"});
  ComPtr<ILayerFieldsDescription> fields = RequiredLayerParam(self, params, "Таблица")->GetDescription()->Fields();
  const std::string field = params->Get_AsString("ИмяПоля");
  params->Set_Value("ОперИД", Variant(OperIDOfColumn(*fields, field)));
  params->Set_Value("ЗаявкаИД", Variant(ModifIDOfColumn(*fields, field)));
}

// The classes declare no fields, so one registered instance carries nothing from one call to the
// next.
void RegisterTruncTableIndexing() {
  auto registrator = ControllersFactory()->Registrator();
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.ВычислитьСуммыОперацииИндексации",
                                MakeCom<TCalcIndexingOperationInTruncTableController>());
  registrator->RegisterInstance("РеестрПоправок.ТаблицаПоправок.ПолучитьИДЗаявкиИДОперацииПоИмениТекщегоПоля",
                                MakeCom<TGetModifIDOperIDByFieldName>());
}

}  // namespace mv
