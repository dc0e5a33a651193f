#pragma once
// Metadata may name things that name other things (formulas over formulas, binds with child
// binds, aspects with child aspects); a chain that leads back to itself would recurse without
// end. A TNameChainGuard keeps a name on its chain while the work it names runs and refuses a
// name already on the chain, or a chain as deep as the limit, with EBaseException(sender,
// "<message>: a -> b -> ... -> name"); a caller whose cycles are an exception of their own gives
// `raiseCycle`, which gets that text for a name already on the chain and must throw.
// Threads: each chain belongs to one thread (callers keep them thread_local).

#include <string>
#include <vector>

namespace mv {

class TNameChainGuard {
 public:
  using CycleRaiser = void (*)(const std::string& message);
  TNameChainGuard(std::vector<std::string>& chain, const std::string& name, size_t maxDepth, const std::string& sender,
                  const std::string& cycleMessage, const std::string& depthMessage, CycleRaiser raiseCycle = nullptr);
  ~TNameChainGuard() { chain_.pop_back(); }
  TNameChainGuard(const TNameChainGuard&) = delete;
  TNameChainGuard& operator=(const TNameChainGuard&) = delete;

 private:
  std::vector<std::string>& chain_;
};

}  // namespace mv
