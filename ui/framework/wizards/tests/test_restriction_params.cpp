// The controllers that build a declared interface's parameter panel: parameters of every kind
// added to the model, the folder and file dialogs behind a parameter's handbook request, and the
// model initialised and bound to the panel while the panel sits on the fictive form.

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/uProjectUtils.h"
#include "params/newer/uConstraintParams.h"
#include "params/newer/uParamDescription.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/uObjectsBind.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/controls/uFictiveForm.h"
#include "ui/framework/wizards/tests/uWizardTestSupport.h"
#include "ui/framework/wizards/uRestrictionParamControllers.h"

using namespace mv;
using mv::testing::MakeController;
using mv::testing::Params;

namespace {

// Makes a new bare parameter per request and counts them.
class TPrototypeFactory : public ComImplements<TAbstractObjectFactory> {
 public:
  // Tests compare this counter before and after a call, so it only grows and is never reset within
  // a fixture.
  int made = 0;

 protected:
  // Ignores the requested name and the creation parameters: which kind of prototype was asked for
  // shows only in which of the fixture's two factories counted the call.
  ComPtr<IUnknown> DoCreateObject(const std::string&, IParamValues*) override {
    ++made;
    // The temporary from MakeCom lives to the end of the return expression, so the returned
    // pointer holds the object before the temporary lets go of it.
    return ComPtr<IUnknown>(static_cast<IParamDescription*>(MakeCom<TParamDescription>().Get()));
  }
};

// Runs the parameter controllers against a small real interface: a frame panel holding the view
// "ПанельПараметров", with the model stored in the interface's property "МодельПараметров". The
// controllers receive only this interface and have to find the model and the panel through it.
class RestrictionParams : public mv::testing::WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    // Two names, two separate factories: a parameter built from the wrong prototype raises the
    // wrong counter.
    ObjectFactory()->RegisterFactory("Платформа.ПараметрыОграничений.Параметр.Флаг", flags_, "");
    ObjectFactory()->RegisterFactory("Платформа.ПараметрыОграничений.Параметр.ПустойПараметр", empties_, "");
    // The frame starts without a parent, which is the state the last test expects it to return to.
    frame_ = new TPanel();
    frameView_ = MakeCom<TControlCompositeView>(frame_, true);
    panelControl_ = new TPanel(frame_);
    frameView_->AddView("ПанельПараметров", MakeCom<TControlCompositeView>(panelControl_, false));
    ui_ = TStdUserInterface::Create(ComPtr<IUnknown>(static_cast<ICompositeView*>(frameView_.Get())), false, nullptr);
    ui_->SetProperty("МодельПараметров", Variant(ComPtr<IUnknown>(static_cast<IConstraintParams*>(model_.Get()))));
  }
  void TearDown() override {
    // The model and the interface are finalised while frameView_ still holds the frame's view; the
    // base fixture's teardown comes last, after everything built here is released.
    model_->Finalize();
    ui_->Finalize();
    frameView_.Reset();
    WizardTest::TearDown();
  }

  // Adds a parameter "П" captioned "Параметр" with the given extra call values; answers it.
  ComPtr<IParamDescription> Add(std::initializer_list<std::pair<const char*, Variant>> extra) {
    auto params = Params({{"Представление", Variant(ComPtr<IUnknown>(static_cast<IUserInterface*>(ui_.Get())))},
                          {"Имя", Variant("Параметр")},
                          {"Идентификатор", Variant("П")}});
    // The extra values go in after the three standard ones and before the controller runs, so one
    // helper can serve each kind of parameter.
    for (const auto& [name, value] : extra) params->Set_Value(name, value);
    // The parameter is read back from the model under its identifier "П", not from the
    // controller's answer, so a parameter that never reached the model shows up as null.
    CreateController(kAddParamInModelName)->Execute(params.Get());
    return ModelParam("П");
  }
  ComPtr<IParamDescription> ModelParam(const std::string& name) {
    // Comes back null when the model has no object under the name; the child test relies on that
    // to prove absence.
    return QueryAs<IParamDescription>(model_->GetPropValue(name).IfUnknown());
  }
  // Fires the parameter's handbook request; answers the "Значение" it came back with.
  static Variant RequestValue(IParamDescription& param) {
    // The starting "прежнее" is deliberately not empty: a cancelled dialog has to overwrite it
    // with "", and a request nobody handles would return it unchanged.
    auto event = Params({{"Параметр", Variant(ComPtr<IUnknown>(&param))}, {"Значение", Variant("прежнее")}});
    QueryAs<IEventedObject>(&param)->Get_ConnectionPoints()->FireEvent("ВызватьСправочник", event.Get());
    return event->Get_Value("Значение");
  }
  // The reference cast throws std::bad_cast if another dialog service is installed, so a test
  // stops here instead of waiting on a real dialog.
  THeadlessDialogService& Dialogs() { return dynamic_cast<THeadlessDialogService&>(*GetDialogService()); }

  ComPtr<TPrototypeFactory> flags_ = MakeCom<TPrototypeFactory>(), empties_ = MakeCom<TPrototypeFactory>();
  ComPtr<TConstraintParams> model_ = MakeCom<TConstraintParams>();
  TPanel* frame_ = nullptr;
  TPanel* panelControl_ = nullptr;
  ComPtr<TControlCompositeView> frameView_;
  ComPtr<TStdUserInterface> ui_;
};

// Walks a table of kinds and checks every property the kind decides. All cases reuse the
// identifier "П", so each parameter takes the place of the one before it.
TEST_F(RestrictionParams, EachKindSetsItsTypeMaskListAndPrototype) {
  struct Case {
    const char* kind;  // nullptr: no "Тип"
    // Sent as "Расширение" when not null. For "Список" it becomes the value list, as "один,два"
    // does; for "Файл" it must leave both the mask and the value list empty.
    const char* extension;
    // The kinds "Папка", "Файл", "Список" and "Строка" expect 0, the same as a parameter with no
    // "Тип" at all.
    int32_t valueType;
    bool flagPrototype, handbook, list;
    const char* mask;
    const char* valueList;
  };
  const Case cases[] = {
      {nullptr, nullptr, 0, false, false, false, "", ""},
      {"Целое", nullptr, 1, false, false, false, "", ""},
      {"Вещественное", nullptr, 2, false, false, false, "", ""},
      {"Дата", nullptr, 4, false, false, true, "99/99/9999", ""},
      {"Флаг", nullptr, 5, true, false, false, "", ""},
      {"Папка", nullptr, 0, false, true, false, "", ""},
      {"Файл", "*.xml", 0, false, true, false, "", ""},
      {"Список", "один,два", 0, false, false, true, "", "один,два"},
      {"Список", nullptr, 0, false, false, true, "", ""},
      {"Строка", nullptr, 0, false, false, false, "", ""},
  };
  for (const Case& c : cases) {
    const std::string label = c.kind ? c.kind : "(без типа)";
    // The factories count across the whole loop, so each case is judged by the difference: "Флаг"
    // must raise flags_ by 1 and empties_ by 0, and the other kinds the reverse.
    const int flagsBefore = flags_->made, emptiesBefore = empties_->made;
    ComPtr<IParamDescription> param;
    if (c.kind && c.extension) param = Add({{"Тип", Variant(c.kind)}, {"Расширение", Variant(c.extension)}});
    else if (c.kind) param = Add({{"Тип", Variant(c.kind)}});
    else param = Add({});
    ASSERT_TRUE(param) << label;
    EXPECT_EQ(param->GetName(), "П") << label;
    EXPECT_EQ(param->GetCaption(), "Параметр") << label;
    EXPECT_EQ(param->GetValueType(), c.valueType) << label;
    EXPECT_EQ(flags_->made - flagsBefore, c.flagPrototype ? 1 : 0) << label;
    EXPECT_EQ(empties_->made - emptiesBefore, c.flagPrototype ? 0 : 1) << label;
    EXPECT_EQ(param->GetIsHandbook(), c.handbook) << label;
    EXPECT_EQ(param->GetIsList(), c.list) << label;
    EXPECT_EQ(param->GetMask(), c.mask) << label;
    EXPECT_EQ(param->GetValueList(), c.valueList) << label;
    EXPECT_FALSE(param->GetReadOnly()) << label;
    // The handler is looked up on the parameter's own connection points: it must be there for
    // "Папка" and "Файл" and absent otherwise, since a leftover one would open a dialog for a
    // plain value.
    const bool hasDialog = QueryAs<IEventedObject>(param.Get())->Get_ConnectionPoints()->FindDelegate("ВызватьСправочник").Get() != nullptr;
    EXPECT_EQ(hasDialog, c.handbook) << label;
  }
}

// A caller's mask counts only where the kind brings none: "0.00" is kept for a parameter without a
// kind, while "Дата" replaces it with "99/99/9999".
TEST_F(RestrictionParams, MaskReadOnlyAndValueAreTakenAndTheDateMaskWins) {
  ComPtr<IParamDescription> param = Add({{"Маска", Variant("0.00")}, {"ТолькоЧтение", Variant(true)}, {"Значение", Variant(12)}});
  EXPECT_EQ(param->GetMask(), "0.00");
  EXPECT_TRUE(param->GetReadOnly());
  EXPECT_EQ(param->GetValue().AsInt32(), 12);
  EXPECT_EQ(Add({{"Тип", Variant("Дата")}, {"Маска", Variant("0.00")}})->GetMask(), "99/99/9999");
}

// Covers both places a parameter can land: in the model itself, where a repeated identifier
// replaces the earlier object, or in the children of the parameter named by "Владелец".
TEST_F(RestrictionParams, ASecondParameterOfTheNameReplacesTheFirstAndAnOwnerTakesItAsChild) {
  ComPtr<IParamDescription> first = Add({});
  ComPtr<IParamDescription> second = Add({{"Тип", Variant("Целое")}});
  EXPECT_FALSE(SameObject(first.Get(), second.Get()));
  // Type 1 belongs to "Целое", the second call, so the model now answers with the second object.
  EXPECT_EQ(ModelParam("П")->GetValueType(), 1);

  // "Владелец" names the owner by its identifier "П", not by its caption. The collection is built
  // by hand because Add always reads back "П".
  auto params = Params({{"Представление", Variant(ComPtr<IUnknown>(static_cast<IUserInterface*>(ui_.Get())))},
                        {"Имя", Variant("Дочерний")},
                        {"Идентификатор", Variant("Д")},
                        {"Владелец", Variant("П")}});
  CreateController(kAddParamInModelName)->Execute(params.Get());
  EXPECT_FALSE(ModelParam("Д")) << "a child is not a parameter of the model";
  ComPtr<IParamDescription> child = QueryAs<IParamDescription>(second->GetChildrenMap()->Get("Д"));
  ASSERT_TRUE(child);
  EXPECT_EQ(child->GetCaption(), "Дочерний");

  // Only the owner changes; the other values stay valid, so the error can come only from the
  // failed owner lookup.
  params->Set_AsString("Владелец", "Нет");
  EXPECT_EQ(ErrorOf([&] { CreateController(kAddParamInModelName)->Execute(params.Get()); }),
            "Параметр-владелец \"Нет\" не найден в модели параметров");
}

// Each dialog answer is set up before the request is fired, because RequestValue runs the dialog
// handler and reads the result in one go.
TEST_F(RestrictionParams, FolderAndFileRequestsAnswerThroughTheDialogServiceAndACancelEmptiesTheValue) {
  ComPtr<IParamDescription> folder = Add({{"Тип", Variant("Папка")}});
  Dialogs().ExpectFolder("/home/budget/exports");
  EXPECT_EQ(RequestValue(*folder).AsString(), "/home/budget/exports");
  // The same parameter is asked again, which also shows that its handler stays connected after a
  // first answer.
  Dialogs().ExpectFolderCancelled();
  EXPECT_EQ(RequestValue(*folder).AsString(), "");

  ComPtr<IParamDescription> file = Add({{"Тип", Variant("Файл")}, {"Расширение", Variant("Документы|*.xml")}});
  Dialogs().ExpectOpenFiles({true, {"/tmp/plan.xml"}, 1});
  EXPECT_EQ(RequestValue(*file).AsString(), "/tmp/plan.xml");
  Dialogs().ExpectOpenFiles({false, {}, 1});
  EXPECT_EQ(RequestValue(*file).AsString(), "");
  // Both file requests are recorded, the cancelled one included, and the folder requests are not
  // among them.
  ASSERT_EQ(Dialogs().OpenFileRequests().size(), 2u);
  EXPECT_EQ(Dialogs().OpenFileRequests()[0].filter, "Документы|*.xml") << "the filter is the file mask";

  // Without "Расширение" the dialog still opens, with an empty filter; the result is dropped
  // because only the recorded request matters.
  ComPtr<IParamDescription> unmasked = Add({{"Тип", Variant("Файл")}});
  Dialogs().ExpectOpenFiles({false, {}, 1});
  RequestValue(*unmasked);
  EXPECT_EQ(Dialogs().OpenFileRequests().back().filter, "");
}

// Replaces the two controllers that do the real work with recording ones, so the test sees their
// order, the collection each receives and where the panel sits at that moment.
TEST_F(RestrictionParams, InitialisesThenBindsTheModelWithThePanelParkedAndPutsItBackOnFailure) {
  auto bind = MakeCom<TAbstractObjectsBind>(TBindObjectNames{"Модель"});
  // The bind object is handed over the way the model is, as a property of the interface, and has
  // to reach the binding controller under the name "Связь".
  ui_->SetProperty("СвязьПараметров", Variant(ComPtr<IUnknown>(static_cast<IObjectsBind*>(bind.Get()))));
  std::vector<std::string> calls;
  // Has to be taken inside the binding call: by the time Execute returns, the panel has left the
  // fictive form again.
  bool parked = false;
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.ПараметрыОграничений.ИнициализацияПараметров", MakeController([&](IParamValues* p) {
        calls.push_back("init");
        EXPECT_TRUE(SameObject(p->Get_AsItf("ПараметрыОграничений").Get(), static_cast<IConstraintParams*>(model_.Get())));
        // "Связь" must not be present yet, which shows that initialisation gets its collection
        // before the binding values are added.
        EXPECT_FALSE(p->HasValue("Связь"));
      }));
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Представления.СвязатьСМоделью", MakeController([&](IParamValues* p) {
        calls.push_back("bind");
        EXPECT_TRUE(SameObject(p->Get_AsItf("Связь").Get(), static_cast<IObjectsBind*>(bind.Get())));
        EXPECT_TRUE(SameObject(p->Get_AsItf("Модель").Get(), static_cast<IConstraintParams*>(model_.Get())));
        EXPECT_TRUE(SameObject(p->Get_AsItf("ПараметрыОграничений").Get(), static_cast<IConstraintParams*>(model_.Get())));
        // The view passed on must be the inner "ПанельПараметров", not the frame around it,
        // although it is the frame that gets moved.
        auto panel = QueryAs<IViewControl>(p->Get_AsItf("Представление"));
        EXPECT_TRUE(panel && panel->GetControl() == panelControl_);
        parked = FictiveForm() && frame_->Parent() == FictiveForm();
      }));
  auto params = Params({{"Представление", Variant(ComPtr<IUnknown>(static_cast<IUserInterface*>(ui_.Get())))}});
  CreateController(kInitConnectViewToModelParamName)->Execute(params.Get());
  EXPECT_EQ(calls, (std::vector<std::string>{"init", "bind"}));
  EXPECT_TRUE(parked) << "the panel's window sits on the fictive form while it is bound";
  EXPECT_EQ(frame_->Parent(), nullptr);

  // Registering under the same name again puts a throwing controller in place of the recording
  // one. The initialising one stays, so its checks run a second time here.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Представления.СвязатьСМоделью",
      MakeController([](IParamValues*) { throw EBaseException("Тест", "связь не удалась"); }));
  EXPECT_EQ(ErrorOf([&] { CreateController(kInitConnectViewToModelParamName)->Execute(params.Get()); }),
            "связь не удалась");
  EXPECT_EQ(frame_->Parent(), nullptr) << "the panel is taken off the fictive form on failure too";
}

}  // namespace
