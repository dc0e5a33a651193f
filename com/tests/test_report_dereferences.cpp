// The report engine's dereference object of the layers: layer codes answered from layers of a
// throw-away database, other codes passed to the host's own object, and codes from a hostile
// template answered without harm.

#include <gmock/gmock.h>

#include "com/uUniReportDereferences.h"
#include "engine/components/uVariablesUtils.h"
#include "engine/manager/tests/uEntitiesFixture.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uController.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// The host's own dereference object: it knows one code and answers keys with "host:" + key.
template <class Base>
class THostDereferencesOf : public ComImplements<Base, IReportDereferences> {
 public:
  using ComImplements<Base, IReportDereferences>::ComImplements;
  // Log of the calls that reached this object, in order. SelectCode and Dereference write to it,
  // while Get_Code, Clone and ClearCache leave no trace, so an expected list need not mention
  // them.
  std::vector<std::string> calls;

  HRESULT Get_Code(Variant& code) override {
    code = Variant(selected_);
    return S_OK;
  }
  // Assignment runs through SelectCode, so it is logged under that name, and the found flag is
  // dropped: assigning an unknown code still succeeds.
  HRESULT Set_Code(const Variant& code) override {
    bool found;
    return SelectCode(code, found);
  }
  HRESULT Dereference(const Variant& key, Variant& value) override {
    calls.push_back("Dereference " + key.AsString());
    value = Variant("host:" + key.AsString());
    return S_OK;
  }
  // The code is stored before it is compared, so an unknown code replaces the previous one. Not
  // knowing a code is a success with found = false, not an error.
  HRESULT SelectCode(const Variant& code, bool& found) override {
    calls.push_back("SelectCode " + code.AsString());
    selected_ = code.AsString();
    found = selected_ == "Отчет.Дата";
    return S_OK;
  }
  // Answers a failure, so the clone test passes only if cloning the outer object works without a
  // copy of its host.
  HRESULT Clone(ComPtr<IReportDereferences>&) override { return E_NOTIMPL; }
  HRESULT ClearCache() override { return S_OK; }

 private:
  std::string selected_;
};

using THostDereferences = THostDereferencesOf<ComObjectRoot>;
// A host project with a report engine: it answers its own dereference object.
using TReportingProject = THostDereferencesOf<THostProject>;

// db_ is declared first and therefore destroyed last, after the project that connects with its
// settings. Keep that order when adding members.
class ReportDereferences : public ::testing::Test {
 protected:
  // host_, variables_ and db_ are already built by their initializers. The project comes next
  // because the manager is asked for by project, and the object under test needs the manager.
  void SetUp() override {
    THostProjectOptions options;
    options.connection = db_.Settings();
    options.login = "tester";
    project_ = MakeCom<TReportingProject>(std::move(options));
    manager_ = GetLayersManager(static_cast<IRegistry*>(project_.Get()));
    // Stored as a number. When a code's parameters mention <ГодОтчета>, the layer reads it back as
    // the text "2005".
    variables_->Set("ГодОтчета", Variant(2005));
    // The host object is handed over explicitly, so forwarded codes land in host_->calls here. The
    // project's own log is used by the last test, which obtains its object through
    // GetReportDereferences.
    dereferences_ = MakeCom<TUniReportDereferences>(manager_, host_, variables_);
  }
  // The object under test and the manager are let go before the global variables are freed. The
  // project and the database follow later, with the fixture's members.
  void TearDown() override {
    dereferences_.Reset();
    manager_.Reset();
    FreeGlobalVars();
  }

  // An unusable code is reported through found, apart from the result code, which is checked on
  // its own.
  bool Select(IReportDereferences& object, const std::string& code) {
    bool found = false;
    CheckHResult(object.SelectCode(Variant(code), found));
    return found;
  }
  bool Select(const std::string& code) { return Select(*dereferences_, code); }
  // For calls expected to succeed. Tests of a failing key call Dereference directly and look at
  // its result code and error text.
  Variant Value(IReportDereferences& object, const Variant& key) {
    Variant value;
    CheckHResult(object.Dereference(key, value));
    return value;
  }
  Variant Value(const Variant& key) { return Value(*dereferences_, key); }

  // The layers the debug switch of a code shows, as they are shown.
  std::vector<ComPtr<ILayer>>& ShowLayers() {
    // Call this before selecting a code with $Debug.ShowData=1, since a layer shown earlier is not
    // recorded. The controller captures the fixture, so it may run only while the fixture lives.
    ControllersFactory()->Registrator()->RegisterInstance(
        "Платформа.Интерфейсы.ПоказатьСвойстваОбъекта", mv::testing::MakeController([this](IParamValues* params) {
          // The stored pointer keeps the layer alive, so a test can still read its context
          // parameters after the selection has returned.
          shownLayers_.push_back(QueryAs<ILayer>(params->Get_AsItf("Объект")));
        }));
    // A reference is returned, so a test that binds it once sees the count grow with later
    // selections.
    return shownLayers_;
  }

  TestDatabase db_{mv::testing::ReadSqlFixture("report_dereferences_fixture.sql")};
  ComPtr<TReportingProject> project_;
  ComPtr<ILayersManager> manager_;
  ComPtr<THostDereferences> host_ = MakeCom<THostDereferences>();
  ComPtr<IVariables> variables_ = CoVariables::Create();
  ComPtr<TUniReportDereferences> dereferences_;
  std::vector<ComPtr<ILayer>> shownLayers_;
};

}  // namespace

TEST(LayerCodes, PartsOfACode) {
  // The defaults let a refused code be written as two values. An accepted code spells out all its
  // parts.
  const struct {
    const char* code;
    bool valid;
    const char* alias = "";
    std::vector<std::string> keyFields = {};
    const char* resultField = "";
    const char* parameters = "";
  } cases[] = {
      {"Слои[Orders@Year,Num].Sum", true, "Orders", {"Year", "Num"}, "Sum", ""},
      {"Слои[Orders].Sum", true, "Orders", {}, "Sum", ""},
      {"Слои[Платформа.Тест.Виды@ИД].Имя[Вид=1, Год=<ГодОтчета>]", true, "Платформа.Тест.Виды", {"ИД"}, "Имя",
       "Вид=1, Год=<ГодОтчета>"},
      {"Слои[ Orders @ Year , Num ]. Sum ", true, "Orders", {"Year", "Num"}, "Sum", ""},
      {"Слои[Orders].Sum[]", true, "Orders", {}, "Sum", ""},
      {"Слои(Orders).Sum", false},       // the fifth character is not "["
      {"Слои[Orders.Sum", false},        // unbalanced
      {"Слои[Orders]Sum", false},        // no "." before the field
      {"Слои[Orders].Sum[Год=1", false},  // parameters never closed
      {"Слои[].Sum", false},             // no alias
      {"Слои[Orders].", false},          // no result field
      {"Слои[@Year].Sum", false},
      {"Слои[Orders@].Sum", false},      // an empty key field
      {"Слои[Orders@Year,,Num].Sum", false},
      {"Слои", false},
      {"Отчет.Дата", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::optional<TLayerCode> parts = ParseLayerCode(c.code);
    // The parts are dereferenced below, so a wrong answer must end the test here rather than
    // merely be noted.
    ASSERT_EQ(parts.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(parts->alias, c.alias);
    // Names are compared after trimming: "[ Orders @ Year , Num ]. Sum " gives Orders, {Year, Num}
    // and Sum. An absent "@" gives an empty list, but "@" with nothing after it makes the code
    // invalid.
    EXPECT_EQ(parts->keyFields, c.keyFields);
    EXPECT_EQ(parts->resultField, c.resultField);
    // Parameters come back as written, so <ГодОтчета> is still unexpanded at this stage. Empty
    // brackets and no brackets both give an empty text.
    EXPECT_EQ(parts->parameters, c.parameters);
  }
}

TEST(LayerCodes, HostileTextsParseInLinearTime) {
  // The brackets balance, so a count of opening and closing ones would accept this text; it is the
  // nesting that makes it invalid. No time is measured: a parser that recursed or rescanned would
  // show as a crash or a very slow run.
  const std::string deep = "Слои" + std::string(10000, '[') + "Orders" + std::string(10000, ']') + ".Sum";
  EXPECT_FALSE(ParseLayerCode(deep));
  std::string manyKeys = "Слои[Orders@K";
  for (int i = 0; i < 100000; ++i) manyKeys += ",K";
  // One key before the loop and 100000 added by it make 100001. Repeated names are kept, not
  // merged.
  EXPECT_EQ(ParseLayerCode(manyKeys + "].Sum")->keyFields.size(), 100001u);
  // About a million characters with no closing bracket, so the end of the text is reached before
  // the code can be refused.
  EXPECT_FALSE(ParseLayerCode(std::string("Слои[") + std::string(1 << 20, 'x')));
}

TEST_F(ReportDereferences, AKeyOfListedFieldsGivesTheResultFieldOfItsRow) {
  EXPECT_TRUE(Select("Слои[Orders@Year,Num].Sum"));
  // The key is split at the comma and its values are paired with the listed fields in order: Year
  // = 2005, Num = 17.
  EXPECT_EQ(Value(Variant("2005,17")), Variant(1500.5));
  EXPECT_EQ(Value(Variant("2006,17")), Variant(300.0));
  // A missing row is a successful call with an empty value, unlike a malformed key, which fails.
  EXPECT_TRUE(Value(Variant("2007,1")).IsEmpty()) << "no such row";

  Variant code;
  CheckHResult(dereferences_->Get_Code(code));
  EXPECT_EQ(code, Variant("Слои[Orders@Year,Num].Sum"));

  // The order of values follows the code, not the table: with Num listed first, "18, 2005" means
  // Num = 18 and Year = 2005. The space after the comma does no harm.
  EXPECT_TRUE(Select("Слои[Orders@Num,Year].Note"));
  EXPECT_EQ(Value(Variant("18, 2005")), Variant("второй"));

  // Starts non-empty, so the later IsEmpty check proves that the failing call cleared it.
  Variant value(1);
  EXPECT_TRUE(Failed(dereferences_->Dereference(Variant("2005"), value))) << "one value for two key fields";
  EXPECT_EQ(TakeErrorInfo().description, "Число значений не совпадает с числом полей");
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_TRUE(host_->calls.empty()) << "layer codes never reach the host's object";
}

TEST_F(ReportDereferences, WithoutKeyFieldsTheLayersOwnKeyIsUsed) {
  EXPECT_TRUE(Select("Слои[Бюджет.Коды].Наименование"));
  EXPECT_EQ(Value(Variant("120")), Variant("Неналоговые доходы"));
  EXPECT_TRUE(Value(Variant("130")).IsEmpty());

  EXPECT_TRUE(Select("Слои[Orders].Note")) << "a key of two fields is comma text";
  // The text is split over the two fields of the layer's own key, just as it would be for fields
  // listed after "@".
  EXPECT_EQ(Value(Variant("2006,17")), Variant("третий"));
}

TEST_F(ReportDereferences, OtherCodesAndTheirKeysGoToTheHostsObject) {
  // A layer code is selected first, so the next selection has to displace it. Otherwise the key
  // "12" would be split for two fields and fail instead of reaching the host.
  EXPECT_TRUE(Select("Слои[Orders@Year,Num].Sum"));
  EXPECT_TRUE(Select("Отчет.Дата"));
  EXPECT_EQ(Value(Variant("12")), Variant("host:12"));
  Variant code;
  CheckHResult(dereferences_->Get_Code(code));
  EXPECT_EQ(code, Variant("Отчет.Дата"));
  EXPECT_FALSE(Select("Отчет.Неизвестный"));
  // Differs from a layer code by its small first letter alone, and that is enough to send it to
  // the host.
  CheckHResult(dereferences_->Set_Code(Variant("слои[Orders].Sum")));
  EXPECT_THAT(host_->calls,
              ElementsAre("SelectCode Отчет.Дата", "Dereference 12", "SelectCode Отчет.Неизвестный",
                          "SelectCode слои[Orders].Sum"))
      << "the prefix is matched exactly";
}

TEST_F(ReportDereferences, ALayerCodeOpensItsLayerOnceUntilTheCacheIsCleared) {
  const std::vector<ComPtr<ILayer>>& shown = ShowLayers();
  const std::string code = "Слои[Orders@Year,Num].Sum[$Debug.ShowData=1]";
  EXPECT_TRUE(Select(code));
  // Selecting a host code in between must not drop the layer already opened, or the next selection
  // would show it a second time.
  EXPECT_TRUE(Select("Отчет.Дата"));
  EXPECT_TRUE(Select(code));
  EXPECT_EQ(Value(Variant("2005,17")), Variant(1500.5));
  EXPECT_EQ(shown.size(), 1u) << "the second selection is served from the cache";

  ComPtr<IReportDereferences> clone;
  CheckHResult(dereferences_->Clone(clone));
  EXPECT_TRUE(Select(*clone, code));
  EXPECT_EQ(shown.size(), 2u) << "a clone starts with an empty cache";
  EXPECT_EQ(Value(*clone, Variant("2006,17")), Variant(300.0));
  EXPECT_TRUE(Select(*clone, "Отчет.Дата")) << "over the same host object";

  // Clearing also drops what is known about the selected code, so a code must be selected again
  // before the next key is answered.
  CheckHResult(dereferences_->ClearCache());
  Variant value;
  EXPECT_TRUE(Failed(dereferences_->Dereference(Variant("2005,17"), value))) << "the selected code's info is gone";
  TakeErrorInfo();
  EXPECT_TRUE(Select(code));
  // One opening by the first selection, one by the clone and one after clearing make three.
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(Value(Variant("2005,17")), Variant(1500.5));
}

TEST_F(ReportDereferences, ParametersCompleteTheSourcesVariables) {
  const std::vector<ComPtr<ILayer>>& shown = ShowLayers();
  // Put into the source so that there is something for the <!--NULL--> marker below to remove.
  variables_->Set("$Layer.Лишняя", Variant(1));
  // Five items: a reference to a variable, a removal, a quoted item whose comma does not split it,
  // an item without a name, and the debug switch. The nameless "=7" does not stop the selection.
  EXPECT_TRUE(Select("Слои[Orders@Year,Num].Sum[$Layer.Год=<ГодОтчета>,$Layer.Лишняя=<!--NULL-->,"
                     "\"$Layer.Имя=а, б\",=7,$Debug.ShowData=1]"));
  ASSERT_EQ(shown.size(), 1u) << "the debug switch shows the layer";
  ComPtr<IVariables> context = shown[0]->GetContextParams();
  EXPECT_EQ(context->Get("$Layer.Год"), Variant("2005")) << "expanded by the layer's constants";
  EXPECT_FALSE(context->Has("$Layer.Лишняя")) << "removed";
  EXPECT_EQ(context->Get("$Layer.Имя"), Variant("а, б")) << "a quoted item";
  EXPECT_EQ(Value(Variant("2005,17")), Variant(1500.5));
  // The layer works on variables of its own, so a removal made for one code cannot affect the
  // next.
  EXPECT_TRUE(variables_->Has("$Layer.Лишняя")) << "the source itself is left as it was";
}

TEST_F(ReportDereferences, CodesThatFailAreNotFoundAndTheirKeysAnswerAnError) {
  const std::string hostile[] = {
      "Слои[Orders@Year,Num.Sum",
      "Слои[Нет.Такого.Слоя].Sum",
      "Слои[Orders].НетПоля",
      "Слои[Orders@НетПоля].Sum",
      "Слои[].Sum",
      "Слои" + std::string(10000, '[') + "Orders" + std::string(10000, ']') + ".Sum",
      "Слои[Orders@" + std::string(1 << 20, 'K') + "].Sum",
  };
  for (const std::string& code : hostile) {
    // The trace is cut to 60 bytes because one of the codes is over a megabyte long.
    SCOPED_TRACE(code.substr(0, 60));
    EXPECT_FALSE(Select(code));
    Variant value;
    EXPECT_TRUE(Failed(dereferences_->Dereference(Variant("2005,17"), value)));
    // A failed selection leaves no current code, so the key is refused instead of being answered
    // from whatever was selected earlier.
    EXPECT_EQ(TakeErrorInfo().description, "TUniReportDereferences.SelfDereference: fCurrentCodeInfo = nil");
  }
  // A code that begins with the layer prefix is not offered to the host even when it is malformed
  // or names a missing layer.
  EXPECT_TRUE(host_->calls.empty());
  EXPECT_TRUE(Select("Слои[Orders@Year,Num].Sum")) << "a good code after the bad ones";
  EXPECT_EQ(Value(Variant("2005,17")), Variant(1500.5));
}

TEST_F(ReportDereferences, TheProjectGivesItsOwnObjectAndALayerItsVariablesAndScriptsCallThemByName) {
  const std::vector<ComPtr<ILayer>>& shown = ShowLayers();
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Orders"));
  // 2006 differs from the 2005 in the fixture's variables, so the value seen later shows which
  // source was used.
  layer->GetContextParams()->Set("ГодОтчета", Variant(2006));
  layer->GetContextParams()->Set("Вид", Variant("не передается"));
  std::vector<int32_t> variants;
  layer->ConnectController("ПередачаПараметров", mv::testing::MakeController([&](IParamValues* params) {
                             auto event = params->Get_AsItf("ОписаниеПередачи").As<IAssignParamsEvent>();
                             // Records each pass, so the check below proves both that the handler
                             // ran once and that it was told variant 1.
                             variants.push_back(event->GetAssignVariant());
                             CopyAssignParam(event.Get(), "ГодОтчета");
                           }));
  ComPtr<IDispatch> mapper = QueryAs<IDispatch>(GetReportDereferences(manager_, layer.Get()));
  ASSERT_TRUE(mapper);
  EXPECT_THAT(variants, ElementsAre(1)) << "the layer's handlers pass what the codes may see";

  std::vector<Variant> args{Variant("Слои[Orders@Year,Num].Sum[$Layer.Год=<ГодОтчета>,$Debug.ShowData=1]")};
  // Called by name, SelectCode returns the found flag as its result instead of through an out
  // parameter.
  EXPECT_EQ(mapper->Invoke("SelectCode", DispatchKind::Method, args), Variant(true));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->GetContextParams()->Get("$Layer.Год"), Variant("2006"));
  EXPECT_FALSE(shown[0]->GetContextParams()->Has("Вид")) << "what no handler passed stays with the layer";
  args = {Variant("2006,17")};
  // The small first letter is deliberate: the method is found by name regardless of case.
  EXPECT_EQ(mapper->Invoke("dereference", DispatchKind::Method, args), Variant(300.0));

  args = {Variant("Отчет.Дата")};
  mapper->Invoke("Code", DispatchKind::PropertyPut, args);
  args.clear();
  EXPECT_EQ(mapper->Invoke("Code", DispatchKind::PropertyGet, args), Variant("Отчет.Дата"));
  args = {Variant("7")};
  EXPECT_EQ(mapper->Invoke("Dereference", DispatchKind::Method, args), Variant("host:7")) << "the project's own object";
  // Assignment by name arrives as SelectCode, and the layer code and its key are absent because
  // they were answered without the project.
  EXPECT_THAT(project_->calls, ElementsAre("SelectCode Отчет.Дата", "Dereference 7"));
}
