// Saving one layer's changes into another through a buffer of the receiver (a double of the
// exchange subsystem's buffer that groups for real and notes what it is asked).

#include <gmock/gmock.h>

#include "controllers/tests/uDocumentsFixture.h"
#include "engine/layer/uLayerBufferItf.h"
#include "platform/belmaro/uDispatchTable.h"
#include "platform/tarvel5/uDataSetAdapter.h"

using namespace mv;
using mv::testing::DocumentsFixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Rows whose receiver key is "Номер"; the merge appends every row to the receiver.
class TBufferDouble : public ComImplements<TDispatchable<TBufferDouble>, ILayerBufferInternal> {
 public:
  // The log is held by reference and belongs to the factory, so calls to the factory and to its
  // buffers land in one list in their true order. The factory must outlive its buffers.
  explicit TBufferDouble(std::vector<std::string>& calls) : calls_(calls) {
    rows.AddField("ID", FieldType::Integer);
    rows.AddField("Номер", FieldType::String, 20);
    rows.AddField("_DeleteRecord_", FieldType::Integer);
    rows.AddField("__IsSrc__", FieldType::Integer);
    rows.Open();
  }
  // The controller reaches these members by name through dispatch, so names and argument counts
  // are part of the contract. The table is static and built once; the lambdas get the instance as
  // their first argument.
  static const TDispatchTable<TBufferDouble>& DispatchMembers() {
    static const auto table =
        TDispatchTable<TBufferDouble>()
            .Property("Data", 0, [](TBufferDouble& b, std::span<Variant>) { return Variant(GetDataSetAdapter(nullptr, b.rows)); })
            .Method("GroupData", 2, 2,
                    [](TBufferDouble& b, std::span<Variant> args) {
                      // The source arrives wrapped in an adapter, and the real data set has to be
                      // taken out before its rows can be counted and grouped.
                      TStaticSet* source = DataSetOfAdapter(args[0].IfUnknown());
                      b.calls_.push_back("group " + std::to_string(source->RecordCount()) + " by " + args[1].AsString());
                      b.rows.GroupData(source, args[1].AsString());
                      // Only nulls become 0. Rows grouped earlier with "_DeleteRecord_=1" keep
                      // their mark, so deletions and changes can share one buffer.
                      for (RecBuf record : b.rows.VisibleRecords())
                        if (b.rows.SectorByName("_DeleteRecord_").IsNull(record)) b.rows.SectorByName("_DeleteRecord_").SetInteger(record, 0);
                      return Variant();
                    })
            .Method("CheckForDuplicates", 0, 0,
                    [](TBufferDouble& b, std::span<Variant>) {
                      // Stops at the first repeated "Номер" and returns the data as the sign of
                      // duplicates; an empty result means there are none.
                      std::set<std::string> keys;
                      for (RecBuf record : b.rows.VisibleRecords())
                        if (!keys.insert(b.rows.SectorByName("Номер").AsString(record)).second)
                          return Variant(GetDataSetAdapter(nullptr, b.rows));
                      return Variant();
                    })
            .Method("ClearFields", 3, 3, [](TBufferDouble& b, std::span<Variant> args) {
              b.calls_.push_back("clear " + args[0].AsString() + " " + args[1].AsString() + " " + args[2].AsString());
              return Variant();
            });
    return table;
  }
  // Each row is logged as "number/delete mark/source mark", with "-" for a null source mark: a
  // deleted П-3 reads "П-3/1/1" and a changed П-1а "П-1а/0/-".
  void GroupFromBuffer(ILayer* target, int32_t mode) override {
    std::string text;
    for (RecBuf record : rows.VisibleRecords())
      text += " " + rows.SectorByName("Номер").AsString(record) + "/" + rows.SectorByName("_DeleteRecord_").AsString(record) + "/" +
              (rows.SectorByName("__IsSrc__").IsNull(record) ? "-" : rows.SectorByName("__IsSrc__").AsString(record));
    calls_.push_back("merge into " + target->GetDescription()->Get_Alias() + " by " + std::to_string(mode) + ":" + text +
                     (target->GetData()->Active() ? "" : " (closed)"));
    // A receiver that was never opened cannot take rows, so the call is only logged, with
    // "(closed)" at the end.
    if (!target->GetData()->Active()) return;
    for (RecBuf record : rows.VisibleRecords()) {
      target->GetData()->Append();
      target->GetData()->FieldByName("Номер").SetAsString(rows.SectorByName("Номер").AsString(record));
      target->GetData()->Post();
    }
  }
  TStaticSet& GetDataSet() override { return rows; }
  TStaticSet rows;

 private:
  std::vector<std::string>& calls_;
};

class TBufferFactoryDouble : public ComImplements<TBaseObject, ILayerBufferFactory> {
 public:
  // Each call gives a new empty buffer; copyData is noted but has no effect here.
  ComPtr<IDispatch> CreateBuffer(ILayer* layer, int32_t copyData) override {
    calls.push_back("buffer over " + layer->GetDescription()->Get_Alias() + " " + std::to_string(copyData));
    return MakeCom<TBufferDouble>(calls);
  }
  void GroupDataInternal(IDispatch*, const std::string&) override {}
  std::vector<std::string> calls;
};

// Save() runs the controller with source_ as the source, and the tests then compare the calls
// noted by the factory and its buffers, or what reached the database.
class GroupDataAndSave : public DocumentsFixture {
 protected:
  void SetUp() override {
    DocumentsFixture::SetUp();
    // Registered under the name of the real factory before any save, so the controller receives
    // the double when it asks for a buffer.
    ObjectFactory()->RegisterObject(kLayerBufferFactoryName, ComPtr<ILayerBufferFactory>(buffers_));
    source_ = OpenDocuments();
  }
  // The source is set first and the given values after it, so each test names only the options it
  // is about.
  void Save(std::initializer_list<std::pair<const char*, Variant>> values) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Слой", Variant(source_));
    for (const auto& [key, value] : values) params->Set_Value(key, value);
    CreateController("Платформа.Слои.СохранитьДанныеПоДаннымДругогоСлоя")->Execute(params.Get());
  }
  void Change(int id, const char* number) {
    ASSERT_TRUE(Data().Locate("ID", Variant(id)));
    Data().Edit();
    Data().FieldByName("Номер").SetAsString(number);
    Data().Post();
  }
  TStaticSet& Data() { return *source_->GetData(); }

  ComPtr<TBufferFactoryDouble> buffers_ = MakeCom<TBufferFactoryDouble>();
  ComPtr<ILayer> source_;
};

// Document 1 is changed, 3 deleted, and the filter hides 2. Deletions are grouped first, with the
// two marks added to the mapping; since that already ends in ";", a double ";;" appears in the
// log. Changes follow with the plain mapping. The clearing comes after both groups and before the
// merge.
TEST_F(GroupDataAndSave, DeletionsTravelMarkedChangesPlainAndTheSourceViewComesBack) {
  Change(1, "П-1а");
  ASSERT_TRUE(Data().Locate("ID", Variant(3)));
  Data().Delete();
  Data().SetFilter("ID <> 2");
  Data().SetFiltered(true);
  Save({{"Приемник", Variant("Документы.Копии")}, {"Маппинг", Variant("keys=Номер;")}});
  EXPECT_THAT(buffers_->calls,
              ElementsAre("buffer over Документы.Копии 0", "group 1 by keys=Номер;; _DeleteRecord_=1; __IsSrc__=1;",
                          "group 1 by keys=Номер;", "clear * 0 2", "merge into Документы.Копии by 0: П-3/1/1 П-1а/0/-"));
  EXPECT_EQ(Data().Filter(), "ID <> 2");
  EXPECT_TRUE(Data().Filtered());
  // Reading the deleted rows needs another choice of record types. If it were not set back,
  // deleted rows would stay visible in the source; two rows remain of four, with 3 deleted and 2
  // filtered out.
  EXPECT_EQ(Data().UpdateRecordTypes(), UpdateKinds::Live);
  EXPECT_EQ(Data().RecordCount(), 2);
}

TEST_F(GroupDataAndSave, TwoChangedRowsOfOneKeyAreDuplicatesAndNothingIsMerged) {
  Change(1, "П-9");
  Change(4, "П-9");
  // The filter hides row 4, yet the log below says "group 2": the save works on all changed rows,
  // whatever view the source has.
  Data().SetFilter("ID = 1");
  Data().SetFiltered(true);
  EXPECT_EQ(FailureOf([&] { Save({{"Приемник", Variant("Документы.Копии")}}); }),
            "TGroupDataAndSaveController: В данных слоя Платежи есть дубликаты");
  // The grouping is the last entry, so neither the clearing nor the merge was reached.
  EXPECT_EQ(buffers_->calls.back(), "group 2 by keys=*;") << "by default every field is a key";
  EXPECT_EQ(Data().Filter(), "ID = 1") << "restored after the error";
  EXPECT_EQ(Data().RecordCount(), 1);
}

// Ignoring the status sends all four rows in one group, with no separate pass for deletions, and
// switching the clearing off removes its call. Flags 4 combined with matching by ID give mode 5,
// so ID matching adds 1. The receiver passed as a layer is not opened by the controller.
TEST_F(GroupDataAndSave, AllRecordsByTheFlagsIntoAGivenLayerAsItStands) {
  ComPtr<ILayer> receiver = manager_->CreateLayer(Variant("Документы.Копии"));
  Save({{"Приемник", Variant(receiver)}, {"Маппинг", Variant("keys=Номер;")}, {"ИгнорироватьСтатус", Variant(true)},
        {"ОчищатьПоля", Variant(false)}, {"ФлагиСопоставления", Variant(4)}, {"СопоставитьПоID", Variant(true)}});
  EXPECT_THAT(buffers_->calls, ElementsAre("buffer over Документы.Копии 0", "group 4 by keys=Номер;",
                                           "merge into Документы.Копии by 5: П-1/0/- П-2/0/- П-3/0/- П-4/0/- (closed)"));
}

// With nothing changed no group call is made, but clearing and merging still run on the empty
// buffer.
TEST_F(GroupDataAndSave, AnUnchangedSourceStillClearsTheEmptyBufferAndTheReceiverCanBeSaved) {
  Save({{"Приемник", Variant("Документы.Копии")}, {"СохранитьВБД", Variant(true)}});
  EXPECT_THAT(buffers_->calls, ElementsAre("buffer over Документы.Копии 0", "clear * 0 2", "merge into Документы.Копии by 0:"));
  Change(2, "П-2б");
  Save({{"Приемник", Variant("Документы.Копии")}, {"Маппинг", Variant("keys=Номер;")}, {"СохранитьВБД", Variant(true)}});
  // The list of stored numbers equals the single "П-2б", so the first save wrote nothing and the
  // second wrote exactly one row.
  EXPECT_EQ(Value("select list(STRFIELD10) from LayerData where LayerRef = 810").AsString(), "П-2б");
}

}  // namespace
