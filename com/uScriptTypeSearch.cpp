/*
 * Turns a class ID and a member ID back into names by replaying the library's own declaration.
 * Find resets the search state and passes this object to DeclareTypes, which calls back into the
 * Declare methods. These note the matching names, and Find then judges success by what was noted.
 */
#include "com/uScriptTypeSearch.h"

namespace mv {

HRESULT TSearchTypeInfoForImpl::Find(uint16_t classId, int32_t memberId, bool& found) {
  found = false;
  className_.clear();
  memberName_.clear();
  classId_ = classId;
  memberId_ = memberId;
  inClass_ = false;
  const HRESULT declared = library_->DeclareTypes(this);
  if (Failed(declared)) return declared;
  found = !className_.empty() && !memberName_.empty();
  return S_OK;
}

HRESULT TSearchTypeInfoForImpl::GetClassName(std::string& name) {
  name = className_;
  return S_OK;
}

HRESULT TSearchTypeInfoForImpl::GetMemberName(std::string& name) {
  name = memberName_;
  return S_OK;
}

// Sets the scope for the members declared after it, until the next class. Only the low 16 bits
// count: 0x10001 matches a classId_ of 1.
HRESULT TSearchTypeInfoForImpl::DeclareClass(const std::string& name, int32_t classId, int32_t, int32_t) {
  // Class IDs travel as 16 bits in calls: the global scope (0) is a class like any other here.
  inClass_ = static_cast<uint16_t>(classId) == classId_;
  if (inClass_) className_ = name;
  return S_OK;
}

HRESULT TSearchTypeInfoForImpl::DeclareProperty(const std::string& name, int32_t memberId, int32_t, int32_t) {
  TakeMember(name, memberId);
  return S_OK;
}

HRESULT TSearchTypeInfoForImpl::DeclareMethod(const std::string& name, int32_t memberId, int32_t, int32_t,
                                              int32_t) {
  TakeMember(name, memberId);
  return S_OK;
}

void TSearchTypeInfoForImpl::TakeMember(const std::string& name, int32_t memberId) {
  if (inClass_ && memberId == memberId_) memberName_ = name;
}

}  // namespace mv
