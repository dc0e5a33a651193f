#pragma once
// ILayerCustomizer: the per-layer object that builds a layer dataset's fields from the layer
// description, owns the linked-field and calculated-field handlers, gives generator values,
// default values and edit permissions, and builds grid columns.
//
// Threads: used on the layer's thread. Errors: exceptions of the EBaseException family with the
// messages given below.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/tarvel5/uVariables.h"
#include "platform/zelmar5/uQueryManagerItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct ILayerDescription;

struct ILayerCustomizer : virtual IObject {
  MV_INTERFACE("{A698E4D1-17A5-41BE-B020-6F3D407614C1}", IObject);

  // The layer's description; empty when the customizer has no layer.
  virtual ComPtr<ILayerDescription> GetLayerDescription() = 0;
  // Linked-field handlers by main field name, calculated-field handlers by target field name
  // (in calculation order).
  virtual ComPtr<IStringKeyMap> LinkedFieldsList() = 0;
  virtual ComPtr<IStringKeyMap> GetCalcFieldsList() = 0;
  // 1: the layer's records may be edited.
  virtual uint8_t GetEditMode() = 0;
  virtual void SetEditMode(uint8_t mode) = 0;
  // Whether the lock columns "Lock" and "LockFlag" may be edited.
  virtual bool GetLockFieldsEditable() = 0;
  virtual void SetLockFieldsEditable(bool editable) = 0;
  // While set, reverting a single record of the layer is refused.
  virtual bool GetRecordRevertForbidden() = 0;
  virtual void SetRecordRevertForbidden(bool forbidden) = 0;
  // The query manager of the layer's data access (the owner of its transactions).
  virtual ComPtr<IQueryManager> GetLayerQueryManager() = 0;
  // The host project the layers manager holds; empty without one.
  virtual ComPtr<IUnknown> GetProjectObject() = 0;
  // The layers manager ("TLayersManager").
  virtual ComPtr<IUnknown> GetOwnerManager() = 0;
  virtual void SetOwnerManager(ComPtr<IUnknown> manager) = 0;
  // Whether the field of the current record (or of any record) may be edited.
  virtual bool CanModifyField(const std::string& fieldName, TStaticSet* dataset, bool currentRecord) = 0;
  // The answers of "МожноВставить" / "МожноУдалить"; true when no handler answers.
  virtual bool CanInsert() = 0;
  virtual bool CanDelete() = 0;
  // Sets "ID" of the dataset's record to the next value of "G_Shared" (one reserved by
  // ReserveRecordIDs while any is left).
  virtual void SetNewRecordID(TStaticSet* dataset) = 0;
  // Draws the IDs of the next `count` new records of the layer in one step of "G_Shared", so that
  // a run of many insertions does not go to the database for each; a reservation replaces the one
  // before it, and IDs left untaken are never handed out by anyone else (gaps, as after a
  // rollback). Does nothing for fewer than two records, for a layer whose IDs are not system
  // values, or where IDs come from a sequence one at a time. Raises what GetGenValue raises.
  virtual void ReserveRecordIDs(int count) = 0;
  // Moves up to `count` of the IDs this layer reserved and has not taken yet to `borrower`, whose
  // new records take them before drawing their own (a save that writes one row into each of many
  // detail layers gives them IDs of its own reservation). Moves nothing to a borrower that still
  // holds reserved IDs, whose IDs are not system values, or that draws from another generator
  // source (another database, a sequence). Answers how many moved; raises nothing.
  virtual int32_t LendReservedRecordIDs(ILayerCustomizer& borrower, int32_t count) = 0;
  // A linked-field handler for the field; empty when none is made.
  virtual ComPtr<IUnknown> CreateLinkedField(const std::string& fieldName) = 0;
  // The handbook data of the field's handler; empty when it has none.
  virtual ComPtr<IUnknown> GetLinkedFieldData(const std::string& fieldName) = 0;
  virtual void CreateCalcFields() = 0;
  // The next value of a database generator advanced by `count` (by one through the generator's
  // sequence on a database that stores the empty text as NULL).
  // Raises "TLayerCustomizer.GetGenValue: ошибка получения значения генератора %s. %s".
  virtual int64_t GetGenValue(const std::string& generator, int32_t count) = 0;
  // Rebuilds the dataset's fields from the description for the layer option bits.
  // Raises "TLayerCustomizer.CustomizeData: описание слоя не определено",
  // "TLayerCustomizer.CustomizeData: нужен TStaticSet", or "Ошибка инициализации слоя "..."..."
  // around a failure of a field.
  virtual void CustomizeData(TStaticSet* dataset, uint8_t options) = 0;
  virtual void CustomizeData(TStaticSet* dataset) = 0;
  virtual void CustomizeGrid(IUnknown* grid) = 0;
  // Handlers for the comma-separated fields; the number made.
  virtual int32_t CreateLinkedFieldsByNames(const std::string& fieldNames) = 0;
  virtual ComPtr<IVariables> HandbookCache() = 0;
  // Brings the dataset's fields in line with the description without rebuilding them.
  virtual void RefreshFields(TStaticSet* dataset, uint8_t options) = 0;
  // Fills the default values of every record, first to last.
  virtual void FillAllDefaultValues(TStaticSet* dataset) = 0;
  virtual void RefreshFields(TStaticSet* dataset, uint8_t options, const std::string& fieldNames) = 0;
};

}  // namespace mv
