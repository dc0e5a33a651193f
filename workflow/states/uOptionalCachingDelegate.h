#pragma once
// TOptionalCachingOfBoolDelegate: the yes/no delegate of the availability events of jumps and
// actions. Those events carry no document, so with caching on the first answer a listener gives
// stands for every later firing, without calling anyone, until a firing carries "СброситьКэш"
// (whatever its value); a round in which nobody answers is not kept. With caching off it is a
// plain TBoolResultControllerDelegate.
//
// Threads: the host thread.

#include <string>

#include "platform/orvanta/uControllerDelegate.h"

namespace mv {

inline constexpr const char* kResetCacheParam = "СброситьКэш";

class TOptionalCachingOfBoolDelegate : public ComImplements<TBoolResultControllerDelegate> {
 public:
  TOptionalCachingOfBoolDelegate(std::string eventName, std::string resultName, bool caching);
  void Perform(IParamValues* params) override;

 private:
  bool caching_;
  bool cacheValid_ = false;
  bool cached_ = false;
};

}  // namespace mv
