// The report table copy and the enumerations factory on a throw-away database.

#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uController.h"
#include "platform/tarvel5/uCoolTree.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "registers/tests/uRegistersTestSupport.h"
#include "registers/uLayerEnums.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// Hands an opened layer to the copying controller and compares the copy it returns with the
// source. The source is first put into a state a careless copy would disturb or lose, such as a
// filter, a sort order, a cursor position or a record handler, and is inspected again afterwards.
// The enumerations test shares only the database and asks the registered factory directly.
class ReportCopy : public mv::testing::RegistersDatabase {
 protected:
  ComPtr<ILayer> Copy(ILayer* table) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Таблица", Variant(ComPtr<ILayer>(table)));
    FindController("Платформа.Отчеты.КопироватьДанныеТаблицыДляВыводаВОтчет")->Execute(params.Get());
    // The controller answers through the same parameter object. The returned pointer holds its own
    // reference, so the copy outlives the parameters.
    return QueryAs<ILayer>(params->Get_Value("КопияТаблицы").IfUnknown());
  }
  static std::vector<std::string> Codes(ILayer& layer) {
    std::vector<std::string> codes;
    TStaticSet& data = *layer.GetData();
    // The walk follows the dataset's own filter and sort order and leaves the cursor behind the
    // last row, so it is used on copies and not on a layer whose position is being checked.
    for (data.First(); !data.Eof(); data.Next()) codes.push_back(data.FieldByName("КБК").AsString());
    return codes;
  }
};

TEST_F(ReportCopy, CopiesTheVisibleRowsDetachedFromTheLayer) {
  AddDocument(1, 2, "0701", 2025, 100);
  AddDocument(2, 2, "0702", 2025, 50);
  AddDocument(3, 2, "0703", 2025, 70);
  ComPtr<ILayer> documents = Documents();
  TStaticSet& data = *documents->GetData();
  data.SetIndexFieldNames("КБК");
  // The filter hides 0702 with its 50 and leaves 0701 and 0703. The cursor then goes to the last
  // row, 0703, so a copy that walked the rows without restoring the position would be noticed.
  data.SetFilter("Сумма > 60");
  data.SetFiltered(true);
  data.Last();
  const std::string current = data.FieldByName("КБК").AsString();

  ComPtr<ILayer> copy = Copy(documents.Get());
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.Get(), documents.Get());
  EXPECT_THAT(Codes(*copy), ElementsAre("0701", "0703")) << "the rows the layer shows";
  EXPECT_EQ(copy->GetData()->IndexFieldNames(), "КБК");
  EXPECT_FALSE(copy->GetUpdatesPending()) << "copied as unchanged rows";
  EXPECT_EQ(data.FieldByName("КБК").AsString(), current) << "the layer's cursor stays";

  data.First();
  // The edit changes a row that was copied, 0701, so a copy sharing its data with the layer would
  // now list 0799.
  data.Edit();
  data.FieldByName("КБК").SetAsString("0799");
  data.Post();
  EXPECT_THAT(Codes(*copy), ElementsAre("0701", "0703")) << "later edits of the layer do not reach the copy";
}

TEST_F(ReportCopy, LeavesOutTheGroupRowsOfAGroupedGrid) {
  AddDocument(1, 2, "0701", 2025, 100);
  AddDocument(2, 2, "0702", 2025, 50);
  ComPtr<ILayer> documents = Documents();
  TStaticSet& data = *documents->GetData();
  data.AddField(kGroupNodeField, FieldType::Integer);
  data.Append();
  data.FieldByName("КБК").SetAsString("Группа");
  // This value marks the row as a group heading rather than data; the copy has to drop it.
  data.FieldByName(kGroupNodeField).SetAsInteger(kNodeFictive);
  data.Post();
  // The copy also drops the grouping field from the sort order and keeps the other two in their
  // order.
  data.SetIndexFieldNames("Год;_AutoGroupData;КБК");
  bool handlerRan = false;
  // The handler accepts every row and only records that it ran, so it hides nothing from the copy.
  data.SetOnFilterRecord([&handlerRan](TStaticSet&, RecBuf) {
    handlerRan = true;
    return true;
  });
  data.SetFiltered(true);

  ComPtr<ILayer> copy = Copy(documents.Get());
  EXPECT_THAT(Codes(*copy), ElementsAre("0701", "0702"));
  EXPECT_EQ(copy->GetData()->IndexFieldNames(), "Год;КБК");
  // Filtering may already have set the flag, so it is cleared before the layer's current handler
  // is called directly. The flag turns true again only if that handler is the one installed above.
  handlerRan = false;
  ASSERT_TRUE(data.OnFilterRecord());
  data.OnFilterRecord()(data, data.CurrentRecord());
  EXPECT_TRUE(handlerRan) << "the layer's own record filter is back";

  auto missing = MakeCom<TParamValues>();
  EXPECT_THROW(FindController("Платформа.Отчеты.КопироватьДанныеТаблицыДляВыводаВОтчет")->Execute(missing.Get()),
               EBaseException);
}

TEST_F(ReportCopy, TheEnumerationsFactoryListsTheEnumerationsAndRefusesInterfaces) {
  ComPtr<IDynamicObjectFactory> factory = ObjectFactory()->GetFactory(kLayerEnumsFactoryName);
  ASSERT_TRUE(factory) << "registered at start-up";
  EXPECT_THAT(factory->GetSupportedClassNames(), ElementsAre("Виды", "Уровни"));
  ComPtr<IUnknown> table = factory->CreateObject("Виды");
  // The plain pointer refers to the table inside the adapter, so it may be used only while the
  // adapter is held.
  TStaticSet* values = DataSetOfAdapter(table.Get());
  ASSERT_TRUE(values) << "a dataset adapter owning the value table";
  EXPECT_EQ(values->RecordCount(), 2);
  ComPtr<IUnknown> object;
  EXPECT_THROW(factory->CreateObjectGetItf("Виды", IStaticSet::IID, object), ENotImplemented);
}

}  // namespace
