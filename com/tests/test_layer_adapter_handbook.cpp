// The handbook of a line reached through the layer's automation adapter: the handbook layer in a
// layer adapter, and whether the line's handbook record was found handed back through the
// by-reference argument; the layer shown as a handbook in the handbook form.

#include <gmock/gmock.h>

#include "com/tests/uTestAdapterOwner.h"
#include "engine/components/tests/uMetadataFixture.h"
#include "engine/fields/tests/uHandbookRightsLayers.h"
#include "engine/fields/uHandbookFormItf.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/host/uAblExecutorItf.h"
#include "platform/tarvel5/uVariables.h"

using namespace mv;
using mv::testing::TTestOwner;

namespace {

const char* const kFixture[] = {
    "insert into Layers (ID, Name, TableName, Alias) values (700, 'Коды', 'LayerData', 'Справочник.КБК')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (701, 700, 'Код', 'STRFIELD10', 3, 1, 1, 20)",
    "insert into LayerData (ID, LayerRef, STRFIELD10) values (7001, 700, '0701')",
    "create table BUDGET_LINES (ID integer not null primary key, KBK_REF integer, KBK_CODE varchar(20),"
    " LayerRef integer, NaturalKey varchar(255))",
    "insert into Layers (ID, Name, TableName, Alias) values (710, 'Строки', 'BUDGET_LINES', 'Бюджет.Строки')",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize)"
    " values (711, 710, 'ID', 'ID', 1, 0, 0, 0)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " ClsName, AggregationType) values (712, 710, 'КБК', 'KBK_REF', 13, 1, 1, 0, 'Справочник.КБК', 1)",
    "insert into LayerFields (ID, RecordIndex, FieldName, DBName, FieldType, FieldRole, FieldPosition, FieldSize,"
    " LinkedField, LinkedName) values (713, 710, 'КодКБК', 'KBK_CODE', 3, 1, 2, 20, 712, 'Код')",
    "insert into BUDGET_LINES (ID, KBK_CODE) values (1, '0701')",
    "insert into BUDGET_LINES (ID, KBK_CODE) values (2, '9999')",
};

class LayerAdapterHandbook : public mv::testing::MetadataTest {
 protected:
  LayerAdapterHandbook() : MetadataTest("rights_fixture.sql") {}
  void SetUp() override {
    StartAs("ivanov");
    Execute("insert into DBUsers (ID, UserName) values (1, 'ivanov')");
    for (const char* sql : kFixture) Execute(sql);
    for (const char* sql : mv::testing::kHandbookRightsLayers) Execute(sql);
    // The layer is created by alias from the metadata, so the inserts above have to run first.
    lines_ = manager_->CreateLayerEx(Variant("Бюджет.Строки"), LayerOptions::CustomizeAsComponent);
    lines_->Open(nullptr, false);
    owner_ = MakeCom<TTestOwner>(manager_);
    adapter_ = MakeLayerAdapter(owner_.Get(), lines_);
  }
  void TearDown() override {
    // The references go in reverse order of their creation, and before the base class tears down
    // what they were made from.
    adapter_.Reset();
    owner_.Reset();
    lines_.Reset();
    MetadataTest::TearDown();
  }
  // The handbook of the current line's field and the found flag handed back.
  std::pair<ComPtr<IDispatch>, Variant> HandbookOf(const char* field, int line) {
    // `EXPECT` and not `ASSERT`, since a fatal assertion cannot be used in a function that returns
    // a value. Locating moves the layer to the line the adapter answers for.
    EXPECT_TRUE(lines_->GetData()->Locate("ID", Variant(line)));
    // The flag starts at 7, which is neither of the answers 0 and 1, so a call that did not write
    // the argument back would show.
    std::vector<Variant> args{Variant(field), Variant(7)};
    Variant handbook = adapter_->Invoke("GetHandbookForRecord", DispatchKind::Method, args);
    return {handbook.AsInterface<IDispatch>(), args[1]};
  }

  ComPtr<ILayer> lines_;
  ComPtr<TTestOwner> owner_;
  ComPtr<IDispatch> adapter_;
};

}  // namespace

TEST_F(LayerAdapterHandbook, TheHandbookComesInALayerAdapterWithItsFoundFlag) {
  auto [handbook, found] = HandbookOf("КодКБК", 1);
  ASSERT_TRUE(handbook);
  EXPECT_EQ(found.AsInt32(), 1);
  std::vector<Variant> none;
  EXPECT_EQ(handbook->Invoke("LayerId", DispatchKind::PropertyGet, none).AsInt32(), 700);
  auto data = handbook->Invoke("LayerData", DispatchKind::PropertyGet, none).AsInterface<IDispatch>();
  // The handbook comes back standing on the matched record, so its field can be read without a
  // search.
  std::vector<Variant> code{Variant("Код")};
  EXPECT_EQ(data->Invoke("FieldValue", DispatchKind::PropertyGet, code).AsString(), "0701");

  EXPECT_EQ(HandbookOf("КБК", 2).second.AsInt32(), 0) << "code 9999 is not in the handbook";
  // A field without a handbook gives an empty interface, yet the flag is still written: 7 becomes
  // 0.
  auto [none_, notFound] = HandbookOf("ID", 1);
  EXPECT_FALSE(none_) << "a field without a handbook";
  EXPECT_EQ(notFound.AsInt32(), 0);
}

namespace {

// The handbook form of a scripted choice: records what it is shown and chooses at once.
class TChoosingForm : public ComImplements<TBaseObject, IHandbookForm> {
 public:
  void SetOwner(ILayer*, const std::string&) override {}
  void SetMultiCheckVisible(bool) override {}
  void SetMultiCheck(bool) override {}
  bool GetMultiCheck() override { return false; }
  void SetRefresh(Refresh) override {}
  void SetState(IVariables*) override {}
  ComPtr<IVariables> GetState() override { return {}; }
  // The returned 1 travels back through the adapter as the answer of `ShowModal`. What was shown
  // is noted in the form because the tests look at it after the call has ended.
  int32_t ShowHandbook(ILayer* layer, IParamValues* options) override {
    shown = layer;
    caption = options->Get_AsString("Заголовок");
    multi = options->Get_Value("MultiSelect").AsBoolOr(false);
    return 1;
  }
  // A plain pointer kept for comparison; it holds no reference, so it must not be used once the
  // layer is released.
  ILayer* shown = nullptr;
  std::string caption;
  bool multi = false;
};

}  // namespace

TEST_F(LayerAdapterHandbook, ShowModalShowsTheLayerAsAHandbookAndAnswersTheChoice) {
  auto form = MakeCom<TChoosingForm>();
  // The form is found in the factory by this name, so it must be registered before `ShowModal` is
  // called.
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form));
  ComPtr<IVariables> params = CoVariables::Create();
  params->Set("MultiSelect", Variant(true));
  std::vector<Variant> args{Variant("Выбор строки"), Variant(ComPtr<IUnknown>(params))};
  EXPECT_EQ(adapter_->Invoke("ShowModal", DispatchKind::Method, args).AsInt32(), 1);
  // The form gets the engine's layer itself, not the adapter and not a copy.
  EXPECT_EQ(form->shown, lines_.Get());
  EXPECT_EQ(form->caption, "Выбор строки");
  EXPECT_TRUE(form->multi) << "the script's options reach the form";
  // Null options are accepted, and the caption comes from the first argument alone; the changed
  // caption proves that the form was shown again.
  std::vector<Variant> noOptions{Variant("Строки"), Variant::Null()};
  EXPECT_EQ(adapter_->Invoke("ShowModal", DispatchKind::Method, noOptions).AsInt32(), 1);
  EXPECT_EQ(form->caption, "Строки");
}

TEST_F(LayerAdapterHandbook, AScriptOfTheHostsInterpreterShowsTheLayerModallyAndGetsTheChoice) {
  auto form = MakeCom<TChoosingForm>();
  ObjectFactory()->RegisterObject(kHandbookFormName, ComPtr<IHandbookForm>(form));
  auto executor = QueryAs<IABLScriptExecutor2>(static_cast<IRegistry*>(project_.Get()));
  ASSERT_TRUE(executor);
  executor->SetScriptText(
      "П(С: вариант): вариант;\n"
      "начало\n"
      "  Результат := С.ShowModal(\"Выбор из скрипта\", nil);\n"
      "конец.");
  // The array holds one element per script parameter, here the adapter for `С`.
  executor->SetParams(Variant::MakeArray({Variant(ComPtr<IUnknown>(adapter_))}));
  executor->Run(armNormal);
  // This 1 is the form's answer, passed on by the adapter and then by the script's result.
  EXPECT_EQ(executor->GetResult().AsInt32(), 1);
  EXPECT_EQ(form->shown, lines_.Get());
  EXPECT_EQ(form->caption, "Выбор из скрипта");
  executor->Reset();
}
