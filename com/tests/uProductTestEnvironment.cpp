// Linked into the test programs of the layers below the library whose tests run layers as the
// product makes them: before the first test the product's start-up fills the engine's slots (the
// screens' set too where the program's main made a QApplication).

#include <gtest/gtest.h>

#include "com/uMarvestaStartup.h"

namespace {

class TProductEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { mv::StartMarvesta(); }
};

[[maybe_unused]] ::testing::Environment* const kProduct = ::testing::AddGlobalTestEnvironment(new TProductEnvironment);

}  // namespace
