/*
 * Checks how dotted paths are split into steps and how those steps are walked from a root value to
 * read or write a property. The splitting tests feed string tables to SplitPathHead and
 * SplitPathIndex and need no objects. The others build a Document, a factory entry or an accessor,
 * go through GetValueByPath and SetValueByPath, and then confirm writes either by reading the path
 * back or by asking the underlying object directly. Reads that lead nowhere are expected to give
 * Null, while malformed paths and self-containing writes must throw.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/tests/uPathFixtures.h"
#include "engine/components/uObjectPaths.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using mv::pathtest::Document;
using mv::pathtest::TEndlessObject;

namespace {
// An automation-side object with no properties of its own: only the way to the engine object.
class TAutomationLayer : public ComImplements<ComObjectRoot, ILayerImplementator> {
 public:
  explicit TAutomationLayer(ComPtr<IUnknown> native) : native_(std::move(native)) {}
  // Returns the object itself, so following it leads nowhere new; the native layer is the only way
  // on to an object with properties.
  Variant GetImplementator() override { return Variant(ComPtr<IUnknown>(this)); }
  Variant GetNativeLayer() override { return Variant(native_); }

 private:
  // Holds a reference to the engine object and may be null, which one test uses to give the walk
  // nothing to continue with.
  ComPtr<IUnknown> native_;
};

// The Variant refers to the same collection and does not copy it, so writes through a path show up
// in the caller's document.
Variant Root(const ComPtr<IParamValues>& params) { return Variant(params); }

class ObjectPathsTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeGlobalVars(); }
};
}  // namespace

TEST(PathSplitting, HeadAndRest) {
  struct Case {
    const char* path;
    const char* head;
    const char* rest;
  };
  // A dot ends the head only outside quotes and brackets. In "b.c"[x.y].z the quotes cover the
  // first dot and the brackets the second, so the third one splits: the head is b.c[x.y], without
  // its quotes, and the rest is z.
  const std::vector<Case> cases = {
      {"Слой.Детали.Поле", "Слой", "Детали.Поле"},
      {"  Слой  ", "Слой", ""},
      {"\"Сумма.Итого\".Поле", "Сумма.Итого", "Поле"},
      {"\"b.c\"[x.y].z", "b.c[x.y]", "z"},
      {"Кэш[Кэш.Интерфейсов].Элемент", "Кэш[Кэш.Интерфейсов]", "Элемент"},
      {"Связь[a[1].b]", "Связь[a[1].b]", ""},
      {"\"[a]\"", "[a]", ""},
      {"\"a\"b\"", "a\"b", ""},  // a quoted first step ends at its last quote
      {"\"a[b\"c]\".d", "a[b\"c]", "d"},
      {"\"a\"b\"[i].d", "a\"b[i]", "d"},
      {"\"\"", "", ""},
  };
  for (const auto& c : cases) {
    const PathHead split = SplitPathHead(c.path);
    EXPECT_EQ(split.head, c.head) << c.path;
    EXPECT_EQ(split.rest, c.rest) << c.path;
  }
}

TEST(PathSplitting, NameAndIndex) {
  struct Case {
    const char* head;
    const char* name;
    const char* index;
  };
  // Only the outermost bracket pair is removed, so a[b[1]] gives the name a and the index b[1],
  // which is still a path with an index of its own.
  for (const Case& c : std::vector<Case>{{"Поле", "Поле", ""}, {"Кэш[x.y]", "Кэш", "x.y"}, {"a[b[1]]", "a", "b[1]"}}) {
    const PathStep step = SplitPathIndex(c.head);
    EXPECT_EQ(step.name, c.name);
    EXPECT_EQ(step.index, c.index);
  }
}

TEST(PathSplitting, MalformedPathsNameWhatIsMissing) {
  struct Case {
    const char* path;
    bool indexSplit;
    const char* message;
  };
  // The messages quote the whole path as given. In "b.c"x.y the last quote is followed by x, which
  // neither starts an index nor ends the step, so the step counts as wrongly closed.
  const std::vector<Case> cases = {
      {"Кэш[x.y", false, "Неверно задан путь к объекту [ожидается символ \"]\"]: Кэш[x.y"},
      {"\"Сумма.Итого", false, "Неверно задан путь к объекту [ожидается символ \"\"\"]: \"Сумма.Итого"},
      {"\"b.c\"x.y", false, "Неверно задан путь к объекту [ожидается закрывающая кавычка в конце]: \"b.c\"x.y"},
      {"Кэш[x]y", true, "Неверно задан путь к объекту [ожидается закрывающая скобка в конце]: Кэш[x]y"},
  };
  for (const auto& c : cases) {
    try {
      if (c.indexSplit)
        SplitPathIndex(c.path);
      else
        SplitPathHead(c.path);
      // Reached only when nothing was thrown; without it, a path that is wrongly accepted would
      // pass unnoticed.
      ADD_FAILURE() << c.path;
    } catch (const EBaseException& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(ObjectPathsTest, ReadingFollowsStepsIndexesAndCollections) {
  const Variant document = Root(Document());
  EXPECT_EQ(GetValueByPath(document, "Номер").AsInt32(), 7);
  EXPECT_EQ(GetValueByPath(document, "\"Сумма.Итого\"").AsInt32(), 100);
  // An index and a further dotted step are two spellings of the same lookup, so both lines must
  // find the same row.
  EXPECT_EQ(GetValueByPath(document, "Строки[первая].Цена").AsInt32(), 5);
  EXPECT_EQ(GetValueByPath(document, "Строки.первая.Цена").AsInt32(), 5);
  EXPECT_EQ(GetValueByPath(document, "Контекст.$Год").AsInt32(), 2020) << "a variables collection's values";
  // An empty path has no steps and yields the root itself, hence the comparison of pointers and
  // not of contents.
  EXPECT_EQ(GetValueByPath(document, "").AsUnknown().Get(), document.AsUnknown().Get());
  // The paths break off at different places: at the first step, before a deeper step, at an index,
  // behind a plain number, and at an index on a missing name. Each must read as Null without
  // throwing.
  for (const char* missing : {"Нет", "Нет.Глубже", "Строки[вторая].Цена", "Номер.Глубже", "Нет[1]"})
    EXPECT_TRUE(GetValueByPath(document, missing).IsNull()) << missing;
  EXPECT_TRUE(GetValueByPath(Variant(), "Номер").IsNull());
  EXPECT_TRUE(GetValueByPath(Variant(42), "Номер").IsNull()) << "a value without properties";
}

TEST_F(ObjectPathsTest, WritingMirrorsReadingAndIgnoresMissingObjects) {
  auto document = Document();
  SetValueByPath(Root(document), "Строки[первая].Цена", 6);
  SetValueByPath(Root(document), "Контекст.$Год", 2021);
  SetValueByPath(Root(document), "\"Новое.Поле\"", "да");
  // The object that should take the value is missing here and on the next line, so the write is
  // dropped; no intermediate object is created, as the HasValue check below confirms.
  SetValueByPath(Root(document), "Нет.Цена", 1);
  SetValueByPath(Root(document), "Строки[вторая].Цена", 1);
  EXPECT_EQ(GetValueByPath(Root(document), "Строки[первая].Цена").AsInt32(), 6);
  EXPECT_EQ(GetValueByPath(Root(document), "Контекст.$Год").AsInt32(), 2021);
  EXPECT_EQ(document->Get_AsString("Новое.Поле"), "да");
  EXPECT_FALSE(document->HasValue("Нет"));

  // One case stores the root in itself, the other stores a row in that same row, so the check has
  // to compare the value with the object reached by the path and not just with the root.
  const std::vector<std::pair<std::string, Variant>> selfHolding = {
      {"Сам", Root(document)}, {"Строки[первая].Сам", GetValueByPath(Root(document), "Строки[первая]")}};
  for (const auto& [path, holder] : selfHolding) {
    try {
      SetValueByPath(Root(document), path, holder);
      ADD_FAILURE() << path;
    } catch (const EBaseException& e) {
      EXPECT_EQ(std::string(e.what()), "Объект не может хранить сам себя: " + path);
    }
  }
  EXPECT_FALSE(document->HasValue("Сам")) << "nothing written: the object would never be freed";
}

TEST_F(ObjectPathsTest, TheFactoryAndAutomationObjectsAreReachable) {
  auto registered = MakeCom<TParamValues>();
  registered->Set_Value("Имя", "Справочник");
  // The registered name contains a dot, so a path must quote it or pass it as an index to keep it
  // in one step.
  ObjectFactory()->RegisterObject("Тест.Объект", registered);
  EXPECT_EQ(GetValueByPath(Variant(ObjectFactory()), "\"Тест.Объект\".Имя").AsString(), "Справочник");
  EXPECT_TRUE(GetValueByPath(Variant(ObjectFactory()), "Тест.Нет").IsNull()) << "a dotted name is two steps";
  EXPECT_EQ(GetValueByPath(Variant(ObjectFactory()), "Объект[Тест.Объект].Имя").AsString(), "Справочник")
      << "\"Объект\" indexes the factory's objects by their whole name";
  EXPECT_TRUE(GetValueByPath(Variant(ObjectFactory()), "объект[Тест.Нет]").IsNull());

  auto native = Document();
  const Variant automation(MakeCom<TAutomationLayer>(native));
  EXPECT_EQ(GetValueByPath(automation, "Строки[первая].Цена").AsInt32(), 5) << "read through the engine object";
  SetValueByPath(automation, "Номер", 8);
  // Asks the engine object directly, which proves that the write went through the automation
  // object and did not stop at it.
  EXPECT_EQ(native->Get_AsInteger("Номер"), 8);
  const Variant selfish(MakeCom<TAutomationLayer>(nullptr));
  EXPECT_TRUE(GetValueByPath(selfish, "Номер").IsNull());
}

TEST_F(ObjectPathsTest, AccessorsOfValues) {
  EXPECT_FALSE(AccessorOfValue(Variant("текст")));
  auto variables = CoVariables::Create();
  variables->Set("Год", 2020);
  variables->Set("Слой", 1);
  auto accessor = AccessorOfValue(Variant(variables));
  ASSERT_TRUE(accessor);
  ComPtr<IObjectPropsAccessor> nested;
  // The value is a plain number, so there is no nested accessor to step into and the call answers
  // false.
  EXPECT_FALSE(accessor->GetPropAccessor("Год", nested));
  auto described = accessor->EnumPropsList();
  ASSERT_EQ(described->Size(), 2);
  auto second = QueryAs<IParamValues>(described->Get(1).Get());
  EXPECT_EQ(second->Get_AsString(AccPropParams::Name), "Слой");
  EXPECT_EQ(second->Get_AsInteger(AccPropParams::Kind), 5);
  // The description names the property and its kind but leaves the value out, so a caller has to
  // read that separately.
  EXPECT_FALSE(second->HasValue(AccPropParams::Value));
  // The factory's accessor refuses a plain number with an exception, unlike a path write to a
  // missing object, which is ignored.
  EXPECT_THROW(AccessorOfValue(Variant(ObjectFactory()))->SetPropValue("Тест", 1), EIllegalArgumentException);
}

TEST_F(ObjectPathsTest, ANullRootIsReadThroughAnExplicitAccessor) {
  auto document = Document();
  ComPtr<IObjectPropsAccessor> accessor = AccessorOfValue(Root(document));
  // A Null root and an empty one differ: with Null the walk starts from the accessor passed in,
  // while an empty root ends it before the accessor is used.
  EXPECT_EQ(GetValueByPath(Variant::Null(), "Номер", accessor).AsInt32(), 7);
  EXPECT_EQ(GetValueByPath(Variant::Null(), "Строки[первая].Цена", accessor).AsInt32(), 5);
  EXPECT_TRUE(GetValueByPath(Variant(), "Номер", accessor).IsNull()) << "an empty root answers Null at once";
  EXPECT_TRUE(GetValueByPath(Variant::Null(), "Номер").IsNull());
}

TEST_F(ObjectPathsTest, LongPathsAreWalkedWithoutRecursion) {
  auto endless = MakeCom<TEndlessObject>();
  const Variant root{ComPtr<IUnknown>(endless)};
  std::string path = "a";
  // Even turns add a quoted, indexed step and odd turns a plain one, which makes 200001 steps with
  // the leading a. One call frame per step could exhaust the stack.
  for (int i = 0; i < 200000; ++i) path += i % 2 ? ".a" : ".\"b.c\"[x]";
  EXPECT_EQ(GetValueByPath(root, path).AsUnknown().Get(), root.AsUnknown().Get());
  SetValueByPath(root, path + ".last", 1);
  EXPECT_EQ(endless->written, "last");

  // With 100000 brackets left open the path must be refused with an ordinary exception; once they
  // are balanced below, the same text is a single step with a deeply nested index.
  const std::string brackets = "a" + std::string(100000, '[');
  EXPECT_THROW(GetValueByPath(root, brackets), EBaseException);
  EXPECT_EQ(GetValueByPath(root, brackets + std::string(100000, ']')).AsUnknown().Get(), root.AsUnknown().Get());
}
