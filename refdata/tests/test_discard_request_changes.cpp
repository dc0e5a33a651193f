// Discarding what a request changed: a modified record takes its old values back, an inserted
// one and one whose stored record is gone leave the request, and a save that fails leaves the
// stored request as it was, ready to be saved again. Also the small controllers around request
// levels.

#include <gmock/gmock.h>

#include "engine/manager/uObjectCache.h"
#include "platform/belmaro/uParamValues.h"
#include "engine/components/uAssignParamsDelegate.h"
#include "platform/tarvel5/uVariables.h"
#include "refdata/tests/uRequestEditorSupport.h"
#include "refdata/uDiscardRequestChanges.h"
#include "refdata/uRequestModel.h"

using namespace mv;
using namespace mv::requests;

namespace {

constexpr const char* kAlias = mv::testing::kHandbookAlias;

// Wraps a function as a controller, so a test can watch an event being raised. The cache test also
// uses it as a plain object whose end can be checked.
class TRecordingController : public ComImplements<TBaseObject, IController> {
 public:
  explicit TRecordingController(std::function<void(IParamValues*)> run) : run_(std::move(run)) {}
  void Execute(IParamValues* params) override { run_(params); }

 private:
  std::function<void(IParamValues*)> run_;
};

// Works on a stored request opened in the editor. A test usually calls StoreRequest, then
// OpenEditor, then Discard for single records, and reads the outcome through Shown or from the
// tables.
class DiscardChanges : public mv::testing::RequestEditorDatabase {
 protected:
  void TearDown() override {
    // Both layers are released before the base fixture tears down, the editor first.
    editor_.Reset();
    header_.Reset();
    RequestEditorDatabase::TearDown();
  }
  // Request 1 renames A and B and inserts C; at the top level the header key is empty, as the
  // editor's save writes it.
  void StoreRequest() {
    AddChange(1, Variant::Null(), 1, kAlias, Variant(""), "A", Variant::Null(), kModified);
    // Written as plain SQL because this row carries an old value, 'Альфа', which discarding A must
    // bring back. The helper calls used for B and C pass only a new value.
    Execute("insert into NSI_FIELD_CHANGES (ID, REQUEST_NO, ALIAS, HEADER_KEY, NATURAL_KEY, FIELD_NAME, NEW_VALUE, "
            "OLD_VALUE, STATUS_ID) values (1, 1, 'Тест.БезКонтекста', '', 'A', 'Наименование', 'Альфа-2', 'Альфа', 2)");
    AddChange(2, Variant::Null(), 1, kAlias, Variant(""), "C", Variant::Null(), kInserted);
    AddFieldChange(2, Variant::Null(), 1, kAlias, Variant(""), "C", Variant::Null(), "Наименование", "Гамма");
    AddChange(3, Variant::Null(), 1, kAlias, Variant(""), "B", Variant::Null(), kModified);
    AddFieldChange(3, Variant::Null(), 1, kAlias, Variant(""), "B", Variant::Null(), "Наименование", "Бета-2");
  }
  void Discard(const char* key, bool cascade = false) {
    // The discard is given no record, only the level's stub, so the wanted record must be made
    // current first. A failed ASSERT leaves this helper alone, not the test.
    ASSERT_TRUE(editor_->GetData()->Locate("NaturalKey", Variant(key))) << key;
    MakeCom<TLayerDiscardUpdates>(editor_->GetLayerStub(), cascade)->Execute(nullptr);
  }
  // The records not deleted (the editor shows deleted records too).
  std::string Shown() {
    // Each entry is key=name/status, so "A=Альфа-2/2;" is a modified A with its new name. The walk
    // leaves the set at its end, so a test must locate a record again before using it.
    std::string rows;
    TStaticSet& data = *editor_->GetData();
    for (data.First(); !data.Eof(); data.Next())
      if (data.GetUpdateStatus() != UpdateStatus::Deleted)
      rows += data.FieldByName("NaturalKey").AsString() + "=" + data.FieldByName("Наименование").AsString() + "/" +
              data.FieldByName(kUpdateStatus).AsString() + ";";
    return rows;
  }
};

TEST_F(DiscardChanges, EachKindOfChangeIsDiscardedAsItsRecordNeeds) {
  StoreRequest();
  OpenEditor();
  ASSERT_EQ(Shown(), "A=Альфа-2/2;B=Бета-2/2;C=Гамма/3;");
  // B stands for a change whose stored record was not found.
  TStaticSet& data = *editor_->GetData();
  ASSERT_TRUE(data.Locate("NaturalKey", Variant("B")));
  // Set directly in the record and not in the database, so B looks like a change without a stored
  // record for this editor only.
  data.SectorByName(kUpdateStatus).SetVariant(data.CurrentRecord(), Variant(int32_t{kSourceNotFound}));
  bool afterPost = false;
  // The flag keeps its value once set, so it does not matter how many times the event is raised or
  // whether a later call lacks the data set.
  editor_->ConnectController("ПослеПринятияИзменений", MakeCom<TRecordingController>([&](IParamValues* params) {
    afterPost = afterPost || (params && params->HasValue("НаборДанных"));
  }));
  Discard("A");
  EXPECT_TRUE(afterPost);
  // A is still the current record here, which is why its decision can be read without another
  // Locate.
  EXPECT_EQ(editor_->GetData()->FieldByName(kDecision).AsInteger(), kDecisionDiscarded);
  Discard("C");
  Discard("B");
  // A stays with its old name and status 0, as it exists in the handbook. C was never stored
  // there, and B was marked as not found, so both leave the list.
  EXPECT_EQ(Shown(), "A=Альфа/0;");
  // The events a discard switches off are on again.
  EXPECT_FALSE(editor_->Get_ConnectionPoints()->FindDelegate("ИзменениеЗначенияВПоле") &&
               editor_->Get_ConnectionPoints()->FindDelegate("ИзменениеЗначенияВПоле")->Get_Disabled());

  // The request's save drops the discarded changes.
  editor_->CommitUpdates(true);
  header_->CommitUpdates(false);
  // Only A and C are counted; the check says nothing about the stored row of B.
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES where NATURAL_KEY in ('A', 'C')"), 0);
  EXPECT_EQ(Text("select STRFIELD01 from LayerData where ID = 501"), "Альфа");
  // The handbook table still holds just A and B: the discarded insertion of C must not have
  // reached it.
  EXPECT_EQ(Count("select count(*) from LayerData where LayerRef = 2992"), 2);
}

TEST_F(DiscardChanges, AFailedSaveLeavesTheRequestAsItWasAndCanBeRetried) {
  StoreRequest();
  OpenEditor();
  Discard("A");
  Discard("C");
  // Only the deletion of C is refused. The deletion of A could succeed on its own, so the counts
  // below show whether it was undone with the rest.
  RunSqlScript(db_.Connection(), "CREATE EXCEPTION E_REFUSED 'refused';\nSET TERM ^ ;\n"
                                 "CREATE TRIGGER T_REFUSE FOR NSI_CHANGES BEFORE DELETE AS BEGIN\n"
                                 "  IF (OLD.NATURAL_KEY = 'C') THEN EXCEPTION E_REFUSED;\nEND^\nSET TERM ; ^\n");
  // Either of the two commits may be the one that throws; the test does not depend on which.
  EXPECT_ANY_THROW({
    editor_->CommitUpdates(true);
    header_->CommitUpdates(false);
  });
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES"), 3);
  EXPECT_EQ(Count("select count(*) from NSI_FIELD_CHANGES"), 3);
  // The failed save must leave its changes pending in one of the two layers, or the retry below
  // would have nothing to write.
  EXPECT_TRUE(header_->GetUpdatesPending() || Changes()->GetUpdatesPending());

  Execute("drop trigger T_REFUSE");
  // The header's save alone is enough for the retry; the editor is not committed again.
  header_->CommitUpdates(false);
  EXPECT_EQ(Count("select count(*) from NSI_CHANGES"), 1);
  // The change of B was not discarded, so it is the one that must survive.
  EXPECT_EQ(Text("select NATURAL_KEY from NSI_CHANGES"), "B");
}

TEST_F(DiscardChanges, AGoneLevelOrOneOutsideARequestIsLeftAlone) {
  ComPtr<ILayer> plain = Layer(kAlias);
  plain->Open(nullptr, false);
  // This layer was opened directly, without a request around it, so even a cascading discard must
  // leave both records in place.
  MakeCom<TLayerDiscardUpdates>(plain->GetLayerStub(), true)->Execute(nullptr);
  EXPECT_EQ(plain->GetData()->RecordCount(), 2);
  ComPtr<ILayerStub> stub = plain->GetLayerStub();
  // The stub is taken before the layer is released, so the next call gets a stub whose layer is
  // gone. The call after it passes no stub at all.
  plain.Reset();
  MakeCom<TLayerDiscardUpdates>(stub, true)->Execute(nullptr);
  MakeCom<TLayerDiscardUpdates>(nullptr, false)->Execute(nullptr);
}

TEST_F(DiscardChanges, RestrictionAndCacheControllers) {
  // The account of the source record becomes the detail's restriction.
  header_ = Layer(kHeaderLayer);
  // Runs before the header is opened, so the layer reads the account 77 with its rows.
  Execute("update NSI_REQUESTS set FacialAccCls = 77 where ID = 1");
  header_->Open(nullptr, false);
  // Two registered names must give the same result, and each round uses a fresh target so that
  // neither passes on the other's values.
  for (const char* name : {"НСИ.Заявки.ПередатьОграничениеПоЛицевомуСчету", "Платформа.ПередатьОграничениеПоЛицевомуСчету"}) {
    SCOPED_TRACE(name);
    ComPtr<IVariables> target = CoVariables::Create();
    // The header is the source and target receives the restriction: the account and the "="
    // condition are both read from target.
    auto event = MakeCom<TAssignParamsEvent>(ComPtr<IObject>(header_), CoVariables::Create(), target, 0);
    auto params = MakeCom<TParamValues>();
    params->Set_Value("ОписаниеПередачи", Variant(ComPtr<IAssignParamsEvent>(event)));
    CreateController(name)->Execute(params.Get());
    EXPECT_EQ(target->Get("$Layer.FacialAccCls").AsInt64(), 77);
    EXPECT_EQ(target->Get("$Layer.Condition").AsString(), "=");
  }

  // The FUID restriction is lifted.
  ComPtr<ILayer> layer = Layer(kAlias);
  // The value and its kind are set as a pair, because the controller has to remove both and leave
  // a flag in their place.
  layer->GetContextParams()->Set("$Layer.FUID", Variant(5));
  layer->GetContextParams()->Set("$Layer.FUID.Ограничение", Variant("="));
  auto fuid = MakeCom<TParamValues>();
  fuid->Set_Value("Слой", Variant(layer));
  CreateController("НСИ.Заявки.ОтключитьФильтрациюFUID")->Execute(fuid.Get());
  EXPECT_FALSE(layer->GetContextParams()->Has("$Layer.FUID"));
  EXPECT_FALSE(layer->GetContextParams()->Has("$Layer.FUID.Ограничение"));
  EXPECT_EQ(layer->GetContextParams()->Get("НеФильтроватьFUID").AsInt64(), 1);

  // Every object a view cache holds is finalized; other values are left.
  auto cache = MakeCom<TObjectCache>();
  auto object = MakeCom<TRecordingController>([](IParamValues*) {});
  cache->Put("Объект", Variant(ComPtr<IObject>(object)), false);
  // A plain number beside the object checks that the controller copes with values that cannot be
  // finalized.
  cache->Put("Число", Variant(3), false);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Кэш", Variant(ComPtr<IObjectCache>(cache)));
  CreateController("НСИ.Заявки.УничтожитьОбъектВКэше")->Execute(params.Get());
  // The test's own pointer keeps the object in memory, so its state can still be asked after the
  // cache is done with it.
  EXPECT_TRUE(object->Finalized());
  // Without "Кэш" the controller must fail and not pass silently.
  EXPECT_THROW(CreateController("НСИ.Заявки.УничтожитьОбъектВКэше")->Execute(MakeCom<TParamValues>().Get()),
               std::exception);
}

}  // namespace
