// The rows of the interface controls inspector over a fixture of evented objects: texts, kinds,
// counts, the lock toggle on live connection points and the search by name.

#include <gmock/gmock.h>

#include "devtools/ide/uControlsListRows.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uOwnedObjectsItf.h"
#include "platform/orvanta/uEventedObject.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/orvanta/uViewItf.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// The name may be empty. The row's value then falls back to the class name while the row's name
// stays empty, which gives the expected line "1|0|TProbeController|".
class TProbeController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TProbeController(const std::string& name) { SetInternalObjectName(name); }
  void Execute(IParamValues*) override {}
};

// An evented object that may own others.
class TFixtureObject : public ComImplements<TEventedObject, IOwnedObjects> {
 public:
  explicit TFixtureObject(const std::string& name) { SetInternalObjectName(name); }
  // Builds a new list on each call, so a caller that changes the list does not change children.
  // The list holds the same objects, not copies of them.
  ComPtr<IList> GetOwnedObjects() override {
    auto list = MakeCom<TArrayList>();
    for (const ComPtr<IObject>& child : children) list->Add(child);
    return list;
  }
  std::string GetOwnedObjectNames() override { return {}; }
  // These are counted references, so objects that own each other stay alive until someone clears
  // the vectors.
  std::vector<ComPtr<IObject>> children;
};

// A composite view with a caption and named child views.
class TFixtureView : public ComImplements<TEventedObject, ICompositeView> {
 public:
  TFixtureView(const std::string& name, const std::string& caption) : caption_(caption) {
    SetInternalObjectName(name);
  }
  int32_t Get_ControlHandle() override { return 0; }
  // Views are keyed by name in the same map that the "ChildViews" property exposes, so a view
  // added here is reachable by property as well.
  void AddView(const std::string& name, ComPtr<IView> view) override { children->Put(name, view); }
  void PlaceView(const std::string& name, ComPtr<IView> view) override { AddView(name, std::move(view)); }
  ComPtr<IView> GetView(const std::string& name) override { return QueryAs<IView>(children->Get(name)); }
  void RemoveView(IView*) override {}
  // Answers the two properties the view test relies on, "ChildViews" for the walk and "Caption"
  // for the row text, and leaves other names to the base class. The map goes out as the live
  // object, so entries put in later are visible through a value read earlier.
  Variant Get_PropValue(const std::string& name) override {
    if (name == "ChildViews") return Variant(ComPtr<IUnknown>(static_cast<IInterfaceMap*>(children.Get())));
    if (name == "Caption") return Variant(caption_);
    return TEventedObject::Get_PropValue(name);
  }
  // Public so that a test can put in an object that is not an IView, such as a TFixtureObject,
  // which AddView would not accept.
  ComPtr<TInterfaceMap> children = MakeCom<TInterfaceMap>();

 private:
  std::string caption_;
};

ComPtr<IList> ListOf(std::initializer_list<ComPtr<IObject>> objects) {
  auto list = MakeCom<TArrayList>();
  for (const ComPtr<IObject>& object : objects) list->Add(object);
  return list;
}

// Flattens the tree into lines of indent, kind, locked flag, value and name. A connection point at
// depth 2 that is not locked begins with four spaces and "2|0|". Comparing whole lines checks
// nesting and order along with the texts.
std::vector<std::string> Shown(const TControlsListRows& rows) {
  std::vector<std::string> lines;
  for (const TControlsRowView& view : rows.TreeOrder())
    lines.push_back(std::string(static_cast<size_t>(view.depth) * 2, ' ') + std::to_string(view.row->kind) + "|" +
                    std::to_string(view.row->locked) + "|" + view.row->value + "|" + view.row->name);
  return lines;
}

// Sets up a form with two connection points and a grid with one, joined in a loop. GoogleTest
// makes a new fixture object for each test, so locks and extra controllers from one test do not
// reach the next.
class ControlsListRows : public ::testing::Test {
 protected:
  void SetUp() override {
    form->ConnectController("Клик", MakeCom<TProbeController>("Платформа.Тест.ПоказатьОтчёт"));
    // The second controller on the same point has no name; it still counts, giving "Подключено
    // контроллеров: 2".
    form->ConnectController("Клик", MakeCom<TProbeController>(""));
    auto passing = MakeCom<TProbeController>("Проходной");
    form->ConnectController("Закрытие", passing);
    // Disconnecting the only controller empties the point but does not remove it. It keeps its row
    // with a count of 0 and still counts among the form's 2 points.
    form->DisconnectController("Закрытие", passing.Get());
    grid->ConnectController("Выбор", MakeCom<TProbeController>("Платформа.Тест.Выбор"));
    // The probe is not an evented object, so the walk over owned objects has to pass it by.
    form->children = {grid, MakeCom<TProbeController>("не событийный")};
    // Loops in the structure: the grid owns the form that owns it, and itself.
    grid->children = {form, grid};
  }
  // The loops would keep both objects alive.
  void TearDown() override {
    // Clearing both vectors drops the references the form and the grid hold on each other, and the
    // grid's reference to itself, so that the fixture's own pointers are the last ones.
    grid->children.clear();
    form->children.clear();
  }

  // The empty name is on purpose: the row text then starts with "Компонент типа", whereas a named
  // object puts its name in front.
  ComPtr<TFixtureObject> form = MakeCom<TFixtureObject>("");
  ComPtr<TFixtureObject> grid = MakeCom<TFixtureObject>("Сетка");
  TControlsListRows rows;
};

}  // namespace

TEST_F(ControlsListRows, EveryEventedObjectShowsItsPointsAndControllers) {
  auto other = MakeCom<TFixtureObject>("Отдельный");
  // Three objects go in and two come out: the probe in the middle is not evented and gets neither
  // a row nor a place in the count.
  rows.Fill(ListOf({form, MakeCom<TProbeController>("не показан"), other}).Get());
  EXPECT_THAT(Shown(rows),
              ElementsAre("-1|0|Список объектов интерфейса|Список объектов интерфейса",
                          "  10|0|Компонент типа: TFixtureObject  . Задействованных точек подключения: 2|",
                          "    2|0|Точка подключения: Клик. Подключено контроллеров: 2 |Клик",
                          "      1|0|Платформа.Тест.ПоказатьОтчёт|Платформа.Тест.ПоказатьОтчёт",
                          "      1|0|TProbeController|",
                          "    2|0|Точка подключения: Закрытие. Подключено контроллеров: 0 |Закрытие",
                          "  10|0|Отдельный  компонент типа: TFixtureObject  . Задействованных точек подключения: 0|Отдельный"))
      << "the objects an object owns are not walked at the first level";
  EXPECT_EQ(rows.ObjectsText(), "Объектов: 2");
  EXPECT_EQ(rows.ConnectionPointsText(), "Точек подключения: 2. Из них 0 заблокированно");
  // Two controllers remain, both on "Клик"; the one disconnected from "Закрытие" no longer counts.
  // The grid's controller is missing because the grid is not walked here.
  EXPECT_EQ(rows.ControllersText(), "Контроллеров: 2");
}

TEST_F(ControlsListRows, AViewsChildrenAreWalkedAndLoopsStop) {
  auto view = MakeCom<TFixtureView>("Вид", "Заголовок");
  // The key "Форма" belongs to the map only. The object row still shows the form's own empty name,
  // hence "2:" in the expected list.
  view->children->Put("Форма", ComPtr<IUnknown>(static_cast<IObject*>(form.Get())));
  rows.Fill(ListOf({view}).Get());
  std::vector<std::string> objects;
  for (const TControlsRowView& shown : rows.TreeOrder())
    if (shown.row->kind == ControlsRowKind::EventedObject)
      objects.push_back(std::to_string(shown.depth) + ":" + shown.row->name);
  // Below the first level the form walks what it owns; the grid's loop back to the form and to
  // itself ends there.
  EXPECT_THAT(objects, ElementsAre("1:Вид", "2:", "3:Сетка"));
  // Index 0 is the root row, so index 1 is the view. Its caption comes first, in quotes, then the
  // name; the prefix match leaves the rest of the line unchecked.
  EXPECT_THAT(rows.TreeOrder()[1].row->value,
              ::testing::StartsWith("\"Заголовок\" Вид  компонент типа: TFixtureView  . "));
  // View, form and grid, once each: the two loops back add nothing to the count.
  EXPECT_EQ(rows.Counters().objects, 3);
}

TEST_F(ControlsListRows, LockingAPointTwiceRestoresItAndItsCount) {
  rows.Fill(ListOf({form}).Get());
  const TControlsRow* click = nullptr;
  for (const TControlsRow& row : rows.Rows())
    if (row.name == "Клик") click = &row;
  ASSERT_TRUE(click);
  // The id is copied out of the row, and the later checks look the row up again by id instead of
  // reading through the click pointer.
  const int32_t id = click->id;
  // One toggle has to change three things together: the row's locked flag, the live delegate and
  // the count of locked points. The result names the state reached, and the second call must bring
  // all three back.
  EXPECT_EQ(rows.ToggleLock(id), TLockToggle::Locked);
  EXPECT_EQ(rows.FindRow(id)->locked, 1);
  EXPECT_TRUE(form->FindDelegate("Клик")->Get_Disabled()) << "the live point is locked";
  EXPECT_EQ(rows.ConnectionPointsText(), "Точек подключения: 2. Из них 1 заблокированно");
  EXPECT_EQ(rows.ToggleLock(id), TLockToggle::Unlocked);
  EXPECT_EQ(rows.FindRow(id)->locked, 0);
  EXPECT_FALSE(form->FindDelegate("Клик")->Get_Disabled());
  EXPECT_EQ(rows.Counters().lockedPoints, 0);

  EXPECT_EQ(rows.ToggleLock(1), TLockToggle::NotAnEvent) << "the root is no event";
  // An id that belongs to no row gives the same answer as a row that is no connection point, so a
  // caller need not check the id first.
  EXPECT_EQ(rows.ToggleLock(9999), TLockToggle::NotAnEvent);
  // Zero and negative ids find nothing.
  EXPECT_FALSE(rows.FindRecord(0));
  EXPECT_FALSE(rows.FindRecord(-1));
}

TEST_F(ControlsListRows, ALockedPointShowsLockedWhenTheRowsAreBuilt) {
  // Disabled before Fill, so the flag can only come from the point's own state and not from a
  // toggle made through the rows.
  form->DisableEvents("Закрытие");
  rows.Fill(ListOf({form}).Get());
  EXPECT_EQ(rows.Counters().lockedPoints, 1);
  for (const TControlsRow& row : rows.Rows())
    if (row.name == "Закрытие") EXPECT_EQ(row.locked, 1);
}

TEST_F(ControlsListRows, SearchFindsAControllerByPartOfItsNameAndThenTheNext) {
  // Fills the point that SetUp left empty. "Закрытие" was created after "Клик", so this controller
  // comes later in tree order than "ПоказатьОтчёт".
  form->ConnectController("Закрытие", MakeCom<TProbeController>("Платформа.Тест.ЗакрытьОтчёт"));
  rows.Fill(ListOf({form}).Get());
  const std::vector<TControlsRowView> order = rows.TreeOrder();
  // The result is a position in TreeOrder, not a row id, and -1 as the start searches from the
  // top. The lower-case "отчёт" finds "ПоказатьОтчёт", so letter case is ignored for Cyrillic as
  // well.
  const int first = rows.Search("отчёт", -1);
  ASSERT_GE(first, 0);
  EXPECT_EQ(order[static_cast<size_t>(first)].row->name, "Платформа.Тест.ПоказатьОтчёт");
  // The search includes the position it is given. Starting from first itself would find the same
  // row again, hence the + 1.
  const int second = rows.Search("отчёт", first + 1);
  ASSERT_GT(second, first);
  EXPECT_EQ(order[static_cast<size_t>(second)].row->name, "Платформа.Тест.ЗакрытьОтчёт");
  // Past the last match the search returns -1 and does not wrap round to the first one.
  EXPECT_EQ(rows.Search("отчёт", second + 1), -1);
  EXPECT_EQ(rows.Search("нет такого", -1), -1);
}
