#pragma once
// TaxEnums: the form in which administrators edit the enumerations (table ENUMS, the master
// "ssCaption") and their values (ENUMVALUES, the detail "ssDetail"), registered under
// CLSID_TaxEnums. A new value row belongs to the enumeration current in the master grid; a
// value row needs both VAL and NAME before it posts, an enumeration its NAME. Texts longer than
// their columns (255 characters) are refused as they are typed. Everything else is the base
// form's (uAxMasterDetail.h). GUI thread.

#include "metaeditors/qt/uAxMasterDetail.h"

namespace mv {

class TaxEnums : public ComImplements<TaxMasterDetail> {
 public:
  TaxEnums();

  GUID GetAxInfo() override { return CLSID_TaxEnums; }
  // The base's ID, then ENUMREF of the new row: the master's ID.
  void InitPKDetail(TStaticSet& set) override;
};

}  // namespace mv
