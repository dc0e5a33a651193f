// Showing a layer in the handbook form, on the test layer of the layer tests, with a form that
// plays the user and a host project whose windows have a keyboard focus.

#include <gtest/gtest.h>

#include <stdexcept>

#include "controllers/uHandbookFormShower.h"
#include "engine/fields/uHandbookFormItf.h"
#include "engine/layer/tests/uTestLayerDescription.h"
#include "engine/layer/tests/uTestProject.h"
#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/host/uHostItf.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;

namespace {

// Runs THandbookFormShower against a form that disturbs everything the shower has to put back. The
// project keeps the focus as a plain string, the form overwrites it and sets two flags on the
// layer, and ExpectRestored then compares all three with their state before the call. The form is
// made through the object factory, so a test has to register it before Execute, or leave it out to
// get the unsupported case. The same checks follow success, a throwing form and a missing form.
class TFocusProject : public ComImplements<TBaseObject, IFocusKeeper> {
 public:
  Variant SaveFocus() override { return Variant(focused); }
  void RestoreFocus(const Variant& token) override { focused = token.AsString(); }
  std::string focused = "таблица";
};

// The form as the user plays it: it takes the focus, changes what a form may change while it
// shows the layer, and answers or fails.
class TPlayedForm : public ComImplements<TBaseObject, IHandbookForm> {
 public:
  // Keeps a plain reference to the project, so the project must outlive the form.
  TPlayedForm(TFocusProject& project, bool fails, int32_t answer) : project_(project), fails_(fails), answer_(answer) {}
  void SetOwner(ILayer*, const std::string&) override {}
  void SetMultiCheckVisible(bool) override {}
  void SetMultiCheck(bool) override {}
  bool GetMultiCheck() override { return false; }
  void SetRefresh(Refresh) override {}
  void SetState(IVariables*) override {}
  ComPtr<IVariables> GetState() override { return nullptr; }
  int32_t ShowHandbook(ILayer* layer, IParamValues* options) override {
    caption = options->Get_AsString("Заголовок");
    // The three changes come before the throw, so a failing form leaves as much to restore as one
    // that answers.
    project_.focused = "форма";
    layer->GetCustomizer()->SetRecordRevertForbidden(true);
    layer->GetData()->SetReadOnly(true);
    if (fails_) throw std::runtime_error("форма не открылась");
    return answer_;
  }
  std::string caption;

 private:
  TFocusProject& project_;
  bool fails_;
  int32_t answer_;
};

class HandbookFormShowerTest : public ::testing::Test {
 protected:
  HandbookFormShowerTest() : db_(mv::testing::kTestLayerFixture) {
    // The project is registered through the manager before the layer is created; it is the same
    // object the form changes and ExpectRestored reads.
    ObjectFactory()->RegisterObject("TLayersManager", MakeCom<mv::testing::TManagerStub>(project_));
    layer_ = TLayer::Create(mv::testing::ReadTestLayerDescription(MakeCom<TQueryManager>(db_.Settings())), false, 0);
    layer_->GetData()->Open();
  }
  void TearDown() override {
    layer_.Reset();
    // Clears the global state between tests. The test without a form depends on no registration
    // surviving from an earlier test.
    FreeGlobalVars();
  }
  // Registers the form; each form made records whether it was made for a control.
  void RegisterForm(bool fails, int32_t answer) {
    // The factory keeps a function that captures this, so it may be called only while the fixture
    // lives.
    ObjectFactory()->Registrator()->RegisterClass(kHandbookFormName, [this, fails, answer](IParamValues* params) {
      // Null parameters and a missing "Контрольная" both count as false; the checks run left to
      // right, so the value is read only when it is there.
      madeForControl.push_back(params && params->HasValue("Контрольная") && params->Get_Value("Контрольная").AsBool());
      // Holds the form made last; a second Execute replaces it, so its caption has to be checked
      // before that.
      form = MakeCom<TPlayedForm>(*project_, fails, answer);
      return ComPtr<IUnknown>(ComPtr<IHandbookForm>(form));
    });
  }
  ComPtr<IParamValues> Params(bool control) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(layer_));
    params->Set_AsString("Заголовок", "Выбор кода");
    if (control) params->Set_Value("Контрольная", Variant(true));
    return params;
  }
  // The expected values are the starting state: the project's initial focus and both layer flags
  // off.
  void ExpectRestored() {
    EXPECT_EQ(project_->focused, "таблица");
    EXPECT_FALSE(layer_->GetCustomizer()->GetRecordRevertForbidden());
    EXPECT_FALSE(layer_->GetData()->ReadOnly());
  }

  TestDatabase db_;
  ComPtr<TFocusProject> project_ = MakeCom<TFocusProject>();
  ComPtr<ILayer> layer_;
  // Declared after project_ and so destroyed before it, which keeps the form's reference valid to
  // the end.
  ComPtr<TPlayedForm> form;
  std::vector<bool> madeForControl;
};

TEST_F(HandbookFormShowerTest, ShowsTheLayerUnderItsCaptionAndGivesBackWhatTheFormChanged) {
  RegisterForm(false, 1);
  ComPtr<IParamValues> params = Params(false);
  MakeCom<THandbookFormShower>()->Execute(params.Get());
  EXPECT_EQ(params->Get_Value("Результат").AsInt32(), 1);
  EXPECT_EQ(form->caption, "Выбор кода");
  ExpectRestored();

  params = Params(true);
  MakeCom<THandbookFormShower>()->Execute(params.Get());
  // One entry per Execute: the first call had no "Контрольная", the second had it set to true. It
  // also shows that a form is made anew for each call.
  EXPECT_EQ(madeForControl, (std::vector<bool>{false, true}));
}

TEST_F(HandbookFormShowerTest, AFailingFormStillGivesEverythingBack) {
  RegisterForm(true, 1);
  ComPtr<IParamValues> params = Params(false);
  EXPECT_THROW(MakeCom<THandbookFormShower>()->Execute(params.Get()), std::runtime_error);
  // The form throws before it answers, so no result may appear, and the exception has to reach the
  // caller after the state is restored.
  EXPECT_FALSE(params->HasValue("Результат"));
  ExpectRestored();
}

TEST_F(HandbookFormShowerTest, WithoutAFormTheClassIsNotSupported) {
  EXPECT_THROW(MakeCom<THandbookFormShower>()->Execute(Params(false).Get()), EClassNotSupported);
  ExpectRestored();
}

}  // namespace
