// The balancing manager over request 12 of balancing_fixture.sql: preparing a basis when it is
// first read (its generated columns, the starting amounts, the other requests' changes and the end
// columns), the settings and switches that change what is applied, moving between bases, and the
// preparation controller run on its own.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "amendments/balancing/tests/uBalancingFixture.h"
#include "amendments/balancing/uPrepareTruncBalanceTable.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uBaseExceptions.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Every description as "name@position#id", in storage order.
std::string Description(ILayer& layer) {
  // The walk uses the description's own cursor and leaves it past the last field, so a caller that
  // needs a given column must call Find again. Because position and ID are in the text, two equal
  // strings mean the same columns in the same order.
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  std::string out;
  for (fields->First(); !fields->Eof(); fields->Next())
    out += fields->Get_FieldName() + "@" + std::to_string(fields->Get_FieldPosition()) + "#" + std::to_string(fields->Get_ID()) + " ";
  return out;
}

// Shows the rows visible under the current filter as plain text, each closed by "| ", so whole
// results can be compared at once. The data cursor ends up past the last row, and an unknown field
// name is left for FieldByName to deal with.
std::string Rows(ILayer& layer, const std::vector<std::string>& fields) {
  TStaticSet& data = *layer.GetData();
  std::string out;
  for (data.First(); !data.Eof(); data.Next()) {
    for (const std::string& field : fields) out += data.FieldByName(field).AsString() + " ";
    out += "| ";
  }
  return out;
}

// Follows one preparation from the property read to the finished sums, then reads the property
// again to show that the result is reused.
TEST_F(BalancingManager, ReadingTheCurrentBasisPreparesItOnceWithHandSums) {
  ComPtr<ITruncBalanceManItf> manager = Manager();
  // This read does the work: the manager picks the first basis, prepares it and runs the
  // registered controllers, which fill applied_ and requested_. Those lists and the mapping
  // getters are checked only after it.
  ComPtr<ILayer> basis = Prop(manager, "ТекущийБазис").AsInterface<ILayer>();
  ASSERT_TRUE(basis);
  EXPECT_EQ(AliasOf(basis), "Тест.Базис1");
  EXPECT_EQ(manager->GetMappingKeys(), "КБК=КБК");
  EXPECT_EQ(manager->GetMappingParams(), "Сумма=Сумма,Сумма1=Сумма1,Сумма2=Сумма2");
  // Only amendment 6 is approved among the project's others; the request's own (5) never counts.
  EXPECT_THAT(applied_, ElementsAre("1:6"));
  // Request 11 ranks before 12, 13 after it, 14 is rejected.
  EXPECT_THAT(requested_, ElementsAre("11@Тест.Базис1", "13@Тест.Базис1"));

  // A: stored 100 and 20 with 1000 applied to each, folded into one line; request 11 brings 10,
  // this request's operation 5 and request 13 300. B: 50 + 1000; request 13 brings 7 to Сумма1.
  const struct {
    // The value of "КБК" by which Cell finds the row.
    const char* line;
    const char* field;
    const char* value;
  } cases[] = {
      {"A", "Сумма", "2120"},          {"A", "СуммаUpdBefore", "10"}, {"A", "СуммаEndBefore", "2130"},
      {"A", "СуммаUpd", "5"},          {"A", "СуммаEnd", "2135"},     {"A", "СуммаUpdAfter", "300"},
      {"A", "СуммаEndAfter", "2435"},  {"A", "Сумма1", "10"},         {"A", "Сумма1EndAfter", "10"},
      {"B", "Сумма", "1050"},          {"B", "СуммаEndAfter", "1050"}, {"B", "Сумма1UpdAfter", "7"},
      {"B", "Сумма1End", "5"},         {"B", "Сумма1EndAfter", "12"},
  };
  // Each end column adds its block's change to the end before it. For A: 2120 + 10 = 2130 before,
  // + 5 = 2135 current, + 300 = 2435 after. For Сумма1 of B: 5 at the current end, + 7 = 12 after.
  for (const auto& c : cases) EXPECT_EQ(Cell(*basis, c.line, c.field), c.value) << c.line << " " << c.field;
  // Three rows are stored, two of them for A, so a count of 2 shows that grouping by the key took
  // place.
  EXPECT_EQ(basis->GetData()->RecordCount(), 2);

  // The preparation also leaves its context in the manager's cache: the request's own amendment,
  // the request, and the list of other amendments that was applied. The list must agree with the
  // "6" seen in applied_.
  auto cache = Prop(manager, "Кэш").AsInterface<IObjectCache>();
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->Get("ПоправкаИД").AsString(), "5");
  EXPECT_EQ(cache->Get("ЗаявкаИД").AsString(), "12");
  EXPECT_EQ(cache->Get("ПоправкиИД").AsString(), "6");

  // The second read must give the same layer object. Another preparation would call the amendments
  // controller again and add a second entry to applied_.
  EXPECT_EQ(Prop(manager, "ТекущийБазис").AsInterface<ILayer>(), basis);
  EXPECT_EQ(applied_.size(), 1u) << "an open basis is not prepared again";
  EXPECT_EQ(Cell(*basis, "A", "СуммаEndAfter"), "2435");
}

// Fixes the exact numbering and wiring of the generated columns, since the links between them are
// stored as IDs and a shifted number would point a column at the wrong target.
TEST_F(BalancingManager, GeneratedColumnsCarryTheirIDsPositionsAndLinks) {
  ComPtr<ILayer> basis = Prop(Manager(), "ТекущийБазис").AsInterface<ILayer>();
  ComPtr<ILayerFieldsDescription> fields = basis->GetDescription()->Fields();
  const struct {
    const char* name;
    int32_t id, position, type, role, readOnly;
    bool hidden;
    // The ID of the column this one feeds, 0 for none, with linkedName as the argument it fills
    // there. СуммаUpdBefore (Value1) and Сумма (Value2) both name -990103010, which is
    // СуммаEndBefore, whose ActiveSum adds them. That one feeds СуммаEnd, which feeds
    // СуммаEndAfter. СуммаNotDist takes СуммаEndAfter as Value1 and СуммаDist as Value2 under
    // ActiveSub.
    int32_t linkedField;
    const char* linkedName;
    const char* handler;
    const char* label;
  } cases[] = {
      // Сумма (i = 0): before, current and after blocks, with a lower basis.
      {"СуммаEndBefore", -990103010, 990102010, 4, 4, 1, false, -990203010, "Value2", "ActiveSum", "Сумма, руб."},
      {"СуммаUpdBefore", -990101011, 990101010, 4, 4, 1, false, -990103010, "Value1", "", "Сумма, руб."},
      {"Сумма", 31013, 3, 23, 2, 1, false, -990103010, "Value2", "", "Сумма, руб."},
      {"СуммаEnd", -990203010, 990202010, 4, 4, 3, false, -990303010, "Value2", "ActiveSum", "Сумма, руб."},
      {"СуммаUpd", -990201011, 990201010, 4, 4, 3, false, -990203010, "Value1", "", "Сумма, руб."},
      {"СуммаNotDist", -990305010, 990504010, 4, 4, 1, false, 0, "", "ActiveSub", "Сумма, руб."},
      {"СуммаEndAfter", -990303010, 990302010, 4, 4, 1, false, -990305010, "Value1", "ActiveSum", "Сумма, руб."},
      {"СуммаUpdAfter", -990301011, 990301010, 4, 4, 1, false, -990303010, "Value1", "", "Сумма, руб."},
      {"СуммаDist", -990304011, 990403010, 4, 4, 1, false, -990305010, "Value2", "", "Сумма, руб."},
      // Сумма1 (i = 1) is ten positions on.
      {"Сумма1UpdBefore", -990101021, 990101020, 4, 4, 1, false, -990103020, "Value1", "", "Сумма 1"},
      {"Сумма1Dist", -990304021, 990403020, 4, 4, 1, false, -990305020, "Value2", "", "Сумма 1"},
      // Titles and counters.
      {"ИзменениеСуммыДо", -990101001, 990101000, 4, 3, 0, false, 0, "", "", "Изменение суммы"},
      {"ЗаявкиДо", -990100001, 990100000, 4, 3, 0, false, 0, "", "", "Заявки до"},
      {"Заявка", -990200001, 990200000, 4, 3, 0, false, 0, "", "", "Заявка №7"},
      {"Поправка1", -990000001, 990000000, 4, 3, 0, false, 0, "", "", "Дороги"},
      {"CntRecFromNextBasis", -990000005, 990000000, 1, 3, 1, true, 0, "", "", "Количество записей 1"},
      {"Count", -990000005, 990000000, 1, 3, 1, true, 0, "", "", "Количество записей"},
      {"ЗаписьВставлена", -990000005, 990000000, 1, 3, 1, true, 0, "", "", "ЗаписьВставлена"},
      {"ЗаявкиПосле", -990300001, 990300000, 4, 3, 0, false, 0, "", "", "Заявки после"},
      {"РаспредСумма", -990400001, 990400000, 4, 3, 0, false, 0, "", "", "Распределенная сумма"},
      {"НеРаспредСумма", -990500001, 990500000, 4, 3, 0, false, 0, "", "", "Не распределенная сумма"},
  };
  // Columns are looked up by name because an ID need not be unique: Count, CntRecFromNextBasis and
  // ЗаписьВставлена share both -990000005 and the position 990000000.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Find moves the cursor that the getters below read from, so a miss has to end the test, or
    // the checks would describe some other column.
    ASSERT_TRUE(fields->Find(c.name));
    EXPECT_EQ(fields->Get_ID(), c.id);
    EXPECT_EQ(fields->Get_FieldPosition(), c.position);
    EXPECT_EQ(fields->Get_FieldType(), c.type);
    EXPECT_EQ(fields->Get_FieldRole(), c.role);
    EXPECT_EQ(fields->FieldByName("ReadOnly").AsInteger(), c.readOnly);
    EXPECT_EQ(fields->IsHidden(), c.hidden);
    EXPECT_EQ(fields->Get_LinkedField(), c.linkedField);
    // A column without a link has nothing to say about the argument name, so the empty string in
    // its row of the table is not compared.
    if (c.linkedField != 0) EXPECT_EQ(fields->Get_LinkedName(), c.linkedName);
    EXPECT_EQ(fields->Get_HandlerName(), c.handler);
    EXPECT_EQ(fields->Get_DisplayLabel(), c.label);
    EXPECT_EQ(fields->Get_Required(), 0);
  }
  // The basis's own fields are locked but the note; the key's account is shown; authorship goes.
  ASSERT_TRUE(fields->Find("КБК"));
  EXPECT_EQ(fields->FieldByName("ReadOnly").AsInteger(), 1);
  ASSERT_TRUE(fields->Find("Примечание"));
  EXPECT_EQ(fields->FieldByName("ReadOnly").AsInteger(), 0);
  ASSERT_TRUE(fields->Find("FacialAccCls"));
  EXPECT_FALSE(fields->IsHidden());
  EXPECT_FALSE(fields->Find("Author"));
}

// The stored setting widens the choice of amendments, while the manager's switch changes how the
// other requests are split. Both are in place before the basis is first read.
TEST_F(BalancingManager, SettingsAndSwitchesChooseWhatIsApplied) {
  // With '0' amendment 7, left out by default, joins 6 in the applied list.
  Execute("INSERT INTO TB_SETTINGS (ID, KEY_, VALUE_, LayerRef) VALUES (1, "
          "'ТаблицаБалансировкиПоправок.ПрименятьТолькоУтвержденныеПоправки', '0', 3109)");
  ComPtr<ITruncBalanceManItf> manager = Manager({{"ОбъединитьЗаявкиДоИПосле", Variant("1")}});
  ComPtr<ILayer> basis = Prop(manager, "ТекущийБазис").AsInterface<ILayer>();
  EXPECT_THAT(applied_, ElementsAre("1:6,7")) << "every other amendment of the project, approved or not";
  // One call with both requests replaces the separate calls for 11 and for 13.
  EXPECT_THAT(requested_, ElementsAre("11,13@Тест.Базис1")) << "combined: every other request lands before";
  // Request 11's 10 and request 13's 300 now meet in the same column: 10 + 300 = 310.
  EXPECT_EQ(Cell(*basis, "A", "СуммаUpdBefore"), "310");
  EXPECT_EQ(Cell(*basis, "A", "СуммаUpdAfter"), "0") << "nothing after";
  ComPtr<ILayerFieldsDescription> fields = basis->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("ЗаявкиДо"));
  EXPECT_EQ(fields->Get_DisplayLabel(), "Иные изменения");
  // The columns of the after block are still generated and can be found by name; combining the
  // requests only hides them.
  for (const char* after : {"СуммаUpdAfter", "СуммаEndAfter", "ЗаявкиПосле", "КонечнаяСуммаПосле"}) {
    ASSERT_TRUE(fields->Find(after)) << after;
    EXPECT_TRUE(fields->IsHidden()) << after;
  }
}

// An error in the first controller must not leave the basis looking prepared, or the next read
// would return it without its sums.
TEST_F(BalancingManager, ABasisWhosePreparationFailedIsPreparedAgainNextTime) {
  bool fail = true;
  // Registering under the same name takes the place of the fixture's controller. The lambda holds
  // `fail` by reference, so flipping the flag later changes its behaviour without registering
  // again. It does not write to applied_.
  ControllersFactory()->Registrator()->RegisterInstance(kApplyAmendmentsController, MakeController([&](IParamValues* p) {
                                                          if (fail) throw EBaseException("Тест", "поправки недоступны");
                                                          p->Get_AsItf("Слой").As<ILayer>()->GetData()->GroupData(
                                                              nullptr, "Сумма=Сумма+1000");
                                                        }));
  ComPtr<ITruncBalanceManItf> manager = Manager();
  EXPECT_THROW(Prop(manager, "ТекущийБазис"), EBaseException);
  fail = false;
  ComPtr<ILayer> basis = Prop(manager, "ТекущийБазис").AsInterface<ILayer>();
  ASSERT_TRUE(basis);
  // The same 2435 as an undisturbed preparation gives, so the failed attempt added nothing of its
  // own.
  EXPECT_EQ(Cell(*basis, "A", "СуммаEndAfter"), "2435");
}

// A failure after the columns were generated closes the basis with its rewritten description; the
// next visit prepares it again and comes to what a first preparation gives.
TEST_F(BalancingManager, ABasisClosedAfterItsColumnsWereMadeIsPreparedAgainTheSame) {
  bool fail = true;
  // This controller writes to СуммаUpd, a generated column, so its failure comes at a point where
  // the description has already been rewritten.
  ControllersFactory()->Registrator()->RegisterInstance(kGroupOperationsController, MakeController([&](IParamValues* p) {
                                                          if (fail) throw EBaseException("Тест", "операции недоступны");
                                                          auto model = p->Get_AsItf("Модель").As<ITruncBalanceManItf>();
                                                          TStaticSet& basis = *model->GetCurrentBasis()->GetData();
                                                          // Inside the lambda a failed ASSERT_TRUE returns
                                                          // from the lambda only, and the test body goes on.
                                                          ASSERT_TRUE(basis.Locate("КБК", Variant("A")));
                                                          basis.Edit();
                                                          basis.FieldByName("СуммаUpd").SetAsFloat(5);
                                                          basis.Post();
                                                        }));
  ComPtr<ITruncBalanceManItf> manager = Manager();
  EXPECT_THROW(Prop(manager, "ТекущийБазис"), EBaseException);
  // The failed basis stays the manager's current one but with its data closed, and that closed
  // state is what the next read meets.
  ASSERT_FALSE(manager->GetCurrentBasis()->GetData()->Active());
  fail = false;
  ComPtr<ILayer> basis = Prop(manager, "ТекущийБазис").AsInterface<ILayer>();
  ASSERT_TRUE(basis);
  // Taken as text now, because the same layer is closed and prepared once more at the end of the
  // test.
  const std::string again = Description(*basis);
  const std::vector<std::string> shown{"КБК",      "Сумма",         "СуммаUpdBefore", "СуммаEndBefore", "СуммаUpd",
                                       "СуммаEnd", "СуммаUpdAfter", "СуммаEndAfter",  "Сумма1End",      "Сумма1EndAfter",
                                       "Count"};
  const std::string rows = Rows(*basis, shown);

  // A second manager, whose preparation meets no failure, supplies the reference for both the
  // columns and the rows.
  ComPtr<ILayer> first = Prop(Manager(), "ТекущийБазис").AsInterface<ILayer>();
  EXPECT_EQ(again, Description(*first));
  EXPECT_EQ(rows, Rows(*first, shown));
  EXPECT_EQ(Cell(*basis, "A", "СуммаEndAfter"), "2435");
  EXPECT_EQ(Cell(*basis, "B", "Сумма1EndAfter"), "12");

  // Closed by its user after a good preparation, the basis is prepared anew the same way.
  basis->GetData()->Close();
  // The same layer object comes back, so this run starts from a description that already holds the
  // generated columns. Duplicated or renumbered columns would show in the comparison below.
  ASSERT_EQ(Prop(manager, "ТекущийБазис").AsInterface<ILayer>(), basis);
  EXPECT_EQ(Description(*basis), again);
  EXPECT_EQ(Rows(*basis, shown), rows);
}

TEST_F(BalancingManager, ARequestOfAnUnknownAmendmentTakesNoOtherAmendments) {
  // The request now points to an amendment that the manager cannot find, and so to no project from
  // which other amendments could be listed.
  Execute("UPDATE TB_REQUESTS SET AMENDMENT_ID = 99 WHERE RID = 12");
  // SetUp opened the requests before the update, so they are read again. Reopening also loses the
  // position, and the manager works from the current row, hence the new Locate.
  requests_ = Opened("РеестрПоправок.ПоправкиКЗакону.Заявки");
  ASSERT_TRUE(requests_->GetData()->Locate("ИД", Variant(int32_t{12})));
  ComPtr<ILayer> basis = Prop(Manager(), "ТекущийБазис").AsInterface<ILayer>();
  EXPECT_TRUE(applied_.empty()) << "no project, so no amendment of another project applies";
  // Only the stored 100 + 20 remain: the rows are still folded, but no 1000 is added to either.
  EXPECT_EQ(Cell(*basis, "A", "Сумма"), "120");
}

TEST_F(BalancingManager, WithoutTheOtherRequestsOnlyAmendmentsAndOperationsCount) {
  ComPtr<ITruncBalanceManItf> manager = Manager();
  // Manager() has already written the basis type, so this value lasts until the basis is read. The
  // second half of the test writes the two in the opposite order.
  QueryAs<IObjectPropsAccessor>(manager.Get())->SetPropValue("ВыводитьПоправкиДоИПосле", Variant("0"));
  ComPtr<ILayer> basis = Prop(manager, "ТекущийБазис").AsInterface<ILayer>();
  EXPECT_TRUE(requested_.empty());
  // 2120 after the amendments + 5 from the operation, with neither the 10 before nor the 300
  // after.
  EXPECT_EQ(Cell(*basis, "A", "СуммаEndAfter"), "2125");
  // Written before the basis type, the switch is set on again by it.
  requested_.clear();
  ComPtr<ILayer> again = Prop(Manager({{"ВыводитьПоправкиДоИПосле", Variant("0")}}), "ТекущийБазис").AsInterface<ILayer>();
  // One call for the requests before and one for those after, as if the switch had not been given.
  EXPECT_EQ(requested_.size(), 2u);
}

// Walks down to the last basis and back up, checking which layer is current and which operations
// are listed at each stop.
TEST_F(BalancingManager, MovingForwardPreparesTheLowerBasisAndAsksForTheBind) {
  ComPtr<ITruncBalanceManItf> manager = Manager();
  // Opens and prepares the upper basis, from which the move starts.
  Prop(manager, "ТекущийБазис");
  try {
    Prop(manager, "СледующийБазис");
    FAIL() << "the fixture declares no bind between bases";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.Message(),
                HasSubstr("Не удалось найти связь РеестрПоправок.ТаблицаБалансировкиПоправок.СвязьВерхнегоБазисаСНижнимБазисом"));
    EXPECT_EQ(e.MethodName(), "ConnectBasises");
  }
  // The error is raised after the move: the lower basis is already current and prepared, so its
  // sums can be checked in spite of the exception.
  ComPtr<ILayer> lower = manager->GetCurrentBasis();
  EXPECT_EQ(AliasOf(lower), "Тест.Базис2");
  // "Маппинг.КлючиБазиса" wins over "Маппинг.Ключи".
  EXPECT_EQ(manager->GetMappingKeys(), "КБК=КБК");
  // A: 7 + 1000 applied, 10 before, 5 of the operation, 300 after; B comes in with request 13.
  EXPECT_EQ(Cell(*lower, "A", "СуммаEndAfter"), "1322");
  EXPECT_EQ(lower->GetData()->RecordCount(), 2);
  EXPECT_FALSE(lower->GetData()->FindField("СуммаDist")) << "the last basis distributes nothing";
  // The operations list follows the current basis: one operation here, three again once the
  // manager is back on the upper basis.
  EXPECT_EQ(QueryAs<ILayer>(manager->GetOpersList().Get())->GetData()->RecordCount(), 1);

  EXPECT_TRUE(Prop(manager, "СледующийБазис").IsNull()) << "nothing follows the last basis";
  // Asking past the end returns null and leaves the current basis where it was.
  EXPECT_EQ(AliasOf(manager->GetCurrentBasis()), "Тест.Базис2");
  EXPECT_EQ(AliasOf(Prop(manager, "ПредыдущийБазис")), "Тест.Базис1");
  EXPECT_EQ(manager->GetOpersList()->GetData()->RecordCount(), 3);
  // One entry for each basis. Going back to the upper one added none.
  EXPECT_EQ(applied_.size(), 2u) << "the upper basis keeps its data";
}

// Refreshing overwrites the notes of every line, including those that no operation mentions, as
// long as the basis has a description of note operations.
TEST_F(BalancingManager, NotesComeFromTheNoteOperationsOfTheBasis) {
  auto made = Manager();
  ComPtr<ILayer> basis = Prop(made, "ТекущийБазис").AsInterface<ILayer>();
  TStaticSet& data = *basis->GetData();
  ASSERT_TRUE(data.Locate("КБК", Variant("A")));
  {
    // Gives line A a text that comes from no operation, so that the refresh has something to
    // erase.
    TField& note = data.FieldByName("Примечание");
    note.SetReadOnly(false);
    data.Edit();
    note.SetAsString("устарело");
    data.Post();
  }
  dynamic_cast<TTruncBalanceMan&>(*made.Get()).RefreshNotesFromOperations();
  EXPECT_EQ(Cell(*basis, "A", "Примечание"), "") << "a note no operation gives is emptied";
  EXPECT_EQ(Cell(*basis, "B", "Примечание"), "Перенос на третий квартал");

  // A basis without a description of note operations keeps its notes.
  Execute("DELETE FROM TB_OPDESCR WHERE ID = 4");
  // The descriptions opened in SetUp still hold the deleted row, so they are read again before the
  // next manager receives them.
  descriptions_ = Opened("Тест.ОперацииПоСлоям");
  auto other = Manager();
  ComPtr<ILayer> second = Prop(other, "ТекущийБазис").AsInterface<ILayer>();
  TStaticSet& rows = *second->GetData();
  ASSERT_TRUE(rows.Locate("КБК", Variant("A")));
  rows.FieldByName("Примечание").SetReadOnly(false);
  rows.Edit();
  rows.FieldByName("Примечание").SetAsString("своё");
  rows.Post();
  dynamic_cast<TTruncBalanceMan&>(*other.Get()).RefreshNotesFromOperations();
  // The text typed by hand survives here, while the same refresh emptied line A above.
  EXPECT_EQ(Cell(*second, "A", "Примечание"), "своё");
}

TEST_F(BalancingManager, MappingsAndBasisTypeErrorsSayWhatIsMissing) {
  try {
    // The lookup goes by layer alias and operation number. Here no description matches, so it
    // fails before the parameter name matters.
    SetFieldMapping(*descriptions_, "Тест.Нет", "Маппинг.Ключи", 2);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "TTruncBalanceMan.SetFieldMapping: не найдено описание операции для слоя");
  }
  try {
    // The description exists this time but lacks the parameter, and the message names the
    // operation, the layer and the parameter.
    SetFieldMapping(*descriptions_, "Тест.Базис3", "Маппинг.Параметры", 2);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "В описании операции 2 для слоя \"Тест.Базис3\" не задан параметр \"Маппинг.Параметры\"");
  }
  EXPECT_EQ(SetFieldMapping(*descriptions_, "тест.базис3", "Маппинг.Ключи", 2), "КБК=КБК") << "located without case";
  // A missing parameter is an error only for some names: this one yields an empty string, where
  // "Маппинг.Параметры" above throws.
  EXPECT_EQ(SetFieldMapping(*descriptions_, "Тест.Базис3", "Другое", 2), "");

  try {
    // The basis type is the last property Manager() writes, and a bad one is refused there, before
    // any basis is read.
    Manager({}, "-1");
    FAIL();
  } catch (const EIllegalArgumentException& e) {
    EXPECT_EQ(e.Message(), "не зажан тип базиса в слое описаний курсора");
    EXPECT_EQ(e.MethodName(), "Init");
  }
  // A mapping name that could change the grouping rules is refused before any rule is built.
  Execute("UPDATE TB_OPPARAMS SET VALUE_ = 'КБК=a;b' WHERE ID = 1");
  ComPtr<ITruncBalanceManItf> manager = Manager();
  // The semicolon inside 'КБК=a;b' is the cause. Since applied_ stays empty, the refusal comes
  // before the amendments controller is called.
  EXPECT_THROW(Prop(manager, "ТекущийБазис"), EIllegalArgumentException);
  EXPECT_TRUE(applied_.empty());
  auto props = QueryAs<IObjectPropsAccessor>(manager.Get());
  // The conversion throws before the switch is stored, so it keeps the false it had.
  EXPECT_ANY_THROW(props->SetPropValue("ОграничитьПоЛС", Variant("да")));
  EXPECT_FALSE(props->GetPropValue("ОграничитьПоЛС").AsBool()) << "a text that is no number changes nothing";
}

// Runs the preparation controller directly, without a manager: no request, no amendments and no
// grouping of rows, only the generated columns and the row counter.
class PrepareBalanceTable : public BalancingManager {
 protected:
  // `sums` holds name=name pairs, which the tests separate by either ";" or ",". A basisType of 0
  // gives a cursor with a lower basis, while 1 leaves the table without one, which decides whether
  // distribution columns are made.
  void Run(const ComPtr<ILayer>& table, const char* sums, int32_t basisType = 0) {
    auto params = MakeCom<TParamValues>();
    params->Set_AsItf("КурсорПоБазисам", ComPtr<IUnknown>(Cursor(basisType)));
    params->Set_AsItf("Таблица", ComPtr<IUnknown>(table));
    params->Set_AsString("ПоляСумм", sums);
    CreateController(kPrepareBalanceTableName)->Execute(params.Get());
  }
};

TEST_F(PrepareBalanceTable, PreparingTwiceGivesTheSameColumnsAndRows) {
  ComPtr<ILayer> table = Opened("Тест.Базис1");
  const std::vector<std::string> shown{"КБК", "Сумма", "Count"};
  // A filter that hides line B is set on purpose: the run has to reach every row, whatever the
  // table was showing.
  table->GetData()->SetFilter("КБК = 'A'");
  table->GetData()->SetFiltered(true);
  Run(table, "Сумма=Сумма;Сумма1=Сумма1");
  const std::string first = Description(*table);
  const std::string rows = Rows(*table, shown);
  // Line A keeps its two stored rows, 100 and 20, because folding by key is not part of this
  // controller.
  EXPECT_EQ(rows, "A 100 1 | A 20 1 | B 50 1 | ") << "every row comes back, each counted once";
  // Filling the counter changes every row, yet none of that is left waiting as an update of the
  // layer.
  EXPECT_FALSE(table->GetData()->UpdatesPending());
  EXPECT_TRUE(table->GetData()->Filtered());
  ComPtr<ILayerFieldsDescription> fields = table->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("Заявка"));
  EXPECT_EQ(fields->Get_DisplayLabel(), "Заявка") << "no request given";

  // The second run starts from a table that already has the columns. Appending them again would
  // lengthen the description text, and counting again could turn 1 into 2.
  Run(table, "Сумма=Сумма;Сумма1=Сумма1");
  EXPECT_EQ(Description(*table), first);
  EXPECT_EQ(Rows(*table, shown), rows);
}

TEST_F(PrepareBalanceTable, OneBasisHasNoDistributionColumns) {
  ComPtr<ILayer> table = Opened("Тест.Базис1");
  // With a single basis there is no next one to distribute to, so all five columns tied to it must
  // be absent from the data as well.
  Run(table, "Сумма=Сумма", 1);
  for (const char* absent : {"СуммаDist", "СуммаNotDist", "CntRecFromNextBasis", "РаспредСумма", "НеРаспредСумма"})
    EXPECT_FALSE(table->GetData()->FindField(absent)) << absent;
  ComPtr<ILayerFieldsDescription> fields = table->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("СуммаEndAfter"));
  // With a lower basis this link is -990305010, the ID of СуммаNotDist. Without that column it has
  // to be 0 and not point to a missing one.
  EXPECT_EQ(fields->Get_LinkedField(), 0) << "no undistributed column to feed";
}

TEST_F(PrepareBalanceTable, AMissingOrUnsafeSumFieldStopsThePreparation) {
  ComPtr<ILayer> table = Opened("Тест.Базис1");
  // Filtering is switched off first, so finding it on after the error shows that the failed run
  // itself turned it on.
  table->GetData()->SetFiltered(false);
  try {
    // The first pair is valid and the second names a field the table lacks, so the error has to
    // name "Нет".
    Run(table, "Сумма=Сумма,Нет=Нет");
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_EQ(e.Message(), "uTruncTable.AppendColumnForOperData: не найдено поле Нет");
  }
  EXPECT_TRUE(table->GetData()->Filtered()) << "filtering is back on";
  // Brackets and a space are tried on the left side of the pair and a plus sign on the right, so
  // both names are checked.
  for (const char* sums : {"Сум(ма)=Сумма", "a b=Сумма", "Сумма=a+b"}) {
    SCOPED_TRACE(sums);
    EXPECT_THROW(Run(table, sums), EIllegalArgumentException);
  }
}

}  // namespace
