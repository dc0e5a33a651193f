#pragma once
// The controllers developers and administrators run on layers and their stored data, made
// reachable by name in "System.Controllers".

#include <string>
#include <vector>

#include "platform/com/uComPtr.h"

namespace mv {

// One singleton of the registration: its name and the maker of its instance.
struct TDeveloperControllerRow {
  std::string name;
  ComPtr<IUnknown> (*make)();
};

// The rows in registration order: the applied-type and mask checks, the backup-copy controllers
// and the change audit. The colouring of backup differences in grids is registered after them
// by the screens.
const std::vector<TDeveloperControllerRow>& DeveloperInterfaceControllerRows();

// Registers every row's instance, each created just before its name is registered. The layers
// manager runs it once per engine, from the product's start-up.
void RegisterDeveloperInterfaceControllers();

}  // namespace mv
