/*
 * Answers a yes/no event from a remembered result when caching is on, and otherwise passes the
 * firing to the base delegate.
 */
#include "workflow/states/uOptionalCachingDelegate.h"

namespace mv {

TOptionalCachingOfBoolDelegate::TOptionalCachingOfBoolDelegate(std::string eventName, std::string resultName,
                                                               bool caching)
    : ComImplements(std::move(eventName), std::move(resultName), 1), caching_(caching) {}

void TOptionalCachingOfBoolDelegate::Perform(IParamValues* params) {
  if (!caching_) return TBoolResultControllerDelegate::Perform(params);
  // The reset is handled before the lookup, so the firing that carries it already asks the
  // listeners again.
  if (params->HasValue(kResetCacheParam)) cacheValid_ = false;
  if (cacheValid_) {
    params->Set_AsBoolean(ResultName(), cached_);
    return;
  }
  TBoolResultControllerDelegate::Perform(params);
  if (!params->HasValue(ResultName())) return;
  cached_ = params->Get_AsBoolean(ResultName());
  cacheValid_ = true;
}

}  // namespace mv
