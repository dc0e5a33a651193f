#include "workflow/signatures/uCryptoParams.h"

#include "engine/components/uProjectUtils.h"
#include "platform/host/uHostItf.h"

namespace mv {

std::string PrjUserCryptoParams() {
  ComPtr<IUnknown> project = GetProjectServer();
  auto registry = QueryAs<IRegistry>(project);
  if (!registry) return {};
  ComPtr<IRegistryNode> node = registry->Root()->FindNode(kCryptoParamsNode);
  if (!node) return {};
  if (auto connect = QueryAs<IDataBaseConnect>(project))
    if (ComPtr<IRegistryNode> own = node->FindNode(connect->GetUserName())) node = own;
  const Variant value = node->Value();
  return value.IsNullOrEmpty() ? std::string() : value.AsString();
}

}  // namespace mv
