// The layer-edit wizard's controllers over a layer whose fields lie on pages, offscreen: the
// fields of pages, the steps built from page positions, and a record edited in the wizard whose
// saved values come back on cancel.

#include "engine/components/tests/uControllerTestUtils.h"
#include "engine/components/uObjectPaths.h"
#include "engine/layer/uLayerItf.h"
#include "platform/orvanta/uController.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "ui/framework/wizards/tests/uWizardTestSupport.h"

using namespace mv;
using mv::testing::FailureOf;
using mv::testing::MakeController;
using mv::testing::Params;
using ::testing::ElementsAre;

namespace {

// Run() puts this before the short controller names used in the tests.
constexpr const char* kPrefix = "Платформа.Мастера.МастерПредставленияСлоя.";

class LayerMaster : public mv::testing::WizardTest {
 protected:
  // The base set-up goes first, since manager_ is inherited from it and used right after. Each
  // test then starts with its own opened layer and a wizard that has no steps.
  void SetUp() override {
    WizardTest::SetUp();
    layer_ = manager_->CreateLayer(Variant("Тест.Карточка"));
    layer_->Open(nullptr, false);
    wizard_ = CreateObjectAs<IMasterDlg>("Тест.Пустой");
  }
  // Answers come back in the same params, so a test that reads them must keep its own pointer to
  // the bag.
  static void Run(const std::string& name, IParamValues* params) { CreateController(kPrefix + name)->Execute(params); }
  // Every call makes a new bag. Whatever must survive from one controller to the next therefore
  // has to live in the layer or the wizard, as the saved field values do.
  ComPtr<IParamValues> WithLayer(std::initializer_list<std::pair<const char*, Variant>> more = {}) {
    auto params = Params(more);
    params->Set_AsItf("Слой", ComPtr<IUnknown>(layer_));
    params->Set_AsItf("Мастер", ComPtr<IUnknown>(wizard_));
    return params;
  }
  TField& Field(const char* name) { return layer_->GetData()->FieldByName(name); }

  ComPtr<ILayer> layer_;
  ComPtr<IMasterDlg> wizard_;
};

// "2,1" puts the field of page 2 before those of page 1, so the order asked for wins. A page
// without fields answers an empty list, not a failure.
TEST_F(LayerMaster, SplitsFieldsByPageInThePagesOrder) {
  struct Case {
    const char* pages;
    const char* fields;
  } cases[] = {
      {"1", "Код,Название"},
      {"2,1", "Сумма,Код,Название"},
      {"0", "Примечание"},
      {"3", ""},
  };
  for (const Case& c : cases) {
    auto params = WithLayer({{"Позиция", Variant(c.pages)}});
    Run("РазделениеОписанияПолей", params.Get());
    EXPECT_EQ(params->Get_AsString("СписокПолей"), c.fields) << c.pages;
  }
}

TEST_F(LayerMaster, BuildsOneStepPerPagePosition) {
  std::vector<std::string> pages;
  std::vector<ComPtr<IUserInterface>> made;
  ControllersFactory()->Registrator()->RegisterInstance(
      std::string(kPrefix) + "СозданиеПредставления", MakeController([&](IParamValues* p) {
        pages.push_back(p->Get_AsString("Позиция") + ":" + std::to_string(p->Get_AsInteger("Номер")));
        made.push_back(CreateObjectAs<IUserInterface>("Тест.Шаг"));
        p->Set_AsItf("Интерфейс", ComPtr<IUnknown>(made.back()));
        p->Set_AsString("Помощь", "страница " + p->Get_AsString("Позиция"));
      }));
  Run("СоздатьМастерСлоя", WithLayer({{"ПозицииШагов", Variant("2;5;7")}}).Get());
  // The position names a page and the number counts steps from 1, so page 5 becomes step 2.
  EXPECT_THAT(pages, ElementsAre("2:1", "5:2")) << "the text after the last \";\" is no item";
  ASSERT_EQ(wizard_->Get_StepCount(), 2);
  // Without "ИменаШагов" a step is named "Шаг" plus its number.
  EXPECT_EQ(wizard_->GetStep(2)->Get_Name(), "Шаг2");
  EXPECT_EQ(wizard_->GetStep(2)->Get_Help(), "страница 5");
  EXPECT_TRUE(wizard_->GetStep(1)->Get_Props()->Contains("КнопкаОк")) << "steps get their system buttons";

  pages.clear();
  Run("СоздатьМастерСлоя", WithLayer({{"ПозицииШагов", Variant("1")}}).Get());
  EXPECT_TRUE(pages.empty()) << "no \";\", no step";
  // Numbering starts at 1 again on a wizard that already has two steps, so this run renames step
  // 1.
  Run("СоздатьМастерСлоя", WithLayer({{"ПозицииШагов", Variant("1;")}, {"ИменаШагов", Variant("Реквизиты")}}).Get());
  EXPECT_EQ(wizard_->GetStep(1)->Get_Name(), "Реквизиты");
  for (auto& ui : made) ui->Finalize();
}

TEST_F(LayerMaster, EditsTheRecordAndPutsTheSavedValuesBackOnCancel) {
  // Has to come before any save, because a saved list stays with the wizard and restoring would
  // then succeed.
  EXPECT_EQ(FailureOf([&] { Run("ВосстановитьЗначенияПолей", WithLayer().Get()); }),
            "Нет списка сохраненных значений полей");
  // Stands in for the menu and answers -1, the index of a menu closed without a choice.
  ControllersFactory()->Registrator()->RegisterInstance(
      "Платформа.Представления.Меню.СоздатьИПоказатьМенюРасширенное",
      MakeController([](IParamValues* p) {
        auto names = p->Get_Value("СписокИмен").AsInterface<IParamValues>();
        EXPECT_EQ(names->Get_AsString("0") + "/" + names->Get_AsString("1"), "Редактировать/Добавить");
        p->Set_AsInteger("Индекс", -1);
      }));
  // Saving hangs on the event before the show and restoring on the one before cancel. Neither
  // handler passes the values on: they travel through the wizard.
  auto evented = QueryAs<IEventedObject>(wizard_.Get());
  evented->ConnectController("ДоПоказа", MakeController([&](IParamValues*) { Run("СохранитьЗначенияПолей", WithLayer().Get()); }));
  evented->ConnectController("ПередОтменой", MakeController([&](IParamValues*) { Run("ВосстановитьЗначенияПолей", WithLayer().Get()); }));
  // Runs in place of the modal loop, while the wizard is shown, and cancels through the command so
  // that the restoring handler fires.
  SetModalRunner([&](TForm&) {
    EXPECT_EQ(layer_->GetData()->State(), DataSetState::Edit) << "a closed menu still edits the current record";
    Field("Название").SetAsString("Изменена");
    Field("Примечание").SetAsString("новое");
    CreateController("Платформа.Мастера.ВыполнитьКоманду")
        ->Execute(Params({{"Мастер", Variant(wizard_)}, {"Команда", Variant("Отмена")}}).Get());
  });
  Run("ПоказатьМастерРедактированияСлоя", WithLayer().Get());
  EXPECT_EQ(Field("Название").AsString(), "Первая");
  EXPECT_TRUE(Field("Примечание").IsNull()) << "an empty saved text empties the field";
  EXPECT_EQ(Field("Код").AsString(), "01");

  // A second save keeps one list, emptied and filled again.
  ComPtr<IUnknown> list = GetValueByPath(Variant(wizard_), "ЗначенияПолей").AsUnknown();
  Field("Код").SetAsString("02");
  Run("СохранитьЗначенияПолей", WithLayer().Get());
  // Compares identity, not content. The reference held in list keeps the first object alive, so a
  // new list could not turn up at the same address.
  EXPECT_TRUE(SameObject(GetValueByPath(Variant(wizard_), "ЗначенияПолей").AsUnknown().Get(), list.Get()));
  EXPECT_EQ(QueryAs<IParamValues>(list)->Get_AsString("Код"), "02");
}

}  // namespace
