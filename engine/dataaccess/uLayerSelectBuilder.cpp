/*
 * Writes the SELECT text of a layer table and the text that maps its result columns back to
 * dataset fields. BuildSelectSQL runs a one-use TSelectWriter, which walks the fields in order and
 * fills three buffers side by side: the column list, the blob joins and the GROUP BY list. Build
 * then puts them together, and an explicit group-by list replaces the one gathered on the way.
 * BuildFieldMapping and PlainMapping walk the same fields by role, so a change to which fields are
 * selected has to be carried into both.
 */
#include "engine/dataaccess/uLayerSelectBuilder.h"

#include <set>

#include "engine/dataaccess/uSqlNames.h"
#include "engine/manager/uLayerFieldsDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

namespace {

constexpr const char* kCrLf = "\r\n";
constexpr const char* kSender = "TLayerDataAccess";

// The cast turns negative roles into very large numbers, so one comparison accepts 0, 1 and 2 and
// refuses -1.
bool IsTableColumnRole(int32_t role) { return static_cast<uint32_t>(role) <= 2; }
bool IsGroupingRole(int32_t role) { return role == 1 || role == 2; }
bool IsMultiColumn(const TSelectField& field) { return field.dbName.find(',') != std::string::npos; }
bool IsBlob(const TSelectField& field) { return field.fieldType == 16 || field.fieldType == 17; }
bool IsNotInTable(const TSelectField& field) { return (field.fieldFlags & kFieldNotInTable) != 0; }

std::vector<std::string> Columns(const TSelectField& field) {
  std::vector<std::string> columns;
  for (auto& column : SplitText(field.dbName, ',')) columns.push_back(CheckSqlName(Trim(column), "поля"));
  return columns;
}

// The aggregate functions a layer context may ask for.
const std::string& CheckAggregate(const std::string& function) {
  static const std::set<std::string> known{"SUM", "MIN", "MAX", "AVG", "COUNT", "LIST"};
  // Compared in upper case but returned as the caller wrote it: "sum" passes and goes into the
  // text as "sum". The result refers to the argument, so a caller with a temporary has to copy it,
  // as AggregateOf does.
  if (!known.contains(UpperCase(function)))
    throw EIllegalArgumentException(kSender, "Недопустимая агрегатная функция в SQL: «" + function + "»",
                                    "BuildSelectSQL");
  return function;
}

// The caller's column list: SQL names, each optionally "ld." qualified, separated by commas.
const std::string& CheckFieldList(const std::string& fieldList) {
  // Only a trimmed copy of each item is checked, without its "ld." prefix; the list itself goes
  // back unchanged, spaces and prefixes included.
  for (auto& item : SplitText(fieldList, ',')) {
    std::string name = Trim(item);
    if (StartsText("ld.", name)) name.erase(0, 3);
    if (!IsSqlName(name))
      throw EIllegalArgumentException(kSender, "Недопустимый список полей для выборки: «" + fieldList + "»",
                                      "BuildSelectSQL");
  }
  return fieldList;
}

// The alias inside the leading comment must not end the comment.
std::string CommentText(std::string text) {
  for (size_t at = text.find("*/"); at != std::string::npos; at = text.find("*/", at)) text.replace(at, 2, "* /");
  return text;
}

// Callers pass 3 to cut the tail of the last list item: a comma or a space, then the two
// characters of kCrLf.
void DropLastChars(std::string& text, size_t count) { text.resize(text.size() > count ? text.size() - count : 0); }

// The field names of a group-by list, trimmed, empty items left out.
std::vector<std::string> GroupByNames(const std::string& groupBy) {
  std::vector<std::string> names;
  for (auto& item : SplitText(groupBy, ','))
    if (std::string name = Trim(item); !name.empty()) names.push_back(std::move(name));
  return names;
}

const TSelectField* FindField(const TSelectSource& source, const std::string& name) {
  for (const auto& field : source.fields)
    if (SameText(field.fieldName, name)) return &field;
  return nullptr;
}

// Holds a reference to the source and a bare pointer to the aggregates, so both must outlive it.
// Build appends to the buffers and moves sql_ out, so one object serves one call.
class TSelectWriter {
 public:
  TSelectWriter(const TSelectSource& source, IVariables* aggregates, bool grouping, const std::string& groupBy)
      : source_(source), aggregates_(aggregates), grouping_(grouping), groupByNames_(GroupByNames(groupBy)) {}

  std::string Build(const std::string& fieldList) {
    sql_ = "/*" + CommentText(source_.alias) + "*/" + kCrLf + "select@pDistinct" + kCrLf;
    if (!fieldList.empty()) {
      sql_ += "    " + CheckFieldList(fieldList) + " " + kCrLf;
      groupList_ = fieldList + "," + kCrLf;
    } else {
      for (const auto& field : source_.fields) WriteField(field);
    }
    DropLastChars(sql_, 3);
    sql_ += std::string(kCrLf) + "from" + kCrLf + "    " + CheckSqlTableName(source_.tableName) + " ld" + kCrLf;
    sql_ += joins_ + "@pJoins @pFilter";
    bool grouped = grouping_;
    // The caller's list wins over the columns gathered by AddGroupColumn, and it groups even when
    // grouping_ is off.
    if (!groupByNames_.empty()) {
      groupList_ = GroupByColumns();
      grouped = true;
    }
    if (grouped && !groupList_.empty()) {
      DropLastChars(groupList_, 3);
      sql_ += std::string(kCrLf) + " GROUP BY " + groupList_;
    }
    return std::move(sql_);
  }

 private:
  // Under grouping_ only roles 1 and 2 pass; role 0 is then written by WriteField as a maximum,
  // provided no group-by list is given.
  bool Written(const TSelectField& field) const {
    return grouping_ ? IsGroupingRole(field.fieldRole) : IsTableColumnRole(field.fieldRole);
  }

  bool Grouped() const { return grouping_ || !groupByNames_.empty(); }

  // The aggregate the caller asked for this field; empty for none.
  std::string AggregateOf(const TSelectField& field) const {
    if (!aggregates_ || !aggregates_->Has(field.fieldName)) return {};
    return CheckAggregate(aggregates_->Get(field.fieldName).AsString());
  }

  // A column read plainly, by the caller's aggregate, or, under a group-by list, as MAX: the
  // grouped columns too, whose MAX is their one value in the group.
  std::string ColumnExpression(const TSelectField& field, const std::string& column, bool& aggregated) const {
    aggregated = false;
    if (std::string aggregate = AggregateOf(field); !aggregate.empty()) {
      aggregated = true;
      return aggregate + "(ld." + column + ") as " + column;
    }
    if (!groupByNames_.empty()) {
      aggregated = true;
      return "MAX(ld." + column + ") as " + column;
    }
    return "ld." + column;
  }

  void AddGroupColumn(const std::string& column) { groupList_ += "    ld." + column + "," + kCrLf; }

  // The next blob alias: the wanted number when it is free, else the next free one.
  int BlobAlias(int wanted) {
    while (usedBlobAliases_.contains(wanted)) ++wanted;
    usedBlobAliases_.insert(wanted);
    return wanted;
  }

  // Uses a left join, so that a record without the blob still comes back. A fixed field is found
  // by the number in its name, another by the index stored in its own column. The alias may differ
  // from that number: after "BLOB3" takes lb3 the counter is 4, so an ordinary blob takes lb4, and
  // a following "BLOB4" moves to lb5 while still joining on ValueIndex = 4.
  void WriteBlob(const TSelectField& field) {
    const int fixedIndex = FixedBlobIndex(field.dbName);
    const std::string column = CheckSqlName(field.dbName, "поля");
    const int alias = BlobAlias(fixedIndex >= 0 ? fixedIndex : blobCounter_);
    const std::string lb = "lb" + std::to_string(alias);
    const std::string valueIndex = fixedIndex >= 0 ? std::to_string(fixedIndex) : "ld." + column;
    joins_ += "    left join LayerBlobs " + lb + " on ((" + lb + ".RecordID = ld.ID) and (" + lb +
              ".ValueIndex = " + valueIndex + "))" + kCrLf;
    sql_ += "    " + lb + ".ValueData " + column + "," + kCrLf;
    groupList_ += "    " + lb + ".ValueData," + kCrLf;
    blobCounter_ = alias + 1;
  }

  // Columns not read by an aggregate also go to the GROUP BY list, since SQL wants the plain
  // columns of a grouped query there. Fields kept in several columns are handled first, because
  // the code after them takes dbName as a single SQL name.
  void WriteColumns(const TSelectField& field) {
    bool aggregated = false;
    if (IsMultiColumn(field)) {
      for (const auto& column : Columns(field)) {
        if (IsNotInTable(field))
          sql_ += " cast(null as varchar(" + std::to_string(field.fieldSize + 2) + ")) " + column + "," + kCrLf;
        else
          sql_ += "    " + ColumnExpression(field, column, aggregated) + "," + kCrLf;
        if (!aggregated) AddGroupColumn(column);
      }
      return;
    }
    const std::string column = CheckSqlName(field.dbName, "поля");
    if (IsNotInTable(field)) {
      sql_ += " cast(null as " + SqlCastTypeOfFieldType(field.fieldType) + ") " + column + "," + kCrLf;
    } else if (IsBlob(field) && Grouped()) {
      // The database can neither group nor aggregate blobs: grouped rows read them as typed
      // nulls.
      sql_ += " cast(null as " + SqlCastTypeOfFieldType(field.fieldType) + ") " + column + "," + kCrLf;
    } else if (IsBlob(field)) {
      WriteBlob(field);
      return;
    } else {
      sql_ += " " + ColumnExpression(field, column, aggregated) + "," + kCrLf;
    }
    if (!aggregated) AddGroupColumn(column);
  }

  void WriteField(const TSelectField& field) {
    if (Written(field)) WriteColumns(field);
    if (grouping_ && groupByNames_.empty() && field.fieldRole == 0) {
      const std::string column = CheckSqlName(field.dbName, "поля");
      sql_ += "    max(ld." + column + ") as " + column + "," + kCrLf;
    }
  }

  std::string GroupByColumns() const {
    std::string list;
    // A field kept in several columns adds them all: dbName "A,B" gives "ld.A,ld.B". The closing
    // comma and line break are there for Build to cut, as with the gathered list.
    for (const auto& name : groupByNames_) {
      const TSelectField* field = FindField(source_, name);
      if (!field) throw FieldNotFoundError(name);
      for (const auto& column : Columns(*field)) list += (list.empty() ? "ld." : ",ld.") + column;
    }
    return list + "," + kCrLf;
  }

  const TSelectSource& source_;
  IVariables* aggregates_;
  const bool grouping_;
  const std::vector<std::string> groupByNames_;
  std::string sql_, joins_, groupList_;
  std::set<int> usedBlobAliases_;
  int blobCounter_ = 0;
};

}  // namespace

std::string SqlCastTypeOfFieldType(int32_t fieldType) {
  switch (fieldType) {
    case 1: case 6: case 7: case 8: return "integer";
    case 2: case 4: case 5: case 11: return "float";
    default: return "varchar(2048)";
  }
}

std::string BuildSelectSQL(const TSelectSource& source, IVariables* aggregates, bool grouping,
                           const std::string& groupBy, const std::string& fieldList) {
  return TSelectWriter(source, aggregates, grouping, groupBy).Build(fieldList);
}

int FixedBlobIndex(const std::string& dbName) {
  // One to four digits may follow the prefix, so the index stays at or below 9999 and cannot
  // overflow. "BLOB12" gives 1, then 1 * 10 + 2 = 12; "BLOB" alone and "BLOB1A" give -1.
  if (dbName.size() < 5 || dbName.size() > 8 || !StartsText("BLOB", dbName)) return -1;
  int index = 0;
  for (size_t i = 4; i < dbName.size(); ++i) {
    if (dbName[i] < '0' || dbName[i] > '9') return -1;
    index = index * 10 + (dbName[i] - '0');
  }
  return index;
}

std::string BuildFieldMapping(const TSelectSource& source, bool grouping, const TStaticSet* result) {
  std::string mapping;
  for (const auto& field : source.fields) {
    if (IsTableColumnRole(field.fieldRole)) {
      if (!result || result->FindField(field.dbName)) {
        // A field "Total" with column "SUMM" gives "Total=SUMM;", or "Total=max(SUMM);" when rows
        // are grouped and its role is 0. The loop below makes "A,B" into "A+B".
        std::string from = grouping && field.fieldRole == 0 ? "max(" + field.dbName + ")" : field.dbName;
        for (char& c : from)
          if (c == ',') c = '+';
        mapping += field.fieldName + "=" + from + ";";
      }
    } else if (field.fieldRole == -1 && SameText(field.fieldName, "LayerRef")) {
      mapping += field.fieldName + "=" + std::to_string(source.id) + ";";
    }
    if (field.fieldType == 13 && field.validateValues) mapping += field.fieldName + "$State=3;";
  }
  if (!mapping.empty()) mapping.pop_back();
  return mapping;
}

std::optional<TPlainMapping> PlainMapping(const TSelectSource& source) {
  TPlainMapping mapping;
  for (const auto& field : source.fields) {
    // The two refusals match the items BuildFieldMapping writes that are not plain copies: the
    // "$State=3" value and a source joined with "+".
    if (field.fieldType == 13 && field.validateValues) return std::nullopt;
    if (field.fieldRole == -1 && SameText(field.fieldName, "LayerRef")) {
      mapping.layerRefField = field.fieldName;
    } else if (IsTableColumnRole(field.fieldRole)) {
      if (IsMultiColumn(field)) return std::nullopt;
      mapping.copies.push_back({field.fieldName, field.dbName});
    }
  }
  return mapping;
}

}  // namespace mv
