// The constraint parameter on its own: its data, children and owner, context, parameter set,
// named properties and events, without a database.

#include <gmock/gmock.h>

#include "params/newer/uParamDescription.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/orvanta/uControllerDelegate.h"

using namespace mv;
using ::testing::ElementsAre;

namespace {

// The value goes in through StoreValue rather than SetValue, so building a parameter does not
// start spreading it to siblings. An empty Variant skips the call altogether, so a test that wants
// an empty or Null value stored has to call StoreValue itself.
ComPtr<TParamDescription> Param(const std::string& name, const Variant& value = {}) {
  auto param = MakeCom<TParamDescription>();
  param->SetName(name);
  if (!value.IsEmpty()) param->StoreValue(value);
  return param;
}

// Entries are joined in index order, so 1 under "Layer" and 2 under "Свое" give "Layer=1;Свое=2"
// and a changed order fails the comparison. A null collection and an empty one both give "", so a
// test that must tell them apart has to check the pointer first.
std::string Text(IVariables* variables) {
  std::string text;
  for (int32_t i = 0; variables && i < variables->Count(); ++i)
    text += (text.empty() ? "" : ";") + variables->NameAt(i) + "=" + variables->ValueAt(i).AsString();
  return text;
}

// Counts the calls of the events it is connected to, by the name of the parameter given.
class TEventLog : public ComImplements<TBaseObject, IController> {
 public:
  explicit TEventLog(std::string label) : label_(std::move(label)) {}
  void Execute(IParamValues* params) override {
    // The events for children carry the child under this name, not the owner that fires them. A
    // missing entry or one of another type is logged as "-", so a wrong argument shows up in the
    // comparison instead of crashing the handler.
    auto child = QueryAs<IParamDescription>(params->Get_AsItf("Параметр"));
    log.push_back(label_ + ":" + (child ? child->GetName() : std::string("-")));
  }
  std::vector<std::string> log;

 private:
  std::string label_;
};

class ParamDescription : public ::testing::Test {
 protected:
  void TearDown() override { FreeGlobalVars(); }
};

TEST_F(ParamDescription, TheValueListGrowsByCommaAndAnEmptyItemClearsIt) {
  auto param = Param("П");
  // Assigning this property appends to the list instead of replacing it: "a" and then "b" leave
  // "a,b". AddValueListItem works on the same list, so both ways can be mixed.
  param->SetPropValue("СписокЗначений", "a");
  param->SetPropValue("СписокЗначений", "b");
  EXPECT_EQ(param->GetValueList(), "a,b");
  param->AddValueListItem("Один=1");
  EXPECT_EQ(param->GetPropValue("СписокЗначений").AsString(), "a,b,Один=1");
  // The empty string is the one assignment here that does not append; it resets the list, so an
  // empty item cannot be added through this property.
  param->SetPropValue("СписокЗначений", "");
  EXPECT_EQ(param->GetValueList(), "");
}

TEST_F(ParamDescription, WithoutABuilderTheResultIsTheNameWithTheValue) {
  struct Case {
    Variant value;
    std::string expected;
  };
  // Null and an unset Variant both count as no value and give a collection without entries. An
  // empty string is a value, so it gives an entry "X" whose text is "X=".
  for (const Case& c : {Case{Variant::Null(), ""}, Case{Variant(), ""}, Case{Variant(5), "X=5"},
                        Case{Variant(""), "X="}}) {
    auto param = Param("X");
    param->StoreValue(c.value);
    ComPtr<IVariables> result = param->GetResult();
    // The pointer is asserted before the text is compared, because Text would turn a null result
    // into the same "" that the first two cases expect.
    ASSERT_TRUE(result);
    EXPECT_EQ(Text(result.Get()), c.expected) << c.value.AsString();
    EXPECT_EQ(result->Has("X"), !c.expected.empty());
  }
}

// The handler answers with an IParamValues while GetResult hands out IVariables, so the entries
// have to be carried over. The parameter's own X=1 is absent from the expected text: an answer
// from the handler takes the place of the default name and value.
TEST_F(ParamDescription, AResultGivenAsParameterCollectionIsCopiedIntoVariables) {
  class TAnswer : public ComImplements<TBaseObject, IController> {
   public:
    void Execute(IParamValues* params) override {
      auto answer = MakeCom<TParamValues>();
      answer->Set_Value("$Layer.Год", 2026);
      params->Set_Value("Результат", ComPtr<IUnknown>(static_cast<IParamValues*>(answer.Get())));
    }
  };
  auto param = Param("X", Variant(1));
  param->ConnectController("ПолучитьРезультат", MakeCom<TAnswer>());
  EXPECT_EQ(Text(param->GetResult().Get()), "$Layer.Год=2026");
}

TEST_F(ParamDescription, AddChildAndAttachChildKeepChildrenByNameAndTheirOwner) {
  auto owner = Param("Владелец");
  auto log = MakeCom<TEventLog>("добавление");
  owner->ConnectController("ДобавлениеПодчиненногоПараметра", log);

  ComPtr<IParamDescription> made = owner->AddChild("А");
  ASSERT_TRUE(made);
  // AddChild refuses a taken name with a null result, whereas AttachChild below accepts it and
  // replaces the child held under it.
  EXPECT_FALSE(owner->AddChild("А")) << "a taken name makes no child";
  EXPECT_TRUE(made->GetOwner()->Equals(owner.Get()));

  auto first = Param("Б");
  auto second = Param("Б");
  // AttachChild returns the child it pushed out, so a null result here means that the name was
  // free and not that the call failed.
  EXPECT_FALSE(owner->AttachChild(first.Get()));
  ComPtr<IParamDescription> replaced = owner->AttachChild(second.Get());
  ASSERT_TRUE(replaced);
  EXPECT_TRUE(replaced->Equals(first.Get()));
  EXPECT_TRUE(QueryAs<IParamDescription>(owner->GetChildrenMap()->Get("Б"))->Equals(second.Get()));
  // The three are "А" and both parameters named "Б". The map holds just the latest child for a
  // name, so the list and the map may differ in size after a replacement.
  EXPECT_EQ(owner->GetChildren()->Size(), 3) << "the list keeps the replaced child too";
  // Three children went in, but the log has one entry: AddChild("А") does not fire this event, the
  // first "Б" does, and the second "Б" takes over an existing name silently.
  EXPECT_THAT(log->log, ElementsAre("добавление:Б")) << "only a new name is announced";
  // Finalize cuts the links between the owner and its children in both directions, so the
  // parameters do not keep one another alive after the test.
  owner->Finalize();
}

TEST_F(ParamDescription, DetachingAndClearingChildrenAnnounceThemAndClearingLetsThemGo) {
  auto owner = Param("Владелец");
  auto log = MakeCom<TEventLog>("удаление");
  owner->ConnectController("УдалениеПодчиненногоПараметра", log);
  auto kept = Param("А");
  auto detached = Param("Б");
  owner->AttachChild(kept.Get());
  owner->AttachChild(detached.Get());

  // Detaching fires the removal event at once, so by the time of ClearChildren the log already has
  // "удаление:Б" and "А" is the one child left to announce.
  EXPECT_TRUE(owner->DetachChild(detached.Get()));
  EXPECT_FALSE(owner->DetachChild(detached.Get())) << "a child no longer held";
  EXPECT_EQ(owner->GetChildren()->Size(), 1);

  owner->ClearChildren();
  EXPECT_THAT(log->log, ElementsAre("удаление:Б", "удаление:А"));
  EXPECT_FALSE(kept->GetOwner()) << "the owner listener was disconnected";
  // The test's own reference keeps the child object alive after the owner lets go of it, which is
  // why its state can still be read here. Clearing finalizes the children, so a caller must not go
  // on using one afterwards.
  EXPECT_TRUE(kept->Finalized());
  EXPECT_EQ(owner->GetChildrenMap()->Size(), 0);
  EXPECT_EQ(owner->GetChildren()->Size(), 0);
  owner->Finalize();
}

TEST_F(ParamDescription, FinalizingAnOwnerFinalizesItsChildrenAndForgetsItsData) {
  auto owner = Param("Владелец");
  ComPtr<IParamDescription> child = owner->AddChild("А");
  owner->Finalize();
  EXPECT_TRUE(dynamic_cast<TParamDescription*>(child.Get())->Finalized());
  // After Finalize the getters return null, while ClearChildren leaves both collections in place
  // with size 0. Code that may run after finalization has to check the pointer before using it.
  EXPECT_FALSE(owner->GetChildrenMap());
  EXPECT_FALSE(owner->GetContext());
  EXPECT_FALSE(child->GetOwner());
}

TEST_F(ParamDescription, TheContextGathersTheOwnersVariablesOnEveryRead) {
  auto top = Param("Верх");
  ComPtr<IParamDescription> middle = top->AddChild("Середина");
  ComPtr<IParamDescription> bottom = middle->AddChild("Низ");
  // GetContext hands out the parameter's own collection, so what is set on it stays for later
  // reads. This differs from GetParamSet, which returns a copy.
  top->GetContext()->Set("Layer", 1);
  middle->GetContext()->Set("Свое", 2);
  bottom->GetContext()->Set("Нижнее", 3);
  // Variables are gathered from the outermost owner inwards, so "Layer" from the top comes first
  // and the parameter's own "Нижнее" last.
  EXPECT_EQ(Text(bottom->GetContext().Get()), "Layer=1;Свое=2;Нижнее=3") << "each read copied the owners' first";
  // The bottom parameter already took Layer=1 on the read above. The next read has to overwrite
  // that with 10, so an owner's value replaces the one copied earlier.
  top->GetContext()->Set("Layer", 10);
  EXPECT_EQ(bottom->GetContext()->Get("Layer").AsInt32(), 10);
  top->Finalize();
}

TEST_F(ParamDescription, AnOwnerChainThatLoopsRaisesInsteadOfRecursingForEver) {
  auto a = Param("А");
  auto b = Param("Б");
  a->AttachChild(b.Get());
  // Attaching does not look for loops: after this line each parameter is the other's owner. The
  // error comes later, when a read climbs the owners and exceeds the allowed depth.
  b->AttachChild(a.Get());
  try {
    a->GetContext();
    FAIL() << "no error";
  } catch (const EBaseException& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Слишком глубокая вложенность параметров ограничений"));
  }
  EXPECT_THROW(b->GetParamSet(), EBaseException);
  // "Б" is a child of "А" and "А" is a child of "Б", so finalizing one leads back to itself.
  // Finalize therefore has to end on such a loop and accept a second call on the same parameter.
  a->Finalize();
  b->Finalize();
}

TEST_F(ParamDescription, TheParameterSetKeepsTheFirstValueOfANameOwnersIncluded) {
  auto owner = Param("Владелец");
  ComPtr<IParamDescription> child = owner->AddChild("Ребенок");
  EXPECT_EQ(child->GetParamSet()->Count(), 0) << "nobody has entries yet";
  owner->SetParamSetValue("Вид", 1);
  child->SetParamSetValue("Вид", 2);
  child->SetParamSetValue("Свой", 3);
  child->SetParamSetValue("Свой", 4);
  // The owner's entries are taken before the child's, so "Вид" stays 1 although the child set 2.
  // Within the child the earlier value wins as well, so "Свой" is 3 and not 4.
  EXPECT_EQ(Text(child->GetParamSet().Get()), "Вид=1;Свой=3");
  child->GetParamSet()->Set("Вид", 99);
  EXPECT_EQ(owner->GetParamSet()->Get("Вид").AsInt32(), 1) << "a copy is handed out";
  owner->Finalize();
}

TEST_F(ParamDescription, TheParameterSetPropertyTakesNameEqualsValue) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Text without an equals sign becomes the value of an entry with an empty name, so "без знака"
  // reads back as "=без знака". In "Путь=a=b" the second sign and what follows it are kept.
  for (const Case& c : {Case{"Вид=1", "Вид=1"}, Case{"Путь=a=b", "Путь=a=b"}, Case{"без знака", "=без знака"}}) {
    auto param = Param("П");
    param->SetPropValue("НаборПараметров", c.text);
    auto set = QueryAs<IVariables>(param->GetPropValue("НаборПараметров").AsUnknown());
    EXPECT_EQ(Text(set.Get()), c.expected) << c.text;
  }
}

TEST_F(ParamDescription, NamedPropertiesReadAndWriteTheData) {
  auto param = Param("П");
  param->SetPropValue("Имя", "Новое");
  param->SetPropValue("ТипЗначения", 5);
  param->SetPropValue("СостояниеЧек", 2);
  param->SetPropValue("ПараметрАктивен", false);
  param->SetPropValue("Значение", "12");
  EXPECT_EQ(param->GetName(), "Новое");
  EXPECT_EQ(param->GetValueType(), 5);
  EXPECT_EQ(param->GetCheckState(), 2);
  EXPECT_FALSE(param->GetActive());
  EXPECT_EQ(param->GetValue().AsString(), "12");
  EXPECT_TRUE(QueryAs<IVariables>(param->GetPropValue("контекст").AsUnknown())) << "names ignore case";

  ComPtr<IList> props = param->EnumPropsList();
  std::vector<std::string> names;
  for (int32_t i = 0; i < props->Size(); ++i)
    names.push_back(QueryAs<IParamValues>(props->Get(i))->Get_AsString(AccPropParams::Name));
  // ElementsAre compares the order as well as the names, so a new property or a moved one has to
  // be changed here too. "СкрытьНаУРМ" can be assigned, as the next test shows, but is not among
  // the listed properties.
  EXPECT_THAT(names, ElementsAre("Имя", "Название", "ТипЗначения", "Маска", "Уровень", "Позиция", "Значение",
                                 "ЭтоСправочник", "ПараметрАктивен", "ТолькоЧтение", "ЭтоСписок", "СостояниеЧек",
                                 "СписокЗначений", "Контекст", "НаборПараметров"));
  // "Контекст" is listed and can be read, but assigning it raises an exception. Variables are
  // changed through the collection that GetContext returns.
  EXPECT_THROW(param->SetPropValue("Контекст", 1), EIllegalArgumentException);
}

TEST_F(ParamDescription, HidingOnTheRemoteWorkplaceChangesNothingElsewhere) {
  auto param = Param("П");
  // The assignment is accepted without an error, and the parameter stays active as it was when
  // created.
  param->SetPropValue("СкрытьНаУРМ", 1);
  EXPECT_TRUE(param->GetActive());
}

TEST_F(ParamDescription, FourteenEventsFollowTheInheritedOnesWithTheirDelegateKinds) {
  auto param = Param("П");
  ComPtr<IList> points = param->EnumConnectionPoints();
  std::vector<std::string> names;
  for (int32_t i = 0; i < points->Size(); ++i) names.push_back(QueryAs<IParamValues>(points->Get(i))->Get_AsString("Name"));
  EXPECT_THAT(names, ElementsAre("УстановитьЗначение", "ПолучитьЗначение", "ДоИнициализации", "ПослеИнициализации",
                                 "ВызватьСправочник", "ПолучитьВладелца", "ПолучитьСостояниеЧек",
                                 "УстановитьСостояниеЧек", "ПолучитьРезультат", "СвернутьРазвернутьПараметры",
                                 "ДобавлениеПодчиненногоПараметра", "УдалениеПодчиненногоПараметра",
                                 "РаскрытьСписок", "ПередДобавлениемПодчиненногоПараметра"));
  // The two initialisation events get a delegate that is not direct, with the number 1; the other
  // twelve get a direct one with the number 3. A new event in the list above has to fit one of
  // these two groups.
  for (const std::string& name : names) {
    ComPtr<IControllerDelegate> delegate = param->CreateDelegateForEvent(name);
    const bool direct = dynamic_cast<TDirectControllerDelegate*>(delegate.Get()) != nullptr;
    const int32_t number = dynamic_cast<TControllerDelegate*>(delegate.Get())->Number();
    const bool initialisation = name == "ДоИнициализации" || name == "ПослеИнициализации";
    EXPECT_EQ(direct, !initialisation) << name;
    EXPECT_EQ(number, initialisation ? 1 : 3) << name;
  }
}

TEST_F(ParamDescription, InitializeFiresBeforeAndAfterWithTheParameter) {
  auto param = Param("П");
  auto log = MakeCom<TEventLog>("событие");
  param->ConnectController("ДоИнициализации", log);
  param->ConnectController("ПослеИнициализации", log);
  param->Initialize(nullptr);
  // One log is connected to both events, so the two equal entries show that each fired once and
  // passed the parameter itself under "Параметр".
  EXPECT_THAT(log->log, ElementsAre("событие:П", "событие:П"));
}

}  // namespace
