#pragma once
// A started engine over screens_fixture.sql with the user interface's registrations: the
// fixture's composite definitions are reachable by name through "System.Views".

#include <QApplication>

#include "engine/components/tests/uMetadataFixture.h"
#include "platform/belmaro/uObjectFactory.h"
#include "ui/framework/construction/tests/uScreenRoad.h"
#include "com/uMarvestaStartup.h"

namespace mv::testing {

class ScreenTest : public MetadataTest {
 protected:
  ScreenTest() : MetadataTest("screens_fixture.sql") {}
  void SetUp() override {
    StartMarvesta();
    StartAs("tester");
  }

  // The message of the EComError the call raises; "no error" when it raises none.
  template <class F>
  static std::string MessageOf(F call) {
    try {
      call();
    } catch (const EComError& e) {
      return e.what();
    }
    return "no error";
  }
};

}  // namespace mv::testing
