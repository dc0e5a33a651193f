#pragma once
// Named formulas and calculation methods from metadata.
//   "Платформа.ФормулыВычислений.ОписаниеФормул"               INamedFormulaDef: "ИмяФормулы",
//       "ИмяМетодаВычисления", "ТекстФормулы";
//   "Платформа.ФормулыВычислений.СправочникМетодовВычислений"  IFormulaCalcMethodDef: "ИмяМетода",
//       "ИмяВычислителя" (an object of the object factory), "НастройкиВычислителя" (name=value
//       items of a comma list, set as properties of the calculator).
// A calculator is a value parser, or a controller wrapped so that it parses (it gets "Значение"
// and "ИсходныйОбъект" and answers "Результат").
// Threads: the thread of the system entity manager. Errors: see each operation.

#include <string>

#include "engine/manager/uRecordAdapter.h"
#include "platform/belmaro/uBelmaroItf.h"
#include "platform/orvanta/uEntityItf.h"

namespace mv {

inline constexpr const char* kNamedFormulaDefsLayer = "Платформа.ФормулыВычислений.ОписаниеФормул";
inline constexpr const char* kCalcMethodDefsLayer = "Платформа.ФормулыВычислений.СправочникМетодовВычислений";

struct INamedFormulaDef : virtual IEntity {
  MV_INTERFACE("{5D31BEF0-DA4E-46DA-8195-171472727F8B}", IEntity);
  virtual std::string Get_FormulaName() = 0;
  virtual void Set_FormulaName(const std::string& name) = 0;
  virtual std::string Get_MethodName() = 0;
  virtual void Set_MethodName(const std::string& name) = 0;
  virtual std::string Get_FormulaText() = 0;
  virtual void Set_FormulaText(const std::string& text) = 0;
};

struct IFormulaCalcMethodDef : virtual IEntity {
  MV_INTERFACE("{12C97879-A40A-4D21-A523-C05FDF849EFD}", IEntity);
  virtual std::string Get_MethodName() = 0;
  virtual void Set_MethodName(const std::string& name) = 0;
  virtual std::string Get_CalculatorName() = 0;
  virtual void Set_CalculatorName(const std::string& name) = 0;
  // IPropertyValueDef items, new on every call, in the order of the settings text.
  virtual ComPtr<IList> Get_Settings() = 0;
};

struct INamedFormula : virtual IObject {
  MV_INTERFACE("{4C816903-8D3C-4AD2-B64F-F44EB503B512}", IObject);
  virtual std::string Get_Name() = 0;
  virtual Variant Calculate(IObject* object) = 0;
};

struct ICalculateTask : virtual IObject {
  MV_INTERFACE("{B5A0D1D7-90AD-462C-8D3A-5AFD66F54E88}", IObject);
  virtual Variant Calculate() = 0;
};

class TNamedFormulaDef : public ComImplements<TRecordAdapter, INamedFormulaDef> {
 public:
  TNamedFormulaDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_FormulaName() override;
  void Set_FormulaName(const std::string& name) override;
  std::string Get_MethodName() override;
  void Set_MethodName(const std::string& name) override;
  std::string Get_FormulaText() override;
  void Set_FormulaText(const std::string& text) override;
};

class TFormulaCalcMethodDef : public ComImplements<TRecordAdapter, IFormulaCalcMethodDef> {
 public:
  TFormulaCalcMethodDef(TLayerEntityList& list, RecBuf buffer) : ComImplements(list, buffer) {}
  std::string Get_MethodName() override;
  void Set_MethodName(const std::string& name) override;
  std::string Get_CalculatorName() override;
  void Set_CalculatorName(const std::string& name) override;
  ComPtr<IList> Get_Settings() override;
};

// The calculator of the calculation method `methodName`, with the method's settings applied to
// it; empty when no method has that name. Raises "Объект \"<name>\" не поддерживает интерфейс
// контроллера" when the calculator is neither a value parser nor a controller.
ComPtr<IValueParser> FindCalcMethod(const std::string& methodName);

class TNamedFormula : public ComImplements<TBaseObject, INamedFormula> {
 public:
  // Raises "TNamedFormula: не найдено описание вычислителя: <method>" without a calculator.
  explicit TNamedFormula(INamedFormulaDef* definition);
  std::string Get_Name() override { return name_; }
  // The calculator's parse of the formula text for the object.
  Variant Calculate(IObject* object) override;
  std::string ToString() override { return name_ + ": " + text_; }

 private:
  ComPtr<IValueParser> calculator_;
  std::string name_;
  std::string text_;
};

class TFormulaCalculateTask : public ComImplements<TBaseObject, ICalculateTask> {
 public:
  TFormulaCalculateTask(std::string text, ComPtr<IValueParser> calculator, ComPtr<IObject> object)
      : calculator_(std::move(calculator)), object_(std::move(object)), text_(std::move(text)) {}
  // Raises EBaseException when the task has no calculator.
  Variant Calculate() override;

 private:
  ComPtr<IValueParser> calculator_;
  ComPtr<IObject> object_;
  std::string text_;
};

// The formula row of that name (without regard to case), or empty.
ComPtr<INamedFormulaDef> FindNamedFormulaDef(const std::string& name);

// Maps the two layers to their list classes in "Layers.EntityListFactory".
void RegisterFormulaDefLists();

}  // namespace mv
