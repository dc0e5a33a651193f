/*
 * Keeps the errors of one document context in a list created on first use, and decides from it
 * whether the document may move.
 */
#include "workflow/states/uDocContext.h"

#include "platform/belmaro/uCollections.h"

namespace mv {

TStdDocContext::TStdDocContext(ComPtr<IStatefulDocument> document, const std::string& text, bool ignore,
                               int32_t level)
    : TStdDocContext(std::move(document)) {
  AddError(text, ignore, level);
}

ComPtr<IList> TStdDocContext::Get_Errors() {
  if (!errors_) errors_ = MakeCom<TArrayList>();
  return errors_;
}

void TStdDocContext::AddError(const std::string& text, bool ignore, int32_t level) {
  Get_Errors()->Add(MakeCom<TStdStateError>(text, ignore, level).As<IStateError>());
}

// One error that is not ignored is enough for false, whatever its level.
bool TStdDocContext::NoErrors() {
  if (!errors_) return true;
  for (int32_t i = 0; i < errors_->Size(); ++i)
    if (!QueryAs<IStateError>(errors_->Get(i))->Get_Ignore()) return false;
  return true;
}

}  // namespace mv
