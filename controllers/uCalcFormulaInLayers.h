#pragma once
// "Платформа.Слои.ВычислитьФормулу" (TCalcFormulaInLayers): a value parser that computes a
// number by the layer calculation machinery (source layers, aggregates, the solver). The formula
// text becomes the one field "Result" of a small calculated layer, which is calculated in the
// context object's context and answers the value of "Result".
//
// Settings (named properties): "ТипПоля" (FieldType, the field-type code of "Result", 4) and
// "АгрегирующаяФункция" (AgrFunc, its aggregate function, "SUM"). The factory registers one
// instance as a prototype: every lookup of the name answers a clone carrying its settings.
//
// Parse(formula, context):
//   - the layer's alias is "ФормулыВычислений.Авто." + the field type + the aggregate + the
//     formula, without separators; the layers manager keeps its prototype (built on the first
//     parse of the alias: ID a temporary one, table "CalcData", versioned) until its cache is
//     refreshed, and each parse calculates a fresh clone of it;
//   - the context: a parameter collection or a variables collection is copied into the clone's
//     context; a layer first hears "НастройкаСлояИсточника" ("Источник" = the clone), then
//     gives the clone what it passes to its sources ("ПередачаПараметров") and its
//     "$Source.Aspects"; the clone's own "$Source.Aspects" comes last and wins;
//   - aspects, when there are any, are attached through "Платформа.Интерфейсы.ПодключитьАспекты"
//     ("Интерфейс", "СписокАспектов"; answer "СписокПодключенныхАспектов") and detached after
//     the calculation by setting their "Объект" to nothing;
//   - the clone passes "$Source.Condition" on to its sources as "Condition"
//     (uDownUserConditionToSource.h); the answer is "Result" of its current record as a float.
// Failures of the calculation, of the aspects and of the context layer's handlers reach the
// caller (the aspects then stay attached). Threads: the host thread.

#include <cstdint>
#include <string>

#include "platform/orvanta/uValueParserController.h"

namespace mv {

inline constexpr const char* kCalcFormulaInLayersController = "Платформа.Слои.ВычислитьФормулу";
// The aliases of the formula controllers' layers begin with it.
inline constexpr const char* kFormulaLayerAliasPrefix = "ФормулыВычислений.Авто.";

struct ILayer;
struct ILayerDescription;
struct ILayersManager;

// The shared steps of the formula controllers (this one and the virtual-field formula):
// Makes the description's layer row (the first, appended when there is none) that of a layer
// calculated in memory: ID a new temporary one, the alias, table "CalcData", versioned or not (a
// formula layer is); the description reads through the manager's query manager. Answers the ID.
int32_t DescribeCalcDataLayer(ILayerDescription& description, ILayersManager& manager, const std::string& alias,
                              bool versioned);
// The context layer `source` sets the formula's layer `layer` up ("НастройкаСлояИсточника",
// "Источник" = the layer) and passes it what it passes to its sources.
void TakeSourceLayerContext(ILayer& layer, ILayer& source);
// Calculates the formula's layer, which passes "$Source.Condition" on to its sources.
void CalculateFormulaLayer(ILayer& layer);

class TCalcFormulaInLayers : public ComImplements<TAbstractValueParserController> {
 public:
  Variant Parse(const std::string& text, IUnknown* source) override;
  ComPtr<IObject> Clone() override;
  std::string MapPropName(const std::string& name) override;

  int32_t FieldType() const { return fieldType_; }
  const std::string& AgrFunc() const { return agrFunc_; }

 protected:
  const PropertyTable& Properties() const override;

 private:
  int32_t fieldType_ = 4;
  std::string agrFunc_ = "SUM";
};

}  // namespace mv
