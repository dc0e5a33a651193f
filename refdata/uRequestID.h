#pragma once
// INCIRequestID / TNCIRequestID: the identity of one change request, the pair (personal account
// "FacialAccCls", request number "НомерЗаявки"). A request without an account is a valid request;
// its account ID is -1 and its condition matches a null account.
//
// Threads: any; the object is immutable.

#include <cstdint>
#include <string>

#include "platform/belmaro/uBaseObject.h"

namespace mv {

struct INCIRequestID : virtual IUnknown {
  MV_INTERFACE("{26325596-3BE3-45E9-970E-94C265BA8DA6}", IUnknown);
  virtual int32_t Number() = 0;
  // -1 when the request has no account.
  virtual int32_t AccountID() = 0;
  // The account's comparison as a condition continues it after the field name: " is NULL" for a
  // request without an account, else "=" and the account ID in decimal.
  virtual std::string AccountCondition() = 0;
};

class TNCIRequestID : public ComImplements<TBaseObject, INCIRequestID> {
 public:
  // `account`: the request's "FacialAccCls" (Null or empty: none). Raises the variant's
  // conversion error for an account that is no whole number.
  TNCIRequestID(const Variant& account, int32_t number);

  int32_t Number() override { return number_; }
  int32_t AccountID() override { return account_; }
  std::string AccountCondition() override;

 private:
  int32_t account_;
  int32_t number_;
};

}  // namespace mv
