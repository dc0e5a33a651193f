/*
 * Puts the current indent before each message and logs it at Info level.
 */
#include "engine/fields/uSolverLog.h"

#include "platform/belmaro/uLog.h"

namespace mv {

void TSolverLog::Write(const std::string& text) const {
  if (Log::Enabled(LogLevel::Info)) Log::Write(LogLevel::Info, "TLayerSolver", "<Слойница>: " + indent_ + text);
}

void TSolverLog::Outdent() {
  // The size is unsigned, so without this check 0 - 4 would wrap and resize would throw.
  if (indent_.size() > 3) indent_.resize(indent_.size() - 4);
}

}  // namespace mv
