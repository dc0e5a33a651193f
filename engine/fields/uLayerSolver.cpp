/*
 * Calculates a layer from its source layers by running its compiled operations over a buffer of
 * rows. CalculateLayer picks the solve information and the last operation worth running, then
 * RunCalculation pushes the layer on the calculation stack, registers the sources, prepares the
 * buffer, forms the sources and hands over to the executor. The solve context kept on the layer
 * carries sources and buffer through these steps, and CalculateRecord later needs it to
 * recalculate one record. Shared solve information is cached by layer ID, while information that
 * depends on the layer's context is kept on the layer itself. Layer macros are a separate entry
 * point that runs scripts over the same data.
 */
#include "engine/fields/uLayerSolver.h"

#include <algorithm>

#include "engine/components/uAssignParamsDelegate.h"
#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerSolveContext.h"
#include "engine/layer/uLayerCustomizerItf.h"
#include "engine/layer/uLayerItf.h"
#include "engine/manager/uEntityListItf.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uParamValues.h"
#include "platform/belmaro/uText.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/uFieldWriteGuard.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerSolver";
// Layer attribute under which GetSolveInfo keeps the information built for that layer's own
// context.
constexpr const char* kOwnSolveInfo = "$Solver.СобственнаяИнформацияВычисления";
// RegisterSources writes this on the sources it creates, and FormSources reads it back to learn
// under which name the formulas know the source.
constexpr const char* kAliasUsed = "$Solver.AliasUsed";
// Sources calculate inside their consumer's calculation; past this depth the chain of layers is
// refused before the thread's stack runs out.
constexpr size_t kMaxCalculationDepth = 64;

std::string AliasOf(ILayer& layer) {
  ComPtr<ILayerDescription> description = layer.GetDescription();
  return description ? description->Get_Alias() : std::string();
}

// Asks for the name alone and not for its value. A caller for whom "0" means off has to compare
// the value as well, as RunCalculation does for the default values.
bool HasValue(IVariables* context, const char* name) { return context && context->Has(name); }

Variant ValueOf(IVariables* context, const char* name) { return context ? context->Get(name) : Variant(); }

// The comma is added once the result holds something, so {"", "A"} gives "A" but {"A", "", "B"}
// gives "A,,B". AddNeeds drops such empty pieces when it splits the text again.
std::string JoinComma(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
  return out;
}

// Merges comma-separated names into the source's list, ignoring case and repeats: "Code, 5, code"
// adds just Code.
void AddNeeds(std::vector<std::pair<std::string, std::vector<std::string>>>& needs, const std::string& source,
              const std::string& needed) {
  auto it = std::find_if(needs.begin(), needs.end(), [&](const auto& entry) { return SameText(entry.first, source); });
  // The entry is made before the names are looked at, so a source read for no particular field
  // still gets one. RegisterSources takes the presence of an entry as the sign that the source is
  // needed.
  if (it == needs.end()) it = needs.insert(needs.end(), {source, {}});
  for (const std::string& raw : SplitText(needed, ',')) {
    const std::string item = Trim(raw);
    // An item that begins with a quote or a digit is a literal, not a field.
    if (item.empty() || std::string_view("'\"1234567890").find(item[0]) != std::string_view::npos) continue;
    if (IndexOfSameText(item, it->second) < 0) it->second.push_back(item);
  }
}

// Null means that no operation in the run reads the source, which differs from an empty list. The
// pointer leads into `needs` and holds while that is unchanged.
const std::vector<std::string>* NeedsOf(const std::vector<std::pair<std::string, std::vector<std::string>>>& needs,
                                         const std::string& source) {
  for (const auto& [name, fields] : needs)
    if (SameText(name, source)) return &fields;
  return nullptr;
}

// An event of the layer is kept quiet while a source is opened and calculated, and fired once after.
class TQuietEvent {
 public:
  // The destructor enables the event again also when opening or calculating the source throws.
  TQuietEvent(ILayer& layer, const char* name) : layer_(layer), name_(name) { layer_.DisableEvents(name_); }
  ~TQuietEvent() { layer_.EnableEvents(name_); }

 private:
  ILayer& layer_;
  // The pointer is kept, not the text, so the name must outlive the guard; a literal does.
  const char* name_;
};

void Fire(ILayer& layer, const char* eventName, IParamValues* params) {
  layer.Get_ConnectionPoints()->FireEvent(eventName, params);
}

}  // namespace

TLayerSolver::TLayerSolver(ILayersManager& manager, std::function<ComPtr<IUnknown>()> project,
                           std::function<bool()> solverStack)
    : manager_(manager), project_(project), solverStack_(std::move(solverStack)), builder_(manager, project) {}

TLayerSolver::~TLayerSolver() { ClearSolveInfos(); }

// --- solve information ---

TLayerSolveInfo* TLayerSolver::FindCached(int32_t layerID) {
  for (const ComPtr<TLayerSolveInfo>& info : solveInfos_)
    if (info->Layer().GetLayerID() == layerID) return info.Get();
  return nullptr;
}

// Looks the ID up again because building may have cached it in the meantime. The first entry wins,
// so references already handed out stay good. They point to objects held by ComPtr, and growth of
// the vector does not move them.
TLayerSolveInfo& TLayerSolver::Cache(ComPtr<TLayerSolveInfo> info) {
  if (TLayerSolveInfo* cached = FindCached(info->Layer().GetLayerID())) return *cached;
  solveInfos_.push_back(info);
  return *info;
}

TLayerSolveInfo& TLayerSolver::GetSolveInfoByID(int32_t layerID) {
  if (TLayerSolveInfo* cached = FindCached(layerID)) return *cached;
  return Cache(builder_.Build(*manager_.GetPrototype(Variant(layerID)), false, true));
}

// Shares the cache slot with GetSolveInfoByID: whichever is called first for an ID decides whether
// the entry is built from the prototype or from this layer.
TLayerSolveInfo& TLayerSolver::GetSolveInfoForLayer(ILayer& layer) {
  if (TLayerSolveInfo* cached = FindCached(layer.GetLayerID())) return *cached;
  return Cache(builder_.Build(layer, true, true));
}

// The shared information is fetched first because its flag tells whether the context matters. If
// it does not, layers of one ID share the entry; if it does, the layer gets its own.
// CalculateLayer asks for a rebuild, while CalculateRecord does not and so meets the same
// OperationIDs as the last calculation.
TLayerSolveInfo& TLayerSolver::GetSolveInfo(ILayer& layer, bool rebuild) {
  TLayerSolveInfo& shared = GetSolveInfoByID(layer.GetLayerID());
  if (!shared.IsContextDependent()) return shared;
  auto attributes = QueryAs<ILayerAttributes>(&layer);
  ComPtr<ILayerSolveInfo> previous =
      attributes ? attributes->GetAttribute(kOwnSolveInfo).AsInterface<ILayerSolveInfo>() : nullptr;
  if (!rebuild && previous) return previous->Info();
  ComPtr<TLayerSolveInfo> own = builder_.Build(layer, true, false);
  // The attribute keeps the own information alive after the return, so the returned reference
  // holds until the next rebuild replaces it.
  if (attributes) attributes->SetAttribute(kOwnSolveInfo, Variant(ComPtr<ILayerSolveInfo>(own)));
  // The layer's calculated fields were made from the formulas as its former context gave them.
  if (previous && !(layer.GetLayerOptions() & LayerOptions::NoLinkedFields))
    if (ComPtr<ILayerCustomizer> customizer = layer.GetCustomizer()) customizer->CreateCalcFields();
  return *own;
}

// Drops the shared entry alone; information that layers keep as an attribute stays. References to
// the dropped entry must not be used afterwards.
void TLayerSolver::RemoveSolveInfo(int32_t layerID) {
  std::erase_if(solveInfos_, [layerID](const ComPtr<TLayerSolveInfo>& info) { return info->Layer().GetLayerID() == layerID; });
}

// --- the calculation stack ---

void TLayerSolver::PushCalcStack(ILayer& layer, const std::string& required) {
  // Compares aliases rather than layer objects, because a source is usually another instance of a
  // layer that is already being calculated.
  const std::string alias = AliasOf(layer);
  for (const TStackRow& row : stack_) {
    if (!SameText(row.alias, alias)) continue;
    bool overlaps = required.empty() || row.fields.empty();  // either calculation is of the whole layer
    // The commas around both texts make whole names match, so "Sum" is not found in "SumTotal". A
    // row with "A,B" blocks a new calculation of "B,C", as both need B, but lets "C,D" through.
    for (const std::string& field : SplitText(row.fields, ','))
      overlaps = overlaps || FindText("," + required + ",", "," + field + ",") != std::string::npos;
    if (overlaps) throw EBaseException(kSender, "Рекурсия при вычислении слоя " + alias, "PushCalcStack");
  }
  // Checked before the push: 64 nested rows are accepted and the next one throws.
  if (stack_.size() >= kMaxCalculationDepth)
    throw EBaseException(kSender, "Слишком глубокая вложенность вычисления слоя " + alias, "PushCalcStack");
  stack_.push_back({alias, required, &layer});
}

// Finds the row by the layer's address, since two instances may share an alias. A layer without a
// row is passed over quietly, because CalculateLayer also pops when the push itself has thrown.
void TLayerSolver::PopCalcStack(ILayer& layer) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const TStackRow& row) { return row.layer == &layer; });
  if (it != stack_.end()) stack_.erase(it);
}

// Outermost layer first, one per line, such as "Orders [A,B]"; the brackets are left out when the
// whole layer is calculated.
std::string TLayerSolver::DumpCalcStack() const {
  std::string dump;
  for (const TStackRow& row : stack_) dump += row.alias + (row.fields.empty() ? "" : " [" + row.fields + "]") + "\r\n";
  return dump;
}

// --- the calculation ---

int32_t TLayerSolver::FindLastNeededOperation(TLayerSolveOperations& operations, const std::string& required) {
  // Walks back from the end to the last operation the required fields depend on. Earlier
  // operations stay in the run, as later ones may use their results. If operations 1, 2 and 3
  // produce A, B and C, then "B" gives 2, "A,C" gives 3 and "X" gives -1.
  const std::vector<std::string> names = SplitText(required, ',');
  for (operations.Last(); !operations.IsEmpty() && !operations.Bof(); operations.Prior()) {
    // An operation that inserts rows from a source is needed whatever fields were asked for,
    // because it decides which rows exist.
    if (operations.GetInsertFlag() && !operations.GetSourceLayerName().empty()) return operations.RecNo();
    const std::string produced = "," + operations.GetFieldName() + ",";
    for (const std::string& name : names)
      if (FindText(produced, "," + Trim(name) + ",") != std::string::npos) return operations.RecNo();
    // Ends the walk on the first row without counting on Prior to raise Bof there.
    if (operations.RecNo() == 1) break;
  }
  return -1;
}

// Returns true when the control source took part, either as a direct source or inside the
// calculation of one.
bool TLayerSolver::CalculateLayer(ILayer* layerPtr, ILayer* controlSource, IInterfaceMap* sourceLayers) {
  ILayer& layer = *layerPtr;
  bool used = false;
  // Shared by nested calculations. The innermost failing one adds the stack dump to the message
  // and sets the flag, so the outer ones pass the exception on without a second dump.
  stackAppended_ = false;
  TLayerSolveInfo& info = GetSolveInfo(layer, true);
  ComPtr<IVariables> context = layer.GetContextParams();
  // The loop runs over a copy of the mappings, since SetParamMapping may change the list being
  // walked. The search for the pair keeps it from being appended again at each calculation, as a
  // shared information outlives them.
  if (IsRemoteWorkplaceHost() && HasValue(context.Get(), "$Layer.IsDeleted"))
    for (const auto& [source, mapping] : std::vector(info.ParamMappings()))
      if (FindText(mapping, "$Layer.IsDeleted=$Layer.IsDeleted") == std::string::npos)
        info.SetParamMapping(source, mapping + ",$Layer.IsDeleted=$Layer.IsDeleted");
  const bool stackOn = solverStack_ && solverStack_();
  TLayerSolveOperations& operations = info.Operations();
  int32_t last = operations.RecordCount();
  std::string required;
  const std::string requiredValue = Trim(ValueOf(context.Get(), "$Solver.НеобходимыеПоля").AsString());
  ComPtr<ILayerDescription> description = layer.GetDescription();
  // The run is narrowed just for a layer without macros, because the operations do not show which
  // fields a macro reads. In the other cases `required` stays empty, which the stack takes as the
  // whole layer.
  if (!requiredValue.empty() && description && Trim(description->Get_MacrosName()).empty() &&
      !HasValue(context.Get(), "$Solver.ОтключитьОптимизацию")) {
    required = requiredValue;
    last = FindLastNeededOperation(operations, required);
  }
  // -1 comes from the search for required fields alone; a layer without operations has 0 here and
  // goes on. Nothing has been pushed or reset yet, so the rows stay as they were.
  if (last == -1) return used;
  try {
    RunCalculation(layer, info, controlSource, sourceLayers, required, last, used);
  } catch (const std::exception& e) {
    if (!stackOn || stackAppended_) {
      PopCalcStack(layer);
      throw;
    }
    stackAppended_ = true;
    const auto* base = dynamic_cast<const EBaseException*>(&e);
    // The dump is taken before the pop so that the failing layer is still listed. Sender and
    // method come from the caught exception if it has them, so the new one still names the place
    // of the failure.
    const std::string message = std::string(e.what()) + "\r\n\r\n[Стек вычислений]\r\n" + DumpCalcStack();
    PopCalcStack(layer);
    throw EBaseException(base ? base->Sender() : kSender, message, base ? base->MethodName() : "CalculateLayer");
  }
  PopCalcStack(layer);
  return used;
}

// The pop is left to CalculateLayer, which does it after success and failure alike. `used` is set
// to true along the way and is not cleared here.
void TLayerSolver::RunCalculation(ILayer& layer, TLayerSolveInfo& info, ILayer* controlSource,
                                  IInterfaceMap* sourceLayers, const std::string& required, int32_t last, bool& used) {
  const std::string alias = AliasOf(layer);
  log_.Write(required.empty() ? alias + ": начало вычисления слоя."
                              : alias + ": начало вычисления слоя. Требуются поля: " + required);
  // The stack is kept also without "SolverStack": a layer that is its own source would
  // otherwise recurse until the process runs out of stack.
  PushCalcStack(layer, required);
  ComPtr<ILayerSolveContext> context = layer.GetSolveContext();
  if (!context) {  // called directly rather than through the calculation step
    context = MakeCom<TLayerSolveContext>();
    layer.SetSolveContext(context);
  }
  // The data already hold the results of an earlier calculation, which must not mix with the new
  // ones.
  if (layer.GetCalculated()) ResetCalculatedFields(layer);
  const TSourceNeeds needs = CollectSourceNeeds(layer, info.Operations(), last);
  RegisterSources(layer, info, *context, needs, controlSource, sourceLayers, used);
  PrepareBuffer(layer, info, *context);
  FormSources(layer, info, *context, needs, controlSource, sourceLayers, used);
  context->GetBuffer().PumpData(*layer.GetData(), UpdateStatus::Unmodified);
  // Takes the same `last` as CollectSourceNeeds. With a higher one the executor would reach
  // operations whose sources were not registered.
  executor_.ExecOperations(layer, info, last, *context);
  AssignTemporaryIDs(layer, *layer.GetData(), *context);
  ComPtr<IVariables> values = layer.GetContextParams();
  if (HasValue(values.Get(), "$Solver.ПроставитьЗначенияПоУмолчанию") &&
      ValueOf(values.Get(), "$Solver.ПроставитьЗначенияПоУмолчанию").AsString() != "0")
    layer.GetCustomizer()->FillAllDefaultValues(layer.GetData());
  log_.Write(alias + ": окончание вычисления слоя");
}

void TLayerSolver::ResetCalculatedFields(ILayer& layer) {
  std::string options;
  // The walk moves the cursor of a clone, so the layer's own field description stays where it was.
  ComPtr<ILayerFieldsDescription> fields = layer.GetDescription()->Fields()->CloneFields();
  // Described fields that the data set does not contain are passed over. Two matching fields A and
  // B give the options "A=0;B=0".
  for (fields->First(); !fields->Eof(); fields->Next())
    if (fields->Get_FieldRole() == 3 && layer.GetData()->FindField(fields->Get_FieldName()))
      options += (options.empty() ? "" : ";") + fields->Get_FieldName() + "=0";
  if (!options.empty()) layer.GetData()->GroupData(nullptr, options);
}

// A text the expression language cannot read (a filter calling Вычислить) gives the names it
// holds outside function names.
std::string TLayerSolver::IdentifiersOf(ILayer& layer, const std::string& expression) {
  const std::string text = ExpandFormulaText(layer, expression);
  std::unique_ptr<TExpressionList> parsed;
  try {
    parsed = CreateExpressionList(text);
  } catch (const EExpressionError&) {
    return JoinComma(ExtractIdentifiers(text));
  }
  // New names go to the front, so A followed by B comes out as "B,A". The order does not matter to
  // AddNeeds.
  std::vector<std::string> names;
  for (const ExprItem& item : parsed->Items())
    if (item.kind == ExprItemKind::FieldRef && !item.name.empty() && IndexOfSameText(item.name, names) < 0)
      names.insert(names.begin(), item.name);
  return JoinComma(names);
}

std::string TLayerSolver::KeysSourceFields(ILayer& layer, const std::string& keys) {
  // Turns a key list into the names to be read from the source. In "Own=Source" items the right
  // side counts; an item without "=" stands for itself.
  if (keys.empty() || keys == "*") return {};
  std::vector<std::string> parts;
  for (const std::string& item : SplitQuotedList(ExpandFormulaText(layer, keys), ',')) {
    const size_t eq = item.find('=');
    if (eq == std::string::npos) {
      parts.push_back(item);
      continue;
    }
    const std::string source = Trim(std::string_view(item).substr(eq + 1));
    // A plain name is taken as it is, and a side with a space, bracket, comma or plus is parsed.
    // "Code,Total=Qty+Tax" thus yields Code, Qty and Tax.
    parts.push_back(source.find_first_of(" (,+") == std::string::npos ? source : IdentifiersOf(layer, source));
  }
  return JoinComma(parts);
}

TLayerSolver::TSourceNeeds TLayerSolver::CollectSourceNeeds(ILayer& layer, TLayerSolveOperations& operations,
                                                            int32_t last) {
  TSourceNeeds needs;
  // Stops at `last`, so a source read by later operations alone gets no entry and is not created.
  for (operations.First(); !operations.Eof() && operations.RecNo() <= last; operations.Next()) {
    const std::string source = operations.GetSourceLayerName();
    if (source.empty()) continue;
    const int32_t type = operations.GetOperationType();
    // Either part may be empty; AddNeeds drops what the bare comma leaves. Keys "Code=ID" with
    // source field "Sum" need ID and Sum.
    std::string needed = KeysSourceFields(layer, operations.GetKeys()) + "," + operations.GetSourceFieldName();
    // For groups and expressions Operand1 is a filter over the source. Its fields must be loaded
    // even if no value is copied from them.
    const std::string filter = operations.GetOperand1();
    if ((type == SolveOperation::Group || type == SolveOperation::Expression) && !filter.empty())
      needed += "," + IdentifiersOf(layer, filter);
    AddNeeds(needs, source, needed);
  }
  return needs;
}

void TLayerSolver::RegisterSources(ILayer& layer, TLayerSolveInfo& info, ILayerSolveContext& context,
                                   const TSourceNeeds& needs, ILayer* controlSource, IInterfaceMap* sourceLayers,
                                   bool& used) {
  // Puts a layer into the context for each source the run needs, without opening it; FormSources
  // does that. The control source comes first, then a layer given by the caller, then a new one.
  const std::string alias = AliasOf(layer);
  for (int32_t i = 0; i < info.SourceLayerCount(); ++i) {
    const std::string name = info.GetSourceLayerName(i);
    const std::vector<std::string>* fields = NeedsOf(needs, name);
    if (!fields) continue;
    if (controlSource && SameText(AliasOf(*controlSource), name)) {
      context.AddSourceLayer(controlSource, AliasOf(*controlSource));
      context.AddControlledLayer(controlSource);
      used = true;
      log_.Write(alias + ": в источники вычисления добавлен контролируемый слой " + AliasOf(*controlSource));
      continue;
    }
    ComPtr<ILayer> prototype = info.GetSourceLayerByIndex(i);
    ComPtr<ILayer> source;
    if (sourceLayers && sourceLayers->ContainsKey(name)) source = sourceLayers->Get(name).As<ILayer>();
    if (!source) {
      auto params = MakeCom<TParamValues>();
      params->Set_Value("Опции", int32_t{1});
      params->Set_Value("МенеджерДанных", Variant(layer.GetEntityManager()));
      source = CreateObjectAs<ILayer>(AliasOf(*prototype), params.Get());
      if (!source)
        throw EBaseException(kSender, "Не удалось создать слой: " + AliasOf(*prototype), "CalculateLayer");
      if (auto attributes = QueryAs<ILayerAttributes>(source.Get())) attributes->SetAttribute(kAliasUsed, Variant(name));
      // Fired for sources created here alone, before they are opened, so that handlers can still
      // set them up.
      auto event = MakeCom<TParamValues>();
      event->Set_Value("Источник", Variant(source));
      Fire(layer, "НастройкаСлояИсточника", event.Get());
    }
    // Under the formulas' name: a replaced source is another layer (uSolveInfoBuilder.h).
    context.AddSourceLayer(source.Get(), name);
    log_.Write(alias + ": для вычисления требуются данные слоя " + AliasOf(*source) + ", поля " + JoinComma(*fields));
  }
}

void TLayerSolver::PrepareBuffer(ILayer& layer, TLayerSolveInfo& info, ILayerSolveContext& context) {
  TStaticSet& buffer = context.GetBuffer();
  buffer.Close();
  // The template replaces the layer's own fields when the formulas need more of them than the data
  // hold.
  buffer.AssignFields(info.HasExtraFields() ? info.FieldTemplate() : *layer.GetData());
  // Rows may be posted before the operations have filled every field, which a required field would
  // refuse.
  for (int i = 0; i < buffer.FieldCount(); ++i) buffer.Fields(i).SetRequired(false);
  buffer.Open();
}

void TLayerSolver::FormSources(ILayer& layer, TLayerSolveInfo& info, ILayerSolveContext& context,
                               const TSourceNeeds& needs, ILayer* controlSource, IInterfaceMap* sourceLayers,
                               bool& used) {
  const std::string alias = AliasOf(layer);
  ComPtr<IInterfaceMap> sources = context.GetSources();
  for (int32_t i = 0; i < sources->Count(); ++i) {
    const std::string name = sources->Key(i);
    ComPtr<ILayer> source = sources->Value(i).As<ILayer>();
    // The control source and the layers given by the caller are used with the data they have, so
    // they are neither opened nor calculated here.
    if (source.Get() == controlSource) continue;
    if (sourceLayers && sourceLayers->ContainsKey(name)) continue;
    log_.Write(alias + ": формируются данные слоя " + AliasOf(*source));
    log_.Indent();
    bool sourceUsed = false;
    try {
      auto attributes = QueryAs<ILayerAttributes>(source.Get());
      const std::string aliasUsed = attributes && attributes->HasAttribute(kAliasUsed)
                                        ? attributes->GetAttribute(kAliasUsed).AsString()
                                        : AliasOf(*source);
      ComPtr<IVariables> variables = PrepareSourceParams(layer, info.GetParamMapping(name), *source);
      const std::vector<std::string>* fields = NeedsOf(needs, name);
      source = AcquireSourceLayer(layer, controlSource, sourceLayers, aliasUsed, variables.Get(),
                                  fields ? JoinComma(*fields) : std::string(), source, sourceUsed);
    } catch (...) {
      // Without this a failed source would leave the later log lines indented.
      log_.Outdent();
      throw;
    }
    log_.Outdent();
    // Use of the control source travels up the chain: if C is controlled, B reads C and this layer
    // reads B, then B is controlled too and the caller gets true.
    if (sourceUsed) {
      context.AddControlledLayer(source.Get());
      used = true;
    }
  }
}

// Builds the variables the source is opened with. The event describes the transfer from this
// layer's context, and the mapping pairs up variables that are named differently on the two sides.
ComPtr<IVariables> TLayerSolver::PrepareSourceParams(ILayer& layer, const std::string& mapping, ILayer& source) {
  ComPtr<IVariables> variables = CoVariables::Create();
  auto description = MakeCom<TAssignParamsEvent>(ComPtr<IObject>(&layer), layer.GetContextParams(), variables, 1);
  description->SetRenameMapping(mapping);
  auto params = MakeCom<TParamValues>();
  params->Set_Value("ОписаниеПередачи", Variant(ComPtr<IAssignParamsEvent>(description)));
  params->Set_Value("ПринимающийСлой", Variant(ComPtr<ILayer>(&source)));
  Fire(layer, "ПередачаПараметров", params.Get());
  ComPtr<IVariables> context = layer.GetContextParams();
  // Applied after the event, so it overrides what the transfer has set. Value 1 removes the state
  // variable, 2 to 4 set it to that number (3 gives 3), and others leave it alone. The option
  // itself is handed on in any case.
  if (HasValue(context.Get(), "$Solver.РазрешитьВыборНепринятых")) {
    const Variant value = context->Get("$Solver.РазрешитьВыборНепринятых");
    const int32_t v = value.AsInt32Or(0);
    if (v == 1) {
      variables->Remove("$Layer.Сотояние");
      variables->Set("ТипДатыУнивер", int32_t{0});
    } else if (v >= 2 && v <= 4) {
      variables->Set("$Layer.Сотояние", v);
    }
    variables->Set("$Solver.РазрешитьВыборНепринятых", value);
  }
  return variables;
}

ComPtr<ILayer> TLayerSolver::AcquireSourceLayer(ILayer& layer, ILayer* controlSource, IInterfaceMap* sourceLayers,
                                                const std::string& aliasUsed, IVariables* variables,
                                                const std::string& neededFields, ComPtr<ILayer> source,
                                                bool& sourceUsed) {
  // Tries a layer supplied by an event handler, then the header in memory, then the cache; failing
  // these, it opens and calculates `source`. `sourceUsed` is written in that last case alone.
  auto params = MakeCom<TParamValues>();
  params->Set_Value("Слой", Variant(ComPtr<ILayer>(&layer)));
  params->Set_Value("Контекст", Variant(ComPtr<IVariables>(variables)));
  params->Set_Value("НеобходимыеПоля", Variant(neededFields));
  params->Set_Value("ТекущийИсточник", Variant(source));
  Fire(layer, "ПолучениеИсточникаДляВычисления", params.Get());
  ComPtr<ILayerSolveContext> context = layer.GetSolveContext();
  // The handler answers through the same parameter object, by setting this value.
  ComPtr<ILayer> found = params->Get_Value("Источник").AsInterface<ILayer>();
  if (!found) found = HeaderInMemory(layer, aliasUsed);
  ComPtr<IVariables> own = layer.GetContextParams();
  const bool cachingOff = HasValue(own.Get(), "$Solver.ОтключитьКэширование");
  // Set before the lookup, so that a source formed for field A is not returned to a reader that
  // wants B.
  if (!cachingOff) variables->Set("$Solver.НеобходимыеПоля", neededFields);
  // A source formed against a control source or against sources the caller gave holds rows of
  // that one calculation: only the sources of a plain calculation are shared through the cache,
  // keyed by the source's variables, the needed fields among them.
  ComPtr<ILayersEntityManager> cache;
  if (!cachingOff && !controlSource && !(sourceLayers && sourceLayers->Count() > 0))
    cache = QueryAs<ILayersEntityManager>(layer.GetEntityManager().Get());
  if (!found && cache) found = cache->FindCachedLayer(AliasOf(*source), variables);
  if (found) {
    // The found layer goes into the context in place of the one created for this name, which stays
    // unopened.
    context->GetSources()->Put(UpperCase(aliasUsed), ComPtr<IUnknown>(found));
    return found;
  }
  if (!source->GetData()->Active()) {
    // The key is copied before `variables` gets one more entry and is passed to Open. The layer is
    // then stored under the same variables FindCachedLayer was asked with.
    ComPtr<IVariables> key;
    if (cache) {
      key = CoVariables::Create();
      key->Assign(variables);
    }
    variables->Set("$Solver.НеРегистрироватьВнешнийСлой", true);
    // A source is made without linked fields: it fills those its readers need.
    if (!neededFields.empty()) source->GetCustomizer()->CreateLinkedFieldsByNames(neededFields);
    {
      // The block ends before the event is fired by hand below, as the guard would still mute it
      // inside.
      TQuietEvent quiet(*source, "ПослеОткрытияДанныхСлоя");
      source->Open(variables, false);
      ComPtr<IVariables> sourceContext = source->GetContextParams();
      // These go into the source's context after Open and before Calculate, where CalculateLayer
      // reads them to narrow the run. The two switches are passed on so that deeper sources follow
      // them as well.
      sourceContext->Set("$Solver.НеобходимыеПоля", neededFields);
      if (HasValue(own.Get(), "$Solver.ОтключитьОптимизацию")) sourceContext->Set("$Solver.ОтключитьОптимизацию", 1);
      if (cachingOff) sourceContext->Set("$Solver.ОтключитьКэширование", 1);
      ComPtr<ILayerSolveContext> ownContext = layer.GetSolveContext();
      sourceUsed = source->Calculate(controlSource, sourceLayers, ownContext && ownContext->GetConsistAnalizeMode());
    }
    auto opened = MakeCom<TParamValues>();
    opened->Set_Value("Слой", Variant(source));
    Fire(*source, "ПослеОткрытияДанныхСлоя", opened.Get());
    // Kept once it is formed: a source that failed is not offered to the next calculation.
    if (cache && !sourceUsed) cache->PutCachedLayer(AliasOf(*source), key.Get(), source.Get());
  }
  return source;
}

// A detail that reads its header's layer reads the header's rows as they are in memory, unsaved
// edits included: a copy of them made for this calculation, without pending changes (the
// header's own data are left as they are, cursor and all). Nil for a layer that is no detail,
// for a header of another alias or a calculated one, and while the header's record is edited.
ComPtr<ILayer> TLayerSolver::HeaderInMemory(ILayer& layer, const std::string& aliasUsed) {
  ComPtr<ILayer> header = layer.GetCaption();
  if (!header || header.Get() == &layer || !SameText(AliasOf(*header), aliasUsed) || header->IsCalculatedLayer())
    return nullptr;
  TStaticSet& rows = *header->GetData();
  if (!rows.Active() || rows.State() != DataSetState::Browse) return nullptr;
  // The copy is returned ahead of the cache and is not stored there, so the next calculation makes
  // a new one and sees later edits.
  ComPtr<ILayer> copy = manager_.CreateLayer(Variant(AliasOf(*header)));
  copy->OpenEmpty();
  copy->GetData()->PumpData(rows, UpdateStatus::Unmodified);
  return copy;
}

// --- macros ---

bool TLayerSolver::RunLayerMacros(ILayer* layer, ILayer* controlSource, IInterfaceMap* sourceLayers, bool after) {
  // Returns true if the layer names any macros, even when none belongs to the requested phase.
  const std::string list = Trim(layer->GetDescription()->Get_MacrosName());
  if (list.empty()) return false;
  ComPtr<IVariables> variables = CoVariables::Create();
  variables->Set("Layer", Variant(ComPtr<ILayer>(layer)));
  variables->Set("LayerData", Variant(GetDataSetAdapter(project_().Get(), *layer->GetData())));
  if (controlSource || sourceLayers) {
    ComPtr<IVariables> sources = CoVariables::Create();
    for (int32_t i = 0; sourceLayers && i < sourceLayers->Count(); ++i)
      if (auto source = sourceLayers->Value(i).As<ILayer>())
        sources->Set(sourceLayers->Key(i), Variant(GetDataSetAdapter(project_().Get(), *source->GetData())));
    if (controlSource)
      sources->Set(AliasOf(*controlSource), Variant(GetDataSetAdapter(project_().Get(), *controlSource->GetData())));
    variables->Set("SourceLayers", Variant(sources));
  }
  const std::string path = "Ресурсы\\Макросы\\Слои\\" + Trim(AliasOf(*layer));
  for (const std::string& raw : SplitText(list, ',')) {
    const std::string name = Trim(raw);
    // A leading plus marks a macro that runs after the calculation. With "Init,+Totals" the call
    // before it runs Init and the call after it runs Totals, without the plus.
    if (name.empty() || (name[0] == '+') != after) continue;
    RunMacro(layer, variables.Get(), after ? name.substr(1) : name, path);
  }
  return true;
}

void TLayerSolver::RunMacro(ILayer* layer, IVariables* variables, const std::string& macroName,
                            const std::string& macroPath) {
  ComPtr<IUnknown> project = project_();
  auto server = project ? QueryAs<IABLScriptExecutor>(project.Get()) : nullptr;
  if (!server) throw EBaseException(kSender, "Сервер АБЛ не доступен", "RunMacro");
  // Renewed for each macro, because the macros of one phase share the same variables object.
  if (layer) variables->Set("LayerData", Variant(GetDataSetAdapter(project.Get(), *layer->GetData())));
  // Clears what an earlier run left in the shared script server before the new arguments go in.
  server->Reset();
  server->SetParams(Variant::MakeArray({Variant(ComPtr<IVariables>(variables))}));
  server->LoadMacro(GetSystemRootBranch() + "\\" + macroPath, macroName);
  server->SelectMacro(macroName);
  try {
    // Holding Shift while the macro starts selects the alternative run mode.
    server->Run(IsShiftKeyDown() ? armAlternative : armNormal);
  } catch (...) {
    server->Reset();
    throw;
  }
  server->Reset();  // the arguments hold adapters over the layer's data
}

// --- per record ---

void TLayerSolver::CalculateRecord(ILayer* layer, TStaticSet* record, bool copy, int32_t operationID) {
  // Without a solve context there is no buffer to work with, so the record is left as it is.
  ComPtr<ILayerSolveContext> context = layer->GetSolveContext();
  if (!context) return;
  TLayerSolveOperations& operations = GetSolveInfo(*layer, false).Operations();
  // Locate also moves the table to the operation to be run. With operationID 0 the row on which
  // the table already stands is used.
  if (operationID != 0 && !operations.Locate("OperationID", Variant(operationID)))
    throw EBaseException(kSender,
                         "Не найдена операция с OperationID " + std::to_string(operationID) + " в слое " +
                             AliasOf(*layer),
                         "CalculateRecord");
  TStaticSet& buffer = context->GetBuffer();
  TStaticSet* target = record;
  if (copy) {
    // Values are copied by field index, so the buffer takes over the record's fields when the
    // counts differ.
    if (buffer.FieldCount() != record->FieldCount()) {
      buffer.Close();
      buffer.AssignFields(*record);
      buffer.Open();
    }
    buffer.Clear();
    buffer.Append();
    for (int i = 0; i < buffer.FieldCount(); ++i) {
      buffer.Fields(i).SetRequired(false);
      // Lifted so that the copy can also fill fields that are read-only.
      buffer.Fields(i).SetReadOnly(false);
      buffer.Fields(i).SetValue(record->Fields(i).Value());
    }
    buffer.Post();
    target = &buffer;
  }
  // Zero checks and positional code do nothing for a single record.
  const int32_t type = operations.GetOperationType();
  if (type == SolveOperation::Group || type == SolveOperation::Expression) {
    executor_.ExecRecordOperation(*layer, operations, *target, GetSolveInfoForLayer(*layer));
  }
  // Without a copy the executor has worked on the record itself, so there is nothing to carry
  // back.
  if (!copy) return;
  buffer.First();
  // The changes are taken before any is written back: writing one runs the record's own
  // calculated fields, and a field they refresh must not get the stale copy of the buffer.
  std::vector<std::pair<int, Variant>> changed;
  // If the record holds 5 and 10 and the buffer 5 and 12, just the second field is listed.
  for (int i = 0; i < buffer.FieldCount(); ++i)
    if (Variant value = buffer.Fields(i).Value(); !value.Identical(record->Fields(i).Value()))
      changed.emplace_back(i, std::move(value));
  bool editing = false;
  for (const auto& [i, value] : changed) {
    // Edit is called for the first change and only from browse state. A record the caller is
    // already editing is not posted here, so that stays with the caller.
    if (!editing && record->State() == DataSetState::Browse) {
      record->Edit();
      editing = true;
    }
    TField& field = record->Fields(i);
    TFieldWriteGuard writable(field);
    field.SetValue(value);
  }
  if (editing) record->Post();
}

ComPtr<ILayerSolver> GetLayerSolver() {
  ComPtr<ILayerSolver> solver = CreateObjectAs<ILayerSolver>(kLayerSolverName);
  // Callers get a solver or an exception, so they need not test the result for null.
  if (!solver) throw EBaseException(kSender, "Решатель слоев не зарегистрирован: " + std::string(kLayerSolverName),
                                    "GetLayerSolver");
  return solver;
}

}  // namespace mv
