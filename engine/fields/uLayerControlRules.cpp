/*
 * Loads the control rules of a layer from the database, compiles them against the layer's data and
 * writes the worst result and the joined messages of each visible record back into that data.
 * Compile walks the rule set once and keeps the expressions; Evaluate then makes two passes, the
 * first writing results and the second looking for a hard failure under the control filter.
 * Compile has to come first, because it also sets the layer the later steps work on. The layer is
 * held as a plain pointer, so it must stay alive until the evaluation is over.
 */
#include "engine/fields/uLayerControlRules.h"

#include <algorithm>

#include "platform/belmaro/uBaseExceptions.h"

namespace mv {

namespace {
constexpr const char* kRulesSender = "TLayerControlRules";
constexpr const char* kExecuterSender = "TLayerControlRulesExecuter";
constexpr const char* kAllRecordsSwitch = "$Control.ВычислятьРезультатПоВсемЗаписям";
constexpr int32_t kRuleTextSize = 255;

// Names of a rule: the constants FALSE and TRUE (exact case) and the fields of the layer's data;
// values are read from the evaluated record.
class TRuleBinder : public IExprBinder {
 public:
  explicit TRuleBinder(TStaticSet& data) : data_(data), fields_(data.Relation()) {}
  ExprNodePtr BindIdentifier(const std::string& name, bool isNullTest, int position) override {
    if (name == "FALSE") return MakeConstantNode(Variant(0));
    if (name == "TRUE") return MakeConstantNode(Variant(1));
    if (!data_.FindField(name))
      throw EBaseException(kExecuterSender,
                           "Неверно указано контрольное соотношение для слоя: поле с именем " + name + " не найдено",
                           "Compile");
    return fields_.BindIdentifier(name, isNullTest, position);
  }

 private:
  TStaticSet& data_;
  TRelationBinder fields_;
};

// A hard rule yields 1 or 3 and a soft one 1 or 2, so the larger level is the worse one. A number
// other than 1, such as 2, counts as a failure, and so does a value that is not a number.
int RuleLevel(const ExprScalar& value, bool soft) {
  if (value.kind == ExprKind::Number && value.num == 1) return 1;
  return soft ? 2 : 3;
}

// Puts the layer's control filter and its data's filtering switch back however the test ends.
class TControlFilterFrame {
 public:
  TControlFilterFrame(ILayer& layer, TStaticSet& data)
      : layer_(layer), data_(data), controlFilter_(layer.GetControlFilter()), filtered_(data.Filtered()) {}
  ~TControlFilterFrame() {
    try {
      layer_.SetControlFilter(controlFilter_);
      data_.SetFiltered(filtered_);
    } catch (...) {
      // Restoring a switch must not hide the failure that brought us here.
    }
  }
  TControlFilterFrame(const TControlFilterFrame&) = delete;
  TControlFilterFrame& operator=(const TControlFilterFrame&) = delete;

 private:
  ILayer& layer_;
  TStaticSet& data_;
  bool controlFilter_;
  bool filtered_;
};
}  // namespace

// --- the rules of a control layer ---

TLayerControlRules::TLayerControlRules() {
  SetOptions(Options() | SetOptions::CachedUpdates);
  AddField("ID", FieldType::Integer);
  AddField("ControlRule", FieldType::String, kRuleTextSize);
  AddField("ControlMessage", FieldType::String, kRuleTextSize);
  AddField("SoftControl", FieldType::Integer);
}

void TLayerControlRules::Open(int32_t recordIndex) {
  if (!QueryManager())
    throw EBaseException(kRulesSender, "TLayerControlRules.Open: объект не соединенен с базой данных", "Open");
  // An open set is closed before its query text changes, so one object can be opened again for
  // another control layer.
  Close();
  SetSQL("[PumpData]{select ID,ControlRule,ControlMessage,SoftControl from LayerControlRules where RecordIndex = " +
         std::to_string(recordIndex) + "}");
  TStaticSet::Open();
  recordIndex_ = recordIndex;
  // The walk in Compile follows this index, which fixes the order in which messages are joined.
  SetIndexFieldNames("ID");
}

// --- evaluating the rules ---

TStaticSet& TLayerControlRulesExecuter::GetLayerData() const {
  TStaticSet* data = layer_ ? layer_->GetData() : nullptr;
  if (!data) throw EBaseException(kExecuterSender, "TLayerControlRulesExecuter.GetLayerData: fLayer = nil", "GetLayerData");
  return *data;
}

void TLayerControlRulesExecuter::Compile(ILayer* layer, TLayerControlRules& rules) {
  layer_ = layer;
  rules_.clear();
  TStaticSet& data = GetLayerData();
  // Rules gather in a local list first, so one that fails to compile leaves rules_ empty rather
  // than half filled.
  std::vector<CompiledRule> compiled;
  TRuleBinder binder(data);
  for (rules.First(); !rules.Eof(); rules.Next()) {
    CompiledRule rule;
    rule.expression = TExpression::Compile(rules.FieldByName("ControlRule").AsString(), binder);
    rule.message = rules.FieldByName("ControlMessage").AsString();
    rule.soft = rules.FieldByName("SoftControl").AsInteger() != 0;
    compiled.push_back(std::move(rule));
  }
  rules_ = std::move(compiled);
}

bool TLayerControlRulesExecuter::Execute(ILayer* layer, TLayerControlRules& rules) {
  Compile(layer, rules);
  return Evaluate();
}

void TLayerControlRulesExecuter::EvaluateRecords(TStaticSet& data) {
  data.CheckBrowseMode();
  const TSector result = data.SectorByName("ControlResult");
  const TSector message = data.SectorByName("ControlMessage");
  EvalContext context;
  for (RecBuf record : data.VisibleRecords()) {
    int worst = 0;
    std::string messages;
    context.buffer = record;
    for (CompiledRule& rule : rules_) {
      const int level = RuleLevel(rule.expression->Eval(context), rule.soft);
      // A hard and a soft failure in one record give max(3, 2) = 3, while the messages of both are
      // kept.
      worst = std::max(worst, level);
      if (level > 1) messages += (messages.empty() ? "" : "; ") + rule.message;
    }
    // Both values are written even when no rule failed, which replaces what an earlier evaluation
    // left in the record. Without rules that is 0 and an empty message.
    result.SetInteger(record, worst);
    message.SetString(record, messages);
  }
  data.Synchronize();
}

bool TLayerControlRulesExecuter::PassTest(TStaticSet& data) {
  TControlFilterFrame frame(*layer_, data);
  auto context = layer_->GetContextParams();
  // EvaluateRecords has already finished, so the filter set here narrows the verdict and not the
  // choice of records that received a result. The frame above must exist before this call, since
  // it saves the switches that are put back on return.
  layer_->SetControlFilter(!(context && context->Has(kAllRecordsSwitch)));
  const TSector result = data.SectorByName("ControlResult");
  for (RecBuf record : data.VisibleRecords())
    if (!result.IsNull(record) && result.AsInteger(record) >= 3) return false;
  return true;
}

bool TLayerControlRulesExecuter::Evaluate() {
  TStaticSet& data = GetLayerData();
  EvaluateRecords(data);
  return PassTest(data);
}

}  // namespace mv
