/*
 * Stores a null or empty account as -1, which AccountCondition turns into " is NULL"; account 15
 * gives "=15".
 */
#include "refdata/uRequestID.h"

namespace mv {

TNCIRequestID::TNCIRequestID(const Variant& account, int32_t number)
    : account_(account.IsNullOrEmpty() ? -1 : account.AsInt32()), number_(number) {}

std::string TNCIRequestID::AccountCondition() {
  return account_ == -1 ? std::string(" is NULL") : "=" + std::to_string(account_);
}

}  // namespace mv
