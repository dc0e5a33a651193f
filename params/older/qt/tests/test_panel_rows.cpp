// The older panel's inspector built from its model: the add events by kind, the rows of integer,
// float, string, date, flag and choice parameters with their restriction-type rows and pick
// lists, their failures, and removing rows again.

#include "params/older/qt/tests/uOlderPanelTestSupport.h"
#include "params/older/qt/uParamRowControllers.h"
#include "params/older/qt/uParamsViewBuilders.h"
#include "params/older/uParamBase.h"
#include "platform/controls/uPanel.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// Rows appear through events: BuildAll runs the builder over a model, the builder raises an add
// event on the view for each parameter shown, and the controllers hung there by
// ConnectRowControllers put rows into the inspector. Connecting therefore comes before building,
// and a kind whose event has no handler leaves no row. Tests read the result back by tab name,
// where a restriction-type row has its parameter's name with ".Ограничение" added.
class PanelRows : public OlderPanelTest {
 protected:
  // The row controllers on the view's add events. Each row goes to its parameter's position,
  // pushing down what is there: the restriction-type row's controller runs first, so that the
  // main row lands above it.
  void ConnectRowControllers() {
    // One restriction-row controller serves the integer, float and string events. Dates, flags and
    // choice lists are not connected to it, so they get a single row.
    auto pickList = MakeCom<TAdditionPickListParamController>();
    const std::pair<const char*, ComPtr<IController>> rows[] = {
        {"ДобавлениеПараметраЦелое", pickList},
        {"ДобавлениеПараметраЦелое", MakeCom<TAdditionIntParamController>()},
        {"ДобавлениеПараметраДробное", pickList},
        {"ДобавлениеПараметраДробное", MakeCom<TAdditionFloatParamController>()},
        {"ДобавлениеПараметраСтрока", pickList},
        {"ДобавлениеПараметраСтрока", MakeCom<TAdditionStringParamController>()},
        {"ДобавлениеПараметраДата", MakeCom<TAdditionDateParamController>()},
        {"ДобавлениеПараметраФлаг", MakeCom<TAdditionFlagParamController>()},
        {"ДобавлениеПараметраФлагРасш", MakeCom<TAdditionFlagParamControllerEx>()},
        {"ДобавлениеПараметраПикЛистРасш", MakeCom<TAdditionPickListExParamController>()}};
    // Walking the array in order makes the connection order the written one, which the rule above
    // about the restriction row running first depends on.
    for (const auto& [event, controller] : rows) View().ConnectController(event, controller);
  }

  void BuildAll(IParamsConstraint& model) {
    Run(*MakeCom<TBuildParamsViewFromModel>(), {{"Модель", Itf(&model)}, {"Представление", ViewParam()}});
  }

  // The row's settings as one text: caption, level, read-only, enabled, value kind, edit style,
  // options, mask, value and pick list.
  std::string Shape(const std::string& tab) {
    // A missing row turns into a text of its own, so the comparison fails with a readable message
    // and no null row is read.
    TParamsProperty* row = Inspector().FindRow(tab);
    if (!row) return "нет строки";
    return row->Name() + "|" + std::to_string(row->Level()) + "|" + (row->ReadOnly() ? "ro" : "rw") + "|" +
           (row->Enabled() ? "on" : "off") + "|" + std::to_string(row->ValueType()) + "|" +
           std::to_string(row->EditStyle()) + "|" + std::to_string(row->Options()) + "|" + row->EditMask() + "|" +
           row->Value() + "|" + row->PickList().Texts().join(",").toStdString();
  }
};

TEST_F(PanelRows, BuildingTheModelShowsEveryKindWithRestrictionRowsUnderNumbersAndStrings) {
  ConnectRowControllers();
  ComPtr<IParamsConstraint> model = Model("Тест.Сборка");
  AddParam(*model, {.name = "Дробь", .valueType = 2, .position = 6});
  AddParam(*model, {.name = "Срок", .valueType = 5, .position = 7, .editStyle = "ebsCalendar"})->SetMask("99.99.9999");
  // The quotes keep the first item, with its space, in one piece and do not reach the row: the
  // list becomes "Не ограничивать=", "Да=1", "Нет=0".
  AddParam(*model, {.name = "Расш", .valueType = 14, .position = 8, .valueList = "\"Не ограничивать=\",Да=1,Нет=0",
                    .editStyle = "ebsPickList"});
  AddParam(*model, {.name = "Выбор", .valueType = 13, .position = 9, .valueList = "Первый=1,Второй=2",
                    .enabled = false});
  AddParam(*model, {.name = "Перечень", .valueType = 8, .position = 10});
  auto plain = MakeCom<TEventRecorder>();
  View().ConnectController("ДобавлениеПараметра", plain);
  // Г comes into an empty inspector, so its position 1 is clamped to 0. Б.Ограничение and Б then
  // stand at 1 and 2, В takes 2 and pushes Б to 3, and А.Ограничение and А end at 4 and 5. Дробь
  // takes 6 from its own restriction row, and Срок at 7, Расш at 8 and Выбор at 9 push that row
  // down to 10.
  BuildAll(*model);

  // Each row is moved to its parameter's position (Г 1, Б 2, В 2, А 5, then 6 to 10 here),
  // clamped to the rows there are, pushing down the row it finds there.
  EXPECT_THAT(Tabs(), ElementsAre("Г", "Б.Ограничение", "В", "Б", "А.Ограничение", "А", "Дробь", "Срок", "Расш",
                                  "Выбор", "Дробь.Ограничение"));
  // A restriction row sits one level below its parameter: Б is at 0 and its restriction at 1, А at
  // 1 and its restriction at 2. The edit style follows the parameter's style name, ebsPickList
  // giving 2 and ebsCalendar 128, while Выбор names none and has 0. A row with a pick list shows
  // the name part of the chosen item, not its code.
  const std::pair<const char*, const char*> shapes[] = {
      // Numbers and texts show the value their parameter already holds.
      {"Б", "Сумма|0|rw|on|1|0|0||10|"},
      {"Б.Ограничение", "Тип ограничения|1|ro|on|0|2|4||Равно|Равно==,Больше=>,Меньше=<,Больше или равно=>=,"
                        "Меньше или равно=<=,Не равно=<>"},
      {"А", "Текст|1|ro|on|0|0|0||abc|"},
      {"А.Ограничение", "Тип ограничения|2|ro|on|0|2|4||Содержит строку|Содержит строку=containing,"
                        "Начинается с=starting,Равно=="},
      {"В", "Флаг|0|rw|off|1|0|0|||"},
      {"Г", "Дата|0|rw|on|4|0|0|||"},
      {"Дробь", "Заголовок Дробь|0|rw|on|2|0|0|||"},
      {"Срок", "Заголовок Срок|0|rw|on|4|128|0|99.99.9999||"},
      {"Расш", "Заголовок Расш|0|rw|on|1|2|4||Не ограничивать|Не ограничивать=,Да=1,Нет=0"},
      {"Выбор", "Заголовок Выбор|0|rw|off|1|0|4||Первый|Первый=1,Второй=2"},
  };
  for (const auto& [tab, shape] : shapes) EXPECT_EQ(Shape(tab), shape) << tab;

  // Building the restriction row also gives the parameter its first restriction type. The item
  // "Равно==" is split at its first equals sign, so the row shows "Равно" and the parameter gets
  // "="; for strings the first item gives "containing".
  EXPECT_EQ(model->FindParam("Б")->GetConstraintType(), "=");
  EXPECT_EQ(model->FindParam("А")->GetConstraintType(), "containing");
  EXPECT_EQ(model->FindParam("Г")->GetConstraintType(), "") << "dates have no restriction-type row";
  for (const char* name : {"Г", "Б", "В", "А", "Дробь", "Срок", "Расш", "Выбор"}) {
    ComPtr<IParamsPropertyItf> row = Row(name);
    ASSERT_TRUE(row) << name;
    EXPECT_EQ(row->GetParameter().Get(), model->FindParam(name).Get()) << name;
  }
  // The link holds one row per parameter. Since the restriction row is made first, the main row
  // ends up linked; with the handlers connected the other way round it would be the restriction
  // row.
  auto link = QueryAs<IParamPropertyLink>(model->FindParam("Б"));
  EXPECT_EQ(link->GetProperty(), Inspector().FindRow("Б")) << "the row made last is linked";
  // Building a single parameter raises "ДобавлениеПараметраПеречисление" for the same kind 8, so a
  // handler for enumerations has to allow for both events.
  EXPECT_THAT(plain->calls, ElementsAre("МодельПараметра=Перечень"))
      << "the whole model shows an enumeration with the plain add event";
}

TEST_F(PanelRows, TheLayerParameterNegativePositionsAndOtherValueTypesFollowTheirRules) {
  ConnectRowControllers();
  ComPtr<IParamsConstraint> model = Model("Тест.Отбор");
  BuildAll(*model);
  // The model's own rows are the starting point, and here each main row stands above its
  // restriction row. The cases below are measured against what is already shown.
  ASSERT_THAT(Tabs(), ElementsAre("$Layer.Год", "$Layer.Год.Ограничение", "$Layer.КБК", "$Layer.КБК.Ограничение"));

  struct Case {
    TParamSetup setup;
    std::vector<std::string> tabs;  // the rows added for it
    // The restriction type the parameter ends up with, empty where no restriction row was made.
    const char* code;
  };
  // The name "$Layer" changes the usual rules: as an integer it gets no row, as a string a row
  // without a restriction row. Kind 9 is treated like a string, as its "containing" shows. Kind 15
  // has an event of its own that ConnectRowControllers leaves without a handler, so nothing is
  // added for it.
  const Case cases[] = {
      {{.name = "$Layer", .valueType = 1, .position = 0}, {}, ""},
      {{.name = "$Layer", .valueType = 3, .position = 0}, {"$Layer"}, ""},
      {{.name = "Код", .valueType = 9, .position = -1}, {"Код.Ограничение", "Код"}, "containing"},
      {{.name = "Пустой", .valueType = 14, .position = -1}, {"Пустой"}, ""},
      {{.name = "Слой", .valueType = 15, .position = 0}, {}, ""},
  };
  for (const Case& c : cases) {
    ComPtr<IParamBase> param = AddParam(*model, c.setup);
    // Rows of earlier cases stay in the inspector, so each case compares with a fresh snapshot.
    // The new tabs are gathered in panel order, which lets the expected lists check the order as
    // well.
    const std::vector<std::string> before = Tabs();
    auto call = Run(*MakeCom<TBuildParamViewFromModel>(), {{"Модель", Itf(param.Get())}, {"Представление", ViewParam()}});
    std::vector<std::string> added;
    for (const std::string& tab : Tabs())
      if (std::find(before.begin(), before.end(), tab) == before.end()) added.push_back(tab);
    EXPECT_EQ(added, c.tabs) << c.setup.name << " " << c.setup.valueType;
    EXPECT_EQ(param->GetConstraintType(), c.code) << c.setup.name;
    EXPECT_TRUE(call->Get_Value("ПараметрПредставления").IsNullOrEmpty())
        << "the row controllers answer \"Результат\"; metadata maps it";
  }
  // Four rows of the model and the string "$Layer" were there before, so Код.Ограничение was added
  // at 5 and Код at 6. With -1 nothing is moved, which leaves the restriction row above the main
  // one, and the parameter's position becomes 6.
  ComPtr<IParamBase> code = model->FindParam("Код");
  EXPECT_EQ(code->GetPosition(), Inspector().FindRow("Код")->Index()) << "a negative position becomes the row's index";
  EXPECT_EQ(Inspector().FindRow("Код")->Index(), Inspector().FindRow("Код.Ограничение")->Index() + 1)
      << "both rows of a negative position stay where they were added, at the end";
  EXPECT_EQ(Shape("Пустой"), "Заголовок Пустой|0|rw|on|1|0|4|||") << "an empty value list: no items, no value";
  EXPECT_THAT(Shape("Код.Ограничение"), ::testing::StartsWith("Тип ограничения|1|ro|on|0|2|4||Содержит строку|"));
}

TEST_F(PanelRows, EventsFollowTheKindAndASingleBuildAnswersWhatTheHandlersLeft) {
  ComPtr<IParamsConstraint> model = Model("Тест.Отбор");
  // Kinds 0 and 6 share the classifier event, and a number with no event of its own, such as 42,
  // falls back to the plain add event.
  const std::pair<int32_t, const char*> kinds[] = {
      {0, "ДобавлениеПараметраКлассификатор"}, {6, "ДобавлениеПараметраКлассификатор"},
      {8, "ДобавлениеПараметраПеречисление"},  {13, "ДобавлениеПараметраПикЛистРасш"},
      {15, "ДобавлениеПараметраСлой"},         {42, "ДобавлениеПараметра"}};
  for (const auto& [valueType, event] : kinds) {
    ComPtr<IParamBase> param = AddParam(*model, {.name = "П" + std::to_string(valueType), .valueType = valueType});
    // A new object for each kind, so that finding this very one in the call proves that the
    // builder passed on what the handler left. Both sides are compared as IUnknown, the pointer by
    // which COM tells objects apart.
    auto answer = MakeCom<TParamValues>();
    View().ConnectController(event, MakeController([&](IParamValues* call) {
      EXPECT_EQ(call->Get_AsItf("МодельПараметра").Get(), ComPtr<IUnknown>(param).Get());
      call->Set_AsItf("ПараметрПредставления", ComPtr<IUnknown>(answer));
    }));
    auto call = Run(*MakeCom<TBuildParamViewFromModel>(), {{"Модель", Itf(param.Get())}, {"Представление", ViewParam()}});
    EXPECT_EQ(call->Get_AsItf("ПараметрПредставления").Get(), ComPtr<IUnknown>(answer).Get()) << event;
    // A new panel drops the handler connected in this turn. It refers to param and answer of this
    // turn, and kinds 0 and 6 use the same event, so on the old panel the first handler would run
    // again after its variables were gone.
    panel_ = std::make_unique<Viewed<TParamsObjectInspectorView, TParamsObjectInspector>>();
  }

  // Without connection points there is nowhere to raise the add event: the single build leaves its
  // answer empty, and the whole build passes quietly.
  auto bare = MakeCom<TBareView>();
  auto single = Run(*MakeCom<TBuildParamViewFromModel>(),
                    {{"Модель", Itf(model->FindParam("$Layer.Год").Get())}, {"Представление", Itf(bare.Get())}});
  EXPECT_TRUE(single->Get_Value("ПараметрПредставления").IsNullOrEmpty());
  EXPECT_EQ(PanelFailureOf([&] {
              Run(*MakeCom<TBuildParamsViewFromModel>(), {{"Модель", Itf(model.Get())}, {"Представление", Itf(bare.Get())}});
            }),
            "-")
      << "a view without connection points shows nothing and raises nothing";
  // A number in place of the model does raise an error, unlike a view that cannot take events.
  EXPECT_NE(PanelFailureOf([&] {
              Run(*MakeCom<TBuildParamsViewFromModel>(), {{"Модель", Variant(1)}, {"Представление", ViewParam()}});
            }),
            "-");
}

TEST_F(PanelRows, AFailureWhileAddingARowBecomesTheKindsMessage) {
  ComPtr<IParamsConstraint> model = Model("Тест.Отбор");
  // Each case hangs a throwing listener on one event of the parameter, and the controller raises
  // that event while it adds its row.
  struct Case {
    ComPtr<IController> controller;
    int32_t valueType;
    const char* failingEvent;
    const char* message;
  };
  // The message belongs to the controller: the same failing "УстановитьПозицию" gives a different
  // text for a date than for a number. The restriction-row controller is made to fail at setting
  // the restriction type.
  const Case cases[] = {
      {MakeCom<TAdditionIntParamController>(), 1, "УстановитьПозицию", "Не могу добавить параметр на Панель"},
      {MakeCom<TAdditionStringParamController>(), 3, "УстановитьПозицию", "Не могу добавить параметр на Панель"},
      {MakeCom<TAdditionDateParamController>(), 5, "УстановитьПозицию", "Не могу добавить Дата на Панель"},
      {MakeCom<TAdditionFlagParamController>(), 7, "УстановитьПозицию", "Не могу добавить параметр флаг на Панель"},
      {MakeCom<TAdditionPickListExParamController>(), 13, "УстановитьПозицию",
       "Не могу добавить параметр флаг на Панель"},
      {MakeCom<TAdditionPickListParamController>(), 2, "УстановитьТипОграниченияПараметра",
       "не могу добавить параметр"},
  };
  for (const Case& c : cases) {
    ComPtr<IParamBase> param = AddParam(*model, {.name = "Сбой", .valueType = c.valueType});
    QueryAs<IEventedObject>(param)->ConnectController(
        c.failingEvent, MakeController([](IParamValues*) { throw EBaseException("Тест", "сбой слушателя"); }));
    // The failure reads as the message, a bar and the source. The listener's own "сбой слушателя"
    // is replaced by the kind's message.
    EXPECT_EQ(PanelFailureOf([&] {
                Run(*c.controller, {{"Представление", ViewParam()}, {"МодельПараметра", Itf(param.Get())}});
              }),
              std::string(c.message) + " | AddParam");
  }
  auto other = AddParam(*model, {.name = "Другой", .valueType = 5});
  auto call = Run(*MakeCom<TAdditionIntParamController>(),
                  {{"Представление", ViewParam()}, {"МодельПараметра", Itf(other.Get())}});
  // The answer is present but null, which tells a kind that was passed over from a controller that
  // never answered.
  EXPECT_TRUE(call->HasValue("Результат"));
  EXPECT_FALSE(call->Get_AsItf("Результат")) << "another kind gets no row and no error";

  // A view over a plain panel has no inspector to put a row in, and the controller reports that as
  // an error.
  Viewed<TControlView, TPanel> notInspector;
  auto notInspectorView = Itf(static_cast<IViewControl*>(notInspector.view.Get()));
  EXPECT_NE(PanelFailureOf([&] {
              Run(*MakeCom<TAdditionIntParamController>(),
                  {{"Представление", notInspectorView}, {"МодельПараметра", Itf(model->FindParam("$Layer.Год").Get())}});
            }),
            "-");
}

TEST_F(PanelRows, RowsLeaveByTheParametersNameAndTheRestrictionRowOnlyWhereThereIsOne) {
  ConnectRowControllers();
  ComPtr<IParamsConstraint> model = Model("Тест.Сборка");
  // A string parameter would normally have a restriction row, but "$Layer" has none, so removing
  // its restriction must leave its main row alone.
  ComPtr<IParamBase> layer = AddParam(*model, {.name = "$Layer", .valueType = 3, .position = 9});
  BuildAll(*model);
  auto removed = MakeCom<TEventRecorder>();
  View().ConnectController("УдалениеПараметра", removed);
  auto deleteRow = MakeCom<TDeleteParmaFromView>();
  auto deleteRestriction = MakeCom<TDeletePickListParamController>();
  auto remove = [&](IController& controller, IParamBase* param) {
    Run(controller, {{"Представление", ViewParam()}, {"МодельПараметра", Itf(param)}});
  };
  // Б loses its restriction row, while the flag В and "$Layer" have none to lose. Г goes at the
  // first call, and the second finds no row and does no harm. Of seven rows five are left.
  remove(*deleteRestriction, model->FindParam("Б").Get());
  remove(*deleteRestriction, model->FindParam("В").Get());
  remove(*deleteRestriction, layer.Get());
  remove(*deleteRow, model->FindParam("Г").Get());
  remove(*deleteRow, model->FindParam("Г").Get());
  EXPECT_THAT(Tabs(), ElementsAre("В", "Б", "А.Ограничение", "А", "$Layer"));
  // Five removals raise the event just twice, so a listener cannot count on hearing about each of
  // them.
  EXPECT_EQ(removed->calls.size(), 2u);

  auto bare = MakeCom<TBareView>();
  // On a view that holds no rows the two controllers differ: removing the main row fails and names
  // the interface it lacks, while removing the restriction row does nothing.
  EXPECT_EQ(PanelFailureOf([&] {
              Run(*deleteRow, {{"Представление", Itf(bare.Get())}, {"МодельПараметра", Itf(layer.Get())}});
            }),
            "Не могу получить интерфейс IParamsPropertyListItf | TDeleteParmaFromView");
  EXPECT_EQ(PanelFailureOf([&] {
              Run(*deleteRestriction, {{"Представление", Itf(bare.Get())}, {"МодельПараметра", Itf(model->FindParam("А").Get())}});
            }),
            "-");
}

TEST_F(PanelRows, SynchronizingCopiesCaptionLevelAndPositionToTheRow) {
  ConnectRowControllers();
  ComPtr<IParamsConstraint> model = Model("Тест.Сборка");
  BuildAll(*model);
  ComPtr<IParamBase> param = model->FindParam("А");
  param->SetCaption("Новый");
  param->SetLevel(2);
  // The position is set through the class TParamBase; a cast to a reference throws if the
  // parameter is of another class.
  dynamic_cast<TParamBase&>(*param).SetPosition(0);
  Run(*MakeCom<TSynchronizePropModelToViewController>(),
      {{"Представление", Itf(Row("А").Get())}, {"Модель", Itf(param.Get())}});
  // Rows are found by tab, so the new caption does not hide the row. It was at level 1 and index 5
  // after the build, and must now be at 2 and 0.
  TParamsProperty* row = Inspector().FindRow("А");
  EXPECT_EQ(row->Name(), "Новый");
  EXPECT_EQ(row->Level(), 2);
  EXPECT_EQ(row->Index(), 0);
}

}  // namespace
