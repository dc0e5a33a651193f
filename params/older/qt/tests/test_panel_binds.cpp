// Rows bound to their parameters: the binds chosen by kind and kept in the parent bind's cache
// ("Кэш[N]" maps), a value typed into a row reaching its parameter and a caption its row, the
// restrictions read from the filled rows opening the demo's expense layer, and disconnecting.

#include "engine/components/uObjectPaths.h"
#include "engine/components/uStdObjectsBind.h"
#include "engine/layer/uLayer.h"
#include "engine/manager/uObjectCache.h"
#include "params/older/qt/tests/uOlderPanelTestSupport.h"
#include "params/older/qt/uParamRowControllers.h"
#include "params/older/qt/uParamRowSetters.h"
#include "params/older/qt/uParamsChildBinds.h"
#include "params/older/qt/uParamsViewBuilders.h"
#include "params/older/uConstraintTypes.h"
#include "params/older/uParamsConstraintProtocol.h"
#include "params/older/uReadParamsFromModel.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// Each of these names serves twice: as the class name registered with the factory and as the start
// of a cache key, as in kMainBind + ".$Layer.Год".
constexpr const char* kMainBind = "Платформа.ПанельПараметров.Параметр.СвязьСМоделью";
constexpr const char* kRestrictionBind = "Платформа.ПанельПараметров.Параметр.Ограничение.СвязьСМоделью";
constexpr const char* kFlagBind = "Платформа.ПанельПараметров.Параметр.Флаг.СвязьСМоделью";

// Calls `inner` with the values metadata's caller mappings would add to the event's collection.
class TMapped : public ComImplements<TBaseObject, IController> {
 public:
  // Takes the wrapped controller and the function that completes the parameters; both are kept as
  // long as this object is.
  TMapped(ComPtr<IController> inner, std::function<void(IParamValues*)> map)
      : inner_(std::move(inner)), map_(std::move(map)) {}
  void Execute(IParamValues* params) override {
    // The mapping must come first: the inner controller reads the entries it adds to the same
    // collection.
    map_(params);
    inner_->Execute(params);
  }

 private:
  ComPtr<IController> inner_;
  std::function<void(IParamValues*)> map_;
};

// The binds metadata declares for the panel, with their handler connections written out: a row's
// typed value goes through the redirection to the parameter's standard set-value, whose event
// sets the value; the parameter's caption goes to the row; the restriction row's typed caption
// sets the restriction code. The flag bind connects nothing and answers `connects`.
class TRowBind : public TStdObjectsBind {
 public:
  // The two object names handed to the base are the ones DoReconnect asks for; the class name
  // decides which events are connected.
  TRowBind(std::string name, bool connects)
      : TStdObjectsBind({"Представление", "Модель"}), name_(std::move(name)), connects_(connects) {}

 protected:
  bool DoReconnect(const std::string&) override {
    auto row = QueryAs<IConnectionPoints>(Get_Obj("Представление"));
    auto param = QueryAs<IConnectionPoints>(Get_Obj("Модель"));
    // A bind made with connects_ false stops here and answers false, which the binding controllers
    // take as not connected.
    if (!row || !param || !connects_) return connects_;
    // The mappings below capture plain pointers and so hold no counted reference to the row or the
    // parameter; both must outlive the connections.
    IUnknown* rowItf = Get_Obj("Представление").Get();
    IUnknown* paramItf = Get_Obj("Модель").Get();
    // The restriction row does not go through the parameter's event. Its typed caption arrives as
    // "ИмяПараметра" and is copied to "Текст", where the controller looks for it.
    if (name_ == kRestrictionBind) {
      Connect(*row, "УстановитьЗначение", MakeCom<TMapped>(MakeCom<TSetConditionTypeController>(), [=](IParamValues* p) {
        p->Set_AsItf("Модель", ComPtr<IUnknown>(paramItf));
        p->Set_AsString("Текст", p->Get_AsString("ИмяПараметра"));
      }));
      return true;
    }
    // A typed value takes two steps: the row's event is redirected to the parameter's event of the
    // same name, and the controller connected there sets the value. The event name has to be
    // filled in, since the redirection does nothing without it.
    Connect(*row, "УстановитьЗначение", MakeCom<TMapped>(MakeCom<TRedirectionController>(), [=](IParamValues* p) {
      p->Set_AsItf("Модель", ComPtr<IUnknown>(paramItf));
      p->Set_AsItf("Представление", ComPtr<IUnknown>(rowItf));
      p->Set_AsString("ИмяСобытия", "УстановитьЗначение");
    }));
    Connect(*param, "УстановитьЗначение", MakeCom<TSetValueController>());
    // This one runs the other way, from the parameter to the row, so the mapping supplies the row
    // as the view.
    Connect(*param, "УстановитьЗаголовокПараметра",
            MakeCom<TMapped>(MakeCom<TSetCaptionParamViewController>(),
                             [=](IParamValues* p) { p->Set_AsItf("Представление", ComPtr<IUnknown>(rowItf)); }));
    return true;
  }
  void DoDisconnect(const std::string&) override {
    // Exactly the controllers this bind connected are taken off, so others on the same events
    // stay. Clearing the list makes a second call do nothing.
    for (auto& [points, event, controller] : made_) points->DisconnectController(event, controller.Get());
    made_.clear();
  }

 private:
  // Connections go through here so that each one is noted for DoDisconnect; one made directly
  // would outlast the bind.
  void Connect(IConnectionPoints& points, const char* event, ComPtr<IController> controller) {
    points.ConnectController(event, controller);
    made_.push_back({ComPtr<IConnectionPoints>(&points), event, controller});
  }

  std::string name_;
  bool connects_;
  // Point, event and controller of each connection made; the counted pointers keep the points and
  // controllers alive until the disconnect.
  std::vector<std::tuple<ComPtr<IConnectionPoints>, std::string, ComPtr<IController>>> made_;
};

// Provides a parent bind whose cache receives the child binds, together with the bind classes and
// row controllers they need.
class PanelBinds : public OlderPanelTest {
 protected:
  void SetUp() override {
    OlderPanelTest::SetUp();
    auto registrator = ObjectFactory()->Registrator();
    for (const char* name : {kMainBind, kRestrictionBind, kFlagBind})
      registrator->RegisterClass(name, [name](IParamValues*) {
        // The comparison is with a std::string, so it compares the text and not the two pointers.
        // Only the flag bind is made with connects false.
        return ComPtr<IUnknown>(ComPtr<IObjectsBind>(MakeCom<TRowBind>(name, name != std::string(kFlagBind))));
      });
    parent_ = MakeCom<TStdObjectsBind>(TBindObjectNames{"Представление", "Модель"});
    // Integer and string parameters have two controllers on their event, one for the
    // restriction-type row and one for the main row. A flag has just its own row, and therefore a
    // single bind.
    const std::pair<const char*, ComPtr<IController>> rows[] = {
        {"ДобавлениеПараметраЦелое", MakeCom<TAdditionPickListParamController>()},
        {"ДобавлениеПараметраЦелое", MakeCom<TAdditionIntParamController>()},
        {"ДобавлениеПараметраСтрока", MakeCom<TAdditionPickListParamController>()},
        {"ДобавлениеПараметраСтрока", MakeCom<TAdditionStringParamController>()},
        {"ДобавлениеПараметраФлаг", MakeCom<TAdditionFlagParamController>()}};
    for (const auto& [event, controller] : rows) View().ConnectController(event, controller);
  }
  void TearDown() override {
    // The binds are disconnected and the parent is released while the rows and parameters still
    // exist; the base ends those afterwards.
    parent_->Disconnect();
    parent_->Finalize();
    parent_.Reset();
    OlderPanelTest::TearDown();
  }

  void BuildAll(IParamsConstraint& model) {
    Run(*MakeCom<TBuildParamsViewFromModel>(), {{"Модель", Itf(&model)}, {"Представление", ViewParam()}});
  }
  // Binds one parameter to the row given. The restriction-type row is found by the controller
  // itself, so it must already be on the panel.
  void BindRow(IParamBase& param, IParamsPropertyItf* row) {
    Run(*MakeCom<TCreateChildBindForParamController>(),
        {{"Модель", Itf(&param)}, {"Представление", Itf(row)}, {"Связь", Itf(parent_.Get())}});
  }
  // Reads the cache through an object path: "Б" becomes "Кэш[Б]" on the parent bind.
  Variant CacheAt(const std::string& key) { return GetValueByPath(Itf(parent_.Get()), "Кэш[" + key + "]"); }
  // Gives null both when the entry is empty and when it holds something other than a map, such as
  // a bind.
  ComPtr<IStringKeyMap> MapOf(const std::string& name) { return QueryAs<IStringKeyMap>(CacheAt(name).IfUnknown()); }
  // Enters the text as the user would, so the row's event is raised and the binds are exercised.
  void Type(const std::string& row, const std::string& text) { Inspector().FindRow(row)->UserSetValue(text); }

  ComPtr<TStdObjectsBind> parent_;
};

// Goes the whole way from typing to data: rows, parameters, restriction, opened layer, with the
// database asked separately for comparison.
TEST_F(PanelBinds, TypedValuesReachTheParametersAndTheirRestrictionsOpenTheExpenseLayer) {
  ComPtr<IParamsConstraint> model = Model("Тест.Отбор");
  BuildAll(*model);
  for (const char* name : {"$Layer.Год", "$Layer.КБК"}) BindRow(*model->FindParam(name), Row(name).Get());

  // The parameter's name leads to a map of its binds, whose keys are full cache paths rather than
  // bare names.
  ComPtr<IStringKeyMap> years = MapOf("$Layer.Год");
  ASSERT_TRUE(years);
  EXPECT_THAT(years->Keys(), ElementsAre(std::string("Кэш[") + kRestrictionBind + ".$Layer.Год]",
                                         std::string("Кэш[") + kMainBind + ".$Layer.Год]"))
      << "the restriction-type row is bound first";
  // The same bind object is reachable in two ways, directly in the cache and through the
  // parameter's map.
  EXPECT_EQ(CacheAt(std::string(kMainBind) + ".$Layer.Год").AsUnknown().Get(),
            years->Get(std::string("Кэш[") + kMainBind + ".$Layer.Год]").Get());

  // Only rows are typed into. The captions must turn into codes on the way: "Начинается с" into
  // "starting", "Больше или равно" into ">=".
  Type("$Layer.КБК", "01");
  Type("$Layer.КБК.Ограничение", "Начинается с");
  Type("$Layer.Год.Ограничение", "Больше или равно");
  Type("$Layer.Год", "2027");
  ComPtr<IParamBase> code = model->FindParam("$Layer.КБК");
  EXPECT_EQ(code->GetValue(), Variant("01"));
  // Changed on the parameter, not on the row, to check the connection that runs from parameter to
  // row.
  code->SetCaption("Код бюджетной классификации");
  EXPECT_EQ(Inspector().FindRow("$Layer.КБК")->Name(), "Код бюджетной классификации");

  auto call = Run(*MakeCom<TReadParamsFromModelVules>(), {{"Представление", ViewParam()}, {"Модель", Itf(model.Get())}});
  auto restriction = QueryAs<IVariables>(call->Get_AsItf("Параметры"));
  ASSERT_TRUE(restriction);
  std::vector<std::string> entries;
  for (int32_t i = 0; i < restriction->Count(); ++i)
    entries.push_back(restriction->NameAt(i) + "=" + restriction->ValueAt(i).AsString());
  // In "$Layer.Год.Ограничение=>=" the first equals sign is the separator added above, and the
  // code itself is ">=".
  EXPECT_THAT(entries, ElementsAre("$Layer.Год=2027", "$Layer.Год.Ограничение=>=", "$Layer.КБК=01",
                                   "$Layer.КБК.Ограничение=starting"));

  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  layer->Open(restriction.Get(), false);
  TStaticSet& data = *layer->GetData();
  int64_t lines = 0;
  // The lines are counted while both restrictions are checked on each of them, so a layer that
  // ignored one would fail here.
  for (data.First(); !data.Eof(); data.Next(), ++lines) {
    EXPECT_EQ(data.FieldByName("КБК").AsString().substr(0, 2), "01");
    EXPECT_GE(data.FieldByName("Год").AsInteger(), 2027);
  }
  // The same condition written directly in SQL gives the count to expect; it must be above zero,
  // or an empty layer would pass as well.
  const int64_t expected =
      QueryValue(db_.Connection(), "select count(*) from DEMO_EXPENSES where YEAR_NO >= 2027 and CODE starting with '01'")
          .AsInt64();
  EXPECT_GT(expected, 0);
  EXPECT_EQ(lines, expected);
}

// Checks the disconnect from three sides: the cache entries are gone, typing no longer reaches the
// parameter and a new caption no longer reaches the row.
TEST_F(PanelBinds, DisconnectingTakesTheParametersBindsOutOfTheCache) {
  ComPtr<IParamsConstraint> model = Model("Тест.Отбор");
  BuildAll(*model);
  ComPtr<IParamBase> code = model->FindParam("$Layer.КБК");
  BindRow(*code, Row("$Layer.КБК").Get());
  auto disconnect = MakeCom<TDisconnectBindParam>();
  Run(*disconnect, {{"СвязьПредставления", Itf(parent_.Get())}, {"МодельПараметра", Itf(code.Get())}});
  EXPECT_TRUE(CacheAt(std::string(kMainBind) + ".$Layer.КБК").IsNullOrEmpty());
  EXPECT_TRUE(CacheAt(std::string(kRestrictionBind) + ".$Layer.КБК").IsNullOrEmpty());
  Type("$Layer.КБК", "0102");
  EXPECT_TRUE(code->GetValue().IsNullOrEmpty()) << "the row no longer reaches the parameter";
  code->SetCaption("Другой");
  // The row still shows the caption it was built with.
  EXPECT_EQ(Inspector().FindRow("$Layer.КБК")->Name(), "Код");

  // This parameter has a row but was never bound, so there is no map under its name and the step
  // fails.
  ComPtr<IParamBase> year = model->FindParam("$Layer.Год");
  EXPECT_EQ(PanelFailureOf([&] {
              Run(*disconnect, {{"СвязьПредставления", Itf(parent_.Get())}, {"МодельПараметра", Itf(year.Get())}});
            }),
            "Не могу освоюодить связь | TDisconnectBindParam")
      << "nothing was bound for it";
}

// Binding all rows at once fills the cache differently from BindRow: a bind stands directly under
// the row's name, and there is no map for the parameter.
TEST_F(PanelBinds, BindingAllRowsKeepsTheConnectedOnesUnderTheParametersName) {
  ComPtr<IParamsConstraint> model = Model("Тест.Сборка");
  BuildAll(*model);
  Run(*MakeCom<TCreateChildBindsForParamsController>(),
      {{"Модель", Itf(model.Get())}, {"Представление", ViewParam()}, {"Связь", Itf(parent_.Get())}});
  for (const char* name : {"Б", "Б.Ограничение", "А", "А.Ограничение"})
    EXPECT_TRUE(QueryAs<IObjectsBind>(CacheAt(name).IfUnknown())) << name;
  EXPECT_TRUE(CacheAt("В").IsNullOrEmpty()) << "the flag's bind does not connect and is dropped";
  ComPtr<IParamBase> sum = model->FindParam("Б");
  // If the two binds of "Б" shared one entry, one of these two typed texts would not arrive where
  // it should.
  Type("Б", "25");
  EXPECT_EQ(sum->GetValue(), Variant("25")) << "the restriction-type row's bind does not replace the main row's";
  Type("Б.Ограничение", "Меньше");
  EXPECT_EQ(sum->GetConstraintType(), "<");
  // The disconnect step works on the map that BindRow leaves, so it refuses an entry made by the
  // step for all rows.
  EXPECT_EQ(PanelFailureOf([&] {
              Run(*MakeCom<TDisconnectBindParam>(),
                  {{"СвязьПредставления", Itf(parent_.Get())}, {"МодельПараметра", Itf(sum.Get())}});
            }),
            "Не могу освоюодить связь | TDisconnectBindParam")
      << "the entry holds a bind, not a map";

  // The step needs the list of rows from the view, which the bare one does not offer.
  auto bare = MakeCom<TBareView>();
  EXPECT_EQ(PanelFailureOf([&] {
              Run(*MakeCom<TCreateChildBindsForParamsController>(),
                  {{"Модель", Itf(model.Get())}, {"Представление", Itf(bare.Get())}, {"Связь", Itf(parent_.Get())}});
            }),
            "не могу получить интерфейс: IParamsPropertyListItf | TCreateChildBindsForParamsController");
}

// Each refusal is brought about by taking away one thing the bind step relies on.
TEST_F(PanelBinds, TheBindStepRefusesMissingRowsAndUnknownBindsAndMapsUnconnectedOnes) {
  ComPtr<IParamsConstraint> model = Model("Тест.Сборка");
  BuildAll(*model);
  ComPtr<IParamBase> flag = model->FindParam("В");
  // The single-row step maps the bind even though it does not connect, whereas the step for all
  // rows leaves no entry for it; the direct cache entry stays empty here too.
  BindRow(*flag, Row("В").Get());
  ComPtr<IStringKeyMap> flags = MapOf("В");
  ASSERT_TRUE(flags);
  EXPECT_THAT(flags->Keys(), ElementsAre(std::string("Кэш[") + kFlagBind + ".В]")) << "mapped though not connected";
  EXPECT_TRUE(CacheAt(std::string(kFlagBind) + ".В").IsNullOrEmpty());

  ComPtr<IParamBase> sum = model->FindParam("Б");
  // Takes away only the restriction-type row. The main row "Б" is still there, and binding it must
  // fail all the same.
  Run(*MakeCom<TDeletePickListParamController>(), {{"Представление", ViewParam()}, {"МодельПараметра", Itf(sum.Get())}});
  EXPECT_EQ(PanelFailureOf([&] { BindRow(*sum, Row("Б").Get()); }), "ParamAdapter | CreateChildBind")
      << "the restriction-type row is missing";
  ComPtr<IParamsPropertyItf> loose;
  // The last argument is null, so this row knows no view, and the bind step cannot get from it to
  // the other rows.
  View().AddParam(Inspector().AddRow(), model->FindParam("А").Get(), loose, nullptr);
  loose->SetName("А");
  EXPECT_EQ(PanelFailureOf([&] { BindRow(*model->FindParam("А"), loose.Get()); }),
            "Не могу получить список параметров представления | CreateChildBind");

  auto list = AddParam(*model, {.name = "Список", .valueType = 13});
  ComPtr<IParamsPropertyItf> listRow;
  // Here the view is passed, so the step gets past the check that stopped the loose row and fails
  // only when it asks for the bind's class.
  View().AddParam(Inspector().AddRow(), list.Get(), listRow, ViewParam().AsUnknown().Get());
  EXPECT_THROW(BindRow(*list, listRow.Get()), EClassNotSupported) << "no bind of that kind is declared";
}

// Uses the redirection alone, without rows or binds: the recorder listens on the parameter and
// notes what each event brings.
TEST_F(PanelBinds, RedirectionHandsRowEventsToTheParameter) {
  ComPtr<IParamsConstraint> model = Model("Тест.Отбор");
  ComPtr<IParamBase> code = model->FindParam("$Layer.КБК");
  auto heard = MakeCom<TEventRecorder>();
  for (const char* event : {"Редактировать", "УстановитьСостояниеЧек", "РедактироватьПоКлику"})
    QueryAs<IEventedObject>(code)->ConnectController(event, heard);
  auto redirect = MakeCom<TRedirectionController>();
  auto call = [&](const char* event) {
    // The value always travels in as "ИмяПараметра"; the redirection passes it on under the name
    // the target event expects.
    auto params = Params({{"Модель", Itf(code.Get())}, {"Представление", Variant::Null()}, {"ИмяПараметра", Variant("2")}});
    // A null pointer leaves "ИмяСобытия" out of the collection entirely, which is the first case
    // below.
    if (event) params->Set_AsString("ИмяСобытия", event);
    redirect->Execute(params.Get());
    return params;
  };
  call(nullptr);
  EXPECT_TRUE(heard->calls.empty()) << "without an event name nothing happens";
  auto edited = call("Редактировать");
  // The entry is visible in the caller's own collection after the call.
  EXPECT_EQ(edited->Get_AsString("ТипОграничения"), "2");
  call("УстановитьСостояниеЧек");
  call("РедактироватьПоКлику");
  // The same "2" arrives as the restriction type for editing and as the state for the check mark;
  // the click event receives neither.
  EXPECT_THAT(heard->calls, ElementsAre("ТипОграничения=2", "Состояние=2", "-"));
}

}  // namespace
