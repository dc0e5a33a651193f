// The view wafer as the host drives it: the interface name taken before initialisation, the
// may-close question answered from the shown interface's unsaved changes, the menu "Слои" and its
// switches, the context menu from its enumeration, the buttons kept or dropped, and the errors of
// initialisation shown to the user.

#include <gmock/gmock.h>

#include "com/uViewWafer.h"
#include "engine/components/uProjectUtils.h"
#include "engine/manager/tests/uTestHostProject.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uProperties.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The two values turn up in the context menu in this order, after the fixed entry "По умолчанию".
constexpr const char* kFixture = R"(
INSERT INTO Enums (ID, Name) VALUES (2141, 'Платформа.Контексты');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (2141, 1, 'Плановый');
INSERT INTO EnumValues (EnumRef, Val, Name) VALUES (2141, 2, 'Отчётный');
)";

// A declared interface whose unsaved changes the test decides; it counts its finalisations.
class TFakeInterface : public ComImplements<TBaseObject, IUserInterface> {
 public:
  ComPtr<IUnknown> GetView() override { return {}; }
  // Only the question about unsaved changes gets a real answer, and other names yield an empty
  // value. With failing set, the question throws even if hasChanges is true, which lets a test
  // tell a failed question from an answer of "no changes".
  Variant GetProperty(const std::string& name) override {
    if (name != kHasChangesProperty) return {};
    if (failing) throw EBaseException("Тест", "вопрос не задать");
    return Variant(hasChanges);
  }
  void SetProperty(const std::string&, const Variant&) override {}
  void InstallInForm(int64_t, int32_t) override {}
  void Install(ILayoutContainer*, const std::string&) override {}
  void Uninstall(ILayoutContainer*) override { ++uninstalls; }
  int32_t ShowModal(const std::string&) override { return 0; }
  void NotifyContentChanged() override {}
  void AddParams(IParamValues*) override {}
  void Finalize() override { ++finalizations; }
  bool hasChanges = false;
  bool failing = false;
  int uninstalls = 0;
  int finalizations = 0;
};

// Keeps the texts of the message boxes; answers OK.
class TRecordingDialogs : public ComImplements<TBaseObject, IDialogService> {
 public:
  // Answering at once keeps a message box from waiting for a user, and the stored text lets the
  // test check what would have been shown.
  TDialogButton Ask(const TDialogRequest& request) override {
    texts.push_back(request.text);
    return dbOK;
  }
  void Notify(const std::string&, int32_t) override {}
  bool IsKeyDown(THostKey) override { return false; }
  std::vector<std::string> texts;
};

class ViewWafer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The project is built on the recording dialogs, so an error box of the wafer ends up in their
    // list.
    project_ = mv::testing::TestHostProject(db_, "tester", ComPtr<IDialogService>(dialogs_));
    // The fake is registered under the name that a test later passes with kInterfaceNameAction,
    // which is how initialisation finds it.
    ObjectFactory()->RegisterObject("Тест.Интерфейс", ComPtr<IUnknown>(static_cast<IUserInterface*>(interface_.Get())));
    wafer_->Set_Project(static_cast<IRegistry*>(project_.Get()));
  }
  // The wafer was given the project, so it is released first. The globals, which hold the
  // registration of the fake, go last.
  void TearDown() override {
    wafer_.Reset();
    project_.Reset();
    FreeGlobalVars();
  }
  // The check is not fatal: a failed action is reported with its error description and the caller
  // still gets the result, possibly empty.
  Variant Exec(int32_t action, const Variant& parameter = Variant()) {
    Variant result;
    EXPECT_EQ(wafer_->ExecAction(action, parameter, result), S_OK) << TakeErrorInfo().description;
    return result;
  }
  // Lists the direct children only. A separator shows up as an item with the caption "-".
  std::vector<std::string> Captions(TMenuItem& parent) {
    std::vector<std::string> captions;
    for (const auto& child : parent.Children()) captions.push_back(child->caption);
    return captions;
  }

  // Members are destroyed in reverse order of declaration, so the database stands first to outlive
  // everything that uses its connection.
  TestDatabase db_{kFixture};
  ComPtr<TRecordingDialogs> dialogs_ = MakeCom<TRecordingDialogs>();
  ComPtr<TFakeInterface> interface_ = MakeCom<TFakeInterface>();
  ComPtr<THostProject> project_;
  ComPtr<TaxViewWafer> wafer_ = MakeCom<TaxViewWafer>();
};

}  // namespace

TEST_F(ViewWafer, MayCloseAnswersFromTheShownInterfacesUnsavedChanges) {
  EXPECT_EQ(Exec(kMayCloseAction).AsString(), "") << "nothing shown: may close, even before initialisation";
  EXPECT_EQ(Exec(kInterfaceNameAction, Variant("Тест.Интерфейс")).AsString(), "Тест.Интерфейс");
  EXPECT_TRUE(Exec(kInterfaceNameAction, Variant::Null()).IsNull()) << "Null is answered back";
  EXPECT_EQ(wafer_->InterfaceName(), "Тест.Интерфейс") << "and changes nothing";
  // Action 2 initialises the wafer with the name stored by the earlier call, so the name has to be
  // given before it.
  EXPECT_TRUE(Exec(2).AsBool());
  ASSERT_EQ(wafer_->CurrentInterface().Get(), static_cast<IUserInterface*>(interface_.Get()));

  struct Case {
    bool hasChanges, failing;
    const char* answer;
  };
  // With changes the answer is the refusal text, without them it is empty. In the third case
  // hasChanges is true but the question throws, and the answer is empty as well: a failed question
  // does not block closing, nor does it open a message box.
  for (const Case& c : {Case{true, false, kCannotCloseInterface}, Case{false, false, ""}, Case{true, true, ""}}) {
    interface_->hasChanges = c.hasChanges;
    interface_->failing = c.failing;
    EXPECT_EQ(Exec(kMayCloseAction).AsString(), c.answer) << c.hasChanges << c.failing;
  }
  EXPECT_TRUE(dialogs_->texts.empty());

  EXPECT_TRUE(Exec(3).AsBool());
  EXPECT_EQ(interface_->finalizations, 1) << "done finalises every interface it created";
  EXPECT_FALSE(wafer_->CurrentInterface());
}

TEST_F(ViewWafer, AnUnknownInterfaceFailsInitialisationInAMessageBox) {
  Exec(kInterfaceNameAction, Variant("Нет.Такого"));
  // Initialisation answers true even though the interface was not found. The failure shows only in
  // the message box and in the missing current interface.
  EXPECT_TRUE(Exec(2).AsBool());
  EXPECT_THAT(dialogs_->texts,
              ElementsAre("Ошибка инициализации интерфейса: Интерфейс с именем Нет.Такого не зарегистрирован"));
  EXPECT_FALSE(wafer_->CurrentInterface());
}

TEST_F(ViewWafer, TheLayersMenuWithOneBudgetAndWithoutAMessenger) {
  EXPECT_TRUE(Exec(2).AsBool());
  TMenuItem& layers = *wafer_->MainMenu()->Root().Children().at(0);
  EXPECT_EQ(layers.caption, "Слои");
  EXPECT_THAT(Captions(layers), ElementsAre("Сбросить кэш", "-", "Сбросить кэш слоев", "Сбросить кэш настроек",
                                            "Выбрать контекст", "Текущий бюджет", "-", "Скрыть прогресс сохранения"));
  EXPECT_FALSE(wafer_->LayersMenuItem("Текущий бюджет")->visible) << "multi-budget mode is off";
  EXPECT_EQ(SystemProperties().Get("Платформа.ТекущийБюджет"), "-1");
  EXPECT_EQ(wafer_->Buttons()->Count(), 0) << "no budgets to choose and no messenger: both buttons go";

  TMenuItem& contexts = *wafer_->LayersMenuItem("Выбрать контекст");
  EXPECT_THAT(Captions(contexts), ElementsAre("По умолчанию", "Плановый", "Отчётный"));
  EXPECT_TRUE(contexts.Children()[0]->checked);
  // The handler is called directly, as a click on "Отчётный" would do. It must store the setting
  // and move the check mark from the default entry.
  contexts.Children()[2]->onClick();
  EXPECT_EQ(GetContextSetting(), "Отчётный");
  EXPECT_FALSE(contexts.Children()[0]->checked);
  EXPECT_TRUE(contexts.Children()[2]->checked);
  // The setting is cleared behind the menu's back while the item stays checked. Had the second
  // click written anything, "Отчётный" would be back in the setting.
  SetContextSetting("");
  contexts.Children()[2]->onClick();
  EXPECT_EQ(GetContextSetting(), "") << "selecting the checked context does nothing";

  TMenuItem& hide = *wafer_->LayersMenuItem("Скрыть прогресс сохранения");
  EXPECT_FALSE(hide.checked);
  // One click has to reach three places: the user setting, the flag of the running layers manager
  // and the switch read through GetLayersIniSetting.
  hide.onClick();
  EXPECT_TRUE(hide.checked);
  EXPECT_TRUE(GetUserBoolSetting("SuppressCommitProgress"));
  auto manager = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
  EXPECT_TRUE(dynamic_cast<TLayersManager&>(*manager).SuppressCommitProgress());
  // The meaning is inverted, since hiding progress means the progress switch is false. The default
  // passed in is an empty value, so the false cannot have come from it.
  EXPECT_EQ(manager->GetLayersIniSetting(LayersIniSwitch::LayerCommitProgress, Variant()), Variant(false));
  hide.onClick();
  EXPECT_FALSE(GetUserBoolSetting("SuppressCommitProgress"));

  // Finishing and initialising again must rebuild the context list, not append to it; otherwise
  // the captions would appear twice.
  Exec(3);
  Exec(2);
  EXPECT_THAT(Captions(*wafer_->LayersMenuItem("Выбрать контекст")), ElementsAre("По умолчанию", "Плановый", "Отчётный"))
      << "a second initialisation reads the contexts afresh";
  Exec(3);
}
