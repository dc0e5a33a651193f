// The register maintenance controllers against a register double: importing a layer and joining
// the register to it, rebuilding indexes behind a confirmation, collapsing movements.

#include <gmock/gmock.h>

#include "controllers/tests/uDocumentsFixture.h"
#include "engine/layer/uLayerRegisterItf.h"
#include "engine/manager/uLayerRegisterDefs.h"

using namespace mv;
using mv::testing::DocumentsFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Stands in for a register: import, index rebuild and collapse leave one line each in calls, in
// the order they come, and return preset answers. The tests read that list to learn which
// arguments a controller passed on.
class TRegisterDouble : public ComImplements<TBaseObject, ILayerRegister> {
 public:
  // The call is noted before the result is returned, so a failed import is in the list as well.
  bool ImportData(ILayer* source, int32_t importType) override {
    calls.push_back("import " + source->GetDescription()->Get_Alias() + " " + std::to_string(importType));
    return importSucceeds;
  }
  void GetCurrentData(IVariables*, int32_t) override {}
  ComPtr<ILayerRegisterDef> GetDefinition() override { return {}; }
  int32_t RecalcIndexes() override {
    calls.push_back("indexes");
    return 0;
  }
  int32_t Collapse(int32_t from, int32_t to) override {
    calls.push_back("collapse " + std::to_string(from) + " " + std::to_string(to));
    return 42;
  }
  std::vector<std::string> calls;
  bool importSucceeds = true;
};

// Notes the layers it is asked to join.
class TJoinDouble : public ComImplements<TBaseObject, IController> {
 public:
  void Execute(IParamValues* params) override {
    auto header = params->Get_Value("Заголовок").AsInterface<ILayer>();
    // The register is recognised by comparing pointers, so expectedRegister must have been
    // obtained by the same cast as the pointer inside Register().
    joined.push_back((params->Get_Value("Слой").IfUnknown() == expectedRegister ? std::string("register") : "other") +
                     " to " + header->GetDescription()->Get_Alias());
  }
  std::vector<std::string> joined;
  // Not owned: the fixture's register_ keeps the object alive while a test runs.
  IUnknown* expectedRegister = nullptr;
};

class RegisterControllers : public DocumentsFixture {
 protected:
  void SetUp() override {
    DocumentsFixture::SetUp();
    join_->expectedRegister = static_cast<ILayerRegister*>(register_.Get());
    // The import controller finds its joining step by this name, so the double takes that place
    // and no real join is needed.
    ControllersFactory()->Registrator()->RegisterInstance("Платформа.Слои.ДобавитьСлойВОбъединенные", ComPtr<IController>(join_));
  }
  // The parameters are returned because a controller can write its answer back into them, as the
  // collapse test reads.
  ComPtr<TParamValues> Run(const char* name, std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    CreateController(name)->Execute(params.Get());
    return params;
  }
  Variant Register() { return Variant(ComPtr<IUnknown>(static_cast<ILayerRegister*>(register_.Get()))); }

  ComPtr<TRegisterDouble> register_ = MakeCom<TRegisterDouble>();
  ComPtr<TJoinDouble> join_ = MakeCom<TJoinDouble>();
};

TEST_F(RegisterControllers, ImportJoinsTheRegisterToTheSourceOnlyAfterASuccessfulImportWhenAsked) {
  ComPtr<ILayer> source = OpenDocuments();
  Run("Платформа.Слои.Регистры.ИмпортДанных", {{"Слой", Variant(source)}, {"Регистр", Register()}});
  Run("Платформа.Слои.Регистры.ИмпортДанных",
      {{"Слой", Variant(source)}, {"Регистр", Register()}, {"ТипИмпорта", Variant(3)}, {"ДобавитьВОбъединенные", Variant(true)}});
  register_->importSucceeds = false;
  Run("Платформа.Слои.Регистры.ИмпортДанных",
      {{"Слой", Variant(source)}, {"Регистр", Register()}, {"ДобавитьВОбъединенные", Variant(true)}});
  // The third import fails but is still called, which gives three imports and one join. Type 1
  // appears where no ТипИмпорта was given.
  EXPECT_THAT(register_->calls, ElementsAre("import Документы.Платежи 1", "import Документы.Платежи 3", "import Документы.Платежи 1"));
  EXPECT_THAT(join_->joined, ElementsAre("register to Документы.Платежи"));
  EXPECT_EQ(FailureOf([&] { Run("Платформа.Слои.Регистры.ИмпортДанных", {{"Слой", Variant(source)}, {"Регистр", Variant(source)}}); }),
            "TLayerRegisterImportData: Переданный параметр не является регистром!");
}

TEST_F(RegisterControllers, IndexesAreRebuiltOnlyAfterAYesAndALayerThatIsNoRegisterIsRefusedAfterIt) {
  // The alias is put in front of whatever the caller adds; an initializer list cannot be extended,
  // hence the vector. The register is named by alias only, so the double plays no part here.
  const auto recalc = [&](std::initializer_list<std::pair<const char*, Variant>> more) {
    std::vector<std::pair<const char*, Variant>> values{{"АлиасРегистра", Variant("Документы.Платежи")}};
    values.insert(values.end(), more.begin(), more.end());
    auto params = MakeCom<TParamValues>();
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    CreateController("Платформа.Слои.Регистры.ПересчитатьИндексы")->Execute(params.Get());
  };
  dialogs_->Expect(dbNo, "Подтверждение", "Обновить индексы регистра Документы.Платежи?");
  // The layer is no register, yet after a No nothing fails: the question comes before the layer is
  // examined.
  recalc({{"БезСообщений", Variant(false)}});
  EXPECT_EQ(dialogs_->PendingQuestions(), 0u);

  dialogs_->Expect(dbYes, "Подтверждение", "Обновить индексы регистра Документы.Платежи?");
  EXPECT_EQ(FailureOf([&] { recalc({{"БезСообщений", Variant(false)}}); }), "Слой Документы.Платежи не является регистром!");
  EXPECT_EQ(FailureOf([&] { recalc({}); }), "Слой Документы.Платежи не является регистром!") << "no question by default";
  EXPECT_TRUE(dialogs_->ShownMessages().empty());
}

TEST_F(RegisterControllers, CollapseWritesTheAnswerInLowerCaseAndPrefersTheGivenRegister) {
  // The alias leads to no layer. The run succeeds only because the register object is taken and
  // the alias does not matter.
  auto params = Run("Платформа.Слои.Регистры.СвернутьРегистр",
                    {{"ДатаПо", Variant(20251231)}, {"Регистр", Register()}, {"АлиасРегистра", Variant("Нет.Такого")}});
  EXPECT_EQ(params->Get_Value("результат").AsInt32(), 42);
  Run("Платформа.Слои.Регистры.СвернутьРегистр", {{"ДатаПо", Variant(20250630)}, {"ДатаОт", Variant(20250101)}, {"Регистр", Register()}});
  // A missing ДатаОт arrives as 0. The second call gives ДатаПо first and still collapses from
  // 20250101 to 20250630, since the dates are told apart by name.
  EXPECT_THAT(register_->calls, ElementsAre("collapse 0 20251231", "collapse 20250101 20250630"));
  EXPECT_THAT(FailureOf([&] { Run("Платформа.Слои.Регистры.СвернутьРегистр", {{"ДатаПо", Variant(1)}}); }),
              HasSubstr("АлиасРегистра"));
  // Only some failure is required here, with its text left open: the compared text is what
  // FailureOf gives when nothing was thrown.
  EXPECT_NE(FailureOf([&] {
              Run("Платформа.Слои.Регистры.СвернутьРегистр", {{"ДатаПо", Variant(1)}, {"АлиасРегистра", Variant("Документы.Платежи")}});
            }),
            "<нет ошибки>");
}

}  // namespace
