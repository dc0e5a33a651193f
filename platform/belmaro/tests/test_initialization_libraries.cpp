// Extension libraries announced by loaded modules and started by group, in announcement order.

#include <gmock/gmock.h>

#include <stdexcept>

#include "platform/belmaro/uInitializationLibraries.h"

using namespace mv;
using ::testing::ElementsAre;

TEST(InitializationLibraries, StartTheirGroupInOrderEveryTimeAndStopAtAFailure) {
  std::vector<std::string> started;
  // The name is captured by copy because the returned function is called after the parameter is
  // gone; the list is captured by reference so that all starters write to the same one.
  const auto starter = [&](std::string name) { return [&started, name] { started.push_back(name); }; };
  RegisterExtensionLibrary("", "Первая", starter("первая"));
  RegisterExtensionLibrary("Другая", "Чужая", starter("чужая"));
  RegisterExtensionLibrary("", "Вторая", starter("вторая"));
  RegisterExtensionLibrary("", "Первая", starter("первая заново"));

  // Constructing the object is what starts the group; the temporary is not needed afterwards.
  TInitializationLibraries{""};
  EXPECT_THAT(started, ElementsAre("первая заново", "вторая")) << "a repeated name keeps its place";
  TInitializationLibraries{""};
  EXPECT_EQ(started.size(), 4u) << "started again for the next engine";

  started.clear();
  UnregisterExtensionLibrary("", "Вторая");
  RegisterExtensionLibrary("", "Сбой", [] { throw std::runtime_error("сбой запуска"); });
  RegisterExtensionLibrary("", "После", starter("после"));
  // The failure comes out of the constructor. "После" is registered after "Сбой", so it is not
  // reached.
  EXPECT_THROW(TInitializationLibraries{""}, std::runtime_error);
  EXPECT_THAT(started, ElementsAre("первая заново")) << "the libraries after the failing one are not started";

  // Registrations outlast the test, so the remaining names are removed by hand; "Вторая" went
  // earlier.
  for (const char* name : {"Первая", "Сбой", "После"}) UnregisterExtensionLibrary("", name);
  UnregisterExtensionLibrary("Другая", "Чужая");
  started.clear();
  TInitializationLibraries{""};
  EXPECT_TRUE(started.empty());
}
