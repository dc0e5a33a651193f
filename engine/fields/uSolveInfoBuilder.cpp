/*
 * Turns the formulas in a layer's field descriptions into a table of operations ordered for
 * execution, together with the source layers and the field template that running them needs.
 * Formulas are compiled into rows, sources are looked up from those rows, the template takes
 * missing fields from the sources, and evaluation levels are computed last. While rows are made,
 * dependencies between fields gather in a list held by the builder, which the level step then
 * consumes. The text helpers ahead of the class split, decode and substitute formula text for
 * these steps.
 */
#include "engine/fields/uSolveInfoBuilder.h"

#include <algorithm>

#include "engine/components/uProjectUtils.h"
#include "engine/fields/uCommonUtils.h"
#include "engine/fields/uLayerFieldTypes.h"
#include "engine/manager/uLayersManagerItf.h"
#include "platform/belmaro/uBaseExceptions.h"
#include "platform/belmaro/uObjectFactory.h"
#include "platform/belmaro/uText.h"
#include "platform/host/uAblNativeRoutines.h"
#include "platform/tarvel5/uDataSetAdapter.h"
#include "platform/zelmar5/uParsers.h"

namespace mv {

namespace {

constexpr const char* kSender = "TLayerSolver";

bool IsMoneyType(int32_t type) { return type == 2 || type == 4; }

// One quoted stretch: the formula is its inner text, no script needed.
bool IsQuotedStretch(const std::string& formula, std::string& inner) {
  // The size check keeps a lone quote character from serving as both ends. The inner text must
  // hold no further quote of the same kind: 'A' gives A, while 'A'+'B' also begins and ends with a
  // quote but is an expression for the script.
  if (formula.size() < 2) return false;
  const char quote = formula.front();
  if ((quote != '\'' && quote != '"') || formula.back() != quote) return false;
  inner = formula.substr(1, formula.size() - 2);
  return inner.find(quote) == std::string::npos;
}

std::string CompileScript(const std::string& formula) {
  // The parameters must keep the order in which CompileExpression passes them, with Рез second,
  // since the result is read back from index 1. The globals are set before the formula is
  // evaluated, with a second attempt without the field descriptions when the first fails, and are
  // reset after it.
  return "включить \"\\Библиотеки\\LibRu.lib\";\r\n"
         "включить \"\\Макросы\\КомпиляцияФормул.abl\";\r\n"
         "КомпиляцияФормул(ИмяПоля: строка; Рез: Строка; Операции,FieldsDescr: СтатическиеДанные);\r\n"
         "начало\r\n"
         "  попытка УстановитьГлобальныеПеременные(Операции, ИмяПоля, FieldsDescr); \r\n"
         "  неудача УстановитьГлобальныеПеременные(Операции, ИмяПоля); конец;\r\n"
         "  Рез := " +
         formula +
         ";\r\n"
         "  УстановитьГлобальныеПеременные(nil, \"\");\r\n"
         "конец.";
}

// "F=agg(source)" with the field's aggregate (sum for data and calculated fields without one),
// else "F=source".
std::string FieldMapping(ILayerFieldsDescription& field, const std::string& target, const std::string& source) {
  std::string aggregate = field.Get_AggregateFunc();
  const int32_t role = field.Get_FieldRole();
  if (aggregate.empty() && (role == 2 || role == 3)) aggregate = "sum";
  return aggregate.empty() ? target + "=" + source : target + "=" + aggregate + "(" + source + ")";
}

std::string ReplaceAll(std::string text, std::string_view pattern, std::string_view replacement) {
  ReplaceTextAll(text, pattern, replacement);
  return text;
}

// A digit counts only after the first character: x2 is one name, while in 2x the digit is skipped
// and the name is x.
bool IsIdentifierChar(unsigned char c, bool first) {
  if (c >= 0x80) return true;  // a byte of a non-ASCII (Cyrillic) letter
  if (c == '.' || c == '\\' || c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return !first && c >= '0' && c <= '9';
}

Variant Pair(const std::string& a, const std::string& b) { return Variant::MakeArray({Variant(a), Variant(b)}); }

// Keeps the cursor of a dataset whatever happens in between.
class TKeepPosition {
 public:
  explicit TKeepPosition(TStaticSet& set) : set_(set), position_(set.GetBookmark()) {}
  ~TKeepPosition() {
    if (set_.BookmarkValid(position_)) set_.GotoBookmark(position_);
  }

 private:
  TStaticSet& set_;
  TBookmark position_;
};

}  // namespace

std::string DecodeFormulaEntities(std::string text) {
  if (text.find('&') == std::string::npos) return text;
  ReplaceTextAll(text, "&gt&", ">");
  ReplaceTextAll(text, "&lt&", "<");
  ReplaceTextAll(text, "&comma&", ",");
  ReplaceTextAll(text, "&qt&", "\"");
  ReplaceTextAll(text, "&br&", "\r\n");
  return text;
}

// Walks the bytes once and stores a name at the first byte that cannot belong to it.
// Sum(Price*Qty)+Price gives Price and Qty: Sum is dropped at the parenthesis and the second Price
// is already listed. Names are compared byte for byte, so Price and price would both stay.
std::vector<std::string> ExtractIdentifiers(std::string_view text) {
  std::vector<std::string> found;
  std::string current;
  auto flush = [&] {
    if (!current.empty() && std::find(found.begin(), found.end(), current) == found.end()) found.push_back(current);
    current.clear();
  };
  char quote = 0;
  for (unsigned char c : text) {
    if (quote) {
      if (c == static_cast<unsigned char>(quote)) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      flush();
      quote = static_cast<char>(c);
    } else if (c == '(') {
      current.clear();  // a function's name
    } else if (IsIdentifierChar(c, current.empty())) {
      current += static_cast<char>(c);
    } else {
      flush();
    }
  }
  flush();
  return found;
}

std::string ExtractFieldList(const std::string& text) {
  // Only a text with one of these characters is taken for an expression. A comma is not among
  // them, so a ready list such as A,B comes back unchanged.
  if (text.find_first_of("%&*+-/:?^|()") == std::string::npos) return text;
  try {
    return DecodeFormulaEntities(CommaText(ExtractIdentifiers(text)));
  } catch (const std::exception&) {
    return text;
  }
}

namespace {

// The text a marked segment gives: `rest` is what follows its marker (and name) up to the ">";
// a "--" in it opens the default text, which ends before a closing "--".
std::string SegmentText(std::string_view rest, const std::string& value) {
  // A given value wins over the default. For the rest --5-- the default is 5: the text starts
  // after the first pair of dashes and loses the closing pair. Without dashes the segment
  // vanishes.
  if (!value.empty()) return value;
  const size_t open = rest.find("--");
  if (open == std::string_view::npos) return {};
  std::string_view text = rest.substr(open + 2);
  if (text.size() >= 2 && text.substr(text.size() - 2) == "--") text.remove_suffix(2);
  return std::string(text);
}

// One pass over the text: "<" + name + ">" becomes the value ("''" when empty) and a segment
// "<!--" + name + "--...>" the segment's text; with an empty name every "<!--...>" segment gives
// its default text. Names compare without regard to case.
std::string SubstituteOne(const std::string& text, const std::string& name, const std::string& value) {
  const std::string folded = FoldCase(text);
  // Positions found in the folded text are used to cut the original, which holds only while both
  // have the same byte length. When folding changes the length, the search runs on the original
  // text and is then case-sensitive.
  const bool sameBytes = folded.size() == text.size();
  const std::string& hay = sameBytes ? folded : text;
  const std::string plain = name.empty() ? std::string() : (sameBytes ? FoldCase("<" + name + ">") : "<" + name + ">");
  const std::string marked =
      name.empty() ? std::string("<!--") : (sameBytes ? FoldCase("<!--" + name + "--") : "<!--" + name + "--");
  // With a name, the last two dashes of the marker stay in the rest, so SegmentText finds the
  // opening pair in both cases. For a segment named Rate with default 5, the rest is --5-- when
  // Rate is searched and Rate--5-- when the name is empty; both give 5.
  const size_t restOffset = name.empty() ? marked.size() : marked.size() - 2;
  std::string out;
  size_t from = 0;
  size_t nextClose = 0;  // the first ">" at or after the last place asked about, or npos
  bool closeKnown = false;
  for (size_t at = hay.find('<'); at != std::string::npos; at = hay.find('<', from)) {
    out.append(text, from, at - from);
    if (!plain.empty() && hay.compare(at, plain.size(), plain) == 0) {
      out += value.empty() ? "''" : value;
      from = at + plain.size();
      continue;
    }
    if (hay.compare(at, marked.size(), marked) == 0) {
      const size_t restFrom = at + restOffset;
      // The closing bracket's position is remembered and looked up again only once the scan has
      // passed it. When none is left, the stored npos stops further searches, so many openings do
      // not each cause a scan to the end.
      if (!closeKnown || (nextClose != std::string::npos && nextClose < restFrom)) {
        nextClose = text.find('>', restFrom);
        closeKnown = true;
      }
      if (nextClose != std::string::npos) {
        out += SegmentText(std::string_view(text).substr(restFrom, nextClose - restFrom), value);
        from = nextClose + 1;
        continue;
      }
    }
    out += '<';
    from = at + 1;
  }
  out.append(text, std::min(from, text.size()));
  return out;
}

}  // namespace

// The context values stand for "<name>" and for the marked segments "<!--name--default-->"
// (also without a leading "$" of the name); segments no value names give their default text.
// Every replacement moves past what it wrote, so values are never read again.
std::string SubstituteLayerContext(ILayer& layer, const std::string& text) {
  if (text.find('<') == std::string::npos) return text;
  std::string result = text;
  if (ComPtr<IVariables> context = layer.GetContextParams())
    for (int32_t i = 0; i < context->Count(); ++i) {
      const std::string name = context->NameAt(i);
      // An empty name is the signal for the closing pass, so a nameless value would turn every
      // marked segment into its default before the remaining values are tried. The size check on a
      // bare "$" below guards against the same.
      if (name.empty()) continue;
      const std::string value = context->ValueAt(i).AsString();
      result = SubstituteOne(result, name, value);
      if (name[0] == '$' && name.size() > 1) result = SubstituteOne(result, name.substr(1), value);
    }
  // Has to follow all the names, because it resolves every marked segment still standing, whether
  // or not a value could have filled it.
  return SubstituteOne(result, "", "");
}

TSolveInfoBuilder::TSolveInfoBuilder(ILayersManager& manager, std::function<ComPtr<IUnknown>()> project)
    : manager_(manager), project_(std::move(project)) {}

// The dependency lists are emptied first, as a build that ended in an exception leaves its entries
// behind. Source layers must be known before the template takes field properties from them. Levels
// come last because merging replaces single field names with comma lists, which the earlier steps
// could no longer match.
ComPtr<TLayerSolveInfo> TSolveInfoBuilder::Build(ILayer& layer, bool fromLayer, bool holdLayer) {
  dependencies_.clear();
  dependencyPairs_.clear();
  auto info = MakeCom<TLayerSolveInfo>(&layer, holdLayer);
  BuildOperations(*info, fromLayer);
  BuildSourceLayers(*info);
  BuildFieldTemplate(*info);
  ComputeGroupLevels(*info);
  return info;
}

// Asked for every formula: holding the project's executor would hold the project.
ComPtr<IABLScriptExecutor> TSolveInfoBuilder::ScriptServer() {
  ComPtr<IUnknown> project = project_();
  ComPtr<IABLScriptExecutor> server = project ? QueryAs<IABLScriptExecutor>(project.Get()) : nullptr;
  if (!server) throw EBaseException(kSender, "Сервер АБЛ не доступен", "GetABLServer");
  return server;
}

std::string TSolveInfoBuilder::CompileExpression(IUnknown* scriptHost, IABLScriptExecutor* server, ILayer* layer,
                                                 TLayerSolveOperations& operations, const std::string& formula,
                                                 const std::string& fieldName) {
  std::string inner;
  // Tried before the executor is checked, so a quoted name compiles with a null server;
  // CompileField relies on this and passes none.
  if (IsQuotedStretch(formula, inner)) return inner;
  if (!server)
    throw EBaseException(kSender, "TLayerSolver.CompileExpression: исполнитель АБЛ не доступен", "CompileExpression");
  TStaticSet* fields = nullptr;
  if (layer && formula.find("Подчин") != std::string::npos) fields = &layer->GetDescription()->Fields()->Data();
  Variant fieldsAdapter =
      fields ? Variant(GetDataSetAdapter(scriptHost, *fields)) : Variant::Null();
  server->Reset();
  server->SetParams(Variant::MakeArray({Variant(fieldName), Variant(""),
                                        Variant(GetDataSetAdapter(scriptHost, operations)),
                                        fieldsAdapter}));
  server->SetScriptText(CompileScript(formula));
  try {
    server->Run(armNormal);
  } catch (const std::exception& e) {
    // A routine may have failed between appending and posting a row, so an open edit is cancelled
    // before the error goes on. The executor and the compiler's globals are released as on the
    // normal path.
    server->Reset();
    ResetFormulaCompilerGlobals();
    if (operations.State() != DataSetState::Browse) operations.Cancel();
    throw EBaseException(kSender, "Ошибка в выражении для вычисления поля " + fieldName + ": " + e.what(),
                         "CompileExpression");
  }
  // BuildOperations walks the layer's field descriptions during this call. The script may have
  // moved that cursor, so it goes back to the compiled field; otherwise the walk could skip or
  // repeat fields.
  if (fields) fields->Locate("FieldName", Variant(fieldName));
  // Taken before the reset, which lets go of the arguments. If they do not come back as an array
  // the result is empty, which callers treat as a script that wrote its own operations.
  const Variant params = server->GetParams();
  // The arguments and the compiler's globals hold adapters over tables that do not outlive this call.
  server->Reset();
  ResetFormulaCompilerGlobals();
  return params.IsArray() ? params.Array().Items().at(1).AsString() : std::string();
}

void TSolveInfoBuilder::BuildOperations(TLayerSolveInfo& info, bool fromLayer) {
  if (IsRemoteWorkplaceServer()) return;
  TLayerSolveOperations& operations = info.Operations();
  // CompileField looks rows up by these two fields. The edits made while walking the table leave
  // both alone, so a row keeps its place during the walk.
  operations.SetIndexFieldNames("FieldName;OperationType");
  ComPtr<ILayerFieldsDescription> fields = info.Layer().GetDescription()->Fields();
  TKeepPosition keep(fields->Data());
  for (fields->First(); !fields->Eof(); fields->Next()) CompileField(info, *fields, fromLayer);
  for (operations.First(); !operations.Eof(); operations.Next()) {
    if (operations.GetOperationType() != SolveOperation::Expression) continue;
    operations.Edit();
    operations.FieldByName("SourceFieldName").SetAsString(ExtractFieldList(operations.GetSourceFieldName()));
    operations.Post();
  }
  AddGroupingDependencies(operations);
}

// A nonempty result becomes one new row that computes the field inside the layer. An empty one
// means the script appended rows itself, and those only get the field's position, decoded sources
// and, where none was given, a mapping.
void TSolveInfoBuilder::CompileField(TLayerSolveInfo& info, ILayerFieldsDescription& field, bool fromLayer) {
  const std::string name = field.Get_FieldName();
  std::string formula = field.Get_Formula();
  const std::string trimmed = Trim(formula);
  if (trimmed.empty() || trimmed[0] == '@') return;  // a link, not a formula
  // The flag is set even when the formula is then left out, so a prototype's information still
  // tells that it depends on a context. Formulas with only plain bracketed names do not raise it
  // and are compiled as written for a prototype.
  if (formula.find("<!--") != std::string::npos) {
    info.SetContextDependent(true);
    if (!fromLayer) return;
  }
  // Only what a formula computes is rounded: a money field the user types keeps its decimals.
  AddMoneyMask(info, field);
  if (fromLayer && formula.find('<') != std::string::npos) formula = SubstituteLayerContext(info.Layer(), formula);
  TLayerSolveOperations& operations = info.Operations();
  std::string inner;
  ComPtr<IABLScriptExecutor> server = IsQuotedStretch(formula, inner) ? nullptr : ScriptServer();
  const std::string result =
      CompileExpression(project_().Get(), server.Get(), &info.Layer(), operations, formula, name);
  const int32_t position = field.Get_FieldPosition();
  if (!result.empty()) {
    AddExpressionDependencies(name, result);
    if (operations.Locate("FieldName;OperationType", Pair(name, "1"))) return;
    const std::string source = DecodeFormulaEntities(result);
    operations.Append();
    operations.FieldByName("OperationType").SetAsInteger(SolveOperation::Group);
    operations.FieldByName("FieldName").SetAsString(name);
    operations.FieldByName("SourceLayerName").SetAsString("");
    operations.FieldByName("SourceFieldName").SetAsString(source);
    // The star stands for record-by-record work and the empty source name for the layer itself. A
    // field Total of role 3 without an aggregate and with the result Price*Qty gets the mapping
    // Total=sum(Price*Qty).
    operations.FieldByName("Keys").SetAsString("*");
    operations.FieldByName("InsertFlag").SetAsInteger(1);
    operations.FieldByName("FieldsMapping").SetAsString(DecodeFormulaEntities(FieldMapping(field, name, source)));
    operations.FieldByName("Position").SetAsInteger(position);
    operations.Post();
    return;
  }
  for (operations.First(); !operations.Eof(); operations.Next()) {
    if (!SameText(operations.GetFieldName(), name) || operations.GetOperationType() != SolveOperation::Group) continue;
    const std::string source = DecodeFormulaEntities(operations.GetSourceFieldName());
    // A routine that fetches several fields in one run gives its own mapping.
    const std::string given = operations.GetFieldsMapping();
    operations.Edit();
    operations.FieldByName("Position").SetAsInteger(position);
    operations.FieldByName("FieldsMapping")
        .SetAsString(given.empty() ? FieldMapping(field, operations.GetFieldName(), source) : DecodeFormulaEntities(given));
    operations.FieldByName("SourceFieldName").SetAsString(source);
    operations.Post();
  }
}

void TSolveInfoBuilder::AddMoneyMask(TLayerSolveInfo& info, ILayerFieldsDescription& field) {
  const int32_t type = field.Get_FieldType();
  // A type 2 field without a mask gets no entry and stays unrounded.
  if (!IsMoneyType(type)) return;
  std::string mask = field.Get_Mask();
  if (mask.empty() && type == 4) mask = "0.00";
  if (!mask.empty()) info.MoneyMasks().emplace_back(field.Get_FieldName(), mask);
}

void TSolveInfoBuilder::AddDependency(const std::string& foreignField, const std::string& primaryField, int type) {
  // The line break keeps the pairs ab, c and a, bc apart. Names are folded, so pairs differing
  // only in case count once, and the type of the first one stays.
  if (dependencyPairs_.insert(FoldCase(foreignField) + '\n' + FoldCase(primaryField)).second)
    dependencies_.push_back({foreignField, primaryField, type});
}

void TSolveInfoBuilder::AddExpressionDependencies(const std::string& fieldName, const std::string& expression) {
  std::unique_ptr<TExpressionList> parsed = CreateExpressionList(DecodeFormulaEntities(expression));
  for (const ExprItem& item : parsed->Items())
    if (item.kind == ExprItemKind::FieldRef && !item.name.empty()) AddDependency(fieldName, item.name, 1);
}

// Rows reading the same source by the same keys with the same insert flag are taken as one
// grouping. A grouping that only updates records needs its keys computed beforehand, so its fields
// wait for them. An inserting one creates the records, so the key fields it does not fill itself
// wait for it.
void TSolveInfoBuilder::AddGroupingDependencies(TLayerSolveOperations& operations) {
  struct TGroup {
    std::string keys;
    bool insert;
    std::vector<std::string> fields;
  };
  std::vector<TGroup> groups;
  std::unordered_map<std::string, size_t> index;
  for (operations.First(); !operations.Eof(); operations.Next()) {
    if (operations.GetOperationType() != SolveOperation::Group) continue;
    const std::string keys = operations.GetKeys();
    if (keys.empty() || keys == "*") continue;
    const bool insert = operations.GetInsertFlag();
    const std::string id = FoldCase(operations.GetSourceLayerName()) + '\n' + FoldCase(keys) + (insert ? "\n1" : "\n0");
    auto [it, added] = index.emplace(id, groups.size());
    if (added) groups.push_back({keys, insert, {}});
    groups[it->second].fields.push_back(operations.GetFieldName());
  }
  for (const TGroup& group : groups) {
    std::vector<std::string> keys;
    for (const std::string& item : SplitQuotedList(group.keys, ',')) keys.push_back(Trim(ExtractPairName(item)));
    if (!group.insert) {
      for (const std::string& field : group.fields)
        for (const std::string& key : keys) AddDependency(field, key, 0);
      continue;
    }
    // Without this, a key that the grouping also fills would depend on itself, and
    // ComputeGroupLevels would report a cycle. With keys Item and Store and filled fields Item and
    // Qty, only Store is left and waits for both.
    std::erase_if(keys, [&](const std::string& key) { return IndexOfSameText(key, group.fields) >= 0; });
    for (const std::string& key : keys)
      for (const std::string& field : group.fields) AddDependency(key, field, 2);
  }
}

void TSolveInfoBuilder::BuildSourceLayers(TLayerSolveInfo& info) {
  TLayerSolveOperations& operations = info.Operations();
  for (operations.First(); !operations.Eof(); operations.Next()) {
    const int32_t type = operations.GetOperationType();
    const std::string name = operations.GetSourceLayerName();
    // The first operation that names a source decides its key parameter mapping; later ones find
    // the layer already added and are passed over.
    if ((type != SolveOperation::Group && type != SolveOperation::Expression) || name.empty() ||
        info.FindSourceLayer(name))
      continue;
    // A source the component replacements stand another layer for is read from that layer, under
    // the name the formulas give it.
    bool replaced = false;
    const std::string alias = ObjectFactory()->ReplaceComponentName(name, replaced);
    info.AddSourceLayer(manager_.GetPrototype(Variant(alias)).Get(), name);
    info.AddKeyParamMapping(name, operations.GetKeys());
  }
  operations.First();
}

void TSolveInfoBuilder::BuildFieldTemplate(TLayerSolveInfo& info) {
  ComPtr<ILayerFieldsDescription> copy = info.Layer().GetDescription()->Fields()->CloneFields();
  TLayerSolveOperations& operations = info.Operations();
  for (operations.First(); !operations.Eof(); operations.Next()) {
    const std::string sourceName = operations.GetSourceLayerName();
    const std::string name = operations.GetFieldName();
    // The clone grows within the loop, so a second operation filling the same field finds it
    // present and adds nothing.
    if (operations.GetOperationType() != SolveOperation::Group || sourceName.empty() || copy->Contains(name)) continue;
    ILayerFieldsDescription* source =
        info.FindSourceLayer(sourceName)->GetDescription()->Fields()->FindByName(operations.GetSourceFieldName());
    copy->Append();
    copy->Set_FieldName(name);
    copy->Set_DisplayLabel(source->Get_DisplayLabel());
    copy->Set_FieldType(source->Get_FieldType());
    copy->Set_FieldSize(source->Get_FieldSize());
    copy->Set_Mask(source->Get_Mask());
    copy->Set_ClsName(source->Get_ClsName());
    copy->Set_EnumRef(source->Get_EnumRef());
    copy->Set_AggregateFunc(source->Get_AggregateFunc());
    copy->Set_Width(source->Get_Width());
    copy->Set_FieldRole(2);
    copy->Post();
    info.SetHasExtraFields(true);
  }
  TStaticSet& fieldTemplate = info.FieldTemplate();
  // The buffer is filled by one operation after another, so a record must be able to exist while
  // fields of later operations are still empty.
  for (copy->First(); !copy->Eof(); copy->Next()) CreateLayerField(fieldTemplate, *copy).SetRequired(false);
  fieldTemplate.Open();
}

// Peels the dependencies off in rounds. With D reading B and B reading A, the first round gives A
// level 0 and the second gives B level 1. The list is then empty at level 2, which D, read by
// nothing, receives in the closing loop.
void TSolveInfoBuilder::ComputeGroupLevels(TLayerSolveInfo& info) {
  TLayerSolveOperations& operations = info.Operations();
  TField& levelField = operations.FieldByName("GroupLevel");
  auto setLevel = [&](const std::string& fieldName, int32_t level) {
    for (operations.First(); !operations.Eof(); operations.Next()) {
      const int32_t type = operations.GetOperationType();
      if ((type != SolveOperation::Group && type != SolveOperation::CheckZero) ||
          !SameText(operations.GetFieldName(), fieldName))
        continue;
      operations.Edit();
      levelField.SetAsInteger(level);
      operations.Post();
    }
  };
  int32_t level = 0;
  while (!dependencies_.empty()) {
    std::unordered_set<std::string> stillForeign;
    // Collected at the start of each round, so every pair with the same primary field is freed in
    // one round and its rows get a single level.
    for (const TDependency& d : dependencies_) stillForeign.insert(FoldCase(d.foreignField));
    const size_t before = dependencies_.size();
    std::vector<TDependency> kept;
    for (TDependency& d : dependencies_) {
      if (stillForeign.contains(FoldCase(d.primaryField))) {
        kept.push_back(std::move(d));
        continue;
      }
      setLevel(d.primaryField, level);
    }
    // A round that frees no pair can never free one later: some fields wait on each other in a
    // ring, or one waits on itself. The field named in the error comes from a remaining pair and
    // may merely depend on the ring.
    if (kept.size() == before)
      throw EBaseException(kSender, "Цикл при вычислении выражений для поля " + kept.back().foreignField,
                           "ComputeGroupLevels");
    dependencies_ = std::move(kept);
    ++level;
  }
  for (operations.First(); !operations.Eof(); operations.Next()) {
    if (!levelField.IsNull()) continue;
    const int32_t type = operations.GetOperationType();
    if (type != SolveOperation::Group && type != SolveOperation::Expression) continue;
    const int32_t position = static_cast<int32_t>(operations.FieldByName("Position").AsInteger());
    operations.Edit();
    // Groupings without a level run after every level given so far. An expression adds its
    // position, so position 3 with level 2 gives 5, while a position below 1 is itself the level.
    levelField.SetAsInteger(type == SolveOperation::Group ? level : position < 1 ? position : level + position);
    operations.Post();
  }
  MergeOperations(operations);
}

// Operations equal in everything but the fields they produce run as one: their fields, sources
// and mappings are joined.
void TSolveInfoBuilder::MergeOperations(TLayerSolveOperations& operations) {
  // This order, level first and operation type within it, is the one in which the table is later
  // walked for execution.
  operations.SetIndexFieldNames("GroupLevel;OperationType");
  TStaticSet merged;
  merged.AssignFields(operations);
  merged.Open();
  // Each text gets a dollar sign before it is summed, so the joined strings can still be told
  // apart: A and B give A$B$, which becomes A,B once the signs are replaced and the last comma is
  // cut. Mappings take semicolons and keep the last one.
  merged.GroupData(&operations,
                   "keys=OperationType,GroupLevel,CheckZeroFieldName,SourceLayerName,Keys,InsertFlag,Operand1,Operand2,"
                   "Operand3;Position=min(Position);FieldsMapping=sum(FieldsMapping+\"$\");"
                   "FieldName=sum(FieldName+\"$\");SourceFieldName=sum(SourceFieldName+\"$\")");
  operations.Clear();
  auto dropLast = [](std::string text) {
    if (!text.empty()) text.pop_back();
    return text;
  };
  int32_t id = 0;
  for (merged.First(); !merged.Eof(); merged.Next()) {
    operations.Append();
    // Copying by index relies on merged having taken its fields from operations in the same order.
    for (int i = 0; i < merged.FieldCount(); ++i) operations.Fields(i).SetValue(merged.Fields(i).Value());
    operations.FieldByName("OperationID").SetAsInteger(++id);
    operations.FieldByName("FieldsMapping")
        .SetAsString(ReplaceAll(merged.FieldByName("FieldsMapping").AsString(), "$", ";"));
    operations.FieldByName("FieldName")
        .SetAsString(dropLast(ReplaceAll(merged.FieldByName("FieldName").AsString(), "$", ",")));
    operations.FieldByName("SourceFieldName")
        .SetAsString(dropLast(ReplaceAll(merged.FieldByName("SourceFieldName").AsString(), "$", ",")));
    operations.Post();
  }
  operations.RenumberFrom(id + 1);
  operations.First();
}

}  // namespace mv
