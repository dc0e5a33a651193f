#pragma once
// A started engine over screens_fixture.sql with the user interface's registrations. The
// fixture's composite definitions are reachable by name through a test factory that builds them
// by the composite-view road (uScreenRoad.h), so composite views nest as they do under the view
// framework's factory.

#include <QApplication>

#include "engine/components/tests/uMetadataFixture.h"
#include "platform/belmaro/uObjectFactory.h"
#include "ui/framework/construction/tests/uScreenRoad.h"
#include "ui/framework/uUserInterfaceRegistrations.h"

namespace mv::testing {

// Builds the fixture's composite definitions by name.
class TTestCompositeViews : public ComImplements<TAbstractObjectFactory> {
 protected:
  ComPtr<IUnknown> DoCreateObject(const std::string& name, IParamValues*) override {
    return ComPtr<IUnknown>(ComPtr<IView>(BuildScreen(CompositeViewDef(name).Get())));
  }
};

class ScreenTest : public MetadataTest {
 protected:
  ScreenTest() : MetadataTest("screens_fixture.sql") {}
  void SetUp() override {
    InstallUserInterfaceRegistrations();
    StartAs("tester");
    auto composites = MakeCom<TDynamicObjectFactory>();
    for (const char* name : {"Тест.Экран", "Тест.Петля", "Тест.Внешний", "Тест.Внутренний", "Тест.Неизвестный"})
      composites->RegisterClass(name, MakeCom<TTestCompositeViews>());
    ObjectFactory()->RegisterFactory("Test.CompositeViews", composites, "");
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
