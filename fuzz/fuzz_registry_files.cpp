// Registry exchange files: any text is imported into a registry kept in memory or refused before
// the registry changes; what was imported exports and imports again as the same tree.

#include <unistd.h>

#include <filesystem>

#include "fuzz/uFuzzInput.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uText.h"
#include "platform/host/tests/uMemoryRegistry.h"
#include "platform/host/uRegistryXmlExchange.h"

using namespace mv;

namespace {

using mv::testing::TMemoryRegistry;

std::string Tree(TMemoryRegistry& registry) {
  std::string out;
  registry.root->Dump(out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("fuzz_registry_files_" + std::to_string(::getpid()) + ".xml");
  auto registry = MakeCom<TMemoryRegistry>();
  bool imported = false;
  fuzz::Refusable([&] {
    MakeCom<TRegistryXmlExchange>(ComPtr<IRegistry>(registry))->ImportStream(fuzz::InputText(data, size), 0, 0);
    imported = true;
  });
  if (!imported) {
    if (!Tree(*registry).empty()) __builtin_trap();  // a refused file changed the registry
    return 0;
  }
  // What was imported comes back whole through a file.
  const std::vector<ComPtr<IRegistryNode>> top = registry->root->Children();
  if (top.empty()) return 0;
  auto exchange = MakeCom<TRegistryXmlExchange>(ComPtr<IRegistry>(registry));
  for (size_t i = 0; i < top.size(); ++i)
    CheckHResult(exchange->ExportNode(file.string(), top[i]->Name(), Variant::Null(),
                                      RegistryExchangeFlags::WithSubnodes |
                                          (i == 0 ? 0 : RegistryExchangeFlags::AddToFile)));
  auto again = MakeCom<TMemoryRegistry>();
  CheckHResult(MakeCom<TRegistryXmlExchange>(ComPtr<IRegistry>(again))->ImportFile(file.string(), "12", 0,
                                                                                   RegistryExchangeFlags::ReplaceValues));
  if (Tree(*again) != Tree(*registry)) __builtin_trap();
  return 0;
}
