// The jump check that keeps out documents other layers refer to, with the product's link finder
// over the field metadata of a throw-away database (state_links_fixture.sql): request 1 has a
// payment, request 2 only a rejected one, request 3 none.

#include "workflow/states/tests/uStateControllersFixture.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// Check() runs the controller over contexts it builds itself and hands back the errors as text,
// one string for each request, so a test compares three strings in the order 101, 102, 103.
class JumpLinkChecks : public StateControllers {
 protected:
  JumpLinkChecks()
      : StateControllers({"../../../controllers/tests/links_metadata_fixture.sql", "state_links_fixture.sql"}) {}

  // The error texts and levels each request gets from the check run with `settings`.
  std::vector<std::string> Check(std::initializer_list<std::pair<const char*, Variant>> settings) {
    auto workflow = Workflow();
    ComPtr<ILayer> layer = Open("Заявки");
    auto contexts = MakeCom<TArrayList>();
    // The same context objects go into both lists: the controller gets the interface list, and
    // `kept` leaves their concrete type at hand for reading the errors afterwards.
    std::vector<ComPtr<TStdDocContext>> kept;
    for (int id : {101, 102, 103}) {
      // The document is taken from the record the layer stands on, so the move has to come first.
      layer->GetData()->Locate("ID", Variant(id));
      kept.push_back(MakeCom<TStdDocContext>(GetLayerStatefulDocument(layer.Get(), workflow.Get())));
      contexts->Add(kept.back());
    }
    // The layer is left on a record other than the first request's, so an error on that request
    // shows that the check went to the document's own record.
    layer->GetData()->Last();
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("Документы", ComPtr<IList>(contexts));
    for (const auto& [name, value] : settings) params->Set_Value(name, value);
    CreateController("Платформа.Состояния.Переходы.ПроверитьСсылкиНаДокументы")->Execute(params.Get());
    std::vector<std::string> errors;
    for (const auto& context : kept) {
      std::string text;
      for (int32_t i = 0; i < context->Get_Errors()->Size(); ++i) {
        auto error = QueryAs<IStateError>(context->Get_Errors()->Get(i));
        // Text and level are joined as "text (3)". A request without errors gives an empty string
        // and still keeps its place.
        text += error->Get_Text() + " (" + std::to_string(error->Get_Level()) + ")";
      }
      errors.push_back(text);
    }
    return errors;
  }
};

TEST_F(JumpLinkChecks, ADocumentWithLiveLinksGetsTheErrorAtTheGivenLevel) {
  const std::string linked = "На документ имеются ссылки из других слоёв";
  EXPECT_THAT(Check({{"УровеньОшибки", Variant(3)}}), ElementsAre(linked + " (3)", "", ""))
      << "each document by its own links; a rejected payment is no link";
  // 0 is still a level to report at; the check is turned off only below it.
  EXPECT_THAT(Check({{"УровеньОшибки", Variant(0)}}), ElementsAre(linked + " (0)", "", ""));
  EXPECT_THAT(Check({{"УровеньОшибки", Variant(-1)}}), ElementsAre("", "", "")) << "a negative level turns it off";
  // The names are separated by semicolons, and one that fits is enough to drop the links.
  EXPECT_THAT(Check({{"УровеньОшибки", Variant(1)}, {"ИсключитьСлои", Variant("тест.платежи;Другие")}}),
              ElementsAre("", "", ""))
      << "an excluded layer's links do not count";
  // A level that was not given is an error of its own and is not taken for "off".
  EXPECT_EQ(ErrorOf([&] { Check({}); }), "Не задан обязательный параметр \"УровеньОшибки\"");
}

TEST_F(JumpLinkChecks, RejectingAnActRejectsTheRequestsUnderReviewThatRestOnIt) {
  ComPtr<ILayer> acts = Open("Тест.НПА");
  auto workflow = Workflow();
  acts->GetData()->Locate("ID", Variant(501));
  auto documents = MakeCom<TArrayList>();
  // This controller gets the documents themselves in "Документы", not contexts as in Check().
  documents->Add(GetLayerStatefulDocument(acts.Get(), workflow.Get()));
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Документы", ComPtr<IList>(documents));
  params->Set_AsString("ИмяСхемыСостояний", "НПА");
  params->Set_AsString("АлиасСлоя", "Тест.Основания");
  CreateController("Платформа.Состояния.Переходы.ОтклонитьЗаявкиСНПА")->Execute(params.Get());
  // The test commits nothing itself, so the states read from the database show that the controller
  // saves the requests it rejects.
  EXPECT_THAT(SavedStates({521, 522, 523}), ElementsAre(42, 43, 41))
      << "only the request under review resting on act 1 is rejected";
  EXPECT_EQ(QueryValue(db_.Connection(), "select RejectCause from LayerData where ID = 521").AsString(),
            "Отклонён определяющий НПА");
  // A request that is left alone gets no reject cause either.
  EXPECT_TRUE(QueryValue(db_.Connection(), "select RejectCause from LayerData where ID = 522").IsNull());
}

}  // namespace
