// Classifier lines' edit buttons: codes chosen in the host's classifier handbook become the
// line's text, several of them a list (check state 4); a cancelled choice leaves the line's text
// and check state as the user left them; personal accounts are offered only within the current
// user's rights.

#include <gmock/gmock.h>

#include "params/newer/qt/uConstraintParamsScreen.h"
#include "params/newer/qt/uParamLineRequests.h"
#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uParamDescription.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostHandBooks.h"
#include "ui/layer/adapters/uParamsObjectInspectorEx.h"
#include "workflow/rights/uFacialAccsRightInfoItf.h"

using namespace mv;
using namespace mv::testing;

namespace {

// The current user's accounts, as the tests set them.
class TFakeRights : public ComImplements<TBaseObject, IFacialAccsRightInfo> {
 public:
  explicit TFakeRights(std::vector<int32_t> codes) : codes_(std::move(codes)) {}
  // Both getters answer with the same list whatever string is passed, so a test steers the outcome
  // only through the codes given to the constructor.
  std::vector<int32_t> GetUserRightInfo(const std::string&) override { return codes_; }
  std::vector<int32_t> GetCurrentUserRightInfo() override { return codes_; }
  // Leaves the passed vector as it is, so the codes the picker works with are exactly those of the
  // fake.
  void AddGeneralizedAccounts(std::vector<int32_t>&, const std::string&) override {}

 private:
  std::vector<int32_t> codes_;
};

class ClsPickLines : public PanelsTest {
 protected:
  void SetUp() override {
    InstallConstraintParamsScreenControllers();
    // The SQL script has to be in the list before the base SetUp runs; the handbooks are made
    // after it because they need the database connection.
    extraFixtures_.push_back(std::string(MV_QT_FIXTURE_DIR) + "/cls_pick_fixture.sql");
    PanelsTest::SetUp();
    handbooks_ = MakeCom<THeadlessHandBooks>(db_.Connection());
    project_->PublishInterface(IHandBookCollection::IID, QueryAs<IUnknown>(handbooks_).Get());
    // A recognisable old text and check state 1: neither is a result of a successful pick here, so
    // a line still holding them was not touched.
    line_.SetValue("прежнее");
    line_.SetCheckState(1);
  }
  void TearDown() override {
    project_->WithdrawInterface(IHandBookCollection::IID, QueryAs<IUnknown>(handbooks_).Get());
    // The inspector is held by a raw pointer and freed here. line_ refers to a row inside it, so
    // nothing may use line_ after this.
    delete inspector_;
    PanelsTest::TearDown();
  }

  // A parameter of the layer's classifier field, its edit button connected to `picker`.
  ComPtr<TParamDescription> FieldParam(const char* picker, int32_t valueType, const std::string& mask) {
    auto param = MakeCom<TParamDescription>();
    param->SetName("$Layer.Источник");
    param->SetValueType(valueType);
    param->SetMask(mask);
    param->GetContext()->Set("Layer", Variant(ComPtr<IUnknown>(QueryAs<IUnknown>(manager_->CreateLayer(Variant(2300)).Get()))));
    param->GetContext()->Set("FieldName", Variant("Источник"));
    // The specific picker is connected to the parameter under a short name, while PressEditButton
    // runs the general controller registered under the full name. Which handbook opens therefore
    // depends on the picker connected here.
    param->ConnectController("ВызватьСправочник",
                             CreateObjectAs<IController>(std::string("Платформа.ПараметрыОграничений.Параметр.") + picker));
    return param;
  }
  // Presses the line's edit button for the parameter.
  void PressEditButton(IParamDescription* param) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
    params->Set_Value("Объект", Variant(line_.ObjectHandle()));
    CreateObjectAs<IController>("Платформа.ПараметрыОграничений.Параметр.ВызватьСправочник")->Execute(params.Get());
  }

  ComPtr<THeadlessHandBooks> handbooks_;
  // Must stay declared before line_: members are initialised in declaration order, and line_ is
  // bound to a row added through this pointer.
  TParamsObjectInspectorEx* inspector_ = new TParamsObjectInspectorEx();
  TParamsProperty& line_ = inspector_->AddRow();
};

TEST_F(ClsPickLines, ChosenCodesBecomeTheLinesTextAndACancelKeepsIt) {
  const struct {
    // No value and an empty vector are different cases: the first scripts a cancel, the second a
    // confirmed choice of nothing. Both must leave "прежнее" and state 1.
    std::optional<std::vector<int64_t>> choice;  // nullopt: cancelled
    int32_t valueType;
    const char* text;
    int checkState;
  } cases[] = {
      {std::vector<int64_t>{1, 3}, 1, "1,3", 4},
      {std::nullopt, 1, "прежнее", 1},
      {std::vector<int64_t>{}, 1, "прежнее", 1},
      {std::vector<int64_t>{2}, 1, "2", 0},
      {std::vector<int64_t>{2}, 0, "2", 0},
  };
  for (const auto& c : cases) {
    // Put back for every case, since the one before may have changed the line: after {1, 3} it
    // holds "1,3" with state 4, which would spoil the cancel case that follows.
    line_.SetValue("прежнее");
    line_.SetCheckState(1);
    if (c.choice)
      handbooks_->ExpectChoice(*c.choice);
    else
      handbooks_->ExpectCancel();
    PressEditButton(FieldParam("ВызватьСправочникДляКлассификатора", c.valueType, "0.0").Get());
    EXPECT_EQ(line_.Value(), c.text) << c.text;
    EXPECT_EQ(line_.CheckState(), c.checkState) << c.text;
  }
  // Shown gathers over the whole loop, so five cases give five entries, the cancelled one
  // included. No pending choice means each scripted answer was really used.
  EXPECT_EQ(handbooks_->Shown(), std::vector<std::string>(5, "FinType"));
  EXPECT_EQ(handbooks_->PendingChoices(), 0u);
}

TEST_F(ClsPickLines, PersonalAccountsAreOfferedWithinTheUsersRights) {
  ObjectFactory()->RegisterObject(kFacialAccsRightInfoName, MakeCom<TFakeRights>(std::vector<int32_t>{2000000, 15}).As<IUnknown>());
  // The rights hold 2000000 and 15, so 16 cannot be chosen, and the exception must leave the
  // line's text alone.
  handbooks_->ExpectChoice({16});  // outside the rights: the handbook does not offer it
  EXPECT_THROW(PressEditButton(FieldParam("ВызватьСправочникДляЛицСчета", 1, "").Get()), EUnexpectedDialog);
  EXPECT_EQ(line_.Value(), "прежнее");
  // 2000001 is not in the rights list itself, yet it is expected to be offered along with 15; the
  // list is thus not a plain set of permitted codes.
  handbooks_->ExpectChoice({15, 2000001});
  PressEditButton(FieldParam("ВызватьСправочникДляЛицСчета", 1, "").Get());
  EXPECT_EQ(line_.Value(), "15,2000001");
  EXPECT_EQ(line_.CheckState(), 4);

  // Registered again under the same name, so the next press works with the new rights: 16, refused
  // above, is now accepted.
  ObjectFactory()->RegisterObject(kFacialAccsRightInfoName, MakeCom<TFakeRights>(std::vector<int32_t>{15, 0}).As<IUnknown>());
  handbooks_->ExpectChoice({16});  // account 0: every account
  PressEditButton(FieldParam("ВызватьСправочникДляЛицСчета", 1, "").Get());
  EXPECT_EQ(line_.Value(), "16");
  EXPECT_EQ(line_.CheckState(), 0);
  // Three presses, three entries: the press that ended in the exception counts too, as its
  // handbook had already been shown.
  EXPECT_EQ(handbooks_->Shown(), std::vector<std::string>(3, "FacialAcc_Cls"));
}

}  // namespace
