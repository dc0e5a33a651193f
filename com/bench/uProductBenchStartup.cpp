// Linked into the benchmark programs of the layers below the library, which measure layers as
// the product makes them: the product's start-up fills the engine's slots as the program loads,
// before any manager is made (a benchmark that shows screens runs it again under its
// QApplication).

#include "com/uMarvestaStartup.h"

namespace {

[[maybe_unused]] const bool kStarted = (mv::StartMarvesta(), true);

}  // namespace
