/*
 * Adds to a layer's save the statements for values that do not go into one plain column: blobs,
 * kept as rows of LayerBlobs keyed by record and value index, and long texts cut into pieces over
 * several columns. ConnectLongStringAndBlobQueries hooks controllers to the layer's query-forming
 * events; there they take the main query from the parameters, add fields to it or put further
 * queries beside it. The queries carry no record values: their parameters and run conditions read
 * them from the record buffer handed over later.
 */
#include "engine/dataaccess/uLayerBlobQueries.h"

#include "engine/dataaccess/uLayerSelectBuilder.h"
#include "engine/dataaccess/uSQLQueryProcessors.h"
#include "engine/dataaccess/uUpdateQueries.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/docconditions/uConditionConstructor.h"
#include "platform/orvanta/uController.h"

namespace mv {

namespace {

constexpr const char* kBlobTable = "LayerBlobs";
constexpr int32_t kNotStoredFlag = 2;

struct SaveTarget {
  ComPtr<ILayer> layer;
  ComPtr<IParamValues> queries;
  ComPtr<IUpdateQuery> main;
};

// Raises unless "Слой" is a layer with data and "Запросы" a set of queries, so callers may use
// both unchecked. `main` can still be empty; that is not checked here.
SaveTarget TargetOf(const std::string& className, IParamValues* params) {
  CheckRequiredParams(className, params, {"Слой", "Запросы"});
  SaveTarget target{params->Get_AsItf("Слой").As<ILayer>(), params->Get_AsItf("Запросы").As<IParamValues>(), {}};
  if (!target.layer || !target.queries || !target.layer->GetData())
    throw EIllegalArgumentException(className, "Параметры \"Слой\" и \"Запросы\" должны быть слоем и набором запросов",
                                    "Execute");
  target.main = target.queries->Get_AsItf("Основной").As<IUpdateQuery>();
  return target;
}

bool IsSavedField(ILayerFieldsDescription& field) { return field.Get_FieldRole() < 3 && field.Get_SaveIntoDB() != 0; }

// The blob field's value index and whether it has a column of its own holding that index.
struct BlobSlot {
  int index;
  bool hasColumn;
};

// An index fixed by the column name wins and means there is no real column to write; otherwise the
// field takes the running index, which is also written into its own column.
BlobSlot SlotOf(ILayerFieldsDescription& field, int runningIndex) {
  const int fixed = FixedBlobIndex(field.Get_DBName());
  return fixed >= 0 ? BlobSlot{fixed, false} : BlobSlot{runningIndex, true};
}

// Statements on LayerBlobs for one blob field of the saving layer.
class BlobStatements {
 public:
  // Copies the field's name because the caller's `field` is a cursor that moves on; the layer and
  // its data are held by reference and must outlive this object.
  BlobStatements(ILayer& layer, ILayerFieldsDescription& field, int index)
      : layer_(layer), data_(*layer.GetData()), fieldName_(field.Get_FieldName()), index_(index) {}

  ComPtr<IUpdateQuery> Insert() {
    auto query = MakeCom<TInsertRecordQuery>(kBlobTable);
    query->GetFields()->Put("RecordID", RecordId());
    query->GetFields()->Put("ValueIndex", MakeCom<TConstantQueryValue>(std::to_string(index_)));
    query->GetFields()->Put("ValueData", Value());
    return Settle(query, MakeCom<TInsertSQLQueryProcessor>(Manager()), faRaise, 1);
  }
  ComPtr<IUpdateQuery> Update() {
    auto query = MakeCom<TModifyRecordQuery>(kBlobTable);
    query->GetFields()->Put("ValueData", Value());
    query->SetCondition(ValueCondition());
    // The update expects one row; when the record has no LayerBlobs row for this index yet, the
    // fallback insert adds it.
    query->SetFallbackQuery(Insert());
    return Settle(query, MakeCom<TModifySQLQueryProcessor>(Manager()), faFallback, 1);
  }
  ComPtr<IUpdateQuery> Delete() {
    auto query = MakeCom<TDeleteRecordQuery>(kBlobTable);
    query->SetCondition(ValueCondition());
    return Settle(query, MakeCom<TDeleteSQLQueryProcessor>(Manager()), faIgnore, -1);
  }
  // Runs only for records whose value the mode asks for.
  ComPtr<IUpdateQuery> Conditioned(ComPtr<IUpdateQuery> query, TProcessBlobQueryCondition::Mode mode) {
    // The flag and the controller belong together: the query asks through the event before it
    // runs, and the controller answers for the record at hand.
    query->SetCheckCanExecute(true);
    query.As<IEventedObject>()->ConnectController(kCanExecuteQueryEvent,
                                                  MakeCom<TProcessBlobQueryCondition>(data_, fieldName_, mode));
    return query;
  }

 private:
  ComPtr<IQueryManager> Manager() { return layer_.GetCustomizer()->GetLayerQueryManager(); }
  ComPtr<IQueryValue> RecordId() { return MakeCom<TSectorQueryParam>(data_, "ID", false); }
  ComPtr<IQueryValue> Value() {
    // The type of the dataset's field decides: a text field kept in LayerBlobs goes through the
    // string variant.
    if (data_.FieldByName(fieldName_).DataType() == FieldType::Blob)
      return MakeCom<TBlobSectorQueryParam>(data_, fieldName_, false);
    return MakeCom<TBlobStringSectorQueryParam>(data_, fieldName_, false, false);
  }
  ComPtr<IDocCondition> ValueCondition() {
    auto conditions = MakeCom<TConditionConstructor>();
    return conditions->CreateCondition(
        coAnd, {Variant(conditions->CreateCondition(
                    coEqual, {Variant(conditions->CreateFieldOperand("RecordID")),
                              Variant(conditions->CreateParamOperand(RecordId()))})),
                Variant(conditions->CreateCondition(
                    coEqual, {Variant(conditions->CreateFieldOperand("ValueIndex")), Variant(int32_t{index_})}))});
  }
  template <class Query>
  ComPtr<IUpdateQuery> Settle(ComPtr<Query> query, ComPtr<IUpdateQueryProcessor> processor, uint8_t failAction,
                              int32_t expectedRows) {
    query->SetOrder(kBlobQueriesOrder);
    query->SetFailAction(failAction);
    query->SetExpectedRowsAffected(expectedRows);
    query->SetProcessor(std::move(processor));
    return query;
  }

  ILayer& layer_;
  TStaticSet& data_;
  std::string fieldName_;
  int index_;
};

// The column of the record's ID in the record-wide delete of every blob of a record.
ComPtr<IUpdateQuery> DeleteAllBlobs(ILayer& layer) {
  auto conditions = MakeCom<TConditionConstructor>();
  auto query = MakeCom<TDeleteRecordQuery>(kBlobTable);
  // A deleted record needs no value index or run condition: one statement on RecordID clears its
  // rows for all blob fields. Finding none is accepted, as the record may have had no blob values.
  query->SetCondition(conditions->CreateCondition(
      coEqual, {Variant(conditions->CreateFieldOperand("RecordID")),
                Variant(conditions->CreateParamOperand(MakeCom<TSectorQueryParam>(*layer.GetData(), "ID", false)))}));
  query->SetOrder(kBlobQueriesOrder);
  query->SetFailAction(faIgnore);
  query->SetExpectedRowsAffected(-1);
  query->SetProcessor(MakeCom<TDeleteSQLQueryProcessor>(layer.GetCustomizer()->GetLayerQueryManager()));
  return query;
}

// Piece `number` of `length` characters of a UTF-8 text; empty past its end.
std::string Piece(const std::string& text, int32_t length, int32_t number) {
  // Counts characters, not bytes, so none is split between two columns. For "абвгд" (10 bytes)
  // with length 2, piece 1 skips to byte 4 and returns "вг", piece 2 returns "д", and piece 3
  // starts at the end and is empty.
  size_t position = 0;
  const auto skipCharacters = [&text, &position](int64_t count) {
    for (; count > 0 && position < text.size(); --count) {
      // Steps over the lead byte, then over the continuation bytes, which in UTF-8 have 10 as
      // their top two bits.
      ++position;
      while (position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) ++position;
    }
  };
  // Widened before multiplying, as length times number can exceed 32 bits.
  skipCharacters(static_cast<int64_t>(length) * number);
  const size_t begin = position;
  skipCharacters(length);
  return text.substr(begin, position - begin);
}

}  // namespace

void TCreateBlobQueries::Execute(IParamValues* params) {
  const SaveTarget target = TargetOf(ClassName(), params);
  if (!target.main) return;
  const auto insert = target.main.As<IInsertRecordQuery>();
  const auto modify = target.main.As<IModifyRecordQuery>();
  bool anyBlob = false;
  int runningIndex = 0;
  ComPtr<ILayerFieldsDescription> fields = target.layer->GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    // Fields are skipped before an index is taken, so the numbering covers the saved blob fields
    // only, in description order. Changing that set or order can renumber fields without a fixed
    // index, while rows already in LayerBlobs keep their old ValueIndex.
    if (!fields->IsBlob() || !IsSavedField(*fields)) continue;
    anyBlob = true;
    const BlobSlot slot = SlotOf(*fields, runningIndex);
    // A fixed index moves the running one as well: for a field without a fixed index, one fixed at
    // 5 and another without, the slots are 0, 5 and 6.
    runningIndex = slot.index + 1;
    BlobStatements statements(*target.layer, *fields, slot.index);
    const std::string suffix = std::to_string(slot.index);
    if (insert) {
      target.queries->Set_AsItf("ВставкаБлобов" + suffix,
                                statements.Conditioned(statements.Insert(), TProcessBlobQueryCondition::ForInsert));
    } else if (modify) {
      // The update and the delete are both queued, but their conditions are opposites, so for one
      // record only one of them may run.
      target.queries->Set_AsItf("ОбновлениеБлобов" + suffix,
                                statements.Conditioned(statements.Update(), TProcessBlobQueryCondition::ForUpdate));
      target.queries->Set_AsItf("УдалениеБлобов" + suffix,
                                statements.Conditioned(statements.Delete(), TProcessBlobQueryCondition::ForDelete));
    }
    if ((insert || modify) && slot.hasColumn)
      target.main.As<ITableRecordFieldsUpdateQuery>()->GetFields()->Put(
          fields->Get_DBName(), MakeCom<TConstantQueryValue>(std::to_string(slot.index)));
  }
  if (anyBlob && target.main.As<IDeleteRecordQuery>())
    target.queries->Set_AsItf("УдалениеБлобов", DeleteAllBlobs(*target.layer));
}

TProcessBlobQueryCondition::TProcessBlobQueryCondition(TStaticSet& data, const std::string& fieldName, Mode mode)
    : sector_(data.SectorByName(fieldName)), mode_(mode) {}

void TProcessBlobQueryCondition::Execute(IParamValues* params) {
  const auto record = static_cast<RecBuf>(params->Get_Value("Данные").AsInt64());
  // An empty value counts as null: on insert no blob row is written, and on modification the
  // stored row is deleted.
  const bool isNull = sector_.IsNull(record) || sector_.AsString(record).empty();
  params->Set_AsBoolean("МожноВыполнять", mode_ == ForDelete ? isNull : !isNull);
}

TLongStringSectorQueryParam::TLongStringSectorQueryParam(TStaticSet& dataSet, int32_t pieceLength, int32_t pieceNumber,
                                                         const std::string& fieldName)
    : ComImplements(dataSet, fieldName, false), pieceLength_(pieceLength), pieceNumber_(pieceNumber) {
  if (pieceLength <= 0 || pieceNumber < 0)
    throw EIllegalArgumentException("TLongStringSectorQueryParam", "Недопустимая длина или номер части длинной строки",
                                    "Create");
  // The piece number keeps the parameter names apart, since the pieces of one field share its
  // name: ls_Text0, ls_Text1.
  SetName("ls_" + fieldName + std::to_string(pieceNumber));
}

Variant TLongStringSectorQueryParam::GetParamData(RecBuf record) {
  // A null text gives null for each of its pieces, but a piece past the end of a shorter text is
  // an empty string, which overwrites what a longer text left in that column.
  if (Sector().IsNull(record)) return Variant::Null();
  return Variant(AsString(record));
}

std::string TLongStringSectorQueryParam::AsString(RecBuf record) {
  if (Sector().IsNull(record)) return {};
  return Piece(Sector().AsString(record), pieceLength_, pieceNumber_);
}

int32_t LongStringPieceLength(const std::string& tableName, const std::string& column) {
  // Both tests must hold: "formula2" in LayerFields gets kFormulaPieceLength, while the same
  // column in another table, or "Form" in LayerFields, gets kLongStringPieceLength.
  const bool formula = column.size() >= 7 && SameText(column.substr(0, 7), "Formula");
  return formula && SameText(tableName, "LayerFields") ? kFormulaPieceLength : kLongStringPieceLength;
}

void TModifyQueryForLongStrings::Execute(IParamValues* params) {
  const SaveTarget target = TargetOf(ClassName(), params);
  const auto main = target.main.As<ITableRecordFieldsUpdateQuery>();
  // A delete writes no columns, so it is left as it is even if it offers the record-fields
  // interface.
  if (!main || target.main.As<IDeleteRecordQuery>()) return;
  TStaticSet& data = *target.layer->GetData();
  ComPtr<ILayerFieldsDescription> fields = target.layer->GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) {
    if (!fields->IsCompositeDBName() || !IsSavedField(*fields) || (fields->Get_FieldFlags() & kNotStoredFlag)) continue;
    const std::string name = fields->Get_FieldName();
    const std::vector<std::string> columns = ReadCommaList(fields->Get_DBName());
    if (columns.size() == 1) {
      main->GetFields()->Put(columns[0], MakeCom<TSectorQueryParam>(data, name, false));
      continue;
    }
    // The position in the comma list is the piece number, so the order of the list is the order of
    // the text. A piece starts at its own length times its number, so the columns of one field
    // must share a piece length to join up without gaps or overlaps.
    for (size_t i = 0; i < columns.size(); ++i)
      main->GetFields()->Put(columns[i], MakeCom<TLongStringSectorQueryParam>(
                                             data, LongStringPieceLength(main->GetTableName(), columns[i]),
                                             static_cast<int32_t>(i), name));
  }
}

namespace {

bool AnyField(ILayer& layer, bool (ILayerFieldsDescription::*test)()) {
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next())
    if (((*fields).*test)()) return true;
  return false;
}

void ConnectLongStrings(ILayer& layer) {
  // One object can serve both events because Execute takes the layer and the queries from its
  // parameters.
  auto controller = MakeCom<TModifyQueryForLongStrings>();
  layer.ConnectController("ФормированиеЗапросовНаВставку", controller);
  layer.ConnectController("ФормированиеЗапросовНаИзменение", controller);
}

}  // namespace

void ConnectLongStringAndBlobQueries(ILayer& layer) {
  if (AnyField(layer, &ILayerFieldsDescription::IsCompositeDBName)) ConnectLongStrings(layer);
  if (AnyField(layer, &ILayerFieldsDescription::IsBlob)) {
    // Deletion is connected too, unlike for long strings: rows of LayerBlobs need a statement of
    // their own, while text pieces go with the record's row.
    auto blobs = MakeCom<TCreateBlobQueries>();
    for (const char* event :
         {"ФормированиеЗапросовНаВставку", "ФормированиеЗапросовНаИзменение", "ФормированиеЗапросовНаУдаление"})
      layer.ConnectController(event, blobs);
  }
}

void TConnectLongFieldsAspect::Execute(IParamValues* params) {
  // Raises before a controller is connected when "Слой" is missing or is not a layer.
  CheckRequiredParams(ClassName(), params, {"Слой"});
  ComPtr<ILayer> layer = params->Get_AsItf("Слой").As<ILayer>();
  if (!layer) throw EIllegalArgumentException(ClassName(), "Параметр \"Слой\" должен быть слоем", "Execute");
  if (!AnyField(*layer, &ILayerFieldsDescription::IsCompositeDBName)) ConnectLongStrings(*layer);
}

}  // namespace mv
