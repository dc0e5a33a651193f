// The painter's lock conditions over the plain layer "Тест.Журнал" of screendefs_fixture.sql:
// not blocked without handlers, the negation of a handler's answer, only the answer each event
// defines counts, and the parameters they require.

#include "engine/components/tests/uControllerTestUtils.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "ui/framework/tests/uScreenDefsTestSupport.h"
#include "ui/framework/uPainterControllers.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Asks the painter's "blocked" conditions by running their controllers and reading back one
// Boolean parameter. Answer connects a handler to a layer event, Blocked then executes a condition
// against that same layer, and the condition turns the handler's answer into its result. All state
// sits in layer_, so handlers connected earlier in a test stay in play for the later questions.
class PainterControllers : public ScreenDefsTest {
 protected:
  void SetUp() override {
    Start();
    layer_ = List("Тест.Журнал")->GetLayer();
  }

  // "Результат" of the condition, which the caller set to true before asking.
  bool Blocked(const char* condition, bool withField = false) {
    // Starting from true means that a false result must have been written by the condition itself,
    // not left over from the call.
    auto params = Params({{"Слой", Variant(layer_)}, {"Результат", Variant(true)}});
    if (withField) params->Set_Value("Поле", layer_->GetData()->FieldByName("Запись").ObjectHandle());
    CreateController(condition)->Execute(params.Get());
    return params->Get_AsBoolean("Результат");
  }
  void Answer(const char* event, const char* answerName, bool answer) {
    // The lambda copies the two pointers, not the text, so `answerName` must outlive the
    // connection; the callers pass string literals.
    layer_->ConnectController(event, MakeController([=](IParamValues* p) { p->Set_Value(answerName, answer); }));
  }

  ComPtr<ILayer> layer_;
};

}  // namespace

TEST_F(PainterControllers, NothingIsBlockedWhileNoHandlerAnswers) {
  EXPECT_FALSE(Blocked(kCellEditBlockedController, true));
  EXPECT_FALSE(Blocked(kRecordDeleteBlockedController));
  EXPECT_FALSE(Blocked(kRecordInsertBlockedController));
}

TEST_F(PainterControllers, TheCellConditionNegatesTheAnswerForItsField) {
  // Records which field the condition asks about, which shows that the field handle from Blocked
  // reaches the handler as a name in "ИмяПоля".
  std::string askedField;
  layer_->ConnectController("МожноРедактироватьПоле", MakeController([&](IParamValues* p) {
                              askedField = p->Get_AsString("ИмяПоля");
                              p->Set_Value("Результат", true);
                            }));
  EXPECT_FALSE(Blocked(kCellEditBlockedController, true));
  EXPECT_EQ(askedField, "Запись");
  // Connected on top of the handler above, which answered true; the later answer is the one that
  // counts.
  Answer("МожноРедактироватьПоле", "Результат", false);
  EXPECT_TRUE(Blocked(kCellEditBlockedController, true));
}

TEST_F(PainterControllers, ARecordConditionReadsOnlyItsEventsAnswer) {
  struct Case {
    const char* condition;
    const char* event;
    const char* answer;
  };
  for (const Case& c : {Case{kRecordDeleteBlockedController, "МожноУдалить", "УдалениеРазрешено"},
                        Case{kRecordInsertBlockedController, "МожноВставить", "ВставкаРазрешена"}}) {
    // Were "Результат" read for these events, this false would block the record. The event's own
    // answer is still unset here, and an unset answer blocks nothing.
    Answer(c.event, "Результат", false);
    EXPECT_FALSE(Blocked(c.condition)) << c.event << ": an answer in \"Результат\" is not this event's";
    Answer(c.event, c.answer, true);
    EXPECT_FALSE(Blocked(c.condition)) << c.event;
    Answer(c.event, c.answer, false);
    EXPECT_TRUE(Blocked(c.condition)) << c.event;
  }
}

TEST_F(PainterControllers, MissingOrWrongParametersAreRefused) {
  auto cell = CreateController(kCellEditBlockedController);
  EXPECT_NE(FailureOf([&] { cell->Execute(Params({{"Слой", Variant(layer_)}}).Get()); }), "no failure")
      << "no field";
  // The field parameter is present this time but zero, so the condition has to check the handle
  // and not merely that the parameter exists.
  EXPECT_NE(FailureOf([&] { cell->Execute(Params({{"Слой", Variant(layer_)}, {"Поле", Variant(int32_t{0})}}).Get()); }),
            "no failure")
      << "a handle of no field";
  EXPECT_NE(FailureOf([&] { CreateController(kRecordDeleteBlockedController)->Execute(Params({{"Слой", Variant(5)}}).Get()); }),
            "no failure")
      << "no layer";
  EXPECT_NE(FailureOf([&] { CreateController(kRecordInsertBlockedController)->Execute(Params({}).Get()); }), "no failure");
}
