#include "params/older/uParamBaseDefImpl.h"

#include "platform/belmaro/uCollections.h"

namespace mv {

ComPtr<IList> TParamBaseDefImpl::GetHandlerDefs() { return MakeCom<TArrayList>(); }

}  // namespace mv
