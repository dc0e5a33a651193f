#pragma once
// The field-type registry: every layer field carries an integer type code (column "FieldType"
// of its description); the registry maps each code to a field-type object that knows which
// dataset field holds a value of the type and how it is set up from the field's metadata, how a
// grid column shows and edits it, and how a text is written into it. No other part of the
// system defines type codes; uLayerFieldTypeCodes.h names the ones code tests for.
//
// Codes (21 does not exist): 1 integer, 2 and 4 amount, 3 string, 5 date, 6 classifier code,
// 7 flag, 8 enumeration, 9 reference, 10 digits as text, 11 date and time, 12 document number,
// 13 record of another layer, 14 and 19 detail, 15 integer, 16 blob, 17 text blob,
// 18 set of enumeration values, 20 multi-numeric text, 22 classifier code as text,
// 23 exact amount, 24 memo.
//
// The registry is built once per process on first use and read-only afterwards, so it may be
// read from any thread.

#include <map>
#include <memory>
#include <string>

#include "platform/zelmar5/uGridColumnItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

class TEnumStore;

class TLayerFieldTypeBase {
 public:
  virtual ~TLayerFieldTypeBase() = default;
  // A bare field of the type named `name`, added to `owner`.
  virtual TField& CreateField(TStaticSet& owner, const std::string& name);
  // The field described by the row on which the cursor of `fields` stands, added to `owner`.
  virtual TField& CreateField(TStaticSet& owner, ILayerFieldsDescription& fields) = 0;
  // Adds and sets up the grid column of the current field row; `enums` serves enumeration
  // columns and may be null for the other types.
  virtual TGridColumn& AddColumn(IGridColumns& columns, ILayerFieldsDescription& fields, TEnumStore* enums);
  // Writes a text value into a field of the type.
  virtual void SetFieldText(TField& field, const std::string& text);

 protected:
  // Names the field, attaches it and sets caption, required and read-only from the current row.
  static TField& AttachDescribed(TStaticSet& owner, std::unique_ptr<TField> field, ILayerFieldsDescription& fields);
  // The column set up from the current row as every type has it.
  static TGridColumn& AddCommonColumn(IGridColumns& columns, ILayerFieldsDescription& fields);
};

class TLayerFieldTypes {
 public:
  TLayerFieldTypes();
  // Raises "TLayerFieldTypes.GetFieldType: Неизвестный тип поля <code>" for a code not registered.
  TLayerFieldTypeBase& GetFieldType(int32_t code) const;
  // Puts the object under the code, replacing the object of a code that is present.
  void RegisterFieldType(int32_t code, std::unique_ptr<TLayerFieldTypeBase> type);
  // The codes in ascending order.
  std::vector<int32_t> Codes() const;

 private:
  std::map<int32_t, std::unique_ptr<TLayerFieldTypeBase>> types_;
};

// The process-wide registry with the system's 23 types.
const TLayerFieldTypes& LayerFieldTypes();

// A long text is a text field whose DBName lists several columns: its value is saved cut into
// pieces of this many characters, piece i into the i-th column, so its dataset field holds as many
// characters as its pieces do (no more than its "FieldSize" when that is given).
inline constexpr int32_t kLongStringPieceLength = 1024;

// Shorthands over the registry: the field of a description row, a bare field, a text written.
TField& CreateLayerField(TStaticSet& owner, ILayerFieldsDescription& fields);
TField& CreateLayerField(TStaticSet& owner, int32_t typeCode, const std::string& name);

// The type codes whose values are texts (level formulas of such fields compute texts).
bool IsStringFieldType(int32_t typeCode);
// Whether a physical table is one of the shared layer-data tables.
bool IsTableOfLayerDataClass(const std::string& tableName);

// The characters a multi-numeric field (code 20) accepts, read from its mask.
std::u32string ValidCharsFromMask(const std::string& mask);

}  // namespace mv
