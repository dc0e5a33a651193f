/*
 * Checks named settings and, at the end, the log's level filter. SystemProperties is a case-free
 * store with a change counter. ContextualProperties answers for an object by joining values set by
 * the process with those read from sources: the process's own win, and within each group a value
 * for the object's context wins over a common one. Sources are read when first needed and kept
 * until Refresh, so tests alter the rows and watch when that shows. The stores are process-wide
 * and the fixture frees them after each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uProperties.h"

using namespace mv;

namespace {
// Builds a map of maps, context to key to value, anew from the rows on each call, so altered rows
// show only when the source is read again. An empty context marks common values. The counter shows
// how many times the source was read.
class TMapSource : public ComImplements<ComObjectRoot, IContextualPropertiesSource> {
 public:
  int reads = 0;
  std::vector<std::tuple<std::string, std::string, std::string>> rows;  // context, key, value
  ComPtr<IStringKeyMap> GetProperties() override {
    ++reads;
    auto contexts = MakeCom<TStringKeyMap>();
    for (const auto& [context, key, value] : rows) {
      // The inner map is made only for the first row of a context; putting a new one for each row
      // would lose the keys added before.
      if (!contexts->ContainsKey(context)) contexts->Put(context, MakeCom<TStringKeyMap>());
      contexts->Get(context).As<IStringKeyMap>()->Put(key, MakeCom<TStringValue>(value));
    }
    return contexts;
  }
};

// Any object with a "Контекст" property names its context.
class TContextHolder : public ComImplements<TBaseObject> {
 public:
  explicit TContextHolder(std::string context) : context_(std::move(context)) {}
  int asked = 0;  // reads of its context

 protected:
  const PropertyTable& Properties() const override {
    // The table is shared by all holders, so the getter works on the object passed to it and
    // counts the read there.
    static const PropertyTable table = PropertyTable().Add<TContextHolder>("Контекст", pkString, [](TContextHolder& o) {
      ++o.asked;
      return o.context_;
    });
    return table;
  }

 private:
  std::string context_;
};

class PropertiesTest : public ::testing::Test {
 protected:
  void TearDown() override { FreeGlobalVars(); }
};
}  // namespace

TEST_F(PropertiesTest, SystemPropertiesByNameWithoutRegardToCase) {
  // The counter may already be above zero from earlier tests, so only later values are compared
  // with this one.
  const uint64_t unchanged = SystemProperties().ChangeCount();
  SystemProperties().Set("ТипСистемы", "Бюджет");
  EXPECT_EQ(SystemProperties().Get("типсистемы"), "Бюджет");
  EXPECT_EQ(SystemProperties().Get("Нет"), "");
  EXPECT_FALSE(SystemProperties().Find("Нет"));
  const uint64_t afterSet = SystemProperties().ChangeCount();
  EXPECT_GT(afterSet, unchanged) << "readers keeping a derived value must see the change";
  FreeGlobalVars();
  EXPECT_EQ(SystemProperties().Get("ТипСистемы"), "");
  // The counter goes on through FreeGlobalVars instead of starting again; a restarted one could
  // come back to a number a reader remembers and hide the change.
  EXPECT_GT(SystemProperties().ChangeCount(), afterSet) << "emptying the store is a change too";
}

TEST_F(PropertiesTest, ContextualPropertiesPreferTheObjectsContextAndCacheUntilRefresh) {
  auto source = MakeCom<TMapSource>();
  source->rows = {{"", "Год", "2024"}, {"Прогноз", "Год", "2025"}, {"", "Валюта", "RUB"}};
  ContextualProperties().AddSource(source);

  auto forecast = MakeCom<TContextHolder>("Прогноз");
  EXPECT_EQ(ContextualProperties().Get("Год", forecast.Get(), "@#$"), "2025");
  EXPECT_EQ(ContextualProperties().Get("Валюта", forecast.Get(), "@#$"), "RUB") << "common values fill the gaps";
  EXPECT_EQ(ContextualProperties().Get("Год", MakeCom<TContextHolder>("Другой").Get(), "@#$"), "2024");
  EXPECT_EQ(ContextualProperties().Get("Год", nullptr, "@#$"), "2024");
  // The last argument is what a missing name gives back; an unusual text cannot be confused with a
  // stored value.
  EXPECT_EQ(ContextualProperties().Get("Нет", nullptr, "@#$"), "@#$");
  EXPECT_EQ(ContextualProperties().GetEach({"Год", "Валюта", "Нет"}, forecast.Get(), "@#$"),
            (std::vector<std::string>{"2025", "RUB", "@#$"}))
      << "several names for one object answer as one by one";
  // Six calls were answered so far from a single read of the source.
  EXPECT_EQ(source->reads, 1);
  source->rows.push_back({"", "Нет", "есть"});
  EXPECT_EQ(ContextualProperties().Get("Нет", nullptr, "@#$"), "@#$") << "kept until Refresh";
  ContextualProperties().Refresh();
  EXPECT_EQ(ContextualProperties().Get("Нет", nullptr, "@#$"), "есть");
  EXPECT_EQ(source->reads, 2);

  // "Null" is ordinary text here and is returned as it stands, not taken for a missing value.
  ContextualProperties().Set("Год", "Null");
  EXPECT_EQ(ContextualProperties().Get("Год", forecast.Get(), "@#$"), "Null") << "the process's own value wins";
  ContextualProperties().Refresh();
  EXPECT_EQ(ContextualProperties().Get("год", nullptr, "@#$"), "Null") << "and outlives a refresh";
  ContextualProperties().ClearSources();
  // ClearSources drops the process's own values too: without its own "Null" and without the
  // source, only the default is left.
  EXPECT_EQ(ContextualProperties().Get("Год", nullptr, "@#$"), "@#$");
}

TEST_F(PropertiesTest, AnObjectIsAskedForItsContextOnlyOnceSomeValueHasOne) {
  auto source = MakeCom<TMapSource>();
  source->rows = {{"", "Год", "2024"}};
  ContextualProperties().AddSource(source);
  ContextualProperties().Set("Валюта", "RUB");
  auto forecast = MakeCom<TContextHolder>("Прогноз");
  for (int pass = 0; pass < 2; ++pass)
    EXPECT_EQ(ContextualProperties().GetEach({"Год", "Валюта"}, forecast.Get(), "@"), (std::vector<std::string>{"2024", "RUB"}));
  // The first pass asks for two names yet reads the context once, so the cost is one read for a
  // call and not one for each name.
  EXPECT_EQ(forecast->asked, 1) << "asked before the source was read; once read, every value is known to be common";

  source->rows.push_back({"Прогноз", "Год", "2025"});
  EXPECT_EQ(ContextualProperties().Get("Год", forecast.Get(), "@"), "2024") << "the sources are read again only at Refresh";
  ContextualProperties().Refresh();
  EXPECT_EQ(ContextualProperties().Get("Год", forecast.Get(), "@"), "2025");
  // One more read since the Refresh, which brought in a row with a context; the Get just before
  // the Refresh asked nothing.
  EXPECT_EQ(forecast->asked, 2);

  ContextualProperties().ClearSources();
  auto report = MakeCom<TContextHolder>("Отчёт");
  ContextualProperties().Set("Лист", "1");
  EXPECT_EQ(ContextualProperties().Get("Лист", report.Get(), "@"), "1");
  EXPECT_EQ(report->asked, 0) << "no source, and only common values of the process's own";
  // Finding the context to store under may itself read the object, so the count of zero is checked
  // before this call.
  ContextualProperties().SetInContext("Лист", report.Get(), "2");
  EXPECT_EQ(ContextualProperties().Get("Лист", report.Get(), "@"), "2") << "a value of the process's own for a context counts too";
  // The other object's context has no value of its own, so it still gets the common "1".
  EXPECT_EQ(ContextualProperties().Get("Лист", forecast.Get(), "@"), "1");
}

TEST_F(PropertiesTest, ReadingTheSameNamesAgainFollowsEveryChange) {
  auto source = MakeCom<TMapSource>();
  source->rows = {{"", "Шаг", "месяц"}};
  ContextualProperties().AddSource(source);
  ContextualProperties().Set("Год", "2024");
  ContextualProperties().Set("Валюта", "RUB");
  auto forecast = MakeCom<TContextHolder>("Прогноз");
  auto other = MakeCom<TContextHolder>("Другой");
  const auto read = [](const std::vector<std::string>& names, IUnknown* object) {
    return ContextualProperties().GetEach(names, object, "@");
  };
  using Values = std::vector<std::string>;
  // The first list has only values set by the process, the second mixes one of them with a value
  // from the source, so both origins of change are followed.
  const std::vector<std::string> own{"Год", "Валюта"}, mixed{"Год", "Шаг"};

  // The second pass repeats the same names for the same object, so the changes below are tested
  // against a repeated read and not a first one.
  for (int pass = 0; pass < 2; ++pass) EXPECT_EQ(read(own, forecast.Get()), (Values{"2024", "RUB"}));
  ContextualProperties().Set("Год", "2025");
  EXPECT_EQ(read(own, forecast.Get()), (Values{"2025", "RUB"})) << "a common value changed";
  ContextualProperties().SetInContext("Валюта", forecast.Get(), "USD");
  EXPECT_EQ(read(own, forecast.Get()), (Values{"2025", "USD"})) << "a value for the object's context";
  EXPECT_EQ(read(own, other.Get()), (Values{"2025", "RUB"}));
  // Switching between two objects with the same names shows that an answer for one context is not
  // handed to the other.
  EXPECT_EQ(read(own, forecast.Get()), (Values{"2025", "USD"})) << "and back to that object";

  EXPECT_EQ(read(mixed, other.Get()), (Values{"2025", "месяц"}));
  source->rows = {{"", "Шаг", "квартал"}};
  ContextualProperties().Refresh();
  EXPECT_EQ(read(mixed, other.Get()), (Values{"2025", "квартал"})) << "a source's value follows the source";
  ContextualProperties().ClearSources();
  EXPECT_EQ(read(own, other.Get()), (Values{"@", "@"}));
}

// Callers keeping their own room get the same values written over what it held.
TEST_F(PropertiesTest, ValuesGoIntoTheCallersRoomOfTheNamesSize) {
  ContextualProperties().Set("Год", "2024");
  auto forecast = MakeCom<TContextHolder>("Прогноз");
  const std::array<std::string, 2> names{"Год", "Нет"};
  // Both places start with old text, so "Нет" must be overwritten with the default and not just
  // skipped.
  std::array<std::string, 2> values{"старое", "старое"};
  for (int pass = 0; pass < 2; ++pass) {
    ContextualProperties().GetEach(names, forecast.Get(), "@", values);
    EXPECT_EQ(values, (std::array<std::string, 2>{"2024", "@"}));
  }
  std::array<std::string, 1> tooFew;
  // Two names need room for two values; a shorter span is refused instead of being filled in part.
  EXPECT_THROW(ContextualProperties().GetEach(names, forecast.Get(), "@", tooFew), std::invalid_argument);
}

TEST_F(PropertiesTest, OwnValuesPerContextAndEverythingValidInAContext) {
  auto source = MakeCom<TMapSource>();
  source->rows = {{"", "Год", "2024"}, {"Прогноз", "Год", "2025"}, {"", "Валюта", "RUB"}, {"Отчёт", "Лист", "1"}};
  ContextualProperties().AddSource(source);
  // The interface works on the same store: the source added above through ContextualProperties()
  // is visible through it.
  auto properties = ContextualPropertiesObject();
  auto forecast = MakeCom<TContextHolder>("Прогноз");
  auto other = MakeCom<TContextHolder>("Другой");

  properties->SetValueInContext("Валюта", forecast.Get(), "USD");
  properties->SetValueInContext("Шаг", forecast.Get(), "месяц");
  EXPECT_EQ(properties->GetValueInContext("Валюта", forecast.Get(), "@"), "USD");
  EXPECT_EQ(properties->GetValueInContext("Валюта", other.Get(), "@"), "RUB") << "only that context sees it";
  EXPECT_EQ(properties->GetValue("Шаг", "@"), "@");

  auto valid = properties->GetParametersInContext(forecast.Get());
  EXPECT_EQ(valid->Keys(), (std::vector<std::string>{"Валюта", "Год", "Шаг"}))
      << "own and sources' names of the context and the common ones; \"Лист\" is another context's";
  std::vector<std::string> values;
  for (const auto& name : valid->Keys()) values.push_back(UnpackValue(valid->Get(name).Get()).AsString());
  // Each name resolves as a single read would: "Валюта" is the context's own "USD" over the common
  // "RUB", "Год" is the source's "2025" for "Прогноз", and "Шаг" is set only by the process.
  EXPECT_EQ(values, (std::vector<std::string>{"USD", "2025", "месяц"}));
  // Without an object only common values count, so "Шаг", set for "Прогноз" alone, is left out.
  EXPECT_EQ(properties->GetParametersInContext(nullptr)->Keys(), (std::vector<std::string>{"Валюта", "Год"}));

  properties->SetValueInContext("Год", nullptr, "2030");
  EXPECT_EQ(properties->GetValue("Год", "@"), "2030") << "no context sets the common own value";
  EXPECT_EQ(properties->GetValueInContext("Год", forecast.Get(), "@"), "2030")
      << "which wins over the sources as Set's does";
  // Another spelling replaces the value instead of adding a second one, so the result cannot
  // depend on which spelling is asked for.
  properties->SetValueInContext("ГОД", nullptr, "2031");
  for (const char* spelling : {"Год", "ГОД", "год"})
    EXPECT_EQ(properties->GetValue(spelling, "@"), "2031") << spelling << ": one value whatever the spelling it was set with";
}

TEST(Log, LevelsLayerLevelsAndSink) {
  std::vector<std::string> lines;
  // The sink writes to a local list by reference, so it must be removed before the test ends; a
  // message logged later would otherwise reach a list that is gone.
  Log::SetSink([&lines](LogLevel, std::string_view category, std::string_view message) {
    lines.push_back(std::string(category) + ":" + std::string(message));
  });
  Log::SetLevel(2);
  // At level 2 the warning passes and the info message below it does not, which leaves exactly one
  // line in the list.
  Log::Format(LogLevel::Warning, "Слои", "открыт {} за {} мс", "Бюджет", 5);
  Log::Format(LogLevel::Info, "Слои", "не попадёт");
  EXPECT_EQ(lines, std::vector<std::string>{"Слои:открыт Бюджет за 5 мс"});
  // A layer's own level overrides the common one: debug is on for "Бюджет" at 4 while other layers
  // stay at 2.
  Log::SetLayerLevel("Бюджет", 4);
  EXPECT_TRUE(Log::LayerEnabled("БЮДЖЕТ", LogLevel::Debug));
  EXPECT_FALSE(Log::LayerEnabled("Другой", LogLevel::Debug));
  // A level of -1 takes the layer's own setting away, so the common level 2 applies again and
  // debug is off.
  Log::SetLayerLevel("Бюджет", -1);
  EXPECT_FALSE(Log::LayerEnabled("Бюджет", LogLevel::Debug));
  Log::SetSink({});
  // The log settings are not tied to this test's lifetime and no fixture resets them, so the level
  // is set back by hand for the tests that follow.
  Log::SetLevel(1);
}
