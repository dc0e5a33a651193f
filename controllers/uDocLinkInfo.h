#pragma once
// One link to a document found by the document-link controllers (uFindLinksOnDocument.h), or one
// document caption (uFindDocumentsCaptions.h): which record of which layer refers to the
// document and how. Lists of links are IList collections (TArrayList) of IDocLinkInfo items.
//
// Threads: the host thread; an item is a plain value holder.

#include <cstdint>
#include <string>

#include "engine/layer/uLayerItf.h"
#include "platform/belmaro/uBaseObject.h"

namespace mv {

struct IDocLinkInfo : virtual IObject {
  MV_INTERFACE("{6EA0C758-8A4A-4609-8795-EECC097E0E2D}", IObject);
  // The Name of the linking record's layer description.
  virtual std::string Get_DocumentKind() = 0;
  virtual void Set_DocumentKind(const std::string& value) = 0;
  // The layer's key field names separated by ";".
  virtual std::string Get_KeyFieldNames() = 0;
  virtual void Set_KeyFieldNames(const std::string& value) = 0;
  // The key fields' values of the record as texts: an array indexed from 0 in KeyFieldNames order.
  virtual Variant Get_KeyValues() = 0;
  virtual void Set_KeyValues(const Variant& value) = 0;
  // "Ссылка" for every found link.
  virtual std::string Get_LinkKind() = 0;
  virtual void Set_LinkKind(const std::string& value) = 0;
  // 0 a reference, 1 a detail, 2 a detail found in detail-only mode or a caption entry.
  virtual int32_t Get_LinkKindCode() = 0;
  virtual void Set_LinkKindCode(int32_t value) = 0;
  virtual std::string Get_LayerAlias() = 0;
  virtual void Set_LayerAlias(const std::string& value) = 0;
  // The record's "ID".
  virtual int32_t Get_RecordID() = 0;
  virtual void Set_RecordID(int32_t value) = 0;
  // The record's key path ("Имя=значение; ..."); in a caption entry the whole caption.
  virtual std::string Get_DocumentPath() = 0;
  virtual void Set_DocumentPath(const std::string& value) = 0;
  // The ID of the record's layer description.
  virtual int32_t Get_LayerID() = 0;
  virtual void Set_LayerID(int32_t value) = 0;
  // The record's "LayerVersion"; -1 for none.
  virtual int32_t Get_Version() = 0;
  virtual void Set_Version(int32_t value) = 0;
  // Whether the record was rejected ("RejectDate" is set).
  virtual bool Get_Rejected() = 0;
  virtual void Set_Rejected(bool value) = 0;
};

class TDocLinkInfo : public ComImplements<TBaseObject, IDocLinkInfo> {
 public:
  std::string Get_DocumentKind() override { return documentKind_; }
  void Set_DocumentKind(const std::string& value) override { documentKind_ = value; }
  std::string Get_KeyFieldNames() override { return keyFieldNames_; }
  void Set_KeyFieldNames(const std::string& value) override { keyFieldNames_ = value; }
  Variant Get_KeyValues() override { return keyValues_; }
  void Set_KeyValues(const Variant& value) override { keyValues_ = value; }
  std::string Get_LinkKind() override { return linkKind_; }
  void Set_LinkKind(const std::string& value) override { linkKind_ = value; }
  int32_t Get_LinkKindCode() override { return linkKindCode_; }
  void Set_LinkKindCode(int32_t value) override { linkKindCode_ = value; }
  std::string Get_LayerAlias() override { return layerAlias_; }
  void Set_LayerAlias(const std::string& value) override { layerAlias_ = value; }
  int32_t Get_RecordID() override { return recordID_; }
  void Set_RecordID(int32_t value) override { recordID_ = value; }
  std::string Get_DocumentPath() override { return documentPath_; }
  void Set_DocumentPath(const std::string& value) override { documentPath_ = value; }
  int32_t Get_LayerID() override { return layerID_; }
  void Set_LayerID(int32_t value) override { layerID_ = value; }
  int32_t Get_Version() override { return version_; }
  void Set_Version(int32_t value) override { version_ = value; }
  bool Get_Rejected() override { return rejected_; }
  void Set_Rejected(bool value) override { rejected_ = value; }

 private:
  std::string documentKind_, keyFieldNames_, linkKind_, layerAlias_, documentPath_;
  Variant keyValues_;
  int32_t linkKindCode_ = 0, recordID_ = 0, layerID_ = 0, version_ = -1;
  bool rejected_ = false;
};

// The current record of `layer` as "<label>=<display text>; " per key field of its description,
// the last blank dropped ("Год=2025; Номер=7;"); empty for a layer without key fields.
std::string DocumentPath(ILayer& layer);

// The current record's "LayerVersion"; -1 when the layer has none or it is empty.
int32_t LayerVersionOf(ILayer& layer);

// A new entry for the current record of `layer`: its description's Name, alias and ID, the
// record's "ID", key fields and values, path, "LayerVersion" (-1 without one) and whether its
// "RejectDate" is set; LinkKind "Ссылка" with `code`.
ComPtr<TDocLinkInfo> DocLinkOfRecord(ILayer& layer, int32_t code);

}  // namespace mv
