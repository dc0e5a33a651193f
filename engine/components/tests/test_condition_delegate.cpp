/*
 * Tests how the condition delegate collects restriction conditions from an event's listeners and
 * joins them into one. Fake conditions carry nothing but text, and the fake constructor joins two
 * of them and notes the operation, so the order of joining can be read from the resulting text. An
 * event fired on the test object reaches a condition delegate made for it, which runs the
 * listeners and leaves the joined condition among the event's parameters. The constructor has to
 * be in the object factory before an enabled delegate performs, so the fixture registers it for
 * each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/uConditionDelegate.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uEventedObject.h"

using namespace mv;
using mv::testing::MakeController;

namespace {
// Conditions that only know their text; joining writes "(A) AND (B)".
class TFakeCondition : public ComImplements<ComObjectRoot, IDocCondition> {
 public:
  explicit TFakeCondition(std::string text) : text_(std::move(text)) {}
  std::string Text() override { return text_; }
  std::string SqlText(std::vector<Variant>&) override { return text_; }
  ComPtr<IConditionOperandFieldList> FieldOperands() override { return {}; }
  // The answer is fixed, also for conditions made by joining. Which operation joined them has to
  // be read from the constructor's record, not from the condition.
  int32_t Operation() { return coEqual; }
  int32_t OperandCount() { return 0; }
  ComPtr<IConditionOperand> Operand(int32_t) { return {}; }

 private:
  std::string text_;
};

// Stands in for the engine's condition constructor. Joining is the part that works; the operand
// makers return null, so a delegate that came to need them would get nothing.
class TFakeConstructor : public ComImplements<ComObjectRoot, IConditionConstructor> {
 public:
  // Grows by one with each join, so three answers joined pairwise leave two entries, and an empty
  // list shows that nothing was joined.
  std::vector<int32_t> operations;
  ComPtr<IConditionOperandField> CreateFieldOperand(const std::string&) override { return {}; }
  ComPtr<IConditionOperand> CreateValueOperand(const Variant&) override { return {}; }
  // Reads the first two operands, each of which has to hold a condition. The checked access throws
  // if fewer are passed, while further ones would be ignored without notice.
  ComPtr<IDocCondition> CreateCondition(int32_t operation, const std::vector<Variant>& operands) override {
    operations.push_back(operation);
    return MakeCom<TFakeCondition>("(" + operands.at(0).AsInterface<IDocCondition>()->Text() + ") AND (" +
                                   operands.at(1).AsInterface<IDocCondition>()->Text() + ")");
  }
  ComPtr<IDocCondition> ParseCondition(const std::string& text) override { return MakeCom<TFakeCondition>(text); }
};

// Makes a listener that leaves a mark and then answers with a condition, or with none if the text
// is empty. The text is captured by value, since the controller runs after this function has
// returned.
ComPtr<IController> Answering(const std::string& text) {
  return MakeController([text](IParamValues* p) {
    // Every listener sets this mark, so if two of them were given the same collection, the second
    // would find it and the test would fail.
    EXPECT_FALSE(p->HasValue("Ответил")) << "listeners never see each other's answers";
    p->Set_AsBoolean("Ответил", true);
    if (!text.empty()) p->Set_Value("Результат", Variant(MakeCom<TFakeCondition>(text)));
  });
}

// Restriction events of a layer go through the condition delegate.
class TRestrictedObject : public ComImplements<TEventedObject> {
 public:
  // Each event name gets a condition delegate here, so connecting controllers and firing the event
  // is enough to exercise the joining.
  ComPtr<IControllerDelegate> CreateDelegateForEvent(const std::string& eventName) override {
    return MakeCom<TConditionDelegate>(eventName, 1);
  }
};

class ConditionDelegateTest : public ::testing::Test {
 protected:
  // The factory and the fixture share one constructor object, which lets a test read the recorded
  // operations after the delegate has used it.
  void SetUp() override { ObjectFactory()->RegisterObject(kConditionConstructorName, constructor); }
  void TearDown() override { FreeGlobalVars(); }
  ComPtr<TFakeConstructor> constructor = MakeCom<TFakeConstructor>();
};
}  // namespace

TEST_F(ConditionDelegateTest, AnswersJoinWithBothHoldInListenerOrder) {
  auto layer = MakeCom<TRestrictedObject>();
  layer->ConnectController("ПолучениеОграниченийДляСлоя", Answering("A"));
  // The listener without an answer stands between two that have one, so it must neither break the
  // chain nor add an empty part to the text.
  layer->ConnectController("ПолучениеОграниченийДляСлоя", Answering(""));
  layer->ConnectController("ПолучениеОграниченийДляСлоя", Answering("B"));
  layer->ConnectController("ПолучениеОграниченийДляСлоя", Answering("C"));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ОписаниеОграничений",
                    Variant(MakeCom<TConditionEvent>(layer.As<IUnknown>(), nullptr, uint8_t{1})));

  layer->FireEvent("ПолучениеОграниченийДляСлоя", params.Get());

  auto result = params->Get_Value("Результат").AsInterface<IDocCondition>();
  ASSERT_TRUE(result);
  // A is joined with B first, and that result with C, which gives the nested brackets on the left
  // and two operations for three answers.
  EXPECT_EQ(result->Text(), "((A) AND (B)) AND (C)");
  EXPECT_EQ(constructor->operations, (std::vector<int32_t>{coAnd, coAnd}));
  EXPECT_FALSE(params->HasValue("Ответил")) << "the event's own collection is not given to listeners";
}

TEST_F(ConditionDelegateTest, NoAnswerKeepsTheResultAndAWrongAnswerIsAnError) {
  auto delegate = MakeCom<TConditionDelegate>("ПолучениеОграниченийДляЗадачи", 1);
  delegate->AddListener(Answering(""), 0);
  auto params = MakeCom<TParamValues>();
  // A result is already present before the delegate runs. With no answer from the listeners it has
  // to stay, and it must not be taken as an operand either.
  params->Set_Value("Результат", Variant(MakeCom<TFakeCondition>("прежнее")));
  delegate->Perform(params.Get());
  EXPECT_EQ(params->Get_Value("Результат").AsInterface<IDocCondition>()->Text(), "прежнее");
  EXPECT_TRUE(constructor->operations.empty()) << "what the event held is no listener's answer";

  // The new listener puts plain text where a condition belongs. That is refused as an illegal
  // argument instead of being passed over like a missing answer.
  delegate->AddListener(MakeController([](IParamValues* p) { p->Set_Value("Результат", "не условие"); }), 0);
  EXPECT_THROW(delegate->Perform(params.Get()), EIllegalArgumentException);
}

TEST_F(ConditionDelegateTest, TheConstructorIsNeededOnlyWhenEnabled) {
  // Undoes the fixture's registration, so the delegate finds no constructor. Disabled, it must
  // return before it looks for one; enabled again, it must report the missing constructor by
  // message.
  ObjectFactory()->UnregisterObject(kConditionConstructorName);
  auto delegate = MakeCom<TConditionDelegate>("ПолучениеОграниченийДляСлоя", 1);
  delegate->AddListener(Answering("A"), 0);
  delegate->Set_Disabled(true);
  EXPECT_NO_THROW(delegate->Perform(MakeCom<TParamValues>().Get()));
  delegate->Set_Disabled(false);
  try {
    delegate->Perform(MakeCom<TParamValues>().Get());
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TConditionDelegate.Perform: не задан конструктор для ограничений");
  }
}

TEST(ConditionEvent, KeepsWhatItWasMadeWith) {
  auto sender = MakeCom<TParamValues>();
  // The sender is held as a plain interface, so a parameter collection can serve as one here, and
  // the missing context has to stay null.
  auto event = MakeCom<TConditionEvent>(sender.As<IUnknown>(), nullptr, uint8_t{1});
  EXPECT_TRUE(SameObject(event->GetSender().Get(), sender.As<IUnknown>().Get()));
  EXPECT_FALSE(event->GetContext());
  EXPECT_EQ(event->GetFlag(), 1);
}
