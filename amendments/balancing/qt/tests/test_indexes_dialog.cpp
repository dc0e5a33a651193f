// The index dialog of an operation: the three whole numbers it writes into the operation's
// properties, and what a cancelled or wrongly filled dialog leaves.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "amendments/balancing/qt/uIndexesDialog.h"
#include "amendments/balancing/tests/uBasisOperationsFixture.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Runs the index dialog's controller without a user: a test first sets the answer, then runs the
// controller on an operations list and reads the properties back as one line of name and value
// pairs. The answer is a modal runner that stays installed until the next one replaces it, so it
// has to be set before the run it is meant for. Errors come back as text, an empty string meaning
// none.
class IndexesDialog : public BasisOperations {
 protected:
  void TearDown() override {
    SetModalRunner(nullptr);
    BasisOperations::TearDown();
  }
  // Answers the next dialog with the three texts, pressing OK or Cancel.
  void Answer(std::vector<const char*> texts, bool ok) {
    // The texts are captured by copy, because the runner is called only later, after Answer has
    // returned.
    SetModalRunner([texts, ok](TForm& shown) {
      auto* form = dynamic_cast<TIndexesForm*>(&shown);
      ASSERT_NE(form, nullptr) << "another form was shown";
      EXPECT_EQ(form->Caption(), QString("Заполение имени операции"));
      // The texts fill the edits by position, so there must be no more of them than the form has
      // edits.
      for (size_t i = 0; i < texts.size(); ++i) form->indexEdits[i]->SetText(QString::fromUtf8(texts[i]));
      (ok ? form->okButton : form->cancelButton)->Click();
    });
  }
  std::string Run(const ComPtr<ILayer>& list) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("СписокОпераций", ComPtr<IUnknown>(list));
    try {
      CreateController(kShowIndexesFormName)->Execute(params.Get());
    } catch (const EBaseException& e) {
      return e.Message();
    }
    return "";
  }
  static std::string Properties(ILayer& list) {
    TStaticSet& rows = *list.GetDetail("Свойства", false, false)->GetData();
    std::string out;
    // The walk moves the detail's current row and leaves it past the last one.
    for (rows.First(); !rows.Eof(); rows.Next())
      out += rows.FieldByName("Имя").AsString() + "=" + rows.FieldByName("Значение").AsString() + " ";
    return out;
  }
};

TEST_F(IndexesDialog, ConfirmedIndexesBecomeTheOperationsProperties) {
  ComPtr<ITruncBalanceManItf> manager = Manager({}, "1");
  ComPtr<ILayer> list = OnOperation(manager, 123);
  Answer({"5", " 7 ", "-3"}, true);
  EXPECT_EQ(Run(list), "");
  // The spaces around 7 are gone and the negative number is accepted; the sum that was there
  // before stays first.
  EXPECT_EQ(Properties(*list), "Сумма=10 Индекс=5 Индекс1=7 Индекс2=-3 ");
  Answer({"6", "7", "8"}, true);
  EXPECT_EQ(Run(list), "");
  EXPECT_EQ(Properties(*list), "Сумма=10 Индекс=6 Индекс1=7 Индекс2=8 ") << "the rows are changed, not added again";
}

TEST_F(IndexesDialog, ACancelledOrWrongDialogWritesNothing) {
  ComPtr<ITruncBalanceManItf> manager = Manager({}, "1");
  ComPtr<ILayer> list = OnOperation(manager, 123);
  // Only the second text is wrong, yet the valid 5 before it must not be written either.
  Answer({"5", "x", "1"}, true);
  EXPECT_NE(Run(list), "");
  EXPECT_EQ(Properties(*list), "Сумма=10 ");

  TStaticSet& operations = *list->GetData();
  operations.Edit();
  operations.FieldByName("ИмяОперации").SetAsString("Переименована");
  // The posted rename gives the list a pending change, without which the check after the cancelled
  // dialog would prove nothing.
  operations.Post();
  Answer({"5", "6", "7"}, false);
  EXPECT_EQ(Run(list), kIndexesCancelled);
  EXPECT_FALSE(operations.UpdatesPending()) << "the list's pending changes are dropped";
  EXPECT_EQ(Properties(*list), "Сумма=10 ");
}

}  // namespace
