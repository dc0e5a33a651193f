#pragma once
// "BuhOperationCls" (TBuhOpLinkedField): the accounting operation of a document record, one of
// the operations allowed for the interface's document class ("DocID") and detail
// ("DetailNumber"; -2 for either: not given) in table InterfacesBuhOp, by priority. A record
// posted without one gets the first allowed operation, or the workplace's default operation
// (IDBTools setting 15 of scope 60) when the class is not given or allows none. The dialog is the
// host's operations handbook (71) restricted to the allowed codes.
// The allowed operations are read once, on first use, through the query manager.
// Errors: "TBuhOpLinkedField.Create: не удается получить интерфейс IDBTools" in SetContext;
// validation answers "Неверное значение бух. операции." for an operation not allowed.
// Threads: the host's GUI thread.

#include <cstdint>
#include <memory>
#include <string>

#include "metaeditors/documents/uDocLinkedFieldInfo.h"
#include "platform/zelmar5/uAppServerItf.h"

namespace mv::documents {

inline constexpr int32_t kNotGiven = -2;
inline constexpr int32_t kBuhOperationsHandbook = 71;

class TBuhOpLinkedField : public TDocLinkedFieldInfo {
 public:
  void ReadXmlElement(const TXmlNode& element) override;
  void SetContext(ComPtr<IUnknown> context) override;
  bool BeforePost(TStaticSet& data) override;
  void ShowHandbook(TStaticSet& data, const std::string& fieldName, IUnknown* grid) override;
  // The dialog's filter: "BuhOperationCls in [<code>,...,0,99999]".
  std::string DialogFilter();
  int32_t DocumentClass() const { return documentClass_; }
  int32_t DetailNumber() const { return detailNumber_; }

 protected:
  bool ValidateMainField(TStaticSet& data, std::string& message) override;

 private:
  TStaticSet& AllowedOperations();
  std::string DefaultOperation();

  int32_t documentClass_ = kNotGiven;
  int32_t detailNumber_ = kNotGiven;
  ComPtr<IDBTools> tools_;
  std::unique_ptr<TStaticSet> allowed_;
};

}  // namespace mv::documents
