#pragma once
// Parameters of update queries (IQueryParam, uUpdateQueryItf.h): each reads one column of a
// layer's dataset from the record buffer it is given, so that one query serves every record.
// The dataset must outlive the parameter (the layer keeps both).

#include <string>

#include "engine/dataaccess/uUpdateQueryItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Name and old-data flag; written "?" in a statement.
class TAbstractQueryParam : public ComImplements<TBaseObject, IQueryParam> {
 public:
  TAbstractQueryParam(std::string name, bool useOldData) : name_(std::move(name)), useOldData_(useOldData) {}
  std::string ToString() override { return "?"; }
  std::string GetName() override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  bool GetUseOldData() override { return useOldData_; }
  void SetUseOldData(bool useOld) override { useOldData_ = useOld; }

 private:
  std::string name_;
  bool useOldData_;
};

// A column's value as it is; a null binds a null. Raises the dataset's own error for a field
// it does not have.
class TSectorQueryParam : public ComImplements<TAbstractQueryParam> {
 public:
  TSectorQueryParam(TStaticSet& dataSet, const std::string& fieldName, bool useOldData);
  Variant GetParamData(RecBuf record) override;
  FieldType GetDataType() override { return dataType_; }
  std::string AsString(RecBuf record) override;
  bool IsNull(RecBuf record) override { return sector_.IsNull(record); }

 protected:
  const TSector& Sector() const { return sector_; }

 private:
  FieldType dataType_;
  TSector sector_;
};

// A column that must never be bound null: a null binds the zero of its type (an empty text).
class TNullableSectorQueryParam : public ComImplements<TSectorQueryParam> {
 public:
  using ComImplements::ComImplements;
  Variant GetParamData(RecBuf record) override;
  bool IsNull(RecBuf) override { return false; }
};

// The content of a blob or memo column; an empty one binds a null. Raises for another column.
class TBlobSectorQueryParam : public ComImplements<TAbstractQueryParam> {
 public:
  TBlobSectorQueryParam(TStaticSet& dataSet, const std::string& fieldName, bool useOldData);
  Variant GetParamData(RecBuf record) override;
  FieldType GetDataType() override { return dataType_; }
  std::string AsString(RecBuf) override { return {}; }
  bool IsNull(RecBuf record) override { return sector_.IsNull(record); }

 private:
  FieldType dataType_;
  TSector sector_;
};

// Text carried between a blob and a string: `fromBlob`, a blob or memo column bound as a
// string; else a string column bound as a blob. An empty text binds a null. Raises for a column
// of the wrong kind.
class TBlobStringSectorQueryParam : public ComImplements<TAbstractQueryParam> {
 public:
  TBlobStringSectorQueryParam(TStaticSet& dataSet, const std::string& fieldName, bool useOldData, bool fromBlob);
  Variant GetParamData(RecBuf record) override;
  FieldType GetDataType() override { return fromBlob_ ? FieldType::String : FieldType::Blob; }
  std::string AsString(RecBuf record) override;
  bool IsNull(RecBuf record) override { return sector_.IsNull(record); }

 private:
  TSector sector_;
  bool fromBlob_;
};

// A fixed value: a literal of a condition, bound like the record's values.
class TValueQueryParam : public ComImplements<TAbstractQueryParam> {
 public:
  explicit TValueQueryParam(Variant value);
  Variant GetParamData(RecBuf) override { return value_; }
  FieldType GetDataType() override { return FieldType::Variant; }
  std::string AsString(RecBuf) override;
  bool IsNull(RecBuf) override { return value_.IsNullOrEmpty(); }

 private:
  Variant value_;
};

}  // namespace mv
