// The operation buttons of the balancing table over request 12 (operations_fixture.sql) and the
// kinds of screen_fixture.sql: their order, names and images, their removal, and what a click
// appends, asks, refuses and reverts.

#include <gtest/gtest.h>

#include "amendments/balancing/qt/uOperationButtons.h"
#include "amendments/balancing/qt/tests/uBalancingScreenFixture.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/controls/uForm.h"
#include "platform/controls/uPanel.h"
#include "platform/controls/uToolBar.h"
#include "ui/layer/adapters/uButtonViews.h"
#include "ui/layer/paint/tests/uTestPictures.h"
#include "ui/layer/paint/uPictureLists.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Sets up a tool bar, a panel, a table of operation kinds and stub handlers, then runs the
// controllers that add the buttons, remove them and answer a click. Params hands the same manager,
// views and cache to adding and removing, so what the first leaves in the cache is there for the
// second. Tests steer a click through the modal runner, accept_ and dataFailure_, and read the
// effect from the operations list and from handled_, which keeps the order of the handler calls.
// The manager and its basis are created before the kinds are opened.
class OperationButtons : public BasisOperations {
 protected:
  OperationButtons() : BasisOperations(ScreenFixtureScript()) {}
  void SetUp() override {
    BasisOperations::SetUp();
    ObjectFactory()->Registrator()->RegisterInstance(
        "КоллекцииКартинок.Тест",
        MakeCom<TNamedTestPictures>(
            std::vector<std::string>{"годы.png", "индекс.png", "плюс.png"}));
    // The operation handler answers through the "Рез" parameter; accept_ is read at each call, so
    // a test can change the verdict between clicks.
    ControllersFactory()->Registrator()->RegisterInstance("Тест.ОбработчикОперации", MakeController([this](IParamValues* p) {
      handled_.push_back("обработчик");
      p->Set_AsBoolean("Рез", accept_);
    }));
    // The call is recorded before the failure is thrown, so handled_ shows it even when the data
    // handler fails.
    ControllersFactory()->Registrator()->RegisterInstance("Тест.ОбработчикДанных", MakeController([this](IParamValues*) {
      handled_.push_back("данные");
      if (!dataFailure_.empty()) throw EBaseException("Тест", dataFailure_);
    }));
    manager_ = Manager({}, "0");
    Basis(manager_);
    kinds_ = Opened("Тест.КнопкиОпераций");
    form_ = new TForm();
    bar_ = new TToolBar(form_);
    auto own = MakeCom<TImageList>(16, 16);
    // Two blank pictures make the bar's list non-empty, so that the images appended later start at
    // index 2 and not at 0.
    for (int i = 0; i < 2; ++i) own->Add(QImage(16, 16, QImage::Format_ARGB32));
    bar_->SetImages(own);
    barView_ = MakeCom<TToolBarView>(bar_, false);
    panel_ = new TPanel(form_);
    panelView_ = MakeCom<TControlView>(panel_, false);
    cache_ = MakeCom<TObjectCache>();
  }
  void TearDown() override {
    SetModalRunner(nullptr);
    // The buttons' click controllers hold the bar's view: finalized, as its window does, the
    // view lets go of them.
    barView_->Finalize();
    barView_.Reset();
    panelView_.Reset();
    // The bar and the panel were created with the form as their parent, so their views are
    // released before the form's widget is deleted.
    delete form_->Widget();
    BasisOperations::TearDown();
  }
  ComPtr<IParamValues> Params() {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Модель", ComPtr<IUnknown>(manager_));
    params->Set_AsItf("Представление", ComPtr<IUnknown>(ComPtr<IView>(barView_)));
    params->Set_AsItf("ПанельКнопок", ComPtr<IUnknown>(ComPtr<IView>(panelView_)));
    params->Set_AsItf("ПодТипыОпераций", ComPtr<IUnknown>(kinds_));
    params->Set_AsString("ПутьККартинкам", "Тест");
    params->Set_AsItf("Кэш", ComPtr<IUnknown>(ComPtr<IObjectCache>(cache_)));
    return params;
  }
  void AddButtons() { CreateController(kAddOpersButtonsName)->Execute(Params().Get()); }
  std::vector<std::string> ButtonNames() {
    std::vector<std::string> names;
    for (TControl* control : bar_->Controls()) names.push_back(control->Name());
    return names;
  }
  // Runs the click of the kind's button (its handlers as screen_fixture.sql names them);
  // answers what it raised.
  std::string Click(int code) {
    // Kind 2 alone gets handler names here; for other codes both are empty and no stub is called.
    const bool handled = code == 2;
    try {
      // The click controller is run directly rather than through the button, which lets its error
      // be caught here and returned as text.
      MakeCom<TReDirectButtonClickController>(manager_, ComPtr<IView>(barView_), code,
                                              handled ? "Тест.ОбработчикДанных" : "", handled ? "Тест.ОбработчикОперации" : "")
          ->Execute(nullptr);
    } catch (const EBaseException& e) {
      return e.Message();
    }
    return "";
  }
  // Answers the name dialog with `name`, pressing OK, or Cancel when `name` is null.
  void AnswerName(const char* name) {
    // The runner keeps the bare pointer, so the name must outlive the click; the tests pass string
    // literals.
    SetModalRunner([this, name](TForm& shown) {
      auto* form = dynamic_cast<TBasisOperationNameForm*>(&shown);
      ASSERT_NE(form, nullptr) << "another form was shown";
      // Counted after the type check, so dialogs_ grows only for the name form.
      ++dialogs_;
      EXPECT_EQ(form->Caption(), QString("Заполнение имени операции"));
      EXPECT_EQ(form->Widget()->size(), QSize(300, 48));
      if (name) form->nameEdit->SetText(QString::fromUtf8(name));
      (name ? form->okButton : form->cancelButton)->Click();
    });
  }
  std::vector<std::string> OperationNames() {
    std::vector<std::string> names;
    TStaticSet& data = *manager_->GetOpersList()->GetData();
    // Fields are read from each record's buffer instead of stepping through the list, so a test
    // can still look at the list's current row afterwards.
    for (RecBuf record : data.RecordBuffers())
      names.push_back(data.FieldByName("ИмяОперации").Sector().AsVariant(record).AsString());
    return names;
  }

  ComPtr<ITruncBalanceManItf> manager_;
  ComPtr<ILayer> kinds_;
  TForm* form_ = nullptr;
  TToolBar* bar_ = nullptr;
  TPanel* panel_ = nullptr;
  ComPtr<TToolBarView> barView_;
  ComPtr<TControlView> panelView_;
  ComPtr<TObjectCache> cache_;
  std::vector<std::string> handled_;
  bool accept_ = true;
  std::string dataFailure_;
  int dialogs_ = 0;
};

TEST_F(OperationButtons, ButtonsFollowTheOrderShowTheirPicturesAndGoWithExactlyTheirImages) {
  AddButtons();
  // The names carry the kinds' codes, so this order shows that the buttons are not simply sorted
  // by code.
  EXPECT_EQ(ButtonNames(), (std::vector<std::string>{"button2", "button3", "button1"}));
  EXPECT_EQ(panel_->Align(), TAlign::alRight);
  ASSERT_EQ(bar_->Images()->Count(), 5) << "the bar's two images and the collection's three";
  EXPECT_EQ(cache_->Get(kButtonImagesCountName).AsInt32(), 3);
  auto button = [&](const char* name) { return dynamic_cast<TToolBarButton*>(bar_->FindChild(name)); };
  // The collection holds годы, индекс and плюс in that order after the bar's own two images: 2 +
  // 0, 2 + 1 and 2 + 2 give the indexes 2, 3 and 4.
  EXPECT_EQ(button("button1")->ImageIndex(), 4) << "плюс.png, third of the appended block";
  EXPECT_EQ(button("button2")->ImageIndex(), 3);
  EXPECT_EQ(button("button3")->ImageIndex(), 2);
  EXPECT_EQ(button("button2")->Hint(), QString("Индексация"));

  // The cache still holds the count of 3 left by adding; taking 3 from the 5 images leaves the
  // bar's own 2.
  CreateController(kDeleteOpersButtonsName)->Execute(Params().Get());
  EXPECT_TRUE(ButtonNames().empty());
  EXPECT_EQ(bar_->Images()->Count(), 2) << "only the appended images go";
  // The bar's view must forget the button as well, not just the bar.
  EXPECT_FALSE(barView_->GetView("button1"));
}

TEST_F(OperationButtons, PressingAButtonAppendsAnOperationOfItsKind) {
  AddButtons();
  const size_t before = OperationNames().size();
  // This goes through the real button, and so also proves that adding connected it to its click
  // controller.
  dynamic_cast<TToolBarButton&>(*bar_->FindChild("button1")).Click();
  ASSERT_EQ(OperationNames().size(), before + 1);
  TStaticSet& list = *manager_->GetOpersList()->GetData();
  EXPECT_EQ(list.FieldByName("ПодТипОперации").AsInteger(), 1) << "the list stands on the new operation";
}

TEST_F(OperationButtons, PlusMinusIsNamedWithoutADialogAndACancelledDialogAddsNothing) {
  AddButtons();
  const size_t before = OperationNames().size();
  // Any dialog fails the test here; the runner is replaced by AnswerName below before kind 2 is
  // clicked.
  SetModalRunner([](TForm&) { ADD_FAILURE() << "no dialog for plus/minus"; });
  EXPECT_EQ(Click(1), "");
  ASSERT_EQ(OperationNames().size(), before + 1);
  // Only the beginning of the generated name is fixed, since rfind from position 0 matches a
  // prefix alone; what follows it may vary.
  EXPECT_EQ(OperationNames().back().rfind("Операция Плюс/Минус ", 0), 0u) << OperationNames().back();

  AnswerName(nullptr);
  EXPECT_EQ(Click(2), "") << "a cancelled dialog is no error";
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(OperationNames().size(), before + 1);
  // The plus/minus click had no handlers and the cancelled one stopped before them.
  EXPECT_TRUE(handled_.empty());

  // An empty name is not null, so OK is pressed with nothing typed; unlike Cancel, this is
  // reported as an error.
  AnswerName("");
  EXPECT_EQ(Click(2), "Введите имя операции");
  EXPECT_EQ(OperationNames().size(), before + 1);
}

TEST_F(OperationButtons, TheHandlersDecideAndAFailureRevertsTheOperationWithItsOwnMessage) {
  AddButtons();
  const size_t before = OperationNames().size();
  AnswerName("Индексация на 5%");
  EXPECT_EQ(Click(2), "");
  EXPECT_EQ(OperationNames().size(), before + 1);
  EXPECT_EQ(OperationNames().back(), "Индексация на 5%");
  // The operation handler comes first, as its verdict decides whether the data handler is called
  // at all.
  EXPECT_EQ(handled_, (std::vector<std::string>{"обработчик", "данные"}));

  handled_.clear();
  accept_ = false;
  AnswerName("Отвергнута");
  // A refusal is silent: the click raises nothing, and only the unchanged number of operations
  // shows it.
  EXPECT_EQ(Click(2), "");
  EXPECT_EQ(OperationNames().size(), before + 1) << "the refused operation is reverted";
  EXPECT_EQ(handled_, std::vector<std::string>{"обработчик"}) << "no data for a refused operation";

  // The operation has to be accepted again, or the data handler that throws would never be
  // reached.
  accept_ = true;
  dataFailure_ = "Ошибка базы данных: нарушен ключ";
  AnswerName("Сбойная");
  EXPECT_EQ(Click(2), dataFailure_) << "the failure keeps its own message";
  EXPECT_EQ(OperationNames().size(), before + 1) << "and its operation is reverted";
  EXPECT_EQ(OperationNames().back(), "Индексация на 5%") << "the earlier operation stays";
}

TEST_F(OperationButtons, AnApprovedAmendmentRefusesBeforeAnyDialog) {
  AddButtons();
  // The list's own insert check is made to say no, which stands for an amendment that takes no
  // more operations.
  manager_->GetOpersList()->ConnectController("МожноВставить", MakeController([](IParamValues* p) {
                                                p->Set_Value("ВставкаРазрешена", false);
                                              }));
  const size_t before = OperationNames().size();
  SetModalRunner([](TForm&) { ADD_FAILURE() << "no dialog after a refusal"; });
  // Kind 2 would ask for a name and kind 1 would not; both must stop with the same refusal.
  EXPECT_EQ(Click(2), kApprovedAmendmentRefusal);
  EXPECT_EQ(Click(1), kApprovedAmendmentRefusal);
  EXPECT_EQ(OperationNames().size(), before);
}

}  // namespace
