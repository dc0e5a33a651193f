#pragma once
// The host project as layer tests see it: a layers manager that hands the project out, and a
// project that draws generator values (1001, 1002, ...) and knows its user (ID 77).

#include <string>
#include <vector>

#include "engine/components/tests/uScriptHostTest.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/host/uHostItf.h"

namespace mv::testing {

// The layers manager as the customizer reaches the host project.
using mv::scripttest::TManagerStub;

// A project that hands out generator values and knows its user.
class TGeneratorProject : public ComImplements<TBaseObject, IGEN, IRightInfo> {
 public:
  std::string GetCurrentLogin() override { return "tester"; }
  int32_t GetCurrentUserID() override { return 77; }
  std::string GetCurrentUserName() override { return "tester"; }
  bool CheckRight(int32_t, const Variant&, int32_t, int32_t) override { return true; }
  Variant GetGenValues(const std::string& generator, int32_t count) override {
    asked.push_back(generator + ":" + std::to_string(count));
    std::vector<Variant> values;
    for (int32_t i = 1; i <= count; ++i) values.push_back(Variant(int32_t(1000 + i)));
    return Variant::MakeArray(std::move(values));
  }
  std::vector<std::string> asked;
};

}  // namespace mv::testing
