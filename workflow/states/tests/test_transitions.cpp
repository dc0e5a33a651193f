// Running a transition between assemblies and preparing its correspondence tables, over the
// transition descriptions of a throw-away database (transitions_fixture.sql).

#include "workflow/states/tests/uStateControllersFixture.h"

#include "engine/components/uVariablesUtils.h"
#include "engine/manager/uLayerDescriptionItf.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// The tests call the controllers by name and pass layers through a parameter set, so a controller
// acts on whatever record those layers stand on. Each test therefore positions its layer before
// Execute.
class Transitions : public StateControllers {
 protected:
  Transitions() : StateControllers({"transitions_fixture.sql"}) {}
};

TEST_F(Transitions, ATransitionCopiesItsStepsInActionOrder) {
  std::vector<std::string> copied;
  ComPtr<ILayer> transition = Open("Тест.Переходы");
  // The layer itself is passed below, not an ID, so its current record selects the transition to
  // run.
  transition->GetData()->First();
  RegisterHandler("Платформа.Версионность.Формирование.КопироватьДанныеСПерекодировкой", [&](IParamValues* p) {
    // Identity is compared through IUnknown: under COM rules one object always answers the same
    // IUnknown pointer, while its other interface pointers may differ.
    EXPECT_EQ(p->Get_AsItf("Переход").Get(), QueryAs<IUnknown>(transition).Get());
    copied.push_back(p->Get_AsString("АлиасСлоя"));
  });
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("Переход", transition);
  CreateController("Платформа.Версионность.Формирование.ВыполнитьПереход")->Execute(params.Get());
  EXPECT_THAT(copied, ElementsAre("А", "Б", "В"));
  EXPECT_EQ(transition->GetDetail("ПорядокПерехода", false, false)->GetData()->IndexFieldNames(), "")
      << "the steps are left unordered";
}

TEST_F(Transitions, ACorrespondenceTableIsEditableAsItsGroupSaysAndItsColumnsOpenHandbooksInTheirAssembly) {
  ComPtr<ILayer> descriptions = Open("Платформа.Версионность.Формирование.ОписаниеПереходов");
  ComPtr<ILayer> headers = Open("Тест.ТаблицыСоответствия");
  // The table of header `id` as the editor prepares it.
  const auto prepared = [&](int id) {
    // The header must be current before its detail is taken. The last call, for header 1, leaves
    // the headers there for the column checks below.
    headers->GetData()->Locate("ID", Variant(id));
    ComPtr<ILayer> table = headers->GetDetail("Таблица", false, false);
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("МетаДанные", descriptions);
    params->Set_AsItf("Метаданные", descriptions);
    params->Set_AsItf("ТаблицаСоответсвия", table);
    params->Set_AsItf("Заголовок", headers);
    CreateController("Платформа.Версионность.Формирование.ПоказатьТаблицуСоответствияВерсий")->Execute(params.Get());
    return table;
  };
  // The flag runs opposite to the lock: an unlocked group gives 1 (read only), a locked one gives
  // 0 (editable).
  EXPECT_EQ(prepared(2)->GetDescription()->Get_ReadOnly(), 1) << "its group is not locked";
  ComPtr<ILayer> table = prepared(1);
  EXPECT_EQ(table->GetDescription()->Get_ReadOnly(), 0) << "its group is locked";

  // A handbook opened from a column gets the assembly its side of the transition reads.
  const auto assembly = [&](const char* field) {
    // A fresh target for each call keeps the assembly found for one column from showing up in the
    // answer for the next.
    ComPtr<IVariables> target = CoVariables::Create();
    auto call = MakeCom<TParamValues>();
    call->Set_AsString("ИмяПоля", field);
    PassLayerParams(QueryAs<IObject>(table).Get(), table->GetContextParams().Get(), target.Get(), 5,
                    QueryAs<IConnectionPoints>(table).Get(), call.Get());
    return target->Get("$Version.Сборка").IsNullOrEmpty() ? std::string() : target->Get("$Version.Сборка").AsString();
  };
  // Both columns belong to one table, so the differing answers show that the field name in the
  // call picks the assembly.
  EXPECT_EQ(assembly("СтарыйА"), "2024");
  EXPECT_EQ(assembly("НовыйА"), "2025");
  // Preparing this table succeeded above. The bad column is reported only when its parameters are
  // passed, and the message names both the metadata layer and the field.
  EXPECT_EQ(ErrorOf([&] { assembly("СтарыйБ"); }),
            "Не верно описан слой метаданных для таблицы соответсвия: "
            "Платформа.Версионность.Формирование.ОписаниеПереходов, поле: СтарыйБ");
}

}  // namespace
