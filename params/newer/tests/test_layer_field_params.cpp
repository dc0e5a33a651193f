// Parameters grown from the fields of the layer a layer parameter holds: the kinds by type, the
// names, captions, levels and context of the children, which roles take part by option, the
// options inherited and passed on, and a parameter with children left alone.

#include "params/newer/tests/uPanelsTestSupport.h"
#include "params/newer/uLayerFieldParams.h"
#include "params/newer/uParamDescription.h"

using namespace mv;
using namespace mv::testing;

namespace {

class LayerFieldParams : public PanelsTest {
 protected:
  ComPtr<TParamDescription> LayerParam(const char* value) {
    auto param = MakeCom<TParamDescription>();
    param->SetName("$Слой");
    param->SetLevel(1);
    param->SetValue(Variant(value));
    return param;
  }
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
      children.push_back(child->GetName() + ":" + child->GetCaption() + ":" + std::to_string(child->GetValueType()) +
                         ":" + std::to_string(child->GetLevel()) + (child->GetIsHandbook() ? ":справочник" : "") +
                         (child->GetActive() ? "" : ":скрыт"));
    }
    return children;
  }
};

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
    EXPECT_EQ(flag->GetValueList(), R"("Не ограничивать=","Да=1","Нет=0")");
    auto code = QueryAs<IParamDescription>(param->GetChildrenMap()->Get("$Layer.Код"));
    EXPECT_EQ(code->GetMask(), "99.99");
    EXPECT_EQ(code->GetContext()->Get("FieldName").AsString(), "Код");
    EXPECT_EQ(code->GetContext()->Get("LayerID").AsString(), value);
    EXPECT_TRUE(QueryAs<ILayer>(code->GetContext()->Get("Layer").IfUnknown()));
  }
}

TEST_F(LayerFieldParams, OptionsAddNonKeysPrefixesAndArePassedOn) {
  auto param = LayerParam("2065");
  Grow(param.Get(), {{"ИмяПрефикса", Variant("$Filter")},
                     {"ДобавитьНеКлючи", Variant(true)},
                     {"ПередаватьПараметрыПотомкам", Variant(true)}});
  EXPECT_EQ(Children(param.Get()).front(), "$Filter.Сумма:Сумма:2:2");
  auto set = param->GetParamSet();
  EXPECT_EQ(set->Get("ДобавитьНеКлючи").AsInt32(), 1);
  EXPECT_EQ(set->Get("ДобавитьСсылки").AsInt32(), 0);

  // An option the inherited set holds wins over the call's.
  auto inheriting = LayerParam("2065");
  inheriting->SetParamSetValue("ДобавитьНеКлючи", Variant(0));
  Grow(inheriting.Get(), {{"ДобавитьНеКлючи", Variant(true)}});
  EXPECT_EQ(Children(inheriting.Get()).size(), 5u);
}

TEST_F(LayerFieldParams, AParameterWithChildrenOrWithoutAValueIsLeftAlone) {
  auto grown = LayerParam("2065");
  Grow(grown.Get());
  Grow(grown.Get(), {{"ДобавитьНеКлючи", Variant(true)}});
  EXPECT_EQ(Children(grown.Get()).size(), 5u);
  auto empty = LayerParam("");
  Grow(empty.Get());
  EXPECT_TRUE(Children(empty.Get()).empty());
}

}  // namespace
