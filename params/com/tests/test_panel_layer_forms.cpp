// The task documents form and the flat layer view under the host's own panel: the host's parameter
// collection with the parameters it numbered, and the panel object "spLayer" bound to the project,
// on the demo database. The task list follows the user name and the states typed on the panel and
// the layer chosen there; the flat view opens the layer the user chose on the panel, restricted by
// the panel's field parameters.

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "com/uLayersMan.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "metaeditors/qt/uAxLayerLinear.h"
#include "metaeditors/qt/uAxLayerTasks.h"
#include "metaeditors/tasks/uTaskListConditions.h"
#include "params/com/uspLayer.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uHostHandBooks.h"
#include "platform/host/uHostParamsCollection.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uModalForms.h"
#include "platform/zelmar5/db/uFbScript.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "platform/belmaro/tests/uErrorOf.h"

using namespace mv;
using mv::testing::ErrorOf;
using ::testing::ElementsAre;

namespace {

constexpr int32_t kExpenseLayer = 2;     // "Бюджет.Расходы" of the demo database
constexpr int32_t kQuartersLayer = 4;    // a layer no task is set on
constexpr const char* kLayersHeading = "СлоиЗаг";

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string and
// not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Plays the host around the forms under test: a project with the panel's parameters, modal forms
// and handbooks published on it, and the layers manager and panel object bound to it. Each test
// makes the one form it needs, or none.
class PanelLayerForms : public ::testing::Test {
 protected:
  // The schema must exist before the demo script fills it, and the parameters and interfaces are
  // put in place before the manager and the panel object are bound, so both find a complete host.
  void SetUp() override {
    EnsureHostSchema(db_.Connection());
    RunSqlScript(db_.Connection(), ReadFile(MV_DEMO_SQL));
    project_ = mv::testing::TestHostProject(db_, "economist");
    // The host's panel: its own parameters, two of them numbered, and the layer heading.
    Add("СлоиТип", 0);
    Add("Пользователь", tasks::kParamTaskUser);
    Add("Состояния", tasks::kParamDocStates);
    Add(kLayersHeading, 0);
    project_->PublishInterface(IParamsCollection::IID, static_cast<IParamsCollection*>(params_.Get()));
    project_->PublishInterface(ISharedParamsPanel::IID, static_cast<ISharedParamsPanel*>(params_.Get()));
    project_->PublishInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
    project_->PublishInterface(IHandBookCollection::IID, static_cast<IHandBookCollection*>(handbooks_.Get()));
    Bind(*man_);
    Bind(*panel_);
  }
  // Undoes SetUp from the outside in: the forms go first, then the panel object and the manager
  // are told they are done, and only then are the host's interfaces withdrawn. Withdrawal passes
  // the same interface pointers that were published.
  void TearDown() override {
    tasks_.Reset();
    linear_.Reset();
    Exec(*panel_, haDone);
    Exec(*man_, haDone);
    project_->WithdrawInterface(IParamsCollection::IID, static_cast<IParamsCollection*>(params_.Get()));
    project_->WithdrawInterface(ISharedParamsPanel::IID, static_cast<ISharedParamsPanel*>(params_.Get()));
    project_->WithdrawInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
    project_->WithdrawInterface(IHandBookCollection::IID, static_cast<IHandBookCollection*>(handbooks_.Get()));
    params_->Clear();
    panel_.Reset();
    man_.Reset();
    FreeGlobalVars();
  }
  // Inserting at Count() appends, so the order of the Add calls is the order on the panel, which
  // the test of the heading position depends on. Number 0 is given to parameters the host does not
  // number.
  void Add(const std::string& name, int32_t number) {
    params_->Insert(params_->Count())->SetName(name);
    params_->Find(name)->SetNumber(number);
  }
  void Bind(IHostItem& item) {
    // A fatal assertion leaves only this helper: after a failed Set_Project the init action is
    // skipped, but the calling test goes on.
    ASSERT_EQ(item.Set_Project(Project()), S_OK) << TakeErrorInfo().description;
    Exec(item, haInit);
  }
  static void Exec(IHostItem& item, int32_t action) {
    Variant result;
    ASSERT_EQ(item.ExecAction(action, Variant(0), result), S_OK) << TakeErrorInfo().description;
  }
  IUnknown* Project() { return static_cast<IRegistry*>(project_.Get()); }
  THostParam& Param(const std::string& name) {
    THostParam* param = params_->Find(name);
    // Throwing turns a missing parameter into a test failure that carries its name, in place of a
    // null dereference.
    if (!param) throw std::runtime_error("no parameter " + name);
    return *param;
  }
  // The user picks `layer` in the layers handbook the panel's layer parameter opens.
  void ChooseLayer(int32_t layer) {
    // The answer has to be set up before the button is pressed, since no user is there to pick
    // from the list it opens.
    forms_->ExpectChoice(layer);
    Param("$Layer").PressEditButton();
  }
  // Moves the set's cursor through all rows and leaves it at the end; the IDs come in the order of
  // the list.
  std::vector<int64_t> ListedTasks() {
    std::vector<int64_t> ids;
    TStaticSet& set = tasks_->ssCaption();
    for (set.First(); !set.Eof(); set.Next()) ids.push_back(set.FieldByName("ID").AsInteger());
    return ids;
  }
  // Must stay the first member: the initialisers of `forms_` and `handbooks_` use its connection,
  // and members are destroyed in reverse order, so the database outlives them all.
  TestDatabase db_;
  ComPtr<THostProject> project_;
  ComPtr<THostParamsCollection> params_ = MakeCom<THostParamsCollection>();
  ComPtr<THeadlessModalForms> forms_ = MakeCom<THeadlessModalForms>(db_.Connection());
  ComPtr<THeadlessHandBooks> handbooks_ = MakeCom<THeadlessHandBooks>(db_.Connection());
  ComPtr<TLayersMan> man_ = MakeCom<TLayersMan>();
  ComPtr<TspLayer> panel_ = MakeCom<TspLayer>();
  // Both forms stay null until a test makes one.
  ComPtr<TaxLayerTasks> tasks_;
  ComPtr<RozAzedevOvarer> linear_;
};

}  // namespace

TEST_F(PanelLayerForms, ThePanelObjectIsFoundThroughTheProjectWhileItIsBound) {
  EXPECT_EQ(QueryAs<tasks::ILayerParamPanel>(Project()).Get(), static_cast<tasks::ILayerParamPanel*>(panel_.Get()));
  // Exec and Bind are repeated on the same object, so this also covers a panel object being used
  // again after haDone.
  Exec(*panel_, haDone);
  EXPECT_FALSE(QueryAs<tasks::ILayerParamPanel>(Project())) << "withdrawn once done";
  Bind(*panel_);
  {
    // A second panel object is bound while the first still is, and the project must answer with
    // the later one. It leaves by destruction, without haDone.
    auto other = MakeCom<TspLayer>();
    Bind(*other);
    EXPECT_EQ(QueryAs<tasks::ILayerParamPanel>(Project()).Get(), static_cast<tasks::ILayerParamPanel*>(other.Get()));
  }
  // The first panel object is still bound at this point, yet the project finds nothing: the second
  // publication replaced the first and did not stack on it. TearDown then still expects haDone on
  // the first to succeed.
  EXPECT_FALSE(QueryAs<tasks::ILayerParamPanel>(Project())) << "a panel object that went took its publication along";
}

TEST_F(PanelLayerForms, TheTaskListFollowsTheUserStatesAndLayerTypedOnTheHostsPanel) {
  tasks_ = MakeCom<TaxLayerTasks>();
  tasks_->InitializeItf(Project());
  // With user, states and layer all untouched, the list is unrestricted and shows both tasks; the
  // cases below are measured against this.
  EXPECT_THAT(ListedTasks(), ElementsAre(114001, 114002));
  // The form put the layer parameter at the panel's layer heading and enabled what its list reads.
  EXPECT_EQ(Param("$Layer").Index(), Param(kLayersHeading).Index() - 1);
  EXPECT_TRUE(Param("Пользователь").Enabled());
  EXPECT_FALSE(Param("Состояния").Enabled()) << "the form does not work with document states here";

  struct Case {
    const char* user;
    const char* states;
    std::vector<int64_t> listed;
  };
  // ECONOMIST and economist must find the same tasks, so letter case does not matter. The name
  // containing a quote and "or 1=1" must list nothing, as any unknown name does: it is compared as
  // text and not read as a condition. State 1 keeps both tasks and state 2 alone keeps none.
  for (const Case& c : {Case{"ECONOMIST", "", {114001, 114002}}, Case{"nobody", "", {}},
                        Case{"x\" or 1=1", "", {}}, Case{"", "1,2) or (1=1", {114001, 114002}},
                        Case{"", "2", {}}, Case{"economist", "1", {114001, 114002}}}) {
    SCOPED_TRACE(std::string(c.user) + " / " + c.states);
    // Both values are set in every round, so nothing carries over from the case before.
    Param("Пользователь").SetValue(c.user);
    Param("Состояния").SetValue(c.states);
    tasks_->DoPrimary();
    EXPECT_EQ(ListedTasks(), c.listed);
    // The comparison looks at the first character: an empty text must leave its parameter without
    // highlight, and any other text must highlight it, even when the list comes out empty.
    EXPECT_EQ(Param("Пользователь").Highlighted(), *c.user != 0) << "the panel shows which parameters the list used";
    EXPECT_EQ(Param("Состояния").Highlighted(), *c.states != 0);
  }

  // Clears what the last case left ("economist" and "1"), so that the layer is the only
  // restriction in the steps that follow.
  Param("Пользователь").SetValue("");
  Param("Состояния").SetValue("");
  ChooseLayer(kQuartersLayer);
  tasks_->DoPrimary();
  EXPECT_THAT(ListedTasks(), ElementsAre()) << "no task is set on the layer chosen";
  // Going back to the layer with tasks shows that the empty list came from the layer and that the
  // choice can be changed on a live form.
  ChooseLayer(kExpenseLayer);
  tasks_->DoPrimary();
  EXPECT_THAT(ListedTasks(), ElementsAre(114001, 114002));
}

TEST_F(PanelLayerForms, TheFlatViewOpensTheLayerChosenOnThePanelUnderItsRestriction) {
  linear_ = MakeCom<RozAzedevOvarer>();
  linear_->InitializeItf(Project());
  ASSERT_TRUE(params_->Find("$Layer")) << "the view put the layer parameter on the panel";
  // Has to come before any choice is made: opening without a layer must fail with this message.
  EXPECT_EQ(ErrorOf([&] { linear_->DoPrimary(); }), "Слой не задан. Укажите слой на панели параметров.");

  ChooseLayer(kExpenseLayer);
  linear_->DoPrimary();
  ILayer* layer = linear_->Layer();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetDescription()->Get_Alias(), "Бюджет.Расходы");
  const int64_t every = layer->GetData()->RecordCount();
  // The expected number is counted straight from the table, independently of the view being
  // tested.
  const int64_t of2026 =
      QueryValue(db_.Connection(), "select count(*) from DEMO_EXPENSES where YEAR_NO = 2026").AsInt64();
  // These two guards give the last comparison its meaning. If all rows were of 2026, an ignored
  // restriction would pass unnoticed; if none were, an empty view would.
  ASSERT_GT(every, of2026);
  ASSERT_GT(of2026, 0);

  // Param throws for an unknown name, so this line also requires that the chosen layer's field has
  // its parameter on the panel by now.
  Param("$Layer.Год").Enter("2026");
  linear_->DoPrimary();
  // The layer is asked for again, because `layer` was obtained before the second DoPrimary.
  EXPECT_EQ(linear_->Layer()->GetData()->RecordCount(), of2026) << "the panel's field restriction";
}

TEST_F(PanelLayerForms, ASectionOpenedUnderAnInterfaceNameOffersItsLayerReadOnlyOnThePanel) {
  linear_ = MakeCom<RozAzedevOvarer>();
  // The interface name is given before InitializeItf, and no layer is picked on the panel anywhere
  // in this test.
  linear_->ExecAction(kActionInterfaceName, Variant("Бюджет.Расходы"));
  linear_->InitializeItf(Project());
  THostParam& layer = Param("$Layer");
  // The panel shows the layer's caption, which differs from the alias passed in, while the tag
  // holds its ID, 2.
  EXPECT_EQ(layer.Value(), "Расходы бюджета");
  EXPECT_EQ(layer.Tag(), kExpenseLayer);
  EXPECT_EQ(layer.EditorKind(), 0) << "the flag the view passes as a boolean makes it read-only";
  // Opens without a choice by the user, where the same call in the previous test raised an error
  // until a layer was picked.
  linear_->DoPrimary();
  ASSERT_NE(linear_->Layer(), nullptr);
  EXPECT_EQ(linear_->Layer()->GetLayerID(), kExpenseLayer);
}
