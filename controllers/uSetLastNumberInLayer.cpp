/*
 * Gives rows of a layer their next number, counted separately for each combination of group field
 * values. The last number is the larger of the maximum in the database table and the maximum among
 * the rows in memory, so rows not yet saved count too. RestrictionOf reads the group from the
 * current row, which means the cursor must stand on the row to be numbered before GetLastNumber is
 * called. Execute numbers either the current row or, on request, each live row whose field is
 * empty.
 */
#include "controllers/uSetLastNumberInLayer.h"

#include <algorithm>

#include "engine/dataaccess/uSqlNames.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uQueryManager.h"

namespace mv {

namespace {

constexpr const char* kClassName = "TSetLastNumberInLayer";
constexpr int32_t kMaxGroupRole = 2;

[[noreturn]] void FieldMissing(ILayer& layer, const std::string& field) {
  throw EBaseException(kClassName,
                       "Поле \"" + field + "\" не найдено в слое " + layer.GetDescription()->Get_Alias(), "Perform");
}

std::vector<std::string> GroupFieldsOf(IParamValues* params) {
  std::vector<std::string> fields;
  if (!params->HasValue("ПоляОграничений")) return fields;
  std::string text = params->Get_AsString("ПоляОграничений");
  // Blanks and commas both separate names: "A, B" turns into "A,,B", and the empty item between
  // them is dropped below.
  std::replace(text.begin(), text.end(), ' ', ',');
  for (const std::string& item : SplitText(text, ','))
    if (!Trim(item).empty()) fields.push_back(Trim(item));
  return fields;
}

// The query's restriction of the current row's group, and the group's fields and values for the
// rows in memory.
struct GroupRestriction {
  std::string sql;
  std::vector<Variant> values;
  std::vector<std::string> fields;
};

GroupRestriction RestrictionOf(ILayer& layer, const std::vector<std::string>& groupFields) {
  GroupRestriction restriction;
  TStaticSet& data = *layer.GetData();
  // Find selects a field and the getters after it read that field, so the search runs on a clone
  // and not on the layer's own list.
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  for (const std::string& name : groupFields) {
    if (!fields->Find(name)) FieldMissing(layer, name);
    const int32_t role = fields->Get_FieldRole();
    TField* field = data.FindField(name);
    // A field that is empty in the current row adds no condition, so the maximum is then taken
    // over rows with whatever value in that field.
    if (role < 0 || role > kMaxGroupRole || !field || field->IsNull()) continue;
    // A column name cannot be bound as a parameter, so it is checked and put into the text, while
    // its value travels as "?". The three members grow together, which keeps placeholders, values
    // and fields matched by index.
    restriction.sql += " and (" + CheckSqlName(fields->Get_DBName(), "столбца") + " = ?)";
    restriction.values.push_back(field->Value());
    restriction.fields.push_back(name);
  }
  return restriction;
}

int64_t DatabaseMaximum(ILayer& layer, const std::string& fieldName, const GroupRestriction& restriction) {
  auto* queries = dynamic_cast<TQueryManager*>(layer.GetCustomizer()->GetLayerQueryManager().Get());
  if (!queries)
    throw EBaseException(kClassName, "TSetLastNumberInLayer.GetLastNumber: в Layer.Customizer.QueryManager требуется TQueryManager",
                         "GetLastNumber");
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  if (!fields->Find(fieldName)) FieldMissing(layer, fieldName);
  const std::string column = CheckSqlName(fields->Get_DBName(), "столбца");
  const std::string table = CheckSqlTableName(layer.GetDescription()->GetTableName());
  std::vector<Variant> values;
  std::string sql = "select max(" + column + ") as Res from " + table;
  if (IsTableOfLayerDataClass(table)) {
    sql += " where (LayerRef=?)";
    // Read from the current row; Execute has already returned for an empty set.
    values.push_back(layer.GetData()->FieldByName("LayerRef").Value());
  } else {
    // An always true condition lets the group conditions, which each begin with " and ", be
    // appended in both cases: "where (1=1) and (G = ?)".
    sql += " where (1=1)";
  }
  sql += restriction.sql;
  // The values must follow the order of the placeholders: first the layer reference, if used, then
  // the group values.
  values.insert(values.end(), restriction.values.begin(), restriction.values.end());
  TStaticSet result;
  queries->FetchInto(sql, values, result);
  if (result.RecordCount() != 1) return 0;
  result.First();
  const TField& res = result.FieldByName("Res");
  // The maximum over no rows is null and counts as 0, so the first number of a new group starts
  // from 1.
  return res.IsNull() ? 0 : res.AsInteger();
}

bool SameValue(const Variant& a, const Variant& b) {
  // As in SQL, an empty value equals nothing, not even another empty one.
  if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return false;
  // Numbers are compared by value, so 1 and 1.0 match although their types or texts may differ.
  if (a.IsNumeric() && b.IsNumeric()) return a.AsDouble() == b.AsDouble();
  return a.AsString() == b.AsString();
}

// The largest number among the live rows of the group, read without moving the cursor or
// touching the view (the current row may be a new one being filled).
int64_t LoadedMaximum(TStaticSet& data, const std::string& fieldName, const GroupRestriction& group) {
  if (data.RecordCount() <= 1) return 0;
  const TSector number = data.SectorByName(fieldName);
  std::vector<TSector> sectors;
  for (const std::string& name : group.fields) sectors.push_back(data.SectorByName(name));
  int64_t maximum = 0;
  for (RecBuf record : data.RecordBuffers()) {
    // Deleted rows and rows without a number do not take part in the maximum.
    if (data.Relation().StatusOf(record) == UpdateStatus::Deleted || number.IsNull(record)) continue;
    bool inGroup = true;
    for (size_t i = 0; i < sectors.size() && inGroup; ++i) inGroup = SameValue(sectors[i].AsVariant(record), group.values[i]);
    if (inGroup) maximum = std::max(maximum, number.AsInteger(record));
  }
  return maximum;
}

int64_t NumberFrom(int64_t next, int32_t multiplier) {
  // With the multiplier 100, next 1 gives 100 and next 2 gives 101; with 0 or 1 the number passes
  // through unchanged.
  return multiplier == 0 || multiplier == 1 ? next : multiplier + next - 1;
}

// The group key of the current row: its group values, each followed by ",".
std::string CacheKey(const std::vector<TField*>& groupFields) {
  // Without group fields the rows share this one fixed key and so a single counter.
  if (groupFields.empty()) return "Номер";
  std::string key;
  for (const TField* field : groupFields) key += field->AsString() + ",";
  return key;
}

// Numbers every live row whose field is empty, in the order the rows show, each once: the
// group's maximum is read for its first row and counted on from there.
void NumberAllRows(ILayer& layer, const std::string& fieldName, const std::vector<std::string>& groupFields,
                   int32_t multiplier) {
  TStaticSet& data = *layer.GetData();
  TField& number = data.FieldByName(fieldName);
  std::vector<TField*> keyFields;
  for (const std::string& name : groupFields)
    if (TField* field = data.FindField(name)) keyFields.push_back(field);
  // The rows are collected before the first edit, since posting a number can change which rows
  // show and in what order.
  std::vector<RecBuf> empty;
  const TSector numbers = number.Sector();
  for (RecBuf record : data.VisibleRecords())
    if (numbers.IsNull(record)) empty.push_back(record);
  std::map<std::string, int64_t> last;
  for (RecBuf record : empty) {
    if (!data.GotoRecord(record)) continue;
    const std::string key = CacheKey(keyFields);
    auto found = last.find(key);
    if (found == last.end()) {
      // The maximum is looked up once per key. If it is 5, two empty rows of the group get 6 and 7
      // without a second query.
      found = last.emplace(key, TSetLastNumberInLayer::GetLastNumber(layer, fieldName, groupFields)).first;
      // Makes sure that the row edited next is the one whose key was just read.
      data.GotoRecord(record);
    }
    data.Edit();
    // The counter keeps the plain number; the multiplier is applied only to the value written, so
    // it does not add up from row to row.
    number.SetAsInteger(NumberFrom(++found->second, multiplier));
    data.Post();
  }
}

}  // namespace

int64_t TSetLastNumberInLayer::GetLastNumber(ILayer& layer, const std::string& field,
                                             const std::vector<std::string>& groupFields) {
  const GroupRestriction restriction = RestrictionOf(layer, groupFields);
  const int64_t stored = DatabaseMaximum(layer, field, restriction);
  // With 10 in the database and 12 in an unsaved row the answer is 12.
  return std::max(stored, LoadedMaximum(*layer.GetData(), field, restriction));
}

void TSetLastNumberInLayer::Execute(IParamValues* params) {
  CheckRequiredParams(kClassName, params, {"Слой", "ИмяПоля"});
  ComPtr<ILayer> layer = params->Get_Value("Слой").AsInterface<ILayer>();
  if (!layer) throw EIllegalArgumentException(kClassName, "Параметр \"Слой\" не является слоем", "Perform");
  TStaticSet* data = layer->GetData();
  if (!data || !data->Active() || data->IsEmpty()) return;
  const std::string fieldName = params->Get_AsString("ИмяПоля");
  if (!data->FindField(fieldName)) FieldMissing(*layer, fieldName);
  const int32_t multiplier = params->HasValue("Множитель") ? params->Get_Value("Множитель").AsInt32Or(0) : 0;
  const std::vector<std::string> groupFields = GroupFieldsOf(params);
  if (params->HasValue("ПроверитьВсеЗаписи") && params->Get_Value("ПроверитьВсеЗаписи").AsBoolOr(false)) {
    // Guards are released in reverse order, so the view comes back first and then the position in
    // it.
    TPositionGuard position(*data);
    TViewGuard view(*data);
    data->SetFiltered(false);  // every live row is numbered, shown or not
    data->BeginUpdate();
    try {
      NumberAllRows(*layer, fieldName, groupFields, multiplier);
    } catch (...) {
      // Both ways out must pair with BeginUpdate, or the set would stay in its update state after
      // an error.
      data->EndUpdate();
      throw;
    }
    data->EndUpdate();
    return;
  }
  // A number that is already there is kept.
  if (!data->FieldByName(fieldName).IsNull()) return;
  const int64_t next = GetLastNumber(*layer, fieldName, groupFields) + 1;
  // A row that is already being inserted or edited stays in that state. Unlike NumberAllRows, this
  // path does not post, so the row is left open for the caller.
  if (data->State() == DataSetState::Browse) data->Edit();
  data->FieldByName(fieldName).SetAsInteger(NumberFrom(next, multiplier));
}

}  // namespace mv
