/*
 * Keeps lines inserted into the amendments table in step with the operations' description rows,
 * checks natural keys for duplicates, and prepares the table's opening with the project's other
 * amendments. The first three jobs narrow the table with TLinesView and walk the records that
 * remain. Attaching and re-keying share the binding pairs, where the name is the table's field and
 * the value the description's. Attaching files a row under the line's current keys, so re-keying
 * has to find it by the earlier ones. The opening job works through other layers and hands its
 * result over in the opening parameters and an aspect.
 */
#include "amendments/uTruncTableInsertedLines.h"

#include <map>
#include <optional>
#include <vector>

#include "amendments/uTruncTableLineImages.h"
#include "amendments/uTruncTableModel.h"
#include "controllers/uControllerParams.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uSetScopes.h"

namespace mv {

namespace {

constexpr int32_t kAdditionType = 2;
constexpr int32_t kReferenceType = 13;

// Shows only the kinds of lines asked for, with the controls off; the kinds, the current line
// and the controls come back when it goes.
class TLinesView {
 public:
  // Kinds and bookmark are taken in the initialisers, before the body changes what is shown.
  TLinesView(TStaticSet& data, uint32_t kinds) : data_(data), kinds_(data.UpdateRecordTypes()), back_(data.GetBookmark()) {
    data_.DisableControls();
    data_.SetUpdateRecordTypes(kinds);
  }
  ~TLinesView() {
    // An exception can leave a line half edited, so the edit is cancelled before the cursor moves.
    // The kinds return before the bookmark, since the remembered line may be of a kind hidden
    // until then, and the controls come last, when the final position is set.
    if (data_.State() != DataSetState::Browse) data_.Cancel();
    data_.SetUpdateRecordTypes(kinds_);
    if (data_.BookmarkValid(back_)) data_.GotoBookmark(back_);
    data_.EnableControls();
  }
  TLinesView(const TLinesView&) = delete;
  TLinesView& operator=(const TLinesView&) = delete;

 private:
  TStaticSet& data_;
  uint32_t kinds_;
  TBookmark back_;
};

std::vector<TNamePair> BindingPairs(const std::string& alias, const char* parameter) {
  std::string mapping;
  GetBindingParameter(alias, kAdditionType, parameter, mapping);
  return ReadMappingPairs("TruncTable", mapping);
}

// An absent column, a null and a 0 do not count, while a negative amount does. The first amount
// found settles the answer.
bool CarriesAmount(TStaticSet& line, const std::vector<TNamePair>& amounts, int64_t operationID) {
  for (const TNamePair& amount : amounts) {
    TField* column = line.FindField(OperationDataColumn(amount.name, operationID));
    if (column && !column->IsNull() && column->AsFloat() != 0) return true;
  }
  return false;
}

// One key gives the bare value and several give an array, the form passed to Locate beside the
// joined names.
Variant KeyValues(TStaticSet& data, const std::vector<std::string>& fields) {
  std::vector<Variant> values;
  for (const std::string& field : fields) values.push_back(data.FieldByName(field).Value());
  return values.size() == 1 ? values.front() : Variant::MakeArray(values);
}

// Pairs A=X and B=Y give "A;B" with names set and "X;Y" without.
std::string JoinNames(const std::vector<TNamePair>& pairs, bool names) {
  std::string joined;
  for (const TNamePair& pair : pairs) joined += (joined.empty() ? "" : ";") + (names ? pair.name : pair.value);
  return joined;
}

// The line's row in the operation's description: found by its keys and brought up to date, or
// appended.
void AttachLine(TStaticSet& line, ILayer& rowsLayer, const std::vector<TNamePair>& keys,
                const std::vector<TNamePair>& amounts, int64_t operationID) {
  TStaticSet& rows = *rowsLayer.GetData();
  std::vector<std::string> lineKeys;
  for (const TNamePair& key : keys) lineKeys.push_back(key.name);
  // Without keys there is nothing to search by, so a row is appended each time. Otherwise names
  // and values come from the same list in the same order, so each value is compared with its own
  // field.
  if (!keys.empty() && rows.Locate(JoinNames(keys, false), KeyValues(line, lineKeys))) rows.Edit();
  else rows.Append();
  for (const TNamePair& key : keys) rows.FieldByName(key.value).SetValue(line.FieldByName(key.name).Value());
  // Amounts that are null or 0 are copied as well, so a value cleared in the line is cleared in
  // the row too. An amount without a column leaves its field alone.
  for (const TNamePair& amount : amounts)
    if (TField* column = line.FindField(OperationDataColumn(amount.name, operationID)))
      rows.FieldByName(amount.value).SetValue(column->Value());
  rows.Post();
}

std::string ValueText(const TField& field) { return field.IsNull() ? std::string() : field.AsString(); }

}  // namespace

// The layer's own keys come first, in their listed order, followed by the linked fields grouped by
// reference.
std::vector<std::string> NaturalKeyFieldsOf(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  std::vector<std::string> keys;
  for (const std::string& name : SplitText(description->GetNaturalKeyList(false), ','))
    if (!Trim(name).empty()) keys.push_back(Trim(name));
  ComPtr<ILayerFieldsDescription> fields = description->Fields();
  TStaticSet& described = fields->Data();
  struct Reference {
    int32_t id;
    std::string handbook;
  };
  std::vector<Reference> references;
  // The references are gathered in a pass of their own because the search below runs the same
  // cursor from the start again; nesting the two loops would lose the outer position.
  for (fields->First(); !fields->Eof(); fields->Next()) {
    const int32_t aggregation = fields->Get_AggregationType();
    if (fields->Get_FieldType() == kReferenceType && (aggregation == 3 || aggregation == 4))
      references.push_back({fields->Get_ID(), fields->Get_ClsName()});
  }
  for (const Reference& reference : references) {
    ComPtr<ILayer> handbook = RequiredLayersManager("TCheckUniqueNaturalKeyValues")->GetPrototype(Variant(reference.handbook));
    // A handbook without a prototype adds no key fields.
    if (!handbook) continue;
    // The commas at both ends make whole names match: ",CODE," is found in ",ID_DOC,CODE,", while
    // ",ID," is not.
    const std::string handbookKeys = "," + handbook->GetDescription()->GetNaturalKeyList(false) + ",";
    for (fields->First(); !fields->Eof(); fields->Next()) {
      const int32_t role = fields->Get_FieldRole();
      if (fields->Get_LinkedField() != reference.id || (role != 1 && role != 2)) continue;
      const std::string linked = described.FieldByName("LinkedName").AsString();
      if (!linked.empty() && handbookKeys.find("," + linked + ",") != std::string::npos) keys.push_back(fields->Get_FieldName());
    }
  }
  return keys;
}

void TInsertRecordsToOperations::Execute(IParamValues* params) {
  const std::string self = "TInsertRecordsToOperations";
  CheckRequiredParams(self, params, {"Слой", "Поправки", "ОписанияОпераций"});
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Слой");
  ComPtr<ILayer> requests = RequiredLayerParam(self, params, "Поправки");
  ComPtr<ILayer> bindings = RequiredLayerParam(self, params, "ОписанияОпераций");
  TStaticSet& data = TableData(*table, self + ".Perform", "Слой.Data");
  const std::string alias = table->GetDescription()->Get_Alias();
  const std::vector<TNamePair> keys = BindingPairs(alias, "Маппинг.Ключи");
  const std::vector<TNamePair> amounts = BindingPairs(alias, "Маппинг.Параметры");
  const auto operations = TableOperations(table, bindings, requests);
  bool someLineEmpty = false;
  TLinesView view(data, UpdateKinds::Inserted);
  for (RecBuf record : data.VisibleRecords()) {
    if (!data.GotoRecord(record)) continue;
    bool empty = true;
    for (const auto& operation : operations) {
      const int64_t operationID = operation->GetOperationID();
      // A line can carry amounts for several operations, and each of those gets its own row. One
      // such operation is enough for the line not to count as empty.
      if (!CarriesAmount(data, amounts, operationID)) continue;
      empty = false;
      ComPtr<ILayer> rows = operation->GetOperation()->GetDetail("ОписаниеОперации", false, false);
      AttachLine(data, *rows, keys, amounts, operationID);
    }
    if (!empty) continue;
    someLineEmpty = true;
    data.SetUpdateStatus(UpdateStatus::Unmodified);
  }
  // Raised after the loop, so an empty line does not keep the lines after it from being attached.
  if (someLineEmpty) throw EBaseException(self, kNoAmountInInsertedLine);
}

void TCheckUniqueNaturalKeyValues::Execute(IParamValues* params) {
  const std::string self = "TCheckUniqueNaturalKeyValues";
  CheckRequiredParams(self, params, {"Слой", "Грид"});
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Слой");
  TStaticSet& data = TableData(*table, self + ".Perform", "Слой.Data");
  const std::vector<std::string> keys = NaturalKeyFieldsOf(*table);
  if (keys.empty()) return;
  TLinesView view(data, UpdateKinds::Live);
  // Every line that is not deleted, by its key; a key with a null part matches nothing.
  std::map<std::vector<std::string>, int> counts;
  // Judged only after the walk, since the other holder of a key may come later than the changed
  // line.
  std::vector<std::pair<RecBuf, std::vector<std::string>>> changed;
  for (RecBuf record : data.VisibleRecords()) {
    data.GotoRecord(record);
    std::vector<std::string> key;
    bool complete = true;
    for (const std::string& field : keys) {
      const TField& value = data.FieldByName(field);
      complete = complete && !value.IsNull();
      // The parts stay separate elements, so the keys ("1", "23") and ("12", "3") remain
      // different, which plain joined text would not ensure.
      key.push_back(ValueText(value));
    }
    // A key such as (5, null) is neither counted nor reported.
    if (!complete) continue;
    ++counts[key];
    // Unmodified lines are counted but not reported, so two old lines sharing a key raise nothing,
    // while a changed line that joins them does.
    if (data.GetUpdateStatus() != UpdateStatus::Unmodified) changed.emplace_back(record, key);
  }
  for (const auto& [record, key] : changed) {
    // The count includes the line itself, so 1 means unique.
    if (counts[key] < 2) continue;
    std::string message = "Нарушена уникальность натурального ключа в слое \"" + table->GetDescription()->Get_Name() + "\":";
    for (size_t i = 0; i < keys.size(); ++i) message += "\r\n" + keys[i] + " = " + key[i];
    throw EBaseException(self, message);
  }
}

void TCheckFictiveRecordsEdititing::Execute(IParamValues* params) {
  const std::string self = "TCheckFictiveRecordsEdititing";
  CheckRequiredParams(self, params, {"Слой", "Поправки", "ОписанияОпераций"});
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Слой");
  ComPtr<ILayer> requests = RequiredLayerParam(self, params, "Поправки");
  ComPtr<ILayer> bindings = RequiredLayerParam(self, params, "ОписанияОпераций");
  TStaticSet& data = TableData(*table, self + ".Perform", "Слой.Data");
  const std::vector<TNamePair> keys = BindingPairs(table->GetDescription()->Get_Alias(), "Маппинг.Ключи");
  TLinesView view(data, UpdateKinds::Inserted);
  for (RecBuf record : data.VisibleRecords()) {
    data.GotoRecord(record);
    // Every line shown here is an insertion, not stored yet: the ID the set gave it when it was
    // posted names no stored row.
    // The keys the line had before its first edit are those its operations' rows were keyed by.
    std::vector<Variant> oldKeys;
    bool moved = false;
    // Unchanged key parts are collected too, because the row is found by the full old key. With
    // old keys (7, A) and new keys (7, B), moved becomes true, the search uses (7, A) and the row
    // gets (7, B).
    for (const TNamePair& key : keys) {
      const std::optional<Variant> inserted = InsertedLineValue(data, key.name);
      if (!inserted) break;  // not edited since it was inserted
      oldKeys.push_back(*inserted);
      moved = moved || *inserted != data.FieldByName(key.name).Value();
    }
    // This also covers an empty key list, so front() below has an element to return.
    if (!moved) continue;
    const Variant located = oldKeys.size() == 1 ? oldKeys.front() : Variant::MakeArray(oldKeys);
    for (const auto& operation : TableOperations(table, bindings, requests)) {
      TStaticSet& rows = *operation->GetOperation()->GetDetail("ОписаниеОперации", false, false)->GetData();
      // An operation that holds no row under the old keys is passed over.
      if (!rows.Locate(JoinNames(keys, false), located)) continue;
      rows.Edit();
      for (const TNamePair& key : keys) rows.FieldByName(key.value).SetValue(data.FieldByName(key.name).Value());
      rows.Post();
    }
  }
}

void TApplyModificationsBeforeInTruncTable::Execute(IParamValues* params) {
  const std::string self = "TApplyModificationsBeforeInTruncTable";
  CheckRequiredParams(self, params, {"Поправки", "Таблица", "ПараметрыОткрытияТаблицы"});
  ComPtr<ILayer> amendment = RequiredLayerParam(self, params, "Поправки");
  ComPtr<ILayer> table = RequiredLayerParam(self, params, "Таблица");
  auto opening = QueryAs<IVariables>(params->Get_AsItf("ПараметрыОткрытияТаблицы"));
  if (!opening) throw EIllegalArgumentException(self, self + ".Perform: в ПараметрыОткрытияТаблицы требуются переменные");
  TStaticSet& current = TableData(*amendment, self + ".Perform", "Поправки.Data");
  TSetUpdateBracket updating(current);
  const Variant project = current.FieldByName("Проект_ИД").Value();
  const Variant amendmentID = current.FieldByName("ИД").Value();
  ComPtr<ILayersManager> manager = RequiredLayersManager(self);
  ComPtr<ILayer> settings = manager->CreateLayer(Variant("РеестрПоправок.Настройки"));
  settings->Open(nullptr, true);
  // Stays true when the setting has no row.
  bool approvedOnly = true;
  if (settings->GetData()->Locate("Ключ", Variant("ТаблицаРезания.ПрименятьТолькоУтвержденныеПоправки")))
    approvedOnly = settings->GetData()->FieldByName("Значение").AsBoolean();
  ComPtr<ILayer> amendments;
  // The error is swallowed so that a failed creation and a null result end in the same exception
  // below.
  try {
    amendments = manager->CreateLayer(Variant("РеестрПоправок.ПоправкиКЗакону.Поправки"));
  } catch (const EBaseException&) {
  }
  if (!amendments)
    throw EBaseException(self, "TApplyOperationsInTruncTable.Perform: Не могу получить слой РеестрПоправок.ПоправкиКЗакону.Поправки");
  ComPtr<IVariables> restriction = CoVariables::Create();
  restriction->Set("$Layer.Проект_ИД", project);
  restriction->Set("$Layer.ИД", amendmentID);
  // The "not" turns the ID condition into an exclusion, so the current amendment does not turn up
  // among those found.
  restriction->Set("$Layer.ИД.Ограничение", Variant("not"));
  restriction->Set("$Layer.Сотояние", Variant(int32_t{approvedOnly ? 1 : 2}));
  amendments->Open(restriction.Get(), true);
  std::string list;
  TStaticSet& found = *amendments->GetData();
  for (found.First(); !found.Eof(); found.Next()) list += (list.empty() ? "" : ",") + found.FieldByName("ИД").AsString();
  // Leaves the opening parameters untouched and the aspect unconnected. Otherwise the list looks
  // like "4,9" for the IDs 4 and 9.
  if (list.empty()) return;
  // The parameters are filled before the aspect is connected, so they are complete by the time its
  // controller runs.
  opening->Set("Документ.ИД", project);
  opening->Set("Поправки.Список", Variant(list));
  opening->Set("ВыполнитьРазыменовки", Variant(false));
  auto aspect = MakeCom<TParamValues>();
  aspect->Set_AsString("ИмяАспекта", "РеестрПоправок.ПоправкиКЗакону.АспектПримененияПоправок");
  aspect->Set_Value("Объект", Variant(ComPtr<IUnknown>(table)));
  CreateController("Платформа.ПодключитьАспект")->Execute(aspect.Get());
}

// Names and instances sit in one list, so adding a controller means adding a row. The classes
// declare no fields, so a registered instance keeps nothing between calls.
void RegisterTruncTableInsertedLines() {
  auto registrator = ControllersFactory()->Registrator();
  const std::pair<const char*, ComPtr<IController>> controllers[] = {
      {"РеестрПоправок.ТаблицаПоправок.ВставитьЗаписиВОперации", MakeCom<TInsertRecordsToOperations>()},
      {"РеестрПоправок.ТаблицаПоправок.ПроверитьУникальностьНатуральныхКлючей", MakeCom<TCheckUniqueNaturalKeyValues>()},
      {"РеестрПоправок.ТаблицаПоправок.КонтрольИзмененияЗаписейВставленныхПоправками", MakeCom<TCheckFictiveRecordsEdititing>()},
      {"РеестрПоправок.ТаблицаПоправок.ПрименитьПоправкиДо", MakeCom<TApplyModificationsBeforeInTruncTable>()},
  };
  for (const auto& [name, controller] : controllers) registrator->RegisterInstance(name, controller);
}

}  // namespace mv
