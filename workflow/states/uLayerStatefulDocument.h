#pragma once
// Layer records as documents of a workflow, and a document without a record.
//
// TLayerStatefulDocument is one record of a layer's dataset: it stays bound to that record when
// the cursor moves on. Its state is the record's "DocStateRef" (-1 when the field is Null or the
// document has no record), read from the record without moving the cursor; its type is the
// layer's alias. Writing the state on the current record edits it (unless it is already being
// edited or inserted) and posts (unless it is being inserted); on another record it moves the
// cursor there first (the cursor stays there), straight to the record when it still stands where
// it stood, else by "ID", and raises "Не удалось перейти к записи [ID=<id>] для изменения
// состояния" when the record is gone (the record is left unchanged).
//
// TMemoryLayerStatefulDocument is a type and a state code in memory: a new document of a layer
// that has no record yet.
//
// Threads: the thread that owns the layer. A layer document keeps its layer alive.

#include <string>

#include "engine/layer/uLayerItf.h"
#include "engine/manager/uRecordAdapter.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uStatefulDocumentItf.h"
#include "platform/orvanta/uStateWorkflowItf.h"

namespace mv {

inline constexpr const char* kDocStateField = "DocStateRef";

class TLayerStatefulDocument : public ComImplements<TRecordAdapter, IStatefulDocument> {
 public:
  // The current record of the layer's dataset; the state in `stateField`.
  TLayerStatefulDocument(const std::string& stateField, ComPtr<ILayer> layer);

  int32_t GetStateCode() override;
  void SetStateCode(int32_t code) override;
  std::string GetDocumentType() override;

  ComPtr<IObject> Clone() override { return ComPtr<IObject>(this); }
  ComPtr<ILayer> GetOwnerLayer() override { return layer_; }

 private:
  void WriteState(int32_t code);
  // Makes the document's record (of that "ID") the current one; false when it is gone.
  bool GoToRecord(TStaticSet& data, const Variant& id);

  ComPtr<ILayer> layer_;
  TSector stateSector_;
  TField* stateField_;
  // The record and where it stood in the view when the document was made.
  TBookmark bookmark_;
  int recNo_;
};

class TMemoryLayerStatefulDocument : public ComImplements<TBaseObject, IStatefulDocument> {
 public:
  TMemoryLayerStatefulDocument(std::string documentType, int32_t stateCode)
      : documentType_(std::move(documentType)), stateCode_(stateCode) {}
  int32_t GetStateCode() override { return stateCode_; }
  void SetStateCode(int32_t code) override { stateCode_ = code; }
  std::string GetDocumentType() override { return documentType_; }

 private:
  std::string documentType_;
  int32_t stateCode_;
};

// The field a layer's documents keep their state in, for the layer of that alias under that
// workflow: always "DocStateRef".
std::string StateFieldName(const std::string& layerAlias, IStateWorkflow* workflow);

// The layer's current record as a document of the workflow.
ComPtr<IStatefulDocument> GetLayerStatefulDocument(ILayer* layer, IStateWorkflow* workflow);

// One document per record of the layer's dataset, in dataset order. The walk runs with the
// dataset's record events and bound controls off (on again however it ends) and leaves the
// cursor after the last record.
ComPtr<IList> GetAllLayerStatefulDocuments(ILayer* layer, IStateWorkflow* workflow);

}  // namespace mv
