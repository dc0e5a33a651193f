// The balancing table of a summary form: its distribution columns, the distributed sums merged
// from the calculation layer, and the detail filters of its tabs, on the summary-form tests'
// database.

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uInterfaceCollections.h"
#include "registers/tests/uSummaryTestSupport.h"
#include "registers/uBalancePivotForm.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// The summary table starts with two rows of source "А": 0701, which the source forms also hold,
// and 0709, which they do not, so both cases are at hand.
class BalancePivotForm : public mv::testing::SummaryDatabase {
 protected:
  void SetUp() override {
    SummaryDatabase::SetUp();
    Execute("insert into SUMM (ID, CODE, YEAR_NO, SOURCE_NAME, AMOUNT, AMOUNT2) values (1, '0701', 2025, 'А', 150, 3)");
    Execute("insert into SUMM (ID, CODE, YEAR_NO, SOURCE_NAME, AMOUNT, AMOUNT2) values (2, '0709', 2025, 'А', 10, 0)");
  }
  void Prepare(ILayer& table, const char* sums) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Таблица", Variant(ComPtr<IUnknown>(&table)));
    params->Set_AsString("ПоляСумм", sums);
    CreateController(std::string(kBalancePrefix) + "ПодготовитьТаблицуБалансировки")->Execute(params.Get());
  }
  // Gives the field as "position ID label", or "нет" when it is absent. Find leaves the
  // description on the field that the getters then read, so it has to come first.
  static std::string Column(ILayer& table, const char* name) {
    ComPtr<ILayerFieldsDescription> fields = table.GetDescription()->Fields();
    if (!fields->Find(name)) return "нет";
    return std::to_string(fields->Get_FieldPosition()) + " " + std::to_string(fields->Get_ID()) + " " +
           fields->Get_DisplayLabel();
  }
  // Find stops at one field, so a duplicate shows only by walking the whole list.
  static int CountFields(ILayer& table, const std::string& name) {
    int count = 0;
    ComPtr<ILayerFieldsDescription> fields = table.GetDescription()->Fields();
    for (fields->First(); !fields->Eof(); fields->Next()) count += SameText(fields->Get_FieldName(), name);
    return count;
  }
};

TEST_F(BalancePivotForm, PreparingTwiceAddsTheDistributionColumnsOnce) {
  ComPtr<ILayer> table = Opened("Т.Свод");
  Prepare(*table, "Сумма;Сумма2");
  Prepare(*table, "Сумма,Сумма2");
  // The positions follow a pattern: the first sum stands at 900000000 + 1 × 1000000 and the second
  // at 900000000 + 2 × 1000000, with the undistributed ones 10000000 further on, so the whole
  // distributed group precedes the undistributed one.
  EXPECT_EQ(Column(*table, "СуммаDist"), "901000000 -901300001 <Планирование.ПлановыйГод> год");
  EXPECT_EQ(Column(*table, "СуммаNotDist"), "911000000 -901200000 <Планирование.ПлановыйГод> год");
  EXPECT_EQ(Column(*table, "Сумма2Dist"), "902000000 -902300001 <Планирование.ПлановыйГод1> год");
  EXPECT_EQ(Column(*table, "Сумма2NotDist"), "912000000 -902200000 <Планирование.ПлановыйГод1> год");
  EXPECT_EQ(Column(*table, "РаспредСумма"), "900000000 -900000000 Распределенная сумма");
  EXPECT_EQ(Column(*table, "НеРаспредСумма"), "910000000 -910000000 Не распределенная сумма");
  for (const char* name : {"СуммаDist", "Сумма2NotDist", "РаспредСумма"}) EXPECT_EQ(CountFields(*table, name), 1) << name;
  ComPtr<ILayerFieldsDescription> fields = table->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("Примечание"));
  EXPECT_TRUE(fields->IsReadOnly()) << "fields outside the list are locked";
  ASSERT_TRUE(fields->Find("Сумма"));
  // The planned sum is linked to its undistributed column: -901200000 is the ID of "СуммаNotDist"
  // above.
  EXPECT_EQ(fields->Get_LinkedField(), -901200000);
  EXPECT_EQ(fields->Get_LinkedName(), "Value1");
  EXPECT_EQ(table->GetData()->RecordCount(), 2) << "the rows come back";
  EXPECT_FALSE(table->GetUpdatesPending());
}

TEST_F(BalancePivotForm, DistributedSumsComeFromTheListedForms) {
  // Metadata names the sum fields; here a controller of the test's.
  ControllersFactory()->Registrator()->RegisterInstance(
      std::string(kBalancePrefix) + "ПолучитьИменаПолейСуммСводнойФормы",
      mv::testing::MakeController([](IParamValues* params) { params->Set_AsString("ПоляСумм", "Сумма"); }));
  ComPtr<ILayer> table = Opened("Т.Свод");
  Prepare(*table, "Сумма;Сумма2");
  ComPtr<ILayer> edited = Opened("Т.А");
  EditRow(*edited, "0701", "Сумма", Variant(120.0));
  auto forms = MakeCom<TStringKeyMap>();
  forms->Put("Т.А", edited);
  forms->Put("Т.Б", Opened("Т.Б"));
  auto params = MakeCom<TParamValues>();
  params->Set_Value("СводныйСлой", Variant(ComPtr<IUnknown>(table)));
  params->Set_Value("НастройкиСвФорм", Variant(1));
  params->Set_AsItf("СписокФорм", forms);
  params->Set_AsString("КлючиГруппировки", "Код,Год,Источник");
  CreateController(std::string(kBalancePrefix) + "ПересчитатьРаспределенныеСуммыВСводнойФОрме")->Execute(params.Get());
  // 150 planned less the 120 set in "Т.А" leaves 30. For 0709 the distributed sum is empty, which
  // shows as two spaces in a row, and the whole 10 stays undistributed.
  EXPECT_THAT(LayerRows(*table, {"Код", "Источник", "Сумма", "СуммаDist", "СуммаNotDist"}),
              ElementsAre("0701 А 150 120 30", "0709 А 10  10"))
      << "no row is added; a row without sources keeps an empty distributed sum";
  // 200 less the same 120 gives 80, with no second call of the recalculation.
  EditRow(*table, "0701", "Сумма", Variant(200.0));
  EXPECT_THAT(LayerRows(*table, {"Код", "Сумма", "СуммаNotDist"}), ElementsAre("0701 200 80", "0709 10 10"))
      << "a planned sum typed in moves the undistributed one, which the user cannot type into";
  // The key list must hold field names alone; a further setting behind a semicolon is refused
  // rather than passed on to the grouping.
  params->Set_AsString("КлючиГруппировки", "Код;insert=true");
  EXPECT_THROW(CreateController(std::string(kBalancePrefix) + "ПересчитатьРаспределенныеСуммыВСводнойФОрме")
                   ->Execute(params.Get()),
               EIllegalArgumentException);
}

TEST_F(BalancePivotForm, RefusesATenthSumAndNamesThatAreNoIdentifiers) {
  ComPtr<ILayer> table = Opened("Т.Свод");
  // Ten names are one too many: at the step seen in the first test, the tenth column would land on
  // 910000000, the place of "НеРаспредСумма".
  EXPECT_THROW(Prepare(*table, "a1,a2,a3,a4,a5,a6,a7,a8,a9,a10"), EIllegalArgumentException);
  EXPECT_THROW(Prepare(*table, "Сумма;Сум(ма)"), EIllegalArgumentException);
  EXPECT_THROW(Prepare(*table, "Нет"), EBaseException) << "a sum the table lacks";
}

TEST_F(BalancePivotForm, SourceFiltersQuoteTheirValuesAndComeBack) {
  ComPtr<ILayer> summary = Opened("Т.Свод");
  ComPtr<ILayer> detail = Opened("Т.А");
  Execute("update SRC_A set CODE = 'O''Brien' where ID = 2");
  // Opened again because the first layer was read before the update; `rows` is taken after this,
  // so it refers to the layer that stays.
  detail = Opened("Т.А");
  TStaticSet& rows = *detail->GetData();
  rows.SetFilter("Сумма > 0");
  rows.SetFiltered(true);
  TStaticSet& current = *summary->GetData();
  struct Case {
    const char* code;
    int found;
  };
  // The codes hold a quote, an operator word, a plain value, and a quote with brackets; each must
  // be compared as one value. Only the first and third match a row of "Т.А".
  for (const Case& c : std::vector<Case>{{"O'Brien", 1}, {"a and b", 0}, {"0701", 1}, {"x') or (1=1", 0}}) {
    current.First();
    current.Edit();
    current.FieldByName("Код").SetAsString(c.code);
    current.Post();
    // A name without "=" stands for the same field on both sides, so "Год" compares year with
    // year.
    ApplySourceFilter(detail.Get(), *summary, "Код=Код,Год", "");
    EXPECT_EQ(rows.RecordCount(), c.found) << c.code << ": " << rows.Filter();
  }
  // The last code of the loop is still in the row, and its quote comes out doubled, which keeps
  // the rest inside the literal.
  EXPECT_EQ(BuildSourceFilter(*summary, "Код=Код,Год", ""), "(Код='x'') or (1=1') and (Год=2025) ");
  current.Edit();
  current.FieldByName("Год").Clear();
  current.Post();
  // The mapping takes two steps, "Код" to "КодИст" and "КодИст" to "КодПерв", so the filter names
  // the primary form's field. The cleared year plays no part, as this mapping leaves it out.
  EXPECT_EQ(BuildSourceFilter(*summary, "Код=КодИст", "КодИст=КодПерв"), "(КодПерв='x'') or (1=1') ");
  // The year was cleared above, so the condition becomes a null test instead of an equality.
  EXPECT_EQ(BuildSourceFilter(*summary, "Год", ""), "(Год is null) ");

  auto forms = MakeCom<TStringKeyMap>();
  forms->Put("Т.А", detail);
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("СписокФормЛинейный", forms);
  CreateController(std::string(kBalancePrefix) + "ВосстановитьФильтрыИсточников")->Execute(params.Get());
  // Four filters were applied in the loop, so the later ones must not have overwritten the
  // original saved by the first.
  EXPECT_EQ(rows.Filter(), "Сумма > 0") << "the filter the layer had before balancing";
  EXPECT_TRUE(rows.Filtered());
  EXPECT_FALSE(detail->GetContextParams()->Has(kOriginalSourceFilter));
}

// The result has one entry for each pair of the second argument. "КодИст=КодПерв" meets
// "Код=КодИст" and becomes "Код=КодПерв"; "Прочее=1" meets no source key and passes through;
// "годист=Г" keeps its own spelling, since the text replacement is case-sensitive.
TEST_F(BalancePivotForm, RemapsSourceKeysOntoThePrimaryForm) {
  EXPECT_THAT(RemapKeyMapping({"Код=КодИст", "Год=ГодИст"}, "КодИст=КодПерв,Прочее=1,годист=Г"),
              ElementsAre("Код=КодПерв", "Прочее=1", "годист=Г"))
      << "the name matches without regard to case, the text is replaced as written";
}

TEST_F(BalancePivotForm, FlattensAFormsListWithNestedPrimaryForms) {
  auto nested = MakeCom<TStringKeyMap>();
  nested->Put("Т.Б", Opened("Т.Б"));
  nested->Put("Т.В", Opened("Т.В"));
  auto forms = MakeCom<TStringKeyMap>();
  forms->Put("Т.А", Opened("Т.А"));
  forms->Put("Вычислимый", nested);
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("СписокФорм", forms);
  CreateController(std::string(kBalancePrefix) + "ПолучитьСписокФормВЛинейномВиде")->Execute(params.Get());
  // The filter-restoring controller reads its forms from a parameter of this same name.
  auto flat = QueryAs<IStringKeyMap>(params->Get_AsItf("СписокФормЛинейный").Get());
  ASSERT_TRUE(flat);
  EXPECT_THAT(flat->Keys(), ElementsAre("Т.А", "Т.Б", "Т.В"));
}

// The planning forms: input forms of one kind are summed into one layer under the kind's alias
// (a form the header does not list stays as it is); a detail is found under the alias joined with
// the row's method, obligation status (by its name) and kind, the alias given as a text or as a
// tab's string value.
TEST_F(BalancePivotForm, PlanningFormsJoinByKindAndAreFoundByTheRowsKeys) {
  ComPtr<ILayer> header = Opened("Т.ЗаголовокБА");
  ComPtr<ILayer> summary = Opened("Т.СводБА");
  // The summary form gets its header from a connected controller, and the lambda's copy of the
  // pointer keeps the header layer alive.
  summary->ConnectController("ПолучитьСлойЗаголовка", mv::testing::MakeController([header](IParamValues* params) {
                               params->Set_AsItf("Заголовок", header);
                             }));
  ComPtr<ILayer> other = Opened("Т.В");
  auto forms = MakeCom<TInterfaceMap>();
  forms->Put("ф1", Opened("Т.А"));
  forms->Put("Ф2", Opened("Т.Б"));
  forms->Put("Т.В", other);
  auto params = MakeCom<TParamValues>();
  params->Set_AsItf("СписокФорм", forms);
  params->Set_AsItf("СводныйСлойИсх", summary);
  auto unite = CreateController("ПланированиеБА.ГРБСБА.БалансировкаСводныхФормПересчитатьРаспределенныеСуммы");
  unite->Execute(params.Get());
  auto united = QueryAs<IInterfaceMap>(params->Get_AsItf("Источники").Get());
  ASSERT_TRUE(united);
  ASSERT_EQ(united->Count(), 2);
  auto kind = QueryAs<ILayer>(united->Get("Т.А").Get());
  ASSERT_TRUE(kind);
  // Rows are put together without being added up: code 0701 stays twice, with 100 and with 30.
  EXPECT_THAT(LayerRows(*kind, {"Код", "Сумма"}), ElementsAre("0701 100", "0701 30", "0702 50"))
      << "both input forms of the kind, the first matched without regard to case";
  EXPECT_FALSE(kind->GetUpdatesPending());
  EXPECT_EQ(united->Get("Т.В").Get(), static_cast<IUnknown*>(other.Get())) << "an unlisted form as it was";
  params->Set_AsItf("СводныйСлойИсх", Opened("Т.Свод"));
  EXPECT_THROW(unite->Execute(params.Get()), EIllegalArgumentException) << "a form without a header";

  ComPtr<ILayer> wanted = Opened("Т.А");
  auto details = MakeCom<TStringKeyMap>();
  // The parts 3, "Принятые" and 5 must come from the summary row, as the caller gives only "Т.А".
  details->Put("Т.А,3,Принятые,5", wanted);
  // `tab` must outlive the loop, since the handle holds no reference.
  auto tab = MakeCom<TStringValue>("Т.А");
  for (const Variant& alias : {Variant("Т.А"), Variant(tab->ObjectHandle()), Variant()}) {
    // Fresh parameters for each alias, so a layer found before cannot pass for the result of the
    // empty one.
    auto find = MakeCom<TParamValues>();
    find->Set_Value("Алиас", alias);
    find->Set_AsItf("СписокФорм", details);
    find->Set_AsItf("ИсхСвФорма", summary);
    find->Set_AsItf("СвоФорма", summary);
    find->Set_Value("НастройкиСвФорм", Variant(1));
    CreateController("ПланированиеБА.ГРБСБА.ПолучитьСлойПоАлиасуИзСпискаФорм")->Execute(find.Get());
    EXPECT_EQ(QueryAs<ILayer>(find->Get_AsItf("Слой").Get()).Get(), alias.IsNullOrEmpty() ? nullptr : wanted.Get())
        << (alias.IsNullOrEmpty() ? std::string("Null") : alias.AsString());
  }
}

}  // namespace
