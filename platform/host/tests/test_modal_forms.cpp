// The host's handbook forms without a screen: the records each class lists, the chosen record
// read back from "ssDetail", scripted choices and cancels, and the project answering the service
// once a workplace published it.

#include <gmock/gmock.h>

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/host/uDialogService.h"
#include "platform/host/uHostProject.h"
#include "platform/host/uHostSchema.h"
#include "platform/host/uHostSql.h"
#include "platform/host/uModalForms.h"
#include "platform/zelmar5/db/uTestDatabase.h"

using namespace mv;

namespace {

constexpr const char* kLayers =
    "insert into Layers (ID, Name) values (2061, 'Расходы');"
    "insert into Layers (ID, Name) values (2060, 'Доходы');";

class ModalForms : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host's tables must be in place before the users are inserted.
    EnsureHostSchema(db_.Connection());
    ExecuteSql(db_.Connection(), "insert into DBUsers (ID, UserName) values (7, 'petrov')");
    ExecuteSql(db_.Connection(), "insert into DBUsers (ID, UserName) values (5, 'ivanov')");
    forms_ = MakeCom<THeadlessModalForms>(db_.Connection());
  }
  // Shows a new form of the class; answers the modal result with the chosen ID and NAME.
  std::tuple<int32_t, Variant, Variant> Show(const GUID& classID) {
    auto form = forms_->CreateForm(classID);
    form->SetCaption("Выбор");
    // Opens the form's data, without which it would list nothing and showing it would throw.
    PrepareModalForm(*form);
    const int32_t result = form->ShowModal();
    return {result, form->GetDataSetValue(kModalFormDetail, "ID"), form->GetDataSetValue(kModalFormDetail, "NAME")};
  }

  // Declared before the forms, which work on its connection, so that it is destroyed after them.
  TestDatabase db_{kLayers};
  ComPtr<THeadlessModalForms> forms_;
};

TEST_F(ModalForms, EachClassListsItsRecordsByName) {
  const struct {
    GUID classID;
    std::vector<std::pair<int32_t, std::string>> records;
  } cases[] = {
      {Class_fLayerHandbook_Budget, {{2060, "Доходы"}, {2061, "Расходы"}}},
      {Class_fLayerHandbook_URM, {{2060, "Доходы"}, {2061, "Расходы"}}},
      {Class_fUserHandbook_Budget, {{5, "ivanov"}, {7, "petrov"}}},
  };
  for (const auto& c : cases) {
    std::vector<std::pair<int32_t, std::string>> listed;
    for (const auto& record : ModalFormRecords(db_.Connection(), c.classID)) listed.emplace_back(record.id, record.name);
    EXPECT_EQ(listed, c.records) << GuidToString(c.classID);
  }
  EXPECT_THROW(ModalFormRecords(db_.Connection(), GuidLiteral("{00000000-0000-0000-0000-000000000001}")),
               EIllegalArgumentException);
}

TEST_F(ModalForms, ScriptedChoicesAndCancelsAnswerInOrder) {
  // One queue serves all forms: the answers are used in this order even though the third form is
  // of another class. The modal result is 1 for a choice and 2 for a cancel, which leaves no
  // record to read.
  forms_->ExpectChoice(2061);
  forms_->ExpectCancel();
  forms_->ExpectChoice(7);
  EXPECT_EQ(Show(Class_fLayerHandbook_Budget), std::make_tuple(1, Variant(2061), Variant("Расходы")));
  const auto [cancelled, id, name] = Show(Class_fLayerHandbook_Budget);
  EXPECT_EQ(cancelled, 2);
  EXPECT_TRUE(id.IsNull());
  EXPECT_TRUE(name.IsNull());
  EXPECT_EQ(Show(Class_fUserHandbook_Budget), std::make_tuple(1, Variant(7), Variant("petrov")));
  // The cancelled form counts as shown too.
  EXPECT_EQ(forms_->ShownCaptions(), std::vector<std::string>(3, "Выбор"));
}

TEST_F(ModalForms, AFormListsItsRecordsOnceItsDataIsOpened) {
  auto form = forms_->CreateForm(Class_fLayerHandbook_Budget);
  EXPECT_FALSE(form->DataSetActive(kModalFormCaption));
  forms_->ExpectChoice(2061);
  // The failed showing still uses up its answer. Otherwise 2061 would remain queued and be chosen
  // by the next showing, which is expected to throw.
  EXPECT_THROW(form->ShowModal(), EUnexpectedDialog) << "a form whose data was not opened lists nothing";
  PrepareModalForm(*form);
  EXPECT_TRUE(form->DataSetActive(kModalFormCaption));
  // Inserted after the form read its records, so 2062 is unlisted until the data is read again.
  ExecuteSql(db_.Connection(), "insert into Layers (ID, Name) values (2062, 'Новый')");
  PrepareModalForm(*form);  // active already: not read again
  forms_->ExpectChoice(2062);
  EXPECT_THROW(form->ShowModal(), EUnexpectedDialog);
  // Unlike the preparation, this reads the records again although the data is active already.
  form->OpenData();
  forms_->ExpectChoice(2062);
  EXPECT_EQ(form->ShowModal(), 1);
  EXPECT_EQ(form->GetDataSetValue(kModalFormDetail, "NAME"), Variant("Новый"));
  EXPECT_THROW(forms_->CreateForm(GuidLiteral("{00000000-0000-0000-0000-000000000001}")), EIllegalArgumentException);
}

TEST_F(ModalForms, UnexpectedShowsAndUnlistedChoicesFailLoudly) {
  // Nothing is queued, so the showing throws instead of waiting for an answer or making one up.
  EXPECT_THROW(Show(Class_fLayerHandbook_Budget), EUnexpectedDialog);
  forms_->ExpectChoice(9999);
  EXPECT_THROW(Show(Class_fLayerHandbook_Budget), EUnexpectedDialog);
  // The unlisted choice was taken from the queue although it failed.
  EXPECT_EQ(forms_->PendingChoices(), 0u);
}

TEST_F(ModalForms, TheProjectAnswersThePublishedService) {
  THostProjectOptions options;
  options.connection = db_.Settings();
  options.login = "petrov";
  auto project = MakeCom<THostProject>(std::move(options));
  IUnknown* unknown = static_cast<IRegistry*>(project.Get());
  EXPECT_FALSE(QueryAs<IModalFormX>(unknown));
  project->PublishInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
  // The project must hand out the very object that was published, so the pointers are compared.
  EXPECT_EQ(QueryAs<IModalFormX>(unknown).Get(), static_cast<IModalFormX*>(forms_.Get()));
  // Withdrawing names the object as well as the interface; afterwards the project answers as it
  // did before publishing.
  project->WithdrawInterface(IModalFormX::IID, static_cast<IModalFormX*>(forms_.Get()));
  EXPECT_FALSE(QueryAs<IModalFormX>(unknown));
}

}  // namespace
