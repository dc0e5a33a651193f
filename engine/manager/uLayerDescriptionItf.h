#pragma once
// The engine's view of a layer's metadata: the layer description (one row of Layers), its field
// descriptions (the layer's rows of LayerFields), one field as an object, and the control rules
// a layer requires (LayerNeedControl).
//
// A description is data held in in-memory datasets with cached updates: it can be edited,
// cloned, pumped from another description and cut out of a template of all layers without
// touching the database; it is never written back to the metadata tables. Descriptions are used
// on the calling thread only (no locks).
//
// Failures are EBaseException (or a descendant) with the Russian message of the operation.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uEntityItf.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// Field roles (column "FieldRole").
namespace FieldRole {
inline constexpr int32_t HiddenSystem = -1;  // system field the layer does not save as data
inline constexpr int32_t System = 0;
inline constexpr int32_t Key = 1;
inline constexpr int32_t Value = 2;            // aggregated value
inline constexpr int32_t CalculatedValue = 3;  // aggregated value calculated by formula
inline constexpr int32_t Data = 4;             // read-only unless "ReadOnly" is 3
inline constexpr int32_t GroupHeader = 5;
}  // namespace FieldRole

// The dataset operations every description shares; all act on the description's own dataset
// (Data()). Moving, editing and posting behave as the dataset's operations of the same names.
struct IGroupDataSet : virtual IObject {
  MV_INTERFACE("{2A7BCA37-12E8-4951-9A99-47985A5F814A}", IObject);
  virtual bool Eof() = 0;
  virtual int32_t RecordCount() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual void Prior() = 0;
  virtual void Insert() = 0;
  virtual void Edit() = 0;
  virtual void Append() = 0;
  virtual void Delete() = 0;
  virtual void Post() = 0;
  virtual void Cancel() = 0;
  // The column of the current row; raises when there is no such column.
  virtual TField& FieldByName(const std::string& name) = 0;
  // The dataset's grouping of `source` into this dataset by an option text (uGroupData.h).
  virtual void GroupData(TStaticSet* source, const std::string& options) = 0;
  // The column, or nullptr.
  virtual TField* FindField(const std::string& name) = 0;
  // The dataset's Locate; true and positioned when found.
  virtual bool Locate(const std::string& keyFields, const Variant& values, LocateOptions options = {}) = 0;
  // The dataset that holds the rows (owned by the description).
  virtual TStaticSet& Data() = 0;
};

struct ILayerFieldDescription;

// The control rules a layer requires: one row per rule, column "ControlRef".
struct ILayerControlDescription : virtual IGroupDataSet {
  MV_INTERFACE("{5C024BE1-416B-41E6-A229-FC6077E2C8E0}", IGroupDataSet);
  virtual void Set_ControlRef(int32_t value) = 0;
  virtual int32_t Get_ControlRef() = 0;
  // Prepares the read statement (kept; a prepared statement is not replaced).
  virtual void PrepareSQL() = 0;
  // Reads the rules of the layer (-1: of all layers) through the dataset's query manager.
  // Raises "TLayerControlDescription.Open: объект не соединенен с базой данных" without one.
  virtual void Open(int32_t layerId) = 0;
};

// The fields of a layer: a cursor over the field rows. Getters and setters act on the current row.
struct ILayerFieldsDescription : virtual IGroupDataSet {
  MV_INTERFACE("{1FAC9FFB-33FC-4EFF-8B0A-A6ED66BFDE7E}", IGroupDataSet);
  // --- Getters of the current row ---
  virtual int32_t Get_ID() = 0;
  virtual std::string Get_FieldName() = 0;
  virtual std::string Get_DisplayLabel() = 0;
  virtual std::string Get_DBName() = 0;
  virtual int32_t Get_FieldType() = 0;
  virtual int32_t Get_FieldRole() = 0;
  virtual std::string Get_DefaultValue() = 0;
  virtual bool IsReadOnly() = 0;  // "ReadOnly" = 1
  virtual int32_t Get_Required() = 0;
  virtual bool IsHidden() = 0;      // "Hidden" = 1
  virtual bool IsHiddenMark() = 0;  // "Hidden" = 2
  virtual int32_t Get_FieldSize() = 0;
  virtual std::string Get_Mask() = 0;
  // "ClsName" with the six mapped names replaced ("FacialAccCls" reads "FacialAcc_Cls", ...).
  virtual std::string Get_ClsName() = 0;
  virtual int32_t Get_EnumRef() = 0;
  virtual std::string Get_HandlerName() = 0;
  virtual int32_t Get_LinkedField() = 0;
  virtual std::string Get_LinkedName() = 0;
  virtual std::string Get_AggregateFunc() = 0;
  // "Formula1" followed by "Formula2".
  virtual std::string Get_Formula() = 0;
  virtual int32_t Get_FieldPosition() = 0;
  virtual int32_t Get_Width() = 0;
  virtual int32_t Get_ValidateValues() = 0;
  virtual int32_t Get_FieldTypeRef() = 0;
  virtual int32_t Get_FieldFlags() = 0;
  virtual std::string Get_RegExpress() = 0;

  // --- Setters of the current row (the row must be in edit or insert) ---
  virtual void Set_AggregateFunc(const std::string& value) = 0;
  virtual void Set_ClsName(const std::string& value) = 0;
  virtual void Set_DBName(const std::string& value) = 0;
  virtual void Set_DefaultValue(const std::string& value) = 0;
  virtual void Set_DisplayLabel(const std::string& value) = 0;
  virtual void Set_EnumRef(int32_t value) = 0;
  // Sets the changed flag unless the row is being inserted.
  virtual void Set_FieldName(const std::string& value) = 0;
  virtual void Set_FieldPosition(int32_t value) = 0;
  virtual void Set_FieldRole(int32_t value) = 0;
  virtual void Set_FieldSize(int32_t value) = 0;
  virtual void Set_FieldType(int32_t value) = 0;
  // Up to 512 characters go to "Formula1" (and "Formula2" is cleared), the rest to "Formula2",
  // which is widened first when it is too short for the rest.
  virtual void Set_Formula(const std::string& value) = 0;
  virtual void Set_HandlerName(const std::string& value) = 0;
  virtual void SetHidden(bool hidden) = 0;      // 1 or 0
  virtual void SetHiddenMark(bool mark) = 0;    // true stores 2; false does nothing
  virtual void Set_ID(int32_t value) = 0;
  virtual void Set_LinkedField(int32_t value) = 0;
  virtual void Set_LinkedName(const std::string& value) = 0;
  virtual void Set_Mask(const std::string& value) = 0;
  // true stores 1; false stores 0 unless the stored value is above 1, which then stays.
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual void Set_Required(bool required) = 0;
  virtual void Set_ValidateValues(bool validate) = 0;
  virtual void Set_Width(int32_t value) = 0;
  virtual void Set_FieldTypeRef(int32_t value) = 0;
  virtual void Set_RegExpress(const std::string& value) = 0;
  virtual void Set_FieldFlags(int32_t value) = 0;

  // "ReadOnly" is 1 or 2, or the role is 4 and "ReadOnly" is not 3.
  virtual bool IsEffectiveReadOnly() = 0;
  // Set: "ReadOnly" 2 (unless it is 1). Clear: 3 for role 4, else 0 (unless it is 1).
  virtual void SetRunTimeReadOnly(bool readOnly) = 0;
  virtual int32_t Get_SaveIntoDB() = 0;
  virtual void Set_SaveIntoDB(int32_t value) = 0;
  virtual std::string Get_ClsNameRaw() = 0;
  virtual void Set_ClsNameRaw(const std::string& value) = 0;
  virtual std::string Get_ClsStoredName() = 0;
  virtual void Set_ClsStoredName(const std::string& value) = 0;
  // Each writes only when the value differs (no edit is begun otherwise).
  virtual void Set_AggregationType(int32_t value) = 0;
  virtual void Set_NaturalKey(int32_t value) = 0;
  virtual int32_t Get_AggregationType() = 0;
  virtual int32_t Get_NaturalKey() = 0;

  // Reads the fields of a layer (-1: of all layers) through the dataset's query manager.
  // Raises "TLayerFieldsDescription.Open: объект не соединён с базой данных" without one.
  virtual void Open(int32_t layerId) = 0;

  // A new independent fields description with the same columns, index and rows; CloneFiltered
  // keeps the rows that pass the filter text (the dataset's filter language; a text that does
  // not parse raises EExpressionError). The copy takes the source's own filter text and
  // filtered state; the source's filter, filtered state and position are restored.
  virtual ComPtr<ILayerFieldsDescription> CloneFields() = 0;
  virtual ComPtr<ILayerFieldsDescription> CloneFiltered(const std::string& filter) = 0;

  // The ILayerFieldDescription objects of the fields whose "LinkedField" is the ID of the named
  // field (empty name: the current field), in row order. Kept per name until the rows change;
  // an unknown name gives an empty list (the same list object on the next call).
  virtual ComPtr<IList> GetLinkedFieldList(const std::string& fieldName = {}) = 0;
  // A new list of the ILayerFieldDescription objects of the rows passing the filter (all when
  // empty); the dataset's filter, filtered state and position are restored.
  virtual ComPtr<IList> GetFieldList(const std::string& filter = {}) = 0;
  // The object of the current row (made on first request and kept with the row).
  virtual ComPtr<ILayerFieldDescription> GetFieldDescription() = 0;

  // Positions on the named field (without regard to case) and returns this object; raises
  // "TLayerFieldsDescription.FindByName: описание поля с именем <name> не найдено" when missing.
  virtual ILayerFieldsDescription* FindByName(const std::string& name) = 0;
  // True and positioned when the named field exists.
  virtual bool Find(const std::string& name) = 0;
  // Positions on the master of the current field; false when it has none or it is missing.
  virtual bool GotoLinkedField() = 0;

  virtual bool IsCompositeDBName() = 0;  // "DBName" holds a ","
  virtual bool IsBlob() = 0;             // type 16 or 17
  // Whether a field was renamed or a row posted since the description was read or cut.
  virtual bool IsFieldsChanged() = 0;
  // The field's text kept in LayerBlobs; empty without a blob query manager or a row.
  virtual std::string GetBlobText() = 0;
  // Whether the name index knows the name (no search of the rows).
  virtual bool Contains(const std::string& name) = 0;
  // Finalizes the field objects of every row (called when the layer description goes).
  virtual void ReleaseFieldDescriptions() = 0;
};

// The engine's own side of a fields description: the query manager that reads field texts.
struct ILayerFieldsDescriptionInternal : virtual ILayerFieldsDescription {
  MV_INTERFACE("{BF5524D5-1E20-4E26-B899-E2FF70311FD3}", ILayerFieldsDescription);
  virtual void SetQueryManager(ComPtr<IQueryManager> manager) = 0;
  virtual ComPtr<IQueryManager> GetQueryManager() = 0;
};

// One field row as an object. It stays bound to its row while the cursor of the fields
// description moves. Its row lets it go when the row is edited, posted or deleted through the
// cursor, when the description closes or goes, and on ReleaseFieldDescriptions: it is then
// finalized, its getters read 0 and empty texts and its setters do nothing; holders ask the
// fields description for the row's object again. Each operation behaves as its namesake of
// ILayerFieldsDescription, on the object's own row, except where noted.
struct ILayerFieldDescription : virtual IEntity {
  MV_INTERFACE("{E5AE12BE-A504-4F9A-AF91-C0BF5C5254F4}", IEntity);
  virtual int32_t Get_ID() = 0;
  virtual std::string Get_FieldName() = 0;
  virtual std::string Get_DisplayLabel() = 0;
  virtual std::string Get_DBName() = 0;
  virtual int32_t Get_FieldType() = 0;
  virtual int32_t Get_FieldRole() = 0;
  virtual std::string Get_DefaultValue() = 0;
  virtual int32_t Get_ReadOnly() = 0;  // the stored integer
  virtual int32_t Get_Required() = 0;
  virtual bool IsHidden() = 0;
  virtual bool IsHiddenMark() = 0;
  virtual int32_t Get_FieldSize() = 0;
  virtual std::string Get_Mask() = 0;
  virtual std::string Get_ClsName() = 0;  // mapped
  virtual int32_t Get_EnumRef() = 0;
  virtual std::string Get_HandlerName() = 0;
  virtual int32_t Get_LinkedField() = 0;
  virtual std::string Get_LinkedName() = 0;
  virtual std::string Get_AggregateFunc() = 0;
  virtual std::string Get_Formula() = 0;
  virtual int32_t Get_FieldPosition() = 0;
  virtual int32_t Get_Width() = 0;
  virtual int32_t Get_ValidateValues() = 0;
  virtual bool IsEffectiveReadOnly() = 0;
  virtual int32_t Get_SaveIntoDB() = 0;
  virtual std::string Get_ClsNameRaw() = 0;
  virtual std::string Get_ClsStoredName() = 0;
  virtual int32_t Get_AggregationType() = 0;
  virtual int32_t Get_NaturalKey() = 0;
  virtual int32_t Get_FieldTypeRef() = 0;

  // Setters write the row's storage directly (no edit state, no notifications).
  virtual void Set_AggregateFunc(const std::string& value) = 0;
  virtual void Set_ClsName(const std::string& value) = 0;
  virtual void Set_DBName(const std::string& value) = 0;
  virtual void Set_DefaultValue(const std::string& value) = 0;
  virtual void Set_DisplayLabel(const std::string& value) = 0;
  virtual void Set_EnumRef(int32_t value) = 0;
  virtual void Set_FieldName(const std::string& value) = 0;  // always sets the owner's changed flag
  virtual void Set_FieldPosition(int32_t value) = 0;
  virtual void Set_FieldRole(int32_t value) = 0;
  virtual void Set_FieldSize(int32_t value) = 0;
  virtual void Set_FieldType(int32_t value) = 0;
  // Splits at 512 characters like the fields description but never widens "Formula2": a rest
  // longer than the column is cut by it.
  virtual void Set_Formula(const std::string& value) = 0;
  virtual void Set_HandlerName(const std::string& value) = 0;
  virtual void SetHidden(bool hidden) = 0;
  virtual void SetHiddenMark(bool mark) = 0;
  virtual void Set_ID(int32_t value) = 0;
  virtual void Set_LinkedField(int32_t value) = 0;
  virtual void Set_LinkedName(const std::string& value) = 0;
  virtual void Set_Mask(const std::string& value) = 0;
  virtual void SetReadOnly(bool readOnly) = 0;
  virtual void Set_Required(bool required) = 0;
  virtual void Set_ValidateValues(bool validate) = 0;
  virtual void Set_Width(int32_t value) = 0;
  virtual void SetRunTimeReadOnly(bool readOnly) = 0;
  virtual void Set_SaveIntoDB(int32_t value) = 0;
  virtual void Set_ClsNameRaw(const std::string& value) = 0;
  virtual void Set_ClsStoredName(const std::string& value) = 0;
  virtual void Set_AggregationType(int32_t value) = 0;  // unconditional
  virtual void Set_NaturalKey(int32_t value) = 0;       // unconditional
  virtual void Set_FieldTypeRef(int32_t value) = 0;
  virtual bool IsCompositeDBName() = 0;
  virtual bool IsBlob() = 0;
  virtual std::string GetBlobText() = 0;
};

// A layer's description: its row of Layers (normally exactly one) and its fields.
struct ILayerDescription : virtual IGroupDataSet {
  MV_INTERFACE("{2B3BDCDF-39EC-4895-B2CF-79523E56DEA4}", IGroupDataSet);
  virtual int32_t Get_ID() = 0;
  virtual std::string Get_Name() = 0;
  virtual int32_t Get_LayerType() = 0;
  // The physical table: "TableName" without "db." and without "sourceID@".
  virtual std::string GetTableName() = 0;
  // The part of "TableName" before its first point; empty without one.
  virtual std::string GetDatabaseName() = 0;
  virtual int32_t Get_ReadOnly() = 0;
  virtual int32_t Get_UseVersions() = 0;
  virtual std::string Get_MacrosName() = 0;
  virtual int32_t Get_FacialAccCls() = 0;
  virtual std::string Get_Alias() = 0;
  // Made on the first call and read through this description's query manager (the layer's
  // rules for all tasks); a description without a query manager gets an empty one. Database
  // errors reach the caller and the next call tries again.
  virtual ComPtr<ILayerControlDescription> GetControlDescription() = 0;
  // Key fields (role 1), then "LayerVersion" when versioned, then "LayerRef"; comma text.
  virtual std::string GetKeyFieldList() = 0;
  // Fields of roles 1 to 4, "LayerVersion" when versioned, "LayerRef", and "BudgetRef" when
  // multi-budget working is on for the system; comma text.
  virtual std::string GetDataFieldList() = 0;
  // The GroupData option text mapping each field to itself, or its values (roles 2 and 3) to
  // their aggregate functions.
  virtual std::string GetGroupMapping(bool withAggregates) = 0;
  virtual std::string GetGroupMappingWithAggregates() = 0;
  virtual std::string GetGroupMappingWithoutAggregates() = 0;
  virtual ComPtr<ILayerFieldsDescription> Fields() = 0;
  // The layer whose rows this layer reads: the number before "@" in "TableName", else the own ID.
  virtual int32_t GetDataLayerID() = 0;
  // The layer's text kept in LayerBlobs; empty when there is none or no query manager.
  virtual std::string GetBlobText() = 0;
  virtual bool IsGeneralized() = 0;  // "VERSION" is "Generalized" (any case)
  virtual bool IsMultiBudget() = 0;  // false when the column is absent or null
  // Reads the layer (-1: every layer, indexed by "ID") and its fields through the dataset's
  // query manager. Raises "TLayerDescription.Open: объект не соединен с базой данных" without one.
  virtual void Open(int32_t layerId) = 0;
  // An independent copy (layer rows, fields, natural-key lists; not the extended store list).
  virtual ComPtr<ILayerDescription> CloneDescription() = 0;
  // Replaces every row and column (layer, fields, control rules) by the source's, without
  // change marks; the control rules of both are made first when they are not yet.
  virtual void Pump(ILayerDescription* source) = 0;
  virtual bool IsDefineNaturalKey() = 0;
  // The natural-key fields by ascending "NaturalKey"; with markers a reference field (type 13)
  // stands with a leading "*".
  virtual std::string GetNaturalKeyList(bool withMarkers) = 0;
  // The fields the natural key is stored from (references replaced by their linked fields).
  virtual std::string GetNaturalKeyStoreList() = 0;
  // The store list extended by the aggregation types 3 and 4; computed once.
  virtual std::string GetExtendedNaturalKeyStoreList() = 0;
  virtual void ResetNaturalKey() = 0;
  // Appends the system fields the layer's table carries (not those already present).
  virtual void AddSystemFields() = 0;
  // Appends one hidden calculated field per level of each dotted classifier mask.
  virtual void AddLevelFields() = 0;
};

}  // namespace mv
