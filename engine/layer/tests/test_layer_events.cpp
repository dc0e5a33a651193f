/*
 * Checks the table of layer events and the delegates that fire them. The table tests compare
 * sample rows by index, name, kind and log level, and the event names that belong before and after
 * a dataset action. The delegate tests attach listeners, fire the delegate, then inspect the
 * parameters the listeners received, the answer combined from them and the messages caught by a
 * log sink. The sink and the level of the layer "Тест" are set through static calls, so the
 * fixture resets them after each test. The last test expects the condition constructor to be still
 * unregistered when it starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/layer/uLayer.h"
#include "engine/layer/uLayerControllerDelegate.h"
#include "engine/layer/uLayerEvents.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uLog.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"

using namespace mv;
using mv::testing::MakeController;

namespace {

TEST(LayerEventTable, HoldsTheSeventyTwoNamesInTheirOrderWithTheirDelegates) {
  const auto& events = LayerEvents();
  // The set swallows duplicates, so its size reaches kLayerEventCount only if no two entries share
  // a name.
  std::set<std::string_view> names;
  for (const auto& e : events) names.insert(e.name);
  EXPECT_EQ(names.size(), kLayerEventCount) << "no name twice";

  struct Row {
    int index;
    std::string_view name;
    LayerDelegateKind kind;
    int level;
  };
  const Row rows[] = {
      {0, "ДоПринятияИзменений", LayerDelegateKind::Layer, 1},
      {2, "СмещениеКурсора", LayerDelegateKind::Layer, 3},
      {5, "ДетальИзменена", LayerDelegateKind::Plain, 1},
      {12, "ПолучениеОграниченийДляСлоя", LayerDelegateKind::Condition, 1},
      {18, "ИзменениеЗначенияВПоле", LayerDelegateKind::Plain, 2},
      {19, "МожноРедактироватьПоле", LayerDelegateKind::CanModify, 3},
      {29, "ЗакачкаЗаписи", LayerDelegateKind::Layer, 4},
      {30, "МожноВставить", LayerDelegateKind::BoolResult, 3},
      {37, "ПолучитьСлойЗаголовка", LayerDelegateKind::Direct, 100},
      {50, "ДоВставкиЗаписи", LayerDelegateKind::Layer, 1},
      {56, "ДоПримененияИзмененийВСлое", LayerDelegateKind::Layer, 1},
      {71, "СохранениеИзменений", LayerDelegateKind::Layer, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(events[static_cast<size_t>(row.index)].name, row.name);
    EXPECT_EQ(events[static_cast<size_t>(row.index)].kind, row.kind);
    EXPECT_EQ(events[static_cast<size_t>(row.index)].logLevel, row.level);
    // The lookup goes the other way, from name back to index, so an entry moved within the table
    // fails here as well as in the row checks above.
    EXPECT_EQ(LayerEventIndex(row.name), row.index);
  }
  EXPECT_EQ(events[30].resultName, "ВставкаРазрешена");
  EXPECT_EQ(events[31].resultName, "УдалениеРазрешено");
  // A miss gives -1, so a caller has to test for it before using the result as an array index.
  EXPECT_EQ(LayerEventIndex("досохраненияизменений"), -1) << "looked up as stored";
  EXPECT_EQ(LayerEventIndex(""), -1);
}

TEST(LayerEventTable, TranslatesDatasetActionsIntoEvents) {
  struct Row {
    int action;
    std::string_view before, after;
  };
  // Open and CommitUpdates are named actions without events, and 99 matches none of the named
  // ones; all three give an empty name on both sides instead of an error.
  const Row rows[] = {
      {SetAction::Cancel, "ДоОтменыРедактированияЗаписи", "ПослеОтменыРедактированияЗаписи"},
      {SetAction::Insert, "ДоВставкиЗаписи", "ПослеВставкиЗаписи"},
      {SetAction::Edit, "ДоНачалаРедактированияЗаписи", "ПослеНачалаРедактированияЗаписи"},
      {SetAction::Delete, "ДоУдаленияЗаписи", "ПослеУдаленияЗаписи"},
      {SetAction::Post, "ДоПринятияИзменений", "ПослеПринятияИзменений"},
      {SetAction::CursorMove, "ДоСмещенияКурсора", "ПослеСмещенияКурсора"},
      {SetAction::Filter, "ДоФильтрацииЗаписей", "ПослеФильтрацииЗаписей"},
      {SetAction::Revert, "ДоОтменыИзмененийЗаписи", "ПослеОтменыИзмененийЗаписи"},
      {SetAction::Open, "", ""},
      {SetAction::CommitUpdates, "", ""},
      {99, "", ""},
  };
  for (const auto& row : rows) {
    // The flag picks the side: for Post, false gives "ДоПринятияИзменений", the name at index 0 of
    // the event table, and true gives "ПослеПринятияИзменений".
    EXPECT_EQ(DatasetActionEvent(row.action, false), row.before) << row.action;
    EXPECT_EQ(DatasetActionEvent(row.action, true), row.after) << row.action;
  }
}

class LayerDelegateTest : public ::testing::Test {
 protected:
  // The sinks installed by these tests are lambdas holding references to local vectors. Left in
  // place, the next logged message would write into a vector that no longer exists.
  void TearDown() override {
    Log::SetLayerLevel("Тест", -1);
    Log::SetSink({});
  }
};

TEST_F(LayerDelegateTest, AddsTheEventNameAndSwitchesListenerLoggingByTheLayersLevel) {
  std::vector<std::string> logged;
  Log::SetSink([&](LogLevel, std::string_view, std::string_view message) { logged.emplace_back(message); });
  auto delegate = MakeCom<TLayerControllerDelegate>("ДоУдаленияЗаписи", nullptr, 3, "Тест");
  std::string eventName;
  bool disableLog = false;
  delegate->AddListener(MakeController([&](IParamValues* p) {
                          eventName = p->Get_AsString("$EventName");
                          disableLog = p->Get_AsBoolean("$Платформа.DisableLog");
                          // The delegate is built with a null layer, so only the presence of the
                          // key is checked, not its value.
                          EXPECT_TRUE(p->HasValue("Слой"));
                        }),
                        0);

  // Level 2 lies below the delegate's 3, so the listener is told not to log and the delegate
  // writes nothing. Level 5 reverses both. Equal levels are not covered here.
  Log::SetLayerLevel("Тест", 2);
  delegate->FireForLayer();
  EXPECT_EQ(eventName, "ДоУдаленияЗаписи");
  EXPECT_TRUE(disableLog) << "the layer's level is below the delegate's";
  EXPECT_TRUE(logged.empty());

  Log::SetLayerLevel("Тест", 5);
  delegate->FireForLayer();
  EXPECT_FALSE(disableLog);
  EXPECT_NE(std::find(logged.begin(), logged.end(), "Событие датасета ДоУдаленияЗаписи"), logged.end());
}

TEST_F(LayerDelegateTest, RecordPumpingCarriesTheDataIndexAndCount) {
  auto delegate = MakeCom<TLayerControllerDelegate>("ЗакачкаЗаписи", nullptr, 4, "Тест");
  ComPtr<IParamValues> seen;
  // The parameters are cloned so that they can be read after FireForRecords has returned, whatever
  // the delegate does with its own object.
  delegate->AddListener(MakeController([&](IParamValues* p) { seen = CloneParams(p); }), 0);
  // Three different numbers, so that swapped arguments would show up under the wrong keys.
  delegate->FireForRecords(17, 3, 10);
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->Get_AsInteger("Данные"), 17);
  EXPECT_EQ(seen->Get_AsInteger("ИндексЗаписи"), 3);
  EXPECT_EQ(seen->Get_AsInteger("КоличествоЗаписей"), 10);
}

// A pump nobody listens to is still logged where the layer's level asks for it.
TEST_F(LayerDelegateTest, AnUnheardRecordPumpingIsLoggedByTheLayersLevel) {
  std::vector<std::string> logged;
  Log::SetSink([&](LogLevel, std::string_view, std::string_view message) { logged.emplace_back(message); });
  auto delegate = MakeCom<TLayerControllerDelegate>("ЗакачкаЗаписи", nullptr, 4, "Тест");
  Log::SetLayerLevel("Тест", 2);
  delegate->FireForRecords(17, 0, 1);
  EXPECT_TRUE(logged.empty());
  Log::SetLayerLevel("Тест", 5);
  delegate->FireForRecords(17, 0, 1);
  // Searched for rather than compared with the whole vector, so other messages reaching the sink
  // do not matter.
  EXPECT_NE(std::find(logged.begin(), logged.end(), "Событие датасета ЗакачкаЗаписи"), logged.end());
}

// Answers the field-edit question directly.
class TFixedAnswer : public ComImplements<TBaseObject, ICanModifyField> {
 public:
  // The counter is borrowed and may be shared by several listeners; it has to outlive them.
  explicit TFixedAnswer(bool answer, int* asked) : answer_(answer), asked_(asked) {}
  // Empty on purpose: this listener takes part only through CanModifyField, so a count of calls
  // there is a count of direct questions.
  void Execute(IParamValues*) override {}
  bool CanModifyField(ILayer*, const std::string&, bool) override {
    ++*asked_;
    return answer_;
  }

 private:
  bool answer_;
  int* asked_;
};

TEST_F(LayerDelegateTest, FieldEditAnswerIsTheConjunctionOfEveryListener) {
  auto delegate = MakeCom<TCanModifyFieldDelegate>("МожноРедактироватьПоле", nullptr, 3, "Тест");
  EXPECT_TRUE(delegate->CanModify(nullptr, "Сумма", true)) << "nobody answers: editable";

  int directAsked = 0, plainRuns = 0;
  // The order matters. The refusing listener comes first, so the second is never asked and the
  // count stays at 1; with the two swapped both would be asked and it would be 2.
  delegate->AddListener(MakeCom<TFixedAnswer>(false, &directAsked), 0);
  delegate->AddListener(MakeCom<TFixedAnswer>(true, &directAsked), 0);
  delegate->AddListener(MakeController([&](IParamValues* p) {
                          ++plainRuns;
                          EXPECT_EQ(p->Get_AsString("ИмяПоля"), "Сумма");
                          EXPECT_TRUE(p->Get_AsBoolean("ЭтоТекущаяЗапись"));
                          // A plain listener answers by writing "Результат". Its yes cannot
                          // overturn the no already given by a direct listener.
                          p->Set_Value("Результат", true);
                        }),
                        0);
  EXPECT_FALSE(delegate->CanModify(nullptr, "Сумма", true));
  EXPECT_EQ(directAsked, 1) << "direct listeners are not asked once the answer is no";
  EXPECT_EQ(plainRuns, 1) << "plain listeners always run";

  // The same question put through parameters: the field name and the current-record flag go in by
  // key, and Perform writes the combined answer into the same object.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ИмяПоля", "Сумма");
  params->Set_Value("ЭтоТекущаяЗапись", true);
  delegate->Perform(params.Get());
  EXPECT_FALSE(params->Get_AsBoolean("Результат"));

  // The refusing listener is still attached, so the yes that follows shows that disabling bypasses
  // the listeners and does not merely repeat the empty case.
  delegate->Set_Disabled(true);
  EXPECT_TRUE(delegate->CanModify(nullptr, "Сумма", true)) << "a disabled delegate permits";
}

TEST_F(LayerDelegateTest, APlainListenersRefusalCountsAndItsSilenceAbstains) {
  auto delegate = MakeCom<TCanModifyFieldDelegate>("МожноРедактироватьПоле", nullptr, 3, "Тест");
  // Leaving "Результат" unset is not read as false: the answer stays yes until the second listener
  // writes an explicit false.
  delegate->AddListener(MakeController([](IParamValues*) {}), 0);
  EXPECT_TRUE(delegate->CanModify(nullptr, "Сумма", false));
  delegate->AddListener(MakeController([](IParamValues* p) { p->Set_Value("Результат", false); }), 0);
  EXPECT_FALSE(delegate->CanModify(nullptr, "Сумма", false));
}

// Tells why a field is closed, and may also answer the field-edit question.
class THint : public ComImplements<TBaseObject, ICanModifyFieldHint> {
 public:
  explicit THint(std::string hint) : hint_(std::move(hint)) {}
  void Execute(IParamValues*) override {}
  std::string GetFieldLockHint(ILayer*, const std::string& fieldName) override {
    EXPECT_EQ(fieldName, "Сумма");
    return hint_;
  }

 private:
  std::string hint_;
};

TEST_F(LayerDelegateTest, HintsOfTheListenersThatGiveOneAreJoinedOnePerLine) {
  auto delegate = MakeCom<TCanModifyFieldDelegate>("МожноРедактироватьПоле", nullptr, 3, "Тест");
  ComPtr<ICanModifyFieldDelegate> hints(delegate.Get());
  EXPECT_EQ(hints->GetHint(nullptr, "Сумма"), "") << "nobody to ask";
  int plainRuns = 0;
  // Each hint is trimmed before joining: " A\t" becomes "A", the one made of blanks becomes empty
  // and is dropped, and "B" stays. The result is "A\r\nB", with no blank line between and no break
  // at the end.
  delegate->AddListener(MakeCom<THint>(" A\t"), 0);
  delegate->AddListener(MakeController([&](IParamValues*) { ++plainRuns; }), 0);
  delegate->AddListener(MakeCom<THint>("  \r\n"), 0);
  delegate->AddListener(MakeCom<THint>("B"), 0);
  EXPECT_EQ(hints->GetHint(nullptr, "Сумма"), "A\r\nB");
  EXPECT_EQ(plainRuns, 0) << "listeners that cannot hint are not run for a hint";
  delegate->Set_Disabled(true);
  EXPECT_EQ(hints->GetHint(nullptr, "Сумма"), "");
}

TEST(LayerRegistration, RegistersTheConditionConstructorTheLayersAskFor) {
  try {
    // This has to run before RegisterLayer, since the missing constructor must raise an error. If
    // it does not, FAIL leaves the test at once and the registrations below are not reached.
    GetConditionConstructor();
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "TLayer.GetConditionConstructor: Не заригестрирован класс DocumentConditions.ConditionConstructor");
  }
  RegisterEntityListFactory();  // registered first at start-up: the layer unit adds its definition lists
  RegisterLayer();
  EXPECT_TRUE(GetConditionConstructor());
  EXPECT_TRUE(EntityListFactory()->SupportsClass("Платформа.Слои.Регистры.Регистры$Список"));
  FreeGlobalVars();
}

}  // namespace
