/*
 * Checks a name against the running chain before pushing it, so a refused name leaves the chain
 * unchanged.
 */
#include "engine/components/uNameChainGuard.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"

namespace mv {

TNameChainGuard::TNameChainGuard(std::vector<std::string>& chain, const std::string& name, size_t maxDepth,
                                 const std::string& sender, const std::string& cycleMessage,
                                 const std::string& depthMessage, CycleRaiser raiseCycle)
    : chain_(chain) {
  const bool cycle = std::any_of(chain.begin(), chain.end(), [&](const std::string& n) { return SameText(n, name); });
  // With maxDepth 2 and the chain a, b, the name c is refused as "a -> b -> c".
  if (cycle || chain.size() >= maxDepth) {
    std::string text;
    for (const auto& running : chain) text += running + " -> ";
    const std::string message = (cycle ? cycleMessage : depthMessage) + ": " + text + name;
    if (cycle && raiseCycle) raiseCycle(message);
    throw EBaseException(sender, message, "Create");
  }
  // A constructor that throws runs no destructor, so the destructor's pop_back matches exactly
  // this push.
  chain.push_back(name);
}

}  // namespace mv
