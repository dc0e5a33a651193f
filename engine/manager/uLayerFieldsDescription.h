#pragma once
// The fields of a layer (rows of LayerFields) and one field as an object.
//
// TLayerFieldsDescription keeps the rows in a dataset that gives new rows temporary negative
// IDs, with typed access to the current row, a name index that follows the dataset's change
// notifications, per-row field objects and the lists of linked fields.
//
// Every row pumped in (read from the database or copied from another set) is normalised once: a
// short-form mask ("n10.2") is spelled out and a value field (roles 2, 3) without an aggregate
// function gets "sum".

#include <functional>
#include <unordered_map>

#include "engine/manager/uFieldsDescriptionChangesItf.h"
#include "engine/manager/uGroupDataSet.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

class TLayerFieldDescription;

class TLayerFieldsDescription : public ComImplements<TGroupDataSet, ILayerFieldsDescriptionInternal, IFieldsDescriptionChanges> {
 public:
  // readOnly: no change notifications are followed (the template of all layers is never edited).
  explicit TLayerFieldsDescription(bool readOnly = false);
  // Cut from a template holding the fields of all layers (indexed by "RecordIndex"): the rows
  // of one layer, indexed by "FieldPosition".
  TLayerFieldsDescription(ILayerFieldsDescription* templateFields, int32_t layerId);
  ~TLayerFieldsDescription() override;

  // ILayerFieldsDescription
  int32_t Get_ID() override;
  std::string Get_FieldName() override;
  std::string Get_DisplayLabel() override;
  std::string Get_DBName() override;
  int32_t Get_FieldType() override;
  int32_t Get_FieldRole() override;
  std::string Get_DefaultValue() override;
  bool IsReadOnly() override;
  int32_t Get_Required() override;
  bool IsHidden() override;
  bool IsHiddenMark() override;
  int32_t Get_FieldSize() override;
  std::string Get_Mask() override;
  std::string Get_ClsName() override;
  int32_t Get_EnumRef() override;
  std::string Get_HandlerName() override;
  int32_t Get_LinkedField() override;
  std::string Get_LinkedName() override;
  std::string Get_AggregateFunc() override;
  std::string Get_Formula() override;
  int32_t Get_FieldPosition() override;
  int32_t Get_Width() override;
  int32_t Get_ValidateValues() override;
  int32_t Get_FieldTypeRef() override;
  int32_t Get_FieldFlags() override;
  std::string Get_RegExpress() override;
  void Set_AggregateFunc(const std::string& value) override;
  void Set_ClsName(const std::string& value) override;
  void Set_DBName(const std::string& value) override;
  void Set_DefaultValue(const std::string& value) override;
  void Set_DisplayLabel(const std::string& value) override;
  void Set_EnumRef(int32_t value) override;
  void Set_FieldName(const std::string& value) override;
  void Set_FieldPosition(int32_t value) override;
  void Set_FieldRole(int32_t value) override;
  void Set_FieldSize(int32_t value) override;
  void Set_FieldType(int32_t value) override;
  void Set_Formula(const std::string& value) override;
  void Set_HandlerName(const std::string& value) override;
  void SetHidden(bool hidden) override;
  void SetHiddenMark(bool mark) override;
  void Set_ID(int32_t value) override;
  void Set_LinkedField(int32_t value) override;
  void Set_LinkedName(const std::string& value) override;
  void Set_Mask(const std::string& value) override;
  void SetReadOnly(bool readOnly) override;
  void Set_Required(bool required) override;
  void Set_ValidateValues(bool validate) override;
  void Set_Width(int32_t value) override;
  void Set_FieldTypeRef(int32_t value) override;
  void Set_RegExpress(const std::string& value) override;
  void Set_FieldFlags(int32_t value) override;
  bool IsEffectiveReadOnly() override;
  void SetRunTimeReadOnly(bool readOnly) override;
  int32_t Get_SaveIntoDB() override;
  void Set_SaveIntoDB(int32_t value) override;
  std::string Get_ClsNameRaw() override;
  void Set_ClsNameRaw(const std::string& value) override;
  std::string Get_ClsStoredName() override;
  void Set_ClsStoredName(const std::string& value) override;
  void Set_AggregationType(int32_t value) override;
  void Set_NaturalKey(int32_t value) override;
  int32_t Get_AggregationType() override;
  int32_t Get_NaturalKey() override;
  void Open(int32_t layerId) override;
  ComPtr<ILayerFieldsDescription> CloneFields() override;
  ComPtr<ILayerFieldsDescription> CloneFiltered(const std::string& filter) override;
  ComPtr<IList> GetLinkedFieldList(const std::string& fieldName = {}) override;
  ComPtr<IList> GetFieldList(const std::string& filter = {}) override;
  ComPtr<ILayerFieldDescription> GetFieldDescription() override;
  ILayerFieldsDescription* FindByName(const std::string& name) override;
  bool Find(const std::string& name) override;
  bool GotoLinkedField() override;
  bool IsCompositeDBName() override;
  bool IsBlob() override;
  bool IsFieldsChanged() override { return changed_; }
  std::string GetBlobText() override;
  bool Contains(const std::string& name) override;
  void ReleaseFieldDescriptions() override;
  // ILayerFieldsDescriptionInternal
  void SetQueryManager(ComPtr<IQueryManager> manager) override { blobManager_ = std::move(manager); }
  ComPtr<IQueryManager> GetQueryManager() override { return blobManager_; }

  ComPtr<IObject> Clone() override;
  // IFieldsDescriptionChanges
  uint64_t RowChanges() override { return listenerId_ ? rowChanges_ : 0; }

  // Called after each pumped row has been normalised (the layer extensions listen here).
  std::function<void()> OnRecordPumped;

  // The text of the field `fieldId` kept in LayerBlobs; empty without a blob query manager.
  std::string BlobTextOf(int32_t fieldId);
  void MarkChanged() { changed_ = true; }
  // A field object wrote into its row straight through the store.
  void RowWritten() { ++rowChanges_; }
  // A copy with the rows passing the filter (all when empty): what CloneFields and CloneFiltered give.
  ComPtr<TLayerFieldsDescription> CopyFields(const std::string& filter);
  // A field object going away tells its owner so.
  void ForgetRowObject(RecBuf record, TLayerFieldDescription* object);
  // The columns the field objects read and write their own rows through.
  struct Columns {
    TField *id = nullptr, *fieldName = nullptr, *displayLabel = nullptr, *dbName = nullptr, *fieldType = nullptr,
           *fieldRole = nullptr, *defaultValue = nullptr, *readOnly = nullptr, *required = nullptr, *hidden = nullptr,
           *fieldSize = nullptr, *mask = nullptr, *clsName = nullptr, *enumRef = nullptr, *handlerName = nullptr,
           *linkedField = nullptr, *linkedName = nullptr, *aggregateFunc = nullptr, *formula1 = nullptr,
           *formula2 = nullptr, *fieldPosition = nullptr, *width = nullptr, *validateValues = nullptr,
           *aggregationType = nullptr, *naturalKey = nullptr, *clsStoredName = nullptr, *fieldTypeRef = nullptr,
           *saveIntoDB = nullptr, *recordIndex = nullptr, *regExpress = nullptr, *fieldFlags = nullptr;
  };
  const Columns& Cols();

 protected:
  void InitFields() override;
  // The pump hook: normalises one row that came into the dataset.
  virtual void RecordPumped(RecBuf buffer);

 private:
  // The start of a copy: the columns of `columnsOf`, no rows (defining the standard columns first
  // would only have them dropped again).
  explicit TLayerFieldsDescription(const TStaticSet& columnsOf);
  void HookNotifications();
  void OnNotify(int kind);
  void ReleaseRow(RecBuf record);
  void ReleaseAllRows();
  void RefillNameIndex();
  // The current row's column for writing (the dataset checks the edit or insert state); raises
  // when the description has no such column.
  TField& Writable(TField* column, const char* name);
  ComPtr<ILayerFieldDescription> ObjectFor(RecBuf record);
  void WidenFormula2(int size);

  Columns cols_;
  std::unordered_map<std::string, RecBuf, TextHashNoCase, TextEqualNoCase> nameIndex_;  // name, any case -> row
  std::unordered_map<std::string, ComPtr<IList>> linkedLists_;
  std::unordered_map<RecBuf, TLayerFieldDescription*> rowObjects_;  // not owned
  ComPtr<IQueryManager> blobManager_;
  bool changed_ = false;
  int listenerId_ = 0;
  uint64_t rowChanges_ = 1;
};

// One field row as an object, bound to its row (not to the cursor).
class TLayerFieldDescription : public ComImplements<TBaseObject, ILayerFieldDescription> {
 public:
  TLayerFieldDescription(TLayerFieldsDescription* owner, RecBuf record);
  ~TLayerFieldDescription() override;

  // IObject
  void Finalize() override;
  bool Finalized() override { return owner_ == nullptr; }
  // IEntity: the row's columns by name.
  Variant Get_AttributeValue(const std::string& name) override;
  void Set_AttributeValue(const std::string& name, const Variant& value) override;
  ComPtr<IUnknown> Get_Metadata() override;
  bool IsNull(const std::string& name) override;
  bool HasAttribute(const std::string& name) override;
  // ILayerFieldDescription
  int32_t Get_ID() override;
  std::string Get_FieldName() override;
  std::string Get_DisplayLabel() override;
  std::string Get_DBName() override;
  int32_t Get_FieldType() override;
  int32_t Get_FieldRole() override;
  std::string Get_DefaultValue() override;
  int32_t Get_ReadOnly() override;
  int32_t Get_Required() override;
  bool IsHidden() override;
  bool IsHiddenMark() override;
  int32_t Get_FieldSize() override;
  std::string Get_Mask() override;
  std::string Get_ClsName() override;
  int32_t Get_EnumRef() override;
  std::string Get_HandlerName() override;
  int32_t Get_LinkedField() override;
  std::string Get_LinkedName() override;
  std::string Get_AggregateFunc() override;
  std::string Get_Formula() override;
  int32_t Get_FieldPosition() override;
  int32_t Get_Width() override;
  int32_t Get_ValidateValues() override;
  bool IsEffectiveReadOnly() override;
  int32_t Get_SaveIntoDB() override;
  std::string Get_ClsNameRaw() override;
  std::string Get_ClsStoredName() override;
  int32_t Get_AggregationType() override;
  int32_t Get_NaturalKey() override;
  int32_t Get_FieldTypeRef() override;
  void Set_AggregateFunc(const std::string& value) override;
  void Set_ClsName(const std::string& value) override;
  void Set_DBName(const std::string& value) override;
  void Set_DefaultValue(const std::string& value) override;
  void Set_DisplayLabel(const std::string& value) override;
  void Set_EnumRef(int32_t value) override;
  void Set_FieldName(const std::string& value) override;
  void Set_FieldPosition(int32_t value) override;
  void Set_FieldRole(int32_t value) override;
  void Set_FieldSize(int32_t value) override;
  void Set_FieldType(int32_t value) override;
  void Set_Formula(const std::string& value) override;
  void Set_HandlerName(const std::string& value) override;
  void SetHidden(bool hidden) override;
  void SetHiddenMark(bool mark) override;
  void Set_ID(int32_t value) override;
  void Set_LinkedField(int32_t value) override;
  void Set_LinkedName(const std::string& value) override;
  void Set_Mask(const std::string& value) override;
  void SetReadOnly(bool readOnly) override;
  void Set_Required(bool required) override;
  void Set_ValidateValues(bool validate) override;
  void Set_Width(int32_t value) override;
  void SetRunTimeReadOnly(bool readOnly) override;
  void Set_SaveIntoDB(int32_t value) override;
  void Set_ClsNameRaw(const std::string& value) override;
  void Set_ClsStoredName(const std::string& value) override;
  void Set_AggregationType(int32_t value) override;
  void Set_NaturalKey(int32_t value) override;
  void Set_FieldTypeRef(int32_t value) override;
  bool IsCompositeDBName() override;
  bool IsBlob() override;
  std::string GetBlobText() override;

  RecBuf Record() const { return record_; }

 private:
  int32_t Int(TField* TLayerFieldsDescription::Columns::*column);
  std::string Text(TField* TLayerFieldsDescription::Columns::*column);
  void SetInt(TField* TLayerFieldsDescription::Columns::*column, int32_t value);
  void SetText(TField* TLayerFieldsDescription::Columns::*column, const std::string& value);
  TSector SectorOf(TField* column);

  TLayerFieldsDescription* owner_;  // not owned; cleared when the row is released
  RecBuf record_;
};

// What FindByName raises for a name no field has: "TLayerFieldsDescription.FindByName: описание
// поля с именем <name> не найдено"; readers of a description's fields that look names up on
// their own raise it too.
EBaseException FieldNotFoundError(const std::string& name);

// "ClsName" as the engine reads it: six stored names stand for other handbooks.
std::string MapClsName(const std::string& stored);
// The long form of a short-form mask: "n10.2" gives ten zeros, a point and two zeros; a mask not
// beginning with "n" is returned as it is.
std::string ExpandShortMask(const std::string& mask);
// True for the type codes 1, 2, 4, 6, 7 and 15.
bool IsNumericFieldType(int32_t typeCode);
// Hides every shown group header (role 5, position a multiple of 10000000, not a detail field
// or a classifier tree) whose group of positions holds no shown field.
void HideEmptyGroupFields(ILayerFieldsDescription* fields);
// Gives the hidden mark (Hidden 2) to every shown classifier field (type 6 or 22, or handled by
// "Cls" or "ClsTree") that heads a group of positions (its position a multiple of 10000000)
// holding a shown field: those parts show its code, so its own column is not shown beside them
// and it is not offered for searching. Hidden fields stay as they are.
void MarkClsFieldsWithVisibleParts(ILayerFieldsDescription* fields);

}  // namespace mv
