// The script library "Views": its declarations, how its calls reach views and composite views,
// a refresh of the screens' own views, and a script of the host's interpreter that reads, renames
// and searches views.

#include <gmock/gmock.h>

#include <QHeaderView>
#include <QTableView>

#include "com/tests/uScriptLibraryTestSupport.h"
#include "com/uViewsImpl.h"
#include "platform/belmaro/uCollections.h"
#include "engine/manager/uLayersManager.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/host/uHostProject.h"
#include "platform/orvanta/uViewComponent.h"
#include "platform/orvanta/uViewItf.h"
#include "platform/controls/uPanel.h"
#include "platform/zelmar5/db/uTestDatabase.h"
#include "ui/layer/adapters/uCoolGridView.h"

using namespace mv;
using namespace mv::scripttest;
using ::testing::ElementsAre;

namespace {

// A view without a control: named, refreshable, holding named elements.
class TTestView : public ComImplements<TBaseObject, ICompositeView, IRefreshable> {
 public:
  explicit TTestView(const std::string& name) { SetInternalObjectName(name); }
  // There is no control behind this view, which is why its component comes out empty unless a
  // maker is installed.
  int32_t Get_ControlHandle() override { return 0; }
  // Counts the views handed over for ownership and then stores them through PlaceView. A caller
  // that uses PlaceView directly leaves the count alone, so owned tells which of the two the
  // library chose.
  void AddView(const std::string& name, ComPtr<IView> view) override {
    ++owned;
    PlaceView(name, std::move(view));
  }
  void PlaceView(const std::string& name, ComPtr<IView> view) override { elements_.emplace_back(name, std::move(view)); }
  // Names are not checked for duplicates when a view is placed, so the first one placed wins. An
  // unknown name gives an empty pointer.
  ComPtr<IView> GetView(const std::string& name) override {
    for (auto& [n, v] : elements_)
      if (n == name) return v;
    return {};
  }
  // Compares object identity and not raw pointers, because the same object may be passed in
  // through another of its interfaces. Every entry of that view goes, and a view that is not held
  // changes nothing.
  void RemoveView(IView* view) override {
    std::erase_if(elements_, [&](auto& e) { return SameObject(e.second.Get(), view); });
  }
  void Refresh() override { ++refreshed; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (auto& e : elements_) names.push_back(e.first);
    return names;
  }

  int refreshed = 0;
  int owned = 0;

 private:
  std::vector<std::pair<std::string, ComPtr<IView>>> elements_;
};

// The test view implements more than one interface, so the cast names the one through which
// IUnknown is reached.
ComPtr<IUnknown> AsUnknown(const ComPtr<TTestView>& view) { return ComPtr<IUnknown>(static_cast<ICompositeView*>(view.Get())); }

TEST(ViewsLibrary, DeclaresItsTwoClassesWithoutGlobals) {
  auto library = MakeCom<TViewsImpl>().As<IScriptLibrary>();
  // The list is matched in full, so any extra declaration fails too. The second class names 1010,
  // the number of the first, as its base, and the same number serves as the type of a view in
  // results and parameters.
  EXPECT_THAT(RecordDeclarations(*library),
              ElementsAre(Class("Представление", 1010), Method("Имя", 1, atcString, 0, 0, true),
                          Method("Обновить", 2, atcAny, 0, 0), Method("Компонент", 3, atcVariantObject, 0, 0),
                          Class("СоставноеПредставление", 1020, 1010), Method("Элемент", 1, 1010, 1, 1),
                          Method("ДобавитьЭлемент", 2, atcAny, 1, 1), Param("Элемент", 1010),
                          Method("УдалитьЭлемент", 3, atcAny, 1, 1), Param("Элемент", 1010)));
}

TEST(ViewsLibrary, CallsReachViewsAndRefuseOtherObjects) {
  auto library = MakeCom<TViewsImpl>().As<IScriptLibrary>();
  auto frame = MakeCom<TTestView>("Фрейм");
  auto help = MakeCom<TTestView>("Справка");
  TTestCallContext call;
  call.self = AsUnknown(frame);

  ASSERT_EQ(CallLibrary(*library, call, 1, TViewsImpl::clsView).code, S_OK);
  EXPECT_EQ(call.slot.AsString(), "Фрейм");
  // For an assignment the slot carries the new value in, and the last argument of CallLibrary
  // marks the call as a write.
  call.slot = Variant("Рамка");
  ASSERT_EQ(CallLibrary(*library, call, 1, TViewsImpl::clsView, true).code, S_OK);
  EXPECT_EQ(frame->GetInternalObjectName(), "Рамка") << "assigned through the one routing";
  // Member 1 of the composite class is "Элемент", a method. The name belongs to the base class, so
  // assigning it has to go through clsView even for a composite view.
  EXPECT_EQ(CallLibrary(*library, call, 1, TViewsImpl::clsCompositeView, true).handled, 0) << "no second routing";

  ASSERT_EQ(CallLibrary(*library, call, 2, TViewsImpl::clsView).code, S_OK);
  EXPECT_EQ(frame->refreshed, 1);
  // The slot is filled with a value beforehand, so the null below must have been put there by the
  // call and cannot be a leftover.
  call.slot = Variant("занято");
  ASSERT_EQ(CallLibrary(*library, call, 3, TViewsImpl::clsView).code, S_OK);
  EXPECT_TRUE(call.slot.IsNull()) << "a view without a control has no component";

  // Only the view is passed, with no name. The library files it under the view's own internal
  // name, as the check of "Справка" shows.
  call.args = {Variant(AsUnknown(help))};
  ASSERT_EQ(CallLibrary(*library, call, 2, TViewsImpl::clsCompositeView).code, S_OK);
  EXPECT_THAT(frame->Names(), ElementsAre("Справка"));
  EXPECT_EQ(frame->owned, 0) << "an element a script adds stays its holder's, unfinalized with the composite";
  call.args = {Variant("Справка")};
  ASSERT_EQ(CallLibrary(*library, call, 1, TViewsImpl::clsCompositeView).code, S_OK);
  EXPECT_TRUE(SameObject(call.slot.AsUnknown().Get(), static_cast<ICompositeView*>(help.Get())));
  // Looking up a missing element is not an error: the call succeeds and the slot holds an empty
  // object.
  call.args = {Variant("Нет")};
  ASSERT_EQ(CallLibrary(*library, call, 1, TViewsImpl::clsCompositeView).code, S_OK);
  EXPECT_FALSE(call.slot.AsUnknown());
  call.args = {Variant(AsUnknown(help))};
  ASSERT_EQ(CallLibrary(*library, call, 3, TViewsImpl::clsCompositeView).code, S_OK);
  EXPECT_TRUE(frame->Names().empty());

  // A list is a live object but no view, so a known class refuses it. With the class number 9999
  // the same object gives an unhandled call.
  call.self = MakeCom<TArrayList>().As<IUnknown>();
  call.args = {};
  EXPECT_EQ(CallLibrary(*library, call, 1, TViewsImpl::clsView).code, E_NOINTERFACE);
  EXPECT_EQ(CallLibrary(*library, call, 1, 9999).handled, 0);
}

// A grid of the screens on a panel, over a set that took a row while it told its controls nothing:
// "Обновить" of the grid's view, and of the panel's view that holds it, shows the rows the set
// holds now.
TEST(ViewsLibrary, RefreshShowsTheRowsARealGridsSetHoldsNow) {
  TStaticSet set;
  set.AddField("Код", FieldType::String, 10);
  set.Open();
  auto* panel = new TPanel();
  auto* grid = new TCoolGrid(panel);
  auto frame = MakeCom<TControlCompositeView>(panel, true);
  auto gridView = MakeCom<TCoolGridView>(grid, false);
  frame->AddView("Грид", ComPtr<IView>(gridView));
  TGridColumn& column = grid->ColumnsInterface()->Add();
  // The field name has to equal the field of the set for the column to show it. Name and caption
  // simply reuse it.
  column.fieldName = column.name = column.caption = "Код";
  gridView->SetPropValue("Dataset", Variant(set.ObjectHandle()));
  // Counts the rows of the grid's header, which is what the user sees, and not the rows of the
  // set. The two differ until a refresh.
  auto shownRows = [grid] { return grid->View()->verticalHeader()->count(); };
  ASSERT_EQ(shownRows(), 0);

  auto library = MakeCom<TViewsImpl>().As<IScriptLibrary>();
  TTestCallContext call;
  // "Обновить" is a member of "Представление", composite views included.
  const ComPtr<IUnknown> views[] = {ComPtr<IUnknown>(static_cast<IView*>(gridView.Get())),
                                    ComPtr<IUnknown>(static_cast<ICompositeView*>(frame.Get()))};
  int rows = 0;
  // The first pass refreshes the grid's own view, the second the panel's view, which has to pass
  // the refresh on to the grid inside it.
  for (const ComPtr<IUnknown>& view : views) {
    SCOPED_TRACE(rows);
    // Notifications are off only while the row is added and posted, so the set grows and the grid
    // does not learn of it.
    set.DisableEvents(SetEvents::Notifications);
    set.Append();
    set.FieldByName("Код").SetAsString(std::to_string(++rows));
    set.Post();
    set.EnableEvents(SetEvents::Notifications);
    // Makes sure there is something to refresh: in the first pass the set has 1 row and the grid
    // shows 0, in the second 2 and 1. Without this check the test would also pass if the grid had
    // followed the set by itself.
    EXPECT_EQ(shownRows(), rows - 1) << "the grid heard nothing of the new row";
    call.self = view;
    const TCallOutcome outcome = CallLibrary(*library, call, 2, TViewsImpl::clsView);
    ASSERT_EQ(outcome.code, S_OK) << outcome.error;
    EXPECT_EQ(shownRows(), rows);
  }
  // The set lives on the stack and was declared first, so it is still there while both views are
  // finalised, the inner one before the one that holds it.
  gridView->Finalize();
  frame->Finalize();
}

// The adapter a maker gives for the one view named "Справка".
class TTestComponent : public ComImplements<TBaseObject, IDispatch> {
 public:
  bool HasMember(std::string_view) override { return false; }
  Variant Invoke(std::string_view, DispatchKind, std::vector<Variant>&) override { return {}; }
};
ComPtr<IDispatch> HelpComponent(IView& view) {
  // One component is made on the first call and shared by later ones. For a view with another name
  // the maker returns an empty pointer, and the library has to turn that into null.
  static const ComPtr<IDispatch> component = MakeCom<TTestComponent>();
  return view.GetInternalObjectName() == "Справка" ? component : ComPtr<IDispatch>();
}

TEST(ViewsLibrary, AComponentIsWhatTheInstalledMakerGivesForTheView) {
  auto library = MakeCom<TViewsImpl>().As<IScriptLibrary>();
  // The maker is global and not tied to this library object, so it is taken out again at the end.
  // The other tests expect views without a component.
  SetViewComponentMaker(&HelpComponent);
  TTestCallContext call;
  for (const char* name : {"Справка", "Фрейм"}) {
    auto view = MakeCom<TTestView>(name);
    call.self = AsUnknown(view);
    ASSERT_EQ(CallLibrary(*library, call, 3, TViewsImpl::clsView).code, S_OK);
    // Compares two truth values: the slot must be null for "Фрейм" and must not be null for
    // "Справка".
    EXPECT_EQ(call.slot.IsNull(), std::string(name) == "Фрейм") << name;
  }
  SetViewComponentMaker(nullptr);
}

TEST(ViewsLibrary, AScriptReadsRenamesAndSearchesViews) {
  // The script touches no tables, but the project needs a connection, so an empty database is
  // enough.
  TestDatabase db("");
  THostProjectOptions options;
  options.connection = db.Settings();
  options.login = "tester";
  options.nativeModules = {{"\\Библиотеки\\Views.lib", "Views"}};
  auto project = MakeCom<THostProject>(std::move(options));
  {
    auto frame = MakeCom<TTestView>("Фрейм");
    frame->AddView("Справка", MakeCom<TTestView>("Справка"));
    auto executor = QueryAs<IABLScriptExecutor2>(static_cast<IRegistry*>(project.Get()));
    // "Имя" and "Обновить" are called on a variable of the composite class, so the script depends
    // on that class inheriting them from "Представление".
    executor->SetScriptText(
        "включить \"\\Библиотеки\\Views.lib\";\n"
        "П(Вид: вариант): строка;\n"
        "переменные Ф: СоставноеПредставление; Э: Представление;\n"
        "начало\n"
        "  Ф := Вид;\n"
        "  Результат := Ф.Имя;\n"
        "  Ф.Имя := \"Рамка\";\n"
        "  Э := Ф.Элемент(\"Справка\");\n"
        "  Результат := Результат + \"/\" + Ф.Имя + \"/\" + Э.Имя;\n"
        "  если Э.Компонент = nil тогда Результат := Результат + \"/нет компонента\";\n"
        "  Ф.Обновить;\n"
        "конец.");
    executor->SetParams(Variant::MakeArray({Variant(AsUnknown(frame))}));
    executor->Run(armNormal);
    // "Фрейм" was read before the assignment and "Рамка" after it, then comes the name of the
    // element found. The last part appears because no maker is installed and "Компонент" therefore
    // equals nil.
    EXPECT_EQ(executor->GetResult().AsString(), "Фрейм/Рамка/Справка/нет компонента");
    // The rename and the refresh are checked on the C++ object too, which shows that the script
    // worked on this very view and not on a copy.
    EXPECT_EQ(frame->GetInternalObjectName(), "Рамка");
    EXPECT_EQ(frame->refreshed, 1);
    // The executor is reset and the block releases the views before the project goes, with the
    // globals freed last.
    executor->Reset();
  }
  project.Reset();
  FreeGlobalVars();
}

}  // namespace
