/*
 * Stores the context parameters as trimmed pairs in text order, replacing the previous set on each
 * call.
 */
#include "platform/orvanta/uLayoutManager.h"

#include "platform/belmaro/uText.h"

namespace mv {

std::string TLayoutManager::ContextParam(const std::string& name) {
  // The first match wins when a name is repeated.
  for (const auto& [key, value] : params_)
    if (SameText(key, name)) return value;
  return {};
}

void TLayoutManager::SetContextParams(const std::string& text) {
  params_.clear();
  for (const std::string& item : SplitText(text, ';')) {
    // Only the first "=" separates, so "a=b=c" gives "a" the value "b=c".
    const size_t equals = item.find('=');
    if (equals == std::string::npos) continue;
    params_.emplace_back(Trim(std::string_view(item).substr(0, equals)), Trim(std::string_view(item).substr(equals + 1)));
  }
}

}  // namespace mv
