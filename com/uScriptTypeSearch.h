#pragma once
// The names a script library declared for a class ID and a member ID, found by letting the
// library declare itself once more to a declarer that only listens (TSearchTypeInfoForImpl).
// Messages about a call use them, so a script's author reads "Итератор.ЕстьСледующий" instead
// of two numbers.
//
// Threads: any; a search object serves one search at a time.

#include <cstdint>
#include <string>

#include "platform/com/uComObject.h"
#include "platform/host/uAblScriptLibraryItf.h"

namespace mv {

struct IScriptTypeSearch : virtual IUnknown {
  MV_INTERFACE("{A4B7D264-F28E-4378-9B29-4B89752098F9}", IUnknown);
  // Looks for the class and its member; `found` is true when both have a name. Failures of the
  // library's declaration come back as its failure code.
  virtual HRESULT Find(uint16_t classId, int32_t memberId, bool& found) = 0;
  // The names the last Find took; empty when it did not find them.
  virtual HRESULT GetClassName(std::string& name) = 0;
  virtual HRESULT GetMemberName(std::string& name) = 0;
};

class TSearchTypeInfoForImpl : public ComImplements<ComObjectRoot, IScriptDeclarer, IScriptTypeSearch> {
 public:
  explicit TSearchTypeInfoForImpl(ComPtr<IScriptLibrary> library) : library_(std::move(library)) {}

  // IScriptTypeSearch
  HRESULT Find(uint16_t classId, int32_t memberId, bool& found) override;
  HRESULT GetClassName(std::string& name) override;
  HRESULT GetMemberName(std::string& name) override;

  // IScriptDeclarer: only classes and members are listened to.
  HRESULT DeclareParam(const std::string&, int32_t) override { return S_OK; }
  HRESULT DeclareConst(const std::string&, const Variant&, int32_t) override { return S_OK; }
  HRESULT DeclareClass(const std::string& name, int32_t classId, int32_t parentType, int32_t flag) override;
  HRESULT DeclareProperty(const std::string& name, int32_t memberId, int32_t type, int32_t flag) override;
  HRESULT DeclareMethod(const std::string& name, int32_t memberId, int32_t resultType, int32_t flag,
                        int32_t argRange) override;

 private:
  void TakeMember(const std::string& name, int32_t memberId);

  ComPtr<IScriptLibrary> library_;
  uint16_t classId_ = 0;
  int32_t memberId_ = 0;
  bool inClass_ = false;
  std::string className_;
  std::string memberName_;
};

}  // namespace mv
