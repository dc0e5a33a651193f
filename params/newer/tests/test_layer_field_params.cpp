// Parameters grown from the fields of the layer a layer parameter holds: the kinds by type, the
// names, captions, levels and context of the children, which roles take part by option, the
// options inherited and passed on, a parameter with children left alone, text typed over the
// layer line or a text line kept out of every statement, and references that name no layer.

#include "engine/manager/uEntityListItf.h"
#include "params/newer/tests/uPanelsTestSupport.h"
#include "platform/com/uDateTime.h"
#include "params/newer/uLayerFieldParams.h"
#include "params/newer/uParamDescription.h"
#include "platform/zelmar5/uStaticSet.h"

using namespace mv;
using namespace mv::testing;

namespace {

// Grows child parameters from the fields of the layer whose id or alias a parameter holds, then
// checks them as one line of text per child. LayerParam makes the owner, Grow runs the registered
// controller with optional settings, and Children flattens what was attached so that a whole set
// is compared at once. Where a restriction is tested, a child's value is turned into variables and
// a layer is opened with them. LayerRefParams adds more scripts to the same route for references,
// details and registers.
class LayerFieldParams : public PanelsTest {
 protected:
  // Level 1 is the base for the depths checked later: direct children are expected at level 2.
  ComPtr<TParamDescription> LayerParam(const char* value) {
    auto param = Held(MakeCom<TParamDescription>());
    param->SetName("$Слой");
    param->SetLevel(1);
    param->SetValue(Variant(value));
    return param;
  }
  // Options go in under the controller's own parameter names; one left out of `values` is not set
  // at all, so the controller's default applies.
  void Grow(IParamDescription* param, std::initializer_list<std::pair<const char*, Variant>> values = {}) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
    for (const auto& [name, value] : values) params->Set_Value(name, value);
    CreateObjectAs<IController>("Платформа.ПараметрыОграничений.Параметр.ДобавитьПараметрыПоСлою")->Execute(params.Get());
  }
  // "name:caption:valueType:level[:handbook][:hidden]" of every child, in children order.
  static std::vector<std::string> Children(IParamDescription* param) {
    std::vector<std::string> children;
    ComPtr<IList> list = param->GetChildren();
    for (int32_t i = 0; i < list->Size(); ++i) {
      auto child = QueryAs<IParamDescription>(list->Get(i));
      // The two suffixes appear just for handbook and inactive children, so a hidden field is
      // still listed, unlike in the grouping parameter's children.
      children.push_back(child->GetName() + ":" + child->GetCaption() + ":" + std::to_string(child->GetValueType()) +
                         ":" + std::to_string(child->GetLevel()) + (child->GetIsHandbook() ? ":справочник" : "") +
                         (child->GetActive() ? "" : ":скрыт"));
    }
    return children;
  }
};

// The layer is named once by number and once by alias, and both must give the same children. Сумма
// is missing because it is not a key.
TEST_F(LayerFieldParams, KeyFieldsGrowChildrenOfTheirTypesKind) {
  for (const char* value : {"2065", "Тест.ПоляПараметров"}) {
    auto param = LayerParam(value);
    Grow(param.Get());
    EXPECT_EQ(Children(param.Get()), (std::vector<std::string>{
                                         "$Layer.Флаг:Флаг:1:2",
                                         "$Layer.День:День:4:2",
                                         "$Layer.Заметка:Заметка:0:2:скрыт",
                                         "$Layer.Код:Код БК:0:2:справочник",
                                         "$Layer.Год:Год:1:2",
                                     }))
        << value;
    auto flag = QueryAs<IParamDescription>(param->GetChildrenMap()->Get("$Layer.Флаг"));
    // Each item is a caption and a value; the first has an empty value, which stands for no
    // restriction. Флаг and Год share value type 1, so the list is what sets the flag apart.
    EXPECT_EQ(flag->GetValueList(), R"("Не ограничивать=","Да=1","Нет=0")");
    auto code = QueryAs<IParamDescription>(param->GetChildrenMap()->Get("$Layer.Код"));
    EXPECT_EQ(code->GetMask(), "99.99");
    EXPECT_EQ(code->GetContext()->Get("FieldName").AsString(), "Код");
    // The context keeps the reference as the owner spelled it: the alias is not turned into a
    // number.
    EXPECT_EQ(code->GetContext()->Get("LayerID").AsString(), value);
    EXPECT_TRUE(QueryAs<ILayer>(code->GetContext()->Get("Layer").IfUnknown()));
  }
}

TEST_F(LayerFieldParams, OptionsAddNonKeysPrefixesAndArePassedOn) {
  auto param = LayerParam("2065");
  Grow(param.Get(), {{"ИмяПрефикса", Variant("$Filter")},
                     {"ДобавитьНеКлючи", Variant(true)},
                     {"ПередаватьПараметрыПотомкам", Variant(true)}});
  // The prefix option replaces "$Layer" in the name, and the non-key Сумма now takes part, placed
  // first.
  EXPECT_EQ(Children(param.Get()).front(), "$Filter.Сумма:Сумма:2:2");
  auto set = param->GetParamSet();
  // Passing options on stores them in the owner's set as numbers: the true given above reads as 1,
  // and the option left out of the call reads as 0.
  EXPECT_EQ(set->Get("ДобавитьНеКлючи").AsInt32(), 1);
  EXPECT_EQ(set->Get("ДобавитьСсылки").AsInt32(), 0);

  // An option the inherited set holds wins over the call's.
  auto inheriting = LayerParam("2065");
  // The inherited 0 must be in place before Grow runs. Five children then mean that Сумма stayed
  // out although the call asked for it.
  inheriting->SetParamSetValue("ДобавитьНеКлючи", Variant(0));
  Grow(inheriting.Get(), {{"ДобавитьНеКлючи", Variant(true)}});
  EXPECT_EQ(Children(inheriting.Get()).size(), 5u);
}

TEST_F(LayerFieldParams, AParameterWithChildrenOrWithoutAValueIsLeftAlone) {
  auto grown = LayerParam("2065");
  Grow(grown.Get());
  // The second call asks for non-keys, so a regrown parameter would gain Сумма; the count of five
  // shows that the existing children stop the run.
  Grow(grown.Get(), {{"ДобавитьНеКлючи", Variant(true)}});
  EXPECT_EQ(Children(grown.Get()).size(), 5u);
  auto empty = LayerParam("");
  Grow(empty.Get());
  EXPECT_TRUE(Children(empty.Get()).empty());
}

// Text typed over a line is a value, never part of a statement: the layer line refuses a text
// that names no layer of its list, a text line restricts by it as it stands, and no row changes.
TEST_F(LayerFieldParams, TypedTextIsRefusedByTheLayerLineAndALiteralOfATextLine) {
  // Spliced into a condition, the quote would close the literal and the rest would hold for each
  // row; taken as a value it equals one stored code. The two outcomes differ in row count.
  const std::string hostile = "x' or 1=1 --";
  // The script doubles the quote, so row 2 stores exactly the text above, while row 1 holds an
  // ordinary code that must not be matched.
  RunSqlScript(db_.Connection(), "INSERT INTO PF_FIELDS (ID, CODE) VALUES (1, '0102');\n"
                                 "INSERT INTO PF_FIELDS (ID, CODE) VALUES (2, 'x'' or 1=1 --');\n");
  // Gathers ids and codes into one string, so an added, removed or altered row shows up in a
  // single comparison at the end.
  const auto rows = [&] { return QueryValue(db_.Connection(), "select list(ID || ':' || CODE) from PF_FIELDS").AsString(); };
  const std::string stored = rows();
  // The three controllers used here get the same two values. The parameters are returned because a
  // result controller leaves its answer in them.
  auto call = [](const char* controller, IParamDescription* param) {
    auto params = MakeCom<TParamValues>();
    params->Set_Value("Параметр", Variant(ComPtr<IUnknown>(param)));
    params->Set_Value("Текст", Variant("x' or 1=1 --"));
    CreateObjectAs<IController>(std::string("Платформа.ПараметрыОграничений.Параметр.") + controller)
        ->Execute(params.Get());
    return params;
  };

  auto layer = LayerParam("");
  layer->AddValueListItem(R"("Поля параметров=2065")");
  // The typed text matches no item of the list but still becomes the line's value, as the messages
  // below quote it. The refusal comes when the value is used: on growing children and on asking
  // for the result.
  call("УстановитьЗначениеПоВыпадющемуСписку", layer.Get());
  EXPECT_THAT([&] { Grow(layer.Get()); },
              ::testing::ThrowsMessage<EComError>(::testing::HasSubstr("Слой не найден: " + hostile)));
  EXPECT_THAT([&] { call("СлойПолучитьРезультат", layer.Get()); },
              ::testing::ThrowsMessage<EBaseException>(
                  ::testing::HasSubstr("Не выбран слой в ограничении по параметру $Слой: \"" + hostile + "\"")));

  auto fields = LayerParam("2065");
  Grow(fields.Get());
  auto code = QueryAs<IParamDescription>(fields->GetChildrenMap()->Get("$Layer.Код"));
  // A text line has no list to check against, so the text is accepted and must reach the
  // restriction unchanged.
  code->SetValue(Variant(hostile));
  ComPtr<IVariables> restriction = call("СтрокаПолучитьРезультат", code.Get())->Get_Value("Результат").AsInterface<IVariables>();
  EXPECT_EQ(restriction->Get("$Layer.Код").AsString(), hostile);
  // The restriction is tried on a real opening: row 2 alone must come back, where a spliced
  // condition could also have let in row 1.
  ComPtr<ILayer> opened = manager_->CreateLayer(Variant(2065));
  opened->Open(restriction.Get(), true);
  // Fatal on purpose, as the next check reads the current row, which exists only if the layer
  // returned something.
  ASSERT_EQ(opened->GetData()->RecordCount(), 1);
  EXPECT_EQ(opened->GetData()->FieldByName("ID").AsInteger(), 2);
  EXPECT_EQ(rows(), stored);
}

// Adds definitions of layers with references, details and a register. Tests may replace the
// current day, which lives outside the fixture and is reset in TearDown.
class LayerRefParams : public LayerFieldParams {
 protected:
  // The scripts are listed before the base SetUp is called, so that they are present when it
  // prepares the database.
  void SetUp() override {
    extraFixtures_.push_back(std::string(MV_TEST_FIXTURE_DIR) + "/layer_refs_fixture.sql");
    extraFixtures_.push_back(std::string(MV_TEST_FIXTURE_DIR) + "/../../../engine/manager/tests/definitions_fixture.sql");
    LayerFieldParams::SetUp();
  }
  void TearDown() override {
    // Cleared here and not in the test, so that a failed assertion cannot leave the fixed day to
    // later tests.
    SetParamsToday(nullptr);
    LayerFieldParams::TearDown();
  }
  // "name=value|value list|check state" of the child of that name.
  static std::string Child(IParamDescription& owner, const std::string& name) {
    auto child = QueryAs<IParamDescription>(owner.GetChildrenMap()->Get(name));
    // A missing child gives a text of its own, so the comparison fails readably instead of
    // dereferencing null.
    if (!child) return "нет";
    const Variant value = child->GetValue();
    // The text before the equals sign is the caption: "$Layer.Код" prints as "Код=1". A null value
    // is printed as nothing, not converted.
    return child->GetCaption() + "=" + (value.IsNullOrEmpty() ? std::string() : value.AsString()) + "|" +
           child->GetValueList() + "|" + std::to_string(child->GetCheckState());
  }
};

// Layer 2301 gives no children by itself, so what appears comes from the option switched on. A
// child's value is the number of the layer it refers to, and its list holds that one layer:
// Кварталы has value 4 and the single item ending in "=4". Details can carry either prefix,
// "$Filter" or "$Layer".
TEST_F(LayerRefParams, ReferencesAndDetailsBecomeParametersOfTheLayersTheyName) {
  const struct {
    bool references, details;
    std::vector<std::string> children;
  } cases[] = {
      {false, false, {}},
      {true, false, {"$Layer.Код:Код:1:2"}},
      {false, true, {"$Filter.Итоги:Детализация: Итоги:1:2", "$Layer.Кварталы:Детализация: Кварталы:1:2"}},
  };
  for (const auto& c : cases) {
    auto param = LayerParam("2301");
    Grow(param.Get(), {{"ДобавитьСсылки", Variant(c.references)}, {"ДобавитьПараметрыДет", Variant(c.details)}});
    EXPECT_EQ(::testing::PrintToString(Children(param.Get())), ::testing::PrintToString(c.children))
        << c.references << c.details;
    if (c.references)
      EXPECT_EQ(Child(*param, "$Layer.Код"), R"(Код=1|"Коды бюджетной классификации=1"|0)");
    if (c.details)
      EXPECT_EQ(Child(*param, "$Layer.Кварталы"), R"(Детализация: Кварталы=4|"Расходы бюджета по кварталам=4"|0)");
  }
}

// The message opens with the field being added and then gives the cause. In the second case the
// text after the colon is part of the name looked up, so it matches no layer.
TEST_F(LayerRefParams, AReferenceWhoseClassifierNameIsNoLayersAliasIsRefusedNamingTheField) {
  const struct {
    const char* layer;
    const char* message;
  } cases[] = {
      {"2302", "добавление поля Получатель TLayersManager.AddPrototype: не найдено описание слоя \"Нет.ТакогоСлоя\""},
      // The layer's handbook reads the alias before the mapping; the parameter looks the whole name up.
      {"2303", "добавление поля Статья не найден слой \"Справочник.КБК:Код=1\", на который ссылается поле"},
  };
  for (const auto& c : cases) {
    auto param = LayerParam(c.layer);
    try {
      Grow(param.Get(), {{"ДобавитьСсылки", Variant(true)}});
      ADD_FAILURE() << c.layer << ": a reference to no layer must be refused";
    } catch (const EBaseException& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
    }
    // A refused field must leave the owner without children, as an owner that already has some is
    // skipped by the next run.
    EXPECT_TRUE(Children(param.Get()).empty()) << c.layer;
  }
}

TEST_F(LayerRefParams, ARegisterGetsItsDatesStatesAndDimensions) {
  // A fixed day makes the initial value of the upper date predictable.
  SetParamsToday([] { return EncodeDate(2026, 3, 5); });
  ComPtr<IUnknown> found;
  // The definition comes back through `found`, and the assertion is fatal because it is
  // dereferenced below.
  ASSERT_TRUE(manager_->GetSystemEntityManager()
                  ->GetEntityList(kRegisterDefsLayer)
                  ->FindByKeyFields("Алиас", Variant("Рег.Платежи"), ILayerRegisterDef::IID, found));
  auto owner = LayerParam("2301");
  // Called directly on the owner, bypassing Grow; the owner supplies the level from which the
  // nested ones are counted, 2 to 4.
  AddRegisterParams(*owner, *QueryAs<ILayerRegisterDef>(found));
  EXPECT_EQ(Children(owner.Get()),
            (std::vector<std::string>{"$Register.Date.To:Учетная дата до:4:2", "$Register.Date.From:Учетная дата от:4:2",
                                      "$Register.States:Состояния:0:2", "$Register.Dim.Header:Измерения регистра:0:2"}));
  EXPECT_EQ(Child(*owner, "$Register.Date.To"), "Учетная дата до=05.03.2026||0");
  auto states = QueryAs<IParamDescription>(owner->GetChildrenMap()->Get("$Register.States"));
  // The list opens with the value 0, which is also the initial value, so an untouched limit reads
  // as not chosen.
  const std::string list = R"("Не выбрано=0","Черновик=1","Отправлен=2","Исполнен=3")";
  EXPECT_EQ(Children(states.Get()),
            (std::vector<std::string>{"$Register.States.Max:Не более:1:3", "$Register.States.Min:Не менее:1:3"}));
  EXPECT_EQ(Child(*states, "$Register.States.Max"), "Не более=0|" + list + "|0");

  // A dimension of two fields (and an index field) gets a grouping flag per field; the default
  // one is checked.
  auto dimensions = QueryAs<IParamDescription>(owner->GetChildrenMap()->Get("$Register.Dim.Header"));
  EXPECT_EQ(Children(dimensions.Get()),
            (std::vector<std::string>{"$Register.Dim.Получатель:Получатель:0:3", "$Register.Dim.Период:Период:0:3"}));
  EXPECT_EQ(Child(*dimensions, "$Register.Dim.Получатель"), "Получатель=||1");
  auto recipient = QueryAs<IParamDescription>(dimensions->GetChildrenMap()->Get("$Register.Dim.Получатель"));
  // The flags are named after the fields, not the dimension, and carry the "$Layer" prefix with a
  // suffix of their own.
  EXPECT_EQ(Children(recipient.Get()),
            (std::vector<std::string>{"$Layer.ИНН.Группировать:ИНН:5:4", "$Layer.КПП.Группировать:КПП:5:4"}));
}

}  // namespace

