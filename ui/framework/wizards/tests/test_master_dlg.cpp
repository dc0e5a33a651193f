// Wizards declared in metadata on a throw-away database, offscreen: building by name, a modal run
// driven through the dialog's buttons, the commands, the system buttons, adding steps, and the
// wizard's lifetime.

#include <QTest>

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/uObjectPaths.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/controls/uStdControls.h"
#include "ui/framework/wizards/tests/uWizardTestSupport.h"
#include "ui/framework/wizards/uMasterDlgFactory.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::MakeController;
using mv::testing::Params;
using ::testing::ElementsAre;

namespace {

// Record() hooks all of these, and the expected lists are exact, so an event that fires
// unexpectedly fails a test too. "ДоЗакрытия", for one, is hooked but appears in neither modal
// run.
constexpr const char* kEvents[] = {"ПередСледующимШагом", "ПослеСледующегоШага", "ПередПредыдущимШагом",
                                   "ПослеПредыдущегоШага", "ДоПоказа", "ПередОтменой", "ПослеОтмены", "ДоЗакрытия",
                                   "ПослеЗакрытия", "ДобавлениеСистемныхКнопок", "ПередЗавершением", "ПослеЗавершения"};

// Wizards are created and commanded here through the controllers' registered names, so the tests
// cover the parameter names and the lookup as well as the wizard itself.
class Wizards : public mv::testing::WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    // Counts the calls made by the button "Проверить", which the definition of the second step
    // ties to this name.
    ControllersFactory()->Registrator()->RegisterInstance("Тест.Проверка",
                                                          MakeController([this](IParamValues*) { ++checked_; }));
  }

  // The controller answers by writing the wizard into the same bag under "Мастер".
  static ComPtr<IMasterDlg> Create(const std::string& name) {
    auto params = Params({{"ИмяМастера", Variant(name)}});
    CreateController("Платформа.Мастера.СоздатьМастерПоИмени")->Execute(params.Get());
    return params->Get_Value("Мастер").AsInterface<IMasterDlg>();
  }
  static void Command(IMasterDlg& dlg, const char* command) {
    CreateController("Платформа.Мастера.ВыполнитьКоманду")
        ->Execute(Params({{"Мастер", Variant(ComPtr<IUnknown>(&dlg))}, {"Команда", Variant(command)}}).Get());
  }
  // A step keeps its buttons in its property bag, the system ones and the declared ones alike,
  // under their names.
  static ComPtr<IView> Button(IMasterDlgStep& step, const char* name) {
    return step.Get_Props()->Get(name).AsInterface<IView>();
  }
  // The cast is to a reference, so a control of another type throws instead of giving a null
  // pointer. The returned reference relies on the step's bag to keep the view alive.
  static TButton& ButtonControl(IMasterDlgStep& step, const char* name) {
    return dynamic_cast<TButton&>(*QueryAs<IViewControl>(Button(step, name).Get())->GetControl());
  }
  // The buttons' state as "<name>:<left>:<enabled>" in bag order of the four system names.
  static std::vector<std::string> SystemButtons(IMasterDlgStep& step) {
    std::vector<std::string> out;
    for (const char* name : {"КнопкаНазад", "КнопкаВперед", "КнопкаОтмена", "КнопкаОк"}) {
      TButton& button = ButtonControl(step, name);
      out.push_back(std::string(name) + ":" + std::to_string(button.Left()) + ":" + (button.Enabled() ? "on" : "off"));
    }
    return out;
  }
  // The handlers hold a reference to fired, which must therefore outlive every event the wizard
  // may still raise. The event name is copied as a pointer, which is fine for the literals in
  // kEvents.
  static void Record(IMasterDlg& dlg, std::vector<std::string>& fired) {
    auto evented = QueryAs<IEventedObject>(&dlg);
    for (const char* event : kEvents)
      evented->ConnectController(event, MakeController([&fired, event](IParamValues*) { fired.emplace_back(event); }));
  }
  // Reads the text from the dialog's own interface by object path, so it checks what is displayed
  // and not what the step stores. The tests call it from inside a modal runner, while the dialog
  // is up.
  static std::string HelpShown(IMasterDlg& dlg) {
    return GetValueByPath(Variant(dlg.Get_UserItf()), "Фрейм.Элемент[Справка].Текст").AsString();
  }

  int checked_ = 0;
};

TEST_F(Wizards, AreBuiltFromTheirRows) {
  ComPtr<IMasterDlg> dlg = Create("Тест.Мастер");
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->Get_Title(), "Три шага");
  EXPECT_EQ(dlg->Get_Width(), 400);
  EXPECT_EQ(dlg->Get_Height(), 300);
  EXPECT_FALSE(dlg->Get_Resizable()) << "only 1 lets the dialog be resized";
  EXPECT_THAT(dlg->Get_Steps()->Keys(), ElementsAre("Первый", "Второй", "Третий"));
  ComPtr<IMasterDlgStep> second = dlg->GetStep(2);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->Get_Name(), "Второй");
  EXPECT_EQ(second->Get_Help(), "Помощь 2");
  EXPECT_TRUE(second->Get_UserItf());
  EXPECT_FALSE(SameObject(second->Get_UserItf().Get(), dlg->GetStep(1)->Get_UserItf().Get())) << "one interface per step";
  // The object path must reach the very interface the getter returns.
  EXPECT_EQ(GetValueByPath(Variant(second), "Интерфейс").AsInterface<IUserInterface>(), second->Get_UserItf());

  TButton& own = ButtonControl(*second, "Проверить");
  EXPECT_EQ(own.Caption().toStdString(), "Проверить");
  EXPECT_EQ(own.Left(), 300);
  EXPECT_EQ(own.Width(), 80);
  // Click() runs the handler before it returns, so the counter can be checked at once.
  own.Click();
  EXPECT_EQ(checked_, 1) << "the button's declared handler";
  // The definition places the buttons 70 apart, from 5 to 5 + 3 * 70 = 215. Only the enabled state
  // depends on the step: the first has no way back, the last no way forward, and "КнопкаОк" is on
  // at the last step alone.
  EXPECT_THAT(SystemButtons(*dlg->GetStep(1)),
              ElementsAre("КнопкаНазад:5:off", "КнопкаВперед:75:on", "КнопкаОтмена:145:on", "КнопкаОк:215:off"));
  EXPECT_THAT(SystemButtons(*second),
              ElementsAre("КнопкаНазад:5:on", "КнопкаВперед:75:on", "КнопкаОтмена:145:on", "КнопкаОк:215:off"));
  EXPECT_THAT(SystemButtons(*dlg->GetStep(3)),
              ElementsAre("КнопкаНазад:5:on", "КнопкаВперед:75:off", "КнопкаОтмена:145:on", "КнопкаОк:215:on"));
  EXPECT_EQ(ButtonControl(*dlg->GetStep(3), "КнопкаОк").Caption().toStdString(), "Готово")
      << "a definition's button keeps its place in the bag and is tuned as the system one";
  EXPECT_EQ(ButtonControl(*dlg->GetStep(1), "КнопкаВперед").Caption().toStdString(), "Вперед>");
  EXPECT_EQ(ButtonControl(*dlg->GetStep(1), "КнопкаНазад").Caption().toStdString(), "<Назад");

  // A wizard without steps is valid and can be created; steps may be added to it later.
  ComPtr<IMasterDlg> empty = Create("Тест.Пустой");
  EXPECT_EQ(empty->Get_StepCount(), 0);
  EXPECT_TRUE(empty->Get_Resizable());
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kMasterDlgFactoryName), "Мастера");
  auto factory = ObjectFactory()->GetFactory(kMasterDlgFactoryName);
  // A superset is enough, because other wizards are declared beside these two.
  EXPECT_THAT(factory->GetSupportedClassNames(), ::testing::IsSupersetOf({"Тест.Мастер", "Тест.Пустой"}));
  // For an unknown child name the factory answers itself, not null, so a caller cannot use null to
  // detect a missing name.
  EXPECT_TRUE(SameObject(factory->GetChild("Нет такого").Get(), factory.Get()));
}

TEST_F(Wizards, RunsThroughItsStepsWithTheDialogsButtons) {
  ComPtr<IMasterDlg> dlg = Create("Тест.Мастер");
  std::vector<std::string> fired;
  Record(*dlg, fired);
  std::vector<std::string> seen;
  // The runner takes the place of the modal loop: ShowMasterModal() calls it with the form, and
  // the clicks inside decide the result.
  SetModalRunner([&](TForm& form) {
    seen.push_back(form.Caption().toStdString() + " " + std::to_string(form.Left()) + "," + std::to_string(form.Top()) +
                   " " + std::to_string(form.Width()) + "x" + std::to_string(form.Height()));
    for (int step = 1; step <= 3; ++step) {
      EXPECT_EQ(dlg->Get_CurrentStep(), step);
      seen.push_back(HelpShown(*dlg));
      IMasterDlgStep& current = *dlg->GetStep(step);
      // The parent is checked for the current step only: a step's buttons are put on the shared
      // panel when it is entered and taken off when it is left.
      EXPECT_EQ(ButtonControl(current, "КнопкаОтмена").Parent(),
                QueryAs<IViewControl>(dlg->Get_BtnsContainer().Get())->GetControl())
          << "the step's buttons sit on the control panel";
      // Forward is disabled on step 3, so the last click has to be on "КнопкаОк".
      ButtonControl(current, step < 3 ? "КнопкаВперед" : "КнопкаОк").Click();
    }
  });
  // 1 means finished; a cancelled run answers 2.
  EXPECT_EQ(dlg->ShowMasterModal(), 1);
  EXPECT_THAT(seen, ElementsAre("Три шага 100,100 400x300", "Помощь 1", "Помощь 2", "Помощь 3"));
  // Three steps give three pairs of "next" events, because entering step 1 from position 0 counts
  // as a move: 0 to 1, 1 to 2 and 2 to 3.
  EXPECT_THAT(fired, ElementsAre("ДоПоказа", "ПередСледующимШагом", "ПослеСледующегоШага", "ПередСледующимШагом",
                                 "ПослеСледующегоШага", "ПередСледующимШагом", "ПослеСледующегоШага",
                                 "ПередЗавершением", "ПослеЗавершения", "ПослеЗакрытия"));
  // Position 0 means that no step is shown, which lets the next show begin with step 1 again.
  EXPECT_EQ(dlg->Get_CurrentStep(), 0);
  EXPECT_EQ(ButtonControl(*dlg->GetStep(3), "КнопкаОк").Parent(), nullptr) << "the last step was taken down";

  // Shown again: the dialog is kept; going back from step 2 and cancelling answers 2.
  fired.clear();
  auto evented = QueryAs<IEventedObject>(dlg.Get());
  // This handler joins the recording one, which still fires below. Through its parameters it can
  // change the form before it appears: the top goes from 100 to 0 and the caption is replaced.
  evented->ConnectController("ДоПоказа", MakeController([](IParamValues* p) {
                               p->Set_AsInteger("ОтступСверху", 0);
                               p->Set_AsString("Заголовок", "Другой");
                             }));
  seen.clear();
  SetModalRunner([&](TForm& form) {
    seen.push_back(form.Caption().toStdString() + " " + std::to_string(form.Top()));
    Command(*dlg, "СледующийШаг");
    Command(*dlg, "ПредыдущийШаг");
    seen.push_back(HelpShown(*dlg));
    // Written in lower case on purpose: elsewhere the command is "Отмена", and both must work.
    Command(*dlg, "отмена");
  });
  EXPECT_EQ(dlg->ShowMasterModal(), 2);
  EXPECT_THAT(seen, ElementsAre("Другой 0", "Помощь 1"));
  // The two "next" pairs are the entry into step 1 and the move to step 2; the "previous" pair is
  // the way back. Cancelling raises its own pair in place of the finishing one.
  EXPECT_THAT(fired, ElementsAre("ДоПоказа", "ПередСледующимШагом", "ПослеСледующегоШага", "ПередСледующимШагом",
                                 "ПослеСледующегоШага", "ПередПредыдущимШагом", "ПослеПредыдущегоШага",
                                 "ПередОтменой", "ПослеОтмены", "ПослеЗакрытия"));
  EXPECT_EQ(dialogs_->made, 1) << "the dialog's interface is made on the first show only";
}

// A wizard whose metadata tunes nothing: the buttons are the wizard's own work.
TEST_F(Wizards, ButtonsStandInARowAtTheRightEnabledByStepAndEnterAndEscAnswer) {
  ComPtr<IMasterDlg> dlg = Create("Тест.Простой");
  std::vector<std::string> seen;
  // Checks where the four buttons stand and returns their states as text, in the order back,
  // forward, cancel, ok: "+" for enabled, "-" for disabled, and "*" after the one Enter presses.
  auto row = [&](IMasterDlgStep& step) {
    const auto& panel = dynamic_cast<const TWinControl&>(*QueryAs<IViewControl>(dlg->Get_BtnsContainer().Get())->GetControl());
    std::string states;
    // A top of -1 means no button has been seen yet: the first sets the line that the others must
    // share. With left starting at 0, the first button must stand clear of the left edge.
    int left = 0, top = -1;
    for (const char* name : {"КнопкаНазад", "КнопкаВперед", "КнопкаОтмена", "КнопкаОк"}) {
      TButton& button = ButtonControl(step, name);
      EXPECT_EQ(button.Parent(), &panel) << name;
      EXPECT_GT(button.Left(), left) << name << ": in a row, left to right";
      EXPECT_TRUE(top < 0 || button.Top() == top) << name;
      EXPECT_TRUE(panel.ClientRect().contains(button.BoundsRect())) << name;
      left = button.Left();
      top = button.Top();
      states += std::string(button.Enabled() ? "+" : "-") + (button.Default() ? "*" : "");
    }
    const TButton& ok = ButtonControl(step, "КнопкаОк");
    EXPECT_GE(ok.Left() + ok.Width(), panel.ClientRect().width() - 10) << "the row ends at the right edge";
    // Back is the leftmost of the four, so this puts the whole row in the right half of the panel.
    EXPECT_GT(ButtonControl(step, "КнопкаНазад").Left(), panel.ClientRect().width() / 2);
    return states;
  };
  // Sends the key where the keyboard would send it, to the focused widget, and to the form itself
  // when nothing has the focus.
  auto press = [](TForm& form, Qt::Key key) {
    QWidget* focused = form.Widget()->focusWidget();
    QTest::keyClick(focused ? focused : form.Widget(), key);
  };
  SetModalRunner([&](TForm& form) {
    IMasterDlgStep& first = *dlg->GetStep(1);
    seen.push_back(row(first));
    QWidget* step = QueryAs<IViewControl>(first.Get_UserItf()->GetView().Get())->GetControl()->Widget();
    EXPECT_TRUE(step->isAncestorOf(form.Widget()->focusWidget())) << "the focus starts in the step";
    press(form, Qt::Key_Return);
    // ASSERT leaves only this runner, not the test; it keeps the second Enter from being pressed
    // on the wrong step.
    ASSERT_EQ(dlg->Get_CurrentStep(), 2) << "Enter goes on";
    seen.push_back(row(*dlg->GetStep(2)));
    press(form, Qt::Key_Return);
  });
  EXPECT_EQ(dlg->ShowMasterModal(), 1) << "Enter on the last step finishes";
  // This wizard has two steps. "-+*+-" is the first, where forward is on and is the default; in
  // "+-++*" forward is off and the default has moved to ok, which is why Enter finishes there.
  EXPECT_THAT(seen, ElementsAre("-+*+-", "+-++*"));
  SetModalRunner([&](TForm& form) { press(form, Qt::Key_Escape); });
  EXPECT_EQ(dlg->ShowMasterModal(), 2) << "Esc cancels";
}

TEST_F(Wizards, CommandsAndStepMovesAtTheEnds) {
  ComPtr<IMasterDlg> dlg = Create("Тест.Мастер");
  std::vector<std::string> fired;
  Record(*dlg, fired);
  // An unknown command fails and its text is put in the message; it is not quietly ignored.
  EXPECT_EQ(FailureOf([&] { Command(*dlg, "X"); }), "Неверная команда мастера: X");
  dlg->PrevStep();
  EXPECT_TRUE(fired.empty()) << "nothing before the first step";
  // Setting the step directly raises no events, since fired is still empty below. Handlers that
  // must see a move need NextStep() or PrevStep().
  dlg->Set_CurrentStep(3);
  dlg->NextStep();
  EXPECT_TRUE(fired.empty()) << "nothing after the last step";
  // The wizard has three steps, so 4 is the first number out of range; the step stays as it was,
  // without a failure.
  dlg->Set_CurrentStep(4);
  EXPECT_EQ(dlg->Get_CurrentStep(), 3) << "a number above the step count is ignored";

  ComPtr<IMasterDlg> empty = Create("Тест.Пустой");
  Record(*empty, fired);
  // With no steps, position 0 is already the end, so nothing moves and nothing fires.
  empty->NextStep();
  EXPECT_TRUE(fired.empty());
}

TEST_F(Wizards, CreationFailuresNameWhatIsMissing) {
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"Тест.Нет", "Мастер с именем \"Тест.Нет\" не зарегистрирован"},
      {"Тест.БезИнтерфейса", "Шаг мастера \"Пустой\" не связан с интерфейсом"},
  };
  for (const Case& c : cases) {
    // "Мастер" starts as 1 so that the failing call finds an old value there. Afterwards the key
    // must still exist but hold no wizard, so a caller who catches the failure cannot pick up a
    // stale one.
    auto params = Params({{"ИмяМастера", Variant(c.name)}, {"Мастер", Variant(1)}});
    EXPECT_EQ(FailureOf([&] { CreateController("Платформа.Мастера.СоздатьМастерПоИмени")->Execute(params.Get()); }),
              c.message)
        << c.name;
    EXPECT_TRUE(params->HasValue("Мастер")) << c.name;
    EXPECT_FALSE(params->Get_Value("Мастер").AsInterface<IMasterDlg>()) << "written empty: " << c.name;
  }
  auto factory = ObjectFactory()->GetFactory(kMasterDlgFactoryName);
  ComPtr<IUnknown> made;
  // Asked directly, the factory has its own message for an empty name, different from the
  // controller's message for an unregistered one.
  EXPECT_EQ(FailureOf([&] { factory->CreateObjectGetItf("", IMasterDlg::IID, made); }), "Описание мастера отсутвует");
}

TEST_F(Wizards, AddingAStepUpdatesByNumberAndTuningTwiceLeavesOneCaller) {
  ComPtr<IMasterDlg> dlg = Create("Тест.Мастер");
  // One interface serves all the added steps, which is enough here because nothing is shown.
  ComPtr<IUserInterface> ui = dlg->GetStep(1)->Get_UserItf();
  auto add = [&](int number, const char* name) {
    CreateController("Платформа.Мастера.ДобавитьШагМастера")
        ->Execute(Params({{"Мастер", Variant(dlg)}, {"Интерфейс", Variant(ui)}, {"Номер", Variant(number)},
                          {"Имя", Variant(name)}, {"Помощь", Variant("новая")}})
                      .Get());
  };
  // Number 2 is taken, so that step is changed in place. Its key in the list stays "Второй" while
  // its name becomes "Заменённый": after an update the key and the name may differ, and the number
  // is the sure way to find a step.
  add(2, "Заменённый");
  EXPECT_THAT(dlg->Get_Steps()->Keys(), ElementsAre("Первый", "Второй", "Третий")) << "kept under its earlier name";
  EXPECT_EQ(dlg->GetStep(2)->Get_Name(), "Заменённый");
  EXPECT_EQ(dlg->GetStep(2)->Get_Help(), "новая");
  // 4 is one above the count, so a step is appended. Step 3 is then no longer the last, and its
  // buttons must change too: forward comes on and ok goes off.
  add(4, "Четвёртый");
  ASSERT_EQ(dlg->Get_StepCount(), 4);
  EXPECT_THAT(SystemButtons(*dlg->GetStep(3)),
              ElementsAre("КнопкаНазад:5:on", "КнопкаВперед:75:on", "КнопкаОтмена:145:on", "КнопкаОк:215:off"))
      << "every step is tuned again";
  EXPECT_THAT(SystemButtons(*dlg->GetStep(4)),
              ElementsAre("КнопкаНазад:5:on", "КнопкаВперед:75:off", "КнопкаОтмена:145:on", "КнопкаОк:215:on"));
  // Each added step tunes the buttons of all steps again. If tuning connected the click a second
  // time, one press would run the command twice, for example moving two steps on.
  for (int step = 1; step <= 4; ++step)
    for (const char* name : {"КнопкаНазад", "КнопкаВперед", "КнопкаОтмена", "КнопкаОк"})
      EXPECT_EQ(QueryAs<IConnectionPoints>(Button(*dlg->GetStep(step), name).Get())->FindDelegate("Клик")->ListenerCount(),
                1)
          << step << " " << name;
}

// An object that tells when it is finalized.
class TProbe : public ComImplements<TBaseObject> {
 public:
  // Keeps a reference to the caller's flag, so the flag must outlive the probe.
  explicit TProbe(bool& finalized) : finalized_(finalized) {}
  void Finalize() override {
    finalized_ = true;
    TBaseObject::Finalize();
  }

 private:
  bool& finalized_;
};

TEST_F(Wizards, AreFreedWhenTheLastReferenceGoes) {
  // Declared outside the block, because the probe writes to it while the wizard is being destroyed
  // at the block's end.
  bool finalized = false;
  {
    ComPtr<IMasterDlg> dlg = Create("Тест.Мастер");
    // The wizard answers itself under "Мастер". Were that a counted reference in its own bag, the
    // wizard would never be freed, which the end of this test would show.
    EXPECT_TRUE(SameObject(GetValueByPath(Variant(dlg), "Мастер").AsUnknown().Get(), dlg.Get()));
    // A path to an unknown name gives null, not a failure.
    EXPECT_TRUE(GetValueByPath(Variant(dlg), "Нет").IsNull());
    // Once this statement ends, the bag holds the only reference to the probe, so the probe is
    // finalized exactly when the bag lets go of it.
    QueryAs<IObjectPropsAccessor>(dlg.Get())->SetPropValue("Проба", Variant(ComPtr<IUnknown>(MakeCom<TProbe>(finalized))));
    // The wizard is run once before it is released, so that references taken during a show are
    // covered as well.
    SetModalRunner([&](TForm&) { Command(*dlg, "Ок"); });
    EXPECT_EQ(dlg->ShowMasterModal(), 1);
    // The runner refers to dlg, a local of this block, and must be dropped before dlg goes out of
    // scope.
    SetModalRunner(nullptr);
  }
  EXPECT_TRUE(finalized) << "the wizard went with its bag: nothing it holds keeps it alive";
}

}  // namespace

namespace {

// One instance serves all callers of a name, so a controller must not keep the state of a single
// call in its fields.
TEST_F(Wizards, EveryControllerIsOneSharedInstanceByName) {
  for (const char* name : {"Платформа.Мастера.СоздатьМастерПоИмени", "Платформа.Мастера.ПоказатьМастер",
                           "Платформа.Мастера.ВыполнитьКоманду", "Платформа.Мастера.НастроитьСистемныеКнопки",
                           "Платформа.Мастера.ДобавитьШагМастера",
                           "Платформа.Мастера.МастерПредставленияСлоя.РазделениеОписанияПолей",
                           "Платформа.Мастера.МастерПредставленияСлоя.ПостроитьПредставлениеПоПолям",
                           "Платформа.Мастера.МастерПредставленияСлоя.СоздатьМастерСлоя",
                           "Платформа.Мастера.МастерПредставленияСлоя.СохранитьЗначенияПолей",
                           "Платформа.Мастера.МастерПредставленияСлоя.ВосстановитьЗначенияПолей",
                           "Платформа.Мастера.МастерПредставленияСлоя.ПоказатьМастерРедактированияСлоя",
                           "Платформа.ПараметрыОграничений.Параметр.ДобавитьПараметрВМодель",
                           "Платформа.ПараметрыОграничений.ИнициализацияИСвязьМоделиИПредставленияПараметров",
                           "Платформа.ПараметрыОграничений.Параметр.ВызватьДиалогВыбораПапок",
                           "Платформа.ПараметрыОграничений.Параметр.ВызватьДиалогВыбораФайла"}) {
    ComPtr<IController> first = FindController(name);
    // Stops at the first missing name; without it, two null results could be compared as the same
    // object.
    ASSERT_TRUE(first) << name;
    EXPECT_TRUE(SameObject(first.Get(), FindController(name).Get())) << name;
  }
}

}  // namespace
