#pragma once
// IDetailRefFieldInfo: one link between a detail layer and its header, as a header describes a
// detail field (the items of ILayer::GetDetailLinkFields): a field of the detail bound either to
// a field of the header or to a literal value.
//
// Threads: the layer's thread. Errors: none (plain accessors).

#include <string>

#include "platform/belmaro/uBelmaroItf.h"

namespace mv {

struct IDetailRefFieldInfo : virtual IUnknown {
  MV_INTERFACE("{3D7E5B21-90C4-4F1A-8B6E-2A5C7D9E1F34}", IUnknown);
  // The field of the detail layer.
  virtual std::string DetailFieldName() = 0;
  // Whether the link takes part in the detail's restriction.
  virtual bool Flag() = 0;
  // The header field the detail field follows, or the literal text when IsLiteral.
  virtual std::string MasterField() = 0;
  virtual bool IsLiteral() = 0;
};

}  // namespace mv
