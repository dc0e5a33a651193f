// The operation, request and amendment shown on the amended rows of a layer: the values and their
// misses, the grid's columns, a second run, the amendments listed in the context, and that the
// display fields change nothing a save writes while the rows' own pending changes survive.

#include "engine/fields/uGridColumns.h"
#include "params/newer/tests/uAmendmentsTestSupport.h"
#include "params/newer/uModificationFields.h"
#include "platform/zelmar5/uQueryManager.h"

using namespace mv;
using namespace mv::testing;

namespace {

class ModificationFields : public AmendmentsPanelTest {
 protected:
  void SetUp() override {
    AmendmentsPanelTest::SetUp();
    // The lines as a screen shows them with their amendments: the amended rows with the others.
    layer_ = manager_->CreateLayer(Variant("Тест.СтатьиЗакона"));
    auto context = CoVariables::Create();
    context->Set("$Modification.ВыбратьПоправкиСОсновнымиДанными", Variant(1));
    layer_->Open(context.Get(), true);
    layer_->GetContextParams()->Set("Документ.ИД", Variant(1));
  }
  void TearDown() override {
    layer_.Reset();
    AmendmentsPanelTest::TearDown();
  }
  void Fill() {
    Run("Платформа.Поправки.ЗаполнитьПоляПоправокВСлое",
        {{"Слой", Object(QueryAs<IUnknown>(layer_).Get())}, {"Грид", Object(QueryAs<IUnknown>(columns_).Get())}});
  }
  // "code:operation|request|amendment" of every row, in order.
  std::vector<std::string> Shown() {
    std::vector<std::string> out;
    TStaticSet& data = *layer_->GetData();
    for (data.First(); !data.Eof(); data.Next())
      out.push_back(data.FieldByName("Код").AsString() + ":" + data.FieldByName(kOperationField).AsString() + "|" +
                    data.FieldByName(kRequestField).AsString() + "|" + data.FieldByName(kAmendmentField).AsString());
    return out;
  }
  // The rows of the layer-data table a save has written so far.
  int32_t Writes() { return QueryValue(db_.Connection(), "select count(*) from AM_WRITES").AsInt32(); }

  ComPtr<ILayer> layer_;
  ComPtr<TGridColumns> columns_ = MakeCom<TGridColumns>();
};

TEST_F(ModificationFields, AmendedRowsShowTheirOperationRequestAndAmendment) {
  for (int run = 0; run < 2; ++run) {
    Fill();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0101:О-501|З-51 (ЛС 0101)|П-5", "0102:О-501|З-51 (ЛС 0101)|П-5",
                                                 "0103:О-711|З-71 (ЛС 0103)|П-7", "0104:!Операция не найдена!||",
                                                 "0105:||"}));
  }
  ASSERT_EQ(columns_->Count(), 3);
  const struct {
    const char* field;
    const char* caption;
    int32_t width;
  } expected[] = {{kOperationField, "№ операции", 50}, {kRequestField, "Заявка", 120}, {kAmendmentField, "Поправка", 60}};
  for (int32_t i = 0; i < 3; ++i) {
    const TGridColumn& column = columns_->Items(i);
    EXPECT_EQ(column.fieldName, expected[i].field);
    EXPECT_EQ(column.caption, expected[i].caption);
    EXPECT_EQ(column.width, expected[i].width);
    EXPECT_TRUE(column.readOnly);
    EXPECT_EQ(column.color, 0xBBFFBB);
    EXPECT_EQ(column.alignment, ColumnAlignment::Center);
    EXPECT_FALSE(HasOrdinal(column.options, 0));
  }
  int descriptionRows = 0;
  auto fields = layer_->GetDescription()->Fields();
  for (fields->First(); !fields->Eof(); fields->Next()) descriptionRows += fields->Get_FieldName() == kRequestField;
  EXPECT_EQ(descriptionRows, 1);
}

// Requests and operations of the listed amendments only: rows of another amendment's operation
// are not found.
TEST_F(ModificationFields, TheAmendmentsListedInTheContext) {
  layer_->GetContextParams()->Set("Поправки.Список", Variant("7"));
  Fill();
  EXPECT_EQ(Shown(), (std::vector<std::string>{"0101:!Операция не найдена!||", "0102:!Операция не найдена!||",
                                               "0103:О-711|З-71 (ЛС 0103)|П-7", "0104:!Операция не найдена!||",
                                               "0105:||"}));
}

TEST_F(ModificationFields, TheDisplayFieldsAreNeverSavedAndPendingEditsSurvive) {
  TStaticSet& data = *layer_->GetData();
  ASSERT_TRUE(data.Locate("Код", Variant("0105")));
  data.Edit();
  data.FieldByName("Сумма").SetAsInteger(55);
  data.Post();
  Fill();
  EXPECT_EQ(data.ChangeLog().size(), 1u);
  layer_->CommitUpdates(false);
  EXPECT_EQ(Writes(), 1);
  EXPECT_EQ(QueryValue(db_.Connection(), "select INTFIELD00 from LayerData where ID = 226305").AsInt32(), 55);

  Fill();
  EXPECT_FALSE(data.UpdatesPending());
  layer_->CommitUpdates(false);
  EXPECT_EQ(Writes(), 1);
}

TEST_F(ModificationFields, LayersOutsideAnAmendedDocumentAreLeftAlone) {
  layer_->GetContextParams()->Remove("Документ.ИД");
  Fill();
  EXPECT_FALSE(layer_->GetData()->FindField(kRequestField));
  auto empty = manager_->CreateLayer(Variant("Тест.СтатьиЗакона"));
  empty->OpenEmpty();
  empty->GetContextParams()->Set("Документ.ИД", Variant(1));
  Run("Платформа.Поправки.ЗаполнитьПоляПоправокВСлое", {{"Слой", Object(QueryAs<IUnknown>(empty).Get())}});
  EXPECT_FALSE(empty->GetData()->FindField(kRequestField));
  EXPECT_EQ(columns_->Count(), 0);
}

}  // namespace
