#pragma once
// Calculated fields of a layer: fields computed from other fields of the same record, either by
// an expression handler ("Expression", formula in its parameter "Formula") or by an operation of
// the layer solver (TLinkedCalcFieldInfo). The customizer keeps them in calculation order, so
// that a field comes after the fields it is computed from, and refuses a cycle.
//
// Threads: the layer's thread. Errors: EBaseException with the messages below.

#include <string>
#include <vector>

#include "engine/layer/uLayerFieldsSolverItf.h"
#include "engine/layer/uLinkedFieldHandlersItf.h"
#include "engine/layer/uLinkedFieldLinkCountItf.h"
#include "platform/belmaro/uBaseObject.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// The items of a fields mapping: the text cut at every ";" outside double or single quotes
// (a quote of one kind inside a part quoted with the other is plain), each item trimmed.
// Raises "TLayerCustomizer.CreateCalcFields: Незаконченная строка в выражении: <piece>" for a
// text that ends inside quotes.
std::vector<std::string> SplitFormulaList(const std::string& text);

// The value inside "sum(", "min(", "max(" or "avg(" (any letter case) and the last character;
// any other value as it is.
std::string StripAggregate(const std::string& value);

// Puts the handlers (target field name -> handler) in calculation order: an expression handler
// after the handlers of the fields its links name, a solver-computed field where it stands.
// Raises "Обнаружена циклическая зависимость между вычислимыми полями в слое <alias>: <fields>"
// naming the fields of the cycle, a field that refers to itself included. Runs without recursion.
void OrderCalcHandlers(IStringKeyMap& handlers, const std::string& layerAlias);

// A field that an operation of the layer solver writes: every input of the operation is a
// reverse link, and a change of one asks the solver to recompute the operation on the current
// record. It fills nothing from its main field.
struct ILinkedCalcFieldInfo : virtual ILinkedFieldHandler {
  MV_INTERFACE("{7D2A9C40-E5B8-4F13-86A7-0B3F9E1C5D24}", ILinkedFieldHandler);
  virtual int32_t GetOperationID() = 0;
  // "," + the operation's inputs joined by "," + ",".
  virtual std::string GetSourceList() = 0;
  virtual std::vector<std::string> GetTargetNames() = 0;
};

class TLinkedCalcFieldInfo : public ComImplements<TBaseObject, ILinkedCalcFieldInfo, ILinkedFieldLinkCount> {
 public:
  // The layer is not owned (the layer owns its customizer, which owns this handler).
  explicit TLinkedCalcFieldInfo(ILayer* layer) : layer_(layer) {}
  // Reads the current row of the solver's operations table.
  void LoadOperation(TStaticSet& operations);

  std::string GetMainFieldName() override { return mainField_; }
  void SetMainFieldName(const std::string& name) override { mainField_ = name; }
  void AddLink(const std::string& source, int32_t flags, const std::string& field) override;
  bool IsReverseLink(const std::string& field) final;
  bool IsMainField(const std::string& name) override;
  std::string GetLinksText() override;
  std::string GetPumpOptions(const std::string&) override { return {}; }
  void FillCurrentRecord(TStaticSet&) override {}
  void FillDataSet(TStaticSet&) override {}
  void FieldChanged(TStaticSet& dataset, const std::string& field) override;
  bool ValidateField(TStaticSet&, const std::string&, std::string&) override { return true; }
  bool IsFieldReadOnly(const std::string&) override { return false; }
  bool IsModalHandler() override { return false; }
  void ShowHandbook(TStaticSet&, const std::string&, IUnknown*) override {}
  int32_t AfterValuesAppended(TStaticSet&) override { return 0; }
  void ApplyProperties(IObjectPropsAccessor*) override {}
  void SetParam(const std::string&, const Variant&) override {}
  int32_t GetOperationID() override { return operationID_; }
  std::string GetSourceList() override { return sourceList_; }
  std::vector<std::string> GetTargetNames() override { return targetNames_; }
  // ILinkedFieldLinkCount
  uint64_t LinkCount() override { return links_.size(); }

 private:
  ILayer* layer_;
  struct Link {
    std::string source;
    std::string field;
    int32_t flags;
  };
  std::string mainField_;
  std::vector<Link> links_;
  std::string sourceList_ = ",";
  int32_t operationID_ = 0;
  std::vector<std::string> targetNames_;
};

}  // namespace mv
