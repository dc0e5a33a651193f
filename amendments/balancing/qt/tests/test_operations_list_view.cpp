// The operations list of the balancing table on screen over request 12 (operations_fixture.sql):
// the editor made ready for the request's operations, and the operations button that shows the
// list and its data panel and opens or collapses the split panes holding them.

#include <gtest/gtest.h>

#include "amendments/balancing/qt/tests/uBalancingScreenFixture.h"
#include "amendments/balancing/qt/uBalancingViewControllers.h"
#include "amendments/balancing/qt/uOperationsListView.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "platform/controls/uControlView.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uToolBar.h"
#include "ui/framework/uSplitPane.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/forms/uTruncTableOperationForm.h"
#include "ui/layer/forms/uTruncTableOperationFormView.h"
#include "ui/layer/paint/tests/uTestPictures.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Shows the operations form both alone and inside nested split panes, and runs two controllers on
// it. One binds the current operation's properties to the form's editor and locks or frees its
// buttons; the other shows or hides the list and its data panel according to whether a tool bar
// button is down. The form's widget belongs to window_ until the pane test hands it over to a
// screen of its own. In both cases the form's view has to be finalized before the widget goes.
class OperationsListView : public BasisOperations {
 protected:
  OperationsListView() : BasisOperations(ScreenFixtureScript()) {}
  void SetUp() override {
    BasisOperations::SetUp();
    // Registered before the form is created and taken out again in TearDown, so that the test
    // picture does not stay in the shared factory.
    ObjectFactory()->Registrator()->RegisterInstance(kOperationPicturesName,
                                                     MakeCom<TNamedTestPictures>(std::vector<std::string>{"плюс.png"}));
    manager_ = Manager({}, "0");
    Basis(manager_);
    form_ = TTruncTableOperationForm::Create();
    window_.reset(form_->Widget());
    formView_ = MakeCom<TTruncTableOperationFormView>(form_, false);
  }
  void TearDown() override {
    // The pane test has already finalized and dropped the view, so it may be null here; window_ is
    // then empty too and resetting it does nothing.
    if (formView_) formView_->Finalize();
    formView_.Reset();
    window_.reset();
    ObjectFactory()->UnregisterObject(kOperationPicturesName);
    BasisOperations::TearDown();
  }
  void Customize(const ComPtr<ILayer>& list) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(list));
    params->Set_AsItf("Представление", ComPtr<IUnknown>(formView_));
    CreateController(kCustomizeOpersViewName)->Execute(params.Get());
  }
  std::vector<bool> ButtonsEnabled() {
    std::vector<bool> enabled;
    // The order is up, down, delete, recalculate; the tests expect the same state for all four.
    for (TToolBarButton* button : {form_->btnUpOper, form_->btnDownOper, form_->btnDelOper, form_->btnRecalcOper})
      enabled.push_back(button->Enabled());
    return enabled;
  }
  ComPtr<ITruncBalanceManItf> manager_;
  TTruncTableOperationForm* form_ = nullptr;
  std::unique_ptr<QWidget> window_;
  ComPtr<TTruncTableOperationFormView> formView_;
};

TEST_F(OperationsListView, TheEditorTakesTheCurrentOperationsPropertiesAndItsButtonsFollowTheRightToEdit) {
  ComPtr<ILayer> list = OnOperation(manager_, 123);
  // Both helpers yield the address of the object's IObject interface, so the comparisons ask for
  // the very same detail and not for equal contents.
  const auto boundProperties = [&] { return form_->PropertiesBind().Get_Obj("Модель").Get(); };
  const auto propertiesOfCurrent = [&] { return ComPtr<IObject>(list->GetDetail("Свойства", false, false)).Get(); };
  list->GetCustomizer()->SetEditMode(0);
  Customize(list);
  EXPECT_EQ(ButtonsEnabled(), std::vector<bool>(4, false)) << "names that may not be edited";
  EXPECT_EQ(boundProperties(), propertiesOfCurrent());
  EXPECT_EQ(form_->PropertiesBind().Get_Obj("Представление").Get(), ComPtr<IObject>(form_->propertiesView).Get());

  list->GetCustomizer()->SetEditMode(1);
  // Called only to move the current row: the list variable is kept, and its properties detail is
  // now that of operation 121.
  OnOperation(manager_, 121);
  Customize(list);
  EXPECT_EQ(ButtonsEnabled(), std::vector<bool>(4, true));
  EXPECT_EQ(boundProperties(), propertiesOfCurrent()) << "the operation it stands on now";

  // No operations: the buttons lock, editable or not.
  TStaticSet& operations = *list->GetData();
  // The filter matches no operation. Edit mode is still 1 from above, so the empty list alone must
  // lock the buttons.
  operations.SetFilter("ИД < 0");
  operations.SetFiltered(true);
  Customize(list);
  EXPECT_EQ(ButtonsEnabled(), std::vector<bool>(4, false));
}

// The operations form on the right of a horizontal pane and the operation data at the bottom of a
// vertical one, each in a panel of its own as the screen's layout places them.
TEST_F(OperationsListView, TheOperationsButtonShowsTheListAndOpensThePanesOnceAndCollapsesThemWhenReleased) {
  // As the split-pane layout arranges a pane whose first control is the main one.
  const auto pane = [](int kind, TControl* main, TControl* other) {
    // The first control is the main pane, so the second one is the side that collapses.
    auto* made = new TSplitPane();
    made->SetShowCollapseButton(true);
    made->SetKind(kind);
    made->SetMainPane(0);
    made->SetFirstControl(main);
    made->SetSecondControl(other);
    made->Splitter().SplitButton().SetVisible(true);
    made->Splitter().SetSlowResize(false);  // each press moves at once
    return made;
  };
  auto* dataPanel = new TPanel();
  dataPanel->SetBounds(0, 0, 200, 150);
  // The controller is given a view of this inner panel, while the checks look at dataPanel around
  // it: what has to hide and collapse is the pane's side, not just its content.
  auto* data = new TPanel(dataPanel);
  TSplitPane* vertical = pane(TSplitPane::VerticalKind(), new TPanel(), dataPanel);
  auto* formPanel = new TPanel();
  formPanel->SetBounds(0, 0, 180, 200);
  form_->SetParent(formPanel);
  // The form now sits inside formPanel and is deleted with the screen; if window_ kept the widget
  // it would be deleted twice.
  window_.release();
  TSplitPane* horizontal = pane(TSplitPane::HorizontalKind(), vertical, formPanel);
  horizontal->SetBounds(0, 0, 800, 600);
  std::unique_ptr<QWidget> screen(horizontal->Widget());
  screen->show();
  TSplitPanel& dataBar = vertical->Splitter();
  TSplitPanel& formBar = horizontal->Splitter();
  // The split button's direction tells the state: bottom and right mean open, top and left mean
  // collapsed.
  ASSERT_EQ(dataBar.SplitButton().Vector(), TSplitButtonType::sbtBottom);
  ASSERT_EQ(formBar.SplitButton().Vector(), TSplitButtonType::sbtRight);
  // Sizes are taken after the screen is shown, because the layout may have changed the bounds set
  // above; a hidden or zero-sized side would make the later comparisons empty.
  const int dataHeight = dataPanel->Height(), formWidth = formPanel->Width();
  ASSERT_GT(dataHeight, 0);
  ASSERT_GT(formWidth, 0);

  // The button lives in a holder outside the screen, so collapsing the panes cannot affect it.
  auto* holder = new TPanel();
  std::unique_ptr<QWidget> holderWidget(holder->Widget());
  auto* button = new TToolBarButton(new TToolBar(holder));
  auto buttonView = MakeCom<TToolButtonView>(button, false);
  auto dataView = MakeCom<TControlView>(data, false);
  auto press = [&](bool down) {
    // SetDown only sets the state; the controller is run by hand below, and this state is all that
    // differs between the two kinds of press.
    button->SetDown(down);
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Кнопка", ComPtr<IUnknown>(buttonView));
    params->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(formView_));
    params->Set_AsItf("ДанныеОпераций", ComPtr<IUnknown>(dataView));
    CreateController(kShowOpersListName)->Execute(params.Get());
  };

  // The panes are already open, so this press must not toggle them or change their sizes.
  press(true);
  EXPECT_EQ(dataPanel->Height(), dataHeight) << "open panes stay open";
  EXPECT_EQ(formPanel->Width(), formWidth);
  press(false);
  EXPECT_FALSE(form_->Visible());
  EXPECT_FALSE(dataPanel->Visible());
  EXPECT_EQ(dataBar.SplitButton().Vector(), TSplitButtonType::sbtTop) << "the data pane collapsed";
  EXPECT_EQ(formBar.SplitButton().Vector(), TSplitButtonType::sbtLeft) << "the list's pane collapsed";
  // A second release checks that hiding is not a toggle either: the direction must stay at top
  // instead of flipping back to bottom.
  press(false);
  EXPECT_EQ(dataBar.SplitButton().Vector(), TSplitButtonType::sbtTop) << "a collapsed pane is not opened by hiding";
  press(true);
  EXPECT_TRUE(form_->Visible());
  EXPECT_TRUE(dataPanel->Visible());
  EXPECT_EQ(dataBar.SplitButton().Vector(), TSplitButtonType::sbtBottom);
  EXPECT_EQ(formBar.SplitButton().Vector(), TSplitButtonType::sbtRight);
  // Reopening restores the width measured before the collapse, not some default.
  EXPECT_EQ(formPanel->Width(), formWidth) << "the list's pane has its width back";
  // The form goes with the screen now.
  formView_->Finalize();
  formView_.Reset();
}

}  // namespace
