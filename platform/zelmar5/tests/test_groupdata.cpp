// Grouping and pumping of datasets: every option text the system writes, as a table of
// (target rows, source rows, options, rows afterwards), then the rules the table cannot show
// (folding, exactness, all-or-nothing, errors, views, hooks, pumping).

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <sstream>

#include "platform/zelmar5/bench/uBenchRandom.h"
#include "platform/zelmar5/uGroupData.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;

namespace {

// Fields as "Name:kind" separated by blanks; kinds: i integer, l 64-bit integer, f float,
// c currency, s string, m memo, d date, t date-time.
void AddFields(TStaticSet& set, std::string_view fields) {
  // The text is copied because the stream reads from a std::string. Extraction skips runs of
  // blanks, so field lists split over several literals in the table only need one blank at the
  // joint, and an empty text adds no field.
  std::istringstream in{std::string(fields)};
  std::string item;
  while (in >> item) {
    // The last colon splits name from kind, so a name could hold a colon itself. Only the first
    // character after it is read as the kind: "ID:i" gives the name "ID" and the kind 'i'. An item
    // that ends in its colon makes at() throw std::out_of_range.
    const size_t colon = item.rfind(':');
    const std::string name = item.substr(0, colon);
    switch (item.at(colon + 1)) {
      case 'i': set.AddField(name, FieldType::Integer); break;
      case 'l': set.AddField(name, FieldType::LargeInt); break;
      case 'f': set.AddField(name, FieldType::Float); break;
      case 'c': set.AddField(name, FieldType::Currency); break;
      // Text fields made here always have size 100, wide enough for the texts of these tests. A
      // test that needs a narrower field has to add it by hand, as the one about copied fields
      // does for its cut text.
      case 's': set.AddField(name, FieldType::String, 100); break;
      case 'm': set.AddField(name, FieldType::Memo); break;
      case 'd': set.AddField(name, FieldType::Date); break;
      case 't': set.AddField(name, FieldType::DateTime); break;
      // An unknown kind throws instead of being skipped, since a missing field would shift the
      // cells of every later column. Within the table test the exception is caught and reported
      // under the name of its case; elsewhere it ends the test.
      default: throw std::invalid_argument(item);
    }
  }
}

// Rows as cells separated by "|"; "null" is a null value. The rows are unchanged afterwards.
void AddRows(TStaticSet& set, const std::vector<std::string>& rows) {
  // The set needs its fields and must be open before this runs. Cells go in as text and are
  // converted by the field, so they have to be written the way the fields read them: decimals with
  // a comma as in "1,5", dates as in "15.01.2024".
  for (const std::string& row : rows) {
    set.Append();
    size_t start = 0;
    // The loop counts fields, not cells. A row with too few cells gets empty text for the rest,
    // and surplus cells are ignored, so the rows of a case have to be written with one cell per
    // field.
    for (int i = 0; i < set.FieldCount(); ++i) {
      const size_t bar = row.find('|', start);
      const std::string cell = row.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      // A null cell is simply not written, so the field keeps the null of the freshly appended
      // record. An empty cell is different: in "1|1|" the third field is set to empty text, and
      // several cases depend on telling the two apart.
      if (cell != "null") set.Fields(i).SetAsString(cell);
      // After the last bar the position is parked at the end of the row, where substr still gives
      // an empty text. One step further it would throw std::out_of_range.
      start = bar == std::string::npos ? row.size() : bar + 1;
    }
    set.Post();
  }
  // Without this commit the rows would still count as inserted, and Dump would show a status on
  // rows the grouping never touched. With it, a " #" in a result comes from what the test did
  // after loading.
  set.CommitUpdates();
}

// The order matters: fields first, then Open, then rows, because AddRows relies on FieldCount and
// on an open set. The caller owns the result. An empty list of rows gives an open set without
// records, which many cases use as their target.
std::unique_ptr<TStaticSet> MakeSet(std::string_view fields, const std::vector<std::string>& rows) {
  auto set = std::make_unique<TStaticSet>();
  AddFields(*set, fields);
  set->Open();
  AddRows(*set, rows);
  return set;
}

// Every record in storage order as its cells joined by "|", " #" and the update status unless 0.
std::vector<std::string> Dump(const TStaticSet& set) {
  std::vector<std::string> out;
  // Reading goes through the relation and the record buffers, not through the cursor, so neither a
  // filter nor an index changes what is listed. Rows hidden by a filter and rows marked deleted
  // appear too, which lets a test prove that they were left alone.
  const TRelation& rel = set.Relation();
  for (RecBuf r : set.RecordBuffers()) {
    std::string line;
    for (int i = 0; i < rel.ColumnCount(); ++i) {
      if (i > 0) line += "|";
      // Null is written out as "null", while an empty text leaves nothing between the bars. "2|1|"
      // and "2|1|null" are therefore different results.
      line += rel.ColumnAt(i).IsNull(r) ? "null" : rel.ColumnAt(i).GetString(r);
    }
    // The number is the value of the enumeration: 1 marks a modified row, 2 an inserted one and 3
    // a deleted one. An unmodified row gets no suffix, so "2|7 #2" reads as the row 2, 7 waiting
    // to be inserted.
    if (rel.StatusOf(r) != UpdateStatus::Unmodified) line += " #" + std::to_string(static_cast<int>(rel.StatusOf(r)));
    out.push_back(line);
  }
  return out;
}

// This is recognised by comparing pointers, not characters, so a case has to use the constant
// itself. A literal "=" typed into the table need not have the same address and could be taken for
// a field list.
constexpr const char* kSameFields = "=";  // the source has the target's fields
// A case with this leaves its source pointer empty, and GroupData then works on the target alone:
// the items are evaluated for each visible row from that row's own values, and no rows are added.
constexpr const char* kNoSource = nullptr;

// One row of the table. The members are filled by position, so a new one belongs at the end and
// needs a default value, as the filter has; otherwise the existing rows would have to change.
struct GroupCase {
  const char* what;
  // Items are separated by ";". keys names the target fields that decide a match, "*" meaning that
  // each source row is appended by itself. insert=false drops source rows without a match,
  // update=false leaves matched rows alone, and default=false stops the copying of fields of the
  // same name that no item assigns. All three count as true when left out. The other items assign
  // an expression to a target field, read from the source under its own names; a key may be
  // assigned this way too, as in "keys=LinkedField;LinkedField=ID".
  const char* options;
  const char* targetFields;
  std::vector<std::string> targetRows;
  const char* sourceFields;  // kSameFields, kNoSource or fields of its own
  // Order counts. Texts are joined in the order of the rows, so "b," before "c," turns "a," into
  // "a,b,c,". For a field copied without an aggregate the last row of a group wins, while the key
  // keeps its first spelling: "a|1", "b|2", "A|3" grouped by the text gives "a|3" and "b|2".
  std::vector<std::string> sourceRows;
  // The complete target as Dump lists it, existing rows first and added ones behind them. Rows
  // that must stay untouched are listed as well, without a mark, so a change too many fails the
  // case just like one too few.
  std::vector<std::string> expected;
  // Switched on after the target is loaded. Rows that the filter hides are not matched and not
  // changed, yet still show up in the expected rows.
  const char* targetFilter = nullptr;
};

// Aggregates fold the source into what a matched row already holds: 1 with a source sum of 2 gives
// 3, null with 5 and 7 gives 12, and a later date survives max. The mean is the exception and
// replaces the old value, 100 becoming 10. An updated row whose values come out the same carries
// no mark unless $UpdateStatus is given, which marks it anyway. New rows follow the existing ones
// in the order in which their keys first appear in the source, a null key forming a group like any
// other.
const GroupCase kCases[] = {
    // Layers and descriptions
    {"alias index reload keeps what it has and adds the missing aliases", "keys=Alias;update=false",
     "ID:i Alias:s TextAlias:s", {"1|A|a", "2|B|b"}, kSameFields, {"1|A|changed", "-5|NEW|new"},
     {"1|A|a", "2|B|b", "-5|NEW|new #2"}},
    {"applied-type fields saved aside", "keys=FieldName; default=true;", "FieldName:s FieldType:i FieldFlags:i", {},
     kSameFields, {"A|21|1", "B|6|0"}, {"A|21|1 #2", "B|6|0 #2"}},
    {"applied types undone on the filtered fields only, without a source", "FieldType=21; FieldFlags=FieldFlags&(-2);",
     "FieldName:s FieldType:i FieldFlags:i", {"A|6|3", "B|6|0", "C|21|0"}, kNoSource, {},
     {"A|21|2 #1", "B|6|0", "C|21|0"}, "(FieldFlags&1<>0) or (FieldType=21)"},
    {"stored masks and sizes merged back by field name, names in any case",
     "keys=FieldName; default=false; insert=false;FieldName=FieldName; Mask=Mask; FieldSize=FieldSize; ",
     "FieldName:s Mask:s FieldSize:i FieldType:i", {"A|9.99|10|21", "B|null|0|21"}, kSameFields,
     {"a|99.99|12|6", "C|9|1|6"}, {"A|99.99|12|21 #1", "B|null|0|21"}},
    {"level fields from classifier fields",
     "keys=*;Formula1=FieldName;HandlerName=null;LinkedName=null;Hidden=1;LinkedField=null;"
     "FieldName=FieldName+\".Уровень01\";FieldRole=3;",
     "FieldName:s Formula1:s HandlerName:s LinkedName:s Hidden:i LinkedField:i FieldRole:i Mask:s", {}, kSameFields,
     {"Код|null|H|L|0|5|1|9.99"}, {"Код.Уровень01|Код|null|null|1|null|3|9.99 #2"}},
    {"nested detail fields taken one row each", "keys=*; ", "FieldName:s DetailPath:s FieldType:i", {},
     "FieldName:s FieldType:i", {"A.B|14", "A.B|14", "C|19"}, {"A.B|null|14 #2", "A.B|null|14 #2", "C|null|19 #2"}},
    {"extension rows with their columns renamed",
     "keys=*; default=false; insert=true; update=true; ID=ID;Extensions_Приоритет=Field12;Name=Field13;",
     "ID:i Extensions_Приоритет:i Name:s", {}, "ID:i MatchingID:i Field12:i Field13:s", {"1|null|10|x", "2|null|5|y"},
     {"1|10|x #2", "2|5|y #2"}},
    {"enumeration references filled by name", "keys=ENUM; insert=false; default=false; ENUMREF=ENUMREF",
     "ENUM:s ENUMREF:i Other:s", {"Виды|null|a", "ТИПЫ|null|b", "none|null|c"}, "EnumRef:i Enum:s",
     {"7|Виды", "8|Типы"}, {"Виды|7|a #1", "ТИПЫ|8|b #1", "none|null|c"}},
    {"an extension operation maps a dereferenced layer",
     "keys=ID; insert=false; update=true; default=false; Caption=Name;", "ID:i Caption:s", {"1|old", "2|keep"},
     "ID:i Name:s", {"1|new", "3|none"}, {"1|new #1", "2|keep"}},
    {"rows regrouped by alias on opening", "insert=true;keys=Alias", "Alias:s N:i", {}, kSameFields,
     {"a|1", "b|2", "A|3"}, {"a|3 #2", "b|2 #2"}},
    {"control results carried back into a controlled layer",
     "insert=false;default=false;ControlResult=max(ControlResult);ControlMessage=sum(ControlMessage);keys=ID;ID=ID",
     "ID:i ControlResult:i ControlMessage:s", {"1|1|a,", "2|1|null"}, kSameFields, {"1|3|b,", "1|2|c,", "3|3|x"},
     {"1|3|a,b,c, #1", "2|1|null"}},
    {"control results without a key mapping reach every row",
     "insert=false;default=false;ControlResult=max(ControlResult);ControlMessage=sum(ControlMessage)",
     "ID:i ControlResult:i ControlMessage:s", {"1|1|a,", "2|1|null"}, kSameFields, {"1|3|b,", "1|2|c,", "3|3|x"},
     {"1|3|a,b,c,x #1", "2|3|b,c,x #1"}},
    // Data access
    {"distinct update groups, the null group too", "keys=UpdateGroupIndex;UpdateGroupIndex=UpdateGroupIndex;default=false",
     "UpdateGroupIndex:i", {}, "ID:i UpdateGroupIndex:i", {"1|17", "2|null", "3|17", "4|null", "5|3"},
     {"17 #2", "null #2", "3 #2"}},
    {"every row of a result copied", "keys=*;", "ID:i Name:s", {}, "ID:i Name:s Extra:i", {"1|a|5", "2|b|6"},
     {"1|a #2", "2|b #2"}},
    {"rows added to a cached instance, existing ones kept", "keys=ID; insert=true; update=false; default=true;",
     "ID:i Name:s", {"1|old"}, kSameFields, {"1|new", "2|two"}, {"1|old", "2|two #2"}},
    {"distinct referring layers", "keys=LayerID; default=false; LayerID=LayerID; Alias=Alias;", "LayerID:i Alias:s", {},
     "ID:i LayerID:i Alias:s FieldName:s", {"1|10|L1|F", "2|10|L1|G", "3|11|L2|H"}, {"10|L1 #2", "11|L2 #2"}},
    {"field flags restored", "default=false; insert=false; keys=FieldName; FieldName=FieldName; FieldFlags=FieldFlags;",
     "FieldName:s FieldFlags:i Mask:s", {"A|6|m", "B|7|n"}, kSameFields, {"A|0|x", "Z|1|y"}, {"A|0|m #1", "B|7|n"}},
    {"link fields with a renamed source name",
     "keys=*; insert=true; default=false; ID=ID; LinkedField=LinkedField; LinkedName=LinkedName; FieldType=FieldType; "
     "FieldRole=FieldRole; DBName=DBName; RECORDINDEX=RECORDINDEX;FieldNameSrc=FieldName; ",
     "ID:i LinkedField:i LinkedName:s FieldType:i FieldRole:i DBName:s RECORDINDEX:i FieldNameSrc:s", {},
     "ID:i FieldName:s LinkedField:i LinkedName:s FieldType:i FieldRole:i DBName:s RECORDINDEX:i",
     {"5|Org|3|Name|6|4|STR1|100"}, {"5|3|Name|6|4|STR1|100|Org #2"}},
    {"a free link stands for its own reference field",
     "keys=ID; insert=false; default=false; ID=ID; LinkedField=ID; ParentHandlerName=HandlerName;",
     "ID:i LinkedField:i ParentHandlerName:s", {"5|3|null", "6|4|null"}, "ID:i HandlerName:s", {"6|LayerData"},
     {"5|3|null", "6|6|LayerData #1"}},
    {"reference fields matched through the key's assignment",
     "keys=LinkedField; insert=true; default=false; LinkedField=ID; FieldName=FieldName; NaturalKey=NaturalKey; "
     "ClsName=ClsName; ClsStoredName=ClsStoredName; Formula1=Formula1; Formula2=Formula2; RECORDINDEX=RECORDINDEX; "
     "AggregationType=AggregationType; ParentLinkedName=LinkedName",
     "LinkedField:i FieldName:s NaturalKey:i ClsName:s ClsStoredName:s Formula1:s Formula2:s RECORDINDEX:i "
     "AggregationType:i ParentLinkedName:s",
     {"3|null|null|null|null|null|null|null|null|Name"},
     "ID:i FieldName:s NaturalKey:i ClsName:s ClsStoredName:s Formula1:s Formula2:s RECORDINDEX:i AggregationType:i "
     "LinkedName:s",
     {"3|Org|1|Orgs|ORGS|f1|f2|100|3|Код", "4|Inn|null|null|null|null|null|100|null|null"},
     {"3|Org|1|Orgs|ORGS|f1|f2|100|3|Код #1", "4|Inn|null|null|null|null|null|100|null|null #2"}},
    {"a text constant in double quotes", "keys=LinkedField; insert=true; default=false; LinkedField=ID; ClsName=\"Налоги\"; ",
     "LinkedField:i ClsName:s", {}, "ID:i", {"8"}, {"8|Налоги #2"}},
    {"two keys, both through assignments",
     "keys=LinkedName,ClsLayerID; insert=false; default=false; ClsLayerID=RecordIndex; LinkedName=FieldName; "
     "Mapping1=Formula1; Mapping2=Formula2; ",
     "LinkedName:s ClsLayerID:i Mapping1:s Mapping2:s", {"Код|100|null|null", "Код|200|null|null"},
     "RecordIndex:i FieldName:s Formula1:s Formula2:s", {"200|код|m1|m2"},
     {"Код|100|null|null", "Код|200|m1|m2 #1"}},
    // Calculation
    {"field names of operations joined per source layer",
     "keys=SourceLayerName,Keys,InsertFlag;FieldsMapping=sum(FieldName+\"$\")",
     "SourceLayerName:s Keys:s InsertFlag:i FieldsMapping:s", {}, "SourceLayerName:s Keys:s InsertFlag:i FieldName:s",
     {"L|Год|1|A", "L|Год|1|B", "M|Год|0|C"}, {"L|Год|1|A$B$ #2", "M|Год|0|C$ #2"}},
    {"equal operations merged, the least position kept",
     "keys=OperationType,GroupLevel,CheckZeroFieldName,SourceLayerName,Keys,InsertFlag,Operand1,Operand2,Operand3;"
     "Position=min(Position);FieldsMapping=sum(FieldsMapping+\"$\");FieldName=sum(FieldName+\"$\");"
     "SourceFieldName=sum(SourceFieldName+\"$\")",
     "OperationType:i GroupLevel:i CheckZeroFieldName:s SourceLayerName:s Keys:s InsertFlag:i Operand1:s Operand2:s "
     "Operand3:s Position:i FieldsMapping:s FieldName:s SourceFieldName:s",
     {}, kSameFields,
     {"1|0|null|L|Год|1|null|null|null|5|A=sum(A)|A|A", "1|0|null|L|Год|1|null|null|null|3|B=B|B|B",
      "2|0|null|L|Год|1|null|null|null|4|C=C|C|C"},
     {"1|0|null|L|Год|1|null|null|null|3|A=sum(A)$B=B$|A$B$|A$B$ #2", "2|0|null|L|Год|1|null|null|null|4|C=C$|C$|C$ #2"}},
    {"calculated fields reset", "Итог=0;Сумма2=0;keys=ID;insert=false;default=false", "ID:i Итог:i Сумма2:f Name:s",
     {"1|5|2|a", "2|0|0|b"}, kSameFields, {"1|5|2|a", "2|0|0|b"}, {"1|0|0|a #1", "2|0|0|b"}},
    {"control: records brought in and flagged", "keys=ID;ControlResult=1;ControlMessage=\"\";_ControlRecordFlag=1",
     "ID:i ControlResult:i ControlMessage:s _ControlRecordFlag:i Amount:i", {"1|3|bad|null|10"},
     "ID:i ControlResult:i ControlMessage:s Amount:i", {"1|2|x|11", "2|2|y|20"}, {"1|1||1|11 #1", "2|1||1|20 #2"}},
    {"control: records reset", "keys=ID;insert=false;default=false;ControlResult=1;ControlMessage=\"\"",
     "ID:i ControlResult:i ControlMessage:s", {"1|3|bad", "2|2|w"}, "ID:i", {"2"}, {"1|3|bad", "2|1| #1"}},
    {"control: results taken back, messages joined",
     "keys=ID;insert=false;default=false;ControlResult=max(ControlResult);ControlMessage=sum(ControlMessage)",
     "ID:i ControlResult:i ControlMessage:s", {"1|1|", "2|1|"}, kSameFields, {"1|3|Сумма < 0;", "1|2|Нет кода;"},
     {"1|3|Сумма < 0;Нет кода; #1", "2|1|"}},
    {"a working layer receives records by ID", "keys=ID", "ID:i A:i", {"1|5"}, kSameFields, {"1|6", "2|7"},
     {"1|6 #1", "2|7 #2"}},
    {"IDs far apart, and null IDs, found by their hash", "keys=ID", "ID:i A:i", {"1|1", "1000000000|2", "null|3"},
     kSameFields, {"1000000000|5", "7|1", "null|4", "null|6"}, {"1|1", "1000000000|5 #1", "null|6 #1", "7|1 #2"}},
    {"close 64-bit IDs and a null one found by value", "keys=ID", "ID:l A:i", {"9000000000|1", "null|3"}, kSameFields,
     {"9000000002|5", "9000000000|2", "null|4"}, {"9000000000|2 #1", "null|4 #1", "9000000002|5 #2"}},
    {"IDs that widen the array of groups by value down and up, within it past the IDs seen",
     "keys=K;S=sum(S)", "K:i S:i", {}, kSameFields, {"10|1", "500|1", "5|1", "500|2", "-500|1", "10|1", "540|1"},
     {"10|2 #2", "500|3 #2", "5|1 #2", "-500|1 #2", "540|1 #2"}},
    {"IDs that spread too wide midway go on by hash, the groups made before found again",
     "keys=K;S=sum(S)", "K:i S:i", {"500|1", "null|1"}, kSameFields,
     {"510|1", "2000|1", "400|1", "null|1", "-3000|1", "510|1", "500|1"},
     {"500|2 #1", "null|2 #1", "510|2 #2", "2000|1 #2", "400|1 #2", "-3000|1 #2"}},
    {"64-bit IDs at both ends of their range", "keys=K;S=sum(S)", "K:l S:i", {}, kSameFields,
     {"9223372036854775807|1", "9223372036854775806|1", "-9223372036854775807|1", "9223372036854775807|1", "0|1",
      "-9223372036854775807|1"},
     {"9223372036854775807|2 #2", "9223372036854775806|1 #2", "-9223372036854775807|2 #2", "0|1 #2"}},
    {"a layer takes the rows of an outside set", "keys=*", "ID:i Name:s", {}, "Name:s ID:i", {"b|2", "a|1"},
     {"2|b #2", "1|a #2"}},
    {"an operation with all keys works record by record", "default=true;keys=*;Итог=Сумма",
     "Год:i Код:s Итог:f", {}, "Год:i Код:s Сумма:f", {"2024|A|5", "2024|A|7"}, {"2024|A|5 #2", "2024|A|7 #2"}},
    {"all keys append every row beside equal target rows", "keys=*", "ID:i Name:s", {"1|a"}, kSameFields,
     {"1|a", "2|b"}, {"1|a", "1|a #2", "2|b #2"}},
    {"all keys without default copy only the items", "keys=*; default=false; ID=ID", "ID:i Name:s", {}, kSameFields,
     {"1|a"}, {"1|null #2"}},
    {"all keys without insert change nothing", "keys=*; insert=false; Name='x'", "ID:i Name:s", {"1|a"},
     kSameFields, {"1|a"}, {"1|a"}},
    {"an operation sums into the rows of its keys",
     "default=false;keys=Год,Код;Год=Год;Код=Код;insert=false;Итог=sum(Сумма)", "Год:i Код:s Итог:f",
     {"2024|A|null", "2025|A|1"}, "Год:i Код:s Сумма:f", {"2024|a|5", "2024|A|7", "2025|A|2", "2026|A|9"},
     {"2024|A|12 #1", "2025|A|3 #1"}},
    {"buffer records received with the layer's reference", "keys=*;LayerRef=5", "ID:i LayerRef:i Сумма:f", {},
     "ID:i Сумма:f", {"1|2", "2|3"}, {"1|5|2 #2", "2|5|3 #2"}},
    {"source records learn the calculated record they fed",
     "insert=false;default=false;keys=Код;Код=Код;_CalcRecordID=max(ID)", "ID:i Код:s _CalcRecordID:i",
     {"10|A|null", "11|B|null", "12|C|null"}, "ID:i Код:s", {"1|A", "2|A", "3|B"},
     {"10|A|2 #1", "11|B|3 #1", "12|C|null"}},
    {"new calculated records counted down", "insert=false;default=false;keys=Код;Код=Код;_CalcRecordID=min(ID)",
     "ID:i Код:s _CalcRecordID:i", {"10|A|null"}, "ID:i Код:s", {"-1|A", "-2|A"}, {"10|A|-2 #1"}},
    {"bookkeeping of source records with a text constant as a key",
     "keys=Source,SourceRecordID,CalcRecordID;Source=\"Доходы\";SourceRecordID=ID;CalcRecordID=_CalcRecordID;"
     "ControlRecordFlag=max(0)",
     "Source:s SourceRecordID:i CalcRecordID:i ControlRecordFlag:i", {"Доходы|10|2|1"}, "ID:i _CalcRecordID:i",
     {"10|2", "11|3"}, {"Доходы|10|2|1", "Доходы|11|3|0 #2"}},
    {"control flags carried one level further",
     "insert=false;default=false;keys=Source,SourceRecordID;Source=\"Доходы\";SourceRecordID=CalcRecordID;"
     "ControlRecordFlag=max(ControlRecordFlag)",
     "Source:s SourceRecordID:i CalcRecordID:i ControlRecordFlag:i", {"Доходы|2|7|0", "Расходы|2|8|0"}, kSameFields,
     {"Первичный|40|2|1"}, {"Доходы|2|7|1 #1", "Расходы|2|8|0"}},
    // Handbooks
    {"the last update date of a handbook", "keys=; UpdateDate=max(UpdateDate);", "UpdateDate:t", {},
     "ID:i UpdateDate:t", {"1|15.01.2024", "2|null", "3|01.06.2024 10:30"}, {"01.06.2024 10:30:00 #2"}},
    {"the in-memory maximum into a cleared row", "keys=; dt=max(UpdateDate);", "dt:t", {"null"}, "ID:i UpdateDate:t",
     {"1|15.01.2024", "3|01.06.2024"}, {"01.06.2024 #1"}},
    {"the in-memory maximum keeps a later value", "keys=; dt=max(UpdateDate);", "dt:t", {"01.01.2025"},
     "ID:i UpdateDate:t", {"1|15.01.2024"}, {"01.01.2025"}},
    {"a dataset dereferenced from a handbook with the state of each record",
     "insert=false;default=false;keys=OrgRef;OrgRef=ID;Inn=INN;Kpp=KPP;;OrgRef$State=(((RejectDate is null)?(0):(2)) + "
     "(((DocStateRef is null)or(AcceptDate is not null))?(0):(1)) + (((DateOpen is null) and (DateClose is "
     "null))?(0):((DateOpen is null)?((20240315 > DateClose)?(4):(0)):((DateClose is null)?((20240315 < "
     "DateOpen)?(4):(0)):(((20240315 > DateOpen) and (20240315 < DateClose))?(0):(4))))))",
     "OrgRef:i Inn:s Kpp:s OrgRef$State:i", {"1|null|null|null", "2|null|null|null", "9|null|null|null"},
     "ID:i INN:s KPP:s RejectDate:d DocStateRef:i AcceptDate:d DateOpen:i DateClose:i",
     {"1|7701|01|null|null|null|null|null", "2|7702|02|01.01.2024|5|null|20240101|20240301"},
     {"1|7701|01|0 #1", "2|7702|02|7 #1", "9|null|null|null"}},
    {"a linked field filled from its handbook", "keys=OrgRef;OrgRef=ID;Inn=INN;Kpp=KPP", "OrgRef:i Inn:s Kpp:s",
     {"1|null|null"}, "ID:i INN:s KPP:s", {"1|7701|01", "2|7702|02"}, {"1|7701|01 #1", "2|7702|02 #2"}},
    // Automation
    {"control results of several runs gathered",
     "insert=true;default=false;keys=ID;ID=ID;ControlResult=Max(ControlResult);"
     "ControlMessage=Sum((ControlMessage=\"\")?(\"\"):(ControlMessage + \",\"))",
     "ID:i ControlResult:i ControlMessage:s", {}, kSameFields, {"1|1|", "2|3|Нет суммы", "2|2|Нет кода"},
     {"1|1| #2", "2|3|Нет суммы,Нет кода, #2"}},
    {"gathered control results put back",
     "insert=false;default=false;keys=ID;ID=ID;ControlResult=ControlResult;ControlMessage=ControlMessage",
     "ID:i ControlResult:i ControlMessage:s Amount:i", {"1|null|null|5", "2|null|null|6"},
     "ID:i ControlResult:i ControlMessage:s", {"2|3|Нет суммы,"}, {"1|null|null|5", "2|3|Нет суммы,|6 #1"}},
    // Further forms the system writes
    {"every target row that matches is changed", "keys=CaptionID; default=false; insert=false; CaptionID=ID; ComponentID=ID",
     "ID:i CaptionID:i ComponentID:i", {"1|null|null", "2|1|null", "3|1|null", "4|2|null"}, "ID:i", {"1"},
     {"1|null|null", "2|1|1 #1", "3|1|1 #1", "4|2|null"}},
    {"functions inside aggregates",
     "keys=ID; default=false; insert=false; ID=ComponentID; Дата=max(DateEx(UpdateDate)); ДатаВремя=max(UpdateDate);",
     "ID:i Дата:i ДатаВремя:t", {"1|null|null"}, "ComponentID:i UpdateDate:t", {"1|15.01.2024", "1|01.06.2024"},
     {"1|20240601|01.06.2024 #1"}},
    {"existing register rows increased and marked modified",
     "keys=K;insert=false;update=true;default=true;$UpdateStatus=1;S=sum(S)", "K:i S:f", {"1|10", "3|4"}, kSameFields,
     {"1|5", "2|7"}, {"1|15 #1", "3|4"}},
    {"new register rows inserted", "keys=K;insert=true;update=false;default=true;$UpdateStatus=2;S=sum(S)", "K:i S:f",
     {"1|10"}, kSameFields, {"1|5", "2|7", "2|1"}, {"1|10", "2|8 #2"}},
    {"a status given marks rows whose values stay", "keys=K;insert=false;$updatestatus=1", "K:i S:f", {"1|10"},
     kSameFields, {"1|10"}, {"1|10 #1"}},
    {"flags as numbers and in any case",
     "keys=ParamTab;ParamTab=ParamTab;FieldName=FieldName;Required=Required;default=0;insert=1;update=0",
     "ParamTab:s FieldName:s Required:i Other:i", {"P1|F|0|9"}, kSameFields, {"P1|G|1|1", "P2|H|1|1"},
     {"P1|F|0|9", "P2|H|1|null #2"}},
    {"capitalised flags and a field named by another", "Insert=false;Default=false;keys=ID;ID=ID;Number=DocNumber",
     "ID:i Number:s", {"1|null", "2|null"}, "ID:i DocNumber:s", {"2|Д-17", "3|Д-18"}, {"1|null", "2|Д-17 #1"}},
    {"register rows negated one by one, the sum items joined by \",\"", "keys=*;insert=true;X=sum(-X),Y=sum(-Y)",
     "K:i X:f Y:f", {}, kSameFields, {"1|2|3", "1|4|5"}, {"1|-2|-3 #2", "1|-4|-5 #2"}},
    {"a register with two sum fields posts", "keys=K;insert=true;default=true;X=sum(X),Y=sum(Y);D=0",
     "K:i X:f Y:f D:i", {"1|10|1|5"}, kSameFields, {"1|1|2|9", "2|3|4|9"}, {"1|11|3|0 #1", "2|3|4|0 #2"}},
    {"posted rows merged by the register's keys with their new state and date",
     "keys=K,DocStateRef,BudgetRef,_Register_Delta,REG_DATE;insert=true;default=true;;DocStateRef=1;REG_DATE=20240115;;"
     "_Register_Delta=0;S=sum(S)",
     "K:s DocStateRef:i BudgetRef:i _Register_Delta:i REG_DATE:i S:f ID:i", {}, "ID:i K:s DocStateRef:i BudgetRef:i S:f",
     {"1|0701|2|null|100", "2|0701|2|null|5", "3|0702|9|null|7"},
     {"0701|1|null|0|20240115|105|2 #2", "0702|1|null|0|20240115|7|3 #2"}},
    {"old register rows given their old state and date one by one",
     "keys=*;insert=true;default=true;;DocStateRef=2;REG_DATE=20240115;", "K:s DocStateRef:i REG_DATE:i S:f", {},
     "K:s DocStateRef:i S:f", {"0701|3|100", "0701|3|5"}, {"0701|2|20240115|100 #2", "0701|2|20240115|5 #2"}},
    {"negated old rows merged into the posted ones by the register's keys",
     "keys=K,DocStateRef,BudgetRef,_Register_Delta,REG_DATE;insert=true;default=true;S=sum(S);_Register_Delta=0",
     "K:s DocStateRef:i BudgetRef:i _Register_Delta:i REG_DATE:i S:f", {"0701|2|null|0|20240115|105"}, kSameFields,
     {"0701|2|null|null|20240115|-100", "0702|2|null|null|20240115|-3"},
     {"0701|2|null|0|20240115|5 #1", "0702|2|null|0|20240115|-3 #2"}},
    {"old values of modified document rows met by their own row",
     "keys=ID,DocStateRef,REG_DATE,K;insert=true;default=true;S=sum(S);_Register_Delta=0",
     "ID:i K:s DocStateRef:i REG_DATE:i _Register_Delta:i S:f", {"7|0701|1|20240115|0|130"}, kSameFields,
     {"7|0701|1|20240115|null|-100", "8|0701|1|20240115|null|-4"},
     {"7|0701|1|20240115|0|30 #1", "8|0701|1|20240115|0|-4 #2"}},
    {"a note mapping handed over with its commas", "keys=ID;Note=Text, Author = Who", "ID:i Note:s Author:s", {},
     "ID:i Text:s Who:s", {"1|x|y"}, {"1|x|y #2"}},
    {"commas that stay in their item", "keys=A,B;S=Iif(A=1,2,3),C='x,Y=z',T=1,5", "A:i B:i S:i C:s T:f", {},
     "A:i B:i", {"1|2"}, {"1|2|2|x,Y=z|1,5 #2"}},
    {"a quoted text holding \";\"", "keys=ID;Code='H1;K7'", "ID:i Code:s", {}, "ID:i", {"1"}, {"1|H1;K7 #2"}},
    {"the target row's own value through dest.",
     "keys=FieldName; default=false; insert=true; FieldName=FieldName; ConfirmOnUpdate=dest.ConfirmOnUpdate|4; ",
     "FieldName:s ConfirmOnUpdate:i", {"A|1", "B|2"}, "FieldName:s", {"A", "C"}, {"A|5 #1", "B|2", "C|4 #2"}},
    {"the delete flags merged into a row the update merge made",
     "keys=FieldName; default=false; insert=true; FieldName=FieldName; ConfirmOnDelete=dest.ConfirmOnDelete|8; ",
     "FieldName:s ConfirmOnDelete:i", {"C|null"}, "FieldName:s", {"C"}, {"C|8 #1"}},
    {"a switch over handbook values",
     "insert=false;update=true;keys=facialacccls;facialacccls=ID;GENERALORGFACIALACC=Switch(('1'='1'),ID div 1000000 * "
     "1000000,1,ID)",
     "FacialAccCls:i GeneralOrgFacialAcc:i", {"12345678|null"}, "ID:i", {"12345678"}, {"12345678|12000000 #1"}},
    {"counts and least IDs of duplicates",
     "keys=A; S=sum(S); __BUF_ID__=min(__BUF_ID__); __BUF_CNT__=count(__BUF_ID__);", "A:i S:f __BUF_ID__:i __BUF_CNT__:i",
     {}, "A:i S:f __BUF_ID__:i", {"1|2|3", "1|3|1", "2|5|2"}, {"1|5|1|2 #2", "2|5|2|1 #2"}},
    {"duplicate and missing IDs counted", "keys=ID; default=false; ID=ID; __minID__=count(ID);", "ID:i __minID__:i", {},
     "ID:i", {"1", "2", "1", "null"}, {"1|2 #2", "2|1 #2", "null|0 #2"}},
    {"lists and counts of IDs", "keys=NaturalKey; IDs=LIST(ID); c=Count(ID); default=true; insert=true",
     "NaturalKey:s ID:i IDs:s c:i", {}, "NaturalKey:s ID:i", {"k1|1", "k1|2", "k2|3"},
     {"k1|2|1,2|2 #2", "k2|3|3|1 #2"}},
    {"totals without keys", "Amount=sum(Amount);N=COUNT(*)", "Amount:f N:i", {}, "Amount:f", {"1,5", "null", "2"},
     {"3,5|3 #2"}},
    // Amendment rows
    {"an operation's changed rows over base rows shown: the doubled \";\" and a field UpdateStatus, not $UpdateStatus",
     "default=false;insert=false;keys=A,B,LayerRef;A=A;B=B;S=S;LayerRef=LayerRef;;UpdateStatus=1;UpdateGroupIndex=17;ID=ID",
     "A:s B:s S:i LayerRef:i ID:i UpdateStatus:i UpdateGroupIndex:i", {"a1|b1|100|5|1|null|null", "a2|b2|200|5|2|null|null"},
     kSameFields, {"a1|b1|150|5|11|1|17", "a9|b9|900|5|12|1|17"},
     {"a1|b1|150|5|11|1|17 #1", "a2|b2|200|5|2|null|null"}},
    {"an operation's added rows never change a row with their keys",
     "default=false;update=false;keys=A,B,LayerRef;A=A;B=B;S=S;LayerRef=LayerRef;;UpdateStatus=2;UpdateGroupIndex=17;ID=ID",
     "A:s B:s S:i LayerRef:i ID:i UpdateStatus:i UpdateGroupIndex:i", {"a1|b1|100|5|1|null|null"}, kSameFields,
     {"a1|b1|999|5|13|2|17", "a4|b4|400|5|14|2|17"}, {"a1|b1|100|5|1|null|null", "a4|b4|400|5|14|2|17 #2"}},
    {"an operation's deletion marks over base rows shown",
     "insert=false;default=false;keys=A,B,LayerRef;UpdateStatus=3;UpdateGroupIndex=17;ID=ID",
     "A:s B:s S:i LayerRef:i ID:i UpdateStatus:i UpdateGroupIndex:i", {"a2|b2|200|5|2|null|null"}, kSameFields,
     {"a2|b2|0|5|15|3|17", "a8|b8|0|5|16|3|17"}, {"a2|b2|200|5|15|3|17 #1"}},
    {"indexing fills the percent fields of the keys it finds", "insert=false;default=false;keys=K;S_P=S;;K=K;;",
     "K:s S:f S_P:f", {"k|1000|null", "m|5|null"}, "K:s S:f", {"k|105", "z|50"}, {"k|1000|105 #1", "m|5|null"}},
    {"a relative change sums per key and adds missing keys", "default=false;keys=K1,K2;K1=OK1;K2=OK2;S=sum(OS)",
     "K1:s K2:s S:i", {"k|1|10"}, "OK1:s OK2:s OS:i", {"k|1|5", "k|1|7", "m|2|3"}, {"k|1|22 #1", "m|2|3 #2"}},
    {"register fields merged into operation rows, blanks after \";\"",
     "keys=UpdateGroupIndex; insert=false; default=false; Modif_ИДЗаявки=Заявка_ИД;UpdateGroupIndex=ИД;",
     "UpdateGroupIndex:i Modif_ИДЗаявки:i", {"17|null", "18|null"}, "ИД:i Заявка_ИД:i", {"17|51", "19|52"},
     {"17|51 #1", "18|null"}},
    {"the mean of a group", "keys=K;A=avg(A)", "K:i A:f", {}, kSameFields, {"1|1", "1|2", "1|null", "2|null"},
     {"1|1,5 #2", "2|null #2"}},
    {"values swapped on the set itself", "A=B;B=A", "A:i B:i", {"1|2", "3|3"}, kNoSource, {}, {"2|1 #1", "3|3"}},
    {"an aggregate on the set itself sees its row alone", "S=sum(S);N=count(S)", "S:f N:i", {"2|0", "null|0"},
     kNoSource, {}, {"2|1 #1", "null|0"}},
    {"the same without a null", "S=sum(S);N=count(S)", "S:f N:i", {"2|0", "3|0"}, kNoSource, {}, {"2|1 #1", "3|1 #1"}},
    {"six sums and means over columns without nulls beside a count and a column with one",
     "keys=K;A=sum(A);B=sum(B);C=sum(C);D=sum(D);E=sum(E);M=avg(A);N=count(A);Z=sum(Z)", "K:i A:f B:f C:f D:f E:f M:f N:i Z:f",
     {"2|1|1|1|1|1|100|5|null", "3|1|1|1|1|1|1|1|1"}, "K:i A:f B:f C:f D:f E:f Z:f",
     {"1|1|2|3|4|5|null", "2|10|20|30|40|50|7", "1|1|1|1|1|1|1"},
     {"2|11|21|31|41|51|10|6|7 #1", "3|1|1|1|1|1|1|1|1", "1|2|3|4|5|6|1|2|1 #2"}},
    // Layer rights: own, inherited, excluded without and with inheritance.
    {"users' rights on a layer shown with their loaded state",
     "default=true;Keys=UserRef;"
     "CheckExecTask=((ExecTaskRightKindRef=6) and (ExecTaskIsReject=1) and (InheritedExecTaskRights=0))?0:"
     "((((ExecTaskRightKindRef=6) and (ExecTaskIsReject=0)) or (InheritedExecTaskRights=1))?1:0);"
     "OLDCheckExecTask=((ExecTaskRightKindRef=6) and (ExecTaskIsReject=1) and (InheritedExecTaskRights=0))?0:"
     "((((ExecTaskRightKindRef=6) and (ExecTaskIsReject=0)) or (InheritedExecTaskRights=1))?1:0);"
     "OLDNotCheckExecTask=ExecTaskIsReject",
     "UserRef:i ExecTaskRightKindRef:i ExecTaskIsReject:i InheritedExecTaskRights:i CheckExecTask:i "
     "OLDCheckExecTask:i OLDNotCheckExecTask:i",
     {}, kSameFields,
     {"501|6|0|0|null|null|null", "502|null|null|1|null|null|null", "503|6|1|0|null|null|null",
      "504|6|1|1|null|null|null", "505|null|null|0|null|null|null"},
     {"501|6|0|0|1|1|0 #2", "502|null|null|1|1|1|null #2", "503|6|1|0|0|0|1 #2", "504|6|1|1|1|1|1 #2",
      "505|null|null|0|0|0|null #2"}},
    {"groups' rights on a layer shown with their loaded state",
     "default=true;Keys=GroupRef;CheckExecTask=(ExecTaskRightKindRef=6)?1:0;CheckModifyData=(ModifyDataRightKindRef=7)?1:0;"
     "OLDCheckExecTask=(ExecTaskRightKindRef=6)?1:0;OLDCheckModifyData=(ModifyDataRightKindRef=7)?1:0",
     "GroupRef:i ExecTaskRightKindRef:i ModifyDataRightKindRef:i CheckExecTask:i CheckModifyData:i "
     "OLDCheckExecTask:i OLDCheckModifyData:i",
     {}, kSameFields, {"601|6|null|null|null|null|null", "602|null|7|null|null|null|null"},
     {"601|6|null|1|0|1|0 #2", "602|null|7|0|1|0|1 #2"}},
    // Amendments table
    {"an operation's rows summed into its data column by the binding's keys; rows of no line add lines",
     "insert=true;default=false;keys=КБК,ЛС;КБК=КБК;ЛС=Счет;Сумма_opd_57=Sum(Сумма)",
     "КБК:s ЛС:s Сумма:i Сумма_opd_57:i", {"01|L1|100|null", "02|L2|200|null"}, "КБК:s Счет:s Сумма:i",
     {"01|L1|5", "01|L1|7", "03|L3|9"}, {"01|L1|100|12 #1", "02|L2|200|null", "03|L3|null|9 #2"}},
    {"the paired version's sums into the summary columns",
     "insert=true;default=false;keys=КБК;КБК=КБК;_Сумма=Sum(Сумма);_Сумма1=Sum(Сумма1);_Сумма2=Sum(Сумма2)",
     "КБК:s _Сумма:i _Сумма1:i _Сумма2:i", {"01|null|null|null"}, "КБК:s Сумма:i Сумма1:i Сумма2:i",
     {"01|1|2|3", "04|4|5|6"}, {"01|1|2|3 #1", "04|4|5|6 #2"}},
    {"the paired version's sums after its amendments into the amended summary columns",
     "insert=true;default=false;keys=КБК;КБК=КБК;_СуммаПопр=Sum(Сумма);_Сумма1Попр=Sum(Сумма1);_Сумма2Попр=Sum(Сумма2)",
     "КБК:s _Сумма:i _СуммаПопр:i _Сумма1Попр:i _Сумма2Попр:i", {"01|1|null|null|null"},
     "КБК:s Сумма:i Сумма1:i Сумма2:i", {"01|10|20|30"}, {"01|1|10|20|30 #1"}},
    {"a year's incomes into the general limits, its row made when missing",
     "default=false;keys=Год;Год=2026;Доходы=Sum(Сумма1)", "Год:i Доходы:f Источники:f Расходы:f Остаток:f",
     {"2025|1|2|3|0"}, "КБК:s Сумма:f Сумма1:f Сумма2:f", {"01|5|10|1", "02|6|20|2"},
     {"2025|1|2|3|0", "2026|30|null|null|null #2"}},
    {"a year's sources added to its existing row",
     "default=false;keys=Год;Год=2026;Источники=Sum(Сумма)", "Год:i Доходы:f Источники:f Расходы:f Остаток:f",
     {"2026|30|null|null|null"}, "КБК:s Сумма:f Сумма1:f Сумма2:f", {"01|5|10|1", "02|6|20|2"},
     {"2026|30|11|null|null #1"}},
    {"a year's expenses from the running sum after the last operation",
     "default=false;keys=Год;Год=2027;Расходы=Sum(_op_sumСумма1_201)", "Год:i Доходы:f Источники:f Расходы:f Остаток:f",
     {"2027|9|1|null|null"}, "КБК:s Сумма1:f _op_sumСумма1_201:f", {"01|5|7", "02|6|8"}, {"2027|9|1|15|null #1"}},
    {"an indexing's lines summed from the previous running sum, lines it does not name left out",
     "default=false;insert=false;keys=КБК;Сумма=Sum(_op_sumСумма_102)", "КБК:s Сумма:f", {"A|null", "C|null"},
     "КБК:s Сумма:f _op_sumСумма_102:f", {"A|1000|1320", "B|10|10"}, {"A|1320 #1", "C|null"}},
    // Summary forms
    {"one source's rows into the calculation layer, its designation a literal key",
     ";keys=Код,Источник;Код=Код;Источник='Ф1';Сумма=sum(СуммаИсп)", "Код:s Источник:s Сумма:f", {},
     "Код:s СуммаИсп:f", {"01|5", "01|7", "02|1"}, {"01|Ф1|12 #2", "02|Ф1|1 #2"}},
    {"calculated sums into the distributed columns of the balancing table's rows only",
     "insert=false;default=false;keys=КБК,Год;СуммаDist=Сумма", "КБК:s Год:i Сумма:f СуммаDist:f",
     {"01|2025|100|null", "02|2025|50|7"}, "КБК:s Год:i Сумма:f", {"01|2025|60", "03|2025|9"},
     {"01|2025|100|60 #1", "02|2025|50|7"}},
    // Split balancing
    {"every split row reset to a hidden split row of no group",
     "Поле_Статус= 0;Статус_в_группе= 2;Поле_Видимость= 0;Поле_Состояние= -1",
     "Поле_Статус:i Статус_в_группе:i Поле_Видимость:i Поле_Состояние:i", {"null|null|null|null", "1|3|1|1"}, kNoSource, {},
     {"0|2|0|-1 #1", "0|2|0|-1 #1"}},
    {"the rows of one classification made hidden split rows of its group",
     "Группа= 3;Статус_в_группе= 2;Поле_Видимость= 0;Поле_Состояние= -1",
     "Код:s Группа:i Статус_в_группе:i Поле_Видимость:i Поле_Состояние:i", {"a and b|null|null|null|null", "a|null|null|null|null"},
     kNoSource, {}, {"a and b|3|2|0|-1 #1", "a|null|null|null|null"}, "(Код='a and b')"},
    {"a group's remainder row made from its balanced record",
     "keys = ID;Сумма=Сумма;Код=Код;Группа= 1;Статус_в_группе= 3;Поле_Видимость= 1;Поле_Состояние= -1",
     "ID:i Код:s Сумма:f Группа:i Статус_в_группе:i Поле_Видимость:i Поле_Состояние:i", {"11|0701|30|1|2|0|-1"},
     "ID:i Код:s Сумма:f", {"1|0701|100"}, {"11|0701|30|1|2|0|-1", "1|0701|100|1|3|1|-1 #2"},
     "(Группа=1)and(Статус_в_группе=3)"},
    {"a group's header row refreshed from its balanced record",
     "keys = ID;Сумма=Сумма;Код=Код;Группа= 1;Статус_в_группе= 1;Поле_Видимость= 1;Поле_Состояние= 1",
     "ID:i Код:s Сумма:f Группа:i Статус_в_группе:i Поле_Видимость:i Поле_Состояние:i",
     {"11|0701|30|1|2|0|-1", "1|0701|50|1|1|1|0"}, "ID:i Код:s Сумма:f", {"1|0701|100"},
     {"11|0701|30|1|2|0|-1", "1|0701|100|1|1|1|1 #1"}, "(Группа=1)and(Статус_в_группе=1)"},
};

TEST(GroupData, EveryOptionTextOfTheSystem) {
  for (const GroupCase& c : kCases) {
    // The options differ between cases while the assertions are the same few lines, so a failure
    // could not be traced to its case without this text.
    SCOPED_TRACE(std::string(c.what) + ": " + c.options);
    // The try block sits inside the loop, so an exception in one case is recorded as a failure of
    // that case and the remaining ones still run.
    try {
      auto target = MakeSet(c.targetFields, c.targetRows);
      std::unique_ptr<TStaticSet> source;
      // The null check has to come before the comparison with kSameFields, since kNoSource is a
      // null pointer and must not reach MakeSet as a field list.
      if (c.sourceFields)
        source = MakeSet(c.sourceFields == kSameFields ? c.targetFields : c.sourceFields, c.sourceRows);
      if (c.targetFilter) {
        // Take the filter "(FieldFlags&1<>0) or (FieldType=21)" over the rows A|6|3, B|6|0 and
        // C|21|0. A is shown and becomes 21 and 3&(-2) = 2. B is hidden and stays as it is. C is
        // shown, but its new values 21 and 0 equal the old ones, so it gets no mark.
        target->SetFilter(c.targetFilter);
        target->SetFiltered(true);
      }
      // The source is lent for the call only; the test keeps both sets. With kNoSource, get()
      // returns null, which asks for the grouping of the target on itself.
      target->GroupData(source.get(), c.options);
      EXPECT_EQ(Dump(*target), c.expected);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// The first pass makes a row with sum 5, count 2, "2,3", "2.3." and mean 2,5. The second folds the
// same two source rows in again: 5+5 = 10, 2+2 = 4, and both texts are appended to themselves. A
// mean cannot be folded without knowing how many values it came from, so avg gives the mean of the
// source rows alone and stays at 2,5.
TEST(GroupData, GroupingTwiceFoldsTwiceExceptTheMean) {
  auto target = MakeSet("K:i S:f N:i L:s M:s A:f", {});
  auto source = MakeSet("K:i S:f", {"1|2", "1|3"});
  const char* options = "keys=K;S=sum(S);N=count(S);L=list(S);M=sum(S+'.');A=avg(S)";
  target->GroupData(source.get(), options);
  // This clears the inserted mark left by the first pass, so the #1 in the result shows that the
  // second pass found the row and modified it instead of adding another.
  target->CommitUpdates();
  target->GroupData(source.get(), options);
  EXPECT_EQ(Dump(*target), (std::vector<std::string>{"1|10|4|2,3,2,3|2.3.2.3.|2,5 #1"}));
}

TEST(GroupData, KeysChosenToCollideStillGroupQuickly) {
  // 100,000 keys that share their low 24 hash bits; unseeded they turn the key table into one
  // long probe chain (minutes of work); seeded per grouping they spread.
  constexpr int kKeys = 100000;
  auto target = std::make_unique<TStaticSet>();
  AddFields(*target, "K:l S:i");
  target->Open();
  TStaticSet source;
  AddFields(source, "K:l S:i");
  source.Open();
  TRelation& rel = source.Relation();
  // Room for all 200,000 records is taken in advance, so that filling the source adds little to a
  // test that is about the time of the grouping.
  rel.Reserve(2 * kKeys);
  for (int i = 0; i < 2 * kKeys; ++i) {
    const RecBuf r = rel.AppendRecord();
    // The key numbers run from 1 to 100,000 and then once more, so each key occurs in exactly two
    // records. The cast to 64 bits has to come before the shift: 100,000 << 24 is about 1.7 *
    // 10^12 and would not fit into 32 bits. The shift clears the low 24 bits of the value given to
    // UnmixedKey, which is what makes the keys collide.
    rel.ColumnAt(0).SetInt(r, static_cast<int64_t>(UnmixedKey(static_cast<uint64_t>(1 + i % kKeys) << 24)));
    rel.ColumnAt(1).SetInt(r, 1);
  }
  // The records were written straight into the relation, past the set's own Append and Post. The
  // set has to catch up before GroupData reads it as a source.
  source.Synchronize();
  target->GroupData(&source, "keys=K;S=sum(S)");
  // An ASSERT here and in the loop below stops at the first mismatch. With EXPECT a broken
  // grouping could print up to 100,000 failures.
  ASSERT_EQ(target->RecordCount(), kKeys);
  const Column& sums = target->Relation().ColumnAt(1);
  for (RecBuf r : target->RecordBuffers()) ASSERT_EQ(sums.GetInt(r), 2);
}

// The large integer starts at 2^53 + 1, the smallest positive integer that a double cannot hold.
// Adding 2 and -4 exactly gives 9007199254740991; a path through double would round the start to
// 9007199254740992 and end at 9007199254740990. The last field starts as null, which adds nothing,
// so its sum is just 1 + 2 = 3.
TEST(GroupData, SumsOfCurrencyAndLargeIntegersAreExact) {
  auto target = MakeSet("K:i C:c L:l F:c", {"1|0,1|9007199254740993|null"});
  auto source = MakeSet("K:i C:c L:l I:i", {"1|0,2|2|1", "1|0,0001|-4|2"});
  target->GroupData(source.get(), "keys=K;C=sum(C);L=sum(L);F=sum(I)");
  const TRelation& rel = target->Relation();
  const RecBuf r = target->RecordBuffers().at(0);
  // The raw 64-bit storage is compared, since a value read as a double or as formatted text could
  // hide a difference in the last place. Currency is kept in ten-thousandths: 1000 + 2000 + 1 =
  // 3001.
  EXPECT_EQ(rel.ColumnAt(1).Int64Data()[r], 3001) << "0.1 + 0.2 + 0.0001 in ten-thousandths";
  EXPECT_EQ(rel.ColumnAt(2).Int64Data()[r], 9007199254740991LL) << "no double in between";
  EXPECT_EQ(rel.ColumnAt(3).Int64Data()[r], 30000) << "integers into currency";
}

// All or nothing: an error in any source row has to leave values, marks and pending changes of the
// target as they were before the call, even though earlier rows were fine.
TEST(GroupData, AFailingGroupingLeavesTheTargetAsItWas) {
  struct Failure {
    const char* options;
    const char* sourceFields;
    std::vector<std::string> sourceRows;
  };
  // In each entry the first source row is sound and the second one fails. A grouping that wrote as
  // it went would already have changed or added a row by then: for the first entry 100/4 = 25
  // would stand in the row with key 1 before key 2 divides by zero.
  const Failure failures[] = {
      {"keys=K;N=100/Z", "K:i Z:i", {"1|4", "2|0"}},        // division by zero in the last group
      {"keys=K;N=Z", "K:i Z:s", {"1|5", "3|много"}},        // a text that is no number
      {"keys=K;N=sum(Z)", "K:i Z:s", {"1|5", "3|много"}},   // a sum of a text that is no number
      {"keys=K", "K:s", {"4", "five"}},                      // a key that the target cannot hold
      {"keys=*;N=Z", "K:i Z:s", {"1|5", "3|много"}},        // a copied text that is no number
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.options);
    auto target = MakeSet("K:i N:i", {"1|1", "2|2"});
    auto source = MakeSet(f.sourceFields, f.sourceRows);
    const std::vector<std::string> before = Dump(*target);
    EXPECT_THROW(target->GroupData(source.get(), f.options), EBaseException);
    EXPECT_EQ(Dump(*target), before);
    // Checked apart from the rows, because a change log that kept an entry would not be visible in
    // Dump and would surface only at the next commit or cancel.
    EXPECT_FALSE(target->UpdatesPending());
    // The work slots went back to the store: failing again and again does not make it grow.
    const size_t slots = target->Relation().SlotCapacity();
    for (int i = 0; i < 5; ++i) EXPECT_THROW(target->GroupData(source.get(), f.options), EBaseException);
    EXPECT_EQ(target->Relation().SlotCapacity(), slots);
  }
}

TEST(GroupData, WrongOptionTextsAreRefusedWithTheText) {
  struct Wrong {
    const char* options;
    const char* detail;
  };
  // The entries go from names to syntax. "Nope" is unknown as a target field, as a source field
  // and as a key. "Other" exists in the target, but the source has no such field and no item
  // assigns it, so there is nothing to match it with. A key cannot be an aggregate, since the
  // groups have to be known before anything is summed. The rest are items without "=", values that
  // a flag or a status does not accept, and malformed aggregates.
  const Wrong wrong[] = {
      {"keys=K;Nope=K", "Nope"},
      {"keys=K;N=Nope", "Nope"},
      {"keys=Nope", "Nope"},
      {"keys=Other", "Other"},
      {"keys=N;N=sum(N)", "агрегатной"},
      {"keys=K;garbage", "garbage"},
      {"insert=maybe", "maybe"},
      {"$updatestatus=7", "7"},
      {"keys=K;N=sum(N, N)", "один аргумент"},
      {"keys=K;N=sum(max(N))", "вкладывать"},
      {"keys=K;N=", "пустое выражение"},
  };
  for (const Wrong& w : wrong) {
    SCOPED_TRACE(w.options);
    // The target has the field Other and the source below does not; the entry "keys=Other" depends
    // on that difference.
    auto target = MakeSet("K:i N:i Other:i", {"1|1|1"});
    auto source = MakeSet("K:i N:i", {"1|5", "2|6"});
    try {
      target->GroupData(source.get(), w.options);
      // Reached only when GroupData returned normally. ADD_FAILURE records the failure without
      // throwing, so the check of the rows below still runs.
      ADD_FAILURE() << "accepted";
    } catch (const EBaseException& e) {
      // Only the telling part of the message is looked for, not the whole wording. It is the name
      // or text at fault, or the word that tells one kind of error from another, so that a refusal
      // for a different reason does not pass.
      EXPECT_NE(std::string(e.what()).find(w.detail), std::string::npos) << e.what();
    }
    // The source rows would turn N of key 1 into 5 and add key 2 if the options were applied
    // before they were checked completely.
    EXPECT_EQ(Dump(*target), (std::vector<std::string>{"1|1|1"}));
  }
}

TEST(GroupData, LongAndDeepOptionTextsAnswerQuickly) {
  auto repeat = [](const std::string& piece, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  auto source = MakeSet("K:i N:i", {"1|5"});
  // Long but sound: a keys list of 50,000 names after 50,000 blanks, 100,000 items joined by ",".
  auto target = MakeSet("K:i N:i", {});
  // Two rules show in the result besides the speed. A name repeated in keys changes nothing, and
  // of several assignments to one field the last wins, so N is 2 and not 1. Nor is it the 5 of the
  // source, as an assigned field is not copied by name.
  target->GroupData(source.get(), std::string(50000, ' ') + "keys=K" + repeat(",K", 50000) + ";N=1" + repeat(",N=2", 100000));
  EXPECT_EQ(Dump(*target), (std::vector<std::string>{"1|2 #2"}));
  // Too deep: refused with the expression's error.
  for (const std::string& options : {"keys=K;N=" + repeat("(", 10000) + "1", "keys=K;N=sum(" + repeat("-", 100000) + "N)"}) {
    // A fresh target is made for each text, since the one above already holds a row and the check
    // for emptiness would fail on it.
    auto untouched = MakeSet("K:i N:i", {});
    EXPECT_THROW(untouched->GroupData(source.get(), options), EExpressionError);
    EXPECT_TRUE(Dump(*untouched).empty());
  }
}

// Without the setting "ИВАНОВ" meets "Иванов" and gives 1 + 5 = 6. The matched row keeps its own
// spelling of the key, although fields of the same name are otherwise copied.
TEST(GroupData, TextKeysMatchWithoutRegardToCaseUnlessTheSetAsks) {
  auto target = MakeSet("Name:s N:i", {"Иванов|1"});
  auto source = MakeSet("Name:s N:i", {"ИВАНОВ|5"});
  target->GroupData(source.get(), "keys=Name;N=sum(N)");
  EXPECT_EQ(Dump(*target), (std::vector<std::string>{"Иванов|6 #1"}));
  // Clears the #1 of the first grouping. The second expected list can then show that the old row
  // was not touched again while the other spelling became a new row with 5.
  target->CommitUpdates();
  // The setting is made on the target, and the source is left as it is: the target decides how the
  // keys are compared.
  target->SetCaseSensitiveKeys(true);
  target->GroupData(source.get(), "keys=Name;N=sum(N)");
  EXPECT_EQ(Dump(*target), (std::vector<std::string>{"Иванов|6", "ИВАНОВ|5 #2"}));
}

// A few source rows against a set of many more: only the target rows that may match are looked
// at, by the key whose source values vary most (the name, read without regard to case; then the
// number, null included); duplicated target keys, null keys and new keys behave as always.
TEST(GroupData, AFewRowsIntoAManyTimesLargerSetMatchAsAlways) {
  // Row i holds the name "n" with the last digit of i, then i, 7 and i. L is 7 everywhere and so
  // cannot narrow the search. The two extra rows make 102 in all: one with a null number, and one
  // that repeats the keys of row 50, n0 and 50, with 500 in N.
  std::vector<std::string> many;
  for (int i = 1; i <= 100; ++i) many.push_back("n" + std::to_string(i % 10) + "|" + std::to_string(i) + "|7|" + std::to_string(i));
  many.push_back("n1|null|7|0");
  many.push_back("n0|50|7|500");
  const struct {
    const char* options;
    std::vector<std::string> written;
  } cases[] = {
      {"keys=Name,K,L;N=sum(N)",
       {"n3|3|7|7 #1", "n0|50|7|51 #1", "n1|null|7|2 #1", "n0|50|7|501 #1", "n4|3|7|8 #2", "n9|999|7|9 #2"}},
      {"keys=K,L;N=sum(N)",
       {"n4|3|7|15 #1", "N0|50|7|51 #1", "n1|null|7|2 #1", "N0|50|7|501 #1", "n9|999|7|9 #2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    auto target = MakeSet("Name:s K:i L:i N:i", many);
    auto source = MakeSet("Name:s K:i L:i N:i", {"N0|50|7|1", "n1|null|7|2", "n3|3|7|4", "n4|3|7|8", "n9|999|7|9"});
    target->GroupData(source.get(), c.options);
    std::vector<std::string> written;
    // Only rows with a mark are kept, which saves listing a hundred unchanged ones. None of the
    // names contains "#", so the search cannot hit a value.
    for (const std::string& row : Dump(*target))
      if (row.find('#') != std::string::npos) written.push_back(row);
    EXPECT_EQ(written, c.written);
    // In both cases four of the written rows already existed, so subtracting 4 leaves the added
    // ones: 102 + 6 - 4 = 104 for the first and 102 + 5 - 4 = 103 for the second. An unmarked row
    // that was added or lost would show here.
    EXPECT_EQ(target->RecordCount(), static_cast<int>(many.size() + c.written.size()) - 4);
  }
}

// Three reasons for not being seen are combined. The source hides key 3, so the target's row 3
// keeps its value. The target hides key 2, so that row is not matched and a second one is
// appended, even though the filter hides the new row as well. Key 1 is deleted in the target and
// is appended anew beside the deleted record.
TEST(GroupData, BothSidesWorkThroughTheirViews) {
  auto target = MakeSet("K:i N:i", {"1|1", "2|2", "3|3"});
  auto source = MakeSet("K:i N:i", {"1|10", "2|20", "3|30"});
  source->SetFilter("K <> 3");
  source->SetFiltered(true);
  target->SetFilter("K <> 2");
  target->SetFiltered(true);
  // Delete works on the current record, so the cursor is moved to the first record, the one with
  // key 1, explicitly.
  target->GotoRecord(target->RecordBuffers().at(0));
  target->Delete();  // a deleted row is not shown, so it matches nothing either
  target->GroupData(source.get(), "keys=K");
  EXPECT_EQ(Dump(*target), (std::vector<std::string>{"1|1 #3", "2|2", "3|3", "1|10 #2", "2|20 #2"}));
}

TEST(GroupData, ChangedRowsKeepTheirOldValuesAndCanBeUndone) {
  auto target = MakeSet("K:i N:i", {"1|1", "2|2"});
  // The order is descending by N and is set before the grouping, so the grouping has to move the
  // changed row and place the new one by itself. Key 1 goes from the middle of nowhere near the
  // top at 7, the new row comes in at 5, and key 2 stays at 2.
  target->SetIndexFieldNames("-N");
  auto source = MakeSet("K:i N:i", {"1|7", "3|5"});
  target->GroupData(source.get(), "keys=K");
  std::vector<int64_t> order;
  // The cursor follows the index here, whereas Dump lists in storage order; only this walk can
  // show that the index is right.
  for (target->First(); !target->Eof(); target->Next()) order.push_back(target->FieldByName("N").AsInteger());
  EXPECT_EQ(order, (std::vector<int64_t>{7, 5, 2})) << "the index holds after the grouping";
  target->First();
  // The first row in index order is the one with key 1, whose N went from 1 to 7. Its old value
  // has to be the one from before the grouping, as it is what CancelUpdates restores below.
  // Cancelling also removes the row added for key 3.
  EXPECT_EQ(target->FieldByName("N").OldValue().AsInt32(), 1);
  target->CancelUpdates();
  EXPECT_EQ(Dump(*target), (std::vector<std::string>{"1|1", "2|2"}));
}

TEST(GroupData, CopiedFieldsMarkOnlyTheRowsTheyAlter) {
  // Names copied into every row that refers to a key (several rows per key, no new rows): rows
  // that hold the values already stay unchanged, NaN included.
  auto target = MakeSet("K:i S:s F:f", {"1|old|1", "1|new|2", "2|x|3", "3|keep|4"});
  auto source = MakeSet("K:i S:s F:f", {"1|new|2", "2|x|0"});
  // NaN does not equal itself, so a plain comparison of old and new value would mark such a row
  // each time it is copied. The value is written straight into the columns of both sets, in the
  // rows with key 2.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  target->Relation().ColumnAt(2).SetFloat(target->RecordBuffers()[2], nan);
  // Committed after the direct write, so that nothing pending in the target comes from the
  // preparation and a mark found later is the grouping's.
  target->CommitUpdates();
  source->Relation().ColumnAt(2).SetFloat(source->RecordBuffers()[1], nan);
  target->GroupData(source.get(), "keys=K;insert=false");
  const std::vector<std::string> rows = Dump(*target);
  EXPECT_EQ(rows[0], "1|new|2 #1");
  EXPECT_EQ(rows[1], "1|new|2");
  // Only the absence of a mark is checked, which keeps the test independent of how NaN is written
  // as text.
  EXPECT_EQ(rows[2].find('#'), std::string::npos) << rows[2];
  EXPECT_EQ(rows[3], "3|keep|4");
  // A text cut to a shorter target field is no plain copy: it still arrives, cut.
  auto narrow = std::make_unique<TStaticSet>();
  // Built by hand because AddFields gives text fields the size 100. With size 2 the source's "new"
  // arrives as "ne" and replaces "ab". The source row with key 2 finds no match and is dropped by
  // insert=false, and its field F has no counterpart here.
  narrow->AddField("K", FieldType::Integer);
  narrow->AddField("S", FieldType::String, 2);
  narrow->Open();
  AddRows(*narrow, {"1|ab"});
  narrow->GroupData(source.get(), "keys=K;insert=false;default=true");
  EXPECT_EQ(Dump(*narrow), (std::vector<std::string>{"1|ne #1"}));
}

TEST(GroupData, WithoutCachedUpdatesNothingIsMarked) {
  auto target = MakeSet("K:i N:i", {"1|1"});
  // The options are cleared after loading, which switches the caching of updates off. The grouping
  // then still writes, 7 for key 1 and a new row for key 3, but leaves no status behind.
  target->SetOptions(0);
  auto source = MakeSet("K:i N:i", {"1|7", "3|5"});
  target->GroupData(source.get(), "keys=K");
  EXPECT_EQ(Dump(*target), (std::vector<std::string>{"1|7", "3|5"}));
}

TEST(GroupData, ThePumpedHookSeesEveryRowWrittenOnceAllAre) {
  auto target = MakeSet("K:i N:i", {"1|1", "2|2"});
  auto source = MakeSet("K:i N:i", {"1|7", "3|5", "4|6"});
  std::vector<std::string> seen;
  // The hook notes the record count at the time of each call. It is already 4 in the first one,
  // two old rows and two added, which proves that the calls start only after the last row is
  // written. The index counts the written rows from 0, modified and added alike; the row with key
  // 2 was not written and causes no call.
  target->OnRecordPumped = [&](TStaticSet& set, RecBuf b, int index, int count) {
    seen.push_back(set.SectorByName("N").AsString(b) + " " + std::to_string(index) + "/" + std::to_string(count) +
                   " of " + std::to_string(set.RecordCount()));
  };
  target->GroupData(source.get(), "keys=K");
  EXPECT_EQ(seen, (std::vector<std::string>{"7 0/3 of 4", "5 1/3 of 4", "6 2/3 of 4"}));
}

// Source and target are the same object, so the sums have to be complete before the first row is
// changed. Key 1 has the group sum 2 + 3 = 5, which is added to each of its rows: 2 + 5 = 7 and 3
// + 5 = 8. Key 2 gives 4 + 4 = 8. Reading a row already rewritten would give larger sums.
TEST(GroupData, ASetGroupedFromItselfReadsItsRowsAsTheyWere) {
  auto set = MakeSet("K:i S:f", {"1|2", "1|3", "2|4"});
  set->GroupData(set.get(), "keys=K;S=sum(S)");
  EXPECT_EQ(Dump(*set), (std::vector<std::string>{"1|7 #1", "1|8 #1", "2|8 #1"}));
}

TEST(PumpData, AppendsTheVisibleSourceRowsByFieldName) {
  // The two sets differ in the order of their fields, in the case of "Name" and in one field each.
  // Pumping goes by name without regard to case: Only has no source and becomes null, Extra has no
  // target and is ignored.
  auto target = MakeSet("ID:i Name:s Only:i", {"9|old|1"});
  auto source = MakeSet("name:s ID:i Extra:s", {"a|1|x", "b|2|y", "c|3|z"});
  source->SetFilter("ID <> 2");
  source->SetFiltered(true);
  int pumped = 0;
  target->OnRecordPumped = [&](TStaticSet&, RecBuf, int index, int count) {
    EXPECT_EQ(count, 2);
    EXPECT_EQ(index, pumped++);
  };
  target->PumpData(*source, UpdateStatus::Inserted);
  EXPECT_EQ(Dump(*target), (std::vector<std::string>{"9|old|1", "1|a|null #2", "3|c|null #2"}));
  EXPECT_EQ(pumped, 2);
  // The hook has to go before the second pump. Its index would start from 0 again while the
  // counter stands at 2, and the check inside would fail.
  target->OnRecordPumped = nullptr;
  target->PumpData(*source, UpdateStatus::Unmodified);
  EXPECT_EQ(target->RecordCount(), 5);
  // The two entries come from the first pump. The second brought the same two visible rows, 1 + 2
  // + 2 = 5 records in all, without adding to the log.
  EXPECT_EQ(target->ChangeLog().size(), 2u) << "rows pumped unchanged are no pending change";
}

// Moving rows out and back (PumpChanges, then Clear) leaves every pending change as it was:
// the old values of a modified row, a deleted row, an inserted one.
TEST(PumpData, PumpedChangesKeepStatusesAndOldValues) {
  auto source = MakeSet("ID:i S:i", {"1|10", "2|20", "3|30"});
  source->First();
  // One change of each kind is made: key 1 is modified from 10 to 11, key 2 is deleted and key 4
  // is added with S left null. Key 3 stays unchanged, to show that it gains no mark on the way.
  source->Edit();
  source->FieldByName("S").SetAsInteger(11);
  source->Post();
  source->Next();
  source->Delete();
  source->Append();
  source->FieldByName("ID").SetAsInteger(4);
  source->Post();
  // Deleted records are normally not shown, and pumping reads what its source shows. The set that
  // is read therefore has to show all kinds, here and again for the way back; otherwise the
  // deletion of key 2 would be lost.
  source->SetUpdateRecordTypes(UpdateKinds::All);
  auto aside = MakeSet("ID:i S:i", {});
  PumpChanges(*aside, *source);
  source->Clear();
  EXPECT_FALSE(source->UpdatesPending()) << "emptying records no delete";
  aside->SetUpdateRecordTypes(UpdateKinds::All);
  PumpChanges(*source, *aside);
  EXPECT_EQ(Dump(*source), (std::vector<std::string>{"1|11 #1", "2|20 #3", "3|30", "4|null #2"}));
  // Cancelling is the real test of the old values: key 1 can only return to 10 and key 2 can only
  // reappear if both came through two pumps and a Clear. The added key 4 disappears.
  source->CancelUpdates();
  EXPECT_EQ(Dump(*source), (std::vector<std::string>{"1|10", "2|20", "3|30"})) << "old values came along";
}

TEST(PumpData, AFailingPumpAddsNothing) {
  // The first source text converts to a number and the second does not, so the failure comes when
  // one row could already have been added. That row must not remain.
  auto target = MakeSet("ID:i", {"1"});
  auto source = MakeSet("ID:s", {"2", "drei"});
  EXPECT_THROW(target->PumpData(*source, UpdateStatus::Inserted), EBaseException);
  EXPECT_EQ(Dump(*target), (std::vector<std::string>{"1"}));
}

}  // namespace
