// Posting documents into the register and saving the movements on a throw-away database: the
// import types with state changes, immaterial differences, the recount and the reversal, full
// rewrites, saves that fail half-way, collapse, dimension indexes and the register controllers.

#include <functional>

#include "engine/manager/uLayerRegisterDefs.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"
#include "registers/tests/uRegistersTestSupport.h"

using namespace mv;
using mv::testing::MakeController;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Fills the document and movement tables, lets ImportData turn an opened document layer into
// pending register rows, and has CommitUpdates write those rows to REG_MOVES, which is then read
// back as text. Until the commit an import exists only in the register layer; the failure tests
// depend on that. A movement reads as code, year, register state and amount, so "0701 2025 1 100"
// is document 1 posted in full. Document and register states are numbered differently: document
// state 2 becomes 1, 3 becomes 2, and 1 posts nothing.
class RegisterPosting : public mv::testing::RegistersDatabase {
 protected:
  // Documents 1 "Принят" (register state 1), 2 "Утверждён" (state 2), 3 "Черновик" (unmapped).
  void AddThreeDocuments() {
    // The arguments are ID, document state, code, year and amount. Codes and amounts differ
    // between the three, so a movement shows which document it came from.
    AddDocument(1, 2, "0701", 2025, 100);
    AddDocument(2, 3, "0702", 2025, 50);
    AddDocument(3, 1, "0703", 2025, 70);
  }
  // Posts the documents, after `edit`, by the import type, and saves.
  bool PostAndSave(int32_t importType, const std::function<void(ILayer&)>& edit = {}) {
    ComPtr<ILayer> documents = Documents();
    // The edit stays unsaved in the document layer. The import types that post a change need both
    // the stored and the edited values, so committing the documents here would leave them nothing
    // to compare.
    if (edit) edit(*documents);
    ComPtr<ILayer> layer = Register();
    const bool pending = AsRegister(layer.Get())->ImportData(documents.Get(), importType);
    layer->CommitUpdates(false);
    return pending;
  }
};

// The import types differ in what they take from a document: type 2 its current values, type 5 the
// same values negated, types 1 and 3 the difference between the stored and the edited row. The
// expected lists are complete, so a stray movement of an untouched document fails the case too.
TEST_F(RegisterPosting, ImportTypesAndStateChangesLeaveTheirMovements) {
  struct Case {
    const char* what;
    int32_t importType;
    std::function<void(ILayer&)> edit;
    std::vector<std::string> movements;
  };
  const Case cases[] = {
      {"type 2 adds every mapped document; the unmapped one posts nothing", 2, {},
       {"0701 2025 1 100", "0702 2025 2 50"}},
      {"type 2: documents of one combination add up into one movement", 2,
       [](ILayer& d) {
         // Document 3 gets the code and state of document 1, and the year is the same already, so
         // both fall into one combination: 100 + 70 = 170 in a single row.
         EditDocument(d, 3, {{"DocStateRef", Variant(2)}, {"КБК", Variant("0701")}});
       },
       {"0701 2025 1 170", "0702 2025 2 50"}},
      {"type 5 removes every mapped document", 5, {}, {"0701 2025 1 -100", "0702 2025 2 -50"}},
      {"type 1: unmapped to mapped posts the new values", 1,
       [](ILayer& d) { EditDocument(d, 3, {{"DocStateRef", Variant(2)}}); }, {"0703 2025 1 70"}},
      {"type 1: mapped to unmapped removes the old values", 1,
       [](ILayer& d) { EditDocument(d, 1, {{"DocStateRef", Variant(1)}}); }, {"0701 2025 1 -100"}},
      {"type 1: between two mapped states moves the amount", 1,
       [](ILayer& d) { EditDocument(d, 1, {{"DocStateRef", Variant(3)}}); },
       {"0701 2025 1 -100", "0701 2025 2 100"}},
      {"type 3 posts the change of every document; unchanged ones cancel out", 3,
       [](ILayer& d) { EditDocument(d, 1, {{"Сумма", Variant(130.0)}}); }, {"0701 2025 1 30"}},
      {"type 1: a change under a hundredth is dropped, a hundredth stays", 1,
       [](ILayer& d) {
         // Document 1 changes by 0.009 and leaves no movement, while document 2 changes by 50.01 -
         // 50 = 0.01, the smallest difference that still posts. The amount is read back with a
         // decimal comma.
         EditDocument(d, 1, {{"Сумма", Variant(100.009)}});
         EditDocument(d, 2, {{"Сумма", Variant(50.01)}});
       },
       {"0702 2025 2 0,01"}},
      {"type 1: an inserted mapped document posts, a deleted one is removed", 1,
       [](ILayer& d) {
         // The new row has document state 3, so it posts under register state 2. It must be posted
         // to the dataset before Locate moves the cursor to document 2, whose stored 50 then comes
         // back as -50.
         TStaticSet& data = *d.GetData();
         data.Append();
         data.FieldByName("DocStateRef").SetAsInteger(3);
         data.FieldByName("КБК").SetAsString("0704");
         data.FieldByName("Год").SetAsInteger(2026);
         data.FieldByName("Сумма").SetAsFloat(8);
         data.Post();
         ASSERT_TRUE(data.Locate("ID", Variant(2)));
         data.Delete();
       },
       {"0702 2025 2 -50", "0704 2026 2 8"}},
  };
  // All cases share one database, so both tables are emptied and the same three documents inserted
  // again; otherwise the movements of one case would show up in the next.
  for (const Case& c : cases) {
    Execute("delete from REG_MOVES");
    Execute("delete from DOC_REQUESTS");
    AddThreeDocuments();
    PostAndSave(c.importType, c.edit);
    EXPECT_THAT(Movements(), ElementsAreArray(c.movements)) << c.what;
  }
}

// The lines of document 500 carry state 1, which posts nothing by itself, while the document
// carries state 2. Movements in register state 1 can therefore come only from the document's
// state.
TEST_F(RegisterPosting, ADocumentPostsItsLinesWithItsStateAndItsLinesAloneAreNotPostedAgain) {
  Execute("insert into DOC_HEADERS (ID, LayerRef, DocStateRef) values (500, 3005, 2)");
  AddDocument(1, 1, "0701", 2025, 100);
  AddDocument(2, 1, "0702", 2026, 40);
  // State 2 would post this line as "0709 2025 1 9" if lines were picked up without their
  // document.
  AddDocument(3, 2, "0709", 2025, 9);  // a line of no document
  Execute("update DOC_REQUESTS set DOC_NO = 500 where ID in (1, 2)");
  ComPtr<ILayer> documents = manager_->CreateLayer(Variant("Док.Документы"));
  documents->Open(nullptr, false);
  ComPtr<ILayer> layer = Register();
  EXPECT_TRUE(AsRegister(layer.Get())->ImportData(documents.Get(), 2));
  ComPtr<ILayer> lines = documents->GetDetail("Строки", false, false);
  ASSERT_TRUE(lines);
  // Both imports go into the same register layer before a single commit, so lines posted a second
  // time would also show in the movements below.
  EXPECT_FALSE(AsRegister(layer.Get())->ImportData(lines.Get(), 2)) << "posted through the document";
  layer->CommitUpdates(false);
  EXPECT_THAT(Movements(), ElementsAre("0701 2025 1 100", "0702 2026 1 40")) << "the document's state, not the lines'";
}

TEST_F(RegisterPosting, SavingTwiceWritesNothingTheSecondTime) {
  AddThreeDocuments();
  ComPtr<ILayer> documents = Documents();
  ComPtr<ILayer> layer = Register();
  EXPECT_TRUE(AsRegister(layer.Get())->ImportData(documents.Get(), 2));
  EXPECT_TRUE(layer->GetUpdatesPending());
  layer->CommitUpdates(false);
  EXPECT_FALSE(layer->GetUpdatesPending());
  layer->CommitUpdates(false);
  EXPECT_THAT(Movements(), ElementsAre("0701 2025 1 100", "0702 2025 2 50"));
  // Type 1 works from the unsaved changes of the document layer. These documents were only opened,
  // so there is no difference to post and the result is false.
  EXPECT_FALSE(AsRegister(layer.Get())->ImportData(documents.Get(), 1))
      << "type 1 on a layer without pending updates posts nothing";
  EXPECT_EQ(Rows("select count(*) from REG_MOVES where LayerRef = 3001"), std::vector<std::string>{"2"});
}

TEST_F(RegisterPosting, RecountReversalAndFullRewrite) {
  AddThreeDocuments();
  // These two rows equal what documents 1 and 2 post, so the first recount below has a difference
  // of zero. The last argument is the code index, the one before it the movement date.
  AddMovement(11, "0701", 2025, 1, 100, 20240101, 1);
  AddMovement(12, "0702", 2025, 2, 50, 20240101, 2);

  // The stored balance is what the documents make: reversing it and posting them again writes
  // nothing new.
  PostAndSave(6);
  EXPECT_THAT(Movements(), ElementsAre("0701 2025 1 100", "0702 2025 2 50"));
  // Reversal keeps the states of the balance it reverses.
  Execute("update DOC_REQUESTS set AMOUNT = 120 where ID = 1");
  // The stored 100 is taken back and 120 posted. The storage may hold this as several rows, so the
  // check compares sums per code and state instead of single movements.
  PostAndSave(6);
  EXPECT_THAT(Rows("select CODE, DocStateRef, sum(AMOUNT) from REG_MOVES group by CODE, DocStateRef"),
              ElementsAre("0701 1 120", "0702 2 50"));

  // A recount replaces the balance by what the documents make now, new combinations included.
  Execute("update DOC_REQUESTS set AMOUNT = 130 where ID = 1");
  Execute("update DOC_REQUESTS set DocStateRef = 2 where ID = 3");
  ComPtr<ILayer> layer = Register();
  // Document 1 now makes 130 and document 3, just moved to a mapped state, adds 70 under a code
  // the register did not hold before.
  AsRegister(layer.Get())->ImportData(Documents().Get(), 4);
  layer->CommitUpdates(false);
  EXPECT_THAT(Rows("select CODE, DocStateRef, sum(AMOUNT) from REG_MOVES group by CODE, DocStateRef"),
              ElementsAre("0701 1 130", "0702 2 50", "0703 1 70"));

  // Type 7 rewrites the stored rows with what is pending.
  ComPtr<ILayer> rewrite = Register();
  // Type 7 brings in no amounts of its own here; the type 2 import that follows supplies the rows,
  // and the commit then swaps the stored ones for them. Movements() lists single rows, so any
  // correction left over from the recounts above would show as an extra entry.
  EXPECT_TRUE(AsRegister(rewrite.Get())->ImportData(Documents().Get(), 7));
  AsRegister(rewrite.Get())->ImportData(Documents().Get(), 2);
  rewrite->CommitUpdates(false);
  EXPECT_THAT(Movements(), ElementsAre("0701 2025 1 130", "0702 2025 2 50", "0703 2025 1 70"));
}

TEST_F(RegisterPosting, ASaveThatFailsHalfWayLeavesTheStorageAndThePendingRowsAsTheyWere) {
  AddThreeDocuments();
  // A row stored beforehand tells an untouched table from one that was emptied or partly written
  // by the failed save.
  AddMovement(11, "0701", 2025, 1, 100);
  ComPtr<ILayer> layer = Register();
  AsRegister(layer.Get())->ImportData(Documents().Get(), 2);
  bool failing = true;
  std::vector<std::string> events;
  // The handler reads the flag by reference, so clearing it later lets the same layer save with
  // the same handler still connected. It throws just before the transaction closes, after the save
  // has begun.
  layer->ConnectController("ПередЗакрытиемТранзакции", MakeController([&](IParamValues*) {
                             if (failing) throw EBaseException("test", "сбой перед закрытием транзакции");
                           }));
  layer->ConnectController("ОшибкаСохраненияИзменений",
                           MakeController([&](IParamValues*) { events.push_back("ошибка"); }));
  try {
    layer->CommitUpdates(false);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "сбой перед закрытием транзакции");
  }
  EXPECT_THAT(events, ElementsAre("ошибка"));
  EXPECT_THAT(Movements(), ElementsAre("0701 2025 1 100")) << "the storage table is unchanged";
  EXPECT_TRUE(layer->GetUpdatesPending()) << "the save stays pending";
  failing = false;
  layer->CommitUpdates(false);
  // The retry writes the kept pending rows once: the movement stored earlier stays, and the two
  // imported ones join it. The equal 0701 rows are the old movement and the new one.
  EXPECT_THAT(Movements(), ElementsAre("0701 2025 1 100", "0701 2025 1 100", "0702 2025 2 50"));
}

TEST_F(RegisterPosting, APostingThatFailsLeavesTheRegistersDataAsBefore) {
  AddThreeDocuments();
  ComPtr<ILayer> documents = Documents();
  ComPtr<ILayer> layer = Register();
  AsRegister(layer.Get())->ImportData(documents.Get(), 2);
  const int before = layer->GetData()->RecordCount();
  // The handler is connected after the first import, so only the second one can fail. It throws
  // for one state name alone, which lets the import get under way before it breaks off.
  layer->ConnectController("ОкончаниеИмпортаДокумента", MakeController([](IParamValues* params) {
                             if (params->Get_AsString("ИмяСостояния") == "Утверждено")
                               throw EBaseException("test", "документ не принят");
                           }));
  EXPECT_THROW(AsRegister(layer.Get())->ImportData(documents.Get(), 2), EBaseException);
  EXPECT_EQ(layer->GetData()->RecordCount(), before);
  // Had rows of the failed import stayed behind, the saved amounts would exceed the 100 and 50 of
  // the first import.
  layer->CommitUpdates(false);
  EXPECT_THAT(Movements(), ElementsAre("0701 2025 1 100", "0702 2025 2 50"));
}

// Code 0701 already has index 4 through a movement of another year and keeps it in 2025. The new
// codes continue from the highest index in use with 5 and 6; the unused numbers 1 to 3 are not
// filled.
TEST_F(RegisterPosting, NewCombinationsGetTheNextFreeIndexes) {
  AddMovement(11, "0701", 2024, 1, 10, 20240101, 4);
  AddDocument(1, 2, "0701", 2025, 1);
  AddDocument(2, 2, "0705", 2025, 2);
  AddDocument(3, 2, "0706", 2025, 3);
  PostAndSave(2);
  EXPECT_THAT(Rows("select CODE, CODE_IDX from REG_MOVES"),
              ElementsAre("0701 4", "0701 4", "0705 5", "0706 6"));
}

// Within the range, movements of one code, year and state merge into one dated at the end of the
// range: 10 + 15 = 25 on 20241231. The 7 in state 2 and the 3 of code 0702 stay separate but take
// the new date too, and the 100 dated 20250101 keeps both its date and its amount.
TEST_F(RegisterPosting, CollapseKeepsTheTotalsPerStateInTheRangeAndIndexesStayConsistent) {
  AddMovement(1, "0701", 2025, 1, 10, 20240105, 1);
  AddMovement(2, "0701", 2025, 1, 15, 20240207, 1);
  AddMovement(3, "0701", 2025, 2, 7, 20240301, 1);
  AddMovement(4, "0702", 2025, 1, 3, 20240301, 2);
  AddMovement(5, "0701", 2025, 1, 100, 20250101, 1);  // outside the range
  ComPtr<ILayer> layer = Register();
  EXPECT_EQ(AsRegister(layer.Get())->Collapse(20240101, 20241231), 1);
  EXPECT_THAT(Rows("select CODE, DocStateRef, REG_DATE, CODE_IDX, AMOUNT from REG_MOVES"),
              ElementsAre("0701 1 20241231 1 25", "0701 1 20250101 1 100", "0701 2 20241231 1 7",
                          "0702 1 20241231 2 3"));
  EXPECT_EQ(AsRegister(layer.Get())->Collapse(20240101, 20241231), 0) << "one movement per combination already";
  EXPECT_EQ(AsRegister(layer.Get())->RecalcIndexes(), 0) << "consistent indexes change nothing";
  // Code 0702 now shares index 1 with code 0701, which breaks the rule that different codes have
  // different indexes. The recalculation reports one change and gives 0702 index 2 again.
  Execute("update REG_MOVES set CODE_IDX = 1 where CODE = '0702'");
  EXPECT_EQ(AsRegister(layer.Get())->RecalcIndexes(), 1);
  EXPECT_THAT(Rows("select distinct CODE, CODE_IDX from REG_MOVES"), ElementsAre("0701 1", "0702 2"));
}

TEST_F(RegisterPosting, TheRegisterControllersDriveARealRegisterByName) {
  AddThreeDocuments();
  AddMovement(11, "0701", 2025, 1, 10, 20240105, 3);
  AddMovement(12, "0701", 2025, 1, 15, 20240207, 3);
  ComPtr<ILayer> layer = Register();
  auto import = MakeCom<TParamValues>();
  import->Set_Value("Слой", Variant(Documents()));
  import->Set_Value("Регистр", Variant(layer));
  import->Set_AsInteger("ТипИмпорта", 2);
  FindController("Платформа.Слои.Регистры.ИмпортДанных")->Execute(import.Get());
  // The import leaves its rows pending in this layer. They have to be saved first, because the two
  // controllers below are given the register's alias and not this layer.
  layer->CommitUpdates(false);
  // Two movements stored beforehand plus one each for documents 1 and 2; document 3 is unmapped.
  EXPECT_EQ(Movements().size(), 4u);

  auto collapse = MakeCom<TParamValues>();
  collapse->Set_AsString("АлиасРегистра", "Рег.Расходы");
  collapse->Set_AsInteger("ДатаОт", 20240101);
  collapse->Set_AsInteger("ДатаПо", 20240331);
  FindController("Платформа.Слои.Регистры.СвернутьРегистр")->Execute(collapse.Get());
  EXPECT_EQ(collapse->Get_AsInteger("результат"), 1);

  auto recalc = MakeCom<TParamValues>();
  recalc->Set_AsString("АлиасРегистра", "Рег.Расходы");
  FindController("Платформа.Слои.Регистры.ПересчитатьИндексы")->Execute(recalc.Get());
  // Code 0701 keeps the index 3 it was stored with and 0702 got the next one, 4, when it was
  // posted, so the recalculation leaves both alone.
  EXPECT_THAT(Rows("select distinct CODE, CODE_IDX from REG_MOVES"), ElementsAre("0701 3", "0702 4"));
}

}  // namespace
