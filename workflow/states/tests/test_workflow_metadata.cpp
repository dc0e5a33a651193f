// Workflows from their metadata on a throw-away database: the definitions, "System.Workflows",
// layer records as documents, and a command that moves saved records.

#include "workflow/states/tests/uFakeScheme.h"

#include "engine/components/tests/uMetadataFixture.h"
#include "engine/components/uMetadataRowFactory.h"
#include "platform/tarvel5/uVariables.h"
#include "workflow/states/uStatesWorkflowFactory.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// Runs workflows on definitions read from database rows instead of memory. The static helpers go
// through the global factories and entity managers, while layers are opened through the project
// that SetUp creates.
class WorkflowMetadata : public MetadataTest {
 protected:
  WorkflowMetadata()
      : MetadataTest({"../../../engine/components/tests/controllers_fixture.sql",
                      "../../locks/tests/locks_fixture.sql", "workflow_fixture.sql"}) {}

  void SetUp() override {
    dialogs_ = MakeCom<THeadlessDialogService>();
    project_ = TestHostProject(db_, "tester", dialogs_);
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    RegisterTestUser(db_, "tester", 1);
    // The handler logs only the state it finds, so a move from 11 to 12 seen before and after
    // leaves "11", "12".
    RegisterHandler("Тест.Состояния.Запись", [this](IParamValues* p) {
      auto document = QueryAs<IStatefulDocument>(p->Get_AsItf("Документ"));
      log_.push_back(std::to_string(document->GetStateCode()));
    });
  }

  // Goes the whole way from factory to workflow, so a missing scheme or a broken definition raises
  // its error from this helper.
  static ComPtr<IStateWorkflow> Workflow(const std::string& name) {
    auto factory = ObjectFactory()->GetFactory(kWorkflowsFactoryName);
    return factory->GetChild(name)->CreateObject(name).As<IStateWorkflow>();
  }
  static ComPtr<IWorkflowDef> Scheme(const std::string& name) {
    ComPtr<IUnknown> row;
    SystemEntityManager("test", "Scheme")->GetEntityList(kWorkflowDefsLayer)->FindByKeyFields("Название", Variant(name),
                                                                                             IWorkflowDef::IID, row);
    return QueryAs<IWorkflowDef>(row);
  }
  // Finds one definition row by its key and hands it out through interface I, whose IID also tells
  // the look-up what to return.
  template <class I>
  static ComPtr<I> Row(const char* layer, int32_t id) {
    ComPtr<IUnknown> row;
    SystemEntityManager("test", "Row")->GetEntityList(layer)->FindByKeyFields("ИД", Variant(id), I::IID, row);
    return QueryAs<I>(row);
  }
  ComPtr<ILayer> OpenRequests() {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Заявки"));
    layer->Open(CoVariables::Create().Get(), false);
    return layer;
  }
  // The saved "DocStateRef" of records 101 to 103 (-1 for Null).
  std::vector<int32_t> SavedStates() {
    // Reads the table by SQL and not through the layer, so changes still waiting in the layer do
    // not show. The IDs are fixed, which ties each position of the result to one record.
    std::vector<int32_t> states;
    for (int id : {101, 102, 103}) {
      Variant value = QueryValue(db_.Connection(), "select DocStateRef from LayerData where ID = " + std::to_string(id));
      states.push_back(value.IsNullOrEmpty() ? -1 : value.AsInt32());
    }
    return states;
  }

  ComPtr<THeadlessDialogService> dialogs_;
  std::vector<std::string> log_;
};

// The kinds of row share no common name getter, so the caller passes the function that reads one.
std::vector<std::string> NamesOf(IList* rows, std::function<std::string(IUnknown*)> name) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < rows->Size(); ++i) names.push_back(name(rows->Get(i).Get()));
  return names;
}
std::string ActionName(IUnknown* row) { return QueryAs<IActionDef>(row)->GetName(); }
std::string JumpName(IUnknown* row) { return QueryAs<IJumpDef>(row)->GetName(); }
std::string LockName(IUnknown* row) { return QueryAs<ILockMetaRec>(row)->GetName(); }
// Gives the key of the row itself. It tells link rows apart where the locks they point to may have
// the same name.
std::string OwnID(IUnknown* row) { return QueryAs<IEntity>(row)->Get_AttributeValue("ИД").AsString(); }

// Starts from one scheme and follows the links between its rows in both directions, then checks
// how an empty scheme and broken links answer.
TEST_F(WorkflowMetadata, DefinitionsReadTheirRelatedRows) {
  auto scheme = Scheme("Заявка");
  ASSERT_TRUE(scheme);
  EXPECT_EQ(scheme->GetStates()->Size(), 3);
  EXPECT_THAT(NamesOf(scheme->GetActions().Get(), ActionName), ElementsAre("Принять", "Подать", "Всё"))
      << "actions in button order";
  auto all = Row<IActionDef>(kActionDefsLayer, 1013);
  EXPECT_THAT(NamesOf(all->GetJumps().Get(), JumpName), ElementsAre("Принять", "Подать")) << "in link-row order";
  EXPECT_EQ(Row<IActionDef>(kActionDefsLayer, 1011)->GetNote(), "подать заявку");

  auto submit = Row<IJumpDef>(kJumpDefsLayer, 1001);
  EXPECT_EQ(submit->GetFirstState()->GetPictureName(), "черновик.png");
  EXPECT_EQ(submit->GetSecondState()->GetName(), "Подана");
  EXPECT_THAT(NamesOf(submit->GetActions().Get(), ActionName), ElementsAre("Подать", "Всё"));
  EXPECT_EQ(submit->GetHandlerConnections()->Size(), 1);
  auto locks = QueryAs<IJumpLocksDef>(submit);
  // With false the rows are the lock descriptions, with true they are the rows that link a lock to
  // the jump. Two links to locks of one name give two entries, since duplicates are not merged.
  EXPECT_THAT(NamesOf(locks->GetLocks(false).Get(), LockName), ElementsAre("ЗапретСуммы", "ЗапретСуммы"));
  auto forLayer = QueryAs<IJumpInDocClassDef>(submit->GetDocClassJumps()->Get(0));
  EXPECT_THAT(NamesOf(QueryAs<IJumpLocksDef>(forLayer)->GetLocks(true).Get(), OwnID), ElementsAre("1033"))
      << "a jump-for-layer row has its own locks, not the jump's";
  auto link = forLayer->GetDocClassDef();
  EXPECT_EQ(link->GetLayerAlias(), "Заявки");
  EXPECT_EQ(link->GetStateFieldName(), "Состояние");
  EXPECT_EQ(link->GetWorkflow()->GetName(), "Заявка");
  EXPECT_EQ(link->GetJumpsForLayer()->Size(), 1);
  EXPECT_EQ(forLayer->GetJumpDef()->GetName(), "Подать");

  // A scheme without related rows gives empty lists, not null ones, so callers can loop without a
  // check.
  auto empty = Scheme("Пустая");
  for (auto list : {empty->GetStates(), empty->GetActions(), empty->GetJumps(), empty->GetDocClassDefs()})
    EXPECT_EQ(list->Size(), 0);

  // A link to a lock that does not exist can still be read: its row is returned and GetLock gives
  // null. Asking for the descriptions themselves raises an error that names both the lock and the
  // link row.
  auto accept = Row<IJumpDef>(kJumpDefsLayer, 1002);
  EXPECT_FALSE(QueryAs<ILocksForJumpDef>(QueryAs<IJumpLocksDef>(accept)->GetLocks(true)->Get(0))->GetLock());
  EXPECT_EQ(ErrorOf([&] { QueryAs<IJumpLocksDef>(accept)->GetLocks(false); }),
            "Не найдено описание блокировки 999 для записи 1034");
  // A missing final state is an error as soon as it is asked for. Building a workflow on such a
  // jump ends in the same message.
  EXPECT_EQ(ErrorOf([&] { Row<IJumpDef>(kJumpDefsLayer, 1003)->GetSecondState(); }),
            "Не удалось получить конечное состояние");
}

TEST_F(WorkflowMetadata, TheFactoryBuildsANewWorkflowOfASchemeAtEachRequest) {
  auto factory = ObjectFactory()->GetFactory(kWorkflowsFactoryName);
  EXPECT_EQ(ObjectFactory()->FactoryCaption(kWorkflowsFactoryName), "СхемыДокументооборота");
  // Only these names are required, so further schemes in the fixture do not break the test.
  EXPECT_THAT(factory->GetSupportedClassNames(), ::testing::IsSupersetOf({"Заявка", "Битая", "Пустая"}));
  // The first workflow is held while the second is made, so the two cannot share an address by
  // chance.
  auto first = Workflow("Заявка");
  EXPECT_NE(first.Get(), Workflow("Заявка").Get());
  EXPECT_EQ(first->Get_Name(), "Заявка");
  EXPECT_EQ(first->Get_Jumps()->Size(), 2);
  EXPECT_EQ(ErrorOf([&] { Workflow("Нет"); }), "Схема состояний под названием Нет отсутствует");
  EXPECT_EQ(ErrorOf([&] { Workflow("Битая"); }), "Не удалось получить конечное состояние");
}

// Documents made from layer records share the layer's one cursor, and their moves reach the
// database only with CommitUpdates.
TEST_F(WorkflowMetadata, AnActionMovesSavedRecordsOfADocumentLayer) {
  auto workflow = Workflow("Заявка");
  ComPtr<ILayer> layer = OpenRequests();
  auto documents = GetAllLayerStatefulDocuments(layer.Get(), workflow.Get());
  ASSERT_EQ(documents->Size(), 3);
  EXPECT_TRUE(layer->GetData()->Eof()) << "the walk leaves the cursor after the last record";
  std::vector<int32_t> states;
  for (int32_t i = 0; i < 3; ++i) states.push_back(QueryAs<IStatefulDocument>(documents->Get(i))->GetStateCode());
  // Records 101 and 102 are in state 11, and the Null of record 103 reads as -1.
  EXPECT_THAT(states, ElementsAre(11, 11, -1));
  EXPECT_EQ(QueryAs<IStatefulDocument>(documents->Get(0))->GetDocumentType(), "Заявки");

  auto firstTwo = MakeCom<TArrayList>();
  firstTwo->Add(documents->Get(0));
  firstTwo->Add(documents->Get(1));
  // The action moves both records from 11 to 12, one after the other, and its name is found in
  // lower case.
  workflow->MakeActionForDocs(firstTwo.Get(), "подать");
  EXPECT_THAT(log_, ElementsAre("11", "12", "11", "12")) << "the layer's handler before, the jump's after";
  EXPECT_EQ(layer->GetData()->FieldByName("ID").AsInteger(), 102) << "the cursor stays on the last moved record";

  // For a document without a state the action stops at the initial state: the code goes from -1 to
  // 11 and not on to 12.
  workflow->MakeAction(QueryAs<IStatefulDocument>(documents->Get(2)).Get(), "Подать");
  EXPECT_EQ(QueryAs<IStatefulDocument>(documents->Get(2))->GetStateCode(), 11) << "a new document gets its initial state";
  // Must come before SavedStates, which sees only what has reached the table.
  layer->CommitUpdates(false);
  EXPECT_THAT(SavedStates(), ElementsAre(12, 12, 11));
}

// A layer document remembers its record, not the cursor position. Writing a state therefore has to
// find the record first, and the way of writing depends on whether the data set is browsing or
// inserting.
TEST_F(WorkflowMetadata, ALayerDocumentWritesItsRecordWhereverTheCursorIs) {
  auto workflow = Workflow("Заявка");
  ComPtr<ILayer> layer = OpenRequests();
  TStaticSet& data = *layer->GetData();

  data.First();
  auto current = GetLayerStatefulDocument(layer.Get(), workflow.Get());
  EXPECT_TRUE(SameObject(QueryAs<IObject>(current)->Clone().Get(), current.Get()));
  current->SetStateCode(13);
  EXPECT_EQ(data.State(), DataSetState::Browse) << "edited and posted";
  EXPECT_EQ(data.FieldByName("DocStateRef").AsInteger(), 13);

  data.Append();
  // The new record is not posted yet and has no state, so the document reads -1.
  auto inserted = GetLayerStatefulDocument(layer.Get(), workflow.Get());
  EXPECT_EQ(inserted->GetStateCode(), -1);
  // Only the field is set. Posting here would end the insertion before the caller has filled in
  // the rest of the record.
  inserted->SetStateCode(12);
  EXPECT_EQ(data.State(), DataSetState::Insert) << "a record being inserted stays so";
  EXPECT_EQ(data.FieldByName("DocStateRef").AsInteger(), 12);
  // Drops the unposted record, so the steps below work with the saved ones again.
  data.Cancel();

  // Puts the cursor on another record, so the write to 101 has to move it back.
  data.Last();
  current->SetStateCode(11);
  EXPECT_EQ(data.FieldByName("ID").AsInteger(), 101) << "the cursor moves to the document's record";
  data.Last();
  auto last = GetLayerStatefulDocument(layer.Get(), workflow.Get());
  data.First();
  data.Last();
  data.Delete();
  // Record 103 is deleted while its document is still held. The document must raise and not write
  // to whichever record the cursor is on.
  EXPECT_EQ(ErrorOf([&] { last->SetStateCode(12); }), "Не удалось перейти к записи [ID=103] для изменения состояния");
  EXPECT_FALSE(data.InUpdate()) << "the update bracket is closed";
}

// With Ctrl held, the user is asked once the availability check has passed and before the state
// changes. Yes leaves the document in 11, No lets it go on to 12.
TEST_F(WorkflowMetadata, TheUserMayStopADebuggedCommandHoldingCtrl) {
  auto workflow = Workflow("Заявка");
  dialogs_->SetKeyDown(THostKey::Control, true);
  for (TDialogButton answer : {dbYes, dbNo}) {
    auto document = Doc(11, "Другие");
    // The answer has to be queued before the action runs, because the question comes up inside
    // MakeAction.
    dialogs_->Expect(answer, "Отладка", "Проверка доступности перехода пройдена. Прервать выполнение?");
    workflow->MakeAction(document.Get(), "Подать");
    EXPECT_EQ(document->GetStateCode(), answer == dbYes ? 11 : 12);
  }
  // Shows that both questions were really asked. Without it, the No pass would succeed even if no
  // dialog had appeared.
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);
}

}  // namespace
