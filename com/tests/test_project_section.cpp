// Sections under the host item protocol: the order rules of the actions, the menu and
// status-bar arrays the host merges, and the calls on the project's IProjectManager as a
// decorated section is initialised, activated, changed, deactivated and reactivated.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "com/uDecoratedProjectSection.h"
#include "com/uSectionToolButtons.h"
#include "platform/com/uComObject.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// A project that is only an item: it has no frame to merge into.
class TPlainProject : public ComImplements<ComObjectRoot, IHostItem> {
 public:
  // Every method answers E_NOTIMPL, so a section that relied on one of these calls would show up
  // as a failure.
  HRESULT Get_Project(ComPtr<IHostItem>&) override { return E_NOTIMPL; }
  HRESULT Set_Project(IUnknown*) override { return E_NOTIMPL; }
  HRESULT Get_Parent(ComPtr<IHostItem>&) override { return E_NOTIMPL; }
  HRESULT Set_Parent(IUnknown*) override { return E_NOTIMPL; }
  HRESULT CanAction(int32_t, const Variant&, bool&) override { return E_NOTIMPL; }
  HRESULT ExecAction(int32_t, const Variant&, Variant&) override { return E_NOTIMPL; }
};

// A project whose frame records what sections ask of it; menu IDs count up from 100.
class TRecordingProject : public ComImplements<TPlainProject, IProjectManager> {
 public:
  std::vector<std::string> calls;
  Variant lastMenu;
  // Makes merging fail on demand. Only AddMenu and AddToolButtons look at it; replacing, removing
  // and the status bar still succeed.
  HRESULT failWith = S_OK;

  HRESULT AddToolButtons(IUnknown* buttons) override {
    // The call is recorded with the number of buttons before the answer is chosen, so a refused
    // AddToolButtons still appears in `calls`.
    calls.push_back("AddToolButtons " + std::to_string(QueryAs<IToolButtonList>(buttons)->Count()));
    return failWith;
  }
  HRESULT RemoveToolButtons(IUnknown* buttons) override {
    calls.push_back("RemoveToolButtons " + std::to_string(QueryAs<IToolButtonList>(buttons)->Count()));
    return S_OK;
  }
  HRESULT AddMenu(IHostItem*, const Variant& menu, int32_t& menuID) override {
    // A refused menu leaves no trace: no ID is used up, `menuID` stays as the caller passed it,
    // and nothing is recorded.
    if (Failed(failWith)) return failWith;
    menuID = ++lastMenuID_;
    lastMenu = menu;
    calls.push_back("AddMenu -> " + std::to_string(menuID));
    return S_OK;
  }
  HRESULT ReplaceMenu(IHostItem*, const Variant& menu, int32_t menuID) override {
    lastMenu = menu;
    // Records the ID the section passed in, which lets a test see that a changed menu keeps the ID
    // it was merged under.
    calls.push_back("ReplaceMenu " + std::to_string(menuID));
    return S_OK;
  }
  HRESULT RemoveMenu(const Variant& menuID) override {
    calls.push_back("RemoveMenu " + menuID.AsString());
    return S_OK;
  }
  HRESULT SetStatusBar(const Variant& panels) override {
    // Null means the section takes its panels back; otherwise the number of panels is recorded.
    calls.push_back(panels.IsNull() ? "SetStatusBar Null" : "SetStatusBar " + std::to_string(panels.Array().Count()));
    return S_OK;
  }
  HRESULT ProjectAction(int32_t, const Variant&) override { return S_OK; }

 private:
  // Incremented before use, so the first menu gets 101 and the next 102.
  int32_t lastMenuID_ = 100;
};

// For actions that should succeed: a failing HRESULT goes to CheckHResult and is not returned.
// Refusals are tested through FailureOf.
Variant Exec(IHostItem& item, int32_t action, const Variant& parameter = Variant()) {
  Variant result;
  CheckHResult(item.ExecAction(action, parameter, result));
  return result;
}

std::string FailureOf(IHostItem& item, int32_t action) {
  // Starts as 1 so that an empty variant afterwards proves the refused action cleared it.
  Variant result(1);
  HRESULT hr = item.ExecAction(action, Variant(), result);
  EXPECT_TRUE(Failed(hr));
  EXPECT_TRUE(result.IsEmpty()) << "a refused action answers nothing";
  return TakeErrorInfo().description;
}

bool Can(IHostItem& item, int32_t action) {
  bool can = false;
  CheckHResult(item.CanAction(action, Variant(), can));
  return can;
}

// Returns a reference, so the outer array must outlive its use. Nested calls walk down a menu:
// At(At(At(menu, 6), 0), 0) is the caption of the first item on the bar.
const Variant& At(const Variant& array, int32_t index) { return array.Array().At(index); }

}  // namespace

TEST(ProjectSection, TakesInitAndDoneFirstAndNothingElse) {
  auto section = MakeCom<TProjectSection>();
  auto project = MakeCom<TPlainProject>();
  std::vector<std::string> hooks;
  section->onInit = [&](TProjectSection&, const Variant& data) { hooks.push_back("init " + data.AsString()); };
  section->onDone = [&](TProjectSection&, const Variant&) { hooks.push_back("done"); };

  EXPECT_FALSE(Can(*section, haInit)) << "nothing without a project";
  EXPECT_EQ(FailureOf(*section, haInit), "Не установлена ссылка на project");
  CheckHResult(section->Set_Project(static_cast<IHostItem*>(project.Get())));

  // With a project but no init, known and unknown actions are refused alike. Once init has run, 0
  // and 7 succeed with an empty answer instead.
  for (int32_t action : std::initializer_list<int32_t>{haPrimary, haActivate, haDeactivate, 0, 7}) {
    EXPECT_FALSE(Can(*section, action)) << action;
    EXPECT_EQ(FailureOf(*section, action), "Объект \"TProjectSection\" не был инициализирован") << action;
  }
  EXPECT_TRUE(Can(*section, haDone));
  // This done runs the handler although init never ran, which is why "done" comes first in
  // `hooks`.
  EXPECT_EQ(Exec(*section, haDone), Variant(true)) << "a section takes done before init";
  EXPECT_TRUE(Can(*section, haInit));
  EXPECT_EQ(Exec(*section, haInit, Variant(5)), Variant(true));
  // The second init answers True without calling the handler, so the 6 never reaches `hooks`.
  EXPECT_EQ(Exec(*section, haInit, Variant(6)), Variant(true));
  EXPECT_THAT(hooks, ElementsAre("done", "init 5")) << "init runs once until done";
  EXPECT_TRUE(Can(*section, haPrimary));
  EXPECT_TRUE(Exec(*section, 7).IsEmpty()) << "an unknown action answers Unassigned";
  EXPECT_TRUE(Exec(*section, 0).IsEmpty());

  EXPECT_EQ(Exec(*section, haDone), Variant(true));
  EXPECT_FALSE(section->Initialised());
  EXPECT_EQ(FailureOf(*section, haPrimary), "Объект \"TProjectSection\" не был инициализирован");
  EXPECT_THAT(hooks, ElementsAre("done", "init 5", "done"));
}

TEST(ProjectSection, ActivationAnswersTheFlagAfterTheHandlerRan) {
  auto section = MakeCom<TProjectSection>();
  auto project = MakeCom<TPlainProject>();
  CheckHResult(section->Set_Project(static_cast<IHostItem*>(project.Get())));
  Exec(*section, haInit);

  // Each step starts with the opposite of the value it expects: true before activation, which must
  // store false, and that false before deactivation, which must store true. A handler that never
  // ran would therefore fail the check.
  bool activeSeenByHandler = true;
  section->onActivate = [&](TProjectSection& sender, const Variant&) { activeSeenByHandler = sender.Active(); };
  section->onDeactivate = [&](TProjectSection& sender, const Variant&) { activeSeenByHandler = sender.Active(); };
  EXPECT_EQ(Exec(*section, haActivate), Variant(true));
  EXPECT_FALSE(activeSeenByHandler) << "the flag is set after the handler";
  EXPECT_TRUE(section->Active());
  EXPECT_EQ(Exec(*section, haDeactivate), Variant(true)) << "the inverse of the cleared flag";
  EXPECT_TRUE(activeSeenByHandler);
  EXPECT_FALSE(section->Active());

  EXPECT_EQ(Exec(*section, haPrimary), Variant(true)) << "primary without a handler";
  // The handler's own return value becomes the answer of the action: 21 * 2 = 42 replaces the
  // plain True.
  section->onPrimary = [](TProjectSection&, const Variant& data) { return Variant(data.AsInt32() * 2); };
  EXPECT_EQ(Exec(*section, haPrimary, Variant(21)), Variant(42));

  // The exception must not leave ExecAction: it comes back as a failed HRESULT with its text as
  // the error description. As the flag is set only after the handler, the section stays inactive.
  section->onActivate = [](TProjectSection&, const Variant&) { throw EComError(E_FAIL, "нельзя активировать"); };
  EXPECT_EQ(FailureOf(*section, haActivate), "нельзя активировать") << "a handler's failure fails the action";
  EXPECT_FALSE(section->Active());
}

TEST(ProjectSection, ReferencesAreGivenBackAsHostItems) {
  auto section = MakeCom<TProjectSection>();
  ComPtr<IHostItem> item;
  EXPECT_EQ(section->Get_Project(item), S_OK);
  EXPECT_FALSE(item) << "no project yet";

  auto project = MakeCom<TPlainProject>();
  CheckHResult(section->Set_Project(static_cast<IHostItem*>(project.Get())));
  CheckHResult(section->Get_Project(item));
  // Compares the identity of the objects, not the raw interface pointers.
  EXPECT_TRUE(SameObject(item.Get(), static_cast<IHostItem*>(project.Get())));

  auto notAnItem = MakeCom<TToolButtonList>();
  // A button list is a valid object but not a host item. The setter accepts it, and only the
  // getter fails.
  CheckHResult(section->Set_Parent(static_cast<IToolButtonList*>(notAnItem.Get())));
  EXPECT_EQ(section->Get_Parent(item), E_NOINTERFACE);
}

TEST(SectionMenu, ItemArraysCarryStateImagesAndChildren) {
  TMainMenu menu;
  // The image list has handle 777 and 3 images, so indexes 0 to 2 are valid. Index 2 below yields
  // bitmap 777 with image 2, while index 3 yields bitmap 0 with image -1.
  menu.images = {777, 3};
  // The references returned by Add are used after more siblings have been added, so an item must
  // keep its address while its parent grows.
  TMenuItem& file = menu.Root().Add("Файл");
  TMenuItem& hidden = file.Add("Скрытый");
  hidden.visible = false;
  hidden.checked = true;
  TMenuItem& disabledChecked = file.Add("Отмечен");
  disabledChecked.checked = true;
  disabledChecked.enabled = false;
  TMenuItem& radio = file.Add("Выбор");
  radio.radioItem = true;
  radio.imageIndex = 2;
  TMenuItem& outside = file.Add("Вне списка");
  outside.imageIndex = 3;
  TMenuItem& ownBitmap = file.Add("Своя картинка");
  // An item's own bitmap wins over the image list: index 1 would be valid, yet the array carries
  // 555 with image -1.
  ownBitmap.bitmap = 555;
  ownBitmap.imageIndex = 1;

  // The expected values stand for array indexes 1 (type), 2 (state), 4 (bitmap) and 5 (image).
  // Caption and command ID, at 0 and 3, are compared with the item itself.
  const struct {
    const TMenuItem* item;
    int32_t type, state;
    int64_t bitmap;
    int32_t image;
  } cases[] = {
      {&hidden, 0, -1, 0, -1},  // hidden wins over checked
      {&disabledChecked, 0, 11, 0, -1},
      {&radio, 0x200, 0, 777, 2},
      {&outside, 0, 0, 0, -1},  // the index lies outside the image list
      {&ownBitmap, 0, 0, 555, -1},
  };
  for (const auto& c : cases) {
    Variant array = menu.ItemArray(*c.item);
    SCOPED_TRACE(c.item->caption);
    // Indexes 0 to 5 are always filled for these items; index 6 holds children and is left out
    // when there are none.
    ASSERT_EQ(array.Array().Count(), 6) << "no children, no index 6";
    EXPECT_EQ(At(array, 0), Variant(c.item->caption));
    EXPECT_EQ(At(array, 1), Variant(c.type));
    EXPECT_EQ(At(array, 2), Variant(c.state));
    EXPECT_EQ(At(array, 3), Variant(c.item->CommandID()));
    // Compared as a 64-bit number, so this check does not depend on the integer type the variant
    // holds.
    EXPECT_EQ(At(array, 4).AsInt64(), c.bitmap);
    EXPECT_EQ(At(array, 5), Variant(c.image));
  }

  Variant whole = menu.MenuArray();
  // The array of the whole menu has a fixed length of nine: the bar's items are at index 6, index
  // 7 is empty and index 8 is -1.
  ASSERT_EQ(whole.Array().Count(), 9);
  EXPECT_EQ(whole.Array().LowBound(), 0);
  EXPECT_TRUE(At(whole, 7).IsEmpty()) << "no interface at index 7";
  EXPECT_EQ(At(whole, 8), Variant(-1));
  const Variant& bar = At(whole, 6);
  ASSERT_EQ(bar.Array().Count(), 1);
  const Variant& fileArray = At(bar, 0);
  EXPECT_EQ(At(fileArray, 0), Variant("Файл"));
  ASSERT_EQ(At(fileArray, 6).Array().Count(), 5);
  // Reads from the inside out: the children of Файл, the second of them (Отмечен), and its state,
  // 11 for an item both checked and disabled.
  EXPECT_EQ(At(At(At(fileArray, 6), 1), 2), Variant(11)) << "children in order";

  EXPECT_EQ(TMainMenu().MenuArray().Array().Count(), 9) << "an empty menu still has every index";
  // Menu clicks come back by command ID, so two items must not share one.
  EXPECT_NE(hidden.CommandID(), disabledChecked.CommandID());
}

TEST(SectionStatusBar, PanelsBecomeArraysOfFiveValues) {
  TStatusBarWrapper statusBar;
  statusBar.panels = {{"Готово", 120, TPanelAlignment::Center, TPanelBevel::Raised, TPanelStyle::Text},
                      {"Строк: 5", 80, TPanelAlignment::Right, TPanelBevel::None, TPanelStyle::OwnerDraw}};
  Variant panels = statusBar.PanelArray();
  ASSERT_EQ(panels.Array().Count(), 2);
  // The order is text, width, alignment, bevel, style. The enumerations turn into numbers: Center
  // is 2 and Right is 1, Raised is 2 and None is 0, Text is 0 and OwnerDraw is 1.
  EXPECT_THAT(At(panels, 0).Array().Items(), ElementsAre(Variant("Готово"), Variant(120), Variant(2), Variant(2), Variant(0)));
  EXPECT_THAT(At(panels, 1).Array().Items(), ElementsAre(Variant("Строк: 5"), Variant(80), Variant(1), Variant(0), Variant(1)));
}

namespace {

class DecoratedSection : public ::testing::Test {
 protected:
  // Gives the section one menu item, one button and one panel, then the project, but runs no
  // action, so each test decides when init and activation happen.
  void SetUp() override {
    menu_ = std::make_shared<TMainMenu>();
    TMenuItem& save = menu_->Root().Add("Сохранить");
    save.onClick = [this] { ++saved_; };
    // Kept because a test sends this ID back the way the host would when the item is clicked.
    saveID_ = save.CommandID();
    buttons_ = MakeCom<TToolButtonList>();
    buttons_->Add({.caption = "Обновить", .hint = "Перечитать данные"}, [this] { ++refreshed_; });
    statusBar_ = std::make_shared<TStatusBarWrapper>();
    statusBar_->panels = {{.text = "Готово"}};

    section_->SetMainMenu(menu_);
    section_->SetToolButtonList(buttons_);
    section_->SetStatusBarWrapper(statusBar_);
    CheckHResult(section_->Set_Project(static_cast<IHostItem*>(project_.Get())));
  }

  ComPtr<TRecordingProject> project_ = MakeCom<TRecordingProject>();
  ComPtr<TDecoratedProjectSection> section_ = MakeCom<TDecoratedProjectSection>();
  std::shared_ptr<TMainMenu> menu_;
  ComPtr<TToolButtonList> buttons_;
  std::shared_ptr<TStatusBarWrapper> statusBar_;
  int32_t saveID_ = 0;
  int saved_ = 0, refreshed_ = 0;
};

}  // namespace

TEST_F(DecoratedSection, MergesOnActivationAndTakesEverythingBackOnDeactivation) {
  Exec(*section_, haInit);
  // Init alone must not touch the frame: the parts were set earlier, but merging waits for
  // activation.
  EXPECT_TRUE(project_->calls.empty()) << "nothing is merged before activation";

  EXPECT_EQ(Exec(*section_, haActivate), Variant(true));
  // The order is fixed: menu, tool buttons, status bar. Deactivation below takes them back in the
  // same order.
  EXPECT_THAT(project_->calls, ElementsAre("AddMenu -> 101", "AddToolButtons 1", "SetStatusBar 1"));
  EXPECT_EQ(At(At(At(project_->lastMenu, 6), 0), 0), Variant("Сохранить"));
  EXPECT_EQ(buttons_->Owner(), static_cast<IUnknown*>(static_cast<IHostItem*>(section_.Get())));
  EXPECT_EQ(section_->MergedMenuID(), 101);

  project_->calls.clear();
  EXPECT_EQ(Exec(*section_, haDeactivate), Variant(true));
  EXPECT_THAT(project_->calls, ElementsAre("RemoveMenu 101", "RemoveToolButtons 1", "SetStatusBar Null"));
  // Zero means that no menu is merged; the 101 is forgotten as soon as the menu has been removed.
  EXPECT_EQ(section_->MergedMenuID(), 0);

  project_->calls.clear();
  Exec(*section_, haActivate);
  EXPECT_THAT(project_->calls, ElementsAre("AddMenu -> 102", "AddToolButtons 1", "SetStatusBar 1"))
      << "reactivation adds the menu under a new ID";
}

TEST_F(DecoratedSection, ChangesWhileActiveReachTheHostAtOnce) {
  Exec(*section_, haInit);
  Exec(*section_, haActivate);
  project_->calls.clear();

  auto other = std::make_shared<TMainMenu>();
  other->Root().Add("Печать");
  // Replacing a merged menu goes through ReplaceMenu, so the ID 101 survives; a remove and a new
  // add would have given 102.
  section_->SetMainMenu(other);
  EXPECT_THAT(project_->calls, ElementsAre("ReplaceMenu 101")) << "the same ID";
  EXPECT_EQ(At(At(At(project_->lastMenu, 6), 0), 0), Variant("Печать"));

  auto moreButtons = MakeCom<TToolButtonList>();
  moreButtons->Add({.caption = "А", .hint = ""}, nullptr);
  moreButtons->Add({.caption = "Б", .hint = ""}, nullptr);
  project_->calls.clear();
  section_->SetToolButtonList(moreButtons);
  // Lists are not replaced in place: the old one, with 1 button, is taken out before the new one,
  // with 2, goes in.
  EXPECT_THAT(project_->calls, ElementsAre("RemoveToolButtons 1", "AddToolButtons 2"));
  EXPECT_EQ(buttons_->Owner(), nullptr) << "the old list no longer points at the section";

  project_->calls.clear();
  // Changing the panels alone tells the host nothing. Setting the same wrapper again sends the new
  // array, now with two panels.
  statusBar_->panels.push_back({.text = "Строк: 3"});
  section_->SetStatusBarWrapper(statusBar_);
  // Setting no menu while one is merged removes it from the host under its ID.
  section_->SetMainMenu(nullptr);
  EXPECT_THAT(project_->calls, ElementsAre("SetStatusBar 2", "RemoveMenu 101"));

  Exec(*section_, haDeactivate);
  project_->calls.clear();
  // The new menu is only stored here, because an inactive section has nothing merged that could be
  // replaced.
  section_->SetMainMenu(menu_);
  EXPECT_TRUE(project_->calls.empty()) << "an inactive section keeps changes to itself";
}

TEST_F(DecoratedSection, MenuClicksComeBackAsActionTwenty) {
  Exec(*section_, haInit);
  Exec(*section_, haActivate);
  // The action's parameter is the command ID; the section finds the item in its current menu and
  // runs its onClick.
  EXPECT_EQ(Exec(*section_, kMenuCommandAction, Variant(saveID_)), Variant(true));
  EXPECT_EQ(saved_, 1);
  // An ID without an item is a normal answer of False, not a failed action, and no handler runs.
  EXPECT_EQ(Exec(*section_, kMenuCommandAction, Variant(saveID_ + 1000)), Variant(false)) << "no such item";
  section_->SetMainMenu(nullptr);
  EXPECT_EQ(Exec(*section_, kMenuCommandAction, Variant(saveID_)), Variant(false)) << "no menu";
  EXPECT_EQ(saved_, 1);

  // A button click goes straight to the list by its zero-based index and does not pass through
  // ExecAction. With a single button, index 1 is out of range and throws.
  buttons_->Click(0);
  EXPECT_EQ(refreshed_, 1);
  EXPECT_THROW(buttons_->Click(1), EComError);
}

TEST_F(DecoratedSection, DoneLetsTheFrameGoAndAProjectWithoutOneMergesNothing) {
  Exec(*section_, haInit);
  Exec(*section_, haDone);
  // The second init shows that a section can be started again after done. The calls are cleared
  // after it, so the check below covers only the last done and the menu change that follows.
  Exec(*section_, haInit);
  project_->calls.clear();
  Exec(*section_, haDone);
  section_->SetMainMenu(menu_);
  EXPECT_TRUE(project_->calls.empty());

  // This project does not implement IProjectManager. The section treats that as having no frame,
  // not as an error, so activation succeeds and the merged ID stays 0.
  auto plain = MakeCom<TPlainProject>();
  auto section = MakeCom<TDecoratedProjectSection>();
  section->SetMainMenu(menu_);
  CheckHResult(section->Set_Project(static_cast<IHostItem*>(plain.Get())));
  Exec(*section, haInit);
  EXPECT_EQ(Exec(*section, haActivate), Variant(true)) << "no frame, nothing to merge, still active";
  EXPECT_EQ(section->MergedMenuID(), 0);
}

TEST_F(DecoratedSection, AFailedMergeFailsTheActivation) {
  Exec(*section_, haInit);
  // The menu is merged first, so AddMenu is the call that fails, and it does so before giving out
  // an ID.
  project_->failWith = E_ACCESSDENIED;
  Variant result;
  // Calls ExecAction directly, as the test needs the exact HRESULT: the host's code must come
  // through unchanged. The failed merge leaves the section inactive, with no menu ID to remove
  // later.
  EXPECT_EQ(section_->ExecAction(haActivate, Variant(), result), E_ACCESSDENIED);
  EXPECT_FALSE(section_->Active());
  EXPECT_EQ(section_->MergedMenuID(), 0);
}
