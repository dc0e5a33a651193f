// The accounting register as a layer on a throw-away database: creation by alias, its
// description, the parameters its opening gives the storage layer, the guard on direct saves of
// the storage layer, and hostile definitions and parameters.

#include "engine/components/uControllerConnections.h"
#include "engine/layer/uLayerAutomationItf.h"
#include "engine/layer/uLayerImplementatorItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/orvanta/tests/uTestControllers.h"
#include "platform/orvanta/uControllersDefImpl.h"
#include "registers/tests/uRegistersTestSupport.h"

using namespace mv;
using mv::testing::MakeController;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Opens an accounting register through its layer interface and checks what the opening does to the
// layers behind it. The named properties RegisterSource and RegisterInternal give the storage
// layer and the internal layer, whose contexts, texts and events are compared with the register's
// own. Context variables passed to Open steer grouping, ranges and aggregates, so they must be set
// beforehand, as must the movements a test wants to see as balances. Refused saves and bad
// definitions are recognised by their exception texts, and the movements are then read back to
// show that nothing was written.
class LayerRegister : public mv::testing::RegistersDatabase {
 protected:
  // The storage layer's context after opening the register with `params` ("name=value" pairs).
  std::string StorageContextAfterOpen(const std::vector<std::pair<std::string, Variant>>& params) {
    // Takes a register of its own for each call, so no parameter of one case is left over for the
    // next.
    ComPtr<ILayer> layer = Register();
    ComPtr<IVariables> context = CoVariables::Create();
    for (const auto& [name, value] : params) context->Set(name, value);
    layer->Open(context.Get(), false);
    ComPtr<ILayer> storage = QueryAs<ILayer>(QueryAs<IObjectPropsAccessor>(layer)->GetPropValue("RegisterSource").IfUnknown());
    ComPtr<IVariables> passed = storage->GetContextParams();
    std::string text;
    // Variables come out by index and are not sorted, so the expected texts also fix their order:
    // the caller's own variables stand before those the opening adds.
    for (int32_t i = 0; i < passed->Count(); ++i) {
      const std::string name = passed->NameAt(i);
      // These entries have nothing to do with grouping, ranges or aggregates and are skipped.
      // Variables starting with "$Register." are not skipped, so their absence from the expected
      // texts shows that the register uses them up and doesn't pass them on.
      if (name.starts_with("$Modification.") || name.starts_with("$Version.") || name == "$Layer.LayerRef") continue;
      text += (text.empty() ? "" : "; ") + name + "=" + passed->ValueAt(i).AsString();
    }
    return text;
  }
};

TEST_F(LayerRegister, AnAliasOfTheRegistersGivesALayerOverTheStorageDescription) {
  ComPtr<ILayer> layer = Register();
  ASSERT_TRUE(layer);
  ASSERT_TRUE(AsRegister(layer.Get())) << "the layer is the register";
  EXPECT_EQ(layer->GetDescription()->Get_Alias(), "Рег.Расходы");
  EXPECT_EQ(layer->GetDescription()->Get_ID(), 1) << "the register's ИД";
  EXPECT_EQ(AsRegister(layer.Get())->GetDefinition()->GetStorageLayer(), "Рег.РасходыХранение");
  // Find also makes the field current in the description; the questions after it are about that
  // field. Each group of checks therefore needs its own Find first.
  ComPtr<ILayerFieldsDescription> fields = layer->GetDescription()->Fields();
  ASSERT_TRUE(fields->Find("КБК"));
  EXPECT_TRUE(fields->IsReadOnly()) << "dimension fields are read-only";
  ASSERT_TRUE(fields->Find("Сумма"));
  EXPECT_FALSE(fields->IsReadOnly());
  ASSERT_TRUE(fields->Find(kRegisterDeltaField));
  EXPECT_TRUE(fields->IsHidden());
  EXPECT_EQ(fields->Get_FieldRole(), 3);
  EXPECT_TRUE(layer->GetData()->FindField(kRegisterDeltaField)) << "the register's data carries the delta";
  EXPECT_THAT(QueryAs<IObject>(layer)->ToString(), HasSubstr(": Рег.Расходы"));
  // The layer manager doesn't know the alias as a layer, though a layer object can be had for it.
  // Code that looks up layer numbers by alias gets -1 for a register.
  EXPECT_EQ(manager_->GetLayerID("Рег.Расходы", false), -1) << "a register is no layer alias";
}

// Dimensions grouped by default go in through their index field, and the aggregate comes with
// them. Dim.Код=0 leaves the field list empty and no aggregate; Dim.Год=1 appends Год after
// ИндексКБК. Raw data adds neither. A grouping field or an aggregate given by the caller is kept
// and not doubled.
TEST_F(LayerRegister, OpeningComposesTheStorageLayersGroupingRangesAndAggregates) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, Variant>> params;
    const char* expected;
  };
  // Dates are trimmed and accepted in several notations: "01.01.2024" becomes 20240101 and "
  // 2024-03-31 " becomes 20240331. Two ends give "between" with a comma, a single end gives ">="
  // or "<=", and a blank end counts as not given. State limits follow the "between" form and may
  // be text or a number.
  const Case cases[] = {
      {"default dimension by its index field", {}, "$GroupBy.Fields=ИндексКБК; $Layer.Сумма.Агрегат=sum"},
      {"Dim=0 leaves a default dimension out", {{"$Register.Dim.Код", Variant(0)}}, "$GroupBy.Fields="},
      {"Dim=1 adds a dimension not grouped by default",
       {{"$Register.Dim.Год", Variant(1)}},
       "$GroupBy.Fields=ИндексКБК,Год; $Layer.Сумма.Агрегат=sum"},
      {"a default dimension whose field is grouped already is not added",
       {{"$GroupBy.Fields", Variant("КБК")}},
       "$GroupBy.Fields=КБК; $Layer.Сумма.Агрегат=sum"},
      {"raw data adds no grouping", {{"$Register.RawData", Variant(1)}}, ""},
      {"budget -1 groups by budget",
       {{"$BudgetRef", Variant(-1)}, {"$Register.Dim.Код", Variant(0)}},
       "$BudgetRef=-1; $GroupBy.Fields=BudgetRef; $Layer.Сумма.Агрегат=sum"},
      {"an aggregate asked for is kept",
       {{"$Layer.Сумма.Агрегат", Variant("max")}},
       "$Layer.Сумма.Агрегат=max; $GroupBy.Fields=ИндексКБК"},
      {"both dates: between",
       {{"$Register.RawData", Variant(1)}, {"$Register.Date.From", Variant("01.01.2024")},
        {"$Register.Date.To", Variant(" 2024-03-31 ")}},
       "$Layer.REG_DATE=20240101,20240331; $Layer.REG_DATE.Ограничение=between"},
      {"only the last date",
       {{"$Register.RawData", Variant(1)}, {"$Register.Date.To", Variant("20240331")}},
       "$Layer.REG_DATE=20240331; $Layer.REG_DATE.Ограничение=<="},
      {"only the first date, the blank last one absent",
       {{"$Register.RawData", Variant(1)}, {"$Register.Date.From", Variant("01.01.2024")},
        {"$Register.Date.To", Variant("  ")}},
       "$Layer.REG_DATE=20240101; $Layer.REG_DATE.Ограничение=>="},
      {"state range",
       {{"$Register.RawData", Variant(1)}, {"$Register.States.Min", Variant("1")},
        {"$Register.States.Max", Variant(2)}},
       "$Layer.DocStateRef=1,2; $Layer.DocStateRef.Ограничение=between"},
  };
  // A failing case doesn't stop the others, and the message names the case.
  for (const Case& c : cases) EXPECT_EQ(StorageContextAfterOpen(c.params), c.expected) << c.what;
}

// Default grouping is by ИндексКБК alone, so the movements of 2024 and 2025 for 0701 add up to 100
// + 20 = 120, and 0702 gives 5. Saving is refused once the caller has added a grouping of its own,
// because a changed total can't be traced back to single movements.
TEST_F(LayerRegister, OpeningReadsTheBalancesAndOnlyRegisterGroupingKeepsSavesAllowed) {
  AddMovement(1, "0701", 2024, 1, 100, 20240110, 1);
  AddMovement(2, "0701", 2025, 1, 20, 20240111, 1);
  AddMovement(3, "0702", 2024, 2, 5, 20240112, 2);
  ComPtr<ILayer> layer = Register();
  layer->Open(nullptr, false);
  TStaticSet& data = *layer->GetData();
  std::vector<std::string> balances;
  for (data.First(); !data.Eof(); data.Next())
    balances.push_back(data.FieldByName("ИндексКБК").AsString() + " " + data.FieldByName("Сумма").AsString());
  // The order in which the balances are read isn't part of the check.
  std::sort(balances.begin(), balances.end());
  EXPECT_THAT(balances, ElementsAre("1 120", "2 5"));
  EXPECT_FALSE(layer->GetUpdatesPending());
  layer->CommitUpdates(false);  // nothing pending: nothing happens

  ComPtr<IVariables> grouped = CoVariables::Create();
  // This variable asks for grouping directly and not through "$Register.Dim.", which is the
  // difference the register reacts to when saving.
  grouped->Set("$Layer.Год.Группировать", Variant(1));
  layer->Open(grouped.Get(), false);
  layer->GetData()->First();
  layer->GetData()->Edit();
  // A change has to be pending before the commit: as shown above, committing without one does
  // nothing and would raise no error.
  layer->GetData()->FieldByName("Сумма").SetAsFloat(1);
  layer->GetData()->Post();
  try {
    layer->CommitUpdates(false);
    // FAIL returns from the test and doesn't throw, so the handler below can't catch it.
    FAIL() << "data grouped by the caller cannot be saved";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Регистр был открыт с дополнительной группировкой данных, сохранение невозможно");
  }
  // Still the three movements added at the start: the refused save wrote no new one.
  EXPECT_EQ(Movements().size(), 3u);
}

TEST_F(LayerRegister, TheStorageLayerRefusesSavesOfItsOwn) {
  ComPtr<ILayer> layer = Register();
  layer->Open(nullptr, false);
  ComPtr<ILayer> storage = QueryAs<ILayer>(QueryAs<IObjectPropsAccessor>(layer)->GetPropValue("RegisterSource").IfUnknown());
  ASSERT_TRUE(storage);
  // Takes the grouping out of the context, so that the refusal expected below can't be put down to
  // grouped data.
  storage->GetContextParams()->Remove("$GroupBy.Fields");
  TStaticSet& data = *storage->GetData();
  data.Append();
  data.FieldByName("КБК").SetAsString("0709");
  data.FieldByName("Сумма").SetAsFloat(1);
  // The posted row gives the commit something to save, so the guard is actually reached.
  data.Post();
  try {
    storage->CommitUpdates(false);
    FAIL() << "a direct save of the storage layer must fail";
  } catch (const std::exception& e) {
    // Only part of the text is compared, and any standard exception is accepted, so a wrapper that
    // adds text around the message doesn't break the test.
    EXPECT_THAT(e.what(), HasSubstr("Учётный регистр: сохранять данные напрямую в слой хранения нельзя!"));
  }
  EXPECT_TRUE(Movements().empty());
}

TEST_F(LayerRegister, HostileDefinitionsAndParametersFailClearlyAndWriteNothing) {
  // This one movement is the yardstick: after all the failures it must be the only one, unchanged.
  AddMovement(1, "0701", 2024, 1, 100);
  try {
    Register("Рег.Сам");
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Регистр Рег.Сам имеет такой же алиас, как и его слой хранения данных!");
  }
  try {
    // Creation and opening stand in the same try block, so the test doesn't fix which of them
    // reports the dimension without fields.
    Register("Рег.БезПолей")->Open(nullptr, false);
    FAIL();
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "Для измерения Пустое в регистре Рег.БезПолей не задано ни одного поля");
  }
  ComPtr<IVariables> badDate = CoVariables::Create();
  // Shaped like a date but with month 13 and day 45. The error must quote the value, so that the
  // user can find the wrong parameter.
  badDate->Set("$Register.Date.From", Variant("2024-13-45"));
  ComPtr<ILayer> layer = Register();
  try {
    layer->Open(badDate.Get(), false);
    FAIL() << "a date that is no date must not widen the range silently";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), HasSubstr("2024-13-45"));
  }
  EXPECT_THAT(Movements(), ElementsAre("0701 2024 1 100"));
}

TEST_F(LayerRegister, OnlyDeclaredEventsConnectAndTheyListInTheirOrder) {
  ComPtr<ILayer> layer = Register();
  ComPtr<IList> points = layer->EnumConnectionPoints();
  // The number of events and the names at both ends are fixed here, so adding or moving an event
  // means changing these checks.
  ASSERT_EQ(points->Size(), 35);
  EXPECT_EQ(QueryAs<IParamValues>(points->Get(0))->Get_AsString("Name"), "НачалоИмпортаДокумента");
  EXPECT_EQ(QueryAs<IParamValues>(points->Get(34))->Get_AsString("Name"), "ПолучитьТекущиеДанные");
  try {
    // A misspelt event name is refused when connecting. Accepting it would leave a handler that
    // never runs, with nothing to show for it.
    layer->ConnectController("ПослеОткрытияЧегоУгодно", MakeController([](IParamValues*) {}));
    FAIL();
  } catch (const EIllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Событие не поддерживается: ПослеОткрытияЧегоУгодно");
  }
  std::vector<std::string> fired;
  // The event name is captured by value because the loop variable changes with each pass, while
  // the list is shared by all three handlers.
  for (const char* event : {"ДобавлениеПараметровВКонтектСлоя", "ПередачаПараметров", "ПослеОткрытияДанныхСлоя"})
    layer->ConnectController(event, MakeController([&fired, event](IParamValues*) { fired.push_back(event); }));
  layer->Open(nullptr, false);
  // One opening fires each of the three exactly once: the context is filled, the parameters are
  // passed, and only then is the data reported as open.
  EXPECT_THAT(fired, ElementsAre("ДобавлениеПараметровВКонтектСлоя", "ПередачаПараметров", "ПослеОткрытияДанныхСлоя"));
}

TEST_F(LayerRegister, NamedPropertiesAndOperationsOfOtherLayerKinds) {
  ComPtr<ILayer> layer = Register();
  auto object = QueryAs<IObjectPropsAccessor>(layer);
  EXPECT_EQ(object->GetPropValue("Алиас").AsString(), "Рег.Расходы");
  EXPECT_EQ(object->GetPropValue("КоличествоДетализаций").AsInt32(), 0);
  // Without details the property gives the register itself, while GetDetail below returns null and
  // raises nothing. Callers have to tell the two apart.
  EXPECT_EQ(QueryAs<ILayer>(object->GetPropValue("Детализация").IfUnknown()).Get(), layer.Get());
  EXPECT_TRUE(QueryAs<ILayer>(object->GetPropValue("RegisterInternal").IfUnknown()));
  EXPECT_FALSE(object->GetPropValue("ЕстьИзменения").AsBool());
  EXPECT_EQ(layer->GetDetailsCount(), 0);
  EXPECT_FALSE(layer->GetDetail("Строки", false, false));
  try {
    // An operation that the register doesn't support raises an error naming the method, so a
    // caller can't take it for done.
    layer->RevertRecord();
    FAIL();
  } catch (const ENotImplemented& e) {
    EXPECT_THAT(e.what(), HasSubstr("RevertRecord"));
  }
}

// The register's faces: itself as the native layer, the automation face only through the
// project's ILayersMan, and delayed connections of details waiting in its internal layer.
TEST_F(LayerRegister, ItsFacesAreItsOwnAndDelayedConnectionsWaitInTheInternalLayer) {
  ComPtr<ILayer> layer = Register();
  auto faces = QueryAs<ILayerImplementator>(layer);
  ASSERT_TRUE(faces);
  // Compares the pointers: the native layer is the register object itself, not the internal or the
  // storage layer.
  EXPECT_EQ(faces->GetNativeLayer().AsInterface<ILayer>().Get(), layer.Get());
  try {
    faces->GetImplementator();
    FAIL() << "the test project offers no ILayersMan";
  } catch (const EBaseException& e) {
    EXPECT_STREQ(e.what(), "TLayer.GetImplementator: Не могу получить интерфейс ILayersMan");
  }

  auto container = QueryAs<IDelayedConnectionContainer>(layer);
  ASSERT_TRUE(container);
  auto definition = MakeCom<TControllerConnectionDefImpl>();
  definition->Set_ObjectPath("ДинДетализация[*]");
  definition->Set_ConnectionPointName("НачалоИзменений");
  definition->Set_ControllerName("Тест.Отложенный");
  auto detail = MakeCom<TDelayedConnection>("*", "", dsDetail, definition.Get(), nullptr, nullptr);
  // Accepting means that the container takes over a connection whose target doesn't exist yet.
  // Both attempts use the same definition and differ only in the name and the kind; the one for a
  // detail is taken, the one for a dynamic object is refused.
  EXPECT_TRUE(container->AcceptDelayedConnection(detail.Get()));
  auto dynamicObject = MakeCom<TDelayedConnection>("Объект", "", dsDynamicObject, definition.Get(), nullptr, nullptr);
  EXPECT_FALSE(container->AcceptDelayedConnection(dynamicObject.Get()));
}

// The register's own free text and bound list, and external changes bracketed on the internal
// layer, whose data is the register's.
TEST_F(LayerRegister, ItsTextAndListAreItsOwnAndExternalChangesGoToTheInternalLayer) {
  ComPtr<ILayer> layer = Register();
  ComPtr<ILayer> internal =
      QueryAs<ILayer>(QueryAs<IObjectPropsAccessor>(layer)->GetPropValue("RegisterInternal").IfUnknown());
  ASSERT_TRUE(internal);

  auto text = QueryAs<ILayerText>(layer);
  ASSERT_TRUE(text);
  // The outer spaces and the line break must come back as they went in, so the text may be neither
  // trimmed nor normalised.
  text->SetText(" остатки \r\n");
  EXPECT_EQ(text->GetText(), " остатки \r\n");
  EXPECT_EQ(QueryAs<ILayerText>(internal)->GetText(), "") << "the register keeps its text itself";

  auto list = QueryAs<ILayerBoundList>(layer);
  ASSERT_TRUE(list);
  // The list exists from the start and is empty, so callers needn't create it. The pointer
  // comparison below shows that the internal layer has another list.
  ASSERT_TRUE(list->GetBoundList());
  EXPECT_EQ(list->GetBoundList()->Size(), 0);
  EXPECT_NE(list->GetBoundList().Get(), QueryAs<ILayerBoundList>(internal)->GetBoundList().Get());

  // The handlers are connected to the internal layer, while the calls below are made on the
  // register. Entries in this list therefore prove that the register forwards them.
  std::vector<std::string> fired;
  for (const char* event : {"НачалоИзменений", "ОкончаниеИзменений"})
    internal->ConnectController(event, MakeController([&fired, &internal, event](IParamValues* params) {
                                  // Compares the layer in the event's parameters with the internal
                                  // one and records the result in the entry, so an event sent in
                                  // the name of the register would show up as " другой".
                                  const bool fromInternal =
                                      QueryAs<ILayer>(params->Get_Value("Слой").IfUnknown()).Get() == internal.Get();
                                  fired.push_back(std::string(event) + (fromInternal ? " внутренний" : " другой"));
                                }));
  auto automation = QueryAs<ILayerAutomation>(layer);
  ASSERT_TRUE(automation);
  EXPECT_TRUE(automation->BeginExternalChanges().IsEmpty()) << "the test project offers no ILayersMan";
  // Closes the bracket opened by BeginExternalChanges. The start event fires even though that call
  // returned an empty value, so the end is called regardless of the result.
  automation->EndExternalChanges();
  EXPECT_THAT(fired, ElementsAre("НачалоИзменений внутренний", "ОкончаниеИзменений внутренний"));
}

}  // namespace
