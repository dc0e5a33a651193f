#pragma once
// A started engine with the user interface's registrations over screendefs_fixture.sql (the
// components panel groups) and toolbars_fixture.sql (the tool bars), and the views the bar tests
// place buttons into.

#include <QApplication>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/tests/uMetadataFixture.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uTransliterate.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uToolBar.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "com/uMarvestaStartup.h"

namespace mv::testing {

class ScreenBarsTest : public MetadataTest {
 protected:
  ScreenBarsTest() : MetadataTest({"screendefs_fixture.sql", "toolbars_fixture.sql"}) {}
  void SetUp() override {
    StartMarvesta();
    StartAs("tester");
  }
  void TearDown() override {
    for (auto& view : made_) view->Finalize();
    made_.clear();
    if (form_) delete form_->Widget();
    MetadataTest::TearDown();
  }

  // A tool bar view on a form of its own (so its control has a parent).
  ComPtr<TToolBarView> BarView() {
    auto* bar = new TToolBar();
    bar->SetParent(Form());
    auto view = MakeCom<TToolBarView>(bar, false);
    made_.push_back(view);
    return view;
  }
  TForm* Form() {
    if (!form_) form_ = new TForm();
    return form_;
  }

  // The controls on the view's control, in child order, by the names of their views.
  static std::vector<std::string> ChildNames(TControlView& view) {
    std::vector<std::string> names;
    for (TControl* child : static_cast<TWinControl*>(view.GetControl())->Controls()) names.push_back(child->Name());
    return names;
  }
  static std::vector<std::string> ControlNames(std::initializer_list<const char*> viewNames) {
    std::vector<std::string> names;
    for (const char* name : viewNames) names.push_back(TransliterateText(name));
    return names;
  }

 private:
  TForm* form_ = nullptr;
  std::vector<ComPtr<TControlView>> made_;
};

}  // namespace mv::testing
