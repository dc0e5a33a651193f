// The object inspector's property tree: node texts by type, full names, repeated objects, the
// switches, and objects that cannot be read (a freed control's handle among them).

#include <gmock/gmock.h>

#include "devtools/ide/uPropertyTree.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/com/uObjectHandles.h"
#include "platform/orvanta/uEventedObject.h"

using namespace mv;
using ::testing::ElementsAre;
using ::testing::EndsWith;

namespace {

// The type is a plain int32_t, as the PropertyType constants are used here, and is cast to
// PropKind only when the description is made.
struct TProperty {
  std::string name;
  int32_t type;
  Variant value;
};

// An object with the given properties; `failing` makes listing them raise.
class TInspected : public ComImplements<TEventedObject> {
 public:
  explicit TInspected(const std::string& name, bool failing = false) : failing_(failing) { SetInternalObjectName(name); }
  // Describes the properties anew on each call, so a test may assign them after creating the
  // object. With failing set it throws instead, as an object that cannot be read would.
  ComPtr<IList> EnumProps() override {
    if (failing_) throw EBaseException("TInspected", "свойства недоступны");
    auto list = MakeCom<TArrayList>();
    for (const TProperty& p : properties) list->Add(MakePropDescription(p.name, static_cast<PropKind>(p.type), p.value));
    return list;
  }
  std::vector<TProperty> properties;

 private:
  bool failing_;
};

// A control reduced to its handle: HandleOwner supplies the number and ties it to the object's
// lifetime.
struct TControlProbe : HandleOwner {};

class TNoAction : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues*) override {}
};

// Wraps the object the way a property value carries it, as an IUnknown reached through IObject.
Variant Of(const ComPtr<TInspected>& object) { return Variant(ComPtr<IUnknown>(static_cast<IObject*>(object.Get()))); }

// Takes the direct children only; deeper levels need a call of their own.
std::vector<std::string> Texts(const TPropertyNode& node) {
  std::vector<std::string> texts;
  for (const auto& child : node.children) texts.push_back(child->text);
  return texts;
}

}  // namespace

TEST(PropertyTree, NodeTextsFollowTheValueAndItsType) {
  auto named = MakeCom<TInspected>("Расходы");
  struct Case {
    int32_t type;
    Variant value;
    const char* text;
    bool failed;
  } cases[] = {
      {PropertyType::Float, Variant(3.7), "П {Float}: 4", false},
      {PropertyType::Integer, Variant(42), "П {Integer}: 42", false},
      {PropertyType::String, Variant("текст"), "П {String}: текст", false},
      {PropertyType::Group, Variant("3"), "П {Text}: 3", false},
      {PropertyType::Boolean, Variant(true), "П {Boolean}: да", false},
      {PropertyType::Boolean, Variant(false), "П {Boolean}: нет", false},
      {PropertyType::Variant, Variant(7), "П {Variant}: 7", false},
      {PropertyType::Date, Variant(1.5), "П {Date}", false},
      {PropertyType::Object, Of(named), "П {Object} \"Расходы\"", false},
      {PropertyType::Object, Variant(12), "П {Object} ожидался объект, получено целое 12", false},
      {PropertyType::Object, Variant(1.5), "П {Object} ожидался объект, получено число 1,5", false},
      {PropertyType::Object, Variant("x"), "П {Object} ожидался объект, получена строка x", false},
      {PropertyType::Control, Variant(0), "П {Control}: NULL", false},
      {PropertyType::Integer, Variant(), "П {Integer}: Unassigned", false},
      {PropertyType::Integer, Variant::Null(), "П {Integer}: NULL", false},
      {PropertyType::Integer, Variant("не число"), "П {Integer} - ошибка при получении значения!", true},
  };
  // 3.7 shows as 4 because floats are rounded to whole numbers, and Group is labelled {Text}. A
  // value that is no object under an Object property is described in the text but is not a
  // failure, while a string that will not convert to an integer sets the flag. The flag starts as
  // false for each case, so one failure cannot leak into the next.
  for (const Case& c : cases) {
    bool failed = false;
    EXPECT_EQ(PropertyNodeText("П", c.type, c.value, failed), c.text) << c.text;
    EXPECT_EQ(failed, c.failed) << c.text;
  }
  bool failed = false;
  std::string longName, cut;
  // In UTF-8 "я" takes two bytes, so the expected text is 510 bytes long. A limit counted in bytes
  // would cut it at half that length or split a letter. The name alone exceeds the limit, so the
  // type and value are cut off with the rest.
  for (int i = 0; i < 300; ++i) longName += "я";
  for (int i = 0; i < 255; ++i) cut += "я";
  EXPECT_EQ(PropertyNodeText(longName, PropertyType::Integer, Variant(1), failed), cut)
      << "cut at 255 characters";
}

TEST(PropertyTree, AFreedControlShowsTheErrorAndNothingIsReached) {
  // Held by a raw pointer because the test must destroy the control halfway through and go on
  // using its handle number.
  auto* control = new TControlProbe;
  const int32_t live = control->ObjectHandle();
  bool failed = false;
  EXPECT_EQ(PropertyNodeText("Грид", PropertyType::Control, Variant(live), failed), "Грид {Control}");
  EXPECT_FALSE(failed);
  delete control;
  // The number is unchanged but its owner is gone. The lookup must notice that and report an error
  // instead of following the handle to freed memory.
  EXPECT_EQ(PropertyNodeText("Грид", PropertyType::Control, Variant(live), failed),
            "Грид {Control} - ошибка при получении объекта!");
  EXPECT_TRUE(failed);

  auto root = MakeCom<TInspected>("Форма");
  // The dead handle comes first so that "Число" after it shows the load going on past a property
  // that failed.
  root->properties = {{"Грид", PropertyType::Control, Variant(live)}, {"Число", PropertyType::Integer, Variant(1)}};
  TPropertyTree tree;
  TPropertyNode& top = tree.LoadRoot(root.Get());
  EXPECT_THAT(Texts(top), ElementsAre("Грид {Control} - ошибка при получении объекта!", "Число {Integer}: 1"));
  EXPECT_TRUE(top.children[0]->failed);
}

TEST(PropertyTree, ObjectsExpandOnDemandAndARepeatedOneIsMarked) {
  auto shared = MakeCom<TInspected>("Общий");
  shared->properties = {{"Имя", PropertyType::String, Variant("общий")}};
  // Throws when its properties are listed. The error text is already there after LoadRoot, without
  // the node being expanded, and the exception does not reach the caller.
  auto broken = MakeCom<TInspected>("Сломанный", true);
  auto root = MakeCom<TInspected>("Корень");
  root->properties = {{"Первый", PropertyType::Object, Of(shared)},
                      {"Второй", PropertyType::Object, Of(shared)},
                      {"Сломанный", PropertyType::Object, Of(broken)},
                      {"Пусто", PropertyType::Object, Variant::Null()},
                      {"Флаг", PropertyType::Boolean, Variant(true)}};
  TPropertyTree tree;
  int idle = 0;
  // Counts the callbacks: loading the root's five properties gives one call, not one per property.
  tree.onIdle = [&] { ++idle; };
  TPropertyNode& top = tree.LoadRoot(root.Get());
  EXPECT_EQ(top.text, "Корневой объект {Object} \"Корень\"");
  ASSERT_EQ(top.children.size(), 5u);
  TPropertyNode& first = *top.children[0];
  // The second property refers to the same object as the first. Properties are met in order, so
  // the earlier node stays the expandable one and the later is marked as its repeat.
  TPropertyNode& second = *top.children[1];
  EXPECT_TRUE(first.expandable);
  EXPECT_FALSE(first.repeated);
  EXPECT_TRUE(second.repeated);
  EXPECT_FALSE(second.expandable) << "a repeated object is not expanded";
  // Leads from the marked node back to the one that can be expanded, so the object's properties
  // can still be found.
  EXPECT_EQ(tree.FirstOccurrence(second), &first);
  EXPECT_EQ(top.children[2]->text, "Сломанный {Object} \"Сломанный\" - ошибка при извлечении свойств!");
  EXPECT_TRUE(top.children[2]->failed);
  EXPECT_EQ(top.children[3]->text, "Пусто {Object}: NULL");
  EXPECT_EQ(idle, 1);

  tree.LoadNode(first);
  EXPECT_THAT(Texts(first), ElementsAre("Имя {String}: общий"));
  // A second load must not append the children again.
  tree.LoadNode(first);
  EXPECT_EQ(first.children.size(), 1u) << "a node loads once";
  // Loading a repeated node does nothing. This is also what keeps objects that refer to each other
  // from expanding without end.
  tree.LoadNode(second);
  EXPECT_TRUE(second.children.empty());
}

TEST(PropertyTree, SwitchesHidePlainPropertiesOrShowConnectionPoints) {
  auto root = MakeCom<TInspected>("Корень");
  root->ConnectController("Клик", MakeCom<TNoAction>());
  root->properties = {{"Число", PropertyType::Integer, Variant(1)},
                      {"Строка", PropertyType::String, Variant("a")},
                      {"Текст", PropertyType::Group, Variant("b")}};
  TPropertyTree tree;
  // Hides the Integer and String properties but keeps the Group one. The connection points come
  // before the object's own properties, as a group whose value is their count, here 1.
  tree.showPlainProperties = false;
  tree.showConnectionPoints = true;
  TPropertyNode& top = tree.LoadRoot(root.Get());
  EXPECT_THAT(Texts(top), ElementsAre("Точки подключения {Text}: 1", "Текст {Text}: b"));
  // The points are in place under their group straight after LoadRoot, with no LoadNode call for
  // it.
  EXPECT_THAT(Texts(*top.children[0]), ElementsAre("Клик {String}: "));
}

TEST(PropertyTree, AStoppedLoadAddsNothingMore) {
  auto root = MakeCom<TInspected>("Корень");
  root->properties = {{"А", PropertyType::Integer, Variant(1)}, {"Б", PropertyType::Integer, Variant(2)}};
  TPropertyTree tree;
  // Stopping before the load begins is enough: LoadRoot does not reset the stop, and it still
  // returns a root node, only without children.
  tree.Stop();
  EXPECT_TRUE(tree.LoadRoot(root.Get()).children.empty());
}

TEST(PropertyTree, FullNamesWalkFromTheRootsProperties) {
  // Builds the nodes by hand. A parent takes ownership of its child, so the raw pointers returned
  // stay valid as long as the root lives; a node without a parent is released to the caller, which
  // must own it, as top does below.
  auto node = [](TPropertyNode* parent, const std::string& name, int32_t type) {
    auto child = std::make_unique<TPropertyNode>();
    child->name = name;
    child->type = type;
    child->parent = parent;
    TPropertyNode* raw = child.get();
    if (parent) parent->children.push_back(std::move(child));
    else child.release();
    return raw;
  };
  std::unique_ptr<TPropertyNode> top(node(nullptr, "Корневой объект", PropertyType::Object));
  TPropertyNode* layer = node(top.get(), "Слой", PropertyType::Object);
  // A name with a dot or a space has to be put in quotes, or its dot would read as a step to
  // another property.
  TPropertyNode* dotted = node(top.get(), "Имя.С точкой", PropertyType::String);
  TPropertyNode* accessor = node(top.get(), "Параметры", PropertyType::SubAccessor);
  // A child of an accessor directly under the root is named by itself, in quotes for its space.
  // Below a named object the accessor stays in the name and takes the child in brackets, as in
  // "Слой.Кэш[Текущий]".
  TPropertyNode* inAccessor = node(accessor, "Имя с пробелом", PropertyType::String);
  TPropertyNode* data = node(layer, "Данные", PropertyType::Object);
  TPropertyNode* cache = node(layer, "Кэш", PropertyType::SubAccessor);
  TPropertyNode* cached = node(cache, "Текущий", PropertyType::Object);
  // A group is no step in a name, so a point inside it gives the object that owns the group:
  // "Клик" gives "Слой".
  TPropertyNode* points = node(layer, "Точки подключения", PropertyType::Group);
  TPropertyNode* point = node(points, "Клик", PropertyType::String);
  struct Case {
    const TPropertyNode* selected;
    const char* name;
  } cases[] = {
      {top.get(), "Объект"},
      {layer, "Объект.Слой"},
      {dotted, "Объект.\"Имя.С точкой\""},
      {accessor, "Объект"},
      {inAccessor, "\"Имя с пробелом\""},
      {data, "Слой.Данные"},
      {cached, "Слой.Кэш[Текущий]"},
      {point, "Слой"},
  };
  // The root's "Объект" stands in front only for its direct properties: "Объект.Слой", but
  // "Слой.Данные" one level down. Selecting an accessor itself gives its owner's name.
  for (const Case& c : cases) EXPECT_EQ(PropertyFullName(*c.selected), c.name) << c.name;
}
