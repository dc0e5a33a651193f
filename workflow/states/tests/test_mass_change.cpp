// The click of a state button over selected documents of "Заявки" (five drafts; the layer may
// move 2 at a time): group mode commits per group, the other answers do not, and the click puts
// the filter, the update bracket, the painting and the context back however it ends.

#include "workflow/states/tests/uDocumentGridTestSupport.h"

#include "engine/layer/uLayerItf.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// The 2 in the text is the layer's limit, so a changed limit in the test data changes this text,
// the group counts and the expected errors.
constexpr const char* kQuestionStart = "Документы будут разбиты на группы по 2 элементов";

// The filter set here leaves two of the five documents visible. Clicks on 103 to 105 therefore
// reach records the grid does not show, and a click has to lift the filter and put it back.
class MassChange : public DocumentGridTest {
 protected:
  void SetUp() override {
    DocumentGridTest::SetUp();
    layer_ = Open("Заявки");
    // Counts the commits of the layer, which tells group mode from a run that leaves its changes
    // unsaved.
    layer_->ConnectController("ПослеСохраненияИзменений", Handler([this](IParamValues*) { ++commits_; }));
    TStaticSet& data = *layer_->GetData();
    data.SetFilter("Номер < 3");
    data.SetFiltered(true);
  }
  // An empty `ids` stands for a click without a selection. The selection is kept in the fixture
  // because ExpectRestored looks at its painting afterwards.
  void Click(std::vector<int32_t> ids, const char* action = "Подать") {
    selection_ = std::make_shared<TRowsSelection>(*layer_->GetData(), std::move(ids));
    MakeCom<TJumpButtonClickController>(action, selection_, layer_, Workflow())->Execute(nullptr);
  }
  // Reads the database, while StateInLayer reads the layer's own records. The two differ as long
  // as a move has not been committed.
  std::vector<int32_t> SavedStates() {
    std::vector<int32_t> states;
    for (int id = 101; id <= 105; ++id) states.push_back(Saved("DocStateRef", id).AsInt32());
    return states;
  }
  int32_t StateInLayer(int id) {
    TStaticSet& data = *layer_->GetData();
    // Locate has to find documents the filter hides, so the filter is off for the reading and then
    // goes back to what it was. The current record is not put back.
    const bool filtered = data.Filtered();
    data.SetFiltered(false);
    data.Locate("ID", Variant(int32_t{id}));
    const int32_t state = static_cast<int32_t>(data.FieldByName("DocStateRef").AsInteger());
    data.SetFiltered(filtered);
    return state;
  }
  // What a finished click must leave behind, however it ended.
  void ExpectRestored() {
    TStaticSet& data = *layer_->GetData();
    EXPECT_EQ(data.Filter(), "Номер < 3");
    EXPECT_TRUE(data.Filtered());
    EXPECT_FALSE(data.InUpdate());
    EXPECT_TRUE(selection_->painting);
    EXPECT_FALSE(layer_->GetContextParams()->Has("$System.НеСоздаватьБлокировки"));
    EXPECT_FALSE(layer_->GetContextParams()->Has("$Control.DisableOnJump"));
    // A question that was expected but not asked fails here too.
    EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
  }

  ComPtr<ILayer> layer_;
  std::shared_ptr<TRowsSelection> selection_;
  int commits_ = 0;
};

TEST_F(MassChange, GroupsOfTheLimitAreCommittedOneAfterAnother) {
  dialogs_->Expect(dbYes, "Массовая обработка документов", kQuestionStart);
  std::vector<Variant> noLocksSeen;
  RegisterHandler("Тест.Состояния.Запись", [&](IParamValues*) {
    // The parameter is read while a document is being moved, since after the click it is gone
    // again, as ExpectRestored checks.
    noLocksSeen.push_back(layer_->GetContextParams()->Get("$System.НеСоздаватьБлокировки"));
  });
  Click({101, 102, 103, 104, 105});
  EXPECT_EQ(commits_, 3) << "groups of 2, 2 and 1";
  EXPECT_THAT(SavedStates(), ElementsAre(12, 12, 12, 12, 12));
  ASSERT_FALSE(noLocksSeen.empty());
  EXPECT_EQ(noLocksSeen.front().AsInt32(), 1) << "set for handlers of the run";
  ExpectRestored();
}

TEST_F(MassChange, AFailingGroupIsReportedWithTheCountAndEarlierGroupsStaySaved) {
  dialogs_->Expect(dbYes, "Массовая обработка документов", kQuestionStart);
  RegisterHandler("Тест.Состояния.Запись", [](IParamValues* p) {
    // The groups are 101 and 102, 103 and 104, then 105 alone. The error thus hits the third group
    // after two commits, which gives "4 из 5" in the message.
    if (p->Get_Value("Документ").AsInterface<IEntity>()->Get_AttributeValue("ID").AsInt32() == 105)
      throw EBaseException("Тест", "документ 105 не переходит", "Perform");
  });
  const std::string error = ErrorOf([&] { Click({101, 102, 103, 104, 105}); });
  EXPECT_EQ(error, "Ошибка при массовом переводе документов. Обработано 4 документов из 5\r\nдокумент 105 не переходит");
  EXPECT_EQ(commits_, 2);
  EXPECT_THAT(SavedStates(), ElementsAre(12, 12, 12, 12, 11)) << "no document of the failing group is saved";
  ExpectRestored();
  layer_->GetData()->First();
  EXPECT_EQ(layer_->GetData()->RecordCount(), 2) << "the grid's data is usable and filtered again";
}

TEST_F(MassChange, NoPerformsAllAtOnceUncommittedAndCancelNothing) {
  // Cancel leaves the drafts as they were, so the second click starts from the same three
  // documents and has to ask again.
  dialogs_->Expect(dbCancel, "Массовая обработка документов", kQuestionStart);
  Click({101, 102, 103});
  EXPECT_EQ(StateInLayer(101), 11);
  ExpectRestored();

  dialogs_->Expect(dbNo, "Массовая обработка документов", kQuestionStart);
  Click({101, 102, 103});
  EXPECT_EQ(commits_, 0);
  EXPECT_THAT(SavedStates(), ElementsAre(11, 11, 11, 11, 11));
  EXPECT_EQ(StateInLayer(103), 12) << "moved in the layer, to be saved by the user";
  ExpectRestored();
}

TEST_F(MassChange, ASelectionWithinTheLimitIsNotAskedAndNoSelectionMeansTheCurrentRecord) {
  // Two documents are exactly the limit, and no question is set up for the dialogs.
  Click({101, 102});
  EXPECT_EQ(StateInLayer(101), 12);
  EXPECT_EQ(StateInLayer(102), 12);
  EXPECT_EQ(StateInLayer(103), 11);
  ExpectRestored();

  TStaticSet& data = *layer_->GetData();
  // Document 104 is hidden by the filter, and StateInLayer has moved the current record, so the
  // record has to be found anew before the click without a selection.
  data.SetFiltered(false);
  ASSERT_TRUE(data.Locate("ID", Variant(int32_t{104})));
  Click({});
  EXPECT_EQ(StateInLayer(104), 12);
  EXPECT_EQ(StateInLayer(105), 11);
}

TEST_F(MassChange, UnsavedChangesRefuseGroupModeBeforeAnything) {
  TStaticSet& data = *layer_->GetData();
  data.First();
  data.Edit();
  // The number 11 also takes the record out of the filter. StateInLayer still finds it below
  // because it reads without the filter.
  data.FieldByName("Номер").SetAsInteger(11);
  data.Post();
  // No answer is set up for the question about groups: the refusal comes before it.
  EXPECT_EQ(ErrorOf([&] { Click({101, 102, 103}); }),
            "В настройках задан лимит 2 для одновременного перевода документов. Для перевода большего количества "
            "необходимо перед этим сохранить изменения");
  EXPECT_EQ(StateInLayer(101), 11);
  ExpectRestored();
}

}  // namespace
