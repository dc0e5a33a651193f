// Panels built by name from the metadata of a throw-away copy of the demo database: their
// components, pipeline and initialisation, their parameters, definitions and factories, their
// named controllers, and the restriction a layer opens with.

#include <gmock/gmock.h>

#include "engine/components/uObjectPaths.h"
#include "engine/layer/uLayer.h"
#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uConstraintParams.h"
#include "params/newer/uConstraintParamsDefs.h"
#include "params/newer/uParamControllerProtocol.h"
#include "params/newer/uParamDescription.h"
#include "engine/components/uFactoryMetadataSourceItf.h"

using namespace mv;
using namespace mv::testing;
using ::testing::ElementsAre;

namespace {

// The pointer is tested in the loop condition, so a null set of variables gives an empty string,
// the same as an empty one.
std::string Text(IVariables* variables) {
  std::string text;
  for (int32_t i = 0; variables && i < variables->Count(); ++i)
    text += (i ? ";" : "") + variables->NameAt(i) + "=" + variables->ValueAt(i).AsString();
  return text;
}

// Gives null when the panel holds nothing under the name or holds something that is not a
// parameter, which lets tests check for absence with it.
ComPtr<IParamDescription> ParamIn(IConstraintParams& panel, const std::string& name) {
  return QueryAs<IParamDescription>(panel.GetPropValue(name).IfUnknown());
}

// Records the parameters of the panel events it is connected to.
class TPanelEvents : public ComImplements<TBaseObject, IController> {
 public:
  explicit TPanelEvents(std::string label) : label_(std::move(label)) {}
  // Expects the event to carry its parameter under "Параметр" and notes it as label and name, for
  // example "добавление:X".
  void Execute(IParamValues* params) override {
    log->push_back(label_ + ":" + QueryAs<IParamDescription>(params->Get_AsItf("Параметр"))->GetName());
  }
  // Shared so that two recorders can write into one list; the order between different events is
  // visible only that way.
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();

 private:
  std::string label_;
};

using ConstraintPanel = PanelsTest;

TEST_F(ConstraintPanel, ABuiltPanelHoldsItsComponentsRanItsPipelineOnceAndInitialisesItsParameters) {
  auto creation = MakeCom<TParamValues>();
  // Creation arguments end up as properties of the new panel, which is read back below as 5.
  creation->Set_Value("Внешнее", 5);
  ComPtr<IConstraintParams> panel = Panel("Тест.Панель", creation.Get());
  ASSERT_TRUE(panel);
  // The step has been recorded before Initialize is called, so the pipeline belongs to the
  // creation of the panel.
  EXPECT_THAT(recorder_->calls, ElementsAre("Шаг")) << "the creation pipeline ran once";
  ASSERT_TRUE(ParamIn(*panel, "Строка"));
  EXPECT_EQ(ParamIn(*panel, "Строка")->GetValueList(), "а=1");
  EXPECT_EQ(ParamIn(*panel, "Флаг")->GetCheckState(), 1);
  EXPECT_TRUE(ParamIn(*panel, "Флаг")->GetReadOnly());
  EXPECT_FALSE(ParamIn(*panel, "Флаг")->GetActive());
  // A component may be plain text instead of a parameter. The panel holds it as a property, but it
  // adds nothing to the result.
  EXPECT_EQ(panel->GetPropValue("Заметка").AsString(), "просто текст");
  EXPECT_EQ(panel->GetPropValue("Внешнее").AsInt32(), 5);

  panel->Initialize(nullptr);
  // The parameters are initialised before the panel, so the panel's own handler can rely on them.
  // "Шаг" still stands there once: initialising does not run the pipeline again.
  EXPECT_THAT(recorder_->calls, ElementsAre("Шаг", "Параметр:Строка", "Параметр:Флаг", "Панель"));
  EXPECT_EQ(Text(panel->GetResult().Get()), "Строка=abc;Флаг=1") << "the text component gives nothing";
}

TEST_F(ConstraintPanel, APanelWithoutComponentsStillRunsItsSetUp) {
  ComPtr<IConstraintParams> panel = Panel("тест.пустаяпанель");
  ASSERT_TRUE(panel) << "names ignore case";
  EXPECT_TRUE(recorder_->calls.empty());
  // An empty panel answers with an empty result object, not with null.
  EXPECT_EQ(panel->GetResult()->Count(), 0);
}

TEST_F(ConstraintPanel, APanelMadeOfItselfIsRefused) {
  // Returns the message as text. If no exception comes, "no error" fails both checks below and
  // shows up in their output.
  const std::string error = [&] {
    try {
      Panel("Тест.Круг");
    } catch (const EBaseException& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  }();
  EXPECT_THAT(error, ::testing::HasSubstr("Панель параметров строится из самой себя"));
  // The message gives the whole chain of names, closed by the one it began with, so the looping
  // metadata rows can be found.
  EXPECT_THAT(error, ::testing::HasSubstr("Тест.Круг -> Тест.КругВнутри -> Тест.Круг"));
}

TEST_F(ConstraintPanel, EachRequestMakesANewObjectAndOnlyOfItsInterface) {
  ComPtr<IConstraintParams> first = Panel("Тест.Панель");
  ComPtr<IConstraintParams> second = Panel("Тест.Панель");
  ASSERT_TRUE(first && second);
  // Panels are not shared between requests: a value set in one must not appear in the other.
  EXPECT_FALSE(first->Equals(second.Get()));
  // An unknown name gives null and raises nothing.
  EXPECT_FALSE(Panel("Тест.НетТакой"));

  ComPtr<IUnknown> object;
  auto panels = ObjectFactory()->GetFactory("System.ConstraintParams");
  // The panel factory knows the name but not as this kind of object, so it answers false and
  // leaves the output pointer empty.
  EXPECT_FALSE(panels->CreateObjectGetItf("Тест.Панель", IParamDescription::IID, object));
  EXPECT_FALSE(object);
  EXPECT_EQ(ObjectFactory()->FactoryCaption("System.ConstraintParams"), "ПараметрыОграничений");
  EXPECT_EQ(ObjectFactory()->FactoryCaption("System.ParamBase"), "ОписаниеПараметраОграничений");
  auto source = QueryAs<IFactoryMetadataSource>(ObjectFactory()->GetFactory("System.ParamBase"));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->MetadataLayerName(), "Платформа.ПараметрыОграничений.Параметр.Описание");
  EXPECT_EQ(source->NameFieldName(), "НаименованиеКомпонента");

  // The root finds the factory by the component name alone, and like panels the parameters are new
  // on every request.
  auto a = CreateObjectAs<IParamDescription>("Тест.Строка");
  auto b = CreateObjectAs<IParamDescription>("Тест.Строка");
  ASSERT_TRUE(a && b) << "a component name reaches the parameter factory from the root";
  EXPECT_FALSE(a->Equals(b.Get()));
  EXPECT_EQ(a->GetName(), "Строка");
  EXPECT_EQ(a->GetValue().AsString(), "abc");
  auto byPath = QueryAs<IConstraintParams>(
      GetValueByPath(Variant(ComPtr<IUnknown>(ObjectFactory())), "Объект[Тест.Панель]").IfUnknown());
  ASSERT_TRUE(byPath);
  // This panel did not come from the Panel helper, so it is added to made_ by hand. The two
  // parameters belong to no panel and are finalized directly below.
  made_.push_back(byPath);
  a->Finalize();
  b->Finalize();
}

TEST_F(ConstraintPanel, AddingATakenNameRemovesAndFinalizesTheParameterHeldThere) {
  ComPtr<IConstraintParams> panel = Panel("Тест.ПустаяПанель");
  auto added = MakeCom<TPanelEvents>("добавление");
  auto removed = MakeCom<TPanelEvents>("удаление");
  // Both recorders now write to one log, so the sequence of additions and removals can be compared
  // as a whole.
  removed->log = added->log;
  QueryAs<IEventedObject>(panel)->ConnectController("ДобавлениеПараметра", added);
  QueryAs<IEventedObject>(panel)->ConnectController("УдалениеПараметра", removed);
  auto first = MakeCom<TParamDescription>();
  first->SetName("X");
  auto second = MakeCom<TParamDescription>();
  second->SetName("X");

  panel->AddParam(first.Get());
  // The name is already taken, so the panel first reports the removal of the old parameter and
  // then the addition of the new one.
  panel->AddParam(second.Get());
  EXPECT_THAT(*added->log, ElementsAre("добавление:X", "удаление:X", "добавление:X"));
  // The panel finalizes what it lets go of. A caller who still holds the replaced parameter has a
  // finalized object.
  EXPECT_TRUE(first->Finalized());
  EXPECT_TRUE(ParamIn(*panel, "X")->Equals(second.Get()));

  // Removing a name that is not held is silent. The log grows from three entries to four, by the
  // removal of X alone.
  panel->RemoveParam("Нет");
  panel->RemoveParam("X");
  EXPECT_TRUE(second->Finalized());
  EXPECT_FALSE(ParamIn(*panel, "X"));
  EXPECT_EQ(added->log->size(), 4u);
}

TEST_F(ConstraintPanel, TheCacheIsAPropertyInAnyLetterCaseAndWritingItsNameStoresAnEntry) {
  ComPtr<IConstraintParams> panel = Panel("Тест.Панель");
  auto cache = QueryAs<IObjectCache>(panel->GetPropValue("кэш").IfUnknown());
  ASSERT_TRUE(cache);
  // Under this name reading and writing differ: reading gives the cache object, while writing puts
  // an entry called "Кэш" into it. The cache itself cannot be replaced through the property.
  panel->SetPropValue("Кэш", "запись");
  EXPECT_EQ(cache->Get("Кэш").AsString(), "запись");
  EXPECT_TRUE(QueryAs<IObjectCache>(panel->GetPropValue("Кэш").IfUnknown())->Equals(cache.Get()));
  // Components are kept in the cache, so a path can reach them through it by name.
  EXPECT_EQ(GetValueByPath(Variant(ComPtr<IUnknown>(panel)), "Кэш[Заметка]").AsString(), "просто текст");
}

TEST_F(ConstraintPanel, FinalizingThePanelFinalizesItsParameters) {
  ComPtr<IConstraintParams> panel = Panel("Тест.Панель");
  // Taken before Finalize, as the panel gives up its parameters there. The reference keeps the
  // object alive so that its state can still be asked.
  ComPtr<IParamDescription> param = ParamIn(*panel, "Строка");
  panel->Finalize();
  EXPECT_TRUE(dynamic_cast<TParamDescription*>(param.Get())->Finalized());
  // A finalized panel answers with null for a former parameter instead of handing out a finalized
  // one.
  EXPECT_TRUE(panel->GetPropValue("Строка").IsNull());
}

TEST_F(ConstraintPanel, AParameterIsCreatedByItsComponentNameAndAddedToThePanel) {
  ComPtr<IConstraintParams> panel = Panel("Тест.ПустаяПанель");
  // One call both creates the parameter and puts it on the panel, under the parameter's own name
  // "Строка" and not under the component name.
  ComPtr<IParamDescription> param = CreateParamByComponentName(panel.Get(), "Тест.Строка");
  ASSERT_TRUE(param);
  EXPECT_TRUE(ParamIn(*panel, "Строка")->Equals(param.Get()));
  EXPECT_FALSE(CreateParamByComponentName(panel.Get(), "Тест.НетТакого"));
  // One value in all: the unknown component name has left nothing behind.
  EXPECT_EQ(QueryAs<IObjectCache>(panel->GetPropValue("Кэш").IfUnknown())->GetValues()->GetCount(), 1);
  // Inside the brackets of an object path this text would close the bracket early and continue to
  // another object, so a name with path syntax is refused before any lookup.
  EXPECT_THROW(CreateParamByComponentName(panel.Get(), "Тест.Строка].Кэш[Заметка"), EIllegalArgumentException);
}

TEST_F(ConstraintPanel, DefinitionsHandOutTheirRows) {
  ComPtr<IParamDescriptionDef> definition = FindParamDescriptionDef("Тест.Строка");
  ASSERT_TRUE(definition);
  ComPtr<IList> children = definition->GetChildDefs();
  ASSERT_EQ(children->Size(), 1);
  EXPECT_EQ(QueryAs<IParamDescriptionDef>(children->Get(0))->GetComponentName(), "Тест.Ребенок");
  EXPECT_EQ(definition->GetHandlerConnections()->Size(), 1);
  // The change goes through one definition and is read through a freshly found one, so definitions
  // are views on shared rows. Whoever writes to one changes it for later readers too.
  definition->SetCaption("Новое");
  EXPECT_EQ(FindParamDescriptionDef("Тест.Строка")->GetCaption(), "Новое") << "writes reach the list's data";

  ComPtr<IConstraintParamsDef> panel = FindConstraintParamsDef("Тест.Панель");
  ASSERT_TRUE(panel);
  try {
    // A panel definition has no connections of its own and says so with an exception. They are
    // found on its component definition, as checked below.
    panel->GetHandlerConnections();
    FAIL() << "no error";
  } catch (const ENotImplemented& e) {
    EXPECT_EQ(e.MethodName(), "Get_ConnectionPoints");
  }
  EXPECT_EQ(panel->GetComponentDef()->GetHandlerConnections()->Size(), 1);
  EXPECT_EQ(panel->GetComponentStructure()->Size(), 3);
  EXPECT_EQ(panel->GetPipelineSteps()->Size(), 1);
  // A panel without components gives an empty list, so callers can loop over it without testing
  // for null.
  ComPtr<IList> empty = FindConstraintParamsDef("Тест.ПустаяПанель")->GetComponentStructure();
  EXPECT_EQ(empty->Size(), 0);
}

TEST_F(ConstraintPanel, TheNamedControllersAreRegisteredByTheirClasses) {
  // Pairs a registered name with the class expected behind it. Metadata refers to controllers by
  // these names, so a changed name or a swapped class would show up here and not at compile time.
  struct Row {
    const char* name;
    const char* className;
  };
  const Row rows[] = {
      {"Платформа.ПараметрыОграничений.Параметр.СтрокаПолучитьРезультат", "TGetResultParamStringController"},
      {"Платформа.ПараметрыОграничений.Параметр.ПеречислениеПолучитьРезультат", "TGetResultParamEnumController"},
      {"Платформа.ПараметрыОграничений.Параметр.СлойПолучитьРезультат", "TGetResultParamLayerController"},
      {"Платформа.ПараметрыОграничений.Параметр.ФлагПолучитьРезультат", "TGetResultParamCheckController"},
      {"Платформа.ПараметрыОграничений.Параметр.ТипДатыУниверПолучитьРезультат",
       "TGetResultParamDateTypeUnivController"},
      {"Платформа.ПараметрыОграничений.Параметр.СостоянияПолучитьРезультат", "TGetResultParamStateController"},
      {"Платформа.ПараметрыОграничений.Параметр.СсылкаПолучитьРезультат", "TGetResultParamRefController"},
      {"Платформа.ПараметрыОграничений.Параметр.ПолучитьРезультатПодчиненных", "TGetResultFromChildsController"},
      {"Платформа.ПараметрыОграничений.Параметр.ДатаИнтервалПолучитьРезультат", "TGetResultParamDateRangeController"},
      {"Платформа.ПараметрыОграничений.ПолучитьРезультат", "TGetResultCPController"},
      {"Платформа.ПараметрыОграничений.УдалитьПараметрПоИмени", "TDelParamFromPCController"},
      {"Платформа.ПараметрыОграничений.ИнициализироватьПараметрПоправка", "TInitParamModifController"},
      {"Платформа.ПараметрыОграничений.Параметр.ДобавитьПараметрыПоПоправке", "TAddModifParamsController"},
      {"Платформа.ПараметрыОграничений.Параметр.ПересчитатьСостояниеЗаявок", "TGetRequestValueController"},
      {"Платформа.Блокировки.БлокироватьСлойПриПримененииЗаявок", "TBlockLayerWithRequestController"},
  };
  for (const Row& row : rows) EXPECT_EQ(CreateController(row.name)->GetClass(), row.className) << row.name;
}

TEST_F(ConstraintPanel, TheRemovalControllerChecksItsCallFirst) {
  ComPtr<IConstraintParams> panel = Panel("Тест.Панель");
  ComPtr<IController> remove = CreateController("Платформа.ПараметрыОграничений.УдалитьПараметрПоИмени");
  auto call = MakeCom<TParamValues>();
  // The name is given but the panel is missing, so the call must fail before anything is removed.
  call->Set_Value("ИмяПараметра", "Строка");
  EXPECT_THROW(remove->Execute(call.Get()), EIllegalArgumentException);
  EXPECT_TRUE(ParamIn(*panel, "Строка"));
  // The same call object is completed and used again. This controller takes the panel as
  // "Параметры", while the one that computes the result takes it as "ПараметрыОграничений".
  call->Set_Value("Параметры", ComPtr<IUnknown>(panel));
  remove->Execute(call.Get());
  EXPECT_FALSE(ParamIn(*panel, "Строка"));
  // The removal writes no answer into its arguments, so callers have no result to test.
  EXPECT_FALSE(call->HasValue("Результат"));
}

TEST_F(ConstraintPanel, AnObjectGivenAsAnIntegerMustBeALiveHandle) {
  auto call = MakeCom<TParamValues>();
  int32_t stale = 0;
  {
    // The inner block ends the list's life while its handle stays in stale, which makes a number
    // that was valid once and no longer is.
    TStaticSet list;
    call->Set_Value("Список", list.ObjectHandle());
    // Addresses are compared, because the handle has to lead to this very object and not to a
    // copy.
    EXPECT_EQ(&HandleArgument<TStaticSet>(call.Get(), "Список", "TTest"), &list);
    stale = list.ObjectHandle();
  }
  // A handle of a destroyed object, a number not taken from an object, text and null all have to
  // end in the same exception, since using such an integer as an object would reach into foreign
  // memory.
  for (const Variant& value : {Variant(stale), Variant(987654), Variant("текст"), Variant::Null()}) {
    call->Set_Value("Список", value);
    EXPECT_THROW(HandleArgument<TStaticSet>(call.Get(), "Список", "TTest"), EIllegalArgumentException)
        << value.AsString();
  }
}

// The panel of the demo restricts the expense layer: the year comes from metadata, the codes
// are typed in with their operation child.
class DemoPanel : public PanelsTest {
 protected:
  // Goes the way of a real caller: the panel comes from metadata, the operation is attached as a
  // child of the code parameter, and the result is requested through the named controller instead
  // of from the panel.
  ComPtr<IVariables> ResultFor(const Variant& codes) {
    ComPtr<IConstraintParams> panel = Panel("Демо.ОтборРасходов");
    ComPtr<IParamDescription> code = ParamIn(*panel, "$Layer.КБК");
    auto operation = CreateObjectAs<IParamDescription>("Демо.Параметр.Операция");
    // The child supplies the "$Layer.КБК.Ограничение" entry: for the list 0102,0104 the operation
    // comes out as "in".
    code->AttachChild(operation.Get());
    code->SetValue(codes);
    auto call = MakeCom<TParamValues>();
    call->Set_Value("ПараметрыОграничений", ComPtr<IUnknown>(panel));
    CreateController("Платформа.ПараметрыОграничений.ПолучитьРезультат")->Execute(call.Get());
    return QueryAs<IVariables>(call->Get_AsItf("Результат"));
  }
  // The expense lines the layer opened with the restriction holds, as "code/year".
  std::vector<std::string> Lines(IVariables* restriction) {
    ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
    layer->Open(restriction, false);
    TStaticSet& data = *layer->GetData();
    // The index puts the rows into a fixed order, whatever order the select returned them in.
    data.SetIndexFieldNames("КБК;Год;Вид");
    std::vector<std::string> lines;
    for (data.First(); !data.Eof(); data.Next())
      lines.push_back(data.FieldByName("КБК").AsString() + "/" + data.FieldByName("Год").AsString());
    return lines;
  }
};

TEST_F(DemoPanel, ThePanelsResultOpensTheExpenseLayerWithOnlyTheMatchingLines) {
  ComPtr<IVariables> result = ResultFor(Variant("0102,0104"));
  ASSERT_TRUE(result);
  // The year is in the result although the test never sets it: it comes with the panel's metadata.
  EXPECT_EQ(Text(result.Get()), "$Layer.Год=2026;$Layer.КБК=0102,0104;$Layer.КБК.Ограничение=in");
  std::vector<std::string> lines = Lines(result.Get());
  // Counted directly in the database, past the layer and the panel, so the expected number follows
  // the demo data and is not written down here.
  const int64_t expected =
      QueryValue(db_.Connection(),
                 "select count(*) from DEMO_EXPENSES where YEAR_NO = 2026 and CODE in ('0102', '0104')")
          .AsInt64();
  // Without matching rows in the demo data an empty layer would pass the comparison, so the test
  // requires some first.
  ASSERT_GT(expected, 0);
  EXPECT_EQ(static_cast<int64_t>(lines.size()), expected);
  for (const std::string& line : lines)
    EXPECT_TRUE(line == "0102/2026" || line == "0104/2026") << line;
}

TEST_F(DemoPanel, AValueWithQuotesReachesTheSelectAsABoundValue) {
  // Holds both kinds of quotes, so it would break out of a literal or a quoted name if it were
  // pasted into the select.
  const std::string typed = "0'\"2";  // as long as the column
  ComPtr<IVariables> result = ResultFor(Variant(typed));
  // The panel passes the text on unchanged. Keeping it apart from the query text is left to the
  // layer.
  EXPECT_EQ(result->Get("$Layer.КБК").AsString(), typed);
  ComPtr<ILayer> layer = manager_->CreateLayer(Variant("Бюджет.Расходы"));
  std::string join, filter;
  std::vector<Variant> joinValues, filterValues;
  // The reference cast throws if the layer is of another class. The method returns text and values
  // separately: the filter text holds a question mark where a value belongs, and the value itself
  // goes into the vector.
  dynamic_cast<TLayer&>(*layer).BuildQueryRestriction(result.Get(), join, joinValues, filter, filterValues);
  // Looks for the beginning of the typed text, up to and including the first quote, which must not
  // occur in the filter.
  EXPECT_EQ(filter.find("0'"), std::string::npos) << filter;
  EXPECT_NE(filter.find('?'), std::string::npos) << filter;
  bool bound = false;
  for (const Variant& value : filterValues) bound = bound || value.AsString() == typed;
  EXPECT_TRUE(bound);
  // The select is really run as well: it must be accepted by the database and simply find no line
  // with such a code.
  EXPECT_TRUE(Lines(result.Get()).empty());
}

}  // namespace
