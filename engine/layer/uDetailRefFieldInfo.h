#pragma once
// One entry of the link between a header layer and a detail layer (IDetailRefFieldInfo): which
// field of the detail rows refers to which value of the header record. A header builds the list
// of entries from its detail field's link text when it opens the detail (uLayerDetails.h); the
// detail's restriction, the copying of header values into new detail rows, the joins through a
// detail field and the header check of a detail save read them.

#include <string>

#include "platform/belmaro/uBaseObject.h"
#include "platform/orvanta/uDetailRefFieldInfoItf.h"

namespace mv {

class TDetailRefFieldInfo : public ComImplements<TBaseObject, IDetailRefFieldInfo> {
 public:
  // `flag`: the detail field's role is below 3. `master`: the header field, or the literal value.
  TDetailRefFieldInfo(std::string detailField, bool flag, std::string master, bool literal)
      : detailField_(std::move(detailField)), master_(std::move(master)), flag_(flag), literal_(literal) {}

  std::string DetailFieldName() override { return detailField_; }
  bool Flag() override { return flag_; }
  std::string MasterField() override { return master_; }
  bool IsLiteral() override { return literal_; }
  std::string ToString() override;

 private:
  std::string detailField_;
  std::string master_;
  bool flag_;
  bool literal_;
};

}  // namespace mv
