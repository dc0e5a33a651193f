/*
 * Turns formula and calculation method rows of the metadata into objects that can calculate. A
 * formula row names its method, and the method row names a calculator object and its settings;
 * FindCalcMethod follows the second step and returns a configured IValueParser. TNamedFormula
 * binds such a parser to a formula text once, and TFormulaCalculateTask does the same for a
 * parser, text and object supplied by its creator. Both then only call Parse.
 */
#include "engine/components/uFormulas.h"

#include "engine/components/uControllerFactory.h"
#include "engine/components/uControllersDef.h"
#include "engine/components/uDefinitionList.h"
#include "engine/components/uPropValueParser.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/manager/uEntityListFactory.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uCollections.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/orvanta/uControllersDefImpl.h"

namespace mv {

namespace {
struct TNamedFormulaDefList : ComImplements<TDefinitionList<TNamedFormulaDef>> {
  explicit TNamedFormulaDefList(ILayer& layer)
      : ComImplements(layer, {"ИмяФормулы", "ИмяМетодаВычисления", "ТекстФормулы"}) {}
};

struct TFormulaCalcMethodDefList : ComImplements<TDefinitionList<TFormulaCalcMethodDef, TLayerEntityList>> {
  // Unlike the formula list, this one is built on plain TLayerEntityList and orders its data by
  // "ИмяМетода"; TDefinitionList sets that index after checking the columns.
  explicit TFormulaCalcMethodDefList(ILayer& layer)
      : ComImplements(layer, {"ИмяМетода", "ИмяВычислителя", "НастройкиВычислителя"}, "ИмяМетода") {}
};

std::string Text(TRecordAdapter& row, const char* column) { return row.Get_AttributeValue(column).AsString(); }

// Empty both when the layer has no list and when no row matches, so callers cannot tell the two
// apart and report either as a missing description.
template <class I>
ComPtr<I> FindRow(const char* layer, const char* column, const std::string& value) {
  auto list = SystemDefinitionList(layer);
  ComPtr<IUnknown> found;
  if (!list || !list->FindByKeyFields(column, Variant(value), I::IID, found)) return {};
  return found.As<I>();
}
}  // namespace

std::string TNamedFormulaDef::Get_FormulaName() { return Text(*this, "ИмяФормулы"); }
void TNamedFormulaDef::Set_FormulaName(const std::string& name) { Set_AttributeValue("ИмяФормулы", name); }
std::string TNamedFormulaDef::Get_MethodName() { return Text(*this, "ИмяМетодаВычисления"); }
void TNamedFormulaDef::Set_MethodName(const std::string& name) { Set_AttributeValue("ИмяМетодаВычисления", name); }
std::string TNamedFormulaDef::Get_FormulaText() { return Text(*this, "ТекстФормулы"); }
void TNamedFormulaDef::Set_FormulaText(const std::string& text) { Set_AttributeValue("ТекстФормулы", text); }

std::string TFormulaCalcMethodDef::Get_MethodName() { return Text(*this, "ИмяМетода"); }
void TFormulaCalcMethodDef::Set_MethodName(const std::string& name) { Set_AttributeValue("ИмяМетода", name); }
std::string TFormulaCalcMethodDef::Get_CalculatorName() { return Text(*this, "ИмяВычислителя"); }
void TFormulaCalcMethodDef::Set_CalculatorName(const std::string& name) { Set_AttributeValue("ИмяВычислителя", name); }

// Each item's value is the one the list gives for its name: the first item bearing that name wins.
ComPtr<IList> TFormulaCalcMethodDef::Get_Settings() {
  const std::string text = Text(*this, "НастройкиВычислителя");
  auto settings = MakeCom<TArrayList>();
  // Items supply the names and their order, but each value is looked up in the whole text. For
  // "А=1,Б=2,А=3" the result is three settings: А=1, Б=2 and А=1 again.
  for (const auto& item : ReadCommaList(text)) {
    const std::string name = ExtractPairName(item);
    settings->Add(ComPtr<IPropertyValueDef>(MakeCom<TPropertyValueDefImpl>(name, GetCommaTextValue(text, name))));
  }
  return settings;
}

// An unknown method gives an empty pointer, leaving the error text to the caller; a method whose
// calculator cannot be used raises here.
ComPtr<IValueParser> FindCalcMethod(const std::string& methodName) {
  auto method = FindRow<IFormulaCalcMethodDef>(kCalcMethodDefsLayer, "ИмяМетода", methodName);
  if (!method) return {};
  const std::string calculatorName = method->Get_CalculatorName();
  // A value parser is preferred. Only when the name yields none is the factory asked again for a
  // controller, which the wrapper adapts so that callers deal with IValueParser alone.
  ComPtr<IValueParser> calculator = CreateObjectAs<IValueParser>(calculatorName);
  if (!calculator) {
    auto controller = CreateObjectAs<IController>(calculatorName);
    if (!controller)
      throw EBaseException("FindCalcMethod", "Объект \"" + calculatorName + "\" не поддерживает интерфейс контроллера",
                           "FindCalcMethod");
    calculator = MakeCom<TControllerToValueParserWrapper>(controller);
  }
  ComPtr<IList> settings = method->Get_Settings();
  // The accessor is demanded only when there are settings, so a calculator without properties
  // still works with an empty settings column. For a wrapped controller, both this check and the
  // settings address the wrapper, since calculator now points to it.
  if (!settings->IsEmpty()) {
    auto accessor = calculator.As<IObjectPropsAccessor>();
    if (!accessor)
      throw EBaseException("FindCalcMethod",
                           "Вычислитель \"" + calculatorName + "\" не поддерживает интерфейс IObjectPropsAccessor",
                           "FindCalcMethod");
    ApplyPropertyValues(Variant(ComPtr<IUnknown>(calculator)), settings.Get(), nullptr);
  }
  return calculator;
}

// The definition must not be null. Name and text are copied and the calculator is created once, so
// later edits of the row do not reach this object; a new TNamedFormula is needed to pick them up.
TNamedFormula::TNamedFormula(INamedFormulaDef* definition)
    : name_(definition->Get_FormulaName()), text_(definition->Get_FormulaText()) {
  const std::string method = definition->Get_MethodName();
  calculator_ = FindCalcMethod(method);
  // Raising here guarantees that a constructed formula has a calculator, which is why Calculate
  // uses the pointer unchecked.
  if (!calculator_)
    throw EBaseException(ClassName(), "TNamedFormula: не найдено описание вычислителя: " + method, "Create");
}

Variant TNamedFormula::Calculate(IObject* object) { return calculator_->Parse(text_, object); }

Variant TFormulaCalculateTask::Calculate() {
  // The constructor accepts an empty calculator, so its absence surfaces only now, with the
  // formula text in the message to identify the task.
  if (!calculator_)
    throw EBaseException(ClassName(), "Для формулы \"" + text_ + "\" не найден вычислитель", "Calculate");
  return calculator_->Parse(text_, object_.Get());
}

ComPtr<INamedFormulaDef> FindNamedFormulaDef(const std::string& name) {
  return FindRow<INamedFormulaDef>(kNamedFormulaDefsLayer, "ИмяФормулы", name);
}

// FindRow asks the rows for INamedFormulaDef and IFormulaCalcMethodDef, and the row classes these
// two lists create are the ones that implement them.
void RegisterFormulaDefLists() {
  RegisterEntityListClass<TNamedFormulaDefList>(kNamedFormulaDefsLayer);
  RegisterEntityListClass<TFormulaCalcMethodDefList>(kCalcMethodDefsLayer);
}

}  // namespace mv
