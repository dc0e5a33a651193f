/*
 * Reads applied types and their details from the database, cuts single types out of a full set,
 * and lays a type's settings over a field. Open with -1 also sets the index, ID for types and
 * RECORDINDEX for details, on which the cutting constructors take their range, so a template has
 * to be opened that way before it is cut. FindByContext picks one detail row of a type and cuts it
 * out in the same manner.
 */
#include "engine/manager/uLayerAppliedTypes.h"

#include "engine/manager/uLayerDescription.h"
#include "engine/manager/uMetadataCacheItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

namespace {
// A field of this type has its type replaced by the detail's MasterFieldType in ApplyToField.
constexpr int32_t kAppliedFieldType = 21;
constexpr const char* kNotFound = "Не удалось определить прикладной тип";
constexpr const char* kDetailColumns =
    "ID, MASK, ALIAS, FIELDSIZE, REGEXP, MASTERFIELDTYPE, NOTE, CONTEXT, RECORDINDEX, ERRORMESSAGE";

// A text literal of the filter language: in single quotes, quotes inside doubled.
std::string FilterLiteral(const std::string& text) {
  std::string literal = "'";
  // O'Neil becomes 'O''Neil', so a quote in a field name does not end the literal.
  for (char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
  return literal + "'";
}

// The rows of `source` in the range of `key` on its current index, copied without change marks.
void CutRows(TStaticSet& target, TStaticSet& source, int32_t key) {
  target.AssignFields(source);
  target.Open();
  // Declared before the scope is set, so its destructor runs on every way out, the throw below
  // included.
  TRangeGuard range(source);
  source.SetScope({Variant(key)});
  if (source.IsEmpty()) throw EBaseException("TLayerAppliedType", kNotFound, "Create");
  target.PumpData(source, UpdateStatus::Unmodified);
  target.First();
}

// Prepares the read statement once, then reads the rows of `typeID` (-1: all) with `manager`.
void ReadRows(TStaticSet& data, const char* sender, const char* message, const std::string& allStatement,
              const std::string& oneStatement, int32_t typeID) {
  if (!data.QueryManager()) throw EBaseException(sender, message, "Open");
  // The first Open fixes the statement; later calls on the same object change only the parameter.
  if (Trim(data.SQL()).empty()) data.SetSQL(typeID == -1 ? allStatement : oneStatement);
  data.SetParam("pFieldTypeID", std::to_string(typeID));
  data.Reopen();
}
}  // namespace

// --- TLayerAppliedTypeDetail ---

TLayerAppliedTypeDetail::TLayerAppliedTypeDetail() : ComImplements(false) {
  TStaticSet& d = Data();
  d.AddField("ID", FieldType::Integer);
  d.AddField("Alias", FieldType::String, 255);
  d.AddField("Mask", FieldType::String, 255);
  d.AddField("FieldSize", FieldType::Integer);
  d.AddField("RegExp", FieldType::String, 2048);
  d.AddField("MasterFieldType", FieldType::Integer);
  d.AddField("note", FieldType::String, 1024);
  d.AddField("Context", FieldType::String, 255);
  d.AddField("RECORDINDEX", FieldType::Integer);
  d.AddField("ErrorMessage", FieldType::String, 1024);
}

TLayerAppliedTypeDetail::TLayerAppliedTypeDetail(ILayerAppliedTypeDetail& templateDetail, int32_t key)
    : ComImplements(false) {
  // The meaning of the key depends on the template's index: RECORDINDEX after Open(-1), ID when
  // FindByContext calls.
  CutRows(Data(), templateDetail.Data(), key);
}

void TLayerAppliedTypeDetail::Open(int32_t typeID) {
  std::string columns = kDetailColumns;
  // A column that the cache leaves out reads as empty or 0 through the getters.
  if (const ComPtr<IMetadataCache> cache = GetCurrentMetadataCache(); cache && Data().QueryManager())
    columns = cache->FilterFieldList("LAYERFIELDTYPESDETAIL", columns, Data().QueryManager().Get());
  ReadRows(Data(), "TLayerFieldType", "TLayerFieldType.Open: объект не соединенен с базой данных",
           "[PumpData] {select " + columns + " from LAYERFIELDTYPESDETAIL}",
           "[PumpData] {select " + columns + " from LAYERFIELDTYPESDETAIL where RECORDINDEX=@pFieldTypeID}", typeID);
  if (typeID == -1) Data().SetIndexFieldNames("RECORDINDEX");
  Data().First();
}

ComPtr<ILayerFieldsDescription> TLayerAppliedTypeDetail::ApplyToField(ILayerFieldsDescription* fields) {
  ComPtr<ILayerFieldsDescription> clone =
      fields->CloneFiltered("FieldName=" + FilterLiteral(fields->Get_FieldName()));
  clone->First();
  clone->Edit();
  // With a detail of type 3, mask "000" and size 20, a field of type 21 with no mask and size 10
  // gets type 3 and mask "000" but keeps size 10.
  if (clone->Get_FieldType() == kAppliedFieldType) clone->Set_FieldType(Get_MasterFieldType());
  if (clone->Get_Mask().empty()) clone->Set_Mask(Get_Mask());
  if (clone->Get_FieldSize() == 0) clone->Set_FieldSize(Get_FieldSize());
  clone->Post();
  return clone;
}

ComPtr<ILayerAppliedTypeDetail> TLayerAppliedTypeDetail::FindByContext(const std::string& context) {
  // The constructor called below ranges on the current index, so it must be ID for one row to be
  // cut. The index is left on ID.
  Data().SetIndexFieldNames("ID");
  ComPtr<ILayerAppliedTypeDetail> result;
  for (First(); !Eof(); Next()) {
    const std::string rowContext = Get_Context();
    if (rowContext == context) {
      const int32_t id = Get_ID();
      // An exact match ends the search; asking for an empty context therefore gives the first
      // empty row, not the last.
      return MakeCom<TLayerAppliedTypeDetail>(*this, id);
    }
    if (rowContext.empty()) {
      const int32_t id = Get_ID();
      // Cutting sets a scope on this same dataset and can move its current row, so the place is
      // kept for the loop to go on from.
      const RecBuf position = Data().CurrentRecord();
      result = MakeCom<TLayerAppliedTypeDetail>(*this, id);
      Data().GotoRecord(position);
    }
  }
  return result;
}

// --- TLayerAppliedType ---

TLayerAppliedType::TLayerAppliedType() : ComImplements(false), detail_(MakeCom<TLayerAppliedTypeDetail>()) {
  Data().AddField("ID", FieldType::Integer);
  Data().AddField("Alias", FieldType::String, 255);
}

TLayerAppliedType::TLayerAppliedType(ILayerAppliedType& templateType, int32_t typeID) : ComImplements(false) {
  CutRows(Data(), templateType.Data(), typeID);
  // Get_ID reads the row just cut, so the type must be in place before its details are looked for.
  detail_ = MakeCom<TLayerAppliedTypeDetail>(*templateType.Detail(), Get_ID());
}

void TLayerAppliedType::Open(int32_t typeID) {
  ReadRows(Data(), "TLayerAppliedType", "TLayerAppliedType.Open: объект не соединенен с базой данных",
           "[PumpData] {select ID, ALIAS from LAYERFIELDTYPES}",
           "[PumpData] {select ID, ALIAS from LAYERFIELDTYPES where ID=@pFieldTypeID}", typeID);
  {
    // The details have a dataset of their own and borrow this one's query manager for the block.
    // They are read for every type, whatever typeID is, so they get the RECORDINDEX index.
    TQueryManagerLease lease(detail_->Data(), Data().QueryManager());
    detail_->Open(-1);
  }
  if (typeID == -1) Data().SetIndexFieldNames("ID");
  Data().First();
}

}  // namespace mv
