// Amendment and request parameters: the law projects' list, the amendments of the chosen project
// (two projects whose captions contain one another), requests under a ticked amendment, applying
// and recomputing requests on the layer, and the lock that a ticked request sets.

#include "params/newer/tests/uAmendmentsTestSupport.h"
#include "params/newer/uParamDescription.h"
#include "params/newer/uRequestParamControllers.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Drives the amendment controllers by their registered names against one parameter, project_,
// which grows into a tree: the project, its "Поправки" group, an amendment, the amendment's
// "Заявки" group, a request. AddLines acts on the current value of project_, Tick hands over one
// line with a state, and layer_ travels along as "Слой" in the context of project_. Applying is
// replaced by TApplyRecorder, so the tests check which requests were applied and in what order.
// Blocked puts the same tree into the layer's context before asking the lock.
constexpr const char* kParam = "Платформа.ПараметрыОграничений.Параметр.";

// Records the requests applied; fails while `failing` is set.
class TApplyRecorder : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    // Throwing before the push keeps `applied` free of failed calls.
    if (failing) throw EBaseException("Тест", "применение не удалось");
    // One entry reads request/amendment/document: "51/5/1" is request 51 of amendment 5 in
    // document 1.
    applied.push_back(params->Get_AsString("Заявка.ИД") + "/" + params->Get_AsString("Поправка.ИД") + "/" +
                      params->Get_AsString("Документ.ИД"));
  }
  std::vector<std::string> applied;
  bool failing = false;
};

class RequestParams : public AmendmentsPanelTest {
 protected:
  void SetUp() override {
    AmendmentsPanelTest::SetUp();
    // Registration has to follow the base SetUp, which starts the engine, and precede any tick
    // that applies requests.
    ControllersFactory()->Registrator()->RegisterInstance(kApplyRequestsController, apply_);
    layer_ = manager_->CreateLayer(Variant("Тест.СтатьиЗакона"));
    layer_->Open(nullptr, true);
    project_->SetName("Проект");
    project_->AddValueListItem("\"Очистить=\"");
    project_->GetContext()->Set("Слой", Object(QueryAs<IUnknown>(layer_).Get()));
  }
  void TearDown() override {
    // The tree's context holds the layer, so the tree is finalized and the layer released before
    // the base TearDown frees the global objects.
    project_->Finalize();
    layer_.Reset();
    AmendmentsPanelTest::TearDown();
  }
  void AddLines() { Run(std::string(kParam) + "ДобавитьПараметрыПоПоправке", {{"Параметр", Object(project_.Get())}}); }
  static void Tick(IParamDescription* line, int32_t state) {
    Run(std::string(kParam) + "УстановитьСостояниеЧек", {{"Параметр", Object(line)}, {"Состояние", Variant(state)}});
  }
  static ComPtr<IParamDescription> Child(IParamDescription* param, const std::string& name) {
    return QueryAs<IParamDescription>(param->GetChildrenMap()->Get(name));
  }
  // The captions of the children of `param`, in order.
  static std::vector<std::string> Captions(IParamDescription* param) {
    std::vector<std::string> out;
    // A group that was not built gives an empty list, so a comparison fails with readable output
    // instead of a crash.
    if (!param) return out;
    ComPtr<IList> children = param->GetChildren();
    for (int32_t i = 0; i < children->Size(); ++i)
      out.push_back(QueryAs<IParamDescription>(children->Get(i))->GetCaption());
    return out;
  }
  // The name is the generated one, not the caption: "Поправка1" is the line captioned "Поправка
  // №П-5 - Имя: Дороги".
  ComPtr<IParamDescription> Amendment(const char* name) { return Child(Child(project_.Get(), "Поправки").Get(), name); }
  ComPtr<IParamDescription> Request(IParamDescription* amendment, const char* name) {
    return Child(Child(amendment, "Заявки").Get(), name);
  }
  // The lock's answer for the layer with the project's tree in its context.
  bool Blocked() {
    // The entry stays in the layer's context afterwards, so BlockedAsIs shows the case without a
    // tree only before the first call of Blocked.
    layer_->GetContextParams()->Set("ОграничениеПоЗаявкам", Object(project_.Get()));
    return BlockedAsIs();
  }
  bool BlockedAsIs() {
    auto answer = Run("Платформа.Блокировки.БлокироватьСлойПриПримененииЗаявок", {{"Модель", Object(QueryAs<IUnknown>(layer_).Get())}});
    // "Результат" is true when the layer may be used, hence the negation.
    return !answer->Get_AsBoolean("Результат");
  }

  ComPtr<TApplyRecorder> apply_ = MakeCom<TApplyRecorder>();
  ComPtr<ILayer> layer_;
  ComPtr<TParamDescription> project_ = MakeCom<TParamDescription>();
};

TEST_F(RequestParams, TheProjectsListThenTheAmendmentsOfTheProjectWhoseCaptionIsTheValue) {
  AddLines();
  // The entry put in by SetUp stays first. One project's caption is the beginning of the other's,
  // so matching by prefix or substring could pick project 2 when project 1 is meant.
  EXPECT_EQ(project_->GetValueList(),
            R"("Очистить=","12 - Закон - О бюджете города=2","12 - Закон - О бюджете=1")");
  EXPECT_EQ(project_->GetChildren()->Size(), 0);

  // The value is the caption, without the "=1" of the list entry.
  project_->SetValue(Variant("12 - Закон - О бюджете"));
  AddLines();
  EXPECT_EQ(Captions(Child(project_.Get(), "Поправки").Get()),
            (std::vector<std::string>{"Поправка №П-5 - Имя: Дороги", "Поправка №П-7 - Имя: Школы",
                                      "Поправка №П-8 - Имя: Больницы"}));
  // Choosing another project must replace the earlier amendments: only П-9 is left, not four
  // lines.
  project_->SetValue(Variant("12 - Закон - О бюджете города"));
  AddLines();
  EXPECT_EQ(Captions(Child(project_.Get(), "Поправки").Get()),
            std::vector<std::string>{"Поправка №П-9 - Имя: Мосты"});
  EXPECT_TRUE(project_->GetReadOnly());

  project_->SetValue(Variant());
  try {
    AddLines();
    FAIL() << "no project chosen";
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "Не выбран проект закона о бюджете");
  }
}

TEST_F(RequestParams, TickingRequestsAppliesThemAndUntickingAppliesTheOthersAgain) {
  AddLines();
  project_->SetValue(Variant("12 - Закон - О бюджете"));
  AddLines();
  auto roads = Amendment("Поправка1");
  // The second round shows that ticking again rebuilds the same two requests without duplicates,
  // and that unticking removes the whole "Заявки" group, not just its lines.
  for (int round = 0; round < 2; ++round) {
    Tick(roads.Get(), 1);
    EXPECT_EQ(Captions(Child(roads.Get(), "Заявки").Get()),
              (std::vector<std::string>{"Заявка №З-51 - ЛС: 0101", "Заявка №З-52 - ЛС: 0102"}));
    Tick(roads.Get(), 0);
    EXPECT_EQ(roads->GetChildren()->Size(), 0);
  }
  Tick(roads.Get(), 1);
  auto schools = Amendment("Поправка2");
  Tick(schools.Get(), 1);
  // Ticked amendments alone do not lock the layer; a request under them has to be ticked.
  EXPECT_FALSE(Blocked());

  TStaticSet& data = *layer_->GetData();
  // The field is filled with "X" in each record so that clearing it can be seen: after the ticks
  // it must be null everywhere.
  data.AddCalcField("LockCacheField", FieldType::String, 10);
  for (RecBuf record : data.RecordBuffers()) data.FieldByName("LockCacheField").Sector().SetString(record, "X");
  Tick(Request(roads.Get(), "Заявка1").Get(), 1);
  Tick(Request(schools.Get(), "Заявка1").Get(), 1);
  EXPECT_EQ(apply_->applied, (std::vector<std::string>{"51/5/1", "71/7/1"}));
  for (RecBuf record : data.RecordBuffers()) EXPECT_TRUE(data.FieldByName("LockCacheField").Sector().IsNull(record));
  EXPECT_TRUE(Blocked());

  apply_->applied.clear();
  Tick(Request(roads.Get(), "Заявка1").Get(), 0);  // the layer is read again with the request of 7
  EXPECT_EQ(apply_->applied, std::vector<std::string>{"71/7/1"});
  EXPECT_TRUE(Blocked());
}

TEST_F(RequestParams, UntickingAnAmendmentDropsItsRequestsEvenWhenApplyingTheOthersFails) {
  AddLines();
  project_->SetValue(Variant("12 - Закон - О бюджете"));
  AddLines();
  auto roads = Amendment("Поправка1");
  auto schools = Amendment("Поправка2");
  Tick(roads.Get(), 1);
  Tick(schools.Get(), 1);
  Tick(Request(schools.Get(), "Заявка1").Get(), 1);
  apply_->failing = true;
  // The failure comes from applying the request of the other amendment again, and it must still
  // reach the caller.
  EXPECT_THROW(Tick(roads.Get(), 0), EBaseException);
  EXPECT_EQ(roads->GetChildren()->Size(), 0);
}

TEST_F(RequestParams, NoTreeOrNothingTickedBlocksNothing) {
  EXPECT_FALSE(BlockedAsIs());
  EXPECT_FALSE(Blocked());
  AddLines();
  project_->SetValue(Variant("12 - Закон - О бюджете"));
  AddLines();
  // The lock is checked at each stage: no tree, an empty tree, a ticked amendment, and last a
  // ticked request, the first to block.
  Tick(Amendment("Поправка1").Get(), 1);
  EXPECT_FALSE(Blocked());
  Tick(Request(Amendment("Поправка1").Get(), "Заявка2").Get(), 1);
  EXPECT_TRUE(Blocked());
}

}  // namespace
