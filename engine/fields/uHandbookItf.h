#pragma once
// What other subsystems ask of a handbook handler (a linked-field handler that looks its values
// up in the records of another layer): the layer it reads and how its fields meet the owner
// layer's fields.
//
// Threads: the owner layer's thread. Errors: EBaseException family.

#include <string>

#include "platform/belmaro/uBelmaroItf.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

struct IEntity;
struct ILayer;
struct TFieldLinkInfo;

// One field of a handbook: a field of the handbook layer and the owner layer's field it feeds.
struct IHandbookField : virtual IUnknown {
  MV_INTERFACE("{A5DB0D03-30F8-44F2-A0AB-9A2A8038EFCF}", IUnknown);
  // The field's name in the handbook layer.
  virtual std::string HandbookFieldName() = 0;
  // The owner layer's field.
  virtual std::string LayerFieldName() = 0;
  // Whether the field is part of the key that finds a handbook record.
  virtual bool IsKey() = 0;
  // Whether the field only narrows the handbook's records (a filter the owner may leave empty):
  // a field of the fields mapping.
  virtual bool IsOptional() = 0;
  virtual void SetHandbookFieldName(const std::string& name) = 0;
  virtual void SetLayerFieldName(const std::string& name) = 0;
  virtual void SetKey(bool key) = 0;
  virtual void SetOptional(bool optional) = 0;
  // The bound fields of the handbook's and the owner's datasets; nil until bound. Not owned.
  virtual TField* HandbookField() = 0;
  virtual void SetHandbookField(TField* field) = 0;
  virtual TField* LayerField() = 0;
  virtual void SetLayerField(TField* field) = 0;
};

// The handbook fields of one handler, over the handler's links.
struct IHandbookFieldsInfo : virtual IUnknown {
  MV_INTERFACE("{6AA5E255-CA8C-4178-BE3C-019EC9CA8EBB}", IUnknown);
  // Adds a link (handbook field -> layer field, reverse) to the handler and a field over it.
  virtual ComPtr<IHandbookField> AddKeyLink(const std::string& handbookField, const std::string& layerField,
                                            bool key) = 0;
  // A field over a link the handler already has (its address stays valid while the handler lives).
  virtual ComPtr<IHandbookField> AddForLink(TFieldLinkInfo& link, bool key) = 0;
  // A mapped field with a link of its own; nothing (nil) when a field feeds `layerField` already
  // (names compared without regard to case).
  virtual ComPtr<IHandbookField> AddMappedField(const std::string& handbookField, const std::string& layerField,
                                                bool key) = 0;
  virtual int32_t Count() = 0;
  virtual ComPtr<IHandbookField> Get(int32_t index) = 0;
  // Without regard to case; nil when absent.
  virtual ComPtr<IHandbookField> FindByHandbookField(const std::string& name) = 0;
  virtual ComPtr<IHandbookField> FindByLayerField(const std::string& name) = 0;
  virtual void RemoveMappedFields() = 0;
};

// Tests one record buffer of a handbook's dataset.
struct IRecordMatchObject : virtual IUnknown {
  MV_INTERFACE("{04311D3E-3FB8-4F68-A13B-D6FE4D313407}", IUnknown);
  virtual bool Match(RecBuf record) = 0;
};

struct ILayerHandbookObject : virtual IUnknown {
  MV_INTERFACE("{E2B64C19-7A3D-4E85-9F10-5C8D2B7A6E43}", IUnknown);
  // The handbook layer, opened (again) when missing or stale.
  virtual ComPtr<ILayer> GetHandbookLayer() = 0;
  // A new list of the handbook's IHandbookField items.
  virtual ComPtr<IList> GetHandbookFields() = 0;
  // Binds the handbook to its owner layer and the alias of the layer it reads.
  virtual void Bind(ILayer* owner, const std::string& sourceAlias, bool aggregated) = 0;
  // Applies a fields mapping ("handbook field=layer field" items).
  virtual void ApplyFieldsMapping(const std::string& mapping) = 0;
  // Makes the handbook field of the link that feeds `layerField` one of its fields.
  virtual void AddHandbookField(const std::string& layerField, bool key) = 0;
  virtual void SetDisplayField(const std::string& field) = 0;
  virtual void SetValueCheck(bool on) = 0;
  // Whether the field's value is found in the handbook; else false and the message.
  virtual bool CheckValueInHandbook(TField& field, std::string& message) = 0;
  // Whether the handbook's data changed since it was opened.
  virtual bool HandbookChanged() = 0;
  // Lets the handbook layer go; the next use opens it again.
  virtual void ReleaseHandbook() = 0;
  // Positions the handbook on the record the owner's current key values point to; whether found.
  virtual bool LocateHandbookRecord(TStaticSet& ownerData) = 0;
};

// The classification-tree handbook.
struct IClsTreeHandbookObject : virtual IUnknown {
  MV_INTERFACE("{4F0D8B63-2E91-4A7C-B5D4-81C6E3A9F027}", IUnknown);
  // Binds the tree to its owner layer, its source and the formula's second part.
  virtual void Bind(ILayer* owner, const std::string& source, const std::string& secondPart) = 0;
  // The tree layer, opened under a context the owner's "ПередачаПараметров" fills when missing.
  virtual ComPtr<ILayer> GetHandbookLayer() = 0;
  // Lets the tree layer go; the next use opens it again.
  virtual void ReleaseHandbook() = 0;
  // Shows the tree dialog over the owner's current record; `chosen` becomes a new list of the
  // entities (IEntity) of the records chosen, empty when the user cancelled. A single choice
  // also fills the owner record (AutoFill). `data` and `fieldName` are the edit's, not read.
  virtual void ShowHandbookForMultiselect(TStaticSet& data, const std::string& fieldName, ComPtr<IList>& chosen,
                                          IParamValues* options, bool multiSelect) = 0;
  // Copies the tree record's values into the owner's current record (the linked owner fields).
  virtual void AutoFill(IEntity* entity) = 0;
};

}  // namespace mv
