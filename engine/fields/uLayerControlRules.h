#pragma once
// Control rules: Boolean relations over the fields of a control layer, kept in the table
// LayerControlRules (ID, ControlRule, ControlMessage, SoftControl) under the control layer's ID
// ("RecordIndex"). A rule holds when it evaluates to exactly 1.
//
// Control result of a record ("ControlResult"): 0 no rule applied, 1 every rule holds, 2 only
// soft rules failed, 3 a hard rule failed; "ControlMessage" joins the messages of the failed
// rules with "; ", in rule ID order.
//
// Threads: the calling thread. Errors: "TLayerControlRules.Open: объект не соединенен с базой
// данных" (no query manager), "Неверно указано контрольное соотношение для слоя: поле с именем
// <name> не найдено" (a rule names a field the layer lacks; the layer is left unchanged), and the
// expression language's errors of a malformed rule.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/layer/uLayerItf.h"
#include "platform/zelmar5/uParsers.h"
#include "platform/zelmar5/uStaticSet.h"

namespace mv {

// The rules of one control layer, indexed on "ID".
class TLayerControlRules : public TStaticSet {
 public:
  TLayerControlRules();
  // Reads the rules of the control layer `recordIndex` through the set's query manager.
  void Open(int32_t recordIndex);
  int32_t RecordIndex() const { return recordIndex_; }

 private:
  int32_t recordIndex_ = -1;
};

// Evaluates a rule set over every record of a layer.
class TLayerControlRulesExecuter {
 public:
  // Compiles every rule against the layer's data (all or nothing).
  void Compile(ILayer* layer, TLayerControlRules& rules);
  // Compile, then Evaluate.
  bool Execute(ILayer* layer, TLayerControlRules& rules);
  // Writes every record's result and message; true when no visible record (the control filter
  // on, unless the layer's context has "$Control.ВычислятьРезультатПоВсемЗаписям") failed a hard
  // rule.
  bool Evaluate();
  // The layer's data; raises "TLayerControlRulesExecuter.GetLayerData: fLayer = nil" without a layer.
  TStaticSet& GetLayerData() const;

 private:
  struct CompiledRule {
    std::unique_ptr<TExpression> expression;
    std::string message;
    bool soft = false;
  };
  void EvaluateRecords(TStaticSet& data);
  bool PassTest(TStaticSet& data);

  ILayer* layer_ = nullptr;
  std::vector<CompiledRule> rules_;
};

}  // namespace mv
