/*
 * Reads single columns of a dataset out of whichever record buffer the caller passes, and turns
 * them into values to bind. The constructors look up the column once and keep its sector, so
 * binding a record needs no further search by name and does not depend on the row the dataset
 * stands on. The classes differ in which columns they accept and in what a null or empty content
 * becomes.
 */
#include "engine/dataaccess/uQueryParams.h"

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {

// `what` ends the message: " не является блоб-полем" and the like.
std::string NotOfKind(const std::string& className, const std::string& fieldName, const std::string& what) {
  return className + ".Create: указанное поле \"" + fieldName + "\"" + what;
}

bool IsBlobType(FieldType type) { return type == FieldType::Blob || type == FieldType::Memo; }

// Null and empty content end the same way, as a null, so a statement cannot tell a blob that was
// never filled from one that was emptied.
Variant ContentOrNull(const TSector& sector, RecBuf record) {
  if (sector.IsNull(record)) return Variant::Null();
  std::string content = sector.AsString(record);
  return content.empty() ? Variant::Null() : Variant(std::move(content));
}

}  // namespace

TSectorQueryParam::TSectorQueryParam(TStaticSet& dataSet, const std::string& fieldName, bool useOldData)
    : ComImplements(fieldName, useOldData),
      dataType_(dataSet.FieldByName(fieldName).DataType()),
      sector_(dataSet.SectorByName(fieldName)) {}

Variant TSectorQueryParam::GetParamData(RecBuf record) {
  return sector_.IsNull(record) ? Variant::Null() : sector_.AsVariant(record);
}

std::string TSectorQueryParam::AsString(RecBuf record) {
  return sector_.IsNull(record) ? std::string() : sector_.AsString(record);
}

Variant TNullableSectorQueryParam::GetParamData(RecBuf record) {
  if (!Sector().IsNull(record)) return Sector().AsVariant(record);
  // A null text column gives "", and a column of any other type, dates included, gives the 32-bit
  // integer 0.
  return IsTextType(GetDataType()) ? Variant(std::string()) : Variant(int32_t{0});
}

TBlobSectorQueryParam::TBlobSectorQueryParam(TStaticSet& dataSet, const std::string& fieldName, bool useOldData)
    : ComImplements(fieldName, useOldData),
      dataType_(dataSet.FieldByName(fieldName).DataType()),
      sector_(dataSet.SectorByName(fieldName)) {
  // The column has already been looked up by the initializers, so a missing field raises there and
  // only an existing one of another type gets this message.
  if (!IsBlobType(dataType_))
    throw EBaseException("TBlobSectorQueryParam", NotOfKind("TBlobSectorQueryParam", fieldName, " не является блоб-полем"),
                         "Create");
}

Variant TBlobSectorQueryParam::GetParamData(RecBuf record) { return ContentOrNull(sector_, record); }

TBlobStringSectorQueryParam::TBlobStringSectorQueryParam(TStaticSet& dataSet, const std::string& fieldName,
                                                         bool useOldData, bool fromBlob)
    : ComImplements(fieldName, useOldData), sector_(dataSet.SectorByName(fieldName)), fromBlob_(fromBlob) {
  const FieldType type = dataSet.FieldByName(fieldName).DataType();
  // The direction decides which column is accepted: for fromBlob the source must be a blob or
  // memo, otherwise a plain or wide string.
  const bool fits = fromBlob ? IsBlobType(type) : type == FieldType::String || type == FieldType::WideString;
  if (!fits)
    throw EBaseException("TBlobStringSectorQueryParam",
                         NotOfKind("TBlobStringSectorQueryParam", fieldName,
                                   fromBlob ? " не является BLOB-полем" : " не является строковым полем"),
                         "Create");
}

Variant TBlobStringSectorQueryParam::GetParamData(RecBuf record) { return ContentOrNull(sector_, record); }

std::string TBlobStringSectorQueryParam::AsString(RecBuf record) {
  return sector_.IsNull(record) ? std::string() : sector_.AsString(record);
}

// Every fixed value starts out with the same name "P" and without the old-data flag; the record
// handed to its methods plays no part.
TValueQueryParam::TValueQueryParam(Variant value) : ComImplements("P", false), value_(std::move(value)) {}

std::string TValueQueryParam::AsString(RecBuf) { return value_.AsString(); }

}  // namespace mv
