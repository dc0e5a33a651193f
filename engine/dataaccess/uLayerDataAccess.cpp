#include "engine/dataaccess/uLayerDataAccess.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/dataaccess/uPumpWithFillID.h"
#include "engine/dataaccess/uSqlNames.h"
#include "engine/manager/uDescriptionColumn.h"
#include "engine/manager/uLayerDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uDataSetStatements.h"

namespace mv {

namespace {

// The layer SELECT with its macros filled, as the set runs it on open.
void SetSelect(TStaticSet& set, const std::string& sql, const TLayerOpenRequest& request) {
  set.SetSQL(sql);
  set.SetMacro("pJoins", request.joins, request.joinValues);
  set.SetMacro("pDistinct", request.joins.empty() ? "" : " distinct");
  set.SetMacro("pFilter", request.filter.empty() ? std::string() : "where " + request.filter, request.filterValues);
}

bool IsFixedBlobColumn(const std::string& dbName) {
  return dbName.size() > 4 && StartsText("BLOB", dbName) && dbName[4] >= '0' && dbName[4] <= '9';
}

// Whether the field stands for table columns that validation checks.
bool IsCheckedColumn(ILayerFieldsDescription& fields) {
  const int32_t role = fields.Get_FieldRole();
  return fields.Get_SaveIntoDB() != 0 && role != 3 && role != 4 && role != 5 && role != -1 &&
         !IsFixedBlobColumn(fields.Get_DBName());
}

bool ColumnsExist(IMetadataCache& cache, const std::string& dbName, const std::string& table) {
  for (const auto& column : SplitText(dbName, ','))
    if (!cache.FieldExists(Trim(column), table)) return false;
  return true;
}

// The layer SELECT as the query manager takes it, its macros filled.
TBoundStatement BoundSelect(const std::string& sql, const TLayerOpenRequest& request) {
  TStaticSet statement;
  SetSelect(statement, sql, request);
  return BindStatement(statement, sql);
}

// The columns of a result by name, without regard to case; of two columns of one name the first
// is found. A layer asks for each of its fields, so the names are indexed once per opening.
class TShapeIndex {
 public:
  explicit TShapeIndex(const TResultShape& shape) {
    byName_.reserve(shape.size());
    for (const TResultColumn& column : shape) byName_.emplace(column.name, &column);
  }
  const TResultColumn* Find(std::string_view name) const {
    const auto found = byName_.find(name);
    return found == byName_.end() ? nullptr : found->second;
  }

 private:
  std::unordered_map<std::string_view, const TResultColumn*, TextHashNoCase, TextEqualNoCase> byName_;
};

bool IsSingleTableColumn(const TSelectField& field) {
  return field.fieldRole >= 0 && field.fieldRole <= 2 && (field.fieldFlags & kFieldNotInTable) == 0 &&
         field.dbName.find(',') == std::string::npos;
}

// A text field described narrower than its column takes the column's width: cut, its value would
// show cut, fail the save's check of the values read and, written back, cut the stored text. A
// field with an edit mask keeps the width its mask gives it.
void WidenTextFields(const TSelectSource& layer, const TShapeIndex& shape, TStaticSet& data) {
  for (const TSelectField& field : layer.fields) {
    if (!IsSingleTableColumn(field)) continue;
    const TResultColumn* column = shape.Find(field.dbName);
    TField* target = data.FindField(field.fieldName);
    if (column && target && column->type == FieldType::String && target->DataType() == FieldType::String &&
        target->EditMask().empty() && target->Size() > 0 && column->size > target->Size())
      target->SetSize(column->size);
  }
}

// How the rows come straight into the dataset: the column of the dataset each result column
// goes to, by the result column's name, and the column that takes the layer's ID (-1 for none).
struct TStraightPlan {
  TRelation::TIntakeNames intake;
  int layerRef = -1;
};

// A fetch straight into the dataset writes what the mapping through a set of the result's
// columns would when the result has an ID, each copy reads a column of its field's type into a
// field of its own, no field but its own has the name of a result column (the mapping copies a
// field of the same name as well), and the layer's ID goes into a field of numbers.
std::optional<TStraightPlan> StraightPlan(const TResultShape& shape, const TShapeIndex& shapeIndex,
                                          const TPlainMapping& mapping, TStaticSet& data) {
  if (!shapeIndex.Find("ID")) return std::nullopt;
  const TRelation& rel = data.Relation();
  TStraightPlan plan;
  std::vector<bool> fieldTaken(static_cast<size_t>(rel.ColumnCount()), false);
  std::unordered_set<std::string_view, TextHashNoCase, TextEqualNoCase> columnTaken;
  for (const TColumnCopy& copy : mapping.copies) {
    const int index = rel.FindColumn(copy.fieldName);
    const TResultColumn* column = shapeIndex.Find(copy.column);
    if (index < 0 || !column || column->type != rel.ColumnAt(index).Type() || fieldTaken[static_cast<size_t>(index)] ||
        !columnTaken.insert(column->name).second)
      return std::nullopt;
    fieldTaken[static_cast<size_t>(index)] = true;
    plan.intake[column->name] = index;
  }
  for (const TResultColumn& column : shape) {
    const int index = rel.FindColumn(column.name);
    const int* taker = plan.intake.Find(column.name);
    if (index >= 0 && (!taker || *taker != index)) return std::nullopt;
  }
  if (!mapping.layerRefField.empty()) {
    plan.layerRef = rel.FindColumn(mapping.layerRefField);
    if (plan.layerRef < 0 || rel.ColumnAt(plan.layerRef).Kind() == StorageKind::Text ||
        fieldTaken[static_cast<size_t>(plan.layerRef)] || columnTaken.contains(std::string_view()))
      return std::nullopt;
  }
  return plan;
}

// For the time of a fetch the query manager, which matches columns by name, finds each field by
// the name of the result column it takes; the fields keep their own names.
class TIntakeNamesGuard {
 public:
  TIntakeNamesGuard(TRelation& rel, const TRelation::TIntakeNames& names) : rel_(rel) { rel_.SetIntakeNames(&names); }
  ~TIntakeNamesGuard() { rel_.SetIntakeNames(nullptr); }
  TIntakeNamesGuard(const TIntakeNamesGuard&) = delete;
  TIntakeNamesGuard& operator=(const TIntakeNamesGuard&) = delete;

 private:
  TRelation& rel_;
};

// What the mapping does once its rows are in: the layer's ID written (as a number, the way the
// mapping writes a constant), the view rebuilt and every row announced as pumped.
void FinishRows(TStaticSet& data, int layerRef, int32_t layerID) {
  const std::vector<RecBuf>& rows = data.RecordBuffers();
  if (layerRef >= 0) {
    Column& column = data.Relation().ColumnAt(layerRef);
    for (RecBuf row : rows) column.SetFloat(row, layerID);
  }
  data.Synchronize();
  const int count = static_cast<int>(rows.size());
  for (int i = 0; i < count; ++i) data.FireRecordPumped(rows[static_cast<size_t>(i)], i, count);
}

// A straight read's text and plan depend on the SELECT source alone (no grouping, aggregates or
// field list of the caller's), on the dataset's columns and on the result's column types.
bool IsPlainRequest(const TLayerOpenRequest& request) {
  return !request.grouping && request.fieldList.empty() && request.groupBy.empty() && !request.aggregates;
}

// Every member of the two fields is the same.
bool SameSelectField(const TSelectField& a, const TSelectField& b) {
  return a.fieldName == b.fieldName && a.dbName == b.dbName && a.fieldType == b.fieldType &&
         a.fieldRole == b.fieldRole && a.fieldSize == b.fieldSize && a.fieldFlags == b.fieldFlags &&
         a.validateValues == b.validateValues;
}

bool SameSelect(const TSelectSource& a, const TSelectSource& b) {
  return a.id == b.id && a.name == b.name && a.alias == b.alias && a.tableName == b.tableName &&
         std::equal(a.fields.begin(), a.fields.end(), b.fields.begin(), b.fields.end(), SameSelectField);
}

bool SameShape(const TResultShape& a, const TResultShape& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TResultColumn& x, const TResultColumn& y) {
    return x.name == y.name && x.type == y.type && x.size == y.size;
  });
}

// The names and types of the dataset's columns, in order.
using TColumnLayout = std::vector<std::pair<std::string, FieldType>>;

TColumnLayout ColumnsOf(const TStaticSet& data) {
  const TRelation& rel = data.Relation();
  TColumnLayout columns;
  columns.reserve(static_cast<size_t>(rel.ColumnCount()));
  for (int i = 0; i < rel.ColumnCount(); ++i) columns.emplace_back(rel.ColumnAt(i).Name(), rel.ColumnAt(i).Type());
  return columns;
}

bool HasColumns(const TStaticSet& data, const TColumnLayout& columns) {
  const TRelation& rel = data.Relation();
  if (static_cast<size_t>(rel.ColumnCount()) != columns.size()) return false;
  for (int i = 0; i < rel.ColumnCount(); ++i) {
    const auto& [name, type] = columns[static_cast<size_t>(i)];
    if (rel.ColumnAt(i).Type() != type || rel.ColumnAt(i).Name() != name) return false;
  }
  return true;
}

// What a straight read worked out: the text of the SELECT and how the result's columns land in
// the dataset. The details of one header description are read one after another in the same
// shape; each reading takes what the one before worked out instead of working it out again.
struct TStraightRead {
  TSelectSource layer;
  std::string sql;
  TColumnLayout columns;  // of the dataset
  TResultShape shape;
  TShapeIndex shapeIndex;  // over `shape`: the object is never moved
  TStraightPlan plan;

  TStraightRead(TSelectSource layer, std::string sql, const TStaticSet& data, TResultShape shape, TStraightPlan plan)
      : layer(std::move(layer)), sql(std::move(sql)), columns(ColumnsOf(data)), shape(std::move(shape)),
        shapeIndex(this->shape), plan(std::move(plan)) {}
  TStraightRead(const TStraightRead&) = delete;
  TStraightRead& operator=(const TStraightRead&) = delete;

  // Whether this was worked out for the same SELECT source and text, a dataset of the same
  // columns and a result of the same column types.
  bool Fits(const TSelectSource& other, const std::string& otherSql, const TStaticSet& data,
            const TResultShape& otherShape) const {
    return otherSql == sql && SameSelect(other, layer) && HasColumns(data, columns) && SameShape(otherShape, shape);
  }
};

// The last straight read worked out on this thread. Whatever it is taken for is checked against
// the reading at hand (the SELECT source, the dataset's columns and the result's column types as
// the reading access knows them), so it holds whichever access of the thread worked it out.
thread_local std::shared_ptr<const TStraightRead> lastStraight;

// The SELECT text of `layer` under `request`: the last straight read's when it is the same.
std::string SelectText(const TSelectSource& layer, const TLayerOpenRequest& request) {
  if (lastStraight && IsPlainRequest(request) && SameSelect(lastStraight->layer, layer)) return lastStraight->sql;
  return BuildSelectSQL(layer, request.aggregates, request.grouping, request.groupBy, request.fieldList);
}

// How the result of `sql`, whose column types are `shape`, lands straight in `data`; empty when
// it cannot.
std::shared_ptr<const TStraightRead> WorkOutStraightRead(const TSelectSource& layer, TStaticSet& data,
                                                         const std::string& sql, std::optional<TResultShape> shape) {
  const std::optional<TPlainMapping> mapping = PlainMapping(layer);
  if (!mapping || !shape) return {};
  std::optional<TStraightPlan> plan = StraightPlan(*shape, TShapeIndex(*shape), *mapping, data);
  if (!plan) return {};
  return std::make_shared<const TStraightRead>(layer, sql, data, std::move(*shape), std::move(*plan));
}

}  // namespace

TSelectSource SelectSourceOf(ILayerDescription& description) {
  TSelectSource source;
  source.id = description.Get_ID();
  source.name = description.Get_Name();
  source.alias = description.Get_Alias();
  source.tableName = description.GetTableName();
  ComPtr<ILayerFieldsDescription> fields = description.Fields();
  TStaticSet& rows = fields->Data();
  const TDescriptionColumn name(rows, "FieldName"), dbName(rows, "DBName"), type(rows, "FieldType"),
      role(rows, "FieldRole"), size(rows, "FieldSize"), flags(rows, "FieldFlags"), validate(rows, "ValidateValues");
  const std::vector<RecBuf>& shown = DescriptionRows(rows);
  source.fields.reserve(shown.size());
  for (RecBuf row : shown) {
    TSelectField& field = source.fields.emplace_back();
    field.fieldName = name.Text(row);
    field.dbName = dbName.Text(row);
    field.fieldType = type.Int(row);
    field.fieldRole = role.Int(row);
    field.fieldSize = size.Int(row);
    field.fieldFlags = flags.Int(row);
    field.validateValues = validate.Int(row) != 0;
  }
  return source;
}

void ValidateLayerFieldsAgainstTable(ILayerDescription& description, IQueryManager* queries, bool silent) {
  const std::string table = description.GetTableName();
  ComPtr<IMetadataCache> cache = GetCurrentMetadataCache();
  if (table == "CalcData" || !cache) return;
  cache->LoadTable(table, queries);
  ComPtr<ILayerFieldsDescription> fields = description.Fields();
  TStaticSet& rows = fields->Data();
  const TSector flags = rows.SectorByName("FieldFlags");
  for (fields->First(); !fields->Eof(); fields->Next()) {
    int32_t fieldFlags = fields->Get_FieldFlags();
    // Written to the row's storage: the description stays unchanged for its readers.
    if (IsCheckedColumn(*fields) && !ColumnsExist(*cache, fields->Get_DBName(), table)) {
      fieldFlags |= kFieldNotInTable;
      flags.SetInteger(rows.CurrentRecord(), fieldFlags);
    }
    if ((fieldFlags & kFieldNotInTable) && !silent)
      ShowWarning("Поле " + fields->Get_DBName() + " не найдено в таблице " + table, "TLayerDataAccess");
  }
}

void TLayerDataAccess::OpenData(ILayerDescription* description, TStaticSet& data, const TLayerOpenRequest& request) {
  if (!description)
    throw EIllegalArgumentException("TLayerDataAccess", "TLayerDataAccess.OpenData: нет описания слоя", "OpenData");
  if (queryManager_ && GetCurrentMetadataCache())
    ValidateLayerFieldsAgainstTable(*description, queryManager_.Get(), false);
  OpenData(SelectSourceOf(*description), data, request);
}

void TLayerDataAccess::OpenData(const TSelectSource& layer, TStaticSet& data, const TLayerOpenRequest& request) {
  data.Close();
  data.ClearParams();
  if (!queryManager_)
    throw EBaseException("TLayerDataAccess", "TLayerDataAccess.OpenData: объект не соединён с базой данных",
                         "OpenData");
  const std::string sql = SelectText(layer, request);
  CheckBlobIndexColumns(layer);
  try {
    if (!ReadStraight(layer, data, request, sql)) ReadThroughResult(layer, data, request, sql);
  } catch (...) {
    data.Close();
    throw;
  }
  SetSelect(data, sql, request);
}

void TLayerDataAccess::CheckBlobIndexColumns(const TSelectSource& layer) {
  std::vector<const TSelectField*> indexed;
  for (const TSelectField& field : layer.fields)
    if ((field.fieldType == 16 || field.fieldType == 17) && IsSingleTableColumn(field) &&
        FixedBlobIndex(field.dbName) < 0)
      indexed.push_back(&field);
  if (indexed.empty()) return;
  std::string columns;
  for (const TSelectField* field : indexed) columns += (columns.empty() ? "ld." : ", ld.") + CheckSqlName(field->dbName, "поля");
  TStaticSet probe;
  queryManager_->FetchInto("select " + columns + " from " + CheckSqlTableName(layer.tableName) + " ld where 1 = 0", {},
                           probe);
  for (const TSelectField* field : indexed) {
    const FieldType type = probe.FieldByName(field->dbName).DataType();
    if (type != FieldType::Integer && type != FieldType::LargeInt)
      throw EBaseException("TLayerDataAccess",
                           "Слой \"" + layer.alias + "\" не открыт: поле \"" + field->fieldName +
                               "\" хранит значение в LayerBlobs, а его столбец " + field->dbName + " таблицы " +
                               layer.tableName +
                               " не целочисленный. Столбец такого поля держит номер значения, и сохранение "
                               "записало бы номер поверх данных столбца.",
                           "OpenData");
  }
}

bool TLayerDataAccess::ReadStraight(const TSelectSource& layer, TStaticSet& data, const TLayerOpenRequest& request,
                                    const std::string& sql) {
  if (request.grouping || !request.fieldList.empty()) return false;
  // Held here: a handler the reading runs may read another layer meanwhile.
  std::shared_ptr<const TStraightRead> read;
  if (IsPlainRequest(request)) {
    std::optional<TResultShape> shape = shapes_.Find(sql);
    if (!shape || !lastStraight || !lastStraight->Fits(layer, sql, data, *shape))
      lastStraight = WorkOutStraightRead(layer, data, sql, std::move(shape));
    read = lastStraight;
  } else {
    read = WorkOutStraightRead(layer, data, sql, shapes_.Find(sql));  // a request of the caller's own shape
  }
  if (!read) return false;
  const TShapeIndex& shapeIndex = read->shapeIndex;
  const TStraightPlan* plan = &read->plan;
  WidenTextFields(layer, shapeIndex, data);
  data.SetSQL("");
  data.Open();
  if (!request.holdsForNoRow) {
    const TBoundStatement bound = BoundSelect(sql, request);
    const TIntakeNamesGuard intake(data.Relation(), plan->intake);
    queryManager_->FetchInto(bound.sql, bound.params, data);
  }
  FinishRows(data, plan->layerRef, layer.id);
  return true;
}

void TLayerDataAccess::ReadThroughResult(const TSelectSource& layer, TStaticSet& data,
                                         const TLayerOpenRequest& request, const std::string& sql) {
  TStaticSet result;
  result.SetQueryManager(queryManager_);
  SetSelect(result, sql, request);
  result.Open();
  const TResultShape shape = shapes_.Remember(sql, result);
  WidenTextFields(layer, TShapeIndex(shape), data);

  data.SetSQL("");
  data.Open();
  const bool hasID = result.FindField("ID") != nullptr;
  const bool mapByResult = !request.fieldList.empty() || !hasID;
  // Rows as read are unchanged rows of the layer, not rows to insert.
  const std::string mapping =
      "$updatestatus=0;" + BuildFieldMapping(layer, request.grouping, mapByResult ? &result : nullptr);
  if (hasID)
    data.GroupData(&result, "keys=*;" + mapping);
  else
    PumpWithFillID(result, data, mapping);
}

}  // namespace mv
