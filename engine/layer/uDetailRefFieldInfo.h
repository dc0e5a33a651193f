#pragma once
// One entry of the link between a header layer and a detail layer: which field of the detail
// rows refers to which value of the header record. A header builds the list of entries from its
// detail field's link text when it opens the detail (uLayerDetails.h); the detail's restriction,
// the copying of header values into new detail rows and the header check of a detail save read
// them.

#include <string>

#include "platform/belmaro/uBaseObject.h"

namespace mv {

// Where an entry's value comes from.
enum class DetailLinkSource : int32_t {
  HeaderField = 0,  // a field of the header record (Source() names it)
  Literal = 1,      // a fixed value (Source() holds it)
};

struct IDetailRefFieldInfo : virtual IUnknown {
  MV_INTERFACE("{6E0C2F71-3B84-4B8E-9E7A-2D51C0A4F6B3}", IUnknown);
  // The field of the detail layer.
  virtual std::string DetailFieldName() = 0;
  // Whether the entry restricts the detail rows and takes part in the header check (the detail
  // field's role is below 3).
  virtual bool Active() = 0;
  virtual DetailLinkSource SourceKind() = 0;
  // The header field's name, or the literal value.
  virtual std::string Source() = 0;
  // Whether the detail field is filled from the header (set for details kept by a header).
  virtual bool FilledFromHeader() = 0;
  virtual void SetFilledFromHeader(bool filled) = 0;
};

class TDetailRefFieldInfo : public ComImplements<TBaseObject, IDetailRefFieldInfo> {
 public:
  TDetailRefFieldInfo(std::string detailField, bool active, DetailLinkSource kind, std::string source)
      : detailField_(std::move(detailField)), source_(std::move(source)), kind_(kind), active_(active) {}

  std::string DetailFieldName() override { return detailField_; }
  bool Active() override { return active_; }
  DetailLinkSource SourceKind() override { return kind_; }
  std::string Source() override { return source_; }
  bool FilledFromHeader() override { return filledFromHeader_; }
  void SetFilledFromHeader(bool filled) override { filledFromHeader_ = filled; }
  std::string ToString() override;

 private:
  std::string detailField_;
  std::string source_;
  DetailLinkSource kind_;
  bool active_;
  bool filledFromHeader_ = false;
};

}  // namespace mv
