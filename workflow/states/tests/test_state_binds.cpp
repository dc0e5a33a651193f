// Workflow controllers joined to every jump of a scheme through the binds a project's metadata
// declares (state_binds_fixture.sql): transition history, rights on jumps and the checks of a
// jump command, run the way a document action runs them.

#include "workflow/states/tests/uStateControllersFixture.h"

#include "engine/layer/uLayerCustomizerItf.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

namespace {

class StateBinds : public StateControllers {
 protected:
  StateBinds() : StateControllers({"../../../engine/components/tests/binds_fixture.sql", "state_binds_fixture.sql"}) {}

  // Runs a controller that binds every jump of `workflow`, its binds owned by `cache`.
  static void Bind(const char* controller, TObjectCache& cache, IStateWorkflow& workflow, const char* alias = nullptr) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Кэш", ComPtr<IObjectCache>(&cache));
    params->Set_AsItf("СхемаСостояний", ComPtr<IStateWorkflow>(&workflow));
    if (alias) params->Set_AsString("АлиасСлоя", alias);
    CreateController(controller)->Execute(params.Get());
  }
  // The document on the record `id` of the layer.
  static ComPtr<IStatefulDocument> DocumentAt(ILayer& layer, IStateWorkflow& workflow, int id) {
    EXPECT_TRUE(layer.GetData()->Locate("ID", Variant(id))) << id;
    return GetLayerStatefulDocument(&layer, &workflow);
  }
  std::string HistoryRow() {
    return QueryValue(db_.Connection(),
                      "select list(STRFIELD10 || '|' || STRFIELD11 || '|' || STRFIELD13 || '|' || STRFIELD14 || '|' || "
                      "STRFIELD15, ';') from LayerData where LayerRef = 1340")
        .AsString();
  }
};

constexpr const char* kHistoryBinds = "Платформа.Состояния.ПодключитьВедениеИсторииПереходов";

TEST_F(StateBinds, EveryJumpWritesItsHistoryRowInTheDocumentsCommitWhileTheCacheHoldsTheBinds) {
  auto workflow = Workflow();
  auto cache = MakeCom<TObjectCache>();
  Bind(kHistoryBinds, *cache, *workflow);
  Bind(kHistoryBinds, *cache, *workflow);
  for (const char* name : {"IncidentBind0", "IncidentBind1", kTransitionHistoryLayer})
    EXPECT_TRUE(cache->Contains(name)) << name;

  ComPtr<ILayer> layer = Open("Заявки");
  workflow->MakeAction(DocumentAt(*layer, *workflow, 102).Get(), "Подать");
  EXPECT_EQ(HistoryRows(), 0) << "the row waits for the document's commit";
  layer->CommitUpdates(false);
  EXPECT_THAT(SavedStates({102}), ElementsAre(12));
  EXPECT_EQ(HistoryRow(), "Заявки|Номер=2|Черновик|Подана|tester")
      << "one row: binding again replaced the binds of the first run";

  cache->Clear();
  workflow->MakeAction(DocumentAt(*layer, *workflow, 101).Get(), "Подать");
  layer->CommitUpdates(false);
  EXPECT_THAT(SavedStates({101}), ElementsAre(12));
  EXPECT_EQ(HistoryRows(), 1) << "a cleared cache let its binds go";
}

TEST_F(StateBinds, TheRightsBindDecidesWhichJumpsTheUserMayMakeOnALayer) {
  struct Case {
    const char* alias;
    bool submit, accept;
  };
  const Case cases[] = {
      {"Заявки", true, true},   // the layer's own row allows Принять
      {"Другие", true, false},  // the general row refuses it
  };
  for (const Case& c : cases) {
    auto workflow = Workflow();
    auto cache = MakeCom<TObjectCache>();
    Bind("Платформа.Состояния.Права.ПодключитьОбработчики", *cache, *workflow, c.alias);
    EXPECT_EQ(JumpNamed(*workflow, "Подать")->IsAvailable(), c.submit) << c.alias;
    EXPECT_EQ(JumpNamed(*workflow, "Принять")->IsAvailable(), c.accept) << c.alias;
  }
}

TEST_F(StateBinds, AnActionOverDocumentsOfTwoLayersMovesOnlyThoseEveryCheckPasses) {
  std::vector<std::pair<int32_t, std::string>> reports;
  const auto record = [&](IParamValues* p) {
    if (p->Get_AsInteger("УровеньОшибки") != 5) reports.emplace_back(p->Get_AsInteger("УровеньОшибки"), p->Get_AsString("ТекстОшибки"));
  };
  RegisterHandler("Платформа.Интерфейсы.РедакторДокументов.Слои.ПроставитьРезультатыКонтроляВДокументе", record);
  RegisterHandler("Платформа.Интерфейсы.РедакторДокументов.Слои.ПроставитьРезультатыКонтроляВДокументеЧерезДатаСет",
                  record);
  Execute("update LayerData set RejectCause = 'есть' where ID in (201, 203)");
  auto workflow = Workflow();
  auto cache = MakeCom<TObjectCache>();
  Bind("Платформа.Состояния.ДобавитьПроверкуПоляСостоянияДокумента", *cache, *workflow, "Заявки");
  Bind(kHistoryBinds, *cache, *workflow);

  // The requests are shown read-only, the documents opened for editing as a workplace opens them.
  ComPtr<ILayer> requests = Open("Заявки");
  ComPtr<ILayer> documents = Open("Тест.Документы");
  documents->GetCustomizer()->SetEditMode(1);
  const std::vector<ComPtr<IStatefulDocument>> moving = {
      DocumentAt(*requests, *workflow, 102),   // its state field may not change
      DocumentAt(*documents, *workflow, 201),  // refers to the unapproved handbook record А
      DocumentAt(*documents, *workflow, 202),  // has no reject cause
      DocumentAt(*documents, *workflow, 203),  // passes every check
  };
  workflow->MakeActionForDocs(Docs(moving).Get(), "Подать");
  EXPECT_THAT(Codes(moving), ElementsAre(11, 11, 11, 12));
  EXPECT_THAT(reports,
              UnorderedElementsAre(
                  Pair(2, "В документе: Номер=2 заблокирована возможность смены состояний (поле DocStateRef)"),
                  Pair(1, "В слое: Тест.Справочник не утверждена запись с натуральным ключом: Код=А"),
                  Pair(1, "В слое: Тест.Справочник не утверждена запись с натуральным ключом: Код=А"),
                  Pair(2, "В документе: Код=Б не проставлено значение в поле: Причина отклонения")));

  documents->CommitUpdates(false);
  requests->CommitUpdates(false);
  EXPECT_THAT(SavedStates({102, 201, 202, 203}), ElementsAre(11, 11, 11, 12));
  EXPECT_EQ(HistoryRow(), "Тест.Документы|Код=В|Черновик|Подана|tester") << "only the moved document has a row";
}

}  // namespace
