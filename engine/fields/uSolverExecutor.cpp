/*
 * Calculates a layer's records by running prepared operations, in table order, against a buffer
 * supplied by the solve context. Operations with a source layer group that layer's data into the
 * buffer; those inside the layer copy the buffer aside and group it back through their
 * expressions. After the last requested operation the buffer is copied into the layer's data. In
 * analysis mode, links from source records to calculated ones are recorded along the way. A
 * separate entry point applies one operation to a given record set and leaves the buffer out.
 */
#include "engine/fields/uSolverExecutor.h"

#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uSolveInfoBuilder.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/manager/uLayerDescriptionItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/orvanta/uController.h"
#include "platform/zelmar5/uFieldWriteGuard.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerSolver";
constexpr const char* kFilterFunction = "Вычислить";
// How deep values of the filter function may call it in turn: past it they call each other.
constexpr int kMaxFilterNesting = 32;

std::string AliasOf(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  return description ? description->Get_Alias() : std::string();
}

bool IsCalcDataLayer(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  return description && SameText(description->GetTableName(), "CalcData");
}

Variant FilterValue(IVariables* context, const std::string& name) {
  // The bare name is tried first, then the layer's value, then the summary layer's, and the first
  // one present wins even if it is empty. A name found nowhere stands for itself, so
  // Вычислить(Год) becomes Год.
  if (context)
    for (const std::string& candidate : {name, "$Layer." + name, "$SummaryLayer." + name})
      if (context->Has(candidate)) return context->Get(candidate);
  return Variant(name);
}

// The source's filter while an operation reads it; the filter it had comes back on every exit.
class TSourceFilter {
 public:
  explicit TSourceFilter(TStaticSet& source)
      : source_(source), saved_(source.Filtered() ? source.Filter() : std::string()), hadFilter_(source.Filtered()) {
    // Runs after the old state has been saved. An operation without a filter of its own thus reads
    // the source unfiltered, not through whatever filter was left on it.
    source_.SetFiltered(false);
    source_.SetFilter("");
  }
  ~TSourceFilter() {
    // The destructor may run while an exception is already on its way; a second one leaving it
    // would end the program.
    try {
      source_.SetFilter(saved_);
      source_.SetFiltered(hadFilter_ && !saved_.empty());
    } catch (...) {
    }
  }
  void Apply(const std::string& filter) {
    source_.SetFilter(filter);
    source_.SetFiltered(true);
  }

 private:
  TStaticSet& source_;
  std::string saved_;
  bool hadFilter_;
};

// The source shows its live records (deleted ones left out) while it is grouped.
class TSourceUpdateKinds {
 public:
  explicit TSourceUpdateKinds(TStaticSet& source) : source_(source), saved_(source.UpdateRecordTypes()) {
    if (source_.UpdatesPending() && saved_ != UpdateKinds::Live) source_.SetUpdateRecordTypes(UpdateKinds::Live);
  }
  ~TSourceUpdateKinds() {
    if (source_.UpdateRecordTypes() != saved_) source_.SetUpdateRecordTypes(saved_);
  }

 private:
  TStaticSet& source_;
  uint32_t saved_;
};

[[noreturn]] void RaiseGroupingError(ILayer& layer, const std::exception& e, const std::string& options) {
  throw EBaseException(kSender,
                       "Ошибка вычисления слоя " + AliasOf(layer) + ": " + e.what() + ".\r\nСтрока группировки: " + options,
                       "ExecOperations");
}

void GroupInto(ILayer& layer, TStaticSet& target, TStaticSet& source, const std::string& options) {
  try {
    target.GroupData(&source, options);
  } catch (const std::exception& e) {
    RaiseGroupingError(layer, e, options);
  }
}

std::string KeysWithUpdateGroupIndex(ILayer& layer, const std::string& keys, TStaticSet& source, TStaticSet& buffer) {
  // The extra key needs the context value and the column on both sides; otherwise the keys stay as
  // they are. Item=Item becomes UpdateGroupIndex=UpdateGroupIndex,Item=Item, which keeps records
  // of different update groups from being merged.
  ComPtr<IVariables> context = layer.GetContextParams();
  if (context && context->Has("Поправки.СохранятьПромежуточныеРезультаты") && source.FindField("UpdateGroupIndex") &&
      buffer.FindField("UpdateGroupIndex"))
    return "UpdateGroupIndex=UpdateGroupIndex," + keys;
  return keys;
}

// What an operation works with, its texts expanded for the calculated layer.
struct TOperationTexts {
  ComPtr<ILayer> source;  // the calculated layer itself for an operation inside it
  std::string givenKeys;  // as the table holds them
  std::string keys;       // expanded, with the update-group key when asked
  std::string mapping;
  std::string filter;
};

TOperationTexts ReadOperation(ILayer& layer, ILayerSolveContext& context, TLayerSolveOperations& operations,
                              TStaticSet& target) {
  // An empty source name means the calculated layer itself, while a name the context cannot
  // resolve is an error. The star is a marker and not a key list, so it is neither expanded nor
  // given the update-group key.
  TOperationTexts texts;
  const std::string sourceName = operations.GetSourceLayerName();
  texts.source = sourceName.empty() ? ComPtr<ILayer>(&layer) : context.GetSourceLayer(sourceName);
  if (!texts.source)
    throw EBaseException(kSender, "TLayerSolver.ExecOperations: слой-источник не определен: " + sourceName,
                         "ExecOperations");
  texts.givenKeys = operations.GetKeys();
  texts.keys = texts.givenKeys;
  if (texts.keys != "*")
    texts.keys = KeysWithUpdateGroupIndex(layer, ExpandFormulaText(layer, texts.keys), *texts.source->GetData(), target);
  texts.mapping = ExpandFormulaText(layer, operations.GetFieldsMapping());
  texts.filter = ExpandFormulaText(layer, operations.GetOperand1());
  return texts;
}

}  // namespace

std::string ExpandFormulaText(ILayer& layer, const std::string& text) {
  // Context values go in before the entities are decoded, so a less-than sign written as an entity
  // is not taken for the start of a context name. Entities inside substituted values are decoded
  // as well.
  std::string expanded = text.find('<') == std::string::npos ? text : SubstituteLayerContext(layer, text);
  return DecodeFormulaEntities(std::move(expanded));
}

namespace {
// Each call of the original text is replaced once; a value that holds calls is expanded in turn,
// at most kMaxFilterNesting levels deep, so values that call each other end in an error.
std::string ExpandCalls(const std::string& text, IVariables* context, int depth) {
  const std::string word = kFilterFunction;
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, from)) {
    out.append(text, from, at - from);
    const size_t open = at + word.size();
    // The word must be followed directly by a parenthesis, and the name runs to the first closing
    // one, so it cannot hold parentheses itself. With Year set to 2020 in the context,
    // Y=Вычислить(Year) becomes Y=2020; a missing parenthesis is an error.
    const size_t close = open < text.size() && text[open] == '(' ? text.find(')', open + 1) : std::string::npos;
    if (close == std::string::npos) throw EBaseException(kSender, "Не корректное выражение", "ExpandFilterFunctions");
    const std::string name = text.substr(open + 1, close - open - 1);
    std::string value = FilterValue(context, name).AsString();
    if (value.find(word) != std::string::npos) {
      if (depth == kMaxFilterNesting)
        throw EBaseException(kSender, "Не корректное выражение: цикл при подстановке " + word + "(" + name + ")",
                             "ExpandFilterFunctions");
      value = ExpandCalls(value, context, depth + 1);
    }
    out += value;
    from = close + 1;
  }
  out.append(text, std::min(from, text.size()));
  return out;
}
}  // namespace

std::string ExpandFilterFunctions(const std::string& text, IVariables* context) { return ExpandCalls(text, context, 0); }

std::string BuildGroupOptions(const std::string& keysAsGiven, const std::string& expandedKeys, bool insert,
                              const std::string& mapping, bool withNaturalKey) {
  // The star is looked for in the keys as the table holds them and turns the default mapping on.
  // With the star, inserting and the mapping A=B, the options are default=true, the keys part,
  // then A=B. A keyed operation starts with default=false, gains insert=false when it may not add
  // records, and carries NaturalKey only when it may and the caller asks for it.
  const bool recordByRecord = keysAsGiven == "*";
  return std::string(recordByRecord ? "default=true" : "default=false") + MappingToKeysString(expandedKeys, false) +
         (insert ? "" : ";insert=false") + ";" + mapping +
         (insert && !recordByRecord && withNaturalKey ? ";NaturalKey=NaturalKey" : "");
}

void RoundMoneyFields(const std::vector<std::pair<std::string, std::string>>& masks, TStaticSet& dataset) {
  std::vector<std::pair<TField*, int8_t>> bound;
  for (const auto& [name, mask] : masks) {
    TField* field = dataset.FindField(name);
    if (!field) continue;
    const size_t point = mask.find('.');
    // The decimals are the characters after the point: 0.00 has size 4 and its point at 1, which
    // leaves 2. A mask without a point rounds to whole numbers, and 15 is the upper limit.
    const size_t decimals = point == std::string::npos ? 0 : mask.size() - point - 1;
    bound.emplace_back(field, static_cast<int8_t>(std::min<size_t>(decimals, 15)));
  }
  if (bound.empty()) return;
  for (dataset.First(); !dataset.Eof(); dataset.Next()) {
    const UpdateStatus status = dataset.GetUpdateStatus();
    dataset.Edit();
    for (const auto& [field, decimals] : bound)
      if (!field->IsNull()) field->SetAsFloat(RoundTo(decimals, field->AsFloat(), 1e-6));
    dataset.Post();
    // Rounding is part of the calculation and should not show as a change to the record. If the
    // edit moved the record to another status, it is marked unmodified.
    if (dataset.GetUpdateStatus() != status) dataset.SetUpdateStatus(UpdateStatus::Unmodified);
  }
}

void AssignTemporaryIDs(ILayer& layer, TStaticSet& dataset, ILayerSolveContext& context) {
  if (!dataset.IsEmpty()) {
    TField& id = dataset.FieldByName("ID");
    int32_t next = 0;
    {
      dataset.SetFilter("(ID is null)");
      dataset.SetFiltered(true);
      ComPtr<ILayerDescription> description = layer.GetDescription();
      ComPtr<ILayerCustomizer> customizer = layer.GetCustomizer();
      // A layer that can be edited keeps its empty IDs, because a next of 0 ends the numbering
      // loop below before its first record. The calculated-data table is numbered even when it
      // allows editing.
      const bool editable = description && description->Get_ReadOnly() == 0 && customizer &&
                            customizer->GetEditMode() == 1 && !IsCalcDataLayer(layer);
      next = editable ? 0 : context.NextTempID();
      dataset.SetFiltered(false);
      dataset.SetFilter("");
    }
    {
      TFieldWriteGuard writable(id);
      // Numbers run downwards and existing IDs are skipped. Starting from -1, two records without
      // an ID get -1 and -2, and -3 is stored as the counter, so the next call in this context
      // does not repeat them.
      for (dataset.First(); !dataset.Eof() && next != 0; dataset.Next()) {
        if (!id.IsNull()) continue;
        dataset.Edit();
        id.SetAsInteger(next--);
        dataset.Post();
      }
    }
    if (next < 0) context.SetTempIDCounter(next);
  }
  dataset.CommitUpdates();
}

// Touches only fields of role 3 whose aggregate is sum; nulls in other fields stay. It is run on
// the scratch copy just before an inner grouping reads it, so the expressions find 0 where such a
// field was empty.
void ZeroMissingSumTerms(ILayer& layer, TStaticSet& rows) {
  std::vector<TField*> terms;
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields();
  TPositionGuard keep(fields->Data());
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldRole() == 3 && SameText(fields->Get_AggregateFunc(), "sum"))
      if (TField* field = rows.FindField(fields->Get_FieldName())) terms.push_back(field);
  if (terms.empty()) return;
  for (rows.First(); !rows.Eof(); rows.Next()) {
    bool missing = false;
    for (TField* term : terms) missing = missing || term->IsNull();
    if (!missing) continue;
    rows.Edit();
    for (TField* term : terms)
      if (term->IsNull()) term->SetAsFloat(0);
    rows.Post();
  }
}

// The layer's old records are dropped at the start, and new ones arrive only after the loop, so an
// operation that throws leaves the layer's data empty. The buffer is not cleared here: what the
// context already holds in it takes part in the calculation.
void TSolverExecutor::ExecOperations(ILayer& layer, TLayerSolveInfo& info, int32_t last, ILayerSolveContext& context) {
  TStaticSet& buffer = context.GetBuffer();
  TStaticSet scratch;
  scratch.AssignFields(buffer);
  scratch.Open();
  TStaticSet& data = *layer.GetData();
  data.Clear();
  TRun run{layer, info, context, buffer, scratch};
  TLayerSolveOperations& operations = info.Operations();
  for (operations.First(); !operations.Eof(); operations.Next()) {
    switch (operations.GetOperationType()) {
      case SolveOperation::Group:
      case SolveOperation::Expression: ExecGroupOperation(run, operations); break;
      case SolveOperation::CheckZero: CheckZeroDivisor(run, operations); break;
      case SolveOperation::PositionalCode: GeneratePositionalCode(run, operations); break;
      default: break;
    }
    // Checked after the operation, so the one numbered last still runs; a number that matches no
    // row lets the whole table run. The methods called above read the current row and must leave
    // the table's cursor on it.
    if (operations.RecNo() == last) break;
  }
  std::string options = "keys=*";
  if (data.FindField("LayerRef")) options += ";LayerRef=" + std::to_string(layer.GetLayerID());
  data.GroupData(&buffer, options);
}

void TSolverExecutor::ExecGroupOperation(TRun& run, TLayerSolveOperations& operations) {
  const std::string sourceName = operations.GetSourceLayerName();
  const TOperationTexts texts = ReadOperation(run.layer, run.context, operations, run.buffer);
  const ComPtr<ILayer>& source = texts.source;
  TStaticSet& sourceData = *source->GetData();
  const std::string& givenKeys = texts.givenKeys;
  const std::string& keys = texts.keys;
  const std::string& filter = texts.filter;
  const std::string options = BuildGroupOptions(givenKeys, keys, operations.GetInsertFlag(), texts.mapping,
                                                IsCalcDataLayer(run.layer));
  const std::string alias = AliasOf(run.layer);
  if (givenKeys != "*")
    log_.Write(alias + ": группировка данных из слоя " + AliasOf(*source) + ": " + options);
  else
    log_.Write(alias + ": группировка внутренняя: " + options);
  run.buffer.SetIndexFieldNames("");
  TSourceFilter sourceFilter(sourceData);
  if (!filter.empty()) {
    try {
      sourceFilter.Apply(ExpandFilterFunctions(filter, run.layer.GetContextParams().Get()));
    } catch (const std::exception& e) {
      throw EBaseException(kSender,
                           "Ошибка установки фильтра при вычислении слоя " + alias + ": " + e.what() +
                               ".\r\nФильтр: " + filter,
                           "ExecOperations");
    }
  }
  if (!sourceName.empty()) {
    // The update-kind guard lives until the end of this block, so the links recorded below still
    // see the source as it was grouped. EndUpdate has to be reached on both exits to match
    // BeginUpdate.
    TSourceUpdateKinds kinds(sourceData);
    sourceData.BeginUpdate();
    try {
      GroupInto(run.layer, run.buffer, sourceData, options);
    } catch (...) {
      sourceData.EndUpdate();
      throw;
    }
    sourceData.EndUpdate();
    if (run.context.GetConsistAnalizeMode()) {
      // Has to come before the links are recorded, since they store the ID of each calculated
      // record and new records may not have one yet.
      AssignTemporaryIDs(run.layer, run.buffer, run.context);
      RecordControlLinks(run, *source, sourceName, keys);
    }
  } else {
    // The buffer cannot be grouped into itself, so its records move to scratch, the buffer is
    // emptied, and the result is grouped back. Rounding follows at once, so later operations in
    // the same run compute from rounded amounts.
    run.scratch.Clear();
    run.scratch.PumpData(run.buffer, UpdateStatus::Unmodified);
    ZeroMissingSumTerms(run.layer, run.scratch);
    run.buffer.Clear();
    GroupInto(run.layer, run.buffer, run.scratch, options);
    RoundMoneyFields(run.info.MoneyMasks(), run.buffer);
  }
  if (run.context.IsControlledLayer(source.Get())) run.context.GetControlSources()->Put(keys, ComPtr<IUnknown>(source));
}

void TSolverExecutor::CheckZeroDivisor(TRun& run, TLayerSolveOperations& operations) {
  TField& field = run.buffer.FieldByName(operations.FieldByName("CheckZeroFieldName").AsString());
  // A null divisor counts as zero, and one such record stops the whole calculation. An empty
  // buffer passes.
  for (run.buffer.First(); !run.buffer.Eof(); run.buffer.Next())
    if (field.IsNull() || field.AsFloat() == 0)
      throw EBaseException(kSender, "TLayerSolver.ExecOperations: деление на ноль в поле " + operations.GetFieldName(),
                           "ExecOperations");
}

void TSolverExecutor::GeneratePositionalCode(TRun& run, TLayerSolveOperations& operations) {
  // The controller receives the buffer as an object handle and works on it directly, so the buffer
  // must stay alive until Execute returns.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&run.layer)));
  params->Set_Value("Данные", Variant(int32_t{run.buffer.ObjectHandle()}));
  params->Set_Value("ПолеКод", Variant(operations.GetFieldName()));
  params->Set_Value("ПолеСсылка", Variant(operations.GetSourceFieldName()));
  params->Set_Value("ПолеКлассификатор", Variant(operations.GetOperand2()));
  CreateController("Платформа.ГенерироватьПозиционныйКод")->Execute(params.Get());
}

// Each source record learns the ID of the calculated record it fed; the pairs go into the
// context's bookkeeping and, through a controlled source's own bookkeeping, one level further.
void TSolverExecutor::RecordControlLinks(TRun& run, ILayer& source, const std::string& sourceName,
                                         const std::string& keys) {
  TStaticSet& sourceData = *source.GetData();
  TStaticSet copy;
  copy.AssignFields(sourceData);
  copy.AddField("_CalcRecordID", FieldType::Integer);
  copy.Open();
  copy.PumpData(sourceData, UpdateStatus::Unmodified);
  TField* id = run.buffer.FindField("ID");
  // The sign of the ID in the buffer's current record picks the aggregate. Temporary IDs count
  // downwards, so for them min takes the latest: of -1 and -3 it gives -3, as max gives 9 of 4 and
  // 9. A missing ID is treated like a negative one.
  const bool positive = id && !id->IsNull() && id->AsInteger() >= 0;
  // Here the grouping runs backwards, with the copied source records as target and the calculated
  // buffer as source. Inserting is off, so a calculated record without a match adds nothing to the
  // copy.
  copy.GroupData(&run.buffer, "insert=false;default=false" + MappingToKeysString(keys, true) +
                                  (positive ? ";_CalcRecordID=max(ID)" : ";_CalcRecordID=min(ID)"));
  const std::string flag = copy.FindField("_ControlRecordFlag") ? "_ControlRecordFlag" : "0";
  // Source records that fed no calculated record keep a null here and must not enter the
  // bookkeeping.
  copy.SetFilter("_CalcRecordID is not null");
  copy.SetFiltered(true);
  TStaticSet& control = *run.context.GetControlData(true);
  const std::string quotedName = "\"" + sourceName + "\"";
  control.GroupData(&copy, "keys=Source,SourceRecordID,CalcRecordID;Source=" + quotedName +
                               ";SourceRecordID=ID;CalcRecordID=_CalcRecordID;ControlRecordFlag=max(" + flag + ")");
  control.SetIndexFieldNames("Source;SourceRecordID");
  if (!run.context.IsControlledLayer(&source)) return;
  ComPtr<ILayerSolveContext> sourceContext = source.GetSolveContext();
  TStaticSet* sourceControl = sourceContext ? sourceContext->GetControlData(false) : nullptr;
  // What this calculation calls a source record is a calculated record in the source's own
  // bookkeeping, hence SourceRecordID=CalcRecordID. If the source's table marks its record 7 with
  // flag 1, the row here for source record 7 takes 1 as well. No rows are added, and a source
  // without bookkeeping is passed over.
  if (sourceControl)
    control.GroupData(sourceControl, "insert=false;default=false;keys=Source,SourceRecordID;Source=" + quotedName +
                                         ";SourceRecordID=CalcRecordID;ControlRecordFlag=max(ControlRecordFlag)");
}

// Works on records that already exist, so inserting is off whatever the operation's own flag says.
// The layer must have a solve context, through which the source is found.
void TSolverExecutor::ExecRecordOperation(ILayer& layer, TLayerSolveOperations& operations, TStaticSet& target,
                                          TLayerSolveInfo& roundingInfo) {
  const std::string sourceName = operations.GetSourceLayerName();
  const TOperationTexts texts = ReadOperation(layer, *layer.GetSolveContext(), operations, target);
  TStaticSet& sourceData = *texts.source->GetData();
  const std::string& mapping = texts.mapping;
  const std::string& filter = texts.filter;
  const std::string options = BuildGroupOptions(texts.givenKeys, texts.keys, false, mapping, false);
  std::string mappingAsList = mapping;
  ReplaceTextAll(mappingAsList, ";", ",");
  // A target whose mapping contains a parenthesis after the equals sign is taken for an aggregate
  // and emptied first. For Total=sum(Amount), a Total left from an earlier run would otherwise be
  // able to enter the new sum. Plain copies such as A=B overwrite their field and need no
  // clearing.
  for (const std::string& item : SplitQuotedList(mappingAsList, ',')) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos || item.find('(', eq) == std::string::npos) continue;
    if (TField* field = target.FindField(Trim(std::string_view(item).substr(0, eq))))
      for (target.First(); !target.Eof(); target.Next()) {
        target.Edit();
        field->Clear();
        target.Post();
      }
  }
  TSourceFilter sourceFilter(sourceData);
  if (!filter.empty()) sourceFilter.Apply(ExpandFilterFunctions(filter, layer.GetContextParams().Get()));
  // Values fetched from another layer are left as that layer gives them; only the in-place branch
  // below, which computes them here, goes on to rounding.
  if (!sourceName.empty()) {
    GroupInto(layer, target, sourceData, options);
    return;
  }
  // Inside the layer the record is its own source: the items apply to it in place (a grouping
  // by "keys=*" that may not insert would leave nothing of an emptied target).
  try {
    target.GroupData(nullptr, mapping);
  } catch (const std::exception& e) {
    RaiseGroupingError(layer, e, mapping);
  }
  RoundMoneyFields(roundingInfo.MoneyMasks(), target);
}

}  // namespace mv
